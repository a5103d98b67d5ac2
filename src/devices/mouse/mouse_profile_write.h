#pragma once
// A whole profile into the mouse: every image the profile gives it (the
// macro image, the key table, the settings block and the shooting-pattern
// image), all built before the first write so that a profile the mouse
// cannot hold changes nothing, then written one after the other. The mouse's
// device object (on a profile switch) and the command-line tool (profile
// apply) both call this; no Qt.
//
// Order of the writes: the macros first, so that the key table never points
// at macros the mouse does not hold yet; then the key table; then the
// settings block (which also makes on-board profile 0 active); the shooting
// patterns last, as they belong to the mouse rather than to the profile.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "config_store/profile_records.h"
#include "devices/mouse/mouse_images.h"
#include "devices/mouse/mouse_memory.h"

namespace config_store {
class CMouseProfiledata;
}

namespace mouse {

// What a profile gives the mouse besides what the mouse's memory holds.
struct ProfileSource {
  SettingsSource settings;
  std::vector<config_store::KeyAssignmentEntry> keys;
  // The mouse's user data folder: its macro library ("macro.config" and the
  // macro files) and its four shooting-pattern files.
  std::filesystem::path folder;
  // The default data folder: a gun whose file the user folder lacks plays
  // its default pattern there, as the shooting panel would have copied it.
  std::filesystem::path defaultFolder;
  uint16_t screenWidth = 0;
  uint16_t screenHeight = 0;
};

// The source as a profile document holds it.
ProfileSource ProfileSourceFromDocument(config_store::CMouseProfiledata& profile, std::vector<int> modeCodes,
                                        const std::filesystem::path& folder,
                                        const std::filesystem::path& defaultFolder);

// The four guns' event lists: each from the user folder's file, or from the
// default folder's when the user folder has none.
std::vector<std::vector<config_store::MacroEvent>> ReadShootLists(const ProfileSource& source);

// Every image, ready to write.
struct ProfileImages {
  SettingsBlock settings{};
  std::vector<uint8_t> keyTable;
  MacroImage macros;             // kNothing: no key plays a macro, nothing is written
  std::vector<uint8_t> shoot;
};

struct ProfileBuild {
  enum Status {
    kReady,
    kNotAttached,     // the mouse's information block and key table (AttachRead) or its settings were not read
    kMacrosTooLong,   // overflowEvents events too many for the macro memory
    kShootTooLong,    // overflowEvents events too many for the shooting-pattern memory
    kShootUnreadable, // the pattern lists are too long for the image format
  } status = kNotAttached;
  int overflowEvents = 0;
  ProfileImages images;
  bool ok() const { return status == kReady; }
};

// Builds every image over the mouse's copies (the memory must have been
// attached and its settings read).
ProfileBuild BuildProfileImages(const MouseMemory& memory, const ProfileSource& source);

// The write steps, in order; kNone when every write succeeded.
enum class ProfileStep { kNone, kMacros, kKeyTable, kSettings, kShoot };
// "writing the macros", "writing the key table", "writing the settings
// block", "writing the shooting patterns"; empty for kNone.
std::string_view ProfileStepText(ProfileStep step);

// Writes the images in order and stops at the first step that fails (what
// was written before stays written). Returns that step, or kNone.
ProfileStep WriteProfileImages(MouseMemory& memory, const ProfileImages& images);

}  // namespace mouse
