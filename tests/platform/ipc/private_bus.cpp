/*
 * Runs a private dbus-daemon as a child process for the tests and hands out connections to it.
 * Start launches the daemon, reads the bus address from the first line it prints and exports that
 * address as DBUS_SESSION_BUS_ADDRESS, so child processes started later reach the same bus.
 * Connect opens a named connection to that address, and the destructor stops the daemon.
 * PrivateBusEnvironment keeps a single instance in a file-level pointer that lives from SetUp to
 * TearDown, so Bus() is only valid between those two calls.
 */
#include "private_bus.h"

#include <csignal>
#include <sys/prctl.h>

#include <QDBusConnectionInterface>

namespace talvo::test {
namespace {
PrivateBus* g_bus = nullptr;
}

PrivateBus::~PrivateBus() {
  if (daemon_) {
    daemon_->terminate();
    // Asks the daemon to end politely and waits up to 3 s, then kills it; the last wait reaps the
    // process either way.
    if (!daemon_->waitForFinished(3000)) daemon_->kill();
    daemon_->waitForFinished(1000);
  }
}

bool PrivateBus::Start(QString* error) {
  daemon_ = std::make_unique<QProcess>();
  daemon_->setProgram(QStringLiteral("dbus-daemon"));
  daemon_->setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
  // Never outlive a test process that crashes.
  daemon_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  daemon_->start();
  if (!daemon_->waitForStarted(5000)) {
    *error = QStringLiteral("cannot start dbus-daemon: ") + daemon_->errorString();
    return false;
  }
  // The address arrives as one full line on stdout, so reading goes on until a whole line is
  // buffered, with up to 5 s allowed for each read.
  while (!daemon_->canReadLine()) {
    if (!daemon_->waitForReadyRead(5000)) {
      *error = QStringLiteral("dbus-daemon printed no address: ") +
               QString::fromLocal8Bit(daemon_->readAllStandardError());
      return false;
    }
  }
  address_ = QString::fromUtf8(daemon_->readLine()).trimmed();
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  return true;
}

QDBusConnection PrivateBus::Connect(const QString& name) const {
  return QDBusConnection::connectToBus(address_, name);
}

void PrivateBusEnvironment::SetUp() {
  g_bus = new PrivateBus;
  QString error;
  ASSERT_TRUE(g_bus->Start(&error)) << error.toStdString();
}

void PrivateBusEnvironment::TearDown() {
  delete g_bus;
  g_bus = nullptr;
}

PrivateBus& PrivateBusEnvironment::Bus() { return *g_bus; }

}  // namespace talvo::test
