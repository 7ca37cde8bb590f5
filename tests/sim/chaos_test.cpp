// The adapter in chaos and the adapter pulled without a word: what a host
// that writes and reads reports sees.
#include "sim_test_support.h"

namespace {

using RR = HidDevice::ReadResult;

class ChaosTest : public SimTest {
 protected:
  // The answers to n identify commands, each written and then read until
  // nothing more is waiting (a late answer shows on the second read).
  std::vector<std::vector<Report>> Run(int n) {
    std::vector<std::vector<Report>> runs;
    for (int i = 0; i < n; ++i) {
      // Identify, the same command as kIdentify in the fault table, so unharmed answers to every
      // command can be compared with each other.
      EXPECT_TRUE(device->WriteReport(BlockCommand(138, 0, 4)));
      std::vector<Report> got;
      // Three reads at most, enough for a stray report ahead of the real answer and for a late
      // answer that misses the first read.
      for (int reads = 0; reads < 3; ++reads) {
        Report answer{};
        // A zero wait means an answer that is not there yet reads as TimedOut and is skipped, so a
        // dropped answer leaves this command's list empty.
        if (device->ReadReport(answer, 0) == RR::Ok) got.push_back(answer);
      }
      runs.push_back(got);
    }
    return runs;
  }
};

TEST_F(ChaosTest, TheSameSeedHarmsTheSameAnswersInTheSameWays) {
  // The harms are drawn from seed 7; restarting below with the same arguments must replay the same
  // draws.
  adapter.Chaos().Start(7, 50);
  const auto first = Run(200);
  const auto counts = adapter.Chaos().Counts();
  // Start also zeroes the counters: had it kept them, the second Counts would be double the first,
  // not equal to it.
  adapter.Chaos().Start(7, 50);
  // Comparing the lists command by command checks both which answers came and how many came for
  // each command.
  EXPECT_EQ(Run(200), first);
  EXPECT_EQ(adapter.Chaos().Counts(), counts);
  // Every kind of harm, and answers left alone.
  for (int harm = 0; harm < SimChaos::kHarms; ++harm) EXPECT_GT(counts[harm], 0) << harm;
}

TEST_F(ChaosTest, EachHarmShowsAsItsName) {
  Report clean{};
  ASSERT_TRUE(device->WriteReport(BlockCommand(138, 0, 4)));
  ASSERT_EQ(device->ReadReport(clean, 0), RR::Ok);

  adapter.Chaos().Start(11, 100);
  for (int i = 0; i < 300; ++i) {
    const std::array<int, SimChaos::kHarms> before = adapter.Chaos().Counts();
    ASSERT_TRUE(device->WriteReport(BlockCommand(138, 0, 4)));
    // The counters move at the write, before any read, so the one counter that changed names the
    // harm this answer gets.
    int harm = 0;
    while (adapter.Chaos().Counts()[harm] == before[harm]) ++harm;
    std::vector<Report> got;
    for (int reads = 0; reads < 3; ++reads) {
      Report answer{};
      if (device->ReadReport(answer, 0) == RR::Ok) got.push_back(answer);
    }
    switch (static_cast<SimChaos::Harm>(harm)) {
      case SimChaos::Harm::Drop:
        EXPECT_TRUE(got.empty());
        break;
      // Late: the one answer is the clean one, but the first of this command's three reads, third
      // from the end of the adapter's read log, timed out.
      case SimChaos::Harm::Late:
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], clean);
        EXPECT_EQ(adapter.Reads()[adapter.Reads().size() - 3].result, RR::TimedOut);
        break;
      case SimChaos::Harm::Status:
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NE(got[0][1], clean[1]);
        break;
      case SimChaos::Harm::Error:
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NE(got[0][2], clean[2]);
        break;
      // Data: the report differs from the clean one while its status and error bytes match, so the
      // harm lies elsewhere in it.
      case SimChaos::Harm::Data:
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NE(got[0], clean);
        EXPECT_EQ(got[0][1], clean[1]);
        EXPECT_EQ(got[0][2], clean[2]);
        break;
      // Stray: an extra report comes first and the real answer second.
      case SimChaos::Harm::Stray:
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[1], clean);
        break;
      // Unharmed: exactly one answer, and its bytes are not compared.
      default:
        ASSERT_EQ(got.size(), 1u);
        break;
    }
  }
}

TEST_F(ChaosTest, ChaosHarmsOnlyAnswersNeverTheCommands) {
  // Every answer is open to harm, yet the write-block command must still store its 36 bytes at
  // address 59.
  adapter.Chaos().Start(3, 100);
  const std::vector<std::uint8_t> bytes(36, 0x77);
  Exchange(BlockCommand(203, 59, 36, bytes));
  EXPECT_EQ(adapter.Servo().Block()[59], 0x77);
}

TEST_F(ChaosTest, NoChaosUnlessStarted) {
  Run(50);
  // Without Start, even the first counter stays at zero.
  EXPECT_EQ(adapter.Chaos().Counts()[0], 0);
  adapter.Chaos().Start(5, 0);
  Run(50);
  // With a second argument of 0, the first counter advances once per command: 50 after the 50
  // identifies.
  EXPECT_EQ(adapter.Chaos().Counts()[0], 50);
}

TEST_F(SimTest, APullAtTheNthWriteKillsTheDeviceAndTellsNobody) {
  int notices = 0;
  bus.Subscribe([&] { ++notices; });
  // Writes count from 1 after arming: the first write passes, and the adapter is pulled at the
  // second.
  adapter.Faults().PullAt(2);
  EXPECT_TRUE(device->WriteReport(BlockCommand(138, 0, 4)));
  EXPECT_FALSE(device->Lost());
  EXPECT_FALSE(device->WriteReport(BlockCommand(138, 0, 4)));
  EXPECT_TRUE(device->Lost());
  EXPECT_FALSE(adapter.Plugged());
  // The bus's subscribers hear nothing, so a host learns of the pull only from the failed write.
  EXPECT_EQ(notices, 0);
}

TEST_F(SimTest, AQuietReplugKeepsThePathAndKillsTheDevice) {
  int notices = 0;
  bus.Subscribe([&] { ++notices; });
  // The adapter goes out and back in without a bus notice, and the device opened before it is
  // dead.
  bus.ReplugQuietly(adapter);
  EXPECT_TRUE(adapter.Plugged());
  EXPECT_EQ(notices, 0);
  EXPECT_TRUE(device->Lost());
  Report answer{};
  EXPECT_EQ(device->ReadReport(answer, 0), RR::Failed);
  // A device opened now works.
  OpenResult again = backend.Open(adapter.Path());
  // The path survives the replug, so opening it again gives a live device.
  ASSERT_TRUE(again.device);
  EXPECT_FALSE(again.device->Lost());
  EXPECT_TRUE(again.device->WriteReport(BlockCommand(138, 0, 4)));
}

}  // namespace
