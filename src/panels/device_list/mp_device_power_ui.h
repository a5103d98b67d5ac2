#pragma once
// CMpDevicePowerUI ("MpDevicePower"): a device's power display in the tab
// layout "device_power_switch": battery level (label and progress bar),
// charging state picture, the wireless mark and, on the mouse pad, the phone
// lying on it. Its sub-controls are found by name inside the display on
// first use.

#include <QPointer>

#include <cstddef>
#include <cstdint>

#include "panels/device_list/power_data.h"
#include "platform/dui/container.h"

namespace dui {
class CLabelUI;
class CProgressUI;
}  // namespace dui

namespace panels {

class CMpDevicePowerUI : public dui::CContainerUI {
 public:
  static constexpr const char* kClassName = "MpDevicePower";
  static constexpr const char* kValueLabel = "device_power_value";
  static constexpr const char* kWirelessLogo = "device_wuxian_logo";
  static constexpr const char* kProgress = "device_Power_progress";
  static constexpr const char* kStatus = "device_power_status";
  static constexpr const char* kPhone = "device_phone_type";
  static constexpr const char* kLayout = "device_power_Layout";

  QString GetClass() const override;

  void SetDeviceType(int type, int subType = 0);
  int GetDeviceType() const { return type_; }
  int GetSubType() const { return subType_; }

  // Shows a power report (shorter data is padded with zeros, at most 64
  // bytes are read). Does nothing while a sub-control is missing.
  void SetPowerData(const uint8_t* data, size_t length);

  bool IsWireless() const { return wireless_; }
  // The last report shown, padded.
  const std::array<uint8_t, kPowerDataSize>& LastData() const { return data_; }

 private:
  bool FindParts();

  int type_ = 0;
  int subType_ = 0;
  bool wireless_ = false;
  std::array<uint8_t, kPowerDataSize> data_{};
  QPointer<dui::CLabelUI> value_;
  QPointer<dui::CControlUI> wirelessLogo_;
  QPointer<dui::CProgressUI> progress_;
  QPointer<dui::CControlUI> status_;
  QPointer<dui::CControlUI> phone_;
};

}  // namespace panels
