#pragma once
// What the input hook hands to the window: the keyboard and mouse messages and
// the two records their lParam points to. The numbers and layouts are the ones
// the macro editor and the key assignment panel were written against, so they
// read the same whichever backend (X11 or evdev) produced the event.

#include <cstddef>
#include <cstdint>

namespace input {

// Keyboard messages (wParam of the keyboard hook messages).
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;  // a key while Alt is held (and Ctrl is not), and F10
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;

// Mouse messages (wParam of the mouse hook messages).
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
inline constexpr uint32_t WM_XBUTTONUP = 0x020C;
inline constexpr uint32_t WM_MOUSEHWHEEL = 0x020E;

// High word of MouseHookRecord::mouseData for the X buttons.
inline constexpr uint16_t XBUTTON1 = 1;  // back (thumb button nearer the wrist)
inline constexpr uint16_t XBUTTON2 = 2;  // forward
// One wheel notch, as a signed high word of mouseData (up/right positive).
inline constexpr int16_t WHEEL_DELTA = 120;

// KeyHookRecord::flags.
inline constexpr uint32_t LLKHF_EXTENDED = 0x01;
inline constexpr uint32_t LLKHF_ALTDOWN = 0x20;
inline constexpr uint32_t LLKHF_UP = 0x80;

// The keyboard record: virtual-key code, scan code, flags (extended-key bit,
// Alt, key up) and the event time in milliseconds.
struct KeyHookRecord {
  uint32_t vkCode = 0;
  uint32_t scanCode = 0;
  uint32_t flags = 0;
  uint32_t time = 0;
  uintptr_t dwExtraInfo = 0;
};

// The mouse record, laid out as 32-bit fields: cursor x and y (screen
// pixels) first, and the mouse data in the sixth field. The fields between
// stay 0 (there is no window or hit-test code behind a global event).
struct MouseHookRecord {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t window = 0;
  uint32_t hitTestCode = 0;
  uint32_t extraInfo = 0;
  uint32_t mouseData = 0;  // high word: XBUTTON1/2, or the signed wheel delta
  uint32_t time = 0;       // milliseconds
};
static_assert(offsetof(MouseHookRecord, mouseData) == 5 * sizeof(uint32_t), "mouse data is the sixth 32-bit field");

inline constexpr uint16_t HighWord(uint32_t v) { return static_cast<uint16_t>(v >> 16); }

}  // namespace input
