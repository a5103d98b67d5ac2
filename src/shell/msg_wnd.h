#pragma once
// CMsgWnd: the program's modal message box, through which every confirmation
// and notice is shown. ShowMessageBox returns 1 when the user confirms and 0
// when they cancel or close the box.

#include <QString>

#include "platform/dui/window.h"

namespace shell {

// Button sets: kButtonsOk shows only "confirm_btn"; kButtonsOkCancel also
// "cancel_btn". Any other value keeps the layout's buttons.
inline constexpr int kButtonsOk = 0;
inline constexpr int kButtonsOkCancel = 1;

class CMsgWnd : public dui::WindowImplBase {
 public:
  CMsgWnd() = default;

  // Each step leaves the layout's default in place when given nothing.
  void SetTitle(const QString& title);
  void SetMessage(const QString& text, bool resourceId);
  // One of 48, 72, 96, 120, 144, 168 or 192; false (and nothing changes) for another value.
  bool SetDpi(int dpi);
  int GetDpi() const { return dpi_; }
  // False when the layout lacks one of the two buttons.
  bool SetButtonSet(int buttonSet);

  static bool IsSupportedDpi(int dpi);

 protected:
  QString GetWindowClassName() const override { return QStringLiteral("MsgWnd"); }
  QString GetSkinFile() override { return QStringLiteral("XML_MSG"); }
  void InitWindow() override;
  void Notify(dui::TNotifyUI& msg) override;
  // A fixed-size box: the caption buttons keep the layout's visibility.
  void OnHostStateChanged() override {}

 private:
  int dpi_ = 96;
};

// Creates the box over owner (may be null), fills it and runs it modally.
dui::UINT ShowMessageBox(dui::HWND owner, const QString& title, const QString& text, int dpi, bool textIsResourceId,
                         int buttonSet);

}  // namespace shell
