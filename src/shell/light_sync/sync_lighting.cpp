/*
 * Computes the one colour all synchronised devices show, and when the next colour is due.
 * ParamsFromSetting and SettingForFamily translate between a device's light setting and the
 * family-independent SyncLightingParams through the per-family effect code table. SyncParamsStore
 * carries those parameters between threads as a single 64-bit word. ComputeSyncFrame advances the
 * effect state in SyncEffectState by one frame, SyncStep gates it on the pacer and the speed
 * table, and MsUntilNextSyncFrame tells the loop how long to sleep.
 */
#include "shell/light_sync/sync_lighting.h"

#include <algorithm>
#include <bit>

#include "devices/effects/preview_effects.h"
#include "devices/effects/preview_tables.h"
#include "platform/sys/device_type.h"

namespace light_sync {

namespace {

constexpr uint8_t kUp = 1;

// Speed and brightness levels above kMaxSyncLevel index the tables at the last level instead of
// past their end.
uint8_t Clamped(uint8_t level) { return std::min(level, kMaxSyncLevel); }

SyncFrame At(effects::Rgb c, uint8_t brightness) { return {c.red, c.green, c.blue, brightness}; }

effects::Rgb FixedColor(const SyncLightingParams& p) { return {p.red, p.green, p.blue}; }

}  // namespace

void SyncParamsStore::Store(const SyncLightingParams& p) {
  // The whole parameter set travels as one 64-bit word, so a reader never sees fields of two
  // different stores mixed; std::bit_cast requires SyncLightingParams to be exactly 8 bytes.
  packed_.store(std::bit_cast<uint64_t>(p), std::memory_order_release);
}

SyncLightingParams SyncParamsStore::Load() const {
  return std::bit_cast<SyncLightingParams>(packed_.load(std::memory_order_acquire));
}

uint8_t FrameTicks(const SyncLightingParams& p) {
  // An effect outside the table gives 0 ticks, which SyncStep and MsUntilNextSyncFrame treat as no
  // frames at all.
  if (p.effect >= kSyncEffectCount) return 0;
  return SpeedTicks[p.effect][Clamped(p.speedLevel)];
}

std::optional<DeviceFamily> FamilyOfDeviceType(uint16_t type) {
  switch (sys::DeviceFamily(type)) {
    case sys::kFamilyKeyboard: return DeviceFamily::Keyboard;
    case sys::kFamilyMouse: return DeviceFamily::Mouse;
    case sys::kFamilyMousePad: return DeviceFamily::MousePad;
    case sys::kFamilyHeadset: return DeviceFamily::Headset;
    // Types of any other family have no synchronised counterpart.
    default: return std::nullopt;
  }
}

uint8_t EffectCodeOf(DeviceFamily family, SyncEffect effect) {
  // effect must be below the row's size; the result is the byte this family's devices use for that
  // effect.
  return kFamilyEffectCodes[static_cast<size_t>(family)][effect];
}

std::optional<SyncEffect> SyncEffectOfCode(DeviceFamily family, uint8_t code) {
  const auto& row = kFamilyEffectCodes[static_cast<size_t>(family)];
  const auto it = std::find(row.begin(), row.end(), code);
  // A code found in no column means the device's current effect cannot be synchronised; when a
  // code repeats, the first column wins.
  if (it == row.end()) return std::nullopt;
  return static_cast<SyncEffect>(it - row.begin());
}

std::optional<SyncLightingParams> ParamsFromSetting(uint16_t deviceType, const config_store::LightSetting& setting) {
  const auto family = FamilyOfDeviceType(deviceType);
  if (!family) return std::nullopt;
  const auto effect = SyncEffectOfCode(*family, setting.selectItem);
  if (!effect) return std::nullopt;
  // Levels are copied unclamped; they are clamped where the tables are indexed.
  SyncLightingParams p;
  p.effect = *effect;
  p.brightnessLevel = setting.light;
  p.speedLevel = setting.speed;
  p.direction = setting.fx;
  p.colorful = setting.multiColor;
  p.red = setting.red;
  p.green = setting.green;
  p.blue = setting.blue;
  return p;
}

config_store::LightSetting SettingForFamily(const config_store::LightSetting& selected, SyncEffect effect,
                                            DeviceFamily family, const config_store::LightSetting& own) {
  // Starting from the device's own setting keeps every field that same mode does not set.
  config_store::LightSetting out = own;
  out.selectItem = EffectCodeOf(family, effect);
  out.light = selected.light;
  out.speed = selected.speed;
  out.fx = selected.fx;
  out.multiColor = selected.multiColor;
  out.red = selected.red;
  out.green = selected.green;
  out.blue = selected.blue;
  return out;
}

std::optional<SyncFrame> ComputeSyncFrame(const SyncLightingParams& p, SyncEffectState& s, uint64_t nowMs) {
  const uint8_t level = effects::BrightnessLevels[Clamped(p.brightnessLevel)];
  switch (p.effect) {
    case SYNC_BREATHING: {
      // A phase left out of range (never by these steps) starts over.
      const uint8_t phase = s.breathPhase < effects::BreathCurve.size() ? s.breathPhase : 0;
      s.breathPhase = effects::StepValue(p.direction, 128, phase, 1);
      effects::Rgb color = FixedColor(p);
      if (p.colorful) {
        // The hue moves 16 steps on the wheel only while the phase is 0 or 1, not on every frame.
        if (s.breathPhase < 2) s.breathHue = effects::StepValue(kUp, effects::kWheelHues, s.breathHue, 16);
        color = effects::HueWheel[s.breathHue];
      }
      return At(color, effects::ScaleBrightness(effects::BreathCurve[s.breathPhase], level));
    }
    case SYNC_STATIC:
      return At(FixedColor(p), level);
    case SYNC_BLINK: {
      // The blink period uses speed row 0 whatever the effect index, multiplied by kBlinkUnitMs.
      const uint64_t periodMs = uint64_t{SpeedTicks[0][Clamped(p.speedLevel)]} * effects::kBlinkUnitMs;
      if (nowMs >= s.lastBlinkMs && nowMs - s.lastBlinkMs >= periodMs) {
        s.blinkOn = !s.blinkOn;
        s.lastBlinkMs = nowMs;
        const int next = s.blinkHue + 14;
        // The hue moves 14 steps per toggle and restarts at 0 instead of wrapping: once h + 14
        // reaches the wheel size, the next hue is 0.
        s.blinkHue = next >= static_cast<int>(effects::kWheelHues) ? 0 : static_cast<uint8_t>(next);
      } else if (nowMs < s.lastBlinkMs) {
        s.lastBlinkMs = nowMs;  // a clock that went back restarts the period
      }
      // The dark half of a blink is the all-zero frame, which is still pushed to the devices.
      if (!s.blinkOn) return SyncFrame{};
      return At(p.colorful ? effects::HueWheel[s.blinkHue] : FixedColor(p), level);
    }
    case SYNC_COLOR_CYCLE:
      // One hue step per frame, so the cycle's speed comes from the frame pacing alone.
      s.cycleIndex = effects::StepValue(kUp, effects::kWheelHues, s.cycleIndex, 1);
      return At(effects::HueWheel[s.cycleIndex], level);
    case SYNC_OFF:
      return SyncFrame{};
    default:
      // An unknown effect gives no frame, so nothing is pushed.
      return std::nullopt;
  }
}

std::optional<SyncFrame> SyncStep(const SyncLightingParams& p, SyncEffectState& s, uint64_t nowMs) {
  const uint8_t ticks = FrameTicks(p);
  if (ticks == 0) return std::nullopt;
  // The pacer decides whether the effect's ticks have passed since the last step.
  if (!s.pacer.StepDue(nowMs, ticks)) return std::nullopt;
  return ComputeSyncFrame(p, s, nowMs);
}

uint32_t MsUntilNextSyncFrame(const SyncLightingParams& p, const SyncEffectState& s, uint64_t nowMs) {
  const uint8_t ticks = FrameTicks(p);
  // No frames for this effect: the loop waits for new parameters instead.
  if (ticks == 0) return UINT32_MAX;
  return s.pacer.MsUntilStep(nowMs, ticks);
}

}  // namespace light_sync
