// Suspend and resume from logind's PrepareForSleep. The private bus plays
// the system bus and a test connection plays logind.

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QSignalSpy>

#include "ipc_test_support.h"
#include "platform/ipc/sleep_watcher.h"
#include "test_env.h"

namespace talvo::test {
namespace {

// Sends PrepareForSleep as logind would; true means suspend is starting and false means the system
// has resumed.
void SendPrepareForSleep(QDBusConnection& from, bool start) {
  QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                              QStringLiteral("org.freedesktop.login1.Manager"),
                                              QStringLiteral("PrepareForSleep"));
  m << start;
  // An ASSERT failure here only returns from this helper; the calling test keeps running.
  ASSERT_TRUE(from.send(m));
  // Wait until the bus has routed it.
  QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("/org/freedesktop/DBus"),
                                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
  // A blocking call to the bus daemon from the same connection returns only after the daemon has
  // handled the signal sent before it, so the caller can wait for the watcher without racing the
  // send.
  ASSERT_EQ(from.call(ping, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
}

// logind owns org.freedesktop.login1 and the impostor owns no name, so the watcher can tell them
// apart only by who sent each signal.
TEST(SleepWatcher, ReportsSuspendAndResumeFromLogindOnly) {
  PrivateBus& bus = PrivateBusEnvironment::Bus();
  QDBusConnection logind = bus.Connect(QStringLiteral("logind"));
  ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
  QDBusConnection impostor = bus.Connect(QStringLiteral("impostor"));
  {
    ipc::SleepWatcher watcher(bus.Connect(QStringLiteral("watcher")));
    ASSERT_TRUE(watcher.Watching());
    // The spies count each emission of the two watcher signals.
    QSignalSpy suspending(&watcher, &ipc::SleepWatcher::Suspending);
    QSignalSpy resumed(&watcher, &ipc::SleepWatcher::Resumed);

    SendPrepareForSleep(logind, true);
    ASSERT_TRUE(WaitUntil([&] { return suspending.count() == 1; }));
    EXPECT_EQ(resumed.count(), 0);

    // The same signal from anyone but logind is not believed.
    SendPrepareForSleep(impostor, false);
    // Neither impostor signal may change a count: its false does not resume and its true does not
    // suspend.
    SendPrepareForSleep(impostor, true);
    SendPrepareForSleep(logind, false);
    ASSERT_TRUE(WaitUntil([&] { return resumed.count() == 1; }));
    // Still one suspend after the impostor's true, so only logind's two signals were acted on.
    EXPECT_EQ(suspending.count(), 1);
  }
  // Drops the named connections, so later tests that use these names get new ones.
  for (const char* n : {"logind", "impostor", "watcher"}) QDBusConnection::disconnectFromBus(QString::fromLatin1(n));
}

// The path has no bus behind it, so the watcher is built on a connection that never connected and
// must simply report that it is not watching.
TEST(SleepWatcher, WithoutASystemBusThereAreNoEventsAndNoFailure) {
  QDBusConnection none = QDBusConnection::connectToBus(
      QString::fromStdString("unix:path=" + (TestHome() / "no-system-bus").string()), QStringLiteral("nosys"));
  ASSERT_FALSE(none.isConnected());
  ipc::SleepWatcher watcher(none);
  EXPECT_FALSE(watcher.Watching());
  QDBusConnection::disconnectFromBus(QStringLiteral("nosys"));
}

}  // namespace
}  // namespace talvo::test
