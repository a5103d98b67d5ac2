// Same mode in the main window (offscreen) against the emulated mouse,
// keyboard, pad and headset plugged in this process, with the program's
// D-Bus service on a private bus: "deng_same_mode" on the pad page puts each
// family's effect into the devices and one colour on every page; a lighting
// edit, a game event or a lone device ends it; the companion's audio data
// reaches the keyboard object; the colour level sliders reach the companion.

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

#include "config_store/light_record_words.h"
#include "devices/headset/hs6533_device.h"
#include "devices/pad/tessaron_mouse_pad_device.h"
#include "devsim/simulator.h"
#include "ipc_test_support.h"
#include "panels/light/light_control_ui.h"
#include "platform/dui/combo.h"
#include "platform/dui/slider.h"
#include "platform/sys/device_type.h"
#include "service_window_fixture.h"
#include "test_env.h"

namespace {

using namespace talvo::test;
using devices::CTessaronUSBDevice;
using devsim::DeviceKind;
using devsim::Region;
using panels::CLightControlUI;

constexpr int kShowMs = 15000;

class SameModeWindowTest : public ServiceWindowTest<> {
 protected:
  void SetUp() override {
    ServiceWindowTest::SetUp();
    DeviceWindowPlan plan;
    plan.folder = "samemode";
    for (DeviceKind k : {DeviceKind::Mouse, DeviceKind::Keyboard, DeviceKind::Pad, DeviceKind::Headset}) {
      plan.devices.push_back(devsim::DeviceSpec::Default(k));
    }
    plan.devices[0].identities = {"mouse-cable"};
    plan.showMs = plan.attachMs = kShowMs;
    ASSERT_NO_FATAL_FAILURE(StartWindow(plan, [&] {
      auto* pad = Pad();
      auto* headset = Headset();
      return pad && pad->HasReadBlock() && headset && headset->BlockWasRead() && Open(Mouse()) && Open(Keyboard()) &&
             w_->CountConnectedDevices() == 4;
    }));
    ASSERT_TRUE(w_->SelectDevicePage(sys::kFamilyMousePad));
    Settle();
  }

  static bool Open(CTessaronUSBDevice* d) { return d && d->IsOpen(); }
  CTessaronUSBDevice* First(const std::vector<CTessaronUSBDevice*>& list) {
    return list.empty() ? nullptr : list.front();
  }
  CTessaronUSBDevice* Mouse() { return First(w_->Registry().Mice()); }
  CTessaronUSBDevice* Keyboard() { return First(w_->Registry().Keyboards()); }
  devices::CTessaronMousePadDevice* Pad() {
    return dynamic_cast<devices::CTessaronMousePadDevice*>(First(w_->Registry().MousePads()));
  }
  headset::CTessaronHS6533Device* Headset() {
    return dynamic_cast<headset::CTessaronHS6533Device*>(First(w_->Registry().Headsets()));
  }
  std::vector<CTessaronUSBDevice*> All() { return {Keyboard(), Mouse(), Pad(), Headset()}; }
  devsim::SimDevice& Sim(DeviceKind k) { return *sim_->Device(k); }
  uint8_t MemoryByte(DeviceKind k, size_t i) { return Sim(k).Dump(Region::Memory, i, 1).at(0); }
  static uint8_t Code(CTessaronUSBDevice* d) {
    return config_store::LightSettingFromWords(d->GetLightInfoWords()).selectItem;
  }
  template <typename T = dui::CControlUI>
  T* PadPanel(const char* name) {
    return dynamic_cast<T*>(Pad()->LightPanel()->Child(name));
  }
  // The pad shows static light, then the user asks for same mode.
  void StartFromThePadInStatic() {
    // The profile kept from an earlier test may show static already: breathing
    // first, so that choosing static is a change.
    for (int mode : {2, 3}) {  // breathing, static
      PadPanel<dui::CComboUI>(CLightControlUI::kModeCombo)->SelectItem(mode, false, true);
      ASSERT_TRUE(WaitFor([&] { return MemoryByte(DeviceKind::Pad, 1) == mode; }, kShowMs)) << mode;
    }
    Settle();
    dui::CControlUI* button = PadPanel(CLightControlUI::kSameModeButton);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsVisible()) << "same mode is offered with four devices connected";
    Click(button);
    Settle();
  }
};

TEST_F(SameModeWindowTest, FromThePadEveryDeviceTakesItsCodeAndShowsOneColour) {
  ASSERT_NO_FATAL_FAILURE(StartFromThePadInStatic());
  for (CTessaronUSBDevice* d : All()) EXPECT_TRUE(d->IsSyncLighting()) << d->GetDeviceName();
  // Static: keyboard 6, mouse 2, pad 3, headset 3.
  EXPECT_EQ(Code(Keyboard()), 6);
  EXPECT_EQ(Code(Mouse()), 2);
  EXPECT_EQ(Code(Pad()), 3);
  EXPECT_EQ(Code(Headset()), 3);
  const auto padLight = config_store::LightSettingFromWords(Pad()->GetLightInfoWords());
  ASSERT_TRUE(WaitFor([&] { return MemoryByte(DeviceKind::Headset, 1) == 3; }, kShowMs)) << "headset memory";
  // The mouse's block: brightness and colour of the pad's setting.
  ASSERT_TRUE(WaitFor([&] { return MemoryByte(DeviceKind::Mouse, 2) == padLight.light; }, kShowMs));
  EXPECT_EQ(Sim(DeviceKind::Mouse).Dump(Region::Memory, 6, 3),
            (std::vector<uint8_t>{padLight.red, padLight.green, padLight.blue}));
  EXPECT_EQ(MemoryByte(DeviceKind::Pad, 1), 3);

  // One colour on every zone of the mouse and the pad: the pad's colour at
  // its brightness level.
  static constexpr uint8_t kLevels[5] = {0, 80, 135, 195, 255};
  const effects::LedEntry expected{padLight.red, padLight.green, padLight.blue, kLevels[std::min<int>(padLight.light, 4)]};
  ASSERT_TRUE(WaitFor(
      [&] {
        for (CTessaronUSBDevice* d : {Mouse(), static_cast<CTessaronUSBDevice*>(Pad())}) {
          for (const effects::LedEntry& e : d->PreviewFrame()) {
            if (e != expected) return false;
          }
        }
        return true;
      },
      kShowMs));
  EXPECT_GT(w_->SyncLoop().Frames(), 0u);
}

TEST_F(SameModeWindowTest, ThePadsBrightnessSliderTakesOnlyThePadOut) {
  ASSERT_NO_FATAL_FAILURE(StartFromThePadInStatic());
  auto* slider = PadPanel<dui::CSliderUI>(CLightControlUI::kBrightnessSlider);
  ASSERT_NE(slider, nullptr);
  slider->SetValue(1);
  slider->GetManager()->SendNotify(slider, QStringLiteral("valuechanged"));
  Settle();
  EXPECT_FALSE(Pad()->IsSyncLighting());
  for (CTessaronUSBDevice* d : {Keyboard(), Mouse(), static_cast<CTessaronUSBDevice*>(Headset())}) {
    EXPECT_TRUE(d->IsSyncLighting()) << d->GetDeviceName();
  }
  const uint64_t frames = w_->SyncLoop().Frames();
  ASSERT_TRUE(WaitFor([&] { return w_->SyncLoop().Frames() > frames + 3; }, kShowMs)) << "the others go on";
}

TEST_F(SameModeWindowTest, AGameEventTakesTheSelectedDeviceOut) {
  ASSERT_NO_FATAL_FAILURE(StartFromThePadInStatic());
  w_->OnGameEvent(ipc::GameEvent::Start, 1, 4);
  Settle();
  EXPECT_FALSE(Pad()->IsSyncLighting());
  EXPECT_TRUE(Mouse()->IsSyncLighting());
}

TEST_F(SameModeWindowTest, ALoneDeviceLeavesSameModeAndIsNotOfferedIt) {
  ASSERT_NO_FATAL_FAILURE(StartFromThePadInStatic());
  for (DeviceKind k : {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::Headset}) Sim(k).Unplug();
  ASSERT_TRUE(WaitFor([&] { return w_->CountConnectedDevices() == 1; }, kShowMs));
  Settle();
  for (CTessaronUSBDevice* d : All()) EXPECT_FALSE(d->IsSyncLighting()) << d->GetDeviceName();
  EXPECT_FALSE(Pad()->LightPanel()->IsSameModeAvailable());
  EXPECT_FALSE(PadPanel(CLightControlUI::kSameModeButton)->IsVisible());
}

TEST_F(SameModeWindowTest, TheCompanionsAudioDataReachesTheKeyboardObjectOverTheBus) {
  QList<int> eights, zeros;
  for (int i = 0; i < 500; ++i) {
    eights.append(i < 4 ? 8 : 0);
    zeros.append(0);
  }
  for (const QList<int>& frame : {eights, zeros, eights}) {
    const QDBusMessage reply = CallService(*client_, QStringLiteral("AudioLevels"), {QVariant::fromValue(frame)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  }
  EXPECT_EQ(w_->Audio().LevelsHandedOver(), 1u);
  EXPECT_EQ(w_->Audio().Bands().KeyboardBands()[0].mean, 10);
  EXPECT_EQ(w_->Audio().Bands().MouseBands()[0].mean, 10);
  const QDBusMessage reply =
      CallService(*client_, QStringLiteral("AudioBytes"), {QByteArray("\x01\x02\x03\x04\x05\x06", 6)});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(w_->Audio().BytesHandedOver(), 1u);
}

TEST_F(SameModeWindowTest, TheColourLevelSlidersReachTheCompanion) {
  QDBusConnection other = PrivateBusEnvironment::Bus().Connect(QStringLiteral("samemode-listener"));
  auto listener = std::make_unique<SignalListener>();
  ASSERT_TRUE(listener->Listen(other, QStringLiteral("org.talvo.QM640")));
  const std::pair<const char*, const char*> sliders[] = {
      {"R_light_slider", "R_light_label"}, {"G_light_slider", "G_light_label"}, {"B_light_slider", "B_light_label"}};
  int value = 3;
  for (auto [slider, label] : sliders) {
    auto* s = PadPanel<dui::CSliderUI>(slider);
    ASSERT_NE(s, nullptr) << slider;
    s->SetValue(value++);
    s->GetManager()->SendNotify(s, QStringLiteral("valuechanged"));
    Settle();
  }
  EXPECT_EQ(PadPanel(sliders[0].second)->GetText(), QStringLiteral("R 3"));
  EXPECT_EQ(PadPanel(sliders[1].second)->GetText(), QStringLiteral("G 4"));
  EXPECT_EQ(PadPanel(sliders[2].second)->GetText(), QStringLiteral("B 5"));
  ASSERT_TRUE(WaitUntil([&] { return listener->received.size() >= 3; }));
  const std::vector<std::string> tail(listener->received.end() - 3, listener->received.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"CompanionCommand 6 3", "CompanionCommand 7 4", "CompanionCommand 8 5"}));
  // The listener goes while its connection is open: closing the connection
  // unhooks its receivers from the bus thread, which must not find this one
  // half gone.
  listener.reset();
  QDBusConnection::disconnectFromBus(QStringLiteral("samemode-listener"));
}

}  // namespace
