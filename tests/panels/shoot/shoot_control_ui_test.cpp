// The shooting panel on real widgets: its layout, binding the way the mouse
// does it, selecting guns and bullets, saving a bullet when an edit loses the
// focus, reset, import and export, and a picture of the panel.

#include "panels/shoot/shoot_control_ui.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>

#include "../../platform/dui/dui_test_util.h"
#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "panels/panel_classes.h"
#include "platform/dui/button.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/label.h"
#include "platform/dui/resource_manager.h"

namespace fs = std::filesystem;
using config_store::ShootImportResult;
using config_store::ShootPatternPath;
using panels::CShootControlUI;
using namespace dui;
using talvo::test::TestWindow;

using talvo::test::GalleryDir;

namespace {

// Parses with the config store's own JSON reader, so the tests see a file's contents through that
// reader and not through a separate parser.
Json::Value ReadJson(const fs::path& path) { return config_store::JsonFileUtil().ParseJsonFile(path); }

// Binary and truncating, so the file holds exactly the given bytes with no newline translation; an
// empty string leaves an empty file, which is how one test makes an empty gun pattern.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Reads the whole file as bytes, so comparisons catch any change, even one that only reformats the
// JSON.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Flattens one event to "Action/Button/Delay/Type", so
// {"Action":"down","Button":3,"Delay":5,"Type":4} gives "down/3/5/4"; a null slot stays "null",
// which keeps an absent event apart from one filled with zeros.
std::string Event(const Json::Value& e) {
  if (e.isNull()) return "null";
  return e["Action"].asString() + "/" + std::to_string(e["Button"].asInt()) + "/" +
         std::to_string(e["Delay"].asInt()) + "/" + std::to_string(e["Type"].asInt());
}

// The mouse page as the main window builds it: the panel from the page
// layout, its contents expanded from the panel's own layout by the callback.
const char* kPage = R"(<Window size="760,420"><VerticalLayout inset="10,10,10,10" bkcolor="#FF1B1E23">
    <ShootControl name="ShootControlItem"><ShootKeySetControlUI/></ShootControl>
    </VerticalLayout></Window>)";


// Page builds a test window from a layout string, kPage by default; Panel looks the panel up by
// the name kPage gives it.
class Page : public talvo::test::PanelPage<CShootControlUI> {
 public:
  explicit Page(const char* layout = kPage) : PanelPage(layout) {}
  CShootControlUI* Panel() { return Find("ShootControlItem"); }
};

class ShootPanel : public talvo::test::SkinResourcesTest {
 protected:
  // Each test gets its own defaults folder holding copies of the four gun patterns from the
  // program's default data folder, so tests can compare against and reset to them without touching
  // the installed files. The assert also fails if the folder already exists.
  void SetUp() override {
    SkinResourcesTest::SetUp();
    ASSERT_TRUE(fs::create_directories(defaults));
    for (int g = 0; g < 4; ++g) fs::copy_file(ShootPatternPath(config_store::DefaultDataFolder(), g), ShootPatternPath(defaults, g));
  }

  // What the mouse does when it binds its page.
  void Bind(CShootControlUI* panel) {
    // Both folders are set before BindControls because binding reads and repairs the pattern
    // files. Selecting gun 0 and bullet 0 afterwards makes the edits show loaded values, and
    // Settle lets the queued events run before the test looks.
    panel->SetPatternFolder(dir);
    panel->SetDefaultPatternFolder(defaults);
    panel->BindControls();
    panel->SelectGun(0);
    panel->SelectBullet(0);
    TestWindow::Settle();
  }

  // The main window's rows for the panel: a bullet or gun chosen by the user,
  // an edit that loses the focus, the direction checks.
  static void Route(Page& page, CShootControlUI* panel) {
    // Select-changed is dispatched by the sender's name. A bullet or gun option's name is a prefix
    // followed by its index, so the prefix plus "7" selects bullet 7.
    page.window.AddNotifyHandler(QString::fromLatin1(notify::kSelectChanged), [panel](TNotifyUI& msg) {
      const QString name = msg.pSender->GetName();
      if (name.startsWith(CShootControlUI::kBulletOptionPrefix)) {
        // mid drops the prefix. QString::toInt returns 0 on text that is not a number.
        panel->SelectBullet(name.mid(int(strlen(CShootControlUI::kBulletOptionPrefix))).toInt());
      } else if (name.startsWith(CShootControlUI::kGunOptionPrefix)) {
        panel->SelectGun(name.mid(int(strlen(CShootControlUI::kGunOptionPrefix))).toInt());
        // After a gun change the current bullet is loaded again, so the edits show the new gun's
        // values for the same bullet number.
        panel->LoadCurrentBullet();
      } else if (name == CShootControlUI::kXCheckName) {
        panel->UpdateXDirectionText();
      } else if (name == CShootControlUI::kYCheckName) {
        panel->UpdateYDirectionText();
      }
    });
    // Each of the three edits saves the current bullet when it loses the focus. That is the only
    // route by which typed text reaches the file in these tests.
    for (const char* edit : {CShootControlUI::kXEditName, CShootControlUI::kYEditName, CShootControlUI::kDelayEditName}) {
      page.window.AddNotifyHandler(QString::fromLatin1(notify::kKillFocus), QString::fromLatin1(edit),
                                   [panel](TNotifyUI&) { panel->SaveCurrentBullet(); });
    }
    page.window.AddNotifyHandler(QString::fromLatin1(notify::kClick), QString::fromLatin1(CShootControlUI::kPrevButtonName),
                                 [panel](TNotifyUI&) { panel->SelectPreviousBullet(); });
    page.window.AddNotifyHandler(QString::fromLatin1(notify::kClick), QString::fromLatin1(CShootControlUI::kNextButtonName),
                                 [panel](TNotifyUI&) { panel->SelectNextBullet(); });
  }

  // Clicks the control's centre, then settles so the notifications and focus changes the click
  // causes have run before the caller checks.
  static void Click(CControlUI* c) {
    ASSERT_NE(c, nullptr);
    QTest::mouseClick(c, Qt::LeftButton, {}, QRect(QPoint(0, 0), c->size()).center());
    TestWindow::Settle();
  }

  // Types text into an edit as a user does, replacing what it held.
  static void Type(CEditUI* edit, const QString& text) {
    // The focus is set first so that a later focus move produces a kill-focus. selectAll makes the
    // typed keys replace the old text rather than append to it.
    QLineEdit* line = edit->GetLineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
    TestWindow::Settle();
  }

  // Sets the texts directly without any focus change, so nothing is saved; callers follow this
  // with SaveCurrentBullet.
  static void SetEdits(CShootControlUI* p, const char* x, const char* y, const char* delay) {
    p->GetXEdit()->SetText(QString::fromLatin1(x));
    p->GetYEdit()->SetText(QString::fromLatin1(y));
    p->GetDelayEdit()->SetText(QString::fromLatin1(delay));
  }

  // The X direction's text id, the X value, the Y direction's text id, the Y value and the delay,
  // joined by spaces, e.g. "mouse_move_to_left_text 3 mouse_move_to_down_text 9 40".
  static QString Shown(CShootControlUI* p) {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(p->GetXCheck()->GetTextId(), p->GetXEdit()->GetText(), p->GetYCheck()->GetTextId(), p->GetYEdit()->GetText(),
             p->GetDelayEdit()->GetText());
  }

  // Counts the selected options among the 30 bullets; a consistent selection gives exactly 1.
  static int SelectedBullets(CShootControlUI* p) {
    int n = 0;
    for (int b = 0; b < 30; ++b) n += p->GetBulletOption(b)->IsSelected() ? 1 : 0;
    return n;
  }

  fs::path File(int gun) const { return ShootPatternPath(dir, gun); }

  // Fresh folders per test. defaults names a subfolder that does not exist yet, so SetUp's
  // create_directories can succeed.
  const fs::path dir = talvo::test::MakeTempDir("mouse");
  const fs::path defaults = talvo::test::MakeTempDir("defaults") / "DefaultData";
};

}  // namespace

// Two layouts: one supplies the panel's contents, the other leaves the panel empty so it must
// build them itself.
TEST_F(ShootPanel, TheLayoutBuildsWithEveryNamedControl) {
  // Built by the window's callback, and by the panel itself when the page
  // gives it no contents.
  for (const char* layout : {kPage, R"(<Window size="760,420"><VerticalLayout>
        <ShootControl name="ShootControlItem"/></VerticalLayout></Window>)"}) {
    Page page(layout);
    // issues holds what went wrong while parsing the layout and is printed if the test fails.
    EXPECT_TRUE(page.issues.empty()) << ::testing::PrintToString(page.issues);
    CShootControlUI* panel = page.Panel();
    ASSERT_NE(panel, nullptr);
    Bind(panel);
    for (int g = 0; g < 4; ++g) EXPECT_NE(panel->GetGunOption(g), nullptr) << g;
    for (int b = 0; b < 30; ++b) EXPECT_NE(panel->GetBulletOption(b), nullptr) << b;
    EXPECT_NE(panel->GetImageSwitch(), nullptr);
    // One picture per gun, four in all.
    EXPECT_EQ(panel->GetImageSwitch()->GetCount(), 4);
    EXPECT_NE(panel->GetBulletIndexLabel(), nullptr);
    EXPECT_NE(panel->GetXCheck(), nullptr);
    EXPECT_NE(panel->GetYCheck(), nullptr);
    EXPECT_NE(panel->GetXEdit(), nullptr);
    EXPECT_NE(panel->GetYEdit(), nullptr);
    EXPECT_NE(panel->GetDelayEdit(), nullptr);
    // Names the main window routes.
    for (const char* name : {CShootControlUI::kPrevButtonName, CShootControlUI::kNextButtonName,
                             CShootControlUI::kImportButtonName, CShootControlUI::kExportButtonName,
                             CShootControlUI::kSaveButtonName, CShootControlUI::kResetButtonName,
                             CShootControlUI::kEditLayoutName}) {
      // These controls are looked up through the window by name, the same way the routing in Route
      // finds them.
      EXPECT_NE(dynamic_cast<CControlUI*>(page.window.Find(QString::fromLatin1(name))), nullptr) << name;
    }
  }
}

TEST_F(ShootPanel, BeforeBindingNothingIsSelectedAndNothingWritten) {
  Page page;
  CShootControlUI* panel = page.Panel();
  // Before any selection the bullet is -1 while the gun is already 0.
  EXPECT_EQ(panel->GetCurrentBullet(), -1);
  EXPECT_EQ(panel->GetCurrentGun(), 0);
  // Without a folder no operation touches a file (not even in the working folder).
  panel->BindControls();
  panel->SaveCurrentBullet();
  panel->ResetCurrentGun();
  // With no pattern folder set, import reports kEmptyPath and export fails instead of writing
  // anything.
  EXPECT_EQ(panel->ImportGunPattern(ShootPatternPath(defaults, 0)).error, ShootImportResult::kEmptyPath);
  EXPECT_FALSE(panel->ExportGunPattern(dir / "x.shoot"));
  // A relative pattern file name, checked so that nothing lands in the working folder either.
  EXPECT_FALSE(fs::exists("ShootData_0.Shoot"));
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ShootPanel, BindingCopiesMissingAndDamagedGunsFromTheDefaults) {
  // Gun 2 missing, gun 1 damaged, gun 3 empty, gun 0 the user's own.
  WriteText(File(0), R"({"Events":[null,null,{"Action":"down","Button":3,"Delay":5,"Type":4},{"Action":"up","Button":9,"Delay":40,"Type":5}]})");
  WriteText(File(1), "{ not json");
  WriteText(File(3), "");
  const std::string own = ReadText(File(0));
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  // Guns 1 to 3 end up byte-equal to the defaults, while gun 0, which parsed, keeps its own bytes.
  for (int g = 1; g < 4; ++g) EXPECT_EQ(ReadText(File(g)), ReadText(ShootPatternPath(defaults, g))) << g;
  EXPECT_EQ(ReadText(File(0)), own);
  // The damaged file is kept aside, not lost.
  int aside = 0;
  // Counts the files kept aside for gun 1 by their name prefix; exactly one is expected.
  for (const auto& e : fs::directory_iterator(dir)) aside += e.path().filename().string().starts_with("ShootData_1.Shoot.damaged-");
  EXPECT_EQ(aside, 1);
  // The panel shows bullet 0 of gun 0.
  EXPECT_EQ(panel->GetCurrentGun(), 0);
  EXPECT_EQ(panel->GetCurrentBullet(), 0);
  // The label is one-based: bullet 0 shows "1".
  EXPECT_EQ(panel->GetBulletIndexLabel()->GetText(), "1");
  EXPECT_TRUE(panel->GetGunOption(0)->IsSelected());
  EXPECT_TRUE(panel->GetBulletOption(0)->IsSelected());
  EXPECT_EQ(Shown(panel), "mouse_move_to_left_text 3 mouse_move_to_down_text 9 40");
}

TEST_F(ShootPanel, SelectionStaysWithinTheGunsAndBullets) {
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  struct Case {
    int select;
    int bullet;
    const char* shown;
  } cases[] = {{30, 29, "30"}, {-1, 0, "1"}, {12, 12, "13"}, {1000, 29, "30"}, {INT32_MIN, 0, "1"}};
  for (const Case& c : cases) {
    panel->SelectBullet(c.select);
    EXPECT_EQ(panel->GetCurrentBullet(), c.bullet) << c.select;
    EXPECT_EQ(panel->GetBulletIndexLabel()->GetText(), c.shown) << c.select;
    EXPECT_TRUE(panel->GetBulletOption(c.bullet)->IsSelected()) << c.select;
    EXPECT_EQ(SelectedBullets(panel), 1) << c.select;
  }
  // Previous on the first and next on the last stay where they are.
  panel->SelectBullet(0);
  panel->SelectPreviousBullet();
  EXPECT_EQ(panel->GetCurrentBullet(), 0);
  panel->SelectBullet(29);
  panel->SelectNextBullet();
  EXPECT_EQ(panel->GetCurrentBullet(), 29);
  EXPECT_EQ(panel->GetBulletIndexLabel()->GetText(), "30");
  // Gun 5 is gun 3, with its picture.
  panel->SelectGun(5);
  EXPECT_EQ(panel->GetCurrentGun(), 3);
  EXPECT_TRUE(panel->GetGunOption(3)->IsSelected());
  EXPECT_FALSE(panel->GetGunOption(0)->IsSelected());
  EXPECT_EQ(panel->GetImageSwitch()->GetCurSel(), 3);
  panel->SelectGun(-2);
  EXPECT_EQ(panel->GetCurrentGun(), 0);
  EXPECT_EQ(panel->GetImageSwitch()->GetCurSel(), 0);
}

TEST_F(ShootPanel, SwitchingGunKeepsTheBulletNumber) {
  WriteText(File(2), R"({"Events":[]})");
  {
    Json::Value doc = ReadJson(File(2));
    // 6 * 7 + 2 = 44 is bullet 7's X event and 45 its Y event. Writing index 44 of an empty array
    // fills 0 to 43 with null. Event 44 has no Delay or Type, and event 45 no Type.
    doc["Events"][6 * 7 + 2] = Json::Value(Json::objectValue);
    doc["Events"][6 * 7 + 2]["Action"] = "up";
    doc["Events"][6 * 7 + 2]["Button"] = 21;
    doc["Events"][6 * 7 + 3]["Action"] = "down";
    doc["Events"][6 * 7 + 3]["Button"] = 22;
    doc["Events"][6 * 7 + 3]["Delay"] = 23;
    config_store::JsonFileUtil().WriteJsonFile(doc, File(2));
  }
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  Route(page, panel);
  // The bullet is clicked before the gun, so the gun change must keep bullet 7. "up" on X shows as
  // right, and "down" on Y as up.
  Click(panel->GetBulletOption(7));
  EXPECT_EQ(panel->GetCurrentBullet(), 7);
  Click(panel->GetGunOption(2));
  EXPECT_EQ(panel->GetCurrentGun(), 2);
  EXPECT_EQ(panel->GetCurrentBullet(), 7);
  EXPECT_EQ(panel->GetBulletIndexLabel()->GetText(), "8");
  EXPECT_TRUE(panel->GetBulletOption(7)->IsSelected());
  EXPECT_EQ(panel->GetImageSwitch()->GetCurSel(), 2);
  EXPECT_EQ(Shown(panel), "mouse_move_to_right_text 21 mouse_move_to_up_text 22 23");
  // The previous and next buttons step through the new gun's bullets.
  Click(page.window.Find(QString::fromLatin1(CShootControlUI::kNextButtonName)));
  EXPECT_EQ(panel->GetCurrentBullet(), 8);
  EXPECT_EQ(Shown(panel), "mouse_move_to_right_text 0 mouse_move_to_down_text 0 0");
  Click(page.window.Find(QString::fromLatin1(CShootControlUI::kPrevButtonName)));
  EXPECT_EQ(panel->GetBulletIndexLabel()->GetText(), "8");
}

TEST_F(ShootPanel, AnEditLosingTheFocusSavesExactlyTheBulletsSixEvents) {
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  Route(page, panel);
  const Json::Value before = ReadJson(File(0));
  // Bullet 2 owns events 12 to 17.
  Click(panel->GetBulletOption(2));
  // 12 to the left, 30 downwards, 80 ms.
  if (!panel->GetXCheck()->IsSelected()) Click(panel->GetXCheck());
  if (panel->GetYCheck()->IsSelected()) Click(panel->GetYCheck());
  Type(panel->GetXEdit(), "12");
  Type(panel->GetYEdit(), "30");
  Type(panel->GetDelayEdit(), "80");
  // The earlier Type calls also moved the focus between edits and saved on the way. This last move
  // makes the delay edit save too.
  panel->GetXEdit()->GetLineEdit()->setFocus();  // the delay edit loses the focus
  TestWindow::Settle();

  const Json::Value after = ReadJson(File(0));
  // 30 bullets of 6 events each.
  ASSERT_EQ(after["Events"].size(), 180u);
  const char* expected[6] = {"down/1/10/1", "up/1/0/1", "down/12/5/4", "up/30/80/5", "down/0/0/4", "up/0/0/5"};
  // Distances go in the Button field of events 14 and 15, with Y downward stored as "up" and the
  // 80 ms delay on the Y event. The last two events are written as zeros.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Event(after["Events"][12 + k]), expected[k]) << 12 + k;
  for (int i = 0; i < 180; ++i) {
    // Every event outside bullet 2 must be exactly as before the edits.
    if (i < 12 || i > 17) {
      ASSERT_EQ(after["Events"][i], before["Events"][i]) << i;
    }
  }
  EXPECT_EQ(Shown(panel), "mouse_move_to_left_text 12 mouse_move_to_down_text 30 80");
}

TEST_F(ShootPanel, SavingBulletTwentyNineIntoAnEmptyList) {
  // An empty event list plus an extra key, which must survive a save.
  WriteText(File(1), R"({"Events":[],"Comment":"kept"})");
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  panel->SelectGun(1);
  panel->SelectBullet(29);
  SetEdits(panel, "4", "5", "6");
  panel->SaveCurrentBullet();
  const Json::Value doc = ReadJson(File(1));
  ASSERT_EQ(doc["Events"].size(), 180u);
  int nulls = 0;
  // Bullet 29 is events 174 to 179, so the list grows to 180 with null in every slot before 174,
  // and the Y event lands at 29 * 6 + 3 = 177.
  for (int i = 0; i < 174; ++i) nulls += doc["Events"][i].isNull() ? 1 : 0;
  EXPECT_EQ(nulls, 174);
  EXPECT_EQ(Event(doc["Events"][177]), "up/5/6/5");
  EXPECT_EQ(doc["Comment"].asString(), "kept");
}

TEST_F(ShootPanel, CapitalDownLoadsAsSelectedAndSavesInLowerCase) {
  // Capital "DOWN" on both events: it loads as left on X and up on Y.
  WriteText(File(0), R"({"Events":[null,null,{"Action":"DOWN","Button":7,"Delay":5,"Type":4},{"Action":"DOWN","Button":8,"Delay":60,"Type":5}]})");
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  EXPECT_TRUE(panel->GetXCheck()->IsSelected());
  EXPECT_TRUE(panel->GetYCheck()->IsSelected());
  EXPECT_EQ(Shown(panel), "mouse_move_to_left_text 7 mouse_move_to_up_text 8 60");
  // Until the next save the file keeps its capitals.
  EXPECT_EQ(ReadJson(File(0))["Events"][2]["Action"].asString(), "DOWN");
  panel->SaveCurrentBullet();
  const Json::Value events = ReadJson(File(0))["Events"];
  EXPECT_EQ(Event(events[2]), "down/7/5/4");
  EXPECT_EQ(Event(events[3]), "down/8/60/5");
}

// Clicking a direction changes only its text. The file, and the event lists read from it, keep the
// old direction until a save.
TEST_F(ShootPanel, TogglingADirectionChangesOnlyItsTextUntilTheNextSave) {
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  Route(page, panel);
  const std::string before = ReadText(File(0));
  const bool wasLeft = panel->GetXCheck()->IsSelected();
  Click(panel->GetXCheck());
  EXPECT_NE(panel->GetXCheck()->IsSelected(), wasLeft);
  EXPECT_EQ(panel->GetXCheck()->GetTextId(), wasLeft ? "mouse_move_to_right_text" : "mouse_move_to_left_text");
  Click(panel->GetYCheck());
  // One click leaves Y up here, so Y was down after binding.
  EXPECT_EQ(panel->GetYCheck()->GetTextId(), "mouse_move_to_up_text");
  // What the mouse would be given now is the old direction.
  EXPECT_EQ(ReadText(File(0)), before);
  EXPECT_EQ(config_store::ReadBullet(ReadJson(File(0)), 0).xLeft, wasLeft);
  // [0][2] is gun 0's event 2, the X event of bullet 0.
  EXPECT_EQ(config_store::ReadShootEventLists(dir)[0][2].down, wasLeft);
  // The next save stores it.
  panel->SaveCurrentBullet();
  const config_store::BulletSetting saved = config_store::ReadBullet(ReadJson(File(0)), 0);
  EXPECT_EQ(saved.xLeft, !wasLeft);
  EXPECT_TRUE(saved.yUp);
}

// Each case: X, Y and delay text in, and the stored values expected. 300 becomes 255, -5 becomes 0
// and 70000 becomes 65535. Empty text and "abc" give 0, " 42ms" gives 42, and a number too large
// for an int gives 255.
TEST_F(ShootPanel, ValuesTheMouseCannotCarryAreStoredAtItsLimit) {
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  struct Case {
    const char *x, *y, *delay;
    const char* shown;
  } cases[] = {
      {"300", "-5", "70000", "255 0 65535"},
      {"", "abc", " 42ms", "0 0 42"},
      {"99999999999999", "7", "0", "255 7 0"},
  };
  for (const Case& c : cases) {
    SetEdits(panel, c.x, c.y, c.delay);
    panel->SaveCurrentBullet();
    const QString shown = panel->GetXEdit()->GetText() + " " + panel->GetYEdit()->GetText() + " " + panel->GetDelayEdit()->GetText();
    const config_store::BulletSetting s = config_store::ReadBullet(ReadJson(File(0)), 0);
    EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(s.xDistance).arg(s.yDistance).arg(s.delay), QString::fromLatin1(c.shown)) << c.x;
    // When X is empty only the stored values are compared, not the edits' own texts.
    if (std::string(c.x) != "") {
      EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.x;
    }
  }
}

// Gun 1 is made to differ from its default, then reset: only gun 1's file returns to the default
// bytes, and the same bullet number is reloaded from it.
TEST_F(ShootPanel, ResetRestoresTheCurrentGunAndReloads) {
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  panel->SelectGun(1);
  panel->SelectBullet(4);
  SetEdits(panel, "99", "98", "97");
  panel->SaveCurrentBullet();
  ASSERT_NE(ReadText(File(1)), ReadText(ShootPatternPath(defaults, 1)));
  const std::string gun0 = ReadText(File(0));
  panel->ResetCurrentGun();
  EXPECT_EQ(ReadText(File(1)), ReadText(ShootPatternPath(defaults, 1)));
  EXPECT_EQ(ReadText(File(0)), gun0);
  EXPECT_EQ(panel->GetCurrentBullet(), 4);
  const config_store::BulletSetting def = config_store::ReadBullet(ReadJson(ShootPatternPath(defaults, 1)), 4);
  EXPECT_EQ(panel->GetXEdit()->GetText(), QString::number(def.xDistance));
  EXPECT_EQ(panel->GetDelayEdit()->GetText(), QString::number(def.delay));
}

// Each rejected file must leave gun 3's file and the panel's display unchanged and give a message
// id. A missing file reports unreadable, and an empty path, as from a cancelled dialog, gives no
// message at all.
TEST_F(ShootPanel, ImportTakesOnlyPatternsAndSaysWhyNot) {
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  panel->SelectGun(3);
  panel->SelectBullet(0);
  const std::string before = ReadText(File(3));
  const QString shownBefore = Shown(panel);

  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"this is not json", "shoot_import_not_json_text"},
      {R"({"profileUUID":"2024_01_01","DPIStages":[]})", "shoot_import_no_events_text"},
      {R"({"Events":[{"Action":"down","Button":4,"Delay":"10","Type":10}],"Version":64})", "shoot_import_bad_event_text"},
  };
  const fs::path source = dir / "other.shoot";
  for (const Case& c : cases) {
    WriteText(source, c.text);
    const ShootImportResult r = panel->ImportGunPattern(source);
    EXPECT_FALSE(r.ok()) << c.text;
    ASSERT_NE(CShootControlUI::ImportMessageId(r), nullptr) << c.text;
    EXPECT_STREQ(CShootControlUI::ImportMessageId(r), c.message);
    EXPECT_EQ(ReadText(File(3)), before) << c.text;
    EXPECT_EQ(Shown(panel), shownBefore) << c.text;
  }
  EXPECT_STREQ(CShootControlUI::ImportMessageId(panel->ImportGunPattern(dir / "nothing.shoot")), "shoot_import_unreadable_text");
  // A cancelled dialog: nothing to say.
  EXPECT_EQ(CShootControlUI::ImportMessageId(panel->ImportGunPattern("")), nullptr);

  // A pattern is copied as it stands and shown at once.
  const std::string pattern = R"({"Events":[null,null,{"Action":"down","Button":11,"Delay":5,"Type":4},{"Action":"up","Button":12,"Delay":13,"Type":5}]})";
  WriteText(source, pattern);
  // A valid file is copied byte for byte and shown at once, without a separate load.
  EXPECT_TRUE(panel->ImportGunPattern(source).ok());
  EXPECT_EQ(ReadText(File(3)), pattern);
  EXPECT_EQ(Shown(panel), "mouse_move_to_left_text 11 mouse_move_to_down_text 12 13");
}

// Export writes the current gun's file. It fails for an empty path and for a folder that does not
// exist.
TEST_F(ShootPanel, ExportCopiesTheCurrentGun) {
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  panel->SelectGun(2);
  const fs::path target = dir / "exported.shoot";
  EXPECT_TRUE(panel->ExportGunPattern(target));
  EXPECT_EQ(ReadText(target), ReadText(File(2)));
  EXPECT_FALSE(panel->ExportGunPattern(""));
  EXPECT_FALSE(panel->ExportGunPattern(dir / "no_such_folder" / "x.shoot"));
}

TEST_F(ShootPanel, EveryTextOfTheLayoutIsInBothLanguages) {
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  QStringList ids;
  // Collects the text id of every control in the panel that takes its text from the resources,
  // then adds the texts and message ids set only from code. The count check guards against a walk
  // that finds nothing.
  std::function<void(CControlUI*)> walk = [&](CControlUI* c) {
    if (c->IsResourceText() && !c->GetTextId().isEmpty()) ids << c->GetTextId();
    for (CControlUI* child : c->GetChildControls()) walk(child);
  };
  walk(panel);
  ids << CShootControlUI::kLeftText << CShootControlUI::kRightText << CShootControlUI::kUpText << CShootControlUI::kDownText
      << CShootControlUI::kExportFailedMessageId;
  using P = config_store::ShootDocumentProblem;
  for (auto e : {ShootImportResult::kUnreadable, ShootImportResult::kWriteFailed}) {
    ShootImportResult r;
    r.error = e;
    ids << CShootControlUI::ImportMessageId(r);
  }
  for (P p : {P::kNotJson, P::kTooLarge, P::kNoEventList, P::kTooManyEvents, P::kBadEvent}) {
    ShootImportResult r;
    r.error = ShootImportResult::kNotPattern;
    r.problem = p;
    ids << CShootControlUI::ImportMessageId(r);
  }
  ASSERT_GT(ids.size(), 20);
  // Every id must have non-empty text in both language files. The language is reset afterwards so
  // later tests see the default.
  for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
    ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QString::fromLatin1(language)));
    for (const QString& id : ids) {
      EXPECT_FALSE(dui::CResourceManager::GetInstance()->GetText(id).isEmpty()) << language << ": " << id.toStdString();
    }
  }
  dui::CResourceManager::GetInstance()->ResetLanguage();
}

TEST_F(ShootPanel, RegisteredForLayoutsUnderItsElementName) {
  // The registry entry found by class name creates a control whose layout element is
  // "ShootControl", the element kPage uses.
  auto classes = panels::PanelControlClasses();
  auto it = std::find_if(classes.begin(), classes.end(), [](const auto& c) { return std::string(c.name) == "CShootControlUI"; });
  ASSERT_NE(it, classes.end());
  std::unique_ptr<CControlUI> created(it->create());
  EXPECT_EQ(created->GetClass(), "ShootControl");
  EXPECT_NE(dynamic_cast<CShootControlUI*>(created.get()), nullptr);
}

// Renders the English panel at scale 1 and the Chinese one at scale 2, with another gun and X set
// to left, into the gallery folder.
TEST_F(ShootPanel, Picture) {
  ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml")));
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  panel->SelectGun(0);
  panel->SelectBullet(6);
  TestWindow::Settle();
  QWidget* top = page.window.GetWidget();
  const QImage shot = talvo::test::Render(top, 1);
  ASSERT_TRUE(shot.save(GalleryDir() + QStringLiteral("/shoot-panel.png")));
  panel->SelectGun(2);
  panel->GetXCheck()->Selected(true);
  panel->UpdateXDirectionText();
  TestWindow::Settle();
  ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_cn.xml")));
  TestWindow::Settle();
  ASSERT_TRUE(talvo::test::Render(top, 2).save(GalleryDir() + QStringLiteral("/shoot-panel-cn@2x.png")));
  dui::CResourceManager::GetInstance()->ResetLanguage();

  // The selected bullet carries the accent colour.
  CControlUI* bullet = panel->GetBulletOption(6);
  // A point 6 pixels up and left of the selected bullet's centre, compared without its alpha byte.
  const QPoint at = bullet->mapTo(top, QRect(QPoint(0, 0), bullet->size()).center() + QPoint(-6, -6));
  EXPECT_EQ(shot.pixel(at) & 0xFFFFFF, 0x46B3A6u);
}

TEST_F(ShootPanel, ATypedValueIsKeptWhenTheUserClicksAnotherBulletOrGun) {
  Page page;
  CShootControlUI* panel = page.Panel();
  Bind(panel);
  Route(page, panel);
  // Clicking a bullet takes the focus from the edit first, so the value lands
  // in the bullet it was typed for, not in the one clicked.
  Type(panel->GetYEdit(), "44");
  Click(panel->GetBulletOption(5));
  EXPECT_EQ(panel->GetCurrentBullet(), 5);
  EXPECT_EQ(config_store::ReadBullet(ReadJson(File(0)), 0).yDistance, 44);
  EXPECT_NE(config_store::ReadBullet(ReadJson(File(0)), 5).yDistance, 44);
  Type(panel->GetDelayEdit(), "123");
  // Likewise the delay is saved into gun 0's bullet 5 before gun 1 loads, and the edit then shows
  // gun 1's own delay.
  Click(panel->GetGunOption(1));
  EXPECT_EQ(config_store::ReadBullet(ReadJson(File(0)), 5).delay, 123);
  EXPECT_EQ(panel->GetCurrentGun(), 1);
  EXPECT_EQ(panel->GetDelayEdit()->GetText(), QString::number(config_store::ReadBullet(ReadJson(File(1)), 5).delay));
}
