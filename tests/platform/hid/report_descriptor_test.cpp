// The parser on descriptors nobody here wrote (HID specification examples and
// real devices' descriptors from public documentation), and on broken ones.

#include "platform/hid/report_descriptor.h"

#include <gtest/gtest.h>

#include <vector>

#include "hid_test_util.h"

namespace hid {
namespace {

using talvo::test::LoadDescriptorFixture;

// Parses the bytes and, on failure, records a test failure carrying the parser's error text, but
// still returns an empty descriptor so the calling test goes on and fails on its own checks
// instead of dereferencing an empty optional.
ReportDescriptor MustParse(const std::vector<uint8_t>& bytes) {
  ParseResult r = ParseReportDescriptor(bytes);
  EXPECT_TRUE(r.descriptor.has_value()) << r.error;
  return r.descriptor ? *r.descriptor : ReportDescriptor{};
}

// Returns the set button usages on one page of an input report. The buffer is sized by
// MaxUsageListLength, n goes in as that capacity and comes back as the count found, and the list
// is cut to that count so empty array slots leave no trailing zeros.
std::vector<uint16_t> Usages(const ReportDescriptor& d, int col, uint16_t page, const std::vector<uint8_t>& report) {
  std::vector<uint16_t> list(MaxUsageListLength(d, col, ReportType::Input, page));
  uint32_t n = static_cast<uint32_t>(list.size());
  EXPECT_EQ(GetUsages(d, col, ReportType::Input, page, list.data(), &n, report), HidStatus::Success);
  list.resize(n);
  return list;
}

// Reads one scaled value and expects Success; v starts at 0 so a failing call still returns a
// defined number.
int32_t Scaled(const ReportDescriptor& d, int col, ReportType type, uint16_t page, uint16_t usage,
               const std::vector<uint8_t>& report) {
  int32_t v = 0;
  EXPECT_EQ(GetScaledUsageValue(d, col, type, page, usage, &v, report), HidStatus::Success);
  return v;
}

TEST(ReportDescriptor, HidSpecKeyboard) {
  const auto bytes = LoadDescriptorFixture("hid-spec-e6-keyboard.rdesc.txt");
  ASSERT_EQ(bytes.size(), 63u);
  const ReportDescriptor d = MustParse(bytes);
  ASSERT_EQ(d.collections.size(), 1u);
  const HidCaps& c = d.collections[0].caps;
  EXPECT_EQ(c.usagePage, 0x01);
  EXPECT_EQ(c.usage, 0x06);
  EXPECT_EQ(c.inputReportByteLength, 9);   // modifiers, reserved, six key codes, ID byte
  EXPECT_EQ(c.outputReportByteLength, 2);  // five LEDs and padding, ID byte
  EXPECT_EQ(c.featureReportByteLength, 0);
  EXPECT_EQ(c.numberInputButtonCaps, 2);
  EXPECT_EQ(c.numberInputValueCaps, 0);
  EXPECT_EQ(c.numberOutputButtonCaps, 1);
  EXPECT_FALSE(d.usesReportIds);

  // buttonCaps and valueCaps are indexed first by report type (0 input, 1 output, 2 feature) and
  // then by cap, in descriptor order.
  const auto& in = d.collections[0].buttonCaps[0];
  EXPECT_EQ(in[0].usagePage, 0x07);
  EXPECT_EQ(in[0].usageMin, 0xE0);
  EXPECT_EQ(in[0].usageMax, 0xE7);
  EXPECT_FALSE(in[0].isArray);
  EXPECT_EQ(in[1].usageMin, 0x00);
  EXPECT_EQ(in[1].usageMax, 0x65);
  EXPECT_TRUE(in[1].isArray);
  const auto& leds = d.collections[0].buttonCaps[1][0];
  EXPECT_EQ(leds.usagePage, 0x08);
  EXPECT_EQ(leds.usageMin, 1);
  EXPECT_EQ(leds.usageMax, 5);

  // 14 is the eight modifier usages 0xE0..0xE7 plus the six array slots, the most usages one input
  // report can carry.
  EXPECT_EQ(MaxUsageListLength(d, 0, ReportType::Input, 0x07), 14u);
  // Left Shift held, 'a' and 'b' down; empty array slots are not usages.
  const std::vector<uint8_t> report = {0x00, 0x02, 0x00, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00};
  // Byte 0 is the zero ID byte; byte 1 is 0x02, the second modifier bit, so 0xE0 + 1 = 0xE1; the
  // key slots 0x04 and 0x05 are usages as they stand.
  EXPECT_EQ(Usages(d, 0, 0x07, report), (std::vector<uint16_t>{0xE1, 0x04, 0x05}));
}

TEST(ReportDescriptor, HidSpecBootMouse) {
  const ReportDescriptor d = MustParse(LoadDescriptorFixture("hid-spec-b2-boot-mouse.rdesc.txt"));
  ASSERT_EQ(d.collections.size(), 1u);
  const auto& col = d.collections[0];
  EXPECT_EQ(col.caps.usagePage, 0x01);
  EXPECT_EQ(col.caps.usage, 0x02);
  EXPECT_EQ(col.caps.inputReportByteLength, 4);
  // The application collection and the Pointer collection inside it make two link nodes.
  EXPECT_EQ(col.caps.numberLinkCollectionNodes, 2);
  ASSERT_EQ(col.buttonCaps[0].size(), 1u);
  EXPECT_EQ(col.buttonCaps[0][0].usagePage, 0x09);
  EXPECT_EQ(col.buttonCaps[0][0].linkUsage, 0x01);  // inside the Pointer collection
  ASSERT_EQ(col.valueCaps[0].size(), 2u);
  EXPECT_EQ(col.valueCaps[0][0].usageMin, 0x30);  // X
  EXPECT_EQ(col.valueCaps[0][0].reportCount, 1);
  EXPECT_EQ(col.valueCaps[0][1].usageMin, 0x31);  // Y
  EXPECT_EQ(col.valueCaps[0][1].logicalMin, -127);
  EXPECT_EQ(col.valueCaps[0][1].logicalMax, 127);
  EXPECT_FALSE(col.valueCaps[0][1].isAbsolute);

  // Buttons 1 and 3, X +16, Y -16.
  const std::vector<uint8_t> report = {0x00, 0x05, 0x10, 0xF0};
  // Byte 1 is 0x05, bits 0 and 2, so buttons 1 and 3; byte 2 is 0x10, that is 16, and byte 3 is
  // 0xF0, which as a signed 8-bit field is -16.
  EXPECT_EQ(Usages(d, 0, 0x09, report), (std::vector<uint16_t>{1, 3}));
  uint32_t raw = 0;
  EXPECT_EQ(GetUsageValue(d, 0, ReportType::Input, 0x01, 0x31, &raw, report), HidStatus::Success);
  // GetUsageValue returns the field's bits unsigned, 0xF0, while the scaled read below treats them
  // as signed against the logical range, giving -16.
  EXPECT_EQ(raw, 0xF0u);
  EXPECT_EQ(Scaled(d, 0, ReportType::Input, 0x01, 0x30, report), 16);
  EXPECT_EQ(Scaled(d, 0, ReportType::Input, 0x01, 0x31, report), -16);
}

TEST(ReportDescriptor, RealMousePixart) {
  const ReportDescriptor d = MustParse(LoadDescriptorFixture("pixart-093a-2510-mouse.rdesc.txt"));
  ASSERT_EQ(d.collections.size(), 1u);
  const auto& col = d.collections[0];
  EXPECT_EQ(col.caps.inputReportByteLength, 5);  // buttons+padding, X, Y, wheel, ID byte
  EXPECT_EQ(col.caps.outputReportByteLength, 0);
  EXPECT_EQ(col.caps.numberInputButtonCaps, 1);
  EXPECT_EQ(col.caps.numberInputValueCaps, 3);
  EXPECT_EQ(col.valueCaps[0][2].usageMin, 0x38);  // wheel
  // Zero ID byte, then 0x02 for button 2, X 0xFF = -1, Y 0x01 = 1 and wheel 0x81 = -127.
  const std::vector<uint8_t> report = {0x00, 0x02, 0xFF, 0x01, 0x81};
  EXPECT_EQ(Usages(d, 0, 0x09, report), (std::vector<uint16_t>{2}));
  EXPECT_EQ(Scaled(d, 0, ReportType::Input, 0x01, 0x30, report), -1);
  EXPECT_EQ(Scaled(d, 0, ReportType::Input, 0x01, 0x31, report), 1);
  EXPECT_EQ(Scaled(d, 0, ReportType::Input, 0x01, 0x38, report), -127);
  // A report one byte short is refused, not read past.
  const std::vector<uint8_t> shortReport = {0x00, 0x02, 0xFF, 0x01};
  int32_t v = 0;
  // The wheel sits in the fifth byte, so a four-byte report is refused with InvalidReportLength.
  EXPECT_EQ(GetScaledUsageValue(d, 0, ReportType::Input, 0x01, 0x38, &v, shortReport),
            HidStatus::InvalidReportLength);
}

TEST(ReportDescriptor, RealMicrosoftTransceiverTwoCollections) {
  const auto bytes = LoadDescriptorFixture("microsoft-045e-07a5-if1.rdesc.txt");
  // 223 bytes confirms the loader read the whole fixture and left out its comment lines.
  ASSERT_EQ(bytes.size(), 223u);
  const ReportDescriptor d = MustParse(bytes);
  ASSERT_EQ(d.collections.size(), 2u);
  EXPECT_TRUE(d.usesReportIds);

  const auto& mouse = d.collections[0];
  EXPECT_EQ(mouse.caps.usagePage, 0x01);
  EXPECT_EQ(mouse.caps.usage, 0x02);
  EXPECT_EQ(mouse.caps.inputReportByteLength, 10);  // report 0x1A: buttons, X, Y, wheel, AC pan
  EXPECT_EQ(mouse.caps.outputReportByteLength, 0);
  EXPECT_EQ(mouse.caps.featureReportByteLength, 2);  // report 0x12: two resolution multipliers
  EXPECT_EQ(mouse.caps.numberLinkCollectionNodes, 5);
  EXPECT_EQ(mouse.caps.numberInputButtonCaps, 1);
  EXPECT_EQ(mouse.caps.numberInputValueCaps, 4);
  EXPECT_EQ(mouse.caps.numberFeatureValueCaps, 2);
  // reportIds uses the same report-type index as the caps arrays: 0 for input, 2 for feature.
  EXPECT_EQ(mouse.reportIds[0], (std::vector<uint8_t>{0x1A}));
  EXPECT_EQ(mouse.reportIds[2], (std::vector<uint8_t>{0x12}));

  const auto& consumer = d.collections[1];
  EXPECT_EQ(consumer.caps.usagePage, 0x0C);
  EXPECT_EQ(consumer.caps.usage, 0x01);
  EXPECT_EQ(consumer.caps.inputReportByteLength, 3);
  EXPECT_EQ(consumer.caps.featureReportByteLength, 2);
  EXPECT_EQ(consumer.caps.numberFeatureValueCaps, 2);   // two 2-bit vendor controls
  EXPECT_EQ(consumer.caps.numberFeatureButtonCaps, 1);  // one 1-bit vendor control
  EXPECT_EQ(consumer.valueCaps[2][1].usagePage, 0xFF00);
  EXPECT_EQ(consumer.valueCaps[2][1].usageMin, 0xFF0F);

  // Button 1, X +10, Y -10, wheel +1, AC pan -1.
  const std::vector<uint8_t> report = {0x1A, 0x01, 0x0A, 0x00, 0xF6, 0xFF, 0x01, 0x00, 0xFF, 0xFF};
  // After ID 0x1A, byte 1 0x01 holds button 1 and the following little-endian pairs give 0x000A =
  // 10, 0xFFF6 = -10, 0x0001 = 1 and 0xFFFF = -1.
  EXPECT_EQ(Usages(d, 0, 0x09, report), (std::vector<uint16_t>{1}));
  EXPECT_EQ(Scaled(d, 0, ReportType::Input, 0x01, 0x30, report), 10);
  EXPECT_EQ(Scaled(d, 0, ReportType::Input, 0x01, 0x31, report), -10);
  EXPECT_EQ(Scaled(d, 0, ReportType::Input, 0x01, 0x38, report), 1);
  EXPECT_EQ(Scaled(d, 0, ReportType::Input, 0x0C, 0x238, report), -1);
  // The resolution multiplier scales 0..1 to 1..12.
  EXPECT_EQ(Scaled(d, 0, ReportType::Feature, 0x01, 0x48, {0x12, 0x01}), 12);
  EXPECT_EQ(Scaled(d, 0, ReportType::Feature, 0x01, 0x48, {0x12, 0x00}), 1);
  // The consumer collection's own report.
  EXPECT_EQ(Scaled(d, 1, ReportType::Input, 0x0C, 0x238, {0x1F, 0x05, 0x00}), 5);
  // A report ID of the other collection does not carry this usage.
  uint32_t raw = 0;
  // Report 0x1A belongs only to collection 0, so collection 1 refuses it before reading any bits.
  EXPECT_EQ(GetUsageValue(d, 1, ReportType::Input, 0x0C, 0x238, &raw, report), HidStatus::IncompatibleReportId);
}

TEST(ReportDescriptor, ArrayValuesOutsideLogicalRangeAndSmallLists) {
  // Consumer array 1..0x11FF like our event collection, two slots.
  const std::vector<uint8_t> bytes = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x19, 0x01, 0x2A, 0xFF,
                                      0x11, 0x15, 0x01, 0x26, 0xFF, 0x11, 0x75, 0x10, 0x95, 0x02, 0x81, 0x00, 0xC0};
  const ReportDescriptor d = MustParse(bytes);
  // After ID 3 the two 16-bit little-endian slots are 0x0401 and 0, and 0 lies outside the logical
  // range 1..0x11FF, so only 0x401 is a usage.
  EXPECT_EQ(Usages(d, 0, 0x0C, {0x03, 0x01, 0x04, 0x00, 0x00}), (std::vector<uint16_t>{0x401}));
  // 0x1005 is inside the range; 0x1200 is above 0x11FF and is dropped rather than reported.
  EXPECT_EQ(Usages(d, 0, 0x0C, {0x03, 0x05, 0x10, 0x00, 0x12}), (std::vector<uint16_t>{0x1005}));  // 0x1200 is out of range
  uint16_t one[1];
  uint32_t n = 1;
  // Both slots 0x0401 and 0x0402 are valid but the buffer has room for one: the first is still
  // written, n stays 1, and BufferTooSmall reports the rest.
  EXPECT_EQ(GetUsages(d, 0, ReportType::Input, 0x0C, one, &n, std::vector<uint8_t>{0x03, 0x01, 0x04, 0x02, 0x04}),
            HidStatus::BufferTooSmall);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(one[0], 0x401);
  n = 2;
  uint16_t two[2];
  // No report ID 7 is declared, so the call fails without reading any slot.
  EXPECT_EQ(GetUsages(d, 0, ReportType::Input, 0x0C, two, &n, std::vector<uint8_t>{0x07, 0, 0, 0, 0}), HidStatus::IncompatibleReportId);
}

TEST(ReportDescriptor, ReportsWhoseBitsDoNotFillWholeBytesAreRoundedUp) {
  // A vendor collection with one input and one output field of n one-bit
  // elements, no padding, no report IDs: the length is the ID byte plus the
  // bits rounded up to whole bytes.
  struct Case {
    uint8_t bits;
    uint16_t length;
  };
  // The ID byte counts even without report IDs: 9 bits round up to 2 bytes, plus 1, giving 3; 17
  // bits give 3 bytes plus 1, giving 4.
  for (const Case& c : {Case{1, 2}, Case{3, 2}, Case{8, 2}, Case{9, 3}, Case{12, 3}, Case{17, 4}}) {
    const std::vector<uint8_t> bytes = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,           // vendor page, application
                                        0x09, 0x01, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01,     // 0..1, one bit each
                                        0x95, c.bits, 0x81, 0x02,                           // n elements, input
                                        0x09, 0x02, 0x95, c.bits, 0x91, 0x02, 0xC0};        // the same as output
    const ReportDescriptor d = MustParse(bytes);
    ASSERT_EQ(d.collections.size(), 1u);
    EXPECT_EQ(d.collections[0].caps.inputReportByteLength, c.length) << int(c.bits);
    EXPECT_EQ(d.collections[0].caps.outputReportByteLength, c.length) << int(c.bits);
  }
}

TEST(ReportDescriptor, TheNullStateFlagTurnsAValueOutsideItsRangeIntoNull) {
  // A hat switch: 4 bits, logical 0..7, physical 0..315 degrees, then 4 bits
  // of padding. Main item flags 0x42 (Data, Variable, Null State) or 0x02.
  for (const uint8_t flags : {uint8_t{0x42}, uint8_t{0x02}}) {
    const std::vector<uint8_t> bytes = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01,               // game pad
                                        0x09, 0x39, 0x15, 0x00, 0x25, 0x07,               // hat, 0..7
                                        0x35, 0x00, 0x46, 0x3B, 0x01,                     // physical 0..315
                                        0x75, 0x04, 0x95, 0x01, 0x81, flags,              // 4 bits
                                        0x75, 0x04, 0x95, 0x01, 0x81, 0x03, 0xC0};        // padding
    const ReportDescriptor d = MustParse(bytes);
    const bool hasNull = flags & 0x40;
    ASSERT_EQ(d.collections[0].valueCaps[0].size(), 1u);
    EXPECT_EQ(d.collections[0].valueCaps[0][0].hasNull, hasNull);
    // The value 2 of the logical 0..7 scales onto physical 0..315 as 2 * 315 / 7 = 90.
    EXPECT_EQ(Scaled(d, 0, ReportType::Input, 0x01, 0x39, {0x00, 0x02}), 90);  // 2 of 7 steps of 315
    int32_t v = -1;
    // 8 lies above the logical maximum 7: with the Null State flag set it is reported as Null,
    // without it as out of range.
    EXPECT_EQ(GetScaledUsageValue(d, 0, ReportType::Input, 0x01, 0x39, &v, std::vector<uint8_t>{0x00, 0x08}),
              hasNull ? HidStatus::Null : HidStatus::ValueOutOfRange);
  }
}

TEST(ReportDescriptor, ArrayItemsWithANegativeLogicalMinimum) {
  // Buttons 1..4 as an array of two 8-bit slots, logical -2..1: -2 selects
  // button 1, -1 button 2, 0 button 3, 1 button 4; other values nothing.
  const std::vector<uint8_t> bytes = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,              // keyboard
                                      0x05, 0x09, 0x19, 0x01, 0x29, 0x04,              // buttons 1..4
                                      0x15, 0xFE, 0x25, 0x01, 0x75, 0x08, 0x95, 0x02,  // -2..1, 2 x 8 bits
                                      0x81, 0x00, 0xC0};                               // input, array
  // A slot is read as signed because the logical minimum is negative, and a value v selects button
  // 1 + (v + 2): 0xFE is -2 and selects button 1, 0x01 selects button 4.
  const ReportDescriptor d = MustParse(bytes);
  struct Case {
    std::vector<uint8_t> report;
    std::vector<uint16_t> buttons;
  };
  const Case cases[] = {
      {{0x00, 0xFE, 0x01}, {1, 4}},
      {{0x00, 0xFF, 0x05}, {2}},     // 5 lies above the range
      {{0x00, 0x00, 0x80}, {3}},     // -128 below it
      {{0x00, 0x7F, 0xFD}, {}},      // 127 and -3: nothing
  };
  for (const Case& c : cases) EXPECT_EQ(Usages(d, 0, 0x09, c.report), c.buttons) << int(c.report[1]);
}

TEST(ReportDescriptor, PushPopAndExtendedUsages) {
  const std::vector<uint8_t> bytes = {
      0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,  // Generic Desktop / Mouse
      0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x02,
      0xA4,                                // Push
      0x05, 0x09, 0x19, 0x01, 0x29, 0x02,  // buttons 1-2
      0x81, 0x02,
      0xB4,                                // Pop: usage page back to Generic Desktop
      0x75, 0x06, 0x95, 0x01, 0x81, 0x03,  // padding
      0x0B, 0x38, 0x02, 0x0C, 0x00,        // Usage (Consumer AC Pan), written with its page
      0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x81, 0x06,
      0x09, 0x38,                          // Usage (Wheel): the page after the pop
      0x81, 0x06,
      0xC0};
  // The Push saves the Generic Desktop page, the buttons switch it to 0x09 and the Pop restores
  // it, so the plain 0x38 is read on page 0x01, while the four-byte Usage brings its own page 0x0C
  // in its high half. The input length is 2 button bits plus 6 padding bits, two 8-bit values and
  // the ID byte: 4.
  const ReportDescriptor d = MustParse(bytes);
  const auto& vc = d.collections[0].valueCaps[0];
  ASSERT_EQ(vc.size(), 2u);
  EXPECT_EQ(vc[0].usagePage, 0x0C);
  EXPECT_EQ(vc[0].usageMin, 0x238);
  EXPECT_EQ(vc[1].usagePage, 0x01);
  EXPECT_EQ(vc[1].usageMin, 0x38);
  EXPECT_EQ(d.collections[0].caps.inputReportByteLength, 4);
}

struct BrokenCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

class BrokenDescriptor : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDescriptor, IsRefusedWithAReason) {
  // Each broken case must give no descriptor and a non-empty reason.
  const ParseResult r = ParseReportDescriptor(GetParam().bytes);
  EXPECT_FALSE(r.descriptor.has_value());
  EXPECT_FALSE(r.error.empty());
}

// Builds depth nested collections followed by as many End Collection items; 33 must be refused,
// while 32 parses below.
std::vector<uint8_t> Nested(int depth) {
  std::vector<uint8_t> b;
  for (int i = 0; i < depth; ++i) b.insert(b.end(), {0xA1, 0x00});
  for (int i = 0; i < depth; ++i) b.push_back(0xC0);
  return b;
}

// n Push items and nothing else; 17 of them must overflow the push stack.
std::vector<uint8_t> Pushes(int n) { return std::vector<uint8_t>(n, 0xA4); }

// The lambda names each instantiated test after its case, so a failure shows which descriptor it
// was.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDescriptor,
    ::testing::Values(
        BrokenCase{"empty", {}},
        BrokenCase{"truncated_item", {0x05}},
        BrokenCase{"truncated_four_byte_item", {0x27, 0xFF, 0xFF}},
        BrokenCase{"truncated_long_item", {0xFE, 0x05, 0x00, 0x01}},
        BrokenCase{"end_without_collection", {0xC0}},
        BrokenCase{"collection_not_closed", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}},
        BrokenCase{"pop_without_push", {0xB4}},
        BrokenCase{"report_id_zero", {0x85, 0x00}},
        BrokenCase{"reserved_item_type", {0x0C}},
        BrokenCase{"data_field_wider_than_32_bits", {0xA1, 0x01, 0x75, 0x40, 0x95, 0x01, 0x81, 0x02, 0xC0}},
        BrokenCase{"report_count_too_large", {0xA1, 0x01, 0x75, 0x01, 0x96, 0x01, 0x10, 0x81, 0x02, 0xC0}},
        BrokenCase{"report_too_long", {0xA1, 0x01, 0x75, 0x20, 0x96, 0x00, 0x10, 0x81, 0x03, 0xC0}},
        BrokenCase{"usage_range_reversed", {0xA1, 0x01, 0x19, 0x05, 0x29, 0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02, 0xC0}},
        BrokenCase{"data_before_first_report_id",
                   {0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x85, 0x01, 0x81, 0x02, 0xC0}},
        BrokenCase{"nested_too_deep", Nested(33)},
        BrokenCase{"push_stack_too_deep", Pushes(17)},
        BrokenCase{"oversized", std::vector<uint8_t>(4097, 0x00)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportDescriptor, LongItemsAreSkippedAndLimitsAreInclusive) {
  // 0xFE opens a long item whose size byte 0x02 says two data bytes follow the tag 0x10, so the
  // item is five bytes long and is skipped without effect on the collections.
  std::vector<uint8_t> bytes = {0xFE, 0x02, 0x10, 0xAA, 0xBB};  // a complete long item
  const auto nested = Nested(32);
  bytes.insert(bytes.end(), nested.begin(), nested.end());
  const ReportDescriptor d = MustParse(bytes);
  ASSERT_EQ(d.collections.size(), 1u);
  // 32 nested collections give one top-level collection with 32 link nodes.
  EXPECT_EQ(d.collections[0].caps.numberLinkCollectionNodes, 32);
}

TEST(ReportDescriptor, HexTextRoundTripAndRejects) {
  const std::vector<uint8_t> bytes = {0x05, 0x01, 0xFF, 0x00};
  // Output is lower case with one space between bytes.
  EXPECT_EQ(FormatHexBytes(bytes), "05 01 ff 00");
  EXPECT_EQ(ParseHexBytes("05 01 FF 00"), bytes);
  // Commas and newlines are accepted as separators, just as spaces are.
  EXPECT_EQ(ParseHexBytes("05,01\nff 00"), bytes);
  // A 0x prefix, an odd number of digits, a non-hex character and a lone digit each make the whole
  // parse fail rather than being skipped.
  EXPECT_FALSE(ParseHexBytes("05 0x01").has_value());
  EXPECT_FALSE(ParseHexBytes("050").has_value());
  EXPECT_FALSE(ParseHexBytes("0g").has_value());
  EXPECT_FALSE(ParseHexBytes("5").has_value());
}

}  // namespace
}  // namespace hid
