// The decrypted firmware text, as the update and sfwtool read it: lines,
// header, image check, erase and data records and their payloads.
//
// The update builds the record of every erase and data line without looking
// again once the image check has passed it, so a sound image whose record
// cannot be built is a fault; so is a record longer than its buffer.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "firmware/firmware_image.h"
#include "firmware/image_check.h"
#include "firmware/record_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const FirmwareImage image = SplitLines(text);
  if (!image.empty()) {
    if (const auto header = ParseFirmwareHeader(image.front())) (void)header->model.size();
  }

  const auto damaged = FindDamagedLines(image);
  for (const DamagedLine& line : damaged) {
    if (line.index >= image.size()) std::abort();
    if (DescribeFault(line.fault).empty()) std::abort();
  }
  const bool sound = damaged.empty();

  PayloadMask mask{};
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(i * 11);
  std::uint8_t next = 0;
  const RandomByte random = [&next] { return next = static_cast<std::uint8_t>((next + 1) % 255); };

  for (const std::string& line : image) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    if (IsEraseLine(line)) {
      const auto record = BuildEraseRecord(line);
      if (!record && sound) std::abort();
      if (record) (void)BuildPayload(*record, mask, random);
    }
    if (IsDataLine(line)) {
      const auto record = BuildDataRecord(line);
      if (!record && sound) std::abort();
      if (record) {
        if (record->length < 5 || record->length > static_cast<int>(kRecordBufferSize)) std::abort();
        (void)BuildPayload(*record, mask, random);
      }
    }
  }
  return 0;
}
