#pragma once
// Profile data of the headset: the basic sections plus "SystemSetStages" and
// the equaliser values: "EQHzValueInfo" (presets), "CustomEQNameInfo" and
// "CustomEQHzValueInfo" (named custom curves). Folder "HD", default-light
// row 3.
//
// Preset numbers ("EqType"): 1..12 address "EQHzValueInfo" element 1..12;
// 13 is the custom curve and addresses no preset; 0 and every other value
// address element 1.

#include <array>
#include <string>
#include <vector>

#include "config_store/basic_profile_data.h"
#include "config_store/device_folders.h"

namespace config_store {

class CHs6533Profiledata : public CBasicProfiledata {
 public:
  static constexpr int kEqBandCount = 10;
  static constexpr int kCustomEqType = 13;
  // Custom curve indexes beyond this are refused (the headset keeps at most
  // 20 curves).
  static constexpr int kMaxCustomCurves = 256;
  using EqBands = std::array<int, kEqBandCount>;

  CHs6533Profiledata() : CBasicProfiledata(kHeadsetFolder, kHeadsetLightRow) {}

  // The "EQHzValueInfo" element a preset number addresses; -1 for 13.
  static int EqPresetElement(int eqType);

  // All 0 when "SystemSetStages" is missing.
  HeadsetSystemSetStages GetSystemSetStages();
  void SetSystemSetStages(const HeadsetSystemSetStages& stages);

  // Writes the ten band values of a preset; does nothing for 13.
  void SetEqValues(int eqType, const EqBands& values);
  // The ten band values of a preset, or an empty list for 13. A missing
  // preset is created in the in-memory section with ten zeros.
  std::vector<int> GetEqValues(int eqType);

  // Replaces "CustomEQNameInfo" as a whole (an empty list stores no names).
  void SetCustomEqNames(const std::vector<std::wstring>& names);
  std::vector<std::wstring> GetCustomEqNames();

  // The same as Set/GetEqValues on "CustomEQHzValueInfo"[index], without
  // number mapping. A negative index, or one at or above kMaxCustomCurves,
  // is ignored by the setter and gives ten zeros (nothing created) from the
  // getter.
  void SetCustomEqValues(int index, const EqBands& values);
  std::vector<int> GetCustomEqValues(int index);
  // Removes curve index from "CustomEQHzValueInfo" so that the curves after
  // it move down and keep their own values (used when a named curve is
  // deleted).
  void RemoveCustomEqValues(int index);

  const HeadsetSystemSetStages& CachedSystemSetStages() const { return cachedStages_; }

 private:
  std::vector<int> ReadBands(const char* key, Json::ArrayIndex element);
  void WriteBands(const char* key, Json::ArrayIndex element, const EqBands& values);

  HeadsetSystemSetStages cachedStages_;
};

}  // namespace config_store
