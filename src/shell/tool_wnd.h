#pragma once
// CToolWnd: what the small modal windows of the main window share (the
// colour picker and the audio-light style window): a DPI value that only
// takes the supported steps, and the window's answer to a DPI change.

#include "platform/dui/window.h"

namespace shell {

class CToolWnd : public dui::WindowImplBase {
 public:
  // A value equal to the current one does nothing; 48, 72, 96, 120, 144, 168
  // and 192 are taken; any other value writes "SET_WND DPI SET ERROR" to the
  // debug output and 96 is taken. The value then applies to the window.
  void SetWindowDpi(int dpi);
  int GetWindowDpi() const { return dpi_; }

 protected:
  // WM_DPICHANGED: wParam's low word is the new DPI, lParam points to the
  // suggested window rectangle (QRect, may be null).
  dui::LRESULT HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override;

 private:
  void ApplyDpi(int dpi);

  int dpi_ = 96;
};

}  // namespace shell
