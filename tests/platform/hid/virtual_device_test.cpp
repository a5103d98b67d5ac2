// CHidInterface and the enumeration over the virtual-device backend, served
// by VirtualDeviceServer in the same process.

#include "platform/hid/virtual_device.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "hid_test_util.h"
#include "platform/hid/hid_enumeration.h"
#include "platform/hid/hid_interface.h"
#include "platform/sys/event.h"

namespace hid {
namespace {

namespace fs = std::filesystem;

// Collection 1: consumer events (report 3); collection 2: vendor frames (report 4).
const std::vector<uint8_t> kTwoCollections = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x19, 0x01, 0x2A, 0xFF, 0x11, 0x15, 0x01, 0x26, 0xFF, 0x11,
    0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0,
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
    0x95, 0x3F, 0x81, 0x02, 0x09, 0x02, 0x91, 0x02, 0xC0};

// Builds the two-collection interface used by most tests; only the product ID varies. For example,
// Vendor(0x222E) gives paths that begin "hid#vid_320f&pid_222e&mi_01", which is how the tests
// below write them by hand.
VirtualInterfaceDescription Vendor(uint16_t pid) {
  VirtualInterfaceDescription d;
  d.vendorId = 0x320F;
  d.productId = pid;
  d.version = 0x0105;
  d.interfaceNumber = 1;
  d.name = "test device";
  d.reportDescriptor = kTwoCollections;
  return d;
}

// Each test gets its own temporary folder, and SetVirtualHidDirOverride points enumeration and
// probing at it, so only the servers the test starts are seen. TearDown clears the override again.
class VirtualDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = talvo::test::MakeTempDir("vhid");
    SetVirtualHidDirOverride(dir_);
  }
  void TearDown() override { SetVirtualHidDirOverride(std::nullopt); }
  // A failed Create is recorded with its error text but does not stop the test; the null pointer
  // is returned as it is.
  std::unique_ptr<VirtualDeviceServer> Serve(const std::string& name, const VirtualInterfaceDescription& d) {
    std::string error;
    auto s = VirtualDeviceServer::Create(dir_, name, d, &error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  fs::path dir_;
};

// The headset is served first but listed last, because the listing follows the file names:
// "a-mouse.hid" comes before "b-headset.hid". The two-collection mouse gives one path per
// collection (col01, col02), while the headset's single-collection descriptor gives a path with no
// col part.
TEST_F(VirtualDevices, EnumerationListsEveryCollectionInNameOrder) {
  auto headset = Serve("b-headset", [] {
    VirtualInterfaceDescription d;
    d.vendorId = 0x0C76;
    d.productId = 0x1630;
    d.interfaceNumber = 3;
    d.reportDescriptor = talvo::test::LoadDescriptorFixture("hid-spec-b2-boot-mouse.rdesc.txt");
    return d;
  }());
  auto mouse = Serve("a-mouse", Vendor(0x222E));
  std::vector<std::string> paths;
  ASSERT_TRUE(EnumerateDevicePaths(&paths));
  const std::string a = (dir_ / "a-mouse.hid").string();
  const std::string b = (dir_ / "b-headset.hid").string();
  EXPECT_EQ(paths, (std::vector<std::string>{"hid#vid_320f&pid_222e&mi_01&col01#virtual:" + a,
                                             "hid#vid_320f&pid_222e&mi_01&col02#virtual:" + a,
                                             "hid#vid_0c76&pid_1630&mi_03#virtual:" + b}));
  for (const auto& p : paths) EXPECT_TRUE(IsInterfacePresent(p)) << p;

  // The iterator of CHidInterface walks the same list once.
  CHidInterface e;
  // BeginEnumeration fills the list that PathCount and NextPath then walk. NextPath returns null
  // once it is past the end, and keeps doing so, as the last check shows.
  ASSERT_TRUE(e.BeginEnumeration());
  EXPECT_EQ(e.PathCount(), 3u);
  int n = 0;
  while (const std::string* p = e.NextPath()) EXPECT_EQ(*p, paths[n++]);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(e.NextPath(), nullptr);
}

// Six servers with two collections each make 12 paths. The names dev0 to dev5 sort in creation
// order, so interface i owns indexes 2i and 2i+1; for example, i = 3, col = 2 is index 7 with
// product ID 0x1003. The second pass checks that a repeated listing gives the same result.
TEST_F(VirtualDevices, ManyInterfacesAreAllListedOncePerPass) {
  std::vector<std::unique_ptr<VirtualDeviceServer>> devices;
  for (int i = 0; i < 6; ++i) devices.push_back(Serve("dev" + std::to_string(i), Vendor(static_cast<uint16_t>(0x1000 + i))));
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::string> paths;
    ASSERT_TRUE(EnumerateDevicePaths(&paths));
    ASSERT_EQ(paths.size(), 12u);
    for (int i = 0; i < 6; ++i) {
      for (int col = 1; col <= 2; ++col) {
        EXPECT_EQ(ParseProductId(paths[i * 2 + col - 1]), 0x1000 + i);
        EXPECT_EQ(ParseCollection(paths[i * 2 + col - 1]), col);
      }
    }
  }
}

TEST_F(VirtualDevices, StateReadersAndACloserOnOtherThreadsNeverSeeFreedState) {
  // One thread closes and reopens the interface again and again; a reader
  // blocks in Read and another copies the path, capabilities and data items.
  // Every copy is either the open interface's or the closed one's (empty),
  // never a mix; the sanitizers see any access to freed state.
  auto dev = Serve("mouse", Vendor(0x222E));
  // col01 is the consumer collection, the one whose capabilities the loop below checks.
  const std::string path = "hid#vid_320f&pid_222e&mi_01&col01#virtual:" + (dir_ / "mouse.hid").string();
  CHidInterface events;
  ASSERT_TRUE(events.Open(path, true, true, true, false));
  std::atomic<bool> stop{false};
  std::atomic<int> reopened{0};
  // The closer and the reader race with the main loop on one CHidInterface. The reopened count
  // shows the closer did reopen, so the loop could see both the open and the closed state.
  std::thread closer([&] {
    while (!stop) {
      events.Close();
      if (events.Reopen()) ++reopened;
    }
  });
  // Read uses a 5 ms timeout, so the thread checks stop often and can be joined soon after it is
  // set.
  std::thread reader([&] {
    uint8_t buf[8];
    uint32_t got = 0;
    while (!stop) events.Read(buf, sizeof buf, &got, 5);
  });
  int mixed = 0;
  for (int i = 0; i < 3000; ++i) {
    const HidCaps caps = events.Capabilities();
    const auto items = events.DataItems(ReportType::Input);
    const auto buttons = events.ButtonCaps(ReportType::Input);
    // A closed interface reports zeroed capabilities (usage page 0). An open one reports
    // collection 1's page 0x0C with a 3-byte input report, so any other combination means one copy
    // mixed the two states.
    if (caps.usagePage != 0 && caps.usagePage != 0x0C) ++mixed;
    if (caps.usagePage == 0x0C && caps.inputReportByteLength != 3) ++mixed;
    for (const HidDataItem& item : items) mixed += item.usagePage != 0x0C;
    for (const HidButtonCaps& b : buttons) mixed += b.usagePage != 0x0C;
    // The path is kept across Close, since Reopen takes no path, so it must match in both states.
    EXPECT_EQ(events.DevicePath(), path);
  }
  stop = true;
  closer.join();
  reader.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_GT(reopened, 0);
}

TEST_F(VirtualDevices, TwoCollectionsOfOneDeviceEachGetTheirReports) {
  auto dev = Serve("mouse", Vendor(0x222E));
  const std::string loc = (dir_ / "mouse.hid").string();
  CHidInterface events, command;
  ASSERT_TRUE(events.Open("hid#vid_320f&pid_222e&mi_01&col01#virtual:" + loc, true, true, true, false));
  // Both collections of one device are opened as separate hosts, which is why the server counts
  // two below.
  ASSERT_TRUE(command.Open("hid#vid_320f&pid_222e&mi_01&col02#virtual:" + loc, true, true, true, false));
  EXPECT_EQ(command.Attributes().vendorId, 0x320F);
  EXPECT_EQ(command.Attributes().versionNumber, 0x0105);
  EXPECT_EQ(command.InterfaceNumber(), 1u);
  EXPECT_EQ(command.CollectionNumber(), 2u);
  EXPECT_EQ(command.Capabilities().usage, 0x92);
  EXPECT_EQ(events.Capabilities().usagePage, 0x0C);
  EXPECT_EQ(events.Capabilities().inputReportByteLength, 3);

  // Host to device: one message, one report.
  std::array<uint8_t, 64> request{};
  // Byte 0 is report ID 4 of the vendor collection; byte 3 is a marker checked on the server side.
  request[0] = 4;
  request[3] = 0x03;
  uint32_t n = 0;
  ASSERT_TRUE(command.Write(request.data(), request.size(), &n, 1000));
  std::array<uint8_t, 128> got{};
  size_t len = 0;
  // The server receives the whole 64-byte write as one report. The buffer is twice as large, so a
  // merged or padded message would show as a length other than 64.
  ASSERT_EQ(dev->ReadReport(got.data(), got.size(), &len, 1000), IoResult::Ok);
  EXPECT_EQ(len, 64u);
  EXPECT_EQ(got[3], 0x03);
  EXPECT_EQ(dev->HostCount(), 2u);

  // Device to host: every host gets it, each collection keeps its own.
  const uint8_t event[3] = {0x03, 0x01, 0x04};
  std::array<uint8_t, 64> reply{};
  reply[0] = 4;
  reply[3] = 0x03;
  // WriteReport returns how many hosts it sent to, so both hosts get both reports, and each
  // CHidInterface keeps only its own collection's report. The event is report ID 3 followed by 01
  // 04; read low byte first, that is the usage 0x401 checked below.
  EXPECT_EQ(dev->WriteReport(event, sizeof event), 2u);
  EXPECT_EQ(dev->WriteReport(reply.data(), reply.size()), 2u);
  std::array<uint8_t, 64> buf{};
  ASSERT_TRUE(command.Read(buf.data(), buf.size(), &n, 500));
  EXPECT_EQ(n, 64u);
  EXPECT_EQ(buf[3], 0x03);
  ASSERT_TRUE(events.Read(buf.data(), buf.size(), &n, 500));
  EXPECT_EQ(n, 3u);
  ASSERT_TRUE(events.UnpackInputReport(buf.data(), n));
  EXPECT_EQ(events.DataItems(ReportType::Input)[0].usageList[0], 0x401);
  // The consumer report was the only one for events, so a second read times out after 20 ms.
  EXPECT_FALSE(events.Read(buf.data(), buf.size(), &n, 20));
}

TEST_F(VirtualDevices, UnplugEndsReadsAndTheProbeSeesIt) {
  auto dev = Serve("pad", Vendor(0x1004));
  const std::string path = "hid#vid_320f&pid_1004&mi_01&col02#virtual:" + (dir_ / "pad.hid").string();
  CHidInterface hid;
  ASSERT_TRUE(hid.Open(path, true, true, true, false));
  ASSERT_TRUE(IsInterfacePresent(path));
  std::atomic<bool> result{true};
  std::thread reader([&] {
    std::array<uint8_t, 64> buf{};
    uint32_t n = 0;
    result = hid.Read(buf.data(), buf.size(), &n, sys::kInfinite);
  });
  while (!hid.ReadPending()) std::this_thread::yield();
  // The loop above waits until the read is pending, so Remove hits a blocked Read rather than a
  // read that starts after the unplug. Remove deletes both the .hid and the .sock file.
  dev->Remove();
  reader.join();
  EXPECT_FALSE(result);
  EXPECT_TRUE(hid.IsGone());
  EXPECT_FALSE(IsInterfacePresent(path));
  EXPECT_FALSE(fs::exists(dir_ / "pad.hid"));
  EXPECT_FALSE(fs::exists(dir_ / "pad.sock"));
  std::vector<std::string> paths;
  ASSERT_TRUE(EnumerateDevicePaths(&paths));
  EXPECT_TRUE(paths.empty());
  // Plugged in again: present, and a reopen works.
  dev = Serve("pad", Vendor(0x1004));
  // A new server with the same name and description makes the old path valid again, so Reopen on
  // the existing object succeeds and clears IsGone.
  EXPECT_TRUE(IsInterfacePresent(path));
  EXPECT_TRUE(hid.Reopen());
  EXPECT_FALSE(hid.IsGone());
}

TEST_F(VirtualDevices, ProbeChecksTheIdentityStillMatches) {
  auto dev = Serve("mouse", Vendor(0x222E));
  const std::string loc = (dir_ / "mouse.hid").string();
  EXPECT_TRUE(IsInterfacePresent("hid#vid_320f&pid_222e&mi_01&col02#virtual:" + loc));
  // The probe compares the identity in the path with the served description. pid_222f names a file
  // that exists but a different product, so it counts as absent.
  EXPECT_FALSE(IsInterfacePresent("hid#vid_320f&pid_222f&mi_01&col02#virtual:" + loc));
  EXPECT_FALSE(IsInterfacePresent("not a path"));
}

TEST_F(VirtualDevices, ExclusiveOpenRefusesOtherWriters) {
  auto dev = Serve("kbd", Vendor(0x50A9));
  const std::string path = "hid#vid_320f&pid_50a9&mi_01&col02#virtual:" + (dir_ / "kbd.hid").string();
  CHidInterface owner, writer, reader;
  // The last Open argument asks for exclusive access and the third for writing; the read-only open
  // passes false. While owner holds it exclusively, another writer is refused but a reader is
  // allowed.
  ASSERT_TRUE(owner.Open(path, true, true, true, true));
  EXPECT_FALSE(writer.Open(path, true, true, true, false));
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_TRUE(reader.Open(path, true, false, true, false));  // the detector's read-only open
  owner.Close();
  EXPECT_TRUE(writer.Open(path, true, true, true, false));
  // Exclusive access is also refused while another writer is open, so the rule holds in both
  // orders.
  EXPECT_FALSE(owner.Open(path, true, true, true, true));
}

TEST_F(VirtualDevices, OpenFailsCleanlyOnWrongCollectionOrMissingDevice) {
  auto dev = Serve("mouse", Vendor(0x222E));
  const std::string loc = (dir_ / "mouse.hid").string();
  CHidInterface hid;
  // col05 names no collection.
  EXPECT_FALSE(hid.Open("hid#vid_320f&pid_222e&mi_01&col05#virtual:" + loc, true, true, true, false));
  EXPECT_FALSE(hid.Open("hid#vid_320f&pid_222e&mi_01#virtual:" + loc, true, true, true, false));  // two collections
  // none.hid has no server behind it.
  EXPECT_FALSE(hid.Open("hid#vid_320f&pid_222e&mi_01&col01#virtual:" + (dir_ / "none.hid").string(), true, true,
                        true, false));
  EXPECT_FALSE(hid.IsOpen());
  // After failed opens the capabilities read as zero.
  EXPECT_EQ(hid.Capabilities().inputReportByteLength, 0);
}

TEST_F(VirtualDevices, LongFolderPathsStillWork) {
  fs::path deep = dir_;
  for (int i = 0; i < 6; ++i) deep /= "a-rather-long-folder-name";
  // The assertion keeps the premise of the test: six 25-character segments take the folder past
  // 120 characters, more than the 108 bytes of a Linux Unix-domain socket address.
  ASSERT_GT(deep.string().size(), 120u);
  // Lookups now go to the deep folder instead of the fixture's; TearDown still clears the
  // override.
  SetVirtualHidDirOverride(deep);
  std::string error;
  auto dev = VirtualDeviceServer::Create(deep, "mouse", Vendor(0x222E), &error);
  ASSERT_TRUE(dev) << error;
  CHidInterface hid;
  ASSERT_TRUE(hid.Open("hid#vid_320f&pid_222e&mi_01&col02#virtual:" + (deep / "mouse.hid").string(), true, true,
                       true, false));
  // Report ID 4 with a zero payload, sent to the single open host, hence 1.
  const uint8_t r[64] = {4};
  EXPECT_EQ(dev->WriteReport(r, sizeof r), 1u);
  std::array<uint8_t, 64> buf{};
  uint32_t n = 0;
  EXPECT_TRUE(hid.Read(buf.data(), buf.size(), &n, 500));
}

TEST_F(VirtualDevices, LeftoversAreReplacedButALiveDeviceIsNot) {
  auto live = Serve("mouse", Vendor(0x222E));
  std::string error;
  // A second server for a name that is live is refused, with "already" in the error text.
  EXPECT_FALSE(VirtualDeviceServer::Create(dir_, "mouse", Vendor(0x222E), &error));
  EXPECT_NE(error.find("already"), std::string::npos);
  // Simulate a device process that died: its socket file stays, nobody listens.
  live.reset();
  { std::ofstream(dir_ / "mouse.sock") << ""; }
  // The returned server is a temporary and is destroyed at the end of the statement.
  EXPECT_TRUE(VirtualDeviceServer::Create(dir_, "mouse", Vendor(0x222E), &error)) << error;
  // A name that would lead out of the folder is refused.
  EXPECT_FALSE(VirtualDeviceServer::Create(dir_, "../evil", Vendor(0x222E), &error));
}

TEST_F(VirtualDevices, ServerReadIsAbortable) {
  auto dev = Serve("mouse", Vendor(0x222E));
  std::thread t([&] {
    std::array<uint8_t, 64> buf{};
    size_t n = 0;
    EXPECT_EQ(dev->ReadReport(buf.data(), buf.size(), &n, sys::kInfinite), IoResult::Aborted);
  });
  // The 10 ms sleep lets the thread block in ReadReport before Abort, so Abort has a pending read
  // to end.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  dev->Abort();
  t.join();
  // A host that hangs up is dropped.
  CHidInterface hid;
  ASSERT_TRUE(hid.Open("hid#vid_320f&pid_222e&mi_01&col02#virtual:" + (dir_ / "mouse.hid").string(), true, true,
                       true, false));
  std::array<uint8_t, 64> buf{};
  size_t n = 0;
  // HostCount is checked after a short ReadReport each time. With the host open it is 1; after
  // Close, the next ReadReport runs before the count reads 0.
  EXPECT_EQ(dev->ReadReport(buf.data(), buf.size(), &n, 20), IoResult::Timeout);
  EXPECT_EQ(dev->HostCount(), 1u);
  hid.Close();
  EXPECT_EQ(dev->ReadReport(buf.data(), buf.size(), &n, 20), IoResult::Timeout);
  EXPECT_EQ(dev->HostCount(), 0u);
}

// One description text for the parameterised test. name becomes the test's suffix through the
// lambda at the end of the instantiation, and ok says whether parsing must succeed.
struct DescriptionCase {
  const char* name;
  const char* text;
  bool ok;
};

class DescriptionParsing : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionParsing, AcceptsOnlyCompleteDescriptions) {
  VirtualInterfaceDescription d;
  std::string error;
  // The error text is printed only when the result differs from ok.
  EXPECT_EQ(ParseVirtualDescription(GetParam().text, &d, &error), GetParam().ok) << error;
}

// Lines starting with '#' and unknown keys are passed over, and interface is optional. Numbers are
// hex: 10000 is 65536, beyond 16 bits. A one-digit byte "0", a line without '=', or a missing
// vendor or descriptor makes the text fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionParsing,
    ::testing::Values(
        DescriptionCase{"complete", "# c\nvendor=320f\nproduct=222e\ninterface=01\ndescriptor=05 01 c0\n", true},
        DescriptionCase{"unknown_keys_ignored", "vendor=1\nproduct=2\ncolour=blue\ndescriptor=05 01\n", true},
        DescriptionCase{"no_vendor", "product=222e\ndescriptor=05 01\n", false},
        DescriptionCase{"no_descriptor", "vendor=1\nproduct=2\n", false},
        DescriptionCase{"bad_hex", "vendor=1\nproduct=2\ndescriptor=05 0\n", false},
        DescriptionCase{"vendor_too_big", "vendor=10000\nproduct=2\ndescriptor=05 01\n", false},
        DescriptionCase{"line_without_equals", "vendor=1\nproduct\ndescriptor=05 01\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A newline in the name would break the line-based format, so it comes back as a space, "two
// lines". Every other field, including the descriptor bytes, round-trips.
TEST(VirtualDescription, FormatParsesBack) {
  VirtualInterfaceDescription d = Vendor(0x222F);
  d.name = "two\nlines";
  VirtualInterfaceDescription back;
  std::string error;
  ASSERT_TRUE(ParseVirtualDescription(FormatVirtualDescription(d), &back, &error)) << error;
  EXPECT_EQ(back.vendorId, 0x320F);
  EXPECT_EQ(back.productId, 0x222F);
  EXPECT_EQ(back.version, 0x0105);
  EXPECT_EQ(back.interfaceNumber, 1);
  EXPECT_EQ(back.name, "two lines");
  EXPECT_EQ(back.reportDescriptor, kTwoCollections);
}

}  // namespace
}  // namespace hid
