#pragma once
// The power report of a device as the power display reads it: up to 64
// bytes, shorter data padded with zeros.
//
//   byte 0  battery level in percent
//   byte 1  power state: 0 full, 1 charging, 2 on battery
//   byte 3  non-zero: connected through the receiver
//   byte 5  mouse pad: the phone on the pad (1 iPhone, 2 Samsung, 3 other, else none)

#include <array>
#include <cstddef>
#include <cstdint>

#include <QString>

namespace panels {

inline constexpr size_t kPowerDataSize = 64;

enum PowerState : int { kPowerFull = 0, kPowerCharging = 1, kPowerOnBattery = 2 };

struct PowerReading {
  int level = 0;           // 0-100 (a report above 100 reads as 100)
  bool levelClamped = false;
  int state = 0;           // byte 1 as sent
  bool wireless = false;   // byte 3
  int phone = 0;           // byte 5 as sent
};

// Copies at most 64 bytes (null data reads as zeros).
std::array<uint8_t, kPowerDataSize> PadPowerData(const uint8_t* data, size_t length);
PowerReading DecodePowerData(const std::array<uint8_t, kPowerDataSize>& data);

// The status picture for a power state, empty for an unknown state.
QString PowerStatusImage(int state);
// The progress bar shows unless the device is charging over its receiver;
// for an unknown state the caller leaves it as it is.
bool PowerProgressShown(int state, bool wireless);

struct PhonePicture {
  QString toolTip;
  QString image;
};
PhonePicture PhonePictureFor(int phone);

}  // namespace panels
