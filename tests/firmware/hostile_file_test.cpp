// Firmware files that are no firmware: too large to be any servo's, or
// thrown at while they are decrypted. None is decrypted beyond the bound,
// none leaves its decrypted text behind, and an update that ends by an
// exception still lets the boot loader go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif
#include <string>

#include "cipher/regular_file.h"
#include "firmware/firmware_loader.h"
#include "firmware/image_check.h"
#include "hex_lines.h"
#include "link/command_codes.h"
#include "update_harness.h"

namespace {

namespace fs = std::filesystem;

// Counts the hook's calls, which come only once a file has been decrypted,
// and puts the previous hook back at the end.
class CountingHook {
 public:
  explicit CountingHook(bool throwing = false) {
    previous_ = SetFirmwareLoaderHook([this, throwing](const std::string& path) {
      ++calls;
      seenPath = path;
      if (throwing) throw std::runtime_error("injected");
    });
  }
  ~CountingHook() { SetFirmwareLoaderHook(previous_); }
  int calls = 0;
  std::string seenPath;

 private:
  FirmwareLoaderHook previous_;
};

class HostileFileTest : public ::testing::Test {
 public:  // the input cases below make their files with it
  void SetUp() override { fs::create_directory(temp); }
  // A file of this size that takes no room: its bytes read as zeros.
  std::string Sparse(std::uintmax_t size) {
    const fs::path path = files.Folder() / ("sparse-" + std::to_string(size) + ".sfw");
    { std::ofstream create(path, std::ios::binary); }
    fs::resize_file(path, size);
    return path.string();
  }
  // A firmware text of exactly this many bytes: a header line, then filler lines.
  static std::string TextOf(std::size_t size) {
    std::string text = "@3301SIM K3\r\n";
    while (text.size() < size) text += std::string(std::min<std::size_t>(60, size - text.size()), 'x') + "\n";
    text.resize(size, 'x');
    return text;
  }

  FirmwareFiles files;
  fs::path temp = files.Folder() / "tmp";
  ScopedTempFolder scoped{temp};
  TXAes xs1;
};

struct SizeCase {
  const char* name;
  std::size_t textSize;  // the container is 16 + this, rounded up to 16
  bool loaded;
};

class ContainerSizeTest : public HostileFileTest,
                          public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ContainerSizeTest, RefusedBeforeDecryptionAboveTheBound) {
  const SizeCase& c = GetParam();
  const std::string path = files.Packed(TextOf(c.textSize));
  ASSERT_FALSE(path.empty());
  CountingHook hook;

  const auto image = LoadFirmwareImage(xs1, path);

  EXPECT_EQ(image.has_value(), c.loaded);
  EXPECT_EQ(hook.calls, c.loaded ? 1 : 0);  // never decrypted when refused
  EXPECT_EQ(OversizedFirmwareFile(path).has_value(), !c.loaded);
  EXPECT_TRUE(fs::is_empty(temp));
}

INSTANTIATE_TEST_SUITE_P(
    Bound, ContainerSizeTest,
    ::testing::Values(SizeCase{"Small", 200, true},
                      SizeCase{"ExactlyTheBound", kMaxFirmwareFileSize - 16, true},
                      SizeCase{"OneBlockOver", kMaxFirmwareFileSize - 15, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileFileTest, TheBoundHoldsAWholeSixteenBitImageOneByteARecord) {
  // Every address of a 64 KiB image in its own record, each line with CR LF.
  const std::size_t longest = 65536 * (HexLine(0, Bytes(1)).size() + 2) + 64;
  EXPECT_LE(16 + longest, kMaxFirmwareFileSize);
}

TEST_F(HostileFileTest, AHugeSparseFileIsNamedWithItsSizeAndNeverDecrypted) {
  const std::uintmax_t size = 48u << 20;
  const std::string path = Sparse(size);
  CountingHook hook;
  EXPECT_EQ(OversizedFirmwareFile(path), std::optional<std::uintmax_t>(size));
  EXPECT_FALSE(LoadFirmwareImage(xs1, path));
  EXPECT_EQ(hook.calls, 0);
  EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(HostileFileTest, AMissingFileIsNotOversized) {
  EXPECT_FALSE(OversizedFirmwareFile((files.Folder() / "missing.sfw").string()));
}

TEST_F(HostileFileTest, AnExceptionWhileTheTextIsOnDiskLeavesNothingBehind) {
  const std::string path = files.Packed(TextOf(300));
  CountingHook hook(/*throwing=*/true);
  EXPECT_THROW(LoadFirmwareImage(xs1, path), std::runtime_error);
  ASSERT_EQ(hook.calls, 1);
  EXPECT_EQ(fs::path(hook.seenPath).parent_path(), temp);
  EXPECT_FALSE(fs::exists(hook.seenPath));
  EXPECT_TRUE(fs::is_empty(temp));
}

// What the chosen name points to, or comes to point to once the loader has
// opened it: the loader reads one descriptor, never the name again, and only
// a regular file within the bound.
struct InputCase {
  const char* name;
  // Makes the file at path (the name the user chose).
  std::function<void(HostileFileTest& t, const std::string& path)> make;
  // Runs once the loader has the file open; may swap the name.
  std::function<void(HostileFileTest& t, const std::string& path)> meanwhile;
  bool loaded;  // then as the first file's text
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class LoaderInputTest : public HostileFileTest, public ::testing::WithParamInterface<InputCase> {
 protected:
  void TearDown() override { SetOpenedFileHook(previousOpened_); }
  OpenedFileHook previousOpened_;
};

const std::string kFirstText = "@3301SIM K3\r\n$0000\r\n:00000001FF\r\n";

TEST_P(LoaderInputTest, ReadsWhatItCheckedThroughOneDescriptor) {
  const InputCase& c = GetParam();
  const std::string path = (files.Folder() / "chosen.sfw").string();
  c.make(*this, path);
  previousOpened_ = SetOpenedFileHook([&](const std::string&) {
    if (c.meanwhile) c.meanwhile(*this, path);
  });
  CountingHook hook;

  const auto image = LoadFirmwareImage(xs1, path);

  ASSERT_EQ(image.has_value(), c.loaded);
  if (c.loaded) {
    EXPECT_EQ(*image, SplitLines(kFirstText));
  }
  EXPECT_EQ(hook.calls, c.loaded ? 1 : 0);  // refused before it was decrypted
  EXPECT_TRUE(fs::is_empty(temp));
}

const auto kFirst = [](HostileFileTest& t, const std::string& path) {
  fs::rename(t.files.Packed(kFirstText, "first.sfw"), path);
};

#if !defined(_WIN32)
// Gives path to another file, as someone with write access to the folder
// could between a check by name and a second open.
void SwapIn(const fs::path& other, const std::string& path) { fs::rename(other, path); }
#endif

std::vector<InputCase> InputCases() {
  std::vector<InputCase> cases = {
      {"ARegularContainer", kFirst, nullptr, true},
      {"GrownPastTheBoundOnceOpen", kFirst,
       [](HostileFileTest&, const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::app)
             << std::string(kMaxFirmwareFileSize, 'x');
       },
       false},
  };
#if !defined(_WIN32)
  // Windows refuses to give the name of an open file to another; elsewhere
  // it can be swapped at any moment.
  const std::vector<InputCase> posix = {
      {"SwappedForAnOversizedContainerOnceOpen", kFirst,
       [](HostileFileTest& t, const std::string& path) {
         SwapIn(t.files.Packed(HostileFileTest::TextOf(kMaxFirmwareFileSize + 100), "large.sfw"),
                path);
       },
       true},
      {"SwappedForAnotherContainerOnceOpen", kFirst,
       [](HostileFileTest& t, const std::string& path) {
         SwapIn(t.files.Packed("@3301OTHER\r\n", "other.sfw"), path);
       },
       true},
      // Neither blocks: the loader asks what it is before it reads.
      {"AFifoWithoutAWriter",
       [](HostileFileTest&, const std::string& path) { mkfifo(path.c_str(), 0600); }, nullptr,
       false},
      {"DevZeroBehindASymlink",
       [](HostileFileTest&, const std::string& path) { fs::create_symlink("/dev/zero", path); },
       nullptr, false},
      {"SwappedForAFifoOnceOpen", kFirst,
       [](HostileFileTest& t, const std::string& path) {
         const fs::path fifo = t.files.Folder() / "fifo";
         mkfifo(fifo.c_str(), 0600);
         SwapIn(fifo, path);
       },
       true},
      {"SwappedForDevZeroOnceOpen", kFirst,
       [](HostileFileTest& t, const std::string& path) {
         const fs::path zero = t.files.Folder() / "zero";
         fs::create_symlink("/dev/zero", zero);
         SwapIn(zero, path);
       },
       true},
  };
  cases.insert(cases.end(), posix.begin(), posix.end());
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Inputs, LoaderInputTest, ::testing::ValuesIn(InputCases()),
                         [](const auto& info) { return std::string(info.param.name); });

#if !defined(_WIN32)
TEST_F(HostileFileTest, NeitherAFifoNorDevZeroIsCalledOversized) {
  const fs::path fifo = files.Folder() / "fifo.sfw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = files.Folder() / "zero.sfw";
  fs::create_symlink("/dev/zero", zero);
  EXPECT_FALSE(OversizedFirmwareFile(fifo.string()));
  EXPECT_FALSE(OversizedFirmwareFile(zero.string()));
}
#endif

class HostileUpdateTest : public HostileFileTest {
 protected:
  void SetUp() override {
    HostileFileTest::SetUp();
    h.Ready();
  }
  UpdateHarness h;
};

TEST_F(HostileUpdateTest, AnOversizedFileEndsWithUpdate03AndReleasesTheBootLoader) {
  h.ui.file = Sparse(kMaxFirmwareFileSize + 16);
  h.update.imgUPFClick();
  EXPECT_EQ(h.ui.memo.back(), "Error Update-03 Can't read firmware file.");
  EXPECT_EQ(h.SentCommands(), (std::vector<int>{command::BootQuery, command::BootExit}));
  EXPECT_TRUE(h.ui.timer);
  EXPECT_TRUE(fs::is_empty(temp));
}

// An exception after the boot query still sends BootExit, once, and leaves
// for the caller; the decrypted text is gone.
TEST_F(HostileUpdateTest, AnExceptionWhileLoadingStillReleasesTheBootLoader) {
  h.ui.file = files.Packed(Joined({"@3301SIM K3", "$0000", HexLine(0, Bytes(16)), ":00000001FF"}));
  CountingHook hook(/*throwing=*/true);
  EXPECT_THROW(h.update.imgUPFClick(), std::runtime_error);
  EXPECT_EQ(hook.calls, 1);
  EXPECT_EQ(h.SentCommands(), (std::vector<int>{command::BootQuery, command::BootExit}));
  EXPECT_TRUE(h.BootLoader().Erases().empty());
  EXPECT_TRUE(fs::is_empty(temp));
}

// A front end that throws from its confirmation dialog, after the file was
// loaded and the mask agreed.
TEST_F(HostileUpdateTest, AnExceptionFromTheFrontEndAfterTheMaskStillReleasesTheBootLoader) {
  class ThrowingQuestionUi : public RecordingUi {
   public:
    bool ConfirmModel(const std::string&) override { throw std::runtime_error("dialog failed"); }
  };
  ThrowingQuestionUi ui;
  ui.file = files.Packed(Joined({"@3301AB12", "$0000", HexLine(0, Bytes(16)), ":00000001FF"}));
  h.link.ServoKind = LinkState::Kind::None;
  h.link.ServoName.clear();
  FirmwareUpdate update(h.link, h.io, h.xs1, ui, FirmwareUpdate::Hooks{});
  EXPECT_THROW(update.imgUPFClick(), std::runtime_error);
  EXPECT_EQ(h.SentCommands(),
            (std::vector<int>{command::BootQuery, command::MaskExchange, command::BootExit}));
}

}  // namespace
