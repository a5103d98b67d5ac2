// The keyboard in the main window (offscreen), against the emulated keyboard
// plugged in this process: its page is the keyboard's own (the picture with
// 170 key buttons, 132 of them on the light grid), and the page's controls
// reach the keyboard's memory, colour tables and light stream through the
// routing as a user drives them.

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

#include "controls/device_profile_ui.h"
#include "devices/keyboard/tessaron_keyboard_device.h"
#include "devsim/simulator.h"
#include "panels/light/light_control_ui.h"
#include "platform/dui/combo.h"
#include "platform/dui/label.h"
#include "device_window_fixture.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using namespace talvo::test;
using devices::CTessaronKeyboardDevice;
using devsim::DeviceKind;
using devsim::Region;
using panels::CLightControlUI;

constexpr int kShowMs = 30000;

class KeyboardWindowTest : public DeviceWindowTest<> {
 protected:
  void SetUp() override {
    DeviceWindowTest::SetUp();
    DeviceWindowPlan plan;
    plan.folder = "kbwnd";
    plan.devices = {devsim::DeviceSpec::Default(DeviceKind::Keyboard)};
    plan.showMs = plan.attachMs = kShowMs;
    plan.notAttached = "the keyboard was not attached";
    ASSERT_NO_FATAL_FAILURE(StartWindow(
        plan, [&] { return Keyboard() && Keyboard()->HasReadBlock() && Keyboard()->IsLightThreadRunning(); }));
  }

  CTessaronKeyboardDevice* Keyboard() {
    const auto& keyboards = w_->Registry().Keyboards();
    return keyboards.empty() ? nullptr : dynamic_cast<CTessaronKeyboardDevice*>(keyboards.front());
  }
  devsim::SimDevice& Sim() { return *sim_->Device(DeviceKind::Keyboard); }
  // Byte i of the active block (the emulator's profile 0 is active).
  uint8_t BlockByte(size_t i) { return Sim().Dump(Region::Memory, i, 1).at(0); }
  template <typename T>
  T* Page(const char* name) {
    return dynamic_cast<T*>(Keyboard()->FindSubControl(QString::fromLatin1(name)));
  }
  template <typename T>
  T* Panel(const char* name) {
    return dynamic_cast<T*>(Keyboard()->LightPanel()->Child(name));
  }
  void Choose(const char* option) {
    auto* o = Page<dui::COptionUI>(option);
    ASSERT_NE(o, nullptr) << option;
    // A check box toggles; an option of a group becomes the selected one.
    o->Selected(o->GetGroup().isEmpty() ? !o->IsSelected() : true, true);
    Settle();
  }
};

TEST_F(KeyboardWindowTest, TheKeyboardHasItsOwnPageWithThe170KeyButtons) {
  CTessaronKeyboardDevice* kb = Keyboard();
  ASSERT_NE(kb, nullptr) << "the keyboard's own class, not a stand-in page";
  EXPECT_EQ(w_->SelectedDevice(), kb);
  int shown = 0;
  for (int i = 0; i < 170; ++i) {
    ASSERT_NE(kb->KeyButton(i), nullptr) << i;
    EXPECT_EQ(kb->LightButton(i), kb->KeyButton(i)) << i;
    shown += kb->KeyButton(i)->IsVisible() ? 1 : 0;
  }
  EXPECT_EQ(shown, 132);
  EXPECT_FALSE(kb->KeyButton(18)->IsVisible() && kb->KeyButton(140)->IsVisible());
  EXPECT_FALSE(Page<dui::CControlUI>("cursor_Op_tab")->IsVisible());
  // The default profile: wave at level 4, the picture moves.
  ASSERT_TRUE(WaitFor([&] { return kb->LightButton(22)->GetLightBrightness() == 255; }, kShowMs));
  const dui::ARGB first = kb->LightButton(22)->GetLightColor();
  ASSERT_TRUE(WaitFor([&] { return kb->LightButton(22)->GetLightColor() != first; }, kShowMs)) << "the wave runs";
  // On the key page the caps are dark and FN cannot be chosen.
  Choose("key_Op_tab");
  EXPECT_EQ(kb->LightButton(22)->GetLightBrightness(), 0);
  EXPECT_FALSE(kb->KeyButton(110)->IsEnabled());
  Choose("deng_Op_tab");
  EXPECT_TRUE(kb->KeyButton(110)->IsEnabled());
}

TEST_F(KeyboardWindowTest, SystemControlsReachTheBlockOrTheProfile) {
  Choose("polling_rate_option_1");
  ASSERT_TRUE(WaitFor([&] { return BlockByte(22) == 1; }, kShowMs));
  Choose("winlockflag_option");
  ASSERT_TRUE(WaitFor([&] { return BlockByte(21) == 1; }, kShowMs));
  Choose("wflag_option");
  ASSERT_TRUE(WaitFor([&] { return BlockByte(19) == 1; }, kShowMs));
  Choose("6flag_option");
  ASSERT_TRUE(WaitFor([&] { return BlockByte(20) == 1; }, kShowMs));
  EXPECT_EQ(Keyboard()->SystemStages().pollingRate, 1);
  EXPECT_EQ(Keyboard()->SystemStages().key6Flag, 1);

  // Repeat delay: the profile and the label only.
  const std::vector<uint8_t> before = Sim().Dump(Region::Memory, 0, 28);
  Choose("repeat_delay_check_2");
  EXPECT_EQ(Keyboard()->SystemStages().repeatDelay, 2);
  auto* label = Page<dui::CLabelUI>("repeat_delay_time_label1");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->GetText().endsWith(QStringLiteral("750ms"))) << label->GetText().toStdString();
  EXPECT_EQ(Sim().Dump(Region::Memory, 0, 28), before);
}

TEST_F(KeyboardWindowTest, CustomModeSelectionPaintsTheSelectedKeysOnce) {
  auto* mode = Panel<dui::CComboUI>(CLightControlUI::kModeCombo);
  ASSERT_NE(mode, nullptr);
  mode->SelectItem(20, false, true);
  ASSERT_TRUE(WaitFor([&] { return BlockByte(1) == 20; }, kShowMs)) << "the custom mode's code";
  auto* group = Panel<dui::CComboUI>(CLightControlUI::kCustomCombo);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetCount(), devices::kDefaultCustomGroups);
  group->SelectItem(2, false, true);
  ASSERT_TRUE(WaitFor([&] { return BlockByte(25) == 2; }, kShowMs)) << "group 2 in byte 25";

  CTessaronKeyboardDevice* kb = Keyboard();
  const size_t esc = kb->ColourSlotMap()[0], q = kb->ColourSlotMap()[43], w1 = kb->ColourSlotMap()[44];
  // Switch-off painting: Esc and Q go dark in group 2; W keeps its colour.
  const std::vector<uint8_t> bank = Sim().Dump(Region::ColorTable, 0, 3 * 132, 2);
  Choose("custom_off_color_btn");
  EXPECT_EQ(kb->CustomEditMode(), 0);
  Sim().ClearFrames();
  kb->KeyButton(0)->SetSelected(true);
  kb->KeyButton(43)->SetSelected(true);
  w_->GetPaintManager()->SendNotify(kb->SelectPanel(), QString::fromLatin1(controls::CSelectPanelUI::kSelectEnd));
  Settle();
  const std::vector<uint8_t> after = Sim().Dump(Region::ColorTable, 0, 3 * 132, 2);
  EXPECT_EQ((std::vector<uint8_t>(after.begin() + 3 * esc, after.begin() + 3 * esc + 3)), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ((std::vector<uint8_t>(after.begin() + 3 * q, after.begin() + 3 * q + 3)), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ((std::vector<uint8_t>(after.begin() + 3 * w1, after.begin() + 3 * w1 + 3)),
            (std::vector<uint8_t>(bank.begin() + 3 * w1, bank.begin() + 3 * w1 + 3)));
  size_t writes = 0;
  for (const devsim::FrameRecord& f : Sim().Frames()) {
    if (f.type == devsim::FrameRecord::Type::Command && f.request.size() > 3 &&
        f.request[3] == devlink::CMD_WRITE_COLOR_TABLE)
      ++writes;
  }
  EXPECT_EQ(writes, 17u) << "one table for the whole selection";
  EXPECT_FALSE(kb->KeyButton(0)->IsSelected());
  EXPECT_EQ(kb->PreviewFrame()[43].red, 0);
}

}  // namespace
