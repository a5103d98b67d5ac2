// The shooting panel of the mouse page: guns, bullets, the direction checks,
// the three edits, previous and next, reset, import and export. Every row
// needs a mouse and acts on the panel of the sender's page. Writing the
// patterns into the mouse ("shootdate_save_btn") is the mouse device's
// business and joins with it.

#include "panels/shoot/shoot_control_ui.h"
#include "platform/dui/notify.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"
#include "shell/routing/panel_rows.h"
#include "shell/routing/route_dialogs.h"

namespace shell::routing {

namespace {

using panels::CShootControlUI;

// The host layout of every row below, so the layout check looks for each control in the shooting
// panel's own layout file.
constexpr const char* kPanel = CShootControlUI::kLayout;
// The control name searched for from the selected mouse's page when the sender has no shooting
// panel among its parents.
constexpr const char* kPanelItem = "ShootControlItem";

// The panel the sender belongs to, else the one on the selected mouse's page.
CShootControlUI* Panel(RouteCall& c) {
  for (dui::CControlUI* at = c.msg ? c.msg->pSender : nullptr; at; at = at->GetParent()) {
    if (auto* panel = dynamic_cast<CShootControlUI*>(at)) return panel;
  }
  // Every row here is gated on a mouse, so the call carries the selected mouse. The cast gives
  // null when the control found by name is not a shooting panel.
  auto* panel = c.device.page ? dynamic_cast<CShootControlUI*>(FindNear(c.device.page, QString::fromLatin1(kPanelItem)))
                              : nullptr;
  // Logs under the routed name and returns null, and each handler then does nothing.
  if (!panel) sys::DebugOutF("%s: the selected mouse has no shooting panel", c.name.toUtf8().constData());
  return panel;
}

// The index is the number after the gun prefix, so the prefix followed by "3" selects gun 3. The
// bullet is loaded after the selection, so it is read from the newly selected gun.
void SelectGun(RouteCall& c) {
  if (CShootControlUI* p = Panel(c)) {
    p->SelectGun(c.index);
    p->LoadCurrentBullet();
  }
}

void SelectBullet(RouteCall& c) {
  if (CShootControlUI* p = Panel(c)) p->SelectBullet(c.index);
}

void PreviousBullet(RouteCall& c) {
  if (CShootControlUI* p = Panel(c)) p->SelectPreviousBullet();
}

void NextBullet(RouteCall& c) {
  if (CShootControlUI* p = Panel(c)) p->SelectNextBullet();
}

void XDirection(RouteCall& c) {
  if (CShootControlUI* p = Panel(c)) p->UpdateXDirectionText();
}

void YDirection(RouteCall& c) {
  if (CShootControlUI* p = Panel(c)) p->UpdateYDirectionText();
}

// Shared by the three kill-focus rows: leaving the X, Y or delay edit saves the current bullet.
void SaveBullet(RouteCall& c) {
  if (CShootControlUI* p = Panel(c)) p->SaveCurrentBullet();
}

void ResetGun(RouteCall& c) {
  if (CShootControlUI* p = Panel(c)) p->ResetCurrentGun();
}

// Ends silently when there is no panel or the file dialog is cancelled. The result is mapped to a
// message id, and a null id shows no notice.
void ImportGun(RouteCall& c) {
  CShootControlUI* p = Panel(c);
  if (!p) return;
  const std::optional<std::filesystem::path> path = ChooseOpenFile(c.window, FileKind::kShoot);
  if (!path) return;
  if (const char* message = CShootControlUI::ImportMessageId(p->ImportGunPattern(*path))) Notice(c.window, message);
}

// Only a failed export shows a notice, and it is always the same one.
void ExportGun(RouteCall& c) {
  CShootControlUI* p = Panel(c);
  if (!p) return;
  const std::optional<std::filesystem::path> path = ChooseSaveFile(c.window, FileKind::kShoot);
  if (!path) return;
  if (!p->ExportGunPattern(*path)) Notice(c.window, CShootControlUI::kExportFailedMessageId);
}

}  // namespace

// Every row needs a mouse, so none acts while no device or a device of another kind is selected.
std::vector<RouteRow> ShootRows() {
  using namespace dui::notify;
  return {
      Prefix(kSelectChanged, CShootControlUI::kGunOptionPrefix, Gate::kMouse, &SelectGun, kPanel),
      Prefix(kSelectChanged, CShootControlUI::kBulletOptionPrefix, Gate::kMouse, &SelectBullet, kPanel),
      Exact(kSelectChanged, CShootControlUI::kXCheckName, Gate::kMouse, &XDirection, kPanel),
      Exact(kSelectChanged, CShootControlUI::kYCheckName, Gate::kMouse, &YDirection, kPanel),
      Exact(kKillFocus, CShootControlUI::kXEditName, Gate::kMouse, &SaveBullet, kPanel),
      Exact(kKillFocus, CShootControlUI::kYEditName, Gate::kMouse, &SaveBullet, kPanel),
      Exact(kKillFocus, CShootControlUI::kDelayEditName, Gate::kMouse, &SaveBullet, kPanel),
      Exact(kClick, CShootControlUI::kPrevButtonName, Gate::kMouse, &PreviousBullet, kPanel),
      Exact(kClick, CShootControlUI::kNextButtonName, Gate::kMouse, &NextBullet, kPanel),
      Exact(kClick, CShootControlUI::kResetButtonName, Gate::kMouse, &ResetGun, kPanel),
      Exact(kClick, CShootControlUI::kImportButtonName, Gate::kMouse, &ImportGun, kPanel),
      Exact(kClick, CShootControlUI::kExportButtonName, Gate::kMouse, &ExportGun, kPanel),
  };
}

}  // namespace shell::routing
