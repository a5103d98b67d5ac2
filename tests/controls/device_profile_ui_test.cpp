// The profile bar on real widgets: its layout, the drop-down and edit that
// mirror the profile list, selection by the user, the feature tabs of each
// device type and the profile operations as the main window calls them.

#include "controls/device_profile_ui.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "../platform/dui/dui_test_util.h"
#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/resource_manager.h"

namespace fs = std::filesystem;
using controls::CDeviceProfileUI;
using namespace dui;
using talvo::test::SkinDir;
using talvo::test::TestWindow;

using talvo::test::GalleryDir;

namespace {

// Reads go through the program's own JSON parser, so the tests see files as the program does.
Json::Value ReadJson(const fs::path& path) { return config_store::JsonFileUtil().ParseJsonFile(path); }

// Binary mode with truncation writes the exact bytes, so later byte comparisons are not disturbed
// by line-end changes or old content.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Reads the whole file as raw bytes, for checks that a file is unchanged or copied byte for byte.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The centre is in the widget's own coordinates, as QTest mouse events expect.
QPoint Center(QWidget* c) { return QRect(QPoint(0, 0), c->size()).center(); }

// A device page as the main window builds it: the bar from the page layout,
// its contents expanded from the bar's own layout by the window's callback.
const char* kPage = R"(<Window size="780,110"><VerticalLayout inset="10,10,10,10">
    <DeviceProfile name="DeviceProfileItem" height="76"><DeviceProfileUI/></DeviceProfile>
    <Control/></VerticalLayout></Window>)";


// Builds the window from a layout. Find returns the CDeviceProfileUI with the given name, or null
// when there is none.
class Page : public talvo::test::PanelPage<CDeviceProfileUI> {
 public:
  explicit Page(const char* layout = kPage) : PanelPage(layout) {}
  CDeviceProfileUI* Bar(const char* name = "DeviceProfileItem") { return Find(name); }
};

// Each test gets its own temporary profile folder in dir, so profile lists never leak between
// tests.
class ProfileBar : public talvo::test::SkinResourcesTest {
 protected:

  // What the device object does at creation.
  void Start(CDeviceProfileUI* bar, int type, const char* deviceFolder = "mouse") {
    // The device type has to be set before InitProfiles, which loads the list in dir or creates it
    // from the default profile of the device folder. The first tab is selected only after that, as
    // the device does.
    bar->SetDeviceType(type);
    bar->SetFolders(dir, config_store::DefaultProfilePath(deviceFolder));
    bar->InitProfiles();
    bar->SelectTab(1);
    TestWindow::Settle();
  }

  // The main window's answer to a selection in the drop-down.
  static void FollowSelection(Page& page, CDeviceProfileUI* bar) {
    // Passing false makes the bar adopt the chosen profile without raising another itemselect,
    // which would call this handler again.
    page.window.AddNotifyHandler(QString::fromLatin1(notify::kItemSelect),
                                 QString::fromLatin1(CDeviceProfileUI::kComboName),
                                 [bar](TNotifyUI&) { bar->SelectProfile(bar->GetSelectedIndex(), false); });
  }

  fs::path ListPath() const { return dir / "ProfileList.ini"; }
  Json::Value ListFile() const { return ReadJson(ListPath()); }
  // The list file is read again on every call, so the id always reflects the file's current state.
  std::string IdAt(int index) const { return ListFile()["profilelist"][index]["profileUUID"].asString(); }

  static QStringList Items(CComboUI* combo) {
    QStringList out;
    for (int i = 0; i < combo->GetCount(); ++i) out << combo->GetItemAt(i)->GetText();
    return out;
  }

  // dir is set up per fixture instance, so each test gets a fresh folder.
  const fs::path dir = talvo::test::MakeTempDir("device");
};

// Names the main window looks up in the bar, besides those the bar uses.
const char* const kWindowNames[] = {
    "device_add_btn",    "device_sub_btn",    "device_copy_btn",
    "device_import_btn", "device_export_btn", "device_reset_btn",
    "device_profile_edit_save_btn", "profile_fun_spread_btn",
};

}  // namespace

// Both layouts must give the same named controls: one with an explicit DeviceProfileUI child, and
// one with an empty element that the bar fills itself.
TEST_F(ProfileBar, TheLayoutBuildsWithEveryNamedControl) {
  // Built by the window's callback, and by the bar itself when the page
  // layout gives it no contents.
  for (const char* layout : {kPage, R"(<Window size="780,110"><VerticalLayout>
        <DeviceProfile name="DeviceProfileItem" height="76"/><Control/></VerticalLayout></Window>)"}) {
    Page page(layout);
    EXPECT_TRUE(page.issues.empty()) << ::testing::PrintToString(page.issues);
    CDeviceProfileUI* bar = page.Bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->GetCombo(), nullptr);
    EXPECT_NE(bar->GetNameEdit(), nullptr);
    EXPECT_NE(bar->GetMenu(), nullptr);
    for (int n = 1; n <= CDeviceProfileUI::kTabCount; ++n) EXPECT_NE(bar->GetTab(n), nullptr) << n;
    for (const char* name : kWindowNames) {
      // The cast checks that each name finds a button, not just some control.
      EXPECT_NE(dynamic_cast<CButtonUI*>(bar->FindSubControl(QString::fromLatin1(name))), nullptr) << name;
    }
  }
}

TEST_F(ProfileBar, FirstStartShowsProfile1SelectedWithoutANotification) {
  Page page;
  CDeviceProfileUI* bar = page.Bar();
  // Type 2 is a mouse, and the default profile comes from the mouse folder.
  Start(bar, 2);

  CComboUI* combo = bar->GetCombo();
  ASSERT_EQ(combo->GetCount(), 1);
  CControlUI* item = combo->GetItemAt(0);
  EXPECT_EQ(item->GetText(), "profile1");
  EXPECT_EQ(item->GetUserData(), "profile1");
  // Each drop-down item is 30 units high; the drop-down height check further down relies on this.
  EXPECT_EQ(item->GetFixedHeight(), 30);
  EXPECT_EQ(bar->GetSelectedIndex(), 0);
  EXPECT_EQ(combo->GetText(), "profile1");
  EXPECT_EQ(bar->GetNameEditText(), "profile1");
  // The first selection is made silently, so the window gets no itemselect at start.
  EXPECT_EQ(page.window.recorder.Count("itemselect"), 0);

  const std::string id = IdAt(0);
  EXPECT_EQ(bar->GetCurrentProfileId().toStdString(), id);
  // A profile's file name is its UUID plus ".Json".
  EXPECT_EQ(bar->GetCurrentProfilePath(), dir / (id + ".Json"));
  // A newly made profile takes its Device section from the device's default profile.
  EXPECT_EQ(ReadJson(dir / (id + ".Json"))["Device"],
            ReadJson(config_store::DefaultProfilePath("mouse"))["Device"]);
}

TEST_F(ProfileBar, TheUserChoosesAProfileInTheDropDown) {
  // A list whose last added profile is marked selected for this start.
  config_store::ProfileList before;
  before.SetFolders(dir, config_store::DefaultProfilePath("mouse"));
  ASSERT_EQ(before.Load(), 0);
  ASSERT_EQ(before.Add(), 1);
  ASSERT_EQ(before.Add(), 2);

  Page page;
  CDeviceProfileUI* bar = page.Bar();
  FollowSelection(page, bar);
  Start(bar, 2);
  CComboUI* combo = bar->GetCombo();
  EXPECT_EQ(Items(combo), (QStringList{"profile1", "profile2", "profile3"}));
  EXPECT_EQ(bar->GetSelectedIndex(), 2);
  EXPECT_EQ(bar->GetCurrentProfileId().toStdString(), IdAt(2));

  // The first click opens the drop-down. Settle lets the popup appear before its item is clicked.
  QTest::mouseClick(combo, Qt::LeftButton, {}, Center(combo));
  ASSERT_TRUE(combo->IsDropDownVisible());
  TestWindow::Settle();
  CControlUI* first = combo->GetItemAt(0);
  QTest::mouseClick(first, Qt::LeftButton, {}, Center(first));

  ASSERT_EQ(page.window.recorder.Count("itemselect", CDeviceProfileUI::kComboName), 1);
  // The notification carries the new index in wParam and the previous index, 2, in lParam.
  EXPECT_EQ(page.window.recorder.Last("itemselect")->wParam, 0u);
  EXPECT_EQ(page.window.recorder.Last("itemselect")->lParam, 2);
  EXPECT_EQ(bar->GetSelectedIndex(), 0);
  EXPECT_EQ(bar->GetNameEditText(), "profile1");
  EXPECT_EQ(bar->GetCurrentProfileId().toStdString(), IdAt(0));
  // The user's choice is written to the list file as profileselect.
  EXPECT_EQ(ListFile()["profileselect"], 0);

  // Selecting from code raises the notification only when asked.
  bar->SelectProfile(1, false);
  EXPECT_EQ(page.window.recorder.Count("itemselect"), 1);
  bar->SelectProfile(2, true);
  EXPECT_EQ(page.window.recorder.Count("itemselect"), 2);
  EXPECT_EQ(bar->GetCurrentProfileId().toStdString(), IdAt(2));
  // With three profiles, indexes 3 and -1 are out of range. Both calls are ignored, leaving the
  // selection and the notification count unchanged.
  bar->SelectProfile(3, true);
  bar->SelectProfile(-1, true);
  EXPECT_EQ(bar->GetSelectedIndex(), 2);
  EXPECT_EQ(page.window.recorder.Count("itemselect"), 2);
}

TEST_F(ProfileBar, EachDeviceTypeShowsItsFeatureTabs) {
  struct Case {
    int type;
    std::set<int> visible;
  };
  const Case cases[] = {
      {1, {1, 2, 3, 4}},        // keyboard
      {9, {1, 2, 3, 4}},        // keyboard behind its receiver
      {2, {1, 2, 3, 4, 5}},     // mouse
      {6, {1, 2, 3, 4, 5}},     // mouse behind its receiver
      {3, {1}},                 // mouse pad
      {5, {1}},
      {4, {1, 4}},
      {7, {1, 6, 7, 8}},        // headset
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each case starts without a profile list, so profiles made for the previous device type do
    // not carry over.
    fs::remove_all(dir);
    Page page;
    CDeviceProfileUI* bar = page.Bar();
    Start(bar, c.type);
    std::set<int> visible;
    for (int n = 1; n <= CDeviceProfileUI::kTabCount; ++n) {
      if (bar->GetTab(n)->IsVisible()) visible.insert(n);
    }
    EXPECT_EQ(visible, c.visible);
  }
}

TEST_F(ProfileBar, SelectTabSelectsOneTabAndTheUserCanClickAnother) {
  // Two device pages in one window, as the main window has them.
  Page page(R"(<Window size="780,200"><VerticalLayout>
      <DeviceProfile name="mouse_bar" height="76"><DeviceProfileUI/></DeviceProfile>
      <DeviceProfile name="keyboard_bar" height="76"><DeviceProfileUI/></DeviceProfile>
      <Control/></VerticalLayout></Window>)");
  CDeviceProfileUI* mouse = page.Bar("mouse_bar");
  CDeviceProfileUI* keyboard = page.Bar("keyboard_bar");
  ASSERT_TRUE(mouse && keyboard);
  Start(mouse, 2);
  const fs::path mouseDir = dir;
  keyboard->SetDeviceType(1);
  keyboard->SetFolders(talvo::test::MakeTempDir("keyboard"), config_store::DefaultProfilePath("keyboard"));
  keyboard->InitProfiles();
  keyboard->SelectTab(1);

  const auto selectedTabs = [](CDeviceProfileUI* bar) {
    std::set<int> out;
    for (int n = 1; n <= CDeviceProfileUI::kTabCount; ++n) {
      if (bar->GetTab(n)->IsSelected()) out.insert(n);
    }
    return out;
  };
  EXPECT_EQ(selectedTabs(mouse), std::set<int>{1});
  mouse->SelectTab(3);
  EXPECT_EQ(selectedTabs(mouse), std::set<int>{3});
  EXPECT_EQ(selectedTabs(keyboard), std::set<int>{1});
  // An index outside 1 to kTabCount clears the selection instead of being ignored.
  mouse->SelectTab(0);
  EXPECT_EQ(selectedTabs(mouse), std::set<int>{});
  mouse->SelectTab(9);
  EXPECT_EQ(selectedTabs(mouse), std::set<int>{});

  mouse->SelectTab(3);
  COptionUI* keys = mouse->GetTab(2);
  // Tab 2 of the mouse bar is the control named key_Op_tab, and clicking it raises a single
  // selectchanged.
  QTest::mouseClick(keys, Qt::LeftButton, {}, Center(keys));
  EXPECT_EQ(selectedTabs(mouse), std::set<int>{2});
  EXPECT_EQ(page.window.recorder.Count("selectchanged", "key_Op_tab"), 1);
  // The other page keeps its tab.
  EXPECT_EQ(selectedTabs(keyboard), std::set<int>{1});
  // Clicking the selected tab keeps it selected.
  QTest::mouseClick(keys, Qt::LeftButton, {}, Center(keys));
  EXPECT_EQ(selectedTabs(mouse), std::set<int>{2});
}

TEST_F(ProfileBar, TheMenuPanelIsShownAndHidden) {
  Page page;
  CDeviceProfileUI* bar = page.Bar();
  Start(bar, 2);
  // The menu panel and the name edit both start hidden.
  EXPECT_FALSE(bar->IsMenuVisible());
  EXPECT_FALSE(bar->GetNameEdit()->IsVisible());
  bar->ShowMenu(true);
  TestWindow::Settle();
  EXPECT_TRUE(bar->IsMenuVisible());
  EXPECT_TRUE(bar->GetNameEdit()->IsVisible());
  EXPECT_GT(bar->GetMenu()->height(), 0);
  // The page itself may be hidden; the panel still knows it is open.
  bar->SetVisible(false);
  EXPECT_TRUE(bar->IsMenuVisible());
  bar->SetVisible(true);
  bar->ShowMenu(false);
  EXPECT_FALSE(bar->IsMenuVisible());
}

TEST_F(ProfileBar, TheDropDownFollowsProfilesAddedAndRemovedInTheFile) {
  Page page;
  CDeviceProfileUI* bar = page.Bar();
  FollowSelection(page, bar);
  Start(bar, 2);
  ASSERT_TRUE(bar->AddProfile());
  ASSERT_TRUE(bar->AddProfile());
  CComboUI* combo = bar->GetCombo();
  bar->SelectProfile(2, false);
  const std::string thirdId = IdAt(2);
  // By hand while the program runs: "profile2" goes, "by hand" comes.
  Json::Value file = ListFile();
  Json::Value kept(Json::arrayValue);
  kept.append(file["profilelist"][0]);
  kept.append(file["profilelist"][2]);
  Json::Value extra(Json::objectValue);
  extra["profilename"] = "by hand";
  extra["profileUUID"] = "2020_01_01_00_00_00_000";
  extra["profileislink"] = 0;
  extra["profilelinkmame"] = "";
  kept.append(extra);
  file["profilelist"] = kept;
  ASSERT_TRUE(config_store::JsonFileUtil().WriteJsonFile(file, ListPath()));

  // The next operation keeps the hand-made change and shows it.
  ASSERT_TRUE(bar->RenameProfile("third"));
  EXPECT_EQ(Items(combo), (QStringList{"profile1", "third", "by hand"}));
  EXPECT_EQ(bar->GetSelectedIndex(), 1);  // still the same profile
  EXPECT_EQ(bar->GetCurrentProfileId().toStdString(), thirdId);
  EXPECT_EQ(ListFile()["profilelist"][2]["profilename"], "by hand");
  EXPECT_EQ(ListFile()["profilelist"][1]["profilename"], "third");
}

TEST_F(ProfileBar, AddCopyAndDeleteKeepTheDropDownInStepWithTheList) {
  Page page;
  CDeviceProfileUI* bar = page.Bar();
  FollowSelection(page, bar);
  Start(bar, 2);
  CComboUI* combo = bar->GetCombo();
  const std::string firstId = IdAt(0);

  ASSERT_TRUE(bar->AddProfile());
  EXPECT_EQ(Items(combo), (QStringList{"profile1", "profile2"}));
  EXPECT_EQ(combo->GetItemAt(1)->GetUserData(), "profile2");
  EXPECT_EQ(combo->GetItemAt(1)->GetFixedHeight(), 30);
  // The file marks the new profile for the next start; this session keeps
  // its profile.
  EXPECT_EQ(ListFile()["profileselect"], 1);
  EXPECT_EQ(bar->GetSelectedIndex(), 0);
  EXPECT_EQ(bar->GetNameEditText(), "profile1");
  EXPECT_EQ(bar->GetCurrentProfileId().toStdString(), firstId);

  ASSERT_TRUE(bar->CopyProfile());
  // A copy is named after the selected profile with " copy" added, and appended at the end.
  EXPECT_EQ(Items(combo), (QStringList{"profile1", "profile2", "profile1 copy"}));
  EXPECT_EQ(bar->GetProfileCount(), 3);
  EXPECT_EQ(bar->GetProfilePathAt(2), dir / (IdAt(2) + ".Json"));

  // Deleting the selected third profile selects the second and tells the
  // window, which makes it current.
  bar->SelectProfile(2, false);
  const std::string deletedId = IdAt(2);
  page.window.recorder.Clear();
  // Deleting removes the profile's file and moves the selection to the previous index, 1. It
  // raises itemselect, which FollowSelection answers by making that profile current.
  ASSERT_TRUE(bar->DeleteProfile());
  EXPECT_EQ(Items(combo), (QStringList{"profile1", "profile2"}));
  EXPECT_EQ(bar->GetSelectedIndex(), 1);
  EXPECT_EQ(page.window.recorder.Count("itemselect", CDeviceProfileUI::kComboName), 1);
  EXPECT_EQ(bar->GetNameEditText(), "profile2");
  EXPECT_EQ(bar->GetCurrentProfileId().toStdString(), IdAt(1));
  EXPECT_EQ(ListFile()["profileselect"], 1);
  EXPECT_FALSE(fs::exists(dir / (deletedId + ".Json")));

  // Deleting the first selects the new first.
  bar->SelectProfile(0, false);
  // With index 0 deleted, the profile that was second becomes the new index 0 and is selected.
  ASSERT_TRUE(bar->DeleteProfile());
  EXPECT_EQ(Items(combo), (QStringList{"profile2"}));
  EXPECT_EQ(bar->GetSelectedIndex(), 0);
  EXPECT_EQ(bar->GetCurrentProfileId().toStdString(), IdAt(0));
  // The last profile stays.
  EXPECT_FALSE(bar->DeleteProfile());
  EXPECT_EQ(combo->GetCount(), 1);
  EXPECT_EQ(bar->GetProfileCount(), 1);
}

TEST_F(ProfileBar, AddStopsAtFiftyProfilesButCopyAndImportDoNot) {
  Page page;
  CDeviceProfileUI* bar = page.Bar();
  Start(bar, 2);
  // Profile1 plus 49 additions makes exactly 50 profiles.
  for (int i = 2; i <= 50; ++i) ASSERT_TRUE(bar->AddProfile()) << i;
  CComboUI* combo = bar->GetCombo();
  ASSERT_EQ(combo->GetCount(), 50);
  EXPECT_EQ(combo->GetItemAt(49)->GetText(), "profile50");
  const std::string listBefore = ReadText(ListPath());
  // The 51st addition is refused, and the list file stays unchanged byte for byte.
  EXPECT_FALSE(bar->AddProfile());
  EXPECT_EQ(combo->GetCount(), 50);
  EXPECT_EQ(ReadText(ListPath()), listBefore);

  // Copy and import are not limited, which brings the count from 50 to 52.
  EXPECT_TRUE(bar->CopyProfile());
  const fs::path file = talvo::test::MakeTempDir("import") / "tournament.json";
  // The imported profile takes its name from the file name, "tournament", not from the profilename
  // field inside the file.
  WriteText(file, R"({"Device": [ {} ], "profilename": "t", "profileUUID": "u"})");
  EXPECT_TRUE(bar->ImportProfile(file));
  EXPECT_EQ(combo->GetCount(), 52);
  EXPECT_EQ(combo->GetItemAt(51)->GetText(), "tournament");
  EXPECT_EQ(bar->GetProfileCount(), 52);
}

TEST_F(ProfileBar, RenameTakesTheTypedName) {
  Page page;
  CDeviceProfileUI* bar = page.Bar();
  Start(bar, 2);
  ASSERT_TRUE(bar->AddProfile());
  bar->ShowMenu(true);
  TestWindow::Settle();

  // Typing goes through the real QLineEdit, so the bar reads the text the way a user enters it.
  QLineEdit* line = bar->GetNameEdit()->GetLineEdit();
  line->setFocus();
  line->selectAll();
  QTest::keyClicks(line, "Work");
  EXPECT_EQ(bar->GetNameEditText(), "Work");
  // A return of 1 means renamed. The new name goes to the drop-down item's text and user data, the
  // combo's text, the list file and the profile file.
  EXPECT_EQ(bar->RenameProfile(bar->GetNameEditText()), 1);
  CControlUI* item = bar->GetCombo()->GetItemAt(0);
  EXPECT_EQ(item->GetText(), "Work");
  EXPECT_EQ(item->GetUserData(), "Work");
  EXPECT_EQ(bar->GetCombo()->GetText(), "Work");
  EXPECT_EQ(ListFile()["profilelist"][0]["profilename"], "Work");
  EXPECT_EQ(ReadJson(dir / (IdAt(0) + ".Json"))["profilename"], "Work");

  // The return codes are 1 when only the case of the profile's own name changes, 0 when the name
  // matches another profile's regardless of case, and 2 for a blank name.
  EXPECT_EQ(bar->RenameProfile("WORK"), 1);       // its own name in another case
  EXPECT_EQ(bar->RenameProfile("PROFILE2"), 0);   // the other profile's name
  EXPECT_EQ(bar->RenameProfile("   "), 2);
  // The two refused renames leave the last accepted name in place.
  EXPECT_EQ(item->GetText(), "WORK");
  EXPECT_EQ(bar->GetNameEditText(), "WORK");
}

TEST_F(ProfileBar, ResetOfAHeadsetProfileKeepsItsCustomEqualisers) {
  Page page;
  CDeviceProfileUI* bar = page.Bar();
  // Type 7 is a headset, and its default profile comes from the "HD" folder.
  Start(bar, 7, "HD");
  const fs::path profile = bar->GetCurrentProfilePath();
  Json::Value doc = ReadJson(profile);
  // The untouched default section is kept aside to build the expected reset result.
  const Json::Value defaultSection = doc["Device"][0];
  doc["Device"][0]["LightInfo"]["Red"] = 1;
  doc["Device"][0]["CustomEQNameInfo"][0]["Name"] = "Bass";
  for (int band = 0; band < 10; ++band) doc["Device"][0]["CustomEQHzValueInfo"][0][band]["value"] = band - 5;
  ASSERT_TRUE(config_store::JsonFileUtil().WriteJsonFile(doc, profile));

  // Resetting restores the default Device section except for the two custom equaliser keys, which
  // keep the user's values. The profile's name and UUID also stay.
  ASSERT_TRUE(bar->ResetProfile());
  Json::Value expected = defaultSection;
  expected["CustomEQNameInfo"] = doc["Device"][0]["CustomEQNameInfo"];
  expected["CustomEQHzValueInfo"] = doc["Device"][0]["CustomEQHzValueInfo"];
  const Json::Value reset = ReadJson(profile);
  EXPECT_EQ(reset["Device"][0], expected);
  EXPECT_EQ(reset["profilename"], "profile1");
  EXPECT_EQ(reset["profileUUID"].asString(), bar->GetCurrentProfileId().toStdString());
}

TEST_F(ProfileBar, ImportAndExportGoThroughTheSelectedProfile) {
  Page page;
  CDeviceProfileUI* bar = page.Bar();
  Start(bar, 2);
  const fs::path folder = talvo::test::MakeTempDir("files");
  // A file that is not JSON is refused, and the drop-down stays at one profile.
  WriteText(folder / "notes.json", "just text");
  EXPECT_FALSE(bar->ImportProfile(folder / "notes.json"));
  EXPECT_EQ(bar->GetCombo()->GetCount(), 1);

  const fs::path out = folder / "mine.json";
  ASSERT_TRUE(bar->ExportProfile(out));
  // Exporting copies the current profile file unchanged.
  EXPECT_EQ(ReadText(out), ReadText(bar->GetCurrentProfilePath()));
  ASSERT_TRUE(bar->ImportProfile(out));
  EXPECT_EQ(Items(bar->GetCombo()), (QStringList{"profile1", "mine"}));
  ASSERT_TRUE(bar->ImportProfile(out));
  // Importing a name that already exists adds "(1)" to it.
  EXPECT_EQ(Items(bar->GetCombo()), (QStringList{"profile1", "mine", "mine(1)"}));
}

TEST_F(ProfileBar, WithoutItsDropDownTheBarDoesNothing) {
  // This bar has a label but no drop-down. Every operation then refuses: rename returns -1, the
  // selected index is -1 and no list file is written.
  Page page(R"(<Window size="300,100"><VerticalLayout>
      <DeviceProfile name="bare" height="40"><Label name="bare_label" text="no profiles here"/></DeviceProfile>
      </VerticalLayout></Window>)");
  CDeviceProfileUI* bar = page.Bar("bare");
  ASSERT_NE(bar, nullptr);
  Start(bar, 2);
  EXPECT_FALSE(fs::exists(ListPath()));
  EXPECT_EQ(bar->GetSelectedIndex(), -1);
  EXPECT_FALSE(bar->AddProfile());
  EXPECT_FALSE(bar->CopyProfile());
  EXPECT_FALSE(bar->DeleteProfile());
  EXPECT_FALSE(bar->ResetProfile());
  EXPECT_EQ(bar->RenameProfile("x"), -1);
  EXPECT_EQ(bar->GetProfileCount(), 0);
  EXPECT_EQ(bar->GetNameEditText(), "");
  EXPECT_FALSE(bar->IsMenuVisible());
  EXPECT_TRUE(bar->GetCurrentProfileId().isEmpty());
  EXPECT_FALSE(fs::exists(ListPath()));
}

TEST_F(ProfileBar, RenderedForLooking) {
  // The headset and the mouse bar with the menu open, and the drop-down.
  Page page(R"(<Window size="780,230"><VerticalLayout inset="10,10,10,10" childpadding="20" bkcolor="#FF1B1E23">
      <DeviceProfile name="headset_bar" height="76"><DeviceProfileUI/></DeviceProfile>
      <DeviceProfile name="mouse_bar" height="76"><DeviceProfileUI/></DeviceProfile>
      <Control/></VerticalLayout></Window>)");
  // The bar's texts are language ids: show them as an English user sees them.
  ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml")));
  CDeviceProfileUI* headset = page.Bar("headset_bar");
  CDeviceProfileUI* mouse = page.Bar("mouse_bar");
  Start(headset, 7, "HD");
  mouse->SetDeviceType(2);
  mouse->SetFolders(talvo::test::MakeTempDir("mouse"), config_store::DefaultProfilePath("mouse"));
  mouse->InitProfiles();
  mouse->SelectTab(2);
  ASSERT_TRUE(mouse->AddProfile());
  ASSERT_TRUE(mouse->CopyProfile());
  ASSERT_EQ(mouse->RenameProfile("Tournament"), 1);
  mouse->ShowMenu(true);
  TestWindow::Settle();

  QWidget* top = page.window.GetWidget();
  // The picture is rendered at twice the size with a device pixel ratio of 2, so it shows the
  // detail of a high-density screen.
  QImage bars(top->size() * 2, QImage::Format_ARGB32_Premultiplied);
  bars.setDevicePixelRatio(2);
  bars.fill(Qt::black);
  top->render(&bars);
  ASSERT_TRUE(bars.save(GalleryDir() + QStringLiteral("/device-profile-bar.png")));

  CComboUI* combo = mouse->GetCombo();
  combo->ShowDropDown();
  ASSERT_TRUE(combo->IsDropDownVisible());
  TestWindow::Settle();
  QWidget* drop = combo->GetItemAt(0)->window();
  // Three items of 30 units each, plus 2 units of frame, make the popup 92 units high.
  EXPECT_EQ(drop->height(), 3 * 30 + 2);
  QImage popup(drop->size() * 2, QImage::Format_ARGB32_Premultiplied);
  popup.setDevicePixelRatio(2);
  drop->render(&popup);
  ASSERT_TRUE(popup.save(GalleryDir() + QStringLiteral("/device-profile-dropdown.png")));
  combo->HideDropDown();
  dui::CResourceManager::GetInstance()->ResetLanguage();

  // The selected tab of each bar carries the tab style's selected background.
  const QRgb selectedTab = bars.pixel((mouse->GetTab(2)->mapTo(top, QPoint(4, 4))) * 2);
  EXPECT_EQ(selectedTab & 0xFFFFFF, 0x2C313Au);
}
