#include "platform/ipc/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ipc/dbus_names.h"
#include "platform/sys/paths.h"

namespace ipc {

std::filesystem::path DefaultLockFilePath() {
  if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt == '/') {
    std::error_code ec;
    if (std::filesystem::is_directory(rt, ec)) return std::filesystem::path(rt) / kLockFileName;
  }
  // The temporary folder is shared by all users: one file per user.
  return sys::TempDir() / ("talvo-qm640-" + std::to_string(::getuid()) + ".lock");
}

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Result InstanceLock::Acquire(const std::filesystem::path& file) {
  Release();
  error_.clear();
  // O_NOFOLLOW and the owner check keep another user from planting a link or
  // a file of theirs in a shared temporary folder.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error_ = "cannot open " + file.string() + ": " + std::strerror(errno);
    return Result::Unavailable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    error_ = file.string() + " is not a regular file of this user";
    ::close(fd);
    return Result::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::HeldByOther;
    error_ = "cannot lock " + file.string() + ": " + std::strerror(err);
    return Result::Unavailable;
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    ssize_t ignored = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)ignored;  // the pid is only a diagnostic
  }
  fd_ = fd;
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the last descriptor drops the lock
    fd_ = -1;
  }
}

long InstanceLock::ReadHolderPid(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  char buf[32] = {};
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  return std::strtol(buf, nullptr, 10);
}

}  // namespace ipc
