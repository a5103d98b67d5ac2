#pragma once
// CUpdateInfoListItemUI ("UpdateInfoListItemUI"): one row of the update list
// in the settings window, built from
// "XML\CustomControlXML\device_Update_list_item.xml". It shows an update
// target's name in its check box, the current and the offered version, and
// the row's state (UpdateItemState) as a status text, a busy progress or a
// done mark. Sub-controls are looked up by name on first use; a missing one
// makes the operations that need it do nothing.

#include <QString>

#include "platform/dui/list.h"

namespace dui {
class CCheckBoxUI;
class COptionUI;
class CProgressUI;
}  // namespace dui

namespace shell {

// States of an update row.
enum UpdateItemState : int {
  kItemNoUpdate = 0,       // no update possible
  kItemOffered = 1,        // update offered (2 means the same)
  kItemOfferedToo = 2,
  kItemWaitDownload = 3,   // ticked, waiting for its download
  kItemDownloading = 4,
  kItemDownloaded = 5,
  kItemInstalling = 6,
  kItemUpToDate = 7,
  kItemFailed = 8,
};
inline constexpr int kItemStateCount = 9;

// What each state shows.
struct ItemStateLook {
  const char* statusText;  // text id put into "update_status_text"
  bool busy;               // "update_status_ing" and "update_progress_value" shown
  bool done;               // "update_status_ok" shown
  bool checkEnabled;       // "check_name_select" enabled
  bool plainColours;       // check-box text colours of the no-update states
};
const ItemStateLook& LookOfState(int state);

class CUpdateInfoListItemUI : public dui::CListContainerElementUI {
 public:
  static constexpr const char* kClassName = "UpdateInfoListItemUI";
  static constexpr const char* kLayout = "XML\\CustomControlXML\\device_Update_list_item.xml";
  static constexpr int kHeight = 40;
  // Check-box text colours in states 0 and 7.
  static constexpr dui::ARGB kPlainTextColour = 0xFFFFFFFF;
  static constexpr dui::ARGB kPlainDisabledTextColour = 0xFF666666;
  static constexpr dui::ARGB kPlainSelectedTextColour = 0xFFFFFFFF;

  CUpdateInfoListItemUI();
  QString GetClass() const override;

  int GetItemState() const { return state_; }
  // Shows the state; setting the state the row already has does nothing.
  void SetItemState(int state);
  int GetProgress() const { return progress_; }
  // Percentage 0-100 (clamped), shown as "<n>%".
  void SetProgress(int percent);

  // The target's name (check-box text, not a text id).
  void SetItemName(const QString& name);
  QString GetItemName() const;
  void SetOldRev(const QString& text);
  QString GetOldRev() const;
  // Hidden while empty.
  void SetUpdateRev(const QString& text);
  QString GetUpdateRev() const;

  bool IsTicked() const;
  // Without a notification.
  void SetTicked(bool ticked);
  bool IsCheckEnabled() const;
  void SetCheckEnabled(bool enabled);

  // The sub-controls (null when the layout lacks them).
  dui::COptionUI* CheckBox() const;
  dui::CControlUI* Part(const char* name) const;

 private:
  void ApplyCheckColours(bool plain);

  int state_ = -1;
  int progress_ = 0;
  // The check box's own colours from the layout, restored when leaving the
  // plain-colour states.
  bool coloursSaved_ = false;
  dui::ARGB layoutText_ = 0, layoutDisabledText_ = 0, layoutSelectedText_ = 0;
};

}  // namespace shell
