// The kept key-slot map: where it lives, what it reads back, and which map an
// attach read ends up using.

#include "devices/base/slot_map_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_env.h"

namespace fs = std::filesystem;
using devices::EveryKeyHasSlot;
using devices::KeySlotMap;
using devices::SlotMapStore;

namespace {

constexpr uint8_t kMouseNone = 170;
constexpr uint8_t kKeyboardNone = 255;
const KeySlotMap kFactoryMap = {0, 1, 2, 4, 3, 5, 6, 7, 9, 10, 11};

bool MouseComplete(std::span<const uint8_t> m) { return EveryKeyHasSlot(m, kMouseNone); }

}  // namespace

TEST(SlotMapStore, KeptPerIdentityInTheProfileFolder) {
  const fs::path dir = talvo::test::MakeTempDir("slots");
  const SlotMapStore store(dir / "mouse", "vid_3151&pid_4011/../x");
  EXPECT_EQ(store.Path(), dir / "mouse" / "keyslots_vid_3151_pid_4011____x.json");
  EXPECT_FALSE(store.Load(11, 12, kMouseNone));
  ASSERT_TRUE(store.Save(kFactoryMap));  // creates the folder
  EXPECT_EQ(store.Load(11, 12, kMouseNone), kFactoryMap);
  // Another identity has its own file.
  EXPECT_FALSE(SlotMapStore(dir / "mouse", "vid_3151&pid_4012").Load(11, 12, kMouseNone));
}

TEST(SlotMapStore, FilesThatDoNotFitAreNotUsed) {
  const fs::path dir = talvo::test::MakeTempDir("slots_bad");
  const SlotMapStore store(dir, "m");
  struct Case {
    const char* text;
    size_t keys;
    int slots;
    uint8_t none;
    bool loads;
  } cases[] = {
      {R"({"KeySlots":[0,1,2,3,4,5,6,7,8,9,11]})", 11, 12, kMouseNone, true},
      {R"({"KeySlots":[0,1,2,3,4,5,6,7,8,9,11]})", 11, 11, kMouseNone, false},  // slot 11 of 11
      {R"({"KeySlots":[0,1,2,3,4,5,6,7,8,9]})", 11, 12, kMouseNone, false},     // too short
      {R"({"KeySlots":[0,1,2,3,4,5,6,7,8,9,-1]})", 11, 12, kMouseNone, false},
      {R"({"KeySlots":[0,1,2,3,4,5,6,7,8,9,"3"]})", 11, 12, kMouseNone, false},
      {R"({"KeySlots":[0,1,2,3,4,5,6,7,8,9,170]})", 11, 12, kMouseNone, true},  // marker, not a slot
      {R"({"KeySlots":[0,255,4]})", 3, 5, kKeyboardNone, true},
      {R"({"KeySlots":[0,170,4]})", 3, 5, kKeyboardNone, false},
      {R"([0,1,2])", 3, 5, kKeyboardNone, false},
      {"not json", 3, 5, kKeyboardNone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(store.Path(), std::ios::trunc) << c.text;
    EXPECT_EQ(store.Load(c.keys, c.slots, c.none).has_value(), c.loads);
  }
}

TEST(SlotMapStore, ResolveKeepsCompleteMapsAndRecallsThemWhenTheTableNoLongerShowsEveryKey) {
  const fs::path dir = talvo::test::MakeTempDir("slots_resolve");
  const SlotMapStore store(dir, "mouse-1");
  KeySlotMap partial = kFactoryMap;
  partial[6] = kMouseNone;

  // Nothing kept yet: the partial map is all there is, and it is not kept.
  EXPECT_EQ(store.Resolve(partial, 12, kMouseNone, MouseComplete), partial);
  EXPECT_FALSE(fs::exists(store.Path()));

  // A complete table is used and kept.
  EXPECT_EQ(store.Resolve(kFactoryMap, 12, kMouseNone, MouseComplete), kFactoryMap);
  EXPECT_EQ(store.Load(11, 12, kMouseNone), kFactoryMap);

  // After a remap the kept map is used.
  EXPECT_EQ(store.Resolve(partial, 12, kMouseNone, MouseComplete), kFactoryMap);

  // A complete table wins over what was kept, and replaces it.
  KeySlotMap other = kFactoryMap;
  std::swap(other[0], other[1]);
  EXPECT_EQ(store.Resolve(other, 12, kMouseNone, MouseComplete), other);
  EXPECT_EQ(store.Load(11, 12, kMouseNone), other);

  // A kept map that does not fit this device's slot count is not used.
  EXPECT_EQ(store.Resolve(partial, 10, kMouseNone, MouseComplete), partial);

  // A kept map that is itself incomplete is not used.
  KeySlotMap keptPartial = kFactoryMap;
  keptPartial[2] = kMouseNone;
  ASSERT_TRUE(store.Save(keptPartial));
  EXPECT_EQ(store.Resolve(partial, 12, kMouseNone, MouseComplete), partial);
}
