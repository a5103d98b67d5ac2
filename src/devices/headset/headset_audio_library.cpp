#include "devices/headset/headset_audio_library.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/audio/alsa_backend.h"
#include "platform/hid/device_path.h"

namespace headset {
namespace {

std::mutex& LibraryMutex() {
  static std::mutex m;
  return m;
}

// Put in place by SetAudioLibrary.
std::shared_ptr<audio::CConfLib>& Chosen() {
  static std::shared_ptr<audio::CConfLib> lib;
  return lib;
}

// The ALSA library lives as long as the headsets that use it (so it ends,
// and saves its state, with the last of them, not at some point of the
// process's static teardown).
std::weak_ptr<audio::CConfLib>& Alsa() {
  static std::weak_ptr<audio::CConfLib> lib;
  return lib;
}

}  // namespace

std::shared_ptr<audio::CConfLib> AudioLibrary() {
  std::lock_guard lock(LibraryMutex());
  if (Chosen()) return Chosen();
  std::shared_ptr<audio::CConfLib> lib = Alsa().lock();
  if (!lib) {
    audio::ConfLibOptions options;
    options.backend = std::make_unique<audio::AlsaBackend>();
    lib = std::make_shared<audio::CConfLib>(std::move(options));
    Alsa() = lib;
  }
  return lib;
}

void SetAudioLibrary(std::shared_ptr<audio::CConfLib> lib) {
  std::lock_guard lock(LibraryMutex());
  Chosen() = std::move(lib);
}

std::string UsbDeviceOfHidPath(const std::string& hidPath) {
  const auto loc = hid::SplitDevicePath(hidPath);
  if (!loc || loc->backend != hid::Backend::Hidraw) return {};
  const std::filesystem::path node(loc->location);
  std::error_code ec;
  const std::filesystem::path device =
      std::filesystem::canonical(std::filesystem::path("/sys/class/hidraw") / node.filename() / "device", ec);
  if (ec) return {};
  return audio::UsbDeviceOfSysfsPath(device.string());
}

}  // namespace headset
