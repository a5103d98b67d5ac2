#pragma once
// CDeviceProfileUI: the profile bar of a device page. It shows the device's
// profiles in a drop-down, the selected name in an edit, the profile menu
// panel and the feature tabs of the device type, and carries out the profile
// operations through config_store::ProfileList, which owns the files. The
// drop-down mirrors the list item for item and owns the selection.
//
// Its children come from the layout kLayout. A device page layout holds
//   <DeviceProfile name="DeviceProfileItem"><DeviceProfileUI/></DeviceProfile>
// and the window's builder callback expands "DeviceProfileUI" from kLayout;
// a bar that joins a window without children builds kLayout itself.
//
// Created with its device object, which then calls SetDeviceType,
// SetFolders, InitProfiles and SelectTab(1). Loading the current profile into
// the device and writing it to the hardware is the device object's business;
// the bar only edits files and its own controls. Every operation does nothing
// (and returns false, 0 or -1) while the drop-down is missing. UI thread only.

#include <QPointer>
#include <QString>

#include <filesystem>

#include "config_store/profile_list.h"
#include "platform/dui/container.h"

namespace dui {
class CComboUI;
class CEditUI;
class COptionUI;
}  // namespace dui

namespace controls {

class CDeviceProfileUI : public dui::CHorizontalLayoutUI {
 public:
  // Layout element of the bar, and of its contents.
  static constexpr const char* kClassName = "DeviceProfile";
  static constexpr const char* kContentClassName = "DeviceProfileUI";
  static constexpr const char* kLayout = "XML\\CustomControlXML\\DeviceProfile.xml";

  // Child controls.
  static constexpr const char* kComboName = "device_profile_combo";
  static constexpr const char* kNameEditName = "device_profile_name_edit";
  static constexpr const char* kMenuName = "profile_menu_layout";
  static constexpr int kTabCount = 8;
  // Feature tabs 1 to 8, in this order.
  static const char* const kTabNames[kTabCount];
  // Height of a drop-down row, in layout units.
  static constexpr int kItemHeight = 30;

  CDeviceProfileUI();
  QString GetClass() const override;
  void DoInit() override;

  // Device type code (1 keyboard, 2 mouse, 3 mouse pad, 6 mouse receiver,
  // 7 headset, 9 keyboard receiver).
  void SetDeviceType(int type);
  int GetDeviceType() const { return list_.GetDeviceType(); }
  // The device's user data folder and its default profile document.
  void SetFolders(const std::filesystem::path& folder, const std::filesystem::path& defaultProfilePath);

  // Reads the profile list (creating it on the first start), fills the
  // drop-down, selects the profile the list names without raising a
  // notification and shows the feature tabs of the device type.
  void InitProfiles();

  // Selects feature tab n (1..8) and clears the others; any other n clears
  // all eight.
  void SelectTab(int n);

  // Makes profile index current: selects it in the drop-down (taking the
  // focus; "itemselect" only when triggerEvent), shows its name in the edit
  // and records the selection in the list. An index outside the list does
  // nothing.
  void SelectProfile(int index, bool triggerEvent);
  // The drop-down's selection, or -1.
  int GetSelectedIndex() const;
  // Identifier of the current profile and its document; empty until a
  // profile was selected.
  QString GetCurrentProfileId() const;
  std::filesystem::path GetCurrentProfilePath() const;

  QString GetNameEditText() const;
  void SetNameEditText(const QString& text);

  // The profile menu panel.
  void ShowMenu(bool show);
  bool IsMenuVisible() const;

  // Adds "profileN" (up to 50 profiles) as a copy of the default. The file
  // marks it selected for the next start; the drop-down keeps its selection.
  bool AddProfile();
  // Deletes the selected profile (never the last one) and selects the one
  // before it (the first when the first was deleted), raising "itemselect"
  // so that the window loads it.
  bool DeleteProfile();
  // Adds a copy of the selected profile named "<name> copy".
  bool CopyProfile();
  // Renames the selected profile: 1 done, 0 the name is another profile's,
  // 2 blank name, -1 nothing selected or the list could not be saved.
  int RenameProfile(const QString& name);
  // Overwrites the selected profile with the default (a headset keeps its
  // custom equalisers); the caller reloads the profile.
  bool ResetProfile();
  // Adds the profile document at path; false when it is not one.
  bool ImportProfile(const std::filesystem::path& path);
  // Writes the selected profile's document to path.
  bool ExportProfile(const std::filesystem::path& path);

  // Every profile document, for callers that visit them all.
  int GetProfileCount();
  std::filesystem::path GetProfilePathAt(int index) const;

  // Which tabs a device type hides and shows (bit n-1 is tab n); a tab in
  // neither keeps the visibility the layout gave it.
  struct TabVisibility {
    unsigned hidden = 0;
    unsigned shown = 0;
  };
  static TabVisibility TabsOf(int deviceType);

  dui::CComboUI* GetCombo() const;
  dui::CEditUI* GetNameEdit() const;
  dui::CControlUI* GetMenu() const;
  dui::COptionUI* GetTab(int n) const;
  const config_store::ProfileList& GetProfileList() const { return list_; }

 private:
  dui::CControlUI* Child(const char* name) const;
  void AppendItem(const std::wstring& name);
  // Brings the drop-down into step with the list's names after an operation
  // (the list file may have changed by hand in between). keepSelection
  // moves the selection to the current profile when it moved.
  void FollowList(bool keepSelection = true);
  void ApplyTabVisibility();

  config_store::ProfileList list_;
  mutable QPointer<dui::CComboUI> combo_;
  mutable QPointer<dui::CEditUI> nameEdit_;
  mutable QPointer<dui::CControlUI> menu_;
  mutable QPointer<dui::COptionUI> tabs_[kTabCount];
};

}  // namespace controls
