/*
 * Runs the record button's pulse. StartPulse saves the current fore image and starts the control
 * timer. DoEvent hands each tick of that timer to StepPulse, which moves fade_ between its limits
 * and redraws through ShowFade. StopPulse kills the timer and restores the saved image. SetManager
 * starts the timer again when a pulsing button joins a window.
 */
#include "controls/redio_macro_button_ui.h"

#include <algorithm>

namespace controls {

QString CRedioMacroButtonUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CRedioMacroButtonUI::SetRedioImage(const QString& image) {
  redioImage_ = image;
  // A new image shows at once only while pulsing; otherwise it is used at the next start.
  if (pulsing_) ShowFade();
}

bool CRedioMacroButtonUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("redioimage")) {
    SetRedioImage(value);
    return true;
  }
  return CButtonUI::SetAttribute(name, value);
}

void CRedioMacroButtonUI::ShowFade() {
  // Without an image the fore image is left as it is.
  if (redioImage_.isEmpty()) return;
  SetForeImage(QStringLiteral("res='%1' fade='%2'").arg(redioImage_).arg(fade_));
}

void CRedioMacroButtonUI::StartPulse() {
  if (pulsing_) return;
  pulsing_ = true;
  // Saved before ShowFade replaces it, so StopPulse can restore it.
  restingForeImage_ = GetForeImage();
  fade_ = kFadeHigh;
  fadingDown_ = true;
  ShowFade();
  SetTimer(kPulseTimerId, kPulseIntervalMs);  // without a window yet: started when the button joins one
}

void CRedioMacroButtonUI::StopPulse() {
  if (!pulsing_) return;
  KillTimer(kPulseTimerId);
  pulsing_ = false;
  fade_ = kFadeHigh;
  fadingDown_ = true;
  SetForeImage(restingForeImage_);
}

void CRedioMacroButtonUI::StepPulse() {
  if (!pulsing_) return;
  if (fadingDown_) {
    fade_ -= kFadeStep;
    // From 255 the fade runs 235, 215 … 95, then 75 is clamped to 80. Going up, 260 is clamped to
    // 255, so both limits are reached exactly although the step does not divide the range.
    if (fade_ <= kFadeLow) {
      fade_ = kFadeLow;
      fadingDown_ = false;
    }
  } else {
    fade_ += kFadeStep;
    if (fade_ >= kFadeHigh) {
      fade_ = kFadeHigh;
      fadingDown_ = true;
    }
  }
  ShowFade();
}

void CRedioMacroButtonUI::SetManager(dui::CPaintManagerUI* manager, dui::CControlUI* parent, bool init) {
  CButtonUI::SetManager(manager, parent, init);
  // The timer is started only when a manager is given with init and the pulse is on.
  if (manager && init && pulsing_) SetTimer(kPulseTimerId, kPulseIntervalMs);
}

void CRedioMacroButtonUI::DoEvent(dui::TEventUI& event) {
  // Only the pulse timer is consumed here; any other timer goes to the base button.
  if (event.Type == dui::UIEVENT_TIMER && event.wParam == kPulseTimerId) {
    StepPulse();
    return;
  }
  CButtonUI::DoEvent(event);
}

}  // namespace controls
