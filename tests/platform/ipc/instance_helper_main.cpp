// A second copy of the program's start-up, for the single-instance tests: it
// runs the production guard on the default session bus (whatever
// DBUS_SESSION_BUS_ADDRESS says) and reports on stdout what it decided.
//   start           decide, print, exit 0
//   start --hold    as primary, keep running (answering Show) until stdin closes
//   stop-companion  become primary, send the companion's shutdown codes, exit
// Output lines: "PRIMARY bus|lock", "SECONDARY <message>", "SHOW".

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/ipc/program_service.h"

namespace {

class PrintingHandler : public ipc::ProgramMessageHandler {
 public:
  void OnShowRequest() override { Line("SHOW"); }
  void OnLightControl(bool) override {}
  std::vector<ipc::DeviceTypeRow> OnDeviceQuery() override { return {}; }
  void OnGameEvent(ipc::GameEvent, uint32_t, uint32_t) override {}
  void OnAudioLevels(ipc::AudioLevelSpan) override {}
  void OnAudioBytes(const ipc::AudioBytes&) override {}
  void OnOpenUpdates() override {}
  void OnInstallerReport(uint32_t, int32_t) override {}

  static void Line(const std::string& s) {
    std::printf("%s\n", s.c_str());
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const char* mode = argc > 1 ? argv[1] : "start";
  bool hold = argc > 2 && std::strcmp(argv[2], "--hold") == 0;

  ipc::ProgramService service;
  PrintingHandler handler;
  ipc::StartDecision d = service.TryBecomePrimary();
  if (!d.primary) {
    PrintingHandler::Line("SECONDARY " + d.message);
    return 0;
  }
  PrintingHandler::Line(d.viaBus ? "PRIMARY bus" : "PRIMARY lock");
  service.SetHandler(&handler);

  if (std::strcmp(mode, "stop-companion") == 0) {
    service.StopCompanion();
    // Leave without any teardown that could still flush the connection: the
    // codes must be out already.
    std::_Exit(0);
  }
  if (hold) {
    QSocketNotifier stdinWatch(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinWatch, &QSocketNotifier::activated, [&] {
      char buf[64];
      if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) app.quit();
    });
    app.exec();
  }
  service.SetHandler(nullptr);
  return 0;
}
