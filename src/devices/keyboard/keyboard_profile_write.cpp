/*
 * Collects a profile's source from its document, builds every image the keyboard gets before any
 * write, and then writes them in order. BuildProfileImages leaves the status at kNotRead when the
 * memory is not attached but its table would fit, reports macro images that do not fit, and
 * otherwise returns kReady. WriteProfileImages then writes the macros, the key table and the
 * settings block, and stops at the first failure.
 */
#include "devices/keyboard/keyboard_profile_write.h"

#include "config_store/keyboard_profile_data.h"
#include "config_store/macro_library.h"

namespace keyboard {

ProfileSource ProfileSourceFromDocument(config_store::CKeyboardProfiledata& profile, std::vector<int> modeCodes,
                                        int groupsOffered, const SlotMap& keySlots, const std::filesystem::path& folder) {
  ProfileSource s;
  s.block.light = profile.GetLightSection();
  s.block.system = profile.GetSystemStages();
  s.block.modeCodes = std::move(modeCodes);
  s.block.groupsOffered = groupsOffered;
  s.keys = profile.GetKeyList();
  s.keySlots = keySlots;
  s.folder = folder;
  return s;
}

ProfileBuild BuildProfileImages(const KeyboardMemory& memory, const SettingsBlock& copy, const ProfileSource& source) {
  ProfileBuild b;
  SettingsBlock read = copy;
  // Byte 16 is cleared in a local copy, so the caller's copy is not changed.
  read[block::kCleared] = 0;
  b.images.settings = BuildSettingsBlock(read, source.block, 0);
  if (!memory.Attached()) {
    // A key table larger than the keyboard's 512 bytes is never written;
    // the lighting still is.
    if (memory.SlotCount() * 3 <= static_cast<int>(kMaxKeyTableBytes)) return b;
    b.status = ProfileBuild::kReady;
    return b;
  }
  config_store::MacroLibrary library;
  library.SetFolder(source.folder);
  library.Load();
  // The macro count bounds the valid macro numbers. A key that names a number at or above it gets
  // its default function in the table and is left out of the used list.
  const int macroCount = library.Count();
  b.images.keyTable =
      BuildKeyTable(memory.KeyTableCopy(), memory.SlotCount(), source.keys, source.keySlots, macroCount);
  const std::vector<int> ids = UsedMacroIds(source.keys, source.keySlots, macroCount);
  if (!ids.empty()) {
    std::vector<std::vector<config_store::MacroEvent>> lists;
    // The lists follow the UsedMacroIds order, which is the order BuildKeyTable renumbers to. A
    // key's new macro number is therefore its list's position in the image.
    for (int id : ids) lists.push_back(library.LoadEvents(id));
    b.images.macros = BuildMacroImage(lists, memory.MacroCapacity());
    b.images.hasMacros = true;
    if (b.images.macros.status == MacroImage::kTooLong) {
      b.status = ProfileBuild::kMacrosTooLong;
      b.overflowEvents = b.images.macros.overflowEvents;
      return b;
    }
    if (b.images.macros.status == MacroImage::kNoMemory) {
      b.status = ProfileBuild::kNoMacroMemory;
      return b;
    }
  }
  b.status = ProfileBuild::kReady;
  return b;
}

std::string_view ProfileStepText(ProfileStep step) {
  switch (step) {
    case ProfileStep::kNone: return {};
    case ProfileStep::kMacros: return "writing the macros";
    case ProfileStep::kKeyTable: return "writing the key table";
    case ProfileStep::kSettings: return "writing the settings block";
  }
  return {};
}

ProfileStep WriteProfileImages(KeyboardMemory& memory, const ProfileImages& images) {
  if (images.hasMacros && memory.WriteMacroImage(images.macros.image) != 0) return ProfileStep::kMacros;
  if (!images.keyTable.empty() && memory.WriteKeyTable(images.keyTable) != 1) return ProfileStep::kKeyTable;
  // The settings block always goes to on-board profile 0.
  if (memory.WriteSettings(images.settings, 0) != 1) return ProfileStep::kSettings;
  return ProfileStep::kNone;
}

}  // namespace keyboard
