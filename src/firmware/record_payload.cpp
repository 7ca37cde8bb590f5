/*
 * Builds one record's scrambled payload and supplies the default random source.
 */
#include "firmware/record_payload.h"

#include <algorithm>
#include <memory>
#include <random>

RandomByte MakeRandomByteSource() {
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  // Copies of the returned function share one engine through the shared pointer, so they draw from
  // one sequence.
  return [engine] {
    std::uniform_int_distribution<int> byte(0, 254);
    return static_cast<std::uint8_t>(byte(*engine));
  };
}

Payload BuildPayload(const Record& record, const PayloadMask& mask, const RandomByte& random) {
  Payload payload{};
  // Example: a length of 5 keeps bytes 0 to 4, and bytes 5 to 21 are filled at random.
  const int kept = std::clamp(record.length, 0, kPayloadSize);
  for (int i = 0; i < kept; ++i) payload[i] = record.bytes[i];
  for (int i = kept; i < kPayloadSize; ++i) payload[i] = random();
  for (int i = 0; i < kPayloadSize; ++i) payload[i] ^= mask[i];
  return payload;
}
