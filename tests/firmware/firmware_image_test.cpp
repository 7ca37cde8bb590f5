// The firmware text as lines, its header and the records its lines make.
#include "firmware/firmware_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, SplitsAtEveryKindOfLineEnd) {
  EXPECT_EQ(SplitLines(GetParam().text), GetParam().lines);
}

// CR, LF and CR LF each end one line, while LF CR counts as two ends. A final end adds no empty
// line, yet text made of a single end gives one empty line.
INSTANTIATE_TEST_SUITE_P(Cases, SplitLinesTest,
                         ::testing::Values(SplitCase{"EmptyTextHasNoLines", "", {}},
                                           SplitCase{"LastLineWithoutEnd", "a\nb", {"a", "b"}},
                                           SplitCase{"CrLfIsOneEnd", "a\r\nb\r\n", {"a", "b"}},
                                           SplitCase{"BareCrAndBareLf", "a\rb\nc", {"a", "b", "c"}},
                                           SplitCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
                                           SplitCase{"EmptyLinesKept", "a\n\nb", {"a", "", "b"}},
                                           SplitCase{"OnlyALineEnd", "\r\n", {""}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Positions count from 1: "x1f" at position 2 reads '1' and 'f', giving 0x1F.
TEST(HexPair, ReadsTwoDigitsOfEitherCase) {
  EXPECT_EQ(HexPair("x1f", 2), 0x1F);
  EXPECT_EQ(HexPair("xA0", 2), 0xA0);
  EXPECT_EQ(HexPair("xffff", 4), 0xFF);
}

// In "xyzB" only 'B' stands at position 4 and nothing follows it, so the single digit is read as
// 0x0B.
TEST(HexPair, ALineEndingInsideThePairLeavesOneDigit) { EXPECT_EQ(HexPair("xyzB", 4), 0x0B); }

TEST(HexPair, NothingLeftOrNotHexadecimalIsRefused) {
  EXPECT_EQ(HexPair("xy", 3), std::nullopt);
  EXPECT_EQ(HexPair("x1g", 2), std::nullopt);
  EXPECT_EQ(HexPair("x 1", 2), std::nullopt);
  EXPECT_EQ(HexPair("x-1", 2), std::nullopt);
  // Position 0 is refused, as is a position past the end, such as 3 in "xy".
  EXPECT_EQ(HexPair("12", 0), std::nullopt);
}

TEST(ParseFirmwareHeader, ReadsBytesModelWithoutSpacesAndMarker) {
  // Positions 2-3 and 4-5 give the two bytes, "1A" and "2b" as 0x1A and 0x2B. Positions 6 to 13,
  // "AB 12 CD", lose their spaces to make "AB12CD", and the '@' counts as the marker.
  const auto header = ParseFirmwareHeader("@1A2bAB 12 CD");
  ASSERT_TRUE(header);
  EXPECT_EQ(header->byte1, 0x1A);
  EXPECT_EQ(header->byte2, 0x2B);
  EXPECT_EQ(header->model, "AB12CD");
  EXPECT_TRUE(header->hasMarker);
}

TEST(ParseFirmwareHeader, ModelIsPositions6To13Only) {
  // Only what falls in positions 6 to 13 is kept: "ABCDEFGHIJ" is cut to eight characters, and
  // shorter headers give what is there.
  EXPECT_EQ(ParseFirmwareHeader("#0102ABCDEFGHIJ@")->model, "ABCDEFGH");
  EXPECT_EQ(ParseFirmwareHeader("#0102XY")->model, "XY");
  EXPECT_EQ(ParseFirmwareHeader("#0102")->model, "");
}

TEST(ParseFirmwareHeader, MarkerMayStandAnywhere) {
  // The leading '#' is no marker, but an '@' anywhere, even after trailing spaces, sets hasMarker.
  EXPECT_FALSE(ParseFirmwareHeader("#0102SERVO01")->hasMarker);
  EXPECT_TRUE(ParseFirmwareHeader("#0102SERVO01  @")->hasMarker);
}

TEST(ParseFirmwareHeader, PairsThatAreNotHexadecimalRefuseTheHeader) {
  // A non-hex digit in the byte pairs, or a header too short for the second pair, gives no header.
  EXPECT_EQ(ParseFirmwareHeader("@1G02SERVO"), std::nullopt);
  EXPECT_EQ(ParseFirmwareHeader("@01"), std::nullopt);
  EXPECT_EQ(ParseFirmwareHeader(""), std::nullopt);
}

struct KindCase {
  const char* name;
  const char* line;
  bool erase;
  bool data;
};

class LineKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(LineKindTest, EraseAndDataLinesAreToldApart) {
  EXPECT_EQ(IsEraseLine(GetParam().line), GetParam().erase);
  EXPECT_EQ(IsDataLine(GetParam().line), GetParam().data);
}

// Only a record whose type pair is 00 counts as data: the end-of-file (01) and extended-address
// (04) records do not, nor does a line too short to hold the type. Erase and data are judged
// separately, so one line can be both.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineKindTest,
    ::testing::Values(KindCase{"EraseLine", "$0102", true, false},
                      KindCase{"DataRecord", ":0300300002337A1E", false, true},
                      KindCase{"EndOfFileRecord", ":00000001FF", false, false},
                      KindCase{"ExtendedAddressRecord", ":020000040000FA", false, false},
                      KindCase{"TypeZeroWithoutColon", "0300300002337A1E", false, false},
                      KindCase{"BothEraseAndData", "$1234:000000", true, true},
                      KindCase{"ShorterThanTheType", ":030030", false, false},
                      KindCase{"EmptyLine", "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<std::uint8_t> Meaningful(const Record& record) {
  // Only the first length bytes of the 64-byte buffer carry the record.
  return {record.bytes.begin(), record.bytes.begin() + record.length};
}

TEST(BuildDataRecord, WorkedExample) {
  // The record starts with ':' itself (0x3A), followed by the count, address, type and data pairs.
  // Its length is count plus 5, here 3 + 5 = 8, and the checksum pair 0x1E becomes answer.
  const auto record = BuildDataRecord(":0300300002337A1E");
  ASSERT_TRUE(record);
  EXPECT_EQ(Meaningful(*record),
            (std::vector<std::uint8_t>{0x3A, 0x03, 0x00, 0x30, 0x00, 0x02, 0x33, 0x7A}));
  EXPECT_EQ(record->answer, 0x1E);
  // The checksum sits right after the meaningful bytes, the rest is filler.
  EXPECT_EQ(record->bytes[8], 0x1E);
  EXPECT_EQ(record->bytes[9], 0xFF);
  EXPECT_EQ(record->bytes[63], 0xFF);
}

TEST(BuildDataRecord, ALastSingleDigitIsIgnored) {
  const auto odd = BuildDataRecord(":0300300002337A1E5");
  const auto even = BuildDataRecord(":0300300002337A1E");
  ASSERT_TRUE(odd && even);
  EXPECT_EQ(odd->bytes, even->bytes);
}

TEST(BuildDataRecord, AShortLineReadsAsFillerAnswerIncluded) {
  // Count 3 still gives length 8; the missing data and checksum pairs read as 0xFF filler, so
  // answer is 0xFF as well.
  const auto record = BuildDataRecord(":0300300002");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->length, 8);
  EXPECT_EQ(Meaningful(*record),
            (std::vector<std::uint8_t>{0x3A, 0x03, 0x00, 0x30, 0x00, 0x02, 0xFF, 0xFF}));
  EXPECT_EQ(record->answer, 0xFF);
}

TEST(BuildDataRecord, Count16Has21MeaningfulBytes) {
  // Count 0x10 gives 16 + 5 = 21 bytes: byte 20 is the last data byte, 0x0F, and the checksum 0x77
  // becomes answer.
  const auto record = BuildDataRecord(":10010000000102030405060708090A0B0C0D0E0F77");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->length, 21);
  EXPECT_EQ(record->bytes[20], 0x0F);
  EXPECT_EQ(record->answer, 0x77);
}

TEST(BuildDataRecord, LinesOutsideTheBufferAreRefused) {
  // 128 characters give 63 pairs (the last digit ignored), up to the
  // buffer's last byte.
  const auto longest = BuildDataRecord(":01" + std::string(122, '0') + "ABC");
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->bytes[63], 0xAB);
  // The extra 'D' completes a 64th pair, which would land at byte 64, past the buffer.
  EXPECT_EQ(BuildDataRecord(":01" + std::string(122, '0') + "ABCD"), std::nullopt);
  // Count 0x3B (59) would put the checksum at byte 64.
  EXPECT_EQ(BuildDataRecord(":3B000000"), std::nullopt);
  // Count 0x3A (58) puts the checksum at 58 + 5 = 63, the last byte.
  EXPECT_TRUE(BuildDataRecord(":3A000000"));
}

TEST(BuildDataRecord, APairThatIsNotHexadecimalIsRefused) {
  EXPECT_EQ(BuildDataRecord(":03003000023X7A1E"), std::nullopt);
}

TEST(BuildEraseRecord, MarkerAndThePairsAtPositions2And4) {
  // From "$0A1b" the first byte is the erase marker, followed by the pairs at positions 2-3 and
  // 4-5, 0x0A and 0x1B; answer is 0x55, and everything from byte 3 on is filler.
  const auto record = BuildEraseRecord("$0A1b");
  ASSERT_TRUE(record);
  EXPECT_EQ(Meaningful(*record), (std::vector<std::uint8_t>{0x0A, 0x0A, 0x1B}));
  EXPECT_EQ(record->answer, 0x55);
  EXPECT_EQ(record->bytes[3], 0xFF);
}

TEST(BuildEraseRecord, TheHeaderLineCanBeAnEraseLine) {
  // "$" makes the header an erase line: positions 2 to 5 serve both.
  const std::string header = "@1A2BSERVO $";
  ASSERT_TRUE(IsEraseLine(header));
  const auto record = BuildEraseRecord(header);
  const auto parsed = ParseFirmwareHeader(header);
  ASSERT_TRUE(record && parsed);
  EXPECT_EQ(record->bytes[1], parsed->byte1);
  EXPECT_EQ(record->bytes[2], parsed->byte2);
}

TEST(BuildEraseRecord, MissingOrBadPairsAreRefused) {
  // "$01" has no second pair, and the 'Z' makes the second pair non-hex.
  EXPECT_EQ(BuildEraseRecord("$01"), std::nullopt);
  EXPECT_EQ(BuildEraseRecord("$01Z2"), std::nullopt);
}

}  // namespace
