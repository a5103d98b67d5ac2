#pragma once
// Our own HID report-descriptor parser. It reads main, global and local items
// (report IDs, usage ranges, push/pop, nested collections, long items), lays
// out every report and derives, per top-level collection, the capabilities and
// report lengths the device layer uses. It also unpacks button usages and
// values from a received report.
//
// Descriptors come from devices and other programs, so every length is
// checked: a malformed, truncated or oversized descriptor is refused with a
// message, and unpacking never reads past the report it is given.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/hid/hid_types.h"

namespace hid {

// Limits that keep a hostile descriptor from costing much memory or time.
inline constexpr size_t kMaxDescriptorBytes = 4096;  // the kernel's own limit
inline constexpr uint32_t kMaxReportCount = 4096;     // fields per main item
inline constexpr uint32_t kMaxReportBytes = 4096;     // one report, without its ID byte
inline constexpr uint32_t kMaxDataBits = 32;          // one data field
inline constexpr uint32_t kMaxPaddingBits = 256;      // one constant field
inline constexpr uint32_t kMaxCollectionDepth = 32;
inline constexpr uint32_t kMaxPushDepth = 16;
inline constexpr uint32_t kMaxUsagesPerItem = 1024;   // usage and range items before one main item
inline constexpr uint32_t kMaxFields = 2048;
inline constexpr uint32_t kMaxTotalElements = 16384;  // data fields over all main items

struct UsageRange {
  uint16_t page = 0;
  uint16_t min = 0;
  uint16_t max = 0;  // min == max for a single usage
};

// One Input, Output or Feature main item: `count` fields of `bitSize` bits.
struct ReportField {
  ReportType type = ReportType::Input;
  uint8_t reportId = 0;
  int topCollection = -1;  // index into ReportDescriptor::collections, -1 outside any
  uint32_t bitOffset = 0;  // from the first bit after the report-ID byte
  uint16_t bitSize = 0;
  uint16_t count = 0;
  uint16_t flags = 0;  // MainItemBits
  int64_t logicalMin = 0;  // wide enough for unsigned 32-bit ranges
  int64_t logicalMax = 0;
  int64_t physicalMin = 0;
  int64_t physicalMax = 0;
  uint32_t unit = 0;
  uint32_t unitExponent = 0;
  uint16_t linkUsagePage = 0;
  uint16_t linkUsage = 0;
  std::vector<UsageRange> usages;  // in descriptor order

  bool IsConstant() const { return flags & kMainConstant; }
  bool IsVariable() const { return flags & kMainVariable; }
  bool IsArray() const { return !IsVariable(); }
  // Buttons are array selectors and one-bit variables, as the classic parser counts them.
  bool IsButton() const { return !IsConstant() && (IsArray() || bitSize == 1); }
  // Usage of the n-th entry of the expanded usage list; false past its end.
  bool UsageAt(uint32_t index, UsageRange* out) const;
  uint32_t UsageCount() const;
};

struct TopLevelCollection {
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  HidCaps caps;
  std::array<std::vector<HidButtonCaps>, kReportTypeCount> buttonCaps;
  std::array<std::vector<HidValueCaps>, kReportTypeCount> valueCaps;
  std::array<std::vector<uint8_t>, kReportTypeCount> reportIds;  // ascending, no duplicates
};

struct ReportDescriptor {
  std::vector<ReportField> fields;
  std::vector<TopLevelCollection> collections;
  bool usesReportIds = false;

  // Report byte length (with the ID byte) of one report ID; 0 when unknown.
  uint32_t ReportLength(ReportType type, uint8_t reportId) const;

  std::array<std::vector<std::pair<uint8_t, uint32_t>>, kReportTypeCount> reportBits;  // (id, bits)
};

struct ParseResult {
  std::optional<ReportDescriptor> descriptor;
  std::string error;  // why the descriptor was refused; empty on success
};

ParseResult ParseReportDescriptor(std::span<const uint8_t> bytes);

// The unpacking calls, for one top-level collection of a parsed descriptor.
// `report` starts with the report-ID byte (0 when the device uses no IDs).

// Upper bound of usages GetUsages can return for one usage page.
uint32_t MaxUsageListLength(const ReportDescriptor& d, int collection, ReportType type, uint16_t usagePage);

// The button usages of `usagePage` that are on in the report. `count` is the
// list's capacity on entry and the number of usages written on return.
HidStatus GetUsages(const ReportDescriptor& d, int collection, ReportType type, uint16_t usagePage,
                    uint16_t* usageList, uint32_t* count, std::span<const uint8_t> report);

// The raw bits of one value usage.
HidStatus GetUsageValue(const ReportDescriptor& d, int collection, ReportType type, uint16_t usagePage,
                        uint16_t usage, uint32_t* value, std::span<const uint8_t> report);

// The value scaled from its logical to its physical range (physical range
// equal to the logical one when the descriptor gives none).
HidStatus GetScaledUsageValue(const ReportDescriptor& d, int collection, ReportType type,
                              uint16_t usagePage, uint16_t usage, int32_t* value,
                              std::span<const uint8_t> report);

// Hex text of a descriptor ("05 01 09 02 ..."), and back; ParseHexBytes
// refuses anything but hex pairs separated by blanks.
std::string FormatHexBytes(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text);

}  // namespace hid
