#include "shell/device_hook.h"

#include <QCursor>

#include <memory>

#include "platform/dui/messages.h"
#include "platform/input/input_hook.h"
#include "platform/sys/debug_output.h"
#include "shell/hook_messages.h"
#include "shell/msg_wnd.h"

namespace shell {
namespace {

// One set for the whole program; touched on the UI thread only.
struct HookState {
  std::unique_ptr<input::InputHook> reader;
  bool keyboardInstalled = false;
  bool libraryInstalled = false;
  dui::HWND window = nullptr;
  int mode = 0;
  // Counts installations; a queued event of an older one is dropped.
  uint64_t generation = 0;
  std::string lastError;
  bool toldAboutCapture = false;
};

HookState& State() {
  static HookState state;
  return state;
}

// Runs on the UI thread for each event the reader queued.
void Deliver(uint64_t generation, const input::HookEvent& ev) {
  HookState& s = State();
  if (generation != s.generation || !s.window) return;
  if (ev.isKey) {
    const dui::UINT message = s.keyboardInstalled ? KeyHookMessageForMode(s.mode) : 0;
    if (message == 0) return;
    input::KeyHookRecord record = ev.key;
    dui::SendMessage(s.window, message, ev.message, reinterpret_cast<dui::LPARAM>(&record));
    return;
  }
  const dui::UINT message = s.libraryInstalled ? MouseHookMessageForMode(s.mode) : 0;
  if (message == 0) return;
  input::MouseHookRecord record = ev.mouse;
  if (!ev.hasPosition) {
    // evdev knows no pointer position; the desktop tells Qt where it is.
    const QPoint p = QCursor::pos();
    record.x = p.x();
    record.y = p.y();
  }
  dui::SendMessage(s.window, message, ev.message, reinterpret_cast<dui::LPARAM>(&record));
}

}  // namespace

dui::UINT KeyHookMessageForMode(int mode) {
  switch (mode) {
    case HOOK_MODE_SINGLEKEY: return WM_HOOK_KEY_SINGLEKEY_MSG;
    case HOOK_MODE_HITKEY: return WM_HOOK_KEY_HITKEY_MSG;
    case HOOK_MODE_KBMACRO: return WM_HOOK_KEY_KBMACRO_MSG;
    case HOOK_MODE_KBMACROPREVIOUS: return WM_HOOK_KEY_KBMACROPREVIOUS_MSG;
    case HOOK_MODE_KBMACROLATER: return WM_HOOK_KEY_KBMACROLATER_MSG;
    case HOOK_MODE_KBMACROSINGLE: return WM_HOOK_KEY_KBMACROSINGLE_MSG;
    case HOOK_MODE_MOU_SINGLEKEY: return WM_HOOK_MOU_SINGLEKEY_MSG;
    case HOOK_MODE_MOU_HITKEY: return WM_HOOK_MOU_HITKEY_MSG;
    case HOOK_MODE_MOU_KBMACRO: return WM_HOOK_MOU_KBMACRO_MSG;
    default: return 0;
  }
}

dui::UINT MouseHookMessageForMode(int mode) {
  switch (mode) {
    case HOOK_MODE_KBMACRO: return WM_HOOK_KEY_MSMACRO_MSG;
    case HOOK_MODE_KBMACROPREVIOUS: return WM_HOOK_KEY_MSMACROPREVIOUS_MSG;
    case HOOK_MODE_KBMACROLATER: return WM_HOOK_KEY_MSMACROLATER_MSG;
    case HOOK_MODE_KBMACROSINGLE: return WM_HOOK_KEY_MSMACROSINGLE_MSG;
    default: return 0;
  }
}

CDeviceHook::~CDeviceHook() { RemoveHooks(); }

bool CDeviceHook::SetHook(int mode, dui::HWND window, bool keyboardHook, bool libraryHook) {
  HookState& s = State();
  RemoveHooks();
  s.lastError.clear();
  if (!keyboardHook && !libraryHook) {
    s.window = window;
    s.mode = mode;
    return true;
  }
  const uint64_t generation = ++s.generation;
  input::InputHook::Options options;
  options.keys = keyboardHook;
  options.buttons = libraryHook;
  options.grabKeyboard = keyboardHook;
  // The reader thread only queues; the window gets each event on the UI thread.
  auto sink = [generation](const input::HookEvent& ev) {
    dui::RunOnUiThread([generation, ev] { Deliver(generation, ev); });
  };
  std::string error;
  s.reader = input::InputHook::Start(options, sink, &error);
  if (!s.reader) {
    s.lastError = error;
    sys::DebugOutF("input hook (mode %d) cannot be installed: %s", mode, error.c_str());
    if (keyboardHook) return false;
  } else {
    sys::DebugOutF("input hook installed: mode %d, %s%s, backend %s", mode, keyboardHook ? "keys" : "",
                   libraryHook ? (keyboardHook ? " and mouse" : "mouse") : "", s.reader->BackendName());
  }
  s.keyboardInstalled = keyboardHook;
  s.libraryInstalled = libraryHook && s.reader;
  s.window = window;
  s.mode = mode;
  return true;
}

int CDeviceHook::RemoveHooks() {
  HookState& s = State();
  const int removed = s.keyboardInstalled ? 1 : 0;
  // Events already queued belong to the old installation.
  ++s.generation;
  if (s.reader) sys::DebugOutF("input hook removed (mode %d)", s.mode);
  s.reader.reset();  // releases the grab and joins the reader
  s.keyboardInstalled = false;
  s.libraryInstalled = false;
  return removed;
}

bool CDeviceHook::IsKeyboardHookInstalled() const { return State().keyboardInstalled; }
bool CDeviceHook::IsLibraryHookInstalled() const { return State().libraryInstalled; }
int CDeviceHook::Mode() const { return State().mode; }
dui::HWND CDeviceHook::Window() const { return State().window; }
std::string CDeviceHook::BackendName() const { return State().reader ? State().reader->BackendName() : std::string(); }
std::string CDeviceHook::LastError() const { return State().lastError; }

void CDeviceHook::TellUserNoInputAccess(dui::HWND owner, int mode) {
  HookState& s = State();
  if (mode == HOOK_MODE_SINGLEKEY) {
    if (s.toldAboutCapture) return;
    s.toldAboutCapture = true;
  }
  ShowMessageBox(owner, QString(), QString::fromLatin1(kNoInputAccessTextId), 96, true, kButtonsOk);
}

}  // namespace shell
