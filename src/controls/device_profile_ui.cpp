#include "controls/device_profile_ui.h"

#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/list.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/device_type.h"

namespace controls {
namespace {

constexpr unsigned Tab(int n) { return 1u << (n - 1); }

constexpr int kKeyTab = 2;
constexpr int kMacroTab = 3;
constexpr int kSystemTab = 4;
constexpr int kCursorTab = 5;
constexpr int kAudioTab = 6;
constexpr int kVoiceTab = 7;
constexpr int kSurroundTab = 8;

}  // namespace

const char* const CDeviceProfileUI::kTabNames[kTabCount] = {
    "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
    "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab",
};

CDeviceProfileUI::CDeviceProfileUI() = default;

QString CDeviceProfileUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CDeviceProfileUI::DoInit() {
  CHorizontalLayoutUI::DoInit();
  if (GetCount() == 0) {
    dui::CDialogBuilder builder;
    if (!builder.Create(QString::fromLatin1(kLayout), nullptr, GetManager(), this)) {
      sys::DebugOutF("CDeviceProfileUI: layout %s could not be built", kLayout);
    }
  }
  // Every device page has a bar of its own in the same window: its tabs get
  // a group of their own so that one page's tab never clears another's.
  const QString group = QStringLiteral("profile_op_tab_%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
  for (int n = 1; n <= kTabCount; ++n) {
    if (dui::COptionUI* tab = GetTab(n)) tab->SetGroup(group);
  }
  for (const char* name : {kComboName, kNameEditName, kMenuName}) {
    if (!Child(name)) sys::DebugInternalBug(std::string("CDeviceProfileUI: no control \"") + name + "\" in the layout");
  }
  for (const char* name : kTabNames) {
    if (!Child(name)) sys::DebugInternalBug(std::string("CDeviceProfileUI: no tab \"") + name + "\" in the layout");
  }
}

dui::CControlUI* CDeviceProfileUI::Child(const char* name) const { return FindSubControl(QString::fromLatin1(name)); }

dui::CComboUI* CDeviceProfileUI::GetCombo() const {
  if (!combo_) combo_ = dynamic_cast<dui::CComboUI*>(Child(kComboName));
  return combo_;
}

dui::CEditUI* CDeviceProfileUI::GetNameEdit() const {
  if (!nameEdit_) nameEdit_ = dynamic_cast<dui::CEditUI*>(Child(kNameEditName));
  return nameEdit_;
}

dui::CControlUI* CDeviceProfileUI::GetMenu() const {
  if (!menu_) menu_ = Child(kMenuName);
  return menu_;
}

dui::COptionUI* CDeviceProfileUI::GetTab(int n) const {
  if (n < 1 || n > kTabCount) return nullptr;
  QPointer<dui::COptionUI>& tab = tabs_[n - 1];
  if (!tab) tab = dynamic_cast<dui::COptionUI*>(Child(kTabNames[n - 1]));
  return tab;
}

void CDeviceProfileUI::SetDeviceType(int type) { list_.SetDeviceType(type); }

void CDeviceProfileUI::SetFolders(const std::filesystem::path& folder,
                                  const std::filesystem::path& defaultProfilePath) {
  list_.SetFolders(folder, defaultProfilePath);
}

void CDeviceProfileUI::AppendItem(const std::wstring& name) {
  auto* item = new dui::CListLabelElementUI();
  const QString text = QString::fromStdWString(name);
  item->SetText(text);
  item->SetUserData(text);
  item->SetFixedHeight(kItemHeight);
  GetCombo()->Add(item);
}

void CDeviceProfileUI::FollowList(bool keepSelection) {
  dui::CComboUI* combo = GetCombo();
  if (!combo) return;
  const std::vector<std::wstring>& names = list_.GetNames();
  const int count = static_cast<int>(names.size());
  const int current = list_.GetCurrentIndex();
  if (combo->GetCount() == count) {
    // As many profiles as items: renamed ones (here or in the file) get their
    // new text in place, and the current profile stays selected.
    for (int i = 0; i < count; ++i) {
      dui::CControlUI* item = combo->GetItemAt(i);
      const QString name = QString::fromStdWString(names[i]);
      if (item && item->GetText() != name) {
        item->SetText(name);
        item->SetUserData(name);
      }
    }
    if (keepSelection && current >= 0 && current != combo->GetCurSel()) {
      combo->SelectItem(current, /*takeFocus=*/false, /*triggerEvent=*/false);
      SetNameEditText(QString::fromStdWString(names[current]));
    }
    combo->Invalidate();
    return;
  }
  int same = 0;
  while (same < combo->GetCount() && same < count) {
    const dui::CControlUI* item = combo->GetItemAt(same);
    if (!item || item->GetText() != QString::fromStdWString(names[same])) break;
    ++same;
  }
  if (same == combo->GetCount()) {
    // Only new profiles at the end: the items there stay as they are.
    for (int i = same; i < count; ++i) AppendItem(names[i]);
    return;
  }
  // Profiles came or went in the file: the items follow the list, and the
  // current profile stays selected where it went. When it is gone, the first
  // profile becomes current and the owner hears of it like of a choice.
  combo->RemoveAll();
  for (const std::wstring& name : names) AppendItem(name);
  if (current >= 0) {
    combo->SelectItem(current, /*takeFocus=*/false, /*triggerEvent=*/false);
    SetNameEditText(QString::fromStdWString(names[current]));
  } else if (count > 0) {
    SelectProfile(0, /*triggerEvent=*/true);
  }
}

void CDeviceProfileUI::InitProfiles() {
  dui::CComboUI* combo = GetCombo();
  if (!combo) return;
  combo->RemoveAll();
  const int select = list_.Load();
  for (const std::wstring& name : list_.GetNames()) AppendItem(name);
  if (select >= 0) SelectProfile(select, false);
  ApplyTabVisibility();
}

CDeviceProfileUI::TabVisibility CDeviceProfileUI::TabsOf(int deviceType) {
  switch (deviceType) {
    case sys::DEVICE_KEYBOARD_CABLE:
    case sys::DEVICE_KEYBOARD_RECEIVER:  // the keyboard behind its receiver is the same keyboard
      return {Tab(kCursorTab), 0};
    case sys::DEVICE_MOUSE_PAD:
    case sys::DEVICE_HUB:
      return {Tab(kCursorTab) | Tab(kMacroTab) | Tab(kSystemTab) | Tab(kKeyTab), 0};
    case sys::DEVICE_HEADSET_OTHER:
      return {Tab(kCursorTab) | Tab(kMacroTab) | Tab(kKeyTab), 0};
    case config_store::kHeadsetDeviceType:
      return {Tab(kCursorTab) | Tab(kMacroTab) | Tab(kSystemTab) | Tab(kKeyTab),
              Tab(kAudioTab) | Tab(kVoiceTab) | Tab(kSurroundTab)};
    default:
      return {};
  }
}

void CDeviceProfileUI::ApplyTabVisibility() {
  const TabVisibility tabs = TabsOf(list_.GetDeviceType());
  for (int n = 1; n <= kTabCount; ++n) {
    dui::COptionUI* tab = GetTab(n);
    if (!tab) continue;
    if (tabs.hidden & Tab(n)) tab->SetVisible(false);
    else if (tabs.shown & Tab(n)) tab->SetVisible(true);
  }
}

void CDeviceProfileUI::SelectTab(int n) {
  for (int i = 1; i <= kTabCount; ++i) {
    if (dui::COptionUI* tab = GetTab(i)) tab->Selected(i == n, false);
  }
}

void CDeviceProfileUI::SelectProfile(int index, bool triggerEvent) {
  dui::CComboUI* combo = GetCombo();
  if (!combo || index < 0 || index >= combo->GetCount()) return;
  // The list first, so that whoever handles "itemselect" finds the profile
  // already current. The list may have moved the profile (a list file
  // changed by hand): the drop-down follows it first.
  const bool selected = list_.Select(index);
  FollowList(/*keepSelection=*/false);  // selected below, with the event when asked
  if (!selected) return;
  index = list_.GetCurrentIndex();
  if (index < 0 || index >= combo->GetCount()) return;
  if (dui::CControlUI* item = combo->GetItemAt(index)) SetNameEditText(item->GetText());
  combo->SelectItem(index, /*takeFocus=*/true, triggerEvent);
}

int CDeviceProfileUI::GetSelectedIndex() const {
  const dui::CComboUI* combo = GetCombo();
  return combo ? combo->GetCurSel() : -1;
}

QString CDeviceProfileUI::GetCurrentProfileId() const {
  return QString::fromStdString(list_.GetCurrentProfileId());
}

std::filesystem::path CDeviceProfileUI::GetCurrentProfilePath() const { return list_.GetCurrentProfilePath(); }

QString CDeviceProfileUI::GetNameEditText() const {
  const dui::CEditUI* edit = GetNameEdit();
  return edit ? edit->GetText() : QString();
}

void CDeviceProfileUI::SetNameEditText(const QString& text) {
  if (dui::CEditUI* edit = GetNameEdit()) edit->SetText(text);
}

void CDeviceProfileUI::ShowMenu(bool show) {
  if (dui::CControlUI* menu = GetMenu()) menu->SetVisible(show);
}

bool CDeviceProfileUI::IsMenuVisible() const {
  // The panel's own flag: a page that is not shown right now still knows
  // whether its menu is open.
  const dui::CControlUI* menu = GetMenu();
  return menu && !menu->isHidden();
}

bool CDeviceProfileUI::AddProfile() {
  dui::CComboUI* combo = GetCombo();
  if (!combo || combo->GetCount() >= config_store::kMaxAddedProfiles) return false;
  const bool added = list_.Add().has_value();
  FollowList();
  return added;
}

bool CDeviceProfileUI::DeleteProfile() {
  dui::CComboUI* combo = GetCombo();
  if (!combo) return false;
  const int selected = combo->GetCurSel();
  const std::optional<int> next = list_.Delete(selected);
  if (!next) {
    FollowList();
    return false;
  }
  // The items follow the list without the deleted profile; then the one
  // the list names becomes current, with the selection event.
  combo->RemoveAll();
  for (const std::wstring& name : list_.GetNames()) AppendItem(name);
  SelectProfile(*next, /*triggerEvent=*/true);
  return true;
}

bool CDeviceProfileUI::CopyProfile() {
  dui::CComboUI* combo = GetCombo();
  if (!combo) return false;
  const bool copied = list_.Copy(combo->GetCurSel()).has_value();
  FollowList();
  return copied;
}

int CDeviceProfileUI::RenameProfile(const QString& name) {
  dui::CComboUI* combo = GetCombo();
  if (!combo) return config_store::kRenameFailed;
  const int selected = combo->GetCurSel();
  const config_store::RenameResult result = list_.Rename(selected, name.toStdWString());
  FollowList();  // also renames the item
  if (result == config_store::kRenameDone) {
    SetNameEditText(name);
    combo->Invalidate();
  }
  return result;
}

bool CDeviceProfileUI::ResetProfile() {
  dui::CComboUI* combo = GetCombo();
  if (!combo) return false;
  const bool reset = list_.Reset(combo->GetCurSel());
  FollowList();
  return reset;
}

bool CDeviceProfileUI::ImportProfile(const std::filesystem::path& path) {
  if (!GetCombo()) return false;
  const bool imported = list_.Import(path).has_value();
  FollowList();
  return imported;
}

bool CDeviceProfileUI::ExportProfile(const std::filesystem::path& path) {
  dui::CComboUI* combo = GetCombo();
  if (!combo) return false;
  const bool exported = list_.Export(combo->GetCurSel(), path);
  FollowList();
  return exported;
}

int CDeviceProfileUI::GetProfileCount() {
  if (!GetCombo()) return 0;
  return list_.GetProfileCount();
}

std::filesystem::path CDeviceProfileUI::GetProfilePathAt(int index) const {
  if (!GetCombo()) return {};
  return list_.GetProfilePathAt(index);
}

}  // namespace controls
