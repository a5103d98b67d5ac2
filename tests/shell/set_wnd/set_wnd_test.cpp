// The settings window against a local update service: what the check
// shows, the user's clicks, downloads, installers and their reports, the
// close rule and the window's own files.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/container.h"
#include "platform/dui/messages.h"
#include "platform/dui/resource_manager.h"
#include "platform/sys/paths.h"
#include "shell/autostart.h"
#include "shell/main_messages.h"
#include "shell/registered_messages.h"
#include "shell/set_wnd/update_time_file.h"
#include "set_wnd_test_util.h"
#include "shell_test_util.h"
#include "test_env.h"
#include "update_server.h"

namespace {

namespace fs = std::filesystem;
using namespace talvo::test;
using shell::CUpdateInfoListItemUI;

// App keys the local update service answers for; a reply registered under a key is what the
// window's check receives for the target that sends it, as the request bodies checked further down
// show.
constexpr const char* kMouseKey = "VORNE_1_RT40P31C_MS_1";
constexpr const char* kProgramKey = "VORNE_0_ALL_TALVO-QM640_1";

// Each test gets a hidden owner window; the settings window reports to it, and tests count those
// messages through Count and received.
class SetWndTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // Registered message ids are zero until RegisterGuidMessages has run, so registration happens
    // once per process. UWM_FORWARD_SETWND_MSG is the id that installer reports arrive under.
    if (shell::UWM_FORWARD_SETWND_MSG == 0) shell::RegisterGuidMessages();
    // English is loaded so the text comparisons match; TearDown resets the language because one
    // test switches to Chinese.
    ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml")));
    // The last-check file, the download folder and the two process-wide flags outlive a test.
    // Without clearing them, an earlier test's date, file or installer state would change what the
    // next Open sees.
    std::error_code ec;
    fs::remove(shell::UpdateTimeFilePath(), ec);
    fs::remove_all(sys::TempDir() / "UpdateData", ec);
    shell::InstallerState().store(0);
    shell::DownloadRequested().store(false);
    owner_ = std::make_unique<OwnerWnd>();
    // The owner is a tool popup, so it gets no taskbar entry; its handle becomes the settings
    // window's parent and owner.
    ASSERT_TRUE(owner_->Create(nullptr, QStringLiteral("owner"), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW));
  }
  void TearDown() override {
    // Workers are stopped before anything is destroyed. The handle check is needed because several
    // tests end the window themselves through Close, SC_CLOSE or DestroyWindow.
    if (w_) {
      w_->StopWorkers();
      if (w_->GetHWND()) w_->DestroyWindow();
      w_.reset();
    }
    // The owner goes last, after the window it owns.
    owner_->DestroyWindow();
    owner_.reset();
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }

  // Opens the window on these targets and waits until the check is done.
  void Open(std::vector<update::UpdateTarget> targets, shell::UpdateWorkerOptions options) {
    // An empty options value configures no service, so the check cannot reach one; rows then keep
    // whatever the targets gave them.
    w_ = std::make_unique<TestSetWnd>(std::move(options));
    ASSERT_TRUE(w_->Create(owner_->GetHWND(), QStringLiteral("SetWnd"), dui::WS_POPUP | dui::WS_VISIBLE,
                           dui::WS_EX_TOOLWINDOW, 0, 0, 630, 500));
    // The owner's handle receives WM_SOFTWARE_CURRENT and WM_APPLY_LANGUAGE, which the tests count
    // on owner_.
    w_->SetOwner(owner_->GetHWND(), 0);
    w_->SetTargets(std::move(targets));
    // The check counts as ended only when the status is neither kStatusChecking nor negative. The
    // 15 s allow for the unreachable-port case, where connecting must fail first.
    ASSERT_TRUE(WaitFor([&] { return w_->GetWindowStatus() != shell::kStatusChecking && w_->GetWindowStatus() >= 0; },
                        15000))
        << "the check did not end";
    // Settle runs before returning, so every test starts reading parts after the window has
    // handled what the check queued.
    Settle();
  }
  CUpdateInfoListItemUI* Item(int k) { return w_->ItemAt(k); }
  QString Text(const char* name) { return w_->Find(name) ? w_->Find(name)->GetText() : QStringLiteral("<none>"); }
  bool Shown(const char* name) { return w_->Find(name) && w_->Find(name)->IsVisible(); }
  QString PartText(int k, const char* part) { return Item(k)->Part(part)->GetText(); }
  // This reads the part's own visible flag, so the result does not depend on whether the row
  // itself is on screen.
  bool PartShown(int k, const char* part) { return Item(k)->Part(part)->IsOwnVisible(); }
  // The user confirms the update: "update_fw_and_ap", then "update_OK_btn".
  void ConfirmUpdate() {
    Click(w_->Find("update_fw_and_ap"));
    Settle();
    Click(w_->Find("update_OK_btn"));
    Settle();
  }
  // Item(k) is checked because a row may not exist yet; the default wait is 10 s.
  bool WaitState(int k, int state, int ms = 10000) {
    return WaitFor([&] { return Item(k) && Item(k)->GetItemState() == state; }, ms);
  }

  std::unique_ptr<OwnerWnd> owner_;
  std::unique_ptr<TestSetWnd> w_;
};

// --- the rows ----------------------------------------------------------------------

struct StateCase {
  // Expected look of one item state. busy means the spinner and percentage show, done means the
  // done mark shows, check means the checkbox is enabled, and plain means the white and grey
  // palette instead of the layout's colours.
  int state;
  const char* text;
  bool busy, done, check, plain;
};

// No service is configured, so the row's state is driven by hand through all nine values.
TEST_F(SetWndTest, EachItemStateShowsItsTextPartsAndCheckBox) {
  Open({MouseTarget()}, {});  // no service: the row stays as it was
  CUpdateInfoListItemUI* item = Item(0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetFixedHeight(), 40);
  // States 0 to 8 in order. 1 and 2 share one text; only 4 and 6 are busy; only 0 and 7 are plain.
  const StateCase cases[] = {
      {0, "No update available", false, false, false, true},  {1, "Update available", false, false, true, false},
      {2, "Update available", false, false, true, false},     {3, "Waiting to download", false, false, false, false},
      {4, "Downloading…", true, false, false, false},         {5, "Downloaded", false, true, false, false},
      {6, "Installing…", true, false, false, false},          {7, "Up to date", false, false, false, true},
      {8, "Update failed", false, false, true, false},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.state);
    // The row first moves to a different state (8 for case 0, else 0). Setting the state a row
    // already has changes nothing, as checked below, so without this step case 0 would test
    // nothing.
    item->SetItemState(c.state == 0 ? 8 : 0);  // from somewhere else
    // Progress 55 is set in the other state, so the check at 418 can tell whether entering c.state
    // reset it. For case 4 it must read 0; for case 5 it must still read 55.
    item->SetProgress(55);
    item->SetItemState(c.state);
    EXPECT_EQ(item->GetItemState(), c.state);
    EXPECT_EQ(PartText(0, "update_status_text"), QString::fromUtf8(c.text));
    EXPECT_EQ(PartShown(0, "update_status_ing"), c.busy);
    EXPECT_EQ(PartShown(0, "update_progress_value"), c.busy);
    EXPECT_EQ(PartShown(0, "update_status_ok"), c.done);
    EXPECT_EQ(item->IsCheckEnabled(), c.check);
    // A busy state starts its progress afresh.
    EXPECT_EQ(item->GetProgress(), c.busy ? 0 : 55);
    auto* box = item->CheckBox();
    if (c.plain) {
      // Plain colours: white text, grey when disabled.
      EXPECT_EQ(box->GetTextColor(), 0xFFFFFFFFu);
      EXPECT_EQ(box->GetDisabledTextColor(), 0xFF666666u);
      EXPECT_EQ(box->GetSelectedTextColor(), 0xFFFFFFFFu);
    } else {
      // The layout's own colours.
      EXPECT_EQ(box->GetTextColor(), 0xFFE6E8EBu);
      EXPECT_EQ(box->GetDisabledTextColor(), 0xFF6B7280u);
    }
  }
  // Setting the state it has changes nothing: the progress stays.
  item->SetItemState(4);
  item->SetProgress(30);
  item->SetItemState(4);
  EXPECT_EQ(item->GetProgress(), 30);
  // Progress is a percentage.
  for (const auto& [in, text] : {std::pair{42, "42%"}, std::pair{-3, "0%"}, std::pair{180, "100%"}}) {
    item->SetProgress(in);
    EXPECT_EQ(PartText(0, "update_progress_value"), QString::fromLatin1(text));
  }
  // An empty offered version is hidden.
  item->SetUpdateRev(QStringLiteral("V0106"));
  EXPECT_TRUE(PartShown(0, "updateRev"));
  item->SetUpdateRev(QString());
  EXPECT_FALSE(PartShown(0, "updateRev"));
}

// --- the check -----------------------------------------------------------------------

TEST_F(SetWndTest, ANewerVersionIsOfferedTickedAndAnEqualOneIsCurrent) {
  // The mouse target carries version 105 and is offered 0106, so it counts as newer. The program
  // is offered 10, equal to its own, so it counts as current.
  UpdateServer server;
  server.Reply(kMouseKey, R"({"name":"Mouse","version":"0106","version_name":"1.06","device_id":0,
                              "path":")" + server.FileUrl("ms.bin") + R"("})");
  server.Reply(kProgramKey, R"({"name":"Program","version":"10","version_name":"V1.0","device_id":0,"path":""})");
  Open({MouseTarget(), ProgramTarget()}, server.Options());

  // One request per target; the body ends in a zero byte.
  const std::vector<std::string> bodies = server.Bodies();
  ASSERT_EQ(bodies.size(), 2u);
  // The explicit length keeps the trailing NUL, which a plain literal would cut off. For the first
  // body, "app_key=" has 8 characters, the key 21, "&version=" 9 and "105" 3, giving 41 plus the
  // NUL = 42.
  EXPECT_EQ(bodies[0], std::string("app_key=VORNE_1_RT40P31C_MS_1&version=105\0", 42));
  EXPECT_EQ(bodies[1], std::string("app_key=VORNE_0_ALL_TALVO-QM640_1&version=10\0", 45));

  ASSERT_EQ(w_->ItemCount(), 2);
  EXPECT_EQ(Item(0)->GetItemState(), shell::kItemOffered);
  EXPECT_EQ(Item(0)->GetItemName(), "MS");
  EXPECT_EQ(Item(0)->GetOldRev(), "V0105");
  EXPECT_EQ(Item(0)->GetUpdateRev(), "V0106");
  EXPECT_TRUE(Item(0)->IsTicked());
  EXPECT_TRUE(Item(0)->IsCheckEnabled());
  // The row's user data holds the download URL from the reply's path.
  EXPECT_EQ(Item(0)->GetUserData(), QString::fromStdString(server.FileUrl("ms.bin")));

  EXPECT_EQ(Item(1)->GetItemState(), shell::kItemUpToDate);
  EXPECT_EQ(Item(1)->GetItemName(), "AP");
  EXPECT_EQ(Item(1)->GetOldRev(), "V10");
  // The current program row shows no offered version.
  EXPECT_FALSE(PartShown(1, "updateRev"));
  EXPECT_FALSE(Item(1)->IsTicked());
  EXPECT_FALSE(Item(1)->IsCheckEnabled());

  EXPECT_EQ(w_->GetWindowStatus(), shell::kStatusOffered);
  EXPECT_EQ(Text("Update_Status_text"), "Updates are available.");
  EXPECT_FALSE(Shown("update_status_ring"));
  EXPECT_TRUE(Shown("update_status_image"));
  EXPECT_TRUE(Shown("update_fw_and_ap"));
  EXPECT_TRUE(w_->Find("update_fw_and_ap")->IsEnabled());

  // Unticking the only offered item hides the update button; ticking shows it.
  Click(Item(0)->CheckBox());
  Settle();
  EXPECT_FALSE(Item(0)->IsTicked());
  EXPECT_FALSE(Shown("update_fw_and_ap"));
  Click(Item(0)->CheckBox());
  Settle();
  EXPECT_TRUE(Shown("update_fw_and_ap"));
}

TEST_F(SetWndTest, AnUnreachableServiceOrNoTargetMeansStatusTwo) {
  shell::UpdateWorkerOptions options;
  // A local port nothing listens on, so every request fails to connect.
  options.service.baseUrl = "https://127.0.0.1:" + std::to_string(UnusedLocalPort()) + "/api/";
  Open({MouseTarget(), ProgramTarget()}, options);
  EXPECT_EQ(w_->GetWindowStatus(), shell::kStatusUnreachable);
  EXPECT_EQ(Text("Update_Status_text"), "The update service cannot be reached.");
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(Item(k)->GetItemState(), shell::kItemUpToDate) << k;
    EXPECT_FALSE(PartShown(k, "updateRev")) << k;
  }
  // The program row keeps its text until a check succeeds.
  EXPECT_EQ(Item(1)->GetOldRev(), "V1000");
  // The owner hears WM_SOFTWARE_CURRENT only after a successful check finds everything current.
  EXPECT_EQ(owner_->Count(shell::WM_SOFTWARE_CURRENT), 0);
  w_->DestroyWindow();

  // With no targets there is nothing to check, and the status is the same as for an unreachable
  // service.
  Open({}, {});
  EXPECT_EQ(w_->ItemCount(), 0);
  EXPECT_EQ(w_->GetWindowStatus(), shell::kStatusUnreachable);
}

TEST_F(SetWndTest, EverythingCurrentShowsTheDateTellsTheOwnerAndFollowsTheLanguage) {
  UpdateServer server;
  // The reply's version equals the mouse target's 0105, so nothing is offered.
  server.Reply(kMouseKey, R"({"name":"Mouse","version":"0105","device_id":0,"path":""})");
  // The last check was long ago.
  ASSERT_TRUE(shell::WriteLastCheckDate(shell::UpdateTimeFilePath(), "2020-1-2"));
  Open({MouseTarget()}, server.Options());
  EXPECT_EQ(w_->GetWindowStatus(), shell::kStatusCurrent);
  // The check just made is the last one now, in the file and on the screen.
  const std::string today = shell::TodayText();
  // Month and day carry no leading zero, as in "2020-1-2".
  EXPECT_TRUE(std::regex_match(today, std::regex(R"(\d{4}-[1-9]\d?-[1-9]\d?)"))) << today;
  EXPECT_EQ(shell::ReadLastCheckDate(shell::UpdateTimeFilePath()), today);
  EXPECT_EQ(Text("Update_Status_text"), "Everything is up to date. Last checked: " + QString::fromStdString(today));
  EXPECT_EQ(owner_->Count(shell::WM_SOFTWARE_CURRENT), 1);

  // The languages of "Language.config", the current one selected.
  auto* combo = dynamic_cast<dui::CComboUI*>(w_->Find("Language_combox_info"));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->GetCount(), 2);
  EXPECT_EQ(combo->GetItemAt(0)->GetText(), "English");
  EXPECT_EQ(combo->GetItemAt(1)->GetText(), "简体中文");
  EXPECT_EQ(combo->GetCurSel(), 0);
  // Choosing Chinese asks the owner to switch; the owner's answer makes the
  // window rebuild its status text in the new language.
  combo->SelectItem(1, false, true);
  Settle();
  ASSERT_EQ(owner_->Count(shell::WM_APPLY_LANGUAGE), 1);
  // The WPARAM is the chosen combo index, 1 for the second language.
  EXPECT_EQ(owner_->received.back(), std::make_pair(shell::WM_APPLY_LANGUAGE, dui::WPARAM{1}));
  // The test plays the owner here: it loads the Chinese strings and sends WM_APPLY_LANGUAGE back,
  // which makes the window rebuild its status text.
  ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_cn.xml")));
  w_->Message(shell::WM_APPLY_LANGUAGE, 0, 0);
  EXPECT_EQ(Text("Update_Status_text"), "已是最新版本。上次检查：" + QString::fromStdString(today));
  // Choosing the same language again asks nothing.
  combo->SelectItem(1, false, true);
  Settle();
  EXPECT_EQ(owner_->Count(shell::WM_APPLY_LANGUAGE), 1);
}

TEST_F(SetWndTest, TheLastCheckDateIsWrittenAtTheFirstOpening) {
  const fs::path file = shell::UpdateTimeFilePath();
  // The file was removed in SetUp, so reading it gives an empty date.
  EXPECT_EQ(shell::ReadLastCheckDate(file), "");
  Open({}, {});
  EXPECT_EQ(w_->GetLastCheckDate(), QString::fromStdString(shell::TodayText()));
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The exact bytes written: CRLF line ends, three-space indents and a trailing blank line.
  EXPECT_EQ(text, "{\r\n   \"updatelasttime\" : {\r\n      \"value\" : \"" + shell::TodayText() + "\"\r\n   }\r\n}\r\n\r\n");
  // A stored date is kept; a value of the wrong type counts as missing.
  ASSERT_TRUE(shell::WriteLastCheckDate(file, "2024-5-6"));
  EXPECT_EQ(shell::LastCheckDateForOpening(file), "2024-5-6");
  // A numeric value is treated like a missing date, so opening falls back to today.
  std::ofstream(file) << R"({"updatelasttime":{"value":20240506},"other":1})";
  EXPECT_EQ(shell::ReadLastCheckDate(file), "");
  EXPECT_EQ(shell::LastCheckDateForOpening(file), shell::TodayText());
}

// --- downloads and installers --------------------------------------------------------

TEST_F(SetWndTest, AFileWithoutChecksumIsHandedToTheDesktopOnceAndDoesNotHoldTheWindow) {
  UpdateServer server;
  const std::string installer = "#!/bin/sh\nexit 0\n";
  server.File("setup.run", installer);
  server.Reply(kMouseKey, R"({"name":"Mouse","version":"0106","device_id":0,"path":")" + server.FileUrl("setup.run") +
                              R"("})");
  const fs::path log = MakeTempDir("opener") / "opened";
  // FakeOpener writes each path it is asked to open into the log file instead of opening it,
  // standing for the desktop.
  Open({MouseTarget()}, server.Options(FakeOpener(log)));
  ASSERT_EQ(Item(0)->GetItemState(), shell::kItemOffered);

  ConfirmUpdate();
  // Either the download flag is set or the row has already moved past downloading, since a small
  // local file may finish at once.
  EXPECT_TRUE(shell::DownloadRequested().load() || Item(0)->GetItemState() >= shell::kItemDownloading);
  ASSERT_TRUE(WaitState(0, shell::kItemInstalling)) << Item(0)->GetItemState();
  EXPECT_EQ(w_->GetWindowStatus(), shell::kStatusUpdating);
  EXPECT_EQ(w_->CurrentItem(), 0);
  ASSERT_TRUE(WaitFor([&] { return ReadLines(log).size() == 1; }));
  const fs::path expected = sys::TempDir() / "UpdateData" / "MS.run";
  EXPECT_EQ(ReadLines(log), std::vector<std::string>{expected.string()});
  std::ifstream in(expected, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), installer);
  // Not made executable by us: the desktop asks the user.
  EXPECT_EQ(fs::status(expected).permissions() & fs::perms::owner_exec, fs::perms::none);
  // It stays handed over: never run again, the window may close.
  QTest::qWait(1500);
  EXPECT_EQ(ReadLines(log).size(), 1u);
  EXPECT_EQ(Item(0)->GetItemState(), shell::kItemInstalling);
  // Unlike a row set to state 6 by hand in the closing test, a handed-over installer does not hold
  // the window.
  EXPECT_TRUE(w_->MayClose());
  const dui::HWND h = w_->GetHWND();
  Click(w_->Find("closebtn"));
  EXPECT_TRUE(WaitFor([&] { return !dui::IsWindow(h); }));
}

// A service that offers the mouse update with a checksum and the installer.
struct ChecksumOffer {
  std::string installer;
  std::string sha256;
  int deviceId = 0;
};

class InstallerTest : public SetWndTest {
 protected:
  // Every installer test names the file setup.run on the server; the window saves it as MS.run in
  // UpdateData, the path File returns.
  void Offer(const ChecksumOffer& offer) {
    server_.File("setup.run", offer.installer);
    server_.Reply(kMouseKey, R"({"name":"Mouse","version":"0106","device_id":)" + std::to_string(offer.deviceId) +
                                 R"(,"path":")" + server_.FileUrl("setup.run") + R"(","sha256":")" + offer.sha256 +
                                 R"("})");
    log_ = MakeTempDir("opener") / "opened";
    Open({MouseTarget()}, server_.Options(FakeOpener(log_)));
    ASSERT_EQ(Item(0)->GetItemState(), shell::kItemOffered);
    // The record must keep the offered checksum, so later failures come from the file and not from
    // parsing the reply.
    ASSERT_EQ(w_->RecordAt(0)->sha256, offer.sha256);
  }
  fs::path File() const { return sys::TempDir() / "UpdateData" / "MS.run"; }

  UpdateServer server_;
  fs::path log_;
};

TEST_F(InstallerTest, AMismatchingFileIsDeletedAndFails) {
  // 64 characters, the length of a SHA-256 hex digest, that the script does not hash to.
  Offer({"#!/bin/sh\nexit 0\n", std::string(64, 'a')});
  ConfirmUpdate();
  ASSERT_TRUE(WaitState(0, shell::kItemFailed));
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_TRUE(ReadLines(log_).empty());
  // Nothing is busy any more: the item can be ticked again.
  EXPECT_TRUE(Item(0)->IsCheckEnabled());
  EXPECT_EQ(w_->GetWindowStatus(), shell::kStatusOffered);
  EXPECT_TRUE(w_->MayClose());
}

// The script logs each run and never reports, so the window runs it again until it gives up.
TEST_F(InstallerTest, AnInstallerThatNeverReportsRunsThreeTimesThenFails) {
  const fs::path runs = MakeTempDir("runs") / "runs";
  const std::string script = "#!/bin/sh\necho run >> '" + runs.string() + "'\nexit 0\n";
  Offer({script, Sha256Hex(script)});
  ConfirmUpdate();
  ASSERT_TRUE(WaitState(0, shell::kItemInstalling));
  // The 20 s leave room for the three runs and the waits between them.
  ASSERT_TRUE(WaitState(0, shell::kItemFailed, 20000)) << ReadLines(runs).size();
  EXPECT_EQ(ReadLines(runs).size(), 3u);
  // Verified and run by us, not by the desktop.
  EXPECT_TRUE(ReadLines(log_).empty());
  // A failed installer leaves the process-wide installer state at -1.
  EXPECT_EQ(shell::InstallerState().load(), -1);
  // The wait and recount show that no fourth run follows.
  QTest::qWait(1500);
  EXPECT_EQ(ReadLines(runs).size(), 3u);
}

TEST_F(InstallerTest, AnInstallerChangedOnDiskBeforeItsRunAgainIsNotRun) {
  // The first run ends without a report and, standing in for whatever else
  // may write to the download folder, appends a line to the installer file.
  // The run again finds the file no longer matching its checksum.
  const fs::path runs = MakeTempDir("runs") / "runs";
  // The script appends a line to itself through $0, so after the first run its bytes no longer
  // match the offered checksum.
  const std::string script = "#!/bin/sh\necho run >> '" + runs.string() +
                             "'\necho \"echo tampered >> '" + runs.string() + "'\" >> \"$0\"\nexit 0\n";
  Offer({script, Sha256Hex(script)});
  ConfirmUpdate();
  ASSERT_TRUE(WaitState(0, shell::kItemInstalling));
  ASSERT_TRUE(WaitFor([&] { return ReadLines(runs).size() == 1; }));
  ASSERT_TRUE(WaitState(0, shell::kItemFailed, 20000)) << ReadLines(runs).size();
  EXPECT_EQ(ReadLines(runs), std::vector<std::string>{"run"});
  EXPECT_EQ(w_->FailureMessagesShown(), 1);
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_TRUE(ReadLines(log_).empty());
  EXPECT_EQ(shell::InstallerState().load(), -1);
  QTest::qWait(1500);
  EXPECT_EQ(ReadLines(runs), std::vector<std::string>{"run"});
  EXPECT_EQ(w_->FailureMessagesShown(), 1);
}

// The bytes verify but cannot be executed, so starting the installer fails.
TEST_F(InstallerTest, AnInstallerThatCannotStartShowsOneMessageAndFails) {
  // Matches its checksum but is no program.
  const std::string junk = "this is not a program\n";
  Offer({junk, Sha256Hex(junk)});
  ConfirmUpdate();
  ASSERT_TRUE(WaitState(0, shell::kItemFailed));
  // The check after 1.5 s shows the failure message is not repeated.
  EXPECT_EQ(w_->FailureMessagesShown(), 1);
  QTest::qWait(1500);
  EXPECT_EQ(w_->FailureMessagesShown(), 1);
  EXPECT_EQ(Item(0)->GetItemState(), shell::kItemFailed);
}

TEST_F(InstallerTest, DeviceIdOneIsHandedOverEvenWithAChecksum) {
  const std::string script = "#!/bin/sh\nexit 0\n";
  Offer({script, Sha256Hex(script), 1});
  ConfirmUpdate();
  ASSERT_TRUE(WaitState(0, shell::kItemInstalling));
  ASSERT_TRUE(WaitFor([&] { return ReadLines(log_).size() == 1; }));
  // Reports still reach it while it is the current item.
  w_->Message(shell::UWM_FORWARD_SETWND_MSG, 4, 64);
  EXPECT_EQ(Item(0)->GetProgress(), 64);
  w_->Message(shell::UWM_FORWARD_SETWND_MSG, 1, 0);
  EXPECT_EQ(Item(0)->GetItemState(), shell::kItemUpToDate);
  EXPECT_EQ(Item(0)->GetOldRev(), "V0106");
  EXPECT_EQ(w_->GetWindowStatus(), shell::kStatusCurrent);
}

TEST_F(SetWndTest, AFailedDownloadLeavesNoFileAndCanBeTickedAgain) {
  UpdateServer server;
  // Missing makes the server refuse the file, so the download fails.
  server.Missing("setup.run");
  server.Reply(kMouseKey, R"({"name":"Mouse","version":"0106","device_id":0,"path":")" + server.FileUrl("setup.run") +
                              R"("})");
  const fs::path log = MakeTempDir("opener") / "opened";
  Open({MouseTarget()}, server.Options(FakeOpener(log)));
  ConfirmUpdate();
  ASSERT_TRUE(WaitState(0, shell::kItemFailed));
  EXPECT_FALSE(fs::exists(sys::TempDir() / "UpdateData" / "MS.run"));
  EXPECT_TRUE(Item(0)->IsCheckEnabled());
  // The row stays ticked after the failure, so the update button is still shown.
  EXPECT_TRUE(Item(0)->IsTicked());
  EXPECT_TRUE(Shown("update_fw_and_ap"));
  // Ticked and failed: the next confirmation downloads it again.
  server.File("setup.run", "#!/bin/sh\nexit 0\n");
  ConfirmUpdate();
  EXPECT_TRUE(WaitState(0, shell::kItemInstalling));
  EXPECT_TRUE(WaitFor([&] { return ReadLines(log).size() == 1; }));
}

// --- closing ---------------------------------------------------------------------------

TEST_F(SetWndTest, CloseIsRefusedWhileAnItemIsBusyAndTheDesktopCloseAlwaysWorks) {
  // No service is configured, so the states below are set by hand with no worker changing them.
  Open({MouseTarget(), ProgramTarget()}, {});
  CUpdateInfoListItemUI* item = Item(0);
  // States 0, 3, 4, 5 and 6 refuse a close, and the window survives Close.
  for (int state : {0, 3, 4, 5, 6}) {
    SCOPED_TRACE(state);
    item->SetItemState(state);
    EXPECT_FALSE(w_->MayClose());
    w_->Close(0);
    Settle();
    EXPECT_TRUE(dui::IsWindow(w_->GetHWND()));
  }
  // States 1, 2, 7 and 8 allow it.
  for (int state : {1, 2, 7, 8}) {
    item->SetItemState(state);
    EXPECT_TRUE(w_->MayClose()) << state;
  }
  // "laterbtn" is the same as closing.
  item->SetItemState(4);
  // While state 4 holds, "laterbtn" is refused like Close.
  Click(w_->Find("laterbtn"));
  Settle();
  EXPECT_TRUE(dui::IsWindow(w_->GetHWND()));
  // The desktop's window menu ends the window whatever it shows; the
  // program goes on (no quit request: this loop still runs).
  const dui::HWND h = w_->GetHWND();
  // SC_CLOSE destroys the window synchronously, whatever state the rows are in.
  w_->Message(dui::WM_SYSCOMMAND, dui::SC_CLOSE, 0);
  EXPECT_FALSE(dui::IsWindow(h));
  // A zero-delay timer that still fires shows the event loop was not asked to quit.
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  EXPECT_TRUE(WaitFor([&] { return ran; }));
}

TEST_F(SetWndTest, StoppingDuringAStalledDownloadEndsTheWorkersAtOnce) {
  UpdateServer server;
  // Stall holds the file's transfer open until the gate is opened, so the download stays in
  // progress.
  server.Stall("setup.run");
  server.Reply(kMouseKey, R"({"name":"Mouse","version":"0106","device_id":0,"path":")" + server.FileUrl("setup.run") +
                              R"("})");
  Open({MouseTarget()}, server.Options());
  ConfirmUpdate();
  ASSERT_TRUE(WaitState(0, shell::kItemDownloading));
  QTest::qWait(200);  // well inside the transfer
  QElapsedTimer clock;
  clock.start();
  // StopWorkers must return without waiting for the stalled transfer.
  w_->StopWorkers();
  // Generous bound: only a worker that waits for the server would miss it.
  EXPECT_LT(clock.elapsed(), 2000);
  // The gate is opened only after the timing, letting the server's side finish.
  server.Server().OpenGate();
  // A stopped download leaves no partial file behind.
  EXPECT_FALSE(fs::exists(sys::TempDir() / "UpdateData" / "MS.run"));
  // Stopping again does nothing.
  w_->StopWorkers();
}

TEST_F(SetWndTest, TheNoticeHidesAndTheUpdatePageSwitches) {
  Open({}, {});
  // The notice is shown at every opening; its button hides it without changing the window's size.
  EXPECT_TRUE(Shown("update_tishi_layout"));
  Click(w_->Find("set_in_update_wnd_btn"));
  Settle();
  EXPECT_FALSE(Shown("update_tishi_layout"));
  EXPECT_EQ(w_->GetWindowRect().size(), QSize(630, 500));
  // "update_OK_btn" with nothing offered: back to the list, nothing to download.
  auto* tab = dynamic_cast<dui::CTabLayoutUI*>(w_->Find("get_update_tab_layout"));
  ASSERT_NE(tab, nullptr);
  // Page 1 of the tab layout holds update_OK_btn. Pressing it with nothing offered returns to page
  // 0 and still sets the download flag.
  tab->SelectItem(1);
  Settle();
  Click(w_->Find("update_OK_btn"));
  Settle();
  EXPECT_EQ(tab->GetCurSel(), 0);
  EXPECT_TRUE(shell::DownloadRequested().load());
}

TEST_F(SetWndTest, StartWithTheDesktopWritesAndRemovesTheEntry) {
  const fs::path entry = shell::AutostartEntryPath();
  std::error_code ec;
  // Removing the entry's folder makes the box start unticked.
  fs::remove_all(entry.parent_path(), ec);
  Open({}, {});
  auto* box = dynamic_cast<dui::COptionUI*>(w_->Find("autostart_check"));
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->IsSelected());
  Click(box);
  Settle();
  ASSERT_TRUE(fs::exists(entry));
  std::ifstream in(entry);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The entry must start the program with --minimized.
  EXPECT_NE(text.find("--minimized"), std::string::npos) << text;
  EXPECT_TRUE(shell::IsAutostartEnabled());
  Click(box);
  Settle();
  EXPECT_FALSE(fs::exists(entry));
  // autostartFailures counts the times the window told the user writing or removing the entry
  // failed.
  EXPECT_EQ(w_->autostartFailures, 0);
  w_->DestroyWindow();

  // Already on when the window opens.
  ASSERT_TRUE(shell::SetAutostart(true));
  Open({}, {});
  box = dynamic_cast<dui::COptionUI*>(w_->Find("autostart_check"));
  EXPECT_TRUE(box->IsSelected());
  w_->DestroyWindow();

  // A folder that cannot be made: the user is told and the box shows the truth.
  fs::remove_all(entry.parent_path(), ec);
  // A plain file stands where the folder should be, so the folder cannot be created.
  std::ofstream(entry.parent_path()) << "not a folder";
  Open({}, {});
  box = dynamic_cast<dui::COptionUI*>(w_->Find("autostart_check"));
  Click(box);
  Settle();
  EXPECT_FALSE(box->IsSelected());
  EXPECT_EQ(w_->autostartFailures, 1);
  // The blocking file is removed so later runs can create the folder.
  fs::remove(entry.parent_path(), ec);
}

}  // namespace
