#pragma once
// Real X11 for the tests: an Xvfb server on a free display number, and a
// plain X client that owns a focused window (to see whether keys reach
// other programs) and types and clicks through XTest.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace talvo::test {

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Starts Xvfb; the server picks the display number (-displayfd), so two
  // tests never race for one. False with *why when Xvfb is not installed or
  // did not come up.
  bool Start(std::string* why);
  void Stop();
  // ":N"
  const std::string& DisplayName() const { return display_; }

  // Whether the Xvfb program is installed at all.
  static bool Installed();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class XTestClient {
 public:
  explicit XTestClient(const std::string& display);
  ~XTestClient();
  XTestClient(const XTestClient&) = delete;
  XTestClient& operator=(const XTestClient&) = delete;

  bool Ok() const { return dpy_ != nullptr; }
  Display* Dpy() const { return dpy_; }

  // Maps a window and gives it the input focus.
  bool OpenFocusedWindow();
  // Key presses that reached the window since the last call.
  int TakeKeyPresses();
  // Waits (up to timeoutMs, a hang guard) for a key press of `keycode`.
  bool WaitKeyPress(unsigned keycode, uint32_t timeoutMs);

  // XTest input; each call ends with XSync, so the server has taken it.
  void Key(unsigned keycode, bool down);
  void Tap(unsigned keycode);
  void MovePointer(int x, int y);
  void Button(unsigned button, bool down);
  bool CapsLockOn();

 private:
  void Pump();
  Display* dpy_ = nullptr;
  Window window_ = 0;
  int keyPresses_ = 0;
  unsigned lastKey_ = 0;
};

}  // namespace talvo::test
