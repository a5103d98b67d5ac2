// The lighting panel's layout rules for every layout kind and mode, written
// out by hand: which groups each (kind, mode) enables, shows or switches,
// which direction texts it sets, and where "deng_same_mode" may appear.

#include "panels/light/light_layout_table.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using panels::LightGroup;
using panels::LightLayoutState;
using panels::ResolveLightLayout;

namespace {

// Checks ResolveLightLayout against a hand-written table of expected states, one Row per layout
// kind and mode. Each row's tokens go through Parse into a LightLayoutState, and the row's
// same-mode allowance and direction texts are added to it. Both expected and actual are then
// turned into text by Describe, so a mismatch prints every touched group. kGroups is the shared
// vocabulary: Parse looks token names up in it and Describe walks it in key order, so a group
// missing from it can be neither expected nor reported.
const std::map<std::string, LightGroup> kGroups = {
    {"E", LightGroup::kEffect},     {"M", LightGroup::kMultiColour}, {"C", LightGroup::kColour},
    {"P", LightGroup::kPalette},    {"B", LightGroup::kBrightness},  {"S", LightGroup::kSpeed},
    {"D", LightGroup::kDirection},  {"L", LightGroup::kColourArea},  {"CU", LightGroup::kCustom},
    {"Z", LightGroup::kZzcc},       {"A", LightGroup::kAudioMode},   {"T", LightGroup::kColourPages},
    {"SM", LightGroup::kSameMode},
};

// Tokens, later ones winning: "X+" enabled, "X-" disabled, "X^" shown,
// "X_" hidden, "T0"/"T1" page of the colour tab. What no token names must
// be left alone.
LightLayoutState Parse(const std::string& tokens) {
  // Starts from a default state, so a group no token names stays unset rather than false. Later
  // tokens overwrite earlier ones, which lets a mode's row undo the kind's common part, as "D+ ...
  // D-" does for keyboard mode 4.
  LightLayoutState s;
  std::istringstream in(tokens);
  std::string t;
  while (in >> t) {
    // The page tokens are caught before the operator split, since "T1" would otherwise be read as
    // group "T" with operator '1'.
    if (t == "T0" || t == "T1") {
      s.colourPage = t == "T1" ? 1 : 0;
      continue;
    }
    const char op = t.back();
    // The last character is the operator and the rest is the group name, so "CU_" gives group
    // "CU", hidden. map::at throws std::out_of_range for a name missing from kGroups, which fails
    // the test.
    const auto g = static_cast<size_t>(kGroups.at(t.substr(0, t.size() - 1)));
    if (op == '+' || op == '-') s.enabled[g] = op == '+';
    else if (op == '^' || op == '_') s.visible[g] = op == '^';
    else ADD_FAILURE() << "bad token " << t;
  }
  return s;
}

// Walks kGroups in sorted key order, so equal states always give equal text, and comparing the
// strings compares every group's enabled and visible flags, the page and both texts. Unset flags
// print nothing and a null text prints "-".
std::string Describe(const LightLayoutState& s) {
  std::string out;
  for (const auto& [name, g] : kGroups) {
    const auto i = static_cast<size_t>(g);
    if (s.enabled[i]) out += name + (*s.enabled[i] ? "+ " : "- ");
    if (s.visible[i]) out += name + (*s.visible[i] ? "^ " : "_ ");
  }
  if (s.colourPage) out += "T" + std::to_string(*s.colourPage) + " ";
  // Texts are printed by content, so expected and actual need not be the same pointer.
  out += std::string("[") + (s.leftText ? s.leftText : "-") + " | " + (s.rightText ? s.rightText : "-") + "]";
  return out;
}

// One expected layout: the (kind, mode) pair passed to ResolveLightLayout, the tokens for Parse,
// whether the same-mode group may show, and the left and right direction text ids, which are null
// where the kind sets none.
struct Row {
  int kind;
  int mode;
  std::string tokens;  // common part of the kind, then the mode's row
  bool sameModeAllowed;
  const char* left;
  const char* right;
};

constexpr const char* kRtl = "light_set_right_to_left_text";
constexpr const char* kLtr = "light_set_left_to_right_text";
constexpr const char* kCw = "light_set_clockwise_text";
constexpr const char* kAcw = "light_set_anticlockwise_text";
constexpr const char* kDtu = "light_set_down_to_up_text";
constexpr const char* kUtd = "light_set_up_to_down_text";
constexpr const char* kOti = "light_set_outside_to_inside_text";
constexpr const char* kIto = "light_set_inside_to_outside_text";

// Common parts per kind, placed before each mode's row. The keyboard's part shows speed (S^) and
// enables direction (D+), and many keyboard rows turn direction off again.
const std::string kKbCommon = "E+ CU_ SM_ D+ S^ Z_ L+ A_ T0 ";
const std::string kMsCommon = "E+ A_ T0 S^ SM_ D+ ";
const std::string kPadCommon = "E+ SM_ D+ ";
const std::string kAllOn = "M+ C+ P+ B+ S+ D+ ";
const std::string kAllOff = "M- C- P- B- S- D- ";

std::vector<Row> Keyboard() {
  // Keyboard rows are kind 1. They default to the right-to-left / left-to-right texts and no same
  // mode, while modes 3, 12, 18, 21 and 24 pass their own pair.
  auto r = [](int mode, const std::string& row, bool sm = false, const char* l = kRtl, const char* rt = kLtr) {
    return Row{1, mode, kKbCommon + row, sm, l, rt};
  };
  std::vector<Row> rows = {
      r(0, kAllOff),
      r(1, kAllOn),
      r(2, kAllOn),
      r(3, kAllOn, false, kCw, kAcw),
      r(24, kAllOn, false, kCw, kAcw),
      r(4, "M- C- P- B+ S+ D- L-", true),
      r(5, "M+ C+ P+ B+ S+ D-", true),
      r(23, "M+ C+ P+ B+ S+ D-", true),
      r(6, "M+ C+ P+ B+ S- D-", true),
      r(11, "M- C- P- B+ S+ D- L-"),
      r(26, "M- C- P- B+ S+ D- L-"),
      r(12, "M- C- P- B+ S+ D+", false, kDtu, kUtd),
      r(16, "M+ C+ P+ B+ S- D-"),
      r(17, "M- C- P- B+ S+ S_ D- Z^ L-"),
      r(18, "M- C- P- B+ S- D+ L-", false, kOti, kIto),
      r(19, kAllOff),
      r(20, "M- C+ P+ B+ S- S_ D- CU^"),
      r(21, kAllOn, false, kUtd, kDtu),
      r(27, "M- C- P- B+ S+ D-"),
      r(28, kAllOff, true),
      r(29, "M+ C+ P+ B+ S- S_ D+ A^ T1"),
      r(30, "M- C- P- B+ S- D- L-"),
      r(31, kAllOff),
      r(40, kAllOff),
      r(255, kAllOff),
  };
  // The 25 listed modes plus these 9 give the 34 keyboard rows counted in the test.
  for (int mode : {7, 8, 9, 10, 13, 14, 15, 22, 25}) rows.push_back(r(mode, "M+ C+ P+ B+ S+ D-"));
  return rows;
}

std::vector<Row> Mouse() {
  // Mouse rows are kind 2, never allow same mode and always use the down-to-up / up-to-down pair,
  // which gives 16 rows.
  auto r = [](int mode, const std::string& row) { return Row{2, mode, kMsCommon + row, false, kDtu, kUtd}; };
  std::vector<Row> rows;
  for (int mode : {0, 4, 6}) rows.push_back(r(mode, "M+ C+ P+ B+ S+ D-"));
  for (int mode : {1, 7, 8}) rows.push_back(r(mode, "M- C- P- B+ S+ D-"));
  rows.push_back(r(2, "M- C+ P+ B+ S- D-"));
  rows.push_back(r(3, kAllOff));
  for (int mode : {5, 10}) rows.push_back(r(mode, kAllOn));
  rows.push_back(r(11, "M+ C+ P+ B+ S- S_ D+ A^ T1"));
  for (int mode : {9, 12, 13, 30, 255}) rows.push_back(r(mode, kAllOff));
  return rows;
}

std::vector<Row> PadAndHeadset() {
  std::vector<Row> rows;
  for (int kind : {3, 7}) {
    // Captures kind by value, so kinds 3 and 7 each get the same 12 modes, with no direction
    // texts.
    auto r = [kind](int mode, const std::string& row, bool sm = false) {
      return Row{kind, mode, kPadCommon + row, sm, nullptr, nullptr};
    };
    rows.push_back(r(0, kAllOn));
    rows.push_back(r(1, "M- C- P- B+ S+ D-", true));
    rows.push_back(r(2, "M+ C+ P+ B+ S+ D-", true));
    rows.push_back(r(4, "M+ C+ P+ B+ S+ D-", true));
    rows.push_back(r(3, "M- C+ P+ B+ S- D-", true));
    rows.push_back(r(8, kAllOff, true));
    for (int mode : {5, 6, 7, 9, 29, 255}) rows.push_back(r(mode, kAllOff));
  }
  return rows;
}

}  // namespace

TEST(LightLayoutTable, EveryKindAndModeEnablesShowsAndLabelsItsGroups) {
  std::vector<Row> rows = Keyboard();
  // Mouse and pad rows are appended after the keyboard's: 34 keyboard rows, 16 mouse rows and 12
  // for each of the two pad kinds make the total checked next.
  for (auto&& more : {Mouse(), PadAndHeadset()}) rows.insert(rows.end(), more.begin(), more.end());
  // Every listed mode of every kind is covered.
  EXPECT_EQ(rows.size(), 34u + 16u + 24u);
  for (const Row& row : rows) {
    // Each row is resolved twice, with same mode unavailable and then available, and the
    // expectation is rebuilt fresh on each pass.
    for (bool available : {false, true}) {
      LightLayoutState want = Parse(row.tokens);
      // This overrides the SM_ of the common parts. For keyboard mode 4, which allows it, the
      // group is hidden when unavailable and shown when available. Rows that do not allow it get
      // the group set hidden, never left unset.
      want.visible[static_cast<size_t>(LightGroup::kSameMode)] = row.sameModeAllowed && available;
      want.leftText = row.left;
      want.rightText = row.right;
      const LightLayoutState got = ResolveLightLayout(row.kind, row.mode, available);
      EXPECT_EQ(Describe(got), Describe(want)) << "kind " << row.kind << " mode " << row.mode << " same mode "
                                                << (available ? "available" : "unavailable");
      // The allowance query takes no availability, so it must match the row's flag on both passes.
      EXPECT_EQ(panels::LightModeAllowsSameMode(row.kind, row.mode), row.sameModeAllowed)
          << "kind " << row.kind << " mode " << row.mode;
    }
  }
}

TEST(LightLayoutTable, OtherLayoutKindsChangeNothing) {
  // Kinds outside 1, 2, 3 and 7, a negative one included, must resolve to a default state: no
  // group touched, no page and no texts.
  for (int kind : {0, 4, 5, 6, 8, 9, -1}) {
    for (int mode : {0, 1, 4, 29}) {
      EXPECT_EQ(Describe(ResolveLightLayout(kind, mode, true)), Describe(LightLayoutState{})) << kind << "/" << mode;
    }
  }
}

TEST(LightLayoutTable, GroupsNameTheirControls) {
  const std::vector<std::pair<LightGroup, std::string>> names = {
      {LightGroup::kEffect, "lighteffect_layout"},
      {LightGroup::kMultiColour, "deng_7color_check"},
      {LightGroup::kColour, "deng_color_layout"},
      {LightGroup::kPalette, "colorpallet_layout"},
      {LightGroup::kBrightness, "deng_light_layout"},
      {LightGroup::kSpeed, "deng_speed_layout"},
      {LightGroup::kDirection, "deng_fx_layout"},
      {LightGroup::kColourArea, "light_color_layout"},
      {LightGroup::kCustom, "lightcustom_layout"},
      {LightGroup::kZzcc, "light_combo_ZZCCmodeSelectLayout"},
      {LightGroup::kAudioMode, "light_combo_AudiomodeSelectLayout"},
      {LightGroup::kColourPages, "light_color_tablayout"},
      {LightGroup::kSameMode, "deng_same_mode"},
  };
  // The count check makes a group added to the enum without a control name here fail the test.
  ASSERT_EQ(names.size(), static_cast<size_t>(panels::kLightGroupCount));
  for (const auto& [g, name] : names) EXPECT_EQ(panels::LightGroupControl(g), name);
}
