/*
 * Replaces a file by writing a hidden temporary file beside it, setting its mode, flushing it,
 * renaming it over the target and then flushing the folder; it also reads whole files back.
 * WriteAll and Sync check two test switches, g_failAfter and g_failSync, so tests can force a
 * short write (ENOSPC) or a failed flush (EIO) before the rename. Any failure before the rename
 * unlinks the temporary file and leaves the target as it was.
 */
#include "atomic_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include <sstream>
#include <unistd.h>

namespace sys {
namespace {
// Byte budget for WriteAll; any negative value means no limit.
std::atomic<long long> g_failAfter{-1};
std::atomic<bool> g_failSync{false};

int Sync(int fd) {
  if (g_failSync.load()) {
    errno = EIO;
    return -1;
  }
  return ::fsync(fd);
}

// The process's umask without changing it (umask() itself sets it, which
// would race with other threads creating files). 077 when it cannot be read:
// a file then stays private to the user.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      try {
        // substr(6) skips "Umask:", and stoul skips the leading tab and reads base 8, so
        // "Umask:\t0022" gives 022.
        return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
      } catch (...) {
        break;
      }
    }
  }
  return 077;
}

bool WriteAll(int fd, std::string_view data) {
  long long budget = g_failAfter.load();
  size_t done = 0;
  while (done < data.size()) {
    size_t chunk = data.size() - done;
    if (budget >= 0) {
      if (static_cast<long long>(done) >= budget) {
        errno = ENOSPC;
        return false;
      }
      // Clips the write so it stops exactly at the budget: with a budget of 10 and 4 bytes done,
      // at most 6 more are written, and the next pass fails with ENOSPC.
      chunk = std::min<size_t>(chunk, static_cast<size_t>(budget - static_cast<long long>(done)));
    }
    ssize_t n = ::write(fd, data.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

void SetWriteFailureAfterBytesForTesting(long long bytes) { g_failAfter = bytes; }
void SetSyncFailureForTesting(bool fail) { g_failSync = fail; }

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string hidden = ".";
  // For "/a/b.ini" the template is "/a/.b.ini.XXXXXX". mkstemp overwrites the six X in place,
  // which is why tmpl is a mutable string, and the same folder keeps the rename within one
  // filesystem.
  hidden.append(path.filename().string()).append(".XXXXXX");
  std::string tmpl = (dir / hidden).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  // mkstemp creates 0600: a replaced file keeps its bits, a new one follows the umask.
  struct stat old;
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
  bool ok = ::fchmod(fd, mode) == 0;
  ok = ok && WriteAll(fd, data) && Sync(fd) == 0;
  // close runs even after an earlier failure, so the descriptor is always released; a failing
  // close also fails the whole call.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return false;
  }
  // Flushing the folder makes the new name itself survive a crash; errors here are ignored because
  // the file is already in place.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file gives an empty string, not nothing.
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

}  // namespace sys
