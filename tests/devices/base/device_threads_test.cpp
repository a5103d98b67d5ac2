// The device's two worker threads against the emulated devices: the light
// preview animates, sleeps while there is nothing to show and stops within
// its bound; the event thread turns a sync request into the entry's sync
// timer; removal stops both threads before the links go, also while the
// event thread waits in its read.

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>

#include "../../platform/dui/dui_test_util.h"
#include "controls/custom_controls.h"
#include "devices/base/tessaron_usb_device.h"
#include "emulated_devices.h"
#include "panels/device_list/device_option_ui.h"
#include "platform/dui/control_factory.h"
#include "platform/dui/dialog_builder.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/tick.h"
#include "test_env.h"

namespace {

using devices::CTessaronUSBDevice;

// Debug lines, collected from any thread.
class DebugLines {
 public:
  // The sink can be called from the worker threads as well as the test thread, so each append is
  // taken under the mutex.
  DebugLines() {
    sys::SetDebugSink([this](std::string_view l) {
      std::lock_guard lock(mutex_);
      lines_ << QString::fromUtf8(l.data(), static_cast<int>(l.size()));
    });
  }
  // The sink is reset here because the lambda captures `this`, so no later debug line reaches a
  // destroyed collector.
  ~DebugLines() { sys::SetDebugSink(nullptr); }
  // This counts lines that contain the text, not the number of times it occurs within a line.
  int Count(const QString& text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const QString& l : lines_) n += l.contains(text) ? 1 : 0;
    return n;
  }

 private:
  // The mutex is mutable so that the const `Count` can still lock it.
  mutable std::mutex mutex_;
  QStringList lines_;
};

// Each test gets a fresh simulator folder and slot binding from SetUp, and TearDown stops the
// simulator after the test's devices are gone.
class DeviceThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // ASSERT in SetUp ends the test before any device is attached when the simulator cannot start.
    ASSERT_TRUE(devices_.Start(talvo::test::MakeTempDir("devsim"), &error)) << error;
  }
  void TearDown() override { devices_.Stop(); }

  // The device is set up from the class tables and its identity row with no window, then attached
  // to the slot bound for `slotRow`. EXPECT is used instead of ASSERT because gtest's ASSERT
  // macros only work in functions returning void.
  std::unique_ptr<CTessaronUSBDevice> Attach(int deviceClass, int identityRow, int slotRow) {
    auto dev = std::make_unique<CTessaronUSBDevice>();
    dev->SetUpFromTables(deviceClass, "test", nullptr, talvo::test::EmulatedDevices::IdentityRow(identityRow), nullptr);
    EXPECT_EQ(dev->AttachLink(devices_.Slot(slotRow)), devlink::RESULT_OK);
    return dev;
  }

  // Waits (generously) until pred holds, letting Qt run.
  static bool WaitFor(const std::function<bool()>& pred) { return talvo::test::WaitFor(pred, 10000); }

  talvo::test::EmulatedDevices devices_;
};

TEST_F(DeviceThreadsTest, ThePreviewAnimatesAndStopsWithinItsBound) {
  DebugLines lines;
  auto pad = Attach(devices::kClassMousePad, talvo::test::kRowPad, talvo::test::kRowPad);
  pad->SetPreviewEffect(1, 4, 4, 1, true, {});  // colour cycle, a step every tick
  pad->StartLightThread();
  ASSERT_TRUE(pad->IsLightThreadRunning());
  // A step count of 3 or more shows the thread advanced the animation several times, not just
  // once.
  ASSERT_TRUE(WaitFor([&] { return pad->PreviewStateCopy().step >= 3; }));
  // Once the colour cycle has run, the first LED is no longer the zero entry.
  EXPECT_NE(pad->PreviewFrame()[0], effects::LedEntry{});
  pad->StopLightThread();
  // `Ended` means the thread finished within its stop bound instead of timing out.
  EXPECT_EQ(pad->LastLightStop(), sys::StopOutcome::Ended);
  EXPECT_FALSE(pad->IsLightThreadRunning());
  // Both exit lines appear exactly once, so one stop produced one exit. The ended text is trimmed
  // first because `Count` matches it as a substring of each line.
  EXPECT_EQ(lines.Count(devices::kLightThreadExitText), 1);
  EXPECT_EQ(lines.Count(QString::fromUtf8(devices::kThreadEndedText).trimmed()), 1);
}

TEST_F(DeviceThreadsTest, TheEffectHoldFlagStopsTheRunningPreview) {
  auto pad = Attach(devices::kClassMousePad, talvo::test::kRowPad, talvo::test::kRowPad);
  pad->SetPreviewEffect(1, 4, 4, 1, true, {});
  // The hold is set before the thread starts, so it is in force from the very first pass.
  pad->Transport().SetEffectHold(true);
  pad->StartLightThread();
  // The thread runs its passes but none steps.
  ASSERT_TRUE(WaitFor([&] { return pad->PreviewPasses() >= 1; }));
  // Passes are counted while the hold is on, but the step never leaves 0.
  EXPECT_EQ(pad->PreviewStateCopy().step, 0);
  pad->Transport().SetEffectHold(false);
  // Clearing the hold lets the same running thread step again without a restart.
  ASSERT_TRUE(WaitFor([&] { return pad->PreviewStateCopy().step >= 2; }));
  pad->StopLightThread();
}

TEST_F(DeviceThreadsTest, AHiddenWindowOrAStaticEffectLeavesThePreviewAsleep) {
  auto pad = Attach(devices::kClassMousePad, talvo::test::kRowPad, talvo::test::kRowPad);
  pad->SetPreviewEffect(2, 4, 4, 0, false, {10, 20, 30});  // static
  pad->StartLightThread();
  // The static colour {10, 20, 30} shows with a fourth field of 255, and waiting for it ensures
  // the first frame is out before passes are counted.
  ASSERT_TRUE(WaitFor([&] { return pad->PreviewFrame()[0] == effects::LedEntry{10, 20, 30, 255}; }));
  const uint64_t passes = pad->PreviewPasses();
  sys::SleepMs(300);
  // At most one more pass is allowed in 300 ms, which is far fewer than one per 16 ms tick. This
  // shows the thread sleeps once a static frame is shown.
  EXPECT_LE(pad->PreviewPasses(), passes + 1) << "a static effect keeps waking the thread";
  // Hidden: an animated effect does not run either.
  pad->SetWindowHidden(true);
  pad->SetPreviewEffect(1, 4, 4, 1, true, {});
  // One pass is awaited so the thread has taken in the new animated effect while hidden before the
  // baseline is read.
  ASSERT_TRUE(WaitFor([&] { return pad->PreviewPasses() > passes; }));
  const uint64_t hiddenPasses = pad->PreviewPasses();
  const uint8_t step = pad->PreviewStateCopy().step;
  sys::SleepMs(300);
  // While hidden, passes stay flat and the step is frozen even though the effect animates.
  EXPECT_LE(pad->PreviewPasses(), hiddenPasses + 1);
  EXPECT_EQ(pad->PreviewStateCopy().step, step);
  // Shown again: it animates.
  pad->SetWindowHidden(false);
  ASSERT_TRUE(WaitFor([&] { return pad->PreviewStateCopy().step != step; }));
  pad->StopLightThread();
}

TEST_F(DeviceThreadsTest, ARestartedPreviewThreadReplacesTheRunningOne) {
  auto pad = Attach(devices::kClassMousePad, talvo::test::kRowPad, talvo::test::kRowPad);
  pad->SetPreviewEffect(1, 4, 4, 1, true, {});
  pad->StartLightThread();
  // The second start replaces the first thread, and `LastLightStop` reports how that first thread
  // ended.
  pad->StartLightThread();
  EXPECT_EQ(pad->LastLightStop(), sys::StopOutcome::Ended);
  ASSERT_TRUE(WaitFor([&] { return pad->PreviewStateCopy().step >= 2; }));
  // `Remove` both stops the light thread and closes the link.
  pad->Remove();
  EXPECT_FALSE(pad->IsLightThreadRunning());
  EXPECT_FALSE(pad->IsOpen());
}

TEST_F(DeviceThreadsTest, ReadingTheEventLinkOnePassAtATime) {
  DebugLines lines;
  auto pad = Attach(devices::kClassMousePad, talvo::test::kRowPad, talvo::test::kRowPad);
  // Without an open event link a pass reads nothing.
  EXPECT_EQ(pad->EventPass(10), -1);
  // `startThread` is false so the test can drive passes itself, and no thread competes for the
  // reads.
  ASSERT_TRUE(pad->OpenEventLink(devices_.Slot(talvo::test::kRowPadEvent).path, /*startThread=*/false));
  EXPECT_FALSE(pad->IsEventThreadRunning());
  EXPECT_EQ(pad->EventPass(10), -1);  // nothing sent yet
  ASSERT_TRUE(devices_.Device(devsim::DeviceKind::Pad).SendEvent(0x402));
  EXPECT_EQ(pad->EventPass(5000), 0x402);
  // Only the 0x401 value logs a sync request; the 0x402 value passes through with none.
  EXPECT_EQ(lines.Count(QString::fromUtf8(devices::kSyncRequestText)), 0);
  ASSERT_TRUE(devices_.Device(devsim::DeviceKind::Pad).SendEvent(0x401));
  EXPECT_EQ(pad->EventPass(5000), 0x401);
  EXPECT_EQ(lines.Count(QString::fromUtf8(devices::kSyncRequestText)), 1);
  // After closing, a pass reads nothing again.
  pad->CloseEventLink();
  EXPECT_FALSE(pad->IsEventLinkOpen());
  EXPECT_EQ(pad->EventPass(10), -1);
}

// The fixture uses a real window holding a `device_select_layout` container, and the device-option
// entry is built into that container from its XML layout.
class EventThreadWithEntryTest : public talvo::test::SkinResourcesTest {
 protected:
  void SetUp() override {
    SkinResourcesTest::SetUp();
    std::string error;
    ASSERT_TRUE(devices_.Start(talvo::test::MakeTempDir("devsim"), &error)) << error;
    // The custom control name is registered first so that the builder can create a
    // `CDeviceOptionUI` from the layout.
    controls::RegisterCustomControls(
        *dui::CControlFactory::GetInstance(),
        {{"CDeviceOptionUI", [] { return static_cast<dui::CControlUI*>(new panels::CDeviceOptionUI()); }}});
    window_ = std::make_unique<talvo::test::TestWindow>(QStringLiteral(
        "<Window size=\"300,300\"><VerticalLayout name=\"root\"><VerticalLayout name=\"device_select_layout\"/>"
        "</VerticalLayout></Window>"));
    window_->Open();
    dui::CDialogBuilder builder;
    // `dynamic_cast` yields null if the builder fails or creates some other control type, and the
    // ASSERT below catches this.
    entry_ = dynamic_cast<panels::CDeviceOptionUI*>(builder.Create(QStringLiteral("XML\\CustomControlXML\\DeviceOption.xml"),
                                                                   nullptr, &window_->pm(),
                                                                   window_->Find<dui::CContainerUI>("device_select_layout")));
    ASSERT_NE(entry_, nullptr);
  }
  void TearDown() override {
    // The device goes first because it holds `entry_`, which belongs to the window. Its thread
    // must be stopped before the window and entry are destroyed.
    device_.reset();
    window_.reset();
    devices_.Stop();
    SkinResourcesTest::TearDown();
  }
  talvo::test::EmulatedDevices devices_;
  std::unique_ptr<talvo::test::TestWindow> window_;
  panels::CDeviceOptionUI* entry_ = nullptr;
  std::unique_ptr<CTessaronUSBDevice> device_;
};

TEST_F(EventThreadWithEntryTest, ASyncRequestArmsTheEntrysSyncTimer) {
  DebugLines lines;
  device_ = std::make_unique<CTessaronUSBDevice>();
  device_->SetUpFromTables(devices::kClassMousePad, "test", window_->GetHWND(),
                           talvo::test::EmulatedDevices::IdentityRow(talvo::test::kRowPad), nullptr);
  // The device and entry are linked both ways before attaching, so an event can reach the entry.
  device_->SetListItem(entry_);
  entry_->SetDevice(device_.get(), "MousePad");
  ASSERT_EQ(device_->AttachLink(devices_.Slot(talvo::test::kRowPad)), devlink::RESULT_OK);
  // The event thread is started here (the default), so the sync request is handled by the thread
  // and not by the test.
  ASSERT_TRUE(device_->OpenEventLink(devices_.Slot(talvo::test::kRowPadEvent).path));
  // Another usage is ignored.
  ASSERT_TRUE(devices_.Device(devsim::DeviceKind::Pad).SendEvent(0x402));
  ASSERT_TRUE(devices_.Device(devsim::DeviceKind::Pad).SendEvent(0x401));
  // The sync request shows up as the `kTimerSync` timer armed on the entry in the window's paint
  // manager.
  ASSERT_TRUE(talvo::test::WaitFor([&] { return window_->pm().HasTimer(entry_, panels::kTimerSync); }, 10000));
  EXPECT_EQ(lines.Count(QString::fromUtf8(devices::kSyncRequestText)), 1);
  device_->Remove();
  EXPECT_FALSE(device_->IsEventThreadRunning());
  // `Remove` joins the event thread, and `Ended` shows it stopped within its bound.
  EXPECT_EQ(device_->LastEventStop(), sys::StopOutcome::Ended);
  EXPECT_EQ(lines.Count(devices::kEventThreadExitText), 1);
}

TEST_F(DeviceThreadsTest, RemovalWhileTheEventThreadWaitsInItsReadIsQuick) {
  auto mouse = Attach(devices::kClassMouse, talvo::test::kRowMouseCable, talvo::test::kRowMouseCable);
  ASSERT_TRUE(mouse->OpenEventLink(devices_.Slot(talvo::test::kRowMouseCableEvent).path));
  // Removal starts only once the event thread is blocked in a pending read on the cable link,
  // which is the case under test.
  ASSERT_TRUE(WaitFor([&] { return mouse->EventTransport().CableLink().ReadPending(); }));
  mouse->StartLightThread();
  mouse->Remove();
  // Inside the 1000 ms bound: closing the link ended the read (a stop
  // before the close would have waited out the bound and timed out).
  EXPECT_EQ(mouse->LastEventStop(), sys::StopOutcome::Ended);
  EXPECT_EQ(mouse->LastLightStop(), sys::StopOutcome::Ended);
  EXPECT_FALSE(mouse->IsOpen());
  EXPECT_FALSE(mouse->IsEventLinkOpen());
}

// A failed open leaves no link, yet the event thread still runs idle until `Remove` stops it.
TEST_F(DeviceThreadsTest, AFailedEventLinkOpenLeavesTheThreadIdling) {
  CTessaronUSBDevice dev;
  EXPECT_FALSE(dev.OpenEventLink("hid#vid_320f&pid_1004&mi_01&col03#virtual:/nonexistent.hid"));
  EXPECT_FALSE(dev.IsEventLinkOpen());
  EXPECT_TRUE(dev.IsEventThreadRunning());
  dev.Remove();
  EXPECT_FALSE(dev.IsEventThreadRunning());
}

TEST_F(DeviceThreadsTest, DestroyingADeviceWithBothThreadsRunningJoinsThem) {
  auto pad = Attach(devices::kClassMousePad, talvo::test::kRowPad, talvo::test::kRowPad);
  // This case also uses effect 4, not the colour cycle (1) used in the light tests above.
  pad->SetPreviewEffect(4, 4, 4, 1, true, {});
  ASSERT_TRUE(pad->OpenEventLink(devices_.Slot(talvo::test::kRowPadEvent).path));
  pad->StartLightThread();
  ASSERT_TRUE(WaitFor([&] { return pad->PreviewPasses() >= 2; }));
  // The destructor alone must stop and join both threads. Success is reaching the next line
  // without a hang or a reported data race.
  pad.reset();  // must not hang or race (TSan) with the threads
  SUCCEED();
}

}  // namespace
