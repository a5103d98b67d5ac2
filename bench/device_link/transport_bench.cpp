// Host cost of one command exchange (framing, checksum, locks, the I/O calls)
// against a virtual device that answers at once from its own thread. A real
// device needs about 1 ms per report at 1000 Hz; the host's share should stay
// far below that (aim: under 20 us) and allocate nothing per frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <thread>
#include <unistd.h>

#include "device_link/command_set.h"
#include "device_link/command_transport.h"
#include "device_link/device_descriptors.h"
#include "platform/hid/virtual_device.h"

// Counts the allocations of the benchmark thread only (the device thread is not the host).
namespace {
thread_local bool tCounting = false;
std::atomic<uint64_t> gAllocations{0};
}  // namespace

// Out of line, so that the compiler does not pair an inlined free() with new.
__attribute__((noinline)) void* operator new(std::size_t n) {
  if (tCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using namespace devlink;

// An echo device: every request is answered by a reply with its command byte.
class EchoDevice {
 public:
  EchoDevice() {
    dir_ = fs::temp_directory_path() / ("talvo-bench-" + std::to_string(::getpid()));
    hid::VirtualInterfaceDescription d;
    d.vendorId = 0x320F;
    d.productId = 0x222E;
    d.interfaceNumber = 1;
    const auto bytes = VendorInterfaceDescriptor();
    d.reportDescriptor.assign(bytes.begin(), bytes.end());
    std::string error;
    server_ = hid::VirtualDeviceServer::Create(dir_, "mouse", d, &error);
    if (!server_) {
      std::fprintf(stderr, "cannot create device: %s\n", error.c_str());
      std::abort();
    }
    thread_ = std::thread([this] {
      uint8_t buf[64];
      while (!stop_) {
        size_t n = 0;
        if (server_->ReadReport(buf, sizeof buf, &n, 100) != hid::IoResult::Ok) continue;
        buf[7] = 0;
        server_->WriteReport(buf, 64);
      }
    });
    path_ = "hid#vid_320f&pid_222e&mi_01&col04#virtual:" + server_->DescriptionFile().string();
  }
  ~EchoDevice() {
    stop_ = true;
    server_->Abort();
    thread_.join();
    server_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  fs::path dir_;
  std::unique_ptr<hid::VirtualDeviceServer> server_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::string path_;
};

struct Rig {
  EchoDevice device;
  CCommandTransport transport;
  Rig() {
    if (!transport.CableLink().Open(device.Path(), true, true, true, false)) std::abort();
    transport.SetLinkMode(LINK_CABLE);
    transport.SetOpen(true);
  }
};

void Count(benchmark::State& state, uint64_t allocations, uint64_t frames) {
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_ExchangeQuiet(benchmark::State& state) {
  Rig rig;
  uint8_t request[64] = {kCommandReportId, 0, 0, CMD_LIGHT_STREAM, 56};
  SetFrameChecksum(request);
  uint8_t reply[64];
  uint32_t got = 0;
  rig.transport.ExchangeQuiet(request, 64, reply, 64, &got);  // warm up
  gAllocations = 0;
  tCounting = true;
  for (auto _ : state) {
    if (rig.transport.ExchangeQuiet(request, 64, reply, 64, &got) != RESULT_OK) state.SkipWithError("exchange failed");
  }
  tCounting = false;
  Count(state, gAllocations, state.iterations());
}
BENCHMARK(BM_ExchangeQuiet)->UseRealTime();

void BM_ExchangeLoggedDebugOff(benchmark::State& state) {
  Rig rig;
  uint8_t request[64] = {kCommandReportId, 0, 0, CMD_CONFIG_BEGIN};
  SetFrameChecksum(request);
  uint8_t reply[64];
  uint32_t got = 0;
  rig.transport.Exchange(request, 64, reply, 64, &got);
  gAllocations = 0;
  tCounting = true;
  for (auto _ : state) {
    if (rig.transport.Exchange(request, 64, reply, 64, &got) != RESULT_OK) state.SkipWithError("exchange failed");
  }
  tCounting = false;
  Count(state, gAllocations, state.iterations());
}
BENCHMARK(BM_ExchangeLoggedDebugOff)->UseRealTime();

// A 512-byte memory write on the cable: 10 frames through the command set.
void BM_WriteMemory512(benchmark::State& state) {
  Rig rig;
  uint8_t data[512] = {};
  WriteMemory(rig.transport, data, sizeof data, 0);
  gAllocations = 0;
  tCounting = true;
  for (auto _ : state) {
    if (WriteMemory(rig.transport, data, sizeof data, 0) != RESULT_OK) state.SkipWithError("write failed");
  }
  tCounting = false;
  Count(state, gAllocations, state.iterations() * 10);
}
BENCHMARK(BM_WriteMemory512)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
