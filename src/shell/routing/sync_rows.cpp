// Same mode ("deng_same_mode" on every lighting panel) and the companion's
// colour levels (the "R_/G_/B_light_slider" sliders of the audio page).

#include "panels/light/light_control_ui.h"
#include "platform/dui/notify.h"
#include "platform/dui/slider.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"
#include "shell/routing/panel_rows.h"

namespace shell::routing {
namespace {

constexpr const char* kPanel = panels::CLightControlUI::kLayout;

void SameMode(RouteCall& c) {
  if (!c.window.StartSameMode()) sys::DebugOut("same mode: not started from this device's effect");
}

// "R_light_slider" -> label "R_light_label" shows "R <value>"; the level goes
// to the companion.
void LevelSlider(RouteCall& c) {
  auto* slider = c.msg ? dynamic_cast<dui::CSliderUI*>(c.msg->pSender) : nullptr;
  if (!slider || c.name.isEmpty()) return;
  const QChar letter = c.name.front().toUpper();
  const int channel = letter == u'R' ? 0 : letter == u'G' ? 1 : 2;
  const int value = slider->GetValue();
  const QString label = QString(letter) + QStringLiteral("_light_label");
  for (dui::CControlUI* at = slider->GetParent(); at; at = at->GetParent()) {
    if (auto* box = dynamic_cast<dui::CContainerUI*>(at)) {
      if (dui::CControlUI* l = box->FindSubControl(label)) {
        l->SetText(QStringLiteral("%1 %2").arg(letter).arg(value));
        break;
      }
    }
  }
  c.window.SendCompanionLevel(channel, value);
}

}  // namespace

std::vector<RouteRow> SyncRows() {
  using namespace dui::notify;
  return {
      Exact(kClick, panels::CLightControlUI::kSameModeButton, Gate::kAnyDevice, &SameMode, kPanel),
      Exact(kValueChanged, "R_light_slider", Gate::kNone, &LevelSlider, kPanel),
      Exact(kValueChanged, "G_light_slider", Gate::kNone, &LevelSlider, kPanel),
      Exact(kValueChanged, "B_light_slider", Gate::kNone, &LevelSlider, kPanel),
  };
}

}  // namespace shell::routing
