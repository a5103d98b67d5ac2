#pragma once
// CRedioMacroButtonUI ("RedioMacroButton"): the record button of the macro
// editor. While its pulse is on, control timer 100 fires every 50 ms and
// each time moves the fade of "redioimage" by 20, down to 80 and back up to
// 255 and down again; the image is the button's fore image
// "res='…' fade='…'". Stopping the pulse ends the timer and gives the button
// back the fore image it had before.

#include "platform/dui/button.h"

namespace controls {

class CRedioMacroButtonUI : public dui::CButtonUI {
 public:
  static constexpr const char* kClassName = "RedioMacroButton";
  static constexpr dui::UINT kPulseTimerId = 100;
  static constexpr dui::UINT kPulseIntervalMs = 50;
  static constexpr int kFadeHigh = 255;
  static constexpr int kFadeLow = 80;
  static constexpr int kFadeStep = 20;

  QString GetClass() const override;

  QString GetRedioImage() const { return redioImage_; }
  void SetRedioImage(const QString& image);

  void StartPulse();
  void StopPulse();
  bool IsPulsing() const { return pulsing_; }
  int GetFade() const { return fade_; }
  // One step of the pulse, as the timer runs it.
  void StepPulse();

  bool SetAttribute(const QString& name, const QString& value) override;
  void SetManager(dui::CPaintManagerUI* manager, dui::CControlUI* parent, bool init = true) override;
  void DoEvent(dui::TEventUI& event) override;

 private:
  void ShowFade();

  QString redioImage_;
  QString restingForeImage_;  // the fore image before the pulse started
  bool pulsing_ = false;
  int fade_ = kFadeHigh;
  bool fadingDown_ = true;
};

}  // namespace controls
