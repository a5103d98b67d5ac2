// The light preview of the device base: effect settings, the seven base
// effects on the shared engine, one pass of the preview loop, and the
// refresh of the page's light buttons.

#include "devices/base/tessaron_usb_device.h"

#include "platform/sys/tick.h"

namespace devices {
namespace {

// Every row of the base table: 8, 6, 4, 2, 1 passes for speeds 0-4.
constexpr std::array<uint32_t, 5> kBaseThresholds = {8, 6, 4, 2, 1};

// These are the mode numbers RunPreviewStep accepts; 5 and 6 and any other value fall to its
// default case, which returns false, and PreviewPass then treats such a mode as static.
enum BaseMode : int {
  kModeBreathCycle = 0,
  kModeColorCycle = 1,
  kModeStatic = 2,
  kModeOff = 3,
  kModeBlinkCycle = 4,
  kModeBreathPalette = 7,
  kModeBlinkPalette = 8,
};

}  // namespace

// All settings are written under one lock, so a pass never sees half of them. Clearing
// staticDrawn_ makes PreviewPass draw a static or off frame again instead of returning early.
void CTessaronUSBDevice::SetPreviewEffect(uint8_t mode, uint8_t brightnessLevel, uint8_t speed, uint8_t direction,
                                          bool colourful, effects::Rgb colour) {
  {
    std::lock_guard lock(previewLock_);
    engine_.mode = mode;
    engine_.brightnessLevel = brightnessLevel;
    engine_.speed = speed;
    engine_.direction = direction;
    engine_.colorful = colourful ? 1 : 0;
    engine_.color = colour;
    staticDrawn_ = false;
  }
  WakePreview();
}

// The copy is taken under the preview lock, so a caller gets one consistent set of settings rather
// than a mix of old and new values.
effects::PreviewState CTessaronUSBDevice::PreviewStateCopy() const {
  std::lock_guard lock(previewLock_);
  return engine_;
}

effects::LedRecord CTessaronUSBDevice::LedRecordAt(int index) const {
  std::lock_guard lock(previewLock_);
  // An index outside the records yields a default record instead of reading past the vector.
  if (index < 0 || static_cast<size_t>(index) >= leds_.records.size()) return {};
  return leds_.records[static_cast<size_t>(index)];
}

// Clearing staticDrawn_ makes the next pass redraw even when the global mode is static and the
// thread would otherwise sleep.
void CTessaronUSBDevice::SetLedRecord(int index, const effects::LedRecord& record) {
  {
    std::lock_guard lock(previewLock_);
    if (index < 0 || static_cast<size_t>(index) >= leds_.records.size()) return;
    leds_.records[static_cast<size_t>(index)] = record;
    staticDrawn_ = false;
  }
  WakePreview();
}

// The 32-bit tick wraps; the blink steps compare times by unsigned subtraction, so the wrap does
// not stall or rush a toggle.
uint32_t CTessaronUSBDevice::NowMs32() const { return sys::GetTickCount(); }

// --- the seven base effects (preview lock held) --------------------------------------

void CTessaronUSBDevice::StepBreathCycle() { effects::StepBreathCycle(engine_, leds_.frame); }
void CTessaronUSBDevice::StepBreathPalette() { effects::StepBreathPalette(engine_, leds_.frame); }
void CTessaronUSBDevice::StepStatic() { effects::StepStatic(engine_, leds_.frame); }
void CTessaronUSBDevice::StepColorCycle() { effects::StepColorCycle(engine_, leds_.frame); }
// The blink steps take the millisecond time because they toggle on a period in milliseconds, not
// on the pass count.
void CTessaronUSBDevice::StepBlinkCycle() { effects::StepBlinkCycle(engine_, leds_.frame, NowMs32()); }
void CTessaronUSBDevice::StepBlinkPalette() { effects::StepBlinkPalette(engine_, leds_.frame, NowMs32()); }
void CTessaronUSBDevice::StepOff() { effects::StepOff(leds_.frame); }

// A negative index is rejected here; an index past the fade buffer is ignored by effects::FadeLed.
void CTessaronUSBDevice::FadeLed(int index, int mode) {
  if (index < 0) return;
  effects::FadeLed(engine_, static_cast<size_t>(index), static_cast<uint8_t>(mode));
}
void CTessaronUSBDevice::LightWaveLeds() { effects::LightWaveLeds(engine_); }
void CTessaronUSBDevice::RotateWave(int direction) { effects::RotateWave(engine_, direction); }
void CTessaronUSBDevice::ResetEffectBuffers() { effects::ResetEffectBuffers(engine_); }

// The value goes into both the local frame and the exchange, so the page's buttons show it without
// waiting for the next publish. Both are bounds-checked, the frame here and the exchange in
// SetEntry.
void CTessaronUSBDevice::SetLedWord(int index, uint32_t value) {
  std::lock_guard lock(previewLock_);
  if (index < 0 || static_cast<size_t>(index) >= leds_.frame.size()) return;
  leds_.frame[static_cast<size_t>(index)] = effects::FromWord(value);
  exchange_.SetEntry(static_cast<size_t>(index), effects::FromWord(value));
}

// Reads the exchange, not leds_.frame, so no preview lock is taken; the exchange's own mutex
// guards the read.
uint32_t CTessaronUSBDevice::GetLedWord(int index) const {
  if (index < 0) return 0;
  return effects::ToWord(exchange_.Entry(static_cast<size_t>(index)));
}

// --- mode table of the base -------------------------------------------------------------

uint32_t CTessaronUSBDevice::PreviewThreshold(int mode, int speed) const {
  (void)mode;
  // Speed is clamped to 0..4. For example, speed 2 gives 4 passes, that is one step every 64 ms;
  // the mode does not affect the result.
  return kBaseThresholds[static_cast<size_t>(std::clamp(speed, 0, 4))];
}

bool CTessaronUSBDevice::RunPreviewStep(int mode) {
  switch (mode) {
    case kModeBreathCycle: StepBreathCycle(); return true;
    case kModeColorCycle: StepColorCycle(); return true;
    case kModeStatic: StepStatic(); return true;
    case kModeOff: StepOff(); return true;
    case kModeBlinkCycle: StepBlinkCycle(); return true;
    case kModeBreathPalette: StepBreathPalette(); return true;
    case kModeBlinkPalette: StepBlinkPalette(); return true;
    default: return false;
  }
}

// Off counts as static because its frame never changes, so after one draw the loop can sleep.
bool CTessaronUSBDevice::IsStaticMode(int mode) const { return mode == kModeStatic || mode == kModeOff; }

// --- one pass of the preview loop ------------------------------------------------------

PreviewPassResult CTessaronUSBDevice::PreviewPass(uint64_t nowMs) {
  using State = PreviewPassResult::State;
  previewPasses_.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard lock(previewLock_);
  passNowMs_ = static_cast<uint32_t>(nowMs);
  // Each early return sets paceFresh_, so when drawing resumes the pacer restarts from that moment
  // and a static frame is drawn at once.
  if (!transport_.IsOpen()) {
    paceFresh_ = true;
    return {State::Closed, kPreviewIdleRecheckMs};
  }
  if (transport_.EffectHold()) {
    paceFresh_ = true;
    return {State::Held, kPreviewIdleRecheckMs};
  }
  // The acquire load pairs with the exchange in SetSyncLighting.
  if (syncLighting_.load(std::memory_order_acquire)) {
    // The synchronisation thread draws the frame; clearing the flag wakes us.
    paceFresh_ = true;
    return {State::Synced, sys::kInfinite};
  }
  if (PreviewInvisible()) {
    // Nothing is seen; showing the window wakes the thread.
    paceFresh_ = true;
    return {State::Hidden, sys::kInfinite};
  }
  const int mode = engine_.mode;
  const bool everyPass = NeedsEveryPass();
  // A static frame already drawn, with nothing needing every pass, makes the thread wait with no
  // timeout until a setting change clears staticDrawn_.
  if (!everyPass && staticDrawn_ && IsStaticMode(mode)) return {State::Static, sys::kInfinite};
  const uint32_t threshold = PreviewThreshold(mode, engine_.speed);
  if (paceFresh_) {
    pacer_.Restart(nowMs);
    paceFresh_ = false;
    // A static frame does not have to wait for its first step.
    if (IsStaticMode(mode) && !staticDrawn_) {
      RunPreviewStep(mode);
      AfterPreviewPass();
      PublishFrame();
      staticDrawn_ = true;
      return {State::Static, everyPass ? effects::kPreviewTickMs : sys::kInfinite};
    }
  }
  // When no step is due but something needs every pass, the frame is still finished and published
  // every 16 ms tick. Otherwise the wait lasts until the step is due, at least 1 ms so it cannot
  // spin on a 0 wait.
  if (!pacer_.StepDue(nowMs, threshold)) {
    if (everyPass) {
      AfterPreviewPass();
      PublishFrame();
      return {State::Counting, effects::kPreviewTickMs};
    }
    return {State::Counting, std::max<uint32_t>(1, pacer_.MsUntilStep(nowMs, threshold))};
  }
  // An unknown mode (ran false) is treated like a static one: it is published once, then the
  // thread sleeps.
  const bool ran = RunPreviewStep(mode);
  AfterPreviewPass();
  PublishFrame();
  if (!ran || IsStaticMode(mode)) {
    staticDrawn_ = true;
    return {State::Static, everyPass ? effects::kPreviewTickMs : sys::kInfinite};
  }
  return {State::Stepped,
          everyPass ? effects::kPreviewTickMs : std::max<uint32_t>(1, pacer_.MsUntilStep(nowMs, threshold))};
}

// --- the page's light buttons (UI thread) ------------------------------------------------

void CTessaronUSBDevice::RefreshPreview() {
  if (!hostLighting_.load()) return;
  const bool changed = exchange_.CopyIfChanged(seenFrameVersion_, shownFrame_);
  const bool visible = IsVisible();
  // An unchanged frame is repainted only when the page is visible now and the last repaint
  // happened while it was hidden. This gives one repaint when the page comes into view.
  if (!changed && (shownWhileVisible_ || !visible)) return;
  shownWhileVisible_ = visible;
  // Only the shorter of the frame and the button list is walked, so a count mismatch cannot index
  // past either one.
  const size_t n = std::min(shownFrame_.size(), lightButtons_.size());
  for (size_t i = 0; i < n; ++i) {
    controls::CDeviceKeyButtonUI* button = lightButtons_[i];
    if (!button || !button->IsVisible()) continue;
    const effects::LedEntry& e = shownFrame_[i];
    // Alpha is always 0xFF. For example, red 255, green 128, blue 0 gives 0xFFFF8000. Brightness
    // is passed separately and is not folded into the colour.
    const dui::ARGB colour = 0xFF000000u | (dui::ARGB{e.red} << 16) | (dui::ARGB{e.green} << 8) | e.blue;
    button->SetLight(true, colour, e.brightness);
  }
}

}  // namespace devices
