// The headset's audio half on the audio library's in-memory card and a real
// profile document: start-up, the eleven operations, the curves, and the
// faults mended (failed mute, rounding, silent refusals, values that never
// reached the headset).

#include "devices/headset/headset_audio.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/audio/fake_audio_backend.h"
#include "test_env.h"

namespace headset {
namespace {

using audio::FakeAudioBackend;
using audio::MixerSide;
using Op = FakeAudioBackend::Op;

// The same path is passed as both card arguments. Every Side, PlugCard and UnplugCard call in
// these tests therefore addresses this one card.
constexpr const char* kCard = "/devices/pci0000:00/usb1/1-4";

// Each test starts from a fresh temp directory holding a minimal profile with one empty Device
// entry. The library owns the fake backend, and every message the headset reports is collected in
// messages_.
class HeadsetAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(profilePath_) << R"({"profilename": "h", "Device": [{}]})";
    profile_.SetProfilePath(profilePath_);
    profile_.LoadProfile(profilePath_);
    auto backend = std::make_unique<FakeAudioBackend>();
    // The raw pointer is taken before the backend is moved into the library options. It stays
    // usable only while lib_ lives, and tests use it to plug cards, read mixer sides and inject
    // failures.
    fake_ = backend.get();
    fake_->PlugCard(kCard, kCard, 1);
    lib_ = std::make_unique<audio::CConfLib>(audio::ConfLibOptions{std::move(backend), dir_ / "audio.json", 100});
    audio_ = std::make_unique<HeadsetAudio>(*lib_, profile_);
    audio_->SetMessageSink([this](const std::string& m) { messages_.push_back(m); });
  }
  // Start-up order matters. ReadLibraryState runs after LoadFromProfile, so values the library
  // holds replace the profile's; the voice test depends on this.
  void Start() {
    audio_->StartUp();
    audio_->LoadFromProfile();
    audio_->ReadLibraryState();
  }
  // A library value as the headset would read it.
  std::wstring Lib(int flow, const wchar_t* name) {
    // The record for index 0 of the flow is fetched, then the property is read into a wide buffer
    // whose address is passed by pointer. Any failure returns "ERR", which never equals a real
    // value.
    audio::DeviceRecord r;
    lib_->GetDeviceById(flow, 0, &r);
    std::vector<wchar_t> buffer(audio::kFeatureBufferBytes / sizeof(wchar_t));
    void* value = buffer.data();
    if (lib_->PropertyControl(r, name, &value, nullptr, audio::kGet) != audio::kConfOk) return L"ERR";
    return buffer.data();
  }
  // A second profile object rereads the file. This shows a value was written to disk, not only
  // held in profile_.
  config_store::HeadsetSystemSetStages SavedStages() {
    config_store::CHs6533Profiledata reread;
    reread.LoadProfile(profilePath_);
    return reread.GetSystemSetStages();
  }

  // dir_ is declared before profilePath_, so it is initialised first and profilePath_ can be built
  // from it.
  std::filesystem::path dir_ = talvo::test::MakeTempDir("hs");
  std::filesystem::path profilePath_ = dir_ / "h.Json";
  config_store::CHs6533Profiledata profile_;
  FakeAudioBackend* fake_ = nullptr;
  std::unique_ptr<audio::CConfLib> lib_;
  std::unique_ptr<HeadsetAudio> audio_;
  std::vector<std::string> messages_;
};

TEST_F(HeadsetAudioTest, StartUpPicksBothDevicesAndReadsTheFeatures) {
  Start();
  ASSERT_TRUE(audio_->Render().present);
  ASSERT_TRUE(audio_->Capture().present);
  EXPECT_EQ(audio_->Render().record.kind, 1);
  EXPECT_EQ(audio_->Capture().record.kind, 2);
  EXPECT_EQ(audio_->Capture().features[0] & audio::kFeatureMagicVoice, audio::kFeatureMagicVoice);
  EXPECT_TRUE(messages_.empty());
}

// Every listed render and capture effect property reads "0" after start-up. Next, the mic switch
// is turned off and its next read is made to fail once. Picking and probing again must leave the
// switch on, not muted.
TEST_F(HeadsetAudioTest, AFailingProbeGetsTheNeutralValue) {
  Start();
  for (const wchar_t* name : {L"Enable_EQ_GFX", L"EQ_Slider1", L"EQ_Slider10", L"Enable_RFX_GFX", L"RFX_ROOMSIZE",
                              L"VirtualSurroundEffectControl"}) {
    EXPECT_EQ(Lib(audio::kRenderFlow, name), L"0") << name;
  }
  for (const wchar_t* name : {L"Enable_MAGICVOICE", L"MagicVoice_Selection", L"Enable_ENC_LFX", L"ENC_SELFCALIB"}) {
    EXPECT_EQ(Lib(audio::kCaptureFlow, name), L"0") << name;
  }
  // A microphone switch that cannot be read is set to its neutral value (not muted).
  auto side = *fake_->Side(kCard, MixerSide::Capture);
  side.on = false;
  fake_->SetSide(kCard, MixerSide::Capture, side);
  fake_->FailNext(Op::GetSwitch, 1);
  audio_->PickDevices();
  audio_->Probe();
  EXPECT_TRUE(fake_->Side(kCard, MixerSide::Capture)->on);
}

TEST_F(HeadsetAudioTest, SixFeatureFieldsAreReported) {
  // A feature text with six fields produces exactly one message and leaves the capture feature
  // word at 0.
  fake_->SetFeatureText(kCard, audio::kCaptureFlow, "131072,0,0,0,0,0");
  Start();
  EXPECT_EQ(messages_, std::vector<std::string>{"UpdateAPOAvailable failed!"});
  EXPECT_EQ(audio_->Capture().features[0], 0u);
}

TEST_F(HeadsetAudioTest, LevelThirtyFiveIsSentAsPointThirtyFiveAndReadsBack) {
  Start();
  // Level 35 travels as scalar 0.35. On the card's 0-16 range that is 5.6, which rounds to raw 6.
  // The level is saved in the profile and reads back as 35.
  ASSERT_EQ(audio_->SetMicLevel(35), 1);
  EXPECT_EQ(fake_->Side(kCard, MixerSide::Capture)->raw, 6);  // 0.35 of 0-16
  EXPECT_EQ(Lib(audio::kCaptureFlow, L"VolumeScalarControl"), L"0.35");
  EXPECT_EQ(SavedStages().micInValue, 35);
  audio_->ReadLibraryState();
  EXPECT_EQ(audio_->Stages().micInValue, 35);
}

TEST_F(HeadsetAudioTest, ScalarsAreRoundedNotTruncated) {
  // 0.29 x 100 can come out just under 29 in floating point, so truncation would give 28; rounding
  // gives 29. Text that is not a number gives 0. Monitor level 29 must then survive a full card
  // round trip.
  EXPECT_EQ(ScalarTextToLevel(L"0.29"), 29);
  EXPECT_EQ(ScalarTextToLevel(L"0.35"), 35);
  EXPECT_EQ(ScalarTextToLevel(L"0.57"), 57);
  EXPECT_EQ(ScalarTextToLevel(L"1"), 100);
  EXPECT_EQ(ScalarTextToLevel(L"x"), 0);
  Start();
  ASSERT_EQ(audio_->SetMonitorLevel(29), 1);
  audio_->ReadLibraryState();
  EXPECT_EQ(audio_->Stages().micMonitorValue, 29);
}

TEST_F(HeadsetAudioTest, VoiceSelectionTwoReadsAsVoiceThreeAndTheLibraryWins) {
  Start();
  // The library stores the voice one lower than the headset's number, so voice 3 is stored as
  // selection 2. After another profile is loaded, ReadLibraryState restores voice 3 and level 50
  // from the card's raw 8 of 16. The profile file is saved with voice 3 as well.
  ASSERT_EQ(audio_->SelectVoice(3), 1);
  EXPECT_EQ(Lib(audio::kCaptureFlow, L"MagicVoice_Selection"), L"2");
  // Another profile says voice 1 and level 80; the library's values win at attach.
  config_store::HeadsetSystemSetStages other = audio_->Stages();
  other.magicType = 1;
  other.micInValue = 80;
  profile_.SetSystemSetStages(other);
  audio_->LoadFromProfile();
  audio_->ReadLibraryState();
  EXPECT_EQ(audio_->Stages().magicType, 3);
  EXPECT_EQ(audio_->Stages().micInValue, 50);  // the card's raw 8 of 16
  EXPECT_EQ(SavedStages().magicType, 3);
}

TEST_F(HeadsetAudioTest, AFailedMuteLeavesFlagAndProfileAsTheyWere) {
  Start();
  ASSERT_FALSE(audio_->MicMuted());
  // One failed switch write makes SetMicMute return 0 and leaves the flag, micInSelect (1) and the
  // card's switch untouched. The retry succeeds, turns the switch off and saves micInSelect 0.
  // Monitor mute acts on the playback side.
  fake_->FailNext(Op::SetSwitch, 1);
  EXPECT_EQ(audio_->SetMicMute(), 0);
  EXPECT_FALSE(audio_->MicMuted());
  EXPECT_EQ(audio_->Stages().micInSelect, 1);
  EXPECT_TRUE(fake_->Side(kCard, MixerSide::Capture)->on);
  ASSERT_EQ(audio_->SetMicMute(), 1);
  EXPECT_TRUE(audio_->MicMuted());
  EXPECT_FALSE(fake_->Side(kCard, MixerSide::Capture)->on);
  EXPECT_EQ(SavedStages().micInSelect, 0);
  ASSERT_EQ(audio_->SetMonitorMute(), 1);
  EXPECT_FALSE(fake_->Side(kCard, MixerSide::Playback)->on);
}

TEST_F(HeadsetAudioTest, PresetFiveTurnsTheEqualiserOnWithTenZeros) {
  Start();
  // Preset 5 enables the equaliser with all ten bands at 0, even when applied after preset 2.
  // Presets 0 and 14 are refused and leave eqType at 5, so valid presets lie between them.
  ASSERT_EQ(audio_->SetEqPreset(2), 1);
  ASSERT_EQ(audio_->SetEqPreset(5), 1);
  EXPECT_EQ(Lib(audio::kRenderFlow, L"Enable_EQ_GFX"), L"1");
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(Lib(audio::kRenderFlow, (L"EQ_Slider" + std::to_wstring(i)).c_str()), L"0") << i;
  }
  EXPECT_EQ(audio_->Stages().eqType, 5);
  EXPECT_EQ(SavedStages().eqType, 5);
  EXPECT_EQ(audio_->SetEqPreset(0), 0);
  EXPECT_EQ(audio_->SetEqPreset(14), 0);
  EXPECT_EQ(audio_->Stages().eqType, 5);
}

TEST_F(HeadsetAudioTest, PresetTwoReachesTheCard) {
  Start();
  ASSERT_EQ(audio_->SetEqPreset(2), 1);
  // These are preset 2's ten band values as the card must receive them, in slider order.
  const wchar_t* expected[10] = {L"7", L"11", L"6", L"-3", L"-11", L"-1", L"6", L"13", L"6", L"13"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Lib(audio::kRenderFlow, (L"EQ_Slider" + std::to_wstring(i + 1)).c_str()), expected[i]) << i;
  }
}

TEST_F(HeadsetAudioTest, MovingABandUnderAPresetSwitchesToCustomWithNoCurve) {
  Start();
  ASSERT_EQ(audio_->SetEqPreset(3), 1);
  bool switched = false;
  // Band indices are 0-9 while slider names are 1-10, so band 4 lands on EQ_Slider5. Moving a band
  // under preset 3 switches to type 13 with selection -1. A second move, already custom, reports
  // no switch. Indices 10 and -1 are refused.
  ASSERT_EQ(audio_->SetEqBand(4, 6, &switched), 1);
  EXPECT_TRUE(switched);
  EXPECT_EQ(audio_->Stages().eqType, 13);
  EXPECT_EQ(audio_->Stages().customEqSelectIndex, -1);
  EXPECT_EQ(Lib(audio::kRenderFlow, L"EQ_Slider5"), L"6");
  ASSERT_EQ(audio_->SetEqBand(5, 1, &switched), 1);
  EXPECT_FALSE(switched);
  EXPECT_EQ(audio_->SetEqBand(10, 1), 0);
  EXPECT_EQ(audio_->SetEqBand(-1, 1), 0);
}

TEST_F(HeadsetAudioTest, ANameLikeAnotherIgnoringCaseIsRefusedAndNothingIsStored) {
  Start();
  const EqBands bass = {9, 8, 7, 0, 0, 0, 0, 0, 0, 0};
  // Names are trimmed before storing, so "  Bass " is kept as "Bass". "bass" is refused with
  // message_text_5, and the profile file stays byte-for-byte the same.
  ASSERT_EQ(audio_->SaveCustomEq(L"  Bass ", -1, bass).result, 1);
  EXPECT_EQ(audio_->CurveNames(), std::vector<std::wstring>{L"Bass"});
  std::ifstream in(profilePath_);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const SaveCurveResult r = audio_->SaveCustomEq(L"bass", -1, EqBands{});
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.messageKey, "message_text_5");
  std::ifstream again(profilePath_);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
}

TEST_F(HeadsetAudioTest, TheTwentyFirstCurveAndANamelessCurveWithoutSelectionGiveAMessage) {
  Start();
  // Twenty curves fill the list. A 21st returns -1 with the limit key, and a blank name with no
  // selection returns -1 with the no-name key. A blank name with selection 4 overwrites curve "c4"
  // in place.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(audio_->SaveCustomEq(L"c" + std::to_wstring(i), -1, EqBands{}).result, 1);
  const SaveCurveResult full = audio_->SaveCustomEq(L"one more", -1, EqBands{});
  EXPECT_EQ(full.result, -1);
  EXPECT_EQ(full.messageKey, "eq_curve_limit_text");
  EXPECT_EQ(audio_->CurveNames().size(), 20u);
  const SaveCurveResult nameless = audio_->SaveCustomEq(L"  ", -1, EqBands{});
  EXPECT_EQ(nameless.result, -1);
  EXPECT_EQ(nameless.messageKey, "eq_curve_no_name_text");
  // A nameless save with a selection updates that curve.
  const EqBands updated = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(audio_->SaveCustomEq(L"", 4, updated).result, 1);
  EXPECT_EQ(profile_.GetCustomEqValues(4), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(HeadsetAudioTest, DeletingTheFirstOfThreeKeepsTheOthersOwnValuesAndSendsWhatIsShown) {
  Start();
  // Curve 0 ("A") is applied as custom type 13 and then deleted. "B" moves to index 0 and its
  // bands of 2 are both shown and sent to the card. Index 1 now names "C".
  ASSERT_EQ(audio_->SaveCustomEq(L"A", -1, EqBands{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}).result, 1);
  ASSERT_EQ(audio_->SaveCustomEq(L"B", -1, EqBands{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}).result, 1);
  ASSERT_EQ(audio_->SaveCustomEq(L"C", -1, EqBands{3, 3, 3, 3, 3, 3, 3, 3, 3, 3}).result, 1);
  ASSERT_EQ(audio_->SetEqPreset(13, 0), 1);
  const DeleteCurveResult r = audio_->DeleteCustomEq(0);
  EXPECT_TRUE(r.deleted);
  EXPECT_TRUE(r.curvesLeft);
  EXPECT_EQ(audio_->CurveNames(), (std::vector<std::wstring>{L"B", L"C"}));
  EXPECT_EQ(audio_->Bands(), (EqBands{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(Lib(audio::kRenderFlow, L"EQ_Slider1"), L"2");  // the shown values reached the headset
  ASSERT_EQ(audio_->ApplyCustomEq(1), 1);
  EXPECT_EQ(Lib(audio::kRenderFlow, L"EQ_Slider1"), L"3");
}

TEST_F(HeadsetAudioTest, DeletingTheOnlyCurveLeavesNoNamesAfterAReload) {
  Start();
  // Deleting the last curve falls back to eqType 1. A second delete at index 0 finds nothing. The
  // reread file holds no curve names.
  ASSERT_EQ(audio_->SaveCustomEq(L"Only", -1, EqBands{4, 4, 4, 4, 4, 4, 4, 4, 4, 4}).result, 1);
  const DeleteCurveResult r = audio_->DeleteCustomEq(0);
  EXPECT_TRUE(r.deleted);
  EXPECT_FALSE(r.curvesLeft);
  EXPECT_EQ(audio_->Stages().eqType, 1);
  EXPECT_EQ(audio_->DeleteCustomEq(0).deleted, false);
  config_store::CHs6533Profiledata reread;
  reread.LoadProfile(profilePath_);
  EXPECT_TRUE(reread.GetCustomEqNames().empty());
}

TEST_F(HeadsetAudioTest, WithoutACardEveryOperationFailsAndTheProfileStays) {
  // With the card unplugged before start-up, each setter returns 0 and Stages compares equal to
  // its value before the calls.
  fake_->UnplugCard(kCard);
  Start();
  EXPECT_FALSE(audio_->Render().present);
  const config_store::HeadsetSystemSetStages before = audio_->Stages();
  EXPECT_EQ(audio_->SetMicMute(), 0);
  EXPECT_EQ(audio_->SetMicLevel(10), 0);
  EXPECT_EQ(audio_->SetMonitorMute(), 0);
  EXPECT_EQ(audio_->SetMonitorLevel(10), 0);
  EXPECT_EQ(audio_->SetEqPreset(2), 0);
  EXPECT_EQ(audio_->SetEqBand(0, 3), 0);
  EXPECT_EQ(audio_->SetVoiceChanger(true), 0);
  EXPECT_EQ(audio_->SelectVoice(2), 0);
  EXPECT_EQ(audio_->Stages(), before);
}

TEST_F(HeadsetAudioTest, ACardThatAppearsLaterIsPickedAtAttach) {
  // A card plugged after start-up is found by a later PickDevices, and level writes then succeed.
  fake_->UnplugCard(kCard);
  Start();
  ASSERT_FALSE(audio_->Render().present);
  fake_->PlugCard(kCard, kCard, 2);
  EXPECT_TRUE(audio_->PickDevices());
  EXPECT_EQ(audio_->SetMicLevel(50), 1);
}

TEST_F(HeadsetAudioTest, AProfileSwitchSendsWhatItShows) {
  Start();
  // ApplyToLibrary sends each loaded stage. micInSelect 0 turns the capture switch off, and level
  // 100 becomes raw 16. Preset 4's stored bands are sent, including band 6 at -7. Voice 2 becomes
  // selection 1 with the voice changer on, while echo stays at "0".
  config_store::HeadsetSystemSetStages s = audio_->Stages();
  s.micInSelect = 0;
  s.micInValue = 100;
  s.eqType = 4;
  s.magicEnable = 1;
  s.magicType = 2;
  profile_.SetSystemSetStages(s);
  profile_.SetEqValues(4, EqBands{2, 1, -2, -3, -5, -7, 0, 4, 9, 8});
  audio_->LoadFromProfile();
  ASSERT_EQ(audio_->ApplyToLibrary(), 1);
  EXPECT_FALSE(fake_->Side(kCard, MixerSide::Capture)->on);
  EXPECT_EQ(fake_->Side(kCard, MixerSide::Capture)->raw, 16);
  EXPECT_EQ(Lib(audio::kRenderFlow, L"EQ_Slider6"), L"-7");
  EXPECT_EQ(Lib(audio::kCaptureFlow, L"Enable_MAGICVOICE"), L"1");
  EXPECT_EQ(Lib(audio::kCaptureFlow, L"Enable_MICECHO"), L"0");
  EXPECT_EQ(Lib(audio::kCaptureFlow, L"MagicVoice_Selection"), L"1");
}

TEST(CurveNames, TrimmedAndComparedIgnoringCase) {
  // TrimName strips spaces and tabs from both ends, and a name of only spaces becomes empty.
  // SameCurveName trims and ignores case but still needs the whole name to match.
  EXPECT_EQ(TrimName(L"  Bass\t"), L"Bass");
  EXPECT_EQ(TrimName(L"   "), L"");
  EXPECT_TRUE(SameCurveName(L"bass", L" Bass "));
  EXPECT_FALSE(SameCurveName(L"Bass", L"Bass2"));
}

}  // namespace
}  // namespace headset
