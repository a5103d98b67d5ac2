#pragma once
// Plain records that the profile data classes hand to the device objects and
// take back. The device objects never see JSON; each record names the JSON
// keys its fields are stored under.

#include <cstdint>
#include <string>

namespace config_store {

// The selected lighting effect ("LightInfo") and one per-LED record of
// "LightList" share this layout (14 bytes; the lighting panel addresses the
// fields by byte position).
//
// | byte | field       | "LightInfo" key | "LightList" element key          |
// |------|-------------|-----------------|----------------------------------|
// | 0    | selectItem  | "SelectItem"    | "LEDREGMode" (the effect's mode) |
// | 1    | light       | "Light"         | "LEDBrightness"                  |
// | 2    | speed       | "Speed"         | "LEDSpeed"                       |
// | 3    | fx          | "Fx"            | "LEDDirection" (flag)            |
// | 4    | multiColor  | "MultiColor" (flag) | "LEDMultiColor" (flag)       |
// | 5-7  | red, green, blue | "Red", "Green", "Blue" | "red", "green", "blue" |
// | 8, 9 | reserved    | not stored      | 0                                |
// | 10   | present     | not stored      | 1 unless the element is null     |
// | 11   | zzccLedMode | "ZZCCLedMode"   | 0                                |
// | 12   | customGroup | "CustomGroup"   | 0                                |
// | 13   | oldLedmode  | "OldLedmode"    | 0                                |
//
// Flags are stored as integers and read back as 0 or 1. A "LightList" record
// whose present flag is 0 has every other field 0 as well: that LED follows
// the global effect.
struct LightSetting {
  uint8_t selectItem = 0;
  uint8_t light = 0;
  uint8_t speed = 0;
  uint8_t fx = 0;
  uint8_t multiColor = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t reserved1 = 0;
  uint8_t reserved2 = 0;
  uint8_t present = 0;
  uint8_t zzccLedMode = 0;
  uint8_t customGroup = 0;
  uint8_t oldLedmode = 0;

  bool operator==(const LightSetting&) const = default;
};
static_assert(sizeof(LightSetting) == 14);

// Audio-reactive lighting of the keyboard ("AudioLightInfo"), 9 bytes, keys in
// field order: "AudioMode", "BkColorR", "BkColorG", "BkColorB", "FgColorR",
// "FgColorG", "FgColorB", "7ColorFlags" (flag), "ColorTypeFlags" (flag).
struct AudioLightSetting {
  uint8_t audioMode = 0;
  uint8_t bkRed = 0;
  uint8_t bkGreen = 0;
  uint8_t bkBlue = 0;
  uint8_t fgRed = 0;
  uint8_t fgGreen = 0;
  uint8_t fgBlue = 0;
  uint8_t sevenColorFlags = 0;
  uint8_t colorTypeFlags = 0;  // 0 background colour being edited, 1 foreground

  bool operator==(const AudioLightSetting&) const = default;
};
static_assert(sizeof(AudioLightSetting) == 9);

// One step of a custom light effect ("LEDEffectList" of a ".light" file):
// "LEDREGMode", "LEDBrightness", "LEDSpeed", "LEDDirection", "LEDMultiColor",
// "red", "green", "blue", then "Time" and "Cyle" (sic), all integers.
struct LightEffectStep {
  uint8_t mode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t direction = 0;
  uint8_t multiColor = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t reserved[8] = {};
  uint32_t time = 0;   // milliseconds the step lasts
  uint32_t cycle = 0;  // "Cyle"

  bool operator==(const LightEffectStep&) const = default;
};
static_assert(sizeof(LightEffectStep) == 24);

// One key's function (6 bytes): bytes 0-1 the key's position in the device's
// key list, then the function code (type, two parameters) and a reserved byte
// carried through unchanged. Two assignments do the same thing when their
// function codes are equal.
struct KeyAssignment {
  uint16_t keyIndex = 0;
  uint8_t type = 0;
  uint8_t param1 = 0;
  uint8_t param2 = 0;
  uint8_t reserved = 0;

  // The JSON form: (type << 16) | (param1 << 8) | param2.
  uint32_t Code() const { return (uint32_t{type} << 16) | (uint32_t{param1} << 8) | param2; }
  void SetCode(uint32_t code) {
    type = static_cast<uint8_t>(code >> 16);
    param1 = static_cast<uint8_t>(code >> 8);
    param2 = static_cast<uint8_t>(code);
  }
  bool SameFunction(const KeyAssignment& o) const {
    return type == o.type && param1 == o.param1 && param2 == o.param2;
  }
  bool operator==(const KeyAssignment&) const = default;
};
static_assert(sizeof(KeyAssignment) == 6);

// Element i of "KeyList": "Assignment" (current) and "DefaultAssignment"
// (factory function, never written by the program). 12 bytes.
struct KeyAssignmentEntry {
  KeyAssignment current;
  KeyAssignment byDefault;

  bool operator==(const KeyAssignmentEntry&) const = default;
};
static_assert(sizeof(KeyAssignmentEntry) == 12);

// One DPI stage of "DPIStages"/"StageDPIs": "StageActive" (enabled),
// "StageXY" (separate X and Y), "StageDPIX", "StageDPIY" (DPI indexes, not
// DPI values), "StageColorR", "StageColorG", "StageColorB".
struct DpiStage {
  uint8_t enabled = 0;
  uint8_t separateXY = 0;
  uint16_t dpiX = 0;
  uint16_t dpiY = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  bool operator==(const DpiStage&) const = default;
};

// A sensor correction preset of the mouse ("CorrectInfo", read only):
// "CorrectPixThresh", "CorrectMinSq", "CorrectSelect", "CorrectName".
struct CorrectEntry {
  uint8_t pixThresh = 0;
  uint8_t minSq = 0;
  uint8_t select = 0;
  std::wstring name;

  bool operator==(const CorrectEntry&) const = default;
};

// Mouse system values: "SystemStages" ("DoubleClickTime", "MouseSpeed",
// "PointerPrecision", "ScorllPage", "WheelScorlllinse" - spelt as stored),
// "ReportStages"/"StageActive" (cable polling stage) and
// "ReportStages24g"/"StageActive24g" (receiver polling stage).
struct MouseSystemStages {
  uint16_t doubleClickTime = 0;
  uint16_t mouseSpeed = 0;
  uint16_t pointerPrecision = 0;
  uint16_t scrollPage = 0;
  uint16_t wheelScrollLines = 0;
  uint16_t reportRate = 0;
  uint16_t reportRate24g = 0;

  bool operator==(const MouseSystemStages&) const = default;
};

// Keyboard system values ("SystemStages"): "Repeat", "RepeatDelay",
// "Key6Flag", "PollingRate", "WFlag", "WinFlag".
struct KeyboardSystemStages {
  uint16_t repeat = 0;
  uint16_t repeatDelay = 0;
  uint16_t key6Flag = 0;
  uint16_t pollingRate = 0;
  uint16_t wFlag = 0;
  uint16_t winFlag = 0;

  bool operator==(const KeyboardSystemStages&) const = default;
};

// Headset values ("SystemSetStages"): "MagicEnable", "MagicType", "EqType",
// "CustomEqSeletIndex" (sic; -1 = no custom curve selected), "MicInSelect",
// "MicInValue", "MicMoniterSelect", "MicMoniterValue" (sic).
struct HeadsetSystemSetStages {
  int32_t magicEnable = 0;
  int32_t magicType = 0;
  int32_t eqType = 0;
  int32_t customEqSelectIndex = 0;
  int32_t micInSelect = 0;
  int32_t micInValue = 0;
  int32_t micMonitorSelect = 0;
  int32_t micMonitorValue = 0;

  bool operator==(const HeadsetSystemSetStages&) const = default;
};

// One key's colour in a custom light group of the keyboard
// ("CustomLightMode"/"LightColorInfo"[group][key]: "Red", "Green", "Blue",
// "Alpha").
struct KeyColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0;

  bool operator==(const KeyColor&) const = default;
};
static_assert(sizeof(KeyColor) == 4);

}  // namespace config_store
