#pragma once
// CDeviceOptionUI ("DeviceOption"): a device's entry in the device list
// "device_select_layout". It shows the device's icon and name, lets the user
// select the device ("device_select") and mark it for synchronised lighting
// ("synchro_device_select"), remembers which page of "device_switch" and which
// power display of "device_power_switch" belong to it, and drives its device
// with its own timers:
//
//   1001 attach      500 ms after the link opened (2000 ms on a receiver)
//   1000 preview     RefreshPreview every 10 ms (cable) / 50 ms (receiver);
//                    every 250 ms while the device's page is off screen
//   1002 sync        OnSyncRequest, armed by the device's event thread
//   1003, 1004       the device's two hook operations
//   1005 power       ReadPowerStatus every 5000 ms (power display on)
//   1007 receiver    watches the receiver link every 3000 ms
//
// Every timer is one-shot: it is killed when it fires and re-armed only as
// each row says. The entry is "connected" while it is shown.

#include <QPointer>
#include <QString>

#include "panels/device_list/device_entry_target.h"
#include "panels/device_list/device_icons.h"
#include "panels/device_list/device_option_timers.h"
#include "platform/dui/button.h"
#include "platform/dui/list.h"
#include "platform/dui/types.h"

namespace panels {

class CDeviceOptionUI : public dui::CListContainerElementUI {
 public:
  static constexpr const char* kClassName = "DeviceOption";
  static constexpr const char* kSelectOption = "device_select";
  static constexpr const char* kSynchroOption = "synchro_device_select";
  static constexpr const char* kNameLabel = "device_name_text";

  QString GetClass() const override;

  // Type (the family type of the device-type row) and sub-type: loads the
  // icons and the name text of the type (device_icons.h).
  void SetDeviceType(int type, int subType = 0);
  int GetDeviceType() const { return type_; }
  int GetSubType() const { return subType_; }
  const DeviceIcons& Icons() const { return icons_; }

  void SetDevice(IDeviceEntryTarget* device, const QString& typeName);
  IDeviceEntryTarget* GetDevice() const { return device_; }
  QString GetTypeName() const { return typeName_; }
  // Where WM_DEVICE_OPTION_STATE goes.
  void SetMainWindow(dui::HWND hwnd) { mainWnd_ = hwnd; }

  void BindTab(const QString& name, int index);
  QString GetBindTabName() const { return tabName_; }
  int GetBindTabIndex() const { return tabIndex_; }
  void BindPowerTab(const QString& name, int index);  // index -1: no power display
  QString GetBindPowerTabName() const { return powerTabName_; }
  int GetBindPowerTabIndex() const { return powerTabIndex_; }

  // Shown entries are connected; hidden ones are not.
  void SetVisible(bool visible = true) override;
  bool IsConnected() const { return connected_; }

  // The "device_select" option, set without a notification.
  void SetSelected(bool selected);
  bool IsSelected() const;
  // The "synchro_device_select" option keeps its own state.
  bool IsSynchroSelected() const;
  void ClearSynchroSelection();

  // Arms the attach timer (1001): 500 ms, or the given period (2000 ms for
  // a receiver link).
  void StartTimer(dui::UINT periodMs = kAttachDelayMs);

  // What a timer does when it fires (the timer already killed); tests call
  // it directly.
  void OnEntryTimer(dui::UINT id);

  // This entry's index in its list (the parent container), or -1.
  int EntryIndex() const;
  int LinkFailures() const { return linkFailures_; }
  // The period the preview timer was last armed with (0: not yet).
  dui::UINT PreviewPeriod() const { return previewPeriod_; }

  void DoEvent(dui::TEventUI& event) override;

 private:
  dui::COptionUI* SelectOption() const;
  dui::COptionUI* SynchroOption() const;
  void SendState(int shown);
  void OnAttachTimer();
  void OnPreviewTimer();
  void OnPowerTimer();
  void OnReceiverWatchTimer();

  int type_ = 0;
  int subType_ = 0;
  DeviceIcons icons_;
  IDeviceEntryTarget* device_ = nullptr;
  QString typeName_;
  dui::HWND mainWnd_ = nullptr;
  QString tabName_;
  int tabIndex_ = -1;
  QString powerTabName_;
  int powerTabIndex_ = -1;
  bool connected_ = false;
  int linkFailures_ = 0;
  dui::UINT previewPeriod_ = 0;
  mutable QPointer<dui::COptionUI> selectOption_;
  mutable QPointer<dui::COptionUI> synchroOption_;
};

}  // namespace panels
