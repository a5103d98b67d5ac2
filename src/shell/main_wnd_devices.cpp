// The main window's devices: what a bound or freed interface slot means for
// the device objects (creation on first sight, the command link, the event
// link, the mouse's switch between cable and receiver), the device list
// (selection, losing an entry, the no-device page) and the device query.

#include <unistd.h>

#include <QTimer>

#include "device_link/command_set.h"
#include "devices/base/device_tables.h"
#include "devices/mouse/tessaron_mouse_device.h"
#include "platform/dui/container.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/label.h"
#include "platform/dui/messages.h"
#include "platform/hid/device_path.h"
#include "platform/sys/debug_output.h"
#include "shell/routing/macro_recording.h"
#include "shell/main_messages.h"
#include "shell/main_wnd.h"

namespace shell {
namespace {

constexpr const char* kDeviceSwitch = "device_switch";
constexpr const char* kPowerSwitch = "device_power_switch";
constexpr const char* kDeviceList = "device_select_layout";

// After a switch to the receiver: LinkStatus until the device answers.
constexpr int kLinkStatusTries = 26;
constexpr int kLinkStatusRetryMs = 50;

// Family texts of the device debug lines. The headset has its own (it is
// no mouse pad); a type outside the table says so.
const char* FamilyAddedText(uint16_t type) {
  switch (sys::DeviceFamily(type)) {
    case sys::kFamilyKeyboard: return "添加一个键盘设备";
    case sys::kFamilyMouse: return "添加一个鼠标设备";
    case sys::kFamilyMousePad: return "添加一个鼠标垫设备";
    case sys::kFamilyHeadset: return "添加一个耳机设备";
    default: return "添加一个未知设备";
  }
}

const char* FamilyRemovedText(uint16_t type) {
  switch (sys::DeviceFamily(type)) {
    case sys::kFamilyKeyboard: return "删除一个键盘设备";
    case sys::kFamilyMouse: return "删除一个鼠标设备";
    case sys::kFamilyMousePad: return "删除一个鼠标垫设备";
    case sys::kFamilyHeadset: return "删除一个耳机设备";
    default: return "删除一个未知设备";
  }
}

// The device type name the entry and the profiles use.
const char* TypeName(int deviceClass) {
  switch (deviceClass) {
    case devices::kClassMouse: return "mouse";
    case devices::kClassKeyboard: return "keyboard";
    case devices::kClassMousePad: return "MousePad";
    default: return "HD";
  }
}

// The name-text prefix of a family on the stand-in page.
const char* NamePrefix(uint16_t familyType) {
  switch (familyType) {
    case sys::kFamilyKeyboard: return "kb";
    case sys::kFamilyMouse: return "ms";
    case sys::kFamilyMousePad: return "hard_mp";
    default: return "hd";
  }
}

// The interface exists but this user may not open it for reading and
// writing: the udev rules are missing.
bool AccessDenied(const std::string& path) {
  const auto loc = hid::SplitDevicePath(path);
  if (!loc || loc->backend != hid::Backend::Hidraw) return false;
  return ::access(loc->location.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
}

// After a switch to the receiver: asks LinkStatus every 50 ms until the
// device answers (at most 26 times) without holding up the window, so a
// sleeping mouse keeps the page usable; then reads the power status,
// re-runs the device's attach and starts the entry's receiver watch.
class ReceiverLinkCheck : public QObject {
 public:
  ReceiverLinkCheck(QObject* parent, QPointer<devices::CTessaronUSBDevice> device,
                    QPointer<panels::CDeviceOptionUI> entry)
      : QObject(parent), device_(std::move(device)), entry_(std::move(entry)) {}

  void Step() {
    if (!device_ || !device_->IsOpen() || !device_->IsOnReceiver()) {
      deleteLater();
      return;
    }
    if (device_->HasPowerDisplay() && !devlink::LinkStatus(device_->Transport()) && ++tries_ < kLinkStatusTries) {
      sys::DebugOut("获取2.4G模式失败");
      QTimer::singleShot(kLinkStatusRetryMs, this, [this] { Step(); });
      return;
    }
    if (device_->HasPowerDisplay()) device_->ReadPowerStatus();
    if (entry_) {
      device_->OnAttached();
      devlink::ConfigBegin(device_->Transport());
      entry_->SetTimer(panels::kTimerReceiverWatch, panels::kReceiverWatchFirstMs);
    }
    deleteLater();
  }

 private:
  QPointer<devices::CTessaronUSBDevice> device_;
  QPointer<panels::CDeviceOptionUI> entry_;
  int tries_ = 0;
};

}  // namespace

// --- the device list -------------------------------------------------------------

panels::CDeviceOptionUI* CMainWnd::EntryAt(int index) const {
  auto* list = dynamic_cast<dui::CContainerUI*>(m_pm.FindControl(QString::fromLatin1(kDeviceList)));
  if (!list || index < 0 || index >= list->GetCount()) return nullptr;
  return dynamic_cast<panels::CDeviceOptionUI*>(list->GetItemAt(index));
}

int CMainWnd::CountConnectedDevices(int* first) const {
  int count = 0;
  if (first) *first = -1;
  auto* list = dynamic_cast<dui::CContainerUI*>(m_pm.FindControl(QString::fromLatin1(kDeviceList)));
  for (int i = 0; list && i < list->GetCount(); ++i) {
    auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(list->GetItemAt(i));
    if (!entry || !entry->IsConnected()) continue;
    if (first && *first < 0) *first = i;
    ++count;
  }
  return count;
}

devices::CTessaronUSBDevice* CMainWnd::SelectedDevice() const {
  auto* list = dynamic_cast<dui::CContainerUI*>(m_pm.FindControl(QString::fromLatin1(kDeviceList)));
  for (int i = 0; list && i < list->GetCount(); ++i) {
    auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(list->GetItemAt(i));
    if (entry && entry->IsConnected() && entry->IsSelected()) {
      for (const DeviceRecord& r : registry_.Records()) {
        if (r.entry == entry) return r.device.data();
      }
    }
  }
  return nullptr;
}

void CMainWnd::SelectDeviceOption(int index, bool visible, bool select) {
  panels::CDeviceOptionUI* entry = EntryAt(index);
  if (!entry) return;
  entry->SetVisible(visible);
  if (select) {
    if (auto* tab = dynamic_cast<dui::CTabLayoutUI*>(m_pm.FindControl(entry->GetBindTabName()))) {
      tab->SelectItem(entry->GetBindTabIndex());
    }
    if (auto* power = dynamic_cast<dui::CTabLayoutUI*>(m_pm.FindControl(QString::fromLatin1(kPowerSwitch)))) {
      const int p = entry->GetBindPowerTabIndex();
      power->SetVisible(p >= 0);
      if (p >= 0) power->SelectItem(p);
    }
    // One selected entry at a time.
    for (const DeviceRecord& r : registry_.Records()) {
      if (r.entry && r.entry != entry) r.entry->SetSelected(false);
    }
  }
  entry->SetSelected(select);

  int connected = 0, synchro = 0;
  for (const DeviceRecord& r : registry_.Records()) {
    if (!r.entry || !r.entry->IsConnected()) continue;
    ++connected;
    if (r.entry->IsSynchroSelected()) ++synchro;
  }
  if (connected == 0) {
    for (const char* name : {kPowerSwitch, kDeviceSwitch}) {
      if (auto* tab = dynamic_cast<dui::CTabLayoutUI*>(m_pm.FindControl(QString::fromLatin1(name)))) tab->SelectItem(0);
    }
  }
  ShowNoDeviceLink(connected == 0);
  OnConnectedCount(connected);
  // Synchronised lighting needs two devices taking part.
  if (synchro < 2) {
    for (const DeviceRecord& r : registry_.Records()) {
      if (r.entry) r.entry->ClearSynchroSelection();
    }
  }
}

bool CMainWnd::SelectDevicePage(uint16_t familyType) {
  for (const DeviceRecord& r : registry_.Records()) {
    if (r.familyType != familyType || !r.entry || !r.entry->IsConnected()) continue;
    const int index = r.entry->EntryIndex();
    if (index < 0) continue;
    SelectDeviceOption(index, true, true);
    return true;
  }
  return false;
}

void CMainWnd::OnEntryState(int index, bool shown) {
  panels::CDeviceOptionUI* entry = EntryAt(index);
  if (!entry) return;
  if (!shown) {
    LoseEntry(index);
  } else if (!entry->IsConnected()) {
    SelectDeviceOption(index, true, CountConnectedDevices() == 0);
  }
}

void CMainWnd::LoseEntry(int index) {
  panels::CDeviceOptionUI* entry = EntryAt(index);
  if (!entry) return;
  int other = -1;
  if (entry->IsConnected() && entry->IsSelected()) {
    CloseAuxiliaryWindows();
    // A recording in progress belongs to the page that goes away.
    SendMessage(WM_HOOK_ENABLE, 0, 0);
    auto* list = dynamic_cast<dui::CContainerUI*>(m_pm.FindControl(QString::fromLatin1(kDeviceList)));
    for (int i = 0; list && i < list->GetCount() && other < 0; ++i) {
      auto* e = dynamic_cast<panels::CDeviceOptionUI*>(list->GetItemAt(i));
      if (i != index && e && e->IsConnected()) other = i;
    }
  }
  SelectDeviceOption(index, false, false);
  if (other >= 0) SelectDeviceOption(other, true, true);
}

void CMainWnd::SetDevicesWindowHidden(bool hidden) {
  // Every device: a hidden window needs no preview at all.
  for (devices::CTessaronUSBDevice* d : registry_.AllDevices()) d->SetWindowHidden(hidden);
}

void CMainWnd::UpdateAccessNotice() {
  bool denied = false;
  for (const DeviceRecord& r : registry_.Records()) denied |= r.accessDenied && !(r.device && r.device->IsOpen());
  if (dui::CControlUI* c = m_pm.FindControl(QStringLiteral("no_device_access"))) c->SetVisible(denied);
}

// --- device objects --------------------------------------------------------------

devices::CTessaronUSBDevice* CMainWnd::BuildDevicePage(int deviceClass) {
  const devices::DeviceLayoutRow& layout = devices::kDeviceLayoutTable[static_cast<size_t>(deviceClass)];
  const QString file = QString::fromUtf8(layout.pageLayout.data(), static_cast<int>(layout.pageLayout.size()));
  dui::CDialogBuilder builder;
  dui::CControlUI* built = builder.Create(file, this, &m_pm);
  if (auto* mouse = dynamic_cast<devices::CTessaronMouseDevice*>(built)) mouse->SetStageColourPicker(StageColourPicker());
  if (auto* device = dynamic_cast<devices::CTessaronUSBDevice*>(built)) return device;
  delete built;
  // The device's own page is not part of this build: a page that names the
  // device, so that the entry, its selection and its links still work.
  sys::DebugOutF("device page %s is not available; a plain page stands in", file.toUtf8().constData());
  auto* device = new devices::CTessaronUSBDevice();
  auto* column = new dui::CVerticalLayoutUI();
  column->SetAttribute(QStringLiteral("inset"), QStringLiteral("32,32,32,32"));
  column->SetAttribute(QStringLiteral("childpadding"), QStringLiteral("10"));
  const uint16_t family = devices::kDeviceOptionTable[static_cast<size_t>(deviceClass)].deviceType;
  auto* name = new dui::CLabelUI();
  name->SetAttribute(QStringLiteral("font"), QStringLiteral("6"));
  name->SetAttribute(QStringLiteral("height"), QStringLiteral("40"));
  name->SetText(QStringLiteral("%1_device_name_text").arg(QLatin1String(NamePrefix(family))));
  name->SetResourceText(true);
  auto* note = new dui::CLabelUI();
  note->SetAttribute(QStringLiteral("textcolor"), QStringLiteral("#FF9AA3AE"));
  note->SetAttribute(QStringLiteral("height"), QStringLiteral("24"));
  note->SetText(QStringLiteral("device_page_basic_text"));
  note->SetResourceText(true);
  column->Add(name);
  column->Add(note);
  column->Add(new dui::CControlUI());
  device->Add(column);
  return device;
}

DeviceRecord* CMainWnd::CreateDevice(int identitySlot) {
  if (!registry_.HasSlot(static_cast<size_t>(identitySlot))) return nullptr;
  const devlink::InterfaceEntry& id = registry_.Slots()[static_cast<size_t>(identitySlot)];
  const int deviceClass = devices::DeviceClassOfSlot(id.vendorId, id.productId, id.deviceType, devlink::kRoleCommand,
                                                     id.hasTwin, id.twinRow);
  if (deviceClass < 0) {
    sys::DebugOutF("no device class for interface slot %d", identitySlot);
    return nullptr;
  }
  const devices::DeviceOptionRow& option = devices::kDeviceOptionTable[static_cast<size_t>(deviceClass)];
  auto* deviceTab = dynamic_cast<dui::CTabLayoutUI*>(m_pm.FindControl(QString::fromLatin1(kDeviceSwitch)));
  auto* powerTab = dynamic_cast<dui::CTabLayoutUI*>(m_pm.FindControl(QString::fromLatin1(kPowerSwitch)));
  auto* list = dynamic_cast<dui::CContainerUI*>(m_pm.FindControl(QString::fromLatin1(kDeviceList)));
  if (!deviceTab || !powerTab || !list) return nullptr;

  dui::CDialogBuilder powerBuilder;
  dui::CControlUI* powerBuilt = powerBuilder.Create(
      QString::fromUtf8(devices::kPowerDisplayLayout.data(), static_cast<int>(devices::kPowerDisplayLayout.size())),
      this, &m_pm);
  auto* power = dynamic_cast<panels::CMpDevicePowerUI*>(powerBuilt);
  dui::CDialogBuilder entryBuilder;
  dui::CControlUI* entryBuilt = entryBuilder.Create(
      QString::fromUtf8(option.optionLayout.data(), static_cast<int>(option.optionLayout.size())), this, &m_pm);
  auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(entryBuilt);
  if (!power || !entry) {
    sys::DebugInternalBug("the device entry or power display layout cannot be built");
    delete powerBuilt;
    delete entryBuilt;
    return nullptr;
  }
  devices::CTessaronUSBDevice* device = BuildDevicePage(deviceClass);

  powerTab->Add(power);
  power->SetDeviceType(option.deviceType, 0);
  const devices::DeviceLayoutRow& layout = devices::kDeviceLayoutTable[static_cast<size_t>(deviceClass)];
  device->SetUpFromTables(deviceClass,
                          QString::fromUtf8(layout.pageLayout.data(), static_cast<int>(layout.pageLayout.size())),
                          GetHWND(), id, power);
  deviceTab->Add(device);
  // A page with a macro page works on the device's own macro library.
  routing::BindMacroPanel(*device);

  list->Add(entry);
  entry->SetMainWindow(GetHWND());
  entry->SetSelected(false);
  entry->BindTab(QString::fromLatin1(kDeviceSwitch), deviceTab->GetItemIndex(device));
  entry->BindPowerTab(QString::fromLatin1(kPowerSwitch), powerTab->GetItemIndex(power));
  entry->SetDeviceType(option.deviceType, 0);
  entry->SetDevice(device, QString::fromLatin1(TypeName(deviceClass)));
  device->SetListItem(entry);
  entry->SetVisible(false);
  device->SetWindowHidden(!IsWindowVisible());
  device->SetWindowActive(active_);

  DeviceRecord record;
  record.identitySlot = identitySlot;
  record.deviceClass = deviceClass;
  record.familyType = option.deviceType;
  record.device = device;
  record.entry = entry;
  record.power = power;
  return &registry_.Add(record);
}

// --- slots come and go -----------------------------------------------------------

void CMainWnd::OnDeviceAttached(dui::WPARAM s) {
  if (!registry_.HasSlot(s)) return;
  const devlink::InterfaceEntry& slot = registry_.Slots()[s];
  sys::DebugOut(FamilyAddedText(slot.deviceType));
  sys::DebugOutF("interface slot %u bound: %s", static_cast<unsigned>(s), slot.path.c_str());
  const int identity = IdentitySlot(registry_.Slots(), s);
  DeviceRecord* record = registry_.FindByIdentity(identity);
  if (!record) record = CreateDevice(identity);
  if (record) {
    if (slot.role == devlink::kRoleEvent) {
      // The device reads its own notifications.
      record->device->OpenEventLinkOf(slot.path, slot.deviceType);
    } else {
      AttachCommandSlot(*record, s);
    }
  }
  // A device that left in same mode takes part again.
  syncLoop_.Wake();
  // Plugging a device in brings the window up, except for the devices found
  // at a start in the tray.
  if (!startHidden_) ShowAndRaise();
}

void CMainWnd::AttachCommandSlot(DeviceRecord& record, size_t s) {
  const devlink::InterfaceEntry& slot = registry_.Slots()[s];
  if (TwinIsLive(registry_.Slots(), s)) {
    // The device's other link is live already: a mouse prefers its cable.
    if (record.familyType == sys::kFamilyMouse && !sys::IsReceiverType(slot.deviceType)) SwitchLink(record, s);
    return;
  }
  devices::CTessaronUSBDevice* device = record.device.data();
  if (!device->IsOpen() && device->AttachLink(slot) != devlink::RESULT_OK) {
    record.accessDenied = AccessDenied(slot.path);
    if (record.accessDenied) sys::DebugDeviceFault("no access to " + slot.path + ": the udev rules are not installed");
    UpdateAccessNotice();
    return;
  }
  record.accessDenied = false;
  UpdateAccessNotice();
  // A receiver's entry shows once the device answers through it (the
  // entry's attach timer checks the link).
  if (!sys::IsReceiverType(slot.deviceType)) {
    SelectDeviceOption(record.entry->EntryIndex(), true, CountConnectedDevices() == 0);
  }
  record.entry->StartTimer();
}

void CMainWnd::OnDeviceDetached(dui::WPARAM s) {
  if (!registry_.HasSlot(s)) return;
  const devlink::InterfaceEntry& slot = registry_.Slots()[s];
  sys::DebugOut(FamilyRemovedText(slot.deviceType));
  DeviceRecord* record = registry_.FindForSlot(s);
  if (!record) {
    UpdateNoDeviceLink();
    return;
  }
  devices::CTessaronUSBDevice* device = record->device.data();
  if (slot.role == devlink::kRoleEvent) {
    device->CloseEventLinkOf(slot.deviceType);
    // The other identity's event interface takes over.
    if (TwinIsLive(registry_.Slots(), s)) {
      const devlink::InterfaceEntry& twin = registry_.Slots()[slot.twinRow];
      device->OpenEventLinkOf(twin.path, twin.deviceType);
    }
    return;
  }
  const bool onThisLink = SameIdentity(device->GetBoundSlot(), slot);
  if (TwinIsLive(registry_.Slots(), s)) {
    // Only the link the device is on matters; losing the other changes nothing.
    if (onThisLink && device->IsOpen()) SwitchLink(*record, slot.twinRow);
    return;
  }
  if (record->familyType == sys::kFamilyMouse) sys::DebugOut("鼠标设备丢失");
  if (record->familyType == sys::kFamilyKeyboard) sys::DebugOut("键盘设备丢失");
  record->accessDenied = false;
  UpdateAccessNotice();
  device->DetachLink();
  if (record->entry) LoseEntry(record->entry->EntryIndex());
  UpdateNoDeviceLink();
}

void CMainWnd::SwitchLink(DeviceRecord& record, size_t toSlot) {
  devices::CTessaronUSBDevice* device = record.device.data();
  const devlink::InterfaceEntry& target = registry_.Slots()[toSlot];
  {
    devlink::CCommandTransport& t = device->Transport();
    t.SetOpen(false);
    std::lock_guard io(t.IoLock());
    t.CableLink().Close();
    t.ReceiverLink().Close();
  }
  if (device->AttachLink(target) != devlink::RESULT_OK) {
    sys::DebugOutF("link switch to slot %u failed", static_cast<unsigned>(toSlot));
    if (record.entry) LoseEntry(record.entry->EntryIndex());
    return;
  }
  panels::CDeviceOptionUI* entry = record.entry.data();
  if (sys::IsReceiverType(target.deviceType)) {
    CheckReceiverLink(record);
  } else if (entry) {
    entry->StartTimer();
    dui::PostMessage(GetHWND(), WM_DEVICE_OPTION_STATE, static_cast<dui::WPARAM>(entry->EntryIndex()), 1);
    device->RefreshUi();
  }
}

void CMainWnd::CheckReceiverLink(DeviceRecord& record) {
  // Owned by the window's widget; ends itself.
  auto* check = new ReceiverLinkCheck(GetWidget(), record.device, record.entry);
  check->Step();
}

}  // namespace shell
