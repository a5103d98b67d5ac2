// The main window's routing driven as a user drives it: real clicks and keys
// on the offscreen window, modal boxes and file dialogs answered while they
// are open, and the results checked where they land (the profile files, the
// visible controls, the debug output).

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <vector>

#include "../shell_test_util.h"
#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "../../devices/base/emulated_devices.h"
#include "controls/device_profile_ui.h"
#include "devices/base/tessaron_usb_device.h"
#include "panels/device_list/device_entry_target.h"
#include "panels/device_list/device_option_ui.h"
#include "panels/shoot/shoot_control_ui.h"
#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/container.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/notify.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/slider.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/settings_store.h"
#include "shell/language.h"
#include "shell/main_messages.h"
#include "shell/routing/notify_router.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using namespace talvo::test;
using controls::CDeviceProfileUI;

// A device page as the device objects lay theirs out: the profile bar and a
// DPI edit paired with its slider, plus controls no row knows.
const char* kPage = R"(<Window><VerticalLayout name="routing_test_page" inset="10,10,10,10" childpadding="6">
  <DeviceProfile name="DeviceProfileItem" height="76"><DeviceProfileUI/></DeviceProfile>
  <HorizontalLayout height="30" childpadding="6">
    <Edit name="vorne_DPI_edit_1" width="80"/>
    <Slider name="vorne_DPI_slider_1" min="200" max="6500" value="800" sendmove="true" width="300"/>
    <Edit name="vorne_DPI_edit_" width="80"/>
    <Edit name="keyset_keyboard_text_edit" width="80"/>
  </HorizontalLayout>
  <HorizontalLayout height="30" childpadding="6">
    <Button name="key_" text="k" width="40"/>
    <Button name="routing_test_unknown_btn" text="u" width="40"/>
  </HorizontalLayout>
  <Control/></VerticalLayout></Window>)";

// A mouse page with the shooting panel, as the mouse lays its page out.
const char* kMousePage = R"(<Window><VerticalLayout name="routing_test_page" inset="10,10,10,10" childpadding="6">
  <DeviceProfile name="DeviceProfileItem" height="76"><DeviceProfileUI/></DeviceProfile>
  <ShootControl name="ShootControlItem" height="420"><ShootKeySetControlUI/></ShootControl>
  <Control/></VerticalLayout></Window>)";

// Stands in for a device object: its page, and a link that is open.
class FakeDevice : public panels::IDeviceEntryTarget {
 public:
  // The page pointer is only held and handed back by PageControl; FakeDevice never deletes it,
  // since the page lives in the window's tab layout it was built into.
  explicit FakeDevice(dui::CControlUI* page) : page_(page) {}
  // Public so a test can drop the link while the device list entry is still shown; IsLinkOpen
  // reports exactly this flag, and it starts open.
  bool linkOpen = true;
  bool IsLinkOpen() const override { return linkOpen; }
  // The remaining overrides answer with fixed values or do nothing, so only the link flag and the
  // page reach the routing under test.
  bool IsOnReceiver() const override { return false; }
  bool HasPowerDisplay() const override { return false; }
  dui::CControlUI* PageControl() override { return page_; }
  void OnAttached() override {}
  void RefreshPreview() override {}
  void OnSyncRequest() override {}
  void HookTimerA() override {}
  void HookTimerB() override {}
  void ReadPowerStatus() override {}
  bool CheckLink() override { return true; }

 private:
  dui::CControlUI* page_;
};

// The main window, with the input hook requests it sends itself recorded.
class RoutingMainWnd : public TestMainWnd {
 public:
  // The wParam of each WM_HOOK_ENABLE the window sends itself, in arrival order; the key-capture
  // test expects 1 on focus in and then 0 on focus out.
  std::vector<dui::WPARAM> hookRequests;

 protected:
  // Records the request and then always passes the message on to the base class, so the window
  // still handles it as it would without the recording.
  dui::LRESULT HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override {
    if (message == shell::WM_HOOK_ENABLE) hookRequests.push_back(wParam);
    return TestMainWnd::HandleCustomMessage(message, wParam, lParam, handled);
  }
};

Json::Value ReadJson(const fs::path& path) { return config_store::JsonFileUtil().ParseJsonFile(path); }

// Binary and truncating, so the file holds exactly the given bytes and nothing left from an
// earlier write; the shooting tests compare files byte for byte against such text.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Counts regular files directly in the folder, not in subfolders; the profile tests use it to show
// that a cancelled or refused action wrote no new profile document.
size_t CountFiles(const fs::path& dir) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

class RoutingWindowTest : public SkinTest {
 protected:
  // The language setting is removed before the window is created, so the window does not start in
  // a language left from an earlier run; the box texts the tests expect are English. The debug
  // sink is also installed first, so lines written during startup are captured too.
  void SetUp() override {
    SkinTest::SetUp();
    sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);
    // Every debug line is kept in order; DebugLinesWith counts them, and TearDown prints them when
    // the test failed.
    sys::SetDebugSink([this](std::string_view line) { debug.emplace_back(line); });
    ASSERT_TRUE(w.CreateMainWindow());
    ASSERT_TRUE(WaitFor([&] { return IsUp(w); })) << "the main window did not come up";
    Settle();
  }
  void TearDown() override {
    // The window is destroyed only if it still has a handle; the sink is then cleared, so no line
    // is written into the fixture's vector once the test is over.
    if (w.GetHWND()) w.DestroyWindow();
    sys::SetDebugSink(nullptr);
    if (HasFailure()) {
      for (const std::string& line : debug) std::cerr << "debug: " << line << "\n";
    }
    // Undoes any language a test switched to, so the next test starts from the same texts.
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }

  // What the window shows once a device is connected and selected: its page
  // in "device_switch" with a profile bar set up as the device object sets
  // it up, and its entry in the device list, bound to the page.
  struct Device {
    // The page, bar and entry are built into the window's control tree and are only pointed to
    // here; the fake device is held by this struct because the entry is given it as a raw pointer.
    dui::CContainerUI* page = nullptr;
    CDeviceProfileUI* bar = nullptr;
    panels::CDeviceOptionUI* entry = nullptr;
    std::unique_ptr<FakeDevice> object;
  };
  // Builds the page into "device_switch", sets up its profile bar, builds a list entry from
  // DeviceOption.xml into "device_select_layout" and binds the entry to the page's tab index. On a
  // failed step it returns early with the later members null, which callers check.
  Device AddDevice(int deviceType, const fs::path& profiles, bool select, const char* layout = kPage) {
    Device d;
    auto* pages = w.Find<dui::CTabLayoutUI>("device_switch");
    auto* list = w.Find<dui::CContainerUI>("device_select_layout");
    // EXPECT rather than ASSERT, since a gtest ASSERT can only return from a function returning
    // void and this helper returns a Device.
    EXPECT_TRUE(pages && list);
    if (!pages || !list) return d;
    dui::CDialogBuilder builder;
    d.page = dynamic_cast<dui::CContainerUI*>(builder.Create(QString::fromLatin1(layout), &w, w.GetPaintManager(), pages));
    // The streamed message is evaluated only when the expectation fails, that is when the issue
    // list is not empty, so front() is never called on an empty list.
    EXPECT_TRUE(builder.GetIssues().empty()) << builder.GetIssues().front().ToString().toStdString();
    if (!d.page) return d;
    d.bar = dynamic_cast<CDeviceProfileUI*>(d.page->FindSubControl(QStringLiteral("DeviceProfileItem")));
    EXPECT_NE(d.bar, nullptr);
    if (!d.bar) return d;
    // Type and folders are set before InitProfiles; after it the folder holds a ProfileList.ini
    // with one profile, as the first test checks.
    d.bar->SetDeviceType(deviceType);
    d.bar->SetFolders(profiles, config_store::DefaultProfilePath("mouse"));
    d.bar->InitProfiles();
    d.bar->SelectTab(1);
    dui::CDialogBuilder entryBuilder;
    d.entry = dynamic_cast<panels::CDeviceOptionUI*>(entryBuilder.Create(
        QStringLiteral("XML\\CustomControlXML\\DeviceOption.xml"), &w, w.GetPaintManager(), list));
    EXPECT_NE(d.entry, nullptr);
    if (!d.entry) return d;
    d.object = std::make_unique<FakeDevice>(d.page);
    d.entry->SetDeviceType(deviceType);
    d.entry->SetDevice(d.object.get(), QStringLiteral("mouse"));
    // The entry is bound to the page's index in the tab layout, so choosing the entry brings this
    // page up, which the entry-switch test checks.
    d.entry->BindTab(QStringLiteral("device_switch"), pages->GetItemIndex(d.page));
    // The power tab is bound to -1, and the entry-switch test then expects "device_power_switch"
    // to be hidden.
    d.entry->BindPowerTab(QStringLiteral("device_power_switch"), -1);
    d.entry->SetVisible(true);
    // Selecting marks both the entry and its page; with select false the device is added while the
    // previously selected one stays current.
    if (select) {
      d.entry->SetSelected(true);
      pages->SelectItem(pages->GetItemIndex(d.page));
    }
    w.ShowNoDeviceLink(false);
    Settle();
    return d;
  }
  // Device type 2 is the mouse in these tests and 1 the keyboard. The first device and its page
  // and bar are kept in fixture members for Near and the profile checks.
  void ConnectDevice(int deviceType = 2, const char* layout = kPage) {
    first = AddDevice(deviceType, folder, true, layout);
    page = first.page;
    bar = first.bar;
    ASSERT_TRUE(page && bar && first.entry);
    // Exactly one visible entry counts as a connected device here.
    ASSERT_EQ(w.CountConnectedDevices(), 1);
  }

  // A control of the test page (page controls share names across pages).
  dui::CControlUI* Near(const char* name) { return page ? page->FindSubControl(QString::fromLatin1(name)) : nullptr; }

  // Clicks the spread button only when the menu is hidden, then asserts it is shown; the profile
  // menu buttons are clicked only after this.
  void ShowProfileMenu() {
    if (!bar->IsMenuVisible()) Click(Near("profile_fun_spread_btn"));
    Settle();
    ASSERT_TRUE(bar->IsMenuVisible());
  }

  // Substring match, and each line counts at most once however often the text occurs in it.
  int DebugLinesWith(const std::string& text) const {
    int n = 0;
    for (const std::string& line : debug) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  // Reads ProfileList.ini from disk on every call, so each check sees what the routing actually
  // wrote rather than a copy taken earlier.
  Json::Value List() const { return ReadJson(folder / "ProfileList.ini"); }
  int ProfileCount() const { return static_cast<int>(List()["profilelist"].size()); }

  RoutingMainWnd w;
  // Created when the fixture is constructed, before SetUp; gtest builds a new fixture for each
  // test, so each test starts with its own profile folder.
  const fs::path folder = MakeTempDir("routing_device");
  Device first;
  dui::CContainerUI* page = nullptr;
  CDeviceProfileUI* bar = nullptr;
  std::vector<std::string> debug;
};

TEST_F(RoutingWindowTest, AddingAProfileAsksFirstAndCancellingAddsNone) {
  ConnectDevice();
  ShowProfileMenu();
  ASSERT_EQ(ProfileCount(), 1);
  // Taken after the menu is up, so only files written by the clicks below change the count.
  const size_t files = CountFiles(folder);

  // AnswerBoxes answers each box that comes up during the action with the named button and returns
  // the box texts; here exactly one box, answered with cancel.
  const auto cancelled = AnswerBoxes({"cancel_btn"}, [&] { Click(Near("device_add_btn")); });
  ASSERT_EQ(cancelled.size(), 1u) << "no confirmation box";
  EXPECT_EQ(cancelled[0], "Add a new profile with the default settings?");
  EXPECT_EQ(ProfileCount(), 1);
  EXPECT_EQ(CountFiles(folder), files);

  const auto confirmed = AnswerBoxes({"confirm_btn"}, [&] { Click(Near("device_add_btn")); });
  ASSERT_EQ(confirmed.size(), 1u);
  ASSERT_EQ(ProfileCount(), 2);
  // The added profile is the second list entry, named "profile2"; its document is the UUID plus
  // ".Json" in the folder, and that document's own profileUUID matches the list.
  EXPECT_EQ(List()["profilelist"][1]["profilename"].asString(), "profile2");
  const std::string id = List()["profilelist"][1]["profileUUID"].asString();
  EXPECT_EQ(ReadJson(folder / (id + ".Json"))["profileUUID"].asString(), id);
  // One new file only: the profile document is added, while ProfileList.ini is rewritten in place.
  EXPECT_EQ(CountFiles(folder), files + 1);
  EXPECT_EQ(bar->GetCombo()->GetCount(), 2);
}

TEST_F(RoutingWindowTest, CopyAndDeleteAskWithTheirOwnTexts) {
  ConnectDevice();
  ShowProfileMenu();
  const auto copy = AnswerBoxes({"confirm_btn"}, [&] { Click(Near("device_copy_btn")); });
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0], "Make a copy of the current profile?");
  ASSERT_EQ(ProfileCount(), 2);
  EXPECT_EQ(List()["profilelist"][1]["profilename"].asString(), "profile1 copy");

  // Deleting the copy selects the profile before it, which becomes current
  // once the profile-switch timer has run.
  bar->SelectProfile(1, false);
  const auto del = AnswerBoxes({"confirm_btn"}, [&] { Click(Near("device_sub_btn")); });
  ASSERT_EQ(del.size(), 1u);
  EXPECT_EQ(del[0], "Delete the current profile? This cannot be undone.");
  EXPECT_EQ(ProfileCount(), 1);
  // The switch to the remaining profile happens on a timer, so the test waits up to 3000 ms for
  // its debug line before reading the list.
  EXPECT_TRUE(WaitFor([&] { return DebugLinesWith("current profile is now") > 0; }, 3000));
  // With index 1 deleted the selection falls back to index 0, the only profile left.
  EXPECT_EQ(List()["profileselect"].asInt(), 0);
  EXPECT_EQ(bar->GetCurrentProfileId().toStdString(), List()["profilelist"][0]["profileUUID"].asString());
}

TEST_F(RoutingWindowTest, RenamingReportsATakenOrBlankNameAndSkipsAnEmptyEdit) {
  ConnectDevice();
  ShowProfileMenu();
  AnswerBoxes({"confirm_btn"}, [&] { Click(Near("device_add_btn")); });
  ASSERT_EQ(ProfileCount(), 2);
  auto* edit = dynamic_cast<dui::CEditUI*>(Near("device_profile_name_edit"));
  ASSERT_NE(edit, nullptr);
  // Each case gives the typed text, the boxes expected after save, and the name of profile 0
  // afterwards. The cases run in order on the same profile, so the one accepted rename comes last
  // and the earlier cases still compare against "profile1".
  struct Case {
    const char* typed;
    std::vector<QString> boxes;
    const char* nameAfter;
  };
  // "PROFILE2" is refused although the stored name is "profile2", so the taken-name check ignores
  // case; blanks alone count as empty and get their own box, while an empty edit saves nothing and
  // shows nothing.
  const Case cases[] = {
      {"PROFILE2", {QStringLiteral("This name is already taken. Please choose another one.")}, "profile1"},
      {"   ", {QStringLiteral("The name must not be empty.")}, "profile1"},
      {"", {}, "profile1"},
      {"Office", {}, "Office"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Cleared first so each case types into an empty edit instead of appending to the previous
    // case's text.
    edit->GetLineEdit()->clear();
    QTest::keyClicks(edit->GetLineEdit(), QString::fromLatin1(c.typed));
    const auto boxes = AnswerBoxes({"confirm_btn"}, [&] { Click(Near("device_profile_edit_save_btn")); });
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(List()["profilelist"][0]["profilename"].asString(), c.nameAfter);
  }
}

TEST_F(RoutingWindowTest, ImportTakesOnlyAProfileDocumentAndSaysWhenItIsNot) {
  ConnectDevice();
  ShowProfileMenu();
  // Three files: one that parses but has no profileUUID, one that is not valid JSON, and a
  // complete profile.
  const fs::path dir = MakeTempDir("import");
  const fs::path noId = dir / "no_id.json";
  WriteText(noId, R"({"profilename": "x", "Device": []})");
  const fs::path notJson = dir / "broken.json";
  WriteText(notJson, "{ profilename");
  const fs::path good = dir / "Gaming.json";
  WriteText(good, R"({"profilename": "elsewhere", "profileUUID": "2020_01_01_00_00_00_000", "Device": []})");

  // The whole list as styled text, so a change to any field of any entry shows up in the
  // comparison.
  const std::string listBefore = List().toStyledString();
  const size_t files = CountFiles(folder);
  for (const fs::path& bad : {noId, notJson}) {
    SCOPED_TRACE(bad.string());
    std::vector<QString> boxes;
    // AnswerFileDialog returns the filters of the dialog that opened, or nothing when none opened.
    // The box is answered inside the dialog action because it comes up only after the dialog has
    // returned the chosen file.
    const auto filters = AnswerFileDialog(bad, [&] {
      boxes = AnswerBoxes({"confirm_btn"}, [&] { Click(Near("device_import_btn")); });
    });
    ASSERT_TRUE(filters.has_value()) << "no open dialog";
    EXPECT_EQ(*filters, QStringList{QStringLiteral("Profile Files(*.json) (*.json)")});
    EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("The file is not a profile of this program. Nothing was imported.")});
    EXPECT_EQ(List().toStyledString(), listBefore);
    EXPECT_EQ(CountFiles(folder), files);
  }

  // A cancelled dialog changes nothing and says nothing.
  std::vector<QString> boxes;
  // Passing nullopt cancels the dialog; no box may come up after that.
  AnswerFileDialog(std::nullopt, [&] { boxes = AnswerBoxes({"confirm_btn"}, [&] { Click(Near("device_import_btn")); }); });
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(List().toStyledString(), listBefore);

  // The imported profile is named after the file name, "Gaming", not after its inner profilename,
  // and is given a new UUID rather than the one in the file.
  AnswerFileDialog(good, [&] { Click(Near("device_import_btn")); });
  ASSERT_EQ(ProfileCount(), 2);
  EXPECT_EQ(List()["profilelist"][1]["profilename"].asString(), "Gaming");
  EXPECT_NE(List()["profilelist"][1]["profileUUID"].asString(), "2020_01_01_00_00_00_000");
}

TEST_F(RoutingWindowTest, ExportWritesTheCurrentProfileWhereTheUserChose) {
  ConnectDevice();
  ShowProfileMenu();
  const fs::path target = MakeTempDir("export") / "mine.json";
  // Cancelled first: the chosen target must not exist afterwards.
  AnswerFileDialog(std::nullopt, [&] { Click(Near("device_export_btn")); });
  EXPECT_FALSE(fs::exists(target));
  const auto filters = AnswerFileDialog(target, [&] { Click(Near("device_export_btn")); });
  ASSERT_TRUE(filters.has_value());
  EXPECT_EQ(*filters, QStringList{QStringLiteral("Profile Files(*.json) (*.json)")});
  ASSERT_TRUE(fs::exists(target));
  // The exported document is the current profile, identified by its UUID.
  EXPECT_EQ(ReadJson(target)["profileUUID"].asString(), bar->GetCurrentProfileId().toStdString());
}

TEST_F(RoutingWindowTest, ResetAsksAndRewritesTheProfileFromTheDefault) {
  ConnectDevice();
  // The current profile's document is changed on disk first, so a reset is visible as the "Device"
  // field turning from a string back into an array.
  const fs::path doc = bar->GetCurrentProfilePath();
  Json::Value changed = ReadJson(doc);
  changed["Device"] = "edited";
  ASSERT_TRUE(config_store::JsonFileUtil().WriteJsonFile(changed, doc));
  ShowProfileMenu();
  const auto no = AnswerBoxes({"cancel_btn"}, [&] { Click(Near("device_reset_btn")); });
  EXPECT_EQ(no, std::vector<QString>{QStringLiteral("Restore the default settings? The changes you made will be lost.")});
  EXPECT_EQ(ReadJson(doc)["Device"].asString(), "edited");
  AnswerBoxes({"confirm_btn"}, [&] { Click(Near("device_reset_btn")); });
  // After the confirmed reset the field comes from the default profile again while the profile
  // keeps its name.
  EXPECT_TRUE(ReadJson(doc)["Device"].isArray());
  EXPECT_EQ(ReadJson(doc)["profilename"].asString(), "profile1");
}

TEST_F(RoutingWindowTest, WithNoDeviceEveryDeviceRowDoesNothing) {
  // The page is there, but no entry is connected.
  ConnectDevice();
  // Hiding the entry is enough for the window to count no connected device, while the page and its
  // controls stay in place.
  first.entry->SetVisible(false);
  Settle();
  ASSERT_EQ(w.CountConnectedDevices(), 0);
  const std::string listBefore = List().toStyledString();
  // Rows with no gate are skipped since they act without a device; every gated row is fed one
  // notification of its own type.
  for (const shell::routing::RouteRow& row : shell::routing::MainWindowRoutes()) {
    if (row.gate == shell::routing::Gate::kNone) continue;
    SCOPED_TRACE(std::string(row.type) + " " + row.name);
    QString name = QString::fromLatin1(row.name);
    // A prefix row gets "1" appended so the name matches it the way numbered controls such as
    // "vorne_DPI_edit_1" do.
    if (row.match == shell::routing::Match::kPrefix) name += QLatin1Char('1');
    dui::CControlUI* sender = page->FindSubControl(name);
    std::unique_ptr<dui::CControlUI> standIn;
    // When the page has no control of that name a bare control carrying the name stands in; the
    // unique_ptr frees it at the end of the iteration, after Notify has returned.
    if (!sender) {
      standIn = std::make_unique<dui::CControlUI>();
      standIn->SetName(name);
      sender = standIn.get();
    }
    dui::TNotifyUI msg;
    msg.sType = QString::fromLatin1(row.type);
    msg.pSender = sender;
    // Cleared per row, so the count of one "no device selected" line belongs to this row alone.
    debug.clear();
    const auto boxes = AnswerBoxes({"confirm_btn"}, [&] { w.Notify(msg); });
    EXPECT_TRUE(boxes.empty()) << "a box came up";
    EXPECT_EQ(DebugLinesWith("no device selected"), 1);
  }
  EXPECT_EQ(List().toStyledString(), listBefore);
}

// The page of an emulated mouse, as a device object: its profile bar and the
// switch its feature tabs drive.
const char* kDevicePage = R"(<Window><TessaronUSBDevice name="routing_test_device">
  <VerticalLayout inset="10,10,10,10" childpadding="6">
    <DeviceProfile name="DeviceProfileItem" height="76"><DeviceProfileUI/></DeviceProfile>
    <TabLayout name="device_function_switch"><Control/><Control/><Control/><Control/></TabLayout>
    <TabLayout name="device_key_function_switch"><Control/><Control/><Control/></TabLayout>
  </VerticalLayout></TessaronUSBDevice></Window>)";

// A mouse device object on an emulated cable link: built from the page text into "device_switch",
// set up from the emulator's identity row, attached to the emulator's slot, and given a profile
// bar and list entry the same way AddDevice does.
TEST_F(RoutingWindowTest, TheFeatureTabsAndProfileSwitchReachTheEmulatedMouse) {
  talvo::test::EmulatedDevices emulator;
  std::string error;
  // Start reports its failure through the error string, which the assertion prints.
  ASSERT_TRUE(emulator.Start(MakeTempDir("devsim"), &error)) << error;
  auto* pages = w.Find<dui::CTabLayoutUI>("device_switch");
  auto* list = w.Find<dui::CContainerUI>("device_select_layout");
  dui::CDialogBuilder builder;
  auto* mouse = dynamic_cast<devices::CTessaronUSBDevice*>(
      builder.Create(QString::fromLatin1(kDevicePage), &w, w.GetPaintManager(), pages));
  ASSERT_NE(mouse, nullptr);
  ASSERT_TRUE(mouse->SetUpFromTables(0, QStringLiteral("routing test page"), w.GetHWND(),
                                     talvo::test::EmulatedDevices::IdentityRow(talvo::test::kRowMouseCable), nullptr));
  ASSERT_EQ(mouse->AttachLink(emulator.Slot(talvo::test::kRowMouseCable)), devlink::RESULT_OK);
  auto* mouseBar = dynamic_cast<CDeviceProfileUI*>(mouse->FindSubControl(QStringLiteral("DeviceProfileItem")));
  ASSERT_NE(mouseBar, nullptr);
  mouseBar->SetDeviceType(2);
  mouseBar->SetFolders(folder, config_store::DefaultProfilePath("mouse"));
  mouseBar->InitProfiles();
  mouseBar->SelectTab(1);
  dui::CDialogBuilder entryBuilder;
  auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(entryBuilder.Create(
      QStringLiteral("XML\\CustomControlXML\\DeviceOption.xml"), &w, w.GetPaintManager(), list));
  ASSERT_NE(entry, nullptr);
  entry->SetDeviceType(2);
  entry->SetDevice(mouse, QStringLiteral("mouse"));
  entry->BindTab(QStringLiteral("device_switch"), pages->GetItemIndex(mouse));
  entry->BindPowerTab(QStringLiteral("device_power_switch"), -1);
  entry->SetVisible(true);
  entry->SetSelected(true);
  pages->SelectItem(pages->GetItemIndex(mouse));
  w.ShowNoDeviceLink(false);
  Settle();

  // Tab 5 shows page 2 of the function switch (Part of the device base).
  auto* functions = dynamic_cast<dui::CTabLayoutUI*>(mouse->FindSubControl(QStringLiteral("device_function_switch")));
  ASSERT_NE(functions, nullptr);
  // The clicks go to controls the device finds under itself once set up; each click sets the
  // device's function tab and the page shown in its function switch.
  Click(mouse->FindSubControl(QStringLiteral("cursor_Op_tab")));
  Settle();
  EXPECT_EQ(mouse->GetFunctionTab(), 5);
  EXPECT_EQ(functions->GetCurSel(), 2);
  Click(mouse->FindSubControl(QStringLiteral("system_Op_tab")));
  Settle();
  EXPECT_EQ(mouse->GetFunctionTab(), 4);
  EXPECT_EQ(functions->GetCurSel(), 3);

  // A profile chosen in the drop-down becomes current and the device takes it.
  if (!mouseBar->IsMenuVisible()) Click(mouse->FindSubControl(QStringLiteral("profile_fun_spread_btn")));
  Settle();
  AnswerBoxes({"confirm_btn"}, [&] { Click(mouse->FindSubControl(QStringLiteral("device_add_btn"))); });
  ASSERT_EQ(mouseBar->GetCombo()->GetCount(), 2);
  debug.clear();
  // Picks the second profile, the one just added, in the bar's combo.
  mouseBar->GetCombo()->SelectItem(1, false, true);
  // As with a delete, the profile becomes current only once the switch timer has run, so the test
  // waits for the debug line for up to 3000 ms.
  ASSERT_TRUE(WaitFor([&] { return DebugLinesWith("current profile is now") > 0; }, 3000));
  EXPECT_EQ(mouseBar->GetCurrentProfileId().toStdString(), List()["profilelist"][1]["profileUUID"].asString());
  EXPECT_EQ(List()["profileselect"].asInt(), 1);
  // The entry was given the mouse by pointer, so it is hidden before the mouse is removed from its
  // tab layout.
  entry->SetVisible(false);
  mouse->Remove();
}

// A device object whose default-profile load and refresh are counted.
class CountingDevice : public devices::CTessaronUSBDevice {
 public:
  int loads = 0;
  int refreshes = 0;
  // Both overrides only count, so the test sees how often the default button reaches the device
  // without a real profile load or redraw.
  void LoadProfile() override { ++loads; }
  void RefreshUi() override { ++refreshes; }
};

TEST_F(RoutingWindowTest, TheDefaultButtonAsksAndTheDeviceLoadsItsDefaults) {
  talvo::test::EmulatedDevices emulator;
  std::string error;
  ASSERT_TRUE(emulator.Start(MakeTempDir("devsim"), &error)) << error;
  auto* pages = w.Find<dui::CTabLayoutUI>("device_switch");
  auto* list = w.Find<dui::CContainerUI>("device_select_layout");
  // The device is added to "device_switch" as a page, and its small page is then built into the
  // device itself: a profile bar and the "default_btn" button.
  auto* device = new CountingDevice();
  ASSERT_TRUE(pages->Add(device));
  dui::CDialogBuilder builder;
  ASSERT_NE(builder.Create(QStringLiteral(R"(<Window><VerticalLayout inset="10,10,10,10">
      <DeviceProfile name="DeviceProfileItem" height="76"><DeviceProfileUI/></DeviceProfile>
      <Button name="default_btn" text="defaults" width="90" height="30"/></VerticalLayout></Window>)"),
                           &w, w.GetPaintManager(), device),
            nullptr);
  ASSERT_TRUE(device->SetUpFromTables(0, QStringLiteral("routing test page"), w.GetHWND(),
                                      talvo::test::EmulatedDevices::IdentityRow(talvo::test::kRowMouseCable), nullptr));
  auto* deviceBar = dynamic_cast<CDeviceProfileUI*>(device->FindSubControl(QStringLiteral("DeviceProfileItem")));
  ASSERT_NE(deviceBar, nullptr);
  deviceBar->SetDeviceType(2);
  deviceBar->SetFolders(folder, config_store::DefaultProfilePath("mouse"));
  deviceBar->InitProfiles();
  dui::CDialogBuilder entryBuilder;
  auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(entryBuilder.Create(
      QStringLiteral("XML\\CustomControlXML\\DeviceOption.xml"), &w, w.GetPaintManager(), list));
  ASSERT_NE(entry, nullptr);
  entry->SetDeviceType(2);
  entry->SetDevice(device, QStringLiteral("mouse"));
  entry->BindTab(QStringLiteral("device_switch"), pages->GetItemIndex(device));
  entry->SetVisible(true);
  entry->SetSelected(true);
  pages->SelectItem(pages->GetItemIndex(device));
  w.ShowNoDeviceLink(false);
  Settle();

  // The link is not open yet: nothing, not even the question.
  EXPECT_TRUE(AnswerBoxes({"confirm_btn"}, [&] { Click(device->FindSubControl(QStringLiteral("default_btn"))); }).empty());
  ASSERT_EQ(device->AttachLink(emulator.Slot(talvo::test::kRowMouseCable)), devlink::RESULT_OK);
  // Cancelled: the question is asked but LoadProfile is not called.
  const auto no = AnswerBoxes({"cancel_btn"}, [&] { Click(device->FindSubControl(QStringLiteral("default_btn"))); });
  EXPECT_EQ(no, std::vector<QString>{QStringLiteral("Restore the default settings? The changes you made will be lost.")});
  EXPECT_EQ(device->loads, 0);
  // Confirmed: exactly one load followed by one refresh.
  AnswerBoxes({"confirm_btn"}, [&] { Click(device->FindSubControl(QStringLiteral("default_btn"))); });
  EXPECT_EQ(device->loads, 1);
  EXPECT_EQ(device->refreshes, 1);
  entry->SetVisible(false);
  device->Remove();
}

TEST_F(RoutingWindowTest, AClickThatReachesADeviceWhoseLinkHasGoneDoesNothing) {
  ConnectDevice();
  ShowProfileMenu();
  // The link drops while the entry stays visible, so the click passes the connected-device check
  // and must be stopped by the link check, which logs one line naming the button.
  first.object->linkOpen = false;  // the entry is still shown: the link has only just gone
  const auto boxes = AnswerBoxes({"confirm_btn"}, [&] { Click(Near("device_add_btn")); });
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(ProfileCount(), 1);
  EXPECT_EQ(DebugLinesWith("click \"device_add_btn\": the selected device's link has gone"), 1);
}

TEST_F(RoutingWindowTest, ChoosingAnEntryShowsItsPageAndClicksReachOnlyThatDevice) {
  ConnectDevice();
  // A keyboard with its own profile folder, added without selecting it, so the mouse's page stays
  // shown.
  Device second = AddDevice(1, MakeTempDir("second_device"), false);
  ASSERT_TRUE(second.entry && second.bar);
  auto* pages = w.Find<dui::CTabLayoutUI>("device_switch");
  ASSERT_EQ(pages->GetCurSel(), pages->GetItemIndex(first.page));

  // The user picks the keyboard's entry: its page comes up and it is the
  // selected device from now on.
  Click(second.entry->FindSubControl(QStringLiteral("device_select")));
  Settle();
  EXPECT_TRUE(second.entry->IsSelected());
  EXPECT_FALSE(first.entry->IsSelected());
  EXPECT_EQ(pages->GetCurSel(), pages->GetItemIndex(second.page));
  EXPECT_FALSE(w.Find("device_power_switch")->IsVisible());

  // A click raised on the mouse's page, now hidden, does not reach the keyboard.
  dui::TNotifyUI msg;
  msg.sType = QStringLiteral("click");
  msg.pSender = first.page->FindSubControl(QStringLiteral("profile_fun_spread_btn"));
  w.Notify(msg);
  // Neither bar may open its menu: the mouse's because its page is hidden, the keyboard's because
  // the sender is not on its page.
  EXPECT_FALSE(first.bar->IsMenuVisible());
  EXPECT_FALSE(second.bar->IsMenuVisible());
  EXPECT_EQ(DebugLinesWith("not the selected device's"), 1);

  // And back to the mouse.
  Click(first.entry->FindSubControl(QStringLiteral("device_select")));
  Settle();
  EXPECT_EQ(pages->GetCurSel(), pages->GetItemIndex(first.page));
  Click(first.page->FindSubControl(QStringLiteral("profile_fun_spread_btn")));
  EXPECT_TRUE(first.bar->IsMenuVisible());
}

// The edit is paired with the slider whose range in the page is 200 to 6500, so on losing focus
// its text is clamped to that range and the slider follows.
TEST_F(RoutingWindowTest, TheSliderPairedDpiEditIsHeldToItsRangeWhenItLosesTheFocus) {
  ConnectDevice();
  // The window has to be active for setFocus to move the focus and deliver the focus-out event the
  // routing acts on.
  QApplication::setActiveWindow(w.GetWidget());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.GetWidget()));
  auto* edit = dynamic_cast<dui::CEditUI*>(Near("vorne_DPI_edit_1"));
  auto* other = dynamic_cast<dui::CEditUI*>(Near("vorne_DPI_edit_"));
  auto* slider = dynamic_cast<dui::CSliderUI*>(Near("vorne_DPI_slider_1"));
  ASSERT_TRUE(edit && other && slider);
  struct Case {
    const char* typed;
    const char* shown;
    int slider;
  };
  // Traces: 50 rises to 200 and 99999 falls to 6500; 1600 is kept; an empty or non-numeric text
  // becomes 200; a 24-digit number too large for an int still ends at 6500.
  const Case cases[] = {
      {"50", "200", 200},     {"99999", "6500", 6500}, {"1600", "1600", 1600},
      {"", "200", 200},       {"fast", "200", 200},    {"999999999999999999999999", "6500", 6500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    edit->GetLineEdit()->setFocus();
    edit->GetLineEdit()->clear();
    QTest::keyClicks(edit->GetLineEdit(), QString::fromLatin1(c.typed));
    // Moving focus to the other edit is what makes this edit lose it.
    other->GetLineEdit()->setFocus();  // the edit loses the focus
    // On timeout the message shows what the edit holds instead.
    ASSERT_TRUE(WaitFor([&] { return edit->GetText() == QLatin1String(c.shown); }, 2000)) << edit->GetText().toStdString();
    EXPECT_EQ(slider->GetValue(), c.slider);
  }

  // The edit without a number after its prefix reaches no prefix row: what
  // it holds stays as typed.
  other->GetLineEdit()->clear();
  QTest::keyClicks(other->GetLineEdit(), QStringLiteral("50"));
  edit->GetLineEdit()->setFocus();
  Settle();
  EXPECT_EQ(other->GetText(), "50");
  EXPECT_EQ(DebugLinesWith("killfocus \"vorne_DPI_edit_\": no route takes it"), 1);
}

TEST_F(RoutingWindowTest, TheKeyCaptureFieldHoldsTheInputHookOnlyWhileItHasTheFocus) {
  ConnectDevice();
  QApplication::setActiveWindow(w.GetWidget());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.GetWidget()));
  auto* capture = dynamic_cast<dui::CEditUI*>(Near("keyset_keyboard_text_edit"));
  auto* other = dynamic_cast<dui::CEditUI*>(Near("vorne_DPI_edit_1"));
  ASSERT_TRUE(capture && other);
  // Focus starts on another edit and the record is cleared after settling, so only the requests
  // caused by the capture field's focus changes are counted.
  other->GetLineEdit()->setFocus();
  Settle();
  w.hookRequests.clear();
  capture->GetLineEdit()->setFocus();
  ASSERT_TRUE(WaitFor([&] { return !w.hookRequests.empty(); }, 2000));
  EXPECT_EQ(w.hookRequests, std::vector<dui::WPARAM>{1});
  other->GetLineEdit()->setFocus();
  // Losing focus adds exactly one more request, with 0.
  ASSERT_TRUE(WaitFor([&] { return w.hookRequests.size() == 2; }, 2000));
  EXPECT_EQ(w.hookRequests, (std::vector<dui::WPARAM>{1, 0}));
}

TEST_F(RoutingWindowTest, MovingTheSliderShowsItsValueInThePairedEdit) {
  ConnectDevice();
  auto* slider = dynamic_cast<dui::CSliderUI*>(Near("vorne_DPI_slider_1"));
  auto* edit = Near("vorne_DPI_edit_1");
  ASSERT_TRUE(slider && edit);
  // A press on the track away from the thumb moves the thumb there.
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 3, slider->height() / 2));
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 3, slider->height() / 2));
  Settle();
  EXPECT_GT(slider->GetValue(), 800);
  // The paired edit shows the slider's value as a plain number.
  EXPECT_EQ(edit->GetText(), QString::number(slider->GetValue()));
}

TEST_F(RoutingWindowTest, APrefixWithoutANumberAndAnUnknownNameAreLoggedOnce) {
  ConnectDevice();
  // Three rounds of the same two clicks: the "no route" line must appear only the first time for
  // each name.
  for (int i = 0; i < 3; ++i) {
    Click(Near("routing_test_unknown_btn"));
    Click(Near("key_"));
  }
  Settle();
  EXPECT_EQ(DebugLinesWith("click \"routing_test_unknown_btn\": no route takes it"), 1);
  EXPECT_EQ(DebugLinesWith("click \"key_\": no route takes it"), 1);
  // Each notification itself is still written, every time.
  EXPECT_EQ(DebugLinesWith("click routing_test_unknown_btn"), 3);
}

TEST_F(RoutingWindowTest, TheCloseButtonHidesToTheTrayAndDetectionGoesOn) {
  // With a tray available the close button hides the window rather than destroying it; the handle
  // stays, the detection slot keeps running and the tray icon shows.
  w.trayAvailable = true;
  Click(w.Find("closebtn"));
  ASSERT_TRUE(WaitFor([&] { return !w.IsWindowVisible(); }));
  EXPECT_TRUE(w.GetHWND() != nullptr);
  EXPECT_TRUE(w.ThreadSlots().IsRunning(shell::kDetectionSlot));
  EXPECT_TRUE(w.TrayIcon().IsVisible());
}

TEST_F(RoutingWindowTest, MenuCommandsAreRoutedAndAnUnknownItemIsLoggedOnce) {
  // A routed menu item returns true and, here, opens the about window.
  EXPECT_TRUE(shell::routing::RouteMenuCommand(w, QStringLiteral("about_menu")));
  EXPECT_TRUE(WaitFor([&] { return w.AboutWindow() != nullptr; }));
  // An unknown item returns false on every call but is logged only once.
  EXPECT_FALSE(shell::routing::RouteMenuCommand(w, QStringLiteral("routing_test_menu_item")));
  EXPECT_FALSE(shell::routing::RouteMenuCommand(w, QStringLiteral("routing_test_menu_item")));
  EXPECT_EQ(DebugLinesWith("menu \"routing_test_menu_item\": no route takes it"), 1);
}

TEST_F(RoutingWindowTest, TwoTypesStopBeforeTheWindowsOwnHandling) {
  // Counts every call of the handlers registered for all five types below.
  int pumped = 0;
  for (const char* type : {"click_wpremove", "click_wpedit", "click_wpadd", "click_wpselect", "itemclick"}) {
    w.AddNotifyHandler(QString::fromLatin1(type), [&](dui::TNotifyUI&) { ++pumped; });
  }
  // These two types are consumed before the window's own handlers, so the count stays 0.
  for (const char* type : {"click_wpremove", "click_wpedit"}) {
    dui::TNotifyUI msg;
    msg.sType = QString::fromLatin1(type);
    msg.pSender = w.Find("root");
    w.Notify(msg);
  }
  EXPECT_EQ(pumped, 0);
  // These three reach the registered handlers, one call each, making 3.
  for (const char* type : {"click_wpadd", "click_wpselect", "itemclick"}) {
    dui::TNotifyUI msg;
    msg.sType = QString::fromLatin1(type);
    msg.pSender = w.Find("root");
    w.Notify(msg);
  }
  EXPECT_EQ(pumped, 3);
  // Types that need no row are not reported as missing ones.
  EXPECT_EQ(DebugLinesWith("no route takes it"), 0);
}

}  // namespace

// ---- The shooting panel of the mouse page ----

namespace {

// Binds the page's shooting panel as the mouse does.
panels::CShootControlUI* BindShootPanel(dui::CContainerUI* page, const fs::path& folder) {
  // Returns null after a failed expectation when the page has no shooting panel, which callers
  // assert.
  auto* panel = dynamic_cast<panels::CShootControlUI*>(page->FindSubControl(QStringLiteral("ShootControlItem")));
  EXPECT_NE(panel, nullptr);
  if (!panel) return nullptr;
  panel->SetPatternFolder(folder);
  // The default folder is what reset restores from; the reset check compares against the same
  // path.
  panel->SetDefaultPatternFolder(config_store::DefaultDataFolder());
  // Folders are set before BindControls; gun 0 and bullet 0 are then selected, so every test
  // starts from the first gun and bullet.
  panel->BindControls();
  panel->SelectGun(0);
  panel->SelectBullet(0);
  Settle();
  return panel;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(RoutingWindowTest, TheShootingPanelsRowsReachTheMousesPanel) {
  ConnectDevice(2, kMousePage);
  const fs::path patterns = MakeTempDir("patterns");
  panels::CShootControlUI* panel = BindShootPanel(page, patterns);
  ASSERT_NE(panel, nullptr);
  QApplication::setActiveWindow(w.GetWidget());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.GetWidget()));

  // Bullets, guns, previous and next.
  Click(Near("bullet_op_3"));
  EXPECT_EQ(panel->GetCurrentBullet(), 3);
  Click(Near("shoot_gun_op_2"));
  EXPECT_EQ(panel->GetCurrentGun(), 2);
  EXPECT_EQ(panel->GetCurrentBullet(), 3);
  const config_store::BulletSetting gun2 = config_store::ReadBullet(ReadJson(config_store::ShootPatternPath(patterns, 2)), 3);
  EXPECT_EQ(panel->GetDelayEdit()->GetText(), QString::number(gun2.delay));
  Click(Near("bullet_selected_next"));
  EXPECT_EQ(panel->GetCurrentBullet(), 4);
  // From bullet 4 two steps back give index 2; the label counts from 1 and so shows "3".
  Click(Near("bullet_selected_prev"));
  Click(Near("bullet_selected_prev"));
  EXPECT_EQ(panel->GetCurrentBullet(), 2);
  EXPECT_EQ(panel->GetBulletIndexLabel()->GetText(), "3");

  // A direction check shows its direction; an edit that loses the focus
  // stores the bullet.
  const bool wasLeft = panel->GetXCheck()->IsSelected();
  // The check's text names the direction it now shows, opposite to its state before the click.
  Click(Near("bullet_x_check"));
  EXPECT_EQ(panel->GetXCheck()->GetTextId(), wasLeft ? "mouse_move_to_right_text" : "mouse_move_to_left_text");
  auto* edit = panel->GetXEdit();
  edit->GetLineEdit()->setFocus();
  // Select all so typing replaces the edit's text instead of adding to it.
  edit->GetLineEdit()->selectAll();
  QTest::keyClicks(edit->GetLineEdit(), QStringLiteral("17"));
  // Moving focus to the Y edit makes the X edit lose it, which stores bullet 2 of gun 2 with the
  // typed distance and the flipped direction.
  panel->GetYEdit()->GetLineEdit()->setFocus();
  Settle();
  const fs::path gun2File = config_store::ShootPatternPath(patterns, 2);
  const config_store::BulletSetting saved = config_store::ReadBullet(ReadJson(gun2File), 2);
  EXPECT_EQ(saved.xDistance, 17);
  EXPECT_EQ(saved.xLeft, !wasLeft);

  // Reset puts the gun's default pattern back.
  Click(Near("shootdate_reset_btn"));
  // After reset gun 2's file equals the default gun 2 pattern byte for byte.
  EXPECT_EQ(ReadFile(gun2File), ReadFile(config_store::ShootPatternPath(config_store::DefaultDataFolder(), 2)));

  // Import: what is no pattern is refused with a message; a pattern is taken.
  const fs::path dir = MakeTempDir("shoot_import");
  const fs::path notPattern = dir / "profile.shoot";
  // A profile-like document without an event list: refused with a box, gun 2's file unchanged.
  WriteText(notPattern, R"({"profilename":"x","profileUUID":"y"})");
  const std::string before = ReadFile(gun2File);
  std::vector<QString> boxes;
  const auto filters = AnswerFileDialog(notPattern, [&] {
    boxes = AnswerBoxes({"confirm_btn"}, [&] { Click(Near("shootdate_import_btn")); });
  });
  ASSERT_TRUE(filters.has_value()) << "no open dialog";
  EXPECT_EQ(*filters, QStringList{QStringLiteral("Shoot Files(*.shoot) (*.shoot)")});
  EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("The file is not a shooting pattern (it has no event list). The pattern was not changed.")});
  EXPECT_EQ(ReadFile(gun2File), before);
  boxes.clear();
  // A cancelled dialog brings no box.
  AnswerFileDialog(std::nullopt, [&] { boxes = AnswerBoxes({"confirm_btn"}, [&] { Click(Near("shootdate_import_btn")); }); });
  EXPECT_TRUE(boxes.empty());
  const fs::path pattern = dir / "mine.shoot";
  const std::string text = R"({"Events":[null,null,{"Action":"down","Button":9,"Delay":5,"Type":4},{"Action":"up","Button":8,"Delay":70,"Type":5}]})";
  WriteText(pattern, text);
  // Bullet 0 is selected before the import, so the refreshed edits show bullet 0 of the imported
  // pattern.
  panel->SelectBullet(0);
  AnswerFileDialog(pattern, [&] { Click(Near("shootdate_import_btn")); });
  // The imported text is written to gun 2's file unchanged, byte for byte.
  EXPECT_EQ(ReadFile(gun2File), text);
  EXPECT_EQ(panel->GetXEdit()->GetText(), "9");
  EXPECT_EQ(panel->GetDelayEdit()->GetText(), "70");

  // Export writes the current gun where the user chose.
  const fs::path target = dir / "out.shoot";
  // Export writes gun 2, the current gun, so the file equals the imported text.
  AnswerFileDialog(target, [&] { Click(Near("shootdate_export_btn")); });
  EXPECT_EQ(ReadFile(target), text);
}

TEST_F(RoutingWindowTest, TheShootingRowsNeedAMouse) {
  // The device type, not the page, decides: with a keyboard the bullet, gun and step clicks leave
  // the panel at gun 0 and bullet 0.
  ConnectDevice(1, kMousePage);  // a keyboard whose page happens to hold the panel
  const fs::path patterns = MakeTempDir("patterns");
  panels::CShootControlUI* panel = BindShootPanel(page, patterns);
  ASSERT_NE(panel, nullptr);
  const std::string gun0 = ReadFile(config_store::ShootPatternPath(patterns, 0));
  debug.clear();
  Click(Near("bullet_op_5"));
  Click(Near("bullet_selected_next"));
  Click(Near("shoot_gun_op_3"));
  EXPECT_EQ(panel->GetCurrentBullet(), 0);
  EXPECT_EQ(panel->GetCurrentGun(), 0);
  // The import row opens no dialog for a keyboard, and gun 0's pattern file stays as it was.
  const auto dialog = AnswerFileDialog(std::nullopt, [&] { Click(Near("shootdate_import_btn")); });
  EXPECT_FALSE(dialog.has_value());
  EXPECT_EQ(ReadFile(config_store::ShootPatternPath(patterns, 0)), gun0);
}
