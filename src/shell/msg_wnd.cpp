/*
 * Fills and runs the modal message box. ShowMessageBox creates the window, then sets the title,
 * text, DPI and button set, centres it and runs it modally. Close in Notify sets the modal result:
 * 1 for "confirm_btn", 0 for "cancel_btn" or "closebtn". A failed Create also returns 0. SetDpi
 * rescales the client area from the layout's initial size.
 */
#include "shell/msg_wnd.h"

#include <array>

#include "platform/dui/control.h"
#include "platform/sys/debug_output.h"

namespace shell {
namespace {
// The only DPI values SetDpi accepts; IsSupportedDpi checks them one by one.
constexpr std::array<int, 7> kSupportedDpi = {48, 72, 96, 120, 144, 168, 192};
}

bool CMsgWnd::IsSupportedDpi(int dpi) {
  for (int d : kSupportedDpi) {
    if (d == dpi) return true;
  }
  return false;
}

// Takes the paint manager's DPI once the window exists, so that SetDpi can skip a request for the
// value already in use.
void CMsgWnd::InitWindow() { dpi_ = m_pm.GetDPI(); }

void CMsgWnd::SetTitle(const QString& title) {
  if (title.isEmpty()) return;
  if (dui::CControlUI* c = m_pm.FindControl(QStringLiteral("MessageTitle"))) c->SetText(title);
}

void CMsgWnd::SetMessage(const QString& text, bool resourceId) {
  if (text.isEmpty()) return;
  if (dui::CControlUI* c = m_pm.FindControl(QStringLiteral("MessageText"))) {
    c->SetResourceText(resourceId);
    c->SetText(text);
  }
}

bool CMsgWnd::SetDpi(int dpi) {
  // Asking for the current DPI succeeds without resizing anything.
  if (dpi == dpi_) return true;
  if (!IsSupportedDpi(dpi)) {
    sys::DebugOut("MSG_WND DPI SET ERROR");
    return false;
  }
  dpi_ = dpi;
  m_pm.SetDPI(dpi);
  const QSize init = m_pm.GetInitSize();
  // The size is scaled from the layout's initial size, not from the current one. A layout without
  // an initial size keeps the window's present size.
  if (init.width() > 0 && init.height() > 0) ResizeClient(m_pm.Scale(init.width()), m_pm.Scale(init.height()));
  return true;
}

bool CMsgWnd::SetButtonSet(int buttonSet) {
  dui::CControlUI* confirm = m_pm.FindControl(QStringLiteral("confirm_btn"));
  dui::CControlUI* cancel = m_pm.FindControl(QStringLiteral("cancel_btn"));
  if (!confirm || !cancel) {
    sys::DebugInternalBug("message box layout lacks \"confirm_btn\" or \"cancel_btn\"");
    return false;
  }
  // Buttons are only shown or hidden here. Any other buttonSet still returns true and leaves the
  // layout's visibility as it is.
  if (buttonSet == kButtonsOk) {
    confirm->SetVisible(true);
    cancel->SetVisible(false);
  } else if (buttonSet == kButtonsOkCancel) {
    confirm->SetVisible(true);
    cancel->SetVisible(true);
  }
  return true;
}

void CMsgWnd::Notify(dui::TNotifyUI& msg) {
  if (msg.sType == QLatin1String("click") && msg.pSender) {
    const QString name = msg.pSender->GetName();
    auto is = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    // The caption's close button and cancel both give 0, the same value a failed Create returns.
    if (is("closebtn") || is("cancel_btn")) {
      Close(0);
      return;
    }
    if (is("confirm_btn")) {
      Close(1);
      return;
    }
    // Other clicks go to the caption handler first, then to the base class.
    if (HandleCaptionButton(name)) return;
  }
  WindowImplBase::Notify(msg);
}

dui::UINT ShowMessageBox(dui::HWND owner, const QString& title, const QString& text, int dpi, bool textIsResourceId,
                         int buttonSet) {
  CMsgWnd box;
  // The setters look up their controls in the loaded skin, so they run only after Create.
  if (!box.Create(owner, QStringLiteral("TALVO QM640"), dui::WS_POPUP | dui::WS_CLIPCHILDREN, dui::WS_EX_TOOLWINDOW)) return 0;
  box.SetTitle(title);
  box.SetMessage(text, textIsResourceId);
  // A refused DPI or a missing button is only logged; the box is still shown.
  box.SetDpi(dpi);
  box.SetButtonSet(buttonSet);
  box.CenterWindow();
  return box.ShowModal();
}

}  // namespace shell
