#pragma once
// The lighting records as the device objects hold them: the 14-byte
// LightSetting in four 32-bit words and the 9-byte AudioLightSetting in
// three, byte 0 in the low bits of word 0 (little-endian, as the records lie
// in memory). The last LightSetting word carries 16 bits, the last
// AudioLightSetting word 8; the bits beyond are 0 and ignored on the way back.

#include <array>
#include <cstddef>
#include <cstdint>

#include "config_store/profile_records.h"

namespace config_store {

namespace detail {

template <size_t N, size_t W>
std::array<uint32_t, W> PackBytes(const uint8_t (&bytes)[N]) {
  static_assert(N <= W * 4);
  std::array<uint32_t, W> words{};
  for (size_t i = 0; i < N; ++i) words[i / 4] |= uint32_t{bytes[i]} << (8 * (i % 4));
  return words;
}

template <size_t N, size_t W>
void UnpackBytes(const std::array<uint32_t, W>& words, uint8_t (&bytes)[N]) {
  static_assert(N <= W * 4);
  for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
}

}  // namespace detail

inline std::array<uint32_t, 4> LightSettingToWords(const LightSetting& s) {
  const uint8_t b[14] = {s.selectItem, s.light,     s.speed,   s.fx,          s.multiColor,  s.red,         s.green,
                         s.blue,       s.reserved1, s.reserved2, s.present, s.zzccLedMode, s.customGroup, s.oldLedmode};
  return detail::PackBytes<14, 4>(b);
}

inline LightSetting LightSettingFromWords(const std::array<uint32_t, 4>& words) {
  uint8_t b[14];
  detail::UnpackBytes(words, b);
  return LightSetting{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]};
}

inline std::array<uint32_t, 3> AudioLightToWords(const AudioLightSetting& a) {
  const uint8_t b[9] = {a.audioMode, a.bkRed,   a.bkGreen,         a.bkBlue,        a.fgRed,
                        a.fgGreen,   a.fgBlue,  a.sevenColorFlags, a.colorTypeFlags};
  return detail::PackBytes<9, 3>(b);
}

inline AudioLightSetting AudioLightFromWords(const std::array<uint32_t, 3>& words) {
  uint8_t b[9];
  detail::UnpackBytes(words, b);
  return AudioLightSetting{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]};
}

}  // namespace config_store
