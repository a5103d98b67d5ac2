// libFuzzer target: the report-descriptor parser and the unpacking calls.
// The input's first two bytes (little-endian) say how many of the following
// bytes are the descriptor; the rest is fed as a report to every collection.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/hid/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t rest = size - 2;
  const size_t length = (static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) % (rest + 1);
  const std::span<const uint8_t> descriptor(data + 2, length);
  const std::span<const uint8_t> reports(data + 2 + length, rest - length);
  const hid::ParseResult r = hid::ParseReportDescriptor(descriptor);
  if (!r.descriptor) return 0;
  const hid::ReportDescriptor& d = *r.descriptor;
  std::vector<uint16_t> list;
  for (int c = 0; c < static_cast<int>(d.collections.size()); ++c) {
    const auto& col = d.collections[c];
    for (int t = 0; t < hid::kReportTypeCount; ++t) {
      const auto type = static_cast<hid::ReportType>(t);
      for (const auto& b : col.buttonCaps[t]) {
        list.assign(hid::MaxUsageListLength(d, c, type, b.usagePage), 0);
        uint32_t n = static_cast<uint32_t>(list.size());
        hid::GetUsages(d, c, type, b.usagePage, list.data(), &n, reports);
      }
      for (const auto& v : col.valueCaps[t]) {
        uint32_t raw = 0;
        int32_t scaled = 0;
        hid::GetUsageValue(d, c, type, v.usagePage, v.usageMax, &raw, reports);
        hid::GetScaledUsageValue(d, c, type, v.usagePage, v.usageMin, &scaled, reports);
      }
    }
  }
  return 0;
}
