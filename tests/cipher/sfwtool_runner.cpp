/*
 * Runs the tool in a forked child and collects what it did, and takes text snapshots of folders.
 * The child sends stdout and stderr to two files in a fresh TempDir and reads stdin from a pipe or
 * /dev/null. It can also set a file-size limit, drop to the user nobody, and arm an alarm before
 * execv. The parent waits, reads both files, and turns the wait status into a RunResult. Snapshot
 * walks a folder without following links and maps each entry to its mode, kind and content, so two
 * snapshots are equal only when nothing under the folder changed.
 */
#include "sfwtool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so every byte reaches the string unchanged.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Kept apart from the 127 of every other child-side failure, so RunSfwtool can report a failed
// switch to nobody on its own.
constexpr int kCannotRunAsNobody = 125;
constexpr uid_t kNobody = 65534;

// Between fork and exec: only calls that are safe there, errors end the child.
[[noreturn]] void RunChild(const std::vector<std::string>& args, const RunOptions& options,
                           const fs::path& outPath, const fs::path& errPath) {
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Logs go to files rather than pipes, so the parent can wait first and read later without a full
  // pipe stalling the tool.
  if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  int in = -1;
  if (options.stdinPipe) {
    int channel[2];
    if (pipe(channel) != 0) _exit(127);
    const Bytes& data = *options.stdinPipe;  // small: fits in the pipe's buffer
    if (write(channel[1], data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
      _exit(127);
    }
    // Closing the writer end lets the tool see end of input right after the given bytes.
    close(channel[1]);
    in = channel[0];
  } else {
    in = open("/dev/null", O_RDONLY);
  }
  // Standard input is replaced in every case, so the tool never reads the terminal of the test
  // run.
  if (in < 0 || dup2(in, 0) < 0) _exit(127);

  if (options.fileSizeLimit != RLIM_INFINITY) {
    signal(SIGXFSZ, SIG_IGN);  // else the kernel ends the tool at the limit
    // Soft and hard limits are both set to the value, so the tool cannot raise its own limit.
    const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  // Supplementary groups and the group are dropped before the user, because once the uid is no
  // longer root the process may not change its groups.
  if (options.asNobody &&
      (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
    _exit(kCannotRunAsNobody);
  }

  std::vector<char*> argv;
  // execv takes non-const char pointers, so the tool path and copies of each argument are kept as
  // mutable strings that live until execv.
  static std::string path = SFWTOOL_PATH;
  argv.push_back(path.data());
  std::vector<std::string> copies = args;
  for (auto& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // A tool that blocks is ended by the alarm, which survives exec.
  signal(SIGALRM, SIG_DFL);
  // A tool still running after kRunTimeoutSeconds is ended by SIGALRM's default action, and the
  // parent then sees WTERMSIG equal to SIGALRM.
  alarm(kRunTimeoutSeconds);
  execv(path.c_str(), argv.data());
  // nobody may not reach the build folder.
  _exit(options.asNobody ? kCannotRunAsNobody : 127);
}

}  // namespace

// logs lives until return, so both files are read before the folder is removed.
RunResult RunSfwtool(const std::vector<std::string>& args, const RunOptions& options) {
  TempDir logs;
  const fs::path outPath = logs / "stdout.txt";
  const fs::path errPath = logs / "stderr.txt";
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // RunChild never returns, so only the parent goes on past this line.
  if (pid == 0) RunChild(args, options, outPath, errPath);

  int raw = 0;
  waitpid(pid, &raw, 0);
  RunResult result;
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  // Killed by a signal: finished stays false and status stays -1, and a SIGALRM kill reads "timed
  // out after 30 s".
  if (WIFSIGNALED(raw)) {
    result.how = WTERMSIG(raw) == SIGALRM
                     ? "timed out after " + std::to_string(kRunTimeoutSeconds) + " s"
                     : "killed by signal " + std::to_string(WTERMSIG(raw));
    return result;
  }
  result.finished = true;
  result.status = WEXITSTATUS(raw);
  // Status 125 counts as a failed switch only when asNobody was asked for; otherwise it is an
  // ordinary exit status.
  result.couldNotRunAsNobody = options.asNobody && result.status == kCannotRunAsNobody;
  return result;
}

FolderSnapshot Snapshot(const fs::path& dir) {
  // 16 << 20 is 16 MiB.
  constexpr std::uintmax_t kLarge = std::uintmax_t{16} << 20;
  FolderSnapshot snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    struct stat info {};
    // An entry that vanished during the walk is skipped, not reported.
    if (lstat(entry.path().c_str(), &info) != 0) continue;
    std::ostringstream what;
    // The 12 permission bits in octal, including setuid, setgid and sticky: mode 0644 starts the
    // text with "644 ".
    what << std::oct << (info.st_mode & 07777) << std::dec << ' ';
    if (S_ISREG(info.st_mode)) {
      what << "file " << info.st_size << ' ';
      // Above 16 MiB, size and mtime stand in for the content, so a 2 GiB sparse file is never
      // read.
      if (static_cast<std::uintmax_t>(info.st_size) > kLarge) {
        what << "mtime " << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec;
      } else {
        what << ReadText(entry.path());
      }
    } else if (S_ISLNK(info.st_mode)) {
      what << "link " << fs::read_symlink(entry.path()).string();
    } else if (S_ISDIR(info.st_mode)) {
      what << "dir";
    } else {
      // The file type bits and device number, so replacing one special file with another changes
      // the text.
      what << "special " << (info.st_mode & S_IFMT) << ' ' << info.st_rdev;
    }
    // Keyed by the path relative to dir, so snapshots of the same folder compare entry by entry.
    snapshot[fs::relative(entry.path(), dir).string()] = what.str();
  }
  return snapshot;
}
