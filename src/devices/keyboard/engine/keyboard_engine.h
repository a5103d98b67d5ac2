#pragma once
// The keyboard's lighting engine: every frame of its 170 LEDs is computed on
// the host, one effect step per mode 0-30, the seven audio visualisations of
// mode 29, the audio beat and the per-LED records. Plain data and plain
// functions (no Qt, no threads): the keyboard's light thread calls them under
// its preview lock, and a test steps them frame by frame with its own random
// source and clock.
//
// State is in two parts:
//   effects::PreviewState  the device base's preview state: the settings
//                          (mode, brightnessLevel, speed, direction,
//                          colorful, color), step counter A (step), the
//                          base effects' counters and the 170 fade levels
//   KeyboardEffects        the keyboard's own buffers: per-LED hue, second
//                          phase and key state, the four lanes of column
//                          bytes, counters, the audio inputs
//
// Timing: thresholds count passes of the light loop; one pass is the shared
// preview tick (effects::kPreviewTickMs, 16 ms). The keyboard's thresholds
// 8, 5, 3, 1, 0 (0 = every pass of a loop that spins faster than the tick)
// become 9, 6, 4, 2, 1 passes, so the five speeds stay distinct: 144, 96,
// 64, 32 and 16 ms per step. Mode 29 steps every 2 passes (32 ms).
//
// Out-of-range settings never index past a table: brightness level and
// speed above 4 act as 4, a mode above 30 shows nothing (as mode 0), and
// counters left beyond what the current mode uses start that mode over.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "config_store/profile_records.h"
#include "devices/effects/preview_clock.h"
#include "devices/effects/preview_effects.h"
#include "devices/keyboard/engine/effect_tables.h"
#include "devices/keyboard/engine/led_matrix.h"

namespace keyboard::engine {

inline constexpr size_t kLaneCount = 4;
inline constexpr size_t kBandCount = 25;
inline constexpr size_t kAudioByteCount = 6;
// Bit of a lane's column byte for the hidden row below the bottom row.
inline constexpr uint8_t kHiddenRowBit = 0x40;

// Lighting modes (the lighting panel's mode numbers).
enum Mode : uint8_t {
  kModeNone = 0,
  kModeColumnWave = 1,
  kModeColumnFlash = 2,
  kModeSnakeWave = 3,
  kModeColourCycle = 4,
  kModeBreathing = 5,
  kModeStatic = 6,
  kModeKeyGlow = 7,
  kModeRippleTrail = 8,
  kModeRippleSpread = 9,
  kModeSparkle = 10,
  kModeHueDrift = 11,
  kModeRowWave = 12,
  kModeFountain = 13,
  kModeShow = 14,
  kModeSnakeFlash = 15,
  kModeSnakeRipple = 16,
  kModeFixedHue = 17,
  kModeRings = 18,
  kModeDark19 = 19,
  kModeCustomColours = 20,
  kModeFill = 21,
  kModeSnakePhaseFlash = 22,
  kModeBlink = 23,
  kModePath = 24,
  kModeKeyGlow2 = 25,
  kModeBreathPalette = 26,
  kModeBlinkPalette = 27,
  kModeOff = 28,
  kModeAudio = 29,
  kModeHostColour = 30,
};
inline constexpr uint8_t kLastMode = 30;

// Mode 29's visualisation and colours (the audio-light setting).
struct AudioLight {
  uint8_t audioMode = 0;  // 0-6; others draw nothing
  effects::Rgb background;
  effects::Rgb foreground;
  bool multicolour = false;  // the foreground takes the wheel colour of its cell

  static AudioLight FromSetting(const config_store::AudioLightSetting& a);
  bool operator==(const AudioLight&) const = default;
};

// Four lanes of 23 column bytes; bit r of column c is matrix cell (c, r),
// bit 6 a hidden row below the bottom row.
using Lane = std::array<uint8_t, kMatrixColumns>;
using Lanes = std::array<Lane, kLaneCount>;

struct KeyboardEffects {
  // Settings beyond the shared preview state.
  uint8_t zzccMode = 0;  // the colour of mode 17
  AudioLight audio;

  // Running state.
  uint8_t stepB = 0;        // second step counter: mode 14's show step, mode 21's fill position
  uint8_t laneCounter = 0;  // mode 13 acts every second step
  uint8_t showPhase = 0;    // mode 14: 0-4
  std::array<uint8_t, kLedCount> hue{};
  std::array<uint8_t, kLedCount> phase{};     // second phase (mode 22)
  std::array<uint8_t, kLedCount> keyState{};  // non-zero: the key is held (modes 7, 25)
  Lanes lanes{};

  // Audio inputs.
  std::array<int32_t, kBandCount> receivedLevels{};  // last ReceiveAudioLevels, cleared by each mode 29 step
  std::array<int32_t, kBandCount> levels{};          // the copy the current step draws
  std::array<uint8_t, kAudioByteCount> audioBytes{};
  int64_t beatSum = 0;
  uint32_t audioSteps = 0;  // mode 29 steps since the mode began (band rotation)
};

// Where the random numbers come from: the light thread's generator, or a
// test's script.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual uint32_t Next() = 0;
};

// A small fast generator for the light thread (xorshift).
class EffectRandom final : public RandomSource {
 public:
  explicit EffectRandom(uint32_t seed = 0x9E3779B9u) : state_(seed != 0 ? seed : 1) {}
  uint32_t Next() override {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

 private:
  uint32_t state_;
};

// What one step needs besides the state.
struct StepInputs {
  RandomSource& random;
  uint32_t nowMs = 0;  // steady-clock milliseconds (blink modes)
};

// --- settings and tables ----------------------------------------------------

// Brightness level or speed as the engine takes it: 0-4, higher values 4.
constexpr uint8_t ClampSetting(int value) {
  return static_cast<uint8_t>(value < 0 ? 0 : (value > 4 ? 4 : value));
}
// Device effect code of a lighting mode through a mode map; a mode outside
// the map gets mode 0's code (0 when the map is empty).
int DeviceCodeForMode(std::span<const int> modeMap, int mode);
// The first lighting mode whose code is `code`; nothing when none has it.
std::optional<int> ModeForDeviceCode(std::span<const int> modeMap, int code);

// --- timing ------------------------------------------------------------------

// The keyboard's own threshold of a mode and speed (speed above 4 acts as
// 4): 0 means every pass of the loop.
uint8_t Threshold(int mode, int speed);
// Preview passes (effects::kPreviewTickMs each) per effect step.
uint32_t StepPasses(int mode, int speed);
// Milliseconds the light thread may sleep before the next step of the
// current mode and speed is due.
uint32_t MsUntilStepDue(const effects::PreviewPacer& pacer, uint64_t nowMs, const effects::PreviewState& s);

// --- mode initialisation -----------------------------------------------------

// Clears both step counters, the lane counter, fade levels, hues, second
// phases, key states, the lanes and the audio inputs.
void ResetEffectState(effects::PreviewState& s, KeyboardEffects& k);
// The hue seed: s = 0; per LED s += 97 when s is 160-222, else 33 (8 bits).
void SeedHues(KeyboardEffects& k);
// Every hue 0 (the profile's lighting applied in mode 24).
void ZeroHues(KeyboardEffects& k);
// Resets and sets up the mode in s.mode (mode 20's colours are the
// keyboard's; here it seeds the hues like every other mode).
void InitialiseMode(effects::PreviewState& s, KeyboardEffects& k);

// --- lanes ---------------------------------------------------------------------

// Every LED whose matrix cell has its bit set in any lane gets fade 255 and,
// when randomHue, a random hue 0-191 (cells visited column by column, rows
// top to bottom).
void LightLanes(effects::PreviewState& s, KeyboardEffects& k, RandomSource& random, bool randomHue);
// Lane 1: own bits up, with the unmoved bits of the column to its right;
// lane 2: up, with the column to its left; lane 3: down, with the column to
// its left; lane 4: down, with the column to its right.
void ShiftLanes(KeyboardEffects& k);
// Lanes 1 and 3 empty; lane 4 one column to the left, lane 2 one to the right.
void SpreadLanes(KeyboardEffects& k);
// Sets the bit of LED n's first matrix cell in all four lanes; a LED off the
// matrix does nothing.
void TriggerRipple(KeyboardEffects& k, int led);
// A key went down or up (modes 7 and 25; the keyboard reports no key
// presses today, so nothing calls this yet).
void SetKeyState(KeyboardEffects& k, int led, bool pressed);

// --- steps ---------------------------------------------------------------------

// Step counter A (s.step) one on in the panel's direction, cyclic below
// limit; a value left at or above the limit by another mode starts over.
uint8_t AdvanceStepA(effects::PreviewState& s, uint8_t limit);
// The colour of LED i: wheel[hue] with the multicolour flag, else the fixed
// colour.
inline effects::Rgb LedColour(const effects::PreviewState& s, const KeyboardEffects& k, size_t led) {
  return s.colorful ? effects::HueWheel[k.hue[led]] : s.color;
}
// One rung of the fade ladder of fadeMode for every fade level: the table of
// effects::FadeStep, so the per-LED loops look it up instead of calling it
// 170 times a frame.
using FadeLadder = std::array<uint8_t, 256>;
const FadeLadder& FadeLadderOf(uint8_t fadeMode);
// Fade display over the given LEDs: FadeLed with mode fadeMode, then the
// LED's colour at level x fade / 256.
void FadeDisplay(effects::PreviewState& s, const KeyboardEffects& k, std::span<effects::LedEntry> frame,
                 std::span<const uint8_t> leds, uint8_t fadeMode);
// Fade display over all 170 LEDs.
void FadeDisplayAll(effects::PreviewState& s, const KeyboardEffects& k, std::span<effects::LedEntry> frame,
                    uint8_t fadeMode);

// One effect step of the mode in s.mode. The frame must hold 170 entries
// (a shorter frame is left alone).
void StepMode(effects::PreviewState& s, KeyboardEffects& k, std::span<effects::LedEntry> frame,
              const StepInputs& in);

// --- audio -------------------------------------------------------------------------

// 600 - level x 600 / 2000, computed without overflow for any 32-bit level
// (and for sums of them).
int64_t AudioValue(int64_t level);
// How many of n cells a band level lights: n - (v + 100) x n / 600, within
// 0..n (level 0: none; 2000: five of six).
int BarCells(int64_t level, int n);
// Mode 29's step: copies and clears the received levels, then draws the
// visualisation of k.audio.audioMode.
void StepAudio(effects::PreviewState& s, KeyboardEffects& k, std::span<effects::LedEntry> frame,
               RandomSource& random);
// Stores up to 25 band levels (missing ones 0) and, in mode 29 with
// visualisation 2, runs the beat: each level to v (500 when v exceeds 600),
// their mean to 25 - mean x 25 / 600, summed over calls; at 71 or more the
// sum restarts and a ripple starts at LED 51.
void ReceiveAudioLevels(const effects::PreviewState& s, KeyboardEffects& k, std::span<const int32_t> levels);
// Stores up to six values (the host colour of mode 30 is the first three).
void ReceiveAudioBytes(KeyboardEffects& k, std::span<const uint8_t> bytes);

// --- per-LED records -----------------------------------------------------------------

// Whether any record is present (the pass must then run on every tick).
bool AnyLedRecordPresent(std::span<const effects::LedRecord> records);
// Starts every LED's own effect over.
void RestartLedRecords(std::span<effects::LedEffectState> states, uint32_t nowMs);
// One pass of the per-LED effects over the present records: 0 breathing,
// 1 static, 2 blink, 3 colour cycle, 4 off; other effects leave the LED.
void RunLedRecords(std::span<const effects::LedRecord> records, std::span<effects::LedEffectState> states,
                   std::span<effects::LedEntry> frame, uint32_t nowMs);

}  // namespace keyboard::engine
