// The ALSA backend for real: the headset's sound card is found in the sysfs
// sound class under umockdev (a USB device 0c76:1630 with its interface and
// sound card), and its mixer is alsa-lib's own, opened as "hw:N" and served
// by a test control plugin (fixtures/test_ctl_plugin.c) through a generated
// ALSA configuration. Runs under the umockdev preload library (see
// CMakeLists.txt).

#include <alsa/asoundlib.h>
#include <umockdev.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/audio/alsa_backend.h"
#include "platform/audio/conf_lib.h"
#include "test_env.h"

#ifndef TALVO_TEST_CTL_PLUGIN
#error "the build names the test control plugin"
#endif

namespace audio {
namespace {

// The headset's USB device and a second, different USB sound card on the same bus.
constexpr const char* kUsb = "/devices/pci0000:00/0000:00:14.0/usb1/1-4";
constexpr const char* kOtherUsb = "/devices/pci0000:00/0000:00:14.0/usb1/1-6";

// Builds umockdev records for a USB device, its interface ":1.0" and the sound card under that
// interface. Its device link leads back to the interface: for ".../1-4" and card 1 the card is
// ".../1-4/1-4:1.0/sound/card1".
std::string UsbRecord(const std::string& usb, const char* vendor, const char* product, int card) {
  const std::string port = usb.substr(usb.rfind('/') + 1);
  const std::string iface = usb + "/" + port + ":1.0";
  std::ostringstream r;
  r << "P: " << usb << "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: idVendor=" << vendor
    << "\nA: idProduct=" << product << "\n\n"
    << "P: " << iface << "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=00\n\n"
    << "P: " << iface << "/sound/card" << card << "\nE: SUBSYSTEM=sound\nA: number=" << card
    << "\nL: device=../../../" << port << ":1.0\n\n";
  return r.str();
}

class AlsaUnderUmockdev : public ::testing::Test {
 protected:
  // ctl.hw is redefined so that "hw:N" opens the test plugin with card N and the shared state
  // file. The variable is set before any alsa-lib call in the process.
  static void SetUpTestSuite() {
    // One configuration for the whole process: alsa-lib reads it once.
    const std::filesystem::path dir = talvo::test::MakeTempDir("alsa");
    stateFile_ = new std::string((dir / "mixer-values").string());
    const std::filesystem::path conf = dir / "asound.conf";
    std::ofstream out(conf);
    out << "ctl_type.talvotest { lib \"" << TALVO_TEST_CTL_PLUGIN << "\" }\n"
        << "ctl.hw {\n  @args [ CARD ]\n  @args.CARD { type string default \"0\" }\n"
        << "  type talvotest\n  card $CARD\n  state \"" << *stateFile_ << "\"\n}\n";
    out.close();
    setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
  }

  void SetUp() override {
    // Removes values left by an earlier test so that they are not read back.
    std::remove(stateFile_->c_str());
    testbed_ = umockdev_testbed_new();
    // Outside the mock environment the added records would not be seen as sysfs devices.
    ASSERT_TRUE(umockdev_in_mock_environment())
        << "run under the umockdev preload library (ctest does; by hand: umockdev-wrapper)";
    // The headset is card 1; the other USB card is card 0.
    Add(UsbRecord(kUsb, "0c76", "1630", 1));
    Add(UsbRecord(kOtherUsb, "046d", "0a44", 0));  // another USB sound card
  }
  void TearDown() override {
    if (testbed_) g_object_unref(testbed_);
  }
  void Add(const std::string& record) {
    GError* error = nullptr;
    ASSERT_TRUE(umockdev_testbed_add_from_string(testbed_, record.c_str(), &error)) << (error ? error->message : "");
  }
  // The plugin's four mixer values, from the first line of the state file.
  static std::string MixerValues() {
    std::ifstream in(*stateFile_);
    std::string line;
    std::getline(in, line);
    return line;
  }
  // A library over the real ALSA backend with a fresh state file. Initialisation must succeed
  // before the device list is built.
  std::unique_ptr<CConfLib> MakeLib() {
    auto lib = std::make_unique<CConfLib>(
        ConfLibOptions{std::make_unique<AlsaBackend>(), talvo::test::MakeTempDir("st") / "state.json", 200});
    EXPECT_EQ(lib->ConfLibInit(), kConfOk);
    lib->CreateDeviceList();
    return lib;
  }
  // Returns the value's text, or "ERR " and the return code, so that failures can be compared as
  // strings.
  static std::wstring Get(CConfLib& lib, DeviceRecord record, const wchar_t* name) {
    std::vector<wchar_t> buffer(kFeatureBufferBytes / sizeof(wchar_t));
    void* value = buffer.data();
    const int rc = lib.PropertyControl(record, name, &value, nullptr, kGet);
    return rc == kConfOk ? std::wstring(buffer.data()) : L"ERR " + std::to_wstring(rc);
  }
  template <typename T>
  static int Set(CConfLib& lib, DeviceRecord record, const wchar_t* name, T v, int32_t channel = -1) {
    std::vector<uint8_t> buffer(kValueBufferBytes);
    std::memcpy(buffer.data(), &v, sizeof v);
    void* value = buffer.data();
    int32_t params[3] = {channel, 0, 0};
    void* param = params;
    return lib.PropertyControl(record, name, &value, &param, kSet);
  }

  static std::string* stateFile_;
  UMockdevTestbed* testbed_ = nullptr;
};

std::string* AlsaUnderUmockdev::stateFile_ = nullptr;

TEST_F(AlsaUnderUmockdev, FindsOnlyTheHeadsetCardInTheSoundClass) {
  const std::vector<SoundCard> cards = FindHeadsetSoundCards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].cardIndex, 1);
  EXPECT_EQ(cards[0].usbDevicePath, kUsb);
  EXPECT_EQ(cards[0].key, kUsb);
}

TEST_F(AlsaUnderUmockdev, MicrophoneAndMonitoringReachTheMicElement) {
  auto lib = MakeLib();
  int count = 0;
  ASSERT_EQ(lib->GetDeviceCount(kCaptureFlow, &count), kConfOk);
  ASSERT_EQ(count, 1);
  DeviceRecord capture;
  ASSERT_EQ(lib->GetDeviceById(kCaptureFlow, 0, &capture), kConfOk);

  // Plugin values: playback switch, playback volume, capture switch, capture volume.
  ASSERT_EQ(Set(*lib, capture, L"VolumeScalarControl", 0.35f), kConfOk);
  EXPECT_EQ(MixerValues(), "1 8 1 6");
  EXPECT_EQ(Get(*lib, capture, L"VolumeScalarControl"), L"0.35");
  ASSERT_EQ(Set(*lib, capture, L"MuteControl", int32_t{1}), kConfOk);
  // Capture mute clears the capture switch. The AA controls change the playback pair: 0.75 on
  // channel 0 gives volume 12, and mute clears the playback switch.
  EXPECT_EQ(MixerValues(), "1 8 0 6");
  EXPECT_EQ(Get(*lib, capture, L"MuteControl"), L"1");
  ASSERT_EQ(Set(*lib, capture, L"AAVolumeScalarControl", 0.75f, 0), kConfOk);
  ASSERT_EQ(Set(*lib, capture, L"AAMuteControl", int32_t{1}), kConfOk);
  EXPECT_EQ(MixerValues(), "0 12 0 6");

  // The dB scale of the card's TLV: -12 dB .. +12 dB in 1.5 dB steps.
  EXPECT_EQ(Get(*lib, capture, L"GetMaxVol"), L"12");
  EXPECT_EQ(Get(*lib, capture, L"GetMinVol"), L"-12");
  EXPECT_EQ(Get(*lib, capture, L"GetVolStep"), L"1.5");
  // Raw 6 is -12 + 6 × 1.5 = -3 dB. Setting 4.5 dB gives (4.5 + 12) / 1.5 = raw 11.
  EXPECT_EQ(Get(*lib, capture, L"VolumeControl"), L"-3");  // raw 6
  ASSERT_EQ(Set(*lib, capture, L"VolumeControl", 4.5f), kConfOk);
  EXPECT_EQ(MixerValues(), "0 12 0 11");
}

TEST_F(AlsaUnderUmockdev, TheCardIsFoundAgainAfterAReplug) {
  auto lib = MakeLib();
  DeviceRecord capture;
  ASSERT_EQ(lib->GetDeviceById(kCaptureFlow, 0, &capture), kConfOk);
  ASSERT_EQ(Set(*lib, capture, L"VolumeScalarControl", 0.5f), kConfOk);

  // Unplugged: the card, the interface and the USB device go, deepest first.
  const std::string usb = std::string("/sys") + kUsb;
  umockdev_testbed_remove_device(testbed_, (usb + "/1-4:1.0/sound/card1").c_str());
  umockdev_testbed_remove_device(testbed_, (usb + "/1-4:1.0").c_str());
  umockdev_testbed_remove_device(testbed_, usb.c_str());
  EXPECT_TRUE(FindHeadsetSoundCards().empty());
  // The record remains, but with the card gone its controls report kConfIoFailed.
  EXPECT_EQ(Get(*lib, capture, L"MuteControl"), L"ERR " + std::to_wstring(kConfIoFailed));

  Add(UsbRecord(kUsb, "0c76", "1630", 3));
  ASSERT_EQ(FindHeadsetSoundCards().at(0).cardIndex, 3);
  // After replugging on card 3 the same record works again, so it is not tied to the old card
  // number.
  ASSERT_EQ(Set(*lib, capture, L"VolumeScalarControl", 1.0f), kConfOk);
  EXPECT_EQ(MixerValues(), "1 8 1 16");
}

// Shared between the callback and the waiting test: the mutex guards events, and changed wakes the
// waiter.
struct Seen {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> events;
};

TEST_F(AlsaUnderUmockdev, UdevEventsOfTheSoundClassReachTheCallback) {
  auto lib = MakeLib();
  Seen seen;
  ASSERT_EQ(lib->RegisterCallbackFunction(
                [](int event, DeviceRecord, void* context) {
                  auto* s = static_cast<Seen*>(context);
                  std::lock_guard lock(s->mutex);
                  s->events.push_back(event);
                  s->changed.notify_all();
                },
                &seen),
            kConfOk);
  const std::string second = "/devices/pci0000:00/0000:00:14.0/usb2/2-1";
  Add(UsbRecord(second, "0c76", "1630", 4));
  // An add uevent for the new card's sound device. The test waits up to 10 s for the first event,
  // which must be kCardArrived.
  umockdev_testbed_uevent(testbed_, ("/sys" + second + "/2-1:1.0/sound/card4").c_str(), "add");
  {
    std::unique_lock lock(seen.mutex);
    ASSERT_TRUE(seen.changed.wait_for(lock, std::chrono::seconds(10), [&] { return !seen.events.empty(); }));
    EXPECT_EQ(seen.events[0], kCardArrived);
  }
  // Unregistered before seen goes out of scope, so that the callback cannot reach it afterwards.
  ASSERT_EQ(lib->RegisterCallbackFunction(nullptr, nullptr), kConfOk);
}

}  // namespace
}  // namespace audio
