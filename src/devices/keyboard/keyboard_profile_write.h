#pragma once
// A whole profile into the keyboard: the macro image, the key table and the
// settings block, all built before the first write so that a profile the
// keyboard cannot hold changes nothing, then written macros first (the key
// table refers to their positions), the key table, the settings block (which
// also makes on-board profile 0 active). The command-line tool's profile
// apply uses it, and the keyboard's device object can; no Qt.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "config_store/profile_records.h"
#include "devices/keyboard/keyboard_images.h"
#include "devices/keyboard/keyboard_memory.h"

namespace config_store {
class CKeyboardProfiledata;
}

namespace keyboard {

struct ProfileSource {
  BlockSource block;
  std::vector<config_store::KeyAssignmentEntry> keys;
  SlotMap keySlots{};             // layout index -> key slot (the attach read's, or the kept map)
  std::filesystem::path folder;   // the keyboard's user data folder: its macro library
};

// The source as a profile document holds it. groupsOffered: the custom
// groups the page offers.
ProfileSource ProfileSourceFromDocument(config_store::CKeyboardProfiledata& profile, std::vector<int> modeCodes,
                                        int groupsOffered, const SlotMap& keySlots, const std::filesystem::path& folder);

struct ProfileImages {
  SettingsBlock settings{};
  std::vector<uint8_t> keyTable;  // empty: the keyboard's table is too large to write
  MacroImage macros;
  bool hasMacros = false;         // a key plays a macro
};

struct ProfileBuild {
  enum Status { kReady, kNotRead, kMacrosTooLong, kNoMacroMemory } status = kNotRead;
  int overflowEvents = 0;
  ProfileImages images;
  bool ok() const { return status == kReady; }
};

// copy: the active settings block as read (byte 16 is cleared here).
// memory: attached (its key table read), or with a table too large to write.
ProfileBuild BuildProfileImages(const KeyboardMemory& memory, const SettingsBlock& copy, const ProfileSource& source);

enum class ProfileStep { kNone, kMacros, kKeyTable, kSettings };
// "writing the macros", "writing the key table", "writing the settings block".
std::string_view ProfileStepText(ProfileStep step);

// Writes in order, stops at the first failed step and returns it (kNone: all
// written).
ProfileStep WriteProfileImages(KeyboardMemory& memory, const ProfileImages& images);

}  // namespace keyboard
