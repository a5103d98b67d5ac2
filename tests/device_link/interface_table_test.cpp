/*
 * Tests the shipped interface table and the slot binding built on it. IdentityFromPath reads
 * vendor, product, interface (mi) and collection (col) from a device path, and Opened adds a usage
 * page and usage. IsCandidate asks whether a path could still fill a free slot. BindSlot needs all
 * six fields to match before it marks a slot attached, records the path and writes the row's type
 * and role into the entry. AllSlotsAttached reports when no slot is left. Each test holds its own
 * slot list by value from MakeSlotList, so binds in one test do not reach another.
 */
#include "device_link/interface_table.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace devlink {
namespace {

const std::string kMouseCommand = "hid#vid_320f&pid_222e&mi_01&col04#hidraw:/dev/hidraw3";
const std::string kMouseEvent = "hid#vid_320f&pid_222e&mi_01&col03#hidraw:/dev/hidraw3";
const std::string kHeadset = "hid#vid_0c76&pid_1630&mi_03#hidraw:/dev/hidraw5";

InterfaceEntry Opened(const std::string& path, uint16_t page, uint16_t usage) {
  InterfaceEntry e = IdentityFromPath(path);
  e.usagePage = page;
  e.usage = usage;
  return e;
}

TEST(InterfaceTable, RowsAsShipped) {
  const auto& t = InterfaceTable();
  // vendor, product, mi, col, type, role, page, usage, has twin, twin
  using Row = std::tuple<int, int, int, int, int, int, int, int, int, int>;
  // Twin links pair rows 0 and 2, 1 and 3, 4 and 6, and 5 and 7; rows 8 to 10 have none.
  // Collection-4 rows carry role 0 on page 0xFF1C and collection-3 rows role 255 on page 0x0C. The
  // headset row uses collection 0, matching its path, which has no col part.
  const Row expected[kInterfaceTableSize] = {
      {0x0000, 0x0000, 1, 4, 1, 0, 0xFF1C, 0x92, 1, 2}, {0x0000, 0x0000, 1, 3, 1, 255, 0x0C, 0x01, 1, 3},
      {0x320F, 0x50A9, 1, 4, 9, 0, 0xFF1C, 0x92, 1, 0}, {0x320F, 0x50A9, 1, 3, 9, 255, 0x0C, 0x01, 1, 1},
      {0x320F, 0x222E, 1, 4, 2, 0, 0xFF1C, 0x92, 1, 6}, {0x320F, 0x222E, 1, 3, 2, 255, 0x0C, 0x01, 1, 7},
      {0x320F, 0x222F, 1, 4, 6, 0, 0xFF1C, 0x92, 1, 4}, {0x320F, 0x222F, 1, 3, 6, 255, 0x0C, 0x01, 1, 5},
      {0x320F, 0x1004, 1, 4, 3, 0, 0xFF1C, 0x92, 0, 0}, {0x320F, 0x1004, 1, 3, 3, 255, 0x0C, 0x01, 0, 0},
      {0x0C76, 0x1630, 3, 0, 7, 0, 0x0C, 0x01, 0, 0},
  };
  for (size_t i = 0; i < kInterfaceTableSize; ++i) {
    const InterfaceEntry& r = t[i];
    EXPECT_EQ(Row(r.vendorId, r.productId, r.interfaceNumber, r.collection, r.deviceType, r.role, r.usagePage,
                  r.usage, r.hasTwin, r.twinRow),
              expected[i])
        << "row " << i;
    // The shared table itself starts unbound; binding state is written into slot lists instead.
    EXPECT_EQ(r.attached, 0);
    EXPECT_TRUE(r.path.empty());
  }
}

TEST(InterfaceTable, Invariants) {
  const auto& t = InterfaceTable();
  std::set<std::tuple<int, int, int, int>> identities;
  for (size_t i = 0; i < t.size(); ++i) {
    const InterfaceEntry& r = t[i];
    // The four path fields alone must pick out one row, since IsCandidate has nothing else to go
    // on.
    EXPECT_TRUE(identities.insert({r.vendorId, r.productId, r.interfaceNumber, r.collection}).second)
        << "duplicate identity in row " << i;
    EXPECT_TRUE(r.role == kRoleCommand || r.role == kRoleEvent);
    if (!r.hasTwin) continue;
    // A twin must point to another row with the same role, page and usage but a different device
    // type, and that row must point straight back, so the links form pairs.
    ASSERT_LT(r.twinRow, t.size());
    const InterfaceEntry& twin = t[r.twinRow];
    EXPECT_EQ(twin.twinRow, i) << "twin of row " << i << " does not point back";
    EXPECT_TRUE(twin.hasTwin);
    EXPECT_EQ(twin.role, r.role);
    EXPECT_NE(twin.deviceType, r.deviceType);
    EXPECT_EQ(twin.usagePage, r.usagePage);
    EXPECT_EQ(twin.usage, r.usage);
  }
}

TEST(InterfaceTable, CandidateOnlyForItsCollection) {
  auto slots = MakeSlotList();
  // Both mouse collections named in the table are candidates; col02, interface 0 with no
  // collection, and another vendor are not.
  EXPECT_TRUE(IsCandidate(IdentityFromPath(kMouseCommand), slots));
  EXPECT_TRUE(IsCandidate(IdentityFromPath(kMouseEvent), slots));
  EXPECT_FALSE(IsCandidate(IdentityFromPath("hid#vid_320f&pid_222e&mi_01&col02#x"), slots));
  EXPECT_FALSE(IsCandidate(IdentityFromPath("hid#vid_320f&pid_222e&mi_00#x"), slots));
  EXPECT_FALSE(IsCandidate(IdentityFromPath("hid#vid_046d&pid_c52b&mi_01&col04#x"), slots));
  // The all-zero keyboard cable rows never match a real path.
  EXPECT_FALSE(IsCandidate(IdentityFromPath("hid#vid_320f&pid_50a9&mi_02&col04#x"), slots));
  EXPECT_TRUE(IsCandidate(IdentityFromPath(kHeadset), slots));
}

TEST(InterfaceTable, BindsRow4OnlyWithTheVendorUsage) {
  auto slots = MakeSlotList();
  int slot = -1;
  // Right path, wrong usage: the bind fails, the out slot is left at -1 and row 4 stays free.
  InterfaceEntry wrong = Opened(kMouseCommand, 0x000C, 0x0001);
  EXPECT_FALSE(BindSlot(wrong, slots, &slot));
  EXPECT_EQ(slot, -1);
  EXPECT_FALSE(slots[4].attached);

  InterfaceEntry right = Opened(kMouseCommand, 0xFF1C, 0x0092);
  // A full match writes the row's device type and role back into the entry and records the path in
  // the slot.
  ASSERT_TRUE(BindSlot(right, slots, &slot));
  EXPECT_EQ(slot, 4);
  EXPECT_EQ(right.deviceType, DEVICE_MOUSE_CABLE);
  EXPECT_EQ(right.role, kRoleCommand);
  EXPECT_EQ(slots[4].attached, 1);
  EXPECT_EQ(slots[4].path, kMouseCommand);
  // Taken: no longer a candidate, and a second bind finds no free slot.
  EXPECT_FALSE(IsCandidate(IdentityFromPath(kMouseCommand), slots));
  InterfaceEntry again = Opened(kMouseCommand, 0xFF1C, 0x0092);
  EXPECT_FALSE(BindSlot(again, slots, &slot));

  InterfaceEntry event = Opened(kMouseEvent, 0x000C, 0x0001);
  // The event collection on the same interface takes its own slot, row 5.
  ASSERT_TRUE(BindSlot(event, slots, &slot));
  EXPECT_EQ(slot, 5);
  EXPECT_EQ(event.role, kRoleEvent);

  InterfaceEntry headset = Opened(kHeadset, 0x000C, 0x0001);
  ASSERT_TRUE(BindSlot(headset, slots, &slot));
  EXPECT_EQ(slot, 10);
  EXPECT_EQ(headset.deviceType, DEVICE_HEADSET);
}

TEST(InterfaceTable, AllSlotsAttachedOnlyWhenEverySlotIsTaken) {
  auto slots = MakeSlotList();
  EXPECT_FALSE(AllSlotsAttached(slots));
  for (auto& s : slots) s.attached = 1;
  EXPECT_TRUE(AllSlotsAttached(slots));
  slots[3].attached = 0;
  EXPECT_FALSE(AllSlotsAttached(slots));
  slots[3].path = "held";  // a path counts as taken, as while a device object gives it up
  EXPECT_TRUE(AllSlotsAttached(slots));
}

TEST(InterfaceTable, EachOfTheSixFieldsMustMatch) {
  // Row 8 is (0x320F, 0x1004, interface 1, collection 4, 0xFF1C, 0x92); one
  // field off, in turn, matches no row: above all the vendor usage page with
  // another usage (a second vendor collection) does not bind.
  struct Case {
    const char* field;
    uint16_t v[6];
  };
  const Case cases[] = {
      {"vendor", {0x320E, 0x1004, 1, 4, 0xFF1C, 0x92}},   {"product", {0x320F, 0x1005, 1, 4, 0xFF1C, 0x92}},
      {"interface", {0x320F, 0x1004, 2, 4, 0xFF1C, 0x92}}, {"collection", {0x320F, 0x1004, 1, 3, 0xFF1C, 0x92}},
      {"usage page", {0x320F, 0x1004, 1, 4, 0xFF1D, 0x92}}, {"usage", {0x320F, 0x1004, 1, 4, 0xFF1C, 0x93}},
      {"usage", {0x320F, 0x1004, 1, 4, 0xFF1C, 0x01}},
  };
  // The unchanged tuple must match row 8 first, or the -1 results below would prove nothing.
  ASSERT_EQ(MatchRow(0x320F, 0x1004, 1, 4, 0xFF1C, 0x92), 8);
  for (const Case& c : cases)
    EXPECT_EQ(MatchRow(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]), -1) << c.field;

  // Through the binding the detection thread uses.
  auto slots = MakeSlotList();
  int slot = -1;
  // Usage 0x93 under the vendor page is refused by BindSlot as well, leaving row 4 free.
  InterfaceEntry otherUsage = Opened(kMouseCommand, 0xFF1C, 0x0093);
  EXPECT_FALSE(BindSlot(otherUsage, slots, &slot));
  EXPECT_FALSE(slots[4].attached);
}

TEST(InterfaceTable, FindRow) {
  // Rows 6 and 7 belong to the receiver type, so the same product asked for under the cable type
  // finds no row and gives -1.
  EXPECT_EQ(FindRow(0x320F, 0x222F, DEVICE_MOUSE_RECEIVER, kRoleEvent), 7);
  EXPECT_EQ(FindRow(0x0C76, 0x1630, DEVICE_HEADSET, kRoleCommand), 10);
  EXPECT_EQ(FindRow(0x320F, 0x222F, DEVICE_MOUSE_CABLE, kRoleEvent), -1);
  EXPECT_EQ(MatchRow(0x320F, 0x1004, 1, 4, 0xFF1C, 0x92), 8);
  // Row 8 binds only the vendor page, not the consumer page 0x0C.
  EXPECT_EQ(MatchRow(0x320F, 0x1004, 1, 4, 0x000C, 0x01), -1);
}

}  // namespace
}  // namespace devlink
