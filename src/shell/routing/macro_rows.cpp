// The macro page of the mouse and the keyboard: the library buttons (new,
// rename, delete, import, export), the editor's buttons and context menu,
// recording, and the input hook's messages while a recording runs. Every row
// acts on the macro panel of the sender's page, else on the one of the
// selected device's page; a page without one does nothing.

#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

#include "config_store/basic_profile_data.h"
#include "config_store/macro_library.h"
#include "controls/device_profile_ui.h"
#include "devices/base/tessaron_usb_device.h"
#include "panels/macro/macro_control_ui.h"
#include "platform/dui/container.h"
#include "platform/dui/notify.h"
#include "platform/input/hook_records.h"
#include "platform/sys/debug_output.h"
#include "shell/hook_messages.h"
#include "shell/hook_modes.h"
#include "shell/main_wnd.h"
#include "shell/routing/macro_list_event.h"
#include "shell/routing/macro_recording.h"
#include "shell/routing/panel_rows.h"
#include "shell/routing/route_dialogs.h"

namespace shell::routing {

namespace {

using panels::CMacroControlUI;
namespace fs = std::filesystem;

// Layout that every macro panel row in MacroRows is tied to.
constexpr const char* kPanel = CMacroControlUI::kLayout;
constexpr const char* kDeviceList = "device_select_layout";
// The key assignment panel's buttons that recording and row edits enable.
constexpr const char* kKeySaveButtons[] = {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"};

// The first macro panel inside control (itself included).
CMacroControlUI* FindPanelIn(dui::CControlUI* control) {
  if (!control) return nullptr;
  if (auto* panel = dynamic_cast<CMacroControlUI*>(control)) return panel;
  // The search is depth-first in child order, with control itself tested first, so when a page has
  // two macro panels the earlier child wins.
  for (dui::CControlUI* child : control->GetChildControls()) {
    if (CMacroControlUI* panel = FindPanelIn(child)) return panel;
  }
  return nullptr;
}

// The panel the sender belongs to, else the one on the selected device's page.
// Menu items carry no sender and their rows no gate: the selected device is
// looked up here.
CMacroControlUI* Panel(RouteCall& c) {
  // Only menu rows arrive with neither a message nor a device. For them c.device is filled in
  // here, so later calls such as DeviceOf see the selected device too.
  if (!c.msg && !c.device) {
    c.device = SelectedDevice(c.window);
    if (!c.device) {
      sys::DebugOutF("menu %s: no device selected", c.name.toUtf8().constData());
      return nullptr;
    }
  }
  // The nearest macro panel around the sender wins. A sender outside any macro panel falls through
  // to the first panel on the device page.
  for (dui::CControlUI* at = c.msg ? c.msg->pSender : nullptr; at; at = at->GetParent()) {
    if (auto* panel = dynamic_cast<CMacroControlUI*>(at)) return panel;
  }
  CMacroControlUI* panel = FindPanelIn(c.device.page);
  if (!panel) sys::DebugOutF("%s: the selected device has no macro page", c.name.toUtf8().constData());
  return panel;
}

// Null when no device is set or the device object is not a USB device; callers then change only
// the library.
devices::CTessaronUSBDevice* DeviceOf(RouteCall& c) {
  return dynamic_cast<devices::CTessaronUSBDevice*>(c.device.device);
}

// The page a panel lies on (its device object), or null.
devices::CTessaronUSBDevice* DeviceAround(dui::CControlUI* control) {
  // Starts at the control itself and walks up; the first ancestor that is a device object is the
  // page.
  for (dui::CControlUI* at = control; at; at = at->GetParent()) {
    if (auto* device = dynamic_cast<devices::CTessaronUSBDevice*>(at)) return device;
  }
  return nullptr;
}

// Each button is looked up near the given control, so a panel reaches the key panel of its own
// page. A name that is not found is skipped.
void SetKeySaveButtonsEnabled(dui::CControlUI* near, bool on) {
  for (const char* name : kKeySaveButtons) {
    if (dui::CControlUI* b = FindNear(near, QString::fromLatin1(name))) b->SetEnabled(on);
  }
}

// While recording the user can neither switch devices nor profiles.
void LockWindowForRecording(CMainWnd& window, CMacroControlUI& panel, bool locked) {
  // The device list is looked up by name in the whole window, not on the panel's page.
  if (dui::CControlUI* list = window.GetPaintManager()->FindControl(QString::fromLatin1(kDeviceList))) {
    list->SetEnabled(!locked);
  }
  dui::CControlUI* page = DeviceAround(&panel);
  // Without a device page around it, the profile bar is searched from the panel itself.
  if (controls::CDeviceProfileUI* bar = ProfileBarIn(page ? static_cast<dui::CControlUI*>(page) : &panel)) {
    bar->SetEnabled(!locked);
  }
  // The key save buttons take locked as it is, so starting a recording enables them and ending one
  // disables them.
  SetKeySaveButtonsEnabled(&panel, locked);
}

// The device writes its macros and key table again (after a rename or a
// delete changed what the keys refer to). False when a write failed.
bool WriteMacrosAndKeys(devices::CTessaronUSBDevice* device, bool keysToo) {
  // A missing or closed device counts as success, because there is nothing to write to.
  if (!device || !device->IsOpen()) return true;
  const std::vector<int> used = device->GetUsedMacroIds();
  const std::vector<uint8_t> list(used.begin(), used.end());
  const int macros = device->WriteMacroImage(list);
  if (macros != 0) sys::DebugOutF("macro image not written (%d)", macros);
  // Keys are written only when asked. A key result of 0 or 1 counts as written, while the macro
  // result must be 0. Example: macros 0 and keys 1 gives true; macros 0 and keys 2 gives false.
  const int keys = keysToo ? device->WriteKeysFromProfile(0) : 0;
  return macros == 0 && (keys == 0 || keys == 1);
}

// Tells the page that its macro library changed (kMacroListChanged). The
// sender is the page's macro panel item, the outermost macro panel around
// the one that changed.
void RaiseMacroListChanged(RouteCall& c, CMacroControlUI& panel, MacroListChange change, int index) {
  // item starts as panel and is replaced by each macro panel further out, so it ends as the
  // outermost one. Without nesting it stays panel.
  dui::CControlUI* item = &panel;
  for (dui::CControlUI* at = &panel; at; at = at->GetParent()) {
    if (dynamic_cast<CMacroControlUI*>(at)) item = at;
  }
  // change goes out as wParam and index as lParam, as kMacroListChanged lays out.
  c.window.GetPaintManager()->SendNotify(item, QString::fromLatin1(kMacroListChanged), change, index);
}

void AfterRowEdit(RouteCall& c, CMacroControlUI& panel) {
  (void)c;
  // A row edit only enables the save buttons and does not save the macro here, unlike the insert
  // rows.
  SetKeySaveButtonsEnabled(&panel, true);
}

// ---- library ----------------------------------------------------------------------

void NewMacro(RouteCall& c) {
  CMacroControlUI* p = Panel(c);
  if (!p) return;
  // The limit is checked before anything is created, so a full library gets the notice and nothing
  // is written.
  if (p->Library().Count() >= config_store::kMaxMacros) {
    Notice(c.window, CMacroControlUI::kFullText);
    return;
  }
  if (p->NewMacro().isEmpty()) {
    Notice(c.window, CMacroControlUI::kSaveFailedText);
    return;
  }
  // The device reloads the names before the page is told, so its lists can already show the new
  // macro.
  if (devices::CTessaronUSBDevice* d = DeviceOf(c)) d->LoadLightAndMacroNames();
  // The new macro is appended, so its number is the last index. With 5 macros after the add, it is
  // 4.
  RaiseMacroListChanged(c, *p, kMacroAdded, p->Library().Count() - 1);
}

void RenameMacro(RouteCall& c) {
  using R = config_store::MacroLibrary::RenameResult;
  CMacroControlUI* p = Panel(c);
  if (!p) return;
  // r.index is the renamed macro's number, which is passed on as lParam.
  const CMacroControlUI::RenameOutcome r = p->RenameMacro();
  switch (r.result) {
    case R::kDone:
      if (devices::CTessaronUSBDevice* d = DeviceOf(c)) {
        d->LoadLightAndMacroNames();
        // Only the macro image is written again, not the keys, and the result is not checked.
        WriteMacrosAndKeys(d, false);
      }
      RaiseMacroListChanged(c, *p, kMacroRenamed, r.index);
      break;
    case R::kTaken:
      Notice(c.window, "message_text_5");
      break;
    case R::kWriteFailed:
      Notice(c.window, CMacroControlUI::kRenameFailedText);
      break;
    // A blank name or no selected macro ends without any notice.
    case R::kBlank:
    case R::kNoSuchMacro:
      break;
  }
}

void DeleteMacro(RouteCall& c) {
  CMacroControlUI* p = Panel(c);
  // The confirmation comes before the selection check, so with no macro selected the user is asked
  // and then nothing happens.
  if (!p || !Confirm(c.window, "message_text_4")) return;
  const int k = p->GetSelectedMacro();
  if (k < 0) return;
  devices::CTessaronUSBDevice* device = DeviceOf(c);
  // The profile bar is searched on the device object when there is one, else on the page held by
  // the route call.
  controls::CDeviceProfileUI* bar = ProfileBarIn(device ? static_cast<dui::CControlUI*>(device) : c.device.page);
  std::vector<fs::path> profiles;
  fs::path current;
  if (bar) {
    current = bar->GetCurrentProfilePath();
    const int n = bar->GetProfileCount();
    // Collects every listed profile path except empty ones. The current profile is added if the
    // bar did not list it, so it is always among the profiles the delete rewrites.
    for (int i = 0; i < n; ++i) {
      fs::path path = bar->GetProfilePathAt(i);
      if (!path.empty()) profiles.push_back(std::move(path));
    }
    if (!current.empty() && std::find(profiles.begin(), profiles.end(), current) == profiles.end()) {
      profiles.push_back(current);
    }
  } else {
    sys::DebugOut("macro delete: the page has no profile bar; only the library changes");
  }
  // A key of the profile in use plays this macro: ask once more.
  if (!current.empty()) {
    // Only the current profile is checked for keys that play macro k. Other profiles are changed
    // without a second prompt.
    config_store::CBasicProfiledata data;
    data.LoadOtherProfile(current);
    if (config_store::UsesMacro(data.GetOtherKeyList(), k) && !Confirm(c.window, "message_text_2")) return;
  }
  // DeleteMacro reports in deleted the number the macro had; when it stays -1, k is used instead.
  int deleted = -1;
  const config_store::MacroLibrary::DeleteResult r = p->DeleteMacro(profiles, 0, &deleted);
  if (!r.ok()) {
    // Only a write failure is shown; other errors return quietly.
    if (r.error == config_store::MacroLibrary::DeleteResult::kWriteFailed) {
      Notice(c.window, CMacroControlUI::kDeleteFailedText);
    }
    return;
  }
  // Without a device object, only the library has changed: listeners are told and nothing is
  // written.
  if (!device) {
    RaiseMacroListChanged(c, *p, kMacroRemoved, deleted >= 0 ? deleted : k);
    return;
  }
  // The device reloads only when the profile in use was among those the delete changed; otherwise
  // its current keys are left alone.
  const bool currentChanged =
      !current.empty() && std::find(r.changedProfiles.begin(), r.changedProfiles.end(), current) !=
                              r.changedProfiles.end();
  device->LoadLightAndMacroNames();
  if (currentChanged) {
    device->ReloadFromProfile();
    device->RefreshUi();
    // After the reload, both the macro image and the key table are written, and a failure of
    // either shows the same notice.
    if (!WriteMacrosAndKeys(device, true)) Notice(c.window, "message_text_7");
  }
  RaiseMacroListChanged(c, *p, kMacroRemoved, deleted >= 0 ? deleted : k);
}

void ImportMacro(RouteCall& c) {
  using E = config_store::MacroLibrary::ImportResult;
  CMacroControlUI* p = Panel(c);
  if (!p) return;
  // A cancelled dialog gives no path, and nothing happens.
  const std::optional<fs::path> path = ChooseOpenFile(c.window, FileKind::kMacro);
  if (!path) return;
  const E r = p->ImportMacroFile(*path);
  switch (r.error) {
    case E::kOk:
      if (devices::CTessaronUSBDevice* d = DeviceOf(c)) d->LoadLightAndMacroNames();
      // An imported macro is appended like a new one, so its number is Count() - 1.
      RaiseMacroListChanged(c, *p, kMacroAdded, p->Library().Count() - 1);
      // An import that loaded with problems still counts as done; the report notice follows the
      // list event.
      if (!p->GetLastLoadReport().Clean()) Notice(c.window, CMacroControlUI::kLoadReportText);
      break;
    case E::kFull:
      Notice(c.window, CMacroControlUI::kFullText);
      break;
    case E::kUnreadable:
      Notice(c.window, CMacroControlUI::kImportUnreadableText);
      break;
    case E::kNotMacro:
      Notice(c.window, CMacroControlUI::kImportNotMacroText);
      break;
    case E::kWriteFailed:
      Notice(c.window, CMacroControlUI::kImportFailedText);
      break;
    // kEmptyPath ends silently.
    case E::kEmptyPath:
      break;
  }
}

void ExportMacro(RouteCall& c) {
  CMacroControlUI* p = Panel(c);
  // Without a selected macro there is nothing to export, and no dialog is shown.
  if (!p || p->GetSelectedMacro() < 0) return;
  const std::optional<fs::path> path = ChooseSaveFile(c.window, FileKind::kMacro);
  if (!path) return;
  if (!p->ExportMacroFile(*path)) Notice(c.window, CMacroControlUI::kExportFailedText);
}

void ShowChosenMacro(RouteCall& c) {
  CMacroControlUI* p = Panel(c);
  // A list selection made during a recording does not replace the editor being recorded into.
  if (!p || p->IsRecording()) return;
  p->ShowSelectedMacro();
  if (!p->GetLastLoadReport().Clean()) Notice(c.window, CMacroControlUI::kLoadReportText);
}

void SaveMacro(RouteCall& c) {
  CMacroControlUI* p = Panel(c);
  // With no selected macro, nothing is saved and no notice is shown.
  if (p && p->GetSelectedMacro() >= 0 && !p->SaveCurrentMacro()) Notice(c.window, CMacroControlUI::kSaveFailedText);
}

void DiscardMacro(RouteCall& c) {
  CMacroControlUI* p = Panel(c);
  // Cancel shows the selected macro again and is skipped while recording.
  if (p && !p->IsRecording()) p->ShowSelectedMacro();
}

// A delay edit lost the focus: the typed delay is stored.
void StoreDelays(RouteCall& c) {
  CMacroControlUI* p = Panel(c);
  // A failed save here is not reported, unlike with the save button.
  if (p && p->GetSelectedMacro() >= 0) p->SaveCurrentMacro();
}

// ---- rows --------------------------------------------------------------------------

template <void (CMacroControlUI::*Op)()>
void RowEdit(RouteCall& c) {
  // Op is the editor method that each row binds in MacroRows, so one function serves the move and
  // delete buttons. All of them are skipped while recording.
  CMacroControlUI* p = Panel(c);
  if (!p || p->IsRecording()) return;
  (p->*Op)();
  AfterRowEdit(c, *p);
}

// SubKind is the move direction the row passes: 0 left, 1 right, 2 up, 3 down, as in the button
// names in MacroRows. The macro is saved right after the insert.
template <int SubKind>
void InsertMove(RouteCall& c) {
  CMacroControlUI* p = Panel(c);
  if (!p || p->IsRecording() || p->GetSelectedMacro() < 0) return;
  p->InsertMouseAction(CMacroControlUI::kMoveMessage, SubKind);
  p->SaveCurrentMacro();
}

// Menu items "<button>_down", "<button>_up", "<button>_click".
struct ButtonItem {
  // Matched against the lowercased menu item name.
  const char* prefix;
  uint32_t down;
  uint32_t up;
  // Tells forward (0) from back (1), which share the X-button messages.
  int subKind;
};
// The first matching prefix wins, so no prefix may begin another. The names in kButtonMenuItems
// are built from these prefixes.
constexpr ButtonItem kButtonItems[] = {
    {"left_", input::WM_LBUTTONDOWN, input::WM_LBUTTONUP, 0},
    {"middle_", input::WM_MBUTTONDOWN, input::WM_MBUTTONUP, 0},
    {"right_", input::WM_RBUTTONDOWN, input::WM_RBUTTONUP, 0},
    {"forward_", input::WM_XBUTTONDOWN, input::WM_XBUTTONUP, 0},
    {"back_", input::WM_XBUTTONDOWN, input::WM_XBUTTONUP, 1},
};

void InsertButton(RouteCall& c) {
  CMacroControlUI* p = Panel(c);
  if (!p || p->IsRecording() || p->GetSelectedMacro() < 0) return;
  // The name is lowercased, so item names match in any case.
  const QString name = c.name.toLower();
  for (const ButtonItem& item : kButtonItems) {
    if (!name.startsWith(QLatin1String(item.prefix))) continue;
    const QString what = name.mid(static_cast<int>(qstrlen(item.prefix)));
    // A click inserts the down event and then the up event. Example: back_click inserts
    // WM_XBUTTONDOWN and then WM_XBUTTONUP, both with subKind 1.
    if (what == QLatin1String("down") || what == QLatin1String("click")) p->InsertMouseAction(item.down, item.subKind);
    if (what == QLatin1String("up") || what == QLatin1String("click")) p->InsertMouseAction(item.up, item.subKind);
    // The macro is saved even when the suffix matched neither case and nothing was inserted.
    p->SaveCurrentMacro();
    return;
  }
}

// ---- recording ----------------------------------------------------------------------

void StartFromButton(RouteCall& c) {
  CMacroControlUI* p = Panel(c);
  if (!p || p->IsRecording()) return;
  // The delay mode follows the fixed-delay check at the moment of the click, and the hook mode
  // appends to the macro.
  const int mode = p->IsFixedDelaySelected() ? panels::kDelayFixed : panels::kDelayRecorded;
  StartMacroRecording(c.window, *p, mode, HOOK_MODE_KBMACRO);
}

void StopFromButton(RouteCall& c) {
  (void)c;
  // Ends every recording in the window, not only the one in the sender's panel. The row's
  // Gate::kNone lets it run with no device selected.
  EndMacroRecording(c.window);
}

// Context-menu items that record before or after the selected row, or in
// its place: the delay mode (0: as the fixed-delay check says) and the hook
// mode of each.
struct RecordItem {
  const char* name;
  // 0 is resolved in StartFromMenu when the item is chosen.
  int delayMode;
  int hookMode;
};
// macro_action_edit replaces the selected row and records without delays; the other items insert
// before or after it.
constexpr RecordItem kRecordItems[] = {
    {"redio_previous_record_time", 0, HOOK_MODE_KBMACROPREVIOUS},
    {"redio_previous_constant_time", panels::kDelayFixed, HOOK_MODE_KBMACROPREVIOUS},
    {"redio_previous_ignore_time", panels::kDelayNone, HOOK_MODE_KBMACROPREVIOUS},
    {"redio_later_record_time", 0, HOOK_MODE_KBMACROLATER},
    {"redio_later_constant_time", panels::kDelayFixed, HOOK_MODE_KBMACROLATER},
    {"redio_later_ignore_time", panels::kDelayNone, HOOK_MODE_KBMACROLATER},
    {"macro_action_edit", panels::kDelayNone, HOOK_MODE_KBMACROSINGLE},
};

void StartFromMenu(RouteCall& c) {
  CMacroControlUI* p = Panel(c);
  if (!p || p->IsRecording()) return;
  for (const RecordItem& item : kRecordItems) {
    // Names compare case-insensitively, and an unknown name starts nothing.
    if (c.name.compare(QLatin1String(item.name), Qt::CaseInsensitive) != 0) continue;
    int mode = item.delayMode;
    // Example: redio_later_record_time with the fixed-delay box checked records with kDelayFixed
    // after the selected row.
    if (mode == 0) mode = p->IsFixedDelaySelected() ? panels::kDelayFixed : panels::kDelayRecorded;
    StartMacroRecording(c.window, *p, mode, item.hookMode);
    return;
  }
}

// Which recording variant and event kind a hook message carries.
struct HookRoute {
  dui::UINT message;
  // True for keyboard messages, where lParam points at a KeyHookRecord; false for mouse messages,
  // where it points at a MouseHookRecord.
  bool key;
  panels::RecordVariant variant;
};

// Each of the four variants has a keyboard message and a mouse message, eight entries in all. The
// vector is built again on every call.
std::vector<HookRoute> HookRoutes() {
  using V = panels::RecordVariant;
  return {
      {WM_HOOK_KEY_KBMACRO_MSG, true, V::kAppend},
      {WM_HOOK_KEY_KBMACROPREVIOUS_MSG, true, V::kInsertBefore},
      {WM_HOOK_KEY_KBMACROLATER_MSG, true, V::kInsertAfter},
      {WM_HOOK_KEY_KBMACROSINGLE_MSG, true, V::kReplace},
      {WM_HOOK_KEY_MSMACRO_MSG, false, V::kAppend},
      {WM_HOOK_KEY_MSMACROPREVIOUS_MSG, false, V::kInsertBefore},
      {WM_HOOK_KEY_MSMACROLATER_MSG, false, V::kInsertAfter},
      {WM_HOOK_KEY_MSMACROSINGLE_MSG, false, V::kReplace},
  };
}

}  // namespace

void BindMacroPanel(devices::CTessaronUSBDevice& device) {
  // Only the first macro panel found on the device is bound.
  CMacroControlUI* panel = FindPanelIn(&device);
  // A panel whose folder is already set was bound before, so it is not loaded again.
  if (!panel || !panel->GetMacroFolder().empty()) return;
  const fs::path folder = device.ProfileFolder();
  if (folder.empty()) return;
  // The folder is set first, so LoadMacroList runs with this device's folder.
  panel->SetMacroFolder(folder);
  panel->LoadMacroList();
}

CMacroControlUI* RecordingMacroPanel(CMainWnd& window) {
  // std::function lets the lambda call itself. A macro panel ends its branch: an idle panel
  // returns null without searching its children, so a recording panel nested inside an idle one is
  // not found.
  std::function<CMacroControlUI*(dui::CControlUI*)> find = [&find](dui::CControlUI* c) -> CMacroControlUI* {
    if (!c) return nullptr;
    if (auto* panel = dynamic_cast<CMacroControlUI*>(c)) return panel->IsRecording() ? panel : nullptr;
    for (dui::CControlUI* child : c->GetChildControls()) {
      if (CMacroControlUI* p = find(child)) return p;
    }
    return nullptr;
  };
  // The search starts at the window's root and goes depth-first; the first recording panel wins.
  return find(window.GetPaintManager()->GetRoot());
}

bool StartMacroRecording(CMainWnd& window, CMacroControlUI& panel, int delayMode, int hookMode) {
  // StartRecording locks the editor. False means no macro is selected, and nothing else has
  // changed at that point.
  if (!panel.StartRecording(delayMode)) {
    Notice(window, "macro_recording_no_macro_text");
    return false;
  }
  // When the hook fails, the editor is unlocked before the user is told how to grant input access,
  // so a failed start leaves the panel as it was.
  if (!window.InputHook().SetHook(hookMode, window.GetHWND(), true, true)) {
    panel.StopRecording();
    window.InputHook().TellUserNoInputAccess(window.GetHWND(), hookMode);
    return false;
  }
  // The window is locked only after both the editor and the hook are set up.
  LockWindowForRecording(window, panel, true);
  return true;
}

void EndMacroRecording(CMainWnd& window) {
  CMacroControlUI* panel = RecordingMacroPanel(window);
  if (!panel) return;
  // The hook is removed once, before any panel stops, so no further input events reach a panel
  // that is being saved.
  window.InputHook().RemoveHooks();
  // The search runs again after each stop, so every recording panel is ended. The loop ends only
  // if StopRecording leaves the panel no longer recording.
  while (panel) {
    panel->StopRecording();
    panel->SaveCurrentMacro();
    LockWindowForRecording(window, *panel, false);
    panel = RecordingMacroPanel(window);
  }
}

bool RouteMacroHookMessage(CMainWnd& window, dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam) {
  // Returns true only for one of the eight hook messages, and only when a panel records and the
  // record pointer is not null.
  for (const HookRoute& r : HookRoutes()) {
    if (r.message != message) continue;
    CMacroControlUI* panel = RecordingMacroPanel(window);
    if (!panel || lParam == 0) return false;
    if (r.key) {
      // wParam is passed on as a 32-bit value, and lParam is read as the record that the hook
      // message carries.
      panel->RecordKeyEvent(r.variant, static_cast<uint32_t>(wParam),
                            *reinterpret_cast<const input::KeyHookRecord*>(lParam));
    } else {
      panel->RecordMouseEvent(r.variant, static_cast<uint32_t>(wParam),
                              *reinterpret_cast<const input::MouseHookRecord*>(lParam));
    }
    return true;
  }
  return false;
}

std::vector<RouteRow> MacroRows() {
  using namespace dui::notify;
  // Device rows use kAnyDevice. The stop button and the menu rows use kNone: the stop button so it
  // works with no device selected, the menu rows because Panel looks up the device itself.
  constexpr Gate g = Gate::kAnyDevice;
  std::vector<RouteRow> rows = {
      Exact(kClick, CMacroControlUI::kStartButton, g, &StartFromButton, kPanel),
      Exact(kClick, CMacroControlUI::kStopButton, Gate::kNone, &StopFromButton, kPanel),
      Exact(kClick, "macro_btn_name_add", g, &NewMacro, kPanel),
      Exact(kClick, CMacroControlUI::kRenameButton, g, &RenameMacro, kPanel),
      Exact(kClick, CMacroControlUI::kDeleteButton, g, &DeleteMacro, kPanel),
      Exact(kClick, "macro_btn_save", g, &SaveMacro, kPanel),
      Exact(kClick, "macro_btn_cancel", g, &DiscardMacro, kPanel),
      Exact(kClick, CMacroControlUI::kExportButton, g, &ExportMacro, kPanel),
      Exact(kClick, "macro_btn_import", g, &ImportMacro, kPanel),
      Exact(kClick, "macro_btn_up", g, &RowEdit<&CMacroControlUI::MoveActionUp>, kPanel),
      Exact(kClick, "macro_btn_down", g, &RowEdit<&CMacroControlUI::MoveActionDown>, kPanel),
      Exact(kClick, "macro_btn_uptop", g, &RowEdit<&CMacroControlUI::MoveActionToTop>, kPanel),
      Exact(kClick, "macro_btn_downbottom", g, &RowEdit<&CMacroControlUI::MoveActionToBottom>, kPanel),
      Exact(kClick, "macro_btn_delete", g, &RowEdit<&CMacroControlUI::DeleteAction>, kPanel),
      Exact(kClick, "macro_btn_deleteall", g, &RowEdit<&CMacroControlUI::DeleteAllActions>, kPanel),
      ExactCase(kClick, "macro_inset_moveleftkey_btn", g, &InsertMove<0>, kPanel),
      ExactCase(kClick, "macro_inset_moverightkey_btn", g, &InsertMove<1>, kPanel),
      ExactCase(kClick, "macro_inset_moveupkey_btn", g, &InsertMove<2>, kPanel),
      ExactCase(kClick, "macro_inset_movedownkey_btn", g, &InsertMove<3>, kPanel),
      Exact(kItemSelect, CMacroControlUI::kNameList, g, &ShowChosenMacro, kPanel),
      Exact(kKillFocus, CMacroControlUI::kRowDelayEdit, g, &StoreDelays, CMacroControlUI::kRowLayout),
  };
  // Adds one context-menu row per record item, all going to StartFromMenu, which tells them apart
  // by name.
  for (const RecordItem& item : kRecordItems) rows.push_back(Exact(kMenuType, item.name, Gate::kNone, &StartFromMenu, CMacroControlUI::kActionMenu));
  // Each name is a kButtonItems prefix followed by down, up or click. A name with any other prefix
  // would reach InsertButton and do nothing.
  static const char* const kButtonMenuItems[] = {
      "left_down",    "left_up",    "left_click",    "middle_down", "middle_up", "middle_click",
      "right_down",   "right_up",   "right_click",   "forward_down", "forward_up", "forward_click",
      "back_down",    "back_up",    "back_click",
  };
  for (const char* item : kButtonMenuItems) rows.push_back(Exact(kMenuType, item, Gate::kNone, &InsertButton, CMacroControlUI::kActionMenu));
  return rows;
}

}  // namespace shell::routing
