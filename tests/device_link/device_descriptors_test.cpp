// Our devices' descriptors parse to the collections the interface table
// expects, and the --list-hid listing shows them served as virtual devices.

#include "device_link/device_descriptors.h"

#include <gtest/gtest.h>

#include <sstream>

#include "device_link/hid_listing.h"
#include "device_link/interface_table.h"
#include "platform/hid/report_descriptor.h"
#include "platform/hid/virtual_device.h"
#include "test_env.h"

namespace devlink {
namespace {

// The four collections are numbered 1 to 4 in device paths, so cols[2] and cols[3] are the ones a
// path names col03 and col04. The events collection sits on the HID consumer page with one report
// ID. The command collection sits on page 0xFF1C with input and output reports of one frame each.
TEST(DeviceDescriptors, VendorInterfaceHasTheEventAndCommandCollections) {
  auto r = hid::ParseReportDescriptor(VendorInterfaceDescriptor());
  ASSERT_TRUE(r.descriptor) << r.error;
  const auto& cols = r.descriptor->collections;
  ASSERT_EQ(cols.size(), 4u);
  const auto& events = cols[2];  // &col03
  EXPECT_EQ(events.caps.usagePage, 0x000C);
  EXPECT_EQ(events.caps.usage, 0x0001);
  EXPECT_EQ(events.caps.inputReportByteLength, kEventReportSize);
  EXPECT_EQ(events.reportIds[0], (std::vector<uint8_t>{kEventReportId}));
  const auto& command = cols[3];  // &col04
  EXPECT_EQ(command.caps.usagePage, 0xFF1C);
  EXPECT_EQ(command.caps.usage, 0x0092);
  EXPECT_EQ(command.caps.inputReportByteLength, kFrameSize);
  EXPECT_EQ(command.caps.outputReportByteLength, kFrameSize);
  EXPECT_EQ(command.reportIds[0], (std::vector<uint8_t>{kCommandReportId}));

  // Every event usage unpacks from an event report.
  for (uint16_t usage : {0x401, 0x405, 0x1000, 0x10FF, 0x11FF}) {
    // Each usage is packed by MakeEventReport and read back through GetUsages on collection index
    // 2 and page 0x0C. n goes in as the list capacity of 1 and comes back as the count found, so
    // exactly one usage must return and equal the packed one.
    uint8_t report[kEventReportSize];
    MakeEventReport(usage, report);
    uint16_t list[1];
    uint32_t n = 1;
    EXPECT_EQ(hid::GetUsages(*r.descriptor, 2, hid::ReportType::Input, 0x0C, list, &n, report), hid::HidStatus::Success);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(list[0], usage);
  }
}

TEST(DeviceDescriptors, HeadsetTakesFramesAndLightReports) {
  auto r = hid::ParseReportDescriptor(HeadsetInterfaceDescriptor());
  ASSERT_TRUE(r.descriptor) << r.error;
  ASSERT_EQ(r.descriptor->collections.size(), 1u);
  const auto& c = r.descriptor->collections[0];
  EXPECT_EQ(c.caps.usagePage, 0x000C);
  EXPECT_EQ(c.caps.usage, 0x0001);
  EXPECT_EQ(c.caps.inputReportByteLength, kFrameSize);
  EXPECT_EQ(c.caps.outputReportByteLength, kFrameSize);
  // Output lengths are looked up by report ID: the light report has its own size, while the
  // command ID takes a whole frame.
  EXPECT_EQ(r.descriptor->ReportLength(hid::ReportType::Output, kHeadsetLightReportId), kHeadsetLightReportSize);
  EXPECT_EQ(r.descriptor->ReportLength(hid::ReportType::Output, kCommandReportId), kFrameSize);
}

TEST(DeviceDescriptors, EveryIdentityIsInTheTable) {
  for (const DeviceIdentity& id : DeviceIdentities()) {
    bool command = false;
    for (const DeviceInterface& itf : id.interfaces) {
      auto r = hid::ParseReportDescriptor(itf.descriptor());
      ASSERT_TRUE(r.descriptor) << id.key << ": " << r.error;
      const auto& cols = r.descriptor->collections;
      for (size_t i = 0; i < cols.size(); ++i) {
        // A multi-collection interface numbers its collections from 1, as col01 to col04 in paths,
        // while a single collection gets 0, as a path with no col part does. So index 2 of the
        // vendor interface is looked up as collection 3.
        const uint16_t col = cols.size() > 1 ? static_cast<uint16_t>(i + 1) : 0;
        // MatchRow gives -1 when no row fits, and such a collection is skipped rather than failed.
        const int row = MatchRow(id.vendorId, id.productId, static_cast<uint16_t>(itf.interfaceNumber), col,
                                 cols[i].caps.usagePage, cols[i].caps.usage);
        if (row >= 0) {
          EXPECT_EQ(InterfaceTable()[row].deviceType, id.deviceType) << id.key;
          command = command || InterfaceTable()[row].role == kRoleCommand;
        }
      }
    }
    // Each identity must bind at least one of its collections to a command-role row.
    EXPECT_TRUE(command) << id.key << " has no command interface";
  }
  EXPECT_NE(FindDeviceIdentity("headset"), nullptr);
  EXPECT_EQ(FindDeviceIdentity("toaster"), nullptr);
}

TEST(HidListing, ListsVirtualDevicesAndTheirRows) {
  const auto dir = talvo::test::MakeTempDir("list");
  // Both the servers created below and the listing work in this temp directory; the override is
  // reset to nullopt at the end so later tests see the usual location.
  hid::SetVirtualHidDirOverride(dir);
  std::vector<std::unique_ptr<hid::VirtualDeviceServer>> servers;
  for (const char* key : {"mouse-cable", "headset"}) {
    const DeviceIdentity* id = FindDeviceIdentity(key);
    for (const DeviceInterface& itf : id->interfaces) {
      hid::VirtualInterfaceDescription d;
      d.vendorId = id->vendorId;
      d.productId = id->productId;
      d.interfaceNumber = itf.interfaceNumber;
      d.name = std::string(id->name);
      auto bytes = itf.descriptor();
      d.reportDescriptor.assign(bytes.begin(), bytes.end());
      std::string error;
      // Each interface is served under its own name, the key plus -if plus the interface number,
      // such as mouse-cable-if1; a null server fails the test with the error it reported.
      servers.push_back(hid::VirtualDeviceServer::Create(dir, std::string(key) + "-if" + std::to_string(itf.interfaceNumber), d, &error));
      ASSERT_TRUE(servers.back()) << error;
    }
  }
  std::ostringstream out;
  EXPECT_EQ(WriteHidListing(out), 6);  // mouse: boot + four collections; headset: one
  const std::string text = out.str();
  // Each line gives vendor, product, interface, collection number, usage page, usage, and input
  // and output report lengths, and ends with the matched table row and its name, or no.
  EXPECT_NE(text.find("320f 222e 01    4 ff1c 0092   64  64    0  row 4: mouse by cable, command"), std::string::npos) << text;
  EXPECT_NE(text.find("320f 222e 01    3 000c 0001    3   0    0  row 5: mouse by cable, events"), std::string::npos) << text;
  EXPECT_NE(text.find("0c76 1630 03    0 000c 0001   64  64    0  row 10: headset, command"), std::string::npos) << text;
  // The mouse's interface 0 is listed too, though it matches no table row.
  EXPECT_NE(text.find("320f 222e 00    0 0001 0002    7   0    0  no"), std::string::npos) << text;
  // Destroying the servers removes the virtual devices, so a second listing finds nothing, returns
  // 0 and prints the empty notice.
  servers.clear();
  std::ostringstream empty;
  EXPECT_EQ(WriteHidListing(empty), 0);
  EXPECT_NE(empty.str().find("no HID collection present"), std::string::npos);
  hid::SetVirtualHidDirOverride(std::nullopt);
}

}  // namespace
}  // namespace devlink
