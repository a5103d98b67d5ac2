/*
 * Starts installers and desktop openers as child processes with posix_spawn and keeps them until
 * they are reaped. Start makes the file executable by its owner only, spawns it and opens a
 * process descriptor when the kernel offers one. Wait then reaps the child, or returns early once
 * the exit event is set. Children that nobody waits for go into a mutex-guarded list: an installer
 * still unreaped when its object is destroyed, and every opener. ReapFinishedChildren runs first
 * in Start and in HandToDesktop and drops each entry that waitpid reports as ended or unknown.
 */
#include "shell/set_wnd/installer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/sys/event.h"

extern char** environ;

namespace shell {
namespace {

// Children nobody waits for any more: reaped when they have ended.
std::mutex& LeftMutex() {
  // Function-local statics are built on first call and shared by every thread that reaches them.
  static std::mutex m;
  return m;
}
std::vector<pid_t>& LeftChildren() {
  static std::vector<pid_t> v;
  return v;
}

void LeaveChild(pid_t pid) {
  std::lock_guard lock(LeftMutex());
  LeftChildren().push_back(pid);
}

// Returns -1 when the build has no pidfd_open or the call fails; Wait then checks every 50 ms.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = syscall(SYS_pidfd_open, pid, 0);
  return fd >= 0 ? static_cast<int>(fd) : -1;
#else
  (void)pid;
  return -1;
#endif
}

// Spawns argv[0] (searched in PATH when search is set) with stdin from
// /dev/null; the pid, or -1 with the reason.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, bool search, std::string* why) {
  // The pointers point into program and args, which outlive the spawn call. argv[0] is the program
  // itself.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads standard input from /dev/null, never from this program's input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // The spawn functions return the error number rather than setting errno, hence strerror(rc).
  const int rc = search ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (why) *why = program + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

}  // namespace

std::unique_ptr<InstallerProcess> InstallerProcess::Start(const std::filesystem::path& file, std::string* why) {
  ReapFinishedChildren();
  // S_IRWXU alone gives mode 0700 and clears every group and other bit.
  if (::chmod(file.c_str(), S_IRWXU) != 0) {
    if (why) *why = file.string() + ": cannot be made executable: " + std::strerror(errno);
    return nullptr;
  }
  const pid_t pid = Spawn(file.string(), {}, /*search=*/false, why);
  if (pid < 0) return nullptr;
  return std::unique_ptr<InstallerProcess>(new InstallerProcess(pid, OpenPidFd(pid)));
}

InstallerProcess::~InstallerProcess() {
  // The process is not killed: it goes to the left list and is collected by a later
  // ReapFinishedChildren.
  if (!reaped_) LeaveChild(pid_);
  if (pidfd_ >= 0) ::close(pidfd_);
}

std::optional<int> InstallerProcess::Wait(sys::Event& exitEvent) {
  // Setting the event writes to this descriptor, so the poll below wakes up without a timeout.
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake >= 0) {
    exitEvent.SetOnSet([wake] {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof one);
    });
  }
  std::optional<int> result;
  while (!exitEvent.IsSet()) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    // ECHILD, meaning no such child, is taken as already ended and reported as status 0.
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
      reaped_ = true;
      result = r == pid_ ? status : 0;
      break;
    }
    // The process descriptor becomes readable when the child ends; poll blocks until it or the
    // wake descriptor is ready.
    if (pidfd_ >= 0 && wake >= 0) {
      pollfd fds[2] = {{pidfd_, POLLIN, 0}, {wake, POLLIN, 0}};
      ::poll(fds, 2, -1);
    } else {
      // No process descriptor: look again every 50 ms (still woken by the event).
      exitEvent.Wait(50);
    }
  }
  if (wake >= 0) {
    // The callback is cleared before the close, so a later set never writes to a closed or reused
    // descriptor.
    exitEvent.SetOnSet({});
    ::close(wake);
  }
  return result;
}

bool HandToDesktop(const std::filesystem::path& file, const std::string& opener, std::string* why) {
  ReapFinishedChildren();
  const pid_t pid = Spawn(opener, {file.string()}, /*search=*/true, why);
  if (pid < 0) return false;
  LeaveChild(pid);
  return true;
}

void ReapFinishedChildren() {
  std::lock_guard lock(LeftMutex());
  auto& left = LeftChildren();
  // Keeps only the children still running; an ended one is reaped by the waitpid in the test
  // itself.
  std::erase_if(left, [](pid_t pid) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

}  // namespace shell
