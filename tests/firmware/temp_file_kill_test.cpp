// Windows: the decrypted firmware's temporary file when its program is
// ended from outside while a stream has it open. No handler of the program
// runs then; the system must remove the file on its own.
#include <gtest/gtest.h>

#if defined(_WIN32)

#include <windows.h>

#include <filesystem>
#include <string>

#include "cipher/utf8_path.h"
#include "temp_file_folder.h"

namespace {

namespace fs = std::filesystem;

fs::path ThisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return fs::path(path);
}

class Holder {
 public:
  // Starts temp_file_holder (beside this program) and reads the path it says.
  explicit Holder(const wchar_t* mode) {
    const fs::path program = ThisProgram().parent_path() / L"temp_file_holder.exe";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = L"\"" + program.wstring() + L"\" " + mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const bool started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process_) != 0;
    CloseHandle(writeEnd);
    if (started) {
      // Up to the line's end; an early end of the pipe means the holder failed.
      char c = 0;
      DWORD got = 0;
      while (ReadFile(readEnd, &c, 1, &got, nullptr) && got == 1 && c != '\n') path += c;
      if (!path.empty() && path.back() == '\r') path.pop_back();
    }
    CloseHandle(readEnd);
  }
  ~Holder() {
    if (process_.hProcess == nullptr) return;
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  // Ends it as Task Manager or a debugger would: no code of its own runs.
  DWORD Kill() {
    TerminateProcess(process_.hProcess, 7);
    WaitForSingleObject(process_.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }
  DWORD ExitCodeIfEnded() const {
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

  std::string path;  // UTF-8

 private:
  PROCESS_INFORMATION process_{};
};

struct KillCase {
  const char* name;
  const wchar_t* mode;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class TempFileKillTest : public ::testing::TestWithParam<KillCase> {
 protected:
  OwnTempFolder folder;
  const fs::path& temp = folder.path;
};

TEST_P(TempFileKillTest, TheSystemRemovesTheFileWhenTheProgramIsKilled) {
  Holder holder(GetParam().mode);
  ASSERT_FALSE(holder.path.empty()) << "the holder failed with " << holder.ExitCodeIfEnded();
  EXPECT_EQ(fs::path(Utf8Path(holder.path)).parent_path(), temp);
  ASSERT_TRUE(fs::exists(Utf8Path(holder.path)));
  EXPECT_EQ(holder.Kill(), 7u);
  EXPECT_FALSE(fs::exists(Utf8Path(holder.path)));
  EXPECT_TRUE(fs::is_empty(temp));
}

INSTANTIATE_TEST_SUITE_P(Steps, TempFileKillTest,
                         ::testing::Values(KillCase{"WhileTheCipherWritesIt", L"write"},
                                           KillCase{"WhileTheTextIsReadBack", L"read"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
