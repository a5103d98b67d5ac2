// The key assignment panel of the mouse and keyboard pages, and the key
// buttons of their pictures. The panel shows and builds assignments; the
// selected device stores them (apply) and writes them with the macros they
// use (write to device). Every row acts only while a mouse or a keyboard is
// selected, on the panel of the sender's page.

#include <QString>

#include <vector>

#include "devices/base/tessaron_usb_device.h"
#include "panels/keyset/key_set_control_ui.h"
#include "panels/macro/macro_control_ui.h"
#include "platform/dui/notify.h"
#include "platform/dui/resource_manager.h"
#include "platform/input/hook_records.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"
#include "shell/msg_wnd.h"
#include "shell/routing/macro_list_event.h"
#include "shell/routing/panel_rows.h"
#include "shell/routing/route_dialogs.h"

namespace shell::routing {

namespace {

using panels::CKeySetControlUI;

constexpr const char* kPanel = CKeySetControlUI::kLayout;
constexpr const char* kMousePage = "XML\\DeviceXml\\mousedevice.xml";

bool IsKeyDevice(const RouteDevice& d) { return d.kind == DeviceKind::kMouse || d.kind == DeviceKind::kKeyboard; }

devices::CTessaronUSBDevice* Device(RouteCall& c) {
  if (!IsKeyDevice(c.device)) {
    sys::DebugOutF("%s: the selected device has no key assignments", c.name.toUtf8().constData());
    return nullptr;
  }
  return dynamic_cast<devices::CTessaronUSBDevice*>(c.device.device);
}

// The panel the sender belongs to, else the one on the selected device's page.
// The outermost one: a page's "KeySetControlItem" can hold a second panel
// object that only carries the layout (the factory also answers the
// contents element), and the device talks to the outer one.
CKeySetControlUI* Panel(RouteCall& c) {
  if (!IsKeyDevice(c.device)) return nullptr;
  CKeySetControlUI* outer = nullptr;
  for (dui::CControlUI* at = c.msg ? c.msg->pSender : nullptr; at; at = at->GetParent()) {
    if (auto* panel = dynamic_cast<CKeySetControlUI*>(at)) outer = panel;
  }
  if (outer) return outer;
  auto* panel = c.device.page
                    ? dynamic_cast<CKeySetControlUI*>(FindNear(c.device.page, QString::fromLatin1(CKeySetControlUI::kItemName)))
                    : nullptr;
  if (!panel) sys::DebugOutF("%s: the selected device has no key assignment panel", c.name.toUtf8().constData());
  return panel;
}

// Apply: the assignment on screen becomes the selected key's in the profile.
// Nothing reaches the device until it is written.
void ApplyWith(CKeySetControlUI& panel, devices::CTessaronUSBDevice& device) {
  if (!panel.HasEntry()) return;  // no key chosen yet
  const config_store::KeyAssignmentEntry entry = panel.BuildEntry();
  if (!device.SetKeyAssignment(entry)) {
    sys::DebugOutF("%s: key %d keeps its assignment (the device took none)", device.GetDeviceName().c_str(),
                   device.GetSelectedKey());
  }
  device.RefreshKeyLabels();
  panel.SetEditButtonsEnabled(true);
}

void Apply(RouteCall& c) {
  CKeySetControlUI* panel = Panel(c);
  devices::CTessaronUSBDevice* device = Device(c);
  if (panel && device) ApplyWith(*panel, *device);
}

void ShowText(CMainWnd& window, const QString& text) {
  ShowMessageBox(window.GetHWND(), QString(), text, window.GetPaintManager()->GetDPI(), /*textIsResourceId=*/false,
                 kButtonsOk);
}

// Write to device: the macros the keys use first, then the key table, then
// the profile is saved.
void WriteWith(CMainWnd& window, CKeySetControlUI& panel, devices::CTessaronUSBDevice& device) {
  std::vector<uint8_t> macros;
  for (int id : device.GetUsedMacroIds()) {
    if (id >= 0 && id <= 0xFF) macros.push_back(static_cast<uint8_t>(id));
  }
  const int macroResult = device.WriteMacroImage(macros);
  if (macroResult > 0) {
    // The macros do not fit: the message says how many events to remove.
    const QString text = dui::CResourceManager::GetInstance()->GetText(QStringLiteral("message_text_16"));
    ShowText(window, QString(text).replace(QStringLiteral("%d"), QString::number(macroResult)));
    return;
  }
  if (macroResult == -1) Notice(window, "message_text_7");
  const int keyResult = device.WriteKeysFromProfile(0);
  device.SaveProfile();
  if (!device.IsOpen() || keyResult < 0) {
    // The profile keeps the assignments; the device did not get them, so
    // the write stays possible.
    sys::DebugOutF("%s: the key table was not written (%d)", device.GetDeviceName().c_str(), keyResult);
    Notice(window, "keyset_write_failed_text");
    return;
  }
  panel.SetEditButtonsEnabled(false);
}

void Write(RouteCall& c) {
  CKeySetControlUI* panel = Panel(c);
  devices::CTessaronUSBDevice* device = Device(c);
  if (panel && device) WriteWith(c.window, *panel, *device);
}

void SelectKey(RouteCall& c) {
  if (devices::CTessaronUSBDevice* device = Device(c)) device->SelectKey(c.index);
}

void RestoreDefault(RouteCall& c) {
  CKeySetControlUI* panel = Panel(c);
  devices::CTessaronUSBDevice* device = Device(c);
  if (!panel || !device || !panel->HasEntry()) return;
  panel->ShowDefault();
  // A keyboard takes its default at once; a mouse waits for apply, which
  // must then be possible (the buttons may be off after a write or revert).
  if (c.device.kind == DeviceKind::kKeyboard) {
    ApplyWith(*panel, *device);
    WriteWith(c.window, *panel, *device);
  } else {
    panel->SetEditButtonsEnabled(true);
  }
}

void Cancel(RouteCall& c) {
  if (CKeySetControlUI* panel = Panel(c)) {
    if (panel->HasEntry()) panel->ShowCurrent();
    panel->SetEditButtonsEnabled(false);
  }
}

void KindChosen(RouteCall& c) {
  if (CKeySetControlUI* panel = Panel(c)) {
    panel->OnKindChosen();
    Apply(c);
  }
}

void PlayModeChosen(RouteCall& c) {
  if (CKeySetControlUI* panel = Panel(c)) {
    panel->OnPlayModeChosen();
    Apply(c);
  }
}

void ModifierChosen(RouteCall& c) {
  CKeySetControlUI* panel = Panel(c);
  if (!panel) return;
  // Only the option that became selected speaks; the one that lost its
  // selection in the same click stays quiet.
  auto* option = c.msg ? dynamic_cast<dui::COptionUI*>(c.msg->pSender) : nullptr;
  if (option && !option->IsSelected()) return;
  panel->SelectModifier(c.index);
  Apply(c);
}

// The macro page changed the device's macro library: the macro list of the
// panel follows, and a key on the panel is shown again as the device now
// keeps it (a removal renumbers the macros after the one removed).
void MacroListChanged(RouteCall& c) {
  CKeySetControlUI* panel = Panel(c);
  devices::CTessaronUSBDevice* device = Device(c);
  if (!panel || !device || !c.msg) return;
  const std::vector<std::wstring> names = device->MacroLibraryNames();
  const int index = static_cast<int>(c.msg->lParam);
  const bool inLibrary = index >= 0 && index < static_cast<int>(names.size());
  switch (static_cast<int>(c.msg->wParam)) {
    case kMacroAdded:
      if (inLibrary && index == panel->MacroCount()) panel->AddMacroItem(names[static_cast<size_t>(index)]);
      break;
    case kMacroRenamed:
      if (inLibrary) panel->RenameMacroItem(index, names[static_cast<size_t>(index)]);
      break;
    case kMacroRemoved: panel->RemoveMacroItem(index); break;
    default: break;
  }
  // Whatever went before (a change this panel missed), it ends up listing the library.
  if (panel->MacroNames() != names) panel->FillMacroList(names);
  config_store::KeyAssignmentEntry entry;
  if (panel->HasEntry() && device->GetKeyEntry(device->GetSelectedKey(), &entry)) panel->LoadEntry(entry);
  device->RefreshKeyLabels();
}

}  // namespace

bool OnCapturedKey(CMainWnd& window, dui::WPARAM message, dui::LPARAM record) {
  RouteCall c{window, nullptr, QStringLiteral("keyset_keyboard_text_edit"), -1, SelectedDevice(window)};
  if (!IsKeyDevice(c.device)) return false;
  CKeySetControlUI* panel = Panel(c);
  devices::CTessaronUSBDevice* device = Device(c);
  if (!panel || !device) return false;
  // Releases, and presses before a key was chosen, are taken and dropped.
  if (message != input::WM_KEYDOWN && message != input::WM_SYSKEYDOWN) return true;
  const auto* key = reinterpret_cast<const input::KeyHookRecord*>(record);
  if (!key || !panel->HasEntry()) return true;
  if (!panel->CaptureKey(static_cast<uint16_t>(key->vkCode), (key->flags & input::LLKHF_EXTENDED) != 0)) {
    sys::DebugOutF("key capture: key %#x is not one a button can send", unsigned(key->vkCode));
    return true;
  }
  ApplyWith(*panel, *device);
  return true;
}

std::vector<RouteRow> KeySetRows() {
  std::vector<RouteRow> rows = {
      // The key buttons of the device pictures (the mouse's page layout is
      // the one checked; the keyboard's names its keys alike).
      Prefix("click", "key_", Gate::kAnyDevice, SelectKey, kMousePage),
      Exact("click", CKeySetControlUI::kApplyButton, Gate::kAnyDevice, Apply, kPanel),
      Exact("click", CKeySetControlUI::kDefaultButton, Gate::kAnyDevice, RestoreDefault, kPanel),
      Exact("click", CKeySetControlUI::kCancelButton, Gate::kAnyDevice, Cancel, kPanel),
      Exact("click", CKeySetControlUI::kWriteButton, Gate::kAnyDevice, Write, kPanel),
      Prefix("selectchanged", CKeySetControlUI::kModifierPrefix, Gate::kAnyDevice, ModifierChosen, kPanel),
      Exact("itemselect", CKeySetControlUI::kFunctionCombo, Gate::kAnyDevice, KindChosen, kPanel),
      Exact("itemselect", CKeySetControlUI::kPlayModeCombo, Gate::kAnyDevice, PlayModeChosen, kPanel),
      Exact(kMacroListChanged, panels::CMacroControlUI::kItemName, Gate::kAnyDevice, MacroListChanged, kMousePage),
  };
  for (const char* combo : {CKeySetControlUI::kMouseKeyCombo, CKeySetControlUI::kSwingCombo,
                            CKeySetControlUI::kWheelCombo, CKeySetControlUI::kDpiCombo, CKeySetControlUI::kMediaCombo,
                            CKeySetControlUI::kSystemCombo, CKeySetControlUI::kMacroCombo,
                            CKeySetControlUI::kGunKeyCombo, CKeySetControlUI::kShortcutCombo}) {
    rows.push_back(Exact("itemselect", combo, Gate::kAnyDevice, Apply, kPanel));
  }
  for (const char* edit : {CKeySetControlUI::kSwingCountEdit, CKeySetControlUI::kSwingDelayEdit,
                           CKeySetControlUI::kSwingSpeedEdit, CKeySetControlUI::kWheelCountEdit,
                           CKeySetControlUI::kWheelDelayEdit, CKeySetControlUI::kWheelSpeedEdit,
                           CKeySetControlUI::kFireIntervalEdit, CKeySetControlUI::kFireCountEdit,
                           CKeySetControlUI::kRepeatEdit}) {
    rows.push_back(Exact("killfocus", edit, Gate::kAnyDevice, Apply, kPanel));
  }
  return rows;
}

}  // namespace shell::routing
