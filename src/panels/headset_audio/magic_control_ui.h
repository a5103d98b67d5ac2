#pragma once
// CMagicControlUI: the headset's voice-changer panel (on or off, and one of
// four voices). A passive view like CVoice6533ControlUI: the headset fills
// it, the main window routes the user's clicks to the headset. Children come
// from kLayout ("MagicSetControlUI"); fixed names are looked up once,
// numbered ones on every use; selects and clears raise no notifications.

#include <QPointer>
#include <QString>

#include "platform/dui/button.h"
#include "platform/dui/container.h"

namespace panels {

class CMagicControlUI : public dui::CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "MagicControl";
  static constexpr const char* kContentClassName = "MagicSetControlUI";
  static constexpr const char* kLayout = "XML\\CustomControlXML\\MagicControl.xml";

  static constexpr const char* kEnableOptionName = "magic_enable_option";
  static constexpr const char* kVoiceAreaName = "magic_option_layout";
  static constexpr const char* kVoiceOptionPrefix = "magic_option_";  // + 1..4
  static constexpr int kVoiceCount = 4;

  CMagicControlUI();
  QString GetClass() const override;
  void DoInit() override;

  // Selects or clears the switch, then enables or disables the voices the
  // same way (only when the switch exists).
  void SetVoiceChangerOption(bool on);
  bool IsVoiceChangerOn();
  void SetVoiceOptionsEnabled(bool enabled);
  void SelectVoiceOption(int n);

 private:
  dui::COptionUI* EnableOption();
  dui::CContainerUI* VoiceArea();

  QPointer<dui::COptionUI> enableOption_;
  QPointer<dui::CContainerUI> voiceArea_;
};

}  // namespace panels
