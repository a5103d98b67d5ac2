#include "shell/program_start.h"

#include "shell/language.h"

#include <QApplication>
#include <QIcon>

#include <iostream>

#include "platform/dui/messages.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/ipc/sleep_watcher.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"
#include "shell/control_registration.h"
#include "shell/exit_signals.h"
#include "shell/main_wnd.h"
#include "shell/registered_messages.h"

namespace shell {

CProgram::CProgram(StartOptions options) : options_(std::move(options)) {}

CProgram::~CProgram() { ShutDown(); }

bool CProgram::Start() {
  // From the start on: a signal while the bus name is being taken must not
  // kill the process with the name half taken.
  if (options_.exitOnSignals) {
    exitSignals_ = std::make_unique<CExitSignals>([this] {
      if (mainWnd_) mainWnd_->ExitProgram();
      else exitRequested_ = true;
    });
  }
  fonts_.LoadAll(sys::DataDir());
  InstallLanguageFontSubstitution(fonts_.Families());
  if (!RegisterProductMessage()) return false;

  if (options_.singleInstance) {
    service_ = std::make_unique<ipc::ProgramService>(options_.service);
    decision_ = service_->TryBecomePrimary();
    if (!decision_.primary) {
      message_ = decision_.message;
      return false;
    }
  }

  if (options_.demo) {
    std::string error;
    if (!demo_.Start(&error)) {
      message_ = error;
      failed_ = true;
      return false;
    }
  }

  LoadUiResources();
  RegisterGuidMessages();

  mainWnd_ = std::make_unique<CMainWnd>(service_.get());
  mainWnd_->SetDemoMode(demo_.IsRunning());
  mainWnd_->SetStartHidden(options_.minimized);
  mainWnd_->SetDemoStarter([this](std::string* error) { return demo_.Start(error); });
  if (!mainWnd_->CreateMainWindow()) {
    sys::DebugInternalBug("the main window cannot be created");
    mainWnd_.reset();
    return false;
  }
  // From now on outside calls reach the window (a show request that came
  // early is delivered here).
  if (service_) {
    service_->SetHandler(mainWnd_.get());
    service_->SetDeviceHandler(mainWnd_.get());
  }
  // A signal that came during the start ends the program as soon as the loop runs.
  if (exitRequested_) mainWnd_->ExitProgram();
  if (options_.watchSleep) {
    sleepWatcher_ = std::make_unique<ipc::SleepWatcher>();
    const dui::HWND main = mainWnd_->GetHWND();
    QObject::connect(sleepWatcher_.get(), &ipc::SleepWatcher::Suspending,
                     [main] { dui::SendMessage(main, dui::WM_POWERBROADCAST, dui::PBT_APMSUSPEND, 0); });
    QObject::connect(sleepWatcher_.get(), &ipc::SleepWatcher::Resumed,
                     [main] { dui::SendMessage(main, dui::WM_POWERBROADCAST, dui::PBT_APMRESUMEAUTOMATIC, 0); });
  }
  return true;
}

void CProgram::LoadUiResources() {
  dui::CPaintManagerUI::SetInstancePath(QString::fromStdString((sys::DataDir() / "").string()));
  dui::CPaintManagerUI::SetResourceType(1);
  dui::CPaintManagerUI::SetResourcePath(dui::CPaintManagerUI::GetInstancePath() + QStringLiteral("skin/"));
  // A missing or broken res.xml leaves the windows without their theme; the
  // debug output says why.
  dui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
  resourcesLoaded_ = true;
  RegisterCustomControls();
  const QIcon icon(dui::CResourceManager::GetInstance()->GetImagePath(QStringLiteral("APP_ICON")));
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

int CProgram::Run() {
  if (!mainWnd_) return 0;
  dui::CPaintManagerUI::MessageLoop();
  return 0;
}

void CProgram::ShutDown() {
  // Nobody may call into a window that is going away.
  if (service_) {
    service_->SetDeviceHandler(nullptr);
    service_->SetHandler(nullptr);
  }
  exitSignals_.reset();
  sleepWatcher_.reset();
  mainWnd_.reset();
  // The window has let go of the devices.
  demo_.Stop();
  if (resourcesLoaded_) {
    dui::CResourceManager::GetInstance()->Release();
    resourcesLoaded_ = false;
  }
  // Gives up the bus name (or the lock file): a new start may now run.
  service_.reset();
  fonts_.RemoveAll();
}

int RunProgram(const StartOptions& options) {
  CProgram program(options);
  if (!program.Start()) {
    if (program.Failed()) {
      std::cerr << program.Message() << std::endl;
      return 1;
    }
    if (!program.Message().empty()) std::cout << program.Message() << std::endl;
    return 0;
  }
  program.Run();
  return 0;
}

}  // namespace shell
