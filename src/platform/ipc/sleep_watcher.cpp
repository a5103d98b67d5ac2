/*
 * Turns logind's PrepareForSleep signal on the system bus into two Qt signals: Suspending when its
 * argument is true, Resumed when it is false. The constructor subscribes, and the destructor
 * unsubscribes only if the subscription succeeded. With no system bus, or a failed connect, the
 * watcher only logs and never emits.
 */
#include "platform/ipc/sleep_watcher.h"

#include "platform/sys/debug_output.h"

namespace ipc {
namespace {
// Only logind itself is listened to: the service name makes Qt drop the same
// signal sent by anyone else on the bus.
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kPrepareForSleep = QStringLiteral("PrepareForSleep");
}  // namespace

// Delegates with the system bus, so that other constructor can be given another connection, for
// example in tests.
SleepWatcher::SleepWatcher(QObject* parent) : SleepWatcher(QDBusConnection::systemBus(), parent) {}

SleepWatcher::SleepWatcher(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
  if (!bus_.isConnected()) {
    sys::DebugOut("no system bus: suspend and resume are not reported");
    return;
  }
  watching_ = bus_.connect(kLogindService, kLogindPath, kLogindManager, kPrepareForSleep, this,
                           SLOT(OnPrepareForSleep(bool)));
  if (!watching_) sys::DebugOut("cannot watch PrepareForSleep: suspend and resume are not reported");
}

SleepWatcher::~SleepWatcher() {
  // Qt matches a disconnect only when service, path, interface, name, receiver and slot signature
  // equal those of the connect.
  if (watching_)
    bus_.disconnect(kLogindService, kLogindPath, kLogindManager, kPrepareForSleep, this,
                    SLOT(OnPrepareForSleep(bool)));
}

void SleepWatcher::OnPrepareForSleep(bool start) {
  // Logind sends true just before sleeping and false after waking.
  sys::DebugOut(start ? "system suspending" : "system resumed");
  if (start)
    emit Suspending();
  else
    emit Resumed();
}

}  // namespace ipc
