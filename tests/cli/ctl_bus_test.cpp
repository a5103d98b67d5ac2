// talvo-qm640ctl while the program runs: the program (its main window and
// D-Bus service on a private bus) owns the emulated devices, and the built
// tool, started as its own process, goes through it. The program's pages and
// files show what the tool asked for.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <filesystem>
#include <memory>

#include "config_store/basic_profile_data.h"
#include "config_store/device_folders.h"
#include "config_store/mouse_profile_data.h"
#include "config_store/shoot_patterns.h"
#include "devices/mouse/mouse_images.h"
#include "devices/mouse/tessaron_mouse_device.h"
#include "devices/pad/tessaron_mouse_pad_device.h"
#include "panels/light/light_control_ui.h"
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

// Limit for the mouse to attach and get its first settings write, and for all three devices to
// show as connected.
constexpr int kAttachMs = 15000;

// code stays -1 when the tool did not start, ran past the wait or did not exit normally; out and
// err stay empty in the first two cases.
struct CtlRun {
  int code = -1;
  std::string out;
  std::string err;
};

// Each test gets a fresh simulator folder and mouse data folder, a program service that is primary
// on the private bus, and a main window that owns the emulated devices.
class CtlBusTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    std::error_code ec;
    // Clearing the mouse data folder keeps profiles from earlier tests out of this one; the error
    // code keeps a missing folder from failing.
    fs::remove_all(sys::DeviceDataDir("mouse"), ec);
    dir_ = MakeTempDir("ctl_bus");
    std::string error;
    sim_ = devsim::Simulator::Start(dir_, {devsim::DeviceKind::Mouse, devsim::DeviceKind::Keyboard, devsim::DeviceKind::Pad}, &error);
    ASSERT_TRUE(sim_) << error;
    // The program's HID layer opens the simulator's devices from this folder until TearDown
    // removes the override.
    hid::SetVirtualHidDirOverride(dir_);

    service_ = std::make_unique<ipc::ProgramService>(
        OnBus(PrivateBusEnvironment::Bus().Connect("ctl-program"), MakeTempDir("lock") / "qm640.lock"));
    ASSERT_TRUE(service_->TryBecomePrimary().primary);
    w_ = std::make_unique<TestMainWnd>(service_.get());
    ASSERT_TRUE(w_->CreateMainWindow());
    // Handlers are set only after the window exists, and TearDown clears them before the window
    // goes.
    service_->SetHandler(w_.get());
    service_->SetDeviceHandler(w_.get());
    ASSERT_TRUE(WaitFor([&] { return IsUp(*w_); }));
    ASSERT_TRUE(WaitFor(
        [&] {
          CTessaronMouseDevice* m = Mouse();
          // SettingsWrites() > 0 waits until the program has written the mouse's settings once, so
          // the later block comparisons start from the program's own writes.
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
    // The window goes before the service it is attached to, and the simulator stops only after
    // both.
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
      // The first mouse-family record; null when there is none or the cast fails.
      if (r.familyType == sys::kFamilyMouse) return dynamic_cast<CTessaronMouseDevice*>(r.device.data());
    }
    return nullptr;
  }
  devices::CTessaronMousePadDevice* Pad() {
    for (const shell::DeviceRecord& r : w_->Registry().Records()) {
      if (r.familyType == sys::kFamilyMousePad) return dynamic_cast<devices::CTessaronMousePadDevice*>(r.device.data());
    }
    return nullptr;
  }
  devsim::SimDevice& SimMouse() { return *sim_->Device(devsim::DeviceKind::Mouse); }
  // The first 78 bytes of the emulated mouse's memory, the block the DPI and light checks compare.
  std::vector<uint8_t> Block() { return SimMouse().Dump(Region::Memory, 0, 78); }

  // The tool as its own process on the program's bus; the program's event
  // loop keeps running meanwhile so that it can answer.
  CtlRun Ctl(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool reaches the program over the same private bus.
    env.insert("DBUS_SESSION_BUS_ADDRESS", PrivateBusEnvironment::Bus().Address());
    // Were the tool to open the devices itself it would find them, held by
    // the program: the answers below prove the requests went through it.
    env.insert("TALVO_VIRTUAL_HID_DIR", QString::fromStdString(dir_.string()));
    p.setProcessEnvironment(env);
    p.start(HelperPath(), args);
    CtlRun r;
    if (!p.waitForStarted(10000)) return r;
    // WaitFor keeps this process's events running for up to 60 s, so the program can answer the
    // tool while the test waits.
    WaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000);
    if (p.state() != QProcess::NotRunning) {
      // A tool still running after the wait is killed and reported with code -1 and no output.
      p.kill();
      p.waitForFinished(1000);
      return r;
    }
    // An abnormal exit keeps code -1, but its output is still read.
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
  // The confirmation must begin at the first character of stdout.
  EXPECT_EQ(r.out.find("stage 2:   1600 DPI"), 0u) << r.out;
  // The program wrote the block the page writes; stage 2 holds index 14.
  const std::vector<uint8_t> after = Block();
  // Read from the emulated device, not from the program, so the bytes prove the write reached the
  // mouse.
  EXPECT_EQ((std::vector<uint8_t>(after.begin() + 25, after.begin() + 29)), (std::vector<uint8_t>{14, 0, 14, 0}));
  Settle();
  CTessaronMouseDevice* m = Mouse();
  // Index 1 is the page's second stage, the tool's stage 2; slider, edit and profile must all show
  // the value the tool set.
  ASSERT_NE(m->DpiSlider(1), nullptr);
  EXPECT_EQ(m->DpiSlider(1)->GetValue(), 14);
  EXPECT_EQ(m->DpiEdit(1)->GetText(), QStringLiteral("1600"));
  EXPECT_EQ(m->Profile().GetDpiStages()[1].dpiX, 14);

  // Refused by the program with the range; nothing written.
  r = Ctl({"dpi", "mouse", "2", "1650"});
  // 1650 is refused with code 2 and the range in stderr, and the block must equal the earlier one
  // byte for byte.
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("200-10000"), std::string::npos) << r.err;
  EXPECT_EQ(Block(), after);
  (void)before;
}

TEST_F(CtlBusTest, ListBatteryLightAndProfilesThroughTheProgram) {
  // All three emulated devices must be connected before the list is checked.
  ASSERT_TRUE(WaitFor([&] { return w_->CountConnectedDevices() == 3; }, kAttachMs));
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
  // Mode 3 is at byte 1, then a zero at byte 5 and the colour 10 A0 FF at bytes 6 to 8.
  EXPECT_EQ((std::vector<uint8_t>(block.begin() + 5, block.begin() + 9)), (std::vector<uint8_t>{0, 0x10, 0xA0, 0xFF}));
  EXPECT_EQ(Mouse()->Profile().GetLightSection().selectItem, 3);

  r = Ctl({"profile", "list", "mouse"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "* profile1\n");
  const fs::path file = MakeTempDir("ctl_bus") / "Quiet.json";
  ASSERT_EQ(Ctl({"profile", "export", "mouse", QString::fromStdString(file.string())}).code, 0);
  r = Ctl({"profile", "import", "mouse", QString::fromStdString(file.string())});
  ASSERT_EQ(r.code, 0) << r.err;
  // The import names the profile after the file "Quiet.json", although the export came from
  // profile1.
  EXPECT_EQ(r.out, "Added profile \"Quiet\".\n");
  // "quiet" in lower case selects "Quiet", the second profile, index 1.
  ASSERT_EQ(Ctl({"profile", "select", "mouse", "quiet"}).code, 0);
  Settle();
  const config_store::ProfileList& list = Mouse()->ProfileBar()->GetProfileList();
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(Mouse()->ProfileBar()->GetSelectedIndex(), 1);

  // An unknown device kind ends with code 3; a device without the requested feature ends with code
  // 2, with the reason in stderr.
  EXPECT_EQ(Ctl({"info", "headset"}).code, 3);
  r = Ctl({"dpi", "keyboard"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("the keyboard has no DPI stages"), std::string::npos) << r.err;
}

TEST_F(CtlBusTest, AProfileSwitchWritesTheWholeProfileIntoTheMouse) {
  // A second profile whose key 2 (slot 8 of the emulated mouse) is the
  // middle button (10 04 00 -> 10 01 00: the left button's function).
  CTessaronMouseDevice* m = Mouse();
  const fs::path file = MakeTempDir("ctl_bus") / "Left.json";
  ASSERT_EQ(Ctl({"profile", "export", "mouse", QString::fromStdString(file.string())}).code, 0);
  config_store::CMouseProfiledata doc;
  doc.SetProfilePath(file);
  doc.LoadProfile(file);
  auto keys = doc.GetKeyList();
  ASSERT_GE(keys.size(), 3u);
  keys[2].current.SetCode(0x100100);
  doc.SetKeyList(keys);
  // SaveProfile writes back to the exported file, so the import below brings in the changed key.
  ASSERT_TRUE(doc.SaveProfile());
  ASSERT_EQ(Ctl({"profile", "import", "mouse", QString::fromStdString(file.string())}).code, 0);
  Settle();
  // Frames are cleared so that the check below sees only the frames of the profile switch.
  SimMouse().ClearFrames();

  // The window's profile switch: the bar's selection, then the device.
  ASSERT_EQ(m->ProfileBar()->GetProfileList().GetCount(), 2);
  // Only the bar's selection changes here; the explicit Commit is what has to write the profile to
  // the device and return RESULT_OK.
  m->ProfileBar()->SelectProfile(1, false);
  EXPECT_EQ(m->Commit(), devlink::RESULT_OK);
  const std::vector<uint8_t> table = SimMouse().Dump(Region::KeyTable);
  // Slot 8 starts at byte 24 of the key table, at three bytes per slot.
  EXPECT_EQ((std::vector<uint8_t>(table.begin() + 24, table.begin() + 27)), (std::vector<uint8_t>{0x10, 0x01, 0x00}));
  // The expected shoot data is built from the default folder's shoot event lists, so the switch
  // must also write more than the keys.
  const auto shoot = mouse::BuildShootImage(config_store::ReadShootEventLists(config_store::DefaultDataFolder()));
  ASSERT_TRUE(shoot);
  EXPECT_EQ(SimMouse().Dump(Region::ShootData, 0, shoot->size()), *shoot);
  bool shootWritten = false;
  for (const auto& f : SimMouse().Frames())
    shootWritten = shootWritten || (f.request.size() > 3 && f.request[3] == devlink::CMD_WRITE_SHOOT_DATA);
  EXPECT_TRUE(shootWritten);

  // Back to the first profile through the tool: the program writes it whole.
  ASSERT_EQ(Ctl({"profile", "select", "mouse", "profile1"}).code, 0);
  // Through the tool, the program writes profile1 in full, so slot 8 returns to 10 04 00.
  const std::vector<uint8_t> back = SimMouse().Dump(Region::KeyTable);
  EXPECT_EQ((std::vector<uint8_t>(back.begin() + 24, back.begin() + 27)), (std::vector<uint8_t>{0x10, 0x04, 0x00}));
}

TEST_F(CtlBusTest, PadLightGoesThroughTheProgramAndItsPageShowsIt) {
  // HasReadBlock waits until the pad's block has been read, so `before` holds the pad's own
  // values.
  ASSERT_TRUE(WaitFor([&] { return w_->CountConnectedDevices() == 3 && Pad() && Pad()->HasReadBlock(); }, kAttachMs));
  Settle();
  devsim::SimDevice& sim = *sim_->Device(devsim::DeviceKind::Pad);
  const std::vector<uint8_t> before = sim.Dump(Region::Memory, 0, 28);
  CtlRun r = Ctl({"light", "pad", "4", "--color", "203040", "--brightness", "2", "--speed", "3"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Mode 4 (code 4), brightness 2, speed 3 written as 1, the pad's own
  // direction, one colour 203040; the rest as the pad had it.
  std::vector<uint8_t> expected = before;
  // Bytes 1 to 8 are mode, brightness, speed as written, the direction copied from byte 4, a zero
  // and the three colour bytes.
  const std::vector<uint8_t> light = {0x04, 0x02, 0x01, before[4], 0x00, 0x20, 0x30, 0x40};
  std::copy(light.begin(), light.end(), expected.begin() + 1);
  // The whole 28-byte block is compared, so every byte outside the light bytes must be unchanged.
  EXPECT_EQ(sim.Dump(Region::Memory, 0, 28), expected);
  Settle();
  devices::CTessaronMousePadDevice* pad = Pad();
  EXPECT_EQ(pad->ProfileData().GetLightSection().selectItem, 4);
  ASSERT_NE(pad->LightPanel(), nullptr);
  EXPECT_EQ(pad->LightPanel()->GetMode(), 4);
  EXPECT_EQ(pad->LightPanel()->GetBrightness(), 2);
  EXPECT_EQ(pad->LightPanel()->GetSpeed(), 3);

  // Refused by the program with the range; the pad keeps its block.
  r = Ctl({"light", "pad", "9"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("outside 0-8"), std::string::npos) << r.err;
  // The refused mode leaves the block exactly as the previous write left it.
  EXPECT_EQ(sim.Dump(Region::Memory, 0, 28), expected);

  // A profile document applied through the program: added to the pad's
  // profile bar, selected, written by the pad (mode 6, brightness 1, speed 0
  // written as 4, colourful) and shown.
  const fs::path file = MakeTempDir("ctl_bus") / "Calm.json";
  ASSERT_EQ(Ctl({"profile", "export", "pad", QString::fromStdString(file.string())}).code, 0);
  config_store::CBasicProfiledata doc("MousePad", 2);
  doc.SetProfilePath(file);
  doc.LoadProfile(file);
  config_store::LightSetting calm = doc.GetLightSection();
  // These four values are set in the file and checked after the apply, both in the pad's memory
  // and on its page.
  calm.selectItem = 6;
  calm.light = 1;
  calm.speed = 0;
  calm.multiColor = 1;
  doc.SetLightSection(calm);
  ASSERT_TRUE(doc.SaveProfile());
  r = Ctl({"profile", "apply", "pad", QString::fromStdString(file.string())});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<uint8_t> applied = sim.Dump(Region::Memory, 0, 28);
  EXPECT_EQ((std::vector<uint8_t>(applied.begin() + 1, applied.begin() + 4)), (std::vector<uint8_t>{0x06, 0x01, 0x04}));
  // Byte 5 holding 1 is how this block shows the colourful setting.
  EXPECT_EQ(applied[5], 1);
  Settle();
  EXPECT_EQ(pad->LightPanel()->GetMode(), 6);
  ASSERT_NE(pad->ProfileBar(), nullptr);
  // The applied profile is added after the first one, so the bar selects index 1.
  EXPECT_EQ(pad->ProfileBar()->GetSelectedIndex(), 1);
}

}  // namespace
