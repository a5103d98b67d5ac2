#include "shell/main_wnd.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <array>
#include <climits>

#include "device_link/interface_table.h"
#include "platform/dui/container.h"
#include "platform/dui/control.h"
#include "platform/dui/control_factory.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/label.h"
#include "platform/dui/button.h"
#include "platform/dui/messages.h"
#include "platform/dui/resource_manager.h"
#include "platform/ipc/program_service.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/settings_store.h"
#include "platform/sys/tick.h"
#include "shell/about_wnd.h"
#include "shell/control_registration.h"
#include "shell/detection_thread.h"
#include "shell/hook_messages.h"
#include "shell/language.h"
#include "shell/main_messages.h"
#include "shell/msg_wnd.h"
#include "shell/registered_messages.h"
#include "shell/routing/macro_recording.h"
#include "shell/routing/notify_router.h"
#include "shell/routing/panel_rows.h"
#include "shell/routing/profile_actions.h"

namespace shell {
namespace {

constexpr const char* kTrayToolTip = "TALVO QM640";
// Text id of the word the title and the tray tooltip add while the demo devices run.
constexpr const char* kDemoTextId = "demo_title_text";
constexpr const char* kAppIcon = "APP_ICON";
constexpr const char* kLightControlOnText = "控制灯光";
constexpr const char* kLightControlOffText = "不控制灯光";

// Elements the layouts use for the program's own controls: either a class of
// the control factory or a layout of its own.
struct CreateRow {
  const char* element;
  const char* factoryClass;  // null: build `layout`
  const char* layout;
};
constexpr std::array<CreateRow, 26> kCreateTable = {{
    {"CircleProgress", "CCircleProgressUI", nullptr},
    {"SelectPanel", "CSelectPanelUI", nullptr},
    {"DeviceKeyButton", "CDeviceKeyButtonUI", nullptr},
    {"HandImgButton", "CHandImgButtonUI", nullptr},
    {"AudioRecord", "CAudioRecordUI", nullptr},
    {"HandImgSelectButton", "CHandImgSelectButtonUI", nullptr},
    {"RedioMacroButton", "CRedioMacroButtonUI", nullptr},
    {"ComboEditContainerElement", "CComboEditContainerElementUI", nullptr},
    {"TessaronMousePadDevice", "CTessaronMousePadDevice", nullptr},
    {"TessaronHS6533Device", "CTessaronHS6533Device", nullptr},
    {"TessaronMouseDevice", "CTessaronMouseDevice", nullptr},
    {"TessaronKeyboardDevice", "CTessaronKeyboardDevice", nullptr},
    {"DeviceProfile", "CDeviceProfileUI", nullptr},
    {"LightControl", "CLightControlUI", nullptr},
    {"MagicControl", "CMagicControlUI", nullptr},
    {"Voice6533Control", "CVoice6533ControlUI", nullptr},
    {"KeySetControl", "CKeySetControlUI", nullptr},
    {"ShootControl", "CShootControlUI", nullptr},
    {"DeviceProfileUI", nullptr, "XML\\CustomControlXML\\DeviceProfile.xml"},
    {"LightSetControlUI", nullptr, "XML\\CustomControlXML\\LightControl.xml"},
    {"Voice6533SetControlUI", nullptr, "XML\\CustomControlXML\\Voice6533Control.xml"},
    {"MagicSetControlUI", nullptr, "XML\\CustomControlXML\\MagicControl.xml"},
    {"KeySetControlUI", nullptr, "XML\\CustomControlXML\\KeySetControl.xml"},
    {"MacroSetControlUI", nullptr, "XML\\CustomControlXML\\MacroControl.xml"},
    {"ShootKeySetControlUI", nullptr, "XML\\CustomControlXML\\ShootControl.xml"},
    {"VirtualSetControlUI", nullptr, "XML\\CustomControlXML\\VirtualSet.xml"},
}};


}  // namespace

CMainWnd::CMainWnd(ipc::ProgramService* service) : service_(service) {
  // The tables hold the registered numbers, so they must exist first (the
  // start-up registers them; a window made on its own does it here).
  if (UWM_PRODUCT_MSG == 0) RegisterProductMessage();
  if (UWM_FORWARD_SETWND_MSG == 0) RegisterGuidMessages();
  BuildMessageTables();
  // Typing into the key capture field needs the input hook.
  AddNotifyHandler(QStringLiteral("setfocus"), QStringLiteral("keyset_keyboard_text_edit"),
                   [this](dui::TNotifyUI&) { SendMessage(WM_HOOK_ENABLE, 1, 0); });
}

CMainWnd::~CMainWnd() {
  if (GetHWND()) DestroyWindow();
  // The about window deletes itself once closed; one still open goes with us.
  delete AboutWindow();
}

dui::HWND CMainWnd::CreateMainWindow() {
  constexpr dui::DWORD kStyle = dui::WS_POPUP | dui::WS_VISIBLE | dui::WS_CLIPSIBLINGS | dui::WS_CLIPCHILDREN |
                                dui::WS_CAPTION | dui::WS_SYSMENU | dui::WS_MINIMIZEBOX;
  dui::HWND hwnd = Create(nullptr, QStringLiteral("TALVO QM640"), kStyle, 0, 0, 0, 800, 572);
  if (hwnd) CenterWindow();
  return hwnd;
}

// --- message tables ------------------------------------------------------------

void CMainWnd::BuildMessageTables() {
  auto unhandled = [](bool& handled) {
    handled = false;
    return dui::LRESULT{0};
  };
  beforeAwakeGate_ = {
      {dui::WM_ACTIVATE,
       [this, unhandled](dui::WPARAM w, dui::LPARAM, bool& h) {
         active_ = w != 0;
         for (devices::CTessaronUSBDevice* d : registry_.AllDevices()) d->SetWindowActive(active_);
         return unhandled(h);
       }},
      {dui::WM_MOUSELEAVE,
       [unhandled](dui::WPARAM, dui::LPARAM, bool& h) {
         sys::DebugOut("WM_MOUSELEAVE");
         return unhandled(h);
       }},
      {dui::WM_MOUSEHOVER,
       [unhandled](dui::WPARAM, dui::LPARAM, bool& h) {
         sys::DebugOut("WM_MOUSEHOVER");
         return unhandled(h);
       }},
      {UWM_PRODUCT_MSG,
       [this, unhandled](dui::WPARAM w, dui::LPARAM l, bool& h) {
         sys::DebugOutF("软件标示 %u，%xd%xd", UWM_PRODUCT_MSG, static_cast<unsigned>(w), static_cast<unsigned>(l));
         // The first detection pass posts (0, 0); a show request from another
         // start or program sends lParam 1.
         if (startHidden_ && l == 0) {
           startHidden_ = false;
           UpdateNoDeviceLink();
           HideToTray();
           return unhandled(h);
         }
         startHidden_ = false;
         ShowAndRaise();
         return unhandled(h);
       }},
      {UWM_FORWARD_SETWND_MSG,
       [this, unhandled](dui::WPARAM w, dui::LPARAM l, bool& h) {
         if (forwardWnd_) dui::PostMessage(forwardWnd_, UWM_FORWARD_SETWND_MSG, w, l);
         return unhandled(h);
       }},
      {UWM_LIGHT_CONTROL_MSG,
       [this, unhandled](dui::WPARAM w, dui::LPARAM l, bool& h) {
         if (w == 1 && (l == 0 || l == 1)) SetHostLightControl(l == 1);
         return unhandled(h);
       }},
      {UWM_DEVICE_QUERY_MSG,
       [unhandled](dui::WPARAM, dui::LPARAM, bool& h) {
         // Answered over D-Bus (QueryDevices); there is no window to send a report to.
         sys::DebugOut("device query: answered through the bus interface");
         return unhandled(h);
       }},
      {dui::WM_DESTROY,
       [this](dui::WPARAM, dui::LPARAM, bool& h) {
         ShutDown();
         h = true;
         return dui::LRESULT{0};
       }},
      {dui::WM_POWERBROADCAST,
       [this, unhandled](dui::WPARAM w, dui::LPARAM, bool& h) {
         if (w == dui::PBT_APMRESUMEAUTOMATIC) {
           awake_ = true;
           sys::DebugOutF("resume: host lighting control %s", hostLightControl_ ? "on" : "off");
           for (devices::CTessaronUSBDevice* d : registry_.AllDevices()) d->Resume(hostLightControl_);
         } else if (w == dui::PBT_APMSUSPEND) {
           awake_ = false;
           sys::DebugOut("suspend: host lighting control off until resume");
           for (devices::CTessaronUSBDevice* d : registry_.AllDevices()) d->Suspend();
         }
         return unhandled(h);
       }},
  };

  std::vector<MessageRow> rows;
  // Hook messages go to the macro editor and the key assignment panel of the
  // selected device; with no device page there is nobody to take them.
  rows.push_back({WM_HOOK_KEY_SINGLEKEY_MSG, [this, unhandled](dui::WPARAM w, dui::LPARAM l, bool& h) {
                    if (!routing::OnCapturedKey(*this, w, l)) {
                      sys::DebugOutF("hook message %s: no device page takes it",
                                     dui::RegisteredMessageName(WM_HOOK_KEY_SINGLEKEY_MSG).c_str());
                    }
                    return unhandled(h);
                  }});
  for (dui::UINT m : {WM_HOOK_KEY_KBMACRO_MSG, WM_HOOK_KEY_MSMACRO_MSG,
                      WM_HOOK_KEY_KBMACROSINGLE_MSG, WM_HOOK_KEY_KBMACROPREVIOUS_MSG, WM_HOOK_KEY_KBMACROLATER_MSG,
                      WM_HOOK_KEY_MSMACROSINGLE_MSG, WM_HOOK_KEY_MSMACROPREVIOUS_MSG, WM_HOOK_KEY_MSMACROLATER_MSG}) {
    rows.push_back({m, [this, m, unhandled](dui::WPARAM w, dui::LPARAM l, bool& h) {
                      if (m == WM_HOOK_KEY_MSMACRO_MSG) sys::DebugOut("WM_HOOK_KEY_MSMACRO");
                      if (!routing::RouteMacroHookMessage(*this, m, w, l)) {
                        sys::DebugOutF("hook message %s: no device page takes it",
                                       dui::RegisteredMessageName(m).c_str());
                      }
                      return unhandled(h);
                    }});
  }
  rows.push_back({WM_HOOK_KEY_HITKEY_MSG, [unhandled](dui::WPARAM, dui::LPARAM, bool& h) { return unhandled(h); }});
  for (dui::UINT m : {WM_GAME_START_MSG, WM_GAME_END_MSG, WM_GAME_KILL_MSG, WM_GAME_DEATH_MSG}) {
    rows.push_back({m, [this, m, unhandled](dui::WPARAM w, dui::LPARAM l, bool& h) {
                      OnGameEventMessage(m, w, l);
                      return unhandled(h);
                    }});
  }
  rows.push_back({dui::UIMSG_TRAYICON, [this, unhandled](dui::WPARAM, dui::LPARAM l, bool& h) {
                    OnTrayIcon(l);
                    return unhandled(h);
                  }});
  rows.push_back({dui::WM_MENUCLICK, [this](dui::WPARAM w, dui::LPARAM, bool& h) {
                    if (const auto* cmd = reinterpret_cast<const dui::MenuCmd*>(w)) OnMenuCommand(cmd->szName);
                    h = true;
                    return dui::LRESULT{0};
                  }});
  rows.push_back({WM_HOOK_ENABLE, [this, unhandled](dui::WPARAM w, dui::LPARAM, bool& h) {
                    routing::EndMacroRecording(*this);  // the hook goes or changes: no recording outlives it
                    if (w == 0) {
                      hook_.RemoveHooks();
                    } else if (!hook_.SetHook(HOOK_MODE_SINGLEKEY, GetHWND(), true, true)) {
                      OnNoInputAccess();
                    }
                    return unhandled(h);
                  }});
  rows.push_back({dui::WM_DPICHANGED, [this, unhandled](dui::WPARAM w, dui::LPARAM l, bool& h) {
                    OnDpiChanged(w, l);
                    return unhandled(h);
                  }});
  rows.push_back({dui::WM_TIMER, [this, unhandled](dui::WPARAM w, dui::LPARAM, bool& h) {
                    OnTimer(static_cast<dui::UINT>(w));
                    return unhandled(h);
                  }});
  rows.push_back({dui::WM_COPYDATA, [this, unhandled](dui::WPARAM, dui::LPARAM l, bool& h) {
                    OnCopyData(reinterpret_cast<const dui::COPYDATASTRUCT*>(l));
                    return unhandled(h);
                  }});
  rows.push_back({dui::WM_DISPLAYCHANGE, [this, unhandled](dui::WPARAM, dui::LPARAM, bool& h) {
                    sys::DebugOut("显示器分辨率发生变化");
                    ReadScreenSize();
                    SetUpLayout();
                    return unhandled(h);
                  }});
  rows.push_back({WM_SHOW_SETTING_PROGRESS, [this, unhandled](dui::WPARAM, dui::LPARAM, bool& h) {
                    if (dui::CControlUI* c = m_pm.FindControl(QStringLiteral("setting_progress"))) c->SetVisible(true);
                    return unhandled(h);
                  }});
  rows.push_back({WM_APPLY_LANGUAGE, [this, unhandled](dui::WPARAM w, dui::LPARAM, bool& h) {
                    ApplyLanguage(static_cast<int>(w));
                    // The names the mouse and keyboard pages fill from their files follow.
                    for (const auto* list : {&registry_.Mice(), &registry_.Keyboards()}) {
                      for (devices::CTessaronUSBDevice* d : *list) d->LoadLightAndMacroNames();
                    }
                    return unhandled(h);
                  }});
  rows.push_back({WM_DEVICE_ATTACHED, [this, unhandled](dui::WPARAM w, dui::LPARAM, bool& h) {
                    OnDeviceAttached(w);
                    return unhandled(h);
                  }});
  rows.push_back({WM_DEVICE_DETACHED, [this, unhandled](dui::WPARAM w, dui::LPARAM, bool& h) {
                    OnDeviceDetached(w);
                    return unhandled(h);
                  }});
  rows.push_back({WM_OPEN_SETWND_UPDATE, [this, unhandled](dui::WPARAM, dui::LPARAM, bool& h) {
                    OpenSettingsWindow(/*centred=*/true);
                    return unhandled(h);
                  }});
  rows.push_back({WM_SOFTWARE_CURRENT, [this, unhandled](dui::WPARAM, dui::LPARAM, bool& h) {
                    if (auto* b = dynamic_cast<dui::CButtonUI*>(setBtn_)) b->SetForeImage(QString());
                    return unhandled(h);
                  }});
  rows.push_back({WM_DEVICE_OPTION_STATE, [this, unhandled](dui::WPARAM w, dui::LPARAM l, bool& h) {
                    // An index outside 0 ... count - 1 (a large WPARAM included) is ignored.
                    if (w <= static_cast<dui::WPARAM>(INT_MAX)) OnEntryState(static_cast<int>(w), l != 0);
                    return unhandled(h);
                  }});
  afterAwakeGate_ = std::move(rows);
}

dui::LRESULT CMainWnd::HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) {
  handled = false;
  if (message == 0) return 0;
  for (const MessageRow& row : beforeAwakeGate_) {
    if (row.message == message) return row.handler(wParam, lParam, handled);
  }
  // While the machine sleeps, nothing else is acted on.
  if (!awake_) return 0;
  for (const MessageRow& row : afterAwakeGate_) {
    if (row.message == message) return row.handler(wParam, lParam, handled);
  }
  return 0;
}

// --- window life ---------------------------------------------------------------

void CMainWnd::InitWindow() {
  sys::DebugOut("InitWindow");
  dui::CResourceManager* rm = dui::CResourceManager::GetInstance();
  rm->SetTextQueryInterface(nullptr);  // unknown ids show as they are
  rm->LoadLanguage(QStringLiteral("lan_cn.xml"));
  skinBackground_.Join();
  ResolveCaptionControls();
  SetIcon(QString::fromLatin1(kAppIcon));
  tray_.CreateTrayIcon(GetHWND(), QString::fromLatin1(kAppIcon), TitleText());
  SetDemoMode(demo_);
}

void CMainWnd::ResolveCaptionControls() {
  struct Caption {
    const char* name;
    dui::CControlUI** slot;
  };
  const Caption captions[] = {
      {"closebtn", &closeBtn_},     {"maxbtn", &maxBtn_},   {"restorebtn", &restoreBtn_},
      {"minbtn", &minBtn_},         {"skinbtn", &skinBtn_}, {"gamemodebtn", &gameModeBtn_},
      {"cloudbtn", &cloudBtn_},     {"smarteyesbtn", &smartEyesBtn_}, {"setbtn", &setBtn_},
  };
  for (const Caption& c : captions) {
    *c.slot = m_pm.FindControl(QString::fromLatin1(c.name));
    if (!*c.slot) sys::DebugInternalBug(std::string("main window layout lacks \"") + c.name + "\"");
  }
  // Buttons whose windows this build does not have stay out of sight.
  if (setBtn_ && !SettingsWindowAvailable()) setBtn_->SetVisible(false);
}

void CMainWnd::OnWindowInit() {
  if (windowInitDone_) return;
  windowInitDone_ = true;
  // Outside programs learn that the program drives the lights.
  if (service_) service_->BroadcastLightState(true);
  ApplyLanguage(ReadLanguageIndex(sys::SettingsStore::Default(), ReadLanguageConfig(LanguageConfigPath())));
  registry_.ResetSlots();
  // The mouse and the keyboard exist from the start (their entries stay
  // hidden until they connect); the others come on first sight.
  for (int row : {devlink::FindRow(0x320F, 0x222E, sys::DEVICE_MOUSE_CABLE, devlink::kRoleCommand),
                  devlink::FindRow(0x0000, 0x0000, sys::DEVICE_KEYBOARD_CABLE, devlink::kRoleCommand)}) {
    if (row >= 0 && !registry_.FindByIdentity(row)) CreateDevice(row);
  }
  ReadScreenSize();
  // Hidden until the first detection pass knows the devices present.
  ShowWindow(false, true);
  SetDevicesWindowHidden(true);
  const dui::HWND self = GetHWND();
  threads_.Start(kDetectionSlot, [self, table = &registry_.Slots(), monitor = &hotplug_](sys::Event& exit) {
    DetectionThread(self, *table, exit, *monitor);
  });
  // Host-synchronised lighting: asleep until some device takes part.
  threads_.Start(kLightSyncSlot, [loop = &syncLoop_](sys::Event& exit) { loop->Run(exit); });
  SetTimer(TIMER_LAYOUT, kLayoutDelayMs);
  SendStyleToCompanion(audioStyles_.Start());
}

void CMainWnd::ReadScreenSize() {
  if (QScreen* s = QGuiApplication::primaryScreen()) screenSize_ = s->geometry().size();
}

dui::LRESULT CMainWnd::OnDestroy(dui::WPARAM, dui::LPARAM, bool& handled) {
  tray_.DeleteTrayIcon();
  trayMenu_.reset();
  skinBackground_.Leave();  // a skin change after this has no window to reach
  handled = false;  // the message table runs the shutdown
  dui::PostQuitMessage(0);
  return 0;
}

void CMainWnd::ShutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  sys::DebugOut("退出测试");
  ShowWindow(false, false);
  KillTimer(TIMER_LAYOUT);
  KillTimer(TIMER_TRAY_MENU);
  KillTimer(TIMER_PROFILE_SWITCH);
  KillTimer(TIMER_GAME_EVENT_END);
  routing::EndMacroRecording(*this);  // what was recorded is kept
  hook_.RemoveHooks();
  threads_.StopAll();
  // The devices' own workers (preview, events) stop too, and their links close.
  for (devices::CTessaronUSBDevice* d : registry_.AllDevices()) d->Remove();
  if (service_) service_->StopCompanion();
  dui::PostQuitMessage(0);
}

// --- show, hide, layout --------------------------------------------------------

void CMainWnd::UpdateNoDeviceLink() { ShowNoDeviceLink(CountConnectedDevices() == 0); }

void CMainWnd::ShowNoDeviceLink(bool show) {
  // The no-device page takes the place of the device list and pages.
  if (dui::CControlUI* c = m_pm.FindControl(QStringLiteral("No_device_Link"))) c->SetVisible(show);
  if (dui::CControlUI* c = m_pm.FindControl(QStringLiteral("device_area"))) c->SetVisible(!show);
}

void CMainWnd::FlipTopMost() {
  // Above every other window for a moment, so the window comes to the front
  // even where the desktop refuses to hand over the focus. Set on the native
  // window: changing the widget's flags would re-create a shown window.
  QWindow* native = GetWidget() ? GetWidget()->windowHandle() : nullptr;
  if (!native || !IsWindowVisible()) return;
  native->setFlag(Qt::WindowStaysOnTopHint, true);
  sys::SleepMs(10);
  native->setFlag(Qt::WindowStaysOnTopHint, false);
}

void CMainWnd::ShowAndRaise() {
  UpdateNoDeviceLink();
  SetDevicesWindowHidden(false);
  SendMessage(dui::WM_SYSCOMMAND, dui::SC_RESTORE, 0);
  FlipTopMost();
  BringToFront();
}

void CMainWnd::OnNoInputAccess() { hook_.TellUserNoInputAccess(GetHWND(), HOOK_MODE_SINGLEKEY); }

void CMainWnd::SetUpLayout() {
  const bool shown = IsWindowVisible() && !IsMinimized();
  // Qt sizes a hidden window as well, so the window is not shown for the
  // change (that would flash it on the screen).
  ResizeClient(kMainWidth, kMainHeight);
  dui::CPaintManagerUI::SetAllDPI(96);
  CenterWindow();
  if (shown && !IsWindowVisible()) ShowWindow(true, false);
  layoutSetUp_ = true;
}

void CMainWnd::OnDpiChanged(dui::WPARAM wParam, dui::LPARAM lParam) {
  const int dpi = static_cast<int>(wParam & 0xFFFF);
  if (dpi > 0) m_pm.SetDPI(dpi);
  m_pm.ResetDPIAssets();
  if (const auto* suggested = reinterpret_cast<const QRect*>(lParam)) {
    MoveWindow(suggested->x(), suggested->y(), suggested->width(), suggested->height());
  }
  CenterWindow();
  if (dui::CControlUI* root = m_pm.GetRoot()) root->NeedUpdate();
}

void CMainWnd::CloseAuxiliaryWindows() {
  for (dui::HWND* h : {&settingsWnd_, &colorWnd_, &styleWnd_, &audioStyleWnd_}) {
    if (*h && dui::IsWindow(*h)) dui::PostMessage(*h, dui::WM_CLOSE, 0, 0);
    *h = nullptr;
  }
  forwardWnd_ = nullptr;
}

void CMainWnd::ExitProgram() {
  CloseAuxiliaryWindows();
  Close(0);
}

// --- demo devices --------------------------------------------------------------

QString CMainWnd::TitleText() const {
  if (!demo_) return QString::fromLatin1(kTrayToolTip);
  QString demo = dui::CResourceManager::GetInstance()->GetText(QString::fromLatin1(kDemoTextId));
  if (demo.isEmpty()) demo = QStringLiteral("Demo");
  return QStringLiteral("%1 %2").arg(QLatin1String(kTrayToolTip), demo);
}

void CMainWnd::SetDemoMode(bool on) {
  demo_ = on;
  if (!GetHWND()) return;
  const QString title = TitleText();
  if (QWidget* w = GetWidget()) w->setWindowTitle(title);
  if (dui::CControlUI* c = m_pm.FindControl(QStringLiteral("main_title"))) c->SetText(title);
  tray_.SetTooltipText(title);
  // Demo devices are running already: nothing more to try.
  if (dui::CControlUI* c = m_pm.FindControl(QStringLiteral("nodevice_demo_btn"))) c->SetVisible(!on && demoStarter_);
}

void CMainWnd::SetDemoStarter(DemoStarter starter) {
  demoStarter_ = std::move(starter);
  SetDemoMode(demo_);
}

void CMainWnd::StartDemo() {
  if (demo_ || !demoStarter_) return;
  std::string error;
  if (!demoStarter_(&error)) {
    sys::DebugDeviceFault(error);
    ShowMessageBox(GetHWND(), QStringLiteral("TALVO QM640"), QStringLiteral("demo_failed_text"), m_pm.GetDPI(),
                   /*textIsResourceId=*/true, kButtonsOk);
    return;
  }
  SetDemoMode(true);
  // The devices are in a new folder now: find them at once.
  RequestDetectionPass();
}

// --- language ------------------------------------------------------------------

void CMainWnd::ApplyLanguage(int index) {
  if (index == currentLanguage_) return;
  if (LanguageSwitchRebuildsFonts(currentLanguage_, index)) ApplyFonts(&m_pm, QString::fromLatin1(kLanguageFontFamily));
  currentLanguage_ = index;
  const std::vector<LanguageEntry> entries = ReadLanguageConfig(LanguageConfigPath());
  const bool known = index >= 0 && static_cast<size_t>(index) < entries.size();
  const LanguageEntry entry = known ? entries[index] : LanguageEntry{};
  dui::CResourceManager* rm = dui::CResourceManager::GetInstance();
  rm->SetLanguage(entry.name);
  if (!entry.file.isEmpty() && !rm->LoadLanguage(entry.file)) {
    sys::DebugOutF("language file %s cannot be read; the texts stay as they were", entry.file.toUtf8().constData());
  }
  rm->ReloadText();
  // Nothing to remember for an index the file does not have.
  if (known) WriteLanguageId(sys::SettingsStore::Default(), entry.id);
  m_pm.Invalidate();
  for (dui::HWND h : {forwardWnd_, colorWnd_, styleWnd_}) {
    if (h) dui::SendMessage(h, WM_APPLY_LANGUAGE, 0, 0);
  }
  // The about window composes its version line from a text of the table.
  if (aboutWnd_ && dui::IsWindow(aboutWnd_)) dui::SendMessage(aboutWnd_, WM_APPLY_LANGUAGE, 0, 0);
  // The title composes the product name and the demo word.
  SetDemoMode(demo_);
}

// --- host lighting -------------------------------------------------------------

void CMainWnd::SetHostLightControl(bool on) {
  hostLightControl_ = on;
  if (dui::CControlUI* c = m_pm.FindControl(QStringLiteral("control_light_status"))) {
    c->SetText(QString::fromUtf8(on ? kLightControlOnText : kLightControlOffText));
  }
  for (const auto* list : {&registry_.Mice(), &registry_.MousePads(), &registry_.Keyboards()}) {
    for (devices::CTessaronUSBDevice* d : *list) d->SetHostLighting(on);
  }
  if (service_) service_->BroadcastLightState(on);
}

// --- notifications -------------------------------------------------------------

void CMainWnd::Notify(dui::TNotifyUI& msg) {
  if (routing::RouteNotify(*this, msg)) WindowImplBase::Notify(msg);
}

dui::CControlUI* CMainWnd::CreateControl(const QString& className) {
  if (dui::CControlUI* device = CreateDeviceObject(className)) return device;
  for (const CreateRow& row : kCreateTable) {
    if (className.compare(QLatin1String(row.element), Qt::CaseInsensitive) != 0) continue;
    if (row.factoryClass) return dui::CControlFactory::GetInstance()->CreateControl(QString::fromLatin1(row.factoryClass));
    dui::CDialogBuilder builder;
    return builder.Create(QString::fromLatin1(row.layout), nullptr, &m_pm);
  }
  return nullptr;
}

// --- timers, tray and menu -----------------------------------------------------

void CMainWnd::OnTimer(dui::UINT id) {
  switch (id) {
    case TIMER_LAYOUT:
      KillTimer(id);
      SetUpLayout();
      m_pm.Invalidate();
      break;
    case TIMER_TRAY_MENU:
      KillTimer(id);
      OpenTrayMenu();
      break;
    case TIMER_PROFILE_SWITCH:
      KillTimer(id);
      routing::ApplyChosenProfile(*this);
      break;
    case TIMER_GAME_EVENT_END:
      KillTimer(id);
      sys::DebugOut("game event over: no device selected");
      break;
    default:
      break;
  }
}

CAboutWnd* CMainWnd::AboutWindow() const {
  return aboutWnd_ ? dynamic_cast<CAboutWnd*>(dui::WindowFromHandle(aboutWnd_)) : nullptr;
}

void CMainWnd::OpenAboutWindow() {
  if (CAboutWnd* open = AboutWindow()) {
    open->BringToFront();
    return;
  }
  auto* about = new CAboutWnd(ProgramVersion(), /*deleteOnClose=*/true);
  // Over the main window when it is on the screen, else on its own.
  const dui::HWND owner = IsWindowVisible() && !IsMinimized() ? GetHWND() : nullptr;
  aboutWnd_ = about->Create(owner, QStringLiteral("TALVO QM640"), dui::WS_POPUP | dui::WS_CLIPCHILDREN, dui::WS_EX_TOOLWINDOW);
  if (!aboutWnd_) {
    delete about;
    return;
  }
  about->CenterWindow();
  about->ShowWindow(true, true);
}

// --- devices -------------------------------------------------------------------

void CMainWnd::OnGameEventMessage(dui::UINT message, dui::WPARAM kind, dui::LPARAM value) {
  if (kind <= 2) ClearSyncLighting(SelectedDevice());  // a game event takes the device out of same mode
  sys::DebugOutF("%s kind %u value %ld: no device selected", dui::RegisteredMessageName(message).c_str(),
                 static_cast<unsigned>(kind), static_cast<long>(value));
  SetTimer(TIMER_GAME_EVENT_END, kGameEventEndDelayMs);
}

}  // namespace shell
