/*
 * Maps a device type and sub-type to an icon prefix, then builds the four picture paths and the
 * name text id from that prefix. Because everything derives from the prefix, an empty prefix
 * leaves every other field empty.
 */
#include "panels/device_list/device_icons.h"

#include "platform/sys/device_type.h"

namespace panels {

QString DeviceIconPrefix(int type, int subType) {
  switch (type) {
    case sys::DEVICE_KEYBOARD_CABLE: return QStringLiteral("kb");
    case sys::DEVICE_MOUSE_CABLE: return QStringLiteral("ms");
    case sys::DEVICE_MOUSE_PAD:
      if (subType == 0) return QStringLiteral("hard_mp");
      if (subType == 1) return QStringLiteral("soft_mp");
      // A pad of any other sub-type gets an empty prefix, unlike an unknown type, which gets
      // "unknow"; DeviceIconsFor then returns with no paths set.
      return {};
    case sys::DEVICE_HEADSET_OTHER:
    case sys::DEVICE_HEADSET: return QStringLiteral("hd");
    case sys::DEVICE_HUB: return QStringLiteral("hub");
    default: return QStringLiteral("unknow");
  }
}

DeviceIcons DeviceIconsFor(int type, int subType) {
  DeviceIcons icons;
  icons.prefix = DeviceIconPrefix(type, subType);
  if (icons.prefix.isEmpty()) return icons;
  const QString base = QStringLiteral("common/device_ico/") + icons.prefix;
  icons.normal = base + QStringLiteral("_device_normal.png");
  icons.selected = base + QStringLiteral("_device_selected.png");
  icons.synchroNormal = base + QStringLiteral("_device_synchro_normal.png");
  icons.synchroSelected = base + QStringLiteral("_device_synchro_selected.png");
  icons.nameTextId = icons.prefix + QStringLiteral("_device_name_text");
  return icons;
}

}  // namespace panels
