// The simulated boot loader on its own: the reports it accepts and refuses,
// what erasing and writing do to its flash.
#include "sim/sim_boot_loader.h"

#include <gtest/gtest.h>

#include <vector>

#include "build_settings.h"
#include "link/command_codes.h"

namespace {

// The payload's length goes in byte 2 and its bytes from index 3 on, so the payload has to fit in
// the report.
Report Raw(std::uint8_t command, std::vector<std::uint8_t> payload) {
  Report r{};
  r[0] = 4;
  r[1] = command;
  r[2] = static_cast<std::uint8_t>(payload.size());
  for (std::size_t i = 0; i < payload.size(); ++i) r[3 + i] = payload[i];
  return r;
}

// Four guard bytes from the build settings, without which the loader refuses the query.
Report Query() {
  const auto& g = build_settings::kBootQueryGuard;
  return Raw(command::BootQuery, {g[0], g[1], g[2], g[3]});
}

// 22 bytes: three exit guard bytes, then zeros.
Report Exit() {
  std::vector<std::uint8_t> payload(22, 0);
  for (int i = 0; i < 3; ++i) payload[i] = build_settings::kBootExitGuard[i];
  return Raw(command::BootExit, payload);
}

// A mask of zeros: the challenge equals the answer the boot loader gives.
class BootLoaderTest : public ::testing::Test {
 protected:
  void Start() {
    ASSERT_EQ(loader.Answer(Query())[1], 1);
    const Report probe =
        loader.Answer(Raw(command::MaskExchange, std::vector<std::uint8_t>(22, 0)));
    ASSERT_EQ(probe[1], 1);
    mask.assign(probe.begin() + 5, probe.begin() + 27);  // challenge 0: answer = mask
  }
  // Sends one record in plain bytes, scrambled as the host does.
  Report Record(std::vector<std::uint8_t> plain) {
    // A short record is padded to 22 bytes with 0xEE before it is scrambled, so the loader sees
    // filler beyond it.
    plain.resize(22, 0xEE);
    for (int i = 0; i < 22; ++i) plain[i] ^= mask[i];
    return loader.Answer(Raw(command::UpdateRecord, plain));
  }
  SimBootLoader loader;
  std::vector<std::uint8_t> mask;
};

TEST_F(BootLoaderTest, QueryAnswersVersionAndModuleCode) {
  loader.SetModuleCode({0x12, 0x34});
  const Report answer = loader.Answer(Query());
  EXPECT_EQ(answer[1], 1);
  EXPECT_EQ(std::vector<int>(answer.begin() + 5, answer.begin() + 11),
            (std::vector<int>{'V', '1', '3', '0', 0x12, 0x34}));
  EXPECT_TRUE(loader.Serving());
}

TEST_F(BootLoaderTest, RefusesAQueryWithoutItsGuardAndEverythingBeforeAQuery) {
  EXPECT_EQ(loader.Answer(Raw(command::BootQuery, {1, 2, 3, 4}))[1], 0);
  EXPECT_EQ(loader.Answer(Raw(command::MaskExchange, std::vector<std::uint8_t>(22, 0)))[1], 0);
  EXPECT_EQ(loader.Answer(Raw(command::UpdateRecord, std::vector<std::uint8_t>(22, 0)))[1], 0);
  EXPECT_EQ(loader.Answer(Exit())[1], 0);
  EXPECT_FALSE(loader.Serving());
}

TEST_F(BootLoaderTest, EraseThenWriteAnswersTheChecksumOfWhatArrived) {
  Start();
  // After the erase, 0x400 reads 0xFF, while 0x3FF, just below it, keeps 0x00.
  EXPECT_EQ(Record({0x0A, 0x01, 0x01})[5], 0x55);
  EXPECT_EQ(loader.Flash()[0x400], 0xFF);
  EXPECT_EQ(loader.Flash()[0x3FF], 0x00);  // page 0 kept its old program
  // Count 20: only 17 data bytes fit; the checksum covers what came.
  std::vector<std::uint8_t> record = {0x3A, 20, 0x04, 0x10, 0x00};
  // 20 + 0x04 + 0x10 plus the data 1..17 (153) makes 193 = 0xC1, and 0x100 - 0xC1 = 0x3F is the
  // expected answer.
  unsigned sum = 20 + 0x04 + 0x10;
  for (int i = 0; i < 17; ++i) {
    record.push_back(static_cast<std::uint8_t>(i + 1));
    sum += i + 1;
  }
  EXPECT_EQ(Record(record)[5], static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
  // The 17 bytes land at 0x410 to 0x420; 0x421 stays erased, because the three bytes the count
  // claims beyond them never arrived.
  EXPECT_EQ(loader.Flash()[0x410], 1);
  EXPECT_EQ(loader.Flash()[0x420], 17);
  EXPECT_EQ(loader.Flash()[0x421], 0xFF);
}

TEST_F(BootLoaderTest, WritingOverAnUnerasedPageOnlyClearsBits) {
  Start();
  Record({0x3A, 1, 0x00, 0x00, 0x00, 0xF0});
  // A write ANDs with what is there: 0x00 & 0xF0 stays 0x00.
  EXPECT_EQ(loader.Flash()[0], 0x00);
}

TEST_F(BootLoaderTest, AnEraseOutsideTheMemoryOrAnUnknownKindFails) {
  Start();
  // A failed erase answers 0x00 and is not recorded.
  EXPECT_EQ(Record({0x0A, 0x00, 0x40})[5], 0x00);
  EXPECT_EQ(Record({0x0A, 0x05, 0x04})[5], 0x00);
  EXPECT_EQ(Record({0x42})[5], 0x00);
  EXPECT_TRUE(loader.Erases().empty());
}

TEST_F(BootLoaderTest, ExitNeedsItsGuard) {
  Start();
  Report wrong = Exit();
  // The payload starts at index 3, so this flips a bit of the third guard byte.
  wrong[5] ^= 1;
  EXPECT_EQ(loader.Answer(wrong)[1], 0);
  EXPECT_TRUE(loader.Serving());
  EXPECT_EQ(loader.Answer(Exit())[5], 0x55);
  EXPECT_FALSE(loader.Serving());
  EXPECT_EQ(loader.BootExits(), 1);
}

// Records are counted from 0 after Start: record 1 gets the wrong answer, and record 2 answers
// 0x00 and unplugs.
TEST_F(BootLoaderTest, FaultsStrikeTheirRecordOnce) {
  loader.AnswerWrongAt(1, 0x3F);
  int unplugged = 0;
  loader.UnplugAt(2, [&] { ++unplugged; });
  Start();
  EXPECT_EQ(Record({0x0A, 0, 0})[5], 0x55);
  EXPECT_EQ(Record({0x0A, 1, 1})[5], 0x3F);
  EXPECT_EQ(Record({0x0A, 2, 2})[5], 0x00);
  EXPECT_EQ(unplugged, 1);
  EXPECT_EQ(Record({0x0A, 3, 3})[5], 0x55);
  // Only the first and the last erase were carried out.
  EXPECT_EQ(loader.Erases().size(), 2u);
}

// The query is still accepted; only the mask exchange is refused, and the records after it are
// refused too.
TEST_F(BootLoaderTest, ARefusedMaskStopsTheRecords) {
  loader.RefuseMask();
  ASSERT_EQ(loader.Answer(Query())[1], 1);
  EXPECT_EQ(loader.Answer(Raw(command::MaskExchange, std::vector<std::uint8_t>(22, 0)))[1], 0);
  EXPECT_EQ(loader.Answer(Raw(command::UpdateRecord, std::vector<std::uint8_t>(22, 0)))[1], 0);
}

}  // namespace
