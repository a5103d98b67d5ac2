#pragma once
// The headset's audio configuration library (no Qt). The calls keep the
// shape the headset code expects of such a library:
//
//   ConfLibInit() == 0;  CreateDeviceList();
//   GetDeviceCount(kRenderFlow, &n);  GetDeviceById(kRenderFlow, i, &record);
//   PropertyControl(record, L"MuteControl", &valuePtr, &paramPtr, kGet);
//   RegisterCallbackFunction(cb, ctx);  ConfLibUnInit();
//
// Devices: one render record {id, 1, 0, 1} and one capture record
// {id, 2, 0, 1} per headset sound card (USB identity 0c76:1630); the card
// of the preferred USB device (the headset whose HID interface is in use)
// comes first. A record names the card by a stable id, so it keeps working
// after the card is re-plugged and gets another ALSA number.
//
// Properties. A get writes wide decimal text (NUL-terminated) into the value
// buffer, which holds kValueBufferBytes (kFeatureBufferBytes for
// "GetSupportFeature"); a set reads a 32-bit int or float at the buffer
// start. The parameter buffer, where given, starts with the channel
// (-1 = all).
//   capture, the "Mic" element's capture side (the microphone):
//     "MuteControl" int (1 = switch off), "VolumeScalarControl" float 0..1
//     (linear over the raw range), "VolumeControl" float dB, "GetMaxVol",
//     "GetMinVol", "GetVolStep" (dB, get only);
//   capture, the same names with "AA" on the element's playback side (the
//     microphone monitoring): "AAMuteControl", "AAVolumeScalarControl",
//     "AAVolumeControl", "GetAAMaxVol", "GetAAMinVol", "GetAAVolStep";
//   both: "GetSupportFeature" (get only): seven comma-separated integers;
//   everything else the headset names (equaliser, surround, voice changer,
//     echo, noise cancelling) is state of the library, kept per headset in a
//     JSON file: a get fails until the property was set once. The file is
//     written by the library's saver thread shortly after a change (a burst
//     of sets is written once) and at ConfLibUnInit.
// A scalar reads back exactly as it was set while the raw value it produced
// is still in force.
//
// Results: 0 success, a negative kConf* code otherwise. Every call is
// thread-safe. Callbacks come from the library's watcher thread, without any
// lock of the library held; they must not call ConfLibUnInit or
// RegisterCallbackFunction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/sys/worker_thread.h"

namespace audio {

inline constexpr int kRenderFlow = 0;
inline constexpr int kCaptureFlow = 1;

inline constexpr int kGet = 0;
inline constexpr int kSet = 1;

inline constexpr int kConfOk = 0;
inline constexpr int kConfNotInitialised = -1;
inline constexpr int kConfNoDevice = -2;
inline constexpr int kConfUnknownProperty = -3;
inline constexpr int kConfBadValue = -4;
inline constexpr int kConfNotSet = -5;
inline constexpr int kConfIoFailed = -6;
inline constexpr int kConfBadArgument = -7;

inline constexpr int32_t kKindRender = 1;
inline constexpr int32_t kKindCapture = 2;
inline constexpr int32_t kStateActive = 1;

inline constexpr size_t kValueBufferBytes = 1024;
inline constexpr size_t kFeatureBufferBytes = 2048;

// Bit of the capture device's first feature field: the voice changer exists.
inline constexpr uint32_t kFeatureMagicVoice = 0x20000;
inline constexpr int kFeatureFieldCount = 7;

inline constexpr int kCardArrived = 1;
inline constexpr int kCardRemoved = 2;

struct DeviceRecord {
  int32_t id = 0;
  int32_t kind = 0;
  int32_t reserved = 0;
  int32_t state = 0;

  bool operator==(const DeviceRecord&) const = default;
};
static_assert(sizeof(DeviceRecord) == 16);

// event kCardArrived or kCardRemoved; record is the card's render record.
using ConfLibCallback = void (*)(int event, DeviceRecord record, void* context);

struct ConfLibOptions {
  std::unique_ptr<AudioBackend> backend;
  // Where the per-headset state lives; empty: the program's config folder.
  std::filesystem::path stateFile;
  // Safety rescan of the watcher when the backend's change descriptor stays
  // quiet.
  int watcherRescanMs = 2000;
};

class CConfLib {
 public:
  explicit CConfLib(ConfLibOptions options);
  ~CConfLib();
  CConfLib(const CConfLib&) = delete;
  CConfLib& operator=(const CConfLib&) = delete;

  int ConfLibInit();
  void CreateDeviceList();
  int GetDeviceCount(int flow, int* count);
  int GetDeviceById(int flow, int index, DeviceRecord* record);
  int PropertyControl(DeviceRecord record, const wchar_t* property, void** value, void** param, int setFlag);
  // nullptr unregisters; the watcher thread runs only while one is set.
  int RegisterCallbackFunction(ConfLibCallback callback, void* context);
  int ConfLibUnInit();

  // The card whose USB device has this sysfs path is listed first.
  void SetPreferredUsbDevice(const std::string& usbDevicePath);

  // Writes the state file now when something changed; false when it could
  // not be written (it is tried again after the next change and at UnInit).
  bool FlushState() { return SaveState(); }

  AudioBackend& Backend() { return *backend_; }
  const std::filesystem::path& StateFile() const { return stateFile_; }

 private:
  struct Card {
    std::string key;
    std::string usbDevicePath;
  };
  struct ScalarMemo {
    float scalar = 0;
    long raw = 0;
  };

  int MixerProperty(const Card& card, const struct PropertyInfo& info, void** value, void** param, int setFlag);
  int StateProperty(const Card& card, const struct PropertyInfo& info, void** value, int setFlag);
  int FeatureProperty(const Card& card, int flow, void** value);
  int IdForKey(const std::string& key);
  const Card* CardForRecord(const DeviceRecord& record, int* flow) const;
  bool CardPresent(const Card& card);
  void LoadState();
  bool SaveState();
  void SaveLoop(sys::Event& exitEvent);
  static constexpr uint32_t kSaveDelayMs = 100;
  void WatchLoop(sys::Event& exitEvent, ConfLibCallback callback, void* context, int wakeFd,
                 std::set<std::string> known);

  std::unique_ptr<AudioBackend> backend_;
  std::filesystem::path stateFile_;
  int watcherRescanMs_;

  mutable std::mutex mutex_;  // everything below, and every backend call
  bool initialised_ = false;
  std::string preferredUsbDevice_;
  std::vector<Card> cardsById_;             // index = record id
  std::vector<int> listedIds_;              // CreateDeviceList's snapshot
  std::map<std::pair<int, int>, ScalarMemo> scalarMemo_;  // (id, side)
  // key -> flow ("render"/"capture") -> property -> value
  std::map<std::string, std::map<std::string, std::map<std::string, int32_t>>> state_;

  bool stateDirty_ = false;
  std::mutex saveMutex_;  // taken before mutex_
  sys::Event saveRequest_{sys::Event::ResetMode::Auto, false};
  sys::WorkerThread saver_;

  std::mutex callbackMutex_;  // callback_, context_, watcher_ (taken before mutex_)
  ConfLibCallback callback_ = nullptr;
  void* context_ = nullptr;
  int wakeFd_ = -1;
  sys::WorkerThread watcher_;
};

// The USB device a sysfs path lies under: the path up to (not including) its
// first USB interface component ("1-4:1.0"); empty when there is none.
std::string UsbDeviceOfSysfsPath(const std::string& sysfsPath);

// The library's feature text of a device: seven fields, the first holding
// kFeatureMagicVoice for capture.
std::string DefaultFeatureText(int flow);

// A float as the library writes it into a get's text ("0.35", "-12").
std::wstring FormatDecimal(double value);

}  // namespace audio
