// Costs the detection pass and the event thread pay: parsing a report
// descriptor, enumerating interfaces (every 100 ms while a slot is free), and
// unpacking an event report.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "device_link/device_descriptors.h"
#include "platform/hid/hid_enumeration.h"
#include "platform/hid/report_descriptor.h"
#include "platform/hid/virtual_device.h"

namespace {

namespace fs = std::filesystem;

// Fetches the descriptor bytes once, outside the timed loop, so each pass measures only the parse.
void BM_ParseVendorInterfaceDescriptor(benchmark::State& state) {
  const auto bytes = devlink::VendorInterfaceDescriptor();
  for (auto _ : state) {
    auto r = hid::ParseReportDescriptor(bytes);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ParseVendorInterfaceDescriptor);

void BM_GetUsagesEventReport(benchmark::State& state) {
  // The descriptor is parsed once; only the unpacking of the report made by MakeEventReport is
  // timed.
  const auto parsed = hid::ParseReportDescriptor(devlink::VendorInterfaceDescriptor());
  uint8_t report[devlink::kEventReportSize];
  devlink::MakeEventReport(0x1005, report);
  uint16_t list[4];
  for (auto _ : state) {
    // Reset every pass, because the call is given the address of `n` and may change it.
    uint32_t n = 4;
    hid::GetUsages(*parsed.descriptor, 2, hid::ReportType::Input, 0x0C, list, &n, report);
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_GetUsagesEventReport);

// The five identities of our devices served as virtual devices.
void BM_EnumerateVirtualDevices(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("talvo-bench-enum-" + std::to_string(::getpid()));
  // The servers stay in this vector until after the timed loop, so their devices exist while
  // enumeration runs.
  std::vector<std::unique_ptr<hid::VirtualDeviceServer>> servers;
  for (const auto& id : devlink::DeviceIdentities()) {
    for (const auto& itf : id.interfaces) {
      hid::VirtualInterfaceDescription d;
      d.vendorId = id.vendorId;
      d.productId = id.productId;
      d.interfaceNumber = itf.interfaceNumber;
      const auto bytes = itf.descriptor();
      d.reportDescriptor.assign(bytes.begin(), bytes.end());
      std::string error;
      // One server per interface of each identity, named from the identity's key plus "-if" and
      // the interface number.
      servers.push_back(hid::VirtualDeviceServer::Create(
          dir, std::string(id.key) + "-if" + std::to_string(itf.interfaceNumber), d, &error));
    }
  }
  // Points enumeration at the folder the servers were created in. It is cleared before the servers
  // are destroyed.
  hid::SetVirtualHidDirOverride(dir);
  std::vector<std::string> paths;
  for (auto _ : state) {
    hid::EnumerateDevicePaths(&paths);
    benchmark::DoNotOptimize(paths);
  }
  // Reports how many paths the last pass found.
  state.counters["paths"] = static_cast<double>(paths.size());
  hid::SetVirtualHidDirOverride(std::nullopt);
  servers.clear();
  std::error_code ec;
  // Takes an error_code, so a failed removal does not throw.
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_EnumerateVirtualDevices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
