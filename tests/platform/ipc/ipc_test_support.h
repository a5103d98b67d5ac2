#pragma once
// Shared pieces of the D-Bus tests: a handler that records what reaches it,
// a listener for the service's signals, and calls that wait without blocking
// the event loop (the service under test lives on this thread too).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QVariantList>

#include "platform/ipc/program_handler.h"
#include "platform/ipc/program_service.h"
#include "private_bus.h"

namespace talvo::test {

class RecordingHandler : public ipc::ProgramMessageHandler {
 public:
  void OnShowRequest() override;
  void OnLightControl(bool on) override;
  std::vector<ipc::DeviceTypeRow> OnDeviceQuery() override;
  void OnGameEvent(ipc::GameEvent event, uint32_t kind, uint32_t value) override;
  void OnAudioLevels(ipc::AudioLevelSpan levels) override;
  void OnAudioBytes(const ipc::AudioBytes& bytes) override;
  void OnOpenUpdates() override;
  void OnInstallerReport(uint32_t code, int32_t value) override;

  std::vector<std::string> calls;
  std::vector<ipc::DeviceTypeRow> rows;  // what OnDeviceQuery answers
  std::vector<int32_t> lastLevels;
};

// Collects the service's signals as "Name arg arg ...".
class SignalListener : public QObject {
  Q_OBJECT
 public:
  // Subscribes to every signal of the program's interface sent by the owner
  // of `sender` (a bus name); returns after the subscription is in place.
  bool Listen(QDBusConnection bus, const QString& sender);
  std::vector<std::string> received;

 public Q_SLOTS:
  void OnSignal(const QDBusMessage& message);
};

// Runs the event loop until pred() holds or the time is up.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Calls a method of the program's interface and waits for the answer while
// the event loop keeps running.
QDBusMessage CallService(QDBusConnection& bus, const QString& method, const QVariantList& args = {},
                         const QString& service = QStringLiteral("org.talvo.QM640"),
                         const QString& interface = QStringLiteral("org.talvo.QM640"));

// Runs the instance helper to its end with the event loop running; returns
// its exit code (-1 on a crash or time-out) and its standard output.
struct HelperResult {
  int exitCode = -1;
  QString out;
};
HelperResult RunHelper(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

QString HelperPath();

// Service options on a given bus (and lock file, and show time-out).
ipc::ServiceOptions OnBus(const QDBusConnection& bus, const std::filesystem::path& lockFile = {},
                          int showTimeoutMs = 3000);

}  // namespace talvo::test
