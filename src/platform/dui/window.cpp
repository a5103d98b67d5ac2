/*
 * CWindowWnd gives each frameless WindowHost a registered handle, and WindowHost turns Qt events
 * into HandleMessage calls. Closing runs WM_CLOSE, DestroyWindow, then FinishDestroy, with
 * OnFinalMessage deferred to a later UI-thread call or to the end of ShowModal. The shared alive_
 * flag lets deferred callbacks detect that the object is already gone. CNotifyPump routes
 * notifications to handlers by type and control name. WindowImplBase builds the layout from its
 * skin file on WM_CREATE, keeps the root sized to the host, and sends the window-init notification
 * after the first show.
 */
#include "platform/dui/window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/dui/container.h"
#include "platform/dui/control.h"
#include "platform/dui/messages.h"
#include "platform/dui/resource_manager.h"
#include "platform/sys/debug_output.h"

namespace dui {

// The Qt window behind a CWindowWnd: it turns window-system events into the
// window's messages and handles dragging and resizing of the frameless frame.
class WindowHost : public QWidget {
 public:
  // The host is never deleted by closing, because its CWindowWnd deletes it in the destructor or
  // in FinishDestroy. The palette fills it with a fixed colour before any layout paints.
  WindowHost(CWindowWnd* owner, Qt::WindowFlags flags) : QWidget(nullptr, flags), owner_(owner) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1B, 0x1E, 0x23));
    setPalette(pal);
  }
  // After Detach, every handler below returns early, so events that arrive during deletion never
  // reach the owner.
  void Detach() { owner_ = nullptr; }
  // The window type, not testFlag: Qt::Tool shares Qt::Popup's bits.
  bool popup() const { return (windowFlags() & Qt::WindowType_Mask) == Qt::Popup; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // If the owner is gone or already destroying, the close simply happens. Otherwise the close is
    // ignored and WM_CLOSE is posted, so the window's own handlers decide and destruction always
    // runs through DestroyWindow.
    if (!owner_ || owner_->destroying_) {
      e->accept();
      return;
    }
    if (popup()) {
      // A pop-up loses the user's attention: its window decides.
      e->accept();
      PostMessage(owner_->GetHWND(), WM_KILLFOCUS, 0, 0);
      return;
    }
    e->ignore();
    PostMessage(owner_->GetHWND(), WM_CLOSE, 0, 0);
  }
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    if (!owner_) return;
    // shownOnce_ is set before the call, so OnHostShown sees true for first only once.
    const bool first = !owner_->shownOnce_;
    owner_->shownOnce_ = true;
    owner_->OnHostShown(first);
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (owner_) owner_->OnHostResized();
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (!owner_) return;
    if (e->type() == QEvent::ActivationChange) {
      const bool active = isActiveWindow();
      owner_->HandleMessage(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
      // owner_ is checked again because handling WM_ACTIVATE can destroy the window, and
      // FinishDestroy detaches this host.
      if (owner_) owner_->HandleMessage(active ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
    } else if (e->type() == QEvent::WindowStateChange) {
      owner_->OnHostStateChanged();
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Escape ends a modal window through WM_CLOSE with wParam 0, so ShowModal returns 0.
    if (owner_ && e->key() == Qt::Key_Escape && owner_->modalLoop_) {
      PostMessage(owner_->GetHWND(), WM_CLOSE, 0, 0);
      return;
    }
    QWidget::keyPressEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // A press outside a pop-up comes to it while it is open: it ends it.
    if (popup() && !rect().contains(e->position().toPoint())) {
      close();
      return;
    }
    if (!owner_ || e->button() != Qt::LeftButton) return;
    const QPoint pt = e->position().toPoint();
    QWindow* w = windowHandle();
    if (!w) return;
    // Resize edges take precedence over the caption, so the size box stays usable inside a caption
    // area.
    if (Qt::Edges edges = owner_->ResizeEdgesAt(pt)) {
      w->startSystemResize(edges);
    } else if (owner_->IsCaptionAt(pt)) {
      w->startSystemMove();
    }
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // Only windows with the maximise style toggle maximise on a caption double-click. The command
    // goes through SendMessage so WM_SYSCOMMAND handlers see it.
    if (!owner_ || e->button() != Qt::LeftButton || !(owner_->style_ & WS_MAXIMIZEBOX)) return;
    if (owner_->IsCaptionAt(e->position().toPoint())) {
      owner_->SendMessage(WM_SYSCOMMAND, owner_->IsMaximized() ? SC_RESTORE : SC_MAXIMIZE, 0);
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!owner_) return;
    const Qt::Edges edges = owner_->ResizeEdgesAt(e->position().toPoint());
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Two edges meeting give a diagonal cursor, a single side gives a straight one, and anywhere
    // else the default cursor is restored.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)) shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge)) shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge)) shape = Qt::SizeHorCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge)) shape = Qt::SizeVerCursor;
    if (shape == Qt::ArrowCursor) unsetCursor();
    else setCursor(shape);
  }

 private:
  CWindowWnd* owner_;
};

namespace {
// host_ is only ever set to a WindowHost made in Create, so the cast holds.
WindowHost* Host(const QPointer<QWidget>& w) { return static_cast<WindowHost*>(w.data()); }
}  // namespace

// --- CWindowWnd --------------------------------------------------------------------

CWindowWnd::CWindowWnd() : alive_(std::make_shared<bool>(true)) {}

CWindowWnd::~CWindowWnd() {
  // Expiring alive_ first makes any queued final-message callback do nothing. The host is detached
  // before it is deleted, so events raised during its deletion are ignored.
  alive_.reset();
  for (auto& [id, timer] : timers_) delete timer;
  timers_.clear();
  if (hwnd_) {
    detail::BeginDestroyWindow(hwnd_);
    detail::UnregisterWindow(hwnd_);
    hwnd_ = nullptr;
  }
  if (host_) {
    Host(host_)->Detach();
    delete host_.data();
  }
}

QWidget* CWindowWnd::GetWidget() const { return host_.data(); }

HWND CWindowWnd::Create(HWND owner, const QString& title, DWORD style, DWORD exStyle, const QRect& rc) {
  return Create(owner, title, style, exStyle, rc.x(), rc.y(), rc.width(), rc.height());
}

HWND CWindowWnd::Create(HWND owner, const QString& title, DWORD style, DWORD exStyle, int x, int y, int cx, int cy) {
  // A second Create returns the existing handle and changes nothing.
  if (hwnd_) return hwnd_;
  style_ = style;
  exStyle_ = exStyle;
  owner_ = owner;
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  // No-activate windows become Qt pop-ups and tool windows become Qt tools; topmost adds the
  // stay-on-top hint to either.
  if (exStyle & WS_EX_NOACTIVATE) flags = Qt::Popup | Qt::FramelessWindowHint;
  else if (exStyle & WS_EX_TOOLWINDOW) flags = Qt::Tool | Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  auto* host = new WindowHost(this, flags);
  host_ = host;
  host->setWindowTitle(title);
  host->setObjectName(GetWindowClassName());
  if (!QGuiApplication::windowIcon().isNull()) host->setWindowIcon(QGuiApplication::windowIcon());
  // A size is applied only when both sides are positive, and a position only when neither
  // coordinate is CW_USEDEFAULT.
  if (cx > 0 && cy > 0) host->resize(cx, cy);
  if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) host->move(x, y);
  host->winId();  // the native window exists from now on (transient parent, system moves)
  if (CWindowWnd* ownerWnd = WindowFromHandle(owner); ownerWnd && ownerWnd->GetWidget()) {
    // The owner's native window is forced into existence too, so this window can be made transient
    // for it and stacked above it.
    ownerWnd->GetWidget()->winId();
    if (host->windowHandle() && ownerWnd->GetWidget()->windowHandle()) {
      host->windowHandle()->setTransientParent(ownerWnd->GetWidget()->windowHandle());
    }
  }
  // Registering before WM_CREATE lets create handlers use GetHWND and post to the window.
  hwnd_ = detail::RegisterWindow(this);
  // Screens coming, going or changing their size reach the window as
  // WM_DISPLAYCHANGE. (Scaling needs no message: Qt draws every layout unit
  // with the screen's pixels, so there is no WM_DPICHANGED to follow.)
  const HWND self = hwnd_;
  // The lambda holds the handle, not this, so a post after destruction targets an invalid handle.
  // The host is the connection context, so the connections end when the host is deleted.
  auto displayChanged = [self] { dui::PostMessage(self, WM_DISPLAYCHANGE, 0, 0); };
  auto watchScreen = [host, displayChanged](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, host, displayChanged);
  };
  for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, host, [watchScreen, displayChanged](QScreen* screen) {
    watchScreen(screen);
    displayChanged();
  });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, host, displayChanged);
  HandleMessage(WM_CREATE, 0, 0);
  // WM_CREATE handlers may have destroyed the window, which clears hwnd_. No-activate windows are
  // shown without taking focus.
  if (hwnd_ && (style & WS_VISIBLE)) ShowWindow(true, !(exStyle & WS_EX_NOACTIVATE));
  return hwnd_;
}

void CWindowWnd::DestroyWindow() {
  // destroying_ blocks re-entry while WM_DESTROY handlers run.
  if (!hwnd_ || destroying_) return;
  destroying_ = true;
  detail::BeginDestroyWindow(hwnd_);
  for (auto& [id, timer] : timers_) {
    timer->stop();
    // deleteLater is used because DestroyWindow may be running inside one of these timers' timeout
    // callbacks.
    timer->deleteLater();
  }
  timers_.clear();
  // WM_DESTROY is handled while the content is still attached, and the content is released only
  // afterwards.
  HandleMessage(WM_DESTROY, 0, 0);
  ReleaseContent();
  FinishDestroy();
}

void CWindowWnd::FinishDestroy() {
  const HWND h = hwnd_;
  detail::UnregisterWindow(h);
  hwnd_ = nullptr;
  if (host_) {
    Host(host_)->Detach();
    host_->hide();
    // The host may be inside one of its own event handlers, so it is deleted later rather than
    // now.
    host_->deleteLater();
    host_ = nullptr;
  }
  // Exiting the modal loop lets ShowModal return after the window is gone.
  if (modalLoop_) modalLoop_->exit(0);
  destroying_ = false;
  // OnFinalMessage runs exactly once, from either the queued call or the end of ShowModal.
  // Whichever runs first clears finalPending_, and the other then skips.
  finalPending_ = true;
  finalHwnd_ = h;
  std::weak_ptr<bool> alive = alive_;
  RunOnUiThread([this, alive, h] {
    if (alive.expired() || !finalPending_) return;
    finalPending_ = false;
    OnFinalMessage(h);
  });
}

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  if (!host_) return;
  if (!show) {
    host_->hide();
    return;
  }
  // The attribute is set on every show, so it tracks takeFocus each time.
  host_->setAttribute(Qt::WA_ShowWithoutActivating, !takeFocus);
  if (host_->isMinimized()) host_->showNormal();
  else host_->show();
  if (takeFocus) {
    host_->raise();
    host_->activateWindow();
  }
}

UINT CWindowWnd::ShowModal() {
  // Returns 0 without a host or when a modal loop is already running.
  if (!host_ || modalLoop_) return 0;
  // Modality only takes effect when the window is shown afterwards.
  if (host_->isVisible()) host_->hide();
  host_->setWindowModality(Qt::ApplicationModal);
  ShowWindow(true, true);
  QEventLoop loop;
  modalLoop_ = &loop;
  std::weak_ptr<bool> alive = alive_;
  // The loop runs only for a live handle. It ends when FinishDestroy exits it.
  if (hwnd_) loop.exec();
  // If the object was deleted while the loop ran, nothing more may be touched.
  if (alive.expired()) return 0;
  modalLoop_ = nullptr;
  if (finalPending_) {
    finalPending_ = false;
    OnFinalMessage(finalHwnd_);
  }
  // The code comes from WM_CLOSE's wParam: Close(IDOK) posts wParam 1, so this returns 1.
  return closeCode_;
}

void CWindowWnd::Close(UINT code) {
  if (hwnd_) PostMessage(WM_CLOSE, code, 0);
}

void CWindowWnd::CenterWindow() {
  if (!host_) return;
  QRect area;
  // The window is centred on a visible owner, otherwise on its screen's available area. For an
  // area 0,0 1920x1040 and a 400x300 window, the centre is (959,519) and the window moves to
  // (759,369).
  if (CWindowWnd* owner = WindowFromHandle(owner_); owner && owner->GetWidget() && owner->IsWindowVisible()) {
    area = owner->GetWidget()->frameGeometry();
  } else if (QScreen* s = host_->screen() ? host_->screen() : QGuiApplication::primaryScreen()) {
    area = s->availableGeometry();
  }
  if (area.isEmpty()) return;
  const QSize size = host_->frameGeometry().size();
  host_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void CWindowWnd::SetIcon(const QIcon& icon) {
  if (host_) host_->setWindowIcon(icon);
}

void CWindowWnd::SetIcon(const QString& imageFile) { SetIcon(QIcon(CResourceManager::GetInstance()->GetImagePath(imageFile))); }

void CWindowWnd::SetWindowText(const QString& title) {
  if (host_) host_->setWindowTitle(title);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  if (host_ && cx > 0 && cy > 0) host_->resize(cx, cy);
}

void CWindowWnd::MoveWindow(int x, int y, int cx, int cy) {
  if (!host_) return;
  host_->move(x, y);
  ResizeClient(cx, cy);
}

QRect CWindowWnd::GetWindowRect() const { return host_ ? host_->frameGeometry() : QRect(); }
bool CWindowWnd::IsWindowVisible() const { return host_ && host_->isVisible(); }
bool CWindowWnd::IsMinimized() const { return host_ && host_->isMinimized(); }
bool CWindowWnd::IsMaximized() const { return host_ && host_->isMaximized(); }
bool CWindowWnd::IsActive() const { return host_ && host_->isActiveWindow(); }

void CWindowWnd::BringToFront() {
  if (!host_) return;
  if (host_->isMinimized()) host_->showNormal();
  host_->show();
  host_->raise();
  host_->activateWindow();
}

void CWindowWnd::SetTopMost(bool on) {
  if (!host_) return;
  const bool visible = host_->isVisible();
  host_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) host_->show();  // changing flags hides a window
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return dui::SendMessage(hwnd_, message, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return dui::PostMessage(hwnd_, message, wParam, lParam);
}

bool CWindowWnd::SetTimer(UINT id, UINT elapseMs) {
  if (!hwnd_) return false;
  // The same id reuses its timer and restarts it with the new interval. An interval of 0 becomes 1
  // ms. Ticks are dropped once the handle is gone.
  QTimer*& timer = timers_[id];
  if (!timer) {
    timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [this, id] {
      if (hwnd_) HandleMessage(WM_TIMER, id, 0);
    });
  }
  timer->start(static_cast<int>(std::max<UINT>(1, elapseMs)));
  return true;
}

bool CWindowWnd::KillTimer(UINT id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  it->second->stop();
  // deleteLater is used because KillTimer may be called from this timer's own timeout.
  it->second->deleteLater();
  timers_.erase(it);
  return true;
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      // wParam becomes the close code that ShowModal returns.
      closeCode_ = static_cast<UINT>(wParam);
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND:
      if (!host_) return 0;
      // The low four bits of a system command are masked off before matching.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          host_->showMinimized();
          break;
        case SC_MAXIMIZE:
          host_->showMaximized();
          break;
        case SC_RESTORE:
          if (host_->isMinimized() || host_->isMaximized()) host_->showNormal();
          BringToFront();
          break;
        case SC_CLOSE:
          // Closing from the system command posts WM_CLOSE with code 0.
          PostMessage(WM_CLOSE, 0, 0);
          break;
        default:
          break;
      }
      return 0;
    default:
      return 0;
  }
}

void CWindowWnd::OnHostShown(bool) {}
void CWindowWnd::OnHostResized() {}
void CWindowWnd::OnHostStateChanged() {}
bool CWindowWnd::IsCaptionAt(QPoint) const { return false; }
Qt::Edges CWindowWnd::ResizeEdgesAt(QPoint) const { return {}; }

// --- CNotifyPump -------------------------------------------------------------------

bool CNotifyPump::AddVirtualWnd(const QString& name, CNotifyPump* pump) {
  // Empty names, null pumps and names already taken are refused, so the first pump for a name
  // stays.
  if (name.isEmpty() || !pump || virtualWnds_.contains(name)) return false;
  virtualWnds_[name] = pump;
  return true;
}

bool CNotifyPump::RemoveVirtualWnd(const QString& name) { return virtualWnds_.erase(name) > 0; }

void CNotifyPump::AddNotifyHandler(const QString& type, Handler handler) {
  handlers_.push_back(Entry{type, QString(), std::move(handler)});
}

void CNotifyPump::AddNotifyHandler(const QString& type, const QString& controlName, Handler handler) {
  handlers_.push_back(Entry{type, controlName, std::move(handler)});
}

bool CNotifyPump::NotifyPump(TNotifyUI& msg) {
  // A message for an unknown virtual window falls through to this pump's own handlers.
  if (!msg.sVirtualWnd.isEmpty()) {
    auto it = virtualWnds_.find(msg.sVirtualWnd);
    if (it != virtualWnds_.end()) return it->second->NotifyPump(msg);
  }
  const QString name = msg.pSender ? msg.pSender->GetName() : QString();
  // Handlers for one control come before handlers for any control.
  for (const Entry& e : handlers_) {
    if (!e.control.isEmpty() && e.type == msg.sType && e.control.compare(name, Qt::CaseInsensitive) == 0) {
      // The handler is copied before the call, so a handler that adds more handlers cannot
      // invalidate the function that is running. In each pass, handlers are tried in the order
      // they were added, and the first match wins.
      Handler h = e.handler;
      h(msg);
      return true;
    }
  }
  for (const Entry& e : handlers_) {
    if (e.control.isEmpty() && e.type == msg.sType) {
      Handler h = e.handler;
      h(msg);
      return true;
    }
  }
  return false;
}

// --- WindowImplBase ----------------------------------------------------------------

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() {
  m_pm.RemoveNotifier(this);
  m_pm.DetachAll();
}

void WindowImplBase::Notify(TNotifyUI& msg) { NotifyPump(msg); }

CControlUI* WindowImplBase::CreateControl(const QString&) { return nullptr; }

// The four On* hooks can claim a message by setting handled. The defaults don't, except OnCreate.
// Unclaimed messages go to HandleCustomMessage and then to CWindowWnd, which is where WM_CLOSE
// destroys the window.
LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = true;
  LRESULT r = 0;
  switch (message) {
    case WM_CREATE: r = OnCreate(wParam, lParam, handled); break;
    case WM_CLOSE: r = OnClose(wParam, lParam, handled); break;
    case WM_DESTROY: r = OnDestroy(wParam, lParam, handled); break;
    case WM_SYSCOMMAND: r = OnSysCommand(wParam, lParam, handled); break;
    default: handled = false; break;
  }
  if (handled) return r;
  handled = false;
  r = HandleCustomMessage(message, wParam, lParam, handled);
  if (handled) return r;
  return CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

// If the skin cannot be built, the result is an empty container. The initial, minimum and maximum
// sizes are scaled and applied only when both sides are positive. InitWindow runs last, when the
// tree is attached and sized.
LRESULT WindowImplBase::OnCreate(WPARAM, LPARAM, bool& handled) {
  handled = true;
  m_pm.Init(GetWidget(), GetHWND());
  CDialogBuilder builder;
  CControlUI* root = builder.Create(GetSkinFile(), this, &m_pm);
  buildIssues_ = builder.GetIssues();
  if (!root) {
    // The window still opens (empty) so the program stays usable; the
    // debug output says why.
    sys::DebugInternalBug(("window " + GetWindowClassName() + ": layout \"" + GetSkinFile() + "\" could not be built")
                              .toStdString());
    root = new CContainerUI();
  }
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  const QSize init = m_pm.GetInitSize();
  if (init.width() > 0 && init.height() > 0) ResizeClient(m_pm.Scale(init.width()), m_pm.Scale(init.height()));
  if (QWidget* host = GetWidget()) {
    const QSize mn = m_pm.GetMinInfo();
    const QSize mx = m_pm.GetMaxInfo();
    if (mn.width() > 0 && mn.height() > 0) host->setMinimumSize(m_pm.Scale(mn.width()), m_pm.Scale(mn.height()));
    if (mx.width() > 0 && mx.height() > 0) host->setMaximumSize(m_pm.Scale(mx.width()), m_pm.Scale(mx.height()));
    root->setGeometry(host->rect());
  }
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::OnClose(WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

// Called by DestroyWindow after WM_DESTROY.
void WindowImplBase::ReleaseContent() {
  m_pm.RemoveNotifier(this);
  m_pm.DetachAll();
}

void WindowImplBase::OnHostShown(bool first) {
  if (!first) return;
  // The window-init notification is deferred past the first show and sent once, only while the
  // object and its handle are still alive.
  std::weak_ptr<bool> alive = alive_;
  RunOnUiThread([this, alive] {
    if (alive.expired() || windowInitSent_ || !GetHWND()) return;
    windowInitSent_ = true;
    m_pm.SendNotify(m_pm.GetRoot(), QString::fromLatin1(notify::kWindowInit));
  });
}

void WindowImplBase::OnHostResized() {
  CControlUI* root = m_pm.GetRoot();
  QWidget* host = GetWidget();
  if (!root || !host) return;
  root->setGeometry(host->rect());
  // Size notifications start only after window-init, so handlers never see a size before init.
  if (windowInitSent_) m_pm.SendNotify(root, QString::fromLatin1(notify::kWindowSize));
}

void WindowImplBase::OnHostStateChanged() {
  const bool maximized = IsMaximized();
  if (CControlUI* max = m_pm.FindControl(QStringLiteral("maxbtn"))) max->SetVisible(!maximized);
  if (CControlUI* restore = m_pm.FindControl(QStringLiteral("restorebtn"))) restore->SetVisible(maximized);
}

// Names are matched case-insensitively. Other names return false so the caller can handle them.
bool WindowImplBase::HandleCaptionButton(const QString& controlName) {
  static constexpr struct {
    const char* name;
    WPARAM command;
  } kCaptionButtons[] = {{"minbtn", SC_MINIMIZE}, {"maxbtn", SC_MAXIMIZE}, {"restorebtn", SC_RESTORE}};
  for (const auto& button : kCaptionButtons) {
    if (controlName.compare(QLatin1String(button.name), Qt::CaseInsensitive) == 0) {
      SendMessage(WM_SYSCOMMAND, button.command, 0);
      return true;
    }
  }
  return false;
}

bool WindowImplBase::IsCaptionAt(QPoint pt) const {
  const QMargins c = m_pm.GetCaptionRect();
  if (c.isNull() || !GetWidget()) return false;
  const int w = GetWidget()->width();
  // The caption's left and right are insets from the sides, but bottom is measured from the top.
  // Margins of (0,0,0,32) at scale 1 make y from 0 to 31 across the full width the caption.
  return pt.x() >= m_pm.Scale(c.left()) && pt.x() < w - m_pm.Scale(c.right()) && pt.y() >= m_pm.Scale(c.top()) &&
         pt.y() < m_pm.Scale(c.bottom());
}

// Each side has a band as wide as its size-box margin, and at the corners two edges combine. With
// width 800 and a right margin of 4, x of 796 and above is the right edge. A maximised window has
// no resize edges.
Qt::Edges WindowImplBase::ResizeEdgesAt(QPoint pt) const {
  const QMargins b = m_pm.GetSizeBox();
  QWidget* host = GetWidget();
  if (b.isNull() || !host || IsMaximized()) return {};
  Qt::Edges edges;
  if (pt.x() < m_pm.Scale(b.left())) edges |= Qt::LeftEdge;
  if (pt.x() >= host->width() - m_pm.Scale(b.right())) edges |= Qt::RightEdge;
  if (pt.y() < m_pm.Scale(b.top())) edges |= Qt::TopEdge;
  if (pt.y() >= host->height() - m_pm.Scale(b.bottom())) edges |= Qt::BottomEdge;
  return edges;
}

}  // namespace dui
