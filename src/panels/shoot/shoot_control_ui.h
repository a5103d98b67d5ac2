#pragma once
// CShootControlUI: the shooting panel of the mouse page. The mouse keeps a
// pattern for each of four guns, 30 bullets each; the panel edits one bullet
// at a time and writes every change straight into the gun's pattern file
// (config_store/shoot_patterns.h). It also restores a gun from its default
// copy and imports or exports a gun's file. Writing the patterns into the
// mouse is the mouse device's business: it reads the same four files.
//
// Its children come from the layout kLayout. The mouse page holds
//   <ShootControl name="ShootControlItem"><ShootKeySetControlUI/></ShootControl>
// and the window's builder callback expands "ShootKeySetControlUI"; a panel
// that joins a window without children builds kLayout itself.
//
// The mouse device binds it with SetPatternFolder, SetDefaultPatternFolder,
// BindControls, SelectGun(0), SelectBullet(0). Before that the current bullet
// is -1. Options are selected and cleared without raising notifications; the
// main window routes the user's clicks here. UI thread only.

#include <QPointer>
#include <QString>

#include <array>
#include <filesystem>

#include "config_store/shoot_patterns.h"
#include "platform/dui/button.h"
#include "platform/dui/container.h"
#include "platform/dui/edit.h"
#include "platform/dui/label.h"

namespace panels {

class CShootControlUI : public dui::CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "ShootControl";
  static constexpr const char* kContentClassName = "ShootKeySetControlUI";
  static constexpr const char* kLayout = "XML\\CustomControlXML\\ShootControl.xml";

  // Controls of the layout. Names that end in a number are prefix + index.
  static constexpr const char* kGunOptionPrefix = "shoot_gun_op_";
  static constexpr const char* kImageSwitchName = "shoot_image_display_switch";
  static constexpr const char* kBulletOptionPrefix = "bullet_op_";
  static constexpr const char* kBulletIndexName = "bullet_select_index";
  static constexpr const char* kPrevButtonName = "bullet_selected_prev";
  static constexpr const char* kNextButtonName = "bullet_selected_next";
  static constexpr const char* kXCheckName = "bullet_x_check";
  static constexpr const char* kYCheckName = "bullet_y_check";
  static constexpr const char* kXEditName = "bullet_x_eidt";
  static constexpr const char* kYEditName = "bullet_y_eidt";
  static constexpr const char* kDelayEditName = "bullet_delay_eidt";
  static constexpr const char* kImportButtonName = "shootdate_import_btn";
  static constexpr const char* kExportButtonName = "shootdate_export_btn";
  static constexpr const char* kSaveButtonName = "shootdate_save_btn";
  static constexpr const char* kResetButtonName = "shootdate_reset_btn";
  static constexpr const char* kEditLayoutName = "bullet_edit_layout";

  // Texts of the direction checks (language ids).
  static constexpr const char* kLeftText = "mouse_move_to_left_text";
  static constexpr const char* kRightText = "mouse_move_to_right_text";
  static constexpr const char* kUpText = "mouse_move_to_up_text";
  static constexpr const char* kDownText = "mouse_move_to_down_text";

  static constexpr int kGunCount = config_store::kShootGunCount;
  static constexpr int kBulletCount = config_store::kShootBulletCount;

  CShootControlUI();
  QString GetClass() const override;
  void DoInit() override;

  // The mouse's user data folder and the default data folder.
  void SetPatternFolder(const std::filesystem::path& folder);
  void SetDefaultPatternFolder(const std::filesystem::path& folder);
  const std::filesystem::path& GetPatternFolder() const { return folder_; }

  // Looks the controls up, then restores every gun whose file does not read
  // as JSON (missing, empty or damaged) from its default copy.
  void BindControls();

  // Makes gun g (limited to 0..3) current: its option and its picture. The
  // bullet number stays and the edits are not reloaded (LoadCurrentBullet).
  void SelectGun(int gun);
  // Makes bullet b (limited to 0..29) current, shows its number counted from
  // 1 and loads its values.
  void SelectBullet(int bullet);
  void SelectPreviousBullet();
  void SelectNextBullet();
  int GetCurrentBullet() const { return bullet_; }
  int GetCurrentGun() const { return gun_; }

  void LoadCurrentBullet();
  void LoadBullet(int gun, int bullet);
  // Stores the five values of the edits and checks as the bullet's six
  // events; the main window calls it when one of the three edits loses the
  // focus. Values beyond what the mouse can carry are stored at its limit
  // and shown so.
  void SaveCurrentBullet();
  bool SaveBullet(int gun, int bullet);

  // Replaces the gun's file with its default copy and reloads the edits.
  void ResetCurrentGun();
  void ResetGun(int gun);

  // Replaces the current gun's file with the file at path when that is a
  // pattern; otherwise nothing changes and the result says why
  // (ImportMessageId gives the text to show). Reloads the edits.
  config_store::ShootImportResult ImportGunPattern(const std::filesystem::path& path);
  // Copies the current gun's file to path. False when nothing was written.
  bool ExportGunPattern(const std::filesystem::path& path);

  // The direction checks show the direction they stand for.
  void UpdateXDirectionText();
  void UpdateYDirectionText();

  // Language id of the message for a failed import; null for success and for
  // an empty path (a cancelled dialog).
  static const char* ImportMessageId(const config_store::ShootImportResult& result);
  static constexpr const char* kExportFailedMessageId = "shoot_export_failed_text";

  // folder/"ShootData_<gun>.Shoot".
  std::filesystem::path GunFilePath(int gun) const;
  std::filesystem::path DefaultGunFilePath(int gun) const;

  dui::COptionUI* GetGunOption(int gun) const;
  dui::COptionUI* GetBulletOption(int bullet) const;
  dui::CTabLayoutUI* GetImageSwitch() const { return imageSwitch_; }
  dui::CLabelUI* GetBulletIndexLabel() const { return bulletIndex_; }
  dui::COptionUI* GetXCheck() const { return xCheck_; }
  dui::COptionUI* GetYCheck() const { return yCheck_; }
  dui::CEditUI* GetXEdit() const { return xEdit_; }
  dui::CEditUI* GetYEdit() const { return yEdit_; }
  dui::CEditUI* GetDelayEdit() const { return delayEdit_; }

 private:
  dui::CControlUI* Child(const QString& name) const;
  void ShowBullet(const config_store::BulletSetting& setting);

  std::filesystem::path folder_;
  std::filesystem::path defaultFolder_;
  int gun_ = 0;
  int bullet_ = -1;
  config_store::ShootPatternFiles files_;

  std::array<QPointer<dui::COptionUI>, kGunCount> gunOptions_;
  std::array<QPointer<dui::COptionUI>, kBulletCount> bulletOptions_;
  QPointer<dui::CTabLayoutUI> imageSwitch_;
  QPointer<dui::CLabelUI> bulletIndex_;
  QPointer<dui::COptionUI> xCheck_;
  QPointer<dui::COptionUI> yCheck_;
  QPointer<dui::CEditUI> xEdit_;
  QPointer<dui::CEditUI> yEdit_;
  QPointer<dui::CEditUI> delayEdit_;
  QPointer<dui::CControlUI> editLayout_;
};

}  // namespace panels
