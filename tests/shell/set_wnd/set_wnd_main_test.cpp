// The settings window opened by the main window, with the emulated mouse on
// its cable, the update service on this machine and the program's own bus
// service: the caption button, the tray's D-Bus twin (OpenUpdates), the
// language switch through the main window, and installer reports sent with
// dbus-send. Pictures of the window go to the gallery folder.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "devices/mouse/tessaron_mouse_device.h"
#include "devsim/simulator.h"
#include "ipc_test_support.h"
#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/messages.h"
#include "platform/ipc/program_service.h"
#include "platform/sys/device_type.h"
#include "platform/sys/paths.h"
#include "shell/main_messages.h"
#include "shell/set_wnd/update_time_file.h"
#include "set_wnd_test_util.h"
#include "service_window_fixture.h"
#include "test_env.h"
#include "update_server.h"

namespace {

namespace fs = std::filesystem;
using namespace talvo::test;
using devsim::DeviceKind;

constexpr const char* kMouseKey = "VORNE_1_RT40P31C_MS_1";
constexpr const char* kProgramKey = "VORNE_0_ALL_TALVO-QM640_1";

std::filesystem::path GalleryDir() {
  const char* dir = std::getenv("TALVO_GALLERY_DIR");
  return dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

bool SavePicture(QWidget* widget, const std::string& name) {
  Settle();
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  widget->render(&image);
  return image.save(QString::fromStdString((GalleryDir() / name).string()), "PNG");
}

// The main window whose settings window talks to the test's service.
class SettingsMainWnd : public TestMainWnd {
 public:
  using TestMainWnd::TestMainWnd;
  shell::UpdateWorkerOptions options;

 protected:
  std::unique_ptr<shell::CSetWnd> CreateSettingsWindow() override { return std::make_unique<TestSetWnd>(options); }
};

class SettingsFromMainTest : public ServiceWindowTest<SettingsMainWnd> {
 protected:
  void SetUp() override {
    ServiceWindowTest::SetUp();
    std::error_code ec;
    fs::remove(shell::UpdateTimeFilePath(), ec);
    fs::remove_all(sys::TempDir() / "UpdateData", ec);
    shell::InstallerState().store(0);
    // The emulated mouse on its cable, plugged in before the program starts;
    // installers reach the program's service on the private bus.
    DeviceWindowPlan plan;
    plan.folder = "devices";
    plan.devices = {devsim::DeviceSpec::Default(DeviceKind::Mouse)};
    plan.devices[0].identities = {"mouse-cable"};
    plan.devicesFirst = true;
    plan.showMs = plan.attachMs = 60000;
    plan.notAttached = "the mouse did not attach";
    log_ = MakeTempDir("opener") / "opened";
    ASSERT_NO_FATAL_FAILURE(StartWindow(plan, [&] {
      auto* m = dynamic_cast<devices::CTessaronMouseDevice*>(w_->SelectedDevice());
      return m && m->IsOpen();
    }));
  }
  std::unique_ptr<SettingsMainWnd> MakeWindow() override {
    std::unique_ptr<SettingsMainWnd> w = ServiceWindowTest::MakeWindow();
    w->options = server_.Options(FakeOpener(log_));
    return w;
  }

  // Runs open() (which runs the settings window modally); once the window is
  // up and its check done, act() gets it. The window is closed afterwards
  // however act() ended.
  void WhileSettingsOpen(const std::function<void(TestSetWnd&)>& act, const std::function<void()>& open) {
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* s = dynamic_cast<TestSetWnd*>(w_->SettingsWindow());
      if (acted || !s || !s->IsWindowVisible()) return;
      acted = true;
      poll.stop();
      EXPECT_TRUE(WaitFor([&] { return s->GetWindowStatus() > shell::kStatusChecking; }, 15000));
      Settle();
      act(*s);
      if (w_->SettingsWindow() == s) s->Message(dui::WM_SYSCOMMAND, dui::SC_CLOSE, 0);
    });
    poll.start(10);
    open();
    EXPECT_TRUE(WaitFor([&] { return acted && !w_->SettingsWindow(); }, 30000)) << "the settings window never showed";
    poll.stop();
  }
  void OfferMouse(const std::string& file, const std::string& bytes, const std::string& sha256 = {}) {
    server_.File(file, bytes);
    std::string reply = R"({"name":"Mouse","version":"0106","version_name":"1.06","device_id":0,"path":")" +
                        server_.FileUrl(file) + "\"";
    if (!sha256.empty()) reply += R"(,"sha256":")" + sha256 + "\"";
    server_.Reply(kMouseKey, reply + "}");
    // The program is current.
    const std::string program = std::to_string(update::ReadProgramVersion());
    server_.Reply(kProgramKey, R"({"name":"Program","version":")" + program + R"(","version_name":"V)" + program +
                                   R"(","device_id":0,"path":""})");
  }

  fs::path log_;
  UpdateServer server_;
};

TEST_F(SettingsFromMainTest, TheMouseUpdateIsDownloadedAndHandedOverInBothLanguages) {
  OfferMouse("mouse_fw.run", "#!/bin/sh\nexit 0\n");
  const QRect mainRect = w_->GetWindowRect();
  WhileSettingsOpen(
      [&](TestSetWnd& s) {
        // Beside the main window's right edge, 60 below its top (at 100 %).
        const QRect own = s.GetWindowRect();
        EXPECT_EQ(own.size(), QSize(630, 500));
        EXPECT_EQ(own.x(), mainRect.x() + mainRect.width() - 630 - 30);
        EXPECT_EQ(own.y(), mainRect.y() + 60);
        // The attached mouse and the program; the keyboard is not attached.
        ASSERT_EQ(s.ItemCount(), 2);
        EXPECT_EQ(s.ItemAt(0)->GetItemName(), "MS");
        EXPECT_EQ(s.ItemAt(0)->GetOldRev(), "V0105");
        EXPECT_EQ(s.ItemAt(0)->GetUpdateRev(), "V0106");
        EXPECT_EQ(s.ItemAt(0)->GetItemState(), shell::kItemOffered);
        EXPECT_EQ(s.ItemAt(1)->GetItemName(), "AP");
        EXPECT_EQ(s.ItemAt(1)->GetItemState(), shell::kItemUpToDate);
        EXPECT_EQ(s.GetWindowStatus(), shell::kStatusOffered);
        EXPECT_TRUE(SavePicture(s.GetWidget(), "setwnd-offered-en.png"));

        // Chinese, chosen in the window: the main window switches everything.
        auto* combo = dynamic_cast<dui::CComboUI*>(s.Find("Language_combox_info"));
        ASSERT_NE(combo, nullptr);
        combo->SelectItem(1, false, true);
        Settle();
        EXPECT_EQ(w_->CurrentLanguage(), 1);
        EXPECT_EQ(s.Find("Update_Status_text")->GetText(), QString::fromUtf8("发现可用更新。"));
        EXPECT_EQ(s.ItemAt(0)->Part("update_status_text")->GetText(), QString::fromUtf8("有可用更新"));
        EXPECT_TRUE(SavePicture(s.GetWidget(), "setwnd-offered-cn.png"));

        Click(s.Find("update_fw_and_ap"));
        Settle();
        EXPECT_TRUE(SavePicture(s.GetWidget(), "setwnd-confirm-cn.png"));
        Click(s.Find("update_OK_btn"));
        ASSERT_TRUE(WaitFor([&] { return s.ItemAt(0)->GetItemState() == shell::kItemDownloaded; }, 10000));
        EXPECT_TRUE(SavePicture(s.GetWidget(), "setwnd-downloaded-cn.png"));
        ASSERT_TRUE(WaitFor([&] { return s.ItemAt(0)->GetItemState() == shell::kItemInstalling; }, 10000));
        ASSERT_TRUE(WaitFor([&] { return ReadLines(log_).size() == 1; }));
        EXPECT_EQ(ReadLines(log_).front(), (sys::TempDir() / "UpdateData" / "MS.run").string());
        // Back in English while the desktop has the installer.
        combo->SelectItem(0, false, true);
        Settle();
        EXPECT_TRUE(SavePicture(s.GetWidget(), "setwnd-installing-en.png"));
        EXPECT_EQ(s.Find("Update_Status_text")->GetText(), "Updating…");
        // The installer was handed over: the window may close.
        Click(s.Find("closebtn"));
        EXPECT_TRUE(WaitFor([&] { return !w_->SettingsWindow(); }));
      },
      [&] { Click(w_->Find("setbtn")); });
  EXPECT_EQ(ReadLines(log_).size(), 1u);
  // The program goes on: the main window is still there.
  EXPECT_TRUE(dui::IsWindow(w_->GetHWND()));
}

TEST_F(SettingsFromMainTest, AVerifiedInstallerReportsOverTheBusAndTheItemIsCurrent) {
  const fs::path done = MakeTempDir("installer") / "done";
  const std::string script =
      "#!/bin/sh\n"
      "report() { dbus-send --session --print-reply --dest=org.talvo.QM640 /org/talvo/QM640 "
      "org.talvo.QM640.InstallerReport uint32:$1 int32:$2 >/dev/null; }\n"
      "report 4 50\n"
      "sleep 1\n"
      "report 1 0\n"
      "echo done > '" + done.string() + "'\n";
  OfferMouse("mouse_fw.run", script, Sha256Hex(script));
  // The setbtn badge goes once everything is current.
  auto* setBtn = dynamic_cast<dui::CButtonUI*>(w_->Find("setbtn"));
  ASSERT_NE(setBtn, nullptr);
  setBtn->SetForeImage(QStringLiteral("theme/caption_settings.svg"));
  WhileSettingsOpen(
      [&](TestSetWnd& s) {
        ASSERT_EQ(s.ItemAt(0)->GetItemState(), shell::kItemOffered);
        Click(s.Find("update_fw_and_ap"));
        Settle();
        Click(s.Find("update_OK_btn"));
        ASSERT_TRUE(WaitFor([&] { return s.ItemAt(0)->GetProgress() == 50; }, 15000));
        EXPECT_EQ(s.ItemAt(0)->GetItemState(), shell::kItemInstalling);
        EXPECT_EQ(s.ItemAt(0)->Part("update_progress_value")->GetText(), "50%");
        // Closing is refused while our installer runs.
        s.Close(0);
        Settle();
        EXPECT_TRUE(w_->SettingsWindow());
        ASSERT_TRUE(WaitFor([&] { return s.ItemAt(0)->GetItemState() == shell::kItemUpToDate; }, 15000));
        EXPECT_EQ(s.ItemAt(0)->GetOldRev(), "V0106");
        EXPECT_EQ(s.ItemAt(0)->GetUpdateRev(), "");
        EXPECT_FALSE(s.ItemAt(0)->IsTicked());
        EXPECT_EQ(s.GetWindowStatus(), shell::kStatusCurrent);
        EXPECT_EQ(shell::InstallerState().load(), 0);
        EXPECT_TRUE(ReadLines(log_).empty());  // verified: not the desktop's
        ASSERT_TRUE(WaitFor([&] { return fs::exists(done); }));
        QTest::qWait(1500);  // the installer's end changes nothing
        EXPECT_EQ(s.ItemAt(0)->GetItemState(), shell::kItemUpToDate);
        EXPECT_TRUE(SavePicture(s.GetWidget(), "setwnd-current-en.png"));
      },
      // Outside programs open the update page over the bus.
      [&] {
        const QDBusMessage reply = CallService(*client_, QStringLiteral("OpenUpdates"));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
      });
  EXPECT_EQ(setBtn->GetForeImage(), QString());
}

}  // namespace
