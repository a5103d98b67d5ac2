#pragma once
// The profile files of one device kind as the tool uses them: its profile
// list in its user data folder, finding a profile by name, and checking that
// a file is a profile document before anything is done with it.

#include <filesystem>
#include <optional>
#include <string>

#include "cli/ctl_records.h"
#include "config_store/profile_list.h"

namespace cli {

// Points list at the kind's folders and loads it (on the very first use this
// writes "profile1", as the program does on a device's first start). False
// when the list cannot be read or created.
bool LoadProfileList(Kind kind, config_store::ProfileList& list);

// True when the kind's "ProfileList.ini" exists (nothing is created).
bool HasProfileList(Kind kind);

// The index of the profile with that name (any letter case), or -1.
int FindProfile(const config_store::ProfileList& list, const std::string& name);

// The profile names of the list in UTF-8.
std::vector<std::string> ProfileNames(const config_store::ProfileList& list);

// Empty when the file is a profile document the devices can be given: it
// parses, and carries "profilename", "profileUUID" and a "Device" list whose
// first element is an object; otherwise the reason it is not.
std::string CheckProfileDocument(const std::filesystem::path& file);

// True when the argument of "profile apply" names a file rather than a
// profile of the list: it contains a '/' or ends in ".json" (any case).
bool LooksLikeFile(const std::string& nameOrFile);

}  // namespace cli
