#pragma once
// The program's D-Bus service on the session bus. It is the single-instance
// guard (owning the well-known name), receives what other programs send
// (bring to front, light control, device query, game events, the audio
// companion's frames) and sends what the program broadcasts (light state,
// commands and styles for the audio companion). docs/dbus-interface.md
// describes the interface.
//
// Use from the UI thread, after the QApplication exists:
//   ipc::ProgramService service;
//   ipc::StartDecision start = service.TryBecomePrimary();
//   if (!start.primary) { print start.message; return 0; }
//   ... create the main window ...
//   service.SetHandler(&mainWindow);   // calls now reach the window
//   ... at shutdown: service.StopCompanion(); service.SetHandler(nullptr);
// The handler must outlive its registration, and the service must be
// destroyed before the QApplication.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QDBusConnection>
#include <QString>

#include "platform/ipc/companion_frames.h"
#include "platform/ipc/dbus_names.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ipc/device_requests.h"
#include "platform/ipc/program_handler.h"

namespace ipc {

class ServiceObject;

struct ServiceOptions {
  // The bus the service lives on; empty means the session bus. A bus that is
  // not connected means "no session bus": the program still runs, guarded by
  // the lock file.
  std::optional<QDBusConnection> bus;
  // The well-known name (tests on a shared bus may pick their own).
  QString busName = QString::fromUtf8(kBusName.data(), kBusName.size());
  // Lock file for the single-instance guard without a bus; empty means
  // DefaultLockFilePath().
  std::filesystem::path lockFile;
  // How long a second start waits for the running copy to answer "Show".
  int showTimeoutMs = 3000;
};

struct StartDecision {
  // True: this process is the program's only instance and goes on starting.
  // False: another instance runs; print `message` and exit with code 0.
  bool primary = true;
  // The guard used the session bus (false: the lock file).
  bool viaBus = false;
  // Second start over the bus: the running copy answered the show request.
  bool runningCopyShown = false;
  // Second start: one line for the user.
  std::string message;
};

class ProgramService {
 public:
  explicit ProgramService(ServiceOptions options = {});
  ~ProgramService();
  ProgramService(const ProgramService&) = delete;
  ProgramService& operator=(const ProgramService&) = delete;

  // Owns the well-known name, or, when another instance owns it, asks that
  // instance to show its window and reports that this process must end.
  // Without a session bus the lock file decides, and a second start cannot
  // ask the first to show itself. Runs once; later calls return the same
  // decision.
  StartDecision TryBecomePrimary();

  // Where incoming calls go (nullptr: nobody yet, or no longer). A show
  // request that arrived while nobody listened is delivered here at once;
  // other calls made while nobody listens get a NotReady error.
  void SetHandler(ProgramMessageHandler* handler);
  ProgramMessageHandler* Handler() const { return handler_; }
  // Where the device requests go (the same window; nullptr: nobody). They
  // are answered only while SetHandler's handler is set too.
  void SetDeviceHandler(DeviceRequestHandler* handler) { deviceHandler_ = handler; }

  // True while this process owns the well-known name.
  bool OwnsBusName() const { return ownsName_; }

  // Broadcast: host lighting control is now on or off.
  void BroadcastLightState(bool on);

  // To the audio-recorder companion. Signals go out whether or not a
  // companion listens; one that is not running simply misses them.
  void SendCompanionStyle(uint8_t red, uint8_t green, uint8_t blue);
  void SendCompanionLevel(CompanionCode channel, uint32_t level);
  // The shutdown codes 2, 4 and 5, in order. Returns when they have left the
  // process, so the program can end right after.
  void StopCompanion();

 private:
  friend class ServiceObject;
  bool TakeLockFile(StartDecision& decision);

  ServiceOptions options_;
  QDBusConnection bus_;
  std::unique_ptr<ServiceObject> object_;
  ProgramMessageHandler* handler_ = nullptr;
  DeviceRequestHandler* deviceHandler_ = nullptr;
  bool pendingShow_ = false;
  bool objectRegistered_ = false;
  bool ownsName_ = false;
  bool decided_ = false;
  StartDecision decision_;
  InstanceLock lock_;
};

}  // namespace ipc
