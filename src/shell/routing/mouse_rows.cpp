// The mouse page's own rows: writing the shooting patterns into the mouse
// ("shootdate_save_btn") and opening the desktop's mouse settings
// ("windowdeviceset_" + n).

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "config_store/shoot_patterns.h"
#include "devices/base/tessaron_usb_device.h"
#include "devices/mouse/mouse_images.h"
#include "devices/mouse/mouse_memory.h"
#include "panels/shoot/shoot_control_ui.h"
#include "platform/dui/notify.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"
#include "shell/routing/desktop_mouse_settings.h"
#include "shell/routing/panel_rows.h"
#include "shell/routing/route_dialogs.h"

namespace shell::routing {

namespace {

constexpr const char* kShootPanel = panels::CShootControlUI::kLayout;
constexpr const char* kMousePage = "XML\\DeviceXml\\mousedevice.xml";
constexpr const char* kShootWriteFailedText = "shoot_write_failed_text";
constexpr const char* kNoMouseSettingsText = "mouse_settings_none_text";

struct Candidate {
  const char* program;
  QStringList arguments;
};

const std::vector<Candidate>& Candidates() {
  static const std::vector<Candidate> list = {
      {"gnome-control-center", {QStringLiteral("mouse")}},
      {"systemsettings", {QStringLiteral("kcm_mouse")}},
      {"systemsettings5", {QStringLiteral("kcm_mouse")}},
      {"xfce4-mouse-settings", {}},
      {"mate-mouse-properties", {}},
      {"cinnamon-settings", {QStringLiteral("mouse")}},
      {"lxqt-config-input", {}},
  };
  return list;
}

// Writes the four shooting patterns of the mouse's folder into the mouse,
// after the values being edited are stored.
void WriteShootPatterns(RouteCall& c) {
  for (dui::CControlUI* at = c.msg ? c.msg->pSender : nullptr; at; at = at->GetParent()) {
    if (auto* panel = dynamic_cast<panels::CShootControlUI*>(at)) {
      panel->SaveCurrentBullet();
      break;
    }
  }
  auto* device = dynamic_cast<devices::CTessaronUSBDevice*>(c.device.device);
  if (!device || !device->IsOpen()) {
    Notice(c.window, kShootWriteFailedText);
    return;
  }
  std::vector<config_store::MacroReadReport> report;
  const auto image = mouse::BuildShootImage(config_store::ReadShootEventLists(device->ProfileFolder(), &report));
  for (size_t gun = 0; gun < report.size(); ++gun) {
    if (report[gun].LeftOut() > 0)
      sys::DebugOutF("shooting pattern %zu: %d events left out", gun, report[gun].LeftOut());
  }
  mouse::MouseMemory memory(device->Transport());
  if (!image || memory.WriteShootImage(*image) != 1) Notice(c.window, kShootWriteFailedText);
}

void OpenDesktopMouseSettings(RouteCall& c) {
  const std::optional<DesktopCommand> command = FindDesktopMouseSettings();
  if (!command || !StartDetached(*command)) Notice(c.window, kNoMouseSettingsText);
}

}  // namespace

std::optional<DesktopCommand> FindDesktopMouseSettings(const QString& searchPath) {
  const QStringList folders = searchPath.isEmpty() ? QStringList() : searchPath.split(u':', Qt::SkipEmptyParts);
  for (const Candidate& c : Candidates()) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(c.program), folders);
    if (!found.isEmpty() && QFileInfo(found).isFile()) return DesktopCommand{found, c.arguments};
  }
  return std::nullopt;
}

bool StartDetached(const DesktopCommand& command) {
  QProcess process;
  process.setProgram(command.program);
  process.setArguments(command.arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  const bool started = process.startDetached();
  if (!started) sys::DebugOutF("%s could not be started", command.program.toUtf8().constData());
  return started;
}

std::vector<RouteRow> MouseRows() {
  using namespace dui::notify;
  return {
      Exact(kClick, "shootdate_save_btn", Gate::kMouse, &WriteShootPatterns, kShootPanel),
      Prefix(kClick, "windowdeviceset_", Gate::kMouse, &OpenDesktopMouseSettings, kMousePage),
  };
}

}  // namespace shell::routing
