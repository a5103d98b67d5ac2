#include "platform/input/input_hook.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/sys/debug_output.h"

namespace input {
namespace {

// Auto unless TALVO_INPUT_BACKEND says otherwise; nullopt for "none".
std::optional<InputHook::Backend> FromEnvironment() {
  const char* forced = std::getenv("TALVO_INPUT_BACKEND");
  if (!forced || !*forced) return InputHook::Backend::Auto;
  if (std::strcmp(forced, "x11") == 0) return InputHook::Backend::X11;
  if (std::strcmp(forced, "evdev") == 0) return InputHook::Backend::Evdev;
  if (std::strcmp(forced, "none") == 0) return std::nullopt;
  sys::DebugOutF("TALVO_INPUT_BACKEND=%s is not x11, evdev or none; choosing by the session", forced);
  return InputHook::Backend::Auto;
}

}  // namespace

std::unique_ptr<InputHook> InputHook::Start(const Options& options, HookSink sink, std::string* error) {
  const BackendOptions backendOptions{options.keys, options.buttons, options.grabKeyboard};
  // The translator belongs to the reader thread: only the raw sink touches it.
  auto translator = std::make_shared<HookEventTranslator>();
  RawSink raw = [translator, sink = std::move(sink)](const RawInput& in) {
    if (std::optional<HookEvent> ev = translator->Translate(in)) sink(*ev);
  };

  Backend backend = options.backend;
  if (backend == Backend::Auto) {
    const std::optional<Backend> chosen = FromEnvironment();
    if (!chosen) {
      if (error) *error = "reading input is switched off (TALVO_INPUT_BACKEND=none)";
      return nullptr;
    }
    backend = *chosen;
  }
  std::string x11Error;
  if (backend == Backend::X11 || (backend == Backend::Auto && std::getenv("DISPLAY") && *std::getenv("DISPLAY"))) {
    if (auto b = StartX11Backend(backendOptions, raw, &x11Error)) return std::unique_ptr<InputHook>(new InputHook(std::move(b)));
    sys::DebugOutF("input hook: X11: %s", x11Error.c_str());
    if (backend == Backend::X11) {
      if (error) *error = x11Error;
      return nullptr;
    }
  }
  std::string evdevError;
  if (auto b = StartEvdevBackend(backendOptions, raw, &evdevError)) return std::unique_ptr<InputHook>(new InputHook(std::move(b)));
  sys::DebugOutF("input hook: evdev: %s", evdevError.c_str());
  if (error) *error = x11Error.empty() ? evdevError : x11Error + "; " + evdevError;
  return nullptr;
}

InputHook::~InputHook() = default;

}  // namespace input
