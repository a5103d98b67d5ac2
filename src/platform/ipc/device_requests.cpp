#include "platform/ipc/device_requests.h"

#include <QDBusMetaType>

namespace ipc {

QDBusArgument& operator<<(QDBusArgument& arg, const DeviceListRecord& r) {
  arg.beginStructure();
  arg << r.kind << r.vendor << r.product << r.link << r.answering << r.firmware << r.battery << r.powerState
      << r.onboardProfile << r.profile;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DeviceListRecord& r) {
  arg.beginStructure();
  arg >> r.kind >> r.vendor >> r.product >> r.link >> r.answering >> r.firmware >> r.battery >> r.powerState >>
      r.onboardProfile >> r.profile;
  arg.endStructure();
  return arg;
}

void RegisterDeviceRequestTypes() {
  static const bool once = [] {
    qDBusRegisterMetaType<DeviceListRecord>();
    qDBusRegisterMetaType<DeviceListRecords>();
    return true;
  }();
  (void)once;
}

}  // namespace ipc
