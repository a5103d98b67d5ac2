/*
 * Tests hex parsing. ParseHex<T> accepts only a whole text of hex digits, in either case, whose
 * value fits T. HexDigitRun counts the hex digits at the start of a text.
 */
#include "platform/sys/hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

TEST(ParseHex, WholeTextOfDigitsInEitherCaseThatFits) {
  struct Case {
    std::string_view text;
    std::optional<uint16_t> value;
  };
  // Leading zeros do not count against the width: "0000ffff" is 0xFFFF, while "10000" is 65536,
  // one past the uint16_t maximum.
  const Case cases[] = {
      {"0", 0},         {"320f", 0x320F}, {"320F", 0x320F}, {"ffff", 0xFFFF}, {"0000ffff", 0xFFFF},
      {"10000", {}},    // does not fit in 16 bits
      {"", {}},         {"0x10", {}},     {"-1", {}},       {"+1", {}},       {" 1", {}},
      {"1 ", {}},       {"12g", {}},      {"g", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(sys::ParseHex<uint16_t>(c.text), c.value) << c.text;
  EXPECT_EQ(sys::ParseHex<uint8_t>("Ab"), 0xAB);
  EXPECT_EQ(sys::ParseHex<uint8_t>("100"), std::nullopt);
  EXPECT_EQ(sys::ParseHex<uint64_t>("ffffffffffffffff"), UINT64_MAX);
}

TEST(ParseHex, DigitRunStopsAtTheFirstOtherCharacter) {
  // Counts '2', '2', '2' and 'e', then stops at '&'.
  EXPECT_EQ(sys::HexDigitRun("222e&mi_01"), 4u);
  EXPECT_EQ(sys::HexDigitRun("aBc9x"), 4u);
  EXPECT_EQ(sys::HexDigitRun("&col"), 0u);
  EXPECT_EQ(sys::HexDigitRun(""), 0u);
}
