// The 22 bytes one record travels in: cut, filled and scrambled.
#include "firmware/record_payload.h"

#include <gtest/gtest.h>

#include <set>

#include "hex_lines.h"

namespace {

// Filler bytes that count up from 0xC0, so each is recognisable.
struct CountingRandom {
  // Counts the bytes drawn; the lambda captures this object, so it has to outlive every
  // BuildPayload call that uses the source.
  int calls = 0;
  RandomByte Source() {
    return [this] { return static_cast<std::uint8_t>(0xC0 + calls++); };
  }
};

PayloadMask Mask() {
  PayloadMask mask;
  // Byte i is 0x11*(i+1) cut to 8 bits: 0x11, 0x22, ..., and i=15 gives 0x110, which becomes 0x10.
  for (int i = 0; i < kPayloadSize; ++i) mask[i] = static_cast<std::uint8_t>(0x11 * (i + 1));
  return mask;
}

// XOR with the same mask a second time undoes the scrambling.
Payload Unmasked(Payload payload) {
  const PayloadMask mask = Mask();
  for (int i = 0; i < kPayloadSize; ++i) payload[i] ^= mask[i];
  return payload;
}

TEST(BuildPayload, EraseRecordThenFillerAllScrambled) {
  CountingRandom random;
  const Payload payload = BuildPayload(*BuildEraseRecord("$0102"), Mask(), random.Source());
  EXPECT_EQ(payload[0], 0x0A ^ 0x11);  // the kind byte is scrambled too
  const Payload plain = Unmasked(payload);
  EXPECT_EQ(plain[1], 0x01);
  EXPECT_EQ(plain[2], 0x02);
  // The erase record is 3 bytes, so 22 - 3 = 19 filler bytes are drawn.
  EXPECT_EQ(random.calls, 19);
  for (int i = 3; i < kPayloadSize; ++i) EXPECT_EQ(plain[i], 0xC0 + i - 3) << i;
}

TEST(BuildPayload, DataRecordChecksumIsReplacedByFiller) {
  CountingRandom random;
  const Payload plain =
      Unmasked(BuildPayload(*BuildDataRecord(":0300300002337A1E"), Mask(), random.Source()));
  // Eight record bytes stay (":" as 0x3A, count, address, type, data), the 1E checksum is dropped,
  // and 14 fillers C0 to CD follow.
  const Payload expected = {0x3A, 0x03, 0x00, 0x30, 0x00, 0x02, 0x33, 0x7A, 0xC0, 0xC1, 0xC2,
                            0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD};
  EXPECT_EQ(plain, expected);
}

TEST(BuildPayload, Count16LeavesOneFillerByte) {
  CountingRandom random;
  const Payload plain = Unmasked(
      BuildPayload(*BuildDataRecord(HexLine(0x1234, Bytes(16, 1))), Mask(), random.Source()));
  // 1+1+2+1+16 = 21 bytes without the checksum, so one filler fills byte 21.
  EXPECT_EQ(random.calls, 1);
  EXPECT_EQ(plain[20], 16);
  EXPECT_EQ(plain[21], 0xC0);
}

TEST(BuildPayload, ALongerRecordIsCutTo22Bytes) {
  CountingRandom random;
  const Record record = *BuildDataRecord(HexLine(0x1234, Bytes(20, 1)));
  const Payload plain = Unmasked(BuildPayload(record, Mask(), random.Source()));
  // 20 data bytes make more than 22, so nothing is drawn and the rest of the record is dropped.
  EXPECT_EQ(random.calls, 0);
  for (int i = 0; i < kPayloadSize; ++i) EXPECT_EQ(plain[i], record.bytes[i]) << i;
}

// 200000 draws should show every value from 0 to 254 and never 255.
TEST(MakeRandomByteSource, Gives0To254And255Never) {
  const RandomByte random = MakeRandomByteSource();
  std::set<int> seen;
  for (int i = 0; i < 200000; ++i) seen.insert(random());
  EXPECT_EQ(seen.size(), 255u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 254);
}

}  // namespace
