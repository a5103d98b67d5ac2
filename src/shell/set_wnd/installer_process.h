#pragma once
// Starting downloaded installers and handing files to the desktop, without
// a window. An installer runs with the user's own rights; the install
// worker waits for it, but a stopping worker leaves it running (it is never
// killed) and it is reaped later, as are the desktop's openers.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace sys {
class Event;
}

namespace shell {

class InstallerProcess {
 public:
  // Makes file executable by its owner only and starts it (no arguments,
  // standard input from /dev/null). Null with the reason in *why when it
  // cannot be started.
  static std::unique_ptr<InstallerProcess> Start(const std::filesystem::path& file, std::string* why);
  ~InstallerProcess();
  InstallerProcess(const InstallerProcess&) = delete;
  InstallerProcess& operator=(const InstallerProcess&) = delete;

  // Blocks until the process ends (its wait status) or exitEvent is set
  // (nullopt: the process keeps running and is reaped later).
  std::optional<int> Wait(sys::Event& exitEvent);
  pid_t Pid() const { return pid_; }

 private:
  InstallerProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  pid_t pid_;
  int pidfd_;  // -1 where the kernel has no process descriptors
  bool reaped_ = false;
};

// Hands file to the desktop's opener (`opener file`, looked up in PATH), so
// that the user sees it and decides; not waited for. False with the reason
// when the opener cannot be started.
bool HandToDesktop(const std::filesystem::path& file, const std::string& opener, std::string* why);

// Collects the processes started above that have ended since.
void ReapFinishedChildren();

}  // namespace shell
