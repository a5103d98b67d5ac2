// X11 backend: XInput2 raw key and button events on the root window, read on
// a thread that owns its X connections. The keyboard grab is an active
// XGrabKeyboard of a second connection: the server does not give raw events
// to the client that holds a core grab. A grab ends with its connection at
// the latest (thread end, process end).

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <poll.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/hid/fd_io.h"
#include "platform/input/input_backend.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/tick.h"

namespace input {
namespace {

// Xlib's default handlers end the process; a failed request or a lost
// connection of the hook must only end the hook.
int OnXError(Display* dpy, XErrorEvent* e) {
  char text[128] = {};
  XGetErrorText(dpy, e->error_code, text, sizeof text);
  sys::DebugOutF("input hook: X error %s (request %u.%u)", text, e->request_code, e->minor_code);
  return 0;
}

void InstallErrorHandlerOnce() {
  static std::once_flag once;
  std::call_once(once, [] { XSetErrorHandler(OnXError); });
}

struct ConnectionState {
  std::atomic<bool> lost{false};
};

void OnIoErrorExit(Display*, void* user) {
  static_cast<ConnectionState*>(user)->lost = true;
  sys::DebugOut("input hook: the X connection is lost");
}

constexpr int kGrabAttempts = 20;     // another client may hold a short grab (an open menu)
constexpr uint32_t kGrabRetryMs = 25;

class X11Backend final : public InputBackend {
 public:
  X11Backend(Display* dpy, Display* grabDpy, int xiOpcode, const BackendOptions& options, RawSink sink)
      : dpy_(dpy), grabDpy_(grabDpy), xiOpcode_(xiOpcode), options_(options), sink_(std::move(sink)) {}

  ~X11Backend() override {
    abort_.Signal();
    if (thread_.joinable()) thread_.join();
    Close();
  }

  const char* Name() const override { return "x11"; }
  bool IsReading() const override { return reading_; }

  // Selects the events and takes the grab on the calling thread, then hands
  // the connection to the reader thread.
  bool Begin(std::string* error) {
    XSetIOErrorExitHandler(dpy_, OnIoErrorExit, &conn_);
    if (grabDpy_) XSetIOErrorExitHandler(grabDpy_, OnIoErrorExit, &grabConn_);
    root_ = DefaultRootWindow(dpy_);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (options_.keys) {
      XISetMask(bits, XI_RawKeyPress);
      XISetMask(bits, XI_RawKeyRelease);
    }
    if (options_.buttons) {
      XISetMask(bits, XI_RawButtonPress);
      XISetMask(bits, XI_RawButtonRelease);
    }
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(dpy_, root_, &mask, 1);
    // Num Lock is followed through XKB state notifications, which come in
    // order with the raw events: querying the state per key would see
    // toggles that happened after the key.
    int xkbOpcode = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (XkbQueryExtension(dpy_, &xkbOpcode, &xkbEventBase_, &xkbError, &xkbMajor, &xkbMinor)) {
      numLockMask_ = XkbKeysymToModifiers(dpy_, XK_Num_Lock);
      XkbSelectEventDetails(dpy_, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask, XkbModifierLockMask);
      XkbStateRec state{};
      if (XkbGetState(dpy_, XkbUseCoreKbd, &state) == Success) numLock_ = (state.locked_mods & numLockMask_) != 0;
    } else {
      xkbEventBase_ = -1;
    }
    if (options_.grabKeyboard) {
      int status = AlreadyGrabbed;
      for (int i = 0; i < kGrabAttempts; ++i) {
        status = XGrabKeyboard(grabDpy_, DefaultRootWindow(grabDpy_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (status == GrabSuccess) break;
        sys::SleepMs(kGrabRetryMs);
      }
      if (status != GrabSuccess) {
        *error = "another program holds the keyboard (grab status " + std::to_string(status) + ")";
        return false;
      }
      grabbed_ = true;
      XSync(grabDpy_, False);
    }
    XSync(dpy_, False);
    if (conn_.lost || grabConn_.lost) {
      *error = "the X connection was lost";
      return false;
    }
    reading_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
  }

 private:
  void Run() {
    try {
      Loop();
    } catch (const std::exception& e) {
      sys::DebugOutF("input hook: the X11 reader stopped: %s", e.what());
    } catch (...) {
      sys::DebugOut("input hook: the X11 reader stopped on an unknown error");
    }
    // Whatever ended the loop, no grab outlives the reader.
    Release();
    reading_ = false;
  }

  void Loop() {
    const int xfd = ConnectionNumber(dpy_);
    const int gfd = grabDpy_ ? ConnectionNumber(grabDpy_) : -1;
    for (;;) {
      while (!conn_.lost && XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        Handle(ev);
      }
      // The grabbing connection gets the core key events; they are read
      // through the raw events already.
      while (grabDpy_ && !grabConn_.lost && XPending(grabDpy_) > 0) {
        XEvent ev;
        XNextEvent(grabDpy_, &ev);
      }
      if (conn_.lost || grabConn_.lost) return;
      pollfd fds[3] = {{abort_.Fd(), POLLIN, 0}, {xfd, POLLIN, 0}, {gfd, POLLIN, 0}};
      if (::poll(fds, gfd >= 0 ? 3 : 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents) return;
    }
  }

  void Handle(XEvent& ev) {
    if (xkbEventBase_ >= 0 && ev.type == xkbEventBase_) {
      const auto& xkb = reinterpret_cast<const XkbEvent&>(ev);
      if (xkb.any.xkb_type == XkbStateNotify && numLockMask_ != 0) {
        numLock_ = (xkb.state.locked_mods & numLockMask_) != 0;
      }
      return;
    }
    XGenericEventCookie* cookie = &ev.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != xiOpcode_) return;
    if (!XGetEventData(dpy_, cookie)) return;
    struct CookieGuard {
      Display* d;
      XGenericEventCookie* c;
      ~CookieGuard() { XFreeEventData(d, c); }
    } guard{dpy_, cookie};
    const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
    RawInput in;
    in.timeMs = static_cast<uint32_t>(raw->time);
    switch (cookie->evtype) {
      case XI_RawKeyPress:
      case XI_RawKeyRelease: {
        if (raw->detail < 8) return;
        in.kind = RawInput::Kind::Key;
        in.code = static_cast<uint16_t>(raw->detail - 8);  // X keycodes are evdev codes + 8
        in.value = cookie->evtype == XI_RawKeyPress ? 1 : 0;
        in.numLock = numLock_;
        break;
      }
      case XI_RawButtonPress:
      case XI_RawButtonRelease: {
        const bool down = cookie->evtype == XI_RawButtonPress;
        if (!ButtonToRaw(raw->detail, down, &in)) return;
        Window r, c;
        int rx = 0, ry = 0, wx, wy;
        unsigned mask;
        if (XQueryPointer(dpy_, root_, &r, &c, &rx, &ry, &wx, &wy, &mask)) {
          in.hasPosition = true;
          in.x = rx;
          in.y = ry;
        }
        break;
      }
      default: return;
    }
    sink_(in);
  }

  // Core button numbers: 1 left, 2 middle, 3 right, 4-7 wheel steps, 8 back, 9 forward.
  static bool ButtonToRaw(int button, bool down, RawInput* in) {
    static constexpr uint16_t kCodes[] = {0, 0x110 /*BTN_LEFT*/, 0x112 /*BTN_MIDDLE*/, 0x111 /*BTN_RIGHT*/};
    if (button >= 1 && button <= 3) {
      in->kind = RawInput::Kind::Button;
      in->code = kCodes[button];
      in->value = down ? 1 : 0;
      return true;
    }
    if (button == 8 || button == 9) {
      in->kind = RawInput::Kind::Button;
      in->code = button == 8 ? 0x113 /*BTN_SIDE*/ : 0x114 /*BTN_EXTRA*/;
      in->value = down ? 1 : 0;
      return true;
    }
    if (button >= 4 && button <= 7) {
      if (!down) return false;  // one wheel step is a press and a release
      in->kind = button <= 5 ? RawInput::Kind::Wheel : RawInput::Kind::HWheel;
      in->value = (button == 4 || button == 7) ? 1 : -1;
      return true;
    }
    sys::DebugOutF("input hook: pointer button %d has no translation; dropped", button);
    return false;
  }

  void Release() {
    std::lock_guard lock(closeMutex_);
    if (grabbed_ && !grabConn_.lost) {
      XUngrabKeyboard(grabDpy_, CurrentTime);
      XSync(grabDpy_, False);
    }
    grabbed_ = false;
  }

  void Close() {
    Release();
    std::lock_guard lock(closeMutex_);
    if (dpy_) XCloseDisplay(dpy_);
    if (grabDpy_) XCloseDisplay(grabDpy_);
    dpy_ = nullptr;
    grabDpy_ = nullptr;
  }

  friend std::unique_ptr<InputBackend> StartX11Backend(const BackendOptions&, RawSink, std::string*);

  Display* dpy_;
  Display* grabDpy_;  // null without the keyboard grab
  int xiOpcode_;
  BackendOptions options_;
  RawSink sink_;
  Window root_ = 0;
  unsigned numLockMask_ = 0;
  int xkbEventBase_ = -1;
  bool numLock_ = false;  // the reader thread's once it runs
  ConnectionState conn_;
  ConnectionState grabConn_;
  hid::AbortSignal abort_;
  std::mutex closeMutex_;  // Release may run on the reader thread and then on the owner's
  bool grabbed_ = false;
  std::atomic<bool> reading_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<InputBackend> StartX11Backend(const BackendOptions& options, RawSink sink, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  InstallErrorHandlerOnce();
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    *error = "no X display can be opened";
    return nullptr;
  }
  int opcode = 0, event = 0, err = 0;
  // 2.1 or later: a 2.0 client gets no raw events at all while any client
  // holds a grab on the device.
  int major = 2, minor = 2;
  if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &err) || XIQueryVersion(dpy, &major, &minor) != Success ||
      (major == 2 && minor < 1)) {
    XCloseDisplay(dpy);
    *error = "the X server has no XInput 2.1";
    return nullptr;
  }
  Display* grabDpy = nullptr;
  if (options.grabKeyboard && !(grabDpy = XOpenDisplay(nullptr))) {
    XCloseDisplay(dpy);
    *error = "no second X connection for the keyboard grab";
    return nullptr;
  }
  auto backend = std::make_unique<X11Backend>(dpy, grabDpy, opcode, options, std::move(sink));
  if (!backend->Begin(error)) return nullptr;  // the destructor closes the connection
  return backend;
}

}  // namespace input
