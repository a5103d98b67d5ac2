#pragma once
// Where the keyboard's LEDs sit: 6 rows (top to bottom) by 23 columns (left
// to right). LEDs and layout indices count 0..169 alike; 170 marks a cell
// without an LED. The lighting effects walk this matrix by rows, by columns
// and by the lanes of column bytes (bit r = row r).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace keyboard::engine {

inline constexpr size_t kLedCount = 170;
inline constexpr size_t kMatrixRows = 6;
inline constexpr size_t kMatrixColumns = 23;
// "No LED" in every table of the engine (an empty matrix cell, a fill
// position without a LED, an unused column-table entry).
inline constexpr uint8_t kNoLed = 170;

inline constexpr std::array<std::array<uint8_t, kMatrixColumns>, kMatrixRows> kLedMatrix = {{
    {170, 170, 0, 1, 2, 3, 4, 18, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 170, 170, 170, 170},
    {120, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 101, 35, 36, 37, 38, 39, 40, 41},
    {121, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 103, 56, 57, 58, 59, 60, 61, 16},
    {122, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 62, 75, 79, 82, 83, 17, 76, 77, 78, 119},
    {123, 84, 102, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 100, 19, 95, 80, 96, 81, 97, 98, 99, 118},
    {124, 105, 106, 20, 107, 126, 127, 108, 128, 129, 109, 125, 110, 111, 130, 112, 113, 114, 115, 116, 104, 117, 131},
}};

struct MatrixCell {
  int row = 0;
  int column = 0;
  bool operator==(const MatrixCell&) const = default;
};

// The first cell holding the LED, row by row; nothing for a LED off the
// matrix (or a number that is no LED).
constexpr std::optional<MatrixCell> CellOfLed(int led) {
  if (led < 0 || led >= static_cast<int>(kLedCount)) return std::nullopt;
  for (size_t r = 0; r < kMatrixRows; ++r) {
    for (size_t c = 0; c < kMatrixColumns; ++c) {
      if (kLedMatrix[r][c] == led) return MatrixCell{static_cast<int>(r), static_cast<int>(c)};
    }
  }
  return std::nullopt;
}

// How many LEDs the matrix places.
constexpr int PlacedLedCount() {
  int n = 0;
  for (const auto& row : kLedMatrix) {
    for (uint8_t v : row) n += v != kNoLed ? 1 : 0;
  }
  return n;
}

}  // namespace keyboard::engine
