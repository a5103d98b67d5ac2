/*
 * Runs a device list entry: it caches its option sub-controls, loads icons by type, and turns each
 * of its one-shot timers into a call on the bound device. DoEvent catches the entry's timer ids,
 * kills the timer and hands it to OnEntryTimer, whose handlers re-arm only what should run again.
 * The attach timer starts the chain: it checks a receiver link, calls OnAttached and arms the
 * preview, power and receiver-watch timers. WM_DEVICE_OPTION_STATE tells the main window when the
 * entry should be hidden or shown.
 */
#include "panels/device_list/device_option_ui.h"

#include "platform/dui/container.h"
#include "platform/dui/label.h"
#include "platform/dui/messages.h"
#include "platform/dui/paint_manager.h"
#include "platform/sys/debug_output.h"

namespace panels {

QString CDeviceOptionUI::GetClass() const { return QString::fromLatin1(kClassName); }

// Found by name on first use and held in a QPointer, so a destroyed option is looked up again on
// the next call; null while the layout lacks it.
dui::COptionUI* CDeviceOptionUI::SelectOption() const {
  if (!selectOption_) selectOption_ = dynamic_cast<dui::COptionUI*>(FindSubControl(kSelectOption));
  return selectOption_;
}

dui::COptionUI* CDeviceOptionUI::SynchroOption() const {
  if (!synchroOption_) synchroOption_ = dynamic_cast<dui::COptionUI*>(FindSubControl(kSynchroOption));
  return synchroOption_;
}

void CDeviceOptionUI::SetDeviceType(int type, int subType) {
  type_ = type;
  subType_ = subType;
  icons_ = DeviceIconsFor(type, subType);
  // An unknown pad sub-type leaves the option images and the name label as they were.
  if (icons_.prefix.isEmpty()) {
    sys::DebugOutF("device list: no icons for type %d sub-type %d", type, subType);
    return;
  }
  if (dui::COptionUI* option = SelectOption()) {
    option->SetNormalImage(icons_.normal);
    option->SetSelectedImage(icons_.selected);
  } else {
    sys::DebugInternalBug("device list entry: no \"device_select\" option in its layout");
  }
  if (dui::COptionUI* synchro = SynchroOption()) {
    synchro->SetNormalImage(icons_.synchroNormal);
    synchro->SetSelectedImage(icons_.synchroSelected);
  }
  if (auto* label = dynamic_cast<dui::CLabelUI*>(FindSubControl(kNameLabel))) {
    label->SetResourceText(true);
    label->SetText(icons_.nameTextId);
  }
}

void CDeviceOptionUI::SetDevice(IDeviceEntryTarget* device, const QString& typeName) {
  device_ = device;
  typeName_ = typeName;
}

void CDeviceOptionUI::BindTab(const QString& name, int index) {
  tabName_ = name;
  tabIndex_ = index;
}

void CDeviceOptionUI::BindPowerTab(const QString& name, int index) {
  powerTabName_ = name;
  powerTabIndex_ = index;
}

// connected_ follows visibility, so hiding the entry is what marks the device as lost for the
// receiver timers.
void CDeviceOptionUI::SetVisible(bool visible) {
  connected_ = visible;
  CListContainerElementUI::SetVisible(visible);
}

void CDeviceOptionUI::SetSelected(bool selected) {
  if (dui::COptionUI* option = SelectOption()) option->Selected(selected, false);
}

bool CDeviceOptionUI::IsSelected() const {
  dui::COptionUI* option = SelectOption();
  return option && option->IsSelected();
}

bool CDeviceOptionUI::IsSynchroSelected() const {
  dui::COptionUI* option = SynchroOption();
  return option && option->IsSelected();
}

void CDeviceOptionUI::ClearSynchroSelection() {
  if (dui::COptionUI* option = SynchroOption()) option->Selected(false, false);
}

void CDeviceOptionUI::StartTimer(dui::UINT periodMs) { SetTimer(kTimerAttach, periodMs); }

int CDeviceOptionUI::EntryIndex() const {
  auto* list = dynamic_cast<dui::CContainerUI*>(GetParent());
  return list ? list->GetItemIndex(const_cast<CDeviceOptionUI*>(this)) : -1;
}

// The entry index goes as wParam so the main window can find this entry; nothing is sent before
// SetMainWindow.
void CDeviceOptionUI::SendState(int shown) {
  if (!mainWnd_) return;
  dui::SendMessage(mainWnd_, WM_DEVICE_OPTION_STATE, static_cast<dui::WPARAM>(EntryIndex()), shown);
}

void CDeviceOptionUI::DoEvent(dui::TEventUI& event) {
  if (event.Type == dui::UIEVENT_TIMER) {
    const auto id = static_cast<dui::UINT>(event.wParam);
    switch (id) {
      case kTimerPreview:
      case kTimerAttach:
      case kTimerSync:
      case kTimerHookA:
      case kTimerHookB:
      case kTimerPower:
      case kTimerReceiverWatch:
        // Killed before handling so each timer fires once; handlers re-arm it explicitly. Any
        // other timer id falls through to the base class.
        KillTimer(id);
        OnEntryTimer(id);
        return;
      default: break;
    }
  }
  CListContainerElementUI::DoEvent(event);
}

void CDeviceOptionUI::OnEntryTimer(dui::UINT id) {
  // Without a bound device, every timer that fires stays dead.
  if (!device_) return;
  switch (id) {
    case kTimerAttach: OnAttachTimer(); break;
    case kTimerPreview: OnPreviewTimer(); break;
    case kTimerSync: device_->OnSyncRequest(); break;
    case kTimerHookA: device_->HookTimerA(); break;
    case kTimerHookB: device_->HookTimerB(); break;
    case kTimerPower: OnPowerTimer(); break;
    case kTimerReceiverWatch: OnReceiverWatchTimer(); break;
    default: break;
  }
}

void CDeviceOptionUI::OnAttachTimer() {
  const bool receiver = device_->IsOnReceiver();
  // Only an open receiver link is checked; a cable device or a closed link attaches straight away.
  if (receiver && device_->IsLinkOpen()) {
    if (!device_->CheckLink()) {
      // Wraps at 20: after 19 failures the next one makes the count 0.
      linkFailures_ = (linkFailures_ + 1) % kLinkFailureWrap;
      if (connected_) {
        // The main window first, so it sees the entry still connected and
        // can move the selection; it hides the entry. Hide it here as well
        // in case nobody handled the message.
        SendState(0);
        if (connected_) SetVisible(false);
      }
      SetTimer(kTimerAttach, kAttachRetryMs);
      return;
    }
    // Sent on every successful receiver attach, even when the entry is already shown.
    SendState(1);
  }
  device_->OnAttached();
  linkFailures_ = 0;
  SetTimer(kTimerPreview, kPreviewFirstMs);
  if (device_->HasPowerDisplay() && device_->IsLinkOpen()) SetTimer(kTimerPower, kPowerFirstMs);
  // On a receiver, the watch timer takes over link monitoring after the attach.
  if (receiver) SetTimer(kTimerReceiverWatch, kReceiverWatchFirstMs);
}

void CDeviceOptionUI::OnPreviewTimer() {
  device_->RefreshPreview();
  dui::CControlUI* page = device_->PageControl();
  dui::CControlUI* area = device_->PreviewArea();
  // Repaints only while the page is shown and this entry is selected; a null area means the
  // preview controls repaint themselves.
  if (page && area && page->IsVisible() && IsSelected()) area->Invalidate();
  // A closed link stops the preview, which is not re-armed until the next attach.
  if (!device_->IsLinkOpen()) return;
  // isVisible(): the page is on screen (its window shown, its tab current).
  const bool offScreen = page && !page->isVisible();
  // For example, a receiver device with its page on screen gets 50 ms, a cable device 10 ms, and
  // any device whose page is off screen 250 ms.
  previewPeriod_ = offScreen ? kPreviewOffScreenMs : device_->IsOnReceiver() ? kPreviewReceiverMs : kPreviewCableMs;
  SetTimer(kTimerPreview, previewPeriod_);
}

void CDeviceOptionUI::OnPowerTimer() {
  device_->ReadPowerStatus();
  // Stops re-arming once the device no longer reports a power display.
  if (device_->HasPowerDisplay()) SetTimer(kTimerPower, kPowerPeriodMs);
}

void CDeviceOptionUI::OnReceiverWatchTimer() {
  // Not re-armed when the device has left receiver mode, which ends the watch.
  if (!device_->IsOnReceiver()) return;
  if (device_->CheckLink()) {
    // Only state changes are reported; a link that comes back also refreshes the power display at
    // once.
    if (!connected_) {
      SendState(1);
      if (device_->HasPowerDisplay()) device_->ReadPowerStatus();
    }
  } else if (connected_) {
    // Unlike the attach timer, the entry is not hidden here; that is left to the main window's
    // handling of the message.
    SendState(0);
  }
  SetTimer(kTimerReceiverWatch, kReceiverWatchMs);
}

}  // namespace panels
