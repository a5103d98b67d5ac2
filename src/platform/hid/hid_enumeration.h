#pragma once
// Finding HID interfaces: hidraw nodes through sysfs, or the virtual devices
// of the virtual-device folder when one is configured (then only those).
// Every present top-level collection gets one device path (device_path.h).

#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/device_path.h"
#include "platform/hid/hid_types.h"

namespace hid {

// One HID interface: a hidraw node, or one virtual device.
struct InterfaceRecord {
  Backend backend = Backend::Hidraw;
  std::string location;  // "/dev/hidrawN", or the virtual device's description file
  std::string name;      // product name where known
  HidAttributes attributes;
  int interfaceNumber = -1;  // USB interface number; -1 when not a USB interface
  std::vector<uint8_t> reportDescriptor;
};

// Identity and descriptor of one interface: from sysfs for a node (readable
// without access to the node itself), from the description file otherwise.
bool ReadInterfaceRecord(Backend backend, const std::string& location, InterfaceRecord* out, std::string* error);

// Every present interface, hidraw nodes in node-number order, virtual devices
// in file-name order. False only when the source cannot be read at all.
bool ListInterfaces(std::vector<InterfaceRecord>* out);

struct CollectionInfo {
  std::string path;
  InterfaceRecord iface;  // without its descriptor bytes
  int collection = 0;     // 1-based; 0 for an interface with a single collection
  bool parsed = false;    // false: the descriptor was refused (parseError says why)
  std::string parseError;
  HidCaps caps;
};

// One entry per top-level collection; an interface whose descriptor is
// refused still gets one entry (without &col) so that it shows up.
bool ListCollections(std::vector<CollectionInfo>* out);

// The device paths of ListCollections, in the same order.
bool EnumerateDevicePaths(std::vector<std::string>* out);

// The detection pass's presence probe: the node (or socket) and its sysfs
// entry (or description) still exist and still carry the path's vendor and
// product. Cheap: nothing is opened but small text files.
bool IsInterfacePresent(std::string_view path);

}  // namespace hid
