#pragma once
// The process's start-up and shutdown, in a fixed order:
//   fonts from "Font" -> the product message -> single instance (D-Bus name,
//   else a lock file) -> the skin ("skin/res.xml") and the program's control
//   classes -> the other registered messages -> the main window -> the
//   message loop -> shutdown in reverse. With --demo the emulated devices
//   start before the main window and stop after it.
// A second start asks the running copy to show its window and ends. Every
// path ends with exit code 0, except demo devices that cannot start (1).

#include <memory>
#include <string>

#include "platform/ipc/program_service.h"
#include "shell/demo_devices.h"
#include "shell/private_fonts.h"

namespace ipc {
class SleepWatcher;
}

namespace shell {

class CMainWnd;
class CExitSignals;

struct StartOptions {
  // Off for diagnostics (screenshots): no bus name, no lock, no tray menu
  // reaching a running copy.
  bool singleInstance = true;
  ipc::ServiceOptions service;
  // Suspend and resume from logind on the system bus.
  bool watchSleep = true;
  // The emulated devices instead of real ones (--demo).
  bool demo = false;
  // Start in the tray (--minimized).
  bool minimized = false;
  // SIGTERM and SIGINT end the program as "exit" does.
  bool exitOnSignals = true;
};

class CProgram {
 public:
  explicit CProgram(StartOptions options = {});
  // Shuts down whatever was reached, in the fixed order.
  ~CProgram();
  CProgram(const CProgram&) = delete;
  CProgram& operator=(const CProgram&) = delete;

  // Everything up to the main window. False when the program is to end now
  // (another copy runs: see Message()), with exit code 0.
  bool Start();
  // The message loop, until the main window has been destroyed. Returns 0.
  int Run();
  void ShutDown();

  CMainWnd* MainWindow() const { return mainWnd_.get(); }
  ipc::ProgramService* Service() const { return service_.get(); }
  const ipc::StartDecision& Decision() const { return decision_; }
  // One line for the user when the program ends at once (empty otherwise).
  const std::string& Message() const { return message_; }
  // The program could not start (the message says why): exit code 1.
  bool Failed() const { return failed_; }
  const CDemoDevices& Demo() const { return demo_; }
  const CPrivateFonts& Fonts() const { return fonts_; }

 private:
  void LoadUiResources();

  StartOptions options_;
  CPrivateFonts fonts_;
  // Outlives the main window, which has the devices open.
  CDemoDevices demo_;
  std::unique_ptr<ipc::ProgramService> service_;
  ipc::StartDecision decision_;
  std::string message_;
  std::unique_ptr<CMainWnd> mainWnd_;
  std::unique_ptr<ipc::SleepWatcher> sleepWatcher_;
  std::unique_ptr<CExitSignals> exitSignals_;
  bool resourcesLoaded_ = false;
  bool failed_ = false;
  bool exitRequested_ = false;
};

// Runs the program (start, loop, shutdown) and returns its exit code.
int RunProgram(const StartOptions& options = {});

}  // namespace shell
