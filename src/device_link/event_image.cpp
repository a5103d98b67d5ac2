/*
 * Packs 4-byte event records into the 16-bit little-endian list image and reads such an image
 * back. BuildEventListImage writes the header, the offset array and the blocks in list order.
 * ParseEventListImage checks each length and offset against the image before copying any record
 * out, so a built image parses back to the same lists.
 */
#include "device_link/event_image.h"

namespace devlink {
namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

uint16_t Get16(std::span<const uint8_t> in, size_t at) {
  return static_cast<uint16_t>(in[at] | in[at + 1] << 8);
}

}  // namespace

// Example: delay 300 (0x012C), type 2, down, button 1 gives {0x2C, 0x01, 0x82, 0x01}.
EventRecord MakeEventRecord(uint16_t delayMs, uint8_t type, bool down, uint8_t button) {
  return {static_cast<uint8_t>(delayMs & 0xFF), static_cast<uint8_t>(delayMs >> 8),
          static_cast<uint8_t>(down ? (type | 0x80) : type), button};
}

EventRecord MakeEventRecord(std::string_view delayText, uint8_t type, bool down, uint8_t button) {
  // Leading blanks and a sign are accepted as a C conversion would; digits stop at the first other character.
  size_t i = 0;
  while (i < delayText.size() && (delayText[i] == ' ' || delayText[i] == '\t')) ++i;
  bool negative = false;
  if (i < delayText.size() && (delayText[i] == '-' || delayText[i] == '+')) negative = delayText[i++] == '-';
  // Clamping after every digit keeps the uint32 from overflowing on long digit strings: "70000"
  // ends at 65535, "250ms" reads 250, "abc" reads 0.
  uint32_t value = 0;
  for (; i < delayText.size() && delayText[i] >= '0' && delayText[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint32_t>(delayText[i] - '0');
    if (value > 0xFFFF) value = 0xFFFF;  // a longer delay than the field holds waits as long as it can
  }
  // A minus sign yields 0 whatever the digits, so " -12" means no delay.
  if (negative) value = 0;
  return MakeEventRecord(static_cast<uint16_t>(value), type, down, button);
}

std::optional<std::vector<uint8_t>> BuildEventListImage(std::span<const std::vector<EventRecord>> lists) {
  // Header plus one 2-byte offset per list, then per list 4 bytes of count and padding and 4 per
  // record: lists of 3 and 1 events give 16 + 4 + 16 + 8 = 44 bytes.
  size_t total = kEventListHeaderSize + 2 * lists.size();
  for (const auto& list : lists) {
    total += 4 + 4 * list.size();
    if (total > kEventListMaxSize || list.size() > 0xFFFF) return std::nullopt;
  }
  if (total > kEventListMaxSize) return std::nullopt;
  std::vector<uint8_t> image(total, 0);
  Put16(image, 0, kEventListMagic);
  Put16(image, 2, static_cast<uint32_t>(total));
  Put16(image, 4, static_cast<uint32_t>(lists.size()));
  // Blocks follow the offset array back to back, at 20 and 36 in the example above; the two bytes
  // after each count stay zero from the initial fill.
  size_t block = kEventListHeaderSize + 2 * lists.size();
  for (size_t i = 0; i < lists.size(); ++i) {
    Put16(image, kEventListHeaderSize + 2 * i, static_cast<uint32_t>(block));
    Put16(image, block, static_cast<uint32_t>(lists[i].size()));
    size_t at = block + 4;
    for (const EventRecord& r : lists[i]) {
      for (uint8_t b : r) image[at++] = b;
    }
    block = at;
  }
  return image;
}

std::optional<std::vector<std::vector<EventRecord>>> ParseEventListImage(std::span<const uint8_t> image) {
  if (image.size() < kEventListHeaderSize || Get16(image, 0) != kEventListMagic) return std::nullopt;
  const size_t total = Get16(image, 2);
  const size_t n = Get16(image, 4);
  // Bytes past the stated total are ignored, and an n of zero returns an empty list of lists.
  if (total > image.size() || kEventListHeaderSize + 2 * n > total) return std::nullopt;
  std::vector<std::vector<EventRecord>> lists(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t block = Get16(image, kEventListHeaderSize + 2 * i);
    // Each block is read at its own offset, so the order of blocks in the image does not matter,
    // and each count is checked against total before any record is copied.
    if (block + 4 > total) return std::nullopt;
    const size_t count = Get16(image, block);
    if (block + 4 + 4 * count > total) return std::nullopt;
    for (size_t k = 0; k < count; ++k) {
      const size_t at = block + 4 + 4 * k;
      lists[i].push_back({image[at], image[at + 1], image[at + 2], image[at + 3]});
    }
  }
  return lists;
}

}  // namespace devlink
