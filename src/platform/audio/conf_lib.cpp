/*
 * Turns device records and wide property names into calls on the audio backend, and keeps the
 * library's own settings in a JSON file. PropertyControl finds the name in kProperties and hands
 * the call to FeatureProperty, StateProperty or MixerProperty, all under mutex_. Setting a state
 * value marks it dirty and wakes the saver thread, which waits a short delay and then writes the
 * file. A watcher thread, which runs only while a callback is registered, polls the backend's
 * change descriptor and compares card keys to report arrivals and removals. saveMutex_ and
 * callbackMutex_ are always taken before mutex_.
 */
#include "platform/audio/conf_lib.h"

#include <json/json.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <regex>
#include <set>

#include "platform/sys/atomic_file.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"

namespace audio {

// The kind picks the handler: Feature goes to FeatureProperty, State to StateProperty, and every
// other kind to MixerProperty.
enum class PropertyKind { Mute, Scalar, Decibel, MaxDb, MinDb, StepDb, Feature, State };

// side matters only for the mixer kinds; minValue and maxValue are checked only for State, since
// Mute checks its 0 or 1 itself.
struct PropertyInfo {
  const wchar_t* name;
  int flow;  // kRenderFlow, kCaptureFlow, or -1 for both
  PropertyKind kind;
  MixerSide side;
  int32_t minValue;  // State: accepted range
  int32_t maxValue;
};

namespace {

constexpr MixerSide kMic = MixerSide::Capture;
constexpr MixerSide kMonitor = MixerSide::Playback;

// Every name a client may use. Only "GetSupportFeature" has flow -1. The "AA" rows belong to the
// capture flow but act on the monitor (playback) side of "Mic". The side of a State row is never
// read.
constexpr PropertyInfo kProperties[] = {
    {L"GetSupportFeature", -1, PropertyKind::Feature, kMic, 0, 0},
    {L"MuteControl", kCaptureFlow, PropertyKind::Mute, kMic, 0, 1},
    {L"VolumeScalarControl", kCaptureFlow, PropertyKind::Scalar, kMic, 0, 0},
    {L"VolumeControl", kCaptureFlow, PropertyKind::Decibel, kMic, 0, 0},
    {L"GetMaxVol", kCaptureFlow, PropertyKind::MaxDb, kMic, 0, 0},
    {L"GetMinVol", kCaptureFlow, PropertyKind::MinDb, kMic, 0, 0},
    {L"GetVolStep", kCaptureFlow, PropertyKind::StepDb, kMic, 0, 0},
    {L"AAMuteControl", kCaptureFlow, PropertyKind::Mute, kMonitor, 0, 1},
    {L"AAVolumeScalarControl", kCaptureFlow, PropertyKind::Scalar, kMonitor, 0, 0},
    {L"AAVolumeControl", kCaptureFlow, PropertyKind::Decibel, kMonitor, 0, 0},
    {L"GetAAMaxVol", kCaptureFlow, PropertyKind::MaxDb, kMonitor, 0, 0},
    {L"GetAAMinVol", kCaptureFlow, PropertyKind::MinDb, kMonitor, 0, 0},
    {L"GetAAVolStep", kCaptureFlow, PropertyKind::StepDb, kMonitor, 0, 0},
    {L"Enable_MAGICVOICE", kCaptureFlow, PropertyKind::State, kMic, 0, 1},
    {L"MagicVoice_Selection", kCaptureFlow, PropertyKind::State, kMic, 0, 3},
    {L"Enable_MICECHO", kCaptureFlow, PropertyKind::State, kMic, 0, 1},
    {L"Enable_ENC_LFX", kCaptureFlow, PropertyKind::State, kMic, 0, 1},
    {L"ENC_SELFCALIB", kCaptureFlow, PropertyKind::State, kMic, 0, 1},
    {L"Enable_EQ_GFX", kRenderFlow, PropertyKind::State, kMic, 0, 1},
    {L"EQ_Slider1", kRenderFlow, PropertyKind::State, kMic, -24, 24},
    {L"EQ_Slider2", kRenderFlow, PropertyKind::State, kMic, -24, 24},
    {L"EQ_Slider3", kRenderFlow, PropertyKind::State, kMic, -24, 24},
    {L"EQ_Slider4", kRenderFlow, PropertyKind::State, kMic, -24, 24},
    {L"EQ_Slider5", kRenderFlow, PropertyKind::State, kMic, -24, 24},
    {L"EQ_Slider6", kRenderFlow, PropertyKind::State, kMic, -24, 24},
    {L"EQ_Slider7", kRenderFlow, PropertyKind::State, kMic, -24, 24},
    {L"EQ_Slider8", kRenderFlow, PropertyKind::State, kMic, -24, 24},
    {L"EQ_Slider9", kRenderFlow, PropertyKind::State, kMic, -24, 24},
    {L"EQ_Slider10", kRenderFlow, PropertyKind::State, kMic, -24, 24},
    {L"Enable_RFX_GFX", kRenderFlow, PropertyKind::State, kMic, 0, 1},
    {L"RFX_ENVIRONMENT", kRenderFlow, PropertyKind::State, kMic, 0, 255},
    {L"RFX_ROOMSIZE", kRenderFlow, PropertyKind::State, kMic, 0, 255},
    {L"VirtualSurroundEffectControl", kRenderFlow, PropertyKind::State, kMic, 0, 1},
};

// Linear, exact, case-sensitive match. A nullptr result becomes kConfUnknownProperty in
// PropertyControl and makes LoadState drop the entry.
const PropertyInfo* FindProperty(const wchar_t* name) {
  for (const PropertyInfo& p : kProperties) {
    if (std::wcscmp(p.name, name) == 0) return &p;
  }
  return nullptr;
}

// Any character at or above 0x80 becomes '?'. The table names are ASCII, so the result is also
// used unchanged as the property key in state_ and in the JSON file.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

// Any value other than kRenderFlow gives "capture"; State rows always carry one of the two flows.
const char* FlowName(int flow) { return flow == kRenderFlow ? "render" : "capture"; }

// Writes text into a caller's buffer of `bytes` bytes; false when it does not fit.
bool PutText(void* buffer, size_t bytes, const std::wstring& text) {
  // Capacity is counted in wchar_t units. With a 4-byte wchar_t, a 1024-byte buffer holds 256 of
  // them, so at most 255 characters plus the NUL.
  const size_t capacity = bytes / sizeof(wchar_t);
  if (text.size() + 1 > capacity) return false;
  std::wmemcpy(static_cast<wchar_t*>(buffer), text.c_str(), text.size() + 1);
  return true;
}

// memcpy reads the caller's bytes without needing the buffer to be aligned for int32_t.
int32_t ReadInt(void* buffer) {
  int32_t v;
  std::memcpy(&v, buffer, sizeof v);
  return v;
}

float ReadFloat(void* buffer) {
  float v;
  std::memcpy(&v, buffer, sizeof v);
  return v;
}

// A missing parameter pointer or buffer gives -1, which the backend treats as every channel.
int ChannelOf(void** param) {
  if (!param || !*param) return -1;
  return ReadInt(*param);
}

// Example: range 0..31 and scalar 0.5 give 0 + lround(15.5) = 16.
long ScalarToRaw(double scalar, const MixerRange& r) {
  return r.rawMin + std::lround(scalar * static_cast<double>(r.rawMax - r.rawMin));
}

double RawToScalar(long raw, const MixerRange& r) {
  // An empty or inverted range gives 0 instead of dividing by zero.
  if (r.rawMax <= r.rawMin) return 0;
  return static_cast<double>(raw - r.rawMin) / static_cast<double>(r.rawMax - r.rawMin);
}

// dB tables of headset volume controls are linear in dB over the raw range.
double RawToDb(long raw, const MixerRange& r) {
  // Example: dB range -3000..600 and raw 16 of 0..31 give (-3000 + 3600 * 0.516) / 100, about
  // -11.4 dB.
  if (r.rawMax <= r.rawMin) return r.dbMin / 100.0;
  return (r.dbMin + (r.dbMax - r.dbMin) * RawToScalar(raw, r)) / 100.0;
}

// The dB value is clamped to the range first. With -3000..600, +10 dB gives (1000 + 3000) / 3600 >
// 1, which clamps to 1 and so to rawMax; -12 dB gives 0.5 and so raw 16 on 0..31.
long DbToRaw(double db, const MixerRange& r) {
  if (r.dbMax <= r.dbMin) return r.rawMin;
  const double scalar = std::clamp((db * 100.0 - r.dbMin) / static_cast<double>(r.dbMax - r.dbMin), 0.0, 1.0);
  return ScalarToRaw(scalar, r);
}

}  // namespace

// %g keeps at most six significant digits and drops trailing zeros, so 0.35 becomes "0.35" and -12
// becomes "-12"; 64 characters is enough.
std::wstring FormatDecimal(double value) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%g", value);
  return text;
}

std::string DefaultFeatureText(int flow) {
  // Field 0: effects of the device (render: equaliser 0x1, surround 0x2,
  // room 0x4; capture: echo 0x1, noise cancelling 0x2, voice changer);
  // fields 1-6 are reserved.
  const uint32_t field0 = flow == kCaptureFlow ? (kFeatureMagicVoice | 0x3u) : 0x7u;
  // Six zeros follow, so the text always has kFeatureFieldCount fields.
  return std::to_string(field0) + ",0,0,0,0,0,0";
}

// Walks the path one component at a time. Example: "/devices/usb1/1-4/1-4:1.0/sound/card2" matches
// at "1-4:1.0" and gives "/devices/usb1/1-4".
std::string UsbDeviceOfSysfsPath(const std::string& sysfsPath) {
  static const std::regex kInterface(R"(^\d+-[\d.]+:\d+\.\d+$)");
  size_t pos = 0;
  while (pos < sysfsPath.size()) {
    const size_t slash = sysfsPath.find('/', pos);
    const size_t end = slash == std::string::npos ? sysfsPath.size() : slash;
    const std::string component = sysfsPath.substr(pos, end - pos);
    if (std::regex_match(component, kInterface)) {
      std::string device = sysfsPath.substr(0, pos);
      while (!device.empty() && device.back() == '/') device.pop_back();
      return device;
    }
    // Steps past the slash. After the last component pos goes past the end and the loop stops.
    pos = end + 1;
  }
  return {};
}

CConfLib::CConfLib(ConfLibOptions options)
    : backend_(std::move(options.backend)),
      stateFile_(std::move(options.stateFile)),
      watcherRescanMs_(options.watcherRescanMs) {
  // An empty path falls back to a fixed file name in the program's config folder.
  if (stateFile_.empty()) stateFile_ = sys::ConfigDir() / "headset-audio-state.json";
}

// Stopping the watcher and saver threads here means they can't outlive the members they use.
CConfLib::~CConfLib() { ConfLibUnInit(); }

// Without a backend this fails. A second Init while already initialised does nothing and returns
// kConfOk. The state is loaded before the saver starts, so the saver never writes an empty map
// over the file.
int CConfLib::ConfLibInit() {
  std::lock_guard lock(mutex_);
  if (!backend_) return kConfNotInitialised;
  if (!initialised_) {
    initialised_ = true;
    LoadState();
    saver_.Start([this](sys::Event& exitEvent) { SaveLoop(exitEvent); });
  }
  return kConfOk;
}

int CConfLib::ConfLibUnInit() {
  // Order matters. Unregistering stops the watcher. Stopping the saver, waiting up to 5 s, ends
  // its delayed pass. The final SaveState then writes any change the saver skipped. cardsById_ and
  // state_ are kept, so ids stay the same across a re-init.
  RegisterCallbackFunction(nullptr, nullptr);
  saver_.Stop(5000);
  SaveState();
  std::lock_guard lock(mutex_);
  initialised_ = false;
  listedIds_.clear();
  scalarMemo_.clear();
  return kConfOk;
}

void CConfLib::SetPreferredUsbDevice(const std::string& usbDevicePath) {
  std::lock_guard lock(mutex_);
  preferredUsbDevice_ = usbDevicePath;
}

// Caller holds mutex_. Entries are never removed, so an id keeps naming the same key for the
// object's lifetime; -1 means the key was never seen.
int CConfLib::IdForKey(const std::string& key) {
  for (size_t i = 0; i < cardsById_.size(); ++i) {
    if (cardsById_[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

// Rebuilds the snapshot that GetDeviceCount and GetDeviceById read. When not initialised, the list
// stays empty.
void CConfLib::CreateDeviceList() {
  std::lock_guard lock(mutex_);
  listedIds_.clear();
  if (!initialised_) return;
  std::vector<SoundCard> cards = backend_->ListCards();
  // stable_partition moves the preferred USB device's card to the front and keeps the system order
  // for the rest.
  std::stable_partition(cards.begin(), cards.end(), [this](const SoundCard& c) {
    return !preferredUsbDevice_.empty() && c.usbDevicePath == preferredUsbDevice_;
  });
  for (const SoundCard& c : cards) {
    int id = IdForKey(c.key);
    // A key not seen before gets the next id.
    if (id < 0) {
      id = static_cast<int>(cardsById_.size());
      cardsById_.push_back({c.key, c.usbDevicePath});
    }
    cardsById_[id].usbDevicePath = c.usbDevicePath;
    listedIds_.push_back(id);
  }
}

// Both flows report the same count, because each card gives one render record and one capture
// record.
int CConfLib::GetDeviceCount(int flow, int* count) {
  if (!count || (flow != kRenderFlow && flow != kCaptureFlow)) return kConfBadArgument;
  std::lock_guard lock(mutex_);
  if (!initialised_) return kConfNotInitialised;
  *count = static_cast<int>(listedIds_.size());
  return kConfOk;
}

// index counts into the last CreateDeviceList snapshot; the record carries the stable id, not the
// index.
int CConfLib::GetDeviceById(int flow, int index, DeviceRecord* record) {
  if (!record || (flow != kRenderFlow && flow != kCaptureFlow)) return kConfBadArgument;
  std::lock_guard lock(mutex_);
  if (!initialised_) return kConfNotInitialised;
  if (index < 0 || index >= static_cast<int>(listedIds_.size())) return kConfNoDevice;
  *record = {listedIds_[index], flow == kRenderFlow ? kKindRender : kKindCapture, 0, kStateActive};
  return kConfOk;
}

// The kind decides the flow; reserved and state are not checked. The pointer is valid only while
// mutex_ is held and cardsById_ does not grow.
const CConfLib::Card* CConfLib::CardForRecord(const DeviceRecord& record, int* flow) const {
  if (record.id < 0 || record.id >= static_cast<int>(cardsById_.size())) return nullptr;
  if (record.kind == kKindRender) {
    *flow = kRenderFlow;
  } else if (record.kind == kKindCapture) {
    *flow = kCaptureFlow;
  } else {
    return nullptr;
  }
  return &cardsById_[record.id];
}

// Each call rescans the cards, so a record of an unplugged card gets kConfNoDevice from the
// feature and state handlers.
bool CConfLib::CardPresent(const Card& card) {
  for (const SoundCard& c : backend_->ListCards()) {
    if (c.key == card.key) return true;
  }
  return false;
}

int CConfLib::PropertyControl(DeviceRecord record, const wchar_t* property, void** value, void** param,
                              int setFlag) {
  // value must point to a buffer that exists; param may be null.
  if (!property || !value || !*value || (setFlag != kGet && setFlag != kSet)) return kConfBadArgument;
  std::lock_guard lock(mutex_);
  if (!initialised_) return kConfNotInitialised;
  int flow = 0;
  const Card* card = CardForRecord(record, &flow);
  if (!card) return kConfNoDevice;
  const PropertyInfo* info = FindProperty(property);
  // Flow -1 matches both flows; for example "MuteControl" on a render record fails here.
  if (!info || (info->flow != -1 && info->flow != flow)) {
    sys::DebugOutF("audio: no property %s on the %s device", Narrow(property).c_str(), FlowName(flow));
    return kConfUnknownProperty;
  }
  const Card cardCopy = *card;  // cardsById_ may grow while a call runs
  switch (info->kind) {
    case PropertyKind::Feature:
      if (setFlag == kSet) return kConfBadArgument;
      return FeatureProperty(cardCopy, flow, value);
    case PropertyKind::State:
      return StateProperty(cardCopy, *info, value, setFlag);
    default:
      return MixerProperty(cardCopy, *info, value, param, setFlag);
  }
}

// A backend override replaces the default text. Text that does not fit kFeatureBufferBytes gives
// kConfBadValue.
int CConfLib::FeatureProperty(const Card& card, int flow, void** value) {
  if (!CardPresent(card)) return kConfNoDevice;
  const std::string text = backend_->FeatureTextOverride(card.key, flow).value_or(DefaultFeatureText(flow));
  // Widening char by char is enough here, since the text is ASCII digits and commas.
  const std::wstring wide(text.begin(), text.end());
  return PutText(*value, kFeatureBufferBytes, wide) ? kConfOk : kConfBadValue;
}

int CConfLib::MixerProperty(const Card& card, const PropertyInfo& info, void** value, void** param, int setFlag) {
  const int id = IdForKey(card.key);
  // Keying by id and side keeps the microphone's and the monitor's remembered scalars apart.
  const std::pair<int, int> memoKey{id, static_cast<int>(info.side)};
  const int channel = ChannelOf(param);
  MixerRange range;
  // Every kind except Mute needs the range, even the dB limits. A failure means the card or its
  // element is gone.
  if (info.kind != PropertyKind::Mute && !backend_->GetRange(card.key, info.side, &range)) return kConfIoFailed;

  if (setFlag == kSet) {
    switch (info.kind) {
      case PropertyKind::Mute: {
        const int32_t v = ReadInt(*value);
        if (v != 0 && v != 1) return kConfBadValue;
        // A value of 1 means muted, so the switch is turned on only for 0.
        return backend_->SetSwitch(card.key, info.side, v == 0) ? kConfOk : kConfIoFailed;
      }
      case PropertyKind::Scalar: {
        const float s = ReadFloat(*value);
        // Rejects NaN, infinities and values outside 0..1.
        if (!std::isfinite(s) || s < 0.0f || s > 1.0f) return kConfBadValue;
        const long raw = ScalarToRaw(s, range);
        if (!backend_->SetVolume(card.key, info.side, channel, raw)) return kConfIoFailed;
        // Example: 0.35 on range 0..31 gives raw lround(10.85) = 11. Computed back from raw, that
        // reads about 0.3548, so the exact 0.35 is remembered.
        scalarMemo_[memoKey] = {s, raw};
        return kConfOk;
      }
      case PropertyKind::Decibel: {
        const float db = ReadFloat(*value);
        // A dB set on a card without a dB table counts as a bad value rather than an I/O failure.
        if (!std::isfinite(db) || !range.hasDb) return kConfBadValue;
        return backend_->SetVolume(card.key, info.side, channel, DbToRaw(db, range)) ? kConfOk : kConfIoFailed;
      }
      default:
        return kConfBadArgument;  // the dB limits are read only
    }
  }

  std::wstring text;
  switch (info.kind) {
    case PropertyKind::Mute: {
      bool on = false;
      if (!backend_->GetSwitch(card.key, info.side, &on)) return kConfIoFailed;
      // A switch that is on reads as "0", meaning not muted.
      text = on ? L"0" : L"1";
      break;
    }
    case PropertyKind::Scalar: {
      long raw = 0;
      if (!backend_->GetVolume(card.key, info.side, channel, &raw)) return kConfIoFailed;
      const auto memo = scalarMemo_.find(memoKey);
      // The remembered float is used only while the hardware still holds the raw value it
      // produced. After any other change the value is computed from raw.
      text = (memo != scalarMemo_.end() && memo->second.raw == raw) ? FormatDecimal(memo->second.scalar)
                                                                     : FormatDecimal(RawToScalar(raw, range));
      break;
    }
    case PropertyKind::Decibel: {
      long raw = 0;
      if (!range.hasDb) return kConfIoFailed;
      if (!backend_->GetVolume(card.key, info.side, channel, &raw)) return kConfIoFailed;
      text = FormatDecimal(RawToDb(raw, range));
      break;
    }
    case PropertyKind::MaxDb:
    case PropertyKind::MinDb:
    case PropertyKind::StepDb: {
      if (!range.hasDb) return kConfIoFailed;
      double db = 0;
      if (info.kind == PropertyKind::MaxDb) {
        db = range.dbMax / 100.0;
      } else if (info.kind == PropertyKind::MinDb) {
        db = range.dbMin / 100.0;
      } else {
        const long steps = range.rawMax - range.rawMin;
        // Example: dB range -3000..600 over raw 0..31 gives 36 / 31, about 1.16129 dB per step.
        db = steps > 0 ? (range.dbMax - range.dbMin) / 100.0 / static_cast<double>(steps) : 0.0;
      }
      text = FormatDecimal(db);
      break;
    }
    default:
      return kConfBadArgument;
  }
  // Text that does not fit the value buffer gives kConfBadValue.
  return PutText(*value, kValueBufferBytes, text) ? kConfOk : kConfBadValue;
}

// Values live in state_ under the card key, the flow name and the narrowed property name. The card
// must be present for both get and set.
int CConfLib::StateProperty(const Card& card, const PropertyInfo& info, void** value, int setFlag) {
  if (!CardPresent(card)) return kConfNoDevice;
  const std::string name = Narrow(info.name);
  auto& flowState = state_[card.key][FlowName(info.flow)];
  if (setFlag == kSet) {
    const int32_t v = ReadInt(*value);
    // Checked against the table's range, for example -24..24 for the EQ sliders.
    if (v < info.minValue || v > info.maxValue) return kConfBadValue;
    flowState[name] = v;
    stateDirty_ = true;
    // The file is written later by the saver thread; this call never waits for the disk.
    saveRequest_.Set();
    return kConfOk;
  }
  const auto it = flowState.find(name);
  // A property that was never set has no default and gives kConfNotSet.
  if (it == flowState.end()) return kConfNotSet;
  return PutText(*value, kValueBufferBytes, std::to_wstring(it->second)) ? kConfOk : kConfBadValue;
}

// A missing file leaves the state empty without a log line. Entries of cards not present now are
// still loaded.
void CConfLib::LoadState() {
  state_.clear();
  const std::optional<std::string> text = sys::ReadWholeFile(stateFile_);
  if (!text) return;
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (!reader->parse(text->data(), text->data() + text->size(), &root, &errors) || !root.isObject()) {
    sys::DebugOutF("audio: state file %s unreadable, starting from defaults", stateFile_.c_str());
    return;
  }
  for (const std::string& key : root.getMemberNames()) {
    const Json::Value& card = root[key];
    if (!card.isObject()) continue;
    for (const char* flow : {"render", "capture"}) {
      const Json::Value& props = card[flow];
      if (!props.isObject()) continue;
      for (const std::string& name : props.getMemberNames()) {
        const Json::Value& v = props[name];
        // Each entry is dropped without a log line unless it is an int, a known State property of
        // this flow, and within that property's range.
        if (!v.isInt()) continue;
        std::wstring wide(name.begin(), name.end());
        const PropertyInfo* info = FindProperty(wide.c_str());
        const int expectedFlow = std::strcmp(flow, "render") == 0 ? kRenderFlow : kCaptureFlow;
        if (!info || info->kind != PropertyKind::State || info->flow != expectedFlow) continue;
        if (v.asInt() < info->minValue || v.asInt() > info->maxValue) continue;
        state_[key][flow][name] = v.asInt();
      }
    }
  }
}

bool CConfLib::SaveState() {
  // saveMutex_ keeps snapshots and writes in order; mutex_ is held only
  // while the snapshot is taken, so a set never waits for the disk.
  std::lock_guard saveLock(saveMutex_);
  std::string text;
  {
    std::lock_guard lock(mutex_);
    // Nothing changed: report success without writing.
    if (!stateDirty_) return true;
    Json::Value root(Json::objectValue);
    for (const auto& [key, flows] : state_) {
      for (const auto& [flow, props] : flows) {
        for (const auto& [name, v] : props) root[key][flow][name] = v;
      }
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    text = Json::writeString(builder, root) + "\n";
    // dirty is cleared before the write. A set during the write marks it again and wakes the
    // saver, so that change gets its own write.
    stateDirty_ = false;
  }
  if (!sys::WriteFileAtomic(stateFile_, text)) {
    sys::DebugOutF("audio: cannot write %s; trying again with the next change", stateFile_.c_str());
    std::lock_guard lock(mutex_);
    // Marking it dirty again makes the next save, or UnInit, retry.
    stateDirty_ = true;
    return false;
  }
  return true;
}

void CConfLib::SaveLoop(sys::Event& exitEvent) {
  // WaitAny returns 0 for exitEvent, which ends the loop.
  while (sys::Event::WaitAny({&exitEvent, &saveRequest_}, sys::kInfinite) != 0) {
    // Let a burst of sets (a preset sets eleven properties) end first.
    if (exitEvent.Wait(kSaveDelayMs)) break;
    SaveState();
  }
}

int CConfLib::RegisterCallbackFunction(ConfLibCallback callback, void* context) {
  std::lock_guard callbackLock(callbackMutex_);
  // The eventfd write wakes the watcher's poll so it can return before the 2 s join limit.
  if (watcher_.IsRunning()) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    watcher_.Stop(2000);
  }
  if (wakeFd_ >= 0) {
    close(wakeFd_);
    wakeFd_ = -1;
  }
  callback_ = callback;
  context_ = context;
  // A null callback stops here, with no watcher running.
  if (!callback) return kConfOk;
  // Cards present now are not reported; the watcher reports changes from here on.
  std::set<std::string> known;
  {
    std::lock_guard lock(mutex_);
    if (!initialised_) {
      callback_ = nullptr;
      context_ = nullptr;
      return kConfNotInitialised;
    }
    // This snapshot is what keeps the cards present now from being reported as arrivals.
    for (const SoundCard& c : backend_->ListCards()) known.insert(c.key);
  }
  // Each watcher gets a fresh descriptor, passed by value, because the old one is closed before a
  // new watcher starts.
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return kConfIoFailed;
  watcher_.Start([this, callback, context, wakeFd = wakeFd_, known = std::move(known)](sys::Event& exitEvent) {
    WatchLoop(exitEvent, callback, context, wakeFd, known);
  });
  return kConfOk;
}

// Each pass waits for the wake descriptor, the backend's change descriptor, or the rescan timeout,
// then compares the keys present now with known. The lambda copies callback and context, so the
// loop never reads callback_ or context_.
void CConfLib::WatchLoop(sys::Event& exitEvent, ConfLibCallback callback, void* context, int wakeFd,
                         std::set<std::string> known) {
  while (!exitEvent.IsSet()) {
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {backend_->ChangeFd(), POLLIN, 0}};
    // With no change descriptor only the wake descriptor is polled. The timeout (2000 ms by
    // default) still makes a rescan; n is 0 then.
    const int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, watcherRescanMs_);
    // A readable wake descriptor means RegisterCallbackFunction is stopping this thread. It is
    // closed afterwards, so it is not drained.
    if (exitEvent.IsSet() || (n > 0 && (fds[0].revents & POLLIN))) break;
    std::vector<std::pair<int, DeviceRecord>> events;
    {
      std::lock_guard lock(mutex_);
      // The drain happens under mutex_, like every other backend call.
      if (n > 0 && (fds[1].revents & POLLIN)) backend_->DrainChange();
      std::set<std::string> now;
      for (const SoundCard& c : backend_->ListCards()) {
        now.insert(c.key);
        int id = IdForKey(c.key);
        if (id < 0) {
          id = static_cast<int>(cardsById_.size());
          // A new card gets an id here too, so the arrival record names a valid id before the next
          // CreateDeviceList.
          cardsById_.push_back({c.key, c.usbDevicePath});
        }
        // Events always carry the render record.
        if (!known.count(c.key)) events.push_back({kCardArrived, {id, kKindRender, 0, kStateActive}});
      }
      for (const std::string& key : known) {
        if (!now.count(key)) {
          // Sides 0 and 1 are Capture and Playback. Forgetting the remembered scalars means a
          // re-plugged card reports its own volume.
          scalarMemo_.erase({IdForKey(key), 0});
          scalarMemo_.erase({IdForKey(key), 1});
          events.push_back({kCardRemoved, {IdForKey(key), kKindRender, 0, kStateActive}});
        }
      }
      // The keys seen now become the baseline for the next pass.
      known = std::move(now);
    }
    for (const auto& [event, record] : events) {
      sys::DebugOutF("audio: headset sound card %s (id %d)", event == kCardArrived ? "arrived" : "removed",
                     record.id);
      // The lock is released before any callback runs, so a callback may call back into the
      // library, except for the calls the header forbids.
      callback(event, record, context);
    }
  }
}

}  // namespace audio
