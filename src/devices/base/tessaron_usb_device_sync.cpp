// Synchronised lighting on the device side: the flag that hands the LED
// frame to the main window's synchronisation thread, and the zone colours
// that thread pushes.

#include "devices/base/tessaron_usb_device.h"

#include <algorithm>

namespace devices {

void CTessaronUSBDevice::SetSyncLighting(bool on) {
  if (syncLighting_.exchange(on, std::memory_order_acq_rel) == on) return;
  {
    // A push that saw the flag still set has finished once this lock is
    // ours; the device's own effect then draws its frame again from scratch.
    std::lock_guard lock(previewLock_);
    staticDrawn_ = false;
    paceFresh_ = true;
  }
  WakePreview();
}

void CTessaronUSBDevice::SetZoneColour(int zone, uint32_t packed) {
  if (zone < 0 || zone >= LightZoneCount()) return;
  std::lock_guard lock(previewLock_);
  if (static_cast<size_t>(zone) >= leds_.frame.size()) return;
  const effects::LedEntry entry = effects::FromWord(packed);
  leds_.frame[static_cast<size_t>(zone)] = entry;
  exchange_.SetEntry(static_cast<size_t>(zone), entry);
}

void CTessaronUSBDevice::SetAllZoneColours(uint32_t packed) {
  std::lock_guard lock(previewLock_);
  // A push that lost the race against clearing the flag leaves the frame to
  // the device's own effect.
  if (!syncLighting_.load(std::memory_order_acquire)) return;
  const size_t n = std::min(static_cast<size_t>(std::max(0, LightZoneCount())), leds_.frame.size());
  const effects::LedEntry entry = effects::FromWord(packed);
  std::fill_n(leds_.frame.begin(), n, entry);
  exchange_.Publish(leds_.frame);
  AfterSyncFrame();
}

}  // namespace devices
