/*
 * Describes a key assignment as a KeyFunctionText. DescribeKeyFunction switches on the function
 * type and, depending on that type, produces one of four things: a row-numbered language id from
 * one of the device-link catalogues, a name from the key catalogue, the user's macro name, or a
 * hex literal for codes nothing names. Keyboard keys go through KeyboardKey, which lists a
 * language id for each modifier bit and then one for the key. KeyFunctionDisplay translates each
 * id through the resource manager and joins the results with " + ".
 */
#include "panels/keyset/key_function_text.h"

#include <array>
#include <cstdio>
#include <span>

#include "device_link/key_catalogue.h"
#include "panels/keyset/key_set_control_ui.h"
#include "platform/dui/resource_manager.h"

namespace panels {
namespace {

using config_store::KeyAssignment;
using devlink::KeyFunction;

// Item texts of the mouse-button combo, in catalogue order.
constexpr std::array<const char*, devlink::kMouseButtonCatalogue.size()> kMouseButtonIds = {
    "mouse_key_left", "mouse_key_middle", "mouse_key_right", "mouse_key_forward", "mouse_key_back"};

// For example, KindId(2) gives "keyset_kind_2_text".
std::string KindId(int kind) { return "keyset_kind_" + std::to_string(kind) + "_text"; }

// All three bytes must match. The first matching row wins, and no match gives -1.
int FindFunction(std::span<const KeyFunction> list, const KeyAssignment& a) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == KeyFunction{a.type, a.param1, a.param2}) return static_cast<int>(i);
  }
  return -1;
}

// The key catalogue's name of a function (consumer, system, FN, M keys, a
// plain key), or empty.
std::string CatalogueName(uint8_t type, uint8_t p1, uint8_t p2) {
  for (const devlink::KeyCatalogueRow& row : devlink::KeyCatalogue()) {
    if (row.function == KeyFunction{type, p1, p2}) return row.languageKey;
  }
  return {};
}

KeyFunctionText Ids(std::initializer_list<std::string> ids) { return KeyFunctionText{ids, {}}; }

KeyFunctionText Unknown(const KeyAssignment& a) {
  wchar_t text[24];
  // For type 0x55, param1 1 and param2 2 this prints "0x55 01 02". At most 10 characters are
  // produced, well within the 24-character buffer.
  std::swprintf(text, sizeof text / sizeof text[0], L"0x%02X %02X %02X", unsigned(a.type), unsigned(a.param1),
                unsigned(a.param2));
  return KeyFunctionText{{}, text};
}

KeyFunctionText KeyboardKey(const KeyAssignment& a) {
  // A right-hand-Ctrl code that matches a shortcut row is named by its row. Any other such code
  // falls through and is named modifier by modifier.
  if (a.param1 == devlink::kShortcutModifier) {
    const int row = FindFunction(devlink::kShortcutCatalogue, a);
    if (row >= 0) return Ids({"keyset_shortcut_" + std::to_string(row) + "_text"});
  }
  KeyFunctionText text;
  const auto catalogue = devlink::KeyCatalogue();
  // Modifier names come first, in catalogue row order, with one name for each set bit.
  for (size_t row = 0; row < devlink::kModifierRowCount; ++row) {
    if (a.param1 & devlink::ModifierBitOfRow(row)) text.ids.emplace_back(catalogue[row].languageKey);
  }
  if (a.param2 != 0) {
    const std::string key = CatalogueName(devlink::kFnKeyboard, 0, a.param2);
    // A key usage the catalogue does not know makes the whole assignment unknown, even when its
    // modifiers are named.
    if (key.empty()) return Unknown(a);
    text.ids.push_back(key);
  }
  // With no modifier bits and no key, only the generic keyboard-key text remains.
  if (text.ids.empty()) return Ids({KindId(kKindKeyboardKey)});
  return text;
}

}  // namespace

KeyFunctionText DescribeKeyFunction(const KeyAssignment& a, const std::vector<std::wstring>& macroNames) {
  switch (a.type) {
    case 0: return Ids({KindId(kKindDefault)});
    case devlink::kFnMouseButton: {
      const int row = FindFunction(devlink::kMouseButtonCatalogue, a);
      // A parameter pair with no catalogue row falls back to the hex literal.
      return row >= 0 ? Ids({kMouseButtonIds[static_cast<size_t>(row)]}) : Unknown(a);
    }
    case devlink::kFnMouseSwing: return Ids({KindId(kKindMouseSwing)});
    case devlink::kFnMouseWheel: return Ids({KindId(kKindMouseWheel)});
    case devlink::kFnMouseDpi: {
      const int row = FindFunction(devlink::kDpiActionCatalogue, a);
      return row >= 0 ? Ids({"keyset_dpi_" + std::to_string(row) + "_text"}) : Unknown(a);
    }
    case devlink::kFnMouseFire: return Ids({KindId(kKindMouseFire)});
    case devlink::kFnKeyboard: return KeyboardKey(a);
    case devlink::kFnMacro:
    case devlink::kFnMacroRepeat:
      // param1 indexes macroNames. A number beyond the list, or a macro whose name is empty, falls
      // back to the generic macro text.
      if (a.param1 < macroNames.size() && !macroNames[a.param1].empty()) return KeyFunctionText{{}, macroNames[a.param1]};
      return Ids({KindId(kKindMacro)});
    case devlink::kFnGunKey:
      // Gun numbers from 0 up to, but not including, kGunKeyCount get their own id; any larger
      // number is shown as hex.
      if (a.param1 < kGunKeyCount) return Ids({"shoot_gun_op_" + std::to_string(a.param1) + "_text"});
      return Unknown(a);
    case devlink::kFnShortcutShown: return Ids({KindId(kKindComboKey)});
    default: {
      // Media, system, FN and the M keys are named by the key catalogue.
      const std::string name = CatalogueName(a.type, a.param1, a.param2);
      return name.empty() ? Unknown(a) : Ids({name});
    }
  }
}

QString KeyFunctionDisplay(const KeyFunctionText& text) {
  // An empty id list means the literal is the whole text.
  if (text.ids.empty()) return QString::fromStdWString(text.literal);
  QStringList parts;
  for (const std::string& id : text.ids) {
    const QString t = dui::CResourceManager::GetInstance()->GetText(QString::fromStdString(id));
    // An id with no translation is shown as the id itself, so a missing text still shows
    // something.
    parts << (t.isEmpty() ? QString::fromStdString(id) : t);
  }
  return parts.join(QStringLiteral(" + "));
}

}  // namespace panels
