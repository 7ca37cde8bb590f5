// Windows: a named mutex per adapter in the global namespace, so that
// programs in other sessions see it too. Whoever created it holds the
// adapter; it goes when its last handle closes, which the system does for a
// process that ends. Ownership in the mutex sense is not used: a thread
// could take its own mutex twice.
#include <windows.h>

#include "link/adapter_lock.h"

std::string AdapterLock::DefaultFolder() { return {}; }

// The mutex is global already: every user and session sees it.
bool AdapterLock::LocksTheNode(const std::string&) { return false; }

AdapterLock::AdapterLock(std::string folder) : folder_(std::move(folder)) {}

AdapterLock::~AdapterLock() { Release(); }

bool AdapterLock::Held() const { return handle_ != nullptr; }

void AdapterLock::Release() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

AdapterLock::Result AdapterLock::Take(const std::string& devicePath) {
  Release();
  error_.clear();
  // Names may not hold a backslash after the namespace; LockName has none.
  // A folder given (tests) gets its own set of names.
  std::string name = "Global\\servo-programmer-" + LockName(devicePath);
  if (!folder_.empty()) name += "-" + LockName(folder_);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  const DWORD error = GetLastError();
  if (mutex && error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return Result::HeldElsewhere;
  }
  // Another user's mutex of that name may deny us access: held all the same.
  if (!mutex && error == ERROR_ACCESS_DENIED) return Result::HeldElsewhere;
  if (!mutex) {
    error_ = name + ": Windows error " + std::to_string(error);
    return Result::Failed;
  }
  handle_ = mutex;
  return Result::Taken;
}
