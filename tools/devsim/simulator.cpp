/*
 * Builds a Simulator in two passes. The first pass validates each spec, rejects repeated kinds and
 * creates one SimDevice per spec, all sharing one start tick. The second pass plugs identities
 * only once every spec has passed. Lookups scan devices_ in creation order, and Stop or the
 * destructor unplugs each device.
 */
#include "simulator.h"

#include <system_error>

#include "platform/sys/tick.h"

namespace devsim {

std::unique_ptr<Simulator> Simulator::Start(const SimulatorOptions& options, std::span<const DeviceSpec> devices,
                                            std::string* error) {
  // Every early exit goes through here, so the reason is written only when the caller passed a
  // non-null error.
  auto fail = [&](std::string why) -> std::unique_ptr<Simulator> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (options.dir.empty()) return fail("no folder given");
  std::error_code ec;
  std::filesystem::create_directories(options.dir, ec);
  // Both checks must pass, so a path that already exists as a non-folder is refused as well.
  if (ec || !std::filesystem::is_directory(options.dir)) return fail("cannot create " + options.dir.string());

  std::unique_ptr<Simulator> sim(new Simulator());
  sim->dir_ = options.dir;
  // One tick is taken before the loop, so every device gets the same start time.
  const uint64_t start = sys::TickMs();
  for (const DeviceSpec& spec : devices) {
    const std::string name(DeviceKindName(spec.config.kind));
    if (const std::string why = ValidateFirmwareConfig(spec.config); !why.empty()) return fail(name + ": " + why);
    // Only devices created earlier in this loop are in devices_, so this catches a kind that is
    // listed a second time.
    if (sim->Device(spec.config.kind)) return fail(name + " is listed twice");
    auto device = std::make_unique<SimDevice>(options.dir, spec.config, options.latency, start);
    for (const std::string& identity : spec.identities) {
      if (!device->HasIdentity(identity)) return fail(name + " has no identity " + identity);
    }
    sim->devices_.push_back(std::move(device));
  }
  // devices_[i] matches devices[i] because the first loop adds exactly one device per spec or
  // returns early. For example, if the third spec is bad, nothing has been plugged yet.
  for (size_t i = 0; i < devices.size(); ++i) {
    SimDevice& device = *sim->devices_[i];
    std::vector<std::string> identities = devices[i].identities;
    if (identities.empty()) identities = device.Identities();
    for (const std::string& identity : identities) {
      std::string why;
      if (!device.Plug(identity, &why)) return fail(why);  // the destructor unplugs what came up
    }
  }
  return sim;
}

std::unique_ptr<Simulator> Simulator::Start(const std::filesystem::path& dir, std::initializer_list<DeviceKind> kinds,
                                            std::string* error) {
  std::vector<DeviceSpec> specs;
  // A default spec has no identities, so the second pass in Start plugs all of the device's
  // identities.
  for (DeviceKind k : kinds) specs.push_back(DeviceSpec::Default(k));
  SimulatorOptions options;
  options.dir = dir;
  return Start(options, specs, error);
}

// Dropping the pointer therefore unplugs every device.
Simulator::~Simulator() { Stop(); }

SimDevice* Simulator::Device(DeviceKind kind) const {
  for (const auto& d : devices_) {
    if (d->Kind() == kind) return d.get();
  }
  return nullptr;
}

SimDevice* Simulator::Device(std::string_view name) const {
  for (const auto& d : devices_) {
    // A match on the device name or on any of its identities counts, and the first device in
    // creation order wins.
    if (d->Name() == name || d->HasIdentity(name)) return d.get();
  }
  return nullptr;
}

std::vector<SimDevice*> Simulator::Devices() const {
  std::vector<SimDevice*> out;
  for (const auto& d : devices_) out.push_back(d.get());
  return out;
}

void Simulator::SetLatency(const Latency& latency) {
  for (const auto& d : devices_) d->SetLatency(latency);
}

void Simulator::Stop() {
  // Devices stay in devices_ after unplugging, so Device and Devices still return them.
  for (const auto& d : devices_) d->Unplug();
}

}  // namespace devsim
