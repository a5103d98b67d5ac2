/*
 * Applies each skin broadcast to the main window's "root" control, setting either a plain
 * background colour or a picture and clearing the other.
 */
#include "shell/skin/root_background.h"

#include "platform/dui/control.h"
#include "platform/dui/paint_manager.h"

namespace shell::skin {

int CRootBackground::Receive(const SkinChangedParam& param) {
  dui::CControlUI* root = manager_ ? manager_->FindControl(QStringLiteral("root")) : nullptr;
  // Without a manager or a "root" control the change is ignored; the result is 1 either way.
  if (!root) return 1;
  if (param.colourFlag) {
    root->SetBkColor(param.colour);
    root->SetBkImage(QString());
  } else {
    root->SetBkColor(0);
    root->SetBkImage(param.image);
  }
  return 1;
}

}  // namespace shell::skin
