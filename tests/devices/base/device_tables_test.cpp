// The device tables and the search for a device class.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "device_link/interface_table.h"
#include "devices/base/device_tables.h"
#include "platform/sys/paths.h"

namespace {

using devices::DeviceClassOfSlot;
using devices::FindDeviceClass;

// Each class row is looked up by its own four identity fields, and the search must return that
// row's index, so no other row answers to the same identity first.
TEST(DeviceTablesTest, EveryRowFindsItsOwnClass) {
  for (int i = 0; i < devices::kDeviceClassCount; ++i) {
    const auto& row = devices::kDeviceOptionTable[static_cast<size_t>(i)];
    EXPECT_EQ(FindDeviceClass(row.vendorId, row.productId, row.deviceType, row.role), i);
  }
}

// One identity to look up. `what` labels a failure, and `expected` is the class index, with -1
// meaning no class.
struct ClassCase {
  const char* what;
  uint16_t vendor, product, type, role;
  int expected;
};

// The last four cases each change one field of a matching identity: the receiver's own product and
// type, role 255, an unknown product, and a type from another row. All four give -1, so the search
// needs every field to match.
TEST(DeviceTablesTest, FindDeviceClassByIdentity) {
  const ClassCase cases[] = {
      {"mouse", 0x320F, 0x222E, 2, 0, 0},
      {"keyboard", 0x0000, 0x0000, 1, 0, 1},
      {"mouse pad", 0x320F, 0x1004, 3, 0, 2},
      {"headset", 0x0C76, 0x1630, 7, 0, 3},
      {"mouse receiver identity itself", 0x320F, 0x222F, 6, 0, -1},
      {"event role", 0x320F, 0x222E, 2, 255, -1},
      {"unknown product", 0x320F, 0x9999, 2, 0, -1},
      {"type of another family", 0x320F, 0x222E, 3, 0, -1},
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(FindDeviceClass(c.vendor, c.product, c.type, c.role), c.expected) << c.what;
  }
}

// Every command row of the supported-interface table leads to its class;
// receivers through their cable twin.
TEST(DeviceTablesTest, EveryCommandInterfaceHasAClass) {
  // One expected value per table row. The -2 entries sit on rows that are not command rows; they
  // are skipped and never compared. If the table grows without this list, the missing entries are
  // zero-initialised, and too many initialisers would not compile.
  const int expected[devlink::kInterfaceTableSize] = {1, -2, 1, -2, 0, -2, 0, -2, 2, -2, 3};
  const auto& table = devlink::InterfaceTable();
  for (size_t r = 0; r < table.size(); ++r) {
    const auto& row = table[r];
    // Only command-role rows are checked, which is why the -2 placeholders are never tested.
    if (row.role != devlink::kRoleCommand) continue;
    // The receiver rows (2 and 6) are expected to give the keyboard and mouse classes, 1 and 0.
    // DeviceClassOfSlot gets these through `hasTwin` and `twinRow`, which point at the cable row,
    // since a receiver identity alone finds no class.
    EXPECT_EQ(DeviceClassOfSlot(row.vendorId, row.productId, row.deviceType, row.role, row.hasTwin != 0, row.twinRow),
              expected[r])
        << "row " << r;
  }
}

TEST(DeviceTablesTest, TablesAreConsistent) {
  std::set<std::string> names;
  for (int i = 0; i < devices::kDeviceClassCount; ++i) {
    const auto& option = devices::kDeviceOptionTable[static_cast<size_t>(i)];
    const auto& layout = devices::kDeviceLayoutTable[static_cast<size_t>(i)];
    // `insert().second` is false when the name is already in the set, so two classes with one
    // device name fail here.
    EXPECT_TRUE(names.insert(std::string(option.deviceName)).second) << "name twice: " << option.deviceName;
    EXPECT_TRUE(sys::IsPlainFileName(option.deviceName)) << option.deviceName;
    EXPECT_GE(layout.ledCount, 0);
    EXPECT_LE(layout.ledCount, devices::kMaxLedCount);
    EXPECT_GE(layout.keyCount, 0);
    EXPECT_LE(layout.keyCount, devices::kMaxKeyCount);
    // `mirroredLed` must be below `ledCount`. With `ledCount` 0, only a negative value would pass.
    EXPECT_LT(layout.mirroredLed, layout.ledCount);
    EXPECT_EQ(option.optionLayout, "XML\\CustomControlXML\\DeviceOption.xml");
    // The default light row is swapped for the first two classes: class 0 uses row 1, class 1 uses
    // row 0, and every other class uses its own index (class 2 uses row 2).
    EXPECT_EQ(option.defaultLightRow, i == 0 ? 1 : i == 1 ? 0 : i);
  }
  // Only the mouse has a power display.
  EXPECT_TRUE(devices::kDeviceLayoutTable[0].powerDisplay);
  // The check starts at 1 because class 0 was checked just above.
  for (int i = 1; i < devices::kDeviceClassCount; ++i) EXPECT_FALSE(devices::kDeviceLayoutTable[static_cast<size_t>(i)].powerDisplay);
}

}  // namespace
