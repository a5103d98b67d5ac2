// The macro page's rows driven as a user drives them: a mouse page with a
// profile bar and the real macro panel in the main window, message boxes and
// file dialogs answered while they are open, and the results checked in the
// files. The recording tests run the real input hook on an Xvfb server: keys
// typed there become rows with the delays of the chosen mode.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/resource.h>

#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../shell_test_util.h"
#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "controls/device_profile_ui.h"
#include "devices/base/tessaron_usb_device.h"
#include "panels/device_list/device_option_ui.h"
#include "panels/macro/macro_control_ui.h"
#include "platform/dui/container.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/list.h"
#include "platform/dui/resource_manager.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/settings_store.h"
#include "shell/language.h"
#include "shell/routing/macro_recording.h"
#include "shell/routing/notify_router.h"
#include "test_env.h"
#include "x11_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace talvo::test;
using panels::CMacroControlUI;

// The page Connect builds inside the mouse's tab. Connect finds the profile bar by the name
// DeviceProfileItem and the panel by CMacroControlUI::kItemName, so renaming either control in
// this markup makes Connect's assertion fail.
const char* kMacroPage = R"(<Window><VerticalLayout inset="10,10,10,10" childpadding="6">
  <DeviceProfile name="DeviceProfileItem" height="76"><DeviceProfileUI/></DeviceProfile>
  <MacroControl name="MacroControlItem" height="440"><MacroSetControlUI/></MacroControl>
  <Control/></VerticalLayout></Window>)";

// A mouse object whose page holds the panel; what the window asks of it is
// recorded.
class MacroDevice : public devices::CTessaronUSBDevice {
 public:
  ~MacroDevice() override { Remove(); }
  // Hooks the window called, in order. The delete test expects LoadLightAndMacroNames and then
  // ReloadFromProfile only when the profile in use changed.
  std::vector<std::string> calls;
  // Always true, so the mouse passes the window's device checks without any hardware behind it.
  bool IsLinkOpen() const override { return true; }
  int ReloadFromProfile() override {
    calls.push_back("ReloadFromProfile");
    return 1;
  }
  void LoadLightAndMacroNames() override { calls.push_back("LoadLightAndMacroNames"); }
};

Json::Value ReadJson(const fs::path& path) { return config_store::JsonFileUtil().ParseJsonFile(path); }

// Reads the whole file as bytes so the tests can compare documents byte for byte before and after
// an action; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Truncates first, so a shorter text never leaves the tail of an older one behind.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Key assignment codes: a key that plays macro m, and the defaults of the
// default mouse profile's first keys.
constexpr int PlayMacro(int m) { return 0x700000 | (m << 8); }
// The assignments the default mouse profile gives its first three keys; a delete puts these back
// on a key that played the deleted macro. For comparison, PlayMacro(2) is 0x700000 | 0x200 =
// 0x700200.
constexpr int kDefault0 = 1048832, kDefault1 = 1049088, kDefault2 = 1049600;

class MacroRowsTest : public SkinTest {
 protected:
  // Removing the stored language makes every test start in the default language, whatever an
  // earlier run saved, so Text() matches the wording the message boxes show.
  void SetUp() override {
    SkinTest::SetUp();
    sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);
    // Debug output is only collected here; TearDown prints it only when the test failed.
    sys::SetDebugSink([this](std::string_view line) { debug.emplace_back(line); });
    ASSERT_TRUE(w.CreateMainWindow());
    ASSERT_TRUE(WaitFor([&] { return IsUp(w); })) << "the main window did not come up";
    Settle();
  }
  void TearDown() override {
    // The recording ends while the window still exists, so a test that stopped mid-recording does
    // not leave the input hook installed for the next one.
    shell::routing::EndMacroRecording(w);
    if (w.GetHWND()) w.DestroyWindow();
    ClearQuitRequest();
    sys::SetDebugSink(nullptr);
    if (HasFailure()) {
      for (const std::string& line : debug) std::cerr << "debug: " << line << "\n";
    }
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }

  // A connected, selected mouse whose page holds the profile bar (two
  // profiles) and the macro panel over `folder`.
  void Connect() {
    // Both containers come from the main window's layout; the device page goes into the tab
    // layout, and its list entry goes into the device list.
    auto* pages = w.Find<dui::CTabLayoutUI>("device_switch");
    auto* list = w.Find<dui::CContainerUI>("device_select_layout");
    ASSERT_TRUE(pages && list);
    device = new MacroDevice();
    pages->Add(device);
    dui::CDialogBuilder builder;
    // The page is built with the device as its parent, so FindSubControl on the device can reach
    // both the bar and the panel.
    ASSERT_NE(builder.Create(QString::fromLatin1(kMacroPage), &w, w.GetPaintManager(), device), nullptr);
    ASSERT_TRUE(builder.GetIssues().empty()) << builder.GetIssues().front().ToString().toStdString();
    panel = dynamic_cast<CMacroControlUI*>(device->FindSubControl(QString::fromLatin1(CMacroControlUI::kItemName)));
    bar = dynamic_cast<controls::CDeviceProfileUI*>(device->FindSubControl(QStringLiteral("DeviceProfileItem")));
    ASSERT_TRUE(panel && bar);
    // Device type 2 is the type KindOfDeviceType maps to a mouse, so rows gated on a mouse pass.
    bar->SetDeviceType(2);
    bar->SetFolders(folder, config_store::DefaultProfilePath("mouse"));
    bar->InitProfiles();
    // The second profile is what the delete tests need: one profile in use and one other, each
    // with its own key list.
    ASSERT_TRUE(bar->AddProfile());
    ASSERT_EQ(bar->GetProfileCount(), 2);
    dui::CDialogBuilder entryBuilder;
    entry = dynamic_cast<panels::CDeviceOptionUI*>(entryBuilder.Create(
        QStringLiteral("XML\\CustomControlXML\\DeviceOption.xml"), &w, w.GetPaintManager(), list));
    ASSERT_NE(entry, nullptr);
    entry->SetDeviceType(2);
    entry->SetDevice(device, QStringLiteral("mouse"));
    // The entry is bound to the tab index of the device page and then selected, which is how the
    // window decides which device is current.
    entry->BindTab(QStringLiteral("device_switch"), pages->GetItemIndex(device));
    entry->BindPowerTab(QStringLiteral("device_power_switch"), -1);
    entry->SetVisible(true);
    entry->SetSelected(true);
    pages->SelectItem(pages->GetItemIndex(device));
    w.ShowNoDeviceLink(false);
    // What the device does when it builds its page.
    panel->SetMacroFolder(folder);
    panel->LoadMacroList();
    Settle();
  }

  // Builds a library of count macros named m<i> with guid g<i>, each backed by a g<i>.mac file
  // with no events. For example, count 3 writes m0, m1 and m2 plus g0.mac, g1.mac and g2.mac.
  void WriteLibrary(int count) {
    Json::Value doc(Json::objectValue);
    doc["MacroInfo"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
      Json::Value e;
      e["MacroName"] = "m" + std::to_string(i);
      e["Guid"] = "g" + std::to_string(i);
      doc["MacroInfo"].append(e);
      WriteText(folder / ("g" + std::to_string(i) + ".mac"), R"({"Events":[]})");
    }
    ASSERT_TRUE(config_store::JsonFileUtil().WriteJsonFile(doc, folder / "macro.config"));
  }

  // Sets the first keys of a profile document.
  static void SetKeys(const fs::path& profile, const std::vector<int>& codes) {
    Json::Value doc = ReadJson(profile);
    for (Json::ArrayIndex i = 0; i < codes.size(); ++i) doc["Device"][0]["KeyList"][i]["Assignment"] = codes[i];
    ASSERT_TRUE(config_store::JsonFileUtil().WriteJsonFile(doc, profile));
  }
  // Returns the first n assignments of Device[0] in key order, for comparison with an expected
  // vector.
  static std::vector<int> Keys(const fs::path& profile, int n) {
    const Json::Value doc = ReadJson(profile);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(doc["Device"][0]["KeyList"][i]["Assignment"].asInt());
    return out;
  }

  // Looks up a named child of the macro panel; the tests click or edit controls through it.
  dui::CControlUI* Near(const char* name) { return panel->Child(name); }

  // The resource text for a message id in the current language, used to match what a message box
  // displayed.
  static QString Text(const char* id) { return dui::CResourceManager::GetInstance()->GetText(QString::fromLatin1(id)); }

  TestMainWnd w;
  // A fresh temporary folder for each test. The library, the .mac files and the profiles all live
  // there, so tests cannot see each other's files.
  const fs::path folder = MakeTempDir("macro_rows");
  MacroDevice* device = nullptr;
  CMacroControlUI* panel = nullptr;
  controls::CDeviceProfileUI* bar = nullptr;
  panels::CDeviceOptionUI* entry = nullptr;
  std::vector<std::string> debug;
};

TEST_F(MacroRowsTest, DeletingAMacroAsksTwiceWhenAKeyPlaysItAndCancellingChangesNothing) {
  WriteLibrary(5);
  ASSERT_NO_FATAL_FAILURE(Connect());
  const fs::path current = bar->GetCurrentProfilePath();
  fs::path other;
  // With exactly two profiles, the one that is not current is the other profile.
  for (int i = 0; i < 2; ++i) {
    if (bar->GetProfilePathAt(i) != current) other = bar->GetProfilePathAt(i);
  }
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(other.empty());
  // Current keys play 2, 3 and 1; the other profile's keys play 4, 2 and 0. So macro 2 is played
  // in both profiles, which is what makes the delete ask twice.
  SetKeys(current, {PlayMacro(2), PlayMacro(3), PlayMacro(1)});
  SetKeys(other, {PlayMacro(4), PlayMacro(2), PlayMacro(0)});
  panel->SelectMacro(2);
  // Snapshots of both profiles and the library, which every cancelled attempt must leave
  // byte-identical.
  const std::string before[] = {ReadText(current), ReadText(other), ReadText(folder / "macro.config")};

  struct Case {
    std::vector<const char*> buttons;
    std::vector<const char*> texts;
  };
  // Cancel at the first question, or confirm it and cancel at the second; message_text_2 is the
  // second question, shown because a key of the profile in use plays the macro.
  const Case cancelled[] = {
      {{"cancel_btn"}, {"message_text_4"}},
      {{"confirm_btn", "cancel_btn"}, {"message_text_4", "message_text_2"}},
  };
  for (const Case& c : cancelled) {
    // AnswerBoxes answers each box that opens with the next button in the list and returns the
    // texts shown, so the size of the result is the number of questions asked.
    const std::vector<QString> shown = AnswerBoxes(c.buttons, [&] { Click(Near(CMacroControlUI::kDeleteButton)); });
    ASSERT_EQ(shown.size(), c.texts.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], Text(c.texts[i]));
    EXPECT_EQ(ReadText(current), before[0]);
    EXPECT_EQ(ReadText(other), before[1]);
    EXPECT_EQ(ReadText(folder / "macro.config"), before[2]);
    EXPECT_EQ(panel->GetMacroNames().size(), 5u);
    EXPECT_TRUE(fs::exists(folder / "g2.mac"));
  }

  const std::vector<QString> shown =
      AnswerBoxes({"confirm_btn", "confirm_btn"}, [&] { Click(Near(CMacroControlUI::kDeleteButton)); });
  EXPECT_EQ(shown.size(), 2u);
  // Macro 2 returns keys to their defaults, 3 and 4 move down, 0 and 1 stay.
  EXPECT_EQ(Keys(current, 3), (std::vector<int>{kDefault0, PlayMacro(2), PlayMacro(1)}));
  EXPECT_EQ(Keys(other, 3), (std::vector<int>{PlayMacro(3), kDefault1, PlayMacro(0)}));
  EXPECT_EQ(ReadJson(folder / "macro.config")["MacroInfo"].size(), 4u);
  EXPECT_FALSE(fs::exists(folder / "g2.mac"));
  EXPECT_EQ(panel->GetMacroNames(), (std::vector<QString>{"m0", "m1", "m3", "m4"}));
  // ReloadFromProfile follows only because the profile in use was rewritten; the second delete
  // below does not touch it and so does not reload.
  EXPECT_EQ(device->calls, (std::vector<std::string>{"LoadLightAndMacroNames", "ReloadFromProfile"}));

  // A macro no key of the profile in use plays: one question only.
  device->calls.clear();
  // Two answers are offered but only one box opens, so the second answer is left unused.
  panel->SelectMacro(3);  // m4, played by the other profile's first key only
  EXPECT_EQ(AnswerBoxes({"confirm_btn", "cancel_btn"}, [&] { Click(Near(CMacroControlUI::kDeleteButton)); }).size(), 1u);
  EXPECT_EQ(Keys(other, 3), (std::vector<int>{kDefault0, kDefault1, PlayMacro(0)}));
  EXPECT_EQ(Keys(current, 3), (std::vector<int>{kDefault0, PlayMacro(2), PlayMacro(1)}));
  EXPECT_EQ(device->calls, (std::vector<std::string>{"LoadLightAndMacroNames"}));
}

// The current profile and the other one both need rewriting when macro 1 is deleted: the current
// profile's PlayMacro(2) shifts to 1, and the other's PlayMacro(1) is reset.
TEST_F(MacroRowsTest, ADeleteThatCannotWriteAProfileChangesNoFileAndSaysSo) {
  WriteLibrary(3);
  ASSERT_NO_FATAL_FAILURE(Connect());
  const fs::path current = bar->GetCurrentProfilePath();
  SetKeys(current, {PlayMacro(2)});
  for (int i = 0; i < 2; ++i) {
    if (bar->GetProfilePathAt(i) != current) SetKeys(bar->GetProfilePathAt(i), {PlayMacro(1)});
  }
  panel->SelectMacro(1);
  const std::string before = ReadText(current);
  // No file can grow beyond a few bytes (this holds for root too): every
  // document the delete writes fails.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test
  // process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::vector<QString> shown =
      AnswerBoxes({"confirm_btn", "confirm_btn"}, [&] { Click(Near(CMacroControlUI::kDeleteButton)); });
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], Text(CMacroControlUI::kDeleteFailedText));
  // The current profile keeps its bytes even though the write that failed may have been to the
  // other profile: one failed document means no file is changed.
  EXPECT_EQ(ReadText(current), before);
  EXPECT_EQ(panel->GetMacroNames().size(), 3u);
}

TEST_F(MacroRowsTest, NewRenameImportAndExportThroughTheButtons) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  // Each add appends macro_<n> and selects it, so after two adds the selection is index 1.
  Click(Near("macro_btn_name_add"));
  Click(Near("macro_btn_name_add"));
  EXPECT_EQ(panel->GetMacroNames(), (std::vector<QString>{"macro_1", "macro_2"}));
  EXPECT_EQ(panel->GetSelectedMacro(), 1);
  // Renaming to the other macro's name is refused with its message.
  dynamic_cast<dui::CEditUI*>(Near(CMacroControlUI::kNameEdit))->SetText(QStringLiteral("MACRO_1"));
  EXPECT_EQ(AnswerBoxes({"confirm_btn"}, [&] { Click(Near(CMacroControlUI::kRenameButton)); }),
            std::vector<QString>{Text("message_text_5")});
  dynamic_cast<dui::CEditUI*>(Near(CMacroControlUI::kNameEdit))->SetText(QStringLiteral("jump"));
  EXPECT_TRUE(AnswerBoxes({"confirm_btn"}, [&] { Click(Near(CMacroControlUI::kRenameButton)); }).empty());
  EXPECT_EQ(panel->GetMacroNames()[1], QStringLiteral("jump"));

  // A file that is no macro: the reason, and nothing added.
  const fs::path src = MakeTempDir("macro_src");
  // Valid JSON with no Events array; the import rejects it with the not-a-macro message instead of
  // adding an empty macro.
  WriteText(src / "profile.mac", R"({"profilename":"x","profileUUID":"y"})");
  std::vector<QString> shown;
  // AnswerFileDialog picks the given path in the dialog that opens and returns the filters it
  // offered; the message box is answered while that dialog runs.
  const auto filters = AnswerFileDialog(src / "profile.mac", [&] {
    shown = AnswerBoxes({"confirm_btn"}, [&] { Click(Near("macro_btn_import")); });
  });
  ASSERT_TRUE(filters);
  EXPECT_TRUE(filters->join(' ').contains(QStringLiteral("Macro Files(*.mac)")));
  EXPECT_EQ(shown, std::vector<QString>{Text(CMacroControlUI::kImportNotMacroText)});
  EXPECT_EQ(panel->GetMacroNames().size(), 2u);
  WriteText(src / "burst.mac", R"({"Events":[{"Action":"down","Button":1,"Type":1,"Delay":"20"}]})");
  AnswerFileDialog(src / "burst.mac", [&] { Click(Near("macro_btn_import")); });
  // The imported macro is named after the file's stem and keeps its single event.
  EXPECT_EQ(panel->GetMacroNames().back(), QStringLiteral("burst"));
  EXPECT_EQ(panel->GetActionCount(), 1);
  AnswerFileDialog(src / "out.mac", [&] { Click(Near(CMacroControlUI::kExportButton)); });
  // Export writes the events back unchanged, so the exported file matches the imported source byte
  // for byte.
  EXPECT_EQ(ReadText(src / "out.mac"), ReadText(src / "burst.mac"));
  // A cancelled dialog does nothing.
  EXPECT_TRUE(AnswerFileDialog(std::nullopt, [&] { Click(Near("macro_btn_import")); }));
  EXPECT_EQ(panel->GetMacroNames().size(), 3u);
}

TEST_F(MacroRowsTest, MenuItemsAndEditButtonsChangeTheRowsAndSaveThem) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  Click(Near("macro_btn_name_add"));
  // The delay typed in the edit goes with the key the next button adds.
  dynamic_cast<dui::CEditUI*>(Near(CMacroControlUI::kDownEdit))->SetText(QStringLiteral("300"));
  Click(Near("macro_inset_movedownkey_btn"));
  EXPECT_TRUE(shell::routing::RouteMenuCommand(w, QStringLiteral("back_click")));
  Settle();
  // A macro's rows are saved in <guid>.mac inside the folder; reading that file checks what was
  // saved, not only what the panel shows.
  const fs::path file = folder / (panel->Library().Entries()[0].guid + ".mac");
  Json::Value events = ReadJson(file)["Events"];
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["Type"].asInt(), 5);
  EXPECT_EQ(events[0]["Button"].asInt(), 44);
  EXPECT_EQ(events[0]["Action"].asString(), "up");
  EXPECT_EQ(events[1]["Button"].asInt(), 8);
  EXPECT_EQ(events[1]["Action"].asString(), "down");
  EXPECT_EQ(events[2]["Action"].asString(), "up");
  panel->SelectAction(2);
  // Moving row 2 to the top makes the former last row, button 8 up, the first one.
  Click(Near("macro_btn_uptop"));
  EXPECT_EQ(panel->GetActionEvent(0).down, false);
  EXPECT_EQ(panel->GetActionEvent(0).button, 8);
  Click(Near("macro_btn_deleteall"));
  EXPECT_EQ(panel->GetActionCount(), 0);
  // Neither the move nor the delete-all was saved; cancel reloads the three rows from the file.
  Click(Near("macro_btn_cancel"));  // discards: the file still has its rows
  EXPECT_EQ(panel->GetActionCount(), 3);
}

TEST_F(MacroRowsTest, RecordingWithoutInputAccessSaysSoAndLeavesTheEditorUnlocked) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  Click(Near("macro_btn_name_add"));
  // The test program reads no input (TALVO_INPUT_BACKEND=none).
  const std::vector<QString> shown = AnswerBoxes({"confirm_btn"}, [&] { Click(Near(CMacroControlUI::kStartButton)); });
  EXPECT_EQ(shown, std::vector<QString>{Text("message_text_input_access")});
  EXPECT_FALSE(panel->IsRecording());
  EXPECT_TRUE(Near(CMacroControlUI::kStartButton)->IsVisible());
  // The device list stays enabled because recording never started; a recording that does start
  // disables it, as the Xvfb tests check.
  EXPECT_TRUE(w.Find("device_select_layout")->IsEnabled());
  EXPECT_FALSE(w.InputHook().IsKeyboardHookInstalled());
}

// ---- live recording under Xvfb ---------------------------------------------------------

class MacroRecordingX11 : public MacroRowsTest {
 protected:
  void SetUp() override {
    // The skip comes before any window or client is set up, so a machine without Xvfb only skips
    // these tests.
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed; run scripts/install-deps.sh";
    ASSERT_NO_FATAL_FAILURE(OpenOtherClient(&other_));
    ::setenv("TALVO_INPUT_BACKEND", "x11", 1);
    MacroRowsTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Connect());
    Click(Near("macro_btn_name_add"));
    ASSERT_EQ(panel->GetSelectedMacro(), 0);
  }
  void TearDown() override {
    MacroRowsTest::TearDown();
    ::setenv("TALVO_INPUT_BACKEND", "none", 1);
    other_.reset();
  }

  // Presses A, waits pauseMs, releases A, then taps B; waits until the four
  // rows are there.
  void TypeAWaitB(int pauseMs, int rowsBefore) {
    other_->Key(XKey(KEY_A), true);
    QTest::qWait(pauseMs);
    other_->Key(XKey(KEY_A), false);
    other_->Tap(XKey(KEY_B));
    ASSERT_TRUE(WaitFor([&] { return panel->GetActionCount() >= rowsBefore + 4; }, 10000))
        << panel->GetActionCount() << " rows";
  }
  std::vector<int> Delays() {
    std::vector<int> out;
    for (int i = 0; i < panel->GetActionCount(); ++i) out.push_back(panel->GetActionEvent(i).delay);
    return out;
  }

  // A second X client that sends keys through XTest and reports which key presses it received
  // itself.
  std::unique_ptr<XTestClient> other_;
};

TEST_F(MacroRecordingX11, TypedKeysBecomeRowsWithTheMeasuredDelays) {
  Click(Near(CMacroControlUI::kStartButton));
  ASSERT_TRUE(panel->IsRecording());
  ASSERT_TRUE(w.InputHook().IsKeyboardHookInstalled()) << w.InputHook().LastError();
  EXPECT_EQ(w.InputHook().Mode(), 4);
  EXPECT_FALSE(w.Find("device_select_layout")->IsEnabled());
  EXPECT_FALSE(bar->IsEnabled());
  TypeAWaitB(300, 0);
  Click(Near(CMacroControlUI::kStopButton));
  EXPECT_FALSE(panel->IsRecording());
  EXPECT_FALSE(w.InputHook().IsKeyboardHookInstalled());
  EXPECT_TRUE(w.Find("device_select_layout")->IsEnabled());
  EXPECT_TRUE(bar->IsEnabled());
  // The keys reached no other program.
  EXPECT_EQ(other_->TakeKeyPresses(), 0);

  const fs::path file = folder / (panel->Library().Entries()[0].guid + ".mac");
  const Json::Value events = ReadJson(file)["Events"];
  ASSERT_EQ(events.size(), 4u);
  // Action, Button and Type are written as strings; these are the values expected for A and B.
  const char* expected[][3] = {{"down", "4", "10"}, {"up", "4", "10"}, {"down", "5", "10"}, {"up", "5", "10"}};
  for (Json::ArrayIndex i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i]["Action"].asString(), expected[i][0]);
    EXPECT_EQ(events[i]["Button"].asString(), expected[i][1]);
    EXPECT_EQ(events[i]["Type"].asString(), expected[i][2]);
    EXPECT_TRUE(events[i]["Delay"].isString());
  }
  // A was held for the pause: its row waits about that long. The delay is
  // measured when each event reaches the window, so a press delivered a
  // little late shortens it; the bounds only catch a delay that was not
  // measured at all or a clock gone wrong.
  const std::vector<int> delays = Delays();
  EXPECT_GE(delays[0], 200);
  EXPECT_LT(delays[0], 30000);
  // The last row has no next event to wait for, so its delay is 0.
  EXPECT_EQ(delays[3], 0);
}

TEST_F(MacroRecordingX11, TheFixedDelayModeAndTheMenuVariantsRecordWithTheirDelays) {
  // Fixed delay: every row gets it.
  dynamic_cast<dui::COptionUI*>(Near(CMacroControlUI::kFixedCheck))->Selected(true);
  dynamic_cast<dui::CEditUI*>(Near(CMacroControlUI::kFixedEdit))->SetText(QStringLiteral("77"));
  Click(Near(CMacroControlUI::kStartButton));
  ASSERT_TRUE(panel->IsRecording());
  // Checking the fixed option before Start gives delay mode 2, so every row gets the typed 77
  // instead of a measured time.
  EXPECT_EQ(panel->GetDelayMode(), 2);
  TypeAWaitB(50, 0);
  Click(Near(CMacroControlUI::kStopButton));
  EXPECT_EQ(Delays(), (std::vector<int>{77, 77, 77, 77}));

  // After row 1, without delays, from the context menu.
  panel->SelectAction(1);
  // The menu command records after the selected row and ignores the time between keys.
  ASSERT_TRUE(shell::routing::RouteMenuCommand(w, QStringLiteral("redio_later_ignore_time")));
  ASSERT_TRUE(panel->IsRecording());
  EXPECT_EQ(w.InputHook().Mode(), 16);
  TypeAWaitB(50, 4);
  Click(Near(CMacroControlUI::kStopButton));
  // Trace: the new rows sit at 2–5 with delay 0, row 1 (after which they were inserted) now reads
  // 0 too, and the old B rows moved to 6–7 keeping 77. The buttons below confirm this order.
  EXPECT_EQ(Delays(), (std::vector<int>{77, 0, 0, 0, 0, 0, 77, 77}));
  std::vector<int> buttons;
  for (int i = 0; i < panel->GetActionCount(); ++i) buttons.push_back(panel->GetActionEvent(i).button);
  EXPECT_EQ(buttons, (std::vector<int>{4, 4, 4, 4, 5, 5, 5, 5}));
  // The eight rows were saved to the file when recording stopped.
  EXPECT_EQ(ReadJson(folder / (panel->Library().Entries()[0].guid + ".mac"))["Events"].size(), 8u);
}

TEST_F(MacroRecordingX11, HidingTheWindowEndsTheRecordingAndReleasesTheKeyboard) {
  Click(Near(CMacroControlUI::kStartButton));
  ASSERT_TRUE(panel->IsRecording());
  other_->Tap(XKey(KEY_C));
  ASSERT_TRUE(WaitFor([&] { return panel->GetActionCount() == 2; }, 10000));
  // Hiding the window stops the recording at once, saving the two rows of the tap already made.
  w.HideToTray();
  EXPECT_FALSE(panel->IsRecording());
  EXPECT_FALSE(w.InputHook().IsKeyboardHookInstalled());
  EXPECT_TRUE(w.Find("device_select_layout")->IsEnabled());
  EXPECT_EQ(ReadJson(folder / (panel->Library().Entries()[0].guid + ".mac"))["Events"].size(), 2u);
  other_->Tap(XKey(KEY_C));
  // The keyboard was released, so a later key reaches the other client again.
  EXPECT_TRUE(other_->WaitKeyPress(XKey(KEY_C), 10000));
}

}  // namespace
