// The macro page on real widgets: the library operations as the list shows
// them, recording with hook records made by hand (the live path under X11 is
// in the routing tests), the delay modes with a clock of the test's own,
// inserting, moving and deleting rows, loading files that are not what they
// should be, saving, and a picture of the page.

#include "panels/macro/macro_control_ui.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "../../platform/dui/dui_test_util.h"
#include "config_store/json_file_util.h"
#include "controls/redio_macro_button_ui.h"
#include "panels/macro/macro_key_table.h"
#include "platform/dui/button.h"
#include "platform/dui/control_factory.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/list.h"
#include "platform/dui/resource_manager.h"
#include "platform/input/key_translation.h"

namespace fs = std::filesystem;
using config_store::MacroEvent;
using panels::CMacroControlUI;
using panels::RecordVariant;
using namespace dui;
using talvo::test::TestWindow;

using talvo::test::GalleryDir;

namespace {

// Drives CMacroControlUI inside a real page built from kPage, with every MacroPanel test getting a
// fresh page, the folder from MakeTempDir and a clock read from the fixture's now field. Tests
// first write the library file macro.config and any .mac files as JSON text, then call Bind so the
// panel loads them, then act through the panel's public calls and the fake hook records built by
// Key, Tap and Mouse. Results are read back as "type/button/d|u/delay" strings from Rows, as row
// delay texts from Delays, and from the files the panel writes. The free tests check the key and
// mouse lookup tables the recorder relies on.
Json::Value ReadJson(const fs::path& path) { return config_store::JsonFileUtil().ParseJsonFile(path); }

// Binary and truncating, so the bytes land exactly as given. A reused path, such as bad.mac later
// rewritten to "{{{" and then to nothing, holds only the new text.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Reads the whole file as raw bytes, so the export check compares files byte for byte.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}


// A device page as the main window builds it.
const char* kPage = R"(<Window size="780,460"><VerticalLayout inset="10,10,10,10" bkcolor="#FF1B1E23">
    <MacroControl name="MacroControlItem"><MacroSetControlUI/></MacroControl>
    </VerticalLayout></Window>)";

class Page : public talvo::test::PanelPage<CMacroControlUI> {
 public:
  // The creator hook makes the record button when the layout names its class and returns nullptr
  // for every other name.
  Page()
      : PanelPage(kPage, 780, 460, [](const QString& name) -> CControlUI* {
          if (name == QLatin1String(controls::CRedioMacroButtonUI::kClassName)) return new controls::CRedioMacroButtonUI();
          return nullptr;
        }) {}
  // Looks the panel up by the name kPage gives it.
  CMacroControlUI* Panel() { return Find("MacroControlItem"); }
};

// Events as text: "type/button/d|u/delay".
std::string Text(const MacroEvent& e) {
  // For example, a pressed key event of type 10, button 4, with delay 15 reads "10/4/d/15". Any
  // event that is not down reads as u.
  return std::to_string(e.type) + "/" + std::to_string(e.button) + (e.down ? "/d/" : "/u/") + std::to_string(e.delay);
}

class MacroPanel : public talvo::test::SkinResourcesTest {
 protected:
  // The order matters: skin resources come first, the record button's class is registered before
  // the page is parsed, and the panel's clock is replaced before any test can start a recording.
  void SetUp() override {
    SkinResourcesTest::SetUp();
    // As the program registers it: the layout's record button.
    CControlFactory::GetInstance()->RegistControl(QStringLiteral("CRedioMacroButtonUI"),
                                                  [] { return new controls::CRedioMacroButtonUI(); });
    page = std::make_unique<Page>();
    panel = page->Panel();
    ASSERT_NE(panel, nullptr);
    // The message after << is only evaluated when the check fails, so front() is never called on
    // an empty list.
    ASSERT_TRUE(page->issues.empty()) << page->issues.front();
    // The lambda reads now on every tick, so a test moves time by assigning to or adding to now.
    // Delays in recorded mode are differences of these values.
    panel->SetTickSource([this] { return now; });
  }
  void TearDown() override {
    // The page is released before the base teardown, the reverse of SetUp's order.
    page.reset();
    SkinResourcesTest::TearDown();
  }

  // What the device does when it builds its page.
  void Bind() {
    // The folder has to be set before LoadMacroList reads macro.config from it, and Settle runs
    // before the test inspects the page.
    panel->SetMacroFolder(dir);
    panel->LoadMacroList();
    TestWindow::Settle();
  }

  void WriteLibrary(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Writes the library in the shape the panel reads: an object whose MacroInfo array lists
    // MacroName and Guid for each entry, in order. An empty list still writes an empty array.
    Json::Value doc(Json::objectValue);
    doc["MacroInfo"] = Json::Value(Json::arrayValue);
    for (const auto& [name, guid] : entries) {
      Json::Value e;
      e["MacroName"] = name;
      e["Guid"] = guid;
      doc["MacroInfo"].append(e);
    }
    ASSERT_TRUE(config_store::JsonFileUtil().WriteJsonFile(doc, dir / "macro.config"));
  }

  // A macro "m" selected and shown, with no events.
  void BindWithOneMacro() {
    // With an empty folder, the first new macro is named macro_1 and becomes the selected one,
    // leaving an empty event list to record into.
    Bind();
    ASSERT_EQ(panel->NewMacro(), QStringLiteral("macro_1"));
  }

  void Key(RecordVariant v, uint32_t scan, bool ext, bool down) {
    // Fills only the scan code and the flags. The extended bit picks the other key that shares a
    // scan code, as RCtrl does with LCtrl's 0x1D, and the up bit marks a release. For a plain
    // release of A this gives scan 0x1E, flags LLKHF_UP and message WM_KEYUP.
    input::KeyHookRecord r;
    r.scanCode = scan;
    r.flags = (ext ? input::LLKHF_EXTENDED : 0) | (down ? 0 : input::LLKHF_UP);
    panel->RecordKeyEvent(v, down ? input::WM_KEYDOWN : input::WM_KEYUP, r);
  }
  void Tap(uint32_t scan, RecordVariant v = RecordVariant::kAppend) {
    // Press and release happen with no time between them, so in recorded mode the press row's
    // delay is 0.
    Key(v, scan, false, true);
    Key(v, scan, false, false);
  }
  void Mouse(RecordVariant v, uint32_t message, QPoint at = QPoint(-100, -100), uint16_t xButton = 0) {
    // The default point (-100,-100) is used where the position does not matter. The X button
    // number goes into the high 16 bits of mouseData, so xButton 1 gives 0x10000.
    input::MouseHookRecord r;
    r.x = at.x();
    r.y = at.y();
    r.mouseData = static_cast<uint32_t>(xButton) << 16;
    panel->RecordMouseEvent(v, message, r);
  }

  // One string per row, built from the stored event, in list order.
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (int i = 0; i < panel->GetActionCount(); ++i) out.push_back(Text(panel->GetActionEvent(i)));
    return out;
  }
  // Reads what each row's delay field shows, rather than the stored event.
  std::vector<std::string> Delays() const {
    std::vector<std::string> out;
    for (int i = 0; i < panel->GetActionCount(); ++i) out.push_back(panel->GetActionDelayText(i).toStdString());
    return out;
  }

  // Sets the text directly, without key presses. The null check turns a wrong control name into a
  // failed assertion instead of a crash.
  static void Type(CEditUI* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->SetText(text);
  }
  // dynamic_cast gives nullptr when the named child is missing or is not an edit, and Type then
  // reports it.
  CEditUI* Edit(const char* name) { return dynamic_cast<CEditUI*>(panel->Child(name)); }

  void WriteMacroFile(const fs::path& path, const std::string& events) {
    // The events text is spliced in raw between the brackets, so callers pass comma-separated JSON
    // objects, or an empty string for a macro with no events. The header is the same for every
    // file.
    WriteText(path, R"({"MacroName":"x","Guid":"x","Version":64,"Events":[)" + events + "]}");
  }

  std::unique_ptr<Page> page;
  CMacroControlUI* panel = nullptr;
  // Start tick. Some tests set their own start just before recording.
  uint64_t now = 10000;
  // The folder the panel is bound to, where every library and .mac file of a test goes.
  const fs::path dir = talvo::test::MakeTempDir("macro");
};

// ---- tables ----------------------------------------------------------------------------

TEST(MacroKeyTable, KeysAreFoundByScanCodeWithTheirKindAndCode) {
  // Each case gives a scan code with its extended flag and the row it must find: the text id, plus
  // a modifier value or a usage value. One scan code can name two keys, as 0x1D does for left and
  // right Ctrl, while 0x36 finds right Shift with or without the flag.
  struct Case {
    uint32_t scan;
    bool ext;
    const char* text;
    int modifier;
    int usage;
  };
  // Written out from the recording table and the key catalogue.
  const Case cases[] = {
      {0x1D, false, "keyboard_key_LCtrl", 0x01, 0},      {0x1D, true, "keyboard_key_RCtrl", 0x10, 0},
      {0x2A, false, "keyboard_key_LShift", 0x02, 0},     {0x36, false, "keyboard_key_RShift", 0x20, 0},
      {0x36, true, "keyboard_key_RShift", 0x20, 0},      {0x5C, true, "keyboard_key_RWin", 0x80, 0},
      {0x1E, false, "keyboard_key_A", 0, 0x04},          {0x2C, false, "keyboard_key_Z", 0, 0x1D},
      {0x0B, false, "keyboard_key_0", 0, 0x27},          {0x1C, false, "keyboard_key_Enter", 0, 0x28},
      {0x1C, true, "keyboard_key_Num Enter", 0, 0x58},   {0x2B, false, "keyboard_key_xiegang", 0, 0x31},
      {0x33, false, "keyboard_key_<", 0, 0x36},          {0x37, true, "keyboard_key_Print Screen", 0, 0x46},
      {0x37, false, "keyboard_key_Num *", 0, 0x55},      {0x45, false, "keyboard_key_Pause", 0, 0x48},
      {0x45, true, "keyboard_key_Num Lock", 0, 0x53},    {0x4F, true, "keyboard_key_End", 0, 0x4D},
      {0x4F, false, "keyboard_key_Num 1", 0, 0x59},      {0x53, false, "keyboard_key_Num .", 0, 0x63},
      {0x5D, true, "keyboard_key_Application", 0, 0x65}, {0x7D, false, "keyboard_key_K14", 0, 0x89},
      {0x72, false, "keyboard_key_K151", 0, 0x90},       {0x58, false, "keyboard_key_F12", 0, 0x45},
  };
  // FindMacroKeyByScan returns an index into MacroKeyTable, checked to be present before it is
  // used to index the table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<int> row = panels::FindMacroKeyByScan(c.scan, c.ext);
    ASSERT_TRUE(row);
    const panels::MacroKeyRow& r = panels::MacroKeyTable()[static_cast<size_t>(*row)];
    EXPECT_EQ(panels::MacroKeyTextId(*row), c.text);
    EXPECT_EQ(r.modifier, c.modifier);
    EXPECT_EQ(r.usage, c.usage);
  }
  // 113 rows in all. Extended A and scan 0x64 have no row, so recording drops them, as the
  // held-key test also shows.
  EXPECT_EQ(panels::MacroKeyTable().size(), 113u);
  EXPECT_FALSE(panels::FindMacroKeyByScan(0x1E, true));  // no extended A
  EXPECT_FALSE(panels::FindMacroKeyByScan(0x64, false));
}

TEST(MacroKeyTable, EveryKeyTheHookReportsIsFoundAndEveryRowIsReachable) {
  // The hook's translation and this table must agree, or keys would be
  // dropped while recording.
  std::set<int> reached;
  // Every key the hook can translate must find a row. The 113 distinct rows reached show that no
  // row is reachable only through a scan code the hook never sends.
  for (const input::KeyRow& k : input::KeyTable()) {
    SCOPED_TRACE(k.linuxCode);
    const std::optional<int> row = panels::FindMacroKeyByScan(k.codes.scan, k.codes.extended);
    ASSERT_TRUE(row) << "scan " << int(k.codes.scan) << (k.codes.extended ? " e" : "");
    reached.insert(*row);
  }
  EXPECT_EQ(reached.size(), 113u);
  // Every row's scan code finds that row back, and each kind is set once.
  std::set<int> usages;
  // A lookup by each row's own scan code must return that same index, so no earlier row may share
  // its scan code and flag. Each row sets exactly one of modifier and usage, and no usage appears
  // twice.
  for (int i = 0; i < panels::kMacroKeyRowCount; ++i) {
    const panels::MacroKeyRow& r = panels::MacroKeyTable()[static_cast<size_t>(i)];
    EXPECT_EQ(panels::FindMacroKeyByScan(r.scan, r.extended), i) << r.textId;
    EXPECT_NE(r.modifier == 0, r.usage == 0) << r.textId;
    if (r.usage) {
      EXPECT_TRUE(usages.insert(r.usage).second) << r.textId;
    }
  }
}

TEST(MacroKeyTable, MouseMessagesAndStoredEventsFindTheirRows) {
  // Each case is a hook message with its X button number, the row it must find, and that row's
  // button and press state. The same row must also be found back from a stored event of type 1
  // with that button and state.
  struct Case {
    uint32_t message;
    uint16_t xButton;
    int row;
    int button;
    bool down;
  };
  const Case cases[] = {
      {input::WM_LBUTTONDOWN, 0, 0, 1, true},  {input::WM_LBUTTONUP, 0, 1, 1, false},
      {input::WM_RBUTTONDOWN, 0, 2, 2, true},  {input::WM_MBUTTONUP, 0, 5, 4, false},
      {input::WM_XBUTTONDOWN, 2, 6, 16, true}, {input::WM_XBUTTONUP, 1, 9, 8, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panels::FindMacroMouseRow(c.message, c.xButton), c.row);
    const panels::MacroMouseRow& r = panels::MacroMouseTable()[static_cast<size_t>(c.row)];
    EXPECT_EQ(r.button, c.button);
    EXPECT_EQ(r.down, c.down);
    EXPECT_EQ(panels::FindMacroMouseRowOfEvent(1, c.button, c.down), c.row);
  }
  // The wheel, and an X button message with no button number, have no row, so recording drops
  // them.
  EXPECT_FALSE(panels::FindMacroMouseRow(input::WM_MOUSEWHEEL, 0));
  EXPECT_FALSE(panels::FindMacroMouseRow(input::WM_XBUTTONDOWN, 0));
  // Stored events of types 4 and 5 find rows 10 and 13 for these button values.
  EXPECT_EQ(panels::FindMacroMouseRowOfEvent(4, 77, true), 10);
  EXPECT_EQ(panels::FindMacroMouseRowOfEvent(5, 0, false), 13);
}

// ---- library ------------------------------------------------------------------------------

TEST_F(MacroPanel, ANewMacroTakesTheLowestFreeNumberAndIsShownEmpty) {
  // Macro_1 takes number 1 although its case differs, so the lowest free number is 2. The new
  // macro is placed after the existing entries, at index 2.
  WriteLibrary({{"Macro_1", "g1"}, {"macro_3", "g3"}});
  Bind();
  EXPECT_EQ(panel->GetMacroNames(), (std::vector<QString>{"Macro_1", "macro_3"}));
  // With nothing selected the editor is switched off and the name edit shows a single space.
  EXPECT_EQ(panel->GetSelectedMacro(), -1);
  EXPECT_FALSE(panel->Child(CMacroControlUI::kActionLayout)->IsEnabled());
  EXPECT_EQ(Edit(CMacroControlUI::kNameEdit)->GetText(), QStringLiteral(" "));

  EXPECT_EQ(panel->NewMacro(), QStringLiteral("macro_2"));
  EXPECT_EQ(panel->GetSelectedMacro(), 2);
  EXPECT_EQ(panel->GetNameList()->GetItemAt(2)->GetText(), QStringLiteral("macro_2"));
  // Each list item carries its macro's guid as user data, which ties the item to its library
  // entry.
  EXPECT_EQ(panel->GetNameList()->GetItemAt(2)->GetUserData().toStdString(), panel->Library().Entries()[2].guid);
  EXPECT_EQ(panel->GetNameList()->GetItemAt(2)->GetFixedHeight(), 30);
  EXPECT_EQ(Edit(CMacroControlUI::kNameEdit)->GetText(), QStringLiteral("macro_2"));
  EXPECT_EQ(panel->GetActionCount(), 0);
  for (const char* name : {CMacroControlUI::kActionLayout, CMacroControlUI::kMoveLayout, CMacroControlUI::kExportButton,
                           CMacroControlUI::kDeleteButton, CMacroControlUI::kRenameButton}) {
    EXPECT_TRUE(panel->Child(name)->IsEnabled()) << name;
  }
  // No macro file until the first save.
  EXPECT_FALSE(fs::exists(dir / (panel->Library().Entries()[2].guid + ".mac")));
  // The library file, by contrast, is rewritten at once with the new name in place.
  EXPECT_EQ(ReadJson(dir / "macro.config")["MacroInfo"][2]["MacroName"].asString(), "macro_2");
}

TEST_F(MacroPanel, AFullLibraryTakesNoNewMacro) {
  std::vector<std::pair<std::string, std::string>> entries;
  // Fills the library with 50 entries. NewMacro then answers with an empty name and adds no list
  // item.
  for (int i = 0; i < 50; ++i) entries.push_back({"m" + std::to_string(i), "g" + std::to_string(i)});
  WriteLibrary(entries);
  Bind();
  EXPECT_EQ(panel->NewMacro(), QString());
  EXPECT_EQ(panel->GetNameList()->GetCount(), 50);
}

TEST_F(MacroPanel, RenamingFollowsTheNameRules) {
  using R = config_store::MacroLibrary::RenameResult;
  WriteLibrary({{"alpha", "g1"}, {"beta", "g2"}});
  Bind();
  // Renaming with nothing selected returns index -1 and no name.
  CMacroControlUI::RenameOutcome none = panel->RenameMacro();
  EXPECT_EQ(none.index, -1);
  EXPECT_TRUE(none.name.isEmpty());
  panel->SelectMacro(1);
  struct Case {
    const char* typed;
    R result;
    const char* name;
    int index;
  };
  // The cases run in order against the same selected entry 1, so the last, successful one leaves
  // it named gamma. A rejected name reports the entry's index, while a blank one reports -1 and
  // the name IsEmpty.
  const Case cases[] = {
      {"beta", R::kTaken, "", 1},       // its own name counts as taken
      {"ALPHA", R::kTaken, "", 1},      // any case
      {"   ", R::kBlank, "IsEmpty", -1},
      {"gamma", R::kDone, "gamma", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(Edit(CMacroControlUI::kNameEdit), QString::fromLatin1(c.typed));
    const CMacroControlUI::RenameOutcome r = panel->RenameMacro();
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.name, QString::fromLatin1(c.name));
    EXPECT_EQ(r.index, c.index);
  }
  // A successful rename reaches the list item, the panel's names and macro.config.
  EXPECT_EQ(panel->GetNameList()->GetItemAt(1)->GetText(), QStringLiteral("gamma"));
  EXPECT_EQ(panel->GetMacroNames()[1], QStringLiteral("gamma"));
  EXPECT_EQ(ReadJson(dir / "macro.config")["MacroInfo"][1]["MacroName"].asString(), "gamma");
}

TEST_F(MacroPanel, ImportingTheSameFileTwiceGivesTwoNamesAndAForeignFileChangesNothing) {
  Bind();
  const fs::path src = talvo::test::MakeTempDir("macro_src");
  WriteMacroFile(src / "m.mac", R"({"Action":"down","Button":4,"Type":10,"Delay":"15"})");
  // The imported name comes from the file name m.mac, not from the MacroName x written inside it.
  // The second import of the same file is given m_1.
  const auto first = panel->ImportMacroFile(src / "m.mac");
  ASSERT_TRUE(first.ok());
  const auto second = panel->ImportMacroFile(src / "m.mac");
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(panel->GetMacroNames(), (std::vector<QString>{"m", "m_1"}));
  // The last import is selected and shown, with its one event read back as type 10, button 4,
  // down, delay 15.
  EXPECT_EQ(panel->GetSelectedMacro(), 1);
  EXPECT_EQ(Rows(), std::vector<std::string>{"10/4/d/15"});
  EXPECT_EQ(panel->GetLastImportPath(), src / "m.mac");

  WriteText(src / "profile.mac", R"({"profileUUID":"x","Device":[]})");
  WriteText(src / "text.mac", "not json at all");
  // A JSON file of another kind and a file that is not JSON are both refused as kNotMacro, and
  // neither the list nor macro.config grows.
  for (const char* bad : {"profile.mac", "text.mac"}) {
    const auto r = panel->ImportMacroFile(src / bad);
    EXPECT_EQ(r.error, config_store::MacroLibrary::ImportResult::kNotMacro) << bad;
  }
  EXPECT_EQ(panel->GetMacroNames().size(), 2u);
  EXPECT_EQ(ReadJson(dir / "macro.config")["MacroInfo"].size(), 2u);

  const fs::path out = src / "out.mac";
  // Export writes the selected macro, m_1, and its bytes must equal the file it was imported from.
  ASSERT_TRUE(panel->ExportMacroFile(out));
  EXPECT_EQ(ReadText(out), ReadText(src / "m.mac"));
}

TEST_F(MacroPanel, DeletingTheSecondOfFiveRenumbersProfilesAndShowsTheFirst) {
  WriteLibrary({{"m0", "g0"}, {"m1", "g1"}, {"m2", "g2"}, {"m3", "g3"}, {"m4", "g4"}});
  // Each library entry gets a .mac file named after its guid, with no events.
  for (int i = 0; i < 5; ++i) WriteMacroFile(dir / ("g" + std::to_string(i) + ".mac"), "");
  // A profile whose keys play macros 1, 2, 3 and 4 (type 0x70, param1 = macro).
  const fs::path profile = dir / "p.Json";
  // Key 1 plays macro 2, the one deleted below. Its DefaultAssignment 1049088 is 0x100200, the
  // value checked after the delete.
  WriteText(profile, R"({"Device":[{"KeyList":[{"Assignment":7340288,"DefaultAssignment":1048832},
      {"Assignment":7340544,"DefaultAssignment":1049088},{"Assignment":7340800,"DefaultAssignment":1049344},
      {"Assignment":7341056,"DefaultAssignment":1049600}]}]})");
  Bind();
  panel->SelectMacro(2);
  int deleted = -2;
  // The deleted index is written through the out pointer, and the listed profile files have their
  // macro keys renumbered.
  const auto r = panel->DeleteMacro({profile}, 0, &deleted);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(panel->GetMacroNames(), (std::vector<QString>{"m0", "m1", "m3", "m4"}));
  // After the delete, the first macro becomes the selected one and its name shows in the edit.
  EXPECT_EQ(panel->GetSelectedMacro(), 0);
  EXPECT_EQ(Edit(CMacroControlUI::kNameEdit)->GetText(), QStringLiteral("m0"));
  EXPECT_FALSE(fs::exists(dir / "g2.mac"));
  // 0x700100 stays, 0x700200 returns to its default 0x100200, 0x700300 -> 0x700200, 0x700400 -> 0x700300.
  const Json::Value keys = ReadJson(profile)["Device"][0]["KeyList"];
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0]["Assignment"].asInt(), 0x700100);
  EXPECT_EQ(keys[1]["Assignment"].asInt(), 0x100200);
  EXPECT_EQ(keys[2]["Assignment"].asInt(), 0x700200);
  EXPECT_EQ(keys[3]["Assignment"].asInt(), 0x700300);

  // Deleting down to nothing leaves the editor switched off.
  for (int i = 0; i < 4; ++i) {
    // Four deletes at index 0 empty the library. An empty profile list and a null out pointer are
    // both accepted.
    panel->SelectMacro(0);
    ASSERT_TRUE(panel->DeleteMacro({}, 0, nullptr).ok());
  }
  EXPECT_TRUE(panel->GetMacroNames().empty());
  EXPECT_EQ(panel->GetSelectedMacro(), -1);
  EXPECT_FALSE(panel->Child(CMacroControlUI::kDeleteButton)->IsEnabled());
  // With no macro left, the delete fails as kNoSuchMacro and still reports -1 through the out
  // pointer.
  EXPECT_EQ(panel->DeleteMacro({}, 0, &deleted).error, config_store::MacroLibrary::DeleteResult::kNoSuchMacro);
  EXPECT_EQ(deleted, -1);
}

// ---- recording ----------------------------------------------------------------------------

TEST_F(MacroPanel, AHeldKeyRecordsOneDownAndOneUp) {
  BindWithOneMacro();
  // kDelayNone keeps every delay at 0, so only the event fields vary.
  ASSERT_TRUE(panel->StartRecording(panels::kDelayNone));
  for (int i = 0; i < 5; ++i) Key(RecordVariant::kAppend, 0x1E, false, true);  // auto-repeat
  Key(RecordVariant::kAppend, 0x1E, false, false);
  Key(RecordVariant::kAppend, 0x36, false, true);  // right Shift as keyboards send it
  Key(RecordVariant::kAppend, 0x36, false, false);
  Key(RecordVariant::kAppend, 0x64, false, true);  // no such key
  // The five repeated presses give a single down row. An ordinary key is stored as type 10 with
  // its usage (4 for A), and a modifier as type 9 with its modifier value (0x20, which is 32, for
  // right Shift). Scan 0x64 adds nothing.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"10/4/d/0", "10/4/u/0", "9/32/d/0", "9/32/u/0"}));
  EXPECT_EQ(panel->GetActionNameText(0), QStringLiteral("keyboard_key_A"));
  EXPECT_EQ(panel->GetActionActionText(0), QStringLiteral("macro_action_down_text"));
  EXPECT_EQ(panel->GetActionActionText(1), QStringLiteral("macro_action_up_text"));
  EXPECT_EQ(panel->GetActionNameText(2), QStringLiteral("keyboard_key_RShift"));
  // The selection follows the newest row, here the fourth.
  EXPECT_EQ(panel->GetSelectedAction(), 3);
  EXPECT_EQ(panel->GetActionRow(0)->GetName(), QStringLiteral("macro_action"));
  EXPECT_EQ(panel->GetActionRow(0)->GetFixedHeight(), 30);
}

TEST_F(MacroPanel, EachDelayModeGivesItsDelays) {
  // Press A at +0, release at +300, press B at +310, release at +400 (ms
  // after the recording started).
  struct Case {
    int mode;
    std::vector<std::string> delays;
  };
  // Recorded mode gives each row the time until the next event, and the last row 0: 300 - 0, 310 -
  // 300 and 400 - 310. Fixed mode puts the typed 120 on every row, the last included, and no delay
  // gives 0 throughout.
  const Case cases[] = {
      {panels::kDelayRecorded, {"300", "10", "90", "0"}},
      {panels::kDelayFixed, {"120", "120", "120", "120"}},
      {panels::kDelayNone, {"0", "0", "0", "0"}},
  };
  BindWithOneMacro();
  Type(Edit(CMacroControlUI::kFixedEdit), QStringLiteral("120"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each case starts from an empty list and the same start tick, so the delays depend only on
    // the mode.
    panel->DeleteAllActions();
    now = 50000;
    ASSERT_TRUE(panel->StartRecording(c.mode));
    Key(RecordVariant::kAppend, 0x1E, false, true);
    now += 300;
    Key(RecordVariant::kAppend, 0x1E, false, false);
    now += 10;
    Key(RecordVariant::kAppend, 0x30, false, true);
    now += 90;
    Key(RecordVariant::kAppend, 0x30, false, false);
    panel->StopRecording();
    EXPECT_EQ(Delays(), c.delays);
    ASSERT_EQ(panel->GetActionCount(), 4);
    // B's scan code 0x30 is stored as button 5, and the third row's event carries the same delay
    // its row shows.
    EXPECT_EQ(Text(panel->GetActionEvent(2)), "10/5/d/" + c.delays[2]);
  }
}

TEST_F(MacroPanel, AMeasuredDelayStopsAt65535) {
  BindWithOneMacro();
  ASSERT_TRUE(panel->StartRecording(panels::kDelayRecorded));
  Tap(0x1E);
  // The 100000 ms gap lands on the second row, A's release, and is cut to 65535. The taps
  // themselves take no time, so the other rows get 0.
  now += 100000;
  Tap(0x30);
  EXPECT_EQ(Delays(), (std::vector<std::string>{"0", "65535", "0", "0"}));
}

TEST_F(MacroPanel, AFixedDelayOf70000IsStoredAndShownAs65535) {
  BindWithOneMacro();
  Type(Edit(CMacroControlUI::kFixedEdit), QStringLiteral("70000"));
  // Reading the fixed delay clamps 70000 to 65535 and writes the clamped value back into the edit.
  EXPECT_EQ(panel->ReadFixedDelay(), 65535u);
  EXPECT_EQ(Edit(CMacroControlUI::kFixedEdit)->GetText(), QStringLiteral("65535"));
  // Typing 70000 again shows that StartRecording reads and clamps the edit itself, with no
  // ReadFixedDelay call before it.
  Type(Edit(CMacroControlUI::kFixedEdit), QStringLiteral("70000"));
  ASSERT_TRUE(panel->StartRecording(panels::kDelayFixed));
  Tap(0x1E);
  EXPECT_EQ(Delays(), (std::vector<std::string>{"65535", "65535"}));
  EXPECT_EQ(panel->GetFixedDelay(), 65535u);
}

TEST_F(MacroPanel, RecordingLocksTheEditorAndShowsTheStopButton) {
  BindWithOneMacro();
  ASSERT_TRUE(panel->StartRecording(panels::kDelayRecorded));
  // Settle runs before the visibility checks, so the swap of start and stop buttons has reached
  // the page.
  TestWindow::Settle();
  EXPECT_TRUE(panel->IsRecording());
  EXPECT_FALSE(panel->Child(CMacroControlUI::kStartButton)->IsVisible());
  EXPECT_TRUE(panel->Child(CMacroControlUI::kStopButton)->IsVisible());
  EXPECT_FALSE(panel->Child(CMacroControlUI::kNameTab)->IsMouseEnabled());
  EXPECT_FALSE(panel->Child(CMacroControlUI::kActionList)->IsMouseEnabled());
  EXPECT_FALSE(panel->Child(CMacroControlUI::kActionTab)->IsEnabled());
  EXPECT_FALSE(panel->Child(CMacroControlUI::kDelayTab)->IsEnabled());
  panel->StopRecording();
  EXPECT_TRUE(panel->Child(CMacroControlUI::kStartButton)->IsVisible());
  EXPECT_FALSE(panel->Child(CMacroControlUI::kStopButton)->IsVisible());
  EXPECT_TRUE(panel->Child(CMacroControlUI::kActionList)->IsMouseEnabled());
  EXPECT_TRUE(panel->Child(CMacroControlUI::kDelayTab)->IsEnabled());
  // Without a macro there is nothing to record into.
  panel->SelectMacro(-1);
  EXPECT_FALSE(panel->StartRecording(panels::kDelayRecorded));
  EXPECT_FALSE(panel->IsRecording());
}

TEST_F(MacroPanel, TheClickOnTheStopButtonIsNotRecorded) {
  BindWithOneMacro();
  ASSERT_TRUE(panel->StartRecording(panels::kDelayNone));
  TestWindow::Settle();
  // The stop button's screen rectangle is read after the page settles with recording on, and it
  // must be non-empty for the clicks below to land on it.
  const QRect stop = panel->StopButtonScreenRect();
  ASSERT_FALSE(stop.isEmpty());
  Mouse(RecordVariant::kAppend, input::WM_RBUTTONDOWN, stop.center());  // not the left button: recorded
  Mouse(RecordVariant::kAppend, input::WM_RBUTTONUP, stop.center());
  // Both the left press and the left release on the stop button are dropped, while the right click
  // on it is kept.
  Mouse(RecordVariant::kAppend, input::WM_LBUTTONDOWN, stop.center());
  Mouse(RecordVariant::kAppend, input::WM_LBUTTONUP, stop.center());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1/2/d/0", "1/2/u/0"}));
  // One pixel above and to the left of the rectangle is outside it, so this left press is recorded
  // as button 1.
  Mouse(RecordVariant::kAppend, input::WM_LBUTTONDOWN, stop.topLeft() - QPoint(1, 1));
  // A second left press with no release between them is dropped.
  Mouse(RecordVariant::kAppend, input::WM_LBUTTONDOWN, stop.topLeft() - QPoint(5, 5));  // same message again
  // XBUTTON1 is stored as button 8, named mouse_key_back. The wheel has no row and adds nothing.
  Mouse(RecordVariant::kAppend, input::WM_XBUTTONDOWN, {}, input::XBUTTON1);
  Mouse(RecordVariant::kAppend, input::WM_MOUSEWHEEL);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1/2/d/0", "1/2/u/0", "1/1/d/0", "1/8/d/0"}));
  EXPECT_EQ(panel->GetActionNameText(3), QStringLiteral("mouse_key_back"));
}

TEST_F(MacroPanel, AStopClickPendingFromTheLastRecordingDoesNotHideTheFirstClick) {
  BindWithOneMacro();
  ASSERT_TRUE(panel->StartRecording(panels::kDelayNone));
  TestWindow::Settle();
  // This press on the stop button is dropped, and the recording is then stopped directly, without
  // the release a real click would send.
  Mouse(RecordVariant::kAppend, input::WM_LBUTTONDOWN, panel->StopButtonScreenRect().center());
  panel->StopRecording();
  ASSERT_TRUE(panel->StartRecording(panels::kDelayNone));
  // The next left press, away from the button, is recorded, so the press dropped in the earlier
  // recording has no effect on this one.
  Mouse(RecordVariant::kAppend, input::WM_LBUTTONDOWN);
  EXPECT_EQ(Rows(), std::vector<std::string>{"1/1/d/0"});
}

TEST_F(MacroPanel, TheVariantsPlaceTheRowAndTheMeasuredDelay) {
  // Rows A, B, C with delays 5, 6, 7; B (row 1) selected; then Z pressed
  // 40 ms after the recording started.
  struct Case {
    RecordVariant variant;
    std::vector<std::string> rows;
    int selected;
  };
  // The 40 ms goes on the row just before Z, and Z itself gets 0. Append puts Z last and gives C
  // 40, InsertBefore puts Z before B and gives A 40, and InsertAfter puts Z after B and gives B
  // 40. Replace swaps B for Z and keeps B's delay of 6. The selection then points at B for
  // InsertBefore and at Z otherwise.
  const Case cases[] = {
      {RecordVariant::kAppend, {"10/4/d/5", "10/5/d/6", "10/6/d/40", "10/29/d/0"}, 3},
      {RecordVariant::kInsertBefore, {"10/4/d/40", "10/29/d/0", "10/5/d/6", "10/6/d/7"}, 2},
      {RecordVariant::kInsertAfter, {"10/4/d/5", "10/5/d/40", "10/29/d/0", "10/6/d/7"}, 2},
      {RecordVariant::kReplace, {"10/4/d/5", "10/29/d/6", "10/6/d/7"}, 1},
  };
  BindWithOneMacro();
  const fs::path file = dir / "abc.mac";
  WriteMacroFile(file, R"({"Action":"down","Button":4,"Type":10,"Delay":"5"},
                          {"Action":"down","Button":5,"Type":10,"Delay":"6"},
                          {"Action":"down","Button":6,"Type":10,"Delay":"7"})");
  // The measured delay needs a recorded event first.
  ASSERT_TRUE(panel->StartRecording(panels::kDelayRecorded));
  // Recording Z once beforehand gives the panel a recorded event. The rows it leaves are replaced
  // when the file is loaded below.
  Key(RecordVariant::kAppend, 0x2C, false, true);
  panel->StopRecording();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    // Each case reloads A, B and C with delays 5, 6 and 7, selects B, and presses Z 40 ms after
    // the start.
    panel->LoadMacroFile(file);
    panel->SelectAction(1);
    now = 70000;
    ASSERT_TRUE(panel->StartRecording(panels::kDelayRecorded));
    now += 40;
    Key(c.variant, 0x2C, false, true);  // Z
    panel->StopRecording();
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(panel->GetSelectedAction(), c.selected);
  }
  // Without a selected row only appending records.
  panel->LoadMacroFile(file);
  ASSERT_TRUE(panel->StartRecording(panels::kDelayNone));
  for (RecordVariant v : {RecordVariant::kInsertBefore, RecordVariant::kInsertAfter, RecordVariant::kReplace}) {
    Key(v, 0x2C, false, true);
    Key(v, 0x2C, false, false);
  }
  // After the load no row is selected, so all six presses and releases of the other variants go
  // unrecorded.
  EXPECT_EQ(panel->GetActionCount(), 3);
}

TEST_F(MacroPanel, RecordingStopsAt4000Rows) {
  BindWithOneMacro();
  std::string events;
  // 4001 events, one more than the 4000-row limit.
  for (int i = 0; i < 4001; ++i) events += std::string(i ? "," : "") + R"({"Action":"down","Button":1,"Type":1,"Delay":"1"})";
  const fs::path file = dir / "big.mac";
  WriteMacroFile(file, events);
  const config_store::MacroReadReport report = panel->LoadMacroFile(file);
  // The one event past the limit is counted in beyondLimit and not loaded.
  EXPECT_EQ(report.beyondLimit, 1);
  ASSERT_EQ(panel->GetActionCount(), 4000);
  ASSERT_TRUE(panel->StartRecording(panels::kDelayNone));
  Tap(0x1E);
  panel->StopRecording();
  panel->SelectAction(10);
  panel->InsertMouseAction(input::WM_LBUTTONDOWN, 0);
  // At 4000 rows, both the recorded tap and the inserted mouse press are refused.
  EXPECT_EQ(panel->GetActionCount(), 4000);
  ASSERT_TRUE(panel->SaveCurrentMacro());
  const fs::path saved = dir / (panel->Library().Entries()[0].guid + ".mac");
  // Saving writes exactly the 4000 rows, to the file named after the first library entry's guid.
  EXPECT_EQ(ReadJson(saved)["Events"].size(), 4000u);
}

// ---- editing ------------------------------------------------------------------------------

TEST_F(MacroPanel, InsertedMovesAndButtonsGoAfterTheSelectionWithTheFixedDelay) {
  BindWithOneMacro();
  Type(Edit(CMacroControlUI::kFixedEdit), QStringLiteral("33"));
  // Reading the fixed delay stores 33 for the inserts below.
  panel->ReadFixedDelay();
  Type(Edit(CMacroControlUI::kLeftEdit), QStringLiteral("300"));
  Type(Edit(CMacroControlUI::kRightEdit), QStringLiteral("7"));
  Type(Edit(CMacroControlUI::kUpEdit), QStringLiteral("255"));
  Type(Edit(CMacroControlUI::kDownEdit), QStringLiteral(""));
  // The second argument picks the move and the edit it reads: 0 left, 1 right, 2 up, 3 down. Left
  // and right are type 4, up and down are type 5, and left and up are stored as down events while
  // right and down are stored as up events. 300 keeps its low 8 bits (300 - 256 = 44), and the
  // empty down edit gives 0.
  panel->InsertMouseAction(CMacroControlUI::kMoveMessage, 0);  // into the empty list: first
  EXPECT_EQ(Rows(), std::vector<std::string>{"4/44/d/33"});     // 300 in 8 bits
  EXPECT_EQ(panel->GetActionActionText(0), QStringLiteral("44"));
  EXPECT_EQ(panel->GetActionNameText(0), QStringLiteral("mouse_move_to_left_text"));
  // Each insert goes after the selected row and selects the new one, so the moves come out in call
  // order.
  panel->InsertMouseAction(CMacroControlUI::kMoveMessage, 1);
  panel->InsertMouseAction(CMacroControlUI::kMoveMessage, 2);
  panel->InsertMouseAction(CMacroControlUI::kMoveMessage, 3);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"4/44/d/33", "4/7/u/33", "5/255/d/33", "5/0/u/33"}));
  panel->SelectAction(-1);
  // With no selection the row goes after the first one. Here WM_XBUTTONDOWN with 1 is stored as
  // button 8.
  panel->InsertMouseAction(input::WM_XBUTTONDOWN, 1);  // no selection: after the first row
  panel->SelectAction(0);
  // Inserting after row 0 pushes the previous row 1 down. WM_XBUTTONUP with 0 is stored as button
  // 16, named mouse_key_forward, and becomes the selection.
  panel->InsertMouseAction(input::WM_XBUTTONUP, 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"4/44/d/33", "1/16/u/33", "1/8/d/33", "4/7/u/33", "5/255/d/33",
                                              "5/0/u/33"}));
  EXPECT_EQ(panel->GetSelectedAction(), 1);
  EXPECT_EQ(panel->GetActionNameText(1), QStringLiteral("mouse_key_forward"));
}

TEST_F(MacroPanel, RowsMoveUpDownToTheTopAndBottomAndNeverPastTheEnds) {
  BindWithOneMacro();
  const fs::path file = dir / "abcd.mac";
  WriteMacroFile(file, R"({"Action":"down","Button":4,"Type":10,"Delay":"1"},
                          {"Action":"up","Button":5,"Type":10,"Delay":"2"},
                          {"Action":"down","Button":1,"Type":1,"Delay":"3"},
                          {"Action":"up","Button":30,"Type":5,"Delay":"4"})");
  // The four rows as Text prints them: two key events, a left press and a type 5 move.
  const std::string a = "10/4/d/1", b = "10/5/u/2", c = "1/1/d/3", d = "5/30/u/4";
  enum Op { kUp, kDown, kTop, kBottom, kDelete };
  struct Case {
    int select;
    Op op;
    std::vector<std::string> rows;
    int selected;
  };
  // A move at an end, or with nothing selected, leaves the order alone. Otherwise the moved row
  // stays selected at its new place. Deleting selects the row that takes the deleted one's place,
  // or the new last row when the last one was deleted.
  const Case cases[] = {
      {0, kUp, {a, b, c, d}, 0},
      {0, kTop, {a, b, c, d}, 0},
      {3, kDown, {a, b, c, d}, 3},
      {3, kBottom, {a, b, c, d}, 3},
      {1, kUp, {b, a, c, d}, 0},
      {1, kDown, {a, c, b, d}, 2},
      {2, kTop, {c, a, b, d}, 0},
      {1, kBottom, {a, c, d, b}, 3},
      {-1, kUp, {a, b, c, d}, -1},
      {1, kDelete, {a, c, d}, 1},
      {3, kDelete, {a, b, c}, 2},
  };
  for (const Case& k : cases) {
    // Reloading before each case restores the order a, b, c, d.
    panel->LoadMacroFile(file);
    panel->SelectAction(k.select);
    switch (k.op) {
      case kUp: panel->MoveActionUp(); break;
      case kDown: panel->MoveActionDown(); break;
      case kTop: panel->MoveActionToTop(); break;
      case kBottom: panel->MoveActionToBottom(); break;
      case kDelete: panel->DeleteAction(); break;
    }
    EXPECT_EQ(Rows(), k.rows) << "select " << k.select;
    EXPECT_EQ(panel->GetSelectedAction(), k.selected) << "select " << k.select;
  }
  // A moved row keeps its looks.
  panel->LoadMacroFile(file);
  panel->SelectAction(3);
  // Moving d to the top keeps the name and action texts it had.
  panel->MoveActionToTop();
  EXPECT_EQ(panel->GetActionNameText(0), QStringLiteral("mouse_move_to_down_text"));
  EXPECT_EQ(panel->GetActionActionText(0), QStringLiteral("30"));
  // Clearing all rows also clears the selection.
  panel->DeleteAllActions();
  EXPECT_EQ(panel->GetActionCount(), 0);
  EXPECT_EQ(panel->GetSelectedAction(), -1);
}

TEST_F(MacroPanel, AFileWithBadEventsLoadsWhatIsValidAndSaysWhatWasNot) {
  BindWithOneMacro();
  const fs::path file = dir / "bad.mac";
  WriteMacroFile(file, R"({"Action":"down","Button":4,"Type":10},
                          {"Action":"up","Button":4,"Type":10,"Delay":"-5"},
                          {"Action":"DOWN","Button":32,"Type":9,"Delay":99999},
                          {"Action":"down","Button":4,"Type":77,"Delay":"1"},
                          "nonsense",
                          {"Action":"down","Button":300,"Type":1,"Delay":"1"},
                          {"Action":"down","Button":0,"Type":2,"Delay":"12abc"},
                          {"Action":"down","Button":16,"Type":1,"Delay":"8"})");
  const config_store::MacroReadReport r = panel->LoadMacroFile(file);
  // The kept rows, in file order: the missing delay reads as 0, "-5" as 0, 99999 as 65535 and
  // "12abc" as 12. The action "DOWN" does not match "down" and loads as a release. Type 77, the
  // bare string and button 300 are left out.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"10/4/d/0", "10/4/u/0", "9/32/u/65535", "2/0/d/12", "1/16/d/8"}));
  EXPECT_EQ(r.missingDelays, 1);
  EXPECT_EQ(r.negativeDelays, 1);
  EXPECT_EQ(r.hugeDelays, 1);
  // LeftOut adds the unknown kind to the two bad events, 1 + 2 = 3. Rows whose delay was only
  // corrected are kept and not counted.
  EXPECT_EQ(r.unknownKinds, 1);
  EXPECT_EQ(r.badEvents, 2);
  EXPECT_EQ(panel->GetLastLoadReport().LeftOut(), 3);
  EXPECT_EQ(panel->GetActionNameText(2), QStringLiteral("keyboard_key_RShift"));
  EXPECT_EQ(panel->GetActionNameText(3), QString());  // kind 2: a mouse event without a name
  EXPECT_EQ(panel->GetActionNameText(4), QStringLiteral("mouse_key_forward"));
  // A file that is not JSON, an empty one and a missing one give no rows.
  for (const char* text : {"{{{", ""}) {
    WriteText(file, text);
    panel->LoadMacroFile(file);
    EXPECT_EQ(panel->GetActionCount(), 0) << text;
  }
  panel->LoadMacroFile(dir / "missing.mac");
  EXPECT_EQ(panel->GetActionCount(), 0);
}

TEST_F(MacroPanel, SavingWritesEveryRowWithItsTypedDelayAsText) {
  BindWithOneMacro();
  ASSERT_TRUE(panel->StartRecording(panels::kDelayNone));
  Tap(0x1E);
  panel->StopRecording();
  // The tap gives two rows, then a move with argument 2 goes after the selected last row.
  panel->InsertMouseAction(CMacroControlUI::kMoveMessage, 2);
  // The user edits the delays: empty, too large, and a plain number.
  panel->GetActionRow(0)->FindSubControl("macro_delay")->SetText(QString());
  panel->GetActionRow(1)->FindSubControl("macro_delay")->SetText(QStringLiteral("999999"));
  panel->GetActionRow(2)->FindSubControl("macro_delay")->SetText(QStringLiteral("1500"));
  ASSERT_TRUE(panel->SaveCurrentMacro());
  // Saving turns the typed delays into stored ones: empty becomes 0, 999999 is cut to 65535 and
  // 1500 is kept. The rows then show those values.
  EXPECT_EQ(Delays(), (std::vector<std::string>{"0", "65535", "1500"}));
  const config_store::MacroEntry& e = panel->Library().Entries()[0];
  const Json::Value doc = ReadJson(dir / (e.guid + ".mac"));
  EXPECT_EQ(doc["Version"].asInt(), 64);
  EXPECT_EQ(doc["MacroName"].asString(), "macro_1");
  EXPECT_EQ(doc["Guid"].asString(), e.guid);
  ASSERT_EQ(doc["Events"].size(), 3u);
  // For each saved event: action, button, type and delay. The move comes out as type 5, button 10,
  // down.
  const char* expected[][4] = {{"down", "4", "10", "0"}, {"up", "4", "10", "65535"}, {"down", "10", "5", "1500"}};
  for (Json::ArrayIndex i = 0; i < 3; ++i) {
    const Json::Value& ev = doc["Events"][i];
    EXPECT_EQ(ev["Action"].asString(), expected[i][0]);
    EXPECT_EQ(ev["Button"].asString(), expected[i][1]);
    EXPECT_EQ(ev["Type"].asString(), expected[i][2]);
    // The delay is written as a JSON string, not as a number.
    EXPECT_TRUE(ev["Delay"].isString());
    EXPECT_EQ(ev["Delay"].asString(), expected[i][3]);
  }
  // Showing the macro again reads back what was saved; discarding edits too.
  panel->GetActionRow(2)->FindSubControl("macro_delay")->SetText(QStringLiteral("7"));
  // Showing the macro again rereads the saved file, so the unsaved 7 in row 2 is lost.
  panel->ShowSelectedMacro();
  EXPECT_EQ(Delays(), (std::vector<std::string>{"0", "65535", "1500"}));
}

TEST_F(MacroPanel, EveryTextOfThePageIsInBothLanguages) {
  std::set<QString> ids;
  // A generic lambda cannot name itself, so it takes itself as self to recurse over the control
  // tree. Only ids of resource texts that are set are kept.
  auto collect = [&ids](CControlUI* c, auto&& self) -> void {
    if (!c) return;
    if (c->IsResourceText() && !c->GetTextId().isEmpty()) ids.insert(c->GetTextId());
    for (CControlUI* child : c->GetChildControls()) self(child, self);
  };
  collect(panel, collect);
  // Texts the panel sets at run time are not in the tree, so the action, message, key and mouse
  // texts are added by hand.
  ids.insert({"macro_action_down_text", "macro_action_up_text"});
  for (const char* id : {CMacroControlUI::kImportUnreadableText, CMacroControlUI::kImportNotMacroText,
                         CMacroControlUI::kImportFailedText, CMacroControlUI::kExportFailedText,
                         CMacroControlUI::kDeleteFailedText, CMacroControlUI::kRenameFailedText,
                         CMacroControlUI::kSaveFailedText, CMacroControlUI::kLoadReportText, CMacroControlUI::kFullText,
                         "macro_recording_no_macro_text"}) {
    ids.insert(QString::fromLatin1(id));
  }
  for (int i = 0; i < panels::kMacroKeyRowCount; ++i) ids.insert(QString::fromStdString(panels::MacroKeyTextId(i)));
  for (const panels::MacroMouseRow& r : panels::MacroMouseTable()) ids.insert(QString::fromLatin1(r.textId));
  // A floor on the count, so an empty collection cannot pass unnoticed.
  EXPECT_GT(ids.size(), 150u);
  for (const char* lang : {"lan_en.xml", "lan_cn.xml"}) {
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(QString::fromLatin1(lang)));
    for (const QString& id : ids) {
      EXPECT_FALSE(CResourceManager::GetInstance()->GetText(id).isEmpty()) << lang << ": " << id.toStdString();
    }
  }
  // The language is reset so that it does not carry past this test.
  CResourceManager::GetInstance()->ResetLanguage();
}

TEST_F(MacroPanel, Picture) {
  ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml")));
  // Three macros, with Combo jump at index 1 getting seven events of mixed kinds from g2.mac.
  WriteLibrary({{"Reload", "g1"}, {"Combo jump", "g2"}, {"Burst fire", "g3"}});
  WriteMacroFile(dir / "g2.mac", R"({"Action":"down","Button":44,"Type":10,"Delay":"35"},
      {"Action":"up","Button":44,"Type":10,"Delay":"120"},
      {"Action":"down","Button":2,"Type":9,"Delay":"20"},
      {"Action":"down","Button":1,"Type":1,"Delay":"15"},
      {"Action":"up","Button":1,"Type":1,"Delay":"40"},
      {"Action":"down","Button":12,"Type":5,"Delay":"10"},
      {"Action":"up","Button":2,"Type":9,"Delay":"0"})");
  Bind();
  panel->SelectMacro(1);
  // Selecting macro 1 and its row 3 sets the page shown in the first picture.
  panel->SelectAction(3);
  TestWindow::Settle();
  QWidget* top = page->window.GetWidget();
  const QImage shot = talvo::test::Render(top, 1);
  // Saved in the gallery folder; a failed save fails the test.
  ASSERT_TRUE(shot.save(GalleryDir() + QStringLiteral("/macro-page.png")));
  ASSERT_TRUE(panel->StartRecording(panels::kDelayRecorded));
  TestWindow::Settle();
  // The second picture shows the recording state with the Chinese texts, rendered with argument 2
  // and saved to an @2x file.
  ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_cn.xml")));
  TestWindow::Settle();
  ASSERT_TRUE(talvo::test::Render(top, 2).save(GalleryDir() + QStringLiteral("/macro-page-recording-cn@2x.png")));
  panel->StopRecording();
  CResourceManager::GetInstance()->ResetLanguage();
  // All seven rows are still there after rendering, switching language and stopping the recording.
  EXPECT_EQ(panel->GetActionCount(), 7);
}

}  // namespace
