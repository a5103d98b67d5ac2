#pragma once
// CSkinFrame: the small pop-up under the caption's skin button where the
// user picks the main window's background: one of the pictures, a plain
// colour, the layout's own picture again, or a picture file of their own.
// Each choice goes to every skin receiver (skin_observer.h); pictures from
// the list and the reset are also written to "main.ini".
//
// The frame is a pop-up that does not take the activation, transient for
// the main window (Wayland places pop-ups only relative to their parent).
// It closes when it loses the focus and deletes itself when its window is
// gone, so the caller creates it with new and forgets it.

#include <QPointer>
#include <QString>

#include "platform/dui/window.h"

namespace shell::skin {

class CSkinFrame : public dui::WindowImplBase {
 public:
  // anchor: the button the frame hangs from (its right edge and its bottom).
  explicit CSkinFrame(dui::CControlUI* anchor);
  ~CSkinFrame() override;

  // Creates and shows the frame transient for owner, placed at the anchor.
  dui::HWND Open(dui::HWND owner);

  // Number of frames alive in the process.
  static int LiveCount();

 protected:
  QString GetWindowClassName() const override { return QStringLiteral("UISkinFrame"); }
  QString GetSkinFile() override { return QStringLiteral("skin.xml"); }
  void InitWindow() override;
  void Notify(dui::TNotifyUI& msg) override;
  dui::LRESULT HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override;
  void OnFinalMessage(dui::HWND hwnd) override;
  void OnHostStateChanged() override {}

 private:
  // Asks the user for a picture file; empty when they cancel.
  QString ChoosePictureFile();
  void PlaceAtAnchor();
  void OnClick(dui::CControlUI* sender);
  void ChooseOwnPicture();
  void SelectPage(int page);

  QPointer<dui::CControlUI> anchor_;
  dui::HWND owner_ = nullptr;
  // While a dialog of the frame is open the frame must not go away under it.
  bool inDialog_ = false;
  bool closeAfterDialog_ = false;
};

// Whether Qt can read the file as a picture within its image size limit.
bool IsReadablePicture(const QString& file);

}  // namespace shell::skin
