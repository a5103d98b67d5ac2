#pragma once
// The global input hook: keys and mouse buttons from the whole desktop,
// whichever program has the focus, translated into the keyboard and mouse
// records of hook_records.h.
//
//   auto hook = input::InputHook::Start({.keys = true, .buttons = true}, sink, &error);
//   ...                       // sink(const HookEvent&) runs on the hook's reader thread
//   hook.reset();             // grab released, reader stopped and joined
//
// - Keys: every key in the key table (key_translation.h) is delivered as
//   WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/UP while Alt is held without Ctrl, and
//   for F10) with vkCode, scanCode, flags (LLKHF_EXTENDED, LLKHF_ALTDOWN,
//   LLKHF_UP) and time. Held keys may repeat their key-down. Codes outside
//   the table are dropped with a debug line.
// - While `grabKeyboard` is on, keys reach no other program (nor this one):
//   X11 grabs the keyboard, evdev grabs each keyboard node. Caps Lock, Num
//   Lock and Scroll Lock still toggle (X11: the server keeps lock state under
//   a grab; evdev: they are sent on through a uinput keyboard when
//   /dev/uinput is writable).
// - Mouse: left, right, middle and the two X buttons as WM_*BUTTONDOWN/UP
//   (mouseData high word XBUTTON1 = back, XBUTTON2 = forward), wheels as
//   WM_MOUSEWHEEL/WM_MOUSEHWHEEL with the signed delta (120 per notch) in the
//   high word. Buttons are never swallowed (a recording is stopped with a
//   click), and pointer motion is not reported. x/y hold the pointer position
//   on X11 (hasPosition); evdev knows no position.
// - Backend: TALVO_INPUT_BACKEND=x11 or evdev forces one, =none reads nothing
//   (the tests' default, so no test touches the machine's keyboard);
//   otherwise X11 when DISPLAY is set and the server has XInput2, else evdev.
//   An explicit Options::backend overrides the variable.
// - Start fails (null, *error set to a sentence for the user) when neither
//   backend can read input, typically on Wayland without read access to
//   /dev/input; it never blocks for long.
// - The grab lasts exactly as long as the InputHook object; it also ends when
//   the process ends (the server or the kernel drops it with the connection
//   or the file) and when the reader thread stops on an error or because the
//   sink threw.

#include <memory>
#include <string>

#include "platform/input/hook_event.h"
#include "platform/input/input_backend.h"

namespace input {

using HookSink = std::function<void(const HookEvent&)>;

class InputHook {
 public:
  enum class Backend { Auto, X11, Evdev };

  struct Options {
    bool keys = true;
    bool buttons = true;
    bool grabKeyboard = true;
    Backend backend = Backend::Auto;  // Auto honours TALVO_INPUT_BACKEND (x11, evdev, none)
  };

  static std::unique_ptr<InputHook> Start(const Options& options, HookSink sink, std::string* error);
  ~InputHook();

  const char* BackendName() const { return backend_->Name(); }
  bool IsReading() const { return backend_->IsReading(); }

 private:
  explicit InputHook(std::unique_ptr<InputBackend> backend) : backend_(std::move(backend)) {}
  std::unique_ptr<InputBackend> backend_;
};

}  // namespace input
