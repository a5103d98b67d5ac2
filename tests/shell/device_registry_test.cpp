// Which physical device a slot belongs to: the cable and receiver identities
// of the mouse and keyboard, and their event interfaces, all lead to the
// cable identity's command row; a live twin is the other link of the same
// device.

#include "shell/device_registry.h"

#include <gtest/gtest.h>

namespace {

using shell::DeviceFamily;

TEST(DeviceRegistry, FamiliesAndReceiverTypes) {
  struct Case {
    uint16_t type;
    DeviceFamily family;
    uint16_t familyType;
    bool receiver;
  };
  const Case cases[] = {
      {1, DeviceFamily::Keyboard, 1, false}, {9, DeviceFamily::Keyboard, 1, true},
      {2, DeviceFamily::Mouse, 2, false},    {6, DeviceFamily::Mouse, 2, true},
      {3, DeviceFamily::MousePad, 3, false}, {7, DeviceFamily::Headset, 7, false},
      {0, DeviceFamily::None, 0, false},     {4, DeviceFamily::None, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(shell::FamilyOf(c.type), c.family);
    EXPECT_EQ(shell::FamilyType(shell::FamilyOf(c.type)), c.familyType);
    EXPECT_EQ(shell::IsReceiverType(c.type), c.receiver);
  }
}

TEST(DeviceRegistry, EverySlotLeadsToItsDevicesCableCommandRow) {
  const auto slots = devlink::MakeSlotList();
  // Rows: 0/1 keyboard cable, 2/3 keyboard receiver, 4/5 mouse cable,
  // 6/7 mouse receiver, 8/9 pad, 10 headset (command, event each).
  const int expected[] = {0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 10};
  ASSERT_EQ(slots.size(), std::size(expected));
  for (size_t s = 0; s < slots.size(); ++s) EXPECT_EQ(shell::IdentitySlot(slots, s), expected[s]) << "slot " << s;
  EXPECT_EQ(shell::IdentitySlot(slots, slots.size()), -1);
}

TEST(DeviceRegistry, AReceiverWhoseTwinDoesNotPointBackIsItsOwnIdentity) {
  auto slots = devlink::MakeSlotList();
  slots[4].twinRow = 8;  // the cable row no longer pairs with the receiver row 6
  EXPECT_EQ(shell::IdentitySlot(slots, 6), 6);
  EXPECT_EQ(shell::IdentitySlot(slots, 7), 6);
}

TEST(DeviceRegistry, TheTwinIsLiveOnlyWhenAttachedWithAPath) {
  auto slots = devlink::MakeSlotList();
  EXPECT_FALSE(shell::TwinIsLive(slots, 4));
  slots[6].attached = 1;
  EXPECT_FALSE(shell::TwinIsLive(slots, 4));  // no path
  slots[6].path = "hid#vid_320f&pid_222f&mi_01&col04#virtual:/x/mouse-receiver-if1.hid";
  EXPECT_TRUE(shell::TwinIsLive(slots, 4));
  EXPECT_FALSE(shell::TwinIsLive(slots, 6));  // row 4 is not live
  EXPECT_FALSE(shell::TwinIsLive(slots, 8));  // the pad has no twin
  EXPECT_FALSE(shell::TwinIsLive(slots, 99));
}

TEST(DeviceRegistry, IdentityIgnoresPathAndAttachedFlag) {
  auto slots = devlink::MakeSlotList();
  devlink::InterfaceEntry bound = slots[4];
  bound.attached = 1;
  bound.path = "somewhere";
  EXPECT_TRUE(shell::SameIdentity(bound, slots[4]));
  EXPECT_FALSE(shell::SameIdentity(slots[5], slots[4]));
  EXPECT_FALSE(shell::SameIdentity(slots[6], slots[4]));
}

}  // namespace
