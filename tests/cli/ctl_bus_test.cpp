// talvo-qm640ctl while the program runs: the program (its main window and
// D-Bus service on a private bus) owns the emulated devices, and the built
// tool, started as its own process, goes through it. The program's pages and
// files show what the tool asked for.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <filesystem>
#include <memory>

#include "devices/mouse/tessaron_mouse_device.h"
#include "devsim/simulator.h"
#include "ipc_test_support.h"
#include "platform/dui/edit.h"
#include "platform/dui/slider.h"
#include "platform/hid/virtual_device.h"
#include "platform/ipc/program_service.h"
#include "platform/sys/device_type.h"
#include "platform/sys/paths.h"
#include "private_bus.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace talvo::test;
using devices::CTessaronMouseDevice;
using devsim::Region;

constexpr int kAttachMs = 15000;

struct CtlRun {
  int code = -1;
  std::string out;
  std::string err;
};

class CtlBusTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    std::error_code ec;
    fs::remove_all(sys::DeviceDataDir("mouse"), ec);
    dir_ = MakeTempDir("ctl_bus");
    std::string error;
    sim_ = devsim::Simulator::Start(dir_, {devsim::DeviceKind::Mouse, devsim::DeviceKind::Keyboard}, &error);
    ASSERT_TRUE(sim_) << error;
    hid::SetVirtualHidDirOverride(dir_);

    service_ = std::make_unique<ipc::ProgramService>(
        OnBus(PrivateBusEnvironment::Bus().Connect("ctl-program"), MakeTempDir("lock") / "qm640.lock"));
    ASSERT_TRUE(service_->TryBecomePrimary().primary);
    w_ = std::make_unique<TestMainWnd>(service_.get());
    ASSERT_TRUE(w_->CreateMainWindow());
    service_->SetHandler(w_.get());
    service_->SetDeviceHandler(w_.get());
    ASSERT_TRUE(WaitFor([&] { return IsUp(*w_); }));
    ASSERT_TRUE(WaitFor(
        [&] {
          CTessaronMouseDevice* m = Mouse();
          return m && m->IsOpen() && m->Memory().Attached() && m->SettingsWrites() > 0;
        },
        kAttachMs))
        << "the mouse did not attach";
    Settle();
  }
  void TearDown() override {
    if (service_) {
      service_->SetDeviceHandler(nullptr);
      service_->SetHandler(nullptr);
    }
    if (w_ && w_->GetHWND()) w_->DestroyWindow();
    w_.reset();
    service_.reset();
    ClearQuitRequest();
    sim_.reset();
    hid::SetVirtualHidDirOverride(std::nullopt);
    SkinTest::TearDown();
  }

  CTessaronMouseDevice* Mouse() {
    for (const shell::DeviceRecord& r : w_->Registry().Records()) {
      if (r.familyType == sys::kFamilyMouse) return dynamic_cast<CTessaronMouseDevice*>(r.device.data());
    }
    return nullptr;
  }
  devsim::SimDevice& SimMouse() { return *sim_->Device(devsim::DeviceKind::Mouse); }
  std::vector<uint8_t> Block() { return SimMouse().Dump(Region::Memory, 0, 78); }

  // The tool as its own process on the program's bus; the program's event
  // loop keeps running meanwhile so that it can answer.
  CtlRun Ctl(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", PrivateBusEnvironment::Bus().Address());
    // Were the tool to open the devices itself it would find them, held by
    // the program: the answers below prove the requests went through it.
    env.insert("TALVO_VIRTUAL_HID_DIR", QString::fromStdString(dir_.string()));
    p.setProcessEnvironment(env);
    p.start(HelperPath(), args);
    CtlRun r;
    if (!p.waitForStarted(10000)) return r;
    WaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000);
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(1000);
      return r;
    }
    if (p.exitStatus() == QProcess::NormalExit) r.code = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
  }

  fs::path dir_;
  std::unique_ptr<devsim::Simulator> sim_;
  std::unique_ptr<ipc::ProgramService> service_;
  std::unique_ptr<TestMainWnd> w_;
};

TEST_F(CtlBusTest, DpiGoesThroughTheProgramAndItsPageShowsIt) {
  const std::vector<uint8_t> before = Block();
  CtlRun r = Ctl({"dpi", "mouse", "2", "1600"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("stage 2:   1600 DPI"), 0u) << r.out;
  // The program wrote the block the page writes; stage 2 holds index 14.
  const std::vector<uint8_t> after = Block();
  EXPECT_EQ((std::vector<uint8_t>(after.begin() + 25, after.begin() + 29)), (std::vector<uint8_t>{14, 0, 14, 0}));
  Settle();
  CTessaronMouseDevice* m = Mouse();
  ASSERT_NE(m->DpiSlider(1), nullptr);
  EXPECT_EQ(m->DpiSlider(1)->GetValue(), 14);
  EXPECT_EQ(m->DpiEdit(1)->GetText(), QStringLiteral("1600"));
  EXPECT_EQ(m->Profile().GetDpiStages()[1].dpiX, 14);

  // Refused by the program with the range; nothing written.
  r = Ctl({"dpi", "mouse", "2", "1650"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("200-10000"), std::string::npos) << r.err;
  EXPECT_EQ(Block(), after);
  (void)before;
}

TEST_F(CtlBusTest, ListBatteryLightAndProfilesThroughTheProgram) {
  ASSERT_TRUE(WaitFor([&] { return w_->CountConnectedDevices() == 2; }, kAttachMs));
  CtlRun r = Ctl({"list", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"kind\" : \"mouse\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"link\" : \"receiver\""), std::string::npos) << r.out;  // the keyboard
  EXPECT_NE(r.out.find("\"profile\" : \"profile1\""), std::string::npos) << r.out;

  r = Ctl({"battery", "mouse"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "80% on battery (cable)\n");

  r = Ctl({"light", "mouse", "3", "--color", "10A0FF"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<uint8_t> block = Block();
  EXPECT_EQ(block[1], 3);
  EXPECT_EQ((std::vector<uint8_t>(block.begin() + 5, block.begin() + 9)), (std::vector<uint8_t>{0, 0x10, 0xA0, 0xFF}));
  EXPECT_EQ(Mouse()->Profile().GetLightSection().selectItem, 3);

  r = Ctl({"profile", "list", "mouse"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "* profile1\n");
  const fs::path file = MakeTempDir("ctl_bus") / "Quiet.json";
  ASSERT_EQ(Ctl({"profile", "export", "mouse", QString::fromStdString(file.string())}).code, 0);
  r = Ctl({"profile", "import", "mouse", QString::fromStdString(file.string())});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Added profile \"Quiet\".\n");
  ASSERT_EQ(Ctl({"profile", "select", "mouse", "quiet"}).code, 0);
  Settle();
  const config_store::ProfileList& list = Mouse()->ProfileBar()->GetProfileList();
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(Mouse()->ProfileBar()->GetSelectedIndex(), 1);

  EXPECT_EQ(Ctl({"info", "headset"}).code, 3);
  EXPECT_EQ(Ctl({"dpi", "keyboard"}).code, 2);
}

}  // namespace
