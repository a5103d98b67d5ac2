#pragma once
// The two ways of reading global input. A backend starts reading (and
// grabbing, when asked) when it is made, delivers RawInput on its own reader
// thread, and when destroyed releases every grab, stops and joins that
// thread. A reader that fails on its own (the X connection is lost, the sink
// throws) releases its grab before its thread ends.

#include <memory>
#include <string>

#include "platform/input/raw_input.h"

namespace input {

struct BackendOptions {
  bool keys = true;         // read keys
  bool buttons = true;      // read mouse buttons and wheels
  bool grabKeyboard = true; // keys reach no other program (lock keys still toggle)
};

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual const char* Name() const = 0;
  // False once the reader has stopped on its own (its grab is released then).
  virtual bool IsReading() const = 0;
};

// X11 with XInput2 raw events; the keyboard grab is XGrabKeyboard on the root
// window. Null (with *error) without a display, without XInput 2.1, or when
// another client keeps the keyboard grabbed.
std::unique_ptr<InputBackend> StartX11Backend(const BackendOptions& options, RawSink sink, std::string* error);

// Every keyboard and mouse under /dev/input (event nodes, found and followed
// with libudev); the grab is EVIOCGRAB, and lock keys are sent on through a
// uinput keyboard where /dev/uinput is writable. Null (with *error) when no
// keyboard node can be opened.
std::unique_ptr<InputBackend> StartEvdevBackend(const BackendOptions& options, RawSink sink, std::string* error);

}  // namespace input
