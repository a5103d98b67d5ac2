// Hot-plug through the real hidraw path: under a umockdev testbed a mouse's
// hidraw node is added and removed with the kernel's announcements, and the
// detection thread tells the window at once, long before its safety pass.
// Runs under umockdev's preload library (see CMakeLists.txt).

#include <umockdev.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "device_link/device_descriptors.h"
#include "device_link/interface_table.h"
#include "platform/dui/window.h"
#include "platform/hid/hotplug_monitor.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/worker_thread.h"
#include "shell/detection_thread.h"
#include "shell/main_messages.h"
#include "shell/registered_messages.h"
#include "shell_test_util.h"

namespace {

using talvo::test::WaitFor;

// Before the test main creates the application (ctest passes only the
// preload variable to this program).
[[maybe_unused]] const bool kOffscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

constexpr const char* kUsb = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
constexpr const char* kHidraw = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:320F:222E.0002/hidraw/hidraw1";
// Far beyond the test's waits: only an announcement can make a pass run.
constexpr unsigned kSafetyPassMs = 600000;

std::string Hex(std::span<const uint8_t> bytes) {
  std::string s;
  char b[3];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X", v);
    s += b;
  }
  return s;
}

// The mouse's interface 1 on its cable, as sysfs shows it.
std::string MouseRecord() {
  std::ostringstream r;
  const std::string usb = kUsb;
  r << "P: " << usb << "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: idVendor=320f\nA: idProduct=222e\n\n"
    << "P: " << usb << "/1-2:1.1\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=01\n\n"
    << "P: " << usb << "/1-2:1.1/0003:320F:222E.0002\nE: SUBSYSTEM=hid\nE: HID_ID=0003:0000320F:0000222E\n"
    << "E: HID_NAME=TALVO QM640 mouse\nH: report_descriptor=" << Hex(devlink::VendorInterfaceDescriptor()) << "\n\n"
    << "P: " << usb << "/1-2:1.1/0003:320F:222E.0002/hidraw/hidraw1\nN: hidraw1\nL: device=../../../0003:320F:222E.0002\n"
    << "E: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/hidraw1\n\n";
  return r.str();
}

class Receiver : public dui::CWindowWnd {
 public:
  std::vector<std::pair<dui::UINT, dui::WPARAM>> got;
  dui::LRESULT HandleMessage(dui::UINT m, dui::WPARAM w, dui::LPARAM l) override {
    if (m == shell::WM_DEVICE_ATTACHED || m == shell::WM_DEVICE_DETACHED || m == shell::UWM_PRODUCT_MSG) {
      got.emplace_back(m, w);
      return 0;
    }
    return CWindowWnd::HandleMessage(m, w, l);
  }
  bool Got(dui::UINT m, dui::WPARAM w) const {
    for (const auto& g : got) {
      if (g.first == m && (m == shell::UWM_PRODUCT_MSG || g.second == w)) return true;
    }
    return false;
  }

 protected:
  QString GetWindowClassName() const override { return QStringLiteral("Receiver"); }
};

TEST(HotplugUnderUmockdev, PlugAndUnplugReachTheWindowWithoutTheSafetyPass) {
  hid::SetVirtualHidDirOverride(std::nullopt);
  UMockdevTestbed* testbed = umockdev_testbed_new();
  ASSERT_TRUE(umockdev_in_mock_environment()) << "run under the umockdev preload library (ctest does)";
  shell::RegisterProductMessage();
  Receiver receiver;
  ASSERT_TRUE(receiver.Create(nullptr, QStringLiteral("r"), dui::WS_POPUP, 0));
  std::vector<devlink::InterfaceEntry> table = devlink::MakeSlotList();
  hid::HotplugMonitor monitor;
  sys::WorkerThread worker;
  const dui::HWND h = receiver.GetHWND();
  worker.Start([&](sys::Event& exit) { shell::DetectionThread(h, table, exit, monitor, kSafetyPassMs); });
  ASSERT_TRUE(WaitFor([&] { return receiver.Got(shell::UWM_PRODUCT_MSG, 0); }));
  EXPECT_TRUE(monitor.WatchingHidraw());

  GError* error = nullptr;
  ASSERT_TRUE(umockdev_testbed_add_from_string(testbed, MouseRecord().c_str(), &error)) << (error ? error->message : "");
  umockdev_testbed_uevent(testbed, kHidraw, "add");
  // Row 4: the mouse's command collection on its cable; row 5 its event collection.
  ASSERT_TRUE(WaitFor([&] { return receiver.Got(shell::WM_DEVICE_ATTACHED, 4) && receiver.Got(shell::WM_DEVICE_ATTACHED, 5); }, 10000));
  EXPECT_EQ(table[4].path, "hid#vid_320f&pid_222e&mi_01&col04#hidraw:/dev/hidraw1");

  // As the kernel does it: the node is gone before the announcement, so the
  // pass the announcement wakes finds it gone (with the node still there that
  // pass could miss the removal and only the safety pass would notice).
  // umockdev redirects the node's stat() into the testbed but not unlink():
  // remove the testbed's own file.
  gchar* root = umockdev_testbed_get_root_dir(testbed);
  const std::string node = std::string(root) + "/dev/hidraw1";
  g_free(root);
  ASSERT_EQ(::unlink(node.c_str()), 0) << node;
  umockdev_testbed_uevent(testbed, kHidraw, "remove");
  umockdev_testbed_remove_device(testbed, kHidraw);
  ASSERT_TRUE(WaitFor([&] { return receiver.Got(shell::WM_DEVICE_DETACHED, 4) && receiver.Got(shell::WM_DEVICE_DETACHED, 5); }, 10000));
  EXPECT_FALSE(table[4].attached);

  EXPECT_EQ(worker.Stop(1000), sys::StopOutcome::Ended);
  receiver.DestroyWindow();
  g_object_unref(testbed);
}

}  // namespace
