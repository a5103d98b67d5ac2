/*
 * Places each of the 170 LED numbers on the 6 x 23 matrix and searches it. CellOfLed scans row by
 * row and returns the first cell holding the LED; PlacedLedCount counts every cell that is not
 * kEmptyCell (170, one past the last LED).
 */
#include "devices/keyboard/keyboard_layout.h"

namespace keyboard {
// Each cell holds an LED number, and 170 marks a cell without an LED; for example, row 0 begins
// with two empty cells and ends with four.
const std::array<std::array<uint8_t, kMatrixColumns>, kMatrixRows> kLedMatrix = {{
    {170, 170, 0, 1, 2, 3, 4, 18, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 170, 170, 170, 170},
    {120, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 101, 35, 36, 37, 38, 39, 40, 41},
    {121, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 103, 56, 57, 58, 59, 60, 61, 16},
    {122, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 62, 75, 79, 82, 83, 17, 76, 77, 78, 119},
    {123, 84, 102, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 100, 19, 95, 80, 96, 81, 97, 98, 99, 118},
    {124, 105, 106, 20, 107, 126, 127, 108, 128, 129, 109, 125, 110, 111, 130, 112, 113, 114, 115, 116, 104, 117, 131},
}};

std::optional<MatrixCell> CellOfLed(int led) {
  if (led < 0 || led >= kLayoutSize) return std::nullopt;
  for (int r = 0; r < kMatrixRows; ++r) {
    for (int c = 0; c < kMatrixColumns; ++c) {
      if (kLedMatrix[static_cast<size_t>(r)][static_cast<size_t>(c)] == led) return MatrixCell{r, c};
    }
  }
  return std::nullopt;
}

int PlacedLedCount() {
  int n = 0;
  for (const auto& row : kLedMatrix) {
    for (uint8_t v : row) n += v != kEmptyCell;
  }
  return n;
}

}  // namespace keyboard
