#pragma once
// The tool's own way to the devices, used while the program is not running:
// it finds the devices the way the program's detection does (the
// supported-interface table over the HID enumeration, which honours
// TALVO_VIRTUAL_HID_DIR), opens a device's command interface exclusively
// (the advisory lock every opener of the HID layer honours, so the program
// and the tool never write to one device at once), and reads and writes the
// device through the same plain functions the device pages use. Profile
// files are the device's own ("ProfileList.ini" and the profile documents in
// its user data folder).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/ctl_route.h"
#include "device_link/command_transport.h"

namespace cli {

class DirectRoute : public CtlRoute {
 public:
  explicit DirectRoute(const devlink::LinkTimeouts& timeouts = devlink::LinkTimeouts{});

  Status List(std::vector<DeviceRow>* rows) override;
  Status Info(Kind kind, InfoRecord* info) override;
  Status Battery(Kind kind, BatteryRecord* battery) override;
  Status GetDpi(Kind kind, DpiRecord* dpi) override;
  Status SetDpi(Kind kind, int stage, int dpi, DpiRecord* after) override;
  Status Light(Kind kind, const LightRequest& request) override;
  Status ProfileList(Kind kind, ProfileListRecord* list) override;
  Status ProfileSelect(Kind kind, const std::string& name) override;
  Status ProfileExport(Kind kind, const std::string& name, const std::filesystem::path& file) override;
  Status ProfileImport(Kind kind, const std::filesystem::path& file, std::string* added) override;
  Status ProfileApply(Kind kind, const std::string& nameOrFile) override;

  // One device found among the HID interfaces: its command collection.
  struct Present {
    Kind kind = Kind::kMouse;
    uint16_t deviceType = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    bool receiver = false;
    std::string commandPath;
    // The device's identity as the program keeps it: its cable identity
    // (a mouse through its receiver is still 320F:222E there).
    uint16_t identityVendor = 0;
    uint16_t identityProduct = 0;
  };
  // One entry per kind, in list order; a mouse on cable and receiver at once
  // is reached by cable.
  static std::vector<Present> FindPresent();

 private:
  class Opened;
  // Opens the kind's command interface exclusively; kExitNoDevice when it is
  // not attached, kExitDeviceError when it cannot be opened (in use).
  Status Open(Kind kind, std::unique_ptr<Opened>* opened);
  Status ApplyMouse(Opened& device, const std::filesystem::path& document);
  // direct_devices.cpp: the keyboard, the pad and the headset.
  Status LightOther(Kind kind, const LightRequest& request);
  Status ApplyKeyboard(Opened& device, const std::filesystem::path& document);
  Status ApplyPad(Opened& device, const std::filesystem::path& document);
  Status ApplyHeadset(Opened& device, const std::filesystem::path& document);
  void FillRow(Opened& device, DeviceRow* row);

  devlink::LinkTimeouts timeouts_;
};

}  // namespace cli
