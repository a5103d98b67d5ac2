#pragma once
// The audio-level frames of the audio-recorder companion reduced to band
// values for the keyboard (25 bands) and the mouse (10 bands). Plain
// functions on a state the main window keeps; no windows, no threads.
//
// Per frame: the change of each of the 500 levels since the last frame;
// band b takes changes 5b .. 5b + 3 and keeps a running mean m and deviation
// s: m = (m + sum) / 4, s = isqrt((s + sum of (change - m)^2) / 3). Every
// third frame the means go to the first keyboard, resp. mouse.
//
// Levels are any int32: changes reach 2^32 - 1, sums are 64-bit, squares
// 128-bit, and the kept values saturate to int32.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace light_sync {

inline constexpr size_t kAudioLevelCount = 500;
inline constexpr size_t kAudioLevelFrameBytes = kAudioLevelCount * 4;
inline constexpr size_t kKeyboardBands = 25;
inline constexpr size_t kMouseBands = 10;
inline constexpr size_t kAudioByteCount = 6;

using AudioLevelFrame = std::array<int32_t, kAudioLevelCount>;

// The frame in a message's data: 32-bit little-endian levels. Data shorter
// than a frame leaves the missing levels 0; longer data is cut to the frame.
AudioLevelFrame AudioLevelFrameFromBytes(std::span<const uint8_t> data);

// The six bytes for the keyboard from an audio-bytes message; data shorter
// than six bytes leaves the rest 0, longer data is cut.
std::array<uint8_t, kAudioByteCount> AudioBytesFromData(std::span<const uint8_t> data);

struct BandValue {
  int32_t mean = 0;
  int32_t deviation = 0;

  bool operator==(const BandValue&) const = default;
};

// Integer square root, rounded down.
uint64_t ISqrt(unsigned __int128 v);

// One band update from its four changes.
BandValue UpdateBand(BandValue kept, std::span<const uint32_t, 4> changes);

// |now - before| for each level; before becomes now.
void TakeLevelChanges(std::array<int32_t, kAudioLevelCount>& before, const AudioLevelFrame& now,
                      std::array<uint32_t, kAudioLevelCount>& changes);

// Updates bands 0 .. bands.size() - 1 from the changes.
void UpdateBands(std::span<BandValue> bands, const std::array<uint32_t, kAudioLevelCount>& changes);

struct AudioBandOutput {
  std::optional<std::array<int32_t, kKeyboardBands>> keyboardMeans;  // for the first keyboard
  std::optional<std::array<int32_t, kMouseBands>> mouseMeans;        // for the first mouse
};

class AudioBandState {
 public:
  // One frame. The bands of a family are updated once per frame when any
  // device of that family is attached (however many interfaces it has).
  AudioBandOutput Process(const AudioLevelFrame& frame, bool keyboardAttached, bool mouseAttached);

  const std::array<BandValue, kKeyboardBands>& KeyboardBands() const { return keyboard_; }
  const std::array<BandValue, kMouseBands>& MouseBands() const { return mouse_; }

 private:
  std::array<int32_t, kAudioLevelCount> previous_{};
  std::array<uint32_t, kAudioLevelCount> changes_{};
  std::array<BandValue, kKeyboardBands> keyboard_{};
  std::array<BandValue, kMouseBands> mouse_{};
  uint32_t keyboardFrames_ = 0;
  uint32_t mouseFrames_ = 0;
};

}  // namespace light_sync
