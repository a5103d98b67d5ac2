/*
 * Builds a table of the keys a macro can record on first use, pairing each catalogue row with its
 * hook capture record, and holds a fixed table of mouse events. Lookups turn a hook record (scan
 * plus extended flag), a modifier bit or a HID usage into a row index, and a row into its language
 * key. Mouse lookups map a hook message, or a stored event's type, button and action, to a row of
 * the mouse table.
 */
#include "panels/macro/macro_key_table.h"

#include <array>

#include "device_link/key_catalogue.h"
#include "platform/input/hook_records.h"

namespace panels {
namespace {

constexpr uint8_t kRightShiftScan = 0x36;

// The catalogue's first 113 rows with what the hook reports for each.
std::array<MacroKeyRow, kMacroKeyRowCount> BuildKeys() {
  // The capture table is read at the same indexes as the key rows, so both must have the same
  // length or the loop would read past its end.
  static_assert(devlink::kCaptureRowCount == kMacroKeyRowCount);
  std::array<MacroKeyRow, kMacroKeyRowCount> keys{};
  const auto catalogue = devlink::KeyCatalogue();
  const auto capture = devlink::CaptureTable();
  for (size_t i = 0; i < keys.size(); ++i) {
    const devlink::KeyCatalogueRow& row = catalogue[i];
    // Modifier rows keep the function's param1 as their bit and get usage 0. The other rows keep
    // param2 as their usage and get modifier 0, so each row carries only one of the two.
    const bool modifier = i < devlink::kModifierRowCount;
    keys[i] = MacroKeyRow{row.languageKey, capture[i].scan, capture[i].extended,
                          modifier ? row.function.param1 : uint8_t{0}, modifier ? uint8_t{0} : row.function.param2};
  }
  return keys;
}

const std::array<MacroKeyRow, kMacroKeyRowCount>& Keys() {
  // Built once, on the first call; every later call returns the same array.
  static const std::array<MacroKeyRow, kMacroKeyRowCount> keys = BuildKeys();
  return keys;
}

constexpr std::array<MacroMouseRow, kMacroMouseRowCount> kMouse = {{
    {input::WM_LBUTTONDOWN, 1, 1, true, "mouse_key_left"},
    {input::WM_LBUTTONUP, 1, 1, false, "mouse_key_left"},
    {input::WM_RBUTTONDOWN, 1, 2, true, "mouse_key_right"},
    {input::WM_RBUTTONUP, 1, 2, false, "mouse_key_right"},
    {input::WM_MBUTTONDOWN, 1, 4, true, "mouse_key_middle"},
    {input::WM_MBUTTONUP, 1, 4, false, "mouse_key_middle"},
    {input::WM_XBUTTONDOWN, 1, 16, true, "mouse_key_forward"},
    {input::WM_XBUTTONUP, 1, 16, false, "mouse_key_forward"},
    {input::WM_XBUTTONDOWN, 1, 8, true, "mouse_key_back"},
    {input::WM_XBUTTONUP, 1, 8, false, "mouse_key_back"},
    {0, 4, 0, true, "mouse_move_to_left_text"},
    {0, 4, 0, false, "mouse_move_to_right_text"},
    {0, 5, 0, true, "mouse_move_to_up_text"},
    {0, 5, 0, false, "mouse_move_to_down_text"},
}};

}  // namespace

std::span<const MacroKeyRow> MacroKeyTable() { return Keys(); }

std::optional<int> FindMacroKeyByScan(uint32_t scan, bool extended) {
  // For scan 0x36 the incoming flag is replaced by row 5's flag, so that scan matches the same row
  // whichever flag the hook reports.
  const auto& keys = Keys();
  // Right Shift is found with or without the extended flag.
  if (scan == kRightShiftScan) extended = keys[5].extended;
  for (int i = 0; i < kMacroKeyRowCount; ++i) {
    if (keys[static_cast<size_t>(i)].scan == scan && keys[static_cast<size_t>(i)].extended == extended) return i;
  }
  return std::nullopt;
}

std::optional<int> FindMacroModifierRow(int bit) {
  for (int i = 0; i < static_cast<int>(devlink::kModifierRowCount); ++i) {
    if (Keys()[static_cast<size_t>(i)].modifier == bit) return i;
  }
  return std::nullopt;
}

std::optional<int> FindMacroUsageRow(int usage) {
  // Zero marks rows without a usage, so it never names a key.
  if (usage == 0) return std::nullopt;
  for (int i = static_cast<int>(devlink::kFirstKeyRow); i < kMacroKeyRowCount; ++i) {
    if (Keys()[static_cast<size_t>(i)].usage == usage) return i;
  }
  return std::nullopt;
}

std::string MacroKeyTextId(int row) {
  // Out-of-range rows give an empty string.
  if (row < 0 || row >= kMacroKeyRowCount) return {};
  return Keys()[static_cast<size_t>(row)].textId;
}

std::span<const MacroMouseRow> MacroMouseTable() { return kMouse; }

std::optional<int> FindMacroMouseRow(uint32_t message, uint16_t xButton) {
  switch (message) {
    case input::WM_LBUTTONDOWN: return 0;
    case input::WM_LBUTTONUP: return 1;
    case input::WM_RBUTTONDOWN: return 2;
    case input::WM_RBUTTONUP: return 3;
    case input::WM_MBUTTONDOWN: return 4;
    case input::WM_MBUTTONUP: return 5;
    case input::WM_XBUTTONDOWN:
      // X button 2 maps to the forward rows (6 down, 7 up) and X button 1 to the back rows (8, 9);
      // any other value gives nothing.
      if (xButton == input::XBUTTON2) return 6;
      if (xButton == input::XBUTTON1) return 8;
      return std::nullopt;
    case input::WM_XBUTTONUP:
      if (xButton == input::XBUTTON2) return 7;
      if (xButton == input::XBUTTON1) return 9;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<int> FindMacroMouseRowOfEvent(int type, int button, bool down) {
  for (int i = 0; i < kMacroMouseRowCount; ++i) {
    const MacroMouseRow& r = kMouse[static_cast<size_t>(i)];
    if (r.type != type || r.down != down) continue;
    // Moves (types 4 and 5) keep a distance where buttons keep a code, so only button rows compare
    // the button. For example, type 4 with down true gives row 10, and type 1 with button 8 down
    // gives row 8.
    if (type == 1 && r.button != button) continue;
    return i;
  }
  return std::nullopt;
}

}  // namespace panels
