#pragma once
// The way the tool reaches the devices. DirectRoute opens them itself (when
// the program is not running); BusRoute asks the running program over D-Bus,
// which owns them then. Both answer the same requests with the same records
// and the same exit codes.

#include <filesystem>
#include <string>
#include <vector>

#include "cli/ctl_records.h"

namespace cli {

class CtlRoute {
 public:
  virtual ~CtlRoute() = default;

  virtual Status List(std::vector<DeviceRow>* rows) = 0;
  virtual Status Info(Kind kind, InfoRecord* info) = 0;
  virtual Status Battery(Kind kind, BatteryRecord* battery) = 0;
  virtual Status GetDpi(Kind kind, DpiRecord* dpi) = 0;
  // stage is 1-based; dpi is checked against the device's range and step.
  virtual Status SetDpi(Kind kind, int stage, int dpi, DpiRecord* after) = 0;
  virtual Status Light(Kind kind, const LightRequest& request) = 0;

  virtual Status ProfileList(Kind kind, ProfileListRecord* list) = 0;
  // Selects a profile by name (any letter case) and writes it into the device.
  virtual Status ProfileSelect(Kind kind, const std::string& name) = 0;
  // Writes profile `name` (empty: the selected one) to file.
  virtual Status ProfileExport(Kind kind, const std::string& name, const std::filesystem::path& file) = 0;
  // Adds the document at file as a new profile; *added is its name.
  virtual Status ProfileImport(Kind kind, const std::filesystem::path& file, std::string* added) = 0;
  // Writes a profile into the device: the selected one (empty), one of the
  // list by name, or a profile document file.
  virtual Status ProfileApply(Kind kind, const std::string& nameOrFile) = 0;
};

}  // namespace cli
