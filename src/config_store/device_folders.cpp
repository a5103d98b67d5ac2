/*
 * Builds the paths of the default data folder, of files inside it, and of a device's light
 * configuration by joining name constants to the platform's data directories.
 */
#include "config_store/device_folders.h"

#include <string>

#include "platform/sys/paths.h"

namespace config_store {

std::filesystem::path DefaultDataFolder() { return sys::DataDir() / "DefaultData"; }

std::filesystem::path DefaultProfilePath(std::string_view deviceFolder) {
  // For folder "HD" this gives DefaultData/HD.Json.
  return DefaultDataFolder() / (std::string(deviceFolder) + std::string(kProfileExtension));
}

std::filesystem::path DefaultLightNamesPath() { return DefaultDataFolder() / std::string(kDefaultLightFileName); }

std::filesystem::path LightConfigPath(std::string_view deviceFolder) {
  return sys::DeviceDataDir(deviceFolder) /
         (std::string(kLightConfigName) + std::string(kLightConfigExtension));
}

}  // namespace config_store
