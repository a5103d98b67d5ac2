#pragma once
// The headset's audio half without any window: start-up with the audio
// configuration library (pick the render and capture devices, probe with
// neutral values, read the state), the eleven audio operations, and the
// state they keep in the profile ("SystemSetStages", the preset and custom
// curve values, the curve names). The device object feeds it the panel
// values and shows what it returns; library calls happen on the UI thread.
//
// Operations return 1 on success and 0 or -1 otherwise; a failing library
// call leaves state and profile as they were.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config_store/headset_profile_data.h"
#include "devices/headset/headset_eq_presets.h"
#include "platform/audio/conf_lib.h"

namespace headset {

// Language keys of the messages the audio operations ask the window to show.
inline constexpr const char* kNameTakenMessage = "message_text_5";
inline constexpr const char* kCurveLimitMessage = "eq_curve_limit_text";
inline constexpr const char* kCurveNeedsNameMessage = "eq_curve_no_name_text";

// Debug texts of the start-up.
inline constexpr const char* kInitFailedText = "ConfLibInit called failed!";
inline constexpr const char* kFeatureFailedText = "UpdateAPOAvailable failed!";

struct AudioDevice {
  bool present = false;
  audio::DeviceRecord record;
  std::array<uint32_t, 3> features{};  // feature fields 0, 4 and 6
};

// What SaveCustomEq did: result 1 saved (newIndex >= 0: a new curve at that
// index), 0 the name is taken, -1 refused; messageKey names the message to
// show (empty: none).
struct SaveCurveResult {
  int result = -1;
  int newIndex = -1;
  std::string messageKey;
};

// What DeleteCustomEq did: deleted or not, and the state to show.
struct DeleteCurveResult {
  bool deleted = false;
  bool curvesLeft = false;
};

class HeadsetAudio {
 public:
  using MessageSink = std::function<void(const std::string& text)>;

  HeadsetAudio(audio::CConfLib& lib, config_store::CHs6533Profiledata& profile);

  // Debug texts of the start-up go here (default: the debug output).
  void SetMessageSink(MessageSink sink) { messages_ = std::move(sink); }

  // ConfLibInit, then PickDevices, then (with a render device) the probe.
  void StartUp();
  // Lists the cards again and picks the devices (also at attach: the sound
  // card can appear after the HID interface). False without a render device.
  bool PickDevices();
  // Every property the headset uses gets a value: one whose get fails is set
  // to its neutral value.
  void Probe();
  // Stages, current band values (of the preset, or of the selected custom
  // curve for 13) and curve names from the profile.
  void LoadFromProfile();
  // Microphone, monitoring and voice-changer state from the library; the
  // library's values win over the profile's (stored and saved when they
  // differ).
  void ReadLibraryState();
  // Sends what the state shows (microphone, monitoring, equaliser, voice
  // changer) to the library: after a profile switch or reset.
  int ApplyToLibrary();

  int SetMicMute();
  int SetMicLevel(int level);
  int SetMonitorMute();
  int SetMonitorLevel(int level);
  // n 1-12: the preset; 13: the custom type with the curve `curveSelection`
  // (-1: none). Other n: nothing, 0.
  int SetEqPreset(int n, int curveSelection = -1);
  // Band i (0-9) to value; *switchedToCustom tells whether the type became 13.
  int SetEqBand(int band, int value, bool* switchedToCustom = nullptr);
  int ApplyCustomEq(int selection);
  SaveCurveResult SaveCustomEq(const std::wstring& name, int selection, const EqBands& sliderValues);
  DeleteCurveResult DeleteCustomEq(int selection);
  int SetVoiceChanger(bool on);
  int SelectVoice(int n);

  const config_store::HeadsetSystemSetStages& Stages() const { return stages_; }
  const EqBands& Bands() const { return bands_; }
  const std::vector<std::wstring>& CurveNames() const { return curveNames_; }
  bool MicMuted() const { return micMuted_; }
  bool MonitorMuted() const { return monitorMuted_; }
  const AudioDevice& Render() const { return render_; }
  const AudioDevice& Capture() const { return capture_; }
  // Texts for display: microphone dB range, step and level.
  const std::wstring& MaxVolText() const { return maxVol_; }
  const std::wstring& MinVolText() const { return minVol_; }
  const std::wstring& VolStepText() const { return volStep_; }
  const std::wstring& VolumeText() const { return volume_; }
  const std::wstring& MonitorVolumeText() const { return monitorVolume_; }

 private:
  bool SetInt(const AudioDevice& d, const wchar_t* name, int32_t v, const int32_t* param = nullptr);
  bool SetFloat(const AudioDevice& d, const wchar_t* name, float v, int32_t channel);
  bool Get(const AudioDevice& d, const wchar_t* name, std::wstring* text, int32_t channel = -1);
  bool SendBands(const EqBands& bands);
  void ReadFeatures(AudioDevice& d);
  void StoreStages();
  void Message(const std::string& text);
  EqBands BandsOf(const std::vector<int>& values) const;

  audio::CConfLib& lib_;
  config_store::CHs6533Profiledata& profile_;
  MessageSink messages_;

  AudioDevice render_;
  AudioDevice capture_;
  config_store::HeadsetSystemSetStages stages_;
  EqBands bands_{};
  std::vector<std::wstring> curveNames_;
  bool micMuted_ = false;
  bool monitorMuted_ = false;
  std::wstring maxVol_, minVol_, volStep_, volume_, monitorVolume_;
};

// level x 100 of a scalar text, rounded ("0.29" is 29, not 28).
int ScalarTextToLevel(const std::wstring& text);

// Curve names are compared ignoring case and surrounding blanks.
std::wstring TrimName(const std::wstring& name);
bool SameCurveName(const std::wstring& a, const std::wstring& b);

}  // namespace headset
