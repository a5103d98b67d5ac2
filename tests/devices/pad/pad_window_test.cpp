// The pad in the main window (offscreen), against the emulated pad plugged
// in this process: its page is the pad's own (the lit picture, the profile
// bar and the lighting panel), the lighting rows reach the pad's memory, a
// profile switch writes that profile's light, and the pad's profile button
// reaches the main window as the pad's profile report.

#include <gtest/gtest.h>

#include <QTest>

#include <fstream>
#include <memory>

#include "config_store/json_file_util.h"
#include "controls/device_profile_ui.h"
#include "devices/pad/tessaron_mouse_pad_device.h"
#include "devsim/simulator.h"
#include "panels/light/light_control_ui.h"
#include "platform/dui/combo.h"
#include "platform/dui/slider.h"
#include "platform/sys/device_type.h"
#include "device_window_fixture.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using namespace talvo::test;
using devices::CTessaronMousePadDevice;
using devsim::DeviceKind;
using devsim::Region;
using panels::CLightControlUI;

// The limit in milliseconds for the attach in SetUp and for each WaitFor below.
constexpr int kShowMs = 10000;

// Records the pad's profile reports.
class PadMainWnd : public TestMainWnd {
 public:
  // wParam of each pad profile report, in arrival order.
  std::vector<dui::WPARAM> profileReports;

 protected:
  dui::LRESULT HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override {
    // The message is recorded and still passed to the base class, so the window's own handling is
    // unchanged.
    if (message == devices::WM_PAD_PROFILE_REPORT) profileReports.push_back(wParam);
    return TestMainWnd::HandleCustomMessage(message, wParam, lParam, handled);
  }
};

class PadWindowTest : public DeviceWindowTest<PadMainWnd> {
 protected:
  void SetUp() override {
    DeviceWindowTest::SetUp();
    DeviceWindowPlan plan;
    plan.folder = "padwnd";
    plan.devices = {devsim::DeviceSpec::Default(DeviceKind::Pad)};
    plan.attachMs = kShowMs;
    plan.notAttached = "the pad was not attached";
    // StartWindow returns once a pad exists, has read its block and runs its light thread;
    // ASSERT_NO_FATAL_FAILURE ends the test if that never happens.
    ASSERT_NO_FATAL_FAILURE(
        StartWindow(plan, [&] { return Pad() && Pad()->HasReadBlock() && Pad()->IsLightThreadRunning(); }));
  }

  CTessaronMousePadDevice* Pad() {
    const auto& pads = w_->Registry().MousePads();
    // nullptr when no pad is registered or the first one is not this class.
    return pads.empty() ? nullptr : dynamic_cast<CTessaronMousePadDevice*>(pads.front());
  }
  devsim::SimDevice& Sim() { return *sim_->Device(DeviceKind::Pad); }
  // Byte i from the start of the emulated pad's memory region; at(0) throws if the dump is empty.
  uint8_t PadByte(size_t i) { return Sim().Dump(Region::Memory, i, 1).at(0); }
  template <typename T>
  T* Panel(const char* name) {
    // Dereferences Pad() with no check; gives nullptr when the child is missing or of another
    // type.
    return dynamic_cast<T*>(Pad()->LightPanel()->Child(name));
  }
};

TEST_F(PadWindowTest, ThePadHasItsOwnPageWithTheLitPicture) {
  CTessaronMousePadDevice* pad = Pad();
  ASSERT_NE(pad, nullptr) << "the pad's own class, not a stand-in page";
  EXPECT_EQ(w_->SelectedDevice(), pad);
  ASSERT_NE(pad->LightPanel(), nullptr);
  ASSERT_NE(pad->ProfileBar(), nullptr);
  EXPECT_GE(pad->ProfileBar()->GetSelectedIndex(), 0);
  // The picture has 15 LED buttons, numbered 0-14.
  for (int i = 0; i < 15; ++i) EXPECT_NE(pad->LightButton(i), nullptr) << "LED " << i;
  // Only the lighting tab of the bar is shown.
  ASSERT_NE(pad->FindSubControl(QStringLiteral("deng_Op_tab")), nullptr);
  EXPECT_TRUE(pad->FindSubControl(QStringLiteral("deng_Op_tab"))->IsVisible());
  for (const char* tab : {"key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab"}) {
    dui::CControlUI* c = pad->FindSubControl(QString::fromLatin1(tab));
    ASSERT_NE(c, nullptr) << tab;
    EXPECT_FALSE(c->IsVisible()) << tab;
  }
  // The default profile: wave, colourful, level 4; the picture shows it moving.
  EXPECT_EQ(pad->PreviewStateCopy().mode, 0);
  // LED 0 must first reach full brightness; the colour change after that shows the wave is
  // animated, not a still picture.
  ASSERT_TRUE(WaitFor([&] { return pad->LightButton(0)->GetLightBrightness() == 255; }, kShowMs));
  const dui::ARGB first = pad->LightButton(0)->GetLightColor();
  ASSERT_TRUE(WaitFor([&] { return pad->LightButton(0)->GetLightColor() != first; }, kShowMs)) << "the wave runs";
}

TEST_F(PadWindowTest, LightingRowsReachThePadsMemory) {
  auto* brightness = Panel<dui::CSliderUI>(CLightControlUI::kBrightnessSlider);
  ASSERT_NE(brightness, nullptr);
  ASSERT_EQ(brightness->GetValue(), 4);
  brightness->SetFocus();
  // The slider starts at 4, so two Left presses bring it to 2.
  QTest::keyClick(brightness, Qt::Key_Left);
  QTest::keyClick(brightness, Qt::Key_Left);
  ASSERT_TRUE(WaitFor([&] { return PadByte(2) == 2; }, kShowMs)) << "brightness 2 in byte 2";

  auto* mode = Panel<dui::CComboUI>(CLightControlUI::kModeCombo);
  ASSERT_NE(mode, nullptr);
  mode->SelectItem(8, false, true);  // off
  ASSERT_TRUE(WaitFor([&] { return PadByte(1) == 8; }, kShowMs)) << "the code of mode 8";
  // Changing the mode keeps the brightness written before it.
  EXPECT_EQ(PadByte(2), 2);
  EXPECT_EQ(Pad()->PreviewStateCopy().mode, 8);
}

TEST_F(PadWindowTest, AProfileSwitchWritesThatProfilesLight) {
  controls::CDeviceProfileUI* bar = Pad()->ProfileBar();
  ASSERT_TRUE(bar->AddProfile());
  ASSERT_EQ(bar->GetProfileCount(), 2);
  // The new profile: static (3), level 1, speed 0, blue.
  const fs::path path = bar->GetProfilePathAt(1);
  config_store::JsonFileUtil json;
  Json::Value doc = json.ParseJsonFile(path);
  ASSERT_TRUE(doc.isObject());
  Json::Value& light = doc["Device"][0]["LightInfo"];
  light["SelectItem"] = 3;
  light["Light"] = 1;
  light["Speed"] = 0;
  light["MultiColor"] = 0;
  light["Red"] = 0;
  light["Green"] = 0;
  light["Blue"] = 200;
  std::ofstream(path, std::ios::trunc) << doc.toStyledString();

  auto* combo = dynamic_cast<dui::CComboUI*>(bar->FindSubControl(QString::fromLatin1(controls::CDeviceProfileUI::kComboName)));
  ASSERT_NE(combo, nullptr);
  combo->SelectItem(1, false, true);
  ASSERT_TRUE(WaitFor([&] { return PadByte(1) == 3; }, kShowMs));
  // Speed 0 goes out as 4 in byte 3, and byte 4 keeps whatever the pad already holds.
  EXPECT_EQ(Sim().Dump(Region::Memory, 1, 8), (std::vector<uint8_t>{3, 1, 4, PadByte(4), 0, 0, 0, 200}));
}

TEST_F(PadWindowTest, ThePadsProfileButtonReachesTheWindowAsAProfileReport) {
  ASSERT_TRUE(Sim().PressProfileButton());
  // Read after the press, so expected is the profile the emulator moved to.
  const int expected = Sim().ActiveProfile();
  ASSERT_TRUE(WaitFor([&] { return !w_->profileReports.empty(); }, kShowMs));
  EXPECT_EQ(w_->profileReports.front(), static_cast<dui::WPARAM>(expected));
  // The report must also update the device's own profile number, not only reach the window.
  EXPECT_EQ(Pad()->ProfileNumber(), expected);
}

}  // namespace
