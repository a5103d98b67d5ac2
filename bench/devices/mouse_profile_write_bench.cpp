// Writing a whole profile into the emulated mouse (in this process) with
// the device latency on: the settings block, the key table, a macro image
// and the four shipped shooting patterns, each inside its configuration
// bracket, on the cable and on the receiver.
//
// Counters per written profile:
//   frames     command frames the mouse received
//   bound_ms   frames x the emulator's per-frame latency (the protocol's
//              lower bound: every frame waits for its reply)
//   wall_ms    measured time
//   over_pct   (wall - bound) / bound
//
// Goal: no frame more than the protocol needs (the frame count is fixed by
// the sizes and chunk lengths), wall time close to the bound.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "device_link/command_transport.h"
#include "devices/mouse/mouse_images.h"
#include "devices/mouse/mouse_memory.h"
#include "devsim/simulator.h"
#include "platform/hid/hid_interface.h"
#include "platform/hid/virtual_device.h"

namespace {

namespace fs = std::filesystem;

// Lists the HID paths and returns the first that ends in "/<identity>-if1.hid" and also contains
// "&col04". For "mouse-cable" the suffix is "/mouse-cable-if1.hid". It returns an empty string
// when enumeration fails or nothing matches.
std::string CommandPath(const std::string& identity) {
  std::vector<std::string> paths;
  if (!hid::CHidInterface::Enumerate(paths)) return {};
  const std::string file = "/" + identity + "-if1.hid";
  for (const std::string& p : paths) {
    if (p.size() >= file.size() && p.compare(p.size() - file.size(), file.size(), file) == 0 &&
        p.find("&col04") != std::string::npos)
      return p;
  }
  return {};
}

// Starts the simulated mouse with latency on and opens the cable or receiver command link. It
// reads the mouse's current state, builds the four images once, then times only the writes,
// counting the frames the device saw.
void WriteWholeProfile(benchmark::State& state, const char* identity, bool receiver) {
  const fs::path dir = fs::temp_directory_path() / ("mouse-bench-" + std::to_string(::getpid()));
  devsim::SimulatorOptions options;
  options.dir = dir;
  options.latency.enabled = true;
  const devsim::DeviceSpec spec = devsim::DeviceSpec::Default(devsim::DeviceKind::Mouse);
  std::string error;
  auto sim = devsim::Simulator::Start(options, std::span(&spec, 1), &error);
  if (!sim) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The override has to be in place before CommandPath enumerates, so the simulator's devices are
  // the ones found.
  hid::SetVirtualHidDirOverride(dir);
  devsim::SimDevice& device = *sim->Device(devsim::DeviceKind::Mouse);
  {
    devlink::CCommandTransport t;
    hid::CHidInterface& link = receiver ? t.ReceiverLink() : t.CableLink();
    if (!link.Open(CommandPath(identity), true, true, true, false)) {
      state.SkipWithError("cannot open the command link");
      return;
    }
    t.SetLinkMode(receiver ? devlink::LINK_RECEIVER : devlink::LINK_CABLE);
    t.SetOpen(true);
    mouse::MouseMemory memory(t);
    // The settings and key table copies that the builders start from exist only after this attach
    // read.
    if (!memory.AttachRead() || !memory.ReadSettings()) {
      state.SkipWithError("attach read failed");
      t.Shutdown();
      return;
    }
    mouse::SettingsSource source;
    source.stages = {{1, 0, 4, 4, 255, 0, 0}, {1, 0, 12, 12, 0, 255, 0}, {1, 0, 30, 30, 0, 0, 255}};
    source.modeCodes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::vector<config_store::KeyAssignmentEntry> keys(2);
    keys[0].current = {3, 0x70, 0, 0, 0};
    keys[1].current = {4, 0x70, 1, 0, 0};
    std::vector<std::vector<config_store::MacroEvent>> macros(2);
    for (int i = 0; i < 40; ++i) macros[i % 2].push_back({10, static_cast<uint8_t>(4 + i % 20), i % 2 == 0, 30});
    const char* data = std::getenv("TALVO_DATA_DIR");
    const fs::path shootFolder = fs::path(data ? data : TALVO_SOURCE_DATA_DIR) / "DefaultData";

    // All images are built outside the timed loop, so each iteration measures transfer alone.
    const auto block = mouse::BuildSettingsBlock(memory.SettingsCopy(), source, memory.LinkInUse());
    const auto table = mouse::BuildKeyTable(memory.KeyTableCopy(), memory.Info().KeySlots(), keys, memory.Slots(), 2);
    const auto macroImage = mouse::BuildMacroImage(macros, memory.Info().MacroCapacity());
    const auto shoot = mouse::BuildShootImage(shootFolder);
    if (macroImage.status != mouse::MacroImage::kReady || !shoot) {
      state.SkipWithError("images could not be built");
      t.Shutdown();
      return;
    }
    // A positive overflow count means the patterns do not fit the device, so writing them is not
    // attempted.
    if (const int over = mouse::ShootOverflowEvents(shoot->size()); over > 0) {
      state.SkipWithError(("the shooting patterns are " + std::to_string(over) + " events too long").c_str());
      t.Shutdown();
      return;
    }
    // The bound uses the latency of the link actually in use.
    const uint32_t perFrameMs = receiver ? device.GetLatency().receiverMs : device.GetLatency().cableMs;
    uint64_t frames = 0;
    double wallMs = 0;
    for (auto _ : state) {
      // Frames are the difference in the device's own counter, so frames it receives from
      // elsewhere during the writes are counted too.
      const uint64_t before = device.CommandFrames();
      const auto start = std::chrono::steady_clock::now();
      const bool ok = memory.WriteSettings(block) == 1 && memory.WriteKeyTable(table) == 1 &&
                      memory.WriteMacroImage(macroImage.image) == 0 && memory.WriteShootImage(*shoot) == 1;
      wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      frames += device.CommandFrames() - before;
      if (!ok) {
        state.SkipWithError("a write failed");
        break;
      }
    }
    // Divides by at least 1, so a run that skipped before iterating reports zeros, not NaN.
    const double n = static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["frames"] = static_cast<double>(frames) / n;
    state.counters["bound_ms"] = static_cast<double>(frames) * perFrameMs / n;
    state.counters["wall_ms"] = wallMs / n;
    // For example, 100 frames at 2 ms bound 200 ms; a wall time of 230 ms gives 15 %.
    state.counters["over_pct"] = frames ? 100.0 * (wallMs - static_cast<double>(frames) * perFrameMs) /
                                              (static_cast<double>(frames) * perFrameMs)
                                        : 0;
    t.Shutdown();
  }
  // The simulator goes first, then the directory override is cleared and the folder removed.
  sim.reset();
  hid::SetVirtualHidDirOverride(std::nullopt);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void BM_WholeProfileCable(benchmark::State& state) { WriteWholeProfile(state, "mouse-cable", false); }
void BM_WholeProfileReceiver(benchmark::State& state) { WriteWholeProfile(state, "mouse-receiver", true); }

// Five iterations of a whole profile each.
BENCHMARK(BM_WholeProfileCable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WholeProfileReceiver)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
