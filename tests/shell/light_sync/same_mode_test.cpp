// Same mode with device objects on the emulated devices: starting it from
// the selected device, the push to every flagged device, the loop that
// sleeps while nobody takes part and paces its frames while some do, and the
// companion's audio data handed to the first keyboard and mouse.

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "../../devices/base/emulated_devices.h"
#include "config_store/light_record_words.h"
#include "devices/base/tessaron_usb_device.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/tick.h"
#include "shell/light_sync/same_mode.h"
#include "test_env.h"

namespace {

using devices::CTessaronUSBDevice;
using light_sync::DeviceFamily;
using light_sync::FamilyLists;

// A device object that keeps what the main window hands it.
class RecordingDevice : public CTessaronUSBDevice {
 public:
  // Each record keeps one entry per call, in arrival order, so tests can count calls and inspect
  // values.
  std::vector<std::array<int32_t, 25>> levels;
  std::vector<std::array<int32_t, 10>> mouseBands;
  std::vector<std::array<uint8_t, 6>> bytes;

  // The values are copied into the record so it holds them after the call returns.
  void ReceiveAudioLevels(std::span<const int32_t, 25> b) override {
    levels.emplace_back();
    std::copy(b.begin(), b.end(), levels.back().begin());
  }
  void ReceiveMouseBands(std::span<const int32_t, 10> b) override {
    mouseBands.emplace_back();
    std::copy(b.begin(), b.end(), mouseBands.back().begin());
  }
  void ReceiveAudioBytes(std::span<const uint8_t, 6> b) override {
    bytes.emplace_back();
    std::copy(b.begin(), b.end(), bytes.back().begin());
  }
};

// Polls pred (the loop runs on its own thread; no event loop needed).
bool WaitFor(const std::function<bool()>& pred, int timeoutMs) {
  // Polls every 5 ms until the timeout, then checks once more so a condition met in the last slice
  // still counts.
  for (int waited = 0; waited < timeoutMs; waited += 5) {
    if (pred()) return true;
    sys::SleepMs(5);
  }
  return pred();
}

// Builds a light setting from its mode code, brightness, speed, effect, multi-colour flag and RGB,
// leaving the other fields at their defaults.
config_store::LightSetting Setting(uint8_t mode, uint8_t light, uint8_t speed, uint8_t fx, uint8_t multi, uint8_t r,
                                   uint8_t g, uint8_t b) {
  config_store::LightSetting s;
  s.selectItem = mode, s.light = light, s.speed = speed, s.fx = fx, s.multiColor = multi;
  s.red = r, s.green = g, s.blue = b;
  return s;
}

// The setting is packed into the device's four light words, the same form same mode reads a
// device's current mode from.
void Store(CTessaronUSBDevice& d, const config_store::LightSetting& s) {
  const auto w = config_store::LightSettingToWords(s);
  d.SetLightInfo(w[0], w[1], w[2], w[3]);
}

// Unpacks the device's stored words and returns only the mode code.
uint8_t CodeOf(const CTessaronUSBDevice& d) {
  return config_store::LightSettingFromWords(d.GetLightInfoWords()).selectItem;
}

// Each test gets emulated devices in a fresh directory, with one attached device per family;
// lists_ holds them in the order keyboard, mouse, pad, headset.
class SameModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(devices_.Start(talvo::test::MakeTempDir("devsim"), &error)) << error;
    Attach(keyboard_, devices::kClassKeyboard, talvo::test::kRowKeyboardReceiver);
    Attach(mouse_, devices::kClassMouse, talvo::test::kRowMouseCable);
    Attach(pad_, devices::kClassMousePad, talvo::test::kRowPad);
    Attach(headset_, devices::kClassHeadset, talvo::test::kRowHeadset);
    lists_ = {{{&keyboard_}, {&mouse_}, {&pad_}, {&headset_}}};
  }
  // The device objects are removed before the emulation stops.
  void TearDown() override {
    for (CTessaronUSBDevice* d : {&keyboard_, &mouse_, &pad_, &headset_}) d->Remove();
    devices_.Stop();
  }
  // The device takes the identity of the emulated row and must open that row's link; a failed
  // attach fails the test.
  void Attach(CTessaronUSBDevice& d, int deviceClass, int row) {
    d.SetUpFromTables(deviceClass, "test", nullptr, talvo::test::EmulatedDevices::IdentityRow(row), nullptr);
    ASSERT_EQ(d.AttachLink(devices_.Slot(row)), devlink::RESULT_OK) << row;
  }
  std::vector<CTessaronUSBDevice*> All() { return {&keyboard_, &mouse_, &pad_, &headset_}; }

  talvo::test::EmulatedDevices devices_;
  RecordingDevice keyboard_, mouse_, pad_, headset_;
  FamilyLists lists_;
  light_sync::SyncParamsStore params_;
};

// The selected pad's mode 2 becomes a different code in each family, here keyboard 5, mouse 0, pad
// 2 and headset 2, applied in family order including the pad itself.
TEST_F(SameModeTest, FromThePadEveryFamilyJoinsWithItsOwnCodeInFamilyOrder) {
  Store(pad_, Setting(2, 2, 1, 1, 0, 10, 20, 30));
  config_store::LightSetting keyboardOwn = Setting(20, 0, 0, 0, 0, 0, 0, 0);
  keyboardOwn.zzccLedMode = 6;
  keyboardOwn.customGroup = 3;
  Store(keyboard_, keyboardOwn);
  std::vector<std::pair<CTessaronUSBDevice*, config_store::LightSetting>> applied;
  ASSERT_TRUE(light_sync::StartSameMode(&pad_, lists_, params_,
                                        [&](CTessaronUSBDevice& d, DeviceFamily, const config_store::LightSetting& s) {
                                          EXPECT_TRUE(d.IsSyncLighting()) << "flag set before the setting is applied";
                                          applied.emplace_back(&d, s);
                                          Store(d, s);
                                        }));
  // Params record the pad's mode as 0 in the first field, with light, speed, effect, multi-colour
  // and RGB after it.
  EXPECT_EQ(params_.Load(), (light_sync::SyncLightingParams{0, 2, 1, 1, 0, 10, 20, 30}));
  ASSERT_EQ(applied.size(), 4u);
  const std::pair<CTessaronUSBDevice*, uint8_t> expected[] = {{&keyboard_, 5}, {&mouse_, 0}, {&pad_, 2}, {&headset_, 2}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(applied[i].first, expected[i].first) << i;
    EXPECT_EQ(applied[i].second.selectItem, expected[i].second) << i;
    EXPECT_EQ(CodeOf(*expected[i].first), expected[i].second) << i;
    EXPECT_TRUE(expected[i].first->IsSyncLighting()) << i;
  }
  // The keyboard keeps its own bytes past the effect bytes.
  const auto kb = config_store::LightSettingFromWords(keyboard_.GetLightInfoWords());
  EXPECT_EQ(kb.zzccLedMode, 6);
  EXPECT_EQ(kb.customGroup, 3);
  EXPECT_EQ(kb.red, 10);
}

// Keyboard mode 7 has no same-mode counterpart, and a null device has no mode at all; both must
// leave every flag, the params and the callback untouched.
TEST_F(SameModeTest, AKeyboardInAModeWithoutCounterpartStartsNothing) {
  Store(keyboard_, Setting(7, 2, 1, 1, 0, 10, 20, 30));
  int applied = 0;
  EXPECT_FALSE(light_sync::StartSameMode(&keyboard_, lists_, params_,
                                         [&](CTessaronUSBDevice&, DeviceFamily, const config_store::LightSetting&) {
                                           ++applied;
                                         }));
  // An empty callback is accepted because the null device is rejected first.
  EXPECT_FALSE(light_sync::StartSameMode(nullptr, lists_, params_, {}));
  EXPECT_EQ(applied, 0);
  for (CTessaronUSBDevice* d : All()) EXPECT_FALSE(d->IsSyncLighting());
  EXPECT_EQ(params_.Load(), light_sync::SyncLightingParams{});
  // And the loop has nobody to send a frame to.
  light_sync::LightSyncLoop loop(params_, [&](FamilyLists& out) { out = lists_; });
  EXPECT_EQ(loop.Pass(0), sys::kInfinite);
  EXPECT_EQ(loop.Frames(), 0u);
}

// The mouse's closed link keeps it out, while the selected pad still joins; the empty callback
// means no setting is applied.
TEST_F(SameModeTest, ADeviceWithAClosedLinkDoesNotJoin) {
  Store(pad_, Setting(3, 4, 0, 0, 0, 1, 2, 3));
  mouse_.DetachLink();
  light_sync::StartSameMode(&pad_, lists_, params_, {});
  EXPECT_FALSE(mouse_.IsSyncLighting());
  EXPECT_TRUE(pad_.IsSyncLighting());
}

// Only flagged devices with open links are coloured; the return value counts them, here the
// keyboard and the pad.
TEST_F(SameModeTest, APushColoursEveryZoneOfFlaggedDevicesOnly) {
  pad_.SetSyncLighting(true);
  keyboard_.SetSyncLighting(true);
  headset_.SetSyncLighting(true);
  headset_.DetachLink();  // flagged, but its link closed
  // The colour word's bytes go into each zone low byte first: 0A, 14, 1E, 3C give 10, 20, 30, 60.
  EXPECT_EQ(light_sync::PushSyncColour(lists_, 0x3C1E140Au), 2);
  const effects::LedEntry word{10, 20, 30, 60};
  for (CTessaronUSBDevice* d : {&keyboard_, &pad_}) {
    const std::vector<effects::LedEntry> frame = d->PreviewFrame();
    ASSERT_EQ(static_cast<int>(frame.size()), d->LightZoneCount());
    for (size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(frame[i], word) << d->GetDeviceName() << " zone " << i;
  }
  EXPECT_EQ(keyboard_.LightZoneCount(), 170);
  // The mouse was never flagged and the headset's link is closed, so their previews stay blank.
  for (CTessaronUSBDevice* d : {&mouse_, &headset_}) {
    for (const effects::LedEntry& e : d->PreviewFrame()) EXPECT_EQ(e, effects::LedEntry{}) << d->GetDeviceName();
  }
}

// Pass takes the current time in ms and returns the wait until the next pass, or kInfinite when no
// device takes part.
TEST_F(SameModeTest, TheLoopPacesFramesAndSleepsWithoutParticipants) {
  light_sync::LightSyncLoop loop(params_, [&](FamilyLists& out) { out = lists_; });
  EXPECT_EQ(loop.Pass(1000), sys::kInfinite);
  params_.Store({light_sync::SYNC_COLOR_CYCLE, 4, 0, 0, 0, 0, 0, 0});  // speed 0: every 8 ticks
  pad_.SetSyncLighting(true);
  // Joining shows a frame at once, then one every 128 ms.
  EXPECT_EQ(loop.Pass(1000), 128u);
  EXPECT_EQ(loop.Frames(), 1u);
  const effects::LedEntry first = pad_.PreviewFrame()[0];
  EXPECT_EQ(first, (effects::LedEntry{255, 3, 0, 255}));  // wheel entry 1
  // Passes at 16 ms steps before 1128 fall short of the 128 ms interval and must not draw.
  for (uint64_t t = 1016; t < 1128; t += 16) loop.Pass(t);
  EXPECT_EQ(loop.Frames(), 1u);
  loop.Pass(1128);
  EXPECT_EQ(loop.Frames(), 2u);
  EXPECT_NE(pad_.PreviewFrame()[0], first);
  // Speed 4: every tick.
  params_.Store({light_sync::SYNC_COLOR_CYCLE, 4, 4, 0, 0, 0, 0, 0});
  // Raising the speed takes effect on the next pass, which draws and then asks for 16 ms.
  EXPECT_EQ(loop.Pass(1144), 16u);
  EXPECT_EQ(loop.Frames(), 3u);
  // The pad leaves: nobody takes part, the loop sleeps until woken.
  pad_.SetSyncLighting(false);
  EXPECT_EQ(loop.Pass(1160), sys::kInfinite);
  EXPECT_EQ(loop.Frames(), 3u);
}

// The debug sink runs on the loop's thread, so its lines are collected under a lock.
TEST_F(SameModeTest, TheThreadBlocksUntilWokenAndWritesItsExitLine) {
  QStringList lines;
  std::mutex linesLock;
  sys::SetDebugSink([&](std::string_view l) {
    std::lock_guard lock(linesLock);
    lines << QString::fromUtf8(l.data(), static_cast<int>(l.size()));
  });
  light_sync::LightSyncLoop loop(params_, [&](FamilyLists& out) { out = lists_; });
  sys::Event exit;
  std::thread t([&] { loop.Run(exit); });
  sys::SleepMs(300);
  // With no participants, the first pass returns an infinite wait, so the thread should block
  // instead of running more passes.
  EXPECT_EQ(loop.Passes(), 1u) << "the idle loop woke up";
  // Same mode starts: the wake-up brings frames every 16 ms.
  Store(mouse_, Setting(2, 4, 4, 0, 0, 9, 8, 7));  // mouse static
  ASSERT_TRUE(light_sync::StartSameMode(&mouse_, lists_, params_, {}));
  // Starting same mode only sets flags and params; Wake is what ends the thread's infinite wait.
  loop.Wake();
  ASSERT_TRUE(WaitFor([&] { return loop.Frames() >= 5; }, 10000));
  // Static mode copies the mouse's RGB into every pad zone, with 255 as the fourth byte.
  EXPECT_EQ(pad_.PreviewFrame()[3], (effects::LedEntry{9, 8, 7, 255}));
  // Setting the event ends Run, which must write its exit line exactly once.
  exit.Set();
  t.join();
  // The sink is cleared before the lines are read so no late line races the check.
  sys::SetDebugSink(nullptr);
  std::lock_guard lock(linesLock);
  EXPECT_EQ(lines.count(QString::fromUtf8(light_sync::kSyncThreadExitText)), 1);
}

// The UI thread starts and ends same mode and appends devices while the
// thread pushes (run under ThreadSanitizer).
TEST_F(SameModeTest, TheThreadRacesWithTheUiThreadCleanly) {
  // The loop takes a copy of the lists under the lock, as a UI thread appending devices would
  // provide.
  std::mutex listsLock;
  FamilyLists shared = {{{&keyboard_}, {&mouse_}, {}, {}}};
  auto snapshot = [&] {
    std::lock_guard lock(listsLock);
    return shared;
  };
  light_sync::LightSyncLoop loop(params_, [&](FamilyLists& out) { out = snapshot(); });
  sys::Event exit;
  std::thread t([&] { loop.Run(exit); });
  Store(mouse_, Setting(1, 4, 4, 0, 0, 0, 0, 0));  // mouse colour cycle
  // Every third step restarts same mode and wakes the loop; the other steps clear the flags or set
  // them on every device but the pad; at step 10 the pad and headset are appended.
  for (int i = 0; i < 60; ++i) {
    if (i == 10) {
      std::lock_guard lock(listsLock);
      shared[2].push_back(&pad_);
      shared[3].push_back(&headset_);
    }
    if (i % 3 == 0) {
      light_sync::StartSameMode(&mouse_, snapshot(), params_, {});
      loop.Wake();
    } else {
      for (CTessaronUSBDevice* d : All()) d->SetSyncLighting(i % 3 == 2 && d != &pad_);
    }
    sys::SleepMs(5);
  }
  // A final restart and wake must still produce more than two new frames, so the loop survived the
  // churn.
  light_sync::StartSameMode(&mouse_, snapshot(), params_, {});
  loop.Wake();
  const uint64_t frames = loop.Frames();
  ASSERT_TRUE(WaitFor([&] { return loop.Frames() > frames + 2; }, 10000));
  exit.Set();
  t.join();
}

// --- audio ------------------------------------------------------------------------

std::vector<uint8_t> LevelBytes(const std::array<int32_t, 500>& levels) {
  // The 500 levels become 2000 bytes, the size OnLevels is handed here.
  std::vector<uint8_t> data(2000);
  std::memcpy(data.data(), levels.data(), data.size());  // little-endian host
  return data;
}

// Only the first keyboard in its list receives level means, and the mouse list's first device gets
// its bands.
TEST_F(SameModeTest, BandMeansReachTheFirstKeyboardEveryThirdFrame) {
  RecordingDevice secondKeyboard;
  FamilyLists lists = {{{&keyboard_, &secondKeyboard}, {&mouse_}, {}, {}}};
  light_sync::AudioDispatch audio;
  std::array<int32_t, 500> eights{};
  eights[0] = eights[1] = eights[2] = eights[3] = 8;
  const std::array<int32_t, 500> zeros{};
  audio.OnLevels(LevelBytes(eights), lists, true, true);
  audio.OnLevels(LevelBytes(zeros), lists, true, true);
  EXPECT_TRUE(keyboard_.levels.empty());
  audio.OnLevels(LevelBytes(eights), lists, true, true);
  ASSERT_EQ(keyboard_.levels.size(), 1u);
  // 32 / 4 = 8, (8 + 32) / 4 = 10, (10 + 32) / 4 = 10
  EXPECT_EQ(keyboard_.levels[0][0], 10);
  EXPECT_EQ(keyboard_.levels[0][1], 0);
  ASSERT_EQ(mouse_.mouseBands.size(), 1u);
  EXPECT_EQ(mouse_.mouseBands[0][0], 10);
  EXPECT_TRUE(secondKeyboard.levels.empty());
  // Empty data is not a frame.
  audio.OnLevels({}, lists, true, true);
  audio.OnLevels(LevelBytes(zeros), lists, true, true);
  audio.OnLevels(LevelBytes(zeros), lists, true, true);
  EXPECT_EQ(keyboard_.levels.size(), 1u);
  audio.OnLevels(LevelBytes(zeros), lists, true, true);
  EXPECT_EQ(keyboard_.levels.size(), 2u);
}

// The first six bytes go to the first keyboard; empty data hands nothing over.
TEST_F(SameModeTest, SixBytesReachTheFirstKeyboard) {
  light_sync::AudioDispatch audio;
  const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
  audio.OnBytes(data, lists_);
  ASSERT_EQ(keyboard_.bytes.size(), 1u);
  EXPECT_EQ(keyboard_.bytes[0], (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
  audio.OnBytes({}, lists_);
  EXPECT_EQ(keyboard_.bytes.size(), 1u);
  // No keyboard object: nowhere to go.
  FamilyLists noKeyboard = {{{}, {&mouse_}, {}, {}}};
  // With no keyboard object, the count of handed-over bytes stays at one.
  audio.OnBytes(data, noKeyboard);
  EXPECT_EQ(audio.BytesHandedOver(), 1u);
}

// Twelve alternating extreme frames give four keyboard outputs, and every mean in the last is
// clamped at INT32_MAX.
TEST_F(SameModeTest, ExtremeLevelsAlternatingReachTheKeyboardSaturated) {
  light_sync::AudioDispatch audio;
  std::array<int32_t, 500> low, high;
  low.fill(INT32_MIN);
  high.fill(INT32_MAX);
  for (int i = 0; i < 12; ++i) audio.OnLevels(LevelBytes(i % 2 ? high : low), lists_, true, true);
  ASSERT_EQ(keyboard_.levels.size(), 4u);
  for (int32_t mean : keyboard_.levels.back()) EXPECT_EQ(mean, INT32_MAX);
}

}  // namespace
