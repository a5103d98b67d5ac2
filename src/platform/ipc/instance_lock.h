#pragma once
// Single instance without a session bus: an exclusive flock() on a file in
// XDG_RUNTIME_DIR. The kernel drops the lock when the process ends, however
// it ends, so a crash never leaves a stale lock behind.

#include <filesystem>
#include <string>

namespace ipc {

// XDG_RUNTIME_DIR/talvo-qm640.lock; without a usable XDG_RUNTIME_DIR, a
// per-user file in the temporary folder.
std::filesystem::path DefaultLockFilePath();

class InstanceLock {
 public:
  enum class Result {
    Acquired,     // this process is the only instance
    HeldByOther,  // another instance holds it
    Unavailable,  // the file cannot be opened or locked (no guard possible)
  };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock without waiting. The holder's process id is written into
  // the file for diagnostics.
  Result Acquire(const std::filesystem::path& file);
  void Release();
  bool Held() const { return fd_ >= 0; }

  // Process id written by the current holder, 0 when unknown.
  static long ReadHolderPid(const std::filesystem::path& file);

  // Why the last Acquire returned Unavailable.
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace ipc
