#pragma once
// The structured device requests of the D-Bus interface (docs/dbus-interface.md,
// "Device requests"): what the command-line tool asks the running program,
// which owns the devices while it runs. The service checks the arguments and
// hands each request to a DeviceRequestHandler (the main window); the record
// types and the error names are shared with the tool's client side.

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ipc {

// Error replies of the device requests; the tool turns them into its exit
// codes (NoDevice 3, OutOfRange 2, Failed 1).
inline constexpr std::string_view kErrorNoDevice = "org.talvo.QM640.Error.NoDevice";
inline constexpr std::string_view kErrorOutOfRange = "org.talvo.QM640.Error.OutOfRange";
inline constexpr std::string_view kErrorFailed = "org.talvo.QM640.Error.Failed";

// One attached device, as ListDevices answers it: D-Bus (sqqsbiiiis).
struct DeviceListRecord {
  QString kind;      // "mouse", "keyboard", "pad", "headset"
  uint16_t vendor = 0;
  uint16_t product = 0;
  QString link;      // "cable" or "receiver"
  bool answering = true;
  int32_t firmware = -1;
  int32_t battery = -1;       // percent; -1 unknown
  int32_t powerState = -1;    // 0 full, 1 charging, 2 on battery; -1 unknown
  int32_t onboardProfile = -1;  // 0-based; -1 unknown
  QString profile;   // name of the selected profile
};
using DeviceListRecords = QList<DeviceListRecord>;

QDBusArgument& operator<<(QDBusArgument& arg, const DeviceListRecord& r);
const QDBusArgument& operator>>(const QDBusArgument& arg, DeviceListRecord& r);

// Registers the record types with Qt's D-Bus type system (idempotent).
void RegisterDeviceRequestTypes();

// What a handled request came to.
struct RequestResult {
  enum Code { kDone = 0, kFailed = 1, kOutOfRange = 2, kNoDevice = 3 } code = kDone;
  std::string message;  // one line, when not done
  static RequestResult Done() { return {}; }
  static RequestResult Fail(Code code, std::string message) { return {code, std::move(message)}; }
};

// Implemented by the main window; every call arrives on the UI thread.
// `kind` is checked by the service to be one of the four kind names.
class DeviceRequestHandler {
 public:
  virtual ~DeviceRequestHandler() = default;
  virtual std::vector<DeviceListRecord> ListDevices() = 0;
  // The device's information block as last read.
  virtual RequestResult DeviceInfo(const std::string& kind, std::vector<uint8_t>* block) = 0;
  // The power bytes (at least 2: percent, state).
  virtual RequestResult Battery(const std::string& kind, std::vector<uint8_t>* power) = 0;
  // stage 0: only read. Otherwise sets stage (1-based) to dpi first, as the
  // stage's slider would. Answers the information block, the settings block
  // and the on-board profile it was read from.
  virtual RequestResult Dpi(const std::string& kind, int stage, int dpi, std::vector<uint8_t>* info,
                            std::vector<uint8_t>* settings, int* profile) = 0;
  // -1 in an argument keeps what the device has.
  virtual RequestResult Light(const std::string& kind, int mode, int colour, int brightness, int speed,
                              int direction) = 0;
  virtual RequestResult Profiles(const std::string& kind, std::vector<std::string>* names, int* selected) = 0;
  virtual RequestResult SelectProfile(const std::string& kind, const std::string& name) = 0;
  // The document text of profile `name` (empty: the selected one).
  virtual RequestResult ExportProfile(const std::string& kind, const std::string& name, std::string* document) = 0;
  // Adds a profile from document text under title; *added is its name.
  virtual RequestResult ImportProfile(const std::string& kind, const std::string& title, const std::string& document,
                                      std::string* added) = 0;
  // Writes into the device: profile `name` (empty: the selected one), or,
  // when document is not empty, that document added as a new profile under
  // the title `name` and selected (the program writes only profiles it
  // lists). *applied is the
  // name of the profile written.
  virtual RequestResult ApplyProfile(const std::string& kind, const std::string& name, const std::string& document,
                                     std::string* applied) = 0;
};

}  // namespace ipc

Q_DECLARE_METATYPE(ipc::DeviceListRecord)
