#pragma once
// CKeySetControlUI: the key assignment panel of the mouse and keyboard pages.
// It translates between the controls on screen and one key assignment (a
// function code of type and two parameters, key_catalogue.h), in both
// directions: LoadEntry/ShowCurrent/ShowDefault show an assignment,
// BuildEntry reads one back from the controls. It never talks to the device
// and never writes files; the main window hands what BuildEntry returns to
// the selected device, which stores it in its profile and later writes it.
//
// The page holds <KeySetControl name="KeySetControlItem"><KeySetControlUI/>
// </KeySetControl>; the window's builder callback expands the contents from
// kLayout (a panel that joins a window without children builds it itself).
//
// Function kinds (user data of the rows of "keyset_function_combo", also the
// page of "function_switch_tablayout" that edits them):
//   0 default, 1 mouse button, 2 swing, 3 wheel, 4 DPI action, 5 fire,
//   6 keyboard key, 7 media, 8 system, 9 macro, 10 gun key, 11 shortcut.
//
// Stored assignments that make no sense (a type no kind shows, a parameter
// outside its catalogue) are shown as the key's default and logged, and the
// panel's current assignment becomes the default, so applying never hands
// such bytes on. UI thread only.

#include <QPointer>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "config_store/profile_records.h"
#include "platform/dui/container.h"

namespace dui {
class CButtonUI;
class CComboUI;
class CEditUI;
class CLabelUI;
class COptionUI;
class CTabLayoutUI;
}  // namespace dui

namespace panels {

enum KeyFunctionKind : int {
  kKindDefault = 0,
  kKindMouseKey = 1,
  kKindMouseSwing = 2,
  kKindMouseWheel = 3,
  kKindMouseDpi = 4,
  kKindMouseFire = 5,
  kKindKeyboardKey = 6,
  kKindMedia = 7,
  kKindSystem = 8,
  kKindMacro = 9,
  kKindGunKey = 10,
  kKindComboKey = 11,
};
inline constexpr int kKindCount = 12;

// Play mode of "keyset_macro_over_combo" that repeats a number of times.
inline constexpr int kMacroRepeatMode = 4;
// Gun keys the mouse knows (one per shooting pattern).
inline constexpr int kGunKeyCount = 4;

// A number typed into an edit: leading decimal digits after blanks (and a
// sign); empty or non-numeric text is 0. Callers cut it to their field.
int EditNumber(const QString& text);

// Why a stored assignment cannot be shown for the given device type (1
// keyboard, 2 mouse) with `gunCount` gun keys, or empty when it can. Macro
// numbers are not checked here (a missing macro shows as no macro).
std::string CheckAssignment(const config_store::KeyAssignment& a, int deviceType, int gunCount = kGunKeyCount);

// Modifier option (1-4) of HID modifier bit(s) `bits`, as the panel shows a
// keyboard key: left and right of a kind both give that kind's option,
// anything that is not exactly one modifier gives 0.
int ModifierOptionOfBits(uint8_t bits);
// Left-hand HID modifier bit of option 1-4 (Ctrl, Shift, Alt, Win); 0 otherwise.
uint8_t ModifierBitOfOption(int option);

class CKeySetControlUI : public dui::CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "KeySetControl";
  static constexpr const char* kContentClassName = "KeySetControlUI";
  static constexpr const char* kLayout = "XML\\CustomControlXML\\KeySetControl.xml";
  static constexpr const char* kItemName = "KeySetControlItem";

  // Controls of the layout.
  static constexpr const char* kEditorLayout = "keyset_layout";
  static constexpr const char* kFunctionCombo = "keyset_function_combo";
  static constexpr const char* kDefaultButton = "key_butt_keydefalut";
  static constexpr const char* kApplyButton = "key_butt_keysave";
  static constexpr const char* kCancelButton = "key_butt_keycancel";
  static constexpr const char* kWriteButton = "key_butt_prosave";
  static constexpr const char* kPages = "function_switch_tablayout";
  static constexpr const char* kMouseKeyCombo = "keyset_mousekey_combo";
  static constexpr const char* kSwingCombo = "keyset_mouseswing_combo";
  static constexpr const char* kSwingCountEdit = "keyset_mouseswing_num_edit";
  static constexpr const char* kSwingDelayEdit = "keyset_mouseswing_delay_edit";
  static constexpr const char* kSwingSpeedEdit = "keyset_mouseswing_speed_edit";
  static constexpr const char* kWheelCombo = "keyset_mousewheel_combo";
  static constexpr const char* kWheelCountEdit = "keyset_mousewheel_num_edit";
  static constexpr const char* kWheelDelayEdit = "keyset_mousewheel_delay_edit";
  static constexpr const char* kWheelSpeedEdit = "keyset_mousewheel_speed_edit";
  static constexpr const char* kDpiCombo = "keyset_mousedpi_combo";
  static constexpr const char* kFireIntervalEdit = "keyset_mousefire_interval_edit";
  static constexpr const char* kFireCountEdit = "keyset_mousefire_num_edit";
  static constexpr const char* kKeyTextEdit = "keyset_keyboard_text_edit";
  static constexpr const char* kModifierPrefix = "key_ComBox_check_";
  static constexpr const char* kMediaCombo = "keyset_media_combo";
  static constexpr const char* kSystemCombo = "keyset_system_combo";
  static constexpr const char* kMacroCombo = "keyset_macro_combo";
  static constexpr const char* kPlayModeCombo = "keyset_macro_over_combo";
  static constexpr const char* kRepeatRow = "keyset_macro_cycle_layout";
  static constexpr const char* kRepeatEdit = "keyset_macro_cycle_edit";
  static constexpr const char* kGunKeyCombo = "keyset_gunkey_combo";
  static constexpr const char* kShortcutCombo = "keyset_combokey_combo";
  static constexpr const char* kTranslateLabel = "text_test";

  static constexpr int kModifierOptionCount = 5;  // 0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Win
  static constexpr int kMacroItemHeight = 30;

  CKeySetControlUI();
  QString GetClass() const override;
  void DoInit() override;
  // The key name in the key text edit follows a language switch.
  void OnLanguageChanged() override;

  // Looks up every child control by name; a missing one is logged. The
  // other operations bind on first use, so calling this is optional.
  void BindControls();
  // Names of the layout's controls that BindControls did not find.
  std::vector<std::string> MissingControls() const { return missing_; }

  // 1 keyboard, 2 mouse. On a keyboard the DPI and gun-key kinds are hidden.
  void SetDeviceType(int type);
  int GetDeviceType() const { return deviceType_; }

  void ShowEditor(bool show);
  bool IsEditorShown() const;

  // The macro combo follows the device's macro library.
  void FillMacroList(const std::vector<std::wstring>& names);
  void AddMacroItem(const std::wstring& name);
  void RemoveMacroItem(int index);  // -1 or out of range: ignored
  void RenameMacroItem(int index, const std::wstring& name);  // -1, out of range or empty name: ignored
  int MacroCount() const;
  std::vector<std::wstring> MacroNames() const;

  // Stores the entry (current, then default) and shows its current half.
  void LoadEntry(const config_store::KeyAssignmentEntry& entry);
  void ShowCurrent();
  void ShowDefault();
  // Builds the assignment from the controls, stores it as current and
  // returns current and default.
  config_store::KeyAssignmentEntry BuildEntry();
  void SetCurrent(const config_store::KeyAssignment& a) { current_ = a; }
  const config_store::KeyAssignment& GetCurrent() const { return current_; }
  const config_store::KeyAssignment& GetDefault() const { return default_; }
  // A key has been loaded since the panel was made.
  bool HasEntry() const { return hasEntry_; }

  void SelectModifier(int option);  // 0-4, or -1 for none
  int GetModifier() const;          // first selected option, or -1
  // Shows the translation of a language key in the key text edit.
  void SetKeyText(const QString& languageKey);
  QString GetKeyText() const;
  void SetEditButtonsEnabled(bool enabled);

  // Row of the function combo whose user data is `kind` (hidden rows too), or -1.
  int FindKindItem(int kind) const;
  void SelectPage(int kind);
  // Kind of the selected row of the function combo, or -1.
  int SelectedKind() const;
  // The page shown, or -1.
  int ShownPage() const;

  // --- the user's actions (the main window routes them here) ---------------
  // A kind was chosen in the function combo: its page; for the keyboard key
  // kind the key text and modifier are cleared.
  void OnKindChosen();
  // A play mode was chosen: the repeat-count row shows only for kMacroRepeatMode.
  void OnPlayModeChosen();
  // A key pressed while the key text edit had the focus (virtual key and
  // extended flag as the input hook reports them). False when the key is
  // not one the panel takes (nothing changed).
  bool CaptureKey(uint16_t vk, bool extended);

 private:
  dui::CControlUI* Child(const char* name) const;
  template <typename T>
  T* ChildAs(const char* name) const {
    return dynamic_cast<T*>(Child(name));
  }
  dui::COptionUI* ModifierOption(int option) const;
  dui::CComboUI* ComboOfKind(int kind) const;

  void Show(config_store::KeyAssignment a, bool isCurrent);
  // Shows `a` on the controls of its kind and returns that kind, or -1 when
  // no kind shows it. May change `a` (a keyboard key no row names).
  int ShowOnControls(config_store::KeyAssignment& a);
  void SelectKindRow(int kind);
  void SetEditNumber(const char* name, int value);
  int ReadEditNumber(const char* name) const;

  int deviceType_ = 2;
  bool hasEntry_ = false;
  config_store::KeyAssignment current_;
  config_store::KeyAssignment default_;
  bool bound_ = false;
  std::vector<std::string> missing_;
  mutable std::vector<std::pair<std::string, QPointer<dui::CControlUI>>> found_;
  // The language key of the name SetKeyText last showed, and that name as
  // shown; the edit holds a key name while it still shows exactly that.
  QString keyTextId_;
  QString keyTextShown_;
};

}  // namespace panels
