/*
 * Drives same mode over the device objects. StartSameMode turns the selected device's light
 * setting into shared parameters and flags every open device. LightSyncLoop, on its own thread,
 * takes a device snapshot on each pass, computes a frame from those parameters and pushes its
 * packed colour to every flagged device. AudioDispatch, on the UI thread, converts the companion's
 * audio messages and hands the results to the first keyboard and mouse objects. SyncParamsStore is
 * the state the UI thread and the loop share, and Wake lets a caller cut the loop's sleep short
 * after a change.
 */
#include "shell/light_sync/same_mode.h"

#include <algorithm>

#include "config_store/light_record_words.h"
#include "devices/base/tessaron_usb_device.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/tick.h"

namespace light_sync {
namespace {

// Same mode is tested in this order: mice, keyboards and mouse pads first,
// then headsets (only "any" matters for the answer).
constexpr std::array<size_t, 4> kActiveTestOrder = {1, 0, 2, 3};

// The first object of that family in the lists, or null when the family has none.
devices::CTessaronUSBDevice* FirstOf(const FamilyLists& lists, DeviceFamily family) {
  const auto& list = lists[static_cast<size_t>(family)];
  return list.empty() ? nullptr : list.front();
}

}  // namespace

bool AnyDeviceSynced(const FamilyLists& lists) {
  for (size_t f : kActiveTestOrder) {
    for (devices::CTessaronUSBDevice* d : lists[f]) {
      // Null entries are skipped; the first device found open and flagged ends the search.
      if (d && d->IsOpen() && d->IsSyncLighting()) return true;
    }
  }
  return false;
}

int PushSyncColour(const FamilyLists& lists, uint32_t packed) {
  int pushed = 0;
  for (const auto& list : lists) {
    for (devices::CTessaronUSBDevice* d : list) {
      // Unflagged or closed devices are left as they are and are not counted.
      if (!d || !d->IsSyncLighting() || !d->IsOpen()) continue;
      d->SetAllZoneColours(packed);
      ++pushed;
    }
  }
  return pushed;
}

bool StartSameMode(devices::CTessaronUSBDevice* selected, const FamilyLists& lists, SyncParamsStore& params,
                   const ApplySetting& apply) {
  if (!selected) return false;
  const config_store::LightSetting setting = config_store::LightSettingFromWords(selected->GetLightInfoWords());
  const std::optional<SyncLightingParams> p = ParamsFromSetting(selected->GetDeviceType(), setting);
  // Nothing is stored or flagged before this check, so a false return leaves the parameters and
  // every device untouched.
  if (!p) {
    sys::DebugOutF("same mode: effect %u of this device has no synchronised counterpart", setting.selectItem);
    return false;
  }
  // The parameters are stored before any device is flagged, so a device flagged below is already
  // paired with the new parameters when the loop next loads them.
  params.Store(*p);
  const auto effect = static_cast<SyncEffect>(p->effect);
  for (DeviceFamily family : kSyncFamilyOrder) {
    for (devices::CTessaronUSBDevice* d : lists[static_cast<size_t>(family)]) {
      if (!d || !d->IsOpen()) continue;
      // The flag is set even when apply is empty; each device keeps its other setting fields and
      // gets the selected effect in its own family's code.
      d->SetSyncLighting(true);
      const config_store::LightSetting own = config_store::LightSettingFromWords(d->GetLightInfoWords());
      if (apply) apply(*d, family, SettingForFamily(setting, effect, family, own));
    }
  }
  return true;
}

// --- the loop ------------------------------------------------------------------

LightSyncLoop::LightSyncLoop(SyncParamsStore& params, ListSource lists, Clock clock)
    : params_(params), lists_(std::move(lists)), clock_(clock ? std::move(clock) : Clock([] { return sys::TickMs(); })) {}

uint32_t LightSyncLoop::Pass(uint64_t nowMs) {
  passes_.fetch_add(1, std::memory_order_relaxed);
  // The same snapshot_ is handed to lists_ on every pass, so the storage of its vectors is reused.
  lists_(snapshot_);
  const FamilyLists& lists = snapshot_;
  // With no participant, the loop marks itself idle and asks to sleep until it is woken or told to
  // exit.
  if (!AnyDeviceSynced(lists)) {
    idle_ = true;
    return sys::kInfinite;
  }
  // One snapshot of the parameters for the whole frame.
  const SyncLightingParams p = params_.Load();
  std::optional<SyncFrame> frame;
  if (idle_) {
    // Joining devices show the effect at once, then at its pace.
    idle_ = false;
    state_.pacer.Restart(nowMs);
    frame = ComputeSyncFrame(p, state_, nowMs);
  } else {
    // Otherwise SyncStep returns a frame only when the pacer says one is due, and none for an
    // effect without frames.
    frame = SyncStep(p, state_, nowMs);
  }
  if (frame) {
    PushSyncColour(lists, PackSyncColor(*frame));
    frames_.fetch_add(1, std::memory_order_relaxed);
  }
  const uint32_t wait = MsUntilNextSyncFrame(p, state_, nowMs);
  // A zero wait is raised to 1 ms; UINT32_MAX, which means the effect has no frames, becomes an
  // infinite wait until Wake or exit.
  return wait == UINT32_MAX ? sys::kInfinite : std::max<uint32_t>(1, wait);
}

void LightSyncLoop::Run(sys::Event& exit) {
  for (;;) {
    if (exit.IsSet()) break;
    const uint32_t wait = Pass(clock_());
    // A result of 0 ends the loop, with exit first in the list; any other result leads to another
    // pass after exit is checked again.
    if (sys::Event::WaitAny({&exit, &wake_}, wait) == 0) break;
  }
  sys::DebugOut(kSyncThreadExitText);
}

// --- audio ---------------------------------------------------------------------

void AudioDispatch::OnLevels(std::span<const uint8_t> data, const FamilyLists& lists, bool keyboardAttached,
                             bool mouseAttached) {
  // Empty data is dropped before Process, so it neither replaces the previous levels nor counts
  // toward the every-third-frame output.
  if (data.empty()) return;
  const AudioBandOutput out = bands_.Process(AudioLevelFrameFromBytes(data), keyboardAttached, mouseAttached);
  if (out.keyboardMeans) {
    if (devices::CTessaronUSBDevice* k = FirstOf(lists, DeviceFamily::Keyboard)) {
      // The post-increment makes only the first hand-over write a log line.
      if (levelsHandedOver_++ == 0) sys::DebugOut("audio levels: band means go to the keyboard");
      k->ReceiveAudioLevels(std::span<const int32_t, kKeyboardBands>(*out.keyboardMeans));
    }
  }
  if (out.mouseMeans) {
    if (devices::CTessaronUSBDevice* m = FirstOf(lists, DeviceFamily::Mouse)) {
      ++mouseBandsHandedOver_;
      m->ReceiveMouseBands(std::span<const int32_t, kMouseBands>(*out.mouseMeans));
    }
  }
}

void AudioDispatch::OnBytes(std::span<const uint8_t> data, const FamilyLists& lists) {
  if (data.empty()) return;
  const std::array<uint8_t, kAudioByteCount> bytes = AudioBytesFromData(data);
  if (devices::CTessaronUSBDevice* k = FirstOf(lists, DeviceFamily::Keyboard)) {
    ++bytesHandedOver_;
    k->ReceiveAudioBytes(std::span<const uint8_t, kAudioByteCount>(bytes));
  }
}

// The band and byte counts must match the sizes of the fixed-size spans the device class takes.
static_assert(kKeyboardBands == devices::kKeyboardAudioBands);
static_assert(kMouseBands == devices::kMouseAudioBands);
static_assert(kAudioByteCount == devices::kAudioByteCount);

}  // namespace light_sync
