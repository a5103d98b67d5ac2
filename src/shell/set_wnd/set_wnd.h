#pragma once
// CSetWnd ("SetWnd", "setwnd.xml"): the settings window. It lets the user
// pick the language of the user interface and start the program with the
// desktop, and keeps the program and the attached devices' firmware up to
// date: on opening it asks the update service about every target it was
// given, lists them with their current and offered versions, downloads the
// ticked ones and installs them (CUpdateWorkers does the work off the
// window's thread). Installers report back through UWM_FORWARD_SETWND_MSG,
// which the main window forwards.
//
// Closing is refused while an item is checking, waiting, downloading,
// downloaded or installing (an installer handed to the desktop does not
// count); a close by the desktop's window menu always ends the window.

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "shell/set_wnd/update_workers.h"
#include "shell/tool_wnd.h"
#include "shell/update/update_service.h"

namespace shell {

class CUpdateInfoListItemUI;

// Window status of the update page.
enum SetWindowStatusCode : int {
  kStatusChecking = 0,
  kStatusOffered = 1,
  kStatusUnreachable = 2,
  kStatusUpdating = 3,
  kStatusCurrent = 4,
};

class CSetWnd : public CToolWnd, private IUpdateEvents {
 public:
  static constexpr int kWidth = 630;
  static constexpr int kHeight = 500;

  explicit CSetWnd(UpdateWorkerOptions options = {});
  ~CSetWnd() override;

  // Before the window is shown: who gets the language and "current" messages,
  // the language selected in the combo, and the targets to check (in order).
  void SetOwner(dui::HWND owner, int languageIndex);
  void SetTargets(std::vector<update::UpdateTarget> targets);

  void SetWindowStatus(int status);
  int GetWindowStatus() const { return status_; }
  QString GetLastCheckDate() const { return lastCheckDate_; }
  int GetLanguageIndex() const { return languageIndex_; }

  int ItemCount() const { return static_cast<int>(items_.size()); }
  CUpdateInfoListItemUI* ItemAt(int index) const;
  const update::UpdateRecord* RecordAt(int index) const;
  // The item being installed, -1 when none.
  int CurrentItem() const { return currentItem_; }

  // Whether WM_CLOSE would be taken now.
  bool MayClose() const;
  // "update_OK_btn": ticked offered items wait for their download, and the
  // downloads start.
  void MarkForDownload();
  void StopWorkers();

  // An installer report (what UWM_FORWARD_SETWND_MSG carries).
  void OnInstallerReport(int code, int value);

  // Messages the window shows for failed installer starts (tests count them).
  int FailureMessagesShown() const { return failureMessages_; }

 protected:
  QString GetWindowClassName() const override { return QStringLiteral("SetWnd"); }
  QString GetSkinFile() override { return QStringLiteral("setwnd.xml"); }
  void InitWindow() override;
  void Notify(dui::TNotifyUI& msg) override;
  dui::CControlUI* CreateControl(const QString& className) override;
  dui::LRESULT HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override;
  dui::LRESULT OnClose(dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override;
  dui::LRESULT OnSysCommand(dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override;
  // Shows "Update failed!"; a test may count instead of showing a modal box.
  virtual void ShowUpdateFailed();
  // Tells the user that the start-up entry could not be changed.
  virtual void ShowAutostartFailed(const std::string& reason);

 private:
  void OnWindowInit();
  void FillLanguages();
  void ShowAutostart();
  void OnAutostartChanged(bool on);
  void FillItems();
  void ShowCurrentStatusText();
  void UpdateOfferButton();
  // After an item ended (installed or failed) with nothing else in progress:
  // the remaining items can be ticked again and the status says what is left.
  void SettleAfterItem();
  bool AnyItemBusy() const;

  // IUpdateEvents (window thread)
  void OnTargetChecked(int index, const update::TargetCheck& check) override;
  void OnCheckFinished() override;
  void OnDownloadStarted(int index) override;
  void OnDownloadProgress(int index, double total, double done) override;
  void OnDownloadFinished(int index, const net::DownloadResult& result) override;
  void OnInstallStarted(int index) override;
  void OnHandedOver(int index) override;
  void OnInstallerStartFailed(int index, const std::string& why) override;
  void OnChecksumMismatch(int index) override;
  void OnInstallerEnded(int index, int status) override;
  void DecideAfterInstallerEnd(int index);

  dui::HWND owner_ = nullptr;
  int languageIndex_ = 0;
  int status_ = -1;
  QString lastCheckDate_;
  std::vector<update::UpdateTarget> targets_;
  std::vector<update::UpdateRecord> records_;
  std::vector<CUpdateInfoListItemUI*> items_;
  std::vector<bool> handedOver_;
  std::vector<int> reruns_;
  std::vector<std::string> downloadedSha256_;  // of each item's finished download
  size_t failures_ = 0;
  int currentItem_ = -1;
  int failureMessages_ = 0;
  bool initDone_ = false;
  UpdateWorkerOptions options_;
  std::unique_ptr<CUpdateWorkers> workers_;
};

}  // namespace shell
