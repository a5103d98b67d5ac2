// RawInput -> message and record: key messages and flags, Alt and Ctrl
// state, buttons and wheels, and what is dropped.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "platform/input/hook_event.h"
#include "platform/sys/debug_output.h"

namespace {

using input::HookEventTranslator;
using input::RawInput;

// Builds a key record with a fixed time of 1234 ms, which is checked as the key time on every
// step.
RawInput Key(uint16_t code, int value, bool numLock = true) {
  RawInput r;
  r.kind = RawInput::Kind::Key;
  r.code = code;
  r.value = value;
  r.timeMs = 1234;
  r.numLock = numLock;
  return r;
}

struct KeyStep {
  uint16_t code;
  int value;
  uint32_t message;
  uint32_t vk;
  uint32_t scan;
  uint32_t flags;
};

// One translator serves all steps, so modifier state carries from step to step; SCOPED_TRACE names
// the failing step.
void RunSteps(const std::vector<KeyStep>& steps) {
  HookEventTranslator t;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const KeyStep& s = steps[i];
    const auto ev = t.Translate(Key(s.code, s.value));
    ASSERT_TRUE(ev.has_value());
    EXPECT_TRUE(ev->isKey);
    EXPECT_EQ(ev->message, s.message);
    EXPECT_EQ(ev->key.vkCode, s.vk);
    EXPECT_EQ(ev->key.scanCode, s.scan);
    EXPECT_EQ(ev->key.flags, s.flags);
    EXPECT_EQ(ev->key.time, 1234u);
  }
}

TEST(HookEvent, PlainKeysAndExtendedFlag) {
  // Releases carry 0x80 in the flags and 0x0101 as message. Right Ctrl and Home add the extended
  // flag 0x01, while A does not. A repeat (value 2) gives another press message.
  RunSteps({
      {KEY_A, 1, 0x0100, 'A', 0x1E, 0x00},
      {KEY_A, 2, 0x0100, 'A', 0x1E, 0x00},  // auto-repeat: another key-down
      {KEY_A, 0, 0x0101, 'A', 0x1E, 0x80},
      {KEY_RIGHTCTRL, 1, 0x0100, 0xA3, 0x1D, 0x01},
      {KEY_HOME, 1, 0x0100, 0x24, 0x47, 0x01},
      {KEY_HOME, 0, 0x0101, 0x24, 0x47, 0x81},
      {KEY_RIGHTCTRL, 0, 0x0101, 0xA3, 0x1D, 0x81},
  });
}

TEST(HookEvent, AltMakesSystemKeysUnlessCtrlIsHeld) {
  // Alt held without Ctrl turns presses into 0x0104 and releases into 0x0105, and sets 0x20 in the
  // flags. With Ctrl+Alt the messages are 0x0100/0x0101 but 0x20 stays. Left Alt's own release is
  // still 0x0105. F10 gives 0x0104 with no Alt at all.
  RunSteps({
      {KEY_LEFTALT, 1, 0x0104, 0xA4, 0x38, 0x20},
      {KEY_TAB, 1, 0x0104, 0x09, 0x0F, 0x20},
      {KEY_TAB, 0, 0x0105, 0x09, 0x0F, 0xA0},
      {KEY_LEFTCTRL, 1, 0x0100, 0xA2, 0x1D, 0x20},  // Ctrl+Alt: ordinary keys again
      {KEY_DELETE, 1, 0x0100, 0x2E, 0x53, 0x21},
      {KEY_DELETE, 0, 0x0101, 0x2E, 0x53, 0xA1},
      {KEY_LEFTCTRL, 0, 0x0101, 0xA2, 0x1D, 0xA0},
      {KEY_LEFTALT, 0, 0x0105, 0xA4, 0x38, 0xA0},  // the release ends the Alt sequence
      {KEY_B, 1, 0x0100, 'B', 0x30, 0x00},
      {KEY_F10, 1, 0x0104, 0x79, 0x44, 0x00},
      {KEY_F10, 0, 0x0105, 0x79, 0x44, 0x80},
      {KEY_RIGHTALT, 1, 0x0104, 0xA5, 0x38, 0x21},
  });
}

TEST(HookEvent, KeypadFollowsNumLock) {
  HookEventTranslator t;
  // With NumLock off, KP7 gives Home's virtual key and scan code (0x24, 0x47), but without the
  // 0x01 that the real Home key has.
  EXPECT_EQ(t.Translate(Key(KEY_KP7, 1, true))->key.vkCode, 0x67u);
  const auto off = t.Translate(Key(KEY_KP7, 1, false));
  EXPECT_EQ(off->key.vkCode, 0x24u);
  EXPECT_EQ(off->key.scanCode, 0x47u);
  EXPECT_EQ(off->key.flags, 0u);
}

TEST(HookEvent, UnknownKeysAreDroppedWithADebugLine) {
  std::vector<std::string> lines;
  // The sink collects debug lines; it is reset to nullptr before lines goes out of scope.
  sys::SetDebugSink([&](std::string_view l) { lines.emplace_back(l); });
  HookEventTranslator t;
  EXPECT_FALSE(t.Translate(Key(KEY_MUTE, 1)).has_value());
  sys::SetDebugSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("113"), std::string::npos) << lines[0];  // KEY_MUTE
}

TEST(HookEvent, ButtonsAndWheels) {
  struct Case {
    RawInput::Kind kind;
    uint16_t code;
    int value;
    uint32_t message;
    uint32_t mouseData;
  };
  // Wheel values are multiplied by 120 and placed in the high 16 bits: 1 gives 0x0078, -1 gives
  // 0xFF88 (-120), 2 gives 0x00F0 (240). The side and extra buttons put 1 and 2 there.
  const Case cases[] = {
      {RawInput::Kind::Button, BTN_LEFT, 1, 0x0201, 0},
      {RawInput::Kind::Button, BTN_LEFT, 0, 0x0202, 0},
      {RawInput::Kind::Button, BTN_RIGHT, 1, 0x0204, 0},
      {RawInput::Kind::Button, BTN_MIDDLE, 0, 0x0208, 0},
      {RawInput::Kind::Button, BTN_SIDE, 1, 0x020B, 0x00010000},
      {RawInput::Kind::Button, BTN_EXTRA, 0, 0x020C, 0x00020000},
      {RawInput::Kind::Wheel, 0, 1, 0x020A, 0x00780000},
      {RawInput::Kind::Wheel, 0, -1, 0x020A, 0xFF880000},
      {RawInput::Kind::Wheel, 0, 2, 0x020A, 0x00F00000},
      {RawInput::Kind::HWheel, 0, 1, 0x020E, 0x00780000},
  };
  HookEventTranslator t;
  for (const Case& c : cases) {
    RawInput r;
    r.kind = c.kind;
    r.code = c.code;
    r.value = c.value;
    r.timeMs = 77;
    // Position and time are copied through unchanged for every kind.
    r.hasPosition = true;
    r.x = 10;
    r.y = 20;
    const auto ev = t.Translate(r);
    ASSERT_TRUE(ev.has_value()) << c.message;
    EXPECT_FALSE(ev->isKey);
    EXPECT_EQ(ev->message, c.message);
    EXPECT_EQ(ev->mouse.mouseData, c.mouseData) << std::hex << c.message;
    EXPECT_EQ(ev->mouse.x, 10);
    EXPECT_EQ(ev->mouse.y, 20);
    EXPECT_EQ(ev->mouse.time, 77u);
    EXPECT_TRUE(ev->hasPosition);
  }
  // The sixth 32-bit field of the record is the mouse data.
  input::MouseHookRecord rec;
  rec.mouseData = 0x00020000;
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(&rec)[5], 0x00020000u);
}

TEST(HookEvent, ButtonRepeatsAndEmptyWheelsAreDropped) {
  // A repeating button (value 2), a wheel with no movement and an unmapped button such as BTN_TASK
  // all give no event.
  HookEventTranslator t;
  RawInput r;
  r.kind = RawInput::Kind::Button;
  r.code = BTN_LEFT;
  r.value = 2;
  EXPECT_FALSE(t.Translate(r).has_value());
  r.kind = RawInput::Kind::Wheel;
  r.value = 0;
  EXPECT_FALSE(t.Translate(r).has_value());
  r.kind = RawInput::Kind::Button;
  r.code = BTN_TASK;
  r.value = 1;
  EXPECT_FALSE(t.Translate(r).has_value());
}

}  // namespace
