// The hidraw path for real, under umockdev: sysfs entries shaped like a real
// USB mouse (USB device, its interfaces, the HID devices below them with
// uevent and report_descriptor, the hidraw nodes with their device link) and
// a USB headset. Runs under the umockdev preload library (see CMakeLists.txt).

#include <umockdev.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/hid/hid_enumeration.h"
#include "platform/hid/hid_interface.h"
#include "platform/hid/hotplug_monitor.h"
#include "platform/hid/report_descriptor.h"
#include "platform/hid/virtual_device.h"

namespace hid {
namespace {

// Interface 1 of the mouse: event collection (report 3) and command collection (report 4).
constexpr const char* kVendorDescriptorHex =
    "050C0901A101850319012AFF11150126FF11751095018100C0"
    "061CFF0992A10185040901150026FF007508953F810209029102C0";
// Interface 0: the boot mouse of the HID specification's Appendix B.2.
constexpr const char* kBootMouseHex =
    "05010902A1010901A100950375010509190129031500250181029501"
    "75058101750895020501093009311581257F8106C0C0";

// Builds a umockdev device record in its text format: each blank-line-separated block is one sysfs
// device, with P its path, E its uevent properties, A plain attributes, H a binary attribute given
// in hex, N its /dev node and L a symlink. The device at 1-2 has interface 0 with the boot-mouse
// descriptor and interface 1 with the two-collection descriptor, each under its own hidraw node.
// The device at 1-4 has only interface 3, no HID_NAME, and the node hidraw10, so that numeric node
// order can be told apart from string order.
std::string Record() {
  const std::string usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
  const std::string hs = "/devices/pci0000:00/0000:00:14.0/usb1/1-4";
  std::ostringstream r;
  // The bcdDevice value 0105 is what the enumeration test later expects as the interface's
  // versionNumber 0x0105.
  r << "P: " << usb << "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: idVendor=320f\nA: idProduct=222e\n"
    << "A: bcdDevice=0105\n\n"
    << "P: " << usb << "/1-2:1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=00\n\n"
    << "P: " << usb << "/1-2:1.0/0003:320F:222E.0001\nE: SUBSYSTEM=hid\nE: HID_ID=0003:0000320F:0000222E\n"
    << "E: HID_NAME=TALVO QM640 mouse\nH: report_descriptor=" << kBootMouseHex << "\n\n"
    << "P: " << usb << "/1-2:1.0/0003:320F:222E.0001/hidraw/hidraw0\nN: hidraw0\nL: device=../../../0003:320F:222E.0001\n"
    << "E: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/hidraw0\n\n"
    << "P: " << usb << "/1-2:1.1\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=01\n\n"
    << "P: " << usb << "/1-2:1.1/0003:320F:222E.0002\nE: SUBSYSTEM=hid\nE: HID_ID=0003:0000320F:0000222E\n"
    << "E: HID_NAME=TALVO QM640 mouse\nH: report_descriptor=" << kVendorDescriptorHex << "\n\n"
    << "P: " << usb << "/1-2:1.1/0003:320F:222E.0002/hidraw/hidraw1\nN: hidraw1\nL: device=../../../0003:320F:222E.0002\n"
    << "E: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/hidraw1\n\n"
    << "P: " << hs << "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: idVendor=0c76\nA: idProduct=1630\n\n"
    << "P: " << hs << "/1-4:1.3\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=03\n\n"
    << "P: " << hs << "/1-4:1.3/0003:0C76:1630.0003\nE: SUBSYSTEM=hid\nE: HID_ID=0003:00000C76:00001630\n"
    << "H: report_descriptor=" << kBootMouseHex << "\n\n"
    << "P: " << hs << "/1-4:1.3/0003:0C76:1630.0003/hidraw/hidraw10\nN: hidraw10\nL: device=../../../0003:0C76:1630.0003\n"
    << "E: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/hidraw10\n\n";
  return r.str();
}

// Each test gets a fresh testbed, and the preload library points the process's sysfs and /dev
// lookups into it, so the code under test sees only the devices built by Record().
class HidrawUnderUmockdev : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears any virtual-device folder override left set by another test, so that results here
    // depend on the testbed alone.
    SetVirtualHidDirOverride(std::nullopt);
    testbed_ = umockdev_testbed_new();
    // The testbed is created before this check, so if the check fails TearDown still unrefs it.
    ASSERT_TRUE(umockdev_in_mock_environment())
        << "run under the umockdev preload library (ctest does; by hand: umockdev-wrapper)";
    GError* error = nullptr;
    // error stays null on success; its message is printed only when umockdev filled it in.
    ASSERT_TRUE(umockdev_testbed_add_from_string(testbed_, Record().c_str(), &error))
        << (error ? error->message : "");
  }
  void TearDown() override {
    if (testbed_) g_object_unref(testbed_);
  }
  UMockdevTestbed* testbed_ = nullptr;
};

TEST_F(HidrawUnderUmockdev, EnumeratesEveryCollectionWithItsIdentity) {
  std::vector<std::string> paths;
  ASSERT_TRUE(EnumerateDevicePaths(&paths));
  // Node order is numeric (hidraw10 after hidraw1), one path per top-level collection.
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "hid#vid_320f&pid_222e&mi_00#hidraw:/dev/hidraw0",
                       "hid#vid_320f&pid_222e&mi_01&col01#hidraw:/dev/hidraw1",
                       "hid#vid_320f&pid_222e&mi_01&col02#hidraw:/dev/hidraw1",
                       "hid#vid_0c76&pid_1630&mi_03#hidraw:/dev/hidraw10",
                   }));
  // ListCollections yields the same four collections in the same order as the paths above, so
  // index 2 is collection 2 of hidraw1 and index 1 is its collection 1.
  std::vector<CollectionInfo> cols;
  ASSERT_TRUE(ListCollections(&cols));
  ASSERT_EQ(cols.size(), 4u);
  EXPECT_EQ(cols[2].caps.usagePage, 0xFF1C);
  EXPECT_EQ(cols[2].caps.usage, 0x92);
  EXPECT_EQ(cols[2].caps.inputReportByteLength, 64);
  EXPECT_EQ(cols[2].iface.attributes.versionNumber, 0x0105);
  EXPECT_EQ(cols[2].iface.name, "TALVO QM640 mouse");
  EXPECT_EQ(cols[1].caps.usagePage, 0x0C);
  EXPECT_EQ(cols[0].caps.usage, 0x02);
  EXPECT_EQ(cols[3].iface.interfaceNumber, 3);
  EXPECT_EQ(ParseInterfaceNumber(paths[3]), 3);
  // The headset path carries no col part, so its collection number parses as 0.
  EXPECT_EQ(ParseCollection(paths[3]), 0);
}

TEST_F(HidrawUnderUmockdev, OpensACollectionOfTheNode) {
  CHidInterface hid;
  ASSERT_TRUE(hid.Open("hid#vid_320f&pid_222e&mi_01&col02#hidraw:/dev/hidraw1", true, false, true, false));
  EXPECT_EQ(hid.Attributes().vendorId, 0x320F);
  EXPECT_EQ(hid.Attributes().productId, 0x222E);
  EXPECT_EQ(hid.Capabilities().usagePage, 0xFF1C);
  EXPECT_EQ(hid.Capabilities().outputReportByteLength, 64);
  EXPECT_EQ(hid.InterfaceNumber(), 1u);
  // The expected numbers match the mi_01 and col02 parts of the path that was opened.
  EXPECT_EQ(hid.CollectionNumber(), 2u);
}

TEST_F(HidrawUnderUmockdev, UnplugIsSeenByThePresenceProbe) {
  const std::string path = "hid#vid_320f&pid_222e&mi_01&col02#hidraw:/dev/hidraw1";
  EXPECT_TRUE(IsInterfacePresent(path));
  // Another device now holding the node number is not ours.
  EXPECT_FALSE(IsInterfacePresent("hid#vid_320f&pid_222f&mi_01&col02#hidraw:/dev/hidraw1"));
  // Removing only the hidraw1 node drops both of its collection paths, which leaves the two paths
  // of hidraw0 and hidraw10.
  umockdev_testbed_remove_device(testbed_,
                                 "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:320F:222E.0002/hidraw/hidraw1");
  EXPECT_FALSE(IsInterfacePresent(path));
  std::vector<std::string> paths;
  ASSERT_TRUE(EnumerateDevicePaths(&paths));
  EXPECT_EQ(paths.size(), 2u);
  CHidInterface hid;
  EXPECT_FALSE(hid.Open(path, true, false, true, false));
}

// The detection thread starts listening, then looks at the devices, then
// sleeps: a device announced while it looks must wake the first sleep.
TEST_F(HidrawUnderUmockdev, AnArrivalBetweenStartAndTheFirstWaitIsNotLost) {
  HotplugMonitor monitor;
  // The uevent is sent after Start but before any Wait, so a Changed result within the long limit
  // shows the announcement was kept for the first wait rather than lost.
  monitor.Start();
  ASSERT_TRUE(monitor.WatchingHidraw());
  umockdev_testbed_uevent(testbed_, "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:320F:222E.0002/hidraw/hidraw1",
                          "add");
  EXPECT_EQ(monitor.Wait(10000), HotplugMonitor::WaitResult::Changed);
}

}  // namespace
}  // namespace hid
