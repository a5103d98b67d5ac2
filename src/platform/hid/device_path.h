#pragma once
// Device paths: one per top-level collection of a HID interface. A path reads
//   hid#vid_320f&pid_222e&mi_01&col04#hidraw:/dev/hidraw3
//   hid#vid_0c76&pid_1630&mi_03#virtual:/run/user/1000/talvo-devsim/headset.hid
// The identity part carries the vid_/pid_/&mi_/&col tags the identity parsers
// read; the location after the last '#' names the node (hidraw) or the
// description file (virtual device). '&', '#' and '%' in a location are
// written as %26, %23 and %25, so no tag can ever be found inside it.
// &mi_ is left out for devices that are not USB interfaces, &col when the
// interface has a single top-level collection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hid {

// Hexadecimal number after the tag (found in any letter case); 0 when absent.
uint16_t ParseVendorId(std::string_view path);        // "vid_"
uint16_t ParseProductId(std::string_view path);       // "pid_"
uint16_t ParseInterfaceNumber(std::string_view path); // "&mi_"
uint16_t ParseCollection(std::string_view path);      // "&col"

enum class Backend { Hidraw, Virtual };

struct PathIdentity {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  int interfaceNumber = -1;  // -1: not a USB interface, no &mi_ tag
  int collection = 0;        // 1-based; 0: the interface's only collection, no &col tag
};

std::string MakeDevicePath(const PathIdentity& id, Backend backend, std::string_view location);

struct PathLocation {
  Backend backend;
  std::string location;  // unescaped node path or description file
};

// The location part of a path made by MakeDevicePath; nothing for any other text.
std::optional<PathLocation> SplitDevicePath(std::string_view path);

}  // namespace hid
