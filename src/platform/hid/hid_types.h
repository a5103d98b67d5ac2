#pragma once
// Capability records of one top-level HID collection, in the shape the rest of
// the program knows from the classic HID parser interface: report lengths that
// include the report-ID byte, button and value capabilities, and the status
// codes of the unpacking calls.

#include <cstdint>

namespace hid {

enum class ReportType : uint8_t { Input = 0, Output = 1, Feature = 2 };
inline constexpr int kReportTypeCount = 3;

enum class HidStatus : uint32_t {
  Success = 0,
  Null,                  // the field holds its null (out of logical range) value
  ValueOutOfRange,       // out of logical range and the field has no null state
  BadLogPhyValues,       // logical range empty, so no scaling is possible
  UsageNotFound,         // no capability of this report ID carries the usage
  NotValueArray,         // the usage addresses several fields; ask for the array
  BufferTooSmall,        // more usages are on than the list can hold
  InvalidReportLength,   // the report is shorter than its report ID's layout
  IncompatibleReportId,  // the report's ID byte does not match
};

const char* HidStatusName(HidStatus status);

// Top-level collection summary (the classic HIDP_CAPS fields that matter here).
struct HidCaps {
  uint16_t usage = 0;
  uint16_t usagePage = 0;
  uint16_t inputReportByteLength = 0;    // longest input report + report-ID byte; 0 when none
  uint16_t outputReportByteLength = 0;
  uint16_t featureReportByteLength = 0;
  uint16_t numberLinkCollectionNodes = 0;  // this collection and every collection inside it
  uint16_t numberInputButtonCaps = 0;
  uint16_t numberInputValueCaps = 0;
  uint16_t numberOutputButtonCaps = 0;
  uint16_t numberOutputValueCaps = 0;
  uint16_t numberFeatureButtonCaps = 0;
  uint16_t numberFeatureValueCaps = 0;
};

// Vendor, product and version of the device an interface belongs to.
struct HidAttributes {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t versionNumber = 0;
};

// Main-item data bits (HID 1.11, 6.2.2.5).
enum MainItemBits : uint16_t {
  kMainConstant = 0x001,
  kMainVariable = 0x002,
  kMainRelative = 0x004,
  kMainWrap = 0x008,
  kMainNonLinear = 0x010,
  kMainNoPreferred = 0x020,
  kMainNullState = 0x040,
  kMainVolatile = 0x080,
  kMainBufferedBytes = 0x100,
};

// One run of button usages: an array field's selectable usages, or the
// one-bit variable fields of a usage (range).
struct HidButtonCaps {
  uint16_t usagePage = 0;
  uint8_t reportId = 0;
  uint16_t bitField = 0;  // main-item data bits
  uint16_t linkUsagePage = 0;  // innermost collection around the field
  uint16_t linkUsage = 0;
  bool isRange = false;
  bool isAbsolute = true;
  bool isArray = false;
  uint16_t usageMin = 0;  // equal to usageMax when not a range
  uint16_t usageMax = 0;
  uint32_t fieldIndex = 0;  // into ReportDescriptor::fields
};

// One usage (or usage range) of multi-bit variable fields.
struct HidValueCaps {
  uint16_t usagePage = 0;
  uint8_t reportId = 0;
  uint16_t bitField = 0;
  uint16_t linkUsagePage = 0;
  uint16_t linkUsage = 0;
  bool isRange = false;
  bool isAbsolute = true;
  bool hasNull = false;
  uint16_t bitSize = 0;
  uint16_t reportCount = 0;  // fields this capability covers
  uint32_t units = 0;
  uint32_t unitsExp = 0;
  int32_t logicalMin = 0;
  int32_t logicalMax = 0;
  int32_t physicalMin = 0;
  int32_t physicalMax = 0;
  uint16_t usageMin = 0;
  uint16_t usageMax = 0;
  uint32_t fieldIndex = 0;
  uint16_t firstElement = 0;  // index of the capability's first field within the main item
};

}  // namespace hid
