#pragma once
// The device-type report answered to the device query: 1024 bytes of 32-bit
// little-endian integers. Header 2, 3, 0, 2; then the number of rows; then
// vendor, product and family type of each row; zeros for the rest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/ipc/program_handler.h"

namespace ipc {

inline constexpr std::size_t kDeviceQueryReportSize = 1024;
inline constexpr std::array<uint32_t, 4> kDeviceQueryReportHeader = {2, 3, 0, 2};
// Rows that fit behind the header and the count.
inline constexpr std::size_t kDeviceQueryMaxRows =
    (kDeviceQueryReportSize / 4 - kDeviceQueryReportHeader.size() - 1) / 3;

// Rows beyond kDeviceQueryMaxRows are left out (and the count says so).
std::array<uint8_t, kDeviceQueryReportSize> BuildDeviceQueryReport(std::span<const DeviceTypeRow> rows);

}  // namespace ipc
