// The keyboard page's own rows: the polling rate, the three key-lock flags,
// the key repeat settings, and the per-key colours of the custom lighting
// mode (the paint or switch-off choice and a finished selection on the
// picture). Each acts on the selected keyboard's device object.
//
// The keyboard and mouse pages share "polling_rate_option_": the row here
// comes first and passes a mouse's choice on to the mouse as its own row
// would.

#include "devices/keyboard/tessaron_keyboard_device.h"
#include "devices/mouse/tessaron_mouse_device.h"
#include "platform/dui/button.h"
#include "platform/dui/notify.h"
#include "platform/dui/slider.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"
#include "shell/routing/panel_rows.h"

namespace shell::routing {

namespace {

constexpr const char* kKeyboardPage = devices::CTessaronKeyboardDevice::kLayout;

devices::CTessaronKeyboardDevice* Keyboard(RouteCall& c) {
  auto* keyboard = dynamic_cast<devices::CTessaronKeyboardDevice*>(c.device.device);
  if (!keyboard) sys::DebugOutF("%s: the selected keyboard has no keyboard page", c.name.toUtf8().constData());
  return keyboard;
}

bool Checked(RouteCall& c) {
  auto* option = dynamic_cast<dui::COptionUI*>(c.msg ? c.msg->pSender : nullptr);
  return option && option->IsSelected();
}

void PollingRate(RouteCall& c) {
  // Only the option that became selected speaks.
  if (!Checked(c)) return;
  if (c.device.kind == DeviceKind::kKeyboard) {
    if (auto* k = Keyboard(c)) k->SetPollingRate(c.index);
  } else if (c.device.kind == DeviceKind::kMouse) {
    if (auto* m = dynamic_cast<devices::CTessaronMouseDevice*>(c.device.device)) m->SetPollingRate(c.index);
  } else {
    sys::DebugOutF("%s: the selected device has no polling rate", c.name.toUtf8().constData());
  }
}

void WinLock(RouteCall& c) {
  if (auto* k = Keyboard(c)) k->SetWinLock(Checked(c));
}

void WFlag(RouteCall& c) {
  if (auto* k = Keyboard(c)) k->SetWFlag(Checked(c));
}

void Key6Flag(RouteCall& c) {
  if (auto* k = Keyboard(c)) k->SetKey6Flag(Checked(c));
}

void RepeatRate(RouteCall& c) {
  auto* slider = dynamic_cast<dui::CSliderUI*>(c.msg ? c.msg->pSender : nullptr);
  if (auto* k = Keyboard(c); k && slider) k->SetRepeatRate(slider->GetValue());
}

void RepeatDelay(RouteCall& c) {
  if (!Checked(c)) return;
  if (auto* k = Keyboard(c)) k->SetRepeatDelay(c.index);
}

void ResetRepeat(RouteCall& c) {
  if (auto* k = Keyboard(c)) k->ResetRepeatField();
}

void PaintBright(RouteCall& c) {
  if (auto* k = Keyboard(c)) k->SetCustomEditMode(1);
}

void PaintOff(RouteCall& c) {
  if (auto* k = Keyboard(c)) k->SetCustomEditMode(0);
}

// The paint choice is an option pair: selecting one (by click or by key)
// counts like its click.
void PaintChosen(RouteCall& c) {
  if (!Checked(c)) return;
  if (c.name.compare(QLatin1String("custom_off_color_btn"), Qt::CaseInsensitive) == 0) PaintOff(c);
  else PaintBright(c);
}

void SelectionEnd(RouteCall& c) {
  if (auto* k = Keyboard(c)) k->ApplyKeySelection();
}

}  // namespace

std::vector<RouteRow> KeyboardRows() {
  using namespace dui::notify;
  return {
      Prefix(kSelectChanged, "polling_rate_option_", Gate::kAnyDevice, &PollingRate, kKeyboardPage),
      Exact(kSelectChanged, "winlockflag_option", Gate::kKeyboard, &WinLock, kKeyboardPage),
      Exact(kSelectChanged, "wflag_option", Gate::kKeyboard, &WFlag, kKeyboardPage),
      Exact(kSelectChanged, "6flag_option", Gate::kKeyboard, &Key6Flag, kKeyboardPage),
      Exact(kValueChanged, "repeat_rate_slider", Gate::kKeyboard, &RepeatRate, kKeyboardPage),
      Prefix(kSelectChanged, "repeat_delay_check_", Gate::kKeyboard, &RepeatDelay, kKeyboardPage),
      Exact(kClick, "reset_repeat_btn", Gate::kKeyboard, &ResetRepeat, kKeyboardPage),
      Exact(kClick, "custom_bright_color_btn", Gate::kKeyboard, &PaintBright, kKeyboardPage),
      Exact(kClick, "custom_off_color_btn", Gate::kKeyboard, &PaintOff, kKeyboardPage),
      Exact(kSelectChanged, "custom_bright_color_btn", Gate::kKeyboard, &PaintChosen, kKeyboardPage),
      Exact(kSelectChanged, "custom_off_color_btn", Gate::kKeyboard, &PaintChosen, kKeyboardPage),
      Exact("click_select_end", devices::kKeyboardSelectPanel, Gate::kKeyboard, &SelectionEnd, kKeyboardPage),
  };
}

}  // namespace shell::routing
