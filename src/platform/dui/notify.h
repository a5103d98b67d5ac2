#pragma once
// Notifications (what a control tells its window) and control events (what
// the input system tells a control).

#include <QPoint>
#include <QString>

#include "platform/dui/types.h"

namespace dui {

class CControlUI;

// Notification types raised by the standard controls.
namespace notify {
inline constexpr const char* kClick = "click";
inline constexpr const char* kSelectChanged = "selectchanged";
inline constexpr const char* kCheckClick = "checkclick";
inline constexpr const char* kValueChanged = "valuechanged";
inline constexpr const char* kMoveValueChanged = "movevaluechanged";
inline constexpr const char* kItemSelect = "itemselect";
inline constexpr const char* kItemClick = "itemclick";
inline constexpr const char* kItemActivate = "itemactivate";
inline constexpr const char* kDropDown = "dropdown";
inline constexpr const char* kSetFocus = "setfocus";
inline constexpr const char* kKillFocus = "killfocus";
inline constexpr const char* kReturn = "return";
inline constexpr const char* kTextChanged = "textchanged";
inline constexpr const char* kColorChanged = "colorchanged";
inline constexpr const char* kTabSelect = "tabselect";
inline constexpr const char* kWindowInit = "windowinit";
inline constexpr const char* kWindowSize = "windowsize";
inline constexpr const char* kTimer = "timer";
inline constexpr const char* kMenu = "menu";
}  // namespace notify

struct TNotifyUI {
  QString sType;
  QString sVirtualWnd;           // virtual window of the sender (see CNotifyPump)
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;         // tick count when raised
  QPoint ptMouse;                // pointer position in the sender's coordinates
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Control events. Each control receives them in DoEvent; what a control does
// not handle it passes on by calling the base class, which hands mouse and
// key events to the parent control.
enum EventTypeUI {
  UIEVENT_MOUSEMOVE = 1,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_RBUTTONDOWN,
  UIEVENT_RBUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_CONTEXTMENU,
  UIEVENT_SCROLLWHEEL,
  UIEVENT_KEYDOWN,
  UIEVENT_KEYUP,
  UIEVENT_SETFOCUS,
  UIEVENT_KILLFOCUS,
  UIEVENT_TIMER,
};

// Modifier and button state in TEventUI::wKeyState.
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;
inline constexpr UINT MK_ALT = 0x0020;

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  QPoint ptMouse;      // in the receiving control's coordinates
  int chKey = 0;       // Qt::Key for key events
  UINT wKeyState = 0;  // MK_* flags
  WPARAM wParam = 0;   // timer id; wheel: 1 up, 0 down
  LPARAM lParam = 0;
  bool bPassToParent = false;  // set by the base class for events nobody took
};

}  // namespace dui
