// The whole-image check that refuses a damaged file before anything is sent.
#include "firmware/image_check.h"

#include <gtest/gtest.h>

#include "hex_lines.h"

namespace {

const std::string kHeader = "@0102SERVO";
const std::string kErase = "$0000";
// A sound data record: count 03, address 0030, type 00, bytes 02 33 7A; 03+00+30+00+02+33+7A =
// 0xE2, and 0x100 - 0xE2 = 0x1E, its last pair.
const std::string kData = ":0300300002337A1E";

struct CheckCase {
  const char* name;
  FirmwareImage image;
  // Empty means no line is refused; only then is the fault left unchecked, so its default matters
  // nowhere.
  std::optional<std::size_t> index;  // of the first refused line
  LineFault fault = LineFault::EraseNotHex;
};

class ImageCheckTest : public ::testing::TestWithParam<CheckCase> {};

// Only the first refusal counts here, so a case with several damaged lines still names one index.
TEST_P(ImageCheckTest, FindsTheFirstLineTheUpdateWouldRefuse) {
  const auto first = FirstDamagedLine(GetParam().image);
  ASSERT_EQ(first.has_value(), GetParam().index.has_value());
  // Both agree that nothing was refused, so there is no fault to compare.
  if (!first) return;
  EXPECT_EQ(first->index, *GetParam().index);
  EXPECT_EQ(first->fault, GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageCheckTest,
    ::testing::Values(
        CheckCase{"SoundImage", {kHeader, kErase, kData, ":00000001FF"}, std::nullopt},
        CheckCase{"OtherRecordsAndTextAreNotLookedAt",
                  {kHeader, ":00000001ZZ", ":02000004XXXXFA", "any text", ""},
                  std::nullopt},
        CheckCase{"OddLastDigitIsIgnored", {kHeader, kData + "7"}, std::nullopt},
        CheckCase{
            "SeventeenDataBytesReachTheServo", {kHeader, HexLine(0x100, Bytes(17))}, std::nullopt},
        CheckCase{"EmptyDataRecord", {kHeader, HexLine(0x100, {})}, std::nullopt},
        CheckCase{"EraseWithBadPair", {kHeader, kErase, "$01ZZ"}, 2, LineFault::EraseNotHex},
        CheckCase{"EraseCutShort", {kHeader, "$01"}, 1, LineFault::EraseNotHex},
        CheckCase{"HeaderIsCheckedAsEraseLineToo", {"@01$2SERVO"}, 0, LineFault::EraseNotHex},
        CheckCase{"WrongChecksum",
                  {kHeader, kData, HexLine(0x10, Bytes(4), 0, 1)},
                  2,
                  LineFault::DataChecksum},
        CheckCase{
            "LineShorterThanItsCount", {kHeader, ":0300300002337A"}, 1, LineFault::DataTooShort},
        CheckCase{"EighteenDataBytesWouldBeCutOff",
                  {kHeader, HexLine(0x100, Bytes(18))},
                  1,
                  LineFault::DataCountTooLarge},
        CheckCase{"LongerThan128Characters",
                  {kHeader, kData + std::string(112, '0')},
                  1,
                  LineFault::DataTooLong},
        CheckCase{"PairNotHexadecimal", {kHeader, ":03003000023G7A1E"}, 1, LineFault::DataNotHex},
        CheckCase{
            "BothEraseAndDataWithBadData", {kHeader, "$0000:000xx"}, 1, LineFault::DataNotHex}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike FirstDamagedLine, this keeps going past the first refusal and may name one line more than
// once.
TEST(FindDamagedLines, ListsEveryRefusedLineInOrder) {
  const FirmwareImage image = {kHeader, ":0300300002337A1F", kData, "$0", "$zz:0000000"};
  const auto damaged = FindDamagedLines(image);
  ASSERT_EQ(damaged.size(), 4u);
  EXPECT_EQ(damaged[0].index, 1u);
  EXPECT_EQ(damaged[0].fault, LineFault::DataChecksum);
  // The fault of "$0" is not compared, only its place in the order.
  EXPECT_EQ(damaged[1].index, 3u);
  // A line that is both erase and data line is refused for each.
  EXPECT_EQ(damaged[2].index, 4u);
  EXPECT_EQ(damaged[2].fault, LineFault::EraseNotHex);
  EXPECT_EQ(damaged[3].index, 4u);
  EXPECT_EQ(damaged[3].fault, LineFault::DataNotHex);
}

}  // namespace
