/*
 * Prints one row per HID collection that hid::ListCollections returns and looks up each parsed
 * collection in the supported-interface table through MatchRow, showing the row, device type and
 * role. A collection whose descriptor could not be parsed gets its parse error in place of its
 * caps. It is still counted in the result.
 */
#include "device_link/hid_listing.h"

#include <cstdio>
#include <vector>

#include "device_link/interface_table.h"
#include "platform/hid/hid_enumeration.h"
#include "platform/hid/virtual_device.h"

namespace devlink {

int WriteHidListing(std::ostream& out) {
  // Only the heading depends on whether a virtual device directory is set.
  if (auto dir = hid::VirtualHidDir()) {
    out << "HID collections of the virtual devices in " << dir->string() << "\n";
  } else {
    out << "HID collections of the hidraw nodes\n";
  }
  std::vector<hid::CollectionInfo> cols;
  if (!hid::ListCollections(&cols)) {
    out << "cannot enumerate HID interfaces\n";
    return -1;
  }
  if (cols.empty()) {
    out << "no HID collection present\n";
    return 0;
  }
  out << "VID  PID  MI  COL PAGE USAGE  IN OUT FEAT  SUPPORTED\n";
  char line[320];
  for (const hid::CollectionInfo& c : cols) {
    const auto& a = c.iface.attributes;
    char mi[16] = "--";
    // A negative interface number prints as -- and is matched as interface 0.
    if (c.iface.interfaceNumber >= 0) std::snprintf(mi, sizeof mi, "%02x", c.iface.interfaceNumber & 0xFF);
    if (!c.parsed) {
      std::snprintf(line, sizeof line, "%04x %04x %-3s %3s  descriptor refused: ", a.vendorId, a.productId, mi, "--");
      out << line << c.parseError << "\n     " << c.path << "\n";
      continue;
    }
    // Collection, usage page and usage come from the parsed descriptor, so the same path can yield
    // several rows with different matches.
    const int row = MatchRow(a.vendorId, a.productId, static_cast<uint16_t>(c.iface.interfaceNumber < 0 ? 0 : c.iface.interfaceNumber),
                             static_cast<uint16_t>(c.collection), c.caps.usagePage, c.caps.usage);
    char supported[96] = "no";
    if (row >= 0) {
      const InterfaceEntry& r = InterfaceTable()[row];
      std::snprintf(supported, sizeof supported, "row %d: %s, %s", row, DeviceTypeName(r.deviceType),
                    r.role == kRoleCommand ? "command" : "events");
    }
    std::snprintf(line, sizeof line, "%04x %04x %-3s %3d %04x %04x  %3u %3u %4u  %s\n", a.vendorId, a.productId, mi,
                  c.collection, c.caps.usagePage, c.caps.usage, c.caps.inputReportByteLength,
                  c.caps.outputReportByteLength, c.caps.featureReportByteLength, supported);
    out << line << "     " << c.path;
    if (!c.iface.name.empty()) out << "  (" << c.iface.name << ")";
    out << "\n";
  }
  // An empty enumeration has already returned 0 above, so -1 only means that enumeration failed.
  return static_cast<int>(cols.size());
}

}  // namespace devlink
