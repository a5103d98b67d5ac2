/*
 * Moves lighting records between this panel's controls and the device: the plain lighting record
 * (mode, brightness, speed, direction, colour) and the audio-light record. Controls are found by
 * name through a cache in `found_`. `ShowLightSetting` pushes a record onto the controls, and
 * `UpdateLayout` then enables, shows and relabels the control groups that `ResolveLightLayout`
 * picks for the panel kind and mode. `SetAudioLightInfo` keeps a copy in `audio_` and shows it.
 * `GetAudioLightInfo` folds the controls back into that copy, so fields the controls do not cover
 * keep the values last set. A missing control is reported through `ReportLayoutDefect` and
 * returned as a status text.
 */
#include "panels/light/light_control_ui.h"

#include <algorithm>

#include "platform/dui/button.h"
#include "platform/dui/color_palette.h"
#include "platform/dui/combo.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/list.h"
#include "platform/dui/slider.h"
#include "platform/sys/debug_output.h"

namespace panels {
namespace {

// Returned when the palette control is missing: opaque black, unlike the option-colour getters,
// which give 0.
constexpr dui::ARGB kNoPaletteColour = 0xFF000000u;

// Name of a numbered control, e.g. prefix "opt_" and 3 give "opt_3".
QString Indexed(const char* prefix, int n) { return QString::fromLatin1(prefix) + QString::number(n); }

// Colour of a swatch button or palette without its alpha, as the panel
// keeps colours: always opaque.
dui::ARGB Opaque(dui::ARGB c) { return c | 0xFF000000u; }

// Prefixes the class name so the debug report shows which panel's layout lacks the control.
void ReportLayoutDefect(const char* text) { sys::DebugInternalBug(std::string("CLightControlUI:") + text); }

}  // namespace

// Reads a colour channel from typed text. It trims the text, takes an optional sign, then leading
// decimal digits, and clamps the result to 255. For example, "  300x" gives 255, "12a" gives 12,
// "-7" gives 0, and "", "+" or "abc" give 0.
uint8_t ColourChannelFromText(const QString& text) {
  const QString t = text.trimmed();
  int i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  int value = 0;
  bool digits = false;
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
    digits = true;
    // Capping at 1000 stops a long run of digits from overflowing the int; any cap above 255 gives
    // the same final value.
    value = std::min(value * 10 + (t[i].unicode() - u'0'), 1000);  // anything past 255 is 255
  }
  // A minus sign or text with no digits yields 0 even when digits follow the sign.
  if (!digits || negative) return 0;
  return static_cast<uint8_t>(std::min(value, 255));
}

CLightControlUI::CLightControlUI() = default;

QString CLightControlUI::GetClass() const { return QString::fromLatin1(kClassName); }

// Builds the contents from `kLayout` only when the panel has no children, so children supplied by
// the page are kept. A failed build is only logged: later lookups return null, setters do nothing
// and getters return their fallbacks.
void CLightControlUI::DoInit() {
  CHorizontalLayoutUI::DoInit();
  if (GetCount() == 0) {
    dui::CDialogBuilder builder;
    if (!builder.Create(QString::fromLatin1(kLayout), nullptr, GetManager(), this)) {
      sys::DebugOutF("CLightControlUI: layout %s could not be built", kLayout);
    }
  }
  // Option groups reach across the whole window; every device page has a
  // panel, so give this one's direction and audio-colour options their own.
  const QString tag = QString::number(reinterpret_cast<quintptr>(this), 16);
  // The tag is this object's address in hex, so each panel instance gets distinct group names.
  for (const char* name : {kLeftOption, kRightOption}) {
    if (auto* o = ChildAs<dui::COptionUI>(name)) o->SetGroup("light_fx_" + tag);
  }
  for (const char* name : {kAudioBackOption, kAudioForeOption}) {
    if (auto* o = ChildAs<dui::COptionUI>(name)) o->SetGroup("light_audio_colour_" + tag);
  }
}

// Cached lookup. An entry whose control has been destroyed falls through to a fresh search. A miss
// is not cached, so a control added later is still found.
dui::CControlUI* CLightControlUI::Child(const char* name) const {
  const QString key = QString::fromLatin1(name);
  auto it = found_.constFind(key);
  if (it != found_.constEnd() && !it->isNull()) return it->data();
  dui::CControlUI* c = FindSubControl(key);
  if (c) found_.insert(key, c);
  return c;
}

// --- the lighting record -------------------------------------------------------

void CLightControlUI::FillModeList(const std::vector<std::wstring>& names, const std::vector<bool>& visible,
                                   int brightnessMax, int speedMax) {
  // Rebuilds the mode rows; each row's text and user data are the given name. When `visible` is
  // shorter than `names`, the extra rows are shown: with 5 names and 3 flags, rows 3 and 4 are
  // visible.
  if (auto* combo = ChildAs<dui::CComboUI>(kModeCombo)) {
    combo->RemoveAll();
    for (size_t i = 0; i < names.size(); ++i) {
      auto* item = new dui::CListLabelElementUI();
      const QString name = QString::fromStdWString(names[i]);
      item->SetFixedHeight(kModeItemHeight);
      item->SetResourceText(true);
      item->SetText(name);
      item->SetUserData(name);
      item->SetVisible(i < visible.size() ? visible[i] : true);
      combo->Add(item);
    }
  }
  // The slider maxima are applied even when the mode combo is missing.
  if (auto* s = ChildAs<dui::CSliderUI>(kBrightnessSlider)) s->SetMaxValue(brightnessMax);
  if (auto* s = ChildAs<dui::CSliderUI>(kSpeedSlider)) s->SetMaxValue(speedMax);
}

void CLightControlUI::ShowLightSetting(const config_store::LightSetting& light) {
  // The mode is selected before the values and the layout update, so `UpdateLayout` runs for the
  // record's mode. A nonzero `fx` selects the left option.
  if (auto* combo = ChildAs<dui::CComboUI>(kModeCombo)) combo->SelectItem(light.selectItem, false, false);
  SetBrightness(light.light);
  SetSpeed(light.speed);
  SetDirection(light.fx != 0);
  SetMultiColour(light.multiColor != 0);
  SetColourText('R', QString::number(light.red));
  SetColourText('G', QString::number(light.green));
  SetColourText('B', QString::number(light.blue));
  SetPaletteColour(OpaqueColour(light.red, light.green, light.blue));
  SelectZzccMode(light.zzccLedMode);
  UpdateLayout(kind_, light.selectItem);
}

// Re-runs the layout so the shown groups follow the new mode.
void CLightControlUI::SelectMode(int mode) {
  if (auto* combo = ChildAs<dui::CComboUI>(kModeCombo)) combo->SelectItem(mode, false, false);
  UpdateLayout(kind_, mode);
}

int CLightControlUI::GetMode() const {
  auto* combo = ChildAs<dui::CComboUI>(kModeCombo);
  return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SelectCustomMode(int index) {
  if (auto* combo = ChildAs<dui::CComboUI>(kCustomCombo)) combo->SelectItem(index, false, false);
}

int CLightControlUI::GetCustomMode() const {
  auto* combo = ChildAs<dui::CComboUI>(kCustomCombo);
  return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SelectZzccMode(int index) {
  if (auto* combo = ChildAs<dui::CComboUI>(kZzccCombo)) combo->SelectItem(index, false, false);
}

int CLightControlUI::GetZzccMode() const {
  auto* combo = ChildAs<dui::CComboUI>(kZzccCombo);
  return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SetBrightness(int value) {
  if (auto* s = ChildAs<dui::CSliderUI>(kBrightnessSlider)) s->SetValue(value);
}

int CLightControlUI::GetBrightness() const {
  auto* s = ChildAs<dui::CSliderUI>(kBrightnessSlider);
  return s ? s->GetValue() : 0;
}

void CLightControlUI::SetSpeed(int value) {
  if (auto* s = ChildAs<dui::CSliderUI>(kSpeedSlider)) s->SetValue(value);
}

int CLightControlUI::GetSpeed() const {
  auto* s = ChildAs<dui::CSliderUI>(kSpeedSlider);
  return s ? s->GetValue() : 0;
}

// Accepts either case of the letter. Any other character gives null, so the colour-text setter
// does nothing and the getter returns empty text.
const char* CLightControlUI::ColourEditName(char channel) {
  switch (channel) {
    case 'R': case 'r': return kRedEdit;
    case 'G': case 'g': return kGreenEdit;
    case 'B': case 'b': return kBlueEdit;
    default: return nullptr;
  }
}

// Channel 0 is red, 1 green, 2 blue; any other number gives null.
const char* CLightControlUI::AudioEditName(int channel) {
  switch (channel) {
    case 0: return kAudioRedEdit;
    case 1: return kAudioGreenEdit;
    case 2: return kAudioBlueEdit;
    default: return nullptr;
  }
}

void CLightControlUI::SetColourText(char channel, const QString& text) {
  const char* name = ColourEditName(channel);
  if (auto* e = name ? ChildAs<dui::CEditUI>(name) : nullptr) e->SetText(text);
}

QString CLightControlUI::GetColourText(char channel) const {
  const char* name = ColourEditName(channel);
  auto* e = name ? ChildAs<dui::CEditUI>(name) : nullptr;
  return e ? e->GetText() : QString();
}

void CLightControlUI::SetPaletteColour(dui::ARGB colour) {
  // The palette selection and the swatch button's background are both forced opaque.
  if (auto* p = ChildAs<dui::CColorPaletteUI>(kPalette)) p->SetSelectColor(Opaque(colour));
  if (dui::CControlUI* b = Child(kColourButton)) b->SetBkColor(Opaque(colour));
}

dui::ARGB CLightControlUI::GetPaletteColour() const {
  auto* p = ChildAs<dui::CColorPaletteUI>(kPalette);
  return p ? p->GetSelectColor() : kNoPaletteColour;
}

// Background colour of numbered option `n`; a missing option gives 0. This lookup bypasses the
// cache.
dui::ARGB CLightControlUI::GetOptionColour(int n) const {
  dui::CControlUI* c = FindSubControl(Indexed(kColourOptionPrefix, n));
  return c ? c->GetBkColor() : 0;
}

void CLightControlUI::SetMultiColour(bool on) {
  if (auto* o = ChildAs<dui::COptionUI>(kMultiColourCheck)) o->Selected(on, false);
}

bool CLightControlUI::GetMultiColour() const {
  auto* o = ChildAs<dui::COptionUI>(kMultiColourCheck);
  return o && o->IsSelected();
}

void CLightControlUI::SetDirection(bool left) {
  auto* l = ChildAs<dui::COptionUI>(kLeftOption);
  auto* r = ChildAs<dui::COptionUI>(kRightOption);
  // Clear first: selecting one of a group clears the other.
  if (l) l->Selected(false, false);
  if (r) r->Selected(false, false);
  if (left && l) l->Selected(true, false);
  // With `left` false, only the right option is selected; when that option is missing, neither
  // option ends up selected.
  if (!left && r) r->Selected(true, false);
}

bool CLightControlUI::GetDirection() const {
  auto* l = ChildAs<dui::COptionUI>(kLeftOption);
  // Reads only the left option, so a missing left option reads as right.
  return l && l->IsSelected();
}

void CLightControlUI::SetSameModeAvailable(bool available) {
  sameModeAvailable_ = available;
  // Re-applies the layout with the current mode, which is -1 when the mode combo is missing.
  UpdateLayout(kind_, GetMode());
}

void CLightControlUI::UpdateLayout(int kind, int mode) {
  // A group the resolved state leaves unset keeps its current enabled and visible state; the same
  // holds for the colour page and the option texts.
  const LightLayoutState state = ResolveLightLayout(kind, mode, sameModeAvailable_);
  for (int i = 0; i < kLightGroupCount; ++i) {
    const auto group = static_cast<LightGroup>(i);
    dui::CControlUI* c = Child(LightGroupControl(group));
    if (!c) continue;
    if (const auto on = state.Enabled(group)) c->SetEnabled(*on);
    if (const auto shown = state.Visible(group)) c->SetVisible(*shown);
  }
  if (state.colourPage) {
    if (auto* tab = ChildAs<dui::CTabLayoutUI>(LightGroupControl(LightGroup::kColourPages))) {
      tab->SelectItem(*state.colourPage);
    }
  }
  if (state.leftText) {
    if (dui::CControlUI* c = Child(kLeftOption)) c->SetText(QString::fromLatin1(state.leftText));
  }
  if (state.rightText) {
    if (dui::CControlUI* c = Child(kRightOption)) c->SetText(QString::fromLatin1(state.rightText));
  }
}

void CLightControlUI::ShowChosenColour(dui::ARGB colour) {
  SetColourText('R', QString::number(RedOf(colour)));
  SetColourText('G', QString::number(GreenOf(colour)));
  SetColourText('B', QString::number(BlueOf(colour)));
  // Picking a single colour turns multi-colour off.
  SetMultiColour(false);
  SetPaletteColour(colour);
}

uint8_t CLightControlUI::TakeColourEdit(char channel) {
  // Writes the parsed value back, so the edit shows what was taken, e.g. " 300" becomes "255".
  const uint8_t value = ColourChannelFromText(GetColourText(channel));
  SetColourText(channel, QString::number(value));
  return value;
}

// --- the audio-light record ----------------------------------------------------

LightPanelStatus CLightControlUI::SetAudioLightInfo(const config_store::AudioLightSetting& audio) {
  // The record is stored before any control checks, so `GetAudioLightInfo` can still return it
  // when a control is missing.
  audio_ = audio;
  auto* modes = ChildAs<dui::CComboUI>(kAudioModeCombo);
  if (!modes) {
    ReportLayoutDefect(kSetAudioLightInfoNullText);
    return {kSetAudioLightInfoNullText};
  }
  dui::CControlUI* swatch = Child(kAudioColourButton);
  if (!swatch) {
    ReportLayoutDefect(kGetAudioLightInfoNullText);
    return {kGetAudioLightInfoNullText};
  }
  modes->SelectItem(audio.audioMode, false, false);

  auto* back = ChildAs<dui::COptionUI>(kAudioBackOption);
  auto* fore = ChildAs<dui::COptionUI>(kAudioForeOption);
  auto* multi = ChildAs<dui::COptionUI>(kAudioMultiColourCheck);
  // A nonzero `colorTypeFlags` means the foreground colour is edited. Multi-colour is enabled and
  // reflects `sevenColorFlags` only in that case; for background it is disabled with its selection
  // left as is.
  const bool foreground = audio.colorTypeFlags != 0;
  if (back) back->Selected(false, false);
  if (fore) fore->Selected(false, false);
  if (foreground) {
    if (fore) fore->Selected(true, false);
    if (multi) {
      multi->SetEnabled(true);
      multi->Selected(audio.sevenColorFlags != 0, false);
    }
  } else {
    if (back) back->Selected(true, false);
    if (multi) multi->SetEnabled(false);
  }

  // Only the colour set that the flag picks is shown in the edits, palette and swatch; the other
  // set stays in `audio_` untouched.
  const dui::ARGB shown = foreground ? OpaqueColour(audio.fgRed, audio.fgGreen, audio.fgBlue)
                                     : OpaqueColour(audio.bkRed, audio.bkGreen, audio.bkBlue);
  for (int ch = 0; ch < 3; ++ch) {
    if (auto* e = ChildAs<dui::CEditUI>(AudioEditName(ch))) {
      e->SetText(QString::number(ch == 0 ? RedOf(shown) : ch == 1 ? GreenOf(shown) : BlueOf(shown)));
    }
  }
  if (auto* p = ChildAs<dui::CColorPaletteUI>(kAudioPalette)) p->SetSelectColor(shown);
  swatch->SetBkColor(shown);

  // In the mode without colours, both colour areas are disabled rather than hidden.
  const bool coloursEditable = audio.audioMode != kAudioModeWithoutColours;
  for (const char* area : {kAudioColourArea, kAudioPaletteArea}) {
    if (dui::CControlUI* c = Child(area)) c->SetEnabled(coloursEditable);
  }
  return {};
}

// Starts from `audio_`, so fields without controls keep their last values. When any control is
// missing, it returns the stored record unchanged.
LightPanelStatus CLightControlUI::GetAudioLightInfo(bool takeColour, config_store::AudioLightSetting& out) {
  auto* modes = ChildAs<dui::CComboUI>(kAudioModeCombo);
  dui::CControlUI* swatch = Child(kAudioColourButton);
  auto* multi = ChildAs<dui::COptionUI>(kAudioMultiColourCheck);
  auto* back = ChildAs<dui::COptionUI>(kAudioBackOption);
  auto* fore = ChildAs<dui::COptionUI>(kAudioForeOption);
  if (!modes || !swatch || !multi || !back || !fore) {
    ReportLayoutDefect(kGetAudioLightInfoNullText);
    out = audio_;
    return {kGetAudioLightInfoNullText};
  }
  // A combo without a selection keeps the stored mode (a byte cannot hold -1).
  if (modes->GetCurSel() >= 0) audio_.audioMode = static_cast<uint8_t>(modes->GetCurSel());
  audio_.sevenColorFlags = multi->IsSelected() ? 1 : 0;
  // Clicking the other option while both still report selected switches
  // the colour being edited.
  const bool backEdited = back->IsSelected() && (audio_.colorTypeFlags == 1 || !fore->IsSelected());
  audio_.colorTypeFlags = backEdited ? 0 : 1;
  // The colour comes from the swatch's background, not from the edits, and goes into the set the
  // new flag picks; its alpha is dropped.
  if (takeColour) {
    const dui::ARGB c = swatch->GetBkColor();
    if (audio_.colorTypeFlags == 1) {
      audio_.fgRed = RedOf(c), audio_.fgGreen = GreenOf(c), audio_.fgBlue = BlueOf(c);
    } else {
      audio_.bkRed = RedOf(c), audio_.bkGreen = GreenOf(c), audio_.bkBlue = BlueOf(c);
    }
  }
  out = audio_;
  return {};
}

// Audio counterpart of `GetOptionColour`: a missing option gives 0, and the lookup is not cached.
dui::ARGB CLightControlUI::GetAudioOptionColour(int n) const {
  dui::CControlUI* c = FindSubControl(Indexed(kAudioColourOptionPrefix, n));
  return c ? c->GetBkColor() : 0;
}

dui::ARGB CLightControlUI::GetAudioPaletteColour() const {
  auto* p = ChildAs<dui::CColorPaletteUI>(kAudioPalette);
  return p ? p->GetSelectColor() : kNoPaletteColour;
}

// The text is cleared first, so a missing edit leaves it empty. A channel outside 0-2 also leaves
// it empty but reports success.
LightPanelStatus CLightControlUI::GetLightAudioColor(int channel, QString& text) {
  text.clear();
  auto* r = ChildAs<dui::CEditUI>(kAudioRedEdit);
  auto* g = ChildAs<dui::CEditUI>(kAudioGreenEdit);
  auto* b = ChildAs<dui::CEditUI>(kAudioBlueEdit);
  if (!r || !g || !b) {
    ReportLayoutDefect(kGetLightAudioColorNullText);
    return {kGetLightAudioColorNullText};
  }
  if (channel == 0) text = r->GetText();
  else if (channel == 1) text = g->GetText();
  else if (channel == 2) text = b->GetText();
  return {};
}

// An unknown channel or a missing edit returns 0 and changes nothing; otherwise the edit is
// normalised to the parsed value.
uint8_t CLightControlUI::TakeAudioColourEdit(int channel) {
  const char* name = AudioEditName(channel);
  auto* e = name ? ChildAs<dui::CEditUI>(name) : nullptr;
  if (!e) return 0;
  const uint8_t value = ColourChannelFromText(e->GetText());
  e->SetText(QString::number(value));
  return value;
}

}  // namespace panels
