// The keyboard's lighting: the profile's lighting into the engine, the
// engine's hooks in the device base's light loop, the custom groups' per-key
// colours, the audio inputs and the frames for the light stream.

#include <algorithm>

#include "config_store/light_record_words.h"
#include "device_link/command_transport.h"
#include "devices/keyboard/tessaron_keyboard_device.h"
#include "panels/light/light_control_ui.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/tick.h"

namespace devices {

using config_store::KeyColor;
using config_store::LightSetting;
namespace engine = keyboard::engine;

// --- the profile's lighting -----------------------------------------------------------

int CTessaronKeyboardDevice::SyncLightState() {
  LightSetting light = profile_.GetLightSection();
  const std::array<uint32_t, 4> w = config_store::LightSettingToWords(light);
  SetLightInfo(w[0], w[1], w[2], w[3]);  // clamps brightness and speed
  // Reading the words back makes `light` hold the clamped values, so the engine below starts from
  // what the device base now keeps, not from the raw profile section.
  light = config_store::LightSettingFromWords(GetLightInfoWords());
  const config_store::AudioLightSetting audio = profile_.GetAudioLightSection();
  const std::array<uint32_t, 3> a = config_store::AudioLightToWords(audio);
  CTessaronUSBDevice::SetAudioLightSetting(a[0], a[1], a[2]);
  std::vector<LightSetting> records = profile_.GetLightList();
  // A short list is padded with default records and a long one is cut, so the list matches the
  // layout; the copy below still takes only as many as the preview's record array holds.
  records.resize(keyboard::kLayoutSize);
  {
    std::lock_guard lock(PreviewLock());
    kb_.audio = engine::AudioLight::FromSetting(audio);
    effects::PreviewLeds& leds = Leds();
    const size_t n = std::min(records.size(), leds.records.size());
    std::copy_n(records.begin(), n, leds.records.begin());
    // The per-LED record states restart from the current tick. recordsPresent_ then decides
    // whether AfterPreviewPass runs the records and whether NeedsEveryPass asks for every pass.
    engine::RestartLedRecords(leds.states, sys::GetTickCount());
    recordsPresent_ = engine::AnyLedRecordPresent(leds.records);
  }
  // With forceInit false, the engine starts the mode over only when the mode changed or is mode
  // 20.
  ApplyLightToEngine(light, false);
  // In the path mode the hues are zeroed after the mode was applied. The lock is taken again here
  // because ApplyLightToEngine released it.
  if (light.selectItem == engine::kModePath) {
    std::lock_guard lock(PreviewLock());
    engine::ZeroHues(kb_);
  }
  return 1;
}

// The preview lock is taken in separate short sections. The keyboard read for mode 20 falls
// between them, and ShowColoursInFrame takes the lock on its own.
void CTessaronKeyboardDevice::ApplyLightToEngine(const LightSetting& light, bool forceInit) {
  const int mode = light.selectItem;
  bool init = forceInit || mode == engine::kModeCustomColours;
  {
    std::lock_guard lock(PreviewLock());
    // For example, with engineMode_ 5, mode 5 and forceInit false, init stays false: only the
    // settings are taken and the running mode keeps its state. Mode 20 always starts over.
    init = init || engineMode_ != mode;
  }
  // Mode 20 talks to the keyboard: not under the preview lock.
  std::vector<KeyColor> colours;
  // CustomColoursForMode20 may read the keyboard, save the profile and write the table back.
  if (init && mode == engine::kModeCustomColours) colours = CustomColoursForMode20(light.customGroup);
  {
    std::lock_guard lock(PreviewLock());
    effects::PreviewState& s = Engine();
    effects::TakeSettings(s, light);
    kb_.zzccMode = light.zzccLedMode;
    if (init) {
      engine::InitialiseMode(s, kb_);
      engineMode_ = mode;
    }
  }
  // `colours` is empty unless mode 20 started over, so other modes leave the frame to the engine.
  if (!colours.empty()) ShowColoursInFrame(colours);
  // Wakes the light thread with everything in place.
  SetPreviewEffect(light.selectItem, light.light, light.speed, light.fx, light.multiColor != 0,
                   {light.red, light.green, light.blue});
}

void CTessaronKeyboardDevice::ResetEffectBuffers() { engine::ResetEffectState(Engine(), kb_); }

keyboard::engine::KeyboardEffects CTessaronKeyboardDevice::EffectsCopy() const {
  // PreviewLock is reached through a non-const accessor. The copy is made under the lock, so the
  // caller gets one consistent snapshot.
  std::lock_guard lock(const_cast<CTessaronKeyboardDevice*>(this)->PreviewLock());
  return kb_;
}

// --- custom groups ----------------------------------------------------------------------

std::vector<KeyColor> CTessaronKeyboardDevice::CustomColoursForMode20(int group) {
  // For a group that is not offered, nothing is read or written. The profile's colours come back
  // when the index fits the profile, and kLayoutSize default colours otherwise.
  if (!keyboard::GroupWritable(group, CustomGroupsOffered())) {
    sys::DebugOutF("%s: custom group %d is not offered; its colours stay", GetDeviceName().c_str(), group);
    return group >= 0 && group < config_store::CKeyboardProfiledata::kMaxCustomGroups
               ? profile_.GetCustomLightColors(group, keyboard::kLayoutSize)
               : std::vector<KeyColor>(keyboard::kLayoutSize);
  }
  std::vector<uint8_t> table;
  if (!memory_.ReadColourTable(group, &table)) {
    // Nothing read: the profile keeps its colours and shows them.
    return profile_.GetCustomLightColors(group, keyboard::kLayoutSize);
  }
  // colourSlots_ maps the keyboard's table slots back to LED positions.
  std::vector<KeyColor> colours = keyboard::ColoursFromTable(table, colourSlots_);
  // The keyboard's table takes precedence: it replaces the profile's colours, is saved, and is
  // written back. The write's result is only logged.
  profile_.SetCustomLightColors(colours, group);
  SaveProfile();
  WriteGroupColours(group, colours);
  return colours;
}

std::vector<KeyColor> CTessaronKeyboardDevice::FrameColours() {
  std::lock_guard lock(PreviewLock());
  const std::vector<effects::LedEntry>& frame = Leds().frame;
  std::vector<KeyColor> colours(frame.size());
  // Alpha is always 0xFF. The list has the frame's size, which need not be kLayoutSize.
  for (size_t j = 0; j < frame.size(); ++j) colours[j] = {frame[j].red, frame[j].green, frame[j].blue, 0xFF};
  return colours;
}

void CTessaronKeyboardDevice::ShowColoursInFrame(const std::vector<KeyColor>& colours) {
  std::lock_guard lock(PreviewLock());
  std::vector<effects::LedEntry>& frame = Leds().frame;
  // Every entry painted gets the engine's current brightness level. Entries beyond the shorter of
  // the frame and the colour list keep their values.
  const uint8_t level = effects::LevelValue(Engine().brightnessLevel);
  for (size_t j = 0; j < frame.size() && j < colours.size(); ++j) {
    frame[j].red = colours[j].red;
    frame[j].green = colours[j].green;
    frame[j].blue = colours[j].blue;
    frame[j].brightness = level;
  }
  PublishFrame();
}

int CTessaronKeyboardDevice::WriteGroupColours(int group, const std::vector<KeyColor>& colours) {
  // Nothing is written without an attach read, because the table is built against the slot map and
  // slot count found then.
  if (!IsOpen() || !memory_.Attached()) return devlink::RESULT_NOT_DONE;
  const std::vector<uint8_t> table = keyboard::BuildColourTable(colours, colourSlots_, memory_.SlotCount());
  const int r = memory_.WriteColourTable(group, table);
  if (r != devlink::RESULT_OK) sys::DebugOutF("%s: colour table %d not written (%d)", GetDeviceName().c_str(), group, r);
  return r;
}

void CTessaronKeyboardDevice::SelectCustomGroup(int group) {
  // A refused group changes nothing: no panel selection, no profile change, no write.
  if (!keyboard::GroupWritable(group, CustomGroupsOffered())) {
    sys::DebugOutF("%s: custom group %d is not offered", GetDeviceName().c_str(), group);
    return;
  }
  if (panels::CLightControlUI* panel = LightPanel()) panel->SelectCustomMode(group);
  profile_.SetCustomLightGroup(group);
  // The group also goes into the device base's light words, so later reads of GetLightInfoWords
  // see it.
  LightSetting light = config_store::LightSettingFromWords(GetLightInfoWords());
  light.customGroup = static_cast<uint8_t>(group);
  const std::array<uint32_t, 4> w = config_store::LightSettingToWords(light);
  SetLightInfo(w[0], w[1], w[2], w[3]);
  SaveProfile();
  const std::vector<KeyColor> colours = profile_.GetCustomLightColors(group, keyboard::kLayoutSize);
  // The picture is repainted only in mode 20, but the group's table is written in every mode.
  if (light.selectItem == engine::kModeCustomColours) ShowColoursInFrame(colours);
  WriteGroupColours(group, colours);
}

void CTessaronKeyboardDevice::SetCustomKeyColours(std::span<const int> indices, effects::Rgb colour) {
  const LightSetting light = config_store::LightSettingFromWords(GetLightInfoWords());
  // Outside mode 20 neither the picture nor the profile changes.
  if (light.selectItem != engine::kModeCustomColours) {
    sys::DebugOutF("%s: per-key colours are set in mode 20 only", GetDeviceName().c_str());
    return;
  }
  {
    std::lock_guard lock(PreviewLock());
    std::vector<effects::LedEntry>& frame = Leds().frame;
    for (int i : indices) {
      // Negative or out-of-range indices are skipped rather than refused as a whole.
      if (i < 0 || static_cast<size_t>(i) >= frame.size()) continue;
      frame[static_cast<size_t>(i)].red = colour.red;
      frame[static_cast<size_t>(i)].green = colour.green;
      frame[static_cast<size_t>(i)].blue = colour.blue;
    }
    PublishFrame();
  }
  const int group = light.customGroup;
  // For a group that is not offered, the picture keeps the new colours but the profile and the
  // keyboard do not.
  if (!keyboard::GroupWritable(group, CustomGroupsOffered())) return;
  // One save and one write for the whole selection.
  const std::vector<KeyColor> colours = FrameColours();
  profile_.SetCustomLightColors(colours, group);
  SaveProfile();
  WriteGroupColours(group, colours);
}

void CTessaronKeyboardDevice::SetCustomKeyColour(int index) {
  const LightSetting light = config_store::LightSettingFromWords(GetLightInfoWords());
  // A one-element array serves as the span. The colour is the current lighting colour.
  const int one[] = {index};
  SetCustomKeyColours(one, {light.red, light.green, light.blue});
}

void CTessaronKeyboardDevice::ApplyKeySelection() {
  controls::CSelectPanelUI* panel = SelectPanel();
  if (!panel) return;
  std::vector<int> leds;
  // Each selected button is matched to its LED by a linear search over the light buttons. A button
  // not found adds no LED but is still deselected.
  for (controls::CDeviceKeyButtonUI* button : panel->GetSelectedKeyButtons()) {
    for (int i = 0; i < GetLedCount(); ++i) {
      if (LightButton(i) == button) {
        leds.push_back(i);
        break;
      }
    }
    button->SetSelected(false);
  }
  if (leds.empty()) return;
  const LightSetting light = config_store::LightSettingFromWords(GetLightInfoWords());
  // In off mode (customEditMode_ 0) the selection is painted black.
  const effects::Rgb colour = customEditMode_ ? effects::Rgb{light.red, light.green, light.blue} : effects::Rgb{0, 0, 0};
  SetCustomKeyColours(leds, colour);
}

// --- audio --------------------------------------------------------------------------------

void CTessaronKeyboardDevice::TakeAudioLevels(std::span<const int32_t> levels) {
  std::lock_guard lock(PreviewLock());
  // The band levels reach the engine under the same lock the light thread steps under.
  engine::ReceiveAudioLevels(Engine(), kb_, levels);
}

void CTessaronKeyboardDevice::TakeAudioBytes(std::span<const uint8_t> bytes) {
  std::lock_guard lock(PreviewLock());
  engine::ReceiveAudioBytes(kb_, bytes);
}

// --- the light loop's hooks (preview lock held) ----------------------------------------------

uint32_t CTessaronKeyboardDevice::PreviewThreshold(int mode, int speed) const {
  // The engine alone decides how many passes one step takes for a mode and speed.
  return engine::StepPasses(mode, speed);
}

bool CTessaronKeyboardDevice::RunPreviewStep(int mode) {
  (void)mode;  // the engine reads it from its state
  // Each step gets the shared random source and this pass's time in milliseconds.
  engine::StepMode(Engine(), kb_, Leds().frame, {random_, PassNowMs()});
  return true;
}

bool CTessaronKeyboardDevice::IsStaticMode(int mode) const {
  switch (mode) {
    case engine::kModeNone:
    case engine::kModeStatic:
    case engine::kModeFixedHue:
    case engine::kModeDark19:
    case engine::kModeCustomColours:
    case engine::kModeOff: return true;
    // Modes above kLastMode are treated as static, so an unknown mode is not stepped.
    default: return mode > engine::kLastMode;
  }
}

bool CTessaronKeyboardDevice::NeedsEveryPass() const {
  // The stream goes out on every tick; per-LED records animate on their own.
  return recordsPresent_ || IsStreamedMode(const_cast<CTessaronKeyboardDevice*>(this)->Engine().mode);
}

bool CTessaronKeyboardDevice::PreviewInvisible() const {
  // The streamed modes light the keyboard itself, seen or not.
  if (IsStreamedMode(const_cast<CTessaronKeyboardDevice*>(this)->Engine().mode)) return IsSuspended();
  return CTessaronUSBDevice::PreviewInvisible();
}

void CTessaronKeyboardDevice::AfterPreviewPass() {
  effects::PreviewLeds& leds = Leds();
  // The records run after the engine's step, so they overwrite the frame entries they drive.
  if (recordsPresent_) engine::RunLedRecords(leds.records, leds.states, leds.frame, PassNowMs());
  if (IsStreamedMode(Engine().mode)) OfferStreamFrame();
}

// A frame set by synchronisation goes to the keyboard just as a stepped frame does.
void CTessaronKeyboardDevice::AfterSyncFrame() { OfferStreamFrame(); }

void CTessaronKeyboardDevice::OfferStreamFrame() {
  // Nothing is offered without stream slots or with host lighting off. streamOffered_ counts only
  // frames actually handed over.
  if (streamSlotCount_ <= 0 || !GetHostLighting()) return;
  // streamFrame_ is reused as the build buffer on every offer.
  keyboard::BuildStreamFrame(Leds().frame, streamSlots_, streamSlotCount_, streamFrame_);
  stream_.Offer(streamFrame_);
  streamOffered_.fetch_add(1);
}

}  // namespace devices
