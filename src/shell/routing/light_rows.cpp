// The lighting panel of every device page. Each row reads the one value the
// user changed from the panel and hands it to the selected device, which
// stores, saves, applies and writes it; the panel itself only shows.
//
// Lighting rows ("L"): the device's lighting record is taken, one field
// replaced, then SetLightInfo, SaveProfile, the profile-apply step
// (ReloadFromProfile) and the lighting write WriteSettingsBlock(0, 0, 1,
// screen width, screen height). Audio rows ("A"): the audio-light record is
// read from the panel, one field replaced, then SetAudioLightSetting (which
// shows it in the panel again), SaveProfile and the profile-apply step.

#include <array>
#include <functional>
#include <optional>

#include "config_store/light_record_words.h"
#include "devices/base/tessaron_usb_device.h"
#include "panels/light/light_control_ui.h"
#include "platform/dui/button.h"
#include "platform/dui/notify.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"
#include "shell/routing/panel_rows.h"

namespace shell::routing {

namespace {

using config_store::AudioLightSetting;
using config_store::LightSetting;
using panels::CLightControlUI;

constexpr const char* kPanel = CLightControlUI::kLayout;

// The panel the sender belongs to, else the one on the selected device's page.
CLightControlUI* Panel(RouteCall& c) {
  for (dui::CControlUI* at = c.msg ? c.msg->pSender : nullptr; at; at = at->GetParent()) {
    if (auto* panel = dynamic_cast<CLightControlUI*>(at)) return panel;
  }
  auto* panel = c.device.page
                    ? dynamic_cast<CLightControlUI*>(FindNear(c.device.page, QString::fromLatin1(CLightControlUI::kItemName)))
                    : nullptr;
  if (!panel) sys::DebugOutF("%s: the selected device has no lighting panel", c.name.toUtf8().constData());
  return panel;
}

devices::CTessaronUSBDevice* Device(RouteCall& c) {
  auto* device = dynamic_cast<devices::CTessaronUSBDevice*>(c.device.device);
  if (!device) sys::DebugOutF("%s: the selected device takes no lighting", c.name.toUtf8().constData());
  return device;
}

// L: replace one field of the device's lighting record and apply it.
bool ApplyLight(RouteCall& c, const std::function<void(LightSetting&)>& patch) {
  devices::CTessaronUSBDevice* device = Device(c);
  if (!device) return false;
  device->SetSyncLighting(false);  // a lighting edit takes the device out of same mode
  LightSetting light = config_store::LightSettingFromWords(device->GetLightInfoWords());
  patch(light);
  const std::array<uint32_t, 4> w = config_store::LightSettingToWords(light);
  device->SetLightInfo(w[0], w[1], w[2], w[3]);
  device->SaveProfile();
  device->ReloadFromProfile();
  const QSize screen = c.window.ScreenSize();
  device->WriteSettingsBlock(0, 0, 1, screen.width(), screen.height());
  return true;
}

// A: read the audio-light record from the panel (with or without the
// swatch's colour), replace one field and apply it.
void ApplyAudio(RouteCall& c, bool takeColour, const std::function<void(AudioLightSetting&)>& patch = {}) {
  CLightControlUI* panel = Panel(c);
  devices::CTessaronUSBDevice* device = Device(c);
  if (!panel || !device) return;
  AudioLightSetting audio;
  if (!panel->GetAudioLightInfo(takeColour, audio).ok()) return;  // the layout lacks a control; logged
  if (patch) patch(audio);
  const std::array<uint32_t, 3> w = config_store::AudioLightToWords(audio);
  device->SetAudioLightSetting(w[0], w[1], w[2]);
  panel->SetAudioLightInfo(audio);
  device->SaveProfile();
  device->ReloadFromProfile();
}

void SetColour(LightSetting& s, dui::ARGB colour) {
  s.red = panels::RedOf(colour);
  s.green = panels::GreenOf(colour);
  s.blue = panels::BlueOf(colour);
  s.multiColor = 0;
}

// The edited audio colour takes a new value; a new foreground colour ends
// the multicolour foreground.
void SetAudioColour(AudioLightSetting& a, dui::ARGB colour) {
  if (a.colorTypeFlags) {
    a.fgRed = panels::RedOf(colour), a.fgGreen = panels::GreenOf(colour), a.fgBlue = panels::BlueOf(colour);
    a.sevenColorFlags = 0;
  } else {
    a.bkRed = panels::RedOf(colour), a.bkGreen = panels::GreenOf(colour), a.bkBlue = panels::BlueOf(colour);
  }
}

// --- lighting rows ----------------------------------------------------------------

void Mode(RouteCall& c) {
  CLightControlUI* panel = Panel(c);
  if (!panel) return;
  const int mode = panel->GetMode();
  if (mode < 0) return;
  panel->SelectMode(mode);
  ApplyLight(c, [mode](LightSetting& s) { s.selectItem = static_cast<uint8_t>(mode); });
}

void Brightness(RouteCall& c) {
  if (CLightControlUI* panel = Panel(c)) {
    const int v = panel->GetBrightness();
    ApplyLight(c, [v](LightSetting& s) { s.light = static_cast<uint8_t>(v); });
  }
}

void Speed(RouteCall& c) {
  if (CLightControlUI* panel = Panel(c)) {
    const int v = panel->GetSpeed();
    ApplyLight(c, [v](LightSetting& s) { s.speed = static_cast<uint8_t>(v); });
  }
}

void Direction(RouteCall& c, bool left) {
  CLightControlUI* panel = Panel(c);
  auto* option = c.msg ? dynamic_cast<dui::COptionUI*>(c.msg->pSender) : nullptr;
  if (!panel || (option && !option->IsSelected())) return;  // only the option that became selected
  panel->SetDirection(left);
  ApplyLight(c, [left](LightSetting& s) { s.fx = left ? 1 : 0; });
}
void DirectionLeft(RouteCall& c) { Direction(c, true); }
void DirectionRight(RouteCall& c) { Direction(c, false); }

void MultiColour(RouteCall& c) {
  if (CLightControlUI* panel = Panel(c)) {
    const bool on = panel->GetMultiColour();
    ApplyLight(c, [on](LightSetting& s) { s.multiColor = on ? 1 : 0; });
  }
}

// A colour chosen on the palette or as a preset.
void ChosenColour(RouteCall& c, dui::ARGB colour) {
  CLightControlUI* panel = Panel(c);
  if (!panel) return;
  if (ApplyLight(c, [colour](LightSetting& s) { SetColour(s, colour); })) panel->ShowChosenColour(colour);
}

void PaletteColour(RouteCall& c) {
  if (CLightControlUI* panel = Panel(c)) ChosenColour(c, panel->GetPaletteColour());
}

void PresetColour(RouteCall& c) {
  CLightControlUI* panel = Panel(c);
  if (!panel) return;
  const dui::ARGB colour = panel->GetOptionColour(c.index);
  if (colour == 0) return;  // no such preset
  ChosenColour(c, colour);
}

void ColourEdit(RouteCall& c) {
  CLightControlUI* panel = Panel(c);
  if (!panel) return;
  const char channel = c.name.isEmpty() ? '\0' : c.name.back().toUpper().toLatin1();
  const uint8_t value = panel->TakeColourEdit(channel);
  LightSetting applied;
  if (!ApplyLight(c, [&](LightSetting& s) {
        if (channel == 'R') s.red = value;
        else if (channel == 'G') s.green = value;
        else s.blue = value;
        s.multiColor = 0;
        applied = s;
      })) {
    return;
  }
  panel->SetMultiColour(false);
  panel->SetPaletteColour(panels::OpaqueColour(applied.red, applied.green, applied.blue));
}

// The swatch opens the colour picker; a colour chosen there counts as one
// chosen on the palette.
void PickedColour(RouteCall& c) {
  CLightControlUI* panel = Panel(c);
  if (!panel) return;
  const std::optional<dui::ARGB> colour = c.window.PickColour(panel->GetPaletteColour());
  if (colour) ChosenColour(c, *colour | 0xFF000000u);
}

void ZzccMode(RouteCall& c) {
  CLightControlUI* panel = Panel(c);
  if (!panel || panel->GetZzccMode() < 0) return;
  const int v = panel->GetZzccMode();
  ApplyLight(c, [v](LightSetting& s) { s.zzccLedMode = static_cast<uint8_t>(v); });
}

void CustomGroup(RouteCall& c) {
  CLightControlUI* panel = Panel(c);
  if (!panel || panel->GetCustomMode() < 0) return;
  const int v = panel->GetCustomMode();
  ApplyLight(c, [v](LightSetting& s) { s.customGroup = static_cast<uint8_t>(v); });
}

// --- audio rows ---------------------------------------------------------------------

void AudioTakeColour(RouteCall& c) { ApplyAudio(c, true); }
void AudioColourKind(RouteCall& c) { ApplyAudio(c, false); }

void AudioPalette(RouteCall& c) {
  CLightControlUI* panel = Panel(c);
  if (!panel) return;
  const dui::ARGB colour = panel->GetAudioPaletteColour();
  ApplyAudio(c, true, [colour](AudioLightSetting& a) { SetAudioColour(a, colour); });
}

void AudioPreset(RouteCall& c) {
  CLightControlUI* panel = Panel(c);
  if (!panel) return;
  const dui::ARGB colour = panel->GetAudioOptionColour(c.index);
  if (colour == 0) return;
  ApplyAudio(c, true, [colour](AudioLightSetting& a) { SetAudioColour(a, colour); });
}

void AudioEdit(RouteCall& c) {
  CLightControlUI* panel = Panel(c);
  if (!panel) return;
  const QChar last = c.name.isEmpty() ? QChar() : c.name.back().toUpper();
  const int channel = last == u'R' ? 0 : last == u'G' ? 1 : 2;
  const uint8_t value = panel->TakeAudioColourEdit(channel);
  ApplyAudio(c, false, [channel, value](AudioLightSetting& a) {
    uint8_t* fg[] = {&a.fgRed, &a.fgGreen, &a.fgBlue};
    uint8_t* bk[] = {&a.bkRed, &a.bkGreen, &a.bkBlue};
    if (a.colorTypeFlags) {
      *fg[channel] = value;
      a.sevenColorFlags = 0;
    } else {
      *bk[channel] = value;
    }
  });
}

void AudioPickedColour(RouteCall& c) {
  CLightControlUI* panel = Panel(c);
  if (!panel) return;
  const std::optional<dui::ARGB> colour = c.window.PickColour(panel->GetAudioPaletteColour());
  if (!colour) return;
  ApplyAudio(c, true, [colour](AudioLightSetting& a) { SetAudioColour(a, *colour | 0xFF000000u); });
}

// The audio-recorder companion's styles (not a device setting).
void StyleWindow(RouteCall& c) { c.window.OpenStyleWindow(); }

void AudioBackOff(RouteCall& c) {
  ApplyAudio(c, false, [](AudioLightSetting& a) { a.bkRed = a.bkGreen = a.bkBlue = 0; });
}

}  // namespace

std::vector<RouteRow> LightRows() {
  using namespace dui::notify;
  using P = CLightControlUI;
  return {
      Exact(kItemSelect, P::kModeCombo, Gate::kAnyDevice, &Mode, kPanel),
      Exact(kValueChanged, P::kBrightnessSlider, Gate::kAnyDevice, &Brightness, kPanel),
      Exact(kValueChanged, P::kSpeedSlider, Gate::kAnyDevice, &Speed, kPanel),
      Exact(kSelectChanged, P::kLeftOption, Gate::kAnyDevice, &DirectionLeft, kPanel),
      Exact(kSelectChanged, P::kRightOption, Gate::kAnyDevice, &DirectionRight, kPanel),
      Exact(kSelectChanged, P::kMultiColourCheck, Gate::kAnyDevice, &MultiColour, kPanel),
      Exact(kColorChanged, P::kPalette, Gate::kAnyDevice, &PaletteColour, kPanel),
      Exact(kKillFocus, P::kRedEdit, Gate::kAnyDevice, &ColourEdit, kPanel),
      Exact(kKillFocus, P::kGreenEdit, Gate::kAnyDevice, &ColourEdit, kPanel),
      Exact(kKillFocus, P::kBlueEdit, Gate::kAnyDevice, &ColourEdit, kPanel),
      Prefix(kClick, P::kColourOptionPrefix, Gate::kAnyDevice, &PresetColour, kPanel),
      Exact(kItemSelect, P::kZzccCombo, Gate::kKeyboard, &ZzccMode, kPanel),
      Exact(kItemSelect, P::kCustomCombo, Gate::kKeyboard, &CustomGroup, kPanel),
      Exact(kItemSelect, P::kAudioModeCombo, Gate::kAnyDevice, &AudioTakeColour, kPanel),
      Exact(kSelectChanged, P::kAudioMultiColourCheck, Gate::kAnyDevice, &AudioTakeColour, kPanel),
      Exact(kSelectChanged, P::kAudioBackOption, Gate::kAnyDevice, &AudioColourKind, kPanel),
      Exact(kSelectChanged, P::kAudioForeOption, Gate::kAnyDevice, &AudioColourKind, kPanel),
      Exact(kColorChanged, P::kAudioPalette, Gate::kAnyDevice, &AudioPalette, kPanel),
      Exact(kKillFocus, P::kAudioRedEdit, Gate::kAnyDevice, &AudioEdit, kPanel),
      Exact(kKillFocus, P::kAudioGreenEdit, Gate::kAnyDevice, &AudioEdit, kPanel),
      Exact(kKillFocus, P::kAudioBlueEdit, Gate::kAnyDevice, &AudioEdit, kPanel),
      Prefix(kClick, P::kAudioColourOptionPrefix, Gate::kAnyDevice, &AudioPreset, kPanel),
      Exact(kClick, P::kAudioBackOffButton, Gate::kAnyDevice, &AudioBackOff, kPanel),
      Exact(kClick, "deng_colordp_btn", Gate::kAnyDevice, &PickedColour, kPanel),
      Exact(kClick, "deng_audiocolordp_btn", Gate::kAnyDevice, &AudioPickedColour, kPanel),
      Exact(kClick, "music_setting_btn", Gate::kNone, &StyleWindow, kPanel),
  };
}

}  // namespace shell::routing
