#pragma once
// CLightControlUI: the lighting panel of a device page. It shows the
// device's lighting record (effect mode, brightness, speed, direction,
// multicolour flag, colour, and on the keyboard the ZZCC mode and custom
// group) and its audio-light record, and enables, shows and labels its
// control groups for the owner's device type and the selected mode
// (light_layout_table.h). It is passive: the main window reads one value
// from it when the user changes a control, patches that into the device's
// record and has the device store and send it; the device then shows the
// record here again.
//
// The page holds <LightControl name="LightControlItem"><LightSetControlUI/>
// </LightControl>; the window's builder callback expands the contents from
// kLayout. A panel that joins a window without children builds kLayout
// itself. Children are looked up by name when first needed; a missing child
// makes an operation do nothing (readers give 0, -1, 0xFF000000 or empty
// text), except the audio-light operations, which report the missing control
// (a defect of the layout) with a fixed text. UI thread only.

#include <QHash>
#include <QPointer>
#include <QString>

#include <string>
#include <vector>

#include "config_store/profile_records.h"
#include "panels/light/light_layout_table.h"
#include "platform/dui/container.h"
#include "platform/dui/types.h"

namespace dui {
class CButtonUI;
class CColorPaletteUI;
class CComboUI;
class CEditUI;
class COptionUI;
class CSliderUI;
class CTabLayoutUI;
}  // namespace dui

namespace panels {

// The fixed texts of a layout without the audio-light controls.
inline constexpr const char* kSetAudioLightInfoNullText = " SetAudioLightInfo control is NULL";
inline constexpr const char* kGetAudioLightInfoNullText = "GetAudioLightInfo control is NULL";
inline constexpr const char* kGetLightAudioColorNullText = "GetLightAudioColor control is NULL";

// Outcome of an audio-light operation: null, or the text naming the defect.
struct LightPanelStatus {
  const char* error = nullptr;
  bool ok() const { return error == nullptr; }
};

// ARGB of an opaque colour.
constexpr dui::ARGB OpaqueColour(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (dui::ARGB(r) << 16) | (dui::ARGB(g) << 8) | dui::ARGB(b);
}
constexpr uint8_t RedOf(dui::ARGB c) { return static_cast<uint8_t>(c >> 16); }
constexpr uint8_t GreenOf(dui::ARGB c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t BlueOf(dui::ARGB c) { return static_cast<uint8_t>(c); }

// A colour channel typed into an edit, as a byte: leading decimal digits
// (after blanks and a sign); above 255 counts as 255, empty, negative or not
// a number as 0.
uint8_t ColourChannelFromText(const QString& text);

class CLightControlUI : public dui::CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "LightControl";
  static constexpr const char* kContentClassName = "LightSetControlUI";
  static constexpr const char* kLayout = "XML\\CustomControlXML\\LightControl.xml";
  static constexpr const char* kItemName = "LightControlItem";

  // Controls of the layout.
  static constexpr const char* kModeCombo = "light_combo_modeSelect";
  static constexpr const char* kCustomCombo = "light_combo_custommodeSelect";
  static constexpr const char* kZzccCombo = "light_combo_ZZCCmodeSelect";
  static constexpr const char* kAudioModeCombo = "light_combo_audiomodeSelect";
  static constexpr const char* kBrightnessSlider = "deng_light_slider";
  static constexpr const char* kSpeedSlider = "deng_speed_slider";
  static constexpr const char* kLeftOption = "deng_FXL_check";
  static constexpr const char* kRightOption = "deng_FXR_check";
  static constexpr const char* kMultiColourCheck = "deng_7color_check";
  static constexpr const char* kRedEdit = "deng_edit_R";
  static constexpr const char* kGreenEdit = "deng_edit_G";
  static constexpr const char* kBlueEdit = "deng_edit_B";
  static constexpr const char* kPalette = "deng_Color_Pallet";
  static constexpr const char* kColourButton = "deng_colordp_btn";
  static constexpr const char* kColourOptionPrefix = "color_option_";
  static constexpr const char* kSameModeButton = "deng_same_mode";
  static constexpr const char* kAudioMultiColourCheck = "deng_7audiocolor_check";
  static constexpr const char* kAudioBackOption = "audio_BkColor_check";
  static constexpr const char* kAudioForeOption = "audio_FgColor_check";
  static constexpr const char* kAudioRedEdit = "deng_audioedit_R";
  static constexpr const char* kAudioGreenEdit = "deng_audioedit_G";
  static constexpr const char* kAudioBlueEdit = "deng_audioedit_B";
  static constexpr const char* kAudioPalette = "deng_audioColor_Pallet";
  static constexpr const char* kAudioColourButton = "deng_audiocolordp_btn";
  static constexpr const char* kAudioColourOptionPrefix = "audiocolor_option_";
  static constexpr const char* kAudioColourArea = "light_audiocolor_layout";
  static constexpr const char* kAudioPaletteArea = "audiocolorpallet_layout";
  static constexpr const char* kAudioBackOffButton = "Close_bkColor_btn";

  // Preset colours the layout offers ("color_option_0" ...).
  static constexpr int kColourOptionCount = 8;
  // Height of a mode row.
  static constexpr int kModeItemHeight = 30;
  // Audio mode whose colours cannot be edited.
  static constexpr int kAudioModeWithoutColours = 3;

  CLightControlUI();
  QString GetClass() const override;
  void DoInit() override;

  // The owner's device type (1 keyboard, 2 mouse, 3 mouse pad, 7 headset).
  void SetLayoutKind(int kind) { kind_ = kind; }
  int GetLayoutKind() const { return kind_; }

  // Replaces the mode list: one row per name (a language id, also the row's
  // user data), visible per flag (a missing flag shows the row); sets the
  // maximum of the brightness and speed sliders.
  void FillModeList(const std::vector<std::wstring>& names, const std::vector<bool>& visible, int brightnessMax,
                    int speedMax);

  // Shows bytes 0-7 and 11 of the record, then lays the groups out for its mode.
  void ShowLightSetting(const config_store::LightSetting& light);

  void SelectMode(int mode);  // also UpdateLayout
  int GetMode() const;        // -1: none
  void SelectCustomMode(int index);
  int GetCustomMode() const;
  void SelectZzccMode(int index);
  int GetZzccMode() const;
  void SetBrightness(int value);
  int GetBrightness() const;
  void SetSpeed(int value);
  int GetSpeed() const;
  // Channel 'R', 'G' or 'B'.
  void SetColourText(char channel, const QString& text);
  QString GetColourText(char channel) const;
  // Selection of the palette; setting it also colours "deng_colordp_btn".
  void SetPaletteColour(dui::ARGB colour);
  dui::ARGB GetPaletteColour() const;
  // Background of "color_option_<n>"; 0 when there is none.
  dui::ARGB GetOptionColour(int n) const;
  void SetMultiColour(bool on);
  bool GetMultiColour() const;
  // 1: "deng_FXL_check" selected, 0: "deng_FXR_check".
  void SetDirection(bool left);
  bool GetDirection() const;
  void SetSameModeAvailable(bool available);
  bool IsSameModeAvailable() const { return sameModeAvailable_; }

  void UpdateLayout(int kind, int mode);

  // After a colour was chosen (palette, edit, preset): the edits show its
  // channels, the multicolour flag is cleared, palette and swatch take it.
  void ShowChosenColour(dui::ARGB colour);
  // The channel byte typed into "deng_edit_<channel>": clamped as
  // ColourChannelFromText, and the edit shows the value it stands for.
  uint8_t TakeColourEdit(char channel);

  // --- audio light ---------------------------------------------------------
  LightPanelStatus SetAudioLightInfo(const config_store::AudioLightSetting& audio);
  LightPanelStatus GetAudioLightInfo(bool takeColour, config_store::AudioLightSetting& out);
  const config_store::AudioLightSetting& GetStoredAudioLight() const { return audio_; }
  dui::ARGB GetAudioOptionColour(int n) const;
  dui::ARGB GetAudioPaletteColour() const;
  // Text of "deng_audioedit_R", "_G" or "_B" for channel 0, 1, 2; empty for
  // any other channel.
  LightPanelStatus GetLightAudioColor(int channel, QString& text);
  // The channel byte typed into an audio edit (0, 1, 2), clamped and shown.
  uint8_t TakeAudioColourEdit(int channel);

  // Controls by name (cached once found); null when the layout lacks it.
  dui::CControlUI* Child(const char* name) const;
  template <typename T>
  T* ChildAs(const char* name) const {
    return dynamic_cast<T*>(Child(name));
  }

 private:
  static const char* ColourEditName(char channel);
  static const char* AudioEditName(int channel);

  int kind_ = 0;
  bool sameModeAvailable_ = false;
  config_store::AudioLightSetting audio_;
  mutable QHash<QString, QPointer<dui::CControlUI>> found_;
};

}  // namespace panels
