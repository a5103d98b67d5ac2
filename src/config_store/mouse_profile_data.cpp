/*
 * Reads and writes the mouse sections of the profile document through `section_`, and keeps a
 * cached copy of every value it reads or writes. Getters read through `JsonMember`; setters go
 * through `WritableSection()` and `EnsureMember`/`EnsureElement`, which create missing objects, so
 * a setter can build a section from nothing. The DPI getter merges into its cache instead of
 * replacing it.
 */
#include "config_store/mouse_profile_data.h"

#include "config_store/json_value_access.h"
#include "config_store/text_util.h"

namespace config_store {

// For example, with 5 cached stages and a document that lists 3, stages 0–2 are replaced, cached
// stages 3–4 are kept, and 5 are returned.
std::vector<DpiStage> CMouseProfiledata::GetDpiStages() {
  const Json::Value& dpi = JsonMember(section_, "DPIStages");
  if (!dpi.isObject()) return cachedDpiStages_;
  // The active index is updated only when "DPIStages" is an object; otherwise the earlier cached
  // index stands.
  activeDpiStage_ = JsonI32(JsonMember(dpi, "StageActive"));
  const Json::Value& list = JsonMember(dpi, "StageDPIs");
  for (Json::ArrayIndex j = 0; j < JsonArraySize(list); ++j) {
    const Json::Value& e = list[j];
    DpiStage s;
    s.enabled = JsonU8(JsonMember(e, "StageActive"));
    s.separateXY = JsonU8(JsonMember(e, "StageXY"));
    s.dpiX = JsonU16(JsonMember(e, "StageDPIX"));
    s.dpiY = JsonU16(JsonMember(e, "StageDPIY"));
    s.red = JsonU8(JsonMember(e, "StageColorR"));
    s.green = JsonU8(JsonMember(e, "StageColorG"));
    s.blue = JsonU8(JsonMember(e, "StageColorB"));
    // Replace the stage at an existing position, or append when the document lists more stages
    // than the cache holds.
    if (j < cachedDpiStages_.size()) {
      cachedDpiStages_[j] = s;
    } else {
      cachedDpiStages_.push_back(s);
    }
  }
  return cachedDpiStages_;
}

void CMouseProfiledata::SetDpiStages(const std::vector<DpiStage>& stages) {
  cachedDpiStages_ = stages;
  Json::Value& list = EnsureMember(EnsureMember(WritableSection(), "DPIStages"), "StageDPIs");
  // Document elements beyond `stages.size()` are not removed, so a later `GetDpiStages` merges
  // them back into the cache.
  for (Json::ArrayIndex j = 0; j < stages.size(); ++j) {
    Json::Value& e = EnsureElement(list, j);
    const DpiStage& s = stages[j];
    // `int{}` widens each field before it becomes a JSON number; the brace form compiles only
    // while the field type fits in `int` without narrowing.
    EnsureMember(e, "StageActive") = Json::Value(int{s.enabled});
    EnsureMember(e, "StageXY") = Json::Value(int{s.separateXY});
    EnsureMember(e, "StageDPIX") = Json::Value(int{s.dpiX});
    EnsureMember(e, "StageDPIY") = Json::Value(int{s.dpiY});
    EnsureMember(e, "StageColorR") = Json::Value(int{s.red});
    EnsureMember(e, "StageColorG") = Json::Value(int{s.green});
    EnsureMember(e, "StageColorB") = Json::Value(int{s.blue});
  }
}

void CMouseProfiledata::SetActiveDpiStage(int index) {
  activeDpiStage_ = index;
  EnsureMember(EnsureMember(WritableSection(), "DPIStages"), "StageActive") = Json::Value(index);
}

MouseSystemStages CMouseProfiledata::GetMouseSystemStages() {
  MouseSystemStages s;
  const Json::Value& system = JsonMember(section_, "SystemStages");
  if (system.isObject()) {
    s.doubleClickTime = JsonU16(JsonMember(system, "DoubleClickTime"));
    s.mouseSpeed = JsonU16(JsonMember(system, "MouseSpeed"));
    s.pointerPrecision = JsonU16(JsonMember(system, "PointerPrecision"));
    // The setter writes these same key spellings, and they must match for a value to read back.
    s.scrollPage = JsonU16(JsonMember(system, "ScorllPage"));
    s.wheelScrollLines = JsonU16(JsonMember(system, "WheelScorlllinse"));
    // The report rates live in sibling sections, but they are read only when "SystemStages"
    // exists.
    s.reportRate = JsonU16(JsonMember(JsonMember(section_, "ReportStages"), "StageActive"));
    s.reportRate24g = JsonU16(JsonMember(JsonMember(section_, "ReportStages24g"), "StageActive24g"));
  }
  cachedSystemStages_ = s;
  return s;
}

void CMouseProfiledata::SetMouseSystemStages(const MouseSystemStages& s) {
  Json::Value& section = WritableSection();
  Json::Value& system = EnsureMember(section, "SystemStages");
  EnsureMember(system, "DoubleClickTime") = Json::Value(int{s.doubleClickTime});
  EnsureMember(system, "MouseSpeed") = Json::Value(int{s.mouseSpeed});
  EnsureMember(system, "PointerPrecision") = Json::Value(int{s.pointerPrecision});
  EnsureMember(system, "ScorllPage") = Json::Value(int{s.scrollPage});
  EnsureMember(system, "WheelScorlllinse") = Json::Value(int{s.wheelScrollLines});
  EnsureMember(EnsureMember(section, "ReportStages"), "StageActive") = Json::Value(int{s.reportRate});
  EnsureMember(EnsureMember(section, "ReportStages24g"), "StageActive24g") = Json::Value(int{s.reportRate24g});
  cachedSystemStages_ = s;
}

std::vector<CorrectEntry> CMouseProfiledata::GetCorrectInfo() {
  const Json::Value& list = JsonMember(section_, "CorrectInfo");
  // The output is sized from the array first, so a missing list gives an empty result and clears
  // the cache.
  std::vector<CorrectEntry> out(JsonArraySize(list));
  for (Json::ArrayIndex i = 0; i < out.size(); ++i) {
    const Json::Value& e = list[i];
    out[i].pixThresh = JsonU8(JsonMember(e, "CorrectPixThresh"));
    out[i].minSq = JsonU8(JsonMember(e, "CorrectMinSq"));
    out[i].select = JsonU8(JsonMember(e, "CorrectSelect"));
    out[i].name = Utf8ToWide(JsonText(JsonMember(e, "CorrectName")));
  }
  cachedCorrectInfo_ = out;
  return out;
}

}  // namespace config_store
