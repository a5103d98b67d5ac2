/*
 * Builds the factory function of every layout index once. Each key index 0..125 with a catalogue
 * name is looked up in the key catalogue, index 17 gets one fixed code, and every other place
 * keeps kNoKeyCode. LayoutCodes caches the result in a function-local static, so the catalogue is
 * read on the first call only. LayoutKeyName returns the name table's entry, which is empty for
 * places without a name and for indices outside 0..125.
 */
#include "devices/keyboard/keyboard_layout.h"

#include "device_link/key_catalogue.h"

namespace keyboard {

namespace {

// The catalogue name of every layout index that is a catalogue key; nullptr
// for places without a key and for 17, whose code the catalogue does not list.
constexpr std::array<const char*, kKeyCount> kKeyNames = {
    // 0-15
    "Esc", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Print Screen",
    "Scroll Lock", "Pause",
    // 16-20
    "GM", nullptr, nullptr, nullptr, nullptr,
    // 21-41
    "`", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "BackSpace", "Insert", "Home", "Page Up",
    "Num Lock", "Num /", "Num *", "Num -",
    // 42-62
    "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "xiegang", "Delete", "End", "Page Down",
    "Num 7", "Num 8", "Num 9", "K42",
    // 63-83
    "Caps Lock", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "Enter", "Num 4", "Num 5", "Num 6",
    "K132", "K131", "K151", "K150", "K133",
    // 84-104
    "LShift", "Z", "X", "C", "V", "B", "N", "M", "<", ".", "/", "RShift", "Up", "Num 1", "Num 2", "Num 3", "K56",
    "K14", "K45", "K107", nullptr,
    // 105-125
    "LCtrl", "LWin", "LAlt", "Space", "RAlt", "FN", "Application", "RCtrl", "Left", "Down", "Right", "Num 0",
    "Num .", "Num Enter", "Num +", "M1", "M2", "M3", "M4", "M5", "RWin",
};

// Starts with all 170 places at kNoKeyCode. A name for which the catalogue returns no row leaves
// its index at kNoKeyCode, and callers such as IsComplete and HasFactoryKey then treat it as a
// place without a key.
std::array<KeyCode, kLayoutSize> BuildCodes() {
  std::array<KeyCode, kLayoutSize> t{};
  t.fill(kNoKeyCode);
  for (int i = 0; i < kKeyCount; ++i) {
    const char* name = kKeyNames[static_cast<size_t>(i)];
    if (!name) continue;
    const devlink::KeyCatalogueRow* row = devlink::KeyRowByName(name);
    if (row) t[static_cast<size_t>(i)] = {row->function.type, row->function.param1, row->function.param2};
  }
  // Set after the loop. kKeyNames[17] is nullptr, so the loop never writes this place.
  t[17] = {0xA0, 0x24, 0x00};  // the one key function the catalogue does not list
  return t;
}

}  // namespace

std::span<const KeyCode, kLayoutSize> LayoutCodes() {
  // Built on the first call only; the static is initialised once even if several threads call it.
  // The returned span refers to this static storage, so it stays valid for the program's life.
  static const std::array<KeyCode, kLayoutSize> codes = BuildCodes();
  return codes;
}

std::string_view LayoutKeyName(int index) {
  // Indices 126..169 are LEDs without a key, so they have no name.
  if (index < 0 || index >= kKeyCount) return {};
  const char* name = kKeyNames[static_cast<size_t>(index)];
  return name ? std::string_view(name) : std::string_view();
}

}  // namespace keyboard
