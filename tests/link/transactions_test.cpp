/*
 * Exercises Transactions against a FakeDevice. Each test sets up answers, either through the
 * device's respond callback (answers per command) or its pending queue (answers waiting to be
 * read). It then calls ReadBlock, WriteBlock, SendCommand or ReceiveReply and checks three things:
 * the command reports kept in written, the pauses recorded by the injected sleep callback, and the
 * reply waits kept in waits. The fixture moves ownership of the fake into the LinkState and keeps
 * a raw pointer for inspection, so that pointer is valid only while link still holds the device.
 */
#include "link/transactions.h"

#include <gtest/gtest.h>

#include <numeric>

#include "fake_device.h"
#include "link/reply_wait.h"

namespace {

class TransactionsTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the unique_ptr is moved into link, because after the move only
  // link owns the device.
  TransactionsTest() {
    auto owned = std::make_unique<FakeDevice>();
    device = owned.get();
    link.AdapterDevice = std::move(owned);
    link.AdapterReady = true;
  }
  // Every command gets one answer with this status and error; read data is
  // the chunk's address low byte plus the position in the chunk.
  void AnswerAll(std::uint8_t status, std::uint8_t error) {
    // Byte 3 of a command report is the chunk's address low byte, so each answer is tied to its
    // chunk. A chunk at low byte 59 answers 59, 60, 61 and so on, wrapping at 256.
    device->respond = [status, error](const Report& command) {
      std::vector<std::uint8_t> data(59);
      for (int i = 0; i < 59; ++i) data[i] = static_cast<std::uint8_t>(command[3] + i);
      return std::vector<Report>{Answer(status, error, data)};
    };
  }

  LinkState link;
  FakeDevice* device = nullptr;
  std::vector<int> pauses;
  // io is declared after link and pauses, so both exist when it is constructed. The sleep callback
  // records the milliseconds instead of sleeping, which keeps the suite fast and makes pauses
  // checkable.
  Transactions io{link, [this](int ms) { pauses.push_back(ms); }};
};

// One expected split of a block transfer: the name, the start address and length, and the header
// bytes of every report the split should produce.
struct Chunking {
  const char* name;
  std::uint16_t address;
  std::uint16_t length;
  std::vector<std::array<int, 3>> chunks;  // address high, low, length
};

class ChunkingTest : public TransactionsTest,
                     public ::testing::WithParamInterface<Chunking> {};

// A read and a write over the same address and length must produce the same chunk headers and the
// same pauses.
TEST_P(ChunkingTest, ReadAndWriteSplitIntoChunksOf59WithAPauseBeforeEach) {
  const Chunking& c = GetParam();
  AnswerAll(1, 0);
  // The buffer is one byte longer and prefilled with 0xEE, so a read that writes past its length
  // shows up as a changed sentinel.
  std::vector<std::uint8_t> buffer(c.length + 1, 0xEE);
  ASSERT_TRUE(io.ReadBlock(205, c.address, buffer.data(), c.length));
  ASSERT_EQ(device->written.size(), c.chunks.size());
  for (std::size_t i = 0; i < c.chunks.size(); ++i) {
    SCOPED_TRACE(i);
    // Every chunk report starts with 4 and then the command passed in. Bytes 2 to 4 are the
    // address high byte, the address low byte and the chunk length.
    EXPECT_EQ(device->written[i][0], 4);
    EXPECT_EQ(device->written[i][1], 205);
    EXPECT_EQ(device->written[i][2], c.chunks[i][0]);
    EXPECT_EQ(device->written[i][3], c.chunks[i][1]);
    EXPECT_EQ(device->written[i][4], c.chunks[i][2]);
  }
  // Each chunk, including the first, is preceded by exactly one 25 ms pause. The Empty case sends
  // nothing and pauses not at all.
  EXPECT_EQ(pauses, std::vector<int>(c.chunks.size(), 25));
  EXPECT_EQ(buffer[c.length], 0xEE) << "nothing written past the length";

  device->written.clear();
  pauses.clear();
  std::vector<std::uint8_t> data(c.length);
  // Filling the data with 0, 1, 2 and so on makes each byte's position visible. A write chunk's
  // payload starts at report byte 5.
  std::iota(data.begin(), data.end(), 0);
  ASSERT_TRUE(io.WriteBlock(203, c.address, data.data(), c.length));
  ASSERT_EQ(device->written.size(), c.chunks.size());
  int offset = 0;
  for (std::size_t i = 0; i < c.chunks.size(); ++i) {
    const int len = c.chunks[i][2];
    for (int k = 0; k < len; ++k) EXPECT_EQ(device->written[i][5 + k], data[offset + k]);
    offset += len;
  }
  EXPECT_EQ(pauses, std::vector<int>(c.chunks.size(), 25));
}

// The split cases: 95 = 59 + 36, so the second chunk starts at low byte 59. 256 splits into high
// byte 1, low byte 0. 65530 is 0xFFFA; after 59 bytes the address is 65589, which wraps to 53
// (0x35), and the remaining 11 bytes go there.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ChunkingTest,
    ::testing::Values(Chunking{"Empty", 0, 0, {}},
                      Chunking{"OneFullChunk", 0, 59, {{0, 0, 59}}},
                      Chunking{"OneByteOver", 0, 60, {{0, 0, 59}, {0, 59, 1}}},
                      Chunking{"ParameterBlock", 0, 95, {{0, 0, 59}, {0, 59, 36}}},
                      Chunking{"ModeWriteAt256", 256, 32, {{1, 0, 32}}},
                      Chunking{"PastTheTopWrapsToZero", 65530, 70, {{0xFF, 0xFA, 59}, {0, 0x35, 11}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Below address 256 AnswerAll's data equals each byte's own address, so every buffer index should
// hold its index.
TEST_F(TransactionsTest, ReadCopiesEachChunksAnswerDataInOrder) {
  AnswerAll(1, 0);
  std::vector<std::uint8_t> buffer(95);
  ASSERT_TRUE(io.ReadBlock(205, 0, buffer.data(), 95));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[58], 58);
  EXPECT_EQ(buffer[59], 59) << "second chunk starts at address 59";
  EXPECT_EQ(buffer[94], 94);
}

// The expected outcome of each operation for one answer status and error pair. receiveResult is
// the value ReceiveReply should return.
struct StatusCase {
  const char* name;
  std::uint8_t status;
  std::uint8_t error;
  bool readAccepts;
  bool writeAccepts;
  int receiveResult;  // for a 3-byte ReceiveReply
};

class StatusTest : public TransactionsTest, public ::testing::WithParamInterface<StatusCase> {};

// Per the cases, the read accepts any nonzero status only when the error byte is 0, and
// ReceiveReply follows the same rule, returning 3 bytes or 0. The write looks only at the status,
// so status 1 with error 3 still passes.
TEST_P(StatusTest, EachOperationTestsItsOwnBytes) {
  const StatusCase& c = GetParam();
  AnswerAll(c.status, c.error);
  std::uint8_t buffer[4] = {};
  EXPECT_EQ(io.ReadBlock(205, 0, buffer, 4), c.readAccepts);
  EXPECT_EQ(io.WriteBlock(203, 0, buffer, 4), c.writeAccepts);
  // ReceiveReply sends nothing, so its answer has to be queued in pending up front.
  device->pending.push_back(Answer(c.status, c.error, {7, 8, 9}));
  std::uint8_t reply[3] = {};
  EXPECT_EQ(io.ReceiveReply(reply, 3), c.receiveResult);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StatusTest,
    ::testing::Values(StatusCase{"Status1Error0", 1, 0, true, true, 3},
                      StatusCase{"Status2Error0", 2, 0, true, true, 3},
                      StatusCase{"Status1Error3", 1, 3, false, true, 0},
                      StatusCase{"Status0Error0", 0, 0, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first chunk's answer has status 1 and the second has status 0. The read fails, the first 59
// bytes are kept, and buffer[59] stays 0, so the failed chunk's data is not copied.
TEST_F(TransactionsTest, AFailedChunkEndsTheTransferAndKeepsWhatCameBefore) {
  int answered = 0;
  device->respond = [&answered](const Report&) {
    return std::vector<Report>{Answer(++answered == 1 ? 1 : 0, 0, std::vector<std::uint8_t>(59, 0x11))};
  };
  std::vector<std::uint8_t> buffer(95, 0);
  EXPECT_FALSE(io.ReadBlock(205, 0, buffer.data(), 95));
  EXPECT_EQ(buffer[58], 0x11);
  EXPECT_EQ(buffer[59], 0);
  EXPECT_EQ(device->written.size(), 2u);
}

// failWrites breaks sending the read's command, and failReads breaks receiving the write's answer.
// Either failure fails the block.
TEST_F(TransactionsTest, WriteOrReadFailureOfTheDeviceFailsTheBlock) {
  AnswerAll(1, 0);
  std::uint8_t buffer[4] = {};
  device->failWrites = true;
  EXPECT_FALSE(io.ReadBlock(205, 0, buffer, 4));
  device->failWrites = false;
  device->failReads = true;
  EXPECT_FALSE(io.WriteBlock(203, 0, buffer, 4));
}

// CommandReport is reused between calls. A 2-byte read sets byte 4 to 2 but leaves the earlier
// write's payload in bytes 5 to 7.
TEST_F(TransactionsTest, StaleBytesOfAnEarlierWriteStayInTheCommandReport) {
  AnswerAll(1, 0);
  const std::uint8_t data[3] = {0xA1, 0xA2, 0xA3};
  ASSERT_TRUE(io.WriteBlock(203, 0, data, 3));
  std::uint8_t buffer[2];
  ASSERT_TRUE(io.ReadBlock(205, 0, buffer, 2));
  const Report& read = device->written.back();
  EXPECT_EQ(read[4], 2);
  EXPECT_EQ(read[5], 0xA1);
  EXPECT_EQ(read[6], 0xA2);
  EXPECT_EQ(read[7], 0xA3);
}

// With a count of 5 the length byte is 4 and bytes 3 to 6 come from payload[1] to payload[4], so
// payload[0] is never sent. A raw command gets no pause.
TEST_F(TransactionsTest, SendCommandCountFiveSkipsTheFirstPayloadByte) {
  const std::uint8_t payload[5] = {0x10, 0x11, 0x12, 0x13, 0x14};
  ASSERT_TRUE(io.SendCommand(128, payload, 5));
  const Report& sent = device->written.back();
  EXPECT_EQ(sent[0], 4);
  EXPECT_EQ(sent[1], 128);
  EXPECT_EQ(sent[2], 4);
  EXPECT_EQ((std::vector<int>{sent[3], sent[4], sent[5], sent[6]}),
            (std::vector<int>{0x11, 0x12, 0x13, 0x14}));
  EXPECT_TRUE(pauses.empty()) << "no pause before a raw command";
  EXPECT_TRUE(device->pending.empty());
}

TEST_F(TransactionsTest, SendCommandCount22SendsAll22Bytes) {
  std::uint8_t payload[22];
  std::iota(payload, payload + 22, 0x40);
  // CommandReport is reachable from outside, and filling it with 0xCC makes any byte the send does
  // not overwrite visible.
  io.CommandReport.fill(0xCC);
  ASSERT_TRUE(io.SendCommand(130, payload, 22));
  const Report& sent = device->written.back();
  // Unlike a count of 5, a count of 22 sends every payload byte: the length byte is 22 and bytes 3
  // to 24 hold the payload.
  EXPECT_EQ(sent[2], 22);
  for (int i = 0; i < 22; ++i) EXPECT_EQ(sent[3 + i], 0x40 + i);
  EXPECT_EQ(sent[25], 0xCC) << "bytes past the payload are stale, not cleared";
}

// When the adapter is not ready, SendCommand returns false and ReceiveReply returns -1. Nothing is
// written, the reply buffer keeps its 9s, and the queued answer is not consumed.
TEST_F(TransactionsTest, RawExchangeWhileNotReadySendsNothingAndLeavesTheBufferAlone) {
  link.AdapterReady = false;
  const std::uint8_t payload[22] = {};
  EXPECT_FALSE(io.SendCommand(131, payload, 22));
  device->pending.push_back(Answer(1, 0, {1, 2, 3}));
  std::uint8_t reply[3] = {9, 9, 9};
  EXPECT_EQ(io.ReceiveReply(reply, 3), -1);
  EXPECT_EQ(reply[0], 9);
  EXPECT_TRUE(device->written.empty());
  EXPECT_EQ(device->pending.size(), 1u) << "nothing was read";
}

// No respond callback is set, so no answer arrives. Both the block read and ReceiveReply wait
// reply_wait::kBlockMs, and then ReceiveReply reports 0 bytes.
TEST_F(TransactionsTest, ASilentAdapterEndsInAFailedReadAfterTheBoundedWait) {
  std::uint8_t buffer[4];
  EXPECT_FALSE(io.ReadBlock(138, 0, buffer, 4));
  ASSERT_FALSE(device->waits.empty());
  EXPECT_EQ(device->waits.back(), reply_wait::kBlockMs);
  EXPECT_EQ(io.ReceiveReply(buffer, 1), 0);
  EXPECT_EQ(device->waits.back(), reply_wait::kBlockMs);
}

TEST_F(TransactionsTest, RestoringDefaultsWaitsLonger) {
  std::uint8_t answer;
  // A read with command 90 waits reply_wait::kSlowMs instead of the block wait.
  EXPECT_FALSE(io.ReadBlock(90, 0, &answer, 1));
  EXPECT_EQ(device->waits.back(), reply_wait::kSlowMs);
}

TEST_F(TransactionsTest, ALateAnswerIsNeverTakenForTheNextCommand) {
  // The first command's answer comes only after its wait has ended.
  int commands = 0;
  device->respond = [&commands](const Report&) {
    ++commands;
    return commands == 1 ? std::vector<Report>{} : std::vector<Report>{Answer(1, 0, {0x22})};
  };
  std::uint8_t value = 0;
  // The first read times out. Its answer is then queued ahead of the second command's answer, and
  // the second read must still return 0x22 from its own answer, not the stale 0x11.
  EXPECT_FALSE(io.ReadBlock(205, 0, &value, 1));
  device->pending.push_back(Answer(1, 0, {0x11}));  // the late answer
  ASSERT_TRUE(io.ReadBlock(205, 0, &value, 1));
  EXPECT_EQ(value, 0x22);
}

TEST_F(TransactionsTest, NoHeldDeviceFailsEveryExchange) {
  // Resetting AdapterDevice destroys the fake, so the fixture's device pointer is not used after
  // this. With no device, ReceiveReply returns 0, unlike the -1 it returns when the adapter is not
  // ready.
  link.AdapterDevice.reset();
  std::uint8_t buffer[4];
  EXPECT_FALSE(io.ReadBlock(145, 0, buffer, 4));
  EXPECT_FALSE(io.SendCommand(130, buffer, 4));
  EXPECT_EQ(io.ReceiveReply(buffer, 1), 0);
}

}  // namespace
