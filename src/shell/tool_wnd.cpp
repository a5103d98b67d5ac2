/*
 * Keeps a tool window's DPI and layout in step. SetWindowDpi accepts only supported values and
 * resizes the client area to the scaled initial size. A WM_DPICHANGED message instead takes the
 * new DPI, reloads DPI-dependent assets and moves the window to the suggested rectangle.
 */
#include "shell/tool_wnd.h"

#include <QRect>

#include "platform/dui/control.h"
#include "platform/sys/debug_output.h"
#include "shell/msg_wnd.h"

namespace shell {

void CToolWnd::SetWindowDpi(int dpi) {
  if (dpi == dpi_) return;
  if (!CMsgWnd::IsSupportedDpi(dpi)) {
    sys::DebugOut("SET_WND DPI SET ERROR");
    dpi = 96;
  }
  dpi_ = dpi;
  ApplyDpi(dpi);
}

void CToolWnd::ApplyDpi(int dpi) {
  m_pm.SetDPI(dpi);
  const QSize init = m_pm.GetInitSize();
  // No resize happens before the window exists, or when the layout has no initial size.
  if (GetHWND() && init.width() > 0 && init.height() > 0) {
    ResizeClient(m_pm.Scale(init.width()), m_pm.Scale(init.height()));
  }
}

dui::LRESULT CToolWnd::HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) {
  if (message != dui::WM_DPICHANGED) {
    handled = false;
    return 0;
  }
  handled = true;
  // Only the low 16 bits carry the DPI; a zero keeps the old value, but the assets are still
  // reset.
  const int dpi = static_cast<int>(wParam & 0xFFFF);
  if (dpi > 0) {
    dpi_ = dpi;
    m_pm.SetDPI(dpi);
  }
  m_pm.ResetDPIAssets();
  // Placed where the desktop suggests, neither raised nor activated.
  if (const auto* suggested = reinterpret_cast<const QRect*>(lParam)) {
    MoveWindow(suggested->x(), suggested->y(), suggested->width(), suggested->height());
  }
  if (dui::CControlUI* root = m_pm.GetRoot()) root->NeedUpdate();
  return 0;
}

}  // namespace shell
