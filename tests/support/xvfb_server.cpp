/*
 * Runs a private Xvfb server as a child process and drives it as an X client for tests. Start
 * forks and execs Xvfb with -displayfd pointing at a pipe, then reads the display number the
 * server writes there. Stop, also run by the destructor, sends SIGTERM and reaps the child.
 * XTestClient opens its own display connection, maps a window and gives it the focus, then counts
 * the key presses that reach it while injecting keys, pointer motion and buttons through XTest.
 */
#include "xvfb_server.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace talvo::test {
namespace {

// Searches each PATH entry in order for an executable with this name. An empty entry means the
// current folder, and /usr/bin:/bin is used when PATH is unset; the result is an empty string when
// nothing matches.
std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Using <= lets a trailing colon produce one last empty entry, which is then tried as the
  // current folder.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

}  // namespace

bool XvfbServer::Installed() { return !FindProgram("Xvfb").empty(); }

XvfbServer::~XvfbServer() { Stop(); }

bool XvfbServer::Start(std::string* why) {
  const std::string program = FindProgram("Xvfb");
  if (program.empty()) {
    *why = "Xvfb is not installed (scripts/install-deps.sh installs it)";
    return false;
  }
  int fds[2];
  if (::pipe(fds) != 0) {
    *why = "pipe failed";
    return false;
  }
  // The write end's descriptor number goes to Xvfb as text; the child keeps that descriptor open
  // across exec so the server can write to it.
  const std::string fdText = std::to_string(fds[1]);
  std::vector<std::string> args = {program, "-displayfd", fdText, "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                   "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // fork rather than posix_spawn: the server must die with the test, also
  // when the test crashes (PR_SET_PDEATHSIG); only exec-safe calls in between.
  pid_ = ::fork();
  // In the child: ask for SIGTERM when the parent dies, drop the read end, silence stderr, then
  // exec. Exit status 127 reports a failed exec.
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::close(fds[0]);
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // The parent closes its own write end before checking the fork result, so once the server exits
  // or closes the pipe, the read below sees end of file instead of waiting out the deadline.
  if (pid_ < 0) {
    ::close(fds[0]);
    pid_ = -1;
    *why = "Xvfb could not be started";
    return false;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Reads one byte at a time until a newline, end of file or 30 seconds. The 200 ms poll timeout
  // only makes the loop recheck the deadline.
  while (std::chrono::steady_clock::now() < deadline) {
    if (::poll(&p, 1, 200) <= 0) continue;
    char c;
    const ssize_t n = ::read(fds[0], &c, 1);
    if (n <= 0 || c == '\n') break;
    number.push_back(c);
  }
  ::close(fds[0]);
  // No digits means the server failed or timed out, so Stop kills and reaps it before the failure
  // is reported.
  if (number.empty()) {
    Stop();
    *why = "Xvfb did not report a display";
    return false;
  }
  display_ = ":" + number;
  return true;
}

void XvfbServer::Stop() {
  // pid_ is reset to -1 after reaping, so calling Stop after a failed Start, or twice in a row,
  // does nothing.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

XTestClient::XTestClient(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}

XTestClient::~XTestClient() {
  if (dpy_) XCloseDisplay(dpy_);
}

bool XTestClient::OpenFocusedWindow() {
  if (!dpy_) return false;
  // Waits for MapNotify before setting the focus, since X gives focus only to a viewable window.
  // TakeKeyPresses then clears any count gathered so far.
  window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 200, 200, 0, 0, 0);
  XSelectInput(dpy_, window_, KeyPressMask | StructureNotifyMask);
  XMapWindow(dpy_, window_);
  XEvent ev;
  do {
    XWindowEvent(dpy_, window_, StructureNotifyMask, &ev);
  } while (ev.type != MapNotify);
  XSetInputFocus(dpy_, window_, RevertToPointerRoot, CurrentTime);
  XSync(dpy_, False);
  TakeKeyPresses();
  return true;
}

// Drains each queued event, counting key presses and remembering the last keycode; other events
// are discarded.
void XTestClient::Pump() {
  while (XPending(dpy_) > 0) {
    XEvent ev;
    XNextEvent(dpy_, &ev);
    if (ev.type == KeyPress) {
      ++keyPresses_;
      lastKey_ = ev.xkey.keycode;
    }
  }
}

int XTestClient::TakeKeyPresses() {
  // XSync comes first so that events the server has already produced are in the local queue before
  // counting.
  XSync(dpy_, False);
  Pump();
  const int n = keyPresses_;
  keyPresses_ = 0;
  return n;
}

// Checks every 10 ms until the deadline. Events read here, including presses of other keys, are
// consumed without adding to the count that TakeKeyPresses returns.
bool XTestClient::WaitKeyPress(unsigned keycode, uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    XSync(dpy_, False);
    while (XPending(dpy_) > 0) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (ev.type == KeyPress && ev.xkey.keycode == keycode) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void XTestClient::Key(unsigned keycode, bool down) {
  // XSync follows each injected event, so the server has processed it when the call returns.
  XTestFakeKeyEvent(dpy_, keycode, down ? True : False, CurrentTime);
  XSync(dpy_, False);
}

void XTestClient::Tap(unsigned keycode) {
  Key(keycode, true);
  Key(keycode, false);
}

void XTestClient::MovePointer(int x, int y) {
  XTestFakeMotionEvent(dpy_, 0, x, y, CurrentTime);
  XSync(dpy_, False);
}

void XTestClient::Button(unsigned button, bool down) {
  XTestFakeButtonEvent(dpy_, button, down ? True : False, CurrentTime);
  XSync(dpy_, False);
}

bool XTestClient::CapsLockOn() {
  XkbStateRec state{};
  // Caps Lock is read from the locked modifiers of the core keyboard's XKB state, not from whether
  // the key is held down.
  XkbGetState(dpy_, XkbUseCoreKbd, &state);
  return (state.locked_mods & LockMask) != 0;
}

}  // namespace talvo::test
