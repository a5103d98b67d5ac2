/*
 * Turns one frame into the headset's light reports. Each LED's red, green and blue are first
 * scaled by its brightness through ChannelValue. Each channel is then split over two targets and
 * two register groups, giving 3 x 2 x 2 = 12 reports. LEDs beyond the frame's size stay 0.
 */
#include "devices/headset/headset_light_stream.h"

namespace headset {

LightStream BuildLightStream(std::span<const effects::LedEntry> frame) {
  struct Colour {
    uint8_t low, high;
    uint8_t effects::LedEntry::*channel;
  };
  static constexpr Colour kColours[3] = {
      {kRegRedLow, kRegRedHigh, &effects::LedEntry::red},
      {kRegGreenLow, kRegGreenHigh, &effects::LedEntry::green},
      {kRegBlueLow, kRegBlueHigh, &effects::LedEntry::blue},
  };
  std::array<std::array<uint8_t, kHeadsetLedCount>, 3> values{};
  for (size_t c = 0; c < 3; ++c) {
    for (size_t i = 0; i < kHeadsetLedCount && i < frame.size(); ++i) {
      values[c][i] = ChannelValue(frame[i].*kColours[c].channel, frame[i].brightness);
    }
  }
  LightStream out{};
  size_t n = 0;
  for (size_t c = 0; c < 3; ++c) {
    for (const uint8_t target : {kTargetA, kTargetB}) {
      for (const bool high : {false, true}) {
        LightReport& r = out[n++];
        r[0] = kLightReportMarker;
        r[1] = target;
        r[2] = high ? kColours[c].high : kColours[c].low;
        r[3] = 0;
        // The low register carries LEDs 0 to kLowGroupLeds - 1 and the high register the rest,
        // each payload starting at byte 4; reports run red A low, red A high, red B low, and so
        // on.
        const size_t first = high ? kLowGroupLeds : 0;
        const size_t count = high ? kHeadsetLedCount - kLowGroupLeds : kLowGroupLeds;
        for (size_t k = 0; k < count; ++k) r[4 + k] = values[c][first + k];
      }
    }
  }
  return out;
}

}  // namespace headset
