// The device list entry drives its device with one-shot timers: which are
// armed after the attach timer per kind of device and link, what each does
// when it fires, and when it is armed again.

#include <gtest/gtest.h>

#include "device_list_test_util.h"
#include "platform/sys/device_type.h"

namespace {

using panels::CDeviceOptionUI;

class EntryTimersTest : public talvo::test::DeviceListWindow {
 protected:
  void SetUp() override {
    DeviceListWindow::SetUp();
    entry_ = AddEntry();
    ASSERT_NE(entry_, nullptr);
    entry_->SetDevice(&device_, "mouse");
  }
  // The timers armed on the entry, of those the entry uses.
  std::vector<dui::UINT> ArmedTimers() {
    std::vector<dui::UINT> armed;
    for (dui::UINT id : {1000u, 1001u, 1002u, 1003u, 1004u, 1005u, 1007u}) {
      if (Armed(entry_, id)) armed.push_back(id);
    }
    return armed;
  }
  void KillAll() {
    for (dui::UINT id : {1000u, 1001u, 1002u, 1003u, 1004u, 1005u, 1007u}) entry_->KillTimer(id);
  }

  talvo::test::RecordingDevice device_;
  CDeviceOptionUI* entry_ = nullptr;
};

struct AttachCase {
  const char* what;
  int family;
  bool receiver;
  bool powerDisplay;
  std::vector<dui::UINT> armed;
};

// Which timers the attach timer leaves armed, per device type and link.
TEST_F(EntryTimersTest, ArmedAfterAttachPerDeviceType) {
  const AttachCase cases[] = {
      {"mouse by cable", sys::DEVICE_MOUSE_CABLE, false, true, {1000, 1005}},
      {"mouse on its receiver", sys::DEVICE_MOUSE_CABLE, true, true, {1000, 1005, 1007}},
      {"keyboard on its receiver", sys::DEVICE_KEYBOARD_CABLE, true, false, {1000, 1007}},
      {"mouse pad", sys::DEVICE_MOUSE_PAD, false, false, {1000}},
      {"headset", sys::DEVICE_HEADSET, false, false, {1000}},
  };
  for (const AttachCase& c : cases) {
    SCOPED_TRACE(c.what);
    KillAll();
    device_.calls.clear();
    entry_->SetDeviceType(c.family);
    device_.receiver = c.receiver;
    device_.powerDisplay = c.powerDisplay;
    device_.linkAnswers = true;
    entry_->OnEntryTimer(panels::kTimerAttach);
    EXPECT_EQ(ArmedTimers(), c.armed);
    EXPECT_TRUE(device_.calls.contains("OnAttached"));
  }
}

TEST_F(EntryTimersTest, StartTimerArmsTheAttachTimerWhichCallsOnAttachedWhenItFires) {
  entry_->StartTimer(20);
  EXPECT_EQ(ArmedTimers(), std::vector<dui::UINT>{1001});
  ASSERT_TRUE(talvo::test::WaitFor([&] { return device_.calls.contains("OnAttached"); }));
  // One-shot: the attach timer is not armed again on the cable.
  EXPECT_FALSE(Armed(entry_, 1001));
  EXPECT_EQ(device_.calls.count("OnAttached"), 1);
}

TEST_F(EntryTimersTest, AReceiverWhoseDeviceDoesNotAnswerRetriesAndDropsTheEntry) {
  device_.receiver = true;
  device_.linkAnswers = false;
  entry_->SetVisible(true);
  entry_->OnEntryTimer(panels::kTimerAttach);
  EXPECT_EQ(ArmedTimers(), std::vector<dui::UINT>{1001});
  EXPECT_FALSE(device_.calls.contains("OnAttached"));
  EXPECT_EQ(entry_->LinkFailures(), 1);
  ASSERT_EQ(states_.size(), 1u);
  EXPECT_EQ(states_[0].index, 0u);
  EXPECT_EQ(states_[0].shown, 0);
  EXPECT_FALSE(entry_->IsConnected());
  // Still not answering: counted again, no second message for a hidden entry.
  entry_->OnEntryTimer(panels::kTimerAttach);
  EXPECT_EQ(entry_->LinkFailures(), 2);
  EXPECT_EQ(states_.size(), 1u);
  // It answers: shown again, attached, the counter back at 0.
  device_.linkAnswers = true;
  entry_->OnEntryTimer(panels::kTimerAttach);
  ASSERT_EQ(states_.size(), 2u);
  EXPECT_EQ(states_[1].shown, 1);
  EXPECT_TRUE(device_.calls.contains("OnAttached"));
  EXPECT_EQ(entry_->LinkFailures(), 0);
}

TEST_F(EntryTimersTest, TheFailureCounterWrapsAt20) {
  device_.receiver = true;
  device_.linkAnswers = false;
  for (int i = 0; i < 19; ++i) entry_->OnEntryTimer(panels::kTimerAttach);
  EXPECT_EQ(entry_->LinkFailures(), 19);
  entry_->OnEntryTimer(panels::kTimerAttach);
  EXPECT_EQ(entry_->LinkFailures(), 0);
}

TEST_F(EntryTimersTest, PreviewRefreshesAndIsArmedAgainOnlyWhileTheLinkIsOpen) {
  entry_->OnEntryTimer(panels::kTimerPreview);
  EXPECT_EQ(device_.calls, QStringList{"RefreshPreview"});
  EXPECT_TRUE(Armed(entry_, 1000));
  entry_->KillTimer(1000);
  device_.open = false;
  entry_->OnEntryTimer(panels::kTimerPreview);
  EXPECT_EQ(device_.calls.count("RefreshPreview"), 2);
  EXPECT_FALSE(Armed(entry_, 1000));
}

TEST_F(EntryTimersTest, ThePreviewPeriodFollowsTheLinkAndWhetherThePageIsOnScreen) {
  auto* page = new dui::CVerticalLayoutUI();
  ASSERT_TRUE(list_->Add(page));
  window_->Settle();
  device_.page = page;
  entry_->OnEntryTimer(panels::kTimerPreview);
  EXPECT_EQ(entry_->PreviewPeriod(), panels::kPreviewCableMs);
  device_.receiver = true;
  entry_->OnEntryTimer(panels::kTimerPreview);
  EXPECT_EQ(entry_->PreviewPeriod(), panels::kPreviewReceiverMs);
  // Another page shown instead, or the window hidden: nobody sees it.
  page->SetVisible(false);
  window_->Settle();
  entry_->OnEntryTimer(panels::kTimerPreview);
  EXPECT_EQ(entry_->PreviewPeriod(), panels::kPreviewOffScreenMs);
  page->SetVisible(true);
  window_->ShowWindow(false);
  window_->Settle();
  entry_->OnEntryTimer(panels::kTimerPreview);
  EXPECT_EQ(entry_->PreviewPeriod(), panels::kPreviewOffScreenMs);
  window_->ShowWindow(true);
  window_->Settle();
  entry_->OnEntryTimer(panels::kTimerPreview);
  EXPECT_EQ(entry_->PreviewPeriod(), panels::kPreviewReceiverMs);
}

TEST_F(EntryTimersTest, PowerIsReadAndArmedAgainWithThePowerDisplayOn) {
  device_.powerDisplay = true;
  entry_->OnEntryTimer(panels::kTimerPower);
  EXPECT_EQ(device_.calls, QStringList{"ReadPowerStatus"});
  EXPECT_TRUE(Armed(entry_, 1005));
  entry_->KillTimer(1005);
  device_.powerDisplay = false;
  entry_->OnEntryTimer(panels::kTimerPower);
  EXPECT_FALSE(Armed(entry_, 1005));
}

TEST_F(EntryTimersTest, SyncAndHookTimersCallTheirOperationsOnce) {
  entry_->OnEntryTimer(panels::kTimerSync);
  entry_->OnEntryTimer(panels::kTimerHookA);
  entry_->OnEntryTimer(panels::kTimerHookB);
  EXPECT_EQ(device_.calls, (QStringList{"OnSyncRequest", "HookTimerA", "HookTimerB"}));
  EXPECT_TRUE(ArmedTimers().empty());
}

TEST_F(EntryTimersTest, TheReceiverWatchHidesAndShowsTheEntry) {
  device_.receiver = true;
  device_.powerDisplay = true;
  entry_->SetVisible(true);
  // Connected and answering: nothing to report.
  entry_->OnEntryTimer(panels::kTimerReceiverWatch);
  EXPECT_TRUE(states_.empty());
  EXPECT_TRUE(Armed(entry_, 1007));
  // Asleep: the main window is told to drop the entry.
  device_.linkAnswers = false;
  entry_->OnEntryTimer(panels::kTimerReceiverWatch);
  ASSERT_EQ(states_.size(), 1u);
  EXPECT_EQ(states_[0].shown, 0);
  // The main window hid it; awake again: shown, with a fresh power reading.
  entry_->SetVisible(false);
  device_.linkAnswers = true;
  device_.calls.clear();
  entry_->OnEntryTimer(panels::kTimerReceiverWatch);
  ASSERT_EQ(states_.size(), 2u);
  EXPECT_EQ(states_[1].shown, 1);
  EXPECT_EQ(device_.calls, (QStringList{"CheckLink", "ReadPowerStatus"}));
  // Back on the cable: the watch ends.
  entry_->KillTimer(1007);
  device_.receiver = false;
  entry_->OnEntryTimer(panels::kTimerReceiverWatch);
  EXPECT_FALSE(Armed(entry_, 1007));
}

TEST_F(EntryTimersTest, TheStateMessageCarriesTheEntrysIndexInTheList) {
  CDeviceOptionUI* second = AddEntry();
  ASSERT_NE(second, nullptr);
  talvo::test::RecordingDevice other;
  other.receiver = true;
  other.linkAnswers = false;
  second->SetDevice(&other, "keyboard");
  second->SetVisible(true);
  second->OnEntryTimer(panels::kTimerReceiverWatch);
  ASSERT_EQ(states_.size(), 1u);
  EXPECT_EQ(states_[0].index, 1u);
}

}  // namespace
