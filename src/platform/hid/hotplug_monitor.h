#pragma once
// Arrivals and removals of HID interfaces without polling: the kernel's
// hidraw announcements through libudev's monitor (netlink, after udev has
// applied its rules, so a new node already carries its permissions), or,
// while a virtual-device folder is configured, inotify on that folder. The
// detection thread sleeps in Wait() and runs its pass when it returns
// Changed; a slow safety pass (the time-out) catches anything missed.
//
//   hid::HotplugMonitor monitor;
//   exitEvent.SetOnSet([&] { monitor.Wake(); });
//   monitor.Start();  // before the first pass: nothing announced after it is lost
//   while (!exitEvent.IsSet()) {
//     RunPass();
//     monitor.Wait(3000);
//   }
//
// Wait() is for one thread; Wake() may be called from any thread.

#include <cstdint>
#include <filesystem>
#include <optional>

struct udev;
struct udev_monitor;

namespace hid {

class HotplugMonitor {
 public:
  enum class WaitResult {
    Changed,   // an interface came or went (or the source of devices changed)
    Woken,     // Wake() was called
    TimedOut,  // nothing happened within the time-out
  };

  HotplugMonitor();
  ~HotplugMonitor();
  HotplugMonitor(const HotplugMonitor&) = delete;
  HotplugMonitor& operator=(const HotplugMonitor&) = delete;

  // Starts listening to the configured source. Call it before the first look
  // at the devices: an interface announced between that look and the first
  // Wait() is then still reported. Wait() starts listening itself when this
  // was not called, and then only sees what is announced from that moment.
  void Start();

  // Sleeps until something changed, Wake() was called or timeoutMs passed.
  // Follows the configured source: when the virtual-device folder is set,
  // changed or cleared since the last call, the monitor switches over and
  // reports Changed at once.
  WaitResult Wait(uint32_t timeoutMs);

  // Ends a Wait() in progress, or the next one. Safe from any thread and
  // from signal handlers.
  void Wake();

  // What is being watched (for diagnostics and tests).
  bool WatchingHidraw() const { return monitor_ != nullptr; }
  bool WatchingFolder() const { return watch_ >= 0; }

 private:
  void Retarget();
  void OpenUdev();
  void CloseUdev();
  void WatchFolder();
  void CloseFolder();
  bool DrainUdev();
  bool DrainInotify();

  int wakeFd_ = -1;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  int inotifyFd_ = -1;
  int watch_ = -1;
  bool targeted_ = false;
  std::optional<std::filesystem::path> folder_;
};

}  // namespace hid
