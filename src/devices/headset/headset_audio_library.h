#pragma once
// The program's one audio configuration library, shared by every headset
// object: over ALSA unless something else was put in place (the demo's and
// the tests' in-memory sound card). A headset keeps the library it took, so
// a library lives as long as the last headset that uses it.

#include <memory>
#include <string>

#include "platform/audio/conf_lib.h"

namespace headset {

// The library in force; the ALSA one is made when no headset holds one.
std::shared_ptr<audio::CConfLib> AudioLibrary();

// Puts lib in place for headsets made from now on; nullptr goes back to the
// ALSA library.
void SetAudioLibrary(std::shared_ptr<audio::CConfLib> lib);

// The sysfs path of the USB device behind a HID interface path
// ("hidraw:/dev/hidraw3" and the like); empty when there is none (a virtual
// device, or no sysfs entry).
std::string UsbDeviceOfHidPath(const std::string& hidPath);

}  // namespace headset
