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

std::shared_ptr<audio::CConfLib>& Current() {
  static std::shared_ptr<audio::CConfLib> lib;
  return lib;
}

}  // namespace

std::shared_ptr<audio::CConfLib> AudioLibrary() {
  std::lock_guard lock(LibraryMutex());
  std::shared_ptr<audio::CConfLib>& lib = Current();
  if (!lib) {
    audio::ConfLibOptions options;
    options.backend = std::make_unique<audio::AlsaBackend>();
    lib = std::make_shared<audio::CConfLib>(std::move(options));
  }
  return lib;
}

void SetAudioLibrary(std::shared_ptr<audio::CConfLib> lib) {
  std::lock_guard lock(LibraryMutex());
  Current() = std::move(lib);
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
