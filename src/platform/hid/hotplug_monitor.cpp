/*
 * Watches for HID interfaces coming and going, and lets one thread sleep until that happens.
 * Retarget() picks a single source: an inotify watch on the folder when VirtualHidDir() yields
 * one, otherwise a libudev netlink monitor filtered to hidraw. Wait() polls the eventfd that
 * Wake() writes to, together with whichever source is open. It drains pending events and returns
 * Changed only when a relevant event arrived. A source that cannot be opened, or that breaks, is
 * closed, and from then on only the time-out ends a Wait().
 */
#include "platform/hid/hotplug_monitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

#include "platform/hid/virtual_device.h"
#include "platform/sys/debug_output.h"

namespace hid {
namespace {

// IN_DELETE_SELF and IN_MOVE_SELF let DrainInotify() notice that the folder itself vanished.
// IN_ONLYDIR makes the watch fail on a path that is not a directory.
constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

HotplugMonitor::HotplugMonitor() {
  // Non-blocking, so a write from Wake() fails rather than blocks if the counter cannot take
  // another 1.
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) sys::DebugInternalBug("hot-plug monitor: no eventfd; shutdown waits for the safety pass");
}

HotplugMonitor::~HotplugMonitor() {
  CloseUdev();
  CloseFolder();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Several Wake() calls before a Wait() collapse into one Woken, because Wait() reads and resets
// the whole counter at once.
void HotplugMonitor::Wake() {
  if (wakeFd_ < 0) return;
  const uint64_t one = 1;
  // A full counter (never in practice) still leaves the descriptor readable.
  (void)!::write(wakeFd_, &one, sizeof one);
}

// On any failure both pointers end up null. Wait() then polls only the eventfd and relies on its
// time-out.
void HotplugMonitor::OpenUdev() {
  udev_ = udev_new();
  if (!udev_) {
    sys::DebugDeviceFault("hot-plug monitor: libudev unavailable; devices are found by the safety pass only");
    return;
  }
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  // The subsystem filter keeps events from other device classes from waking the detection thread.
  if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    sys::DebugDeviceFault("hot-plug monitor: no udev monitor; devices are found by the safety pass only");
    CloseUdev();
  }
}

void HotplugMonitor::CloseUdev() {
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
  monitor_ = nullptr;
  udev_ = nullptr;
}

void HotplugMonitor::WatchFolder() {
  if (!folder_) return;
  // The inotify descriptor outlives a failed watch, so a later retry only has to add the watch
  // again.
  if (inotifyFd_ < 0) inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotifyFd_ < 0) return;
  // A folder that does not exist yet is tried again on every Wait().
  watch_ = ::inotify_add_watch(inotifyFd_, folder_->c_str(), kFolderEvents);
}

void HotplugMonitor::CloseFolder() {
  if (inotifyFd_ >= 0) ::close(inotifyFd_);
  inotifyFd_ = -1;
  watch_ = -1;
}

// Both sources are closed first, so switching between folder and udev never leaves the old one
// open. folder_ keeps the path that Wait() compares against VirtualHidDir().
void HotplugMonitor::Retarget() {
  CloseUdev();
  CloseFolder();
  folder_ = VirtualHidDir();
  if (folder_) WatchFolder();
  else OpenUdev();
  targeted_ = true;
}

// Receives until libudev returns null, so every queued message is used up and poll does not report
// it again. The devices themselves are not examined; only the fact that something arrived counts.
bool HotplugMonitor::DrainUdev() {
  bool any = false;
  while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
    any = true;
    udev_device_unref(dev);
  }
  return any;
}

bool HotplugMonitor::DrainInotify() {
  // alignas keeps the cast of the buffer to inotify_event aligned. One read can return several
  // events.
  alignas(inotify_event) char buf[4096];
  bool any = false;
  for (;;) {
    const ssize_t n = ::read(inotifyFd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes or an error such as EAGAIN on the non-blocking descriptor means the queue is
    // empty.
    if (n <= 0) break;
    for (ssize_t off = 0; off < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
      // Each record is the fixed header followed by len bytes of name, which includes NUL padding.
      off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        // The folder itself went away: every device in it is gone, and the
        // watch is set up again once the folder is back.
        watch_ = -1;
        any = true;
        continue;
      }
      // The name is NUL-padded, so a string_view built from the char pointer stops at the first
      // NUL.
      const std::string_view name = ev->len ? std::string_view(ev->name) : std::string_view();
      // Only files with the description or socket suffix count. Other files changing in the folder
      // do not wake the pass.
      if (EndsWith(name, kDescriptionSuffix) || EndsWith(name, kSocketSuffix)) any = true;
    }
  }
  // With the watch gone the descriptor is closed as well. WatchFolder() opens a fresh one on a
  // later Wait().
  if (watch_ < 0) CloseFolder();
  return any;
}

void HotplugMonitor::Start() {
  if (!targeted_) Retarget();
}

HotplugMonitor::WaitResult HotplugMonitor::Wait(uint32_t timeoutMs) {
  // This catches both the first call without Start() and a folder setting that changed since the
  // last call. Only the second case returns Changed at once; the first goes on to wait.
  if (!targeted_ || VirtualHidDir() != folder_) {
    const bool switched = targeted_;
    Retarget();
    if (switched) return WaitResult::Changed;
  }
  // A configured folder that is missing is tried again on each call. Its appearance is reported as
  // Changed.
  if (folder_ && watch_ < 0) {
    WatchFolder();
    if (watch_ >= 0) return WaitResult::Changed;  // the folder (and what is in it) appeared
  }

  using Clock = std::chrono::steady_clock;
  // A fixed deadline means EINTR retries and ignored events do not stretch the total wait beyond
  // timeoutMs.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    struct pollfd fds[3];
    nfds_t n = 0;
    int wakeAt = -1, udevAt = -1, folderAt = -1;
    // Only open sources get a slot, and an index of -1 marks an absent one. With none at all, poll
    // gets zero descriptors and simply sleeps.
    if (wakeFd_ >= 0) fds[wakeAt = static_cast<int>(n++)] = {wakeFd_, POLLIN, 0};
    if (monitor_) fds[udevAt = static_cast<int>(n++)] = {udev_monitor_get_fd(monitor_), POLLIN, 0};
    if (watch_ >= 0) fds[folderAt = static_cast<int>(n++)] = {inotifyFd_, POLLIN, 0};
    // duration_cast truncates, so with less than 1 ms left the call returns TimedOut instead of
    // polling for 0 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return WaitResult::TimedOut;
    const int r = ::poll(fds, n, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return WaitResult::TimedOut;
    // Wake takes precedence over source events, which stay queued for the next Wait().
    if (wakeAt >= 0 && (fds[wakeAt].revents & POLLIN)) {
      uint64_t count = 0;
      (void)!::read(wakeFd_, &count, sizeof count);
      return WaitResult::Woken;
    }
    bool changed = false;
    if (udevAt >= 0 && fds[udevAt].revents) {
      changed |= DrainUdev();
      if (fds[udevAt].revents & (POLLERR | POLLHUP | POLLNVAL)) {
        // A broken source would wake this thread without end.
        sys::DebugDeviceFault("hot-plug monitor: the udev monitor failed; devices are found by the safety pass only");
        CloseUdev();
      }
    }
    if (folderAt >= 0 && fds[folderAt].revents) {
      changed |= DrainInotify();
      if (fds[folderAt].revents & (POLLERR | POLLHUP | POLLNVAL)) CloseFolder();
    }
    if (changed) return WaitResult::Changed;
    // Something else in the folder (or a netlink message without a device):
    // keep sleeping for the rest of the time.
  }
}

}  // namespace hid
