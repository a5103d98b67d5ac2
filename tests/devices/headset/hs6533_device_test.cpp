// The headset's device object against the emulated headset (through the
// program's HID path) and the audio library's in-memory sound card: the
// lighting block read before its first write, the light stream from the
// effect thread (also while the window is hidden), the per-LED records, a
// profile switch reaching the library, and a sound card that turns up after
// the HID interface.

#include "devices/headset/hs6533_device.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../../platform/dui/dui_test_util.h"
#include "../base/emulated_devices.h"
#include "config_store/json_file_util.h"
#include "config_store/light_record_words.h"
#include "device_link/command_set.h"
#include "platform/audio/fake_audio_backend.h"
#include "test_env.h"

namespace headset {
namespace {

using Bytes = std::vector<uint8_t>;
using devsim::Region;

constexpr const char* kCard = "/devices/pci0000:00/usb1/1-4";

class Hs6533DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(devices_.Start(talvo::test::MakeTempDir("devsim"), &error)) << error;
    auto backend = std::make_unique<audio::FakeAudioBackend>();
    card_ = backend.get();
    card_->PlugCard(kCard, kCard, 1);
    lib_ = std::make_shared<audio::CConfLib>(
        audio::ConfLibOptions{std::move(backend), talvo::test::MakeTempDir("audio") / "state.json", 100});
  }
  void TearDown() override {
    device_.reset();
    devices_.Stop();
  }

  devsim::SimDevice& Sim() { return devices_.Device(devsim::DeviceKind::Headset); }

  // The headset object set up from the tables (a page without controls), its
  // link open.
  CTessaronHS6533Device& Make() {
    device_ = std::make_unique<CTessaronHS6533Device>(lib_);
    device_->SetUpFromTables(devices::kClassHeadset, QStringLiteral("test"), nullptr,
                             talvo::test::EmulatedDevices::IdentityRow(talvo::test::kRowHeadset), nullptr);
    EXPECT_EQ(device_->AttachLink(devices_.Slot(talvo::test::kRowHeadset)), devlink::RESULT_OK);
    return *device_;
  }

  // What the lighting rows do: one record, stored, saved, applied.
  static void SetLight(CTessaronHS6533Device& d, const config_store::LightSetting& light) {
    const std::array<uint32_t, 4> w = config_store::LightSettingToWords(light);
    d.SetLightInfo(w[0], w[1], w[2], w[3]);
    d.SaveProfile();
    d.ReloadFromProfile();
  }

  // Edits the current profile document on disk.
  void EditProfile(CTessaronHS6533Device& d, const std::function<void(Json::Value& section)>& edit) {
    config_store::JsonFileUtil json;
    const std::filesystem::path path = d.Profile().GetProfilePath();
    Json::Value doc = json.ParseJsonFile(path);
    ASSERT_TRUE(doc.isObject()) << path;
    edit(doc["Device"][0]);
    ASSERT_TRUE(json.WriteJsonFile(doc, path));
  }

  std::wstring LibGet(int flow, const wchar_t* name) {
    audio::DeviceRecord r;
    if (lib_->GetDeviceById(flow, 0, &r) != audio::kConfOk) return L"no device";
    std::vector<wchar_t> buffer(audio::kValueBufferBytes / sizeof(wchar_t));
    void* value = buffer.data();
    if (lib_->PropertyControl(r, name, &value, nullptr, audio::kGet) != audio::kConfOk) return L"ERR";
    return buffer.data();
  }

  static bool WaitFor(const std::function<bool()>& pred) { return talvo::test::WaitFor(pred, 10000); }

  talvo::test::EmulatedDevices devices_;
  audio::FakeAudioBackend* card_ = nullptr;
  std::shared_ptr<audio::CConfLib> lib_;
  std::unique_ptr<CTessaronHS6533Device> device_;
};

TEST_F(Hs6533DeviceTest, TheFirstBlockWriteSendsBackWhatTheHeadsetHeld) {
  // The headset's memory: bytes 9-27 are its own.
  Bytes held(28);
  for (size_t i = 0; i < held.size(); ++i) held[i] = static_cast<uint8_t>(0x60 + i);
  held[0] = 0;
  held[1] = 2;  // breathing
  held[3] = 1;
  ASSERT_TRUE(Sim().Poke(Region::Memory, 0, held));
  // Static white at full brightness, speed 0, right to left, one colour.
  config_store::LightSetting light;
  light.selectItem = 3;
  light.light = 4;
  light.speed = 0;
  light.fx = 1;
  light.red = light.green = light.blue = 255;
  // Attached first (the attach reads), or written straight away (the write reads).
  for (const bool attachFirst : {true, false}) {
    SCOPED_TRACE(attachFirst ? "after attach" : "without attach");
    ASSERT_TRUE(Sim().Poke(Region::Memory, 0, held));
    CTessaronHS6533Device& d = Make();
    if (attachFirst) d.OnAttached();
    SetLight(d, light);
    ASSERT_EQ(d.WriteSettingsBlock(0, 0, 1, 1920, 1080), devlink::RESULT_OK);
    EXPECT_EQ(Sim().Dump(Region::Memory, 0, 21),
              (Bytes{0x00, 0x03, 0x04, 0x04, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
                     0x70, 0x71, 0x72, 0x73, 0x74}));
    device_.reset();
  }
}

TEST_F(Hs6533DeviceTest, ABlockThatCannotBeReadIsNotWritten) {
  Bytes held(28, 0x33);
  held[0] = 0;
  ASSERT_TRUE(Sim().Poke(Region::Memory, 0, held));
  CTessaronHS6533Device& d = Make();
  devsim::Fault fault;
  fault.kind = devsim::FaultKind::StatusFF;
  fault.command = devlink::CMD_READ_MEMORY;
  Sim().InjectFault(fault);
  EXPECT_NE(d.WriteSettingsBlock(0, 0, 1, 0, 0), devlink::RESULT_OK);
  EXPECT_FALSE(d.BlockWasRead());
  EXPECT_EQ(Sim().Dump(Region::Memory, 0, 28), held);
}

TEST_F(Hs6533DeviceTest, WhiteReachesEveryRegisterAs247AlsoWhileTheWindowIsHidden) {
  CTessaronHS6533Device& d = Make();
  config_store::LightSetting light;
  light.selectItem = 3;
  light.light = 4;
  light.red = light.green = light.blue = 255;
  d.ReloadFromProfile();
  SetLight(d, light);
  d.SetWindowHidden(true);  // to the tray: the headset's own LEDs keep going
  d.OnAttached();
  const std::array<uint8_t, 7> low = {0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7};
  const std::array<uint8_t, 7> high = {0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0x00};
  ASSERT_TRUE(WaitFor([&] { return Sim().HeadsetRegisterValues(0x44, 0xAF) == high; }));
  for (uint8_t target : {0x22, 0x44}) {
    for (uint8_t reg : {0xAA, 0xAB, 0xAC}) EXPECT_EQ(Sim().HeadsetRegisterValues(target, reg), low);
    for (uint8_t reg : {0xAD, 0xAE, 0xAF}) EXPECT_EQ(Sim().HeadsetRegisterValues(target, reg), high);
  }
  // A static frame goes out once.
  const uint32_t reports = Sim().HeadsetLightReports();
  EXPECT_EQ(reports % 12, 0u);
  EXPECT_EQ(d.FramesSubmitted(), reports / 12);
}

TEST_F(Hs6533DeviceTest, APresentLedRecordPlaysOverTheGlobalEffect) {
  CTessaronHS6533Device& d = Make();
  d.ReloadFromProfile();
  EditProfile(d, [](Json::Value& s) {
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < 13; ++i) list.append(Json::Value());
    Json::Value led;
    led["LEDREGMode"] = 1;  // static
    led["LEDBrightness"] = 2;
    led["LEDSpeed"] = 0;
    led["LEDDirection"] = 0;
    led["LEDMultiColor"] = 0;
    led["red"] = 10;
    led["green"] = 20;
    led["blue"] = 30;
    list[4] = led;
    Json::Value off = led;
    off["LEDREGMode"] = 4;
    list[9] = off;
    s["LightList"] = list;
    s["LightInfo"]["SelectItem"] = 3;
    s["LightInfo"]["Light"] = 4;
    s["LightInfo"]["MultiColor"] = 0;
    s["LightInfo"]["Red"] = 0;
    s["LightInfo"]["Green"] = 0;
    s["LightInfo"]["Blue"] = 200;
  });
  d.OnAttached();
  // LED 4 shows its record (level 2 is 135), LED 9 is off, the others the static blue.
  ASSERT_TRUE(WaitFor([&] {
    const auto f = d.PreviewFrame();
    return f[4] == effects::LedEntry{10, 20, 30, 135} && f[9] == effects::LedEntry{} &&
           f[0] == effects::LedEntry{0, 0, 200, 255};
  }));
  // The stream carries it: LED 4's red is 10 x 135 >> 8 = 5, LED 9 (register 0xAD, slot 2) is dark.
  ASSERT_TRUE(WaitFor([&] { return Sim().HeadsetRegisterValues(0x22, 0xAC)[4] == 0x0F; }));
  EXPECT_EQ(Sim().HeadsetRegisterValues(0x22, 0xAA)[4], 0x05);
  EXPECT_EQ(Sim().HeadsetRegisterValues(0x22, 0xAB)[4], 0x0A);
  EXPECT_EQ(Sim().HeadsetRegisterValues(0x22, 0xAF)[2], 0x00);
  EXPECT_EQ(Sim().HeadsetRegisterValues(0x22, 0xAF)[1], 0xC7);
}

TEST_F(Hs6533DeviceTest, AProfileSwitchSendsTheProfilesAudioToTheHeadset) {
  CTessaronHS6533Device& d = Make();
  d.OnAttached();
  // The default profile: preset 5, every band 0.
  EXPECT_EQ(LibGet(audio::kRenderFlow, L"EQ_Slider2"), L"0");
  // Another profile chosen: preset 2, the microphone at 35.
  EditProfile(d, [](Json::Value& s) {
    s["SystemSetStages"]["EqType"] = 2;
    s["SystemSetStages"]["MicInValue"] = 35;
  });
  ASSERT_EQ(d.Commit(), devlink::RESULT_OK);
  const wchar_t* bands[] = {L"EQ_Slider1", L"EQ_Slider2", L"EQ_Slider3", L"EQ_Slider4", L"EQ_Slider5",
                            L"EQ_Slider6", L"EQ_Slider7", L"EQ_Slider8", L"EQ_Slider9", L"EQ_Slider10"};
  const std::vector<std::wstring> preset2 = {L"7", L"11", L"6", L"-3", L"-11", L"-1", L"6", L"13", L"6", L"13"};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(LibGet(audio::kRenderFlow, bands[i]), preset2[i]) << i;
  EXPECT_EQ(LibGet(audio::kRenderFlow, L"Enable_EQ_GFX"), L"1");
  EXPECT_EQ(LibGet(audio::kCaptureFlow, L"VolumeScalarControl"), L"0.35");
  EXPECT_EQ(card_->Side(kCard, audio::MixerSide::Capture)->raw, 6);  // 0.35 of 0-16
  EXPECT_EQ(d.Audio().Stages().eqType, 2);
}

TEST_F(Hs6533DeviceTest, ASoundCardThatTurnsUpAfterTheHeadsetIsPickedAtAttach) {
  card_->UnplugCard(kCard);
  CTessaronHS6533Device& d = Make();
  ASSERT_TRUE(d.AudioStarted());
  EXPECT_FALSE(d.Audio().Render().present);
  card_->PlugCard(kCard, kCard, 2);
  d.OnAttached();
  EXPECT_TRUE(d.Audio().Render().present);
  EXPECT_TRUE(d.Audio().Capture().present);
  // Probed: every property has its neutral value.
  EXPECT_EQ(LibGet(audio::kRenderFlow, L"RFX_ROOMSIZE"), L"0");
  EXPECT_EQ(LibGet(audio::kCaptureFlow, L"Enable_MAGICVOICE"), L"0");
}

TEST_F(Hs6533DeviceTest, ASyncRequestReadsWhatTheHeadsetShowsAndTellsTheWindow) {
  talvo::test::TestWindow window(QStringLiteral("<Window><VerticalLayout/></Window>"));
  std::vector<std::pair<dui::UINT, dui::WPARAM>> got;
  window.onMessage = [&](dui::UINT m, dui::WPARAM w, dui::LPARAM, bool& handled) -> dui::LRESULT {
    if (m == WM_HEADSET_ACTIVE_PROFILE) got.emplace_back(m, w);
    handled = m == WM_HEADSET_ACTIVE_PROFILE;
    return 0;
  };
  window.Open();
  CTessaronHS6533Device& d = Make();
  d.SetMainWindow(window.GetHWND());
  d.OnAttached();
  // The headset switched itself to the pair chase (code 7), speed 3 (byte 3 = 1).
  ASSERT_TRUE(Sim().Poke(Region::Memory, 0, Bytes{0x00, 0x07, 0x02, 0x01, 0x01, 0x00, 0x10, 0x20, 0x30}));
  d.OnSyncRequest();
  ASSERT_TRUE(WaitFor([&] { return !got.empty(); }));
  EXPECT_EQ(got[0].second, 0u);
  const HeadsetLightState shown = LightStateOf(d.StoredBlock());
  EXPECT_EQ(shown, (HeadsetLightState{7, 2, 3, 1, 0, {0x10, 0x20, 0x30}}));
  window.DestroyWindow();
}

}  // namespace
}  // namespace headset
