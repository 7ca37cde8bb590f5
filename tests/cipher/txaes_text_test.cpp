// Hex text conversion, the key-length setter and its error report, and the
// buffer length rule.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cipher/txaes.h"
#include "test_support.h"

namespace {

struct HexToStrCase {
  const char* name;
  Bytes data;
  std::string text;
};

void PrintTo(const HexToStrCase& c, std::ostream* os) { *os << c.name; }

class HexToStrTest : public testing::TestWithParam<HexToStrCase> {};

TEST_P(HexToStrTest, WritesUpperCaseDigitsAndATerminator) {
  const HexToStrCase& c = GetParam();
  // The four spare bytes, pre-filled with 'Z', show how far the call writes: two digits per byte
  // plus one terminator.
  std::vector<char> buffer(2 * c.data.size() + 4, 'Z');
  const char* result =
      TXAes::HexToStr(c.data.data(), buffer.data(), static_cast<int>(c.data.size()));
  EXPECT_EQ(result, buffer.data());
  EXPECT_EQ(std::string(result), c.text);
  EXPECT_EQ(buffer[c.text.size() + 1], 'Z');  // nothing past the terminator
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexToStrTest,
    testing::Values(HexToStrCase{"Empty", {}, ""},
                    HexToStrCase{"HighNibbleFirst", {0x0A, 0xBC}, "0ABC"},
                    HexToStrCase{"Extremes", {0x00, 0xFF, 0x5A, 0x9F}, "00FF5A9F"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StrToHexCase {
  const char* name;
  std::string text;
  int count;
  bool ok;
  Bytes bytes;  // expected output when ok
};

void PrintTo(const StrToHexCase& c, std::ostream* os) { *os << c.name; }

class StrToHexTest : public testing::TestWithParam<StrToHexCase> {};

TEST_P(StrToHexTest, ParsesRightAlignedOrLeavesOutputAlone) {
  const StrToHexCase& c = GetParam();
  constexpr std::uint8_t kUntouched = 0xEE;
  // Pre-filled with 0xEE so that a refused call can be shown to have written nothing.
  Bytes out(static_cast<std::size_t>(c.count), kUntouched);
  EXPECT_EQ(TXAes::StrToHex(c.text.data(), static_cast<int>(c.text.size()), out.data(), c.count),
            c.ok);
  EXPECT_EQ(out, c.ok ? c.bytes : Bytes(out.size(), kUntouched));
}

// The cases show the text right-aligned in count bytes: "abc" into two bytes reads as "0abc",
// giving 0x0A 0xBC, and empty text gives zeros. More than two digits per byte, or any character
// outside 0-9, a-f and A-F, is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToHexTest,
    testing::Values(StrToHexCase{"ShortTextIsPaddedOnTheLeft", "abc", 2, true, {0x0A, 0xBC}},
                    StrToHexCase{"MixedCase", "aB9f", 2, true, {0xAB, 0x9F}},
                    StrToHexCase{"AllDigitValues", "0123456789abcdefABCDEF", 11, true,
                                 {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD,
                                  0xEF}},
                    StrToHexCase{"EmptyTextGivesZeros", "", 2, true, {0x00, 0x00}},
                    StrToHexCase{"TooLong", "12345", 2, false, {}},
                    StrToHexCase{"LetterX", "12x4", 2, false, {}},
                    StrToHexCase{"LetterG", "g", 2, false, {}},
                    StrToHexCase{"Space", "1 34", 2, false, {}},
                    StrToHexCase{"BadDigitInLastPlace", "123:", 2, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NegativeLengthCase {
  const char* name;
  int textLen;
  int count;
};

void PrintTo(const NegativeLengthCase& c, std::ostream* os) { *os << c.name; }

class StrToHexNegativeTest : public testing::TestWithParam<NegativeLengthCase> {};

// A negative length used to end the program with an exception.
TEST_P(StrToHexNegativeTest, IsRefusedWithoutWriting) {
  const NegativeLengthCase& c = GetParam();
  const std::string text = "0123456789";
  // Four bytes at 0xEE; every case must be refused before any of them changes.
  Bytes out(4, 0xEE);
  EXPECT_FALSE(TXAes::StrToHex(text.data(), c.textLen, out.data(), c.count));
  EXPECT_EQ(out, Bytes(4, 0xEE));
}

// std::numeric_limits<int>::min() is the one int length whose negation does not fit in an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToHexNegativeTest,
    testing::Values(NegativeLengthCase{"TextLengthMinusOne", -1, 2},
                    NegativeLengthCase{"BothNegativeWithRoomForTheFill", -3, -1},
                    NegativeLengthCase{"CountNegative", 0, -1},
                    NegativeLengthCase{"TextLengthVeryNegative", std::numeric_limits<int>::min(), 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HexRoundTripTest, EveryByteValueSurvives) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  // 256 bytes give 512 digits, plus one slot for the terminator that HexToStr writes.
  std::vector<char> text(2 * all.size() + 1);
  TXAes::HexToStr(all.data(), text.data(), 256);
  Bytes back(256);
  ASSERT_TRUE(TXAes::StrToHex(text.data(), 512, back.data(), 256));
  EXPECT_EQ(back, all);
}

// Replaces the error hook for one test and records what it receives.
class KeyLenTest : public testing::Test {
 protected:
  // Installs a hook that appends each caption and text to reports_, and keeps the hook that
  // SetErrorHook hands back so the destructor can restore it.
  KeyLenTest()
      : previous_(TXAes::SetErrorHook([this](const std::string& caption, const std::string& text) {
          reports_.emplace_back(caption, text);
        })) {}
  // Restoring the earlier hook matters because the recording hook captures this and would
  // otherwise outlive the fixture.
  ~KeyLenTest() override { TXAes::SetErrorHook(std::move(previous_)); }

  // Declared before previous_, so it is constructed before the hook that appends to it is
  // installed.
  std::vector<std::pair<std::string, std::string>> reports_;
  TXAes::ErrorHook previous_;
};

// The text is spelled as UTF-8 bytes here, so a source-encoding slip in the
// component shows up.
const std::string kKeyLenText =
    "\xE5\xAF\x86\xE9\x92\xA5\xE9\x95\xBF\xE5\xBA\xA6\xE5\x8F\xAA\xE8\x83\xBD\xE4\xB8\xBA"
    "16\xEF\xBC\x8C"
    "24\xEF\xBC\x8C"
    "32";

TEST_F(KeyLenTest, RefusedLengthIsReportedAndKeepsTheOldOne) {
  TXAes aes;
  // A fresh TXAes starts at 16.
  EXPECT_EQ(aes.KeyLen(), 16);
  // 20 is refused: the length stays 16 and exactly one report, with caption "Error", arrives.
  aes.SetKeyLen(20);
  EXPECT_EQ(aes.KeyLen(), 16);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].first, "Error");
  EXPECT_EQ(reports_[0].second, kKeyLenText);

  aes.SetKeyLen(24);
  // 0 is refused too and gives the second report, so 24 stays in effect.
  aes.SetKeyLen(0);
  EXPECT_EQ(aes.KeyLen(), 24);
  aes.SetKeyLen(32);
  EXPECT_EQ(aes.KeyLen(), 32);
  EXPECT_EQ(reports_.size(), 2u);
}

TEST_F(KeyLenTest, DefaultHookWritesToStandardError) {
  // A null hook makes the component use its default, which this test finds on standard error; the
  // fixture destructor still restores the hook saved before the test.
  TXAes::SetErrorHook(nullptr);
  testing::internal::CaptureStderr();
  TXAes().SetKeyLen(17);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(kKeyLenText), std::string::npos);
}

TEST(BufferLengthTest, PartialBlockOrEmptyBufferIsRefusedUntouched) {
  TXAes aes;
  const Bytes key(16, 0x2B);
  const Bytes iv(16, 0x00);
  const Bytes in(32, 0x61);
  // Each length is refused in both directions and out keeps its 0xEE: 0 is the empty buffer, while
  // 20 and 31 leave a partial 16-byte block.
  for (unsigned int length : {0u, 20u, 31u}) {
    SCOPED_TRACE("length " + std::to_string(length));
    Bytes out(32, 0xEE);
    EXPECT_FALSE(aes.AESEncBuf(in.data(), length, out.data(), key.data(), iv.data()));
    EXPECT_FALSE(aes.AESDecBuf(in.data(), length, out.data(), key.data(), iv.data()));
    EXPECT_EQ(out, Bytes(32, 0xEE));
  }
}

}  // namespace
