/*
 * Maps a device identity to its class row in the device option table by a linear search over the
 * four rows, with receivers looked up under a cable identity and their family type.
 */
#include "devices/base/device_tables.h"

#include "device_link/interface_table.h"

namespace devices {

// Returns the index of the first row whose vendor, product, type and role all match, or -1 when
// none does.
int FindDeviceClass(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role) {
  for (int i = 0; i < kDeviceClassCount; ++i) {
    const DeviceOptionRow& row = kDeviceOptionTable[static_cast<size_t>(i)];
    if (row.vendorId == vendorId && row.productId == productId && row.deviceType == deviceType && row.role == role)
      return i;
  }
  return -1;
}

int DeviceClassOfSlot(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role, bool hasTwin,
                      uint16_t twinRow) {
  // A receiver is matched under its family type and under its twin's vendor and product when the
  // twin row lies inside the interface table, else under its own; every path passes role 0.
  if (sys::IsReceiverType(deviceType)) {
    const auto& table = devlink::InterfaceTable();
    if (hasTwin && twinRow < table.size()) {
      const devlink::InterfaceEntry& twin = table[twinRow];
      return FindDeviceClass(twin.vendorId, twin.productId, sys::DeviceFamily(deviceType), 0);
    }
    return FindDeviceClass(vendorId, productId, sys::DeviceFamily(deviceType), 0);
  }
  (void)role;
  return FindDeviceClass(vendorId, productId, deviceType, 0);
}

}  // namespace devices
