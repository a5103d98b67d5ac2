// The lighting panel on real widgets: its layout, the groups it lays out per
// device type and mode, the colour edits, the chosen colour, the audio-light
// record in both directions, the texts of a layout that lacks the audio
// controls, and a picture of the panel for each device type.

#include "panels/light/light_control_ui.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>

#include "../../platform/dui/dui_test_util.h"
#include "panels/panel_classes.h"
#include "platform/dui/button.h"
#include "platform/dui/color_palette.h"
#include "platform/dui/combo.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/list.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/slider.h"

using config_store::AudioLightSetting;
using config_store::LightSetting;
using panels::CLightControlUI;
using panels::LightGroup;
using namespace dui;
using talvo::test::TestWindow;

using talvo::test::GalleryDir;

namespace {

// A device page as the main window builds it: the panel from the page
// layout, its contents expanded from the panel's own layout by the callback.
const char* kPage = R"(<Window size="760,380"><VerticalLayout inset="12,12,12,12" bkcolor="#FF1B1E23">
    <LightControl name="LightControlItem"><LightSetControlUI/></LightControl>
    </VerticalLayout></Window>)";


// Page builds the window from kPage unless a test passes its own layout. Panel finds the panel by
// CLightControlUI::kItemName and may return null.
class Page : public talvo::test::PanelPage<CLightControlUI> {
 public:
  explicit Page(const char* layout = kPage) : PanelPage(layout) {}
  CLightControlUI* Panel() { return Find(CLightControlUI::kItemName); }
};

// Mode names as a device passes them (31 keyboard modes).
std::vector<std::wstring> ModeNames(int n) {
  // The twelve ids repeat in order, so name i is kIds[i % 12]. With 31 names, mode 29 is
  // "light_mode_color_cycle" and mode 11 is "light_mode_music".
  static const wchar_t* const kIds[] = {L"light_mode_static", L"light_mode_wave", L"light_mode_flow",
                                        L"light_mode_rings", L"light_mode_breathing", L"light_mode_color_cycle",
                                        L"light_mode_blink", L"light_mode_ripple", L"light_mode_rainbow",
                                        L"light_mode_sparkle", L"light_mode_starlight", L"light_mode_music"};
  std::vector<std::wstring> names;
  for (int i = 0; i < n; ++i) names.push_back(kIds[i % std::size(kIds)]);
  return names;
}

class LightPanel : public talvo::test::SkinResourcesTest {
 protected:
  // What a device does when it builds its page.
  static void Bind(CLightControlUI* p, int kind, int modes = 31) {
    ASSERT_NE(p, nullptr);
    p->SetLayoutKind(kind);
    // Every mode is flagged visible. Brightness and speed both get maximum 4, the third and fourth
    // arguments, as the FillModeList test reads them back.
    p->FillModeList(ModeNames(modes), std::vector<bool>(static_cast<size_t>(modes), true), 4, 4);
    // Settle lets the layout for the kind and the mode list take effect before a test reads
    // visibility.
    TestWindow::Settle();
  }

  // Brightness 3, speed 2, fx 1 (the left direction option), and a single colour 10, 200, 30,
  // which is 0xFF0AC81E as ARGB.
  static LightSetting Record(int mode) {
    LightSetting s;
    s.selectItem = static_cast<uint8_t>(mode);
    s.light = 3;
    s.speed = 2;
    s.fx = 1;
    s.multiColor = 0;
    s.red = 10, s.green = 200, s.blue = 30;
    return s;
  }

  static bool Shown(CLightControlUI* p, const char* name) {
    // A missing child counts as hidden and disabled, so these helpers never dereference null.
    CControlUI* c = p->Child(name);
    return c && c->IsOwnVisible();
  }
  static bool Enabled(CLightControlUI* p, const char* name) {
    CControlUI* c = p->Child(name);
    return c && c->IsEnabled();
  }
  // A null error prints as "(none)", so EXPECT_EQ can compare a success with an expected null
  // text.
  static std::string Text(const char* error) { return error ? error : "(none)"; }
  static std::string Text(panels::LightPanelStatus status) { return Text(status.error); }
  // The palette keeps its colour as hue, saturation and value: a colour read
  // back may be one step off in a channel.
  static bool Near(ARGB a, ARGB b) {
    // Alpha is compared too; each of the four channels may differ by at most 1.
    for (int shift : {0, 8, 16, 24}) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
    }
    return true;
  }
  // Page 0 of the colour tab layout is the ordinary colour page, and page 1 the audio one.
  static int ColourPage(CLightControlUI* p) { return p->ChildAs<CTabLayoutUI>("light_color_tablayout")->GetCurSel(); }

  static void Type(CEditUI* edit, const QString& text) {
    QLineEdit* line = edit->GetLineEdit();
    line->setFocus();
    // Selecting all and then typing replaces the old text. An empty text is done with Delete,
    // since typing nothing would leave the old text in place.
    line->selectAll();
    if (text.isEmpty()) QTest::keyClick(line, Qt::Key_Delete);
    else QTest::keyClicks(line, text);
    TestWindow::Settle();
  }
};

}  // namespace

TEST_F(LightPanel, TheLayoutBuildsWithEveryNamedControl) {
  // Two layouts must both give every group and named control: the full page, and a bare
  // LightControl whose contents come from the panel's own layout.
  for (const char* layout : {kPage, R"(<Window size="760,380"><VerticalLayout>
        <LightControl name="LightControlItem"/></VerticalLayout></Window>)"}) {
    Page page(layout);
    EXPECT_TRUE(page.issues.empty()) << ::testing::PrintToString(page.issues);
    CLightControlUI* p = page.Panel();
    ASSERT_NE(p, nullptr);
    // LightGroupControl maps each group number to a control name, and each such control must
    // exist.
    for (int g = 0; g < panels::kLightGroupCount; ++g) {
      EXPECT_NE(p->Child(panels::LightGroupControl(static_cast<LightGroup>(g))), nullptr) << g;
    }
    for (const char* name :
         {CLightControlUI::kModeCombo, CLightControlUI::kCustomCombo, CLightControlUI::kZzccCombo,
          CLightControlUI::kAudioModeCombo, CLightControlUI::kBrightnessSlider, CLightControlUI::kSpeedSlider,
          CLightControlUI::kLeftOption, CLightControlUI::kRightOption, CLightControlUI::kMultiColourCheck,
          CLightControlUI::kRedEdit, CLightControlUI::kGreenEdit, CLightControlUI::kBlueEdit, CLightControlUI::kPalette,
          CLightControlUI::kColourButton, CLightControlUI::kSameModeButton, CLightControlUI::kAudioMultiColourCheck,
          CLightControlUI::kAudioBackOption, CLightControlUI::kAudioForeOption, CLightControlUI::kAudioRedEdit,
          CLightControlUI::kAudioGreenEdit, CLightControlUI::kAudioBlueEdit, CLightControlUI::kAudioPalette,
          CLightControlUI::kAudioColourButton, CLightControlUI::kAudioColourArea, CLightControlUI::kAudioPaletteArea,
          CLightControlUI::kAudioBackOffButton}) {
      EXPECT_NE(p->Child(name), nullptr) << name;
    }
    // Each preset option has a nonzero colour from the layout. kColourOptionCount, one past the
    // end, gives 0.
    for (int n = 0; n < CLightControlUI::kColourOptionCount; ++n) {
      EXPECT_NE(p->GetOptionColour(n), 0u) << n;
      EXPECT_NE(p->GetAudioOptionColour(n), 0u) << n;
    }
    EXPECT_EQ(p->GetOptionColour(CLightControlUI::kColourOptionCount), 0u);
  }
}

TEST_F(LightPanel, RegisteredForLayoutsUnderItsElementName) {
  // The registry entry named "CLightControlUI" must create the panel's class, and its GetClass
  // must be "LightControl", the element name the layouts use.
  auto classes = panels::PanelControlClasses();
  auto it = std::find_if(classes.begin(), classes.end(), [](const auto& c) { return std::string(c.name) == "CLightControlUI"; });
  ASSERT_NE(it, classes.end());
  std::unique_ptr<CControlUI> created(it->create());
  EXPECT_EQ(created->GetClass(), "LightControl");
  EXPECT_NE(dynamic_cast<CLightControlUI*>(created.get()), nullptr);
}

TEST_F(LightPanel, FillModeListAddsOneRowPerNameWithItsVisibilityAndSetsTheSliderRanges) {
  Page page;
  CLightControlUI* p = page.Panel();
  // There are two flags for three names: row 1 is hidden, and row 2, having no flag, is shown. The
  // last two arguments become the brightness and speed maxima.
  p->FillModeList({L"light_mode_static", L"light_mode_wave", L"light_mode_off"}, {true, false}, 4, 3);
  auto* combo = p->ChildAs<CComboUI>(CLightControlUI::kModeCombo);
  ASSERT_EQ(combo->GetCount(), 3);
  EXPECT_EQ(combo->GetItemAt(1)->GetTextId(), "light_mode_wave");
  // Text id and user data are both the mode name.
  EXPECT_EQ(combo->GetItemAt(1)->GetUserData(), "light_mode_wave");
  EXPECT_EQ(combo->GetItemAt(0)->GetFixedHeight(), CLightControlUI::kModeItemHeight);
  EXPECT_TRUE(combo->GetItemAt(0)->IsOwnVisible());
  EXPECT_FALSE(combo->GetItemAt(1)->IsOwnVisible());
  EXPECT_TRUE(combo->GetItemAt(2)->IsOwnVisible());  // no flag: shown
  EXPECT_EQ(p->ChildAs<CSliderUI>(CLightControlUI::kBrightnessSlider)->GetMaxValue(), 4);
  EXPECT_EQ(p->ChildAs<CSliderUI>(CLightControlUI::kSpeedSlider)->GetMaxValue(), 3);
  // Filling again replaces the rows.
  p->FillModeList({L"light_mode_static"}, {true}, 4, 4);
  EXPECT_EQ(combo->GetCount(), 1);
}

TEST_F(LightPanel, ShowLightSettingShowsTheRecordAndLaysOutItsMode) {
  Page page;
  CLightControlUI* p = page.Panel();
  Bind(p, panels::kLightKindKeyboard);
  LightSetting s = Record(17);
  // zzccLedMode 2 is shown in the Zzcc combo and read back by GetZzccMode.
  s.zzccLedMode = 2;
  p->ShowLightSetting(s);
  EXPECT_EQ(p->GetMode(), 17);
  EXPECT_EQ(p->GetBrightness(), 3);
  EXPECT_EQ(p->GetSpeed(), 2);
  EXPECT_TRUE(p->ChildAs<COptionUI>(CLightControlUI::kLeftOption)->IsSelected());
  EXPECT_FALSE(p->ChildAs<COptionUI>(CLightControlUI::kRightOption)->IsSelected());
  EXPECT_FALSE(p->GetMultiColour());
  EXPECT_EQ(p->GetColourText('R'), "10");
  EXPECT_EQ(p->GetColourText('G'), "200");
  EXPECT_EQ(p->GetColourText('B'), "30");
  // The palette may be one step off in a channel, but the colour button's background is set
  // exactly.
  EXPECT_TRUE(Near(p->GetPaletteColour(), 0xFF0AC81Eu)) << std::hex << p->GetPaletteColour();
  EXPECT_EQ(p->Child(CLightControlUI::kColourButton)->GetBkColor(), 0xFF0AC81Eu);
  EXPECT_EQ(p->GetZzccMode(), 2);
  // Mode 17 on a keyboard: the reaction selector instead of the speed.
  EXPECT_TRUE(Shown(p, "light_combo_ZZCCmodeSelectLayout"));
  EXPECT_FALSE(Shown(p, "deng_speed_layout"));
  EXPECT_FALSE(Enabled(p, "light_color_layout"));

  // fx 0 moves the selection to the right option, and multiColor 1 sets the multicolour flag.
  s.fx = 0;
  s.multiColor = 1;
  p->ShowLightSetting(s);
  EXPECT_FALSE(p->ChildAs<COptionUI>(CLightControlUI::kLeftOption)->IsSelected());
  EXPECT_TRUE(p->ChildAs<COptionUI>(CLightControlUI::kRightOption)->IsSelected());
  EXPECT_TRUE(p->GetMultiColour());
}

TEST_F(LightPanel, AudioModesSwitchToTheAudioPageAndBack) {
  struct Case {
    int kind;
    int audioMode;
  };
  // The audio mode is 29 on a keyboard and 11 on a mouse; mode 5 is an ordinary mode on both.
  for (const Case c : {Case{panels::kLightKindKeyboard, 29}, Case{panels::kLightKindMouse, 11}}) {
    Page page;
    CLightControlUI* p = page.Panel();
    Bind(p, c.kind);
    p->ShowLightSetting(Record(1));
    EXPECT_EQ(ColourPage(p), 0) << c.kind;
    EXPECT_FALSE(Shown(p, "light_combo_AudiomodeSelectLayout")) << c.kind;
    // Selecting the audio mode switches the colour tab to page 1 and shows the audio mode row in
    // place of the speed row.
    p->SelectMode(c.audioMode);
    TestWindow::Settle();
    EXPECT_EQ(ColourPage(p), 1) << c.kind;
    EXPECT_TRUE(Shown(p, "light_combo_AudiomodeSelectLayout")) << c.kind;
    EXPECT_TRUE(p->Child(CLightControlUI::kAudioModeCombo)->IsVisible()) << c.kind;
    EXPECT_FALSE(Shown(p, "deng_speed_layout")) << c.kind;
    // Leaving the audio mode brings back page 0 and the speed row.
    p->SelectMode(5);
    TestWindow::Settle();
    EXPECT_EQ(ColourPage(p), 0) << c.kind;
    EXPECT_FALSE(Shown(p, "light_combo_AudiomodeSelectLayout")) << c.kind;
    EXPECT_TRUE(Shown(p, "deng_speed_layout")) << c.kind;
  }
}

TEST_F(LightPanel, SameModeShowsOnlyWhereTheModeAllowsItAndWhileItIsAvailable) {
  Page page;
  CLightControlUI* p = page.Panel();
  Bind(p, panels::kLightKindKeyboard);
  p->ShowLightSetting(Record(4));
  // Mode 4 allows the button, but it stays hidden until SetSameModeAvailable(true).
  EXPECT_FALSE(Shown(p, CLightControlUI::kSameModeButton));
  p->SetSameModeAvailable(true);
  EXPECT_TRUE(Shown(p, CLightControlUI::kSameModeButton));
  p->SelectMode(1);  // not a same-mode effect
  EXPECT_FALSE(Shown(p, CLightControlUI::kSameModeButton));
  p->SelectMode(28);
  EXPECT_TRUE(Shown(p, CLightControlUI::kSameModeButton));
  p->SetSameModeAvailable(false);
  EXPECT_FALSE(Shown(p, CLightControlUI::kSameModeButton));

  // The mouse has no same-mode row at all; the pad has several.
  p->SetLayoutKind(panels::kLightKindMouse);
  p->SetSameModeAvailable(true);
  for (int mode = 0; mode < 12; ++mode) {
    p->SelectMode(mode);
    EXPECT_FALSE(Shown(p, CLightControlUI::kSameModeButton)) << mode;
  }
  p->SetLayoutKind(panels::kLightKindMousePad);
  p->SelectMode(1);
  EXPECT_TRUE(Shown(p, CLightControlUI::kSameModeButton));
  p->SelectMode(0);
  EXPECT_FALSE(Shown(p, CLightControlUI::kSameModeButton));
}

TEST_F(LightPanel, DirectionTextsFollowTheMode) {
  Page page;
  CLightControlUI* p = page.Panel();
  Bind(p, panels::kLightKindKeyboard);
  // Joins both direction option text ids with "/", left first.
  auto texts = [p] {
    return p->Child(CLightControlUI::kLeftOption)->GetTextId() + "/" + p->Child(CLightControlUI::kRightOption)->GetTextId();
  };
  // Modes 3, 18 and 1 on a keyboard give three different pairs; mode 5 on a mouse gives the
  // vertical pair.
  p->SelectMode(3);
  EXPECT_EQ(texts(), "light_set_clockwise_text/light_set_anticlockwise_text");
  p->SelectMode(18);
  EXPECT_EQ(texts(), "light_set_outside_to_inside_text/light_set_inside_to_outside_text");
  p->SelectMode(1);
  EXPECT_EQ(texts(), "light_set_right_to_left_text/light_set_left_to_right_text");
  p->SetLayoutKind(panels::kLightKindMouse);
  p->SelectMode(5);
  EXPECT_EQ(texts(), "light_set_down_to_up_text/light_set_up_to_down_text");
}

TEST_F(LightPanel, ColourChannelsAreHeldToAByte) {
  struct Case {
    const char* text;
    int value;
  };
  // ColourChannelFromText allows leading spaces and a plus sign and stops at the first non-digit.
  // It gives 0 for no digits, for non-ASCII digits and for negatives, and clamps anything above
  // 255, even past the int range.
  for (const Case c : {Case{"300", 255}, Case{"", 0}, Case{"255", 255}, Case{"0", 0}, Case{"17", 17},
                       Case{"  42", 42}, Case{"+9", 9}, Case{"-7", 0}, Case{"abc", 0}, Case{"12abc", 12},
                       Case{"99999999999999999999", 255}, Case{"２５", 0}}) {
    EXPECT_EQ(panels::ColourChannelFromText(QString::fromUtf8(c.text)), c.value) << c.text;
  }
}

TEST_F(LightPanel, AnEditThatLosesTheFocusIsClampedAndShownSo) {
  Page page;
  CLightControlUI* p = page.Panel();
  Bind(p, panels::kLightKindKeyboard);
  p->ShowLightSetting(Record(1));
  auto* red = p->ChildAs<CEditUI>(CLightControlUI::kRedEdit);
  // taken records what the kill-focus handler below got from TakeColourEdit. That call reads the
  // edit, clamps it, writes the clamped text back and returns the value.
  int taken = -1;
  // The user types; the main window takes the channel when the edit loses the focus.
  page.window.AddNotifyHandler(QString::fromLatin1(notify::kKillFocus), QString::fromLatin1(CLightControlUI::kRedEdit),
                               [&](TNotifyUI&) { taken = p->TakeColourEdit('R'); });
  Type(red, "300");
  // Moving the focus to another edit raises the kill-focus notification for the red edit.
  p->ChildAs<CEditUI>(CLightControlUI::kGreenEdit)->GetLineEdit()->setFocus();
  TestWindow::Settle();
  // 300 is clamped to 255 in both the returned value and the edit's text.
  EXPECT_EQ(taken, 255);
  EXPECT_EQ(red->GetText(), "255");
  Type(red, "");
  p->ChildAs<CEditUI>(CLightControlUI::kBlueEdit)->GetLineEdit()->setFocus();
  TestWindow::Settle();
  // An emptied edit reads as 0 and is refilled with "0".
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(red->GetText(), "0");
  // Text put there past the digit filter (pasted, or set by code).
  red->SetText("x1");
  // "x1" has no leading digit, so it reads as 0 even though a digit follows.
  EXPECT_EQ(p->TakeColourEdit('R'), 0);
  EXPECT_EQ(red->GetText(), "0");
}

TEST_F(LightPanel, AChosenColourClearsTheMulticolourFlag) {
  Page page;
  CLightControlUI* p = page.Panel();
  Bind(p, panels::kLightKindKeyboard);
  LightSetting s = Record(1);
  s.multiColor = 1;
  p->ShowLightSetting(s);
  ASSERT_TRUE(p->GetMultiColour());
  // A preset: its colour comes from the layout.
  const ARGB preset = p->GetOptionColour(5);
  // Preset 5 holds blue, 0xFF0000FF: red 0, green 0, blue 255 as the texts below show.
  EXPECT_EQ(preset, 0xFF0000FFu);
  // Showing a chosen colour clears multicolour and sets the edits, the palette and the colour
  // button together.
  p->ShowChosenColour(preset);
  EXPECT_FALSE(p->GetMultiColour());
  EXPECT_EQ(p->GetColourText('R'), "0");
  EXPECT_EQ(p->GetColourText('G'), "0");
  EXPECT_EQ(p->GetColourText('B'), "255");
  EXPECT_TRUE(Near(p->GetPaletteColour(), 0xFF0000FFu));
  EXPECT_EQ(p->Child(CLightControlUI::kColourButton)->GetBkColor(), 0xFF0000FFu);

  // The palette: a press picks a colour and raises "colorchanged".
  p->SetMultiColour(true);
  // Multicolour was just set again, so the palette's path must clear it as well.
  auto* palette = p->ChildAs<CColorPaletteUI>(CLightControlUI::kPalette);
  // Clearing the recorder lets the count below see only this click's notifications.
  page.window.recorder.Clear();
  page.window.AddNotifyHandler(QString::fromLatin1(notify::kColorChanged), QString::fromLatin1(CLightControlUI::kPalette),
                               [p](TNotifyUI&) { p->ShowChosenColour(p->GetPaletteColour()); });
  // The click lands a third of the way across and 20 pixels down, inside the palette.
  QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(palette->width() / 3, 20));
  TestWindow::Settle();
  ASSERT_GE(page.window.recorder.Count(notify::kColorChanged, CLightControlUI::kPalette), 1);
  EXPECT_FALSE(p->GetMultiColour());
  // The expected texts come from the palette's selected colour, whatever point the click hit.
  const ARGB picked = palette->GetSelectColor();
  EXPECT_EQ(p->GetColourText('R'), QString::number(panels::RedOf(picked)));
  EXPECT_EQ(p->GetColourText('G'), QString::number(panels::GreenOf(picked)));
  EXPECT_EQ(p->GetColourText('B'), QString::number(panels::BlueOf(picked)));
  EXPECT_TRUE(Near(p->GetPaletteColour(), picked));
}

TEST_F(LightPanel, SetAudioLightInfoShowsTheEditedColour) {
  Page page;
  CLightControlUI* p = page.Panel();
  Bind(p, panels::kLightKindKeyboard);
  p->SelectMode(29);
  // The asserts read the fields as: audio mode 1, background 10, 20, 30, foreground 200, 100, 50,
  // multicolour 1, and flag 1 for editing the foreground.
  AudioLightSetting a{1, 10, 20, 30, 200, 100, 50, 1, 1};
  ASSERT_TRUE(p->SetAudioLightInfo(a).ok());
  // The record is stored exactly as given.
  EXPECT_EQ(p->GetStoredAudioLight(), a);
  EXPECT_EQ(p->ChildAs<CComboUI>(CLightControlUI::kAudioModeCombo)->GetCurSel(), 1);
  EXPECT_FALSE(p->ChildAs<COptionUI>(CLightControlUI::kAudioBackOption)->IsSelected());
  EXPECT_TRUE(p->ChildAs<COptionUI>(CLightControlUI::kAudioForeOption)->IsSelected());
  EXPECT_TRUE(Enabled(p, CLightControlUI::kAudioMultiColourCheck));
  EXPECT_TRUE(p->ChildAs<COptionUI>(CLightControlUI::kAudioMultiColourCheck)->IsSelected());
  QString text;
  for (int ch = 0; ch < 3; ++ch) {
    ASSERT_TRUE(p->GetLightAudioColor(ch, text).ok());
    EXPECT_EQ(text, QString::number(ch == 0 ? 200 : ch == 1 ? 100 : 50));
  }
  // Channel 3 is past blue; the call still succeeds but gives an empty text.
  ASSERT_TRUE(p->GetLightAudioColor(3, text).ok());
  EXPECT_TRUE(text.isEmpty());
  // 200, 100, 50 is 0xFFC86432. The button holds it exactly, and the palette holds it to within
  // one step.
  EXPECT_TRUE(Near(p->GetAudioPaletteColour(), 0xFFC86432u)) << std::hex << p->GetAudioPaletteColour();
  EXPECT_EQ(p->Child(CLightControlUI::kAudioColourButton)->GetBkColor(), 0xFFC86432u);

  // Flag 0 switches editing to the background. Its option is selected, the multicolour check is
  // disabled, and the edits and palette show 10, 20, 30 (0xFF0A141E).
  a.colorTypeFlags = 0;
  ASSERT_TRUE(p->SetAudioLightInfo(a).ok());
  EXPECT_TRUE(p->ChildAs<COptionUI>(CLightControlUI::kAudioBackOption)->IsSelected());
  EXPECT_FALSE(p->ChildAs<COptionUI>(CLightControlUI::kAudioForeOption)->IsSelected());
  EXPECT_FALSE(Enabled(p, CLightControlUI::kAudioMultiColourCheck));
  ASSERT_TRUE(p->GetLightAudioColor(0, text).ok());
  EXPECT_EQ(text, "10");
  EXPECT_TRUE(Near(p->GetAudioPaletteColour(), 0xFF0A141Eu)) << std::hex << p->GetAudioPaletteColour();
}

TEST_F(LightPanel, AudioModeThreeDisablesBothAudioColourAreas) {
  Page page;
  CLightControlUI* p = page.Panel();
  Bind(p, panels::kLightKindKeyboard);
  p->SelectMode(29);
  // Going through 3 and then back to other modes checks that the areas are enabled again, not only
  // disabled.
  for (int mode : {0, 1, 2, 3, 4, 3, 1}) {
    ASSERT_TRUE(p->SetAudioLightInfo(AudioLightSetting{static_cast<uint8_t>(mode), 0, 0, 0, 0, 0, 0, 0, 1}).ok());
    EXPECT_EQ(Enabled(p, CLightControlUI::kAudioColourArea), mode != 3) << mode;
    EXPECT_EQ(Enabled(p, CLightControlUI::kAudioPaletteArea), mode != 3) << mode;
  }
}

TEST_F(LightPanel, GetAudioLightInfoReadsTheControlsAndSwitchesTheEditedColour) {
  Page page;
  CLightControlUI* p = page.Panel();
  Bind(p, panels::kLightKindKeyboard);
  p->SelectMode(29);
  // The starting record is mode 0, background 10, 20, 30, foreground 200, 100, 50, no multicolour,
  // editing the background.
  ASSERT_TRUE(p->SetAudioLightInfo(AudioLightSetting{0, 10, 20, 30, 200, 100, 50, 0, 0}).ok());
  auto* back = p->ChildAs<COptionUI>(CLightControlUI::kAudioBackOption);
  auto* fore = p->ChildAs<COptionUI>(CLightControlUI::kAudioForeOption);

  // The user chooses the foreground and the second audio mode.
  fore->Activate();
  // The foreground option and audio mode 2 show in a read without take-colour as mode 2 and flag
  // 1, with the colours unchanged.
  p->ChildAs<CComboUI>(CLightControlUI::kAudioModeCombo)->SelectItem(2);
  AudioLightSetting got;
  ASSERT_TRUE(p->GetAudioLightInfo(false, got).ok());
  EXPECT_EQ(got, (AudioLightSetting{2, 10, 20, 30, 200, 100, 50, 0, 1}));

  // With take-colour the swatch's colour goes to the colour being edited.
  p->ChildAs<COptionUI>(CLightControlUI::kAudioMultiColourCheck)->Selected(true);
  p->Child(CLightControlUI::kAudioColourButton)->SetBkColor(0xFF112233u);
  // The button's 0x112233 goes into the foreground fields, the colour being edited, and the
  // checked multicolour box gives 1.
  ASSERT_TRUE(p->GetAudioLightInfo(true, got).ok());
  EXPECT_EQ(got, (AudioLightSetting{2, 10, 20, 30, 0x11, 0x22, 0x33, 1, 1}));

  // After the switch to the background, 0x445566 lands in the background fields and the foreground
  // keeps 0x11, 0x22, 0x33. The read also updates the stored record.
  back->Activate();
  p->Child(CLightControlUI::kAudioColourButton)->SetBkColor(0xFF445566u);
  ASSERT_TRUE(p->GetAudioLightInfo(true, got).ok());
  EXPECT_EQ(got, (AudioLightSetting{2, 0x44, 0x55, 0x66, 0x11, 0x22, 0x33, 1, 0}));
  EXPECT_EQ(p->GetStoredAudioLight(), got);

  // Both options reporting selected: the click switches away from the colour
  // that was being edited.
  back->SetGroup(QString());
  // With both group names cleared, both options are set selected at once.
  fore->SetGroup(QString());
  back->Selected(true);
  fore->Selected(true);
  ASSERT_TRUE(p->GetAudioLightInfo(false, got).ok());
  EXPECT_EQ(got.colorTypeFlags, 1);  // was background
  ASSERT_TRUE(p->GetAudioLightInfo(false, got).ok());
  EXPECT_EQ(got.colorTypeFlags, 0);  // was foreground
}

TEST_F(LightPanel, ALayoutWithoutTheAudioControlsSaysWhichOperationFailed) {
  // Contents given by the page itself, each lacking something.
  struct Case {
    // children is the panel's contents. setText, getText and colourText are the errors
    // SetAudioLightInfo, GetAudioLightInfo and GetLightAudioColor must return, null for success.
    const char* children;
    const char* setText;
    const char* getText;
    const char* colourText;
  };
  // The first case lacks the audio mode combo, the second the colour button and the blue edit, and
  // the third the foreground option.
  const Case cases[] = {
      {R"(<Button name="deng_audiocolordp_btn"/><CheckBox name="deng_7audiocolor_check"/>
          <Option name="audio_BkColor_check"/><Option name="audio_FgColor_check"/>
          <Edit name="deng_audioedit_R"/><Edit name="deng_audioedit_G"/><Edit name="deng_audioedit_B"/>)",
       panels::kSetAudioLightInfoNullText, panels::kGetAudioLightInfoNullText, nullptr},
      {R"(<Combo name="light_combo_audiomodeSelect"/><CheckBox name="deng_7audiocolor_check"/>
          <Option name="audio_BkColor_check"/><Option name="audio_FgColor_check"/>
          <Edit name="deng_audioedit_R"/><Edit name="deng_audioedit_G"/>)",
       panels::kGetAudioLightInfoNullText, panels::kGetAudioLightInfoNullText, panels::kGetLightAudioColorNullText},
      {R"(<Combo name="light_combo_audiomodeSelect"/><Button name="deng_audiocolordp_btn"/>
          <CheckBox name="deng_7audiocolor_check"/><Option name="audio_BkColor_check"/>
          <Edit name="deng_audioedit_R"/><Edit name="deng_audioedit_G"/><Edit name="deng_audioedit_B"/>)",
       nullptr, panels::kGetAudioLightInfoNullText, nullptr},
  };
  for (const Case& c : cases) {
    // A small window whose LightControl element holds just the case's children.
    const std::string layout = std::string(R"(<Window size="400,200"><VerticalLayout><LightControl name="LightControlItem">)") +
                               R"(<HorizontalLayout>)" + c.children + "</HorizontalLayout></LightControl></VerticalLayout></Window>";
    Page page(layout.c_str());
    CLightControlUI* p = page.Panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Text(p->SetAudioLightInfo(AudioLightSetting{1, 1, 2, 3, 4, 5, 6, 0, 1})), Text(c.setText));
    AudioLightSetting got;
    EXPECT_EQ(Text(p->GetAudioLightInfo(true, got)), Text(c.getText));
    // A failed read leaves the record as it was.
    EXPECT_EQ(got, p->GetStoredAudioLight());
    // text starts non-empty, so a failed read shows that it is emptied rather than left stale.
    QString text = "stale";
    EXPECT_EQ(Text(p->GetLightAudioColor(0, text)), Text(c.colourText));
    if (c.colourText) {
      EXPECT_TRUE(text.isEmpty());
    }
  }
  // The three messages are compared exactly, character for character.
  EXPECT_STREQ(panels::kSetAudioLightInfoNullText, " SetAudioLightInfo control is NULL");
  EXPECT_STREQ(panels::kGetAudioLightInfoNullText, "GetAudioLightInfo control is NULL");
  EXPECT_STREQ(panels::kGetLightAudioColorNullText, "GetLightAudioColor control is NULL");
}

TEST_F(LightPanel, WithoutItsControlsThePanelDoesNothingAndReadsDefaults) {
  // The panel's contents are one plain Control, so none of the named controls exists.
  Page page(R"(<Window size="400,200"><VerticalLayout><LightControl name="LightControlItem"><Control/></LightControl></VerticalLayout></Window>)");
  CLightControlUI* p = page.Panel();
  ASSERT_NE(p, nullptr);
  p->SetLayoutKind(1);
  p->FillModeList(ModeNames(3), {true, true, true}, 4, 4);
  p->ShowLightSetting(Record(29));
  // Each setter must run without its controls. The getters then give -1 for combos, 0 for sliders
  // and option colours, an empty text, and opaque black for both palettes.
  p->SetSameModeAvailable(true);
  EXPECT_EQ(p->GetMode(), -1);
  EXPECT_EQ(p->GetCustomMode(), -1);
  EXPECT_EQ(p->GetZzccMode(), -1);
  EXPECT_EQ(p->GetBrightness(), 0);
  EXPECT_EQ(p->GetSpeed(), 0);
  EXPECT_TRUE(p->GetColourText('R').isEmpty());
  EXPECT_EQ(p->GetPaletteColour(), 0xFF000000u);
  EXPECT_EQ(p->GetAudioPaletteColour(), 0xFF000000u);
  EXPECT_EQ(p->GetOptionColour(0), 0u);
  EXPECT_EQ(p->GetAudioOptionColour(0), 0u);
  EXPECT_FALSE(p->GetMultiColour());
  EXPECT_EQ(p->TakeColourEdit('R'), 0);
  EXPECT_EQ(p->TakeAudioColourEdit(0), 0);
}

TEST_F(LightPanel, EveryTextIdHasATextInBothLanguages) {
  Page page;
  QStringList ids;
  // Walks the panel's controls recursively, collecting each language-table text id and each
  // tooltip.
  std::function<void(CControlUI*)> walk = [&](CControlUI* c) {
    if (c->IsResourceText() && !c->GetTextId().isEmpty()) ids << c->GetTextId();
    if (!c->GetToolTip().isEmpty()) ids << c->GetToolTip();
    for (CControlUI* child : c->GetChildControls()) walk(child);
  };
  walk(page.Panel());
  // The direction texts change with the mode rather than sitting in the walked layout, so they are
  // added by hand.
  for (const char* id : {"light_set_clockwise_text", "light_set_anticlockwise_text", "light_set_down_to_up_text",
                         "light_set_up_to_down_text", "light_set_outside_to_inside_text",
                         "light_set_inside_to_outside_text"}) {
    ids << QString::fromLatin1(id);
  }
  // More than 20 ids guards against an empty walk, which would let the loop pass with nothing
  // checked.
  ASSERT_GT(ids.size(), 20);
  for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(QString::fromLatin1(language)));
    for (const QString& id : ids) {
      EXPECT_NE(CResourceManager::GetInstance()->GetText(id), id) << language << ": " << id.toStdString();
    }
  }
  // Resetting the language keeps the next test from starting with the Chinese table loaded.
  CResourceManager::GetInstance()->ResetLanguage();
}

TEST_F(LightPanel, PictureOfEachLayoutKind) {
  // English is loaded so the pictures show English texts.
  ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml")));
  struct Shot {
    int kind;
    int mode;
    const char* file;
  };
  // Layout kinds 1, 2, 3 and 7 each get a mode; mode 11 on the mouse is the audio mode, so that
  // picture shows the audio page.
  for (const Shot s : {Shot{1, 3, "light-panel-keyboard.png"}, Shot{2, 11, "light-panel-mouse-audio.png"},
                       Shot{3, 1, "light-panel-pad.png"}, Shot{7, 3, "light-panel-headset.png"}}) {
    Page page;
    CLightControlUI* p = page.Panel();
    Bind(p, s.kind);
    // Same mode is made available, so the button shows wherever the mode allows it.
    p->SetSameModeAvailable(true);
    LightSetting r = Record(s.mode);
    r.red = 230, r.green = 90, r.blue = 40;
    p->ShowLightSetting(r);
    // The audio record is set for every kind, whether or not its page is showing.
    ASSERT_TRUE(p->SetAudioLightInfo(AudioLightSetting{1, 0, 0, 40, 70, 200, 255, 0, 1}).ok());
    TestWindow::Settle();
    const QImage shot = talvo::test::Render(page.window.GetWidget(), 1);
    // Each picture goes to the gallery directory, and a failed save fails the test.
    ASSERT_TRUE(shot.save(GalleryDir() + "/" + s.file));
  }
  CResourceManager::GetInstance()->ResetLanguage();
}
