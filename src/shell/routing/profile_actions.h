#pragma once
// What follows a change of the current profile, shared by the profile bar's
// rows and the main window's profile-switch timer.

#include <filesystem>

namespace controls {
class CDeviceProfileUI;
}

namespace shell {
class CMainWnd;
}

namespace shell::routing {

// TIMER_PROFILE_SWITCH: the profile chosen in the selected device's
// drop-down becomes its current profile.
void ApplyChosenProfile(CMainWnd& window);

// The current profile of bar's device was rewritten on disk (reset): the
// device takes it up again.
void ProfileChanged(CMainWnd& window, controls::CDeviceProfileUI& bar);

// Feature tab n (1..8) was chosen in bar: its device's page shows it.
void ShowFeaturePage(CMainWnd& window, controls::CDeviceProfileUI& bar, int tab);

// True when path parses as JSON and carries "profilename" and "profileUUID".
bool IsProfileDocument(const std::filesystem::path& path);

}  // namespace shell::routing
