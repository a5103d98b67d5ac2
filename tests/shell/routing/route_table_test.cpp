// The routing table without a window: how names split and match rows, the
// device gates, the number edits' rules and the file dialogs' filters.

#include <gtest/gtest.h>

#include <QString>

#include <climits>

#include "shell/routing/edit_rules.h"
#include "shell/routing/route_dialogs.h"
#include "shell/routing/route_table.h"

namespace {

using namespace shell::routing;

// Empty handlers: lookups are checked by the address of the row they return, so these only give
// rows a function to point at; Other also marks rows that a lookup must not reach.
void Handler(RouteCall&) {}
void Other(RouteCall&) {}

// The prefix keeps its trailing underscore, and a number too large for int reads as INT_MAX. When
// the name is not indexed, the "untouched" and -7 sentinels show that neither output is written.
TEST(RouteNameSplit, OnlyAnUnderscoreFollowedByDigitsAloneMakesAnIndexedName) {
  struct Case {
    const char* name;
    bool indexed;
    const char* prefix;
    int number;
  };
  const Case cases[] = {
      {"DPI_slider_2", true, "DPI_slider_", 2},
      {"vorne_DPI_edit_4", true, "vorne_DPI_edit_", 4},
      {"key_0", true, "key_", 0},
      {"key_170", true, "key_", 170},
      {"key_", false, "", 0},              // no number: fixed names only
      {"key_x", false, "", 0},
      {"key_3a", false, "", 0},            // something after the digits
      {"closebtn", false, "", 0},          // no underscore
      {"key_99999999999", true, "key_", INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString prefix = QStringLiteral("untouched");
    int number = -7;
    EXPECT_EQ(SplitRouteName(QString::fromLatin1(c.name), prefix, number), c.indexed);
    if (c.indexed) {
      EXPECT_EQ(prefix, QString::fromLatin1(c.prefix));
      EXPECT_EQ(number, c.number);
    } else {
      EXPECT_EQ(prefix, "untouched");
      EXPECT_EQ(number, -7);
    }
  }
}

// Exact rows ignore case unless built with ExactCase. Prefix rows need digits after the prefix,
// which is why key_butt_keysave falls past row 2 to row 3. Rows are tried in order, so the last
// row is never reached. Exact matches report index -1; a type that differs matches nothing.
TEST(RouteLookup, RowsMatchByTypeCaseAndPrefixAndTheFirstMatchWins) {
  const std::vector<RouteRow> rows = {
      Exact("click", "device_add_btn", Gate::kAnyDevice, Handler, nullptr),
      ExactCase("click", "profile_fun_spread_btn", Gate::kNone, Handler, nullptr),
      Prefix("click", "key_", Gate::kNone, Handler, nullptr),
      Exact("click", "key_butt_keysave", Gate::kNone, Other, nullptr),
      Prefix("valuechanged", "DPI_slider_", Gate::kMouse, Handler, nullptr),
      Exact("click", "device_add_btn", Gate::kNone, Other, nullptr),  // shadowed by the first row
  };
  struct Case {
    const char* type;
    const char* name;
    int row;  // -1: none
    int index;
  };
  const Case cases[] = {
      {"click", "device_add_btn", 0, -1},
      {"click", "DEVICE_ADD_BTN", 0, -1},            // any case
      {"click", "profile_fun_spread_btn", 1, -1},
      {"click", "Profile_Fun_Spread_Btn", -1, -1},  // this row keeps the case
      {"click", "key_7", 2, 7},
      {"click", "KEY_7", 2, 7},
      {"click", "key_", -1, -1},                     // prefix without a number
      {"click", "key_butt_keysave", 3, -1},
      {"valuechanged", "DPI_slider_3", 4, 3},
      {"valuechanged", "vorne_DPI_slider_3", -1, -1},  // another prefix
      {"movevaluechanged", "DPI_slider_3", -1, -1},    // another type
      {"selectchanged", "device_add_btn", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.name);
    const RouteMatch m = FindRoute(rows, QString::fromLatin1(c.type), QString::fromLatin1(c.name));
    if (c.row < 0) {
      EXPECT_EQ(m.row, nullptr);
      continue;
    }
    EXPECT_EQ(m.row, &rows[c.row]);
    EXPECT_EQ(m.index, c.index);
  }
}

// kNone passes with no device at all; kAnyDevice needs some device; kMouse and kKeyboard need
// exactly that kind, so kOther passes only kNone and kAnyDevice.
TEST(RouteGate, DeviceRowsNeedADeviceAndKindRowsTheirKind) {
  using K = DeviceKind;
  struct Case {
    Gate gate;
    K kind;
    bool passes;
  };
  const Case cases[] = {
      {Gate::kNone, K::kNone, true},        {Gate::kNone, K::kMouse, true},
      {Gate::kAnyDevice, K::kNone, false},  {Gate::kAnyDevice, K::kOther, true},
      {Gate::kAnyDevice, K::kKeyboard, true},
      {Gate::kMouse, K::kNone, false},      {Gate::kMouse, K::kKeyboard, false},
      {Gate::kMouse, K::kOther, false},     {Gate::kMouse, K::kMouse, true},
      {Gate::kKeyboard, K::kNone, false},   {Gate::kKeyboard, K::kMouse, false},
      {Gate::kKeyboard, K::kKeyboard, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GatePasses(c.gate, c.kind), c.passes) << int(c.gate) << " " << int(c.kind);
  }
}

// The listed types map as shown, including 0 and 5, which map to kNone.
TEST(RouteDeviceKind, DeviceTypesMapToTheirFamilies) {
  EXPECT_EQ(KindOfDeviceType(1), DeviceKind::kKeyboard);
  EXPECT_EQ(KindOfDeviceType(9), DeviceKind::kKeyboard);
  EXPECT_EQ(KindOfDeviceType(2), DeviceKind::kMouse);
  EXPECT_EQ(KindOfDeviceType(6), DeviceKind::kMouse);
  EXPECT_EQ(KindOfDeviceType(3), DeviceKind::kOther);
  EXPECT_EQ(KindOfDeviceType(7), DeviceKind::kOther);
  EXPECT_EQ(KindOfDeviceType(0), DeviceKind::kNone);
  EXPECT_EQ(KindOfDeviceType(5), DeviceKind::kNone);
}

// Leading spaces and one sign are accepted, and reading stops at the first non-digit, so "3000abc"
// gives 3000 and "1e5" gives 1. Text with no leading digit gives 0, and out-of-range values
// saturate at INT_MAX or INT_MIN instead of wrapping.
TEST(EditRules, NumbersAreReadLikeTheRunTimeConversionAndNeverOverflow) {
  struct Case {
    const char16_t* text;
    int number;
  };
  const Case cases[] = {
      {u"50", 50},
      {u"  4000 ", 4000},
      {u"+700", 700},
      {u"-300", -300},
      {u"3000abc", 3000},
      {u"1e5", 1},
      {u"", 0},
      {u"   ", 0},
      {u"abc", 0},
      {u"-", 0},
      {u"\uFF15\uFF10\uFF10\uFF10", 0},  // full-width digits are not decimal digits here
      {u"2147483647", INT_MAX},
      {u"2147483648", INT_MAX},
      {u"99999999999999999999999999", INT_MAX},
      {u"-2147483648", INT_MIN},
      {u"-99999999999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(ParseEditNumber(text), c.number) << text.toStdString();
  }
}

// ParseEditNumber's result is clamped to 200..6500, so text that does not parse reads 0 and
// becomes 200, while " 800dpi" reads 800. ClampEditNumber applies the same reading to any bounds.
TEST(EditRules, TheSliderPairedDpiEditHoldsTwoHundredToSixtyFiveHundred) {
  struct Case {
    const char* text;
    int dpi;
  };
  const Case cases[] = {
      {"50", 200},      {"99999", 6500},  {"200", 200},   {"199", 200},       {"6500", 6500},
      {"6501", 6500},   {"1600", 1600},   {"", 200},      {"dpi", 200},       {"-5000", 200},
      {"99999999999999999999", 6500},     {" 800dpi", 800},
  };
  for (const Case& c : cases) EXPECT_EQ(ClampVorneDpi(QString::fromLatin1(c.text)), c.dpi) << c.text;
  EXPECT_EQ(ClampEditNumber(u"12000", 0, 10000), 10000);
  EXPECT_EQ(ClampEditNumber(u"-1", 0, 10000), 0);
}

// patterns ends with a semicolon; DialogFilter combines the description with the pattern in
// parentheses, without the semicolon.
TEST(FileDialogs, EachKindHasItsFilter) {
  EXPECT_STREQ(FilterOf(FileKind::kProfile).description, "Profile Files(*.json)");
  EXPECT_STREQ(FilterOf(FileKind::kProfile).patterns, "*.json;");
  EXPECT_STREQ(FilterOf(FileKind::kMacro).description, "Macro Files(*.mac)");
  EXPECT_STREQ(FilterOf(FileKind::kMacro).patterns, "*.mac;");
  EXPECT_STREQ(FilterOf(FileKind::kShoot).description, "Shoot Files(*.shoot)");
  EXPECT_STREQ(FilterOf(FileKind::kShoot).patterns, "*.shoot;");
  EXPECT_EQ(DialogFilter(FileKind::kProfile), "Profile Files(*.json) (*.json)");
  EXPECT_EQ(DialogFilter(FileKind::kShoot), "Shoot Files(*.shoot) (*.shoot)");
}

}  // namespace
