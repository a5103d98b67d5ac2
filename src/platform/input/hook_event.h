#pragma once
// Turns RawInput into the message and record a window receives (see
// hook_records.h). Keeps the state a message depends on: whether Alt and Ctrl
// are held (key messages become WM_SYSKEYDOWN/UP while Alt is held without
// Ctrl, as does F10). One translator per reader thread; not shared.

#include <cstdint>
#include <optional>

#include "platform/input/hook_records.h"
#include "platform/input/raw_input.h"

namespace input {

struct HookEvent {
  bool isKey = true;
  uint32_t message = 0;       // WM_KEYDOWN ... or WM_LBUTTONDOWN ...
  KeyHookRecord key;          // when isKey
  MouseHookRecord mouse;      // when !isKey
  bool hasPosition = false;   // mouse.x/y hold the pointer position
};

class HookEventTranslator {
 public:
  // Nothing for codes without a translation (a debug line says which).
  std::optional<HookEvent> Translate(const RawInput& raw);

 private:
  bool leftAlt_ = false, rightAlt_ = false, leftCtrl_ = false, rightCtrl_ = false;
};

}  // namespace input
