#include "panels/macro/macro_key_table.h"

#include <array>

#include "platform/input/hook_records.h"

namespace panels {
namespace {

constexpr MacroKeyRow Mod(const char* name, uint8_t scan, bool ext, uint8_t bit) { return {name, scan, ext, bit, 0}; }
constexpr MacroKeyRow Key(const char* name, uint8_t scan, bool ext, uint8_t usage) {
  return {name, scan, ext, 0, usage};
}

constexpr std::array<MacroKeyRow, kMacroKeyRowCount> kKeys = {{
    Mod("LCtrl", 0x1D, false, 0x01),   Mod("LShift", 0x2A, false, 0x02), Mod("LAlt", 0x38, false, 0x04),
    Mod("LWin", 0x5B, true, 0x08),     Mod("RCtrl", 0x1D, true, 0x10),   Mod("RShift", 0x36, true, 0x20),
    Mod("RAlt", 0x38, true, 0x40),     Mod("RWin", 0x5C, true, 0x80),
    Key("A", 0x1E, false, 0x04),       Key("B", 0x30, false, 0x05),      Key("C", 0x2E, false, 0x06),
    Key("D", 0x20, false, 0x07),       Key("E", 0x12, false, 0x08),      Key("F", 0x21, false, 0x09),
    Key("G", 0x22, false, 0x0A),       Key("H", 0x23, false, 0x0B),      Key("I", 0x17, false, 0x0C),
    Key("J", 0x24, false, 0x0D),       Key("K", 0x25, false, 0x0E),      Key("L", 0x26, false, 0x0F),
    Key("M", 0x32, false, 0x10),       Key("N", 0x31, false, 0x11),      Key("O", 0x18, false, 0x12),
    Key("P", 0x19, false, 0x13),       Key("Q", 0x10, false, 0x14),      Key("R", 0x13, false, 0x15),
    Key("S", 0x1F, false, 0x16),       Key("T", 0x14, false, 0x17),      Key("U", 0x16, false, 0x18),
    Key("V", 0x2F, false, 0x19),       Key("W", 0x11, false, 0x1A),      Key("X", 0x2D, false, 0x1B),
    Key("Y", 0x15, false, 0x1C),       Key("Z", 0x2C, false, 0x1D),
    Key("1", 0x02, false, 0x1E),       Key("2", 0x03, false, 0x1F),      Key("3", 0x04, false, 0x20),
    Key("4", 0x05, false, 0x21),       Key("5", 0x06, false, 0x22),      Key("6", 0x07, false, 0x23),
    Key("7", 0x08, false, 0x24),       Key("8", 0x09, false, 0x25),      Key("9", 0x0A, false, 0x26),
    Key("0", 0x0B, false, 0x27),
    Key("Enter", 0x1C, false, 0x28),   Key("Esc", 0x01, false, 0x29),    Key("BackSpace", 0x0E, false, 0x2A),
    Key("Tab", 0x0F, false, 0x2B),     Key("Space", 0x39, false, 0x2C),  Key("-", 0x0C, false, 0x2D),
    Key("=", 0x0D, false, 0x2E),       Key("[", 0x1A, false, 0x2F),      Key("]", 0x1B, false, 0x30),
    Key("xiegang", 0x2B, false, 0x31), Key(";", 0x27, false, 0x33),      Key("'", 0x28, false, 0x34),
    Key("`", 0x29, false, 0x35),       Key("<", 0x33, false, 0x36),      Key(".", 0x34, false, 0x37),
    Key("/", 0x35, false, 0x38),       Key("Caps Lock", 0x3A, false, 0x39),
    Key("F1", 0x3B, false, 0x3A),      Key("F2", 0x3C, false, 0x3B),     Key("F3", 0x3D, false, 0x3C),
    Key("F4", 0x3E, false, 0x3D),      Key("F5", 0x3F, false, 0x3E),     Key("F6", 0x40, false, 0x3F),
    Key("F7", 0x41, false, 0x40),      Key("F8", 0x42, false, 0x41),     Key("F9", 0x43, false, 0x42),
    Key("F10", 0x44, false, 0x43),     Key("F11", 0x57, false, 0x44),    Key("F12", 0x58, false, 0x45),
    Key("Print Screen", 0x37, true, 0x46), Key("Scroll Lock", 0x46, false, 0x47), Key("Pause", 0x45, false, 0x48),
    Key("Insert", 0x52, true, 0x49),   Key("Home", 0x47, true, 0x4A),    Key("Page Up", 0x49, true, 0x4B),
    Key("Delete", 0x53, true, 0x4C),   Key("End", 0x4F, true, 0x4D),     Key("Page Down", 0x51, true, 0x4E),
    Key("Right", 0x4D, true, 0x4F),    Key("Left", 0x4B, true, 0x50),    Key("Down", 0x50, true, 0x51),
    Key("Up", 0x48, true, 0x52),       Key("Num Lock", 0x45, true, 0x53), Key("Num /", 0x35, true, 0x54),
    Key("Num *", 0x37, false, 0x55),   Key("Num -", 0x4A, false, 0x56),  Key("Num +", 0x4E, false, 0x57),
    Key("Num Enter", 0x1C, true, 0x58),
    Key("Num 1", 0x4F, false, 0x59),   Key("Num 2", 0x50, false, 0x5A),  Key("Num 3", 0x51, false, 0x5B),
    Key("Num 4", 0x4B, false, 0x5C),   Key("Num 5", 0x4C, false, 0x5D),  Key("Num 6", 0x4D, false, 0x5E),
    Key("Num 7", 0x47, false, 0x5F),   Key("Num 8", 0x48, false, 0x60),  Key("Num 9", 0x49, false, 0x61),
    Key("Num 0", 0x52, false, 0x62),   Key("Num .", 0x53, false, 0x63),  Key("Application", 0x5D, true, 0x65),
    Key("K45", 0x56, false, 0x64),     Key("K56", 0x73, false, 0x87),    Key("K14", 0x7D, false, 0x89),
    Key("K107", 0x7E, false, 0x85),    Key("K131", 0x7B, false, 0x8B),   Key("K132", 0x79, false, 0x8A),
    Key("K133", 0x70, false, 0x88),    Key("K150", 0x71, false, 0x91),   Key("K151", 0x72, false, 0x90),
}};

constexpr int kRightShiftRow = 5;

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

std::span<const MacroKeyRow> MacroKeyTable() { return kKeys; }

std::optional<int> FindMacroKeyByScan(uint32_t scan, bool extended) {
  if (scan == kKeys[kRightShiftRow].scan) return kRightShiftRow;  // with or without the flag
  for (int i = 0; i < kMacroKeyRowCount; ++i) {
    if (kKeys[static_cast<size_t>(i)].scan == scan && kKeys[static_cast<size_t>(i)].extended == extended) return i;
  }
  return std::nullopt;
}

std::optional<int> FindMacroModifierRow(int bit) {
  for (int i = 0; i < 8; ++i) {
    if (kKeys[static_cast<size_t>(i)].modifier == bit) return i;
  }
  return std::nullopt;
}

std::optional<int> FindMacroUsageRow(int usage) {
  if (usage == 0) return std::nullopt;
  for (int i = 8; i < kMacroKeyRowCount; ++i) {
    if (kKeys[static_cast<size_t>(i)].usage == usage) return i;
  }
  return std::nullopt;
}

std::string MacroKeyTextId(int row) {
  if (row < 0 || row >= kMacroKeyRowCount) return {};
  return std::string(kKeyTextPrefix) + kKeys[static_cast<size_t>(row)].name;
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
    if (type == 1 && r.button != button) continue;
    return i;
  }
  return std::nullopt;
}

}  // namespace panels
