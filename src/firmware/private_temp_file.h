#pragma once

// A temporary file that only its owner can read, created under a name
// nobody else can predict. It holds the decrypted firmware for a moment:
// under a fixed name in a shared folder another local user could read it or
// plant a link that our write would follow. The platform's part lives in
// the .cpp, so a port touches one file.
//
// The decrypted firmware must not outlive the program either. While a file
// lives it is also removed when the program is ended by SIGINT, SIGTERM or
// SIGHUP (on Windows: Ctrl+C, Ctrl+Break or the console closed) and when it
// calls exit(); a signal that had a handler of its own before is passed to
// that handler instead, as the program goes on and removes the file itself.
// On Windows the file is held open for its whole life by a handle that
// deletes it when closed, so the system removes it however the program
// ends, killed included; every other open of it must share deleting (the
// cipher opens its files so, see cipher/shared_file.h).

#include <memory>
#include <string>

class PrivateTempFile {
 public:
  // An empty file in the user's temporary folder, created exclusively with
  // owner-only permissions; null when it cannot be created. At most
  // kMaxLive files live at once; Create gives null beyond that.
  static std::unique_ptr<PrivateTempFile> Create();
  static constexpr int kMaxLive = 4;

  // Removes the file (whatever it holds by then).
  ~PrivateTempFile();
  PrivateTempFile(const PrivateTempFile&) = delete;
  PrivateTempFile& operator=(const PrivateTempFile&) = delete;

  // UTF-8, like every path the cipher takes.
  const std::string& Path() const { return path_; }

 private:
  PrivateTempFile(std::string path, int slot, void* handle = nullptr)
      : path_(std::move(path)), slot_(slot), handle_(handle) {}
  std::string path_;
  int slot_;
  void* handle_;  // Windows: the handle that deletes the file when closed
};
