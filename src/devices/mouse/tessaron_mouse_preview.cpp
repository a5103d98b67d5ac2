// The mouse's light preview: its threshold table, the wave (A), the reactive
// wave (B), the reactive effect started by the mouse (C), the custom effect
// list, and the refresh of the picture's LEDs.

#include <QColor>

#include <random>

#include "config_store/light_record_words.h"
#include "devices/mouse/tessaron_mouse_device.h"
#include "panels/light/light_control_ui.h"
#include "platform/sys/tick.h"

namespace devices {

namespace {

// The 15 LEDs in 7 columns (front to back); -1 ends a column.
constexpr int kColumnCount = 7;
// Each row is one column of up to three LEDs. A -1 ends a row, and SetLed drops it, so the loops
// can walk all three slots. Only column 6 has three LEDs (6, 14 and 7).
constexpr int kColumns[kColumnCount][3] = {{0, 13, -1}, {1, 12, -1}, {2, 11, -1}, {3, 10, -1},
                                           {4, 9, -1},  {5, 8, -1},  {6, 14, 7}};

// These mode numbers are the light setting's selectItem. Modes 5, 6, 9 and 10 are drawn by this
// class. BaseEffectOf plays every number it does not list as Static.
enum MouseMode : int {
  kModeBreath = 0,
  kModeColourCycle = 1,
  kModeStatic = 2,
  kModeOff = 3,
  kModeBlink = 4,
  kModeReactiveWave = 5,
  kModeReactive = 6,
  kModeBreathPalette = 7,
  kModeBlinkPalette = 8,
  kModeCustom = 9,
  kModeWave = 10,
};

// Threshold rows: 8, 6, 4, 2, 1 passes for speeds 0-4, except row 5.
constexpr std::array<uint32_t, 5> kRowThresholds = {8, 6, 4, 2, 1};
// The reactive wave waits twice as many passes as the other modes at the same speed, for example 8
// rather than 4 at speed 2.
constexpr std::array<uint32_t, 5> kRow5Thresholds = {16, 12, 8, 4, 2};

// The reactive fade moves 15 per step, so a full fade from 255 to 0 takes 17 steps (255 = 15 x
// 17).
constexpr uint8_t kReactiveStep = 15;

// Gives a custom list entry's mode its base effect. Static, reactive, wave, custom and unknown
// modes all fall through to Static.
effects::BaseEffect BaseEffectOf(int mode) {
  switch (mode) {
    case kModeBreath: return effects::BaseEffect::BreathCycle;
    case kModeColourCycle: return effects::BaseEffect::ColorCycle;
    case kModeOff: return effects::BaseEffect::Off;
    case kModeBlink: return effects::BaseEffect::BlinkCycle;
    case kModeBreathPalette: return effects::BaseEffect::BreathPalette;
    case kModeBlinkPalette: return effects::BaseEffect::BlinkPalette;
    default: return effects::BaseEffect::Static;
  }
}

// Out-of-range indices are dropped, including the -1 ends of kColumns rows and LEDs past a short
// frame.
void SetLed(std::vector<effects::LedEntry>& frame, int led, effects::Rgb c, uint8_t brightness) {
  if (led < 0 || static_cast<size_t>(led) >= frame.size()) return;
  frame[static_cast<size_t>(led)] = {c.red, c.green, c.blue, brightness};
}

}  // namespace

// Returns the index of the entry playing at nowMs, or -1 for an empty list. The -1 case also
// clears started, so a list that fills again begins at entry 0. A list that shrank below the
// current entry also restarts at 0. Example with times {100, 200}, starting at 0, and nowMs 350:
// entry 0 is over (350 >= 100), so the start becomes 100 and the entry 1. Entry 1 is over (250 >=
// 200), so the start becomes 300 and the entry 0 again. The two-round guard then stops, and the
// call returns 0.
int CustomEffectPlayer::EntryAt(const std::vector<config_store::LightEffectStep>& list, uint64_t nowMs) {
  if (list.empty()) {
    started = false;
    return -1;
  }
  if (!started || entry >= list.size()) {
    started = true;
    entry = 0;
    entryStartMs = nowMs;
  }
  // Entries whose time has passed give way to the next (a zero time lasts
  // one pass); at most one round per call so a list of zero times ends.
  for (size_t guard = 0; guard < list.size(); ++guard) {
    const uint32_t lasts = list[entry].time;
    if (nowMs - entryStartMs < lasts) break;
    entryStartMs += std::max<uint32_t>(lasts, 1);
    // This also catches a start that has moved past nowMs after a zero-time entry. The unsigned
    // difference then wraps to a large value and the start is set to nowMs.
    if (nowMs - entryStartMs > 60000) entryStartMs = nowMs;  // long asleep: start the entry afresh
    entry = (entry + 1) % list.size();
  }
  return static_cast<int>(entry);
}

// --- light state -----------------------------------------------------------------------

int CTessaronMouseDevice::SyncLightState() {
  // The light setting comes from the stored light words, not straight from the profile.
  const config_store::LightSetting light = config_store::LightSettingFromWords(GetLightInfoWords());
  const int mode = light.selectItem;
  {
    std::lock_guard lock(PreviewLock());
    // Only a real mode change resets the effect state. The wave ladder gets one lit cell (without
    // it the ripple stays dark), the reactive LEDs go idle, and the custom list restarts from its
    // first entry.
    if (mode != lastPreviewMode_) {
      ResetEffectBuffers();
      Engine().wave[0] = 1;
      reactivePhase_.fill(0);
      reactiveFade_.fill(0);
      customPlayer_ = {};
      lastPreviewMode_ = mode;
    }
    // The custom list is copied again on every sync under the preview lock, so the preview thread
    // always reads a whole list.
    customEffects_ = profile_.GetLightEffectSteps();
  }
  SetPreviewEffect(static_cast<uint8_t>(mode), light.light, light.speed, light.fx, light.multiColor != 0,
                   effects::Rgb{light.red, light.green, light.blue});
  return 1;
}

// The list is returned as a copy under the lock. The const_cast is needed only because PreviewLock
// is a non-const member.
std::vector<config_store::LightEffectStep> CTessaronMouseDevice::CustomEffects() const {
  std::lock_guard lock(const_cast<CTessaronMouseDevice*>(this)->PreviewLock());
  return customEffects_;
}

// --- the mode table ----------------------------------------------------------------------

uint32_t CTessaronMouseDevice::PreviewThreshold(int mode, int speed) const {
  // Speeds outside 0-4 count as the nearest end. For example, mode 5 at speed 7 waits 2 passes and
  // mode 10 at speed 1 waits 6.
  const size_t s = static_cast<size_t>(std::clamp(speed, 0, 4));
  if (mode == kModeReactiveWave) return kRow5Thresholds[s];
  // The custom list keeps its own time: it looks every pass.
  if (mode == kModeCustom || mode < 0 || mode > kModeWave) return 1;
  return kRowThresholds[s];
}

// Waves A and B and reactive C are the mouse's own effects. The seven base modes go to the USB
// device. Mode 9 and any unknown number play the custom list.
bool CTessaronMouseDevice::RunPreviewStep(int mode) {
  switch (mode) {
    case kModeReactiveWave: StepEffectB(); return true;
    case kModeReactive: StepEffectC(); return true;
    case kModeWave: StepEffectA(); return true;
    case kModeBreath:
    case kModeColourCycle:
    case kModeStatic:
    case kModeOff:
    case kModeBlink:
    case kModeBreathPalette:
    case kModeBlinkPalette: return CTessaronUSBDevice::RunPreviewStep(mode);
    default: StepCustomEffect(sys::TickMs()); return true;
  }
}

// Only Static and Off count as static; every other mode, including the custom list, does not.
bool CTessaronMouseDevice::IsStaticMode(int mode) const { return mode == kModeStatic || mode == kModeOff; }

bool CTessaronMouseDevice::NeedsEveryPass() const { return false; }

// --- the mouse's own effects (preview lock held) --------------------------------------------

void CTessaronMouseDevice::StepEffectA() {
  // The colourful wave walks the 192-colour wheel, and the plain one walks the 96-step curve.
  // Column c reads 7 places past column 0. Example for the colourful case at step 10: column 0
  // gets hue 11 and column 6 gets hue 53 (10 + 1 + 42).
  effects::PreviewState& s = Engine();
  auto& frame = Leds().frame;
  const uint8_t level = effects::LevelValue(s.brightnessLevel);
  if (s.colorful) {
    s.step = effects::StepValue(s.direction, 192, s.step, 1);
    for (int c = 0; c < kColumnCount; ++c) {
      const effects::Rgb colour = effects::HueWheel[(s.step + 1 + 7 * c) % 192];
      for (int led : kColumns[c]) SetLed(frame, led, colour, level);
    }
    return;
  }
  // Plain case: at step 90, column 1 reads Curve96[(90 + 1 + 7) % 96] = Curve96[2]. That value is
  // scaled by the level for the column's brightness.
  s.step = effects::StepValue(s.direction, 96, s.step, 1);
  for (int c = 0; c < kColumnCount; ++c) {
    const uint8_t b = effects::ScaleBrightness(effects::Curve96[(s.step + 1 + 7 * c) % 96], level);
    for (int led : kColumns[c]) SetLed(frame, led, s.color, b);
  }
}

void CTessaronMouseDevice::StepEffectB() {
  effects::PreviewState& s = Engine();
  auto& frame = Leds().frame;
  const uint8_t level = effects::LevelValue(s.brightnessLevel);
  // The hue step advances every call. The wave cells are lit and rotated, with direction 0
  // rotating by 0 and any other direction by 1, before the fades are read.
  s.step = effects::StepValue(s.direction, 192, s.step, 1);
  LightWaveLeds();
  RotateWave(s.direction != 0 ? 1 : 0);
  uint8_t hue = s.step;
  // The hold cell is the far end of travel: cell 6 for direction 0, cell 0 otherwise. While it is
  // lit, colourful columns keep the colour already on their first LED, unless that LED is black.
  const size_t holdCell = s.direction == 0 ? 6 : 0;
  const bool hold = s.fade[holdCell] != 0;
  for (int c = 0; c < kColumnCount; ++c) {
    // FadeLed runs for column c before fade[c] is read for that column's brightness.
    FadeLed(c, s.mode);
    effects::Rgb colour = s.color;
    if (s.colorful) {
      // The hue moves 12 per column from the step. For example, at step 180 column 0 gets (180 +
      // 12) % 192 = 0.
      hue = static_cast<uint8_t>((hue + 12) % 192);
      colour = effects::HueWheel[hue];
      const int first = kColumns[c][0];
      if (hold && static_cast<size_t>(first) < frame.size()) {
        const effects::LedEntry& e = frame[static_cast<size_t>(first)];
        if (e.red || e.green || e.blue) colour = {e.red, e.green, e.blue};
      }
    }
    const uint8_t b = effects::ScaleBrightness(s.fade[static_cast<size_t>(c)], level);
    for (int led : kColumns[c]) SetLed(frame, led, colour, b);
  }
}

void CTessaronMouseDevice::StepEffectC() {
  effects::PreviewState& s = Engine();
  auto& frame = Leds().frame;
  const uint8_t level = effects::LevelValue(s.brightnessLevel);
  // The loop stops at the smaller of kLedCount and the frame size. Phase 0 holds the fade, phase 1
  // raises it to 255 and then turns to phase 2, and phase 2 lowers it to 0 and then goes idle.
  for (int led = 0; led < kLedCount && static_cast<size_t>(led) < frame.size(); ++led) {
    uint8_t& phase = reactivePhase_[led];
    uint8_t& fade = reactiveFade_[led];
    if (phase == 1) {
      fade = static_cast<uint8_t>(std::min(255, fade + kReactiveStep));
      if (fade == 255) phase = 2;
    } else if (phase == 2) {
      fade = static_cast<uint8_t>(std::max(0, fade - kReactiveStep));
      if (fade == 0) phase = 0;
    }
    // Colourful LEDs use the random hue each one was given when StartReactive ran.
    const effects::Rgb colour = s.colorful ? effects::HueWheel[reactiveColour_[led] % 192] : s.color;
    SetLed(frame, led, colour, effects::ScaleBrightness(fade, level));
  }
}

void CTessaronMouseDevice::StartReactive() {
  {
    std::lock_guard lock(PreviewLock());
    // Each thread seeds its own generator once, from the tick of its first use.
    static thread_local std::minstd_rand random(static_cast<unsigned>(sys::TickMs()));
    // Every LED gets phase 1 at fade 255, so the first step turns it straight to phase 2. It then
    // goes dark over 17 steps. WakePreview runs after the lock is released.
    for (int led = 0; led < kLedCount; ++led) {
      reactivePhase_[led] = 1;
      reactiveFade_[led] = 255;
      reactiveColour_[led] = static_cast<uint8_t>(random() % 192);
    }
  }
  WakePreview();
}

void CTessaronMouseDevice::StepCustomEffect(uint64_t nowMs) {
  auto& frame = Leds().frame;
  // The player decides which entry is showing. This function only paces the entry's steps.
  const int i = customPlayer_.EntryAt(customEffects_, nowMs);
  if (i < 0) {
    StepOff();
    return;
  }
  const config_store::LightEffectStep& e = customEffects_[static_cast<size_t>(i)];
  // The entry's effect on its own copy of the engine, at its colour, speed
  // and brightness; the count of passes follows the entry's speed.
  effects::PreviewState& s = Engine();
  // PreviewThreshold gives 1 for the custom list, so this counter is the only pacing. The entry's
  // speed picks the row, with speeds above 4 counting as 4. At speed 1 the threshold is 6: passes
  // 1-5 return early, and the sixth draws and resets the count.
  const uint32_t threshold = kRowThresholds[static_cast<size_t>(std::min<uint8_t>(e.speed, 4))];
  if (++customPasses_ < threshold) return;
  customPasses_ = 0;
  // The entry runs on a copy so that its colour, speed and brightness do not replace the engine's
  // own settings. Afterwards only the running fields (step, colour index and blink state) are
  // copied back, so the effect carries on from where it stopped.
  effects::PreviewState entry = s;
  entry.brightnessLevel = e.brightness;
  entry.speed = e.speed;
  entry.direction = e.direction;
  entry.colorful = e.multiColor;
  entry.color = {e.red, e.green, e.blue};
  // The tick is cut to 32 bits for the base effect.
  effects::RunBaseEffect(BaseEffectOf(e.mode), entry, frame, static_cast<uint32_t>(nowMs));
  s.step = entry.step;
  s.colorIndex = entry.colorIndex;
  s.blinkOn = entry.blinkOn;
  s.lastBlinkMs = entry.lastBlinkMs;
}

// --- the picture (UI thread) -----------------------------------------------------------------

void CTessaronMouseDevice::RefreshPreview() {
  // A negative mirrored LED means there is nothing to mirror. The colour is built as opaque ARGB
  // from the LED's red, green and blue, and its brightness is not used. For example, red 255,
  // green 128 and blue 0 give 0xFFFF8000.
  CTessaronUSBDevice::RefreshPreview();
  const int mirrored = GetMirroredLed();
  if (mirrored < 0) return;
  // The single extra light control mirrors one LED.
  if (dui::CControlUI* mirror = FindSubControl(QStringLiteral("mouse_mirror_light"))) {
    const effects::LedEntry e = effects::FromWord(GetLedWord(mirrored));
    mirror->SetBkColor(0xFF000000u | (dui::ARGB{e.red} << 16) | (dui::ARGB{e.green} << 8) | e.blue);
  }
}

}  // namespace devices
