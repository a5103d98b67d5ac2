#pragma once
// The device emulator: emulated devices served in one folder of the
// virtual-device backend, in this process (one thread per HID interface).
//
//   std::string error;
//   auto sim = devsim::Simulator::Start(dir, {devsim::DeviceKind::Mouse, devsim::DeviceKind::Keyboard}, &error);
//   hid::SetVirtualHidDirOverride(dir);     // let this process's HID layer see them
//   sim->Device(devsim::DeviceKind::Mouse)->Sleep();
//   ...
//   sim->Stop();                             // or let it go out of scope
//
// Other processes see the devices when TALVO_VIRTUAL_HID_DIR names the folder.

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim_device.h"

namespace devsim {

struct DeviceSpec {
  FirmwareConfig config;
  std::vector<std::string> identities;  // identity keys to plug at start; empty: all of the device's

  static DeviceSpec Default(DeviceKind kind) { return {DefaultFirmwareConfig(kind), {}}; }
};

struct SimulatorOptions {
  std::filesystem::path dir;  // created when missing
  Latency latency;            // off unless enabled
};

class Simulator {
 public:
  // Starts the devices (one per kind) and plugs their identities. Null with
  // a reason when a configuration is invalid, a kind repeats, or the folder
  // or a socket cannot be created (then nothing is left running).
  static std::unique_ptr<Simulator> Start(const SimulatorOptions& options, std::span<const DeviceSpec> devices,
                                          std::string* error);
  // Default devices of the given kinds, no latency.
  static std::unique_ptr<Simulator> Start(const std::filesystem::path& dir, std::initializer_list<DeviceKind> kinds,
                                          std::string* error);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }

  // Null when the simulator has no such device.
  SimDevice* Device(DeviceKind kind) const;
  SimDevice* Device(std::string_view name) const;  // "mouse", or an identity key such as "mouse-receiver"
  std::vector<SimDevice*> Devices() const;

  void SetLatency(const Latency& latency);

  // Unplugs every device and stops every thread. Idempotent.
  void Stop();

 private:
  Simulator() = default;
  std::filesystem::path dir_;
  std::vector<std::unique_ptr<SimDevice>> devices_;
};

}  // namespace devsim
