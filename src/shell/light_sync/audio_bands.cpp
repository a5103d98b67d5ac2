/*
 * Turns the companion's raw audio data into the band values the keyboard and mouse receive. Bytes
 * become a frame of 500 levels. TakeLevelChanges turns the frame into absolute changes against the
 * previous frame, and UpdateBands folds groups of four changes into each band's running mean and
 * deviation through UpdateBand and ISqrt. AudioBandState::Process chains these steps and keeps the
 * previous levels, the bands and the two frame counters between calls.
 */
#include "shell/light_sync/audio_bands.h"

#include <algorithm>
#include <limits>

namespace light_sync {

namespace {

constexpr size_t kBandStride = 5;  // every fifth change is skipped
constexpr size_t kBandWidth = 4;

// Pins values outside the int32 range to its ends; for example, 2^31 becomes 2^31 - 1.
int32_t SaturateInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

template <size_t N>
std::array<int32_t, N> Means(const std::array<BandValue, N>& bands) {
  std::array<int32_t, N> means{};
  for (size_t i = 0; i < N; ++i) means[i] = bands[i].mean;
  return means;
}

}  // namespace

AudioLevelFrame AudioLevelFrameFromBytes(std::span<const uint8_t> data) {
  AudioLevelFrame frame{};
  // Only whole four-byte groups count: 7 bytes give one level, and the last three bytes are
  // ignored.
  const size_t levels = std::min(data.size() / 4, kAudioLevelCount);
  for (size_t i = 0; i < levels; ++i) {
    const uint32_t u = uint32_t{data[4 * i]} | (uint32_t{data[4 * i + 1]} << 8) |
                       (uint32_t{data[4 * i + 2]} << 16) | (uint32_t{data[4 * i + 3]} << 24);
    // Bytes FF FF FF FF give u = 2^32 - 1, which becomes -1.
    frame[i] = static_cast<int32_t>(u);
  }
  return frame;
}

std::array<uint8_t, kAudioByteCount> AudioBytesFromData(std::span<const uint8_t> data) {
  std::array<uint8_t, kAudioByteCount> bytes{};
  std::copy_n(data.begin(), std::min(data.size(), bytes.size()), bytes.begin());
  return bytes;
}

uint64_t ISqrt(unsigned __int128 v) {
  // Bit by bit from the top: the root of a 128-bit value has at most 64 bits.
  unsigned __int128 root = 0;
  unsigned __int128 bit = static_cast<unsigned __int128>(1) << 126;
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= root + bit) {
      v -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return static_cast<uint64_t>(root);
}

BandValue UpdateBand(BandValue kept, std::span<const uint32_t, 4> changes) {
  int64_t sum = 0;
  for (uint32_t c : changes) sum += c;
  // Example: kept mean 0 and changes 0, 0, 0, 8 give sum 8 and mean 2; the differences -2, -2, -2,
  // 6 square to a total of 48, 48 / 3 = 16, and the deviation is 4.
  const int64_t mean = (int64_t{kept.mean} + sum) / 4;
  // Squares of differences up to about 2^33 need more than 64 bits.
  __int128 squares = kept.deviation;
  for (uint32_t c : changes) {
    const __int128 d = static_cast<__int128>(c) - mean;
    squares += d * d;
  }
  if (squares < 0) squares = 0;  // only a negative kept deviation could do this
  const uint64_t root = ISqrt(static_cast<unsigned __int128>(squares / 3));
  BandValue out;
  out.mean = SaturateInt32(mean);
  // The root can use up to 64 bits; capping it at INT64_MAX keeps the cast to int64 in range
  // before saturation.
  out.deviation = SaturateInt32(static_cast<int64_t>(std::min<uint64_t>(root, INT64_MAX)));
  return out;
}

void TakeLevelChanges(std::array<int32_t, kAudioLevelCount>& before, const AudioLevelFrame& now,
                      std::array<uint32_t, kAudioLevelCount>& changes) {
  for (size_t k = 0; k < kAudioLevelCount; ++k) {
    // The difference is taken in 64 bits: from INT32_MIN to INT32_MAX it is 2^32 - 1, which still
    // fits the uint32 change.
    const int64_t d = int64_t{now[k]} - int64_t{before[k]};
    changes[k] = static_cast<uint32_t>(d < 0 ? -d : d);
    before[k] = now[k];
  }
}

void UpdateBands(std::span<BandValue> bands, const std::array<uint32_t, kAudioLevelCount>& changes) {
  // Band b reads changes 5b to 5b + 3. The second test stops at b = 99, so all 25 keyboard bands
  // (the last reads 120 to 123) and all 10 mouse bands fit.
  for (size_t b = 0; b < bands.size() && kBandStride * b + kBandWidth <= kAudioLevelCount; ++b) {
    bands[b] = UpdateBand(bands[b], std::span<const uint32_t, 4>(changes.data() + kBandStride * b, kBandWidth));
  }
}

AudioBandOutput AudioBandState::Process(const AudioLevelFrame& frame, bool keyboardAttached, bool mouseAttached) {
  // Both counters advance on every frame, attached or not, so means come out on the third, sixth,
  // ninth call and so on; a family with no device yields its unchanged means.
  ++keyboardFrames_;
  ++mouseFrames_;
  // The previous levels are updated even when no family is attached, so a later device starts from
  // the latest frame.
  TakeLevelChanges(previous_, frame, changes_);
  if (keyboardAttached) UpdateBands(keyboard_, changes_);
  if (mouseAttached) UpdateBands(mouse_, changes_);

  AudioBandOutput out;
  if (keyboardFrames_ > 2) {
    out.keyboardMeans = Means(keyboard_);
    keyboardFrames_ = 0;
  }
  if (mouseFrames_ > 2) {
    out.mouseMeans = Means(mouse_);
    mouseFrames_ = 0;
  }
  return out;
}

}  // namespace light_sync
