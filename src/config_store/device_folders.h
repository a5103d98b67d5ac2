#pragma once
// Where each device keeps its files.
//
// | device    | folder name (user data and default profile) | default-light row |
// |-----------|----------------------------------------------|-------------------|
// | mouse     | "mouse"                                      | 1                 |
// | keyboard  | "keyboard"                                   | 0                 |
// | mouse pad | "MousePad"                                   | 2                 |
// | headset   | "HD"                                         | 3                 |
//
// - User data folder of a device: sys::DeviceDataDir(folder), i.e.
//   $XDG_DATA_HOME/TALVO QM640/<folder>/. It holds the profile documents
//   "<profileUUID>.Json", "ProfileList.ini", the light configuration
//   "vorne_light.config" and the custom light effects "<Guid>.light".
// - Default data folder: sys::DataDir()/"DefaultData". It holds the default
//   profile "<folder>.Json" of each device and "default_light.json".
// - The default-light row indexes "DefaultLightName" and "AreaLightName" of
//   "default_light.json" and "LightInfo" of "vorne_light.config".

#include <filesystem>
#include <string_view>

namespace config_store {

inline constexpr std::string_view kMouseFolder = "mouse";
inline constexpr std::string_view kKeyboardFolder = "keyboard";
inline constexpr std::string_view kMousePadFolder = "MousePad";
inline constexpr std::string_view kHeadsetFolder = "HD";

inline constexpr int kKeyboardLightRow = 0;
inline constexpr int kMouseLightRow = 1;
inline constexpr int kMousePadLightRow = 2;
inline constexpr int kHeadsetLightRow = 3;

// Base name of the light configuration file of every device.
inline constexpr std::string_view kLightConfigName = "vorne_light";
inline constexpr std::string_view kLightConfigExtension = ".config";
inline constexpr std::string_view kLightEffectExtension = ".light";
inline constexpr std::string_view kProfileExtension = ".Json";
inline constexpr std::string_view kDefaultLightFileName = "default_light.json";

// sys::DataDir()/"DefaultData".
std::filesystem::path DefaultDataFolder();

// DefaultDataFolder()/<folder>.Json.
std::filesystem::path DefaultProfilePath(std::string_view deviceFolder);

// DefaultDataFolder()/"default_light.json".
std::filesystem::path DefaultLightNamesPath();

// sys::DeviceDataDir(deviceFolder)/"vorne_light.config" (the folder is
// created when missing).
std::filesystem::path LightConfigPath(std::string_view deviceFolder);

}  // namespace config_store
