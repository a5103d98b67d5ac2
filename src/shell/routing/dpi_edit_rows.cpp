// DPI edits paired with a slider ("vorne_DPI_edit_" + n and
// "vorne_DPI_slider_" + n): moving the slider shows its value in the edit;
// leaving the edit holds its number to the sensor's range, writes it back
// and moves the slider there. The pair is found on the sender's own page.

#include "platform/dui/control.h"
#include "platform/dui/slider.h"
#include "platform/sys/debug_output.h"
#include "shell/routing/edit_rules.h"
#include "shell/routing/panel_rows.h"

namespace shell::routing {

namespace {

constexpr const char* kMousePage = "XML\\DeviceXml\\mousedevice.xml";
constexpr const char* kEditPrefix = "vorne_DPI_edit_";
constexpr const char* kSliderPrefix = "vorne_DPI_slider_";

dui::CControlUI* Partner(RouteCall& c, const char* prefix) {
  const QString name = QString::fromLatin1(prefix) + QString::number(c.index);
  dui::CControlUI* partner = FindNear(c.msg ? c.msg->pSender : nullptr, name);
  if (!partner) sys::DebugOutF("%s: no \"%s\" beside it", c.name.toUtf8().constData(), name.toUtf8().constData());
  return partner;
}

void SliderMoving(RouteCall& c) {
  auto* slider = dynamic_cast<dui::CSliderUI*>(c.msg->pSender);
  dui::CControlUI* edit = Partner(c, kEditPrefix);
  if (slider && edit) edit->SetText(QString::number(slider->GetValue()));
}

void EditLeft(RouteCall& c) {
  const int dpi = ClampVorneDpi(c.msg->pSender->GetText());
  c.msg->pSender->SetText(QString::number(dpi));
  if (auto* slider = dynamic_cast<dui::CSliderUI*>(Partner(c, kSliderPrefix))) slider->SetValue(dpi);
}

}  // namespace

std::vector<RouteRow> DpiEditRows() {
  return {
      Prefix("movevaluechanged", kSliderPrefix, Gate::kNone, SliderMoving, kMousePage),
      Prefix("killfocus", kEditPrefix, Gate::kNone, EditLeft, kMousePage),
  };
}

}  // namespace shell::routing
