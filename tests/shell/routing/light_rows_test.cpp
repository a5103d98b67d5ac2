// The lighting panel's rows driven as a user drives them: a keyboard page
// with the real panel in the main window, a device object that records the
// apply sequence, and the results checked on the device's lighting record
// and on the panel.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "../shell_test_util.h"
#include "config_store/light_record_words.h"
#include "devices/base/tessaron_usb_device.h"
#include "panels/device_list/device_option_ui.h"
#include "panels/light/light_control_ui.h"
#include "platform/dui/button.h"
#include "platform/dui/color_palette.h"
#include "platform/dui/combo.h"
#include "platform/dui/container.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/slider.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/settings_store.h"
#include "shell/language.h"

namespace {

using namespace talvo::test;
using config_store::AudioLightSetting;
using config_store::LightSetting;
using panels::CLightControlUI;

// The page holds only the lighting panel and a filler control. Connect builds it under the device
// object, which it adds as a tab page of the main window.
const char* kLightPage = R"(<Window><VerticalLayout inset="10,10,10,10">
  <LightControl name="LightControlItem" height="360"><LightSetControlUI/></LightControl>
  <Control/></VerticalLayout></Window>)";

// A device object whose link is open and whose apply steps are recorded.
class RecordingDevice : public devices::CTessaronUSBDevice {
 public:
  ~RecordingDevice() override { Remove(); }
  // Names of the overridden steps, in the order the panel triggers them. Tests compare this list
  // with kLightApply or kAudioApply.
  std::vector<std::string> calls;
  // The width and height from the last WriteSettingsBlock call. One test expects these to equal
  // the main window's screen size.
  QSize written;

  // Always reports the link as open. No real connection stands behind this device.
  bool IsLinkOpen() const override { return true; }
  // Calls the base first so the stored words that Light() reads back change as they would on a
  // real device, then records the step.
  void SetLightInfo(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) override {
    CTessaronUSBDevice::SetLightInfo(w0, w1, w2, w3);
    calls.push_back("SetLightInfo");
  }
  void SetAudioLightSetting(uint32_t w0, uint32_t w1, uint32_t w2) override {
    CTessaronUSBDevice::SetAudioLightSetting(w0, w1, w2);
    // Keeps its own decoded copy of the audio words, so tests can compare the audio field
    // directly.
    audio = config_store::AudioLightFromWords({w0, w1, w2});
    calls.push_back("SetAudioLightSetting");
  }
  void SaveProfile() override { calls.push_back("SaveProfile"); }
  int ReloadFromProfile() override {
    calls.push_back("ReloadFromProfile");
    return 1;
  }
  int WriteSettingsBlock(int profile, int a, int b, int width, int height) override {
    // The profile and the two ints go into the step name, so the sequence comparison also checks
    // these arguments. Width and height go to written instead, because they depend on the screen.
    calls.push_back("WriteSettingsBlock(" + std::to_string(profile) + "," + std::to_string(a) + "," + std::to_string(b) + ")");
    written = QSize(width, height);
    return 1;
  }
  // Decodes the four words the base holds, so each check sees what SetLightInfo last stored.
  LightSetting Light() const { return config_store::LightSettingFromWords(GetLightInfoWords()); }
  AudioLightSetting audio;
};

// A light change is stored, saved, reloaded and then followed by a settings-block write for
// profile 0. An audio change stops after the reload.
const std::vector<std::string> kLightApply = {"SetLightInfo", "SaveProfile", "ReloadFromProfile",
                                              "WriteSettingsBlock(0,0,1)"};
const std::vector<std::string> kAudioApply = {"SetAudioLightSetting", "SaveProfile", "ReloadFromProfile"};

class LightRowsTest : public SkinTest {
 protected:
  // Removes any saved language choice so the window starts in its default language. Debug lines
  // are collected so that a failing test prints them in TearDown.
  void SetUp() override {
    SkinTest::SetUp();
    sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);
    sys::SetDebugSink([this](std::string_view line) { debug.emplace_back(line); });
    ASSERT_TRUE(w.CreateMainWindow());
    ASSERT_TRUE(WaitFor([&] { return IsUp(w); })) << "the main window did not come up";
    Settle();
  }
  void TearDown() override {
    if (w.GetHWND()) w.DestroyWindow();
    sys::SetDebugSink(nullptr);
    if (HasFailure()) {
      for (const std::string& line : debug) std::cerr << "debug: " << line << "\n";
    }
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }

  // A connected, selected device of deviceType whose page holds the panel,
  // showing `light` and `audio` as the device shows them.
  void Connect(int deviceType, const LightSetting& light, const AudioLightSetting& audio) {
    auto* pages = w.Find<dui::CTabLayoutUI>("device_switch");
    auto* list = w.Find<dui::CContainerUI>("device_select_layout");
    ASSERT_TRUE(pages && list);
    device = new RecordingDevice();
    pages->Add(device);
    dui::CDialogBuilder builder;
    ASSERT_NE(builder.Create(QString::fromLatin1(kLightPage), &w, w.GetPaintManager(), device), nullptr);
    panel = dynamic_cast<CLightControlUI*>(device->FindSubControl(QString::fromLatin1(CLightControlUI::kItemName)));
    ASSERT_NE(panel, nullptr);
    dui::CDialogBuilder entryBuilder;
    entry = dynamic_cast<panels::CDeviceOptionUI*>(entryBuilder.Create(
        QStringLiteral("XML\\CustomControlXML\\DeviceOption.xml"), &w, w.GetPaintManager(), list));
    ASSERT_NE(entry, nullptr);
    entry->SetDeviceType(deviceType);
    entry->SetDevice(device, QStringLiteral("keyboard"));
    entry->BindTab(QStringLiteral("device_switch"), pages->GetItemIndex(device));
    entry->BindPowerTab(QStringLiteral("device_power_switch"), -1);
    entry->SetVisible(true);
    entry->SetSelected(true);
    // Selecting both the entry and its tab makes this device the current one, so panel actions
    // reach it.
    pages->SelectItem(pages->GetItemIndex(device));
    w.ShowNoDeviceLink(false);

    // What the device does when it builds its page and loads its profile.
    std::vector<std::wstring> names(31, L"light_mode_static");
    // Types 1 and 9 share layout 1, and type 6 uses layout 2. Any other type is passed through
    // unchanged, so type 2 gives layout 2 and type 3 gives layout 3.
    panel->SetLayoutKind(deviceType == 1 || deviceType == 9 ? 1 : deviceType == 6 ? 2 : deviceType);
    // Fills 31 modes, all enabled, so the indices 29 and 2 chosen in the tests exist.
    panel->FillModeList(names, std::vector<bool>(31, true), 4, 4);
    const auto lw = config_store::LightSettingToWords(light);
    // The device is seeded with the same record the panel shows. Light() therefore equals the
    // given record until some row changes it.
    device->SetLightInfo(lw[0], lw[1], lw[2], lw[3]);
    panel->ShowLightSetting(light);
    const auto aw = config_store::AudioLightToWords(audio);
    device->SetAudioLightSetting(aw[0], aw[1], aw[2]);
    ASSERT_TRUE(panel->SetAudioLightInfo(audio).ok());
    // Clearing the log after seeding means calls holds only what the test's own actions cause.
    device->calls.clear();
    Settle();
  }

  template <typename T = dui::CControlUI>
  T* Control(const char* name) {
    // dynamic_cast yields null when the child is missing or has another type.
    return dynamic_cast<T*>(panel->Child(name));
  }

  // Every field is non-zero, and multiColor starts at 1. A row's change therefore shows up as a
  // single field moving away from these values, and the clearing of multiColor is visible.
  static LightSetting Record(int mode) {
    LightSetting s;
    s.selectItem = static_cast<uint8_t>(mode);
    s.light = 2, s.speed = 1, s.fx = 1, s.multiColor = 1;
    s.red = 10, s.green = 20, s.blue = 30;
    return s;
  }

  // Focus the edit, then select all so the typed text replaces the old value. An empty text is
  // entered by deleting the selection instead. Moving focus to next then commits the value.
  void Type(const char* editName, const QString& text, const char* next) {
    QLineEdit* line = Control<dui::CEditUI>(editName)->GetLineEdit();
    line->setFocus();
    line->selectAll();
    if (text.isEmpty()) QTest::keyClick(line, Qt::Key_Delete);
    else QTest::keyClicks(line, text);
    Control<dui::CEditUI>(next)->GetLineEdit()->setFocus();  // loses the focus
    Settle();
  }

  TestMainWnd w;
  RecordingDevice* device = nullptr;  // owned by the page tab
  CLightControlUI* panel = nullptr;
  panels::CDeviceOptionUI* entry = nullptr;
  std::vector<std::string> debug;
};

TEST_F(LightRowsTest, ChoosingAModeLaysThePanelOutAndAppliesTheEffect) {
  ASSERT_NO_FATAL_FAILURE(Connect(1, Record(1), AudioLightSetting{}));
  // Mode 29 switches the colour tabs to page 1 and shows the audio mode row. Mode 2 below returns
  // to page 0 and hides that row.
  Control<dui::CComboUI>(CLightControlUI::kModeCombo)->SelectItem(29, false, true);
  Settle();
  EXPECT_EQ(device->calls, kLightApply);
  EXPECT_EQ(device->written, w.ScreenSize());
  LightSetting want = Record(1);
  want.selectItem = 29;
  EXPECT_EQ(device->Light(), want);
  EXPECT_EQ(Control<dui::CTabLayoutUI>("light_color_tablayout")->GetCurSel(), 1);
  EXPECT_TRUE(Control("light_combo_AudiomodeSelectLayout")->IsOwnVisible());

  device->calls.clear();
  Control<dui::CComboUI>(CLightControlUI::kModeCombo)->SelectItem(2, false, true);
  Settle();
  EXPECT_EQ(device->calls, kLightApply);
  EXPECT_EQ(device->Light().selectItem, 2);
  EXPECT_EQ(Control<dui::CTabLayoutUI>("light_color_tablayout")->GetCurSel(), 0);
  EXPECT_FALSE(Control("light_combo_AudiomodeSelectLayout")->IsOwnVisible());
}

TEST_F(LightRowsTest, APaletteColourReplacesTheColourAndClearsTheMulticolourFlag) {
  ASSERT_NO_FATAL_FAILURE(Connect(1, Record(1), AudioLightSetting{}));
  ASSERT_TRUE(panel->GetMultiColour());
  auto* palette = Control<dui::CColorPaletteUI>(CLightControlUI::kPalette);
  // Clicks at mid-width, 30 pixels down inside the palette. Only the last four calls are compared,
  // so the check holds however many steps come before the final apply.
  QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(palette->width() / 2, 30));
  Settle();
  const dui::ARGB picked = palette->GetSelectColor();
  ASSERT_FALSE(device->calls.empty());
  EXPECT_EQ(std::vector<std::string>(device->calls.end() - 4, device->calls.end()), kLightApply);
  const LightSetting got = device->Light();
  EXPECT_EQ(got.multiColor, 0);
  // RedOf, GreenOf and BlueOf split the picked ARGB value into its channels. The stored colour
  // must match it channel by channel.
  EXPECT_EQ(got.red, panels::RedOf(picked));
  EXPECT_EQ(got.green, panels::GreenOf(picked));
  EXPECT_EQ(got.blue, panels::BlueOf(picked));
  EXPECT_FALSE(panel->GetMultiColour());
  EXPECT_EQ(panel->GetColourText('R'), QString::number(got.red));
  EXPECT_EQ(panel->GetColourText('B'), QString::number(got.blue));
}

TEST_F(LightRowsTest, AColourEditIsHeldToAByteWhenItLosesTheFocus) {
  ASSERT_NO_FATAL_FAILURE(Connect(1, Record(1), AudioLightSetting{}));
  // Typing 300 commits 255 once the focus leaves. The swatch then shows 0xFFFF141E: alpha FF, red
  // FF, green 0x14 = 20 and blue 0x1E = 30, the last two from Record.
  Type(CLightControlUI::kRedEdit, "300", CLightControlUI::kGreenEdit);
  EXPECT_EQ(device->Light().red, 255);
  EXPECT_EQ(device->Light().multiColor, 0);
  EXPECT_EQ(panel->GetColourText('R'), "255");
  EXPECT_FALSE(panel->GetMultiColour());
  EXPECT_EQ(Control(CLightControlUI::kColourButton)->GetBkColor(), 0xFFFF141Eu);

  // An empty edit commits 0 and leaves the other two channels as they were.
  Type(CLightControlUI::kGreenEdit, "", CLightControlUI::kBlueEdit);
  EXPECT_EQ(device->Light().green, 0);
  EXPECT_EQ(panel->GetColourText('G'), "0");
  EXPECT_EQ(device->Light().red, 255);
  EXPECT_EQ(device->Light().blue, 30);
}

TEST_F(LightRowsTest, PresetsSlidersAndDirectionEachReplaceTheirOwnField) {
  ASSERT_NO_FATAL_FAILURE(Connect(1, Record(1), AudioLightSetting{}));
  // The preset sets red 255, green 255 and blue 0 and clears multiColor. The other fields keep
  // their values.
  Click(Control("color_option_2"));  // yellow
  LightSetting want = Record(1);
  want.red = 255, want.green = 255, want.blue = 0, want.multiColor = 0;
  EXPECT_EQ(device->Light(), want);
  EXPECT_EQ(panel->GetColourText('G'), "255");

  // The right direction option clears fx. One Right arrow on the slider then raises speed from 1
  // to 2.
  Click(Control(CLightControlUI::kRightOption));
  want.fx = 0;
  EXPECT_EQ(device->Light(), want);
  EXPECT_TRUE(Control<dui::COptionUI>(CLightControlUI::kRightOption)->IsSelected());

  auto* speed = Control<dui::CSliderUI>(CLightControlUI::kSpeedSlider);
  speed->SetFocus();
  QTest::keyClick(speed, Qt::Key_Right);
  Settle();
  want.speed = 2;
  EXPECT_EQ(device->Light(), want);
  // Three changes, each a full four-step apply, give twelve entries.
  EXPECT_EQ(device->calls.size(), 3 * kLightApply.size());
}

TEST_F(LightRowsTest, AudioRowsReadThePanelAndStoreTheAudioRecord) {
  ASSERT_NO_FATAL_FAILURE(Connect(1, Record(29), AudioLightSetting{0, 10, 20, 30, 40, 50, 60, 1, 1}));
  // Audio mode 3: both audio colour areas are disabled again after the store.
  Control<dui::CComboUI>(CLightControlUI::kAudioModeCombo)->SelectItem(3, false, true);
  Settle();
  EXPECT_EQ(device->calls, kAudioApply);
  // Only the first field, the mode, becomes 3. Both colours and both flags stay as seeded.
  EXPECT_EQ(device->audio, (AudioLightSetting{3, 10, 20, 30, 40, 50, 60, 1, 1}));
  EXPECT_FALSE(Control(CLightControlUI::kAudioColourArea)->IsEnabled());
  EXPECT_FALSE(Control(CLightControlUI::kAudioPaletteArea)->IsEnabled());

  Control<dui::CComboUI>(CLightControlUI::kAudioModeCombo)->SelectItem(1, false, true);
  Settle();
  ASSERT_TRUE(Control(CLightControlUI::kAudioColourArea)->IsEnabled());
  // A foreground channel typed: the multicolour foreground ends.
  Type(CLightControlUI::kAudioRedEdit, "999", CLightControlUI::kAudioGreenEdit);
  // 999 is held to 255 in the fifth field, the first foreground channel. The eighth field, the
  // foreground multicolour flag, drops to 0.
  EXPECT_EQ(device->audio, (AudioLightSetting{1, 10, 20, 30, 255, 50, 60, 0, 1}));
  // The panel's own stored copy must equal what the device received.
  EXPECT_EQ(panel->GetStoredAudioLight(), device->audio);

  // The background option, then its preset: the background takes it.
  Click(Control(CLightControlUI::kAudioBackOption));
  // The background option clears colorTypeFlags, the last field, so the next preset goes to the
  // background fields, the second to fourth.
  EXPECT_EQ(device->audio.colorTypeFlags, 0);
  Click(Control("audiocolor_option_5"));
  EXPECT_EQ(device->audio, (AudioLightSetting{1, 0, 0, 255, 255, 50, 60, 0, 0}));
  Click(Control(CLightControlUI::kAudioBackOffButton));
  // The off button zeroes only the background. The foreground stays at 255, 50, 60.
  EXPECT_EQ(device->audio, (AudioLightSetting{1, 0, 0, 0, 255, 50, 60, 0, 0}));
}

TEST_F(LightRowsTest, TheKeyboardOnlyRowsDoNothingOnAMouse) {
  ASSERT_NO_FATAL_FAILURE(Connect(2, Record(1), AudioLightSetting{}));
  // With device type 2, the keyboard-only combo makes no call, and the record stays as seeded.
  Control<dui::CComboUI>(CLightControlUI::kZzccCombo)->SelectItem(2, false, true);
  Settle();
  EXPECT_TRUE(device->calls.empty());
  EXPECT_EQ(device->Light(), Record(1));
}

}  // namespace

namespace {

// Runs `open` (a click that shows a modal window); once the window of class
// className is up, `act` gets it.
void WhileOpen(const QString& className, const std::function<void(QWidget*)>& act, const std::function<void()>& open) {
  // open() blocks in the modal window's loop, so only this 10 ms timer, firing inside that loop,
  // can reach the window. It acts once and is stopped before Settle so it cannot fire again.
  bool acted = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* window = FindTopLevel(className);
    if (acted || !window) return;
    acted = true;
    Settle();
    act(window);
  });
  poll.start(10);
  open();
  poll.stop();
  Settle();
  EXPECT_TRUE(acted) << className.toStdString() << " never showed";
}

// Works like the fixture's Type but inside a separate window. Moving focus to next commits the
// text.
void TypeIn(QWidget* window, const char* edit, const char* text, const char* next) {
  QLineEdit* line = dynamic_cast<dui::CEditUI*>(FindControlIn(window, QString::fromLatin1(edit)))->GetLineEdit();
  line->setFocus();
  line->selectAll();
  QTest::keyClicks(line, QString::fromLatin1(text));
  dynamic_cast<dui::CEditUI*>(FindControlIn(window, QString::fromLatin1(next)))->GetLineEdit()->setFocus();
  Settle();
}

TEST_F(LightRowsTest, TheSwatchOpensThePickerAndOnlyAChosenColourIsApplied) {
  ASSERT_NO_FATAL_FAILURE(Connect(1, Record(1), AudioLightSetting{}));
  // Closed without choosing: nothing changes.
  WhileOpen(QStringLiteral("ColorSelectWnd"), [&](QWidget* picker) {
    // The picker opens on the panel's colour, whose green channel is 20 in Record.
    EXPECT_EQ(FindControlIn(picker, "color_edit_g")->GetText(), "20");  // the panel's colour
    TypeIn(picker, "color_edit_r", "99", "color_edit_g");
    Click(FindControlIn(picker, "closebtn"));
  }, [&] { Click(Control(CLightControlUI::kColourButton)); });
  // Closing with closebtn discards the typed 99: no calls are made and the record is unchanged.
  EXPECT_TRUE(device->calls.empty());
  EXPECT_EQ(device->Light(), Record(1));

  WhileOpen(QStringLiteral("ColorSelectWnd"), [&](QWidget* picker) {
    TypeIn(picker, "color_edit_r", "1", "color_edit_g");
    Click(FindControlIn(picker, "okbtn"));
  }, [&] { Click(Control(CLightControlUI::kColourButton)); });
  EXPECT_EQ(device->calls, kLightApply);
  LightSetting want = Record(1);
  want.red = 1, want.multiColor = 0;
  EXPECT_EQ(device->Light(), want);
  EXPECT_EQ(panel->GetColourText('R'), "1");
  EXPECT_FALSE(panel->GetMultiColour());
  // Packs alpha FF, red 1, green 0x14 = 20 and blue 0x1E = 30.
  EXPECT_EQ(panel->GetPaletteColour(), 0xFF01141Eu);
  EXPECT_FALSE(w.IsColourPickerOpen());
}

TEST_F(LightRowsTest, TheAudioSwatchPicksTheEditedAudioColourAndTheStylesButtonOpensTheStyles) {
  ASSERT_NO_FATAL_FAILURE(Connect(1, Record(29), AudioLightSetting{1, 10, 20, 30, 40, 50, 60, 1, 1}));
  WhileOpen(QStringLiteral("ColorSelectWnd"), [&](QWidget* picker) {
    // The audio swatch opens on the foreground colour being edited, whose blue channel is 60 in
    // the sixth field. Choosing 7 replaces that value and clears the foreground multicolour flag,
    // through the audio sequence with no settings write.
    EXPECT_EQ(FindControlIn(picker, "color_edit_b")->GetText(), "60");  // the foreground being edited
    TypeIn(picker, "color_edit_b", "7", "color_edit_g");
    Click(FindControlIn(picker, "okbtn"));
  }, [&] { Click(Control("deng_audiocolordp_btn")); });
  EXPECT_EQ(device->calls, kAudioApply);
  EXPECT_EQ(device->audio, (AudioLightSetting{1, 10, 20, 30, 40, 50, 7, 0, 1}));

  device->calls.clear();
  // While the styles window is up, the main window reports it open. Closing it makes no device
  // call.
  WhileOpen(QStringLiteral("MusicWnd"), [&](QWidget* styles) {
    EXPECT_TRUE(w.IsStyleWindowOpen());
    Click(FindControlIn(styles, "closebtn"));
  }, [&] { Click(Control("music_setting_btn")); });
  EXPECT_FALSE(w.IsStyleWindowOpen());
  EXPECT_TRUE(device->calls.empty());
}

}  // namespace
