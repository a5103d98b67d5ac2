// The headset's audio panels on real widgets, driven by its audio half on
// the audio library's in-memory card: what the user's actions do and what
// the panels show afterwards.

#include "devices/headset/headset_audio_ui.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <fstream>

#include "../../platform/dui/dui_test_util.h"
#include "platform/audio/fake_audio_backend.h"
#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/slider.h"

namespace headset {
namespace {

using audio::FakeAudioBackend;
using audio::MixerSide;
using panels::CMagicControlUI;
using panels::CVoice6533ControlUI;
using talvo::test::TestWindow;

// This is the same single fake card path as in the audio tests.
constexpr const char* kCard = "/devices/pci0000:00/usb1/1-4";

// The page holds the two panels under the names Audio() and Voice() look up. Each inner tag is a
// content class that createControl builds from that panel's layout file.
const char* kPage = R"(<Window size="980,560"><VerticalLayout inset="10,10,10,10" bkcolor="#FF1B1E23" childpadding="10">
    <Voice6533Control name="Voice6533ControlItem" height="380"><Voice6533SetControlUI/></Voice6533Control>
    <MagicControl name="MagicControlItem" height="150"><MagicSetControlUI/></MagicControl>
    </VerticalLayout></Window>)";

// Setup matches the audio tests up to attach. The UI's message callback then records each message
// key so tests can compare them.
class HeadsetAudioUiTest : public talvo::test::SkinResourcesTest {
 protected:
  void SetUp() override {
    SkinResourcesTest::SetUp();
    std::ofstream(profilePath_) << R"({"profilename": "h", "Device": [{}]})";
    profile_.SetProfilePath(profilePath_);
    profile_.LoadProfile(profilePath_);
    auto backend = std::make_unique<FakeAudioBackend>();
    fake_ = backend.get();
    fake_->PlugCard(kCard, kCard, 1);
    lib_ = std::make_unique<audio::CConfLib>(audio::ConfLibOptions{std::move(backend), dir_ / "audio.json", 100});
    audio_ = std::make_unique<HeadsetAudio>(*lib_, profile_);
    audio_->StartUp();
    audio_->LoadFromProfile();
    audio_->ReadLibraryState();
    ui_ = std::make_unique<HeadsetAudioUi>(*audio_, [this](const char* key) { messages_.push_back(key); });

    window_ = std::make_unique<TestWindow>(QString::fromLatin1(kPage));
    // A panel class name builds the panel itself, and a content class name builds that panel's
    // layout through a dialog builder using the window's paint manager. Any other name returns
    // nullptr.
    window_->createControl = [this](const QString& name) -> dui::CControlUI* {
      if (name == QLatin1String(CVoice6533ControlUI::kClassName)) return new CVoice6533ControlUI();
      if (name == QLatin1String(CMagicControlUI::kClassName)) return new CMagicControlUI();
      const char* file = name == QLatin1String(CVoice6533ControlUI::kContentClassName) ? CVoice6533ControlUI::kLayout
                         : name == QLatin1String(CMagicControlUI::kContentClassName)   ? CMagicControlUI::kLayout
                                                                                        : nullptr;
      if (!file) return nullptr;
      dui::CDialogBuilder builder;
      return builder.Create(QString::fromLatin1(file), nullptr, &window_->pm());
    };
    // The window opens before Bind, because Bind is handed panels that Audio() and Voice() find in
    // the opened window's tree. Show then displays the attached state.
    window_->Open();
    ui_->Bind(Audio(), Voice());
    ui_->Show();
  }
  // The window is destroyed before the skin resources it may use are torn down.
  void TearDown() override {
    window_->DestroyWindow();
    window_.reset();
    SkinResourcesTest::TearDown();
  }
  CVoice6533ControlUI* Audio() { return window_->Find<CVoice6533ControlUI>("Voice6533ControlItem"); }
  CMagicControlUI* Voice() { return window_->Find<CMagicControlUI>("MagicControlItem"); }
  // A missing option counts as not selected, so a misspelt name fails every EXPECT_TRUE check on
  // it.
  bool Selected(const QString& name) {
    auto* o = window_->Find<dui::COptionUI>(name);
    return o && o->IsSelected();
  }
  // These are the ten band values the audio panel displays, in band order 0-9.
  std::vector<int> ShownBands() {
    std::vector<int> out;
    for (int i = 0; i < 10; ++i) out.push_back(Audio()->GetBandValue(i));
    return out;
  }
  // The render device's property is read the same way as in the audio tests, but into a
  // kValueBufferBytes buffer. It returns "ERR" on any failure.
  std::wstring Lib(const wchar_t* name) {
    audio::DeviceRecord r;
    lib_->GetDeviceById(audio::kRenderFlow, 0, &r);
    std::vector<wchar_t> buffer(audio::kValueBufferBytes / sizeof(wchar_t));
    void* value = buffer.data();
    if (lib_->PropertyControl(r, name, &value, nullptr, audio::kGet) != audio::kConfOk) return L"ERR";
    return buffer.data();
  }
  // The window is always settled. A picture is written only when TALVO_GALLERY_DIR is set and not
  // empty.
  void SavePicture(const char* file) {
    const char* dir = std::getenv("TALVO_GALLERY_DIR");
    TestWindow::Settle();
    if (dir && *dir) talvo::test::Render(window_->GetWidget(), 1.0).save(QString::fromLocal8Bit(dir) + "/" + file);
  }

  // unique_ptr members are destroyed in reverse order: window_, then ui_, audio_ and lib_.
  std::filesystem::path dir_ = talvo::test::MakeTempDir("hsui");
  std::filesystem::path profilePath_ = dir_ / "h.Json";
  config_store::CHs6533Profiledata profile_;
  FakeAudioBackend* fake_ = nullptr;
  std::unique_ptr<audio::CConfLib> lib_;
  std::unique_ptr<HeadsetAudio> audio_;
  std::unique_ptr<HeadsetAudioUi> ui_;
  std::unique_ptr<TestWindow> window_;
  std::vector<std::string> messages_;
};

TEST_F(HeadsetAudioUiTest, PresetTwoThenSavingBassKeepsPresetTwoOnTheCard) {
  // Preset 2 shows its bands and disables the custom layout. Saving "Bass" adds curve 0, selects
  // it and clears the name box without a message, and the card keeps preset 2's values (slider 5
  // at -11, slider 10 at 13). Saving "bass" then gives message_text_5 and still one curve.
  ui_->OnEqOption(2);
  EXPECT_EQ(ShownBands(), (std::vector<int>{7, 11, 6, -3, -11, -1, 6, 13, 6, 13}));
  EXPECT_TRUE(Selected("6533_eq_option_2"));
  EXPECT_FALSE(window_->Find("custom_eq_option_layout")->IsEnabled());
  SavePicture("headset_page6_preset2.png");

  Audio()->SetCurveName("Bass");
  ui_->OnSaveCurve();
  EXPECT_EQ(Audio()->GetCurveCount(), 1);
  EXPECT_EQ(Audio()->GetCurveNameAt(0), "Bass");
  EXPECT_EQ(Audio()->GetCurveSelection(), 0);
  EXPECT_EQ(Audio()->GetCurveName(), "");
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Lib(L"EQ_Slider5"), L"-11");
  EXPECT_EQ(Lib(L"EQ_Slider10"), L"13");
  EXPECT_EQ(Lib(L"Enable_EQ_GFX"), L"1");
  SavePicture("headset_page6_bass_saved.png");

  Audio()->SetCurveName("bass");
  ui_->OnSaveCurve();
  EXPECT_EQ(messages_, std::vector<std::string>{"message_text_5"});
  EXPECT_EQ(Audio()->GetCurveCount(), 1);
}

TEST_F(HeadsetAudioUiTest, MovingABandUnderAPresetShowsTheCustomTypeWithNoCurve) {
  ui_->OnEqOption(4);
  Audio()->SetCurveName("x");
  // Slider index 3 is EQ_Slider4. Moving it under preset 4 selects custom option 13, clears the
  // curve selection to -1 and enables the custom layout.
  window_->Find<dui::CSliderUI>("6533_eq_hz_slider_3")->SetValue(5);
  ui_->OnBandSlider(3);
  EXPECT_TRUE(Selected("6533_eq_option_13"));
  EXPECT_FALSE(Selected("6533_eq_option_4"));
  EXPECT_EQ(Audio()->GetCurveSelection(), -1);
  EXPECT_TRUE(window_->Find("custom_eq_option_layout")->IsEnabled());
  EXPECT_EQ(Lib(L"EQ_Slider4"), L"5");
}

TEST_F(HeadsetAudioUiTest, AFailedMuteShowsTheOptionAsItWas) {
  ASSERT_TRUE(Selected("6533_MicIn_option"));
  // The click deselects the option first. With the switch write failing, OnMicOption selects it
  // again and the card stays on. The next call mutes and clears it.
  window_->Find<dui::COptionUI>("6533_MicIn_option")->Selected(false, false);  // the user's click
  fake_->FailNext(FakeAudioBackend::Op::SetSwitch, 1);
  ui_->OnMicOption();
  EXPECT_TRUE(Selected("6533_MicIn_option"));
  EXPECT_TRUE(fake_->Side(kCard, MixerSide::Capture)->on);
  ui_->OnMicOption();
  EXPECT_FALSE(Selected("6533_MicIn_option"));
  EXPECT_FALSE(fake_->Side(kCard, MixerSide::Capture)->on);
}

TEST_F(HeadsetAudioUiTest, DeletingTheOnlyCurveShowsPresetOne) {
  // Preset 1 is applied first so its values are in the profile. After the only curve is deleted,
  // option 1 is selected and preset 1's bands are both shown and sent, with band 8 at 12.
  ui_->OnEqOption(1);  // preset 1's values are now in the profile
  ui_->OnEqOption(13);
  Audio()->SetCurveName("Only");
  ui_->OnSaveCurve();
  ASSERT_EQ(Audio()->GetCurveSelection(), 0);
  ui_->OnDeleteCurve();
  EXPECT_EQ(Audio()->GetCurveCount(), 0);
  EXPECT_TRUE(Selected("6533_eq_option_1"));
  EXPECT_EQ(ShownBands(), (std::vector<int>{7, 11, 2, -3, -1, 4, 9, 12, 9, 5}));
  EXPECT_FALSE(window_->Find("custom_eq_option_layout")->IsEnabled());
  EXPECT_EQ(Lib(L"EQ_Slider8"), L"12");  // and the headset plays what is shown
}

TEST_F(HeadsetAudioUiTest, VoiceChangerAndVoices) {
  // Turning the voice changer on enables the voice options. Voice 0 is ignored, so option 2 stays
  // selected and magicType stays 2.
  window_->Find<dui::COptionUI>("magic_enable_option")->Selected(true, false);
  ui_->OnVoiceChangerOption();
  EXPECT_TRUE(window_->Find("magic_option_layout")->IsEnabled());
  ui_->OnVoiceOption(2);
  EXPECT_TRUE(Selected("magic_option_2"));
  ui_->OnVoiceOption(0);  // ignored
  EXPECT_TRUE(Selected("magic_option_2"));
  EXPECT_EQ(audio_->Stages().magicType, 2);
  SavePicture("headset_page7_voice2.png");
}

TEST_F(HeadsetAudioUiTest, ShowingTheStateRaisesNoUserAction) {
  // The recorder is cleared just before Show. Any select, item or value notification raised while
  // showing would count as a user action, and there must be none. Option 13 and curve 0 must still
  // be shown.
  window_->recorder.msgs.clear();
  ui_->OnEqOption(13);
  Audio()->SetCurveName("A");
  ui_->OnSaveCurve();
  window_->recorder.msgs.clear();
  ui_->Show();
  TestWindow::Settle();
  for (const char* type : {dui::notify::kSelectChanged, dui::notify::kItemSelect, dui::notify::kValueChanged}) {
    EXPECT_EQ(window_->recorder.Count(QString::fromLatin1(type)), 0) << type;
  }
  EXPECT_TRUE(Selected("6533_eq_option_13"));
  EXPECT_EQ(Audio()->GetCurveSelection(), 0);
}

}  // namespace
}  // namespace headset
