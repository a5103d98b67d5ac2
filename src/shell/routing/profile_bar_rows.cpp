// The profile bar of a device page: add, copy, delete, rename, reset, import
// and export a profile, choose one, open its menu panel, switch feature tabs.
// Every row needs a selected device and acts on the bar of its page.

#include <json/value.h>

#include "config_store/json_file_util.h"
#include "controls/device_profile_ui.h"
#include "platform/dui/button.h"
#include "platform/dui/notify.h"
#include "platform/sys/debug_output.h"
#include "shell/main_messages.h"
#include "shell/main_wnd.h"
#include "shell/routing/panel_rows.h"
#include "shell/routing/profile_actions.h"
#include "shell/routing/route_dialogs.h"

namespace shell::routing {

namespace {

constexpr const char* kBar = controls::CDeviceProfileUI::kLayout;

// The bar the sender belongs to, else the one on the selected device's page.
controls::CDeviceProfileUI* Bar(RouteCall& c) {
  controls::CDeviceProfileUI* bar = c.msg ? ProfileBarAround(c.msg->pSender) : nullptr;
  if (!bar) bar = ProfileBarIn(c.device.page);
  if (!bar) sys::DebugOutF("%s: the selected device has no profile bar", c.name.toUtf8().constData());
  return bar;
}

void AddProfile(RouteCall& c) {
  controls::CDeviceProfileUI* bar = Bar(c);
  if (bar && Confirm(c.window, "message_text_27")) bar->AddProfile();
}

void DeleteProfile(RouteCall& c) {
  controls::CDeviceProfileUI* bar = Bar(c);
  // The bar selects the profile before the deleted one and raises
  // "itemselect", which loads it (see the drop-down row).
  if (bar && Confirm(c.window, "message_text_29")) bar->DeleteProfile();
}

void CopyProfile(RouteCall& c) {
  controls::CDeviceProfileUI* bar = Bar(c);
  if (bar && Confirm(c.window, "message_text_26")) bar->CopyProfile();
}

void ResetProfile(RouteCall& c) {
  controls::CDeviceProfileUI* bar = Bar(c);
  if (!bar || !Confirm(c.window, "message_text_22")) return;
  if (!bar->ResetProfile()) return;
  ProfileChanged(c.window, *bar);
  c.window.RestoreDefaultAudioStyles();
}

void ExportProfile(RouteCall& c) {
  controls::CDeviceProfileUI* bar = Bar(c);
  if (!bar) return;
  const std::optional<std::filesystem::path> path = ChooseSaveFile(c.window, FileKind::kProfile);
  if (!path) return;
  if (!bar->ExportProfile(*path)) Notice(c.window, "message_text_export_failed");
}

void ImportProfile(RouteCall& c) {
  controls::CDeviceProfileUI* bar = Bar(c);
  if (!bar) return;
  const std::optional<std::filesystem::path> path = ChooseOpenFile(c.window, FileKind::kProfile);
  if (!path) return;
  if (!IsProfileDocument(*path) || !bar->ImportProfile(*path)) Notice(c.window, "message_text_import_invalid");
}

void RenameProfile(RouteCall& c) {
  controls::CDeviceProfileUI* bar = Bar(c);
  if (!bar) return;
  const QString name = bar->GetNameEditText();
  if (name.isEmpty()) return;
  switch (bar->RenameProfile(name)) {
    case config_store::kRenameNameTaken: Notice(c.window, "message_text_5"); break;
    case config_store::kRenameBlankName: Notice(c.window, "message_text_25"); break;
    default: break;
  }
}

void ToggleProfileMenu(RouteCall& c) {
  if (controls::CDeviceProfileUI* bar = Bar(c)) bar->ShowMenu(!bar->IsMenuVisible());
}

// A profile chosen in the drop-down becomes current a moment later, so that
// running through the list with the keys does not load every profile.
void ProfileChosen(RouteCall& c) { c.window.SetTimer(TIMER_PROFILE_SWITCH, kProfileSwitchDelayMs); }

// Feature tabs 1 to 8: the bar's option group already shows the choice;
// the bar records it and the page follows.
void FeatureTab(RouteCall& c) {
  auto* option = c.msg ? dynamic_cast<dui::COptionUI*>(c.msg->pSender) : nullptr;
  if (option && !option->IsSelected()) return;
  controls::CDeviceProfileUI* bar = Bar(c);
  if (!bar) return;
  for (int n = 1; n <= controls::CDeviceProfileUI::kTabCount; ++n) {
    if (c.name.compare(QLatin1String(controls::CDeviceProfileUI::kTabNames[n - 1]), Qt::CaseInsensitive) == 0) {
      bar->SelectTab(n);
      ShowFeaturePage(c.window, *bar, n);
      return;
    }
  }
}

}  // namespace

bool IsProfileDocument(const std::filesystem::path& path) {
  config_store::JsonFileUtil json;
  const Json::Value doc = json.ParseJsonFile(path);
  return doc.isObject() && !doc["profilename"].isNull() && !doc["profileUUID"].isNull();
}

std::vector<RouteRow> ProfileBarRows() {
  constexpr Gate kDev = Gate::kAnyDevice;
  std::vector<RouteRow> rows = {
      Exact("click", "device_add_btn", kDev, AddProfile, kBar),
      Exact("click", "device_sub_btn", kDev, DeleteProfile, kBar),
      Exact("click", "device_export_btn", kDev, ExportProfile, kBar),
      Exact("click", "device_import_btn", kDev, ImportProfile, kBar),
      Exact("click", "device_copy_btn", kDev, CopyProfile, kBar),
      Exact("click", "device_reset_btn", kDev, ResetProfile, kBar),
      Exact("click", "device_profile_edit_save_btn", kDev, RenameProfile, kBar),
      ExactCase("click", "profile_fun_spread_btn", kDev, ToggleProfileMenu, kBar),
      Exact("itemselect", controls::CDeviceProfileUI::kComboName, kDev, ProfileChosen, kBar),
  };
  for (const char* tab : controls::CDeviceProfileUI::kTabNames) {
    rows.push_back(Exact("selectchanged", tab, kDev, FeatureTab, kBar));
  }
  return rows;
}

}  // namespace shell::routing
