#pragma once
// Host-synchronised lighting ("same mode"), the parts without threads or
// windows: the parameters, the effect state, the speed table, the effect
// codes of each device family, the five frames and the step that the
// synchronisation thread runs at each wake-up.
//
// The thread (in the main window) does:
//
//   SyncLightingParams params = store.Load();          // one snapshot per pass
//   if (auto frame = SyncStep(params, state, sys::TickMs())) push PackSyncColor(*frame)
//   sleep MsUntilNextSyncFrame(params, state, sys::TickMs())
//
// Frames come every SpeedTicks[effect][speed] ticks of effects::kPreviewTickMs.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "config_store/profile_records.h"
#include "devices/effects/preview_clock.h"

namespace light_sync {

enum SyncEffect : uint8_t {
  SYNC_BREATHING = 0,
  SYNC_STATIC = 1,
  SYNC_BLINK = 2,
  SYNC_COLOR_CYCLE = 3,
  SYNC_OFF = 4,
};
inline constexpr uint8_t kSyncEffectCount = 5;

struct SyncLightingParams {
  uint8_t effect = 0;           // SyncEffect; other values give no frame
  uint8_t brightnessLevel = 0;  // 0-4; higher acts as 4
  uint8_t speedLevel = 0;       // 0-4; higher acts as 4
  uint8_t direction = 0;        // breathing: 1 up, 0 down
  uint8_t colorful = 0;         // non-zero: colours from the wheel
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  bool operator==(const SyncLightingParams&) const = default;
};
static_assert(sizeof(SyncLightingParams) == 8);

// The parameters shared between the UI thread (which sets them when same
// mode starts) and the synchronisation thread (which takes one snapshot per
// frame): all eight bytes in one atomic word, so a frame never mixes an old
// and a new setting.
class SyncParamsStore {
 public:
  void Store(const SyncLightingParams& p);
  SyncLightingParams Load() const;

 private:
  std::atomic<uint64_t> packed_{0};
};

// Running state of the effects; owned by the synchronisation thread.
struct SyncEffectState {
  uint8_t breathPhase = 0;   // 0-127
  uint8_t breathHue = 0;     // hue index of colourful breathing
  uint8_t cycleIndex = 0;    // 0-191
  bool blinkOn = false;
  uint8_t blinkHue = 0;      // 0-191
  uint64_t lastBlinkMs = 0;  // steady-clock milliseconds of the last toggle
  effects::PreviewPacer pacer;  // counts ticks towards the next frame
};

// Ticks between two frames, one row per SyncEffect: 8, 6, 4, 2, 1 for
// speeds 0-4, then zeros.
inline constexpr std::array<std::array<uint8_t, 15>, kSyncEffectCount> SpeedTicks = [] {
  std::array<std::array<uint8_t, 15>, kSyncEffectCount> t{};
  for (auto& row : t) {
    row[0] = 8;
    row[1] = 6;
    row[2] = 4;
    row[3] = 2;
    row[4] = 1;
  }
  return t;
}();
inline constexpr uint8_t kMaxSyncLevel = 4;

// Ticks between two frames for these parameters (speed clamped to 4), or 0
// for an effect outside the table.
uint8_t FrameTicks(const SyncLightingParams& p);

// The four families that take part in same mode.
enum class DeviceFamily : uint8_t { Keyboard, Mouse, MousePad, Headset };
inline constexpr std::array<DeviceFamily, 4> kSyncFamilyOrder = {
    DeviceFamily::Keyboard, DeviceFamily::Mouse, DeviceFamily::MousePad, DeviceFamily::Headset};

// The family of a device type (sys::DeviceType; receivers belong to their
// cable twin's family); none for any other type.
std::optional<DeviceFamily> FamilyOfDeviceType(uint16_t type);

// Effect code (byte 0 of a family's LightSetting) of each SyncEffect.
inline constexpr std::array<std::array<uint8_t, kSyncEffectCount>, 4> kFamilyEffectCodes = {{
    {5, 6, 23, 4, 28},  // keyboard
    {0, 2, 4, 1, 3},    // mouse
    {2, 3, 4, 1, 8},    // mouse pad
    {2, 3, 4, 1, 8},    // headset
}};

uint8_t EffectCodeOf(DeviceFamily family, SyncEffect effect);
// The SyncEffect of a family's effect code; none for a code outside the table.
std::optional<SyncEffect> SyncEffectOfCode(DeviceFamily family, uint8_t code);

// Same mode taken from the selected device: its device type and current
// setting give the parameters; none when the type or its effect code has no
// sync effect.
std::optional<SyncLightingParams> ParamsFromSetting(uint16_t deviceType, const config_store::LightSetting& setting);

// The setting a participating device receives: its own setting with bytes
// 0-7 (effect code of its family, brightness, speed, direction, colourful,
// colour) from the selected device's setting; its other bytes (such as a
// keyboard's "ZZCCLedMode" and "CustomGroup") stay.
config_store::LightSetting SettingForFamily(const config_store::LightSetting& selected, SyncEffect effect,
                                            DeviceFamily family, const config_store::LightSetting& own);

struct SyncFrame {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t brightness = 0;

  bool operator==(const SyncFrame&) const = default;
};

constexpr uint32_t PackSyncColor(const SyncFrame& f) {
  return uint32_t{f.red} | (uint32_t{f.green} << 8) | (uint32_t{f.blue} << 16) | (uint32_t{f.brightness} << 24);
}

// One frame of the effect now, advancing the effect's state; none for an
// effect outside the table.
std::optional<SyncFrame> ComputeSyncFrame(const SyncLightingParams& p, SyncEffectState& s, uint64_t nowMs);

// One pass of the synchronisation loop at nowMs: counts the ticks that have
// passed and, when the parameters' frame is due, computes it.
std::optional<SyncFrame> SyncStep(const SyncLightingParams& p, SyncEffectState& s, uint64_t nowMs);

// How long the loop may sleep before SyncStep can give the next frame.
uint32_t MsUntilNextSyncFrame(const SyncLightingParams& p, const SyncEffectState& s, uint64_t nowMs);

}  // namespace light_sync
