/*
 * Gives the UI layer Win32-style window handles and messages. A name registry hands out stable
 * numbers for message names. A window registry maps handles to CWindowWnd objects and keeps, for
 * each window, the sends queued from other threads. A cross-thread SendMessage queues a
 * PendingSend, posts DeliverPending to the UI thread and waits on a condition variable until the
 * send is Done or Cancelled. Destroying a window, unregistering it or shutting down cancels the
 * queued sends and wakes the waiters; every state change happens under the registry mutex.
 */
#include "platform/dui/messages.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/dui/window.h"
#include "platform/sys/debug_output.h"

namespace dui {
namespace {

// --- registered message names ---------------------------------------------

struct NameRegistry {
  std::mutex mutex;
  // byName is keyed by the folded name, while byNumber keeps the spelling of the first
  // registration.
  std::unordered_map<std::string, UINT> byName;
  std::map<UINT, std::string> byNumber;
};

NameRegistry& Names() {
  static NameRegistry registry;  // function-local: safe from static initialisers
  return registry;
}

// Folds ASCII letters only; other bytes, including UTF-8 sequences, stay as they are.
std::string FoldCase(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// FNV-1a: the number of a name depends only on the name, so it is the same
// in every run unless two names collide (then the later one probes on).
uint32_t Fnv1a(std::string_view s) {
  // These are the standard 32-bit FNV-1a offset basis and prime.
  uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// --- windows and pending sends --------------------------------------------

struct PendingSend {
  // Queued moves to Running and then Done, or from Queued to Cancelled. Only a Queued send is ever
  // cancelled, so a running handler always finishes.
  enum class State { Queued, Running, Done, Cancelled };
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  State state = State::Queued;
};

struct WindowEntry {
  CWindowWnd* window = nullptr;
  bool closing = false;
  // Sends from other threads that are queued or running and have not yet finished.
  std::vector<std::shared_ptr<PendingSend>> pending;
};

struct WindowRegistry {
  std::mutex mutex;
  std::condition_variable changed;  // a pending send finished or was cancelled
  std::unordered_map<uintptr_t, WindowEntry> windows;
  // Ids start at 1 and are only ever incremented, so a handle that has been destroyed never names
  // a newer window.
  uintptr_t nextId = 1;
  bool shutDown = false;
};

WindowRegistry& Windows() {
  static WindowRegistry registry;
  return registry;
}

uintptr_t Key(HWND h) { return reinterpret_cast<uintptr_t>(h); }

// The caller holds the mutex and must notify afterwards. Running sends are left in their state and
// finish through DeliverPending, whose erase then finds nothing.
void CancelAllLocked(WindowEntry& entry) {
  for (auto& p : entry.pending) {
    if (p->state == PendingSend::State::Queued) p->state = PendingSend::State::Cancelled;
  }
  entry.pending.clear();
}

void DeliverPending(const std::shared_ptr<PendingSend>& p) {
  auto& reg = Windows();
  CWindowWnd* window = nullptr;
  {
    std::lock_guard lock(reg.mutex);
    // A send that was already cancelled is skipped.
    if (p->state != PendingSend::State::Queued) return;
    auto it = reg.windows.find(Key(p->hwnd));
    if (it == reg.windows.end() || it->second.closing) {
      p->state = PendingSend::State::Cancelled;
      reg.changed.notify_all();
      return;
    }
    p->state = PendingSend::State::Running;
    window = it->second.window;
  }
  // The handler runs without the lock, because it may itself send, post or destroy windows, which
  // lock this non-recursive mutex.
  const LRESULT result = window->HandleMessage(p->message, p->wParam, p->lParam);
  {
    std::lock_guard lock(reg.mutex);
    p->result = result;
    p->state = PendingSend::State::Done;
    auto it = reg.windows.find(Key(p->hwnd));
    if (it != reg.windows.end()) {
      auto& v = it->second.pending;
      std::erase(v, p);
    }
  }
  // Wakes every waiting sender; each one checks only its own send.
  reg.changed.notify_all();
}

}  // namespace

UINT RegisterWindowMessage(std::string_view name) {
  if (name.empty()) return 0;
  auto& reg = Names();
  const std::string key = FoldCase(name);
  std::lock_guard lock(reg.mutex);
  if (auto it = reg.byName.find(key); it != reg.byName.end()) return it->second;
  // The range holds 0x4000 numbers. A start of 16383 whose number is taken probes on to 0xC000 +
  // (16383+1)%16384, which is 0xC000.
  constexpr uint32_t kRange = kLastRegisteredMessage - kFirstRegisteredMessage + 1;
  const uint32_t start = Fnv1a(key) % kRange;
  for (uint32_t i = 0; i < kRange; ++i) {
    const UINT number = kFirstRegisteredMessage + (start + i) % kRange;
    if (!reg.byNumber.contains(number)) {
      reg.byNumber.emplace(number, std::string(name));
      reg.byName.emplace(key, number);
      return number;
    }
  }
  // Reached only when all 16384 numbers are taken.
  return 0;
}

std::string RegisteredMessageName(UINT message) {
  auto& reg = Names();
  std::lock_guard lock(reg.mutex);
  auto it = reg.byNumber.find(message);
  return it == reg.byNumber.end() ? std::string() : it->second;
}

bool IsUiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool RunOnUiThread(std::function<void()> fn) {
  auto* app = QCoreApplication::instance();
  if (!app) {
    sys::DebugInternalBug("no application object: a call for the UI thread is dropped");
    return false;
  }
  // A queued invocation on the application object runs fn from its thread's event loop, after the
  // current call returns.
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
  return true;
}

bool IsWindow(HWND hwnd) {
  if (!hwnd) return false;
  auto& reg = Windows();
  std::lock_guard lock(reg.mutex);
  auto it = reg.windows.find(Key(hwnd));
  return it != reg.windows.end() && !it->second.closing;
}

CWindowWnd* WindowFromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& reg = Windows();
  std::lock_guard lock(reg.mutex);
  auto it = reg.windows.find(Key(hwnd));
  return it == reg.windows.end() ? nullptr : it->second.window;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return 0;
  auto& reg = Windows();
  // On the UI thread, the handler is called directly, even for a window that is closing, as long
  // as it is still registered.
  if (IsUiThread()) {
    CWindowWnd* window = WindowFromHandle(hwnd);
    return window ? window->HandleMessage(message, wParam, lParam) : 0;
  }
  auto p = std::make_shared<PendingSend>();
  p->hwnd = hwnd;
  p->message = message;
  p->wParam = wParam;
  p->lParam = lParam;
  {
    std::lock_guard lock(reg.mutex);
    if (reg.shutDown) return 0;
    auto it = reg.windows.find(Key(hwnd));
    if (it == reg.windows.end() || it->second.closing) return 0;
    // The send is listed before the call is queued, so a BeginDestroyWindow in between can cancel
    // it.
    it->second.pending.push_back(p);
  }
  // If nothing can run the call, the send is removed again and 0 is returned without waiting.
  if (!RunOnUiThread([p] { DeliverPending(p); })) {
    std::lock_guard lock(reg.mutex);
    if (auto it = reg.windows.find(Key(hwnd)); it != reg.windows.end()) std::erase(it->second.pending, p);
    return 0;
  }
  std::unique_lock lock(reg.mutex);
  // The predicate is checked again after every wake, because notifications are shared by all
  // sends.
  reg.changed.wait(lock, [&] {
    return p->state == PendingSend::State::Done || p->state == PendingSend::State::Cancelled;
  });
  return p->state == PendingSend::State::Done ? p->result : 0;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The window is checked when the message is posted and again when it is delivered; the result
  // only says whether the message was queued.
  if (!IsWindow(hwnd)) return false;
  return RunOnUiThread([hwnd, message, wParam, lParam] {
    CWindowWnd* window = nullptr;
    {
      auto& reg = Windows();
      std::lock_guard lock(reg.mutex);
      auto it = reg.windows.find(Key(hwnd));
      if (it == reg.windows.end() || it->second.closing) return;
      window = it->second.window;
    }
    window->HandleMessage(message, wParam, lParam);
  });
}

void PostQuitMessage(int code) {
  RunOnUiThread([code] { QCoreApplication::exit(code); });
}

namespace detail {

HWND RegisterWindow(CWindowWnd* window) {
  auto& reg = Windows();
  std::lock_guard lock(reg.mutex);
  const uintptr_t id = reg.nextId++;
  // The handle is the registry id cast to HWND.
  reg.windows[id].window = window;
  // A window made after a message loop has ended (a program started again
  // in the same process, as tests and benchmarks do) takes messages again.
  reg.shutDown = false;
  return reinterpret_cast<HWND>(id);
}

void BeginDestroyWindow(HWND hwnd) {
  auto& reg = Windows();
  {
    std::lock_guard lock(reg.mutex);
    auto it = reg.windows.find(Key(hwnd));
    if (it == reg.windows.end()) return;
    // The entry stays, so WindowFromHandle still finds the window while it is destroyed, but
    // IsWindow now reports false and new cross-thread sends are refused.
    it->second.closing = true;
    CancelAllLocked(it->second);
  }
  reg.changed.notify_all();
}

void UnregisterWindow(HWND hwnd) {
  auto& reg = Windows();
  {
    std::lock_guard lock(reg.mutex);
    auto it = reg.windows.find(Key(hwnd));
    if (it == reg.windows.end()) return;
    CancelAllLocked(it->second);
    reg.windows.erase(it);
  }
  reg.changed.notify_all();
}

void ShutDownMessaging() {
  auto& reg = Windows();
  {
    std::lock_guard lock(reg.mutex);
    reg.shutDown = true;
    for (auto& [id, entry] : reg.windows) CancelAllLocked(entry);
  }
  reg.changed.notify_all();
}

}  // namespace detail
}  // namespace dui
