/*
 * Checks how event records are built from text fields, and how lists of them pack into one binary
 * image and parse back. MakeEventRecord turns a decimal string into a clamped 16-bit value stored
 * low byte first. It follows that with a byte whose top bit carries the flag, then a byte passed
 * through unchanged. BuildEventListImage lays out a 16-byte header, a table of 2-byte block
 * offsets and one counted block per list, and ParseEventListImage must return exactly the lists it
 * was given.
 */
#include "device_link/event_image.h"

#include <gtest/gtest.h>

namespace devlink {
namespace {

TEST(EventRecord, FromTheFileFields) {
  // 1500 is 0x05DC, stored low byte first; the true flag adds 0x80 to 10, giving 0x8A.
  EXPECT_EQ(MakeEventRecord("1500", 10, true, 4), (EventRecord{0xDC, 0x05, 0x8A, 0x04}));
  EXPECT_EQ(MakeEventRecord("20", 10, false, 4), (EventRecord{0x14, 0x00, 0x0A, 0x04}));
  EXPECT_EQ(MakeEventRecord("0", 1, true, 0x41), (EventRecord{0x00, 0x00, 0x81, 0x41}));
  EXPECT_EQ(MakeEventRecord(" 65535", 2, false, 1), (EventRecord{0xFF, 0xFF, 0x02, 0x01}));
  EXPECT_EQ(MakeEventRecord("70000", 2, false, 1), (EventRecord{0xFF, 0xFF, 0x02, 0x01}));  // clamped, not wrapped
  // Only leading digits are read, so "12ms" gives 12; text or a minus sign gives 0.
  EXPECT_EQ(MakeEventRecord("12ms", 2, false, 1), (EventRecord{12, 0x00, 0x02, 0x01}));
  EXPECT_EQ(MakeEventRecord("abc", 2, false, 1), (EventRecord{0, 0, 0x02, 0x01}));
  EXPECT_EQ(MakeEventRecord("-5", 2, false, 1), (EventRecord{0, 0, 0x02, 0x01}));
}

TEST(EventListImage, ThreeListsOneEmpty) {
  const std::vector<std::vector<EventRecord>> lists = {
      {MakeEventRecord("1500", 10, true, 4), MakeEventRecord("20", 10, false, 4)},
      {},
      {MakeEventRecord("0", 1, true, 0x41)},
  };
  const auto image = BuildEventListImage(lists);
  ASSERT_TRUE(image);
  // The offsets follow from the sizes. Header 16 plus a 6-byte table gives 22. The first block is
  // a 4-byte head plus two 4-byte records, so the next block starts at 34. The empty block is just
  // its head, so the last starts at 38, and its one record ends the image at 46.
  const std::vector<uint8_t> expected = {
      0xAA, 0x55, 0x2E, 0x00, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // magic, 46 bytes, 3 lists
      0x16, 0x00, 0x22, 0x00, 0x26, 0x00,                                // blocks at 22, 34, 38
      0x02, 0x00, 0x00, 0x00, 0xDC, 0x05, 0x8A, 0x04, 0x14, 0x00, 0x0A, 0x04,
      0x00, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81, 0x41};
  EXPECT_EQ(*image, expected);
  const auto back = ParseEventListImage(*image);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, lists);
}

TEST(EventListImage, NoListsAndOversizedImages) {
  const auto empty = BuildEventListImage({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, (std::vector<uint8_t>{0xAA, 0x55, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // 16 + 6 + 4e must stay within 16 bits.
  std::vector<std::vector<EventRecord>> big(1, std::vector<EventRecord>(16377, EventRecord{}));
  EXPECT_TRUE(BuildEventListImage(big));  // 16 + 6 + 65508 = 65530
  // One more record would give 65534, still within 16 bits, so two are pushed to reach 65538.
  big[0].push_back(EventRecord{});
  big[0].push_back(EventRecord{});
  EXPECT_FALSE(BuildEventListImage(big));
}

TEST(EventListImage, ParseRefusesMalformedImages) {
  EXPECT_FALSE(ParseEventListImage(std::vector<uint8_t>{0xAA, 0x55}));
  std::vector<uint8_t> image = {0xAA, 0x55, 0x18, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0x12, 0x00, 0x09, 0x00, 0x00, 0x00, 0, 0};
  EXPECT_FALSE(ParseEventListImage(image));  // nine events claimed in an eight-byte block
  image[0] = 0xAB;
  EXPECT_FALSE(ParseEventListImage(image));
}

}  // namespace
}  // namespace devlink
