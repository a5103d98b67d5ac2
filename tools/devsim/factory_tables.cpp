/*
 * Builds the factory state of each emulated device kind from fixed tables and a seed. The mouse
 * function list and the keyboard layout table, both built at compile time, feed
 * FactoryKeyFunctions. BuildKeyTable spreads that list over the key slots in a seeded order drawn
 * by Permutation, and BuildKeyIndex draws a second permutation from the same seed. BuildInfoBlock
 * packs the configuration into the information block. FactoryMemory lays out one settings block
 * per profile at the kind's stride, using MouseDpiIndex for the mouse DPI stages and FillKept to
 * mark bytes the host should hand back unchanged. The same configuration and seed yield the same
 * bytes.
 */
#include "factory_tables.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "platform/sys/device_type.h"

namespace devsim {
namespace {

// Both helpers use the type byte 0x20: Key puts a usage in the last byte and Modifier puts a
// modifier bit in the middle one. kNone has both parameters zero, so Key(0) or Modifier(0) could
// not be told apart from an empty layout place.
constexpr KeyCode Key(uint8_t usage) { return {0x20, 0x00, usage}; }
constexpr KeyCode Modifier(uint8_t bit) { return {0x20, bit, 0x00}; }
constexpr KeyCode kNone = kNoKeyCode;

// Mouse keys 0..10: left, right, middle, button 5, button 4, DPI +, DPI -,
// DPI cycle, GM, and two fire functions.
constexpr std::array<KeyCode, kMouseKeyCount> kMouseFunctions = {{
    {0x10, 0x01, 0x00},
    {0x10, 0x02, 0x00},
    {0x10, 0x04, 0x00},
    {0x10, 0x10, 0x00},
    {0x10, 0x08, 0x00},
    {0x13, 0x01, 0x00},
    {0x13, 0x02, 0x00},
    {0x13, 0x03, 0x00},
    {0xA0, 0x1B, 0x00},
    {0x16, 0x90, 0x01},
    {0x14, 0x78, 0x02},
}};

// Keyboard layout indices 0..169 and the function each key leaves the
// factory with (HID keyboard usages for ordinary keys, modifier bits for
// modifiers, 0xA0/0xD0 for the keyboard's own keys).
constexpr std::array<KeyCode, kKeyboardLayoutSize> kKeyboardLayout = [] {
  // Every place starts as kNone. Places 18 to 20 and 104 are never assigned and stay empty, and so
  // do 126 to 169, which lie past the key indices.
  std::array<KeyCode, kKeyboardLayoutSize> t{};
  for (auto& k : t) k = kNone;
  t[0] = Key(0x29);                                                   // Esc
  for (int i = 0; i < 12; ++i) t[1 + i] = Key(static_cast<uint8_t>(0x3A + i));  // F1..F12
  t[13] = Key(0x46);                                                  // Print Screen
  t[14] = Key(0x47);                                                  // Scroll Lock
  t[15] = Key(0x48);                                                  // Pause
  t[16] = {0xA0, 0x1B, 0x00};                                         // GM
  t[17] = {0xA0, 0x24, 0x00};
  t[21] = Key(0x35);                                                  // `
  for (int i = 0; i < 10; ++i) t[22 + i] = Key(static_cast<uint8_t>(0x1E + i));  // 1..9, 0
  t[32] = Key(0x2D);                                                  // -
  t[33] = Key(0x2E);                                                  // =
  t[34] = Key(0x2A);                                                  // BackSpace
  t[35] = Key(0x49);                                                  // Insert
  t[36] = Key(0x4A);                                                  // Home
  t[37] = Key(0x4B);                                                  // Page Up
  t[38] = Key(0x53);                                                  // Num Lock
  t[39] = Key(0x54);                                                  // keypad /
  t[40] = Key(0x55);                                                  // keypad *
  t[41] = Key(0x56);                                                  // keypad -
  t[42] = Key(0x2B);                                                  // Tab
  const uint8_t qwerty[] = {0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12, 0x13};
  for (int i = 0; i < 10; ++i) t[43 + i] = Key(qwerty[i]);            // Q..P
  t[53] = Key(0x2F);                                                  // [
  t[54] = Key(0x30);                                                  // ]
  t[55] = Key(0x31);                                                  // backslash
  t[56] = Key(0x4C);                                                  // Delete
  t[57] = Key(0x4D);                                                  // End
  t[58] = Key(0x4E);                                                  // Page Down
  t[59] = Key(0x5F);                                                  // keypad 7
  t[60] = Key(0x60);                                                  // keypad 8
  t[61] = Key(0x61);                                                  // keypad 9
  t[62] = Key(0x32);                                                  // K42
  t[63] = Key(0x39);                                                  // Caps Lock
  const uint8_t home[] = {0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F};
  for (int i = 0; i < 9; ++i) t[64 + i] = Key(home[i]);               // A..L
  t[73] = Key(0x33);                                                  // ;
  t[74] = Key(0x34);                                                  // '
  t[75] = Key(0x28);                                                  // Enter
  t[76] = Key(0x5C);                                                  // keypad 4
  t[77] = Key(0x5D);                                                  // keypad 5
  t[78] = Key(0x5E);                                                  // keypad 6
  t[79] = Key(0x8A);                                                  // K132
  t[80] = Key(0x8B);                                                  // K131
  t[81] = Key(0x90);                                                  // K151
  t[82] = Key(0x91);                                                  // K150
  t[83] = Key(0x88);                                                  // K133
  t[84] = Modifier(0x02);                                             // LShift
  const uint8_t bottom[] = {0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10};
  for (int i = 0; i < 7; ++i) t[85 + i] = Key(bottom[i]);             // Z..M
  t[92] = Key(0x36);                                                  // comma
  t[93] = Key(0x37);                                                  // .
  t[94] = Key(0x38);                                                  // /
  t[95] = Modifier(0x20);                                             // RShift
  t[96] = Key(0x52);                                                  // Up
  t[97] = Key(0x59);                                                  // keypad 1
  t[98] = Key(0x5A);                                                  // keypad 2
  t[99] = Key(0x5B);                                                  // keypad 3
  t[100] = Key(0x87);                                                 // K56
  t[101] = Key(0x89);                                                 // K14
  t[102] = Key(0x64);                                                 // K45
  t[103] = Key(0x85);                                                 // K107
  t[105] = Modifier(0x01);                                            // LCtrl
  t[106] = Modifier(0x08);                                            // LWin
  t[107] = Modifier(0x04);                                            // LAlt
  t[108] = Key(0x2C);                                                 // Space
  t[109] = Modifier(0x40);                                            // RAlt
  t[110] = {0xA0, 0x01, 0x00};                                        // FN
  t[111] = Key(0x65);                                                 // Application
  t[112] = Modifier(0x10);                                            // RCtrl
  t[113] = Key(0x50);                                                 // Left
  t[114] = Key(0x51);                                                 // Down
  t[115] = Key(0x4F);                                                 // Right
  t[116] = Key(0x62);                                                 // keypad 0
  t[117] = Key(0x63);                                                 // keypad decimal
  t[118] = Key(0x58);                                                 // keypad Enter
  t[119] = Key(0x57);                                                 // keypad +
  // The five macro keys share their type and first parameter and differ only in the last byte, 1
  // to 5 for M1 to M5.
  for (int i = 0; i < 5; ++i) t[120 + i] = {0xD0, 0xA2, static_cast<uint8_t>(1 + i)};  // M1..M5
  t[125] = Modifier(0x80);                                            // RWin
  return t;
}();

// A permutation of 0..n-1. Fisher-Yates over mt19937, whose output the
// standard fixes, so a seed gives the same order everywhere.
std::vector<int> Permutation(int n, uint32_t seed) {
  std::vector<int> p(static_cast<size_t>(n));
  std::iota(p.begin(), p.end(), 0);
  std::mt19937 rng(seed);
  // Walks from the last position down, swapping each position with a drawn position at or below
  // it. For n = 3 it draws j in 0..2 for i = 2, then j in 0..1 for i = 1. With n of 0 or 1 the
  // loop never runs and the identity order is returned.
  for (int i = n - 1; i > 0; --i) {
    const int j = static_cast<int>(rng() % static_cast<uint32_t>(i + 1));
    std::swap(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]);
  }
  return p;
}

// Stores the value little-endian, low byte first, so 300 becomes 0x2C then 0x01. Bits above 16 are
// dropped.
void Put16(std::vector<uint8_t>& m, size_t at, int value) {
  m[at] = static_cast<uint8_t>(value & 0xFF);
  m[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Bytes of a block that the host writes back as it read them.
void FillKept(std::vector<uint8_t>& m, size_t base, std::initializer_list<std::pair<size_t, size_t>> ranges) {
  // Ranges are inclusive positions within one block. Position i gets 0xA0 + i, so {9, 15} writes
  // 0xA9..0xAF, and position 13 of a mouse block reads 0xAD.
  for (auto [from, to] : ranges) {
    for (size_t i = from; i <= to; ++i) m[base + i] = static_cast<uint8_t>(0xA0 + i);
  }
}

struct Rgb {
  uint8_t r, g, b;
};
// Profile p takes entry p % 6, and DPI stage s of mouse profile p takes entry (p + s) % 6.
constexpr Rgb kProfileColours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
// Factory DPI of the five mouse stages; MouseDpiIndex turns them into indices.
constexpr int kMouseStageDpi[kMouseDpiStageCount] = {400, 800, 1600, 3200, 6400};

}  // namespace

// Both spans view arrays with static storage, so they stay valid for the whole run.
std::span<const KeyCode, kMouseKeyCount> MouseFactoryFunctions() { return kMouseFunctions; }
std::span<const KeyCode, kKeyboardLayoutSize> KeyboardLayoutCodes() { return kKeyboardLayout; }

std::vector<KeyCode> FactoryKeyFunctions(DeviceKind kind) {
  std::vector<KeyCode> out;
  if (kind == DeviceKind::Mouse) {
    out.assign(kMouseFunctions.begin(), kMouseFunctions.end());
  } else if (kind == DeviceKind::Keyboard) {
    // Only indices below kKeyboardKeyCount are keys. Empty places and repeats of an earlier
    // function are skipped, so the list keeps layout order by first occurrence.
    for (int i = 0; i < kKeyboardKeyCount; ++i) {
      const KeyCode& k = kKeyboardLayout[static_cast<size_t>(i)];
      if (k == kNoKeyCode || std::find(out.begin(), out.end(), k) != out.end()) continue;
      out.push_back(k);
    }
  }
  // Pad and headset get an empty list, so a key table built for them holds only zeros.
  return out;
}

std::array<uint8_t, kInfoBlockSize> BuildInfoBlock(const FirmwareConfig& c) {
  std::array<uint8_t, kInfoBlockSize> b{};
  // Multi-byte fields are stored low byte first. The one-byte fields keep only their low 8 bits.
  b[kInfoVersion] = static_cast<uint8_t>(c.firmwareVersion & 0xFF);
  b[kInfoVersion + 1] = static_cast<uint8_t>(c.firmwareVersion >> 8);
  switch (c.kind) {
    // A kind outside these four leaves the kind byte at zero.
    case DeviceKind::Keyboard: b[kInfoKind] = sys::DEVICE_KEYBOARD_CABLE; break;
    case DeviceKind::Mouse: b[kInfoKind] = sys::DEVICE_MOUSE_CABLE; break;
    case DeviceKind::Pad: b[kInfoKind] = sys::DEVICE_MOUSE_PAD; break;
    case DeviceKind::Headset: b[kInfoKind] = sys::DEVICE_HEADSET; break;
  }
  b[kInfoKeySlots] = static_cast<uint8_t>(c.keySlots);
  b[kInfoMacroUnits] = static_cast<uint8_t>(c.macroUnits);
  b[kInfoSensor] = static_cast<uint8_t>(c.sensor & 0xFF);
  b[kInfoSensor + 1] = static_cast<uint8_t>(c.sensor >> 8);
  b[kInfoDpiStep] = c.dpiStep;
  b[kInfoDpiMin] = static_cast<uint8_t>(c.dpiMin & 0xFF);
  b[kInfoDpiMin + 1] = static_cast<uint8_t>(c.dpiMin >> 8);
  b[kInfoProfiles] = static_cast<uint8_t>(c.profiles);
  return b;
}

std::vector<uint8_t> BuildKeyTable(std::span<const KeyCode> functions, int slots, uint32_t seed) {
  // slots × 3 zeroed bytes, so any slot that receives no function stays all zero.
  std::vector<uint8_t> table(static_cast<size_t>(slots) * 3, 0);
  std::vector<int> order = Permutation(slots, seed);
  // With more functions than slots, only the first `slots` functions are placed.
  const size_t placed = std::min(functions.size(), static_cast<size_t>(slots));
  // A host that assumed key k sits in slot k must fail; rotate an order
  // that happens to keep every placed key in its own slot.
  bool identity = placed > 1;
  // Checks only the positions that receive a function. Rotating left by one moves every placed key
  // to the next entry's slot. For example, 4 slots, 3 placed keys and order {0,1,2,3} become
  // {1,2,3,0}, which puts keys 0, 1 and 2 in slots 1, 2 and 3. A single placed key is not checked
  // and may land in slot 0.
  for (size_t k = 0; k < placed && identity; ++k) identity = order[k] == static_cast<int>(k);
  if (identity) std::rotate(order.begin(), order.begin() + 1, order.end());
  for (size_t k = 0; k < placed; ++k) {
    // Key k goes to slot order[k], and its three bytes start at that slot × 3.
    const size_t at = static_cast<size_t>(order[k]) * 3;
    table[at] = functions[k].type;
    table[at + 1] = functions[k].p1;
    table[at + 2] = functions[k].p2;
  }
  return table;
}

std::vector<uint8_t> BuildKeyIndex(int slots, uint32_t seed) {
  // A different draw from the key table's, so slot order and colour order differ.
  const std::vector<int> order = Permutation(slots, seed ^ 0x9E3779B9u);
  // The permutation is returned one byte per slot, in slot order.
  return std::vector<uint8_t>(order.begin(), order.end());
}

// Mouse blocks hold 78 bytes but are spaced 128 apart, so FactoryMemory leaves the 50 bytes
// between them at zero.
size_t SettingsBlockStride(DeviceKind kind) { return kind == DeviceKind::Mouse ? 128 : 28; }
size_t SettingsBlockSize(DeviceKind kind) { return kind == DeviceKind::Mouse ? 78 : 28; }

int MouseDpiIndex(const FirmwareConfig& c, int dpi) {
  // Values below dpiMin are raised to it first. For sensor 0x3325 above 5000, the index continues
  // from 48 in 200-DPI steps: 6400 gives (6400 - 5000) / 200 + 48 = 55. Otherwise it counts
  // dpiStep steps from dpiMin: dpiMin 100, step 50 and 800 DPI give 14. A zero step gives index 0.
  if (dpi < c.dpiMin) dpi = c.dpiMin;
  if (c.sensor == 0x3325 && dpi > 5000) return (dpi - 5000) / 200 + 48;
  return c.dpiStep ? (dpi - c.dpiMin) / c.dpiStep : 0;
}

std::vector<uint8_t> FactoryMemory(const FirmwareConfig& c) {
  const size_t stride = SettingsBlockStride(c.kind);
  // One block per profile at the kind's stride, all zero before it is filled.
  std::vector<uint8_t> m(stride * static_cast<size_t>(c.profiles), 0);
  for (int p = 0; p < c.profiles; ++p) {
    const size_t b = stride * static_cast<size_t>(p);
    const Rgb colour = kProfileColours[p % 6];
    switch (c.kind) {
      case DeviceKind::Mouse: {
        static constexpr uint8_t kModes[] = {0, 1, 2, 10, 4};  // breathing, colour cycle, static, wave, blink
        // Modes and colours rotate with the profile number, so neighbouring profiles differ.
        m[b + 1] = kModes[p % 5];
        m[b + 2] = 3;  // brightness level
        m[b + 3] = 2;  // 4 - speed
        m[b + 6] = colour.r;
        m[b + 7] = colour.g;
        m[b + 8] = colour.b;
        m[b + 11] = 3;  // cable polling stage
        // Stage 1, which is 800 DPI in kMouseStageDpi, starts as the active stage.
        m[b + kMouseActiveDpiStage] = 1;
        for (int s = 0; s < kMouseDpiStageCount; ++s) {
          // Each stage takes kMouseDpiStageSize bytes, starting at kMouseDpiStages. It holds the
          // enabled flag, a zero byte, the same index for X and Y (each little-endian), then the
          // stage colour.
          const size_t at = b + kMouseDpiStages + kMouseDpiStageSize * static_cast<size_t>(s);
          const int index = MouseDpiIndex(c, kMouseStageDpi[s]);
          const Rgb sc = kProfileColours[(p + s) % 6];
          m[at] = 1;  // enabled
          m[at + 1] = 0;
          Put16(m, at + 2, index);
          Put16(m, at + 4, index);
          m[at + 6] = sc.r;
          m[at + 7] = sc.g;
          m[at + 8] = sc.b;
        }
        m[b + 59] = 1;
        m[b + 77] = 3;  // receiver polling stage
        // The kept ranges, here and for the other kinds, avoid every position written above, so
        // the pattern never overwrites a factory value.
        FillKept(m, b, {{10, 10}, {13, 13}, {66, 76}});
        break;
      }
      case DeviceKind::Keyboard: {
        static constexpr uint8_t kEffects[] = {1, 5, 6, 20};  // wave, breathing, static, custom
        m[b + 1] = kEffects[p % 4];
        m[b + 2] = 4;
        m[b + 3] = 2;
        m[b + 5] = 1;
        m[b + 6] = colour.r;
        m[b + 7] = colour.g;
        m[b + 8] = colour.b;
        m[b + 22] = 3;  // polling rate option
        FillKept(m, b, {{9, 15}, {17, 17}, {23, 24}, {26, 27}});
        break;
      }
      case DeviceKind::Pad:
      case DeviceKind::Headset:
        // Pad and headset take their effect directly as p % 4.
        m[b + 1] = static_cast<uint8_t>(p % 4);  // wave, colour cycle, breathing, static
        m[b + 2] = 4;
        m[b + 3] = 2;
        m[b + 5] = 1;
        m[b + 6] = colour.r;
        m[b + 7] = colour.g;
        m[b + 8] = colour.b;
        FillKept(m, b, {{9, 27}});
        break;
    }
  }
  // Byte 0 of the whole memory, which is also byte 0 of profile 0's block, holds the active
  // profile that ActiveProfile and the button handlers read.
  m[0] = 0;  // profile 0 is active
  return m;
}

}  // namespace devsim
