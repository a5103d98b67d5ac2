#pragma once
// Same mode with the device objects: starting it from the selected device,
// the synchronisation loop that pushes one colour to every flagged device,
// and the companion's audio data handed to the first keyboard and mouse.
//
// The device lists come from the main window's registry as a snapshot taken
// under its lock (the UI thread may append a device while the loop runs);
// the objects themselves live as long as the window, and the window stops
// the loop before it lets them go.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/sys/event.h"
#include "shell/light_sync/audio_bands.h"
#include "shell/light_sync/sync_lighting.h"

namespace devices {
class CTessaronUSBDevice;
}

namespace light_sync {

inline constexpr const char* kSyncThreadExitText = "同步灯光线程设定退出";

// The device objects of each family, in kSyncFamilyOrder (keyboards, mice,
// mouse pads, headsets), each list in creation order.
using FamilyLists = std::array<std::vector<devices::CTessaronUSBDevice*>, 4>;

// Some device has an open link and its synchronised-lighting flag set.
bool AnyDeviceSynced(const FamilyLists& lists);

// Every zone of every flagged device with an open link gets the word.
// Returns how many devices took it.
int PushSyncColour(const FamilyLists& lists, uint32_t packed);

// What applying same mode to one device means besides its flag: the
// lighting panel shows the setting, the device stores it, saves its profile,
// applies it and writes it (the steps of a lighting edit). The window passes
// the screen size along.
using ApplySetting = std::function<void(devices::CTessaronUSBDevice& device, DeviceFamily family,
                                        const config_store::LightSetting& setting)>;

// Same mode from the selected device: its setting gives the parameters and
// every device with an open link, family by family, joins with the
// selected setting's effect bytes (its own code for the effect). False, and
// nothing changed, when there is no selected device or its family or effect
// has no synchronised counterpart.
bool StartSameMode(devices::CTessaronUSBDevice* selected, const FamilyLists& lists, SyncParamsStore& params,
                   const ApplySetting& apply);

// The synchronisation thread's loop. It sleeps on its exit and wake events
// while no device takes part, and until the next frame is due while some
// do; each frame goes to every flagged device.
class LightSyncLoop {
 public:
  // Fills the lists given with a snapshot of the participants (the loop
  // hands the same lists at every pass, so their storage is reused).
  using ListSource = std::function<void(FamilyLists& out)>;
  using Clock = std::function<uint64_t()>;  // milliseconds

  LightSyncLoop(SyncParamsStore& params, ListSource lists, Clock clock = {});

  // The parameters or the participants changed: look again now.
  void Wake() { wake_.Set(); }

  // One pass at nowMs: pushes a frame when one is due; returns how long the
  // loop may sleep (sys::kInfinite while nobody takes part).
  uint32_t Pass(uint64_t nowMs);

  // The thread body: passes until `exit` is set, then writes the exit line.
  void Run(sys::Event& exit);

  uint64_t Frames() const { return frames_.load(std::memory_order_relaxed); }
  uint64_t Passes() const { return passes_.load(std::memory_order_relaxed); }

 private:
  SyncParamsStore& params_;
  ListSource lists_;
  Clock clock_;
  SyncEffectState state_;  // the loop's thread only
  FamilyLists snapshot_;   // the loop's thread only
  bool idle_ = true;       // the loop's thread only
  sys::Event wake_{sys::Event::ResetMode::Auto, false};
  std::atomic<uint64_t> frames_{0};
  std::atomic<uint64_t> passes_{0};
};

// The companion's audio data, on the UI thread.
class AudioDispatch {
 public:
  // A level frame (the message's bytes). keyboardAttached / mouseAttached:
  // some interface slot of that family is attached. The band means go to
  // the first keyboard, resp. mouse, object of the lists.
  void OnLevels(std::span<const uint8_t> data, const FamilyLists& lists, bool keyboardAttached, bool mouseAttached);
  // Six bytes for the first keyboard object.
  void OnBytes(std::span<const uint8_t> data, const FamilyLists& lists);

  const AudioBandState& Bands() const { return bands_; }
  uint64_t LevelsHandedOver() const { return levelsHandedOver_; }
  uint64_t MouseBandsHandedOver() const { return mouseBandsHandedOver_; }
  uint64_t BytesHandedOver() const { return bytesHandedOver_; }

 private:
  AudioBandState bands_;
  uint64_t levelsHandedOver_ = 0;
  uint64_t mouseBandsHandedOver_ = 0;
  uint64_t bytesHandedOver_ = 0;
};

}  // namespace light_sync
