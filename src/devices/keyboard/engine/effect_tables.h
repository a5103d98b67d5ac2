#pragma once
// Constant tables of the keyboard's lighting effects. The colour wheel, the
// breathing curve, the 96-value wave curve, the brightness levels, the blink
// periods and the palette are the shared ones of devices/effects.
//
// Every LED number below 170 is a LED; kNoLed (170) is "no LED".

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "devices/keyboard/engine/led_matrix.h"

namespace keyboard::engine {

namespace detail {

// A run "a-b" of LED numbers, stepping by 1 up or down; a == b is one LED.
struct Run {
  uint8_t from;
  uint8_t to;
};

constexpr size_t RunsLength(std::initializer_list<Run> runs) {
  size_t n = 0;
  for (const Run& r : runs) n += (r.from <= r.to ? r.to - r.from : r.from - r.to) + 1u;
  return n;
}

template <size_t N>
constexpr std::array<uint8_t, N> ExpandRuns(std::initializer_list<Run> runs, uint8_t fill) {
  std::array<uint8_t, N> out{};
  for (auto& v : out) v = fill;
  size_t i = 0;
  for (const Run& r : runs) {
    if (r.from <= r.to) {
      for (int v = r.from; v <= r.to; ++v) out[i++] = static_cast<uint8_t>(v);
    } else {
      for (int v = r.from; v >= r.to; --v) out[i++] = static_cast<uint8_t>(v);
    }
  }
  return out;
}

}  // namespace detail

// A short list of LEDs (a ring, a sweep row, a path step).
template <size_t Capacity>
struct LedGroup {
  uint8_t count = 0;
  std::array<uint8_t, Capacity> leds{};

  constexpr const uint8_t* begin() const { return leds.data(); }
  constexpr const uint8_t* end() const { return leds.data() + count; }
};

template <size_t Capacity>
constexpr LedGroup<Capacity> Group(std::initializer_list<uint8_t> leds) {
  LedGroup<Capacity> g;
  for (uint8_t v : leds) g.leds[g.count++] = v;
  return g;
}

// Brightness curve of the flashing effects: a quick rise to 255 at entry
// 24, a slow fall to 0 at entry 88, then dark up to entry 191.
inline constexpr std::array<uint8_t, 88> kFlashShape = {
    0,   4,   8,   14,  22,  33,  45,  61,  77,  84,  100, 110, 120, 130, 140, 150, 158, 166,
    175, 182, 191, 204, 220, 234, 255, 248, 241, 234, 227, 220, 213, 206, 200, 194, 188, 182,
    176, 170, 164, 158, 152, 146, 140, 134, 129, 124, 119, 114, 109, 104, 99,  94,  89,  85,
    81,  77,  73,  69,  65,  61,  57,  53,  49,  45,  42,  39,  36,  33,  30,  27,  24,  22,
    20,  18,  16,  14,  12,  10,  9,   8,   7,   6,   5,   4,   3,   2,   2,   1,
};
inline constexpr std::array<uint8_t, 192> kFlashCurve = [] {
  std::array<uint8_t, 192> t{};
  for (size_t i = 0; i < kFlashShape.size(); ++i) t[i] = kFlashShape[i];
  return t;
}();

// The snake: 107 LEDs in the order the snake effects walk them.
inline constexpr size_t kSnakeLength = 107;
inline constexpr std::array<uint8_t, kSnakeLength> kSnakeOrder = detail::ExpandRuns<kSnakeLength>(
    {{15, 0}, {21, 21}, {42, 42}, {63, 63}, {84, 84}, {105, 109}, {125, 125}, {110, 119}, {41, 22},
     {43, 43}, {64, 64}, {102, 102}, {85, 99}, {78, 78}, {61, 44}, {65, 74}, {62, 62}, {75, 77}},
    kNoLed);
static_assert(detail::RunsLength({{15, 0}, {21, 21}, {42, 42}, {63, 63}, {84, 84}, {105, 109}, {125, 125},
                                  {110, 119}, {41, 22}, {43, 43}, {64, 64}, {102, 102}, {85, 99}, {78, 78},
                                  {61, 44}, {65, 74}, {62, 62}, {75, 77}}) == kSnakeLength);

// Position of each LED in the snake order, kNoLed for a LED off the snake.
inline constexpr std::array<uint8_t, kLedCount> kSnakePosition = [] {
  std::array<uint8_t, kLedCount> t{};
  for (auto& v : t) v = kNoLed;
  for (size_t n = 0; n < kSnakeOrder.size(); ++n) t[kSnakeOrder[n]] = static_cast<uint8_t>(n);
  return t;
}();

// The fill effect's 170 positions: LEDs for positions 0-109 (two of them
// without a LED), no LED for 110-125, LED 0 for 126-169.
inline constexpr size_t kFillLength = 170;
inline constexpr std::array<uint8_t, kFillLength> kFillOrder = [] {
  constexpr uint8_t kNone = kNoLed;
  auto t = detail::ExpandRuns<kFillLength>({{0, 15}, {17, 20}, {41, 21}, {42, 61}, {119, 119}, {78, 75},
                                            {kNone, kNone}, {74, 63}, {84, 84}, {kNone, kNone}, {85, 99},
                                            {118, 105}},
                                           kNoLed);
  for (size_t i = 126; i < kFillLength; ++i) t[i] = 0;
  return t;
}();

// Seven entries per matrix column (kNoLed = none): the LEDs the column
// effects of modes 15 and 22 walk, column by column.
inline constexpr size_t kColumnEntries = 7;
inline constexpr std::array<std::array<uint8_t, kColumnEntries>, kMatrixColumns> kColumnTable = [] {
  constexpr uint8_t _ = kNoLed;
  return std::array<std::array<uint8_t, kColumnEntries>, kMatrixColumns>{{
      {_, _, _, _, _, _, 105},         // 0
      {_, _, 21, 42, 63, 84, 106},     // 1
      {_, 0, 22, 43, 64, 85, 107},     // 2
      {_, 1, 23, 44, 65, 86, _},       // 3
      {_, 2, 24, 45, 66, 87, _},       // 4
      {_, 3, 25, 46, 67, 88, _},       // 5
      {_, 4, 26, 47, 68, 89, 108},     // 6
      {_, _, 27, 48, 69, 90, _},       // 7
      {_, 5, 28, 49, 70, 91, _},       // 8
      {_, 6, 29, 50, 71, 92, 109},     // 9
      {_, 7, 30, 51, 72, 93, 109},     // 10
      {_, 8, 31, 52, 73, 94, 110},     // 11
      {_, 9, 32, 53, 74, _, 111},      // 12
      {_, 10, 33, 54, 75, _, _},       // 13
      {_, 11, 34, 55, _, 95, 112},     // 14
      {_, 12, 34, 55, _, 95, 112},     // 15
      {_, 13, 35, 56, _, _, 113},      // 16
      {_, 14, 36, 57, _, 96, 114},     // 17
      {_, 15, 37, 58, _, _, 115},      // 18
      {_, 17, 38, 59, 76, 97, 116},    // 19
      {125, 18, 39, 60, 77, 98, 116},  // 20
      {_, 19, 40, 61, 78, 99, 117},    // 21
      {_, 20, 41, _, 119, 118, _},     // 22
  }};
}();

// Starting fade levels of mode 15, read at 6c + j for column c, entry j (the
// columns overlap by one value). Values 0-192.
inline constexpr std::array<uint8_t, 6 * (kMatrixColumns - 1) + kColumnEntries> kPhaseTable = {
    72,  52,  32,  12,  182, 162, 72,  52,  32,  12,  182, 162,
    120, 100, 80,  60,  40,  20,  92,  82,  72,  62,  52,  42,
    168, 148, 128, 108, 88,  68,  145, 125, 105, 85,  65,  45,
    122, 102, 82,  62,  42,  22,  169, 149, 129, 109, 89,  69,
    146, 126, 106, 86,  66,  46,  123, 103, 83,  63,  43,  23,
    170, 150, 130, 110, 90,  70,  147, 127, 107, 87,  67,  47,
    124, 104, 84,  64,  44,  24,  171, 151, 131, 111, 91,  71,
    148, 128, 108, 88,  68,  48,  125, 105, 85,  65,  45,  25,
    172, 152, 132, 112, 92,  72,  149, 129, 109, 89,  69,  49,
    126, 106, 86,  66,  46,  26,  173, 153, 133, 113, 93,  73,
    150, 130, 110, 90,  70,  50,  127, 107, 87,  67,  47,  27,
    174, 154, 134, 114, 94,  74,  151,
};

// Rings around LED 51, ring 0 outwards.
inline constexpr size_t kRingCount = 12;
using Ring = LedGroup<12>;
inline constexpr std::array<Ring, kRingCount> kRings = {{
    Group<12>({51}),
    Group<12>({30, 50, 71, 72, 52, 31}),
    Group<12>({8, 29, 49, 70, 91, 92, 93, 73, 53, 32}),
    Group<12>({7, 28, 48, 69, 90, 109, 94, 74, 54, 33, 9, 62}),
    Group<12>({6, 27, 47, 68, 89, 110, 95, 75, 55, 34, 10, 11}),
    Group<12>({5, 26, 46, 67, 88, 108, 111, 112, 56, 35, 12, 125}),
    Group<12>({4, 25, 45, 66, 87, 113, 96, 57, 36, 13}),
    Group<12>({3, 24, 44, 65, 86, 114, 115, 58, 37, 15, 14}),
    Group<12>({2, 23, 43, 64, 85, 107, 97, 76, 59, 38}),
    Group<12>({1, 22, 42, 63, 84, 106, 116, 98, 77, 60, 39, 102}),
    Group<12>({0, 21, 105, 117, 99, 78, 61, 40}),
    Group<12>({118, 119, 41}),
}};

// Mode 14's sweep: 20 rows of LEDs lit one row per step.
inline constexpr size_t kSweepRowCount = 20;
using SweepRow = LedGroup<6>;
inline constexpr std::array<SweepRow, kSweepRowCount> kSweepRows = {{
    Group<6>({0, 118}),
    Group<6>({1, 117}),
    Group<6>({2, 116}),
    Group<6>({3, 115, 21, 118}),
    Group<6>({4, 114, 22, 99}),
    Group<6>({5, 113, 23, 98}),
    Group<6>({6, 112, 24, 97, 42, 119}),
    Group<6>({7, 111, 25, 96, 43, 78}),
    Group<6>({8, 125, 26, 95, 44, 77}),
    Group<6>({9, 109, 27, 94, 45, 76}),
    Group<6>({33, 92, 28, 93, 46}),
    Group<6>({54, 71, 29, 92, 47, 75}),
    Group<6>({74, 50, 30, 71, 48, 62}),
    Group<6>({94, 30, 31, 50, 49, 74}),
    Group<6>({93, 31, 52, 30, 50, 73}),
    Group<6>({92, 32, 72, 31, 51, 72}),
    Group<6>({71, 33, 71, 52, 52, 71}),
    Group<6>({50, 54, 50, 72, 53}),
    Group<6>({30, 74}),
    Group<6>({31, 94}),
}};

// Mode 14's pairs.
inline constexpr size_t kPairCount = 16;
inline constexpr std::array<std::array<uint8_t, 2>, kPairCount> kPairs = {{
    {30, 94}, {31, 93}, {32, 92}, {33, 71}, {54, 50}, {74, 30}, {94, 31}, {93, 32},
    {92, 33}, {71, 54}, {50, 74}, {51, 73}, {52, 72}, {53, 51}, {73, 52}, {72, 53},
}};

// Mode 24's path: 52 steps of up to 12 LEDs. Steps 2-24 walk the matrix
// columns 0-22 to the right, step 25 is the right-hand block, steps 26-48
// walk the columns back from 22 to 0, step 49 the two left columns, then the
// two rows on the left close the loop.
inline constexpr size_t kPathLength = 52;
using PathStep = LedGroup<12>;
inline constexpr std::array<PathStep, kPathLength> kPath = [] {
  std::array<PathStep, kPathLength> t{};
  auto column = [](size_t c, PathStep& step) {
    for (size_t r = 0; r < kMatrixRows; ++r) {
      if (kLedMatrix[r][c] != kNoLed) step.leds[step.count++] = kLedMatrix[r][c];
    }
  };
  t[0] = Group<12>({25, 26, 50, 51});
  t[1] = Group<12>({0, 26, 27, 50, 51});
  for (size_t s = 2; s <= 24; ++s) column(s - 2, t[s]);
  t[25] = Group<12>({119, 61, 60, 59, 58, 57, 56, 62, 54, 53, 52});
  for (size_t s = 26; s <= 48; ++s) column(48 - s, t[s]);
  column(1, t[49]);
  column(0, t[49]);
  t[50] = Group<12>({121, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51});
  t[51] = Group<12>({51, 21, 22, 23, 24, 48, 49, 50, 120});
  return t;
}();

// Mode 10's sparkle: positions of the snake order (0-110; a position past
// the snake's 107 LEDs lights nothing).
inline constexpr size_t kSparkleCount = 104;
inline constexpr std::array<uint8_t, kSparkleCount> kSparklePositions = {
    7,  60,  2,  55,  108, 50,  103, 45,  98,  40,  93,  35,  88,  30, 83, 25,  78, 20,  73, 15,  68,
    10, 63,  5,  58,  0,   53,  106, 48,  101, 43,  96,  38,  91,  33, 86, 28,  81, 23,  76, 18,  71,
    13, 66,  8,  61,  3,   56,  109, 51,  104, 46,  99,  41,  94,  36, 89, 31,  84, 26,  79, 21,  74,
    16, 69,  11, 64,  6,   59,  1,   54,  107, 49,  102, 44,  97,  39, 92, 34,  87, 29,  82, 24,  77,
    19, 72,  14, 67,  9,   62,  4,   57,  110, 52,  105, 47,  100, 42, 95, 37,  90, 32,  85, 27,
};

// Effect steps per preview pass, as the keyboard counts them: a step when a
// pass counter reaches the threshold of the mode and speed 0-4 (0 = every
// pass of the loop). Rows that differ from the default are listed.
inline constexpr std::array<uint8_t, 5> kDefaultThresholds = {8, 5, 3, 1, 0};
inline constexpr std::array<uint8_t, 5> kMode2Thresholds = {12, 8, 5, 0, 0};
inline constexpr std::array<uint8_t, 5> kMode17Thresholds = {3, 3, 3, 3, 0};

// Device effect code of each lighting mode 0-30 as the keyboard leaves the
// factory (the "value" members of the keyboard's row of the default light
// list); the list read from the data folder takes precedence.
inline constexpr size_t kModeCount = 31;
inline constexpr std::array<int, kModeCount> kDefaultModeMap = [] {
  std::array<int, kModeCount> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<int>(i);
  return t;
}();

}  // namespace keyboard::engine
