// Input files read whole through one descriptor: only regular files, never
// more than the bound and one byte, and what was checked is what is read
// even when the name is given to something else in between.

#include "cipher/regular_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "test_support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using Status = FileRead::Status;

constexpr std::uintmax_t kLimit = 100;

Bytes Filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

// A file of this size that takes no room.
void Sparse(const fs::path& path, std::uintmax_t size) {
  { std::ofstream create(path, std::ios::binary); }
  fs::resize_file(path, size);
}

struct ReadCase {
  const char* name;
  // Makes what `path` names before the read.
  std::function<void(const TempDir& dir, const fs::path& path)> make;
  // Runs once the file is open: may give the name to something else.
  std::function<void(const TempDir& dir, const fs::path& path)> meanwhile;
  Status status;
  FileKind kind = FileKind::Regular;  // for NotRegular
  std::uintmax_t size = 0;            // Read: the bytes' count; TooLarge: the size named
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const auto kOriginal = [](const TempDir&, const fs::path& path) {
  WriteFileBytes(path, Filled(40, 'o'));
};

class ReadBoundedFileTest : public testing::TestWithParam<ReadCase> {
 protected:
  void TearDown() override { SetOpenedFileHook(previous_); }
  TempDir dir_;
  OpenedFileHook previous_;
};

TEST_P(ReadBoundedFileTest, ReadsOnlyWhatWasCheckedAndNeverPastTheBound) {
  const ReadCase& c = GetParam();
  const fs::path path = dir_ / "input.sfw";
  c.make(dir_, path);
  int opened = 0;
  previous_ = SetOpenedFileHook([&](const std::string& name) {
    ++opened;
    EXPECT_EQ(name, path.string());
    if (c.meanwhile) c.meanwhile(dir_, path);
  });

  const FileRead file = ReadBoundedFile(path.string(), kLimit);

  ASSERT_EQ(file.status, c.status) << "reason: " << file.reason;
  EXPECT_EQ(opened, c.status == Status::Read || c.status == Status::TooLarge ? 1 : 0);
  switch (c.status) {
    case Status::Read:
      EXPECT_EQ(file.bytes, Filled(c.size, 'o'));
      EXPECT_EQ(file.size, c.size);
      break;
    case Status::TooLarge:
      EXPECT_EQ(file.size, c.size);
      EXPECT_TRUE(file.bytes.empty());
      break;
    case Status::NotRegular:
      EXPECT_EQ(file.kind, c.kind);
      break;
    default:
      EXPECT_FALSE(file.reason.empty());
      break;
  }
}

std::vector<ReadCase> Cases() {
  std::vector<ReadCase> cases = {
      {"WithinTheBound", kOriginal, nullptr, Status::Read, FileKind::Regular, 40},
      {"ExactlyTheBound",
       [](const TempDir&, const fs::path& p) { WriteFileBytes(p, Filled(kLimit, 'o')); }, nullptr,
       Status::Read, FileKind::Regular, kLimit},
      {"OneByteOverTheBound",
       [](const TempDir&, const fs::path& p) { WriteFileBytes(p, Filled(kLimit + 1, 'o')); },
       nullptr, Status::TooLarge, FileKind::Regular, kLimit + 1},
      {"AHugeSparseFileIsNotRead", [](const TempDir&, const fs::path& p) { Sparse(p, 48u << 20); },
       nullptr, Status::TooLarge, FileKind::Regular, 48u << 20},
      {"ADirectory", [](const TempDir&, const fs::path& p) { fs::create_directory(p); }, nullptr,
       Status::NotRegular, FileKind::Directory},
      {"Missing", [](const TempDir&, const fs::path&) {}, nullptr, Status::CannotOpen},
      // Appended to after its size was taken: the byte after the bound ends
      // the read.
      {"GrowsPastTheBoundWhileRead", kOriginal,
       [](const TempDir&, const fs::path& p) {
         std::ofstream(p, std::ios::binary | std::ios::app) << std::string(kLimit * 3, 'g');
       },
       Status::TooLarge, FileKind::Regular, 40 + kLimit * 3},
  };
#if !defined(_WIN32)
  // Puts `other` in the place of `path`, as an attacker or a busy user would.
  const auto Replace = [](const fs::path& other, const fs::path& path) { fs::rename(other, path); };
  // Replaced once open: the open descriptor still reads the first file.
  const std::vector<ReadCase> posix = {
      {"AFifoWithoutAWriter", [](const TempDir&, const fs::path& p) { mkfifo(p.c_str(), 0600); },
       nullptr, Status::NotRegular, FileKind::Fifo},
      {"DevZeroBehindASymlink",
       [](const TempDir&, const fs::path& p) { fs::create_symlink("/dev/zero", p); }, nullptr,
       Status::NotRegular, FileKind::CharDevice},
      {"SwappedForALargerFile", kOriginal,
       [Replace](const TempDir& d, const fs::path& p) {
         Sparse(d / "large", 48u << 20);
         Replace(d / "large", p);
       },
       Status::Read, FileKind::Regular, 40},
      {"SwappedForAFifo", kOriginal,
       [Replace](const TempDir& d, const fs::path& p) {
         mkfifo((d / "fifo").c_str(), 0600);
         Replace(d / "fifo", p);
       },
       Status::Read, FileKind::Regular, 40},
      {"SwappedForDevZeroBehindASymlink", kOriginal,
       [Replace](const TempDir& d, const fs::path& p) {
         fs::create_symlink("/dev/zero", d / "zero");
         Replace(d / "zero", p);
       },
       Status::Read, FileKind::Regular, 40},
  };
  cases.insert(cases.end(), posix.begin(), posix.end());
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, ReadBoundedFileTest, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckRegularFile, GivesTheSizeWithoutReading) {
  TempDir dir;
  Sparse(dir / "big", 48u << 20);
  const FileRead file = CheckRegularFile((dir / "big").string());
  EXPECT_EQ(file.status, Status::Read);
  EXPECT_EQ(file.size, 48u << 20);
  EXPECT_TRUE(file.bytes.empty());
}

#if defined(_WIN32)
// A device and a pipe are asked what they are with no access rights; one
// opened for reading would have been refused by this pipe, which only takes
// writers, with "Access is denied".
TEST(ReadBoundedFileWindows, DevicesAndPipesAreNamedForWhatTheyAre) {
  const std::wstring pipeName =
      L"\\\\.\\pipe\\regular-file-test-" + std::to_wstring(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT,
                                 1, 512, 512, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const struct {
    std::string path;
    FileKind kind;
  } cases[] = {{"NUL", FileKind::CharDevice},
               {std::string(pipeName.begin(), pipeName.end()), FileKind::Fifo}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FileRead file = ReadBoundedFile(c.path, kLimit);
    EXPECT_EQ(file.status, Status::NotRegular) << file.reason;
    EXPECT_EQ(file.kind, c.kind);
  }
  CloseHandle(pipe);
}
#endif

TEST(NotRegularText, NamesWhatItIs) {
  EXPECT_EQ(NotRegularText(FileKind::Regular), "");
  EXPECT_EQ(NotRegularText(FileKind::Fifo), "is a FIFO or pipe, not a regular file");
  EXPECT_EQ(NotRegularText(FileKind::CharDevice), "is a character device, not a regular file");
  EXPECT_EQ(NotRegularText(FileKind::Directory), "is a directory, not a regular file");
}

}  // namespace
