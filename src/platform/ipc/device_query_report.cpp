#include "platform/ipc/device_query_report.h"

#include "platform/sys/debug_output.h"

namespace ipc {

std::array<uint8_t, kDeviceQueryReportSize> BuildDeviceQueryReport(std::span<const DeviceTypeRow> rows) {
  std::array<uint8_t, kDeviceQueryReportSize> out{};
  std::size_t at = 0;
  auto put = [&](uint32_t v) {
    out[at++] = static_cast<uint8_t>(v);
    out[at++] = static_cast<uint8_t>(v >> 8);
    out[at++] = static_cast<uint8_t>(v >> 16);
    out[at++] = static_cast<uint8_t>(v >> 24);
  };
  std::size_t count = rows.size();
  if (count > kDeviceQueryMaxRows) {
    sys::DebugInternalBug("device query report: too many device-type rows, extra rows left out");
    count = kDeviceQueryMaxRows;
  }
  for (uint32_t h : kDeviceQueryReportHeader) put(h);
  put(static_cast<uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    put(rows[i].vendor);
    put(rows[i].product);
    put(rows[i].familyType);
  }
  return out;
}

}  // namespace ipc
