// The mouse page's own rows: the DPI stages (sliders, edits, the stage in
// use, stages on and off, stage colours), the polling rate, the pointer,
// wheel and double-click settings, which key panel the page shows, writing
// the shooting patterns into the mouse ("shootdate_save_btn") and opening the
// desktop's mouse settings ("windowdeviceset_" + n). Each acts on the selected
// mouse's device object.

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "config_store/shoot_patterns.h"
#include "devices/base/tessaron_usb_device.h"
#include "devices/mouse/mouse_images.h"
#include "devices/mouse/mouse_memory.h"
#include "devices/mouse/tessaron_mouse_device.h"
#include "platform/dui/button.h"
#include "platform/dui/slider.h"
#include "panels/shoot/shoot_control_ui.h"
#include "platform/dui/notify.h"
#include "platform/sys/debug_output.h"
#include "platform/dui/resource_manager.h"
#include "shell/main_wnd.h"
#include "shell/msg_wnd.h"
#include "shell/routing/desktop_mouse_settings.h"
#include "shell/routing/panel_rows.h"
#include "shell/routing/route_dialogs.h"

namespace shell::routing {

namespace {

constexpr const char* kShootPanel = panels::CShootControlUI::kLayout;
constexpr const char* kMousePage = "XML\\DeviceXml\\mousedevice.xml";
constexpr const char* kShootWriteFailedText = "shoot_write_failed_text";
constexpr const char* kShootTooLongText = "shoot_too_long_text";
constexpr const char* kNoMouseSettingsText = "mouse_settings_none_text";

// A desktop settings program and the arguments that open its mouse page.
struct Candidate {
  const char* program;
  QStringList arguments;
};

// The order is the search order: the first program that is found wins.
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

// A message whose text holds one "%d".
void NoticeCount(CMainWnd& window, const char* textId, int count) {
  QString text = dui::CResourceManager::GetInstance()->GetText(QString::fromLatin1(textId));
  // Every "%d" in the text is replaced by count.
  text.replace(QStringLiteral("%d"), QString::number(count));
  ShowMessageBox(window.GetHWND(), QString(), text, window.GetPaintManager()->GetDPI(), false, kButtonsOk);
}

// Writes the four shooting patterns of the mouse's folder into the mouse,
// after the values being edited are stored.
void WriteShootPatterns(RouteCall& c) {
  // The values of the shoot panel around the sender are stored first, so the patterns read from
  // the folder below include them.
  for (dui::CControlUI* at = c.msg ? c.msg->pSender : nullptr; at; at = at->GetParent()) {
    if (auto* panel = dynamic_cast<panels::CShootControlUI*>(at)) {
      panel->SaveCurrentBullet();
      break;
    }
  }
  // A device that is not a USB device, or is not open, gets the write-failed notice before
  // anything is read.
  auto* device = dynamic_cast<devices::CTessaronUSBDevice*>(c.device.device);
  if (!device || !device->IsOpen()) {
    Notice(c.window, kShootWriteFailedText);
    return;
  }
  std::vector<config_store::MacroReadReport> report;
  // The read fills one report per pattern. Events left out are only logged, not shown to the user.
  const auto image = mouse::BuildShootImage(config_store::ReadShootEventLists(device->ProfileFolder(), &report));
  for (size_t gun = 0; gun < report.size(); ++gun) {
    if (report[gun].LeftOut() > 0)
      sys::DebugOutF("shooting pattern %zu: %d events left out", gun, report[gun].LeftOut());
  }
  if (image) {
    // The size check comes before any write. over is the number of events too many, and it is put
    // into the message.
    if (const int over = mouse::ShootOverflowEvents(image->size()); over > 0) {
      // Nothing is sent: the mouse's memory cannot hold it.
      NoticeCount(c.window, kShootTooLongText, over);
      return;
    }
  }
  // The image is written straight through the device's transport.
  mouse::MouseMemory memory(device->Transport());
  // A missing image, or any write result other than 1, counts as a failure.
  if (!image || memory.WriteShootImage(*image) != 1) Notice(c.window, kShootWriteFailedText);
}

devices::CTessaronMouseDevice* Mouse(RouteCall& c) {
  auto* mouse = dynamic_cast<devices::CTessaronMouseDevice*>(c.device.device);
  if (!mouse) sys::DebugOutF("%s: the selected mouse has no mouse page", c.name.toUtf8().constData());
  return mouse;
}

int SliderValue(RouteCall& c) {
  // Returns -1 when the sender is not a slider. The stage rows skip that value; the other settings
  // pass it on unchanged.
  auto* slider = dynamic_cast<dui::CSliderUI*>(c.msg ? c.msg->pSender : nullptr);
  return slider ? slider->GetValue() : -1;
}

bool Checked(RouteCall& c) {
  auto* option = dynamic_cast<dui::COptionUI*>(c.msg ? c.msg->pSender : nullptr);
  // False when the sender is not an option control.
  return option && option->IsSelected();
}

void StageSliderMoving(RouteCall& c) {
  const int v = SliderValue(c);
  // The stage comes from c.index, and a slider value of -1 changes nothing.
  if (auto* m = Mouse(c); m && v >= 0) m->SetStageDpiLive(c.index, v);
}

void StageSliderSet(RouteCall& c) {
  const int v = SliderValue(c);
  if (auto* m = Mouse(c); m && v >= 0) m->SetStageDpi(c.index, v);
}

void StageEditLeft(RouteCall& c) {
  if (auto* m = Mouse(c)) m->SetStageDpiFromEdit(c.index);
}

void StageEnabled(RouteCall& c) {
  if (auto* m = Mouse(c)) m->SetStageEnabled(c.index, Checked(c));
}

void StageSelected(RouteCall& c) {
  if (!Checked(c)) return;  // the stage that was in use reports too
  if (auto* m = Mouse(c)) m->SelectStage(c.index);
}

void StageColour(RouteCall& c) {
  if (auto* m = Mouse(c)) m->OpenStageColourPicker(c.index);
}

void PollingRate(RouteCall& c) {
  // Only the option that was switched on acts; the one switched off also reports and is ignored.
  if (!Checked(c)) return;
  if (auto* m = Mouse(c)) m->SetPollingRate(c.index);
}

void SettingOption(RouteCall& c) {
  if (!Checked(c)) return;
  if (auto* m = Mouse(c)) m->ShowSettingOption(c.index);
}

void PointerPrecision(RouteCall& c) {
  if (auto* m = Mouse(c)) m->SetPointerPrecision(Checked(c));
}

void ScrollByPage(RouteCall& c) {
  if (auto* m = Mouse(c)) m->SetScrollByPage(Checked(c));
}

void PointerSpeed(RouteCall& c) {
  if (auto* m = Mouse(c)) m->SetPointerSpeed(SliderValue(c));
}

void WheelLines(RouteCall& c) {
  if (auto* m = Mouse(c)) m->SetWheelLines(SliderValue(c));
}

void DoubleClick(RouteCall& c) {
  if (auto* m = Mouse(c)) m->SetDoubleClickTime(SliderValue(c));
}

void OpenDesktopMouseSettings(RouteCall& c) {
  const std::optional<DesktopCommand> command = FindDesktopMouseSettings();
  if (!command || !StartDetached(*command)) Notice(c.window, kNoMouseSettingsText);
}

}  // namespace

std::optional<DesktopCommand> FindDesktopMouseSettings(const QString& searchPath) {
  // An empty searchPath gives an empty folder list, which makes findExecutable search the system
  // PATH. Otherwise the folders are split on colons and empty ones dropped, so
  // "/usr/bin::/opt/bin" gives two folders.
  const QStringList folders = searchPath.isEmpty() ? QStringList() : searchPath.split(u':', Qt::SkipEmptyParts);
  for (const Candidate& c : Candidates()) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(c.program), folders);
    // The path that was found must also be a regular file.
    if (!found.isEmpty() && QFileInfo(found).isFile()) return DesktopCommand{found, c.arguments};
  }
  return std::nullopt;
}

bool StartDetached(const DesktopCommand& command) {
  QProcess process;
  process.setProgram(command.program);
  process.setArguments(command.arguments);
  // All three standard streams go to the null device, so the program's output is discarded.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  // startDetached leaves the program running after process goes out of scope.
  const bool started = process.startDetached();
  if (!started) sys::DebugOutF("%s could not be started", command.program.toUtf8().constData());
  return started;
}

std::vector<RouteRow> MouseRows() {
  using namespace dui::notify;
  // DPI_slider_ has two rows: values sent while the slider moves go to SetStageDpiLive, and the
  // settled value goes to SetStageDpi.
  return {
      Exact(kClick, "shootdate_save_btn", Gate::kMouse, &WriteShootPatterns, kShootPanel),
      Prefix(kClick, "windowdeviceset_", Gate::kMouse, &OpenDesktopMouseSettings, kMousePage),
      Prefix(kClick, "DPI_color_option_", Gate::kMouse, &StageColour, kMousePage),
      Prefix(kSelectChanged, "DPI_enable_check_", Gate::kMouse, &StageEnabled, kMousePage),
      Prefix(kSelectChanged, "DPI_select_check_", Gate::kMouse, &StageSelected, kMousePage),
      Prefix(kSelectChanged, "polling_rate_option_", Gate::kMouse, &PollingRate, kMousePage),
      Prefix(kSelectChanged, "mouse_device_seting_option_", Gate::kMouse, &SettingOption, kMousePage),
      Exact(kSelectChanged, "pointer_precision_check", Gate::kMouse, &PointerPrecision, kMousePage),
      Exact(kSelectChanged, "scrolls_page_check", Gate::kMouse, &ScrollByPage, kMousePage),
      Prefix(kValueChanged, "DPI_slider_", Gate::kMouse, &StageSliderSet, kMousePage),
      Exact(kValueChanged, "pointer_speed_slider", Gate::kMouse, &PointerSpeed, kMousePage),
      Exact(kValueChanged, "scroll_speed_slider", Gate::kMouse, &WheelLines, kMousePage),
      Exact(kValueChanged, "double_click_slider", Gate::kMouse, &DoubleClick, kMousePage),
      Prefix(kMoveValueChanged, "DPI_slider_", Gate::kMouse, &StageSliderMoving, kMousePage),
      Prefix(kKillFocus, "DPI_edit_", Gate::kMouse, &StageEditLeft, kMousePage),
  };
}

}  // namespace shell::routing
