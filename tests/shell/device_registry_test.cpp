// Which physical device a slot belongs to: the cable and receiver identities
// of the mouse and keyboard, and their event interfaces, all lead to the
// cable identity's command row; a live twin is the other link of the same
// device.

#include "shell/device_registry.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceRegistry, EverySlotLeadsToItsDevicesCableCommandRow) {
  const auto table = devlink::MakeSlotList();
  // Rows: 0/1 keyboard cable, 2/3 keyboard receiver, 4/5 mouse cable,
  // 6/7 mouse receiver, 8/9 pad, 10 headset (command, event each).
  const int expected[] = {0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 10};
  ASSERT_EQ(table.size(), std::size(expected));
  for (size_t s = 0; s < table.size(); ++s) EXPECT_EQ(shell::IdentitySlot(table, s), expected[s]) << "slot " << s;
  EXPECT_EQ(shell::IdentitySlot(table, table.size()), -1);
}

TEST(DeviceRegistry, AReceiverWhoseTwinDoesNotPointBackIsItsOwnIdentity) {
  auto table = devlink::MakeSlotList();
  table[4].twinRow = 8;  // the cable row no longer pairs with the receiver row 6
  EXPECT_EQ(shell::IdentitySlot(table, 6), 6);
  EXPECT_EQ(shell::IdentitySlot(table, 7), 6);
}

TEST(DeviceRegistry, TheTwinIsLiveOnlyWhenAttachedWithAPath) {
  auto table = devlink::MakeSlotList();
  EXPECT_FALSE(shell::TwinIsLive(table, 4));
  table[6].attached = 1;
  EXPECT_FALSE(shell::TwinIsLive(table, 4));  // no path
  table[6].path = "hid#vid_320f&pid_222f&mi_01&col04#virtual:/x/mouse-receiver-if1.hid";
  EXPECT_TRUE(shell::TwinIsLive(table, 4));
  EXPECT_FALSE(shell::TwinIsLive(table, 6));  // row 4 is not live
  EXPECT_FALSE(shell::TwinIsLive(table, 8));  // the pad has no twin
  EXPECT_FALSE(shell::TwinIsLive(table, 99));
}

TEST(DeviceRegistry, IdentityIgnoresPathAndAttachedFlag) {
  auto table = devlink::MakeSlotList();
  devlink::InterfaceEntry bound = table[4];
  bound.attached = 1;
  bound.path = "somewhere";
  EXPECT_TRUE(shell::SameIdentity(bound, table[4]));
  EXPECT_FALSE(shell::SameIdentity(table[5], table[4]));
  EXPECT_FALSE(shell::SameIdentity(table[6], table[4]));
}

}  // namespace
