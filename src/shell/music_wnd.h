#pragma once
// MusicWnd: the audio-light style window. Four named styles, each a colour
// of three levels 0-9; a tab per style, three sliders and a name edit per
// style. Closes with 0 ("closebtn", or through the desktop) or 1 ("okbtn":
// GetStyles() is what the user made).

#include <QString>

#include "config_store/audio_style_file.h"
#include "shell/tool_wnd.h"

namespace shell {

class MusicWnd : public CToolWnd {
 public:
  static constexpr dui::UINT kClosed = 0;
  static constexpr dui::UINT kConfirmed = 1;
  static constexpr int kLevelMax = 9;
  // What an emptied name becomes, per style.
  static const char* FallbackName(int style);

  void SetStyles(const config_store::AudioStyleSet& set) { set_ = set; }
  const config_store::AudioStyleSet& GetStyles() const { return set_; }
  // Whether the layout has the four tabs and the three sliders the window
  // cannot work without (call after Create).
  bool HasStyleControls() const;

 protected:
  QString GetWindowClassName() const override { return QStringLiteral("MusicWnd"); }
  QString GetSkinFile() override { return QStringLiteral("music.xml"); }
  void Notify(dui::TNotifyUI& msg) override;

 private:
  void OnWindowInit();
  void ShowLevels(int style);
  // The style of the selected tab (0 when none is selected).
  int SelectedStyle() const;

  config_store::AudioStyleSet set_;
};

}  // namespace shell
