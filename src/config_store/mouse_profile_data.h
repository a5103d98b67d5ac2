#pragma once
// Profile data of the mouse: the basic sections plus "DPIStages",
// "SystemStages" (mouse form), "ReportStages", "ReportStages24g" and the
// read-only "CorrectInfo". Folder "mouse", default-light row 1.

#include <vector>

#include "config_store/basic_profile_data.h"
#include "config_store/device_folders.h"

namespace config_store {

class CMouseProfiledata : public CBasicProfiledata {
 public:
  CMouseProfiledata() : CBasicProfiledata(kMouseFolder, kMouseLightRow) {}

  // When the section has "DPIStages": the active stage takes "StageActive",
  // and the stages of "StageDPIs" are merged into the cached list (stage j
  // replaces cached stage j, or is appended). Returns the whole cached list,
  // so cached stages beyond the document's count survive; without
  // "DPIStages" the cached list is returned unchanged.
  std::vector<DpiStage> GetDpiStages();
  // Replaces the cached list and writes stages 0..n-1 member by member;
  // stages beyond n in the document are left as they are.
  void SetDpiStages(const std::vector<DpiStage>& stages);

  // The cached index (set by GetDpiStages and SetActiveDpiStage); does not
  // read the document.
  int GetActiveDpiStage() const { return activeDpiStage_; }
  // Sets the cached index and "DPIStages"/"StageActive".
  void SetActiveDpiStage(int index);

  // All 0 without "SystemStages"; otherwise reportRate is 0 without
  // "ReportStages" and reportRate24g is 0 without "ReportStages24g".
  MouseSystemStages GetMouseSystemStages();
  void SetMouseSystemStages(const MouseSystemStages& stages);

  // The correction presets (empty when missing).
  std::vector<CorrectEntry> GetCorrectInfo();

  const std::vector<DpiStage>& CachedDpiStages() const { return cachedDpiStages_; }
  const MouseSystemStages& CachedMouseSystemStages() const { return cachedSystemStages_; }
  const std::vector<CorrectEntry>& CachedCorrectInfo() const { return cachedCorrectInfo_; }

 private:
  std::vector<DpiStage> cachedDpiStages_;
  int activeDpiStage_ = 0;
  MouseSystemStages cachedSystemStages_;
  std::vector<CorrectEntry> cachedCorrectInfo_;
};

}  // namespace config_store
