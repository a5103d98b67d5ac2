#include "shell/demo_devices.h"

#include <stdlib.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "devices/headset/headset_audio_library.h"
#include "devsim/simulator.h"
#include "platform/audio/conf_lib.h"
#include "platform/audio/fake_audio_backend.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// A new folder only this user can enter: in XDG_RUNTIME_DIR when there is
// one (a private tmpfs), else in the temporary folder.
bool MakePrivateFolder(fs::path* out, std::string* error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  const fs::path base = runtime && *runtime && fs::is_directory(runtime, ec) ? fs::path(runtime) : sys::TempDir();
  std::string pattern = (base / "talvo-demo-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) {  // mode 0700
    *error = "cannot create a folder for the demo devices in " + base.string();
    return false;
  }
  *out = fs::path(buf.data());
  return true;
}

}  // namespace

CDemoDevices::CDemoDevices() = default;

CDemoDevices::~CDemoDevices() { Stop(); }

bool CDemoDevices::Start(std::string* error) {
  if (simulator_) return true;
  fs::path folder;
  if (!MakePrivateFolder(&folder, error)) return false;
  using devsim::DeviceKind;
  // The mouse on its cable; the keyboard is reached through its receiver.
  std::vector<devsim::DeviceSpec> specs = {
      {devsim::DefaultFirmwareConfig(DeviceKind::Mouse), {"mouse-cable"}},
      devsim::DeviceSpec::Default(DeviceKind::Keyboard),
      devsim::DeviceSpec::Default(DeviceKind::Pad),
      devsim::DeviceSpec::Default(DeviceKind::Headset),
  };
  devsim::SimulatorOptions options;
  options.dir = folder;
  std::string why;
  simulator_ = devsim::Simulator::Start(options, specs, &why);
  if (!simulator_) {
    *error = "the demo devices did not start: " + why;
    std::error_code ec;
    fs::remove_all(folder, ec);
    return false;
  }
  folder_ = folder;
  hid::SetVirtualHidDirOverride(folder_);
  // The headset's sound card: in memory, its state kept in the demo folder.
  auto card = std::make_unique<audio::FakeAudioBackend>();
  card->PlugCard(kSoundCardKey, "", 0);
  soundCard_ = card.get();
  audio::ConfLibOptions audioOptions;
  audioOptions.backend = std::move(card);
  audioOptions.stateFile = folder_ / "headset-audio-state.json";
  audio_ = std::make_shared<audio::CConfLib>(std::move(audioOptions));
  headset::SetAudioLibrary(audio_);
  sys::DebugOutF("demo devices in %s", folder_.c_str());
  return true;
}

void CDemoDevices::Stop() {
  if (!simulator_) return;
  // Headsets that took the demo's library keep it; new ones take ALSA's.
  headset::SetAudioLibrary(nullptr);
  soundCard_ = nullptr;
  audio_.reset();
  simulator_->Stop();
  simulator_.reset();
  hid::SetVirtualHidDirOverride(std::nullopt);
  std::error_code ec;
  fs::remove_all(folder_, ec);
  folder_.clear();
}

}  // namespace shell
