/*
 * Turns a profile into the images the mouse takes and writes them through MouseMemory. The sources
 * are the profile document, the macro library and the shooting-pattern files. BuildProfileImages
 * needs an attached memory with a settings copy. It stops at the first image that cannot be built,
 * and status and overflowEvents say why. WriteProfileImages takes the built images and stops at
 * the first write that fails.
 */
#include "devices/mouse/mouse_profile_write.h"

#include "config_store/macro_library.h"
#include "config_store/mouse_profile_data.h"
#include "config_store/shoot_patterns.h"

namespace mouse {

ProfileSource ProfileSourceFromDocument(config_store::CMouseProfiledata& profile, std::vector<int> modeCodes,
                                        const std::filesystem::path& folder,
                                        const std::filesystem::path& defaultFolder) {
  ProfileSource s;
  // The screen size is left 0 here; callers that know it set screenWidth and screenHeight
  // themselves.
  s.settings = SettingsSourceFromProfile(profile, std::move(modeCodes));
  s.keys = profile.GetKeyList();
  s.folder = folder;
  s.defaultFolder = defaultFolder;
  return s;
}

std::vector<std::vector<config_store::MacroEvent>> ReadShootLists(const ProfileSource& source) {
  std::vector<std::vector<config_store::MacroEvent>> guns = config_store::ReadShootEventLists(source.folder);
  // Without a default folder, the user folder's lists are returned as read.
  if (source.defaultFolder.empty()) return guns;
  std::vector<std::vector<config_store::MacroEvent>> defaults;
  // The loop is bounded by both the gun count and the number of lists read, so a short result is
  // never indexed past its end.
  for (int g = 0; g < config_store::kShootGunCount && g < static_cast<int>(guns.size()); ++g) {
    std::error_code ec;
    // exists with an error_code does not throw. An error counts as no file, so that gun takes the
    // default pattern.
    if (std::filesystem::exists(config_store::ShootPatternPath(source.folder, g), ec)) continue;
    // The default lists are read at most once, and only when a first gun lacks its file.
    if (defaults.empty()) defaults = config_store::ReadShootEventLists(source.defaultFolder);
    // When the default folder gives fewer lists, the gun keeps what the user folder gave.
    if (g < static_cast<int>(defaults.size())) guns[static_cast<size_t>(g)] = defaults[static_cast<size_t>(g)];
  }
  return guns;
}

ProfileBuild BuildProfileImages(const MouseMemory& memory, const ProfileSource& source) {
  ProfileBuild b;
  // The build keeps its default status, kNotAttached, with no images.
  if (!memory.Attached() || !memory.HasSettingsCopy()) return b;

  config_store::MacroLibrary library;
  library.SetFolder(source.folder);
  library.Load();
  const int macroCount = library.Count();

  // Value 0 and flag 1 are the same arguments that WriteSettingsNow passes to the device object's
  // settings write.
  b.images.settings = BuildSettingsBlock(memory.SettingsCopy(), source.settings, memory.LinkInUse(), 0, 1,
                                         source.screenWidth, source.screenHeight);
  b.images.keyTable =
      BuildKeyTable(memory.KeyTableCopy(), memory.Info().KeySlots(), source.keys, memory.Slots(), macroCount);
  const std::vector<int> ids = GetUsedMacroIds(source.keys, memory.Slots(), macroCount);
  b.images.macros = BuildMacroImage(ReadMacroLists(library, ids), memory.Info().MacroCapacity());
  // A kNothing macro image passes on; WriteProfileImages skips writing it.
  if (b.images.macros.status == MacroImage::kTooLong) {
    b.status = ProfileBuild::kMacrosTooLong;
    b.overflowEvents = b.images.macros.overflowEvents;
    return b;
  }
  std::optional<std::vector<uint8_t>> shoot = BuildShootImage(ReadShootLists(source));
  if (!shoot) {
    b.status = ProfileBuild::kShootUnreadable;
    return b;
  }
  // The shoot image is checked against the shooting memory here, before any write, because
  // WriteShootImage would refuse it only at write time.
  if (const int over = ShootOverflowEvents(shoot->size()); over > 0) {
    b.status = ProfileBuild::kShootTooLong;
    b.overflowEvents = over;
    return b;
  }
  b.images.shoot = std::move(*shoot);
  b.status = ProfileBuild::kReady;
  return b;
}

std::string_view ProfileStepText(ProfileStep step) {
  switch (step) {
    case ProfileStep::kNone: return {};
    case ProfileStep::kMacros: return "writing the macros";
    case ProfileStep::kKeyTable: return "writing the key table";
    case ProfileStep::kSettings: return "writing the settings block";
    case ProfileStep::kShoot: return "writing the shooting patterns";
  }
  // Reached only for a value outside the enumerators.
  return {};
}

ProfileStep WriteProfileImages(MouseMemory& memory, const ProfileImages& images) {
  // Macros are written only when ready. A result of -1 (unreachable or a failed frame) stops
  // before the key table.
  if (images.macros.status == MacroImage::kReady && memory.WriteMacroImage(images.macros.image) != 0)
    return ProfileStep::kMacros;
  if (memory.WriteKeyTable(images.keyTable) != 1) return ProfileStep::kKeyTable;
  if (memory.WriteSettings(images.settings, 0) != 1) return ProfileStep::kSettings;
  // An empty shoot image makes WriteShootImage return 0, so the result is kShoot.
  if (memory.WriteShootImage(images.shoot) != 1) return ProfileStep::kShoot;
  return ProfileStep::kNone;
}

}  // namespace mouse
