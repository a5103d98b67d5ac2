#pragma once
// The lighting lists a device shows in its lighting panel, read from
// "default_light.json" (default data folder) and the light configuration
// "vorne_light.config" (the device's user data folder). Both are indexed by
// the device's default-light row (device_folders.h).
//
// "default_light.json":
//   "DefaultLightName"[row][mode] = {"LightName": language key of the mode's
//       name, "visible": boolean, "value": the device's effect code for the
//       mode}; the position in the list is the panel's mode number.
//   "AreaLightName"[row][i] = {"LightName": language key of a light area}.
// "vorne_light.config":
//   "LightInfo"[row][i] = {"LightName": display name, "Guid": base name of
//       the "<Guid>.light" file in the same folder}.

#include <string>
#include <vector>

#include <json/value.h>

namespace config_store {

struct DefaultLightModes {
  std::vector<std::wstring> names;  // language keys, one per panel mode
  std::vector<bool> visible;
  std::vector<int> codes;  // device effect code of each mode
  std::vector<std::wstring> areaNames;

  // The device effect code of a panel mode; -1 when there is no such mode.
  int CodeForMode(int mode) const;
  // The first panel mode whose code is code; -1 when none has it.
  int ModeForCode(int code) const;
};

// Missing rows and members read as empty lists (and false, 0).
DefaultLightModes ReadDefaultLightModes(const Json::Value& defaultLight, int row);

// The custom effect names of a row of the light configuration.
std::vector<std::wstring> ReadCustomLightNames(const Json::Value& lightConfig, int row);

}  // namespace config_store
