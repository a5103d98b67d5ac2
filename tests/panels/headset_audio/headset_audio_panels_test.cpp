// The headset's two audio panels on real widgets with the program's own
// layouts: what each operation shows, what a missing child gives, and that
// filling the panels raises none of the notifications the main window routes.

#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>

#include "../../platform/dui/dui_test_util.h"
#include "panels/headset_audio/magic_control_ui.h"
#include "panels/headset_audio/voice6533_control_ui.h"
#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/list.h"

using panels::CMagicControlUI;
using panels::CVoice6533ControlUI;
using namespace dui;
using talvo::test::TestWindow;

namespace {

// Both panels with their content elements, sized and on a dark background so that the Picture
// test's render shows them whole.
const char* kPage = R"(<Window size="980,560"><VerticalLayout inset="10,10,10,10" bkcolor="#FF1B1E23" childpadding="10">
    <Voice6533Control name="Voice6533ControlItem" height="380"><Voice6533SetControlUI/></Voice6533Control>
    <MagicControl name="MagicControlItem" height="150"><MagicSetControlUI/></MagicControl>
    </VerticalLayout></Window>)";

// Panels whose layouts lack every child.
const char* kEmptyPage = R"(<Window size="300,200"><VerticalLayout>
    <Voice6533Control name="Voice6533ControlItem"><HorizontalLayout/></Voice6533Control>
    <MagicControl name="MagicControlItem"><HorizontalLayout/></MagicControl>
    </VerticalLayout></Window>)";

// Owns a window built from a layout. createControl turns the two panel class names into panel
// objects and the two content class names into controls built from the panels' own layout files;
// any other name gives nullptr. Build issues from each content layout and from the window are
// collected in issues.
class Page {
 public:
  explicit Page(const char* layout = kPage) : window(QString::fromLatin1(layout)) {
    // The factory runs during window.Open() in the constructor body, after both members are built,
    // so it can safely append to issues.
    window.createControl = [this](const QString& name) -> CControlUI* {
      if (name == QLatin1String(CVoice6533ControlUI::kClassName)) return new CVoice6533ControlUI();
      if (name == QLatin1String(CMagicControlUI::kClassName)) return new CMagicControlUI();
      // The chained conditional picks the layout file by content class name; no match leaves null.
      const char* layoutFile = name == QLatin1String(CVoice6533ControlUI::kContentClassName) ? CVoice6533ControlUI::kLayout
                               : name == QLatin1String(CMagicControlUI::kContentClassName)   ? CMagicControlUI::kLayout
                                                                                              : nullptr;
      if (!layoutFile) return nullptr;
      CDialogBuilder builder;
      // Each content is built against the window's paint manager, with no parent container given
      // here.
      CControlUI* content = builder.Create(QString::fromLatin1(layoutFile), nullptr, &window.pm());
      for (const auto& issue : builder.GetIssues()) issues.push_back(issue.ToString().toStdString());
      return content;
    };
    window.Open();
    for (const auto& issue : window.GetBuildIssues()) issues.push_back(issue.ToString().toStdString());
  }
  // Destroys the window explicitly before the members are torn down.
  ~Page() { window.DestroyWindow(); }

  CVoice6533ControlUI* Audio() { return window.Find<CVoice6533ControlUI>("Voice6533ControlItem"); }
  CMagicControlUI* Voice() { return window.Find<CMagicControlUI>("MagicControlItem"); }
  COptionUI* Option(const QString& name) { return window.Find<COptionUI>(name); }
  // A missing option counts as not selected, so the check is never made through a null pointer.
  bool Selected(const QString& name) { return Option(name) && Option(name)->IsSelected(); }

  TestWindow window;
  std::vector<std::string> issues;
};

class HeadsetAudioPanels : public talvo::test::SkinResourcesTest {};

TEST_F(HeadsetAudioPanels, LayoutsBuildWithEveryNamedControl) {
  Page page;
  // gtest evaluates the streamed message only on failure, so front() is reached only when issues
  // is not empty.
  EXPECT_TRUE(page.issues.empty()) << page.issues.front();
  ASSERT_NE(page.Audio(), nullptr);
  ASSERT_NE(page.Voice(), nullptr);
  // The presets are numbered 1 to 13 and the band sliders 0 to 9.
  for (int n = 1; n <= 13; ++n) EXPECT_NE(page.Option(QString("6533_eq_option_%1").arg(n)), nullptr) << n;
  for (int i = 0; i <= 9; ++i) EXPECT_NE(page.window.Find<CSliderUI>(QString("6533_eq_hz_slider_%1").arg(i)), nullptr) << i;
  for (const char* name : {"custom_eq_option_layout", "custom_eq_name_edit", "custom_eq_name_combo", "6533_MicIn_option",
                           "6533_MicIn_slider", "6533_MicMoniter_option", "6533_MicMoniter_slider", "hs_EQ_btn_save",
                           "hs_EQ_btn_delete", "magic_enable_option", "magic_option_layout", "magic_option_1",
                           "magic_option_4"}) {
    EXPECT_NE(page.window.Find(QString::fromLatin1(name)), nullptr) << name;
  }
}

TEST_F(HeadsetAudioPanels, PresetOptionsOutsideOneToThirteenLeaveAllCleared) {
  Page page;
  CVoice6533ControlUI* audio = page.Audio();
  // Option 3 is selected first on each pass so that the clearing is seen. Values 0, 14 and -1 all
  // leave every preset cleared.
  for (int n : {0, 14, -1}) {
    audio->SelectEqOption(3);
    ASSERT_TRUE(page.Selected("6533_eq_option_3"));
    audio->SelectEqOption(n);
    for (int k = 1; k <= 13; ++k) EXPECT_FALSE(page.Selected(QString("6533_eq_option_%1").arg(k))) << n << " " << k;
  }
  // 13 is the highest accepted preset, and selecting it clears option 3.
  audio->SelectEqOption(13);
  EXPECT_TRUE(page.Selected("6533_eq_option_13"));
  EXPECT_FALSE(page.Selected("6533_eq_option_3"));
}

TEST_F(HeadsetAudioPanels, VoiceOptionFiveLeavesAllCleared) {
  Page page;
  page.Voice()->SelectVoiceOption(2);
  ASSERT_TRUE(page.Selected("magic_option_2"));
  // The voices are 1 to 4; 5 clears them all.
  page.Voice()->SelectVoiceOption(5);
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(page.Selected(QString("magic_option_%1").arg(k))) << k;
}

TEST_F(HeadsetAudioPanels, SwitchingTheVoiceChangerOffDisablesTheVoicesAndKeepsTheChoice) {
  Page page;
  CMagicControlUI* voice = page.Voice();
  voice->SetVoiceChangerOption(true);
  voice->SelectVoiceOption(3);
  EXPECT_TRUE(voice->IsVoiceChangerOn());
  EXPECT_TRUE(page.window.Find("magic_option_layout")->IsEnabled());
  // Switching off disables magic_option_layout, but option 3 stays selected.
  voice->SetVoiceChangerOption(false);
  EXPECT_FALSE(voice->IsVoiceChangerOn());
  EXPECT_FALSE(page.window.Find("magic_option_layout")->IsEnabled());
  EXPECT_TRUE(page.Selected("magic_option_3"));
}

TEST_F(HeadsetAudioPanels, CurvesAreListedLiterallyAndSelectingNoneEmptiesTheName) {
  Page page;
  CVoice6533ControlUI* audio = page.Audio();
  audio->AddCurveName("Bass");
  // Names are set as literal text even when they look like a language key. The item's user data
  // holds the name, and each item is 30 px high.
  audio->AddCurveName("message_text_5");  // looks like a language key
  ASSERT_EQ(audio->GetCurveCount(), 2);
  EXPECT_EQ(audio->GetCurveNameAt(1), "message_text_5");
  auto* combo = page.window.Find<CComboUI>("custom_eq_name_combo");
  auto* item = dynamic_cast<CListLabelElementUI*>(combo->GetItemAt(1));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->IsResourceText());
  EXPECT_EQ(item->GetUserData(), "message_text_5");
  EXPECT_EQ(item->GetFixedHeight(), 30);

  audio->SelectCurve(1);
  // Typing a name leaves the selection at 1. Selecting -1 clears both the selection and the name.
  audio->SetCurveName("typed");
  EXPECT_EQ(audio->GetCurveSelection(), 1);
  audio->SelectCurve(-1);
  EXPECT_EQ(audio->GetCurveSelection(), -1);
  EXPECT_EQ(audio->GetCurveName(), "");
  // Removing index 0 moves the later names down; an index past the end gives "".
  audio->RemoveCurveAt(0);
  EXPECT_EQ(audio->GetCurveNameAt(0), "message_text_5");
  EXPECT_EQ(audio->GetCurveNameAt(1), "");
  audio->ClearCurveNames();
  EXPECT_EQ(audio->GetCurveCount(), 0);
}

TEST_F(HeadsetAudioPanels, SlidersHoldThePresetRangeAndTheLevels) {
  Page page;
  CVoice6533ControlUI* audio = page.Audio();
  // Bands take values from -13 to 18 here. Index 10 is outside 0 to 9 and gives -1.
  audio->SetBandValue(0, -13);
  audio->SetBandValue(9, 18);
  EXPECT_EQ(audio->GetBandValue(0), -13);
  EXPECT_EQ(audio->GetBandValue(9), 18);
  EXPECT_EQ(audio->GetBandValue(10), -1);
  audio->SetMicSlider(35);
  audio->SetMonitorSlider(100);
  EXPECT_EQ(audio->GetMicSlider(), 35);
  EXPECT_EQ(audio->GetMonitorSlider(), 100);
}

TEST_F(HeadsetAudioPanels, FillingThePanelsRaisesNoUserAction) {
  Page page;
  // Cleared after building, so only notifications from the calls below are counted.
  page.window.recorder.msgs.clear();
  CVoice6533ControlUI* audio = page.Audio();
  CMagicControlUI* voice = page.Voice();
  // The headset's order of showing its state.
  voice->SetVoiceChangerOption(true);
  voice->SelectVoiceOption(2);
  audio->SetMicOption(true);
  audio->SetMicSlider(40);
  audio->SetMonitorOption(false);
  audio->SetMonitorSlider(20);
  audio->SelectEqOption(13);
  audio->ClearCurveNames();
  audio->AddCurveName("Bass");
  audio->AddCurveName("Voice");
  audio->SelectCurve(1);
  audio->SetCustomAreaEnabled(true);
  for (int i = 0; i < 10; ++i) audio->SetBandValue(i, i - 5);
  // Settle lets any notification raised by those calls be processed before counting.
  TestWindow::Settle();
  // The four notification types the main window routes; each must stay at zero.
  for (const char* type : {notify::kSelectChanged, notify::kItemSelect, notify::kValueChanged, notify::kClick}) {
    EXPECT_EQ(page.window.recorder.Count(QString::fromLatin1(type)), 0) << type;
  }
  EXPECT_TRUE(page.Selected("magic_option_2"));
  EXPECT_TRUE(page.Selected("6533_MicIn_option"));
  EXPECT_FALSE(page.Selected("6533_MicMoniter_option"));
  EXPECT_TRUE(page.window.Find("custom_eq_option_layout")->IsEnabled());
  EXPECT_EQ(audio->GetCurveSelection(), 1);
}

TEST_F(HeadsetAudioPanels, MissingChildrenDoNothingAndGettersGiveTheirEmptyValues) {
  // On the empty page every setter has no effect, and the getters give -1, 0, "" or false.
  Page page(kEmptyPage);
  CVoice6533ControlUI* audio = page.Audio();
  CMagicControlUI* voice = page.Voice();
  ASSERT_NE(audio, nullptr);
  ASSERT_NE(voice, nullptr);
  audio->SelectEqOption(3);
  audio->SetBandValue(0, 5);
  audio->AddCurveName("x");
  audio->SelectCurve(0);
  audio->SetCustomAreaEnabled(true);
  voice->SetVoiceChangerOption(true);
  voice->SelectVoiceOption(1);
  EXPECT_EQ(audio->GetBandValue(0), -1);
  EXPECT_EQ(audio->GetMicSlider(), -1);
  EXPECT_EQ(audio->GetMonitorSlider(), -1);
  EXPECT_EQ(audio->GetCurveSelection(), -1);
  EXPECT_EQ(audio->GetCurveCount(), 0);
  EXPECT_EQ(audio->GetCurveName(), "");
  EXPECT_EQ(audio->GetCurveNameAt(0), "");
  EXPECT_FALSE(voice->IsVoiceChangerOn());
}

TEST_F(HeadsetAudioPanels, Picture) {
  Page page;
  page.Audio()->SelectEqOption(2);
  // The ten band values are set here one by one, after the preset is selected.
  const int preset2[10] = {7, 11, 6, -3, -11, -1, 6, 13, 6, 13};
  for (int i = 0; i < 10; ++i) page.Audio()->SetBandValue(i, preset2[i]);
  page.Audio()->SetMicOption(true);
  page.Audio()->SetMicSlider(35);
  page.Voice()->SetVoiceChangerOption(true);
  page.Voice()->SelectVoiceOption(3);
  TestWindow::Settle();
  // The render is done at scale 1.0 and saved only when TALVO_GALLERY_DIR is set and not empty.
  const QImage img = talvo::test::Render(page.window.GetWidget(), 1.0);
  EXPECT_FALSE(img.isNull());
  const char* dir = std::getenv("TALVO_GALLERY_DIR");
  if (dir && *dir) img.save(QString::fromLocal8Bit(dir) + "/headset_audio_panels.png");
}

}  // namespace
