// Pacing of the keyboard's live light stream (modes 29 and 30) over the
// emulated receiver, at 1 ms and 4 ms of reply latency per report. The light
// thread offers a frame every preview tick (16 ms); the stream worker sends
// the newest one. Reported per run:
//   frames_per_s     complete frames the keyboard received per second
//   offered_per_s    frames the light thread offered per second
//   replaced         offered frames a newer one replaced before they went out
//   ms_per_frame     time the worker spent on one frame that went out
//   chunks_x_latency the same frame's reports times the latency (the floor)
//   dropped_frames   frames the transport dropped whole because a command
//                    exchange was running when their first chunk was due (a
//                    second thread reads the power status every 20 ms in the
//                    "busy" runs); a frame begun always goes out whole
//   read_ms_mean/max how long one of those power reads took (it may wait for
//                    the rest of a frame under way)
// Run by hand: build-test/bench/keyboard/bench_keyboard_stream

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "device_link/command_set.h"
#include "device_link/command_transport.h"
#include "devices/keyboard/keyboard_memory.h"
#include "devices/keyboard/keyboard_stream_worker.h"
#include "devsim/simulator.h"
#include "platform/hid/hid_interface.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/debug_output.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReceiverCommandPath() {
  std::vector<std::string> paths;
  if (!hid::CHidInterface::Enumerate(paths)) return {};
  for (const std::string& p : paths) {
    if (p.find("/keyboard-receiver-if1.hid") != std::string::npos && p.find("&col04") != std::string::npos) return p;
  }
  return {};
}

std::atomic<uint64_t> gDropped{0};

void BM_StreamPacing(benchmark::State& st) {
  const uint32_t latencyMs = static_cast<uint32_t>(st.range(0));
  const bool busy = st.range(1) != 0;
  const fs::path dir = fs::temp_directory_path() / ("talvo-kbstream-" + std::to_string(::getpid()));
  std::string error;
  auto sim = devsim::Simulator::Start(dir, {devsim::DeviceKind::Keyboard}, &error);
  if (!sim) {
    st.SkipWithError(("emulator: " + error).c_str());
    return;
  }
  hid::SetVirtualHidDirOverride(dir);
  devlink::CCommandTransport t;
  const std::string path = ReceiverCommandPath();
  if (path.empty() || !t.ReceiverLink().Open(path, true, true, true, false)) {
    st.SkipWithError("no keyboard receiver");
    return;
  }
  t.SetLinkMode(devlink::LINK_RECEIVER);
  t.SetOpen(true);
  keyboard::KeyboardMemory memory(t);
  if (memory.AttachRead(keyboard::LayoutCodes()) != keyboard::KeyboardMemory::AttachResult::kDone) {
    st.SkipWithError("attach read failed");
    return;
  }
  sim->SetLatency({true, latencyMs, latencyMs});
  devsim::SimDevice& kb = *sim->Device(devsim::DeviceKind::Keyboard);
  sys::SetDebugSink([](std::string_view line) {
    if (line.find("放弃灯光数据") != std::string_view::npos) gDropped.fetch_add(1);
  });

  std::atomic<uint64_t> sendNs{0}, sends{0};
  devices::KeyboardStreamWorker worker([&](std::span<const uint8_t> frame) {
    const auto start = Clock::now();
    const uint64_t droppedBefore = gDropped.load();
    const int r = memory.Stream(frame);
    // Only frames that went out count for the time per frame.
    if (gDropped.load() == droppedBefore) {
      sendNs += static_cast<uint64_t>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
      ++sends;
    }
    return r;
  });
  const size_t frameBytes = static_cast<size_t>(3 * memory.SlotCount());
  const size_t chunks = (frameBytes + t.ChunkSize() - 1) / t.ChunkSize();
  std::vector<uint8_t> frame(frameBytes, 0);

  for (auto _ : st) {
    gDropped = 0;
    sendNs = 0;
    sends = 0;
    const uint32_t framesBefore = kb.LightFrames();
    worker.Start();
    std::atomic<bool> stop{false};
    std::thread other;
    uint64_t readNs = 0, readMaxNs = 0, reads = 0;  // the other thread's, read after the join
    if (busy) {
      other = std::thread([&] {
        uint8_t power[6];
        while (!stop) {
          const auto begin = Clock::now();
          devlink::ReadPower(t, power, sizeof power, 0);
          const auto ns = static_cast<uint64_t>(
              std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count());
          readNs += ns;
          readMaxNs = std::max(readMaxNs, ns);
          ++reads;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      });
    }
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(2);
    uint8_t n = 0;
    for (auto next = start; next < end; next += std::chrono::milliseconds(16)) {
      std::this_thread::sleep_until(next);
      frame.assign(frameBytes, ++n);
      worker.Offer(frame);
    }
    stop = true;
    if (other.joinable()) other.join();
    worker.Stop();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto counts = worker.GetCounts();
    st.counters["frames_per_s"] = (kb.LightFrames() - framesBefore) / seconds;
    st.counters["offered_per_s"] = counts.offered / seconds;
    st.counters["replaced"] = static_cast<double>(counts.replaced);
    st.counters["ms_per_frame"] = sends ? sendNs.load() / 1e6 / static_cast<double>(sends.load()) : 0.0;
    st.counters["chunks_x_latency"] = static_cast<double>(chunks * latencyMs);
    st.counters["dropped_frames"] = static_cast<double>(gDropped.load());
    st.counters["failed"] = static_cast<double>(counts.failed);
    st.counters["read_ms_mean"] = reads ? readNs / 1e6 / static_cast<double>(reads) : 0.0;
    st.counters["read_ms_max"] = readMaxNs / 1e6;
  }
  sys::SetDebugSink(nullptr);
  t.Shutdown();
  sim.reset();
  hid::SetVirtualHidDirOverride(std::nullopt);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_StreamPacing)
    ->ArgNames({"latency_ms", "busy"})
    ->ArgsProduct({{1, 4}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
