#pragma once
// Icons and name text of a device list entry by device type: the pictures
// lie under "common/device_ico/", named by the type's prefix followed by
// "_device_normal.png", "_device_selected.png", "_device_synchro_normal.png"
// and "_device_synchro_selected.png"; the name text id is the prefix followed
// by "_device_name_text".

#include <QString>

namespace panels {

struct DeviceIcons {
  QString prefix;  // empty: no icons (a mouse pad of an unknown sub-type)
  QString normal;
  QString selected;
  QString synchroNormal;
  QString synchroSelected;
  QString nameTextId;
};

// Keyboard 1 "kb", mouse 2 "ms", mouse pad 3 "hard_mp" (sub-type 0) or
// "soft_mp" (sub-type 1), headset 4 and 7 "hd", hub 5 "hub", anything else
// "unknow".
QString DeviceIconPrefix(int type, int subType);
DeviceIcons DeviceIconsFor(int type, int subType);

}  // namespace panels
