#pragma once
// Which control groups of the lighting panel are enabled, shown or switched
// for a layout kind (the owner's device type) and an effect mode. The rules
// are data (light_layout_table.cpp): per kind a common part, then per mode a
// row; this header only resolves them. No widgets here, so the rules can be
// tested on their own.

#include <array>
#include <cstdint>
#include <optional>

namespace panels {

// The panel's control groups.
enum class LightGroup : uint8_t {
  kEffect,       // E  "lighteffect_layout"               enabled
  kMultiColour,  // M  "deng_7color_check"                enabled
  kColour,       // C  "deng_color_layout"                enabled
  kPalette,      // P  "colorpallet_layout"               enabled
  kBrightness,   // B  "deng_light_layout"                enabled
  kSpeed,        // S  "deng_speed_layout"                enabled, and shown
  kDirection,    // D  "deng_fx_layout"                   enabled
  kColourArea,   // L  "light_color_layout"               enabled
  kCustom,       // CU "lightcustom_layout"               shown
  kZzcc,         // Z  "light_combo_ZZCCmodeSelectLayout" shown
  kAudioMode,    // A  "light_combo_AudiomodeSelectLayout" shown
  kColourPages,  // T  "light_color_tablayout"            page
  kSameMode,     // SM "deng_same_mode"                   shown
};
inline constexpr int kLightGroupCount = 13;

// Control name of a group.
const char* LightGroupControl(LightGroup group);

// Layout kinds (the owner's device type).
inline constexpr int kLightKindKeyboard = 1;
inline constexpr int kLightKindMouse = 2;
inline constexpr int kLightKindMousePad = 3;
inline constexpr int kLightKindHeadset = 7;

// Pages of "light_color_tablayout".
inline constexpr int kColourPageNormal = 0;
inline constexpr int kColourPageAudio = 1;

// What UpdateLayout does to the panel. An empty optional leaves the control
// as it is.
struct LightLayoutState {
  std::array<std::optional<bool>, kLightGroupCount> enabled{};
  std::array<std::optional<bool>, kLightGroupCount> visible{};
  std::optional<int> colourPage;
  // Language ids of the two direction options; null leaves the text.
  const char* leftText = nullptr;   // "deng_FXL_check"
  const char* rightText = nullptr;  // "deng_FXR_check"

  std::optional<bool> Enabled(LightGroup g) const { return enabled[static_cast<size_t>(g)]; }
  std::optional<bool> Visible(LightGroup g) const { return visible[static_cast<size_t>(g)]; }
};

// The state for (kind, mode). sameModeAvailable decides whether a row that
// allows same mode shows "deng_same_mode". Nothing for a kind the panel does
// not know (every field empty).
LightLayoutState ResolveLightLayout(int kind, int mode, bool sameModeAvailable);

// Whether the row of (kind, mode) allows same mode at all.
bool LightModeAllowsSameMode(int kind, int mode);

}  // namespace panels
