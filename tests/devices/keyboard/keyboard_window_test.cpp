// The keyboard in the main window (offscreen), against the emulated keyboard
// plugged in this process: its page is the keyboard's own (the picture with
// 170 key buttons, 132 of them on the light grid), and the page's controls
// reach the keyboard's memory, colour tables and light stream through the
// routing as a user drives them; with the program's service on a private
// bus, audio bytes sent with busctl reach the keyboard's stream.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include "controls/device_profile_ui.h"
#include "devices/keyboard/tessaron_keyboard_device.h"
#include "devsim/simulator.h"
#include "panels/light/light_control_ui.h"
#include "platform/dui/combo.h"
#include "platform/dui/label.h"
#include "config_store/light_record_words.h"
#include "service_window_fixture.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using namespace talvo::test;
using devices::CTessaronKeyboardDevice;
using devsim::DeviceKind;
using devsim::Region;
using panels::CLightControlUI;

constexpr int kShowMs = 30000;

// Over the plain window fixture, or the one with the program's service.
template <typename Base>
class KeyboardWindow : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    DeviceWindowPlan plan;
    plan.folder = "kbwnd";
    plan.devices = {devsim::DeviceSpec::Default(DeviceKind::Keyboard)};
    plan.showMs = plan.attachMs = kShowMs;
    plan.notAttached = "the keyboard was not attached";
    ASSERT_NO_FATAL_FAILURE(this->StartWindow(
        plan, [&] { return Keyboard() && Keyboard()->HasReadBlock() && Keyboard()->IsLightThreadRunning(); }));
  }

  CTessaronKeyboardDevice* Keyboard() {
    const auto& keyboards = this->w_->Registry().Keyboards();
    return keyboards.empty() ? nullptr : dynamic_cast<CTessaronKeyboardDevice*>(keyboards.front());
  }
  devsim::SimDevice& Sim() { return *this->sim_->Device(DeviceKind::Keyboard); }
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

using KeyboardWindowTest = KeyboardWindow<DeviceWindowTest<>>;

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

// The same window with the program's service on a private session bus.
class KeyboardOverTheBusTest : public KeyboardWindow<ServiceWindowTest<>> {
 protected:
  struct Run {
    int exitCode = -1;
    QString err;
  };
  // `busctl --user call` on the program's object, as a user types it; the
  // private bus is the session bus of this process and its children. The
  // event loop runs meanwhile: the service answers on this thread.
  Run Busctl(const QStringList& callArgs) {
    QProcess p;
    p.start(QStringLiteral("busctl"), QStringList{QStringLiteral("--user"), QStringLiteral("call"),
                                                   QStringLiteral("org.talvo.QM640"), QStringLiteral("/org/talvo/QM640"),
                                                   QStringLiteral("org.talvo.QM640")} +
                                           callArgs);
    if (!p.waitForStarted(5000)) return {};
    if (!WaitFor([&] { return p.state() == QProcess::NotRunning; }, kShowMs)) {
      p.kill();
      p.waitForFinished(1000);
      return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
  }
  // The whole stream frame the keyboard should get with every key at one
  // colour, from the emulated keyboard's own memory: a slot of its key table
  // that holds a key's function lights the colour slot its key-index byte
  // names; the colour slots of spare slots stay 0.
  std::vector<uint8_t> Uniform(uint8_t r, uint8_t g, uint8_t b) {
    const std::vector<uint8_t> table = Sim().Dump(Region::KeyTable);
    const std::vector<uint8_t> index = Sim().Dump(Region::KeyIndex);
    std::vector<uint8_t> f(3 * 132, 0);
    for (size_t k = 0; k < 132; ++k) {
      if (table[3 * k] == 0 && table[3 * k + 1] == 0 && table[3 * k + 2] == 0) continue;
      const size_t c = index[k];
      f[3 * c] = r;
      f[3 * c + 1] = g;
      f[3 * c + 2] = b;
    }
    return f;
  }
};

TEST_F(KeyboardOverTheBusTest, AudioBytesSentWithBusctlDriveTheStreamInModeThirty) {
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("busctl")).isEmpty()) << "busctl is needed";
  CTessaronKeyboardDevice* kb = Keyboard();
  auto* mode = Panel<dui::CComboUI>(CLightControlUI::kModeCombo);
  ASSERT_NE(mode, nullptr);
  mode->SelectItem(30, false, true);
  ASSERT_TRUE(WaitFor([&] { return BlockByte(1) == 0xFE; }, kShowMs)) << "mode 30 is streamed by the host";
  ASSERT_EQ(config_store::LightSettingFromWords(kb->GetLightInfoWords()).selectItem, 30);
  ASSERT_EQ(config_store::LightSettingFromWords(kb->GetLightInfoWords()).light, 4) << "the default level, 255";

  // Every LED shows the first three of the six bytes at level 255; a stream
  // byte is channel x 255 >> 8.
  struct Case {
    QStringList bytes;
    std::vector<uint8_t> frame;
  } cases[] = {
      {{"200", "100", "50", "7", "8", "9"}, Uniform(0xC7, 0x63, 0x31)},  // 199, 99, 49
      {{"16", "32", "255", "0", "0", "0"}, Uniform(0x0F, 0x1F, 0xFE)},   // 15, 31, 254
      {{"255", "1", "0", "0", "0", "0"}, Uniform(0xFE, 0x00, 0x00)},     // 254, 0, 0
  };
  const std::vector<uint8_t> ones = Uniform(1, 1, 1);
  size_t lit = 0;
  for (size_t i = 0; i < 132; ++i) lit += ones[3 * i];
  ASSERT_GE(lit, 100u) << "the emulated keyboard's keys own most colour slots";
  for (const Case& c : cases) {
    const Run run = Busctl(QStringList{QStringLiteral("AudioBytes"), QStringLiteral("ay"), QStringLiteral("6")} + c.bytes);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(WaitFor([&] { return Sim().Dump(Region::LightStream) == c.frame; }, kShowMs))
        << c.bytes.join(' ').toStdString() << ": the emulator's last whole frame starts "
        << static_cast<int>(Sim().Dump(Region::LightStream).at(0)) << " "
        << static_cast<int>(Sim().Dump(Region::LightStream).at(1)) << " "
        << static_cast<int>(Sim().Dump(Region::LightStream).at(2));
  }

  // A frame too short is refused with a reason; the stream keeps its colour.
  const Run refused = Busctl({QStringLiteral("AudioBytes"), QStringLiteral("ay"), QStringLiteral("3"),
                              QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_FALSE(refused.err.isEmpty());
  const uint32_t frames = Sim().LightFrames();
  ASSERT_TRUE(WaitFor([&] { return Sim().LightFrames() >= frames + 3; }, kShowMs)) << "the stream goes on";
  EXPECT_EQ(Sim().Dump(Region::LightStream), Uniform(0xFE, 0x00, 0x00));
}

}  // namespace
