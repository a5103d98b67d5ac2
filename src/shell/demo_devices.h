#pragma once
// The demo devices: the emulated mouse, keyboard, mouse pad and headset
// served in this process on the virtual-device backend, in a private folder
// that is removed again when they stop. While they run, this process's HID
// layer sees only them (real devices are left alone), so a newcomer without
// hardware can try every page.

#include <filesystem>
#include <memory>
#include <string>

namespace devsim {
class Simulator;
}

namespace audio {
class CConfLib;
class FakeAudioBackend;
}  // namespace audio

namespace shell {

class CDemoDevices {
 public:
  CDemoDevices();
  // Stops the devices, points the HID layer back at the real devices and
  // removes the folder.
  ~CDemoDevices();
  CDemoDevices(const CDemoDevices&) = delete;
  CDemoDevices& operator=(const CDemoDevices&) = delete;

  // Creates the folder, starts the four devices and routes the HID layer to
  // them. False with a reason for the user; nothing is left behind then.
  bool Start(std::string* error);
  void Stop();
  bool IsRunning() const { return simulator_ != nullptr; }
  const std::filesystem::path& Folder() const { return folder_; }
  devsim::Simulator* Simulator() const { return simulator_.get(); }
  // The emulated headset's sound card (an in-memory card behind the audio
  // library that headsets made while the demo runs take).
  audio::CConfLib* AudioLibrary() const { return audio_.get(); }
  audio::FakeAudioBackend* SoundCard() const { return soundCard_; }

  // The key of the emulated headset's sound card.
  static constexpr const char* kSoundCardKey = "demo-headset";

 private:
  std::filesystem::path folder_;
  std::unique_ptr<devsim::Simulator> simulator_;
  std::shared_ptr<audio::CConfLib> audio_;
  audio::FakeAudioBackend* soundCard_ = nullptr;  // owned by audio_
};

}  // namespace shell
