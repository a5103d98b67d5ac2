/*
 * Runs the settings window: a language combo, a start-with-desktop box and an update page whose
 * rows are built from the given targets and driven by CUpdateWorkers. Targets, records, rows and
 * the per-index vectors share one index, which FillItems sets in target order. Worker events carry
 * that index, while installer reports go to currentItem_. A row moves through check, offer, tick,
 * download and install. SettleAfterItem runs whenever a row ends, to re-enable the remaining rows
 * and pick the window status, and MayClose holds the window open while rows are in progress.
 */
#include "shell/set_wnd/set_wnd.h"

#include <QTimer>
#include <QWidget>

#include <sys/wait.h>

#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/container.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/list.h"
#include "platform/dui/messages.h"
#include "platform/dui/resource_manager.h"
#include "platform/ipc/program_handler.h"
#include "platform/sys/debug_output.h"
#include "shell/autostart.h"
#include "shell/language.h"
#include "shell/main_messages.h"
#include "shell/msg_wnd.h"
#include "shell/registered_messages.h"
#include "shell/set_wnd/update_info_list_item_ui.h"
#include "shell/set_wnd/update_time_file.h"

namespace shell {
namespace {

// Names of controls in the window's layout, looked up with FindControl. Where a lookup finds
// nothing, the step that needs that control is skipped.
constexpr const char* kLanguageCombo = "Language_combox_info";
constexpr const char* kAutostartBox = "autostart_check";
constexpr const char* kUpdateList = "device_update_list_info";
constexpr const char* kUpdateTab = "get_update_tab_layout";
constexpr const char* kOfferButton = "update_fw_and_ap";
constexpr const char* kNoticeLayout = "update_tishi_layout";
constexpr const char* kStatusRing = "update_status_ring";
constexpr const char* kStatusImage = "update_status_image";
constexpr const char* kStatusText = "Update_Status_text";
constexpr const char* kUpdateFailedText = "Update failed!";

// How long an installer's report may still be on its way after the
// installer ended, before the end counts as "no report".
constexpr int kReportGraceMs = 1000;
// An installer that ends without a report is run again at most this often.
constexpr int kMaxReruns = 2;

// How one window status is drawn: ring shows the busy ring instead of the status image, and
// textKey is the text id for the status line.
struct StatusLook {
  bool ring;
  const char* textKey;
};
// Indexed by SetWindowStatusCode, so the order must match the enum, from kStatusChecking at 0 to
// kStatusCurrent at 4. Only the checking status shows the ring. The key for kStatusCurrent is not
// read here, because SetWindowStatus builds that text through ShowCurrentStatusText.
constexpr StatusLook kStatusLooks[] = {
    {true, "GetUpdateInfoText"},  {false, "HaveUpdateInfoText"}, {false, "NoUpdateInfoText"},
    {false, "ISUpdateINGText"},   {false, "UpdateIsLastText"},
};

// Passes the explicit byte count, so the whole std::string is converted as UTF-8, including any
// embedded null bytes.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Control names are compared case-insensitively, so a layout may spell them in any case.
bool NameIs(const QString& name, const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; }

}  // namespace

CSetWnd::CSetWnd(UpdateWorkerOptions options) : options_(std::move(options)) {}

// Workers are stopped before the native window, if one exists, is destroyed.
CSetWnd::~CSetWnd() {
  StopWorkers();
  if (GetHWND()) DestroyWindow();
}

void CSetWnd::SetOwner(dui::HWND owner, int languageIndex) {
  owner_ = owner;
  languageIndex_ = languageIndex;
}

void CSetWnd::SetTargets(std::vector<update::UpdateTarget> targets) { targets_ = std::move(targets); }

CUpdateInfoListItemUI* CSetWnd::ItemAt(int index) const {
  // Returns null for any index outside the rows, such as a currentItem_ of -1. A row slot can also
  // hold null when its layout could not be built.
  return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)] : nullptr;
}

const update::UpdateRecord* CSetWnd::RecordAt(int index) const {
  return index >= 0 && static_cast<size_t>(index) < records_.size() ? &records_[static_cast<size_t>(index)] : nullptr;
}

dui::CControlUI* CSetWnd::CreateControl(const QString& className) {
  // Called while the layout is built. Only the update row class gets a control here; every other
  // name returns null.
  if (className.compare(QLatin1String(CUpdateInfoListItemUI::kClassName), Qt::CaseInsensitive) == 0) {
    return new CUpdateInfoListItemUI();
  }
  return nullptr;
}

// --- opening -----------------------------------------------------------------------

void CSetWnd::InitWindow() {
  // The paint manager of a window made at 96 DPI; SetWindowDpi scales it.
  if (dui::CControlUI* c = m_pm.FindControl(QString::fromLatin1(kOfferButton))) {
    // Stays hidden and disabled until UpdateOfferButton finds a ticked row.
    c->SetEnabled(false);
    c->SetVisible(false);
  }
}

void CSetWnd::OnWindowInit() {
  // A repeated init notification does nothing, so the rows and workers are set up only once.
  if (initDone_) return;
  initDone_ = true;
  FillLanguages();
  ShowAutostart();
  // Shows the stored date until OnTargetChecked replaces it with today's.
  lastCheckDate_ = Q(LastCheckDateForOpening(UpdateTimeFilePath()));
  SetWindowStatus(kStatusChecking);
  FillItems();
  // Calls from the workers run on this thread, and only while the window lives.
  std::weak_ptr<bool> alive = alive_;
  // Wraps each worker call so that it runs on the UI thread. It runs only if the window's alive
  // flag can still be locked and is true; otherwise the call is dropped.
  auto post = [this, alive](CUpdateWorkers::Call call) {
    dui::RunOnUiThread([this, alive, call = std::move(call)] {
      const std::shared_ptr<bool> a = alive.lock();
      if (a && *a) call(*this);
    });
  };
  // Workers start after FillItems, so every index they report already has a row slot and a record.
  workers_ = std::make_unique<CUpdateWorkers>(post, options_);
  workers_->Start(targets_);
}

void CSetWnd::FillLanguages() {
  auto* combo = dynamic_cast<dui::CComboUI*>(m_pm.FindControl(QString::fromLatin1(kLanguageCombo)));
  if (!combo) return;
  combo->RemoveAll();
  for (const LanguageEntry& entry : ReadLanguageConfig(LanguageConfigPath())) {
    auto* item = new dui::CListLabelElementUI();
    item->SetResourceText(true);
    item->SetText(entry.textKey);
    combo->Add(item);
  }
  // The owner's index is selected only when the combo has that many entries; otherwise the combo
  // is left without this selection.
  if (languageIndex_ >= 0 && languageIndex_ < combo->GetCount()) combo->SelectItem(languageIndex_, false, false);
}

void CSetWnd::ShowAutostart() {
  if (auto* box = dynamic_cast<dui::COptionUI*>(m_pm.FindControl(QString::fromLatin1(kAutostartBox)))) {
    box->Selected(IsAutostartEnabled(), /*triggerEvent=*/false);
  }
}

void CSetWnd::OnAutostartChanged(bool on) {
  std::string error;
  // On success the box already shows the user's choice.
  if (SetAutostart(on, &error)) return;
  sys::DebugOutF("start with the desktop: %s", error.c_str());
  // The box shows what the desktop will do.
  ShowAutostart();
  ShowAutostartFailed(error);
}

// The reason is not shown; the box uses a fixed text id.
void CSetWnd::ShowAutostartFailed(const std::string&) {
  ShowMessageBox(GetHWND(), QStringLiteral("TALVO QM640"), QStringLiteral("set_autostart_failed_text"), m_pm.GetDPI(),
                 /*textIsResourceId=*/true, kButtonsOk);
}

void CSetWnd::FillItems() {
  auto* list = dynamic_cast<dui::CContainerUI*>(m_pm.FindControl(QString::fromLatin1(kUpdateList)));
  // Each target adds one record and one row slot, even when the row could not be built (a null
  // slot). This keeps index k the same across targets_, records_, items_ and the per-index
  // vectors.
  for (const update::UpdateTarget& target : targets_) {
    update::UpdateRecord record = update::InitialRecord(target);
    CUpdateInfoListItemUI* item = nullptr;
    if (list) {
      dui::CDialogBuilder builder;
      dui::CControlUI* built = builder.Create(QString::fromLatin1(CUpdateInfoListItemUI::kLayout), this, &m_pm);
      item = dynamic_cast<CUpdateInfoListItemUI*>(built);
      if (item) {
        list->Add(item);
      } else {
        // A built control of the wrong class is deleted, and the slot stays null.
        delete built;
        sys::DebugInternalBug("the update list item layout cannot be built");
      }
    }
    if (item) {
      item->SetItemName(Q(record.name));
      item->SetOldRev(Q(record.currentText));
      item->SetUpdateRev(QString());
      item->SetItemState(record.state);
      item->SetUserData(QString());
      // SetItemState may enable the box for some states. This keeps every box disabled until the
      // check ends.
      item->SetCheckEnabled(false);
    }
    items_.push_back(item);
    records_.push_back(std::move(record));
  }
  // One entry per target, in step with items_ and records_.
  handedOver_.assign(targets_.size(), false);
  reruns_.assign(targets_.size(), 0);
  downloadedSha256_.assign(targets_.size(), std::string());
}

// --- status ------------------------------------------------------------------------

void CSetWnd::SetWindowStatus(int status) {
  // Values outside 0–4, including the initial -1 of status_, are ignored and leave status_
  // unchanged.
  if (status < kStatusChecking || status > kStatusCurrent) return;
  status_ = status;
  const StatusLook& look = kStatusLooks[status];
  if (dui::CControlUI* ring = m_pm.FindControl(QString::fromLatin1(kStatusRing))) ring->SetVisible(look.ring);
  if (dui::CControlUI* image = m_pm.FindControl(QString::fromLatin1(kStatusImage))) image->SetVisible(!look.ring);
  if (status == kStatusCurrent) {
    ShowCurrentStatusText();
    // Sent synchronously to the owner each time the window becomes current.
    if (owner_) dui::SendMessage(owner_, WM_SOFTWARE_CURRENT, 0, 0);
  } else if (dui::CControlUI* text = m_pm.FindControl(QString::fromLatin1(kStatusText))) {
    text->SetResourceText(true);
    text->SetText(QString::fromLatin1(look.textKey));
  }
}

void CSetWnd::ShowCurrentStatusText() {
  dui::CControlUI* text = m_pm.FindControl(QString::fromLatin1(kStatusText));
  if (!text) return;
  // The text is the localized prefix joined to the date, so it is not a text id.
  // HandleCustomMessage rebuilds it when the language changes.
  const QString prefix = dui::CResourceManager::GetInstance()->GetText(QStringLiteral("UpdateIsLastText"));
  text->SetResourceText(false);
  text->SetText(prefix + lastCheckDate_);
}

void CSetWnd::UpdateOfferButton() {
  bool any = false;
  // Once one ticked row is found, the || skips the rest.
  for (const CUpdateInfoListItemUI* item : items_) any = any || (item && item->IsTicked());
  if (dui::CControlUI* offer = m_pm.FindControl(QString::fromLatin1(kOfferButton))) {
    offer->SetEnabled(any);
    offer->SetVisible(any);
  }
}

// --- closing -----------------------------------------------------------------------

bool CSetWnd::MayClose() const {
  // The window may close only when no row is in state 0, 3, 4 or 5, and every installing row has
  // been handed over.
  for (size_t k = 0; k < items_.size(); ++k) {
    const CUpdateInfoListItemUI* item = items_[k];
    if (!item) continue;
    switch (item->GetItemState()) {
      case kItemNoUpdate:
      case kItemWaitDownload:
      case kItemDownloading:
      case kItemDownloaded:
        return false;
      case kItemInstalling:
        // The desktop has it; nothing here waits for it.
        if (!handedOver_[k]) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

void CSetWnd::StopWorkers() {
  if (workers_) workers_->Stop();
}

dui::LRESULT CSetWnd::OnClose(dui::WPARAM, dui::LPARAM, bool& handled) {
  if (!MayClose()) {
    sys::DebugOut("settings window: an update is in progress, the window stays open");
    // Marking the close as handled keeps the window open.
    handled = true;
    return 0;
  }
  StopWorkers();
  handled = false;  // the window goes
  return 0;
}

dui::LRESULT CSetWnd::OnSysCommand(dui::WPARAM wParam, dui::LPARAM, bool& handled) {
  // The system uses the low four bits of a system command, so they are masked off before comparing
  // with SC_CLOSE. Every other command goes to the default handling.
  if ((wParam & 0xFFF0) != dui::SC_CLOSE) {
    handled = false;
    return 0;
  }
  // The desktop closes this window; the program goes on.
  handled = true;
  // Unlike OnClose, this ignores MayClose: the workers are stopped and the window is destroyed at
  // once.
  StopWorkers();
  closeCode_ = 0;
  DestroyWindow();
  return 0;
}

// --- messages and notifications ----------------------------------------------------

dui::LRESULT CSetWnd::HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) {
  if (message == WM_APPLY_LANGUAGE) {
    handled = true;
    // Only the "current" text is rebuilt here; the other texts are text ids, and the invalidate
    // redraws them in the new language.
    if (status_ == kStatusCurrent) ShowCurrentStatusText();
    m_pm.Invalidate();
    return 0;
  }
  // The zero test keeps message 0 from being taken as an installer report while the id is unset.
  if (UWM_FORWARD_SETWND_MSG != 0 && message == UWM_FORWARD_SETWND_MSG) {
    handled = true;
    OnInstallerReport(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
  }
  return CToolWnd::HandleCustomMessage(message, wParam, lParam, handled);
}

void CSetWnd::Notify(dui::TNotifyUI& msg) {
  if (msg.sType == QLatin1String(dui::notify::kWindowInit)) {
    OnWindowInit();
    return;
  }
  if (!msg.pSender) return WindowImplBase::Notify(msg);
  const QString name = msg.pSender->GetName();
  if (msg.sType == QLatin1String(dui::notify::kClick)) {
    if (NameIs(name, "closebtn") || NameIs(name, "laterbtn")) {
      // The close rule decides; the workers stop only when the window goes.
      Close(0);
      return;
    }
    if (HandleCaptionButton(name)) return;
    if (NameIs(name, "set_in_update_wnd_btn")) {
      if (dui::CControlUI* notice = m_pm.FindControl(QString::fromLatin1(kNoticeLayout))) notice->SetVisible(false);
      // Hiding the notice restores the window's normal size, scaled from 630×500 for the window's
      // DPI.
      ResizeClient(m_pm.Scale(kWidth), m_pm.Scale(kHeight));
      return;
    }
    if (NameIs(name, kOfferButton)) {
      if (auto* tab = dynamic_cast<dui::CTabLayoutUI*>(m_pm.FindControl(QString::fromLatin1(kUpdateTab)))) {
        // Page 1 of the update tab is where the user confirms with "update_OK_btn";
        // "update_back_btn" returns to page 0.
        tab->SelectItem(1);
      }
      return;
    }
    if (NameIs(name, "update_back_btn")) {
      if (auto* tab = dynamic_cast<dui::CTabLayoutUI*>(m_pm.FindControl(QString::fromLatin1(kUpdateTab)))) {
        tab->SelectItem(0);
      }
      return;
    }
    if (NameIs(name, "update_OK_btn")) {
      MarkForDownload();
      return;
    }
  }
  if (msg.sType == QLatin1String(dui::notify::kSelectChanged) && NameIs(name, kAutostartBox)) {
    if (auto* box = dynamic_cast<dui::COptionUI*>(msg.pSender)) OnAutostartChanged(box->IsSelected());
    return;
  }
  if (msg.sType == QLatin1String(dui::notify::kSelectChanged) && NameIs(name, "check_name_select")) {
    UpdateOfferButton();
    return;
  }
  if (msg.sType == QLatin1String(dui::notify::kItemSelect) && NameIs(name, kLanguageCombo)) {
    auto* combo = dynamic_cast<dui::CComboUI*>(msg.pSender);
    const int index = combo ? combo->GetCurSel() : -1;
    // A selection is forwarded only when it differs from the current one; re-picking the same
    // entry sends nothing.
    if (index >= 0 && index != languageIndex_) {
      languageIndex_ = index;
      if (owner_) dui::SendMessage(owner_, WM_APPLY_LANGUAGE, static_cast<dui::WPARAM>(index), 0);
    }
    return;
  }
  WindowImplBase::Notify(msg);
}

// --- downloads ---------------------------------------------------------------------

void CSetWnd::MarkForDownload() {
  for (CUpdateInfoListItemUI* item : items_) {
    if (!item) continue;
    const int state = item->GetItemState();
    // Only offered rows (state 1 or 2) change here. Ticked rows start waiting, and unticked ones
    // are locked until SettleAfterItem enables them again.
    if (state != kItemOffered && state != kItemOfferedToo) continue;
    if (item->IsTicked()) {
      item->SetItemState(kItemWaitDownload);
    } else {
      item->SetCheckEnabled(false);
    }
  }
  if (dui::CControlUI* offer = m_pm.FindControl(QString::fromLatin1(kOfferButton))) offer->SetEnabled(false);
  // Tells code outside the window that the user asked for downloads.
  DownloadRequested().store(true);
  if (auto* tab = dynamic_cast<dui::CTabLayoutUI*>(m_pm.FindControl(QString::fromLatin1(kUpdateTab)))) {
    tab->SelectItem(0);
  }
  std::vector<DownloadJob> jobs;
  for (size_t k = 0; k < items_.size(); ++k) {
    CUpdateInfoListItemUI* item = items_[k];
    if (!item || !item->IsTicked()) continue;
    const int state = item->GetItemState();
    // Ticked rows that failed earlier are queued again along with the waiting ones.
    if (state != kItemWaitDownload && state != kItemFailed) continue;
    const update::UpdateRecord& record = records_[k];
    // A row with no local file or no download path fails at once and is not queued.
    if (record.localFile.empty() || record.path.empty()) {
      // Nowhere to put it (the download folder was refused) or nothing to fetch.
      sys::DebugOutF("update item %zu: no download folder or address", k);
      item->SetItemState(kItemFailed);
      continue;
    }
    jobs.push_back({static_cast<int>(k), record.path, record.localFile});
  }
  if (!jobs.empty() && workers_) workers_->QueueDownloads(std::move(jobs));
  if (jobs.empty()) SettleAfterItem();
}

void CSetWnd::OnDownloadStarted(int index) {
  if (CUpdateInfoListItemUI* item = ItemAt(index)) item->SetItemState(kItemDownloading);
  // Any download start puts the window into the updating status.
  SetWindowStatus(kStatusUpdating);
}

void CSetWnd::OnDownloadProgress(int index, double total, double done) {
  CUpdateInfoListItemUI* item = ItemAt(index);
  if (!item || item->GetItemState() != kItemDownloading) return;
  // The percent comes from done*100/total, truncated; for example, 512 of 2048 bytes gives 25. A
  // total of 0 or less leaves the bar as it is.
  if (total > 0) item->SetProgress(static_cast<int>(done * 100 / total));
}

void CSetWnd::OnDownloadFinished(int index, const net::DownloadResult& result) {
  CUpdateInfoListItemUI* item = ItemAt(index);
  if (!item) return;
  // A failed download ends the row, and SettleAfterItem decides whether anything is still running.
  if (!result.ok) {
    sys::DebugOutF("update item %d: download failed (%s): %s", index, net::FailureName(result.failure),
                   result.message.c_str());
    item->SetItemState(kItemFailed);
    SettleAfterItem();
    return;
  }
  item->SetProgress(100);
  item->SetItemState(kItemDownloaded);
  const update::UpdateRecord& record = records_[static_cast<size_t>(index)];
  // A fresh download resets the rerun count and the handed-over mark. It also stores the file's
  // hash, which DecideAfterInstallerEnd passes again on reruns.
  reruns_[static_cast<size_t>(index)] = 0;
  handedOver_[static_cast<size_t>(index)] = false;
  downloadedSha256_[static_cast<size_t>(index)] = result.sha256;
  if (workers_) {
    // The job carries the record's expected hash and the hash of the file just downloaded. The
    // last flag is false here and true for reruns.
    workers_->QueueInstall({index, record.deviceId, record.localFile, record.sha256, result.sha256, false});
  }
}

// --- installs ----------------------------------------------------------------------

void CSetWnd::OnInstallStarted(int index) {
  if (CUpdateInfoListItemUI* item = ItemAt(index)) item->SetItemState(kItemInstalling);
  SetWindowStatus(kStatusUpdating);
  // Installer reports have no index, so OnInstallerReport applies them to this row.
  currentItem_ = index;
}

void CSetWnd::OnHandedOver(int index) {
  // Once a row is handed over, MayClose and AnyItemBusy no longer wait for it.
  if (index >= 0 && static_cast<size_t>(index) < handedOver_.size()) handedOver_[static_cast<size_t>(index)] = true;
}

void CSetWnd::ShowUpdateFailed() {
  ShowMessageBox(GetHWND(), QStringLiteral("TALVO QM640"), QString::fromLatin1(kUpdateFailedText), m_pm.GetDPI(),
                 /*textIsResourceId=*/false, kButtonsOk);
}

void CSetWnd::OnInstallerStartFailed(int index, const std::string& why) {
  sys::DebugOutF("update item %d: installer not started: %s", index, why.c_str());
  ++failureMessages_;
  ShowUpdateFailed();
  // As if the installer had reported a failure; it is not started again.
  if (currentItem_ == index) {
    OnInstallerReport(static_cast<int>(ipc::kInstallerFailed), 0);
  } else if (CUpdateInfoListItemUI* item = ItemAt(index)) {
    item->SetItemState(kItemFailed);
    SettleAfterItem();
  }
}

void CSetWnd::OnChecksumMismatch(int index) {
  if (CUpdateInfoListItemUI* item = ItemAt(index)) item->SetItemState(kItemFailed);
  SettleAfterItem();
}

void CSetWnd::OnInstallerEnded(int index, int status) {
  // Logs the exit code for a normal exit, or the signal number when a signal killed the installer.
  sys::DebugOutF("update item %d: installer ended (%s %d)", index, WIFEXITED(status) ? "exit" : "signal",
                 WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
  // A report sent just before the end may still be on its way.
  QWidget* host = GetWidget();
  if (!host) return;
  // The host widget is the timer's context, so the decision is dropped if the widget is destroyed
  // first.
  QTimer::singleShot(kReportGraceMs, host, [this, index] { DecideAfterInstallerEnd(index); });
}

void CSetWnd::DecideAfterInstallerEnd(int index) {
  CUpdateInfoListItemUI* item = ItemAt(index);
  // Acts only if the row is still installing and InstallerState is still 1, meaning no report has
  // settled it during the grace period.
  if (!item || item->GetItemState() != kItemInstalling || InstallerState().load() != 1) return;
  int& reruns = reruns_[static_cast<size_t>(index)];
  // With kMaxReruns at 2, an installer runs at most three times. On the first rerun, reruns goes
  // from 0 to 1 and the log reads "run 2 of 3".
  if (reruns < kMaxReruns && workers_) {
    ++reruns;
    sys::DebugOutF("update item %d: the installer ended without a report; run %d of %d", index, reruns + 1,
                   kMaxReruns + 1);
    const update::UpdateRecord& record = records_[static_cast<size_t>(index)];
    workers_->QueueInstall(
        {index, record.deviceId, record.localFile, record.sha256, downloadedSha256_[static_cast<size_t>(index)], true});
    return;
  }
  sys::DebugOutF("update item %d: the installer never reported; given up", index);
  // Gives up with the same state change as a failure report: InstallerState -1 and a failed row.
  InstallerState().store(-1);
  item->SetItemState(kItemFailed);
  SettleAfterItem();
}

void CSetWnd::OnInstallerReport(int code, int value) {
  CUpdateInfoListItemUI* item = ItemAt(currentItem_);
  if (!item) return;
  switch (code) {
    // Code 1: the offered version becomes the current one and the row is up to date. Settling
    // waits while any other ticked row is still not up to date.
    case 1: {
      item->SetOldRev(item->GetUpdateRev());
      item->SetUpdateRev(QString());
      item->SetItemState(kItemUpToDate);
      item->SetTicked(false);
      InstallerState().store(0);
      for (const CUpdateInfoListItemUI* other : items_) {
        if (other && other != item && other->IsTicked() && other->GetItemState() != kItemUpToDate) return;
      }
      SettleAfterItem();
      break;
    }
    case 2:
      // Code 2 marks the row failed only when InstallerState is neither 0 nor 1.
      if (const int s = InstallerState().load(); s != 0 && s != 1) item->SetItemState(kItemFailed);
      break;
    case 3:
      InstallerState().store(-1);
      item->SetItemState(kItemFailed);
      SettleAfterItem();
      break;
    // Code 4 carries a progress percent in value, clamped by SetProgress.
    case 4:
      item->SetProgress(value);
      break;
    default:
      break;
  }
}

bool CSetWnd::AnyItemBusy() const {
  for (size_t k = 0; k < items_.size(); ++k) {
    const CUpdateInfoListItemUI* item = items_[k];
    if (!item) continue;
    const int s = item->GetItemState();
    // These are the same in-progress states that MayClose blocks on, except state 0.
    if (s == kItemWaitDownload || s == kItemDownloading || s == kItemDownloaded) return true;
    if (s == kItemInstalling && !handedOver_[k]) return true;
  }
  return false;
}

void CSetWnd::SettleAfterItem() {
  // Does nothing while any row is in progress, so the status changes only after the last of them
  // ends.
  if (AnyItemBusy()) return;
  bool remaining = false;
  for (CUpdateInfoListItemUI* item : items_) {
    if (!item || item->GetItemState() == kItemUpToDate) continue;
    // A handed-over installer is the desktop's now.
    if (item->GetItemState() == kItemInstalling) continue;
    // Every row that is not up to date and not installing can be ticked again, so failed rows may
    // be retried.
    item->SetCheckEnabled(true);
    remaining = true;
  }
  UpdateOfferButton();
  // Any such row leaves the window offering updates; otherwise it is current.
  SetWindowStatus(remaining ? kStatusOffered : kStatusCurrent);
}

// --- the check ---------------------------------------------------------------------

void CSetWnd::OnTargetChecked(int index, const update::TargetCheck& check) {
  if (index < 0 || static_cast<size_t>(index) >= records_.size()) return;
  // Failures are counted so that OnCheckFinished can tell when every target failed.
  if (check.failed) ++failures_;
  const update::UpdateRecord& record = check.record;
  if (CUpdateInfoListItemUI* item = ItemAt(index)) {
    item->SetItemName(Q(record.name));
    // An up-to-date row shows no offered version, which hides that field.
    item->SetUpdateRev(record.state == kItemUpToDate ? QString() : Q(record.newText));
    item->SetOldRev(Q(record.currentText));
    item->SetItemState(record.state);
    item->SetUserData(Q(record.path));
    item->SetCheckEnabled(false);
  }
  records_[static_cast<size_t>(index)] = record;
  const std::string today = TodayText();
  // Each checked target stores today's date as the last check date.
  WriteLastCheckDate(UpdateTimeFilePath(), today);
  lastCheckDate_ = Q(today);
}

void CSetWnd::OnCheckFinished() {
  bool ticked = false;
  for (CUpdateInfoListItemUI* item : items_) {
    if (!item) continue;
    const int state = item->GetItemState();
    // Rows with an update get ticked and enabled by default; only up-to-date and no-update rows
    // stay locked.
    if (state == kItemUpToDate || state == kItemNoUpdate) {
      item->SetCheckEnabled(false);
    } else {
      item->SetCheckEnabled(true);
      item->SetTicked(true);
      ticked = true;
    }
  }
  UpdateOfferButton();
  if (ticked) {
    SetWindowStatus(kStatusOffered);
  } else if (failures_ == targets_.size()) {
    SetWindowStatus(kStatusUnreachable);
  } else {
    SetWindowStatus(kStatusCurrent);
  }
}

}  // namespace shell
