#include "platform/input/hook_event.h"

#include <linux/input-event-codes.h>

#include <algorithm>

#include "platform/input/key_translation.h"
#include "platform/sys/debug_output.h"

namespace input {

std::optional<HookEvent> HookEventTranslator::Translate(const RawInput& raw) {
  HookEvent ev;
  switch (raw.kind) {
    case RawInput::Kind::Key: {
      const bool down = raw.value != 0;
      const bool altBefore = leftAlt_ || rightAlt_;
      const bool ctrlBefore = leftCtrl_ || rightCtrl_;
      switch (raw.code) {
        case KEY_LEFTALT: leftAlt_ = down; break;
        case KEY_RIGHTALT: rightAlt_ = down; break;
        case KEY_LEFTCTRL: leftCtrl_ = down; break;
        case KEY_RIGHTCTRL: rightCtrl_ = down; break;
        default: break;
      }
      const std::optional<KeyCodes> codes = TranslateKey(raw.code, raw.numLock);
      if (!codes) {
        sys::DebugOutF("input hook: key code %u has no translation; dropped", static_cast<unsigned>(raw.code));
        return std::nullopt;
      }
      // A press counts the modifiers with itself, a release as they were
      // before it: Alt's own release still belongs to the Alt sequence.
      const bool alt = down ? (leftAlt_ || rightAlt_) : altBefore;
      const bool ctrl = down ? (leftCtrl_ || rightCtrl_) : ctrlBefore;
      const bool system = (alt && !ctrl) || raw.code == KEY_F10;
      ev.isKey = true;
      ev.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
      ev.key.vkCode = codes->vk;
      ev.key.scanCode = codes->scan;
      ev.key.flags = (codes->extended ? LLKHF_EXTENDED : 0u) | (alt ? LLKHF_ALTDOWN : 0u) | (down ? 0u : LLKHF_UP);
      ev.key.time = raw.timeMs;
      return ev;
    }
    case RawInput::Kind::Button: {
      const std::optional<MouseCodes> codes = TranslateButton(raw.code, raw.value != 0);
      if (!codes) {
        sys::DebugOutF("input hook: button code 0x%x has no translation; dropped", static_cast<unsigned>(raw.code));
        return std::nullopt;
      }
      if (raw.value == 2) return std::nullopt;  // buttons do not repeat; a stray repeat is not a second press
      ev.isKey = false;
      ev.message = codes->message;
      ev.mouse.mouseData = static_cast<uint32_t>(codes->dataHigh) << 16;
      break;
    }
    case RawInput::Kind::Wheel:
    case RawInput::Kind::HWheel: {
      if (raw.value == 0) return std::nullopt;
      const int32_t delta = std::clamp<int32_t>(raw.value * WHEEL_DELTA, INT16_MIN, INT16_MAX);
      ev.isKey = false;
      ev.message = raw.kind == RawInput::Kind::Wheel ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
      ev.mouse.mouseData = static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
      break;
    }
  }
  ev.mouse.time = raw.timeMs;
  ev.hasPosition = raw.hasPosition;
  ev.mouse.x = raw.x;
  ev.mouse.y = raw.y;
  return ev;
}

}  // namespace input
