/*
 * Works out which control groups of the lighting panel are enabled, shown or paged for a device
 * kind and an effect mode, using two constant tables. ResolveLightLayout first applies the kind's
 * CommonPart, found by CommonFor, which matches either of the part's two kinds. It then applies
 * the first ModeRow whose inclusive range holds the mode. The row's bits enable or disable each of
 * M C P B S D, and its extra flags override speed and audio visibility, the colour area and the
 * colour page. Any optional left empty leaves its control as it is. LightModeAllowsSameMode uses
 * the same row lookup.
 */
#include "panels/light/light_layout_table.h"

namespace panels {
namespace {

// Indexed by LightGroup's underlying value, so the names must stay in the enum's order: the name
// at index k belongs to group k, and there must be kLightGroupCount (13) of them.
constexpr std::array<const char*, kLightGroupCount> kGroupControls = {
    "lighteffect_layout", "deng_7color_check",  "deng_color_layout",
    "colorpallet_layout", "deng_light_layout",  "deng_speed_layout",
    "deng_fx_layout",     "light_color_layout", "lightcustom_layout",
    "light_combo_ZZCCmodeSelectLayout", "light_combo_AudiomodeSelectLayout",
    "light_color_tablayout", "deng_same_mode",
};

// Direction texts (language ids), left option first.
struct DirectionTexts {
  const char* left;
  const char* right;
};
constexpr DirectionTexts kRightToLeft{"light_set_right_to_left_text", "light_set_left_to_right_text"};
constexpr DirectionTexts kClockwise{"light_set_clockwise_text", "light_set_anticlockwise_text"};
constexpr DirectionTexts kDownToUp{"light_set_down_to_up_text", "light_set_up_to_down_text"};
constexpr DirectionTexts kUpToDown{"light_set_up_to_down_text", "light_set_down_to_up_text"};
constexpr DirectionTexts kOutsideIn{"light_set_outside_to_inside_text", "light_set_inside_to_outside_text"};
// A null left text means "no texts of its own". The common part of mouse pad and headset copies
// these nulls, which leaves the options' texts alone. A row that has them keeps the common part's
// texts.
constexpr DirectionTexts kLeaveTexts{nullptr, nullptr};

// kLeave writes nothing into the optional, so the control keeps its present state; kOn and kOff
// write true and false.
enum class Tri : uint8_t { kLeave, kOn, kOff };

// The part of UpdateLayout that every mode of a kind shares.
struct CommonPart {
  // The two kinds that share this part; a part for a single kind names it twice.
  int kinds[2];
  Tri direction;   // D enabled
  Tri colourArea;  // L enabled
  Tri speedShown;  // S shown
  Tri customShown, zzccShown, audioShown;
  int colourPage;  // -1: leave
  DirectionTexts texts;
};

// CommonFor takes the first entry that names the kind, so a kind must appear in one entry only.
// Mouse pad (3) and headset (7) share the last entry.
constexpr CommonPart kCommon[] = {
    // kinds                              D           L          S shown    CU          Z           A          T   texts
    {{kLightKindKeyboard, kLightKindKeyboard}, Tri::kOn, Tri::kOn, Tri::kOn, Tri::kOff, Tri::kOff, Tri::kOff, 0, kRightToLeft},
    {{kLightKindMouse, kLightKindMouse}, Tri::kOn, Tri::kLeave, Tri::kOn, Tri::kLeave, Tri::kLeave, Tri::kOff, 0, kDownToUp},
    {{kLightKindMousePad, kLightKindHeadset}, Tri::kOn, Tri::kLeave, Tri::kLeave, Tri::kLeave, Tri::kLeave, Tri::kLeave, -1,
     kLeaveTexts},
};

// Groups a row enables; the others of M C P B S D are disabled.
constexpr uint8_t M = 1, C = 2, P = 4, B = 8, S = 16, D = 32;
// All six row-controlled groups: 1+2+4+8+16+32 = 63.
constexpr uint8_t kAll = M | C | P | B | S | D;

// What a row does besides.
enum Extra : uint8_t {
  kNone = 0,
  kColourAreaOff = 1,  // L off
  kSameMode = 2,       // SM allowed
  kSpeedHidden = 4,    // S hidden
  kZzccShown = 8,      // Z shown
  kCustomShown = 16,   // CU shown
  kAudioPage = 32,     // A shown, T page 1
};

struct ModeRow {
  // Rows are matched against kinds[0] of the kind's CommonPart, so a headset (7) uses the rows
  // written for the mouse pad (3).
  int kind;  // the first kind of a CommonPart
  int first, last;
  uint8_t on;
  uint8_t extra;
  DirectionTexts texts;  // kLeaveTexts: the common texts stay
};

constexpr int kKb = kLightKindKeyboard, kMs = kLightKindMouse, kPad = kLightKindMousePad;

// Modes a kind does not list here have every group but E disabled.
constexpr ModeRow kRows[] = {
    // keyboard
    {kKb, 1, 2, kAll, kNone, kLeaveTexts},
    {kKb, 3, 3, kAll, kNone, kClockwise},
    {kKb, 24, 24, kAll, kNone, kClockwise},
    {kKb, 4, 4, B | S, kColourAreaOff | kSameMode, kLeaveTexts},
    {kKb, 5, 5, M | C | P | B | S, kSameMode, kLeaveTexts},
    {kKb, 23, 23, M | C | P | B | S, kSameMode, kLeaveTexts},
    {kKb, 6, 6, M | C | P | B, kSameMode, kLeaveTexts},
    {kKb, 7, 10, M | C | P | B | S, kNone, kLeaveTexts},
    {kKb, 13, 15, M | C | P | B | S, kNone, kLeaveTexts},
    {kKb, 22, 22, M | C | P | B | S, kNone, kLeaveTexts},
    {kKb, 25, 25, M | C | P | B | S, kNone, kLeaveTexts},
    {kKb, 11, 11, B | S, kColourAreaOff, kLeaveTexts},
    {kKb, 26, 26, B | S, kColourAreaOff, kLeaveTexts},
    {kKb, 12, 12, B | S | D, kNone, kDownToUp},
    {kKb, 16, 16, M | C | P | B, kNone, kLeaveTexts},
    {kKb, 17, 17, B | S, kSpeedHidden | kZzccShown | kColourAreaOff, kLeaveTexts},
    {kKb, 18, 18, B | D, kColourAreaOff, kOutsideIn},
    {kKb, 20, 20, C | P | B, kSpeedHidden | kCustomShown, kLeaveTexts},
    {kKb, 21, 21, kAll, kNone, kUpToDown},
    {kKb, 27, 27, B | S, kNone, kLeaveTexts},
    {kKb, 28, 28, 0, kSameMode, kLeaveTexts},
    {kKb, 29, 29, M | C | P | B | D, kSpeedHidden | kAudioPage, kLeaveTexts},
    {kKb, 30, 30, B, kColourAreaOff, kLeaveTexts},
    // mouse
    {kMs, 0, 0, M | C | P | B | S, kNone, kLeaveTexts},
    {kMs, 4, 4, M | C | P | B | S, kNone, kLeaveTexts},
    {kMs, 6, 6, M | C | P | B | S, kNone, kLeaveTexts},
    {kMs, 1, 1, B | S, kNone, kLeaveTexts},
    {kMs, 7, 8, B | S, kNone, kLeaveTexts},
    {kMs, 2, 2, C | P | B, kNone, kLeaveTexts},
    {kMs, 3, 3, 0, kNone, kLeaveTexts},
    {kMs, 5, 5, kAll, kNone, kLeaveTexts},
    {kMs, 10, 10, kAll, kNone, kLeaveTexts},
    {kMs, 11, 11, M | C | P | B | D, kSpeedHidden | kAudioPage, kLeaveTexts},
    // mouse pad and headset
    {kPad, 0, 0, kAll, kNone, kLeaveTexts},
    {kPad, 1, 1, B | S, kSameMode, kLeaveTexts},
    {kPad, 2, 2, M | C | P | B | S, kSameMode, kLeaveTexts},
    {kPad, 4, 4, M | C | P | B | S, kSameMode, kLeaveTexts},
    {kPad, 3, 3, C | P | B, kSameMode, kLeaveTexts},
    {kPad, 8, 8, 0, kSameMode, kLeaveTexts},
};

// Gives null for any kind not in kCommon (for example 0 or 4); ResolveLightLayout then returns a
// state with every field empty.
const CommonPart* CommonFor(int kind) {
  for (const CommonPart& c : kCommon) {
    if (kind == c.kinds[0] || kind == c.kinds[1]) return &c;
  }
  return nullptr;
}

// Takes the first row of the kind whose first..last holds the mode. Gaps give null: keyboard 19
// and mouse 9 have no row.
const ModeRow* RowFor(const CommonPart& common, int mode) {
  for (const ModeRow& r : kRows) {
    if (r.kind == common.kinds[0] && mode >= r.first && mode <= r.last) return &r;
  }
  return nullptr;
}

void Put(std::array<std::optional<bool>, kLightGroupCount>& a, LightGroup g, Tri t) {
  if (t != Tri::kLeave) a[static_cast<size_t>(g)] = t == Tri::kOn;
}
// Unlike the Tri overload, this one always writes, so it overrides whatever the common part set.
void Put(std::array<std::optional<bool>, kLightGroupCount>& a, LightGroup g, bool on) {
  a[static_cast<size_t>(g)] = on;
}

}  // namespace

const char* LightGroupControl(LightGroup group) {
  const auto i = static_cast<size_t>(group);
  // An index past the table gives empty text rather than reading out of range.
  return i < kGroupControls.size() ? kGroupControls[i] : "";
}

// False for an unknown kind, for a mode without a row, and for a row without kSameMode.
bool LightModeAllowsSameMode(int kind, int mode) {
  const CommonPart* common = CommonFor(kind);
  const ModeRow* row = common ? RowFor(*common, mode) : nullptr;
  return row && (row->extra & kSameMode);
}

LightLayoutState ResolveLightLayout(int kind, int mode, bool sameModeAvailable) {
  LightLayoutState s;
  const CommonPart* common = CommonFor(kind);
  if (!common) return s;

  // Common part.
  Put(s.enabled, LightGroup::kEffect, true);
  // Overwritten below by the row's D bit whenever the kind is known. For example, keyboard mode 4
  // (B|S) ends with direction disabled despite this kOn.
  Put(s.enabled, LightGroup::kDirection, common->direction);
  Put(s.enabled, LightGroup::kColourArea, common->colourArea);
  Put(s.visible, LightGroup::kSpeed, common->speedShown);
  Put(s.visible, LightGroup::kCustom, common->customShown);
  Put(s.visible, LightGroup::kZzcc, common->zzccShown);
  Put(s.visible, LightGroup::kAudioMode, common->audioShown);
  if (common->colourPage >= 0) s.colourPage = common->colourPage;
  s.leftText = common->texts.left;
  s.rightText = common->texts.right;

  // The mode's row; an unlisted mode leaves only E enabled.
  const ModeRow* row = RowFor(*common, mode);
  // With no row, on is 0, so M, C, P, B, S and D are all disabled and only E stays enabled.
  const uint8_t on = row ? row->on : 0;
  const uint8_t extra = row ? row->extra : uint8_t{kNone};
  Put(s.enabled, LightGroup::kMultiColour, (on & M) != 0);
  Put(s.enabled, LightGroup::kColour, (on & C) != 0);
  Put(s.enabled, LightGroup::kPalette, (on & P) != 0);
  Put(s.enabled, LightGroup::kBrightness, (on & B) != 0);
  Put(s.enabled, LightGroup::kSpeed, (on & S) != 0);
  Put(s.enabled, LightGroup::kDirection, (on & D) != 0);
  // Only switches the area off. A keyboard row without this flag keeps the common kOn, and a mouse
  // row leaves the area untouched.
  if (extra & kColourAreaOff) Put(s.enabled, LightGroup::kColourArea, false);
  if (extra & kSpeedHidden) Put(s.visible, LightGroup::kSpeed, false);
  if (extra & kZzccShown) Put(s.visible, LightGroup::kZzcc, true);
  if (extra & kCustomShown) Put(s.visible, LightGroup::kCustom, true);
  // The audio rows (keyboard 29, mouse 11) show the audio-mode combo and switch the colour tabs to
  // page 1.
  if (extra & kAudioPage) {
    Put(s.visible, LightGroup::kAudioMode, true);
    s.colourPage = kColourPageAudio;
  }
  // A row's own texts replace the common pair. Keyboard 12, for example, uses down/up texts
  // instead of right/left.
  if (row && row->texts.left) {
    s.leftText = row->texts.left;
    s.rightText = row->texts.right;
  }
  // Written for every known kind, so the button is hidden unless both the row allows it and the
  // caller says it is available. For example, pad mode 1 with sameModeAvailable true shows it,
  // while keyboard mode 1 hides it.
  Put(s.visible, LightGroup::kSameMode, (extra & kSameMode) != 0 && sameModeAvailable);
  return s;
}

}  // namespace panels
