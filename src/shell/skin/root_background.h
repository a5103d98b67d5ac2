#pragma once
// The main window's side of the skin: its "root" control takes the colour
// or the picture of every skin change.

#include "shell/skin/skin_observer.h"

namespace dui {
class CPaintManagerUI;
}

namespace shell::skin {

class CRootBackground : public SkinReceiver {
 public:
  explicit CRootBackground(dui::CPaintManagerUI* manager) : manager_(manager) {}

  // A colour replaces the picture; a picture clears the colour (a picture
  // that cannot be drawn then leaves the window's own dark ground). Always 1.
  int Receive(const SkinChangedParam& param) override;

 private:
  dui::CPaintManagerUI* manager_;
};

}  // namespace shell::skin
