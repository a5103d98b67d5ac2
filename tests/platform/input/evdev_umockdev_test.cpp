// Finding keyboards and mice with libudev, under umockdev: which event nodes
// the evdev backend opens, and what it says when there is no keyboard. Runs
// under the umockdev preload library, so no real /dev/input node is touched.

#include <umockdev.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input/evdev_backend.h"

namespace {

// Builds one umockdev record: sysfs path, node name, input subsystem, /dev name and the given udev
// properties. The trailing blank line ends the record.
std::string Device(const std::string& path, const std::string& node, const std::vector<std::string>& props) {
  std::string r = "P: " + path + "\nN: " + node + "\nE: SUBSYSTEM=input\nE: DEVNAME=/dev/" + node + "\n";
  for (const auto& p : props) r += "E: " + p + "\n";
  return r + "\n";
}

class EvdevUnderUmockdev : public ::testing::Test {
 protected:
  void SetUp() override {
    // The testbed is created before the check, so TearDown has it to release even when the
    // assertion fails.
    testbed_ = umockdev_testbed_new();
    ASSERT_TRUE(umockdev_in_mock_environment())
        << "run under the umockdev preload library (ctest does; by hand: umockdev-wrapper)";
  }
  void TearDown() override {
    if (testbed_) g_object_unref(testbed_);
  }
  void Add(const std::string& record) {
    GError* error = nullptr;
    // An error of null gives an empty message.
    ASSERT_TRUE(umockdev_testbed_add_from_string(testbed_, record.c_str(), &error)) << (error ? error->message : "");
  }
  UMockdevTestbed* testbed_ = nullptr;
};

// Four nodes are added: a keyboard, a USB mouse, the same mouse's mouse1 node, and a power button
// with keys but no keyboard property. Only the keyboard's and the mouse's event nodes are opened,
// so two.
TEST_F(EvdevUnderUmockdev, OpensTheKeyboardsAndMiceOnly) {
  const std::string kbd = "/devices/platform/i8042/serio0/input/input3";
  const std::string usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:320F:222E.0001/input/input7";
  const std::string power = "/devices/LNXSYSTM:00/LNXPWRBN:00/input/input1";
  Add(Device(kbd + "/event3", "input/event3", {"ID_INPUT=1", "ID_INPUT_KEY=1", "ID_INPUT_KEYBOARD=1"}));
  Add(Device(usb + "/event7", "input/event7", {"ID_INPUT=1", "ID_INPUT_MOUSE=1"}));
  Add(Device(usb + "/mouse1", "input/mouse1", {"ID_INPUT=1", "ID_INPUT_MOUSE=1"}));
  Add(Device(power + "/event1", "input/event1", {"ID_INPUT=1", "ID_INPUT_KEY=1"}));

  std::vector<std::string> denied;
  std::vector<input::EvdevNode> nodes = input::OpenInputNodes(&denied);
  // Sorting by path keeps the checks independent of the order OpenInputNodes returns.
  std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].path, "/dev/input/event3");
  EXPECT_TRUE(nodes[0].keyboard);
  EXPECT_FALSE(nodes[0].mouse);
  EXPECT_EQ(nodes[1].path, "/dev/input/event7");
  EXPECT_FALSE(nodes[1].keyboard);
  EXPECT_TRUE(nodes[1].mouse);
  EXPECT_TRUE(denied.empty());
  // The test owns the opened descriptors and closes them.
  for (auto& n : nodes) ::close(n.fd);
}

TEST_F(EvdevUnderUmockdev, WithoutAKeyboardTheKeyboardHookCannotStart) {
  Add(Device("/devices/pci0000:00/0000:00:14.0/usb1/1-2/input/input7/event7", "input/event7",
             {"ID_INPUT=1", "ID_INPUT_MOUSE=1"}));
  std::string error;
  // With all three options on and only a mouse present, the backend refuses to start and says why.
  auto backend = input::StartEvdevBackend({true, true, true}, [](const input::RawInput&) {}, &error);
  EXPECT_EQ(backend, nullptr);
  EXPECT_EQ(error, "no keyboard input device was found");
  // The mouse alone is enough for a hook that only reads buttons.
  auto mouseOnly = input::StartEvdevBackend({false, true, false}, [](const input::RawInput&) {}, &error);
  // With only the second option on, the mouse alone is enough.
  ASSERT_NE(mouseOnly, nullptr) << error;
  EXPECT_STREQ(mouseOnly->Name(), "evdev");
}

}  // namespace
