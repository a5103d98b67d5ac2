/*
 * Drives the headset's audio settings through the audio configuration library and mirrors them in
 * the profile. StartUp initialises the library, PickDevices chooses one render and one capture
 * device and reads their feature fields, and Probe gives every used property a value;
 * LoadFromProfile then fills the cached stages, bands and curve names, and ReadLibraryState lets
 * the library's current values override them. Every property access goes through SetInt, SetFloat
 * and Get, which report false without calling the library when the device is absent. Most setters
 * change the library first and update the cached state and the profile only once that succeeds.
 */
#include "devices/headset/headset_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <sstream>

#include "platform/sys/debug_output.h"

namespace headset {
namespace {

using audio::kCaptureFlow;
using audio::kRenderFlow;

// Property names in band order: entry i is band i for SendBands and SetEqBand.
constexpr const wchar_t* kEqBandNames[kEqBandCount] = {L"EQ_Slider1", L"EQ_Slider2", L"EQ_Slider3", L"EQ_Slider4",
                                                        L"EQ_Slider5", L"EQ_Slider6", L"EQ_Slider7", L"EQ_Slider8",
                                                        L"EQ_Slider9", L"EQ_Slider10"};
// Parameter triple passed when probing surround, in place of SetInt's default {-1, 0, 0}.
constexpr int32_t kSurroundParams[3] = {4, -1, 0};

// Leading digits are enough: "12abc" gives 12, and leading blanks are skipped. Text with no digits
// returns false and leaves *value untouched.
bool ParseInt(const std::wstring& text, int* value) {
  wchar_t* end = nullptr;
  const long v = std::wcstol(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

// "1.5" clamps to 1.0 and gives 100, "-0.2" gives 0; text that is not a number, or parses to
// infinity or NaN, also gives 0.
int ScalarTextToLevel(const std::wstring& text) {
  wchar_t* end = nullptr;
  const double v = std::wcstod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 100.0));
}

// "  Rock " becomes "Rock". For an all-blank name, first is end and last is begin, so first < last
// fails and the result is empty.
std::wstring TrimName(const std::wstring& name) {
  const auto blank = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
  const auto first = std::find_if_not(name.begin(), name.end(), blank);
  const auto last = std::find_if_not(name.rbegin(), name.rend(), blank).base();
  return first < last ? std::wstring(first, last) : std::wstring();
}

// Trims both names, then compares character by character after towlower, so " rock" and "ROCK"
// match; differing lengths never match.
bool SameCurveName(const std::wstring& a, const std::wstring& b) {
  const std::wstring x = TrimName(a);
  const std::wstring y = TrimName(b);
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](wchar_t p, wchar_t q) {
           return std::towlower(static_cast<wint_t>(p)) == std::towlower(static_cast<wint_t>(q));
         });
}

HeadsetAudio::HeadsetAudio(audio::CConfLib& lib, config_store::CHs6533Profiledata& profile)
    : lib_(lib), profile_(profile) {}

// Without a sink, the text goes to the debug output.
void HeadsetAudio::Message(const std::string& text) {
  if (messages_) {
    messages_(text);
  } else {
    sys::DebugOut(text);
  }
}

// The value is copied into a zeroed buffer of the library's value size. The library receives the
// address of a pointer to that buffer and one to the parameters. A caller's param must point to
// three ints.
bool HeadsetAudio::SetInt(const AudioDevice& d, const wchar_t* name, int32_t v, const int32_t* param) {
  if (!d.present) return false;
  uint8_t buffer[audio::kValueBufferBytes] = {};
  std::memcpy(buffer, &v, sizeof v);
  void* value = buffer;
  int32_t params[3] = {-1, 0, 0};
  if (param) std::memcpy(params, param, sizeof params);
  void* paramPtr = params;
  return lib_.PropertyControl(d.record, name, &value, &paramPtr, audio::kSet) == audio::kConfOk;
}

// Same call shape as SetInt, with the channel as the only parameter.
bool HeadsetAudio::SetFloat(const AudioDevice& d, const wchar_t* name, float v, int32_t channel) {
  if (!d.present) return false;
  uint8_t buffer[audio::kValueBufferBytes] = {};
  std::memcpy(buffer, &v, sizeof v);
  void* value = buffer;
  int32_t params[1] = {channel};
  void* paramPtr = params;
  return lib_.PropertyControl(d.record, name, &value, &paramPtr, audio::kSet) == audio::kConfOk;
}

// The feature query gets the larger feature buffer, every other property the value buffer. *text
// changes only on success.
bool HeadsetAudio::Get(const AudioDevice& d, const wchar_t* name, std::wstring* text, int32_t channel) {
  if (!d.present) return false;
  const bool feature = std::wcscmp(name, L"GetSupportFeature") == 0;
  std::vector<wchar_t> buffer((feature ? audio::kFeatureBufferBytes : audio::kValueBufferBytes) / sizeof(wchar_t));
  void* value = buffer.data();
  int32_t params[1] = {channel};
  void* paramPtr = params;
  if (lib_.PropertyControl(d.record, name, &value, &paramPtr, audio::kGet) != audio::kConfOk) return false;
  // Forces a terminator so the copy stops inside the buffer even if the library fills it
  // completely.
  buffer.back() = L'\0';
  *text = buffer.data();
  return true;
}

void HeadsetAudio::StartUp() {
  // A failed init is only reported; device picking still runs.
  if (lib_.ConfLibInit() != audio::kConfOk) Message(kInitFailedText);
  if (PickDevices()) Probe();
}

void HeadsetAudio::ReadFeatures(AudioDevice& d) {
  std::wstring text;
  // On failure the features keep their value, which PickDevices has just reset to zero.
  if (!Get(d, L"GetSupportFeature", &text)) {
    Message(kFeatureFailedText);
    return;
  }
  std::vector<std::wstring> fields;
  std::wstringstream in(text);
  std::wstring field;
  while (std::getline(in, field, L',')) fields.push_back(field);
  // Fewer comma-separated fields than the library's count means the reply is rejected whole.
  if (fields.size() < static_cast<size_t>(audio::kFeatureFieldCount)) {
    Message(kFeatureFailedText);
    return;
  }
  const size_t used[3] = {0, 4, 6};
  // Fields 0, 4 and 6 are parsed as unsigned decimal; unparsable text gives 0.
  for (size_t k = 0; k < 3; ++k) d.features[k] = static_cast<uint32_t>(std::wcstoul(fields[used[k]].c_str(), nullptr, 10));
}

bool HeadsetAudio::PickDevices() {
  render_ = {};
  capture_ = {};
  lib_.CreateDeviceList();
  int count = 0;
  // With no render device the capture search is skipped too, so both stay absent.
  if (lib_.GetDeviceCount(kRenderFlow, &count) != audio::kConfOk || count == 0) return false;
  // Kinds in order of preference: once one is found the inner loops stop, so an earlier kind wins
  // over later ones. Only active devices count.
  for (const int32_t kind : {1, 12, 7, 4}) {
    for (int i = 0; i < count && !render_.present; ++i) {
      audio::DeviceRecord r;
      if (lib_.GetDeviceById(kRenderFlow, i, &r) == audio::kConfOk && r.kind == kind && r.state == audio::kStateActive) {
        render_.present = true;
        render_.record = r;
      }
    }
  }
  int captures = 0;
  if (lib_.GetDeviceCount(kCaptureFlow, &captures) == audio::kConfOk) {
    // The first capture device of the capture kind is taken, whatever its state.
    for (int i = 0; i < captures && !capture_.present; ++i) {
      audio::DeviceRecord r;
      if (lib_.GetDeviceById(kCaptureFlow, i, &r) == audio::kConfOk && r.kind == audio::kKindCapture) {
        capture_.present = true;
        capture_.record = r;
      }
    }
  }
  if (render_.present) ReadFeatures(render_);
  if (capture_.present) ReadFeatures(capture_);
  return render_.present;
}

void HeadsetAudio::Probe() {
  std::wstring text;
  // Each get that fails is answered by setting the neutral value. For an absent device both calls
  // return false and nothing reaches the library.
  if (!Get(render_, L"VirtualSurroundEffectControl", &text)) SetInt(render_, L"VirtualSurroundEffectControl", 0, kSurroundParams);
  for (const wchar_t* name : {L"Enable_ENC_LFX", L"ENC_SELFCALIB"}) {
    if (!Get(capture_, name, &text)) SetInt(capture_, name, 0);
  }
  if (!Get(capture_, L"VolumeControl", &text)) SetFloat(capture_, L"VolumeControl", 0.0f, -1);
  if (!Get(render_, L"Enable_EQ_GFX", &text)) SetInt(render_, L"Enable_EQ_GFX", 0);
  for (const wchar_t* name : kEqBandNames) {
    if (!Get(render_, name, &text)) SetInt(render_, name, 0);
  }
  for (const wchar_t* name : {L"Enable_RFX_GFX", L"RFX_ENVIRONMENT", L"RFX_ROOMSIZE"}) {
    if (!Get(render_, name, &text)) SetInt(render_, name, 0);
  }
  for (const wchar_t* name : {L"MuteControl", L"AAMuteControl", L"Enable_MAGICVOICE", L"MagicVoice_Selection"}) {
    if (!Get(capture_, name, &text)) SetInt(capture_, name, 0);
  }
  for (const wchar_t* name : {L"VolumeScalarControl", L"AAVolumeControl", L"AAVolumeScalarControl"}) {
    if (!Get(capture_, name, &text)) SetFloat(capture_, name, 0.0f, -1);
  }
}

// Copies up to the band count: a shorter vector leaves the remaining bands 0, and extra values are
// ignored.
EqBands HeadsetAudio::BandsOf(const std::vector<int>& values) const {
  EqBands out{};
  for (size_t i = 0; i < out.size() && i < values.size(); ++i) out[i] = values[i];
  return out;
}

void HeadsetAudio::LoadFromProfile() {
  stages_ = profile_.GetSystemSetStages();
  curveNames_ = profile_.GetCustomEqNames();
  if (stages_.eqType == kCustomEqType) {
    const int sel = stages_.customEqSelectIndex;
    // A custom type whose selected index is out of range, such as -1, gives all-zero bands.
    bands_ = (sel >= 0 && sel < static_cast<int>(curveNames_.size())) ? BandsOf(profile_.GetCustomEqValues(sel)) : EqBands{};
  } else {
    bands_ = BandsOf(profile_.GetEqValues(stages_.eqType));
  }
  // A select value of 0 means muted.
  micMuted_ = stages_.micInSelect == 0;
  monitorMuted_ = stages_.micMonitorSelect == 0;
}

void HeadsetAudio::ReadLibraryState() {
  // Snapshot used to save only when the library changed something.
  const config_store::HeadsetSystemSetStages before = stages_;
  std::wstring text;
  // These display texts are replaced only when their get succeeds.
  Get(capture_, L"GetMaxVol", &maxVol_);
  Get(capture_, L"GetMinVol", &minVol_);
  Get(capture_, L"GetVolStep", &volStep_);
  Get(capture_, L"VolumeControl", &volume_);
  int v = 0;
  if (Get(capture_, L"MuteControl", &text) && ParseInt(text, &v)) {
    micMuted_ = v != 0;
    stages_.micInSelect = micMuted_ ? 0 : 1;
  }
  if (Get(capture_, L"VolumeScalarControl", &text)) stages_.micInValue = ScalarTextToLevel(text);
  Get(capture_, L"AAVolumeControl", &monitorVolume_);
  if (Get(capture_, L"AAMuteControl", &text) && ParseInt(text, &v)) {
    monitorMuted_ = v != 0;
    stages_.micMonitorSelect = monitorMuted_ ? 0 : 1;
  }
  if (Get(capture_, L"AAVolumeScalarControl", &text)) stages_.micMonitorValue = ScalarTextToLevel(text);
  if ((capture_.features[0] & audio::kFeatureMagicVoice) != 0 && Get(capture_, L"Enable_MAGICVOICE", &text) &&
      ParseInt(text, &v)) {
    stages_.magicEnable = v != 0 ? 1 : 0;
  }
  // The library's selection 0-3 becomes magicType 1-4; other values are ignored.
  if (Get(capture_, L"MagicVoice_Selection", &text) && ParseInt(text, &v) && v >= 0 && v <= 3) stages_.magicType = v + 1;
  if (!(stages_ == before)) StoreStages();
}

// Every stage change is written and saved in one step.
void HeadsetAudio::StoreStages() {
  profile_.SetSystemSetStages(stages_);
  profile_.SaveProfile();
}

bool HeadsetAudio::SendBands(const EqBands& bands) {
  // The equaliser is enabled before the bands, which are sent in order. The first failure stops
  // the rest, so earlier bands may already be applied.
  if (!SetInt(render_, L"Enable_EQ_GFX", 1)) return false;
  for (int i = 0; i < kEqBandCount; ++i) {
    if (!SetInt(render_, kEqBandNames[i], bands[static_cast<size_t>(i)])) return false;
  }
  return true;
}

int HeadsetAudio::ApplyToLibrary() {
  if (!render_.present) return 0;
  // Each later step is written as call && ok, so the call runs even after an earlier failure. The
  // result is 0 if any failed; cached state is not changed.
  bool ok = SetInt(capture_, L"MuteControl", micMuted_ ? 1 : 0);
  ok = SetFloat(capture_, L"VolumeScalarControl", static_cast<float>(std::clamp(stages_.micInValue, 0, 100)) / 100.0f, -1) && ok;
  ok = SetInt(capture_, L"AAMuteControl", monitorMuted_ ? 1 : 0) && ok;
  ok = SetFloat(capture_, L"AAVolumeScalarControl", static_cast<float>(std::clamp(stages_.micMonitorValue, 0, 100)) / 100.0f, 0) && ok;
  ok = SendBands(bands_) && ok;
  ok = SetInt(capture_, L"Enable_MAGICVOICE", stages_.magicEnable ? 1 : 0) && ok;
  if (stages_.magicEnable) ok = SetInt(capture_, L"Enable_MICECHO", 0) && ok;
  if (stages_.magicType >= 1 && stages_.magicType <= 4) ok = SetInt(capture_, L"MagicVoice_Selection", stages_.magicType - 1) && ok;
  return ok ? 1 : 0;
}

int HeadsetAudio::SetMicMute() {
  if (!render_.present) return 0;
  const bool muted = !micMuted_;
  // Toggles rather than sets: the new state is the opposite of the cached flag.
  if (!SetInt(capture_, L"MuteControl", muted ? 1 : 0)) return 0;  // flag and option stay as they were
  micMuted_ = muted;
  stages_.micInSelect = muted ? 0 : 1;
  StoreStages();
  return 1;
}

int HeadsetAudio::SetMicLevel(int level) {
  if (!render_.present || level < 0 || level > 100) return 0;
  // Levels 0-100 map to 0.0-1.0, e.g. 45 becomes 0.45; the dB text is read back afterwards.
  if (!SetFloat(capture_, L"VolumeScalarControl", static_cast<float>(level) / 100.0f, -1)) return 0;
  Get(capture_, L"VolumeControl", &volume_);
  stages_.micInValue = level;
  StoreStages();
  return 1;
}

int HeadsetAudio::SetMonitorMute() {
  if (!render_.present) return 0;
  const bool muted = !monitorMuted_;
  if (!SetInt(capture_, L"AAMuteControl", muted ? 1 : 0)) return 0;
  monitorMuted_ = muted;
  stages_.micMonitorSelect = muted ? 0 : 1;
  StoreStages();
  return 1;
}

int HeadsetAudio::SetMonitorLevel(int level) {
  if (!render_.present || level < 0 || level > 100) return 0;
  if (!SetFloat(capture_, L"AAVolumeScalarControl", static_cast<float>(level) / 100.0f, 0)) return 0;
  Get(capture_, L"AAVolumeControl", &monitorVolume_, 1);
  stages_.micMonitorValue = level;
  StoreStages();
  return 1;
}

int HeadsetAudio::SetEqPreset(int n, int curveSelection) {
  // The custom type is stored before any curve is sent. A failing curve therefore still leaves
  // type 13 saved, and that call's result is returned.
  if (n == kCustomEqType) {
    stages_.eqType = kCustomEqType;
    StoreStages();
    if (curveSelection >= 0) return ApplyCustomEq(curveSelection);
    return 1;
  }
  // Unknown n yields no preset and returns 0 before anything is sent.
  const EqBands* preset = EqPreset(n);
  if (!preset || !render_.present) return 0;
  if (!SendBands(*preset)) return 0;
  stages_.eqType = n;
  bands_ = *preset;
  profile_.SetSystemSetStages(stages_);
  // Stages and the preset's values go into a single save.
  profile_.SetEqValues(n, *preset);
  profile_.SaveProfile();
  return 1;
}

int HeadsetAudio::SetEqBand(int band, int value, bool* switchedToCustom) {
  if (switchedToCustom) *switchedToCustom = false;
  if (band < 0 || band >= kEqBandCount || !render_.present) return 0;
  if (!SetInt(render_, kEqBandNames[band], value)) return 0;
  bands_[static_cast<size_t>(band)] = value;
  if (stages_.eqType != kCustomEqType) {
    stages_.eqType = kCustomEqType;
    // -1 marks that no saved custom curve is selected.
    stages_.customEqSelectIndex = -1;
    if (switchedToCustom) *switchedToCustom = true;
    StoreStages();
  }
  return 1;
}

int HeadsetAudio::ApplyCustomEq(int selection) {
  // The equaliser type is left as it is; only the selected curve and bands change.
  if (selection < 0 || selection >= static_cast<int>(curveNames_.size()) || !render_.present) return 0;
  const EqBands values = BandsOf(profile_.GetCustomEqValues(selection));
  if (!SendBands(values)) return 0;
  stages_.customEqSelectIndex = selection;
  bands_ = values;
  StoreStages();
  return 1;
}

SaveCurveResult HeadsetAudio::SaveCustomEq(const std::wstring& name, int selection, const EqBands& sliderValues) {
  const std::wstring trimmed = TrimName(name);
  const int count = static_cast<int>(curveNames_.size());
  // An empty trimmed name overwrites the selected curve, so a valid selection is required.
  if (trimmed.empty()) {
    if (selection < 0 || selection >= count) return {-1, -1, kCurveNeedsNameMessage};
    profile_.SetCustomEqValues(selection, sliderValues);
    bands_ = sliderValues;
    stages_.customEqSelectIndex = selection;
    profile_.SetSystemSetStages(stages_);
    profile_.SaveProfile();
    return {1, -1, {}};
  }
  // The limit is checked before duplicates. With 2 curves, saving "Bass" appends it trimmed at
  // index 2 and returns {1, 2}.
  if (count >= kMaxCustomCurves) return {-1, -1, kCurveLimitMessage};
  for (const std::wstring& existing : curveNames_) {
    if (SameCurveName(existing, trimmed)) return {0, -1, kNameTakenMessage};
  }
  curveNames_.push_back(trimmed);
  profile_.SetCustomEqValues(count, sliderValues);
  profile_.SetCustomEqNames(curveNames_);
  bands_ = sliderValues;
  stages_.customEqSelectIndex = count;
  profile_.SetSystemSetStages(stages_);
  profile_.SaveProfile();
  return {1, count, {}};
}

DeleteCurveResult HeadsetAudio::DeleteCustomEq(int selection) {
  // An out-of-range selection returns {false, false} and changes nothing.
  if (selection < 0 || selection >= static_cast<int>(curveNames_.size())) return {};
  curveNames_.erase(curveNames_.begin() + selection);
  profile_.RemoveCustomEqValues(selection);
  profile_.SetCustomEqNames(curveNames_);
  // With no curves left the type falls back to preset 1; otherwise curve 0 is selected, whichever
  // curve was deleted.
  if (curveNames_.empty()) {
    stages_.eqType = 1;
    bands_ = BandsOf(profile_.GetEqValues(1));
  } else {
    stages_.customEqSelectIndex = 0;
    bands_ = BandsOf(profile_.GetCustomEqValues(0));
  }
  profile_.SetSystemSetStages(stages_);
  profile_.SaveProfile();
  // What the sliders now show also reaches the headset.
  SendBands(bands_);
  return {true, !curveNames_.empty()};
}

int HeadsetAudio::SetVoiceChanger(bool on) {
  if (!render_.present) return 0;
  if (!SetInt(capture_, L"Enable_MAGICVOICE", on ? 1 : 0)) return 0;
  // Enabling also turns the echo off; that call's result does not affect the return value.
  if (on) SetInt(capture_, L"Enable_MICECHO", 0);
  stages_.magicEnable = on ? 1 : 0;
  StoreStages();
  return 1;
}

int HeadsetAudio::SelectVoice(int n) {
  if (n < 1 || n > 4 || !render_.present) return 0;
  // Voices 1-4 are sent as the library's 0-3.
  if (!SetInt(capture_, L"MagicVoice_Selection", n - 1)) return 0;
  stages_.magicType = n;
  StoreStages();
  return 1;
}

}  // namespace headset
