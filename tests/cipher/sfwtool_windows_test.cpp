// sfwtool on Windows: file names reach it as UTF-16 and are opened by their
// wide names; OUT is replaced only by a complete result; what is not a
// regular file is refused. The tool is started as a user's shell would
// start it, with a UTF-16 command line.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
  DWORD exitCode = 0xFFFFFFFF;
  std::string err;
};

fs::path ThisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return fs::path(path);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs the built sfwtool (bin\ beside the tests' folder) in `folder`.
Result RunSfwtool(const fs::path& folder, const std::vector<std::wstring>& args) {
  const fs::path tool = ThisProgram().parent_path().parent_path() / L"bin" / L"sfwtool.exe";
  std::wstring line = L"\"" + tool.wstring() + L"\"";
  for (const std::wstring& arg : args) line += L" \"" + arg + L"\"";
  const fs::path errPath = folder / L"stderr.txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = err;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  Result result;
  if (CreateProcessW(tool.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.c_str(), &startup, &process)) {
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(err);
  result.err = ReadText(errPath);
  fs::remove(errPath);
  return result;
}

class SfwtoolWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / (L"sfwtool-test-" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // What the folder holds besides the files a test made: no temporary file
  // may stay behind.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(SfwtoolWindows, NamesInAnyScriptGoThereAndBack) {
  const struct {
    const char* script;
    std::wstring plain, container, back;
  } cases[] = {
      {"Latin with accents", L"caf\u00e9 pl\u00e4in.txt", L"r\u00e9sum\u00e9.sfw", L"z\u00fcr\u00fcck.txt"},
      {"Chinese", L"\u56fa\u4ef6.txt", L"\u56fa\u4ef6.sfw", L"\u8fd8\u539f.txt"},
      {"Japanese", L"\u30d5\u30a1\u30fc\u30e0.txt", L"\u30b5\u30fc\u30dc.sfw", L"\u623b\u3057.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string text = std::string("firmware text for ") + c.script + "\n";
    WriteText(folder_ / c.plain, text);
    const Result encrypted = RunSfwtool(folder_, {L"encrypt", c.plain, c.container});
    EXPECT_EQ(encrypted.exitCode, 0u) << encrypted.err;
    const Result decrypted = RunSfwtool(folder_, {L"decrypt", c.container, c.back});
    EXPECT_EQ(decrypted.exitCode, 0u) << decrypted.err;
    EXPECT_EQ(ReadText(folder_ / c.back), text);
    EXPECT_EQ(Names().size(), 3u);
    for (const auto& name : {c.plain, c.container, c.back}) fs::remove(folder_ / name);
  }
}

TEST_F(SfwtoolWindows, AnExistingOutputIsReplacedOnlyByACompleteResult) {
  WriteText(folder_ / L"plain.txt", "new content\n");
  WriteText(folder_ / L"out \u00e9.sfw", "old output");
  const Result encrypted = RunSfwtool(folder_, {L"encrypt", L"plain.txt", L"out \u00e9.sfw"});
  EXPECT_EQ(encrypted.exitCode, 0u) << encrypted.err;
  EXPECT_NE(ReadText(folder_ / L"out \u00e9.sfw"), "old output");

  // Not a container: decrypt fails, and its output stays as it was.
  WriteText(folder_ / L"kept.txt", "kept");
  const Result failed = RunSfwtool(folder_, {L"decrypt", L"plain.txt", L"kept.txt"});
  EXPECT_EQ(failed.exitCode, 1u);
  EXPECT_EQ(ReadText(folder_ / L"kept.txt"), "kept");
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"kept.txt", L"out \u00e9.sfw", L"plain.txt"}));
}

// inspect reads the container itself, and the same-file check compares the
// files behind two names: both by the wide names.
TEST_F(SfwtoolWindows, InspectAndTheSameFileCheckUseWideNames) {
  const std::wstring text = L"pl\u00e4in \u56fa\u4ef6.txt";
  const std::wstring container = L"\u30b5\u30fc\u30dc \u00e9.sfw";
  WriteText(folder_ / text, ":020000040000FA\r\n:00000001FF\r\n");
  const Result packed = RunSfwtool(folder_, {L"pack", text, container});
  ASSERT_EQ(packed.exitCode, 0u) << packed.err;
  const Result inspected = RunSfwtool(folder_, {L"inspect", container});
  EXPECT_NE(inspected.err.find("refused lines:"), std::string::npos) << inspected.err;

  const std::string before = ReadText(folder_ / text);
  const Result same = RunSfwtool(folder_, {L"encrypt", text, L".\\" + text});
  EXPECT_EQ(same.exitCode, 1u);
  EXPECT_NE(same.err.find("it is the input file"), std::string::npos) << same.err;
  EXPECT_EQ(ReadText(folder_ / text), before);
  EXPECT_EQ(Names(), (std::vector<std::wstring>{text, container}));
}

TEST_F(SfwtoolWindows, WhatIsNotARegularFileIsRefused) {
  WriteText(folder_ / L"plain.txt", "text\n");
  fs::create_directory(folder_ / L"folder");
  const struct {
    const char* name;
    std::vector<std::wstring> args;
    std::string message;
  } cases[] = {
      {"a folder as input", {L"encrypt", L"folder", L"x.sfw"},
       "sfwtool: cannot read input 'folder': is a directory, not a regular file"},
      {"a device as input", {L"encrypt", L"NUL", L"x.sfw"},
       "sfwtool: cannot read input 'NUL': is a character device, not a regular file"},
      {"a folder as output", {L"encrypt", L"plain.txt", L"folder"},
       "sfwtool: cannot write output 'folder': is a directory, not a regular file"},
      {"a missing input", {L"encrypt", L"gone.txt", L"x.sfw"}, "sfwtool: cannot read input 'gone.txt': "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = RunSfwtool(folder_, c.args);
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
  }
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"folder", L"plain.txt"}));
}

// Names that are no regular files, refused before they are opened for
// reading: the type is asked with no access rights. The pipe takes only
// writers, so a reader's open would be refused by it with "Access is
// denied" rather than named for what it is.
TEST_F(SfwtoolWindows, DevicesAndPipesAreAskedWhatTheyAreBeforeTheyAreRead) {
  const std::wstring kPipe = L"PIPE";  // stands for a pipe of the case's own
  const struct {
    const char* name;
    std::vector<std::wstring> args;
    std::string message;  // whole when it ends with the line, else its start
  } cases[] = {
      {"a pipe to inspect", {L"inspect", kPipe},
       "sfwtool: cannot read input 'PIPE': is a FIFO or pipe, not a regular file\r\n"},
      {"a pipe to encrypt", {L"encrypt", kPipe, L"x.sfw"},
       "sfwtool: cannot read input 'PIPE': is a FIFO or pipe, not a regular file\r\n"},
      {"a serial port", {L"inspect", L"COM3"}, "sfwtool: cannot read input 'COM3': "},
      {"a device name with an extension", {L"inspect", L"aux.sfw"},
       "sfwtool: cannot read input 'aux.sfw': "},
  };
  int pipes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Asking what a pipe is takes its one instance: a new pipe each time.
    const std::wstring pipeName = L"\\\\.\\pipe\\sfwtool-test-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++pipes);
    HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND,
                                   PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> args = c.args;
    for (std::wstring& arg : args)
      if (arg == kPipe) arg = pipeName;
    std::string message = c.message;
    if (const std::size_t at = message.find("PIPE"); at != std::string::npos)
      message.replace(at, 4, std::string(pipeName.begin(), pipeName.end()));
    const Result result = RunSfwtool(folder_, args);
    CloseHandle(pipe);
    EXPECT_EQ(result.exitCode, 1u);
    if (message.back() == '\n') {
      EXPECT_EQ(result.err, message);
    } else {
      EXPECT_EQ(result.err.rfind(message, 0), 0u) << result.err;
    }
  }
  EXPECT_TRUE(Names().empty());
}

// The tools switch the console to UTF-8 while they run and give the user's
// code page back when they end, whichever way they end.
TEST_F(SfwtoolWindows, TheConsoleGetsItsCodePageBack) {
  const fs::path tests = ThisProgram().parent_path();
  const fs::path bin = tests.parent_path() / L"bin";
  const struct {
    const char* name;
    std::vector<std::wstring> args;
  } cases[] = {
      {"sfwtool --help", {(bin / L"sfwtool.exe").wstring(), L"--help"}},
      {"sfwtool failing",
       {(bin / L"sfwtool.exe").wstring(), L"inspect", (folder_ / L"missing \u00e9.sfw").wstring()}},
      {"servoctl --help", {(bin / L"servoctl.exe").wstring(), L"--help"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A console of the probe's own, with no window: the tests run without
    // one. Not started in the test's folder, which the console's host would
    // keep from being removed.
    std::wstring line = L"\"" + (tests / L"console_code_page_probe.exe").wstring() + L"\" 850";
    for (const std::wstring& arg : c.args) line += L" \"" + arg + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &process));
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD page = 0;
    GetExitCodeProcess(process.hProcess, &page);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(page, 850u);
  }
}

}  // namespace
