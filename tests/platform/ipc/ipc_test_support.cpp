/*
 * Implements the D-Bus test helpers declared in the header. The recording handler turns each call
 * into a text line in calls, so tests compare plain strings; the signal listener does the same for
 * incoming signals. WaitUntil, CallService and RunHelper each run a local QEventLoop while they
 * wait, so a service on the same thread keeps answering. A global gtest environment of type
 * PrivateBusEnvironment is registered when the file is loaded.
 */
#include "ipc_test_support.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace talvo::test {

// The environment is registered during static initialisation, before main can run any test. gtest
// takes ownership of the new object.
[[maybe_unused]] static ::testing::Environment* const kBusEnvironment =
    ::testing::AddGlobalTestEnvironment(new PrivateBusEnvironment);

void RecordingHandler::OnShowRequest() { calls.push_back("Show"); }
void RecordingHandler::OnLightControl(bool on) { calls.push_back(std::string("Light ") + (on ? "1" : "0")); }
// The call is recorded and the preset rows are returned.
std::vector<ipc::DeviceTypeRow> RecordingHandler::OnDeviceQuery() {
  calls.push_back("Query");
  return rows;
}
void RecordingHandler::OnOpenUpdates() { calls.push_back("OpenUpdates"); }
void RecordingHandler::OnInstallerReport(uint32_t code, int32_t value) {
  calls.push_back("Installer " + std::to_string(code) + " " + std::to_string(value));
}
void RecordingHandler::OnGameEvent(ipc::GameEvent event, uint32_t kind, uint32_t value) {
  calls.push_back(std::string(ipc::GameEventMessageName(event)) + " " + std::to_string(kind) + " " +
                  std::to_string(value));
}
void RecordingHandler::OnAudioLevels(ipc::AudioLevelSpan levels) {
  // The levels are copied, because the span does not have to outlive the call.
  lastLevels.assign(levels.begin(), levels.end());
  calls.push_back("Levels " + std::to_string(levels.size()));
}
void RecordingHandler::OnAudioBytes(const ipc::AudioBytes& bytes) {
  std::string s = "Bytes";
  for (uint8_t b : bytes) s += " " + std::to_string(b);
  calls.push_back(s);
}

bool SignalListener::Listen(QDBusConnection bus, const QString& sender) {
  for (const char* name : {"LightState", "CompanionCommand", "CompanionStyle"}) {
    if (!bus.connect(sender, QStringLiteral("/org/talvo/QM640"), QStringLiteral("org.talvo.QM640"),
                     QString::fromLatin1(name), this, SLOT(OnSignal(QDBusMessage))))
      return false;
  }
  // A round trip after the subscriptions: the bus has them once it answers.
  QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("/org/freedesktop/DBus"),
                                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
  // A reply to GetId means the bus has processed the earlier match rules. A time-out or error
  // returns false.
  return bus.call(ping, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

void SignalListener::OnSignal(const QDBusMessage& message) {
  std::string s = message.member().toStdString();
  for (const QVariant& v : message.arguments()) s += " " + v.toString().toStdString();
  received.push_back(s);
}

// Each pass runs the event loop for about 10 ms, so timers, D-Bus replies and signals are
// delivered between checks of pred.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    if (t.elapsed() > timeoutMs) return false;
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

QDBusMessage CallService(QDBusConnection& bus, const QString& method, const QVariantList& args,
                         const QString& service, const QString& interface) {
  QDBusMessage msg =
      QDBusMessage::createMethodCall(service, QStringLiteral("/org/talvo/QM640"), interface, method);
  msg.setArguments(args);
  QDBusPendingCallWatcher watcher(bus.asyncCall(msg, 5000));
  // If the reply already arrived, the loop is skipped, because the finished signal may not come
  // again.
  if (!watcher.isFinished()) {
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return watcher.reply();
}

HelperResult RunHelper(const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(HelperPath(), args);
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  // If the process failed to start, it is already not running, so the loop is skipped.
  if (p.state() != QProcess::NotRunning) loop.exec();
  HelperResult r;
  // On time-out, the helper is killed and exitCode stays -1, as it does after a crash.
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(1000);
  } else if (p.exitStatus() == QProcess::NormalExit) {
    r.exitCode = p.exitCode();
  }
  // Output is read in every case, so a killed helper's partial lines are still returned.
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  return r;
}

ipc::ServiceOptions OnBus(const QDBusConnection& bus, const std::filesystem::path& lockFile, int showTimeoutMs) {
  ipc::ServiceOptions o;
  o.bus = bus;
  o.lockFile = lockFile;
  o.showTimeoutMs = showTimeoutMs;
  return o;
}

QString HelperPath() { return QStringLiteral(TALVO_IPC_HELPER); }

}  // namespace talvo::test
