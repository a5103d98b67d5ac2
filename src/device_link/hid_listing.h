#pragma once
// The --list-hid diagnostic: every present HID collection with its identity,
// usage, report lengths and the supported-interface row it matches.

#include <ostream>

namespace devlink {

// Writes the listing; returns the number of collections listed, -1 when the
// interfaces could not be enumerated at all.
int WriteHidListing(std::ostream& out);

}  // namespace devlink
