/*
 * Implements the device profile object. It reads the device section of a profile document, fills
 * it in from the default profile document when it is absent, maps its JSON members to plain
 * records and merges edits back into the file. Loading replaces section_ or otherSection_. Getters
 * read from that section and keep their result in a cache member, and setters write through
 * WritableSection and update the cache. Saves read the file again so only the device's "Device"
 * element changes. Custom light effects come from a separate light configuration plus one effect
 * file in the device's data folder.
 */
#include "config_store/basic_profile_data.h"

#include "config_store/device_folders.h"
#include "config_store/json_value_access.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"

namespace config_store {
namespace {

// Every setter passes its fields through this, so each member is written as a JSON int whatever
// the field's own type.
Json::Value Int(int v) { return Json::Value(v); }

}  // namespace

CBasicProfiledata::CBasicProfiledata(std::string_view deviceFolder, int lightRow)
    : deviceFolder_(deviceFolder), lightRow_(lightRow) {}

void CBasicProfiledata::SetProfilePath(const std::filesystem::path& path) {
  // An empty path is ignored, so passing one never clears a path already set.
  if (!path.empty()) profilePath_ = path;
}

void CBasicProfiledata::SetDefaultProfilePath(const std::filesystem::path& path) {
  if (!path.empty()) defaultProfilePath_ = path;
}

void CBasicProfiledata::SetDeviceIndex(int index) {
  // A negative index would wrap to a huge value when cast to Json::ArrayIndex, so it is dropped.
  if (index >= 0) deviceIndex_ = index;
}

Json::Value& CBasicProfiledata::WritableSection() {
  // A null or non-object section, as before any load, becomes an empty object so setters can add
  // members to it.
  if (!section_.isObject()) section_ = Json::Value(Json::objectValue);
  return section_;
}

// ---- Documents ----

Json::Value CBasicProfiledata::LoadSectionWithDefault(const std::filesystem::path& path) {
  const auto index = static_cast<Json::ArrayIndex>(deviceIndex_);
  Json::Value document = json_.ParseJsonFile(path);
  // The accessors yield null for missing parts, so this one test covers no file, no "Device" and
  // an array too short.
  if (!JsonElement(JsonMember(document, "Device"), index).isNull()) {
    // The document is thrown away: take the section out instead of copying it.
    return std::move(document["Device"][index]);
  }
  // Only a document that parsed to null is set aside; a valid file that merely lacks the section
  // is kept and extended.
  if (document.isNull()) json_.SetAsideDamagedFile(path);
  const Json::Value defaults = json_.ParseJsonFile(defaultProfilePath_);
  Json::Value section = JsonElement(JsonMember(defaults, "Device"), index);
  // The default section is stored and the document written back, so the next load finds it in the
  // file; the section is returned whatever the write's outcome.
  EnsureElement(EnsureMember(document, "Device"), index) = section;
  json_.WriteJsonFile(document, path);
  return section;
}

const Json::Value& CBasicProfiledata::LoadProfile(const std::filesystem::path& path) {
  section_ = LoadSectionWithDefault(path);
  return section_;
}

const Json::Value& CBasicProfiledata::LoadOtherProfile(const std::filesystem::path& path) {
  otherSection_ = LoadSectionWithDefault(path);
  return otherSection_;
}

bool CBasicProfiledata::SaveProfile() { return SaveDeviceSection(section_, profilePath_); }

bool CBasicProfiledata::SaveDeviceSection(const Json::Value& section, const std::filesystem::path& path) {
  if (path.empty()) return false;
  Json::Value document = json_.ParseJsonFile(path);
  // A damaged file is set aside, and the rewritten document then starts from nothing but the
  // section.
  if (document.isNull()) json_.SetAsideDamagedFile(path);
  EnsureElement(EnsureMember(document, "Device"), static_cast<Json::ArrayIndex>(deviceIndex_)) = section;
  return json_.WriteJsonFile(document, path);
}

bool CBasicProfiledata::SaveOtherProfile(const std::filesystem::path& path) {
  return SaveDeviceSection(otherSection_, path);
}

bool CBasicProfiledata::WriteDocument(const Json::Value& document, const std::filesystem::path& path) {
  return json_.WriteJsonFile(document, path);
}

// ---- "LightInfo", "AudioLightInfo", "LightList" ----

LightSetting CBasicProfiledata::GetLightSection() {
  const Json::Value& info = JsonMember(section_, "LightInfo");
  LightSetting s;
  // Members that are missing or of the wrong type read as 0. The result is also cached, because
  // GetLightEffectSteps picks its effect by that selectItem.
  s.selectItem = JsonU8(JsonMember(info, "SelectItem"));
  s.light = JsonU8(JsonMember(info, "Light"));
  s.speed = JsonU8(JsonMember(info, "Speed"));
  s.fx = JsonU8(JsonMember(info, "Fx"));
  s.multiColor = JsonFlag(JsonMember(info, "MultiColor"));
  s.red = JsonU8(JsonMember(info, "Red"));
  s.green = JsonU8(JsonMember(info, "Green"));
  s.blue = JsonU8(JsonMember(info, "Blue"));
  s.zzccLedMode = JsonU8(JsonMember(info, "ZZCCLedMode"));
  s.customGroup = JsonU8(JsonMember(info, "CustomGroup"));
  s.oldLedmode = JsonU8(JsonMember(info, "OldLedmode"));
  cachedLight_ = s;
  return s;
}

void CBasicProfiledata::SetLightSection(const LightSetting& light) {
  Json::Value info(Json::objectValue);
  info["SelectItem"] = Int(light.selectItem);
  info["Light"] = Int(light.light);
  info["Speed"] = Int(light.speed);
  info["Fx"] = Int(light.fx);
  info["MultiColor"] = Int(light.multiColor);
  info["Red"] = Int(light.red);
  info["Green"] = Int(light.green);
  info["Blue"] = Int(light.blue);
  info["ZZCCLedMode"] = Int(light.zzccLedMode);
  info["CustomGroup"] = Int(light.customGroup);
  info["OldLedmode"] = Int(light.oldLedmode);
  // The old "LightInfo" is replaced, not merged, so members this record does not carry are
  // dropped.
  WritableSection()["LightInfo"] = std::move(info);
  cachedLight_ = light;
}

AudioLightSetting CBasicProfiledata::GetAudioLightSection() {
  const Json::Value& info = JsonMember(section_, "AudioLightInfo");
  AudioLightSetting a;
  a.audioMode = JsonU8(JsonMember(info, "AudioMode"));
  a.bkRed = JsonU8(JsonMember(info, "BkColorR"));
  a.bkGreen = JsonU8(JsonMember(info, "BkColorG"));
  a.bkBlue = JsonU8(JsonMember(info, "BkColorB"));
  a.fgRed = JsonU8(JsonMember(info, "FgColorR"));
  a.fgGreen = JsonU8(JsonMember(info, "FgColorG"));
  a.fgBlue = JsonU8(JsonMember(info, "FgColorB"));
  a.sevenColorFlags = JsonFlag(JsonMember(info, "7ColorFlags"));
  a.colorTypeFlags = JsonFlag(JsonMember(info, "ColorTypeFlags"));
  cachedAudioLight_ = a;
  return a;
}

void CBasicProfiledata::SetAudioLightSection(const AudioLightSetting& audio) {
  Json::Value info(Json::objectValue);
  info["AudioMode"] = Int(audio.audioMode);
  info["BkColorR"] = Int(audio.bkRed);
  info["BkColorG"] = Int(audio.bkGreen);
  info["BkColorB"] = Int(audio.bkBlue);
  info["FgColorR"] = Int(audio.fgRed);
  info["FgColorG"] = Int(audio.fgGreen);
  info["FgColorB"] = Int(audio.fgBlue);
  info["7ColorFlags"] = Int(audio.sevenColorFlags);
  info["ColorTypeFlags"] = Int(audio.colorTypeFlags);
  WritableSection()["AudioLightInfo"] = std::move(info);
  cachedAudioLight_ = audio;
}

std::vector<LightSetting> CBasicProfiledata::GetLightList() {
  const Json::Value& list = JsonMember(section_, "LightList");
  // The vector is sized from the array, so a non-array gives an empty list; a null element keeps a
  // default record with present left unset, which tells gaps from real entries.
  std::vector<LightSetting> out(JsonArraySize(list));
  for (Json::ArrayIndex i = 0; i < out.size(); ++i) {
    const Json::Value& e = list[i];
    if (e.isNull()) continue;
    LightSetting& s = out[i];
    s.selectItem = JsonU8(JsonMember(e, "LEDREGMode"));
    s.light = JsonU8(JsonMember(e, "LEDBrightness"));
    s.speed = JsonU8(JsonMember(e, "LEDSpeed"));
    // "LEDDirection" is read as a flag into fx here, while the effect steps read it as a full
    // byte.
    s.fx = JsonFlag(JsonMember(e, "LEDDirection"));
    s.multiColor = JsonFlag(JsonMember(e, "LEDMultiColor"));
    s.red = JsonU8(JsonMember(e, "red"));
    s.green = JsonU8(JsonMember(e, "green"));
    s.blue = JsonU8(JsonMember(e, "blue"));
    s.present = 1;
  }
  cachedLightList_ = out;
  return out;
}

// ---- Light configuration and custom effects ----

const Json::Value& CBasicProfiledata::LoadLightConfig(const std::filesystem::path& path) {
  lightConfig_ = json_.ParseJsonFile(path);
  return lightConfig_;
}

std::vector<LightEffectStep> CBasicProfiledata::GetLightEffectSteps() {
  std::vector<LightEffectStep> steps;
  cachedSteps_.clear();
  // The step cache is cleared first, so every early return leaves it empty as well as the result.
  if (lightConfig_.isNull() || lightRow_ < 0) return steps;

  // The lookup is "LightInfo"[lightRow_][selectItem]."Guid": with lightRow_ 0 and a cached
  // selectItem of 2 it reads the third entry of row 0. selectItem comes from the last
  // GetLightSection or SetLightSection, so one of them must run first.
  const Json::Value& effects = JsonElement(JsonMember(lightConfig_, "LightInfo"), static_cast<Json::ArrayIndex>(lightRow_));
  const std::string guid = JsonText(JsonMember(JsonElement(effects, cachedLight_.selectItem), "Guid"));
  if (guid.empty()) return steps;
  // The name comes from a file; joined to the folder it must stay inside it.
  if (!sys::IsPlainFileName(guid) || !sys::IsPlainFileName(deviceFolder_)) {
    sys::DebugOutF("GetLightEffectSteps: refused light effect name \"%s\" (folder \"%s\")", guid.c_str(),
                   deviceFolder_.c_str());
    return steps;
  }
  // A missing or malformed effect file yields no "LEDEffectList" and so no steps.
  const std::filesystem::path file = sys::DeviceDataDir(deviceFolder_) / (guid + std::string(kLightEffectExtension));
  const Json::Value document = json_.ParseJsonFile(file);
  const Json::Value& list = JsonMember(document, "LEDEffectList");
  steps.resize(JsonArraySize(list));
  for (Json::ArrayIndex i = 0; i < steps.size(); ++i) {
    const Json::Value& e = list[i];
    LightEffectStep& s = steps[i];
    s.mode = JsonU8(JsonMember(e, "LEDREGMode"));
    s.brightness = JsonU8(JsonMember(e, "LEDBrightness"));
    s.speed = JsonU8(JsonMember(e, "LEDSpeed"));
    s.direction = JsonU8(JsonMember(e, "LEDDirection"));
    s.multiColor = JsonU8(JsonMember(e, "LEDMultiColor"));
    s.red = JsonU8(JsonMember(e, "red"));
    s.green = JsonU8(JsonMember(e, "green"));
    s.blue = JsonU8(JsonMember(e, "blue"));
    s.time = JsonU32(JsonMember(e, "Time"));
    // The cycle count is read from the member spelled "Cyle"; changing the key would stop it being
    // read.
    s.cycle = JsonU32(JsonMember(e, "Cyle"));
  }
  cachedSteps_ = steps;
  return steps;
}

// ---- "KeyList" ----

std::vector<KeyAssignmentEntry> CBasicProfiledata::ReadKeyList(const Json::Value& section) {
  const Json::Value& list = JsonMember(section, "KeyList");
  std::vector<KeyAssignmentEntry> out(JsonArraySize(list));
  for (Json::ArrayIndex i = 0; i < out.size(); ++i) {
    const Json::Value& e = list[i];
    // Key indexes are the array positions, not values taken from the file.
    out[i].current.keyIndex = static_cast<uint16_t>(i);
    out[i].current.SetCode(JsonU32(JsonMember(e, "Assignment")));
    out[i].byDefault.keyIndex = static_cast<uint16_t>(i);
    // A missing "DefaultAssignment" reads as 0, so that key's default code becomes 0.
    out[i].byDefault.SetCode(JsonU32(JsonMember(e, "DefaultAssignment")));
  }
  return out;
}

void CBasicProfiledata::WriteKeyList(Json::Value& section, const std::vector<KeyAssignmentEntry>& keys) {
  Json::Value& list = EnsureMember(section, "KeyList");
  // Only the first keys.size() elements are written; an existing list longer than keys keeps its
  // extra elements unchanged.
  for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
    EnsureMember(EnsureElement(list, i), "Assignment") = Json::Value(static_cast<int>(keys[i].current.Code()));
  }
}

std::vector<KeyAssignmentEntry> CBasicProfiledata::GetKeyList() {
  cachedKeys_ = ReadKeyList(section_);
  return cachedKeys_;
}

void CBasicProfiledata::SetKeyList(const std::vector<KeyAssignmentEntry>& keys) {
  WriteKeyList(WritableSection(), keys);
  cachedKeys_ = keys;
}

std::vector<KeyAssignmentEntry> CBasicProfiledata::GetOtherKeyList() {
  cachedOtherKeys_ = ReadKeyList(otherSection_);
  return cachedOtherKeys_;
}

void CBasicProfiledata::SetOtherKeyList(const std::vector<KeyAssignmentEntry>& keys) {
  // WritableSection serves only section_, so the side section is turned into an object here.
  if (!otherSection_.isObject()) otherSection_ = Json::Value(Json::objectValue);
  WriteKeyList(otherSection_, keys);
  cachedOtherKeys_ = keys;
}

}  // namespace config_store
