/*
 * Shows and edits one key's assignment on a key-setting panel. LoadEntry stores the current and
 * default assignments, then Show picks a kind for the assignment. ShowOnControls fills that kind's
 * page, and Show selects the kind in the function combo and the matching tab. BuildEntry reads the
 * selected kind's page back into the three assignment bytes and makes the result current_, while
 * CaptureKey writes a pressed key into current_ directly. BindControls checks every control once,
 * and fixed-name children are cached in found_. CheckAssignment names codes that no page can show,
 * and Show shows those as the default.
 */
#include "panels/keyset/key_set_control_ui.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <span>

#include "device_link/key_catalogue.h"
#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/label.h"
#include "platform/dui/list.h"
#include "platform/sys/debug_output.h"

namespace panels {
namespace {

using config_store::KeyAssignment;
using config_store::KeyAssignmentEntry;
using devlink::KeyFunction;

// For example, a prefix and the number 3 give the prefix followed by "3".
QString Indexed(const char* prefix, int n) { return QString::fromLatin1(prefix) + QString::number(n); }

KeyFunction FunctionOf(const KeyAssignment& a) { return {a.type, a.param1, a.param2}; }

void SetFunction(KeyAssignment& a, const KeyFunction& f) {
  a.type = f.type;
  a.param1 = f.param1;
  a.param2 = f.param2;
}

// Row of `list` with the same parameters, or -1.
int FindParams(std::span<const KeyFunction> list, uint8_t p1, uint8_t p2) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].param1 == p1 && list[i].param2 == p2) return static_cast<int>(i);
  }
  return -1;
}

// The catalogue behind the combo of kinds 1, 4, 7, 8 and 11.
std::span<const KeyFunction> CatalogueOfKind(int kind) {
  // Any other kind gives an empty span, so no row can be in range for it.
  switch (kind) {
    case kKindMouseKey: return devlink::kMouseButtonCatalogue;
    case kKindMouseDpi: return devlink::kDpiActionCatalogue;
    case kKindMedia: return devlink::kMediaCatalogue;
    case kKindSystem: return devlink::kSystemCatalogue;
    case kKindComboKey: return devlink::kShortcutCatalogue;
    default: return {};
  }
}

// First catalogue row from the plain keys on (row 8) that is a keyboard key
// with no modifier and this usage.
std::optional<size_t> KeyRowOfUsage(uint8_t usage) {
  const auto catalogue = devlink::KeyCatalogue();
  // The search starts at kFirstKeyRow, so modifier rows are never taken for a plain key.
  for (size_t row = devlink::kFirstKeyRow; row < catalogue.size(); ++row) {
    const KeyFunction& f = catalogue[row].function;
    if (f.type == devlink::kFnKeyboard && f.param1 == 0 && f.param2 == usage) return row;
  }
  return std::nullopt;
}

std::string Hex3(const KeyAssignment& a) {
  char text[32];
  // Unlike the displayed literal, this log text has no "0x" prefix. For example, type 0x55, param1
  // 1 and param2 2 give "55 01 02".
  std::snprintf(text, sizeof text, "%02X %02X %02X", a.type, a.param1, a.param2);
  return text;
}

}  // namespace

// Parses an optional sign and the leading digits of the trimmed text. It stops at the first
// non-digit and clamps the magnitude at INT_MAX. For example, " -12ab" gives -12, "" and "-" give
// 0, and "99999999999" gives 2147483647.
int EditNumber(const QString& text) {
  const QString t = text.trimmed();
  int i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  long long value = 0;
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
    // Clamping at every step keeps the long long from ever growing past INT_MAX * 10 + 9.
    value = std::min<long long>(value * 10 + (t[i].unicode() - u'0'), INT_MAX);
  }
  return static_cast<int>(negative ? -value : value);
}

// Only a bit pattern equal to exactly one row's bit is matched. Two or more modifiers give 0, the
// option that ModifierBitOfOption turns back into no bits.
int ModifierOptionOfBits(uint8_t bits) {
  for (size_t row = 0; row < devlink::kModifierRowCount; ++row) {
    if (devlink::ModifierBitOfRow(row) == bits) {
      const int n = static_cast<int>(row) + 1;
      // For example, row 0 gives n = 1 and option 1; row 4 gives n = 5 and 0 + 1 = 1; row 5 gives
      // n = 6 and 1 + 1 = 2; row 7 gives n = 8 and 3 + 1 = 4.
      return n % 5 + n / 5;  // rows 0-3 give 1-4, rows 4-7 (right-hand) give 1-4 again
    }
  }
  return 0;
}

uint8_t ModifierBitOfOption(int option) {
  // For example, option 3 gives 1 << 2, which is 0x04. Options outside 1-4, including 0 and -1,
  // give no bit.
  return option >= 1 && option <= 4 ? static_cast<uint8_t>(1u << (option - 1)) : 0;
}

// Returns an empty string when the code can be shown, and otherwise a reason for the log. A
// deviceType of 1 means a keyboard.
std::string CheckAssignment(const KeyAssignment& a, int deviceType, int gunCount) {
  const bool keyboard = deviceType == 1;
  switch (a.type) {
    case 0x00: return {};
    case devlink::kFnMouseButton:
      return FindParams(devlink::kMouseButtonCatalogue, a.param1, a.param2) < 0 ? "no such mouse button" : "";
    case devlink::kFnMouseSwing:
    case devlink::kFnMouseWheel:
    case devlink::kFnMouseFire:
    case devlink::kFnMacroRepeat:
      return {};
    case devlink::kFnMouseDpi:
      if (keyboard) return "a DPI action on a keyboard";
      return FindParams(devlink::kDpiActionCatalogue, a.param1, a.param2) < 0 ? "no such DPI action" : "";
    case devlink::kFnKeyboard:
      // Right Ctrl alone, or with a key no shortcut row names, shows as a
      // shortcut without a row.
      if (a.param1 == devlink::kShortcutModifier) return {};
      // More than one modifier including the right-hand Windows key has no
      // option to show it with.
      return a.param1 > 128 ? "modifier bits no option shows" : "";
    case devlink::kFnConsumer:
      return FindParams(devlink::kMediaCatalogue, a.param1, a.param2) < 0 ? "no such media function" : "";
    case devlink::kFnSystem:
      return FindParams(devlink::kSystemCatalogue, a.param1, a.param2) < 0 ? "no such system function" : "";
    case devlink::kFnMacro:
      // Plain macros keep their play mode in param2 and must stay below kMacroRepeatMode, because
      // repeat play has its own type.
      return a.param2 >= kMacroRepeatMode ? "no such macro play mode" : "";
    case devlink::kFnGunKey:
      if (keyboard) return "a gun key on a keyboard";
      // Gun numbers run from 0 to gunCount - 1, and param2 must be 0.
      return a.param1 >= gunCount || a.param2 != 0 ? "no such gun key" : "";
    case devlink::kFnShortcutShown:
      return {};
    case devlink::kFnKeyboardSpecial:
    case devlink::kFnMacroKey:
      // The keyboard's own functions (FN, game mode, M keys): no kind shows
      // them, but they are the keyboard's to hold.
      return keyboard ? "" : "a keyboard function on a mouse";
    default: return "unknown function type";
  }
}

CKeySetControlUI::CKeySetControlUI() = default;

QString CKeySetControlUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CKeySetControlUI::DoInit() {
  CHorizontalLayoutUI::DoInit();
  if (GetCount() == 0) {
    dui::CDialogBuilder builder;
    if (!builder.Create(QString::fromLatin1(kLayout), nullptr, GetManager(), this)) {
      sys::DebugOutF("CKeySetControlUI: layout %s could not be built", kLayout);
    }
  }
  // Option groups reach across the whole window and every mouse and
  // keyboard page has a panel: give this one's modifier options their own.
  const QString group = "keyset_modifier_" + QString::number(reinterpret_cast<quintptr>(this), 16);
  for (int n = 0; n < kModifierOptionCount; ++n) {
    if (dui::COptionUI* o = ModifierOption(n)) o->SetGroup(group);
  }
  // Until an entry is loaded there is nothing to edit, so the editor stays hidden.
  if (!hasEntry_) ShowEditor(false);
}

// A live cached control is returned directly. A destroyed one is skipped, and the fresh lookup is
// appended. A miss is not cached, so it is searched again on every call.
dui::CControlUI* CKeySetControlUI::Child(const char* name) const {
  for (auto& [key, control] : found_) {
    if (key == name && !control.isNull()) return control.data();
  }
  dui::CControlUI* c = FindSubControl(QString::fromLatin1(name));
  if (c) found_.emplace_back(name, c);
  return c;
}

dui::COptionUI* CKeySetControlUI::ModifierOption(int option) const {
  // An out-of-range option, such as -1, gives null. This is why SelectModifier(-1) only clears.
  if (option < 0 || option >= kModifierOptionCount) return nullptr;
  return dynamic_cast<dui::COptionUI*>(FindSubControl(Indexed(kModifierPrefix, option)));
}

// Runs once: bound_ is set even when some names are missing. Each check also fills found_, and
// each missing name is reported once and kept in missing_.
void CKeySetControlUI::BindControls() {
  static constexpr const char* kNames[] = {
      kEditorLayout,  kFunctionCombo,   kDefaultButton,   kApplyButton,   kCancelButton,   kWriteButton,
      kPages,         kMouseKeyCombo,   kSwingCombo,      kSwingCountEdit, kSwingDelayEdit, kSwingSpeedEdit,
      kWheelCombo,    kWheelCountEdit,  kWheelDelayEdit,  kWheelSpeedEdit, kDpiCombo,       kFireIntervalEdit,
      kFireCountEdit, kKeyTextEdit,     kMediaCombo,      kSystemCombo,   kMacroCombo,     kPlayModeCombo,
      kRepeatRow,     kRepeatEdit,      kGunKeyCombo,     kShortcutCombo, kTranslateLabel,
  };
  missing_.clear();
  for (const char* name : kNames) {
    if (!Child(name)) missing_.emplace_back(name);
  }
  for (int n = 0; n < kModifierOptionCount; ++n) {
    if (!ModifierOption(n)) missing_.push_back(Indexed(kModifierPrefix, n).toStdString());
  }
  for (const std::string& name : missing_) {
    sys::DebugInternalBug("CKeySetControlUI: the layout has no control \"" + name + "\"");
  }
  bound_ = true;
}

// --- device type, editor, macro list ------------------------------------------------

void CKeySetControlUI::SetDeviceType(int type) {
  deviceType_ = type;
  auto* combo = ChildAs<dui::CComboUI>(kFunctionCombo);
  if (!combo) return;
  for (int i = 0; i < combo->GetCount(); ++i) {
    dui::CControlUI* item = combo->GetItemAt(i);
    const QString data = item->GetUserData();
    // Item user data holds the kind number. DPI and gun-key items are hidden for a keyboard (type
    // 1) and shown again for any other type.
    const bool mouseOnly = !data.isEmpty() && (EditNumber(data) == kKindMouseDpi || EditNumber(data) == kKindGunKey);
    item->SetVisible(!(type == 1 && mouseOnly));
  }
}

void CKeySetControlUI::ShowEditor(bool show) {
  if (dui::CControlUI* editor = Child(kEditorLayout)) editor->SetVisible(show);
}

bool CKeySetControlUI::IsEditorShown() const {
  dui::CControlUI* editor = Child(kEditorLayout);
  return editor && editor->IsVisible();
}

void CKeySetControlUI::FillMacroList(const std::vector<std::wstring>& names) {
  auto* combo = ChildAs<dui::CComboUI>(kMacroCombo);
  if (!combo) return;
  combo->RemoveAll();
  for (const std::wstring& name : names) AddMacroItem(name);
  // No macro is chosen after a refill.
  combo->SelectItem(-1, false, false);
}

void CKeySetControlUI::AddMacroItem(const std::wstring& name) {
  auto* combo = ChildAs<dui::CComboUI>(kMacroCombo);
  if (!combo) return;
  auto* item = new dui::CListLabelElementUI();
  item->SetFixedHeight(kMacroItemHeight);
  item->SetText(QString::fromStdWString(name));  // a macro name is the user's text, never a language key
  combo->Add(item);
}

void CKeySetControlUI::RemoveMacroItem(int index) {
  auto* combo = ChildAs<dui::CComboUI>(kMacroCombo);
  if (!combo || index < 0 || index >= combo->GetCount()) return;
  combo->RemoveAt(index);
}

void CKeySetControlUI::RenameMacroItem(int index, const std::wstring& name) {
  auto* combo = ChildAs<dui::CComboUI>(kMacroCombo);
  // An empty name is ignored. Invalidate redraws the combo, because the item text changes in
  // place.
  if (!combo || index < 0 || index >= combo->GetCount() || name.empty()) return;
  combo->GetItemAt(index)->SetText(QString::fromStdWString(name));
  combo->Invalidate();
}

int CKeySetControlUI::MacroCount() const {
  auto* combo = ChildAs<dui::CComboUI>(kMacroCombo);
  return combo ? combo->GetCount() : 0;
}

std::vector<std::wstring> CKeySetControlUI::MacroNames() const {
  std::vector<std::wstring> names;
  if (auto* combo = ChildAs<dui::CComboUI>(kMacroCombo)) {
    for (int i = 0; i < combo->GetCount(); ++i) names.push_back(combo->GetItemAt(i)->GetText().toStdWString());
  }
  return names;
}

// --- showing an assignment -------------------------------------------------------

void CKeySetControlUI::LoadEntry(const KeyAssignmentEntry& entry) {
  // Binding happens on the first load, before anything is shown.
  if (!bound_) BindControls();
  current_ = entry.current;
  default_ = entry.byDefault;
  hasEntry_ = true;
  Show(current_, true);
}

void CKeySetControlUI::ShowCurrent() { Show(current_, true); }

void CKeySetControlUI::ShowDefault() { Show(default_, false); }

void CKeySetControlUI::Show(KeyAssignment a, bool isCurrent) {
  if (!bound_) BindControls();
  // An unshowable code is logged and replaced by the default's function. When the code is the
  // current one, current_ is replaced as well, so that BuildEntry never writes the code back.
  const std::string problem = CheckAssignment(a, deviceType_);
  if (!problem.empty()) {
    sys::DebugOutF("CKeySetControlUI: key %u holds %s (%s); shown as its default", unsigned(a.keyIndex),
                   Hex3(a).c_str(), problem.c_str());
    // What the key holds cannot be applied again either: the default stands
    // in for it until the user chooses something.
    if (isCurrent) SetFunction(current_, FunctionOf(default_));
    // a takes current_'s other fields with the default's function. It then matches default_ below
    // and is shown as the default kind.
    a = current_;
    SetFunction(a, FunctionOf(default_));
  }
  int kind = kKindDefault;
  // A code equal to the default, or of type 0, is shown as kind 0. Only other codes go to
  // ShowOnControls.
  if (!a.SameFunction(default_) && a.type != 0) {
    kind = ShowOnControls(a);
    if (isCurrent && kind == kKindKeyboardKey) current_ = a;  // an unnamed key is cleared
  }
  // A kind of -1, from a type ShowOnControls does not handle, or a kind with no function-combo
  // item, hides the editor.
  const int row = kind >= 0 ? FindKindItem(kind) : -1;
  if (row < 0) {
    ShowEditor(false);
    return;
  }
  ShowEditor(true);
  // The combo is selected without notifications, and the tab is chosen by kind number, so the tab
  // order must follow the kind numbers.
  if (auto* combo = ChildAs<dui::CComboUI>(kFunctionCombo)) combo->SelectItem(row, false, false);
  SelectPage(kind);
}

int CKeySetControlUI::ShowOnControls(KeyAssignment& a) {
  switch (a.type) {
    case devlink::kFnMouseButton:
    case devlink::kFnMouseDpi:
    case devlink::kFnConsumer:
    case devlink::kFnSystem: {
      const int kind = a.type == devlink::kFnMouseButton ? kKindMouseKey
                       : a.type == devlink::kFnMouseDpi  ? kKindMouseDpi
                       : a.type == devlink::kFnConsumer  ? kKindMedia
                                                         : kKindSystem;
      // A pair with no catalogue row leaves the combo on whatever it showed before.
      const int row = FindParams(CatalogueOfKind(kind), a.param1, a.param2);
      if (row >= 0) {
        if (auto* combo = ComboOfKind(kind)) combo->SelectItem(row, false, false);
      }
      return kind;
    }
    case devlink::kFnMouseSwing:
    case devlink::kFnMouseWheel: {
      const bool swing = a.type == devlink::kFnMouseSwing;
      // param1 holds the delay in its high nibble and the speed in its low nibble. For example,
      // 0x35 shows delay 3 and speed 5.
      SetEditNumber(swing ? kSwingDelayEdit : kWheelDelayEdit, a.param1 >> 4);
      SetEditNumber(swing ? kSwingSpeedEdit : kWheelSpeedEdit, a.param1 & 0x0F);
      const bool second = (a.param2 & 0x80) != 0;
      int count = a.param2;
      // Bit 7 marks the second direction. Swing counts are the low 7 bits, while wheel counts are
      // 128 minus them. For example, 0x83 shows 3 for swing and 125 for wheel, and without bit 7
      // the byte itself is the count.
      if (second) count = swing ? (a.param2 & 0x7F) : 128 - (a.param2 & 0x7F);
      SetEditNumber(swing ? kSwingCountEdit : kWheelCountEdit, count);
      if (auto* combo = ChildAs<dui::CComboUI>(swing ? kSwingCombo : kWheelCombo)) {
        combo->SelectItem(second ? 1 : 0, false, false);
      }
      return swing ? kKindMouseSwing : kKindMouseWheel;
    }
    case devlink::kFnMouseFire:
      SetEditNumber(kFireIntervalEdit, a.param1);
      SetEditNumber(kFireCountEdit, a.param2);
      return kKindMouseFire;
    case devlink::kFnKeyboard: {
      if (a.param1 == devlink::kShortcutModifier) {
        // A right-hand-Ctrl code with no shortcut row still shows as a shortcut, with the combo
        // left as it was.
        const int row = FindParams(devlink::kShortcutCatalogue, a.param1, a.param2);
        if (row >= 0) {
          if (auto* combo = ChildAs<dui::CComboUI>(kShortcutCombo)) combo->SelectItem(row, false, false);
        }
        return kKindComboKey;
      }
      if (a.param1 > 128) return kKindKeyboardKey;  // refused before it gets here
      const std::optional<size_t> row = KeyRowOfUsage(a.param2);
      // For any modifier bits, the option comes from ModifierOptionOfBits, which gives 0 when two
      // or more bits are set.
      if (a.param1 >= 1) {
        SelectModifier(ModifierOptionOfBits(a.param1));
        if (row) {
          SetKeyText(QString::fromLatin1(devlink::KeyCatalogue()[*row].languageKey));
        } else if (auto* edit = ChildAs<dui::CEditUI>(kKeyTextEdit)) {
          edit->SetText(QString());  // a modifier alone: no key name (not the last key's)
        }
        return kKindKeyboardKey;
      }
      // With no modifier, option 0 is selected along with the key's name.
      if (row) {
        SelectModifier(0);
        SetKeyText(QString::fromLatin1(devlink::KeyCatalogue()[*row].languageKey));
      } else {
        // No key has this usage: nothing is assigned until one is captured.
        SelectModifier(-1);
        if (auto* edit = ChildAs<dui::CEditUI>(kKeyTextEdit)) edit->SetText(QString());
        // The bytes are zeroed in a so that Show can store the cleared key back into current_.
        a.param1 = 0;
        a.param2 = 0;
      }
      return kKindKeyboardKey;
    }
    case devlink::kFnMacro:
    case devlink::kFnMacroRepeat: {
      auto* macros = ChildAs<dui::CComboUI>(kMacroCombo);
      auto* mode = ChildAs<dui::CComboUI>(kPlayModeCombo);
      // A macro number beyond the list clears both combos instead of selecting a missing row.
      const bool known = a.param1 < MacroCount();
      const bool repeat = a.type == devlink::kFnMacroRepeat;
      if (!known) {
        if (macros) macros->SelectItem(-1, false, false);
        if (mode) mode->SelectItem(-1, false, false);
      } else {
        if (macros) macros->SelectItem(a.param1, false, false);
        // Repeat play selects the kMacroRepeatMode item, while a plain macro's param2 is taken as
        // the play-mode item index.
        if (mode) mode->SelectItem(repeat ? kMacroRepeatMode : a.param2, false, false);
      }
      if (repeat) SetEditNumber(kRepeatEdit, a.param2);
      // The repeat count is written even for an unknown macro, but its row shows only for a known
      // macro in repeat mode.
      if (dui::CControlUI* row = Child(kRepeatRow)) row->SetVisible(repeat && known);
      return kKindMacro;
    }
    case devlink::kFnGunKey:
      // param1 is used directly as the gun combo's item index.
      if (auto* combo = ChildAs<dui::CComboUI>(kGunKeyCombo)) combo->SelectItem(a.param1, false, false);
      return kKindGunKey;
    case devlink::kFnShortcutShown:
      return kKindComboKey;
    // -1 makes Show hide the editor.
    default: return -1;
  }
}

dui::CComboUI* CKeySetControlUI::ComboOfKind(int kind) const {
  switch (kind) {
    case kKindMouseKey: return ChildAs<dui::CComboUI>(kMouseKeyCombo);
    case kKindMouseDpi: return ChildAs<dui::CComboUI>(kDpiCombo);
    case kKindMedia: return ChildAs<dui::CComboUI>(kMediaCombo);
    case kKindSystem: return ChildAs<dui::CComboUI>(kSystemCombo);
    case kKindGunKey: return ChildAs<dui::CComboUI>(kGunKeyCombo);
    case kKindComboKey: return ChildAs<dui::CComboUI>(kShortcutCombo);
    default: return nullptr;
  }
}

void CKeySetControlUI::SetEditNumber(const char* name, int value) {
  if (auto* edit = ChildAs<dui::CEditUI>(name)) edit->SetText(QString::number(value));
}

int CKeySetControlUI::ReadEditNumber(const char* name) const {
  auto* edit = ChildAs<dui::CEditUI>(name);
  // A missing edit reads as 0.
  return edit ? EditNumber(edit->GetText()) : 0;
}

// --- building an assignment --------------------------------------------------------

KeyAssignmentEntry CKeySetControlUI::BuildEntry() {
  if (!bound_) BindControls();
  const int kind = SelectedKind();
  // Building starts from current_, so keyIndex and any byte a page does not set carry over
  // unchanged.
  KeyAssignment a = current_;
  // Keeps the low 8 bits; for example, 300 becomes 44.
  auto byte = [](int v) { return static_cast<uint8_t>(v & 0xFF); };
  switch (kind) {
    case kKindMouseKey:
    case kKindMouseDpi:
    case kKindMedia:
    case kKindSystem:
    case kKindComboKey: {
      const std::span<const KeyFunction> list = CatalogueOfKind(kind);
      dui::CComboUI* combo = ComboOfKind(kind);
      const int row = combo ? combo->GetCurSel() : -1;
      // A row outside the catalogue, or no selection (-1), keeps the old function and only logs.
      if (row >= 0 && row < static_cast<int>(list.size())) {
        SetFunction(a, list[static_cast<size_t>(row)]);
      } else {
        sys::DebugOutF("CKeySetControlUI: kind %d without a chosen row; the assignment stays", kind);
      }
      break;
    }
    case kKindMouseSwing:
    case kKindMouseWheel: {
      const bool swing = kind == kKindMouseSwing;
      const int delay = ReadEditNumber(swing ? kSwingDelayEdit : kWheelDelayEdit);
      const int speed = ReadEditNumber(swing ? kSwingSpeedEdit : kWheelSpeedEdit);
      const int count = ReadEditNumber(swing ? kSwingCountEdit : kWheelCountEdit);
      auto* combo = ChildAs<dui::CComboUI>(swing ? kSwingCombo : kWheelCombo);
      const int direction = combo ? combo->GetCurSel() : -1;
      a.type = swing ? devlink::kFnMouseSwing : devlink::kFnMouseWheel;
      // For example, delay 3 and speed 5 give 0x35. Values above 15 keep only their low 4 bits, so
      // 17 counts as 1.
      a.param1 = byte(((delay & 0x0F) << 4) | (speed & 0x0F));
      if (direction == 1) {
        // For example, a swing count of 3 gives 0x83, and a wheel count of 125 gives (128 - 125) |
        // 0x80, which is 0x83 again, the same byte ShowOnControls reads back as 125.
        a.param2 = swing ? byte(count | 0x80) : byte((128 - count) | 0x80);
      } else if (direction == 0) {
        // The first direction keeps 7 bits; for example, 200 becomes 72. With no direction chosen
        // (-1), param2 stays as it was in current_.
        a.param2 = byte(count & 0x7F);
      }
      break;
    }
    case kKindMouseFire:
      a.type = devlink::kFnMouseFire;
      a.param1 = byte(ReadEditNumber(kFireIntervalEdit));
      a.param2 = byte(ReadEditNumber(kFireCountEdit));
      break;
    case kKindKeyboardKey:
      a.type = devlink::kFnKeyboard;
      // No modifier selected (-1) gives no bits.
      a.param1 = ModifierBitOfOption(GetModifier());
      // The key usage comes from current_, which CaptureKey set. It is dropped only when the key
      // text has been emptied.
      if (GetKeyText().isEmpty()) a.param2 = 0;
      break;
    case kKindMacro: {
      auto* macros = ChildAs<dui::CComboUI>(kMacroCombo);
      const int macro = macros ? macros->GetCurSel() : -1;
      // Without a chosen macro, the assignment stays exactly as current_ holds it.
      if (macro < 0 || MacroCount() == 0) break;
      auto* modes = ChildAs<dui::CComboUI>(kPlayModeCombo);
      const int mode = modes ? modes->GetCurSel() : -1;
      a.param1 = byte(macro);
      if (mode == kMacroRepeatMode) {
        a.type = devlink::kFnMacroRepeat;
        a.param2 = byte(ReadEditNumber(kRepeatEdit));
      } else {
        // No play mode chosen yet plays the macro once.
        a.type = devlink::kFnMacro;
        // No play mode chosen (-1) becomes mode 0.
        a.param2 = byte(std::max(mode, 0));
      }
      break;
    }
    case kKindGunKey: {
      auto* combo = ChildAs<dui::CComboUI>(kGunKeyCombo);
      const int gun = combo ? combo->GetCurSel() : -1;
      if (gun < 0) {
        sys::DebugOut("CKeySetControlUI: gun key without a chosen gun; the assignment stays");
        break;
      }
      a.type = devlink::kFnGunKey;
      a.param1 = byte(gun);
      a.param2 = 0;
      break;
    }
    default: {
      // Kind 0 (and anything unknown): the whole default assignment.
      a = default_;
      break;
    }
  }
  // Storing the result lets a later Show, BuildEntry or CaptureKey start from what was built here.
  current_ = a;
  return KeyAssignmentEntry{current_, default_};
}

// --- modifier options, key text, buttons ---------------------------------------------

void CKeySetControlUI::SelectModifier(int option) {
  // Every option is cleared first. An option outside the range, such as -1, leaves all of them
  // cleared.
  for (int n = 0; n < kModifierOptionCount; ++n) {
    if (dui::COptionUI* o = ModifierOption(n)) o->Selected(false, false);
  }
  if (dui::COptionUI* o = ModifierOption(option)) o->Selected(true, false);
}

int CKeySetControlUI::GetModifier() const {
  for (int n = 0; n < kModifierOptionCount; ++n) {
    dui::COptionUI* o = ModifierOption(n);
    if (o && o->IsSelected()) return n;
  }
  // -1 means no option is selected.
  return -1;
}

void CKeySetControlUI::SetKeyText(const QString& languageKey) {
  auto* label = ChildAs<dui::CLabelUI>(kTranslateLabel);
  auto* edit = ChildAs<dui::CEditUI>(kKeyTextEdit);
  if (!label || !edit) return;
  // The label receives the language key, and its text is read back as the shown name. Both are
  // remembered so a language change can tell whether the edit still shows this name.
  label->SetText(languageKey);
  keyTextId_ = languageKey;
  keyTextShown_ = label->GetText();
  edit->SetText(keyTextShown_);
}

void CKeySetControlUI::OnLanguageChanged() {
  CHorizontalLayoutUI::OnLanguageChanged();
  // The edit holds the name as text, not as a language key: a name that is
  // still shown is looked up again in the new language. An edit cleared or
  // showing another text since is left alone.
  auto* edit = ChildAs<dui::CEditUI>(kKeyTextEdit);
  if (!edit || keyTextId_.isEmpty() || edit->GetText() != keyTextShown_) return;
  SetKeyText(keyTextId_);
}

QString CKeySetControlUI::GetKeyText() const {
  auto* edit = ChildAs<dui::CEditUI>(kKeyTextEdit);
  return edit ? edit->GetText() : QString();
}

void CKeySetControlUI::SetEditButtonsEnabled(bool enabled) {
  // Only Apply, Cancel and Write are switched. The Default button keeps its own state.
  for (const char* name : {kApplyButton, kCancelButton, kWriteButton}) {
    if (dui::CControlUI* b = Child(name)) b->SetEnabled(enabled);
  }
}

// --- kinds and pages -------------------------------------------------------------

int CKeySetControlUI::FindKindItem(int kind) const {
  auto* combo = ChildAs<dui::CComboUI>(kFunctionCombo);
  if (!combo) return -1;
  for (int i = 0; i < combo->GetCount(); ++i) {
    const QString data = combo->GetItemAt(i)->GetUserData();
    // Items without user data are skipped, and the first item whose number equals the kind wins.
    // Hidden items can still match.
    if (!data.isEmpty() && EditNumber(data) == kind) return i;
  }
  return -1;
}

void CKeySetControlUI::SelectPage(int kind) {
  // The tab index is the kind number itself.
  if (auto* pages = ChildAs<dui::CTabLayoutUI>(kPages)) pages->SelectItem(kind);
}

int CKeySetControlUI::SelectedKind() const {
  auto* combo = ChildAs<dui::CComboUI>(kFunctionCombo);
  if (!combo || combo->GetCurSel() < 0) return -1;
  const QString data = combo->GetItemAt(combo->GetCurSel())->GetUserData();
  // An item without user data counts as no kind.
  return data.isEmpty() ? -1 : EditNumber(data);
}

int CKeySetControlUI::ShownPage() const {
  auto* pages = ChildAs<dui::CTabLayoutUI>(kPages);
  return pages ? pages->GetCurSel() : -1;
}

// --- the user's actions ----------------------------------------------------------

void CKeySetControlUI::OnKindChosen() {
  const int kind = SelectedKind();
  if (kind < 0) return;
  SelectPage(kind);
  // Choosing the keyboard kind clears the key name and every modifier option, so nothing from a
  // previous key remains visible.
  if (kind == kKindKeyboardKey) {
    if (auto* edit = ChildAs<dui::CEditUI>(kKeyTextEdit)) edit->SetText(QString());
    SelectModifier(-1);
  }
}

void CKeySetControlUI::OnPlayModeChosen() {
  auto* modes = ChildAs<dui::CComboUI>(kPlayModeCombo);
  // The repeat-count row shows only while repeat mode is chosen.
  if (dui::CControlUI* row = Child(kRepeatRow)) row->SetVisible(modes && modes->GetCurSel() == kMacroRepeatMode);
}

bool CKeySetControlUI::CaptureKey(uint16_t vk, bool extended) {
  // Returns false, changing nothing, when the pressed key has no catalogue row.
  const std::optional<size_t> found = devlink::FindCaptureRow(vk, extended);
  if (!found) return false;
  const size_t row = *found;
  const KeyFunction& f = devlink::KeyCatalogue()[row].function;
  // A modifier row selects its option, clears the key name, and makes current_ that modifier alone
  // with no key.
  if (row < devlink::kModifierRowCount) {
    SelectModifier(ModifierOptionOfBits(f.param1));
    if (auto* edit = ChildAs<dui::CEditUI>(kKeyTextEdit)) edit->SetText(QString());
    current_.type = devlink::kFnKeyboard;
    current_.param1 = f.param1;
    current_.param2 = 0;
    return true;
  }
  // A plain key keeps the chosen modifier option; when none is chosen, option 0 (no modifier) is
  // selected.
  int option = GetModifier();
  if (option < 0) {
    SelectModifier(0);
    option = 0;
  }
  SetKeyText(QString::fromLatin1(devlink::KeyCatalogue()[row].languageKey));
  current_.type = devlink::kFnKeyboard;
  // The modifier bits come from the option, so they are one of the four bits of options 1-4, or
  // none.
  current_.param1 = ModifierBitOfOption(option);
  current_.param2 = f.param2;
  return true;
}

}  // namespace panels
