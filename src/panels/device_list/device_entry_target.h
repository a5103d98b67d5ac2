#pragma once
// What a device list entry needs from the device it stands for. The device
// objects (src/devices) implement it; the entry drives them with its timers
// on the UI thread.

namespace dui {
class CControlUI;
}

namespace panels {

class IDeviceEntryTarget {
 public:
  virtual ~IDeviceEntryTarget() = default;

  // The device's command transport is open.
  virtual bool IsLinkOpen() const = 0;
  // The transport is in receiver mode.
  virtual bool IsOnReceiver() const = 0;
  // The power display flag of the device tables (the mouse).
  virtual bool HasPowerDisplay() const = 0;
  // The device's page.
  virtual dui::CControlUI* PageControl() = 0;
  // What the preview timer repaints while the page is shown and the entry
  // selected: the page, unless the device draws its preview in a smaller part
  // of it, or null when the preview's controls repaint themselves when they
  // change (repainting a whole page a hundred times a second costs far more
  // than the preview itself).
  virtual dui::CControlUI* PreviewArea() { return PageControl(); }

  virtual void OnAttached() = 0;       // timer 1001
  virtual void RefreshPreview() = 0;   // timer 1000
  virtual void OnSyncRequest() = 0;    // timer 1002
  virtual void HookTimerA() = 0;       // timer 1003
  virtual void HookTimerB() = 0;       // timer 1004
  virtual void ReadPowerStatus() = 0;  // timer 1005, and 1007 when the device comes back
  virtual bool CheckLink() = 0;        // timers 1001 and 1007 on the receiver
};

}  // namespace panels
