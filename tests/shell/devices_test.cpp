// The main window with emulated devices plugged and unplugged in this
// process (offscreen): the device list and its selection, one object and one
// entry per physical device whatever link it uses, sleep and resume, the
// device query, and the program's end with devices attached.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

#include "device_link/command_frame.h"
#include "device_link/command_set.h"
#include "devsim/simulator.h"
#include "platform/dui/container.h"
#include "platform/dui/messages.h"
#include "platform/dui/resource_manager.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/device_type.h"
#include "platform/sys/settings_store.h"
#include "shell/language.h"
#include "shell/main_messages.h"
#include "shell/program_start.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace {

using namespace talvo::test;
using devsim::DeviceKind;

// Generous: only catches a device that never shows up.
constexpr int kShowMs = 10000;

// Each test gets a fresh offscreen main window with no devices and its own temporary device
// folder. Every Plug call starts a separate simulator, kept in sims_ until TearDown.
class DevicesTest : public SkinTest {
 protected:
  // The language setting is removed so a language chosen by an earlier run does not reach the
  // test. The HID override is set before the window is created, so the window looks for devices
  // only in this test's folder.
  void SetUp() override {
    SkinTest::SetUp();
    sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);
    dir_ = MakeTempDir("devices");
    hid::SetVirtualHidDirOverride(dir_);
    ASSERT_TRUE(w.CreateMainWindow());
    ASSERT_TRUE(WaitFor([&] { return IsUp(w); })) << "the main window did not come up";
    Settle();
  }
  // The window is destroyed before the simulators are cleared, because the window holds the
  // devices open. Then the override is lifted and the language reset for the next test.
  void TearDown() override {
    if (w.GetHWND()) w.DestroyWindow();
    sims_.clear();
    hid::SetVirtualHidDirOverride(std::nullopt);
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }

  // Starts an emulated device with the given identities plugged (all when empty).
  devsim::SimDevice* Plug(DeviceKind kind, std::vector<std::string> identities = {}) {
    std::string error;
    devsim::DeviceSpec spec = devsim::DeviceSpec::Default(kind);
    // An empty identity list is passed through unchanged, and the simulator then plugs every
    // identity of the kind. The mouse test uses this to get both the cable and the receiver.
    spec.identities = std::move(identities);
    devsim::SimulatorOptions options;
    options.dir = dir_;
    // One simulator per call lets a single device be stopped on its own; sims_.back()->Stop()
    // later ends just the pad.
    auto sim = devsim::Simulator::Start(options, std::span(&spec, 1), &error);
    // EXPECT rather than ASSERT, because the function returns a value. A failed start is reported
    // and nullptr returned.
    EXPECT_TRUE(sim) << error;
    if (!sim) return nullptr;
    // The device pointer is taken before the simulator is moved into sims_. It stays valid as long
    // as sims_ owns that simulator.
    devsim::SimDevice* d = sim->Device(kind);
    sims_.push_back(std::move(sim));
    return d;
  }

  // Linear search of the registry's records, returning the first whose familyType matches, or
  // nullptr when none does.
  const shell::DeviceRecord* Record(uint16_t family) const {
    for (const shell::DeviceRecord& r : w.Registry().Records()) {
      if (r.familyType == family) return &r;
    }
    return nullptr;
  }
  // True only when a record exists, has an entry, and that entry reports connected. So the hidden
  // mouse and keyboard entries present from the start read false.
  bool Connected(uint16_t family) const {
    const shell::DeviceRecord* r = Record(family);
    return r && r->entry && r->entry->IsConnected();
  }
  // The object behind the record, which outlives an unplug: after the mouse is unplugged this
  // still returns it, closed.
  devices::CTessaronUSBDevice* Device(uint16_t family) const {
    const shell::DeviceRecord* r = Record(family);
    return r ? r->device.data() : nullptr;
  }
  // Counts the children of the device selection list. It returns -1 when the container is missing,
  // so a lookup failure is not mistaken for an empty list.
  int EntryCount() {
    auto* list = w.Find<dui::CContainerUI>("device_select_layout");
    return list ? list->GetCount() : -1;
  }
  bool NoDevicePageShown() { return w.Find("No_device_Link")->isVisible(); }

  std::filesystem::path dir_;
  std::vector<std::unique_ptr<devsim::Simulator>> sims_;
  TestMainWnd w;
};

// With nothing plugged, the registry already holds one mouse and one keyboard, which gives two
// entries. The pad and headset lists stay empty until such a device is plugged.
TEST_F(DevicesTest, NothingConnectedShowsTheNoDevicePageWithHiddenMouseAndKeyboardEntries) {
  EXPECT_TRUE(NoDevicePageShown());
  EXPECT_FALSE(w.Find("device_area")->isVisible());
  // The mouse and the keyboard exist from the start, hidden.
  ASSERT_EQ(w.Registry().Mice().size(), 1u);
  ASSERT_EQ(w.Registry().Keyboards().size(), 1u);
  EXPECT_TRUE(w.Registry().MousePads().empty());
  EXPECT_TRUE(w.Registry().Headsets().empty());
  EXPECT_EQ(EntryCount(), 2);
  EXPECT_FALSE(Connected(sys::kFamilyMouse));
  EXPECT_FALSE(Connected(sys::kFamilyKeyboard));
  EXPECT_EQ(w.CountConnectedDevices(), 0);
  EXPECT_EQ(w.SelectedDevice(), nullptr);
  EXPECT_TRUE(w.OnDeviceQuery().empty());
}

// Only the first connected device takes the selection. When it is unplugged the selection moves to
// the one still attached, and when none is left it becomes null.
TEST_F(DevicesTest, PluggingSelectsTheFirstDeviceOnlyAndUnpluggingMovesTheSelection) {
  devsim::SimDevice* mouse = Plug(DeviceKind::Mouse, {"mouse-cable"});
  ASSERT_TRUE(WaitFor([&] { return Connected(sys::kFamilyMouse); }, kShowMs));
  EXPECT_EQ(w.SelectedDevice(), Device(sys::kFamilyMouse));
  EXPECT_FALSE(NoDevicePageShown());
  EXPECT_TRUE(w.Find("device_area")->isVisible());
  auto* pages = w.Find<dui::CTabLayoutUI>("device_switch");
  // The visible tab of device_switch is the one bound to the selected device's entry.
  EXPECT_EQ(pages->GetCurSel(), Record(sys::kFamilyMouse)->entry->GetBindTabIndex());

  Plug(DeviceKind::Pad);
  ASSERT_TRUE(WaitFor([&] { return Connected(sys::kFamilyMousePad); }, kShowMs));
  EXPECT_EQ(w.SelectedDevice(), Device(sys::kFamilyMouse)) << "a second device took the selection";
  EXPECT_EQ(w.CountConnectedDevices(), 2);
  EXPECT_EQ(w.Registry().MousePads().size(), 1u);

  // The device query lists what is attached.
  auto rows = w.OnDeviceQuery();
  // The query returns one row per connected device, here the mouse and the pad, compared field by
  // field with the values the test expects.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].vendor, 0x320Fu);
  EXPECT_EQ(rows[0].product, 0x222Eu);
  EXPECT_EQ(rows[0].familyType, 2u);
  EXPECT_EQ(rows[1].product, 0x1004u);
  EXPECT_EQ(rows[1].familyType, 3u);

  // Unplugging the selected mouse hands the selection and the tab to the pad. The mouse object
  // stays in the registry but is no longer open.
  mouse->Unplug();
  ASSERT_TRUE(WaitFor([&] { return !Connected(sys::kFamilyMouse); }, kShowMs));
  EXPECT_EQ(w.SelectedDevice(), Device(sys::kFamilyMousePad));
  EXPECT_EQ(pages->GetCurSel(), Record(sys::kFamilyMousePad)->entry->GetBindTabIndex());
  EXPECT_FALSE(Device(sys::kFamilyMouse)->IsOpen());

  // With the last device gone, the no-device page shows and both tab layouts fall back to index 0.
  sims_.back()->Stop();  // the pad
  ASSERT_TRUE(WaitFor([&] { return NoDevicePageShown(); }, kShowMs));
  EXPECT_EQ(w.SelectedDevice(), nullptr);
  EXPECT_EQ(pages->GetCurSel(), 0);
  EXPECT_EQ(w.Find<dui::CTabLayoutUI>("device_power_switch")->GetCurSel(), 0);
}

// Plugging the same pad back in must reopen the same object rather than create a second one or add
// a list entry.
TEST_F(DevicesTest, UnplugAndReplugReuseTheObjectAndTheEntry) {
  devsim::SimDevice* pad = Plug(DeviceKind::Pad);
  ASSERT_TRUE(WaitFor([&] { return Connected(sys::kFamilyMousePad); }, kShowMs));
  devices::CTessaronUSBDevice* first = Device(sys::kFamilyMousePad);
  const int entries = EntryCount();
  pad->Unplug();
  ASSERT_TRUE(WaitFor([&] { return !Connected(sys::kFamilyMousePad); }, kShowMs));
  ASSERT_TRUE(pad->Plug());
  ASSERT_TRUE(WaitFor([&] { return Connected(sys::kFamilyMousePad); }, kShowMs));
  EXPECT_EQ(Device(sys::kFamilyMousePad), first);
  EXPECT_EQ(w.Registry().MousePads().size(), 1u);
  EXPECT_EQ(EntryCount(), entries);
  EXPECT_TRUE(first->IsOpen());
}

TEST_F(DevicesTest, TheMouseMovingFromCableToReceiverKeepsOneObjectAndOneEntry) {
  // The default mouse spec plugs both links, and the test expects the cable to be used while both
  // are present.
  devsim::SimDevice* mouse = Plug(DeviceKind::Mouse);  // cable and receiver
  ASSERT_TRUE(WaitFor([&] { return Connected(sys::kFamilyMouse); }, kShowMs));
  devices::CTessaronUSBDevice* device = Device(sys::kFamilyMouse);
  const int entries = EntryCount();
  EXPECT_FALSE(device->IsOnReceiver()) << "with both links the cable is used";

  // Only the cable identity is unplugged. The wait requires the device to be both open and on the
  // receiver, so a moment where it is still open on the cable or not yet reopened does not pass.
  mouse->Unplug("mouse-cable");
  ASSERT_TRUE(WaitFor([&] { return device->IsOpen() && device->IsOnReceiver(); }, kShowMs));
  ASSERT_TRUE(WaitFor([&] { return Connected(sys::kFamilyMouse); }, kShowMs));
  EXPECT_EQ(Device(sys::kFamilyMouse), device);
  EXPECT_EQ(w.Registry().Mice().size(), 1u);
  EXPECT_EQ(EntryCount(), entries);

  // And back to the cable.
  ASSERT_TRUE(mouse->Plug("mouse-cable"));
  ASSERT_TRUE(WaitFor([&] { return device->IsOpen() && !device->IsOnReceiver(); }, kShowMs));
  EXPECT_EQ(w.Registry().Mice().size(), 1u);
  EXPECT_EQ(EntryCount(), entries);
  EXPECT_TRUE(Connected(sys::kFamilyMouse));
}

// Counts recorded command frames whose command byte is CMD_HOST_LIGHTING. The size check skips
// frames too short to have that byte, and each match adds a bool, counted as 1.
int HostLightingFrames(devsim::SimDevice* d) {
  int n = 0;
  for (const devsim::FrameRecord& f : d->Frames()) {
    n += f.type == devsim::FrameRecord::Type::Command && f.request.size() > devlink::kFrameCommand &&
         f.request[devlink::kFrameCommand] == devlink::CMD_HOST_LIGHTING;
  }
  return n;
}

TEST_F(DevicesTest, ASleepingKeyboardKeepsTheWindowResponsive) {
  devsim::SimDevice* keyboard = Plug(DeviceKind::Keyboard);  // through its receiver
  ASSERT_TRUE(WaitFor([&] { return Connected(sys::kFamilyKeyboard); }, kShowMs));
  ASSERT_TRUE(keyboard->Sleep());
  const int before = HostLightingFrames(keyboard);
  // Switching host lighting on talks to the keyboard from the window's own
  // thread: the sleeping receiver answers at once, so the window does not
  // wait out a device time-out.
  QElapsedTimer call;
  // Only the two calls on the window's thread are timed. The frame that results is awaited
  // separately after the timer stops.
  call.start();
  w.SetHostLightControl(false);
  w.SetHostLightControl(true);
  const qint64 took = call.elapsed();
  ASSERT_TRUE(WaitFor([&] { return HostLightingFrames(keyboard) > before; }, kShowMs));
  EXPECT_LT(took, 900) << "the window stood still while the keyboard slept";
  EXPECT_TRUE(Connected(sys::kFamilyKeyboard));
  EXPECT_EQ(w.SelectedDevice(), Device(sys::kFamilyKeyboard));
  // The keyboard is woken again before the test ends.
  ASSERT_TRUE(keyboard->Wake());
}

TEST_F(DevicesTest, SuspendIgnoresMessagesAndResumeReappliesHostLighting) {
  devsim::SimDevice* keyboard = Plug(DeviceKind::Keyboard);
  ASSERT_TRUE(WaitFor([&] { return Connected(sys::kFamilyKeyboard); }, kShowMs));
  // The keyboard entry's index travels as the message's WPARAM.
  const int entry = Record(sys::kFamilyKeyboard)->entry->EntryIndex();
  const int before = HostLightingFrames(keyboard);

  w.SendMessage(dui::WM_POWERBROADCAST, dui::PBT_APMSUSPEND, 0);
  EXPECT_FALSE(w.IsAwake());
  EXPECT_TRUE(Device(sys::kFamilyKeyboard)->IsSuspended());
  // Private messages do nothing while asleep.
  w.SendMessage(shell::WM_DEVICE_OPTION_STATE, static_cast<dui::WPARAM>(entry), 0);
  EXPECT_TRUE(Connected(sys::kFamilyKeyboard));
  EXPECT_EQ(HostLightingFrames(keyboard), before) << "switching host lighting off sends nothing";

  w.SendMessage(dui::WM_POWERBROADCAST, dui::PBT_APMRESUMEAUTOMATIC, 0);
  EXPECT_TRUE(w.IsAwake());
  EXPECT_FALSE(Device(sys::kFamilyKeyboard)->IsSuspended());
  // Resume sends exactly one host lighting frame, and the emulated keyboard reports host lighting
  // on.
  EXPECT_EQ(HostLightingFrames(keyboard), before + 1);
  EXPECT_TRUE(keyboard->HostLighting());
  // The same message after resume disconnects the entry. This shows it was the suspend that made
  // the earlier message do nothing.
  w.SendMessage(shell::WM_DEVICE_OPTION_STATE, static_cast<dui::WPARAM>(entry), 0);
  EXPECT_FALSE(Connected(sys::kFamilyKeyboard));
}

// A left click on the tray icon toggles the window's visibility, and the device's preview follows:
// hidden with the window, shown again with it.
TEST_F(DevicesTest, TheTrayHidesThePreviewsAndShowsThemAgain) {
  Plug(DeviceKind::Pad);
  ASSERT_TRUE(WaitFor([&] { return Connected(sys::kFamilyMousePad); }, kShowMs));
  devices::CTessaronUSBDevice* pad = Device(sys::kFamilyMousePad);
  EXPECT_FALSE(pad->IsWindowHidden());
  w.SendMessage(dui::UIMSG_TRAYICON, 0, dui::WM_LBUTTONUP);
  ASSERT_TRUE(WaitFor([&] { return !w.IsWindowVisible(); }));
  EXPECT_TRUE(pad->IsWindowHidden());
  w.SendMessage(dui::UIMSG_TRAYICON, 0, dui::WM_LBUTTONUP);
  ASSERT_TRUE(WaitFor([&] { return w.IsWindowVisible(); }));
  EXPECT_FALSE(pad->IsWindowHidden());
}

// The whole program with the demo devices: four entries, every page, and
// "exit" stops every worker, the devices' own included, within a second.
class DemoProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearQuitRequest(); }
  void TearDown() override { ClearQuitRequest(); }
};

// The demo option brings up four devices, one per family. Each family's page can be selected, and
// its device's type maps back to that family.
TEST_F(DemoProgramTest, FourEntriesAndExitStopsEveryWorker) {
  shell::StartOptions options;
  options.singleInstance = false;
  options.watchSleep = false;
  options.exitOnSignals = false;
  options.demo = true;
  shell::CProgram program(options);
  ASSERT_TRUE(program.Start()) << program.Message();
  shell::CMainWnd* w = program.MainWindow();
  ASSERT_TRUE(WaitFor([&] { return w->CountConnectedDevices() == 4; }, kShowMs));
  for (uint16_t family : {sys::kFamilyMouse, sys::kFamilyKeyboard, sys::kFamilyMousePad, sys::kFamilyHeadset}) {
    EXPECT_TRUE(w->SelectDevicePage(family)) << family;
    ASSERT_NE(w->SelectedDevice(), nullptr);
    EXPECT_EQ(sys::DeviceFamily(w->SelectedDevice()->GetDeviceType()), family);
  }
  std::vector<devices::CTessaronUSBDevice*> all = w->Registry().AllDevices();
  ASSERT_EQ(all.size(), 4u);

  QElapsedTimer sinceExit;
  // Exit is queued with a zero-delay timer so it runs inside program.Run's loop. The timer starts
  // in the same callback, so the elapsed time covers only the shutdown.
  QTimer::singleShot(0, [&] {
    sinceExit.start();
    w->ExitProgram();
  });
  // If the shutdown hangs, the watchdog posts quit code 99 after 20 seconds. Run then returns 99,
  // which fails the check for 0.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { dui::PostQuitMessage(99); });
  watchdog.start(20000);
  EXPECT_EQ(program.Run(), 0);
  watchdog.stop();
  EXPECT_LT(sinceExit.elapsed(), 1000) << "the workers took too long to stop";
  // Every thread slot, from 0 up to kThreadSlotCount, must have stopped once Run returns.
  for (int slot = 0; slot < shell::kThreadSlotCount; ++slot) EXPECT_FALSE(w->ThreadSlots().IsRunning(slot)) << slot;
  program.ShutDown();
  // The demo folder is gone with the program.
  EXPECT_FALSE(program.Demo().IsRunning());
}

// Without the demo option no device is connected. A click on the no-device page's button starts
// the demo devices and puts the window in demo mode.
TEST_F(DemoProgramTest, TheNoDevicePageButtonBringsTheDemoDevices) {
  shell::StartOptions options;
  options.singleInstance = false;
  options.watchSleep = false;
  options.exitOnSignals = false;
  shell::CProgram program(options);
  ASSERT_TRUE(program.Start()) << program.Message();
  shell::CMainWnd* w = program.MainWindow();
  ASSERT_TRUE(WaitFor([&] { return IsUp(*w); }));
  ASSERT_EQ(w->CountConnectedDevices(), 0);
  dui::CControlUI* button = FindControlIn(w->GetWidget(), QStringLiteral("nodevice_demo_btn"));
  ASSERT_NE(button, nullptr);
  Click(button);
  ASSERT_TRUE(WaitFor([&] { return w->CountConnectedDevices() == 4; }, kShowMs));
  EXPECT_TRUE(w->IsDemoMode());
  EXPECT_TRUE(program.Demo().IsRunning());
  // The folder path is captured while the demo runs, so its removal can be checked after ShutDown.
  const std::filesystem::path folder = program.Demo().Folder();
  EXPECT_TRUE(std::filesystem::exists(folder));
  QTimer::singleShot(0, [w] { w->ExitProgram(); });
  EXPECT_EQ(program.Run(), 0);
  program.ShutDown();
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the demo folder outlived the program";
}

}  // namespace
