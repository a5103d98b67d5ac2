#pragma once
// Windows.
//
// CWindowWnd is a top-level window with a handle and a message handler
// (HandleMessage). Its frame is drawn by its content; a layout's caption
// area drags the window and its size box resizes it.
//
// WindowImplBase builds its content from a layout (GetSkinFile), adds
// itself as notifier of its paint manager and routes:
//   WM_CREATE   -> builds the layout, then InitWindow()
//   first show  -> "windowinit" notification
//   WM_CLOSE    -> (unless a handler takes it) the window is destroyed
//   WM_DESTROY  -> OnDestroy, HandleCustomMessage; then OnFinalMessage
//   other       -> HandleCustomMessage, then the default handling
// Close(code) posts WM_CLOSE; ShowModal() returns the code the window was
// closed with. WM_ACTIVATE, WM_SETFOCUS/WM_KILLFOCUS (activation) and
// WM_DISPLAYCHANGE (screens) come from the window system. Closing with the window manager (Alt+F4) or, for a modal
// window, with Escape posts WM_CLOSE with code 0.

#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/dui/dialog_builder.h"
#include "platform/dui/notify.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/types.h"

class QEventLoop;
class QTimer;
class QWidget;

namespace dui {

class WindowHost;

class CWindowWnd {
 public:
  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return hwnd_; }
  operator HWND() const { return hwnd_; }
  QWidget* GetWidget() const;

  // Creates the window (owner may be null). Position and size CW_USEDEFAULT
  // (or 0 size) let the layout decide; WS_VISIBLE shows it at once.
  HWND Create(HWND owner, const QString& title, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = 0, int cy = 0);
  HWND Create(HWND owner, const QString& title, DWORD style, DWORD exStyle, const QRect& rc);
  void DestroyWindow();

  void ShowWindow(bool show = true, bool takeFocus = true);
  // Shows the window modal and runs until it is destroyed.
  UINT ShowModal();
  // Posts WM_CLOSE; the window closes unless a handler refuses.
  void Close(UINT code = IDOK);
  // Centres over the owner, else on the screen.
  void CenterWindow();
  void SetIcon(const QIcon& icon);
  void SetIcon(const QString& imageFile);  // under the resource path
  void SetWindowText(const QString& title);
  void ResizeClient(int cx, int cy);
  void MoveWindow(int x, int y, int cx, int cy);
  QRect GetWindowRect() const;  // screen coordinates
  bool IsWindowVisible() const;
  bool IsMinimized() const;
  bool IsMaximized() const;
  bool IsActive() const;
  // Raises the window above others and gives it the activation.
  void BringToFront();
  void SetTopMost(bool on);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Repeating window timer: WM_TIMER with the id in wParam.
  bool SetTimer(UINT id, UINT elapseMs);
  bool KillTimer(UINT id);

  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  virtual QString GetWindowClassName() const = 0;
  // After the window is destroyed (the object may delete itself here).
  virtual void OnFinalMessage(HWND hwnd);
  // Input and state changes of the window, as the host sees them.
  virtual void OnHostShown(bool first);
  virtual void OnHostResized();
  virtual void OnHostStateChanged();
  // The frame: where a press drags or resizes the window.
  virtual bool IsCaptionAt(QPoint pt) const;
  virtual Qt::Edges ResizeEdgesAt(QPoint pt) const;
  // After WM_DESTROY was handled: let go of the content.
  virtual void ReleaseContent() {}

  UINT closeCode_ = 0;
  std::shared_ptr<bool> alive_;  // gone with the object: queued calls check it

 private:
  friend class WindowHost;
  void FinishDestroy();

  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  QPointer<QWidget> host_;  // a WindowHost
  DWORD style_ = 0;
  DWORD exStyle_ = 0;
  QEventLoop* modalLoop_ = nullptr;
  bool destroying_ = false;
  bool shownOnce_ = false;
  bool finalPending_ = false;
  HWND finalHwnd_ = nullptr;
  std::map<UINT, QTimer*> timers_;
};

// Routes notifications by type and control name, and to virtual windows
// (parts of a window that handle the notifications of their controls,
// named by the controls' "virtualwnd" attribute).
class CNotifyPump {
 public:
  using Handler = std::function<void(TNotifyUI&)>;
  virtual ~CNotifyPump() = default;
  bool AddVirtualWnd(const QString& name, CNotifyPump* pump);
  bool RemoveVirtualWnd(const QString& name);
  // Handler for every notification of a type, or of a type from one control
  // (control names compared without regard to case).
  void AddNotifyHandler(const QString& type, Handler handler);
  void AddNotifyHandler(const QString& type, const QString& controlName, Handler handler);
  // Virtual window first, else the handlers; true when one ran.
  bool NotifyPump(TNotifyUI& msg);

 private:
  struct Entry {
    QString type;
    QString control;  // empty: any
    Handler handler;
  };
  std::vector<Entry> handlers_;
  std::map<QString, CNotifyPump*> virtualWnds_;
};

class WindowImplBase : public CWindowWnd, public CNotifyPump, public INotifyUI, public IDialogBuilderCallback {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  CPaintManagerUI* GetPaintManager() { return &m_pm; }
  // Default: the notification goes through the pump (handlers, virtual windows).
  void Notify(TNotifyUI& msg) override;
  CControlUI* CreateControl(const QString& className) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Issues of building the layout (empty when it built cleanly).
  const std::vector<BuildIssue>& GetBuildIssues() const { return buildIssues_; }

 protected:
  // Layout of the window: an id of "res.xml" or a file under the skin folder.
  virtual QString GetSkinFile() = 0;
  virtual QString GetSkinFolder() { return {}; }
  virtual void InitWindow() {}
  // Messages nobody else took; set handled to stop the default handling.
  virtual LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnCreate(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnClose(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnDestroy(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam, bool& handled);

  void OnHostShown(bool first) override;
  void OnHostResized() override;
  void OnHostStateChanged() override;
  bool IsCaptionAt(QPoint pt) const override;
  Qt::Edges ResizeEdgesAt(QPoint pt) const override;
  void ReleaseContent() override;
  // A click on "minbtn", "maxbtn" or "restorebtn" (any case) sends its system
  // command; false for any other control, whose click stays with the caller.
  bool HandleCaptionButton(const QString& controlName);

  CPaintManagerUI m_pm;

 private:
  std::vector<BuildIssue> buildIssues_;
  bool windowInitSent_ = false;
};

}  // namespace dui
