#pragma once

// A temporary file that only its owner can read, created under a name
// nobody else can predict. It holds the decrypted firmware for a moment:
// under a fixed name in a shared folder another local user could read it or
// plant a link that our write would follow. The platform's part lives in
// the .cpp, so a port touches one file.

#include <memory>
#include <string>

class PrivateTempFile {
 public:
  // An empty file in the user's temporary folder, created exclusively with
  // owner-only permissions; null when it cannot be created.
  static std::unique_ptr<PrivateTempFile> Create();

  // Removes the file (whatever it holds by then).
  ~PrivateTempFile();
  PrivateTempFile(const PrivateTempFile&) = delete;
  PrivateTempFile& operator=(const PrivateTempFile&) = delete;

  // UTF-8, like every path the cipher takes.
  const std::string& Path() const { return path_; }

 private:
  explicit PrivateTempFile(std::string path) : path_(std::move(path)) {}
  std::string path_;
};
