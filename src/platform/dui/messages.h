#pragma once
// Window messages between threads and windows.
//
// RegisterWindowMessage gives every name a number in 0xC000-0xFFFF; equal
// names (compared without regard to case) give equal numbers in every
// translation unit and every run, so static initialisers in different files
// agree. SendMessage runs the window's handler directly on the UI thread and,
// from any other thread, queues the message to the UI thread and blocks until
// the handler has returned. PostMessage only queues. A message for a window
// that is gone, or that is being destroyed, is dropped and a blocked sender is
// released with 0, so a worker can never hang on a closed window.

#include <functional>
#include <string>
#include <string_view>

#include "platform/dui/types.h"

namespace dui {

class CWindowWnd;

inline constexpr UINT kFirstRegisteredMessage = 0xC000;
inline constexpr UINT kLastRegisteredMessage = 0xFFFF;

// 0 only when every number of the range is taken.
UINT RegisterWindowMessage(std::string_view name);

// The name registered for a number, or empty.
std::string RegisteredMessageName(UINT message);

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
bool IsWindow(HWND hwnd);

// The window object behind a handle (UI thread only), or null.
CWindowWnd* WindowFromHandle(HWND hwnd);

// Ends the program's message loop (and every modal loop inside it) with code.
void PostQuitMessage(int code);

// True on the thread that runs the application object (the UI thread).
bool IsUiThread();

// Queues fn to run on the UI thread (also when called from it: it runs later).
// False, with a debug line, when there is no application object to run it
// (before start-up or after the end): fn is dropped and a SendMessage from
// a worker returns 0 at once instead of waiting for it.
bool RunOnUiThread(std::function<void()> fn);

namespace detail {
// Bookkeeping used by CWindowWnd.
HWND RegisterWindow(CWindowWnd* window);
// From now on the window takes no more messages from other threads; senders
// still waiting are released with 0.
void BeginDestroyWindow(HWND hwnd);
void UnregisterWindow(HWND hwnd);
// Releases every waiting sender and refuses new cross-thread sends; called
// when the message loop has ended.
void ShutDownMessaging();
}  // namespace detail

}  // namespace dui
