/*
 * Provides the shared fixture for the device list tests. It registers the two custom controls with
 * the control factory once per process and opens a window from an inline layout that holds a list
 * container and a power tab. Entries and power displays are then built into that list and tab from
 * the skin's XML layouts. The window's message hook copies every WM_DEVICE_OPTION_STATE into
 * states_ and leaves the message unhandled. RecordingDevice stands in for a device: its fields fix
 * its answers, and calls records its operations in order. SetUp must run before AddEntry or
 * AddPowerDisplay, because both use window_, list_ and powerTab_.
 */
#pragma once
// A window with a device list, entries and power displays built from the
// program's layouts, and a device that records what its entry asks of it.

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

#include "../../platform/dui/dui_test_util.h"
#include "controls/custom_controls.h"
#include "panels/device_list/device_option_ui.h"
#include "panels/device_list/mp_device_power_ui.h"
#include "platform/dui/control_factory.h"
#include "platform/dui/dialog_builder.h"

namespace talvo::test {

// The function-local static is initialised by the lambda only once per process, so the
// registration runs once even though every fixture's SetUp calls this.
inline void RegisterDeviceListClasses() {
  static const bool done = [] {
    controls::RegisterCustomControls(
        *dui::CControlFactory::GetInstance(),
        {{"CDeviceOptionUI", [] { return static_cast<dui::CControlUI*>(new panels::CDeviceOptionUI()); }},
         {"CMpDevicePowerUI", [] { return static_cast<dui::CControlUI*>(new panels::CMpDevicePowerUI()); }}});
    // The bool exists only to give the static an initialiser; the (void) cast below keeps the
    // compiler quiet about it being unused.
    return true;
  }();
  (void)done;
}

// A device as its entry sees it; every call is written down.
struct RecordingDevice : panels::IDeviceEntryTarget {
  // By default the link is open and CheckLink succeeds, so an entry behaves as if attached by
  // cable until a test changes these fields.
  bool open = true;
  bool receiver = false;
  bool powerDisplay = false;
  bool linkAnswers = true;
  dui::CControlUI* page = nullptr;
  QStringList calls;

  // The four queries only return their field and are not recorded; every operation, CheckLink
  // included, appends its name to calls.
  bool IsLinkOpen() const override { return open; }
  bool IsOnReceiver() const override { return receiver; }
  bool HasPowerDisplay() const override { return powerDisplay; }
  dui::CControlUI* PageControl() override { return page; }
  void OnAttached() override { calls << "OnAttached"; }
  void RefreshPreview() override { calls << "RefreshPreview"; }
  void OnSyncRequest() override { calls << "OnSyncRequest"; }
  void HookTimerA() override { calls << "HookTimerA"; }
  void HookTimerB() override { calls << "HookTimerB"; }
  void ReadPowerStatus() override { calls << "ReadPowerStatus"; }
  // CheckLink both records the call and answers with linkAnswers, so a test can make the device
  // stop answering mid-sequence.
  bool CheckLink() override {
    calls << "CheckLink";
    return linkAnswers;
  }
};

// SetUp looks up the names device_select_layout and device_power_switch, so renaming either breaks
// the fixture.
inline constexpr const char* kDeviceListWindow =
    "<Window size=\"300,400\"><VerticalLayout name=\"root\">"
    "<VerticalLayout name=\"device_select_layout\"/>"
    "<TabLayout name=\"device_power_switch\" height=\"72\"/>"
    "</VerticalLayout></Window>";

// The window, its list and its power tab; messages sent to the window are kept.
class DeviceListWindow : public SkinResourcesTest {
 protected:
  // index is the message's wParam and shown its lParam; the timer tests read them as the entry's
  // position in the list and 0 for hidden, 1 for shown.
  struct StateMessage {
    dui::WPARAM index;
    dui::LPARAM shown;
  };

  void SetUp() override {
    SkinResourcesTest::SetUp();
    // English texts are loaded so that text ids resolve, for example ms_device_name_text to
    // "Mouse" in the icon tests.
    ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml")));
    RegisterDeviceListClasses();
    window_ = std::make_unique<TestWindow>(QString::fromLatin1(kDeviceListWindow));
    // handled is set to false so the window still processes the message normally after it is
    // recorded.
    window_->onMessage = [this](dui::UINT m, dui::WPARAM w, dui::LPARAM l, bool& handled) -> dui::LRESULT {
      if (m == panels::WM_DEVICE_OPTION_STATE) states_.push_back({w, l});
      handled = false;
      return 0;
    };
    window_->Open();
    list_ = window_->Find<dui::CContainerUI>("device_select_layout");
    powerTab_ = window_->Find<dui::CContainerUI>("device_power_switch");
    ASSERT_NE(list_, nullptr);
    ASSERT_NE(powerTab_, nullptr);
  }
  void TearDown() override {
    // The order is the window first, then the language, then the base teardown: the reverse of the
    // order SetUp built them in.
    window_.reset();
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinResourcesTest::TearDown();
  }

  panels::CDeviceOptionUI* AddEntry() {
    dui::CDialogBuilder builder;
    // The entry is created under list_ with the window's paint manager. Each call appends one more
    // entry, so its index is the number of entries added before it.
    auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(
        builder.Create(QStringLiteral("XML\\CustomControlXML\\DeviceOption.xml"), nullptr, &window_->pm(), list_));
    // EXPECT rather than ASSERT, because this helper returns a value; callers check for null
    // themselves.
    EXPECT_NE(entry, nullptr) << builder.GetLastErrorMessage().toStdString();
    EXPECT_TRUE(builder.GetIssues().empty()) << builder.GetLastErrorMessage().toStdString();
    // The entry gets the window's handle; the state messages that states_ records are delivered to
    // that window.
    if (entry) entry->SetMainWindow(window_->GetHWND());
    return entry;
  }

  panels::CMpDevicePowerUI* AddPowerDisplay() {
    dui::CDialogBuilder builder;
    auto* power = dynamic_cast<panels::CMpDevicePowerUI*>(builder.Create(
        QStringLiteral("XML\\CustomControlXML\\MpDevicePower.xml"), nullptr, &window_->pm(), powerTab_));
    EXPECT_NE(power, nullptr) << builder.GetLastErrorMessage().toStdString();
    EXPECT_TRUE(builder.GetIssues().empty()) << builder.GetLastErrorMessage().toStdString();
    return power;
  }

  // Reports whether the paint manager holds timer id for control c. A one-shot timer that has
  // fired no longer counts.
  bool Armed(dui::CControlUI* c, dui::UINT id) { return window_->pm().HasTimer(c, id); }

  std::unique_ptr<TestWindow> window_;
  dui::CContainerUI* list_ = nullptr;
  dui::CContainerUI* powerTab_ = nullptr;
  std::vector<StateMessage> states_;
};

}  // namespace talvo::test
