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

 private:
  std::filesystem::path folder_;
  std::unique_ptr<devsim::Simulator> simulator_;
};

}  // namespace shell
