#pragma once
// Profile data of the keyboard: the basic sections plus "SystemStages"
// (keyboard form) and "CustomLightMode" (per-key colours of the custom light
// groups). Folder "keyboard", default-light row 0.

#include <vector>

#include "config_store/basic_profile_data.h"
#include "config_store/device_folders.h"

namespace config_store {

class CKeyboardProfiledata : public CBasicProfiledata {
 public:
  // Custom light groups and key counts beyond this are refused: the keyboard
  // addresses groups and keys with one byte.
  static constexpr int kMaxCustomGroups = 256;
  static constexpr int kMaxKeyCount = 256;

  CKeyboardProfiledata() : CBasicProfiledata(kKeyboardFolder, kKeyboardLightRow) {}

  // All 0 when "SystemStages" is missing.
  KeyboardSystemStages GetSystemStages();
  void SetSystemStages(const KeyboardSystemStages& stages);

  // Writes the four members of every colour into
  // "CustomLightMode"/"LightColorInfo"[group][key]. Ignored for a group
  // outside 0..kMaxCustomGroups-1.
  void SetCustomLightColors(const std::vector<KeyColor>& colors, int group);
  // count colours of the group. Missing groups and keys are created in the
  // in-memory section as 0 (all four members) and returned as 0. A group
  // outside the range, or a count that is not positive or above kMaxKeyCount,
  // gives zeros without touching the section.
  std::vector<KeyColor> GetCustomLightColors(int group, int count);

  // "CustomLightMode"/"CustomLightModeGroupIndex"; 0 when missing.
  void SetCustomLightGroup(int index);
  int GetCustomLightGroup();

  const KeyboardSystemStages& CachedSystemStages() const { return cachedSystemStages_; }
  const std::vector<KeyColor>& CachedKeyColors() const { return cachedKeyColors_; }

 private:
  KeyboardSystemStages cachedSystemStages_;
  std::vector<KeyColor> cachedKeyColors_;
  int customGroup_ = 0;
};

}  // namespace config_store
