#pragma once
// What follows a change of the current profile, shared by the profile bar's
// rows and the main window's profile-switch timer.

#include <filesystem>

namespace controls {
class CDeviceProfileUI;
}

namespace devices {
class CTessaronUSBDevice;
}

namespace shell {
class CMainWnd;
}

namespace shell::routing {

// The device object of the selected device when bar lies on its page; null
// otherwise (no device, another page, or a page without a device object).
devices::CTessaronUSBDevice* DeviceOfBar(CMainWnd& window, controls::CDeviceProfileUI& bar);

// TIMER_PROFILE_SWITCH: the profile chosen in the selected device's
// drop-down becomes its current profile.
void ApplyChosenProfile(CMainWnd& window);

// The current profile of bar's device changed (switched or reset): the
// device loads it and writes it into the hardware (Commit).
void ProfileChanged(CMainWnd& window, controls::CDeviceProfileUI& bar);

// Feature tab n (1..8) was chosen in bar: its device's page shows it
// (SetFunctionTab).
void ShowFeaturePage(CMainWnd& window, controls::CDeviceProfileUI& bar, int tab);

// True when path parses as JSON and carries "profilename" and "profileUUID".
bool IsProfileDocument(const std::filesystem::path& path);

}  // namespace shell::routing
