// The audio configuration library over the in-memory card: records, the
// microphone and monitoring properties on the card's "Mic" element, the
// library's own per-headset state, missing cards, faults and the arrival and
// removal callbacks.

#include "platform/audio/conf_lib.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/fake_audio_backend.h"
#include "platform/sys/atomic_file.h"
#include "test_env.h"

namespace audio {
namespace {

using Op = FakeAudioBackend::Op;

// Passed as both of the first two arguments of PlugCard and used as the key of Side, SetSide,
// SetFeatureText and UnplugCard, so one string names the whole headset in every fake call.
constexpr const char* kKey = "/devices/pci0000:00/usb1/1-4";
constexpr const char* kOtherKey = "/devices/pci0000:00/usb1/1-7";

// Owns a library over a fresh fake backend. The raw pointer `fake` stays usable because the
// library keeps the backend for as long as `lib` lives, which lets a test change the card under
// the library.
struct Lib {
  explicit Lib(std::filesystem::path stateFile, bool plug = true) {
    auto backend = std::make_unique<FakeAudioBackend>();
    // Taken before the move below, which leaves `backend` empty.
    fake = backend.get();
    // With plug false the library starts with no card at all.
    if (plug) fake->PlugCard(kKey, kKey, 1);
    lib = std::make_unique<CConfLib>(ConfLibOptions{std::move(backend), std::move(stateFile), 100});
    // Init comes before CreateDeviceList; calls made before init fail with kConfNotInitialised.
    EXPECT_EQ(lib->ConfLibInit(), kConfOk);
    lib->CreateDeviceList();
  }
  // A failed lookup is reported through EXPECT_EQ but still returns the default record, so the
  // test goes on.
  DeviceRecord Record(int flow, int index = 0) {
    DeviceRecord r;
    EXPECT_EQ(lib->GetDeviceById(flow, index, &r), kConfOk);
    return r;
  }
  // The int sits in the first bytes of a full kValueBufferBytes buffer; the three params are the
  // channel (-1 by default) and two zeros. PropertyControl gets the addresses of both pointers.
  int SetInt(int flow, const wchar_t* name, int32_t v, int32_t channel = -1) {
    std::vector<uint8_t> buffer(kValueBufferBytes);
    std::memcpy(buffer.data(), &v, sizeof v);
    void* value = buffer.data();
    int32_t params[3] = {channel, 0, 0};
    void* param = params;
    return lib->PropertyControl(Record(flow), name, &value, &param, kSet);
  }
  // Same as SetInt, but the params hold only the channel.
  int SetFloat(int flow, const wchar_t* name, float v, int32_t channel = -1) {
    std::vector<uint8_t> buffer(kValueBufferBytes);
    std::memcpy(buffer.data(), &v, sizeof v);
    void* value = buffer.data();
    int32_t params[1] = {channel};
    void* param = params;
    return lib->PropertyControl(Record(flow), name, &value, &param, kSet);
  }
  // The text of a get, or "ERR <code>".
  std::wstring Get(int flow, const wchar_t* name, DeviceRecord* record = nullptr) {
    // Filled with L'#' rather than zeros, so the result only reads back cleanly if the library
    // ends its text with a terminator.
    std::vector<wchar_t> buffer(kFeatureBufferBytes / sizeof(wchar_t), L'#');
    void* value = buffer.data();
    // A record passed in stands for one the test kept from before a change, such as an unplug,
    // instead of a fresh lookup.
    const int rc = lib->PropertyControl(record ? *record : Record(flow), name, &value, nullptr, kGet);
    if (rc != kConfOk) return L"ERR " + std::to_wstring(rc);
    return buffer.data();
  }

  FakeAudioBackend* fake = nullptr;
  std::unique_ptr<CConfLib> lib;
};

class ConfLibTest : public ::testing::Test {
 protected:
  // Each test gets its own temporary directory, so the state file starts out absent.
  std::filesystem::path dir_ = talvo::test::MakeTempDir("audio");
  std::filesystem::path state_ = dir_ / "state.json";
};

TEST_F(ConfLibTest, OneRenderAndOneCaptureRecordPerHeadsetCard) {
  Lib l(state_);
  int render = -1, capture = -1;
  ASSERT_EQ(l.lib->GetDeviceCount(kRenderFlow, &render), kConfOk);
  ASSERT_EQ(l.lib->GetDeviceCount(kCaptureFlow, &capture), kConfOk);
  EXPECT_EQ(render, 1);
  EXPECT_EQ(capture, 1);
  const DeviceRecord r = l.Record(kRenderFlow);
  const DeviceRecord c = l.Record(kCaptureFlow);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.state, 1);
  EXPECT_EQ(c.kind, 2);
  EXPECT_EQ(c.state, 1);
  // Both records of one card carry the same id.
  EXPECT_EQ(r.id, c.id);
  DeviceRecord none;
  // Only index 0 exists for one card.
  EXPECT_EQ(l.lib->GetDeviceById(kRenderFlow, 1, &none), kConfNoDevice);
  // A flow value other than render or capture is an argument error, not a missing device.
  EXPECT_EQ(l.lib->GetDeviceById(2, 0, &none), kConfBadArgument);
}

TEST_F(ConfLibTest, PreferredUsbDeviceIsListedFirst) {
  Lib l(state_);
  // Card number 0 sorts before kKey's card 1.
  l.fake->PlugCard(kOtherKey, kOtherKey, 0);  // numbered before the first card
  l.lib->CreateDeviceList();
  // Both cards still have their switches on, so this read cannot yet tell which card comes first.
  std::wstring first = l.Get(kCaptureFlow, L"MuteControl");
  ASSERT_EQ(first, L"0");
  // Tell the cards apart by their microphone switch.
  l.fake->SetSide(kOtherKey, MixerSide::Capture, {{0, 16, true, -1200, 1200}, 8, false});
  // Only the other card's switch is off, so a mute of 1 proves its record is at index 0.
  EXPECT_EQ(l.Get(kCaptureFlow, L"MuteControl"), L"1");  // card 0 comes first by number
  l.lib->SetPreferredUsbDevice(kKey);
  // The preference only takes effect when the list is rebuilt.
  l.lib->CreateDeviceList();
  EXPECT_EQ(l.Get(kCaptureFlow, L"MuteControl"), L"0");
  int count = 0;
  l.lib->GetDeviceCount(kRenderFlow, &count);
  // The preference reorders the list; both cards stay in it.
  EXPECT_EQ(count, 2);
}

TEST_F(ConfLibTest, SupportFeatureHasSevenFieldsAndTheVoiceChangerOnCapture) {
  Lib l(state_);
  // Seven comma-separated fields; only the first field differs between capture and render.
  EXPECT_EQ(l.Get(kCaptureFlow, L"GetSupportFeature"), L"131075,0,0,0,0,0,0");
  EXPECT_EQ(l.Get(kRenderFlow, L"GetSupportFeature"), L"7,0,0,0,0,0,0");
}

TEST_F(ConfLibTest, MicrophoneMuteDrivesTheCaptureSwitch) {
  Lib l(state_);
  ASSERT_EQ(l.SetInt(kCaptureFlow, L"MuteControl", 1), kConfOk);
  // Mute 1 turns the capture switch off and leaves playback alone.
  EXPECT_FALSE(l.fake->Side(kKey, MixerSide::Capture)->on);
  EXPECT_TRUE(l.fake->Side(kKey, MixerSide::Playback)->on);
  EXPECT_EQ(l.Get(kCaptureFlow, L"MuteControl"), L"1");
  // The AA property drives the playback side while being set through the capture record.
  ASSERT_EQ(l.SetInt(kCaptureFlow, L"AAMuteControl", 1), kConfOk);
  EXPECT_FALSE(l.fake->Side(kKey, MixerSide::Playback)->on);
  ASSERT_EQ(l.SetInt(kCaptureFlow, L"MuteControl", 0), kConfOk);
  EXPECT_TRUE(l.fake->Side(kKey, MixerSide::Capture)->on);
  // Only 0 and 1 are accepted.
  EXPECT_EQ(l.SetInt(kCaptureFlow, L"MuteControl", 2), kConfBadValue);
}

TEST_F(ConfLibTest, ScalarMapsLinearlyToTheRawRangeAndReadsBackAsSet) {
  Lib l(state_);
  // 0.35 of 0-16 is 5.6: raw 6.
  ASSERT_EQ(l.SetFloat(kCaptureFlow, L"VolumeScalarControl", 0.35f), kConfOk);
  EXPECT_EQ(l.fake->Side(kKey, MixerSide::Capture)->raw, 6);
  // The read gives back 0.35, not 6/16 = 0.375, so while the raw value is unchanged the library
  // returns the scalar that was set.
  EXPECT_EQ(l.Get(kCaptureFlow, L"VolumeScalarControl"), L"0.35");
  // Monitoring goes to the playback side, channel 0.
  ASSERT_EQ(l.SetFloat(kCaptureFlow, L"AAVolumeScalarControl", 1.0f, 0), kConfOk);
  EXPECT_EQ(l.fake->Side(kKey, MixerSide::Playback)->raw, 16);
  EXPECT_EQ(l.fake->Side(kKey, MixerSide::Capture)->raw, 6);
  // Someone else moves the raw value: the scalar follows the raw value.
  auto side = *l.fake->Side(kKey, MixerSide::Capture);
  side.raw = 4;
  l.fake->SetSide(kKey, MixerSide::Capture, side);
  // Once the raw value moves, the scalar is computed from it: 4/16 = 0.25.
  EXPECT_EQ(l.Get(kCaptureFlow, L"VolumeScalarControl"), L"0.25");
  // Scalars outside 0 to 1 are rejected.
  EXPECT_EQ(l.SetFloat(kCaptureFlow, L"VolumeScalarControl", 1.5f), kConfBadValue);
  EXPECT_EQ(l.SetFloat(kCaptureFlow, L"VolumeScalarControl", -0.1f), kConfBadValue);
}

TEST_F(ConfLibTest, DecibelPropertiesFollowTheCardsRange) {
  Lib l(state_);
  // -12 dB .. +12 dB over 0-16: 1.5 dB a step.
  EXPECT_EQ(l.Get(kCaptureFlow, L"GetMaxVol"), L"12");
  EXPECT_EQ(l.Get(kCaptureFlow, L"GetMinVol"), L"-12");
  EXPECT_EQ(l.Get(kCaptureFlow, L"GetVolStep"), L"1.5");
  EXPECT_EQ(l.Get(kCaptureFlow, L"GetAAVolStep"), L"1.5");
  // -12 + 8 × 1.5 = 0 dB.
  EXPECT_EQ(l.Get(kCaptureFlow, L"VolumeControl"), L"0");  // raw 8 of 16
  ASSERT_EQ(l.SetFloat(kCaptureFlow, L"VolumeControl", -12.0f), kConfOk);
  // -12 dB is the bottom of the range, so raw 0.
  EXPECT_EQ(l.fake->Side(kKey, MixerSide::Capture)->raw, 0);
  ASSERT_EQ(l.SetFloat(kCaptureFlow, L"AAVolumeControl", 3.0f), kConfOk);
  // (3 − (−12)) / 1.5 = 10.
  EXPECT_EQ(l.fake->Side(kKey, MixerSide::Playback)->raw, 10);
  EXPECT_EQ(l.Get(kCaptureFlow, L"AAVolumeControl"), L"3");
  // Read-only properties refuse a set with an argument error.
  EXPECT_EQ(l.SetFloat(kCaptureFlow, L"GetMaxVol", 1.0f), kConfBadArgument);
}

TEST_F(ConfLibTest, PropertiesBelongToTheirFlow) {
  Lib l(state_);
  // Mute exists only on the capture flow, and the EQ bands only on render.
  EXPECT_EQ(l.SetInt(kRenderFlow, L"MuteControl", 1), kConfUnknownProperty);
  EXPECT_EQ(l.SetInt(kCaptureFlow, L"EQ_Slider1", 3), kConfUnknownProperty);
  EXPECT_EQ(l.SetInt(kCaptureFlow, L"NoSuchControl", 3), kConfUnknownProperty);
  // The rejected sets left the card untouched.
  EXPECT_TRUE(l.fake->Side(kKey, MixerSide::Capture)->on);
}

TEST_F(ConfLibTest, LibraryStateFailsUntilSetThenIsKeptPerHeadsetAcrossRuns) {
  {
    Lib l(state_);
    // Library-held properties fail with kConfNotSet until something sets them.
    EXPECT_EQ(l.Get(kRenderFlow, L"EQ_Slider3"), L"ERR " + std::to_wstring(kConfNotSet));
    ASSERT_EQ(l.SetInt(kRenderFlow, L"EQ_Slider3", -11), kConfOk);
    ASSERT_EQ(l.SetInt(kCaptureFlow, L"MagicVoice_Selection", 2), kConfOk);
    EXPECT_EQ(l.Get(kRenderFlow, L"EQ_Slider3"), L"-11");
    // Values outside each property's range are rejected.
    EXPECT_EQ(l.SetInt(kCaptureFlow, L"MagicVoice_Selection", 4), kConfBadValue);
    EXPECT_EQ(l.SetInt(kRenderFlow, L"Enable_EQ_GFX", 2), kConfBadValue);
    // The values set above are read back by a second library over the same state file.
    ASSERT_EQ(l.lib->ConfLibUnInit(), kConfOk);
  }
  Lib again(state_);
  EXPECT_EQ(again.Get(kRenderFlow, L"EQ_Slider3"), L"-11");
  EXPECT_EQ(again.Get(kCaptureFlow, L"MagicVoice_Selection"), L"2");
  // Another headset has its own state.
  again.fake->PlugCard(kOtherKey, kOtherKey, 0);
  again.lib->CreateDeviceList();
  EXPECT_EQ(again.Get(kRenderFlow, L"EQ_Slider3"), L"ERR " + std::to_wstring(kConfNotSet));
}

TEST_F(ConfLibTest, CorruptStateFileReadsAsDefaults) {
  // Malformed text, a top-level array, and an entry whose value the library does not accept. Each
  // one reads as having no saved state, and a set still succeeds over it.
  for (const char* text : {"{ not json", "[1, 2]", "{\"/devices/pci0000:00/usb1/1-4\": {\"render\": {\"EQ_Slider3\": 99}}}"}) {
    ASSERT_TRUE(sys::WriteFileAtomic(state_, text));
    Lib l(state_);
    EXPECT_EQ(l.Get(kRenderFlow, L"EQ_Slider3"), L"ERR " + std::to_wstring(kConfNotSet)) << text;
    ASSERT_EQ(l.SetInt(kRenderFlow, L"EQ_Slider3", 5), kConfOk) << text;
  }
}

TEST_F(ConfLibTest, StateThatCannotBeWrittenIsWrittenLater) {
  Lib l(state_);
  ASSERT_EQ(l.SetInt(kRenderFlow, L"EQ_Slider1", 4), kConfOk);
  ASSERT_TRUE(l.lib->FlushState());
  // Makes state writes fail after 3 bytes.
  sys::SetWriteFailureAfterBytesForTesting(3);
  ASSERT_EQ(l.SetInt(kRenderFlow, L"EQ_Slider1", 7), kConfOk);
  // The flush reports failure, yet the library keeps serving the new value.
  EXPECT_FALSE(l.lib->FlushState());
  EXPECT_EQ(l.Get(kRenderFlow, L"EQ_Slider1"), L"7");
  // The atomic write left the previous file whole.
  EXPECT_NE(sys::ReadWholeFile(state_).value_or("").find("\"EQ_Slider1\" : 4"), std::string::npos);
  // -1 lifts the failure; the next flush writes the value still pending.
  sys::SetWriteFailureAfterBytesForTesting(-1);
  EXPECT_TRUE(l.lib->FlushState());
  EXPECT_NE(sys::ReadWholeFile(state_).value_or("").find("\"EQ_Slider1\" : 7"), std::string::npos);
}

TEST_F(ConfLibTest, TheSaverWritesABurstOfSetsWithoutBeingAsked) {
  Lib l(state_);
  // Ten sets in a row, with no explicit flush.
  for (int band = 1; band <= 10; ++band) {
    ASSERT_EQ(l.SetInt(kRenderFlow, (L"EQ_Slider" + std::to_wstring(band)).c_str(), band), kConfOk);
  }
  // Waits for the proof (the last band in the file); the time-out only catches a hang.
  for (int i = 0; i < 1000 && sys::ReadWholeFile(state_).value_or("").find("\"EQ_Slider10\" : 10") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(sys::ReadWholeFile(state_).value_or("").find("\"EQ_Slider10\" : 10"), std::string::npos);
}

TEST_F(ConfLibTest, WithoutACardEveryPropertyFails) {
  Lib l(state_);
  const DeviceRecord render = l.Record(kRenderFlow);
  DeviceRecord capture = l.Record(kCaptureFlow);
  ASSERT_EQ(l.SetInt(kRenderFlow, L"EQ_Slider1", 4), kConfOk);
  // Both records are copied before the unplug so they can be reused after it.
  l.fake->UnplugCard(kKey);
  for (const wchar_t* name : {L"MuteControl", L"VolumeScalarControl", L"AAMuteControl", L"GetMaxVol",
                              L"GetSupportFeature", L"Enable_MAGICVOICE"}) {
    // rfind with position 0 tests for an "ERR" prefix.
    EXPECT_NE(l.Get(kCaptureFlow, name, &capture).rfind(L"ERR", 0), std::wstring::npos) << name;
  }
  DeviceRecord r = render;
  // Even state held by the library fails while its card is gone.
  EXPECT_NE(l.Get(kRenderFlow, L"EQ_Slider1", &r).rfind(L"ERR", 0), std::wstring::npos);
  // Re-plugged under another card number: the old records work again.
  l.fake->PlugCard(kKey, kKey, 3);
  // The saved EQ value and the card's mute work again through the old records, because the key
  // matches even though the card number has changed.
  EXPECT_EQ(l.Get(kRenderFlow, L"EQ_Slider1", &r), L"4");
  EXPECT_EQ(l.Get(kCaptureFlow, L"MuteControl", &capture), L"0");
}

TEST_F(ConfLibTest, NoCardsNoRecords) {
  Lib l(state_, false);
  int count = -1;
  ASSERT_EQ(l.lib->GetDeviceCount(kRenderFlow, &count), kConfOk);
  EXPECT_EQ(count, 0);
  // A record the library never handed out is refused as no device.
  DeviceRecord made{0, kKindCapture, 0, kStateActive};
  std::vector<wchar_t> buffer(kValueBufferBytes / sizeof(wchar_t));
  void* value = buffer.data();
  EXPECT_EQ(l.lib->PropertyControl(made, L"MuteControl", &value, nullptr, kGet), kConfNoDevice);
}

TEST_F(ConfLibTest, InjectedFaultsFailThatCallOnly) {
  Lib l(state_);
  // Only the next single SetSwitch call fails.
  l.fake->FailNext(Op::SetSwitch, 1);
  EXPECT_EQ(l.SetInt(kCaptureFlow, L"MuteControl", 1), kConfIoFailed);
  // The failed set left the switch on.
  EXPECT_TRUE(l.fake->Side(kKey, MixerSide::Capture)->on);
  EXPECT_EQ(l.SetInt(kCaptureFlow, L"MuteControl", 1), kConfOk);
  l.fake->FailNext(Op::GetVolume, 1);
  EXPECT_EQ(l.Get(kCaptureFlow, L"VolumeScalarControl"), L"ERR " + std::to_wstring(kConfIoFailed));
  // Feature text set on the fake is returned exactly as given, even with six fields.
  l.fake->SetFeatureText(kKey, kCaptureFlow, "1,2,3,4,5,6");
  EXPECT_EQ(l.Get(kCaptureFlow, L"GetSupportFeature"), L"1,2,3,4,5,6");
}

TEST_F(ConfLibTest, CallsBeforeInitOrAfterUnInitFail) {
  // Built directly, with no card and no init.
  CConfLib lib(ConfLibOptions{std::make_unique<FakeAudioBackend>(), state_, 100});
  int count = 0;
  EXPECT_EQ(lib.GetDeviceCount(kRenderFlow, &count), kConfNotInitialised);
  // Registering a callback also needs an initialised library.
  EXPECT_EQ(lib.RegisterCallbackFunction([](int, DeviceRecord, void*) {}, nullptr), kConfNotInitialised);
  ASSERT_EQ(lib.ConfLibInit(), kConfOk);
  EXPECT_EQ(lib.ConfLibUnInit(), kConfOk);
  // After UnInit the library refuses calls again.
  EXPECT_EQ(lib.GetDeviceCount(kRenderFlow, &count), kConfNotInitialised);
}

TEST(FeatureText, FormatsDecimals) {
  // The shortest decimal form is used, not the float's full expansion, and whole numbers carry no
  // decimal point.
  EXPECT_EQ(FormatDecimal(0.35f), L"0.35");
  EXPECT_EQ(FormatDecimal(0.29f), L"0.29");
  EXPECT_EQ(FormatDecimal(-12), L"-12");
}

TEST(UsbDeviceOfSysfsPath, StopsBeforeTheFirstInterface) {
  // The path is cut before the first interface component; the second case keeps the hub port
  // 1-4.2, and a path with no USB device yields an empty string.
  EXPECT_EQ(UsbDeviceOfSysfsPath("/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/sound/card1"),
            "/devices/pci0000:00/0000:00:14.0/usb1/1-4");
  EXPECT_EQ(UsbDeviceOfSysfsPath("/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4.2/1-4.2:1.3/0003:0C76:1630.0003/hidraw/hidraw2"),
            "/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4.2");
  EXPECT_EQ(UsbDeviceOfSysfsPath("/devices/platform/snd_dummy/sound/card0"), "");
}

// Arrival and removal reach the callback from the watcher thread while the
// caller keeps using the library.
struct Seen {
  // Guards `events`, which the watcher thread appends to while the test thread reads it.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<int, DeviceRecord>> events;

  // Returns false if n events have not arrived within 10 seconds.
  bool WaitFor(size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return events.size() >= n; });
  }
};

// The callback: it runs on the library's watcher thread and wakes any WaitFor.
void Record(int event, DeviceRecord record, void* context) {
  auto* seen = static_cast<Seen*>(context);
  std::lock_guard lock(seen->mutex);
  seen->events.push_back({event, record});
  seen->changed.notify_all();
}

TEST_F(ConfLibTest, CallbackReportsArrivalAndRemovalFromItsThread) {
  Lib l(state_);
  Seen seen;
  ASSERT_EQ(l.lib->RegisterCallbackFunction(&Record, &seen), kConfOk);
  std::atomic<bool> stop{false};
  // Keeps setting the volume from another thread while arrival and removal are delivered.
  std::thread user([&] {
    while (!stop) {
      l.SetFloat(kCaptureFlow, L"VolumeScalarControl", 0.5f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  l.fake->PlugCard(kOtherKey, kOtherKey, 2);
  ASSERT_TRUE(seen.WaitFor(1));
  l.fake->UnplugCard(kKey);
  ASSERT_TRUE(seen.WaitFor(2));
  stop = true;
  user.join();
  // Unregistered before `seen` goes out of scope, so no later callback can reach it.
  ASSERT_EQ(l.lib->RegisterCallbackFunction(nullptr, nullptr), kConfOk);
  std::lock_guard lock(seen.mutex);
  // Exactly two events: one for the arrival and one for the removal.
  ASSERT_EQ(seen.events.size(), 2u);
  EXPECT_EQ(seen.events[0].first, kCardArrived);
  EXPECT_EQ(seen.events[0].second.kind, kKindRender);
  // Without a rebuild of the list, index 0 still names the first headset, so the arriving card's
  // id differs from it.
  EXPECT_NE(seen.events[0].second.id, l.Record(kRenderFlow).id);
  EXPECT_EQ(seen.events[1].first, kCardRemoved);
  EXPECT_EQ(seen.events[1].second.id, l.Record(kRenderFlow).id);
}

TEST_F(ConfLibTest, UnregisteringStopsTheWatcherPromptly) {
  Lib l(state_);
  Seen seen;
  ASSERT_EQ(l.lib->RegisterCallbackFunction(&Record, &seen), kConfOk);
  // UnInit while a callback is registered; the plug below must then produce nothing.
  ASSERT_EQ(l.lib->ConfLibUnInit(), kConfOk);
  l.fake->PlugCard(kOtherKey, kOtherKey, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::lock_guard lock(seen.mutex);
  EXPECT_TRUE(seen.events.empty());
}

}  // namespace
}  // namespace audio
