/*
 * Implements the shared USB device page object. It sets itself up from the per-class tables and
 * opens and closes the command and event HID links. An event thread turns a sync-request usage
 * into a queued timer on the device list entry, and a light-preview thread runs alongside it. It
 * also binds the page's key, light and key-assignment controls. The command transport's I/O lock
 * also guards the event link, so opening, closing and report unpacking never overlap, and Remove
 * tears down in an order that lets blocked reads end before threads are joined.
 */
#include "devices/base/tessaron_usb_device.h"

#include <QMetaObject>

#include <algorithm>
#include <system_error>

#include "config_store/macro_library.h"
#include "config_store/text_util.h"
#include "device_link/command_set.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/device_type.h"
#include "platform/sys/paths.h"
#include "platform/sys/tick.h"

namespace devices {
namespace {

// Clamps a count into 0..high and reports any value that had to change; for example 200 with high
// 170 becomes 170 and is logged as an internal bug.
int Clamp(int n, int high, const char* what) {
  const int clamped = std::clamp(n, 0, high);
  if (clamped != n) sys::DebugInternalBug(std::string(what) + " " + std::to_string(n) + " is outside 0.." +
                                          std::to_string(high) + "; clamped");
  return clamped;
}

// Depth-first: the first control of the subtree (the root excluded) whose class is `className`.
dui::CControlUI* FindByClass(const dui::CControlUI* root, const QString& className) {
  // Each child's subtree is searched before its next sibling, so the first match in document order
  // is returned.
  for (dui::CControlUI* child : root->GetChildControls()) {
    if (child->GetClass() == className) return child;
    if (dui::CControlUI* found = FindByClass(child, className)) return found;
  }
  return nullptr;
}

}  // namespace

CTessaronUSBDevice::CTessaronUSBDevice() = default;

// The destructor runs the full teardown, so the threads that use this object are stopped before
// its members are destroyed.
CTessaronUSBDevice::~CTessaronUSBDevice() { Remove(); }

QString CTessaronUSBDevice::GetClass() const { return QString::fromLatin1(kClassName); }

void CTessaronUSBDevice::Notify(dui::TNotifyUI& msg) { (void)msg; }

// --- set-up -------------------------------------------------------------------

void CTessaronUSBDevice::SetKeyCount(int n) {
  n = Clamp(n, kMaxKeyCount, "key-button count");
  // The array is rebuilt with all entries null only when the size changes; an equal count keeps
  // the bound buttons.
  if (static_cast<size_t>(n) != keyButtons_.size()) keyButtons_.assign(static_cast<size_t>(n), nullptr);
}

void CTessaronUSBDevice::SetLedCount(int n) {
  n = Clamp(n, kMaxLedCount, "LED count");
  // The LED buffers and counts change under previewLock_, which StartLightThread also takes for
  // the preview state.
  std::lock_guard lock(previewLock_);
  // Compared with the LED store's own count, so a repeated call leaves buttons, exchange buffers
  // and the drawn flag untouched.
  if (static_cast<size_t>(n) == leds_.Count()) return;
  lightButtons_.assign(static_cast<size_t>(n), nullptr);
  leds_.SetCount(static_cast<size_t>(n));
  exchange_.Resize(static_cast<size_t>(n));
  ledCount_.store(n);
  // Cleared so the preview does not treat the frame drawn for the old LED count as already drawn.
  staticDrawn_ = false;
}

void CTessaronUSBDevice::SetPowerControl(panels::CMpDevicePowerUI* power) { powerControl_ = power; }
panels::CMpDevicePowerUI* CTessaronUSBDevice::GetPowerControl() const { return powerControl_; }

void CTessaronUSBDevice::SetIdentity(const devlink::InterfaceEntry& entry) {
  identity_ = entry;
  deviceType_ = entry.deviceType;
  role_ = entry.role;
}

void CTessaronUSBDevice::SetListItem(panels::CDeviceOptionUI* item) {
  listItem_ = item;
  // The atomic copy is what OnEventUsage reads on the event thread; listItem_ is read by
  // GetListItem.
  listItemForThreads_.store(item);
}

panels::CDeviceOptionUI* CTessaronUSBDevice::GetListItem() const { return listItem_; }

bool CTessaronUSBDevice::SetUpFromTables(int deviceClass, const QString& layoutName, dui::HWND mainWnd,
                                         const devlink::InterfaceEntry& identity, panels::CMpDevicePowerUI* power) {
  // An out-of-range class sets nothing and returns false.
  if (deviceClass < 0 || deviceClass >= kDeviceClassCount) return false;
  const DeviceOptionRow& option = kDeviceOptionTable[static_cast<size_t>(deviceClass)];
  const DeviceLayoutRow& layout = kDeviceLayoutTable[static_cast<size_t>(deviceClass)];
  SetLayoutName(layoutName);
  SetMainWindow(mainWnd);
  // Counts, layout name and identity are all set before InitControls, which sizes and indexes its
  // button tables from the counts and whose key-assignment set-up branches on the device type.
  SetKeyCount(layout.keyCount);
  SetLedCount(layout.ledCount);
  SetDeviceClass(deviceClass);
  SetPowerDisplay(layout.powerDisplay);
  // Only the mouse class takes the mirrored LED from the table.
  if (deviceClass == kClassMouse) SetMirroredLed(layout.mirroredLed);
  SetDeviceName(std::string(option.deviceName));
  SetPowerControl(power);
  SetIdentity(identity);
  SetDefaultLightIndex(option.defaultLightRow);
  SetLightConfigName(std::string(layout.lightConfigName));
  InitControls();
  return true;
}

// --- life -----------------------------------------------------------------------

int CTessaronUSBDevice::AttachLink(const devlink::InterfaceEntry& slot) {
  // The slot's type picks the receiver or cable HID interface, and the link mode is recorded to
  // match.
  const bool receiver = sys::IsReceiverType(slot.deviceType);
  bool ok = true;
  {
    std::lock_guard io(transport_.IoLock());
    // A transport that is already open is left as it is and counts as success; the slot is
    // recorded only on a fresh open.
    if (!transport_.IsOpen()) {
      hid::CHidInterface& link = receiver ? transport_.ReceiverLink() : transport_.CableLink();
      ok = link.Open(slot.path, true, true, true, false);
      if (ok) {
        transport_.SetOpen(true);
        transport_.SetLinkMode(receiver ? devlink::LINK_RECEIVER : devlink::LINK_CABLE);
        boundSlot_ = slot;
      }
    }
  }
  if (!ok) sys::DebugOutF("%s: the command link did not open", deviceName_.c_str());
  WakePreview();
  return ok ? devlink::RESULT_OK : devlink::RESULT_NOT_DONE;
}

int CTessaronUSBDevice::Commit() {
  // Committing needs an open link; it then reloads the profile and refreshes the page.
  if (!IsOpen()) return devlink::RESULT_NOT_DONE;
  ReloadFromProfile();
  RefreshUi();
  return devlink::RESULT_OK;
}

void CTessaronUSBDevice::Suspend() {
  // Suspend only marks the device and turns host lighting off; the links stay open.
  suspended_.store(true);
  SetHostLighting(false);
}

void CTessaronUSBDevice::Resume(bool hostLighting) {
  suspended_.store(false);
  SetHostLighting(hostLighting);
  WakePreview();
}

void CTessaronUSBDevice::DetachLink() {
  // The flag first, so that no operation starts on a link being closed.
  transport_.SetOpen(false);
  {
    std::lock_guard io(transport_.IoLock());
    // Both interfaces are closed whichever one was opened, under the I/O lock so that no transfer
    // runs meanwhile.
    transport_.CableLink().Close();
    transport_.ReceiverLink().Close();
  }
  // The event link is closed as well, which also stops the event thread when the link was open.
  CloseEventLink();
}

void CTessaronUSBDevice::Remove() {
  StopLightThread();
  // Closing the event link ends the event thread's read, then stops it.
  CloseEventLink();
  // Called again because CloseEventLink returns early, without stopping the thread, when the event
  // link was already closed.
  StopEventThread();
  DetachLink();
  // A thread that was late is joined now that nothing it waits for is left.
  if (lastLightStop_ == sys::StopOutcome::TimedOut) lightThread_.Stop(sys::kInfinite);
  if (lastEventStop_ == sys::StopOutcome::TimedOut) eventThread_.Stop(sys::kInfinite);
}

// --- event link -----------------------------------------------------------------

bool CTessaronUSBDevice::OpenEventLink(const std::string& path, bool startThread) {
  // The link is opened only while it is closed. A failed open leaves the flag false but still
  // starts the thread when asked; that thread then waits on eventWake_.
  if (!eventLinkOpen_.load()) {
    std::lock_guard io(transport_.IoLock());
    if (eventTransport_.CableLink().Open(path, true, true, true, false)) eventLinkOpen_.store(true);
  }
  if (startThread && !eventThread_.IsRunning()) StartEventThread();
  // Setting eventWake_ wakes a thread that is waiting for the link to open.
  eventWake_.Set();
  return eventLinkOpen_.load();
}

void CTessaronUSBDevice::CloseEventLink() {
  // A closed link means nothing is done here, not even stopping the thread.
  if (!eventLinkOpen_.load()) return;
  // Close first: the event thread waits in a read that only closing the
  // link ends; stopping it before would wait out the whole bound.
  {
    std::lock_guard io(transport_.IoLock());
    // The flag is cleared inside the lock, so EventPass, which rechecks it under the same lock,
    // cannot unpack a report from a closed link.
    eventLinkOpen_.store(false);
    eventTransport_.CableLink().Close();
  }
  StopEventThread();
}

void CTessaronUSBDevice::StartEventThread() {
  // A failure to create the thread is logged, and the device runs on without events.
  try {
    eventThread_.Start([this](sys::Event& exitEvent) { EventThreadBody(exitEvent); });
  } catch (const std::system_error& e) {
    sys::DebugInternalBug(std::string("event thread could not start: ") + e.what());
  }
}

void CTessaronUSBDevice::StopEventThread() {
  const sys::StopOutcome outcome = eventThread_.Stop(kThreadStopBoundMs);
  // A thread that was not running leaves lastEventStop_ as it was, so an earlier time-out stays
  // recorded for Remove.
  if (outcome == sys::StopOutcome::NotRunning) return;
  lastEventStop_ = outcome;
  LogStop(outcome);
}

void CTessaronUSBDevice::EventThreadBody(sys::Event& exitEvent) {
  while (!exitEvent.IsSet()) {
    if (!eventLinkOpen_.load()) {
      // Nothing to read until the link opens (or the thread is stopped).
      if (sys::Event::WaitAny({&exitEvent, &eventWake_}, sys::kInfinite) == 0) break;
      continue;
    }
    // The read blocks without a time-out. A failed pass returns -1, and the loop then rechecks the
    // exit event and the open flag before reading again.
    EventPass(sys::kInfinite);
  }
  sys::DebugOut(kEventThreadExitText);
}

int CTessaronUSBDevice::EventPass(uint32_t readTimeoutMs) {
  if (!eventLinkOpen_.load()) return -1;
  hid::CHidInterface& link = eventTransport_.CableLink();
  uint8_t report[64] = {};
  uint32_t got = 0;
  // The read happens outside the I/O lock so that a blocked read holds up neither command
  // transfers nor closing.
  if (!link.Read(report, sizeof report, &got, readTimeoutMs)) return -1;
  int usage = -1;
  {
    // Under the I/O lock, so that the link cannot close under the unpack.
    std::lock_guard io(transport_.IoLock());
    if (!eventLinkOpen_.load() || !link.UnpackInputReport(report, got)) return -1;
    const std::vector<hid::HidDataItem> items = link.DataItems(hid::ReportType::Input);  // a copy
    // Only the first data item counts; a report with none yields -1.
    if (items.empty()) return -1;
    const hid::HidDataItem& item = items[0];
    // Button data yields its first pressed usage, or 0 when none is pressed; any other data yields
    // the item's usage value.
    if (item.isButtonData) usage = item.usageList.empty() ? 0 : item.usageList[0];
    else usage = item.usage;
  }
  OnEventUsage(static_cast<uint16_t>(usage));
  return usage;
}

void CTessaronUSBDevice::OnEventUsage(uint16_t usage) {
  // Only the sync-request usage is acted on; every other usage is ignored.
  if (usage != kUsageSyncRequest) return;
  sys::DebugOut(kSyncRequestText);
  // Read from the atomic copy because this runs on the event thread.
  panels::CDeviceOptionUI* item = listItemForThreads_.load();
  if (!item) return;
  // The entry's timers belong to the UI thread.
  QMetaObject::invokeMethod(
      item, [item] { item->SetTimer(panels::kTimerSync, panels::kSyncDelayMs); }, Qt::QueuedConnection);
}

// --- flags and folders ------------------------------------------------------------

int CTessaronUSBDevice::SetHostLighting(bool on) {
  hostLighting_.store(on);
  // Switching host lighting off, or a family other than keyboard, only stores the flag; a command
  // is sent only when switching it on for a keyboard, and that needs an open link.
  if (!on || sys::DeviceFamily(deviceType_) != sys::kFamilyKeyboard) return devlink::RESULT_OK;
  if (!IsOpen()) return devlink::RESULT_NOT_DONE;
  return devlink::HostLighting(transport_);
}

void CTessaronUSBDevice::SetWindowHidden(bool hidden) {
  windowHidden_.store(hidden);
  WakePreview();
}

std::filesystem::path CTessaronUSBDevice::ProfileFolder() const {
  // A device name that is not a plain file name gives an empty path, which MacroLibraryNames
  // treats as no folder.
  if (!sys::IsPlainFileName(deviceName_)) {
    sys::DebugInternalBug("profile folder: the device name is not a plain folder name");
    return {};
  }
  // Appending "" gives the folder path a trailing separator.
  return sys::DeviceDataDir(deviceName_) / "";
}

std::filesystem::path CTessaronUSBDevice::DefaultDataFolder() { return sys::DataDir() / "DefaultData" / ""; }

std::filesystem::path CTessaronUSBDevice::DefaultProfilePath() const {
  // The default profile is <data dir>/DefaultData/<device name>.Json.
  return DefaultDataFolder() / (deviceName_ + ".Json");
}

// --- page -------------------------------------------------------------------------

controls::CDeviceKeyButtonUI* CTessaronUSBDevice::KeyButton(int index) const {
  // An out-of-range index, including a negative one, gives nullptr.
  if (index < 0 || static_cast<size_t>(index) >= keyButtons_.size()) return nullptr;
  return keyButtons_[static_cast<size_t>(index)];
}

controls::CDeviceKeyButtonUI* CTessaronUSBDevice::LightButton(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= lightButtons_.size()) return nullptr;
  return lightButtons_[static_cast<size_t>(index)];
}

controls::CSelectPanelUI* CTessaronUSBDevice::SelectPanel() const { return selectPanel_; }

void CTessaronUSBDevice::InitControls() {
  // A device without a page layout ends up with no key or LED slots at all.
  if (layoutName_.isEmpty()) {
    SetKeyCount(0);
    SetLedCount(0);
    keyButtons_.clear();
    lightButtons_.clear();
    return;
  }
  // Entries are reset to null so that buttons from an earlier page are not kept when this page
  // lacks them.
  std::fill(keyButtons_.begin(), keyButtons_.end(), nullptr);
  std::fill(lightButtons_.begin(), lightButtons_.end(), nullptr);
  SetUpKeySetPanel();
  // The select panel is found by class anywhere below this control; without it no button is bound.
  selectPanel_ = dynamic_cast<controls::CSelectPanelUI*>(FindByClass(this, controls::CSelectPanelUI::kClassName));
  if (!selectPanel_) {
    sys::DebugOutF("%s: no \"SelectPanel\" on the page", deviceName_.c_str());
    return;
  }
  const int keyCount = GetKeyCount();
  const int ledCount = GetLedCount();
  for (controls::CDeviceKeyButtonUI* button : selectPanel_->GetKeyButtons()) {
    std::string prefix;
    int n = -1;
    // A button named "key_N" is bound as key N, and user data "light_N" binds it as LED N, so one
    // button can be both.
    if (config_store::SplitIndexedName(button->GetName().toStdString(), prefix, n) && prefix == "key_") {
      if (n >= 0 && n < keyCount) keyButtons_[static_cast<size_t>(n)] = button;
      else sys::DebugOutF("%s: key button \"%s\" beyond the %d keys, ignored", deviceName_.c_str(),
                          button->GetName().toUtf8().constData(), keyCount);
    }
    if (config_store::SplitIndexedName(button->GetUserData().toStdString(), prefix, n) && prefix == "light_") {
      if (n >= 0 && n < ledCount) {
        lightButtons_[static_cast<size_t>(n)] = button;
        // Each bound light button starts lit with an all-bits-set colour word and brightness 255.
        button->SetLight(true, 0xFFFFFFFFu, 255);
      } else {
        sys::DebugOutF("%s: light button \"%s\" beyond the %d LEDs, ignored", deviceName_.c_str(),
                       button->GetUserData().toUtf8().constData(), ledCount);
      }
    }
  }
}

// --- key assignment ------------------------------------------------------------

panels::CKeySetControlUI* CTessaronUSBDevice::KeySetPanel() const {
  return dynamic_cast<panels::CKeySetControlUI*>(FindSubControl(QString::fromLatin1(panels::CKeySetControlUI::kItemName)));
}

void CTessaronUSBDevice::SetUpKeySetPanel() {
  const uint16_t family = sys::DeviceFamily(deviceType_);
  // Only the keyboard and mouse families have a key-assignment panel; other families return before
  // the panel is looked up, so keySetPanelSetUp_ stays false.
  if (family != sys::kFamilyKeyboard && family != sys::kFamilyMouse) return;
  panels::CKeySetControlUI* panel = KeySetPanel();
  if (!panel) return;
  panel->BindControls();
  // The panel takes 1 for a keyboard and 2 for a mouse.
  panel->SetDeviceType(family == sys::kFamilyKeyboard ? 1 : 2);
  panel->ShowEditor(false);
  panel->FillMacroList(MacroLibraryNames());
  keySetPanelSetUp_ = true;
}

std::vector<std::wstring> CTessaronUSBDevice::MacroLibraryNames() const {
  const std::filesystem::path folder = ProfileFolder();
  // Without a valid profile folder the macro list is empty.
  if (folder.empty()) return {};
  config_store::MacroLibrary library;
  library.SetFolder(folder);
  library.Load();
  return library.Names();
}

void CTessaronUSBDevice::SelectKey(int index) {
  config_store::KeyAssignmentEntry entry;
  // A key without an assignment entry changes neither the selection nor the panel.
  if (!GetKeyEntry(index, &entry)) {
    sys::DebugOutF("%s: key %d has no assignment to show", deviceName_.c_str(), index);
    return;
  }
  selectedKey_ = index;
  // Set-up is tried again here in case the panel was not found when the controls were first bound.
  if (!keySetPanelSetUp_) SetUpKeySetPanel();
  panels::CKeySetControlUI* panel = KeySetPanel();
  if (!panel) return;
  // The macro list is refilled on each selection, so macros added since set-up appear.
  panel->FillMacroList(MacroLibraryNames());
  panel->ShowEditor(true);
  panel->LoadEntry(entry);
}

void CTessaronUSBDevice::BindLightButton(int index, controls::CDeviceKeyButtonUI* button) {
  if (index < 0 || static_cast<size_t>(index) >= lightButtons_.size()) {
    sys::DebugOutF("%s: light button %d beyond the %d LEDs, ignored", deviceName_.c_str(), index, GetLedCount());
    return;
  }
  lightButtons_[static_cast<size_t>(index)] = button;
  // Unlike InitControls, this stores a null button as well, which clears that LED's binding.
  if (button) button->SetLight(true, 0xFFFFFFFFu, 255);
}

void CTessaronUSBDevice::SetFunctionTab(int tab) {
  lastFunctionTab_ = tab;
  // The two tab layouts are looked up once only; one that is missing stays null from then on, and
  // its selection is skipped.
  if (!functionSwitchesLooked_) {
    functionSwitch_ = dynamic_cast<dui::CTabLayoutUI*>(FindSubControl("device_function_switch"));
    keyFunctionSwitch_ = dynamic_cast<dui::CTabLayoutUI*>(FindSubControl("device_key_function_switch"));
    functionSwitchesLooked_ = true;
  }
  auto keyPage = [this](int page) {
    if (functionSwitch_) functionSwitch_->SelectItem(0);
    if (keyFunctionSwitch_) keyFunctionSwitch_->SelectItem(page);
  };
  auto functionPage = [this](int page) {
    if (functionSwitch_) functionSwitch_->SelectItem(page);
  };
  const uint16_t family = sys::DeviceFamily(deviceType_);
  // Key pages first switch the outer layout to item 0. Tabs 2 and 6 give key page 1, tabs 3 and 8
  // function page 1, tab 5 function page 2 and tab 7 key page 2. Tab 4 gives function page 3 for
  // keyboards and mice and key page 2 otherwise, and any other tab gives key page 0.
  switch (tab) {
    case 2:
    case 6: keyPage(1); break;
    case 3:
    case 8: functionPage(1); break;
    case 4:
      if (family == sys::kFamilyKeyboard || family == sys::kFamilyMouse) functionPage(3);
      else keyPage(2);
      break;
    case 5: functionPage(2); break;
    case 7: keyPage(2); break;
    default: keyPage(0); break;
  }
}

// --- light info -------------------------------------------------------------------

void CTessaronUSBDevice::SetLightInfo(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  // Only the low 16 bits of the fourth word are kept; for example 0x12345678 is stored as 0x5678.
  lightInfo_ = {w0, w1, w2, w3 & 0xFFFFu};
}

void CTessaronUSBDevice::SetAudioLightSetting(uint32_t w0, uint32_t w1, uint32_t w2) {
  audioLight_ = {w0, w1, w2};
  // The words are stored even when no view is bound to show them.
  if (audioLightView_) audioLightView_->SetAudioLightInfo(audioLight_);
}

std::array<uint32_t, 3> CTessaronUSBDevice::GetAudioLightSetting(bool takeColour) {
  std::array<uint32_t, 3> words{};
  // The view's words replace the stored ones only when it reports success; otherwise the last
  // stored setting is returned.
  if (audioLightView_ && audioLightView_->GetAudioLightInfo(takeColour, &words)) audioLight_ = words;
  return audioLight_;
}

// --- threads ----------------------------------------------------------------------

void CTessaronUSBDevice::LogStop(sys::StopOutcome outcome) {
  switch (outcome) {
    case sys::StopOutcome::Ended: sys::DebugOut(kThreadEndedText); break;
    case sys::StopOutcome::TimedOut: sys::DebugOut(kThreadTimedOutText); break;
    case sys::StopOutcome::NotRunning: break;
  }
}

void CTessaronUSBDevice::StartLightThread() {
  // A running preview thread is stopped first, and the pacing and drawn flags are reset under the
  // preview lock before the new thread starts.
  StopLightThread();
  {
    std::lock_guard lock(previewLock_);
    paceFresh_ = true;
    staticDrawn_ = false;
  }
  try {
    lightThread_.Start([this](sys::Event& exitEvent) { LightThreadBody(exitEvent); });
  } catch (const std::system_error& e) {
    // The device works on without its preview.
    sys::DebugInternalBug(std::string("light-preview thread could not start: ") + e.what());
  }
}

void CTessaronUSBDevice::StopLightThread() {
  const sys::StopOutcome outcome = lightThread_.Stop(kThreadStopBoundMs);
  if (outcome == sys::StopOutcome::NotRunning) return;
  lastLightStop_ = outcome;
  LogStop(outcome);
}

void CTessaronUSBDevice::LightThreadBody(sys::Event& exitEvent) {
  for (;;) {
    // Each pass receives the current tick and returns how long to wait; previewWake_ cuts the wait
    // short, and index 0, the exit event, ends the loop.
    const PreviewPassResult r = PreviewPass(sys::TickMs());
    if (sys::Event::WaitAny({&exitEvent, &previewWake_}, r.waitMs) == 0) break;
  }
  sys::DebugOut(kLightThreadExitText);
}


}  // namespace devices
