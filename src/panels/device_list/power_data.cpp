/*
 * Turns a device's raw power report into what the power display shows. PadPowerData copies the
 * report into a fixed 64-byte zeroed array, and DecodePowerData reads the level, state, receiver
 * flag and phone byte from that array. The remaining functions map those decoded values to picture
 * strings, and to whether the progress bar shows.
 */
#include "panels/device_list/power_data.h"

#include <algorithm>
#include <cstring>

namespace panels {

std::array<uint8_t, kPowerDataSize> PadPowerData(const uint8_t* data, size_t length) {
  std::array<uint8_t, kPowerDataSize> out{};
  // Short data leaves the tail zero; for example, length 6 leaves bytes 6-63 at 0. Data longer
  // than 64 bytes is cut at 64, and null data leaves all 64 bytes zero.
  if (data) std::memcpy(out.data(), data, std::min(length, kPowerDataSize));
  return out;
}

PowerReading DecodePowerData(const std::array<uint8_t, kPowerDataSize>& data) {
  PowerReading r;
  // A byte of 150 gives level 100 with levelClamped true. A byte of exactly 100 gives 100 with
  // levelClamped false.
  r.level = std::min<int>(data[0], 100);
  r.levelClamped = data[0] > 100;
  r.state = data[1];
  r.wireless = data[3] != 0;
  r.phone = data[5];
  return r;
}

QString PowerStatusImage(int state) {
  switch (state) {
    case kPowerFull: return QStringLiteral("file='power/powered.png'");
    case kPowerCharging: return QStringLiteral("file='power/powering.png'");
    case kPowerOnBattery: return QStringLiteral("file='power/power.png'");
    default: return {};
  }
}

// This is false only when the state is charging and the device is wireless. A charging wired
// device, or any other state, gives true.
bool PowerProgressShown(int state, bool wireless) { return !(state == kPowerCharging && wireless); }

PhonePicture PhonePictureFor(int phone) {
  switch (phone) {
    case 1: return {QStringLiteral("Phone_type_iphone"), QStringLiteral("file='power/Phone_type_iphone.png'")};
    case 2: return {QStringLiteral("Phone_type_samsung"), QStringLiteral("file='power/Phone_type_samsung.png'")};
    case 3: return {QStringLiteral("Phone_type_other"), QStringLiteral("file='power/Phone_type_other.png'")};
    // Every phone value other than 1-3, including 0, gets the no-device tooltip and picture.
    default:
      return {QStringLiteral("Phone_type_no_device"), QStringLiteral("file='power/Phone_type_no_device.png'")};
  }
}

}  // namespace panels
