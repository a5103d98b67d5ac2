#pragma once
// The keyboard's fixed tables: the 170 layout indices (the page's key_/light_
// buttons, the profile's key list and the LED frame all count this way), the
// factory function of every key, and where each LED sits on the 6 x 23 LED
// matrix. No Qt.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace keyboard {

inline constexpr int kLayoutSize = 170;  // layout indices and LEDs 0..169
inline constexpr int kKeyCount = 126;    // layout indices 0..125 are keys
inline constexpr int kMatrixRows = 6;
inline constexpr int kMatrixColumns = 23;
inline constexpr uint8_t kEmptyCell = 170;
inline constexpr int kFnKey = 110;

// A key function: type, parameter 1, parameter 2.
struct KeyCode {
  uint8_t type = 0;
  uint8_t p1 = 0;
  uint8_t p2 = 0;
  bool operator==(const KeyCode&) const = default;
};
// The code of layout places that are not keys (and of 18-20 and 104).
inline constexpr KeyCode kNoKeyCode{0x20, 0x00, 0x00};

// The factory function of every layout index: the key catalogue's row of the
// key's name, or for 17 the one code the catalogue does not list; places
// without a key have kNoKeyCode.
std::span<const KeyCode, kLayoutSize> LayoutCodes();
// The catalogue name each key index is looked up by (empty: no key there).
std::string_view LayoutKeyName(int index);

// LEDs by matrix row (top to bottom) and column (left to right).
extern const std::array<std::array<uint8_t, kMatrixColumns>, kMatrixRows> kLedMatrix;

struct MatrixCell {
  int row = 0;
  int column = 0;
  bool operator==(const MatrixCell&) const = default;
};
// The first cell holding the LED (row by row); nothing for LEDs off the matrix.
std::optional<MatrixCell> CellOfLed(int led);
// How many LEDs the matrix places (132).
int PlacedLedCount();

}  // namespace keyboard
