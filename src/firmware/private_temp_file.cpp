#include "firmware/private_temp_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>

#include <random>
#include <vector>

#include "cipher/utf8_path.h"
#else
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace {

std::filesystem::path TempFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return {};
  return folder;
}

// The live files' names where a signal handler can reach them: fixed
// buffers, no allocation. A slot's name is complete before it is marked in
// use, and the file is removed before the mark is cleared, so the handler
// never sees half a name and never misses a file that still exists.
#if defined(_WIN32)
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
constexpr std::size_t kNameRoom = 4096;
NativeChar g_names[PrivateTempFile::kMaxLive][kNameRoom];
volatile std::sig_atomic_t g_inUse[PrivateTempFile::kMaxLive];
// Live files; only Create and the destructor change it, on one thread.
int g_live = 0;

// Async-signal-safe: unlink (DeleteFileW) on fixed buffers only.
void RemoveLiveFiles() {
  for (int i = 0; i < PrivateTempFile::kMaxLive; ++i) {
    if (!g_inUse[i]) continue;
#if defined(_WIN32)
    DeleteFileW(g_names[i]);
#else
    unlink(g_names[i]);
#endif
  }
}

int TakeSlot(const std::filesystem::path& path) {
  const auto& name = path.native();
  if (name.size() >= kNameRoom) return -1;
  for (int i = 0; i < PrivateTempFile::kMaxLive; ++i) {
    if (g_inUse[i]) continue;
    std::memcpy(g_names[i], name.c_str(), (name.size() + 1) * sizeof(NativeChar));
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_inUse[i] = 1;
    return i;
  }
  return -1;
}

void RegisterExitCleanup() {
  static const bool registered = [] {
    // exit() runs no destructors of the caller's objects.
    std::atexit(RemoveLiveFiles);
    return true;
  }();
  (void)registered;
}

#if defined(_WIN32)

// Runs on a thread of its own while the console ends the process; FALSE
// passes the event on to the default handler, which ends it.
BOOL WINAPI OnConsoleEnd(DWORD) {
  RemoveLiveFiles();
  return FALSE;
}

void WatchEndOfProgram(bool watch) { SetConsoleCtrlHandler(OnConsoleEnd, watch ? TRUE : FALSE); }

#else

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
struct sigaction g_previous[kEndingSignalCount];

extern "C" void OnEndingSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  for (int i = 0; i < kEndingSignalCount; ++i) {
    if (kEndingSignals[i] != signal) continue;
    const struct sigaction& previous = g_previous[i];
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
      previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler == SIG_DFL) {
      // The signal is blocked while this runs: it ends the program with its
      // usual status as soon as the handler returns.
      RemoveLiveFiles();
      sigaction(signal, &previous, nullptr);
      raise(signal);
    } else if (previous.sa_handler != SIG_IGN) {
      previous.sa_handler(signal);
    }
  }
  errno = savedErrno;
}

void WatchEndOfProgram(bool watch) {
  for (int i = 0; i < kEndingSignalCount; ++i) {
    if (watch) {
      struct sigaction action {};
      action.sa_sigaction = OnEndingSignal;
      action.sa_flags = SA_SIGINFO | SA_RESTART;
      sigemptyset(&action.sa_mask);
      sigaction(kEndingSignals[i], &action, &g_previous[i]);
    } else {
      sigaction(kEndingSignals[i], &g_previous[i], nullptr);
    }
  }
}

#endif

}  // namespace

#if defined(_WIN32)

// Only the user may open the file: a protected list with one entry, for
// the user the program runs as, whatever the folder would hand down.
class OwnerOnly {
 public:
  OwnerOnly() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.resize(size);
    const bool known =
        size != 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size) != 0;
    CloseHandle(token);
    if (!known) return;
    PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    ready_ = InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) &&
             AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) &&
             InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
             SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  // Null when the user could not be told: then no file is made.
  SECURITY_ATTRIBUTES* Attributes() { return ready_ ? &attributes_ : nullptr; }

 private:
  std::vector<unsigned char> user_;
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ready_ = false;
};

// The user's own temporary folder; a random name, created only if it does
// not exist yet, for the owner alone. The handle stays open until the
// destructor: the system deletes the file when it closes, also when the
// process is ended from outside, and the delete sharing lets the console
// handler's DeleteFileW succeed while the cipher or the read-back has the
// file open.
std::unique_ptr<PrivateTempFile> PrivateTempFile::Create() {
  const std::filesystem::path folder = TempFolder();
  if (folder.empty()) return nullptr;
  OwnerOnly security;
  if (security.Attributes() == nullptr) return nullptr;
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "sfw%08x%08x.tmp", random(), random());
    const std::filesystem::path path = folder / name;
    const int slot = TakeSlot(path);
    if (slot < 0) return nullptr;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                security.Attributes(), CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      RegisterExitCleanup();
      if (g_live++ == 0) WatchEndOfProgram(true);
      // A user's temporary folder may have any letters in its name.
      return std::unique_ptr<PrivateTempFile>(
          new PrivateTempFile(Utf8Name(path), slot, static_cast<void*>(handle)));
    }
    const DWORD failed = GetLastError();
    g_inUse[slot] = 0;
    if (failed != ERROR_FILE_EXISTS && failed != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}

#else

// mkstemp creates the file with O_EXCL and mode 0600. The signals that end
// the program are held while the file comes into being and its name is
// noted, so no signal falls between the two.
std::unique_ptr<PrivateTempFile> PrivateTempFile::Create() {
  const std::filesystem::path folder = TempFolder();
  if (folder.empty()) return nullptr;
  std::string pattern = (folder / "sfw-XXXXXX").string();
  sigset_t ending;
  sigset_t before;
  sigemptyset(&ending);
  for (const int signal : kEndingSignals) sigaddset(&ending, signal);
  sigprocmask(SIG_BLOCK, &ending, &before);
  const int fd = mkstemp(pattern.data());
  int slot = -1;
  if (fd >= 0) {
    close(fd);
    slot = TakeSlot(pattern);
    if (slot < 0) {
      unlink(pattern.c_str());
    } else {
      RegisterExitCleanup();
      if (g_live++ == 0) WatchEndOfProgram(true);
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (slot < 0) return nullptr;
  return std::unique_ptr<PrivateTempFile>(new PrivateTempFile(pattern, slot));
}

#endif

PrivateTempFile::~PrivateTempFile() {
  std::error_code ignored;
#if defined(_WIN32)
  // Gone with this close, unless a stream is still open on it; the removal
  // then takes the name away at once, and the file goes with that stream.
  CloseHandle(static_cast<HANDLE>(handle_));
  std::filesystem::remove(Utf8Path(path_), ignored);
#else
  std::filesystem::remove(path_, ignored);
#endif
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_inUse[slot_] = 0;
  if (--g_live == 0) WatchEndOfProgram(false);
}
