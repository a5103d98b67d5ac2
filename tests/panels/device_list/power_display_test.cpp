// The power display: battery level, charging state, wireless mark and the
// phone on the mouse pad, from the device's power report.

#include <gtest/gtest.h>

#include <array>

#include "device_list_test_util.h"
#include "panels/device_list/power_data.h"
#include "platform/dui/label.h"
#include "platform/dui/slider.h"
#include "platform/sys/device_type.h"

namespace {

// The padded result is zero after the input's last byte and keeps byte 63 of a longer input. A
// null pointer with a non-zero length gives zeros rather than a read.
TEST(PowerDataTest, ShortDataIsPaddedWithZerosAndLongDataCut) {
  const uint8_t shortData[2] = {57, 1};
  const auto padded = panels::PadPowerData(shortData, sizeof shortData);
  EXPECT_EQ(padded[0], 57);
  EXPECT_EQ(padded[1], 1);
  for (size_t i = 2; i < padded.size(); ++i) EXPECT_EQ(padded[i], 0) << i;
  std::array<uint8_t, 80> longData{};
  longData[63] = 9;
  longData[64] = 7;
  EXPECT_EQ(panels::PadPowerData(longData.data(), longData.size())[63], 9);
  EXPECT_EQ(panels::PadPowerData(nullptr, 10)[0], 0);
}

// By this test the report holds the level in byte 0, the state in byte 1 (2 is kPowerOnBattery),
// the wireless flag in byte 3 and the phone kind in byte 5. A level of 200 becomes 100, with
// levelClamped set.
TEST(PowerDataTest, DecodesTheFieldsAndClampsALevelAbove100) {
  auto r = panels::DecodePowerData(panels::PadPowerData(std::array<uint8_t, 6>{64, 2, 0, 1, 0, 3}.data(), 6));
  EXPECT_EQ(r.level, 64);
  EXPECT_FALSE(r.levelClamped);
  EXPECT_EQ(r.state, panels::kPowerOnBattery);
  EXPECT_TRUE(r.wireless);
  EXPECT_EQ(r.phone, 3);
  r = panels::DecodePowerData(panels::PadPowerData(std::array<uint8_t, 1>{200}.data(), 1));
  EXPECT_EQ(r.level, 100);
  EXPECT_TRUE(r.levelClamped);
}

// Adds one power display and finds its five children by layout name. Names such as
// device_Power_progress and device_wuxian_logo must match the layout exactly, case included.
class PowerDisplayTest : public talvo::test::DeviceListWindow {
 protected:
  void SetUp() override {
    DeviceListWindow::SetUp();
    power_ = AddPowerDisplay();
    ASSERT_NE(power_, nullptr);
    label_ = dynamic_cast<dui::CLabelUI*>(power_->FindSubControl("device_power_value"));
    progress_ = dynamic_cast<dui::CProgressUI*>(power_->FindSubControl("device_Power_progress"));
    wireless_ = power_->FindSubControl("device_wuxian_logo");
    status_ = power_->FindSubControl("device_power_status");
    phone_ = power_->FindSubControl("device_phone_type");
    ASSERT_TRUE(label_ && progress_ && wireless_ && status_ && phone_);
  }
  // The bytes are copied into a vector, so a report of any length reaches SetPowerData and its
  // padding.
  void Show(std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> data(bytes);
    power_->SetPowerData(data.data(), data.size());
  }
  panels::CMpDevicePowerUI* power_ = nullptr;
  dui::CLabelUI* label_ = nullptr;
  dui::CProgressUI* progress_ = nullptr;
  dui::CControlUI* wireless_ = nullptr;
  dui::CControlUI* status_ = nullptr;
  dui::CControlUI* phone_ = nullptr;
};

// The bar shows the used part, 100 minus the level: 37 gives 63, and 100 gives 0. State 0 shows
// powered.png and state 2 shows power.png.
TEST_F(PowerDisplayTest, Level100IsAnEmptyBarAnd100Percent) {
  power_->SetDeviceType(sys::DEVICE_MOUSE_CABLE);
  Show({100, 0, 0, 0});
  EXPECT_EQ(progress_->GetValue(), 0);
  EXPECT_EQ(label_->GetText(), "100%");
  EXPECT_EQ(status_->GetBkImage(), "file='power/powered.png'");
  Show({37, 2, 0, 0});
  EXPECT_EQ(progress_->GetValue(), 63);
  EXPECT_EQ(label_->GetText(), "37%");
  EXPECT_EQ(status_->GetBkImage(), "file='power/power.png'");
}

// State 1 means charging and shows powering.png. With wireless byte 1 the bar is hidden and the
// wireless mark shown; with 0 it is the other way round.
TEST_F(PowerDisplayTest, ChargingOverTheReceiverHidesTheBarOverTheCableShowsIt) {
  power_->SetDeviceType(sys::DEVICE_MOUSE_CABLE);
  Show({80, 1, 0, 1});
  EXPECT_FALSE(progress_->IsOwnVisible());
  EXPECT_TRUE(wireless_->IsOwnVisible());
  EXPECT_TRUE(power_->IsWireless());
  EXPECT_EQ(status_->GetBkImage(), "file='power/powering.png'");
  Show({80, 1, 0, 0});
  EXPECT_TRUE(progress_->IsOwnVisible());
  EXPECT_FALSE(wireless_->IsOwnVisible());
  EXPECT_EQ(status_->GetBkImage(), "file='power/powering.png'");
}

// State 9 keeps the hidden bar and the charging picture from the report before, but the bar value
// still updates: 100 - 50 = 50.
TEST_F(PowerDisplayTest, AnUnknownPowerStateLeavesBarAndPictureAsTheyWere) {
  power_->SetDeviceType(sys::DEVICE_MOUSE_CABLE);
  Show({80, 1, 0, 1});
  Show({50, 9, 0, 0});
  EXPECT_FALSE(progress_->IsOwnVisible());
  EXPECT_EQ(status_->GetBkImage(), "file='power/powering.png'");
  EXPECT_EQ(progress_->GetValue(), 50);
}

// Level 180 is clamped to 100, so the bar is 0 and the label reads 100%.
TEST_F(PowerDisplayTest, ABatteryReportAbove100ShowsAFullBattery) {
  power_->SetDeviceType(sys::DEVICE_MOUSE_CABLE);
  Show({180, 2});
  EXPECT_EQ(progress_->GetValue(), 0);
  EXPECT_EQ(label_->GetText(), "100%");
}

// IsWireless follows the report for any type. The wireless mark is hidden for the headset and
// shown for the keyboard.
TEST_F(PowerDisplayTest, TheWirelessMarkIsOnlyForKeyboardsAndMice) {
  power_->SetDeviceType(sys::DEVICE_HEADSET);
  Show({50, 2, 0, 1});
  EXPECT_FALSE(wireless_->IsOwnVisible());
  EXPECT_TRUE(power_->IsWireless());
  power_->SetDeviceType(sys::DEVICE_KEYBOARD_CABLE);
  Show({50, 2, 0, 1});
  EXPECT_TRUE(wireless_->IsOwnVisible());
}

struct PhoneCase {
  uint8_t kind;
  const char* tip;
};

TEST_F(PowerDisplayTest, ThePhoneOnTheMousePad) {
  power_->SetDeviceType(sys::DEVICE_MOUSE_PAD);
  // Kinds 1 to 3 have their own tip, and 0 and 7 both give the no-device tip. The picture file
  // name is the tip id itself.
  const PhoneCase cases[] = {{1, "Phone_type_iphone"}, {2, "Phone_type_samsung"}, {3, "Phone_type_other"},
                             {0, "Phone_type_no_device"}, {7, "Phone_type_no_device"}};
  for (const PhoneCase& c : cases) {
    Show({90, 0, 0, 0, 0, c.kind});
    // The tool tip is a text id: the display shows its English text.
    EXPECT_EQ(phone_->GetToolTip(), dui::CResourceManager::GetInstance()->GetText(QString::fromLatin1(c.tip)))
        << int(c.kind);
    // The tip must differ from its raw id, so a missing English entry shows up as a failure.
    EXPECT_NE(phone_->GetToolTip(), QString::fromLatin1(c.tip)) << "no English text for " << c.tip;
    EXPECT_EQ(phone_->GetBkImage(), QString("file='power/%1.png'").arg(c.tip)) << int(c.kind);
  }
}

// On a mouse the phone picture stays empty, even with phone kind 1 in the report.
TEST_F(PowerDisplayTest, OnlyTheMousePadShowsAPhone) {
  power_->SetDeviceType(sys::DEVICE_MOUSE_CABLE);
  Show({90, 0, 0, 0, 0, 1});
  EXPECT_TRUE(phone_->GetBkImage().isEmpty());
}

}  // namespace
