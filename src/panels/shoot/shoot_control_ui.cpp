/*
 * Implements the shooting panel. It builds or finds its child controls, keeps the current gun and
 * bullet, and moves one bullet's values between the edits and that gun's pattern file through
 * config_store. Selecting a bullet loads it into the edits; saving reads the edits back, limits
 * the values to what the device can carry and writes them. Reset, import and export act on whole
 * gun files and then reload the current bullet. Every file operation does nothing while the folder
 * is empty, so the folder setters must run before BindControls.
 */
#include "panels/shoot/shoot_control_ui.h"

#include <algorithm>
#include <system_error>

#include "platform/dui/button.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/label.h"
#include "platform/sys/debug_output.h"

namespace panels {
namespace {

// Builds a child's name from a prefix and an index; for example ("bullet_op_", 3) gives
// "bullet_op_3".
QString Indexed(const char* prefix, int n) { return QString::fromLatin1(prefix) + QString::number(n); }

}  // namespace

CShootControlUI::CShootControlUI() = default;

QString CShootControlUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CShootControlUI::DoInit() {
  CHorizontalLayoutUI::DoInit();
  // Only a panel that arrives without children builds the layout into itself. A failed build is
  // only logged, so later lookups find nothing.
  if (GetCount() == 0) {
    dui::CDialogBuilder builder;
    if (!builder.Create(QString::fromLatin1(kLayout), nullptr, GetManager(), this)) {
      sys::DebugOutF("CShootControlUI: layout %s could not be built", kLayout);
    }
  }
  // Option groups reach across the whole window; give this panel's guns and
  // bullets groups of their own so that nothing else on the page clears them.
  const QString tag = QString::number(reinterpret_cast<quintptr>(this), 16);
  // The tag is this panel's address in hex, so two live panels never share a group name.
  for (int g = 0; g < kGunCount; ++g) {
    if (auto* o = dynamic_cast<dui::COptionUI*>(Child(Indexed(kGunOptionPrefix, g)))) o->SetGroup("shoot_gun_" + tag);
  }
  for (int b = 0; b < kBulletCount; ++b) {
    if (auto* o = dynamic_cast<dui::COptionUI*>(Child(Indexed(kBulletOptionPrefix, b)))) o->SetGroup("shoot_bullet_" + tag);
  }
}

dui::CControlUI* CShootControlUI::Child(const QString& name) const { return FindSubControl(name); }

void CShootControlUI::SetPatternFolder(const std::filesystem::path& folder) { folder_ = folder; }

void CShootControlUI::SetDefaultPatternFolder(const std::filesystem::path& folder) { defaultFolder_ = folder; }

std::filesystem::path CShootControlUI::GunFilePath(int gun) const {
  return config_store::ShootPatternPath(folder_, gun);
}

std::filesystem::path CShootControlUI::DefaultGunFilePath(int gun) const {
  return config_store::ShootPatternPath(defaultFolder_, gun);
}

dui::COptionUI* CShootControlUI::GetGunOption(int gun) const {
  // Out-of-range indexes give null. So does a slot whose control was never found or has since been
  // deleted, because a QPointer clears itself.
  return gun >= 0 && gun < kGunCount ? gunOptions_[static_cast<size_t>(gun)].data() : nullptr;
}

dui::COptionUI* CShootControlUI::GetBulletOption(int bullet) const {
  return bullet >= 0 && bullet < kBulletCount ? bulletOptions_[static_cast<size_t>(bullet)].data() : nullptr;
}

void CShootControlUI::BindControls() {
  // A missing control is reported as an internal bug but still returns null. The dynamic_cast of
  // null, or of a control of another type, leaves that member null, and the methods below check
  // for that.
  auto find = [this](const QString& name) {
    dui::CControlUI* c = Child(name);
    if (!c) sys::DebugInternalBug("CShootControlUI: no control \"" + name.toStdString() + "\" in the layout");
    return c;
  };
  for (int g = 0; g < kGunCount; ++g) {
    gunOptions_[static_cast<size_t>(g)] = dynamic_cast<dui::COptionUI*>(find(Indexed(kGunOptionPrefix, g)));
  }
  for (int b = 0; b < kBulletCount; ++b) {
    bulletOptions_[static_cast<size_t>(b)] = dynamic_cast<dui::COptionUI*>(find(Indexed(kBulletOptionPrefix, b)));
  }
  imageSwitch_ = dynamic_cast<dui::CTabLayoutUI*>(find(QString::fromLatin1(kImageSwitchName)));
  bulletIndex_ = dynamic_cast<dui::CLabelUI*>(find(QString::fromLatin1(kBulletIndexName)));
  xCheck_ = dynamic_cast<dui::COptionUI*>(find(QString::fromLatin1(kXCheckName)));
  yCheck_ = dynamic_cast<dui::COptionUI*>(find(QString::fromLatin1(kYCheckName)));
  xEdit_ = dynamic_cast<dui::CEditUI*>(find(QString::fromLatin1(kXEditName)));
  yEdit_ = dynamic_cast<dui::CEditUI*>(find(QString::fromLatin1(kYEditName)));
  delayEdit_ = dynamic_cast<dui::CEditUI*>(find(QString::fromLatin1(kDelayEditName)));
  editLayout_ = find(QString::fromLatin1(kEditLayoutName));

  // With no folder there is nothing to restore; a failed directory creation is ignored here.
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  for (int g = 0; g < kGunCount; ++g) {
    // Each reset calls SelectBullet(bullet_). During binding bullet_ is still -1, which clamps to
    // 0, so the first reset already loads bullet 0.
    if (!files_.IsReadable(GunFilePath(g))) ResetGun(g);
  }
}

void CShootControlUI::SelectGun(int gun) {
  for (int i = 0; i < kGunCount; ++i) {
    // Every option is cleared before the new one is set, so at most one gun shows as selected.
    if (dui::COptionUI* o = GetGunOption(i)) o->Selected(false, false);
  }
  // Out-of-range values are clamped, not rejected: -2 becomes 0 and any value past the end becomes
  // kGunCount - 1.
  gun_ = std::clamp(gun, 0, kGunCount - 1);
  if (dui::COptionUI* o = GetGunOption(gun_)) o->Selected(true, false);
  if (imageSwitch_) imageSwitch_->SelectItem(gun_, false);
}

void CShootControlUI::SelectBullet(int bullet) {
  for (int i = 0; i < kBulletCount; ++i) {
    if (dui::COptionUI* o = GetBulletOption(i)) o->Selected(false, false);
  }
  // Clamping makes the previous and next buttons stop at the ends. From bullet 0,
  // SelectPreviousBullet asks for -1 and stays at 0.
  bullet_ = std::clamp(bullet, 0, kBulletCount - 1);
  if (dui::COptionUI* o = GetBulletOption(bullet_)) o->Selected(true, false);
  // The label counts from 1, so bullet_ 0 shows "1".
  if (bulletIndex_) bulletIndex_->SetText(QString::number(bullet_ + 1));
  LoadCurrentBullet();
}

void CShootControlUI::SelectPreviousBullet() { SelectBullet(GetCurrentBullet() - 1); }

void CShootControlUI::SelectNextBullet() { SelectBullet(GetCurrentBullet() + 1); }

void CShootControlUI::LoadCurrentBullet() { LoadBullet(gun_, bullet_); }

void CShootControlUI::LoadBullet(int gun, int bullet) {
  // An unset folder, or a gun or bullet out of range, leaves the edits as they are.
  if (folder_.empty() || gun < 0 || gun >= kGunCount || bullet < 0 || bullet >= kBulletCount) return;
  ShowBullet(files_.LoadBullet(GunFilePath(gun), bullet));
}

void CShootControlUI::ShowBullet(const config_store::BulletSetting& s) {
  if (xCheck_) xCheck_->Selected(s.xLeft, false);
  UpdateXDirectionText();
  if (yCheck_) yCheck_->Selected(s.yUp, false);
  UpdateYDirectionText();
  if (xEdit_) xEdit_->SetText(QString::number(s.xDistance));
  if (yEdit_) yEdit_->SetText(QString::number(s.yDistance));
  if (delayEdit_) delayEdit_->SetText(QString::number(s.delay));
}

void CShootControlUI::SaveCurrentBullet() { SaveBullet(gun_, bullet_); }

bool CShootControlUI::SaveBullet(int gun, int bullet) {
  if (folder_.empty() || gun < 0 || gun >= kGunCount || bullet < 0 || bullet >= kBulletCount) return false;
  // Nothing is written while any of the five controls is missing.
  if (!xEdit_ || !yEdit_ || !delayEdit_ || !xCheck_ || !yCheck_) return false;
  config_store::BulletSetting typed;
  typed.xDistance = config_store::LeadingNumber(xEdit_->GetText().toStdString());
  typed.yDistance = config_store::LeadingNumber(yEdit_->GetText().toStdString());
  typed.delay = config_store::LeadingNumber(delayEdit_->GetText().toStdString());
  typed.xLeft = xCheck_->IsSelected();
  typed.yUp = yCheck_->IsSelected();
  // The values written are the typed ones after LimitToDevice; the two are compared below to
  // decide whether the edits need correcting.
  const config_store::BulletSetting stored = config_store::LimitToDevice(typed);
  const bool saved = files_.SaveBullet(GunFilePath(gun), bullet, stored);
  if (!saved) sys::DebugOutF("shooting pattern: gun %d bullet %d could not be saved", gun, bullet);
  // The edits show what the mouse will do, not a number it cannot carry.
  if (stored != typed && gun == gun_ && bullet == bullet_) ShowBullet(stored);
  return saved;
}

void CShootControlUI::ResetCurrentGun() { ResetGun(gun_); }

void CShootControlUI::ResetGun(int gun) {
  if (folder_.empty() || gun < 0 || gun >= kGunCount) return;
  // The gun's file is replaced by the default folder's file for the same gun. A failure is only
  // logged, and the reload below still runs.
  if (!files_.Reset(DefaultGunFilePath(gun), GunFilePath(gun))) {
    sys::DebugOutF("shooting pattern: gun %d could not be reset", gun);
  }
  // This reloads the current gun's current bullet, so it shows the reset values only when gun is
  // the current gun.
  SelectBullet(bullet_);
}

config_store::ShootImportResult CShootControlUI::ImportGunPattern(const std::filesystem::path& path) {
  config_store::ShootImportResult result;
  // An empty path, as from a cancelled dialog, or an unset folder reports kEmptyPath without
  // touching any file.
  if (path.empty() || folder_.empty()) {
    result.error = config_store::ShootImportResult::kEmptyPath;
    return result;
  }
  // The import targets the current gun's file; the edits are reloaded only when it succeeded.
  result = files_.Import(path, GunFilePath(gun_));
  if (result.ok()) SelectBullet(bullet_);
  return result;
}

bool CShootControlUI::ExportGunPattern(const std::filesystem::path& path) {
  if (path.empty() || folder_.empty()) return false;
  return files_.Export(GunFilePath(gun_), path);
}

void CShootControlUI::UpdateXDirectionText() {
  if (xCheck_) xCheck_->SetText(QString::fromLatin1(xCheck_->IsSelected() ? kLeftText : kRightText));
}

void CShootControlUI::UpdateYDirectionText() {
  if (yCheck_) yCheck_->SetText(QString::fromLatin1(yCheck_->IsSelected() ? kUpText : kDownText));
}

const char* CShootControlUI::ImportMessageId(const config_store::ShootImportResult& result) {
  using config_store::ShootDocumentProblem;
  using config_store::ShootImportResult;
  // Errors other than kNotPattern are answered directly. kNotPattern falls through to the document
  // problem, and a problem of kNotJson, kNone or any unlisted value ends at the not-JSON text.
  switch (result.error) {
    case ShootImportResult::kOk:
    case ShootImportResult::kEmptyPath:
      return nullptr;
    case ShootImportResult::kUnreadable:
      return "shoot_import_unreadable_text";
    case ShootImportResult::kWriteFailed:
      return "shoot_import_write_failed_text";
    case ShootImportResult::kNotPattern:
      break;
  }
  switch (result.problem) {
    case ShootDocumentProblem::kTooLarge:
      return "shoot_import_too_large_text";
    case ShootDocumentProblem::kNoEventList:
      return "shoot_import_no_events_text";
    case ShootDocumentProblem::kTooManyEvents:
      return "shoot_import_too_many_text";
    case ShootDocumentProblem::kBadEvent:
      return "shoot_import_bad_event_text";
    case ShootDocumentProblem::kNotJson:
    case ShootDocumentProblem::kNone:
      break;
  }
  return "shoot_import_not_json_text";
}

}  // namespace panels
