#pragma once

// One program per adapter: an exclusive advisory lock, keyed by the adapter's
// device path, held from checkout until release. Each hidraw handle receives
// every answer, so a second program on the same adapter would read the first
// one's answers (and could end its firmware update half-way). The system lets
// the lock go when its holder ends, however it ends.
//
// POSIX: a path that names a file (the hidraw node) is locked itself, with
// flock on a read-only descriptor of the node: every program that can open
// the adapter sees that lock, whoever runs it (sudo, another user at the
// seat) and whatever its environment. Other paths (hidapi's libusb backend,
// macOS) name no file; they get a flock on a file in the user's runtime
// folder ($XDG_RUNTIME_DIR/servo-programmer/, else
// /run/user/UID/servo-programmer/, else a private folder named with the uid
// under the temporary folder), which binds only this user's programs.
// Windows: a named mutex in the global namespace, which exists for as long
// as its holder keeps it open.

#include <string>

class AdapterLock {
 public:
  // NodeUnreadable: the device node itself could not be opened to lock it
  // (gone, or no permission); the device cannot be opened either, and the
  // backend's own open says why better than we can.
  enum class Result { Taken, HeldElsewhere, Failed, NodeUnreadable };

  // folder: where the lock files live; empty for the user's runtime folder.
  // (On Windows it only sets the mutex names apart.)
  explicit AdapterLock(std::string folder = {});
  ~AdapterLock();
  AdapterLock(const AdapterLock&) = delete;
  AdapterLock& operator=(const AdapterLock&) = delete;

  // Takes the lock for this device path without waiting. A lock held before
  // is let go first. Failed: the lock could not be set up (Error says why).
  Result Take(const std::string& devicePath);
  // Idempotent.
  void Release();
  bool Held() const;
  const std::string& Error() const { return error_; }

  // The lock's file (or mutex) name for a device path: a hash of the whole
  // path, so that distinct paths never share a lock, and the path with
  // everything but letters, digits, '.', '-' and '_' made '_', so that a
  // person can tell which adapter it is.
  static std::string LockName(const std::string& devicePath);
  // The user's runtime folder for the locks (POSIX), not created. A runtime
  // folder is used only when it belongs to this user.
  static std::string DefaultFolder();
  // True when the path names a device node that is locked itself (POSIX
  // absolute paths); false for paths that only the folder's locks cover.
  static bool LocksTheNode(const std::string& devicePath);

 private:
  std::string folder_;
  std::string error_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
  Result TakeNode(const std::string& devicePath);
  Result TakeInFolder(const std::string& devicePath);
#endif
};
