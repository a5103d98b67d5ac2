/*
 * Fills a power display from a raw report. The bytes are padded into a fixed buffer and decoded
 * into a reading by the power_data.h helpers, and the reading is pushed into named sub-controls
 * that FindParts looks up once and keeps.
 */
#include "panels/device_list/mp_device_power_ui.h"

#include "platform/dui/label.h"
#include "platform/dui/slider.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/device_type.h"

namespace panels {

QString CMpDevicePowerUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CMpDevicePowerUI::SetDeviceType(int type, int subType) {
  type_ = type;
  subType_ = subType;
}

bool CMpDevicePowerUI::FindParts() {
  if (!value_) value_ = dynamic_cast<dui::CLabelUI*>(FindSubControl(kValueLabel));
  if (!wirelessLogo_) wirelessLogo_ = FindSubControl(kWirelessLogo);
  if (!progress_) progress_ = dynamic_cast<dui::CProgressUI*>(FindSubControl(kProgress));
  if (!status_) status_ = FindSubControl(kStatus);
  if (!phone_) phone_ = FindSubControl(kPhone);
  // All five parts must exist; if any is missing, SetPowerData stores the data but changes nothing
  // on screen.
  return value_ && wirelessLogo_ && progress_ && status_ && phone_;
}

void CMpDevicePowerUI::SetPowerData(const uint8_t* data, size_t length) {
  data_ = PadPowerData(data, length);
  if (!FindParts()) {
    sys::DebugInternalBug("power display: a part of its layout is missing");
    return;
  }
  const PowerReading r = DecodePowerData(data_);
  if (r.levelClamped) {
    static sys::RateLimiter limit(60000);
    if (limit.Allow()) sys::DebugDeviceFault("power report: battery level above 100, shown as 100");
  }
  // The bar is set inverted: level 80 gives the progress value 20.
  progress_->SetValue(100 - r.level);
  value_->SetText(QString::asprintf("%d%s", r.level, "%"));

  const int family = sys::DeviceFamily(static_cast<uint16_t>(type_));
  // Only keyboards and mice touch the wireless mark, but wireless_ is recorded for every type.
  if (family == sys::kFamilyKeyboard || family == sys::kFamilyMouse) wirelessLogo_->SetVisible(r.wireless);
  wireless_ = r.wireless;

  const QString statusImage = PowerStatusImage(r.state);
  // A state with no picture leaves the bar's visibility and the status image as they were.
  if (!statusImage.isEmpty()) {
    progress_->SetVisible(PowerProgressShown(r.state, wireless_));
    status_->SetBkImage(statusImage);
  }

  if (type_ == sys::DEVICE_MOUSE_PAD) {
    const PhonePicture phone = PhonePictureFor(r.phone);
    phone_->SetToolTip(phone.toolTip);
    phone_->SetBkImage(phone.image);
  }
}

}  // namespace panels
