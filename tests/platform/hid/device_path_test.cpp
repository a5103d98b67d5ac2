#include "platform/hid/device_path.h"

#include <gtest/gtest.h>

namespace hid {
namespace {

struct IdentityCase {
  const char* path;
  uint16_t vendor, product, interfaceNumber, collection;
};

class IdentityParsing : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(IdentityParsing, ReadsEachTag) {
  const IdentityCase& c = GetParam();
  EXPECT_EQ(ParseVendorId(c.path), c.vendor);
  EXPECT_EQ(ParseProductId(c.path), c.product);
  EXPECT_EQ(ParseInterfaceNumber(c.path), c.interfaceNumber);
  EXPECT_EQ(ParseCollection(c.path), c.collection);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, IdentityParsing,
    ::testing::Values(
        // the classic form, lower case
        IdentityCase{"\\\\?\\hid#vid_320f&pid_222e&mi_01&col04#7&1a2b3c&0&0003#{4d1e55b2}", 0x320F, 0x222E, 1, 4},
        // tags in any letter case, digits too
        IdentityCase{"\\\\?\\HID#VID_320F&PID_222E&MI_01&COL04#x", 0x320F, 0x222E, 1, 4},
        IdentityCase{"hid#Vid_320f&PiD_50A9&Mi_01&CoL03#x", 0x320F, 0x50A9, 1, 3},
        // the headset: interface 3, no collection tag
        IdentityCase{"hid#vid_0c76&pid_1630&mi_03#hidraw:/dev/hidraw7", 0x0C76, 0x1630, 3, 0},
        // no tags at all
        IdentityCase{"/dev/hidraw0", 0, 0, 0, 0},
        // tag with no digits after it
        IdentityCase{"hid#vid_&pid_zz#", 0, 0, 0, 0},
        // hex stops at the first non-hex character; overlong numbers keep their low 16 bits
        IdentityCase{"hid#vid_1234x&pid_123456&mi_0a&col1f", 0x1234, 0x3456, 0x0A, 0x1F}));

TEST(DevicePath, MadePathsParseBackAndHideTheirLocation) {
  const std::string p = MakeDevicePath({0x320F, 0x222E, 1, 4}, Backend::Virtual, "/tmp/a&col99#vid_ffff%/mouse.hid");
  EXPECT_EQ(p, "hid#vid_320f&pid_222e&mi_01&col04#virtual:/tmp/a%26col99%23vid_ffff%25/mouse.hid");
  EXPECT_EQ(ParseVendorId(p), 0x320F);
  EXPECT_EQ(ParseCollection(p), 4);
  auto loc = SplitDevicePath(p);
  ASSERT_TRUE(loc);
  EXPECT_EQ(loc->backend, Backend::Virtual);
  EXPECT_EQ(loc->location, "/tmp/a&col99#vid_ffff%/mouse.hid");

  // A single collection and no interface number leave their tags out, and a
  // location cannot smuggle one in.
  const std::string h = MakeDevicePath({0x0C76, 0x1630, -1, 0}, Backend::Hidraw, "/dev/x&col05");
  EXPECT_EQ(h, "hid#vid_0c76&pid_1630#hidraw:/dev/x%26col05");
  EXPECT_EQ(ParseCollection(h), 0);
  EXPECT_EQ(ParseInterfaceNumber(h), 0);
}

TEST(DevicePath, SplitRefusesForeignText) {
  EXPECT_FALSE(SplitDevicePath("/dev/hidraw0"));
  EXPECT_FALSE(SplitDevicePath("hid#vid_1&pid_2#usb:/dev/x"));
  EXPECT_FALSE(SplitDevicePath("hid#vid_1&pid_2#hidraw:"));
  EXPECT_FALSE(SplitDevicePath("hid#vid_1&pid_2#hidraw:/dev/%2"));
  EXPECT_FALSE(SplitDevicePath("hid#vid_1&pid_2#hidraw:/dev/%41"));
}

}  // namespace
}  // namespace hid
