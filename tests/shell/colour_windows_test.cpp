// The colour picker and the audio-light style window on real widgets:
// typed channels, preset and collected colours and their file, the start
// from the file, the close codes, the DPI check; the style window's tabs,
// sliders and names; the main window's start-up, "okbtn" and reset with the
// companion's signal seen by a client on the private bus.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <sstream>

#include "config_store/json_file_util.h"
#include "ipc_test_support.h"
#include "platform/dui/button.h"
#include "platform/dui/color_palette.h"
#include "platform/dui/edit.h"
#include "platform/dui/messages.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/slider.h"
#include "platform/ipc/program_service.h"
#include "platform/sys/debug_output.h"
#include "shell/colour_select_wnd.h"
#include "shell/music_wnd.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using namespace talvo::test;
using shell::CColorSelectWnd;
using shell::MusicWnd;

// Reads the whole file as bytes into a string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Parses the text through the program's JSON helper, so tests compare parsed documents rather than
// formatting.
Json::Value ReadJson(const fs::path& p) { return config_store::JsonFileUtil::ParseJsonText(ReadText(p)); }

// Layout files kept beside the tests, used to open windows whose layouts lack a control.
fs::path Fixture(const char* name) { return TestSourceDir() / "shell" / "fixtures" / name; }

// Collects the debug output while it lives.
class DebugLines {
 public:
  // The sink captures this, so the collector must outlive any output written while the sink is
  // installed; the destructor removes it.
  DebugLines() {
    sys::SetDebugSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~DebugLines() { sys::SetDebugSink(nullptr); }
  bool Has(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
  std::vector<std::string> lines;
};

// A picker that loads its layout from a given file instead of its own, used to open it on a
// fixture layout.
class PickerOnLayout : public CColorSelectWnd {
 public:
  PickerOnLayout(config_store::ColourOptionFile file, QString layout)
      : CColorSelectWnd(std::move(file)), layout_(std::move(layout)) {}

 protected:
  QString GetSkinFile() override { return layout_; }

 private:
  QString layout_;
};

// A style window on a given layout file, in the same way PickerOnLayout works for the picker.
class MusicOnLayout : public MusicWnd {
 public:
  explicit MusicOnLayout(QString layout) : layout_(std::move(layout)) {}

 protected:
  QString GetSkinFile() override { return layout_; }

 private:
  QString layout_;
};

// Runs `open` (which shows a window modally); once the window of class
// className is up, `act` gets it.
void WhileOpen(const QString& className, const std::function<void(QWidget*)>& act, const std::function<void()>& open) {
  bool acted = false;
  QTimer poll;
  // The timer fires every 10 ms while open() runs its modal loop. The first tick that finds the
  // window runs act, and the acted flag ignores the ticks that keep coming until the loop ends.
  // act must close the window, or open() never returns.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* window = FindTopLevel(className);
    if (acted || !window) return;
    acted = true;
    // Settle runs first so the window's pending events are handled before act drives it.
    Settle();
    act(window);
  });
  poll.start(10);
  open();
  // The timer is stopped only after open() returns, so it covers the whole modal run.
  poll.stop();
  EXPECT_TRUE(acted) << "the window never showed";
}

template <typename T>
T* In(QWidget* window, const char* name) {
  // dynamic_cast gives nullptr both for a missing name and for a control of another type; the
  // expectation names the control that failed.
  auto* c = dynamic_cast<T*>(FindControlIn(window, QString::fromLatin1(name)));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Types text into an edit (replacing what it holds) and moves the focus to
// another edit, so the first one loses it.
void Type(QWidget* window, const char* edit, const QString& text, const char* next) {
  QLineEdit* line = In<dui::CEditUI>(window, edit)->GetLineEdit();
  line->setFocus();
  // Selecting everything makes the new text replace the old. Empty text is sent as Delete on that
  // selection; Latin-1 text goes in as key presses, and anything else through insert.
  line->selectAll();
  if (text.isEmpty()) QTest::keyClick(line, Qt::Key_Delete);
  else if (text.toLatin1() == text.toUtf8()) QTest::keyClicks(line, text);
  else line->insert(text);  // typed through an input method
  // Moving the focus to next makes the first edit lose it; Settle then handles the events that
  // follow.
  In<dui::CEditUI>(window, next)->GetLineEdit()->setFocus();
  Settle();
}

class ColourWindowsTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // Loads the English language file so the layouts resolve their texts; TearDown resets the
    // language for later tests.
    ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml")));
    // Each test gets a fresh folder, so the colour file always starts out missing.
    dir = MakeTempDir("colour");
  }
  void TearDown() override {
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }

  config_store::ColourOptionFile File() const {
    // The user copy lives in the test's folder, and the default copy is the standard one, so the
    // picker writes only to the temporary folder.
    return config_store::ColourOptionFile(dir / "color_option_info.config",
                                          config_store::ColourOptionFile::Standard().DefaultPath());
  }

  // Opens the picker as the main window does (without one), runs act while
  // it is open, and returns the close code.
  dui::UINT RunPicker(CColorSelectWnd& picker, dui::ARGB initial, const std::function<void(QWidget*)>& act) {
    // The picker is created visible at 800 × 572 with multicolour made unavailable.
    EXPECT_TRUE(picker.Create(nullptr, QStringLiteral("PalletDialog"), dui::WS_POPUP | dui::WS_VISIBLE,
                              dui::WS_EX_TOOLWINDOW, 0, 0, 800, 572));
    picker.SetColour(initial);
    picker.SetMultiColourAvailable(false);
    // 99 is none of the close codes, so a run that never set code shows up in the comparison.
    dui::UINT code = 99;
    WhileOpen(QStringLiteral("ColorSelectWnd"), act, [&] { code = picker.ShowModal(); });
    return code;
  }

  fs::path dir;
};

// ---- colour picker ----------------------------------------------------------------

TEST_F(ColourWindowsTest, TypedChannelsAreHeldToAByteAndMakeTheColour) {
  // Each case starts from 0xFF102030 (red 16, green 32, blue 48), types into one channel, and
  // gives the expected colour and the three edit texts afterwards.
  struct Case {
    const char* edit;
    const char* typed;
    dui::ARGB colour;
    const char* shown[3];
  } cases[] = {
      {"color_edit_r", "300", 0xFFFF2030u, {"255", "32", "48"}},
      {"color_edit_g", "", 0xFF100030u, {"16", "0", "48"}},
      {"color_edit_b", "7", 0xFF102007u, {"16", "32", "7"}},
      {"color_edit_r", "-5", 0xFF002030u, {"0", "32", "48"}},
      {"color_edit_g", "x1", 0xFF100030u, {"16", "0", "48"}},
      {"color_edit_b", "255", 0xFF1020FFu, {"16", "32", "255"}},
  };
  CColorSelectWnd picker(File());
  const dui::UINT code = RunPicker(picker, 0xFF102030u, [&](QWidget* w) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.edit) + " \"" + c.typed + "\"");
      picker.SetColour(0xFF102030u);
      // Focus goes to green after red and to red otherwise, so the typed edit always loses focus
      // to a different edit.
      const char* next = std::string(c.edit) == "color_edit_r" ? "color_edit_g" : "color_edit_r";
      Type(w, c.edit, QString::fromLatin1(c.typed), next);
      // Typed values are held to 0..255, and text that is not a number counts as 0. For example,
      // "300" in red gives 255 and so 0xFFFF2030, while "-5", "x1" and "" each give 0 in their
      // channel.
      EXPECT_EQ(picker.GetColour(), c.colour);
      EXPECT_EQ(In<dui::CColorPaletteUI>(w, "Pallet")->GetSelectColor(), c.colour);
      // The palette's selection and the preview's background follow the typed colour.
      EXPECT_EQ(In<dui::CControlUI>(w, "color_show_btn")->GetBkColor(), c.colour);
      const char* edits[3] = {"color_edit_r", "color_edit_g", "color_edit_b"};
      for (int i = 0; i < 3; ++i) EXPECT_EQ(In<dui::CEditUI>(w, edits[i])->GetText(), c.shown[i]) << edits[i];
    }
    Click(In<dui::CControlUI>(w, "okbtn"));
  });
  // The last case left blue at 255, and OK keeps that colour: 0xFF1020FF.
  EXPECT_EQ(code, CColorSelectWnd::kChosen);
  EXPECT_EQ(picker.GetColour(), 0xFF1020FFu);
}

TEST_F(ColourWindowsTest, APresetFillsTheSelectedSlotAndTheFileKeepsIt) {
  CColorSelectWnd picker(File());
  RunPicker(picker, 0xFF102030u, [&](QWidget* w) {
    // A fresh file: the default copy was written over the missing user copy.
    EXPECT_EQ(ReadJson(picker.File().UserPath()), ReadJson(picker.File().DefaultPath()));
    EXPECT_EQ(picker.GetCollectedSlot(), -1);  // the default stores a slot: none selected

    // An empty slot only becomes the slot.
    Click(In<dui::CControlUI>(w, "collect_color_option_3"));
    // Selecting the empty slot changes neither the colour nor the file.
    EXPECT_EQ(picker.GetCollectedSlot(), 3);
    // The preview keeps the starting colour, 0xFF102030.
    EXPECT_EQ(In<dui::CControlUI>(w, "color_show_btn")->GetBkColor(), 0xFF102030u);
    EXPECT_EQ(ReadJson(picker.File().UserPath()), ReadJson(picker.File().DefaultPath()));

    // Preset 8 (blue) goes into the slot.
    Click(In<dui::CControlUI>(w, "color_option_8"));
    auto* slot = In<dui::COptionUI>(w, "collect_color_option_3");
    // A filled slot shows its colour both unselected and selected, loses its border, and carries
    // user data "1".
    EXPECT_TRUE(slot->IsSelected());
    EXPECT_EQ(slot->GetBkColor(), 0xFF0000FFu);
    EXPECT_EQ(slot->GetSelectedBkColor(), 0xFF0000FFu);
    EXPECT_EQ(slot->GetUserData(), "1");
    EXPECT_EQ(slot->GetBorderSize(), 0);
    EXPECT_EQ(picker.GetPaletteIndex(), 8);
    EXPECT_EQ(picker.GetColour(), 0xFF0000FFu);
    EXPECT_EQ(In<dui::CEditUI>(w, "color_edit_b")->GetText(), "255");
    const Json::Value doc = ReadJson(picker.File().UserPath());
    const Json::Value& root = doc["coloroptioninfo"];
    // The file stores colours as eight hex digits with alpha first, and records both the selected
    // slot and the selected preset.
    EXPECT_EQ(root["palletDialogcollectcoloroption"][3]["color"].asString(), "FF0000FF");
    EXPECT_EQ(root["palletDialogcollectcoloroption"][3]["UserData"].asString(), "1");
    EXPECT_EQ(root["palletDialogcollectcoloroption_selectitem"].asInt(), 3);
    EXPECT_EQ(root["palletDialogcoloroption_selectitem"].asInt(), 8);
    EXPECT_EQ(root["palletDialogcoloroption"][8]["color"].asString(), "FF0000FF");

    // Another empty slot, then back to the filled one: it shows its colour.
    Click(In<dui::CControlUI>(w, "collect_color_option_5"));
    EXPECT_EQ(picker.GetCollectedSlot(), 5);
    Click(In<dui::CControlUI>(w, "color_option_0"));  // red into slot 5
    // Clicking a filled slot loads its colour into the preview, the palette and the edits; blue
    // gives red 0 and blue 255.
    Click(In<dui::CControlUI>(w, "collect_color_option_3"));
    EXPECT_EQ(picker.GetCollectedSlot(), 3);
    EXPECT_EQ(In<dui::CControlUI>(w, "color_show_btn")->GetBkColor(), 0xFF0000FFu);
    EXPECT_EQ(In<dui::CColorPaletteUI>(w, "Pallet")->GetSelectColor(), 0xFF0000FFu);
    EXPECT_EQ(In<dui::CEditUI>(w, "color_edit_r")->GetText(), "0");
    EXPECT_EQ(In<dui::CEditUI>(w, "color_edit_b")->GetText(), "255");
    Click(In<dui::CControlUI>(w, "okbtn"));
  });
  EXPECT_EQ(picker.GetColour(), 0xFF0000FFu);  // the preview's colour
  const Json::Value root = ReadJson(picker.File().UserPath())["coloroptioninfo"];
  // Slot 5 kept red from preset 0, and the stored selected slot is the last one clicked, 3.
  EXPECT_EQ(root["palletDialogcollectcoloroption"][5]["color"].asString(), "FFFF0000");
  EXPECT_EQ(root["palletDialogcollectcoloroption_selectitem"].asInt(), 3);
}

TEST_F(ColourWindowsTest, TheWindowStartsFromTheStoredFile) {
  // The file selects preset 7 and slot 2, leaves slot 1 null, and fills slots 0, 2 and 3 with user
  // data "", "1" and "x". Slot 2's colour is written in lower case.
  WriteText(dir / "color_option_info.config", R"({"coloroptioninfo": {
      "palletDialogcoloroption_selectitem": 7,
      "palletDialogcollectcoloroption": [
        {"color": "FF000000", "UserData": ""},
        null,
        {"color": "ff123456", "UserData": "1"},
        {"color": "FF00FF00", "UserData": "x"}],
      "palletDialogcollectcoloroption_selectitem": 2}})");
  CColorSelectWnd picker(File());
  RunPicker(picker, 0xFF010203u, [&](QWidget* w) {
    // The stored preset index is taken, but the stored slot is not selected on start.
    EXPECT_EQ(picker.GetPaletteIndex(), 7);
    EXPECT_EQ(picker.GetCollectedSlot(), -1);
    auto* filled = In<dui::COptionUI>(w, "collect_color_option_2");
    // Only the slot whose user data is "1" shows its colour, which is read whatever the hex case.
    EXPECT_EQ(filled->GetBkColor(), 0xFF123456u);
    EXPECT_EQ(filled->GetSelectedBkColor(), 0xFF123456u);
    EXPECT_EQ(filled->GetBorderSize(), 0);
    auto* marked = In<dui::COptionUI>(w, "collect_color_option_3");
    // Slots with other user data show white with a border, and their user data is kept.
    EXPECT_EQ(marked->GetBkColor(), 0xFFFFFFFFu);
    EXPECT_EQ(marked->GetUserData(), "x");
    EXPECT_NE(marked->GetBorderSize(), 0);
    EXPECT_EQ(In<dui::COptionUI>(w, "collect_color_option_0")->GetBkColor(), 0xFFFFFFFFu);
    // No slot is selected: a typed colour fills none.
    Type(w, "color_edit_g", QStringLiteral("99"), "color_edit_r");
    EXPECT_EQ(filled->GetBkColor(), 0xFF123456u);
    // Green 99 is 0x63, so 0xFF010203 becomes 0xFF016303.
    EXPECT_EQ(picker.GetColour(), 0xFF016303u);
    Click(In<dui::CControlUI>(w, "closebtn"));
  });
}

TEST_F(ColourWindowsTest, CloseCodesOfEveryWayOut) {
  struct Case {
    const char* button;
    dui::UINT code;
  } cases[] = {{"okbtn", CColorSelectWnd::kChosen}, {"closebtn", CColorSelectWnd::kClosed},
               {"laterbtn", CColorSelectWnd::kClosed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Each case uses a fresh picker, since every run ends with its window closed.
    CColorSelectWnd picker(File());
    const dui::UINT code = RunPicker(picker, 0xFF445566u, [&](QWidget* w) {
      Click(In<dui::CControlUI>(w, c.button));
    });
    EXPECT_EQ(code, c.code);
  }
  // Without a palette "okbtn" closes with 2.
  PickerOnLayout bare(File(), QString::fromStdString(Fixture("pallet_without_palette.xml").string()));
  EXPECT_EQ(RunPicker(bare, 0xFF445566u, [&](QWidget* w) { Click(In<dui::CControlUI>(w, "okbtn")); }),
            CColorSelectWnd::kNoPalette);
}

TEST_F(ColourWindowsTest, TheMainWindowTakesOnlyAChosenColourAndSurvivesADesktopClose) {
  TestMainWnd w;
  ASSERT_TRUE(w.CreateMainWindow());
  ASSERT_TRUE(WaitFor([&] { return IsUp(w); }));
  // picked starts as an engaged optional, so EXPECT_FALSE(picked) later can only pass if
  // PickColour itself returned nothing.
  std::optional<dui::ARGB> picked = 0;
  WhileOpen(QStringLiteral("ColorSelectWnd"), [&](QWidget* win) {
    EXPECT_TRUE(w.IsColourPickerOpen());
    // A second request while one is open gets nothing.
    EXPECT_FALSE(w.PickColour(0xFF000000u));
    // The multicolour row is hidden in the picker that the main window opens.
    EXPECT_FALSE(FindControlIn(win, "7color_layout")->IsVisible());
    Type(win, "color_edit_r", QStringLiteral("1"), "color_edit_g");
    Click(In<dui::CControlUI>(win, "okbtn"));
  }, [&] { picked = w.PickColour(0xFF00FF00u); });
  // Starting from 0xFF00FF00, red typed as 1 gives 0xFF01FF00.
  EXPECT_EQ(picked, std::optional<dui::ARGB>(0xFF01FF00u));
  EXPECT_FALSE(w.IsColourPickerOpen());

  // Two ways out without choosing: the picker's own close button, and a close from the desktop
  // through the widget's close().
  for (const char* way : {"closebtn", "desktop"}) {
    SCOPED_TRACE(way);
    WhileOpen(QStringLiteral("ColorSelectWnd"), [&](QWidget* win) {
      Type(win, "color_edit_r", QStringLiteral("9"), "color_edit_g");
      if (std::string(way) == "desktop") win->close();
      else Click(In<dui::CControlUI>(win, way));
    }, [&] { picked = w.PickColour(0xFF00FF00u); });
    EXPECT_FALSE(picked);
    // Only the picker's run ended: the main window is still there and a
    // later nested loop runs its full time.
    EXPECT_TRUE(dui::IsWindow(w.GetHWND()));
    bool timerRan = false;
    // The 30 ms single-shot timer must fire inside WaitFor's loop, which shows that loop was not
    // cut short.
    QTimer::singleShot(30, [&] { timerRan = true; });
    EXPECT_TRUE(WaitFor([&] { return timerRan; }));
  }
  w.DestroyWindow();
  ClearQuitRequest();
}

TEST_F(ColourWindowsTest, AnUnsupportedDpiFallsBackToNinetySix) {
  DebugLines debug;
  CColorSelectWnd picker(File());
  ASSERT_TRUE(picker.Create(nullptr, QStringLiteral("PalletDialog"), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW));
  // The width at the default 96 DPI is the base for the scaled widths below.
  const int width96 = picker.GetWidget()->width();
  picker.SetWindowDpi(144);
  EXPECT_EQ(picker.GetWindowDpi(), 144);
  // 144 / 96 = 1.5, so the width grows by half; for example, 800 becomes 1200.
  EXPECT_EQ(picker.GetWidget()->width(), width96 * 3 / 2);
  // 100 is not accepted: an error line is logged and everything goes back to 96, widget width
  // included.
  picker.SetWindowDpi(100);
  EXPECT_TRUE(debug.Has("SET_WND DPI SET ERROR"));
  EXPECT_EQ(picker.GetWindowDpi(), 96);
  EXPECT_EQ(picker.GetPaintManager()->GetDPI(), 96);
  EXPECT_EQ(picker.GetWidget()->width(), width96);
  picker.DestroyWindow();
}

TEST_F(ColourWindowsTest, MulticolourShowsThePictureAndAnyColourEndsIt) {
  CColorSelectWnd picker(File());
  ASSERT_TRUE(picker.Create(nullptr, QStringLiteral("PalletDialog"), dui::WS_POPUP | dui::WS_VISIBLE,
                            dui::WS_EX_TOOLWINDOW, 0, 0, 800, 572));
  // With multicolour available, the 7color row shows and its checkbox works.
  picker.SetMultiColourAvailable(true);
  WhileOpen(QStringLiteral("ColorSelectWnd"), [&](QWidget* w) {
    auto* multi = In<dui::CCheckBoxUI>(w, "7color");
    auto* preview = In<dui::CControlUI>(w, "color_show_btn");
    EXPECT_TRUE(FindControlIn(w, "7color_layout")->IsVisible());
    Click(multi);
    EXPECT_TRUE(picker.GetMultiColour());
    // In multicolour the preview shows a picture instead of a colour.
    EXPECT_EQ(preview->GetBkImage(), "common/base1.png");
    // Picking preset 2 (0xFFFFFF00) ends multicolour, unchecks the box and clears the picture.
    Click(In<dui::CControlUI>(w, "color_option_2"));
    EXPECT_FALSE(picker.GetMultiColour());
    EXPECT_FALSE(multi->IsChecked());
    EXPECT_EQ(preview->GetBkImage(), "");
    EXPECT_EQ(preview->GetBkColor(), 0xFFFFFF00u);
    picker.SetMultiColour(true);
    EXPECT_TRUE(multi->IsChecked());
    // Making multicolour unavailable also unchecks and disables the box, even right after
    // SetMultiColour(true).
    picker.SetMultiColourAvailable(false);
    EXPECT_FALSE(multi->IsChecked());
    EXPECT_FALSE(multi->IsEnabled());
    Click(In<dui::CControlUI>(w, "closebtn"));
  }, [&] { picker.ShowModal(); });
}

// ---- style window -------------------------------------------------------------------

config_store::AudioStyleSet SampleStyles(uint8_t current) {
  // Four named styles, each with red, green and blue levels; current picks one, and 7 in a test
  // below selects no tab.
  config_store::AudioStyleSet set;
  set.current = current;
  set.names = {"One", "Two", "Three", "Four"};
  // levels[k] holds style k's red, green and blue: style 1 is 3, 4, 5 and style 3 is 9, 2, 1.
  set.levels = {{{1, 0, 2}, {3, 4, 5}, {6, 7, 8}, {9, 2, 1}}};
  return set;
}

dui::UINT RunStyles(MusicWnd& wnd, const config_store::AudioStyleSet& set, const std::function<void(QWidget*)>& act) {
  // HasStyleControls is checked before SetStyles, so a layout lacking the controls fails here
  // rather than inside act.
  EXPECT_TRUE(wnd.Create(nullptr, QStringLiteral("  "), dui::WS_POPUP | dui::WS_VISIBLE, dui::WS_EX_TOOLWINDOW, 0, 0,
                         369, 276));
  EXPECT_TRUE(wnd.HasStyleControls());
  wnd.SetStyles(set);
  dui::UINT code = 99;
  WhileOpen(QStringLiteral("MusicWnd"), act, [&] { code = wnd.ShowModal(); });
  return code;
}

std::array<int, 3> Sliders(QWidget* w) {
  return {In<dui::CSliderUI>(w, "audio_r_slider")->GetValue(), In<dui::CSliderUI>(w, "audio_g_slider")->GetValue(),
          In<dui::CSliderUI>(w, "audio_b_slider")->GetValue()};
}

TEST_F(ColourWindowsTest, TabsShowTheirOwnLevelsAndSlidersChangeTheSelectedStyle) {
  MusicWnd wnd;
  // Style 1 is current, so the second tab is selected (tabs are numbered from 1) and the sliders
  // show 3, 4, 5 on a 0 to 9 range.
  const dui::UINT code = RunStyles(wnd, SampleStyles(1), [&](QWidget* w) {
    EXPECT_TRUE(In<dui::COptionUI>(w, "audio_select_tab2")->IsSelected());
    EXPECT_EQ(Sliders(w), (std::array<int, 3>{3, 4, 5}));
    EXPECT_EQ(In<dui::CSliderUI>(w, "audio_r_slider")->GetMaxValue(), 9);
    EXPECT_EQ(In<dui::CEditUI>(w, "audio_edit_name3")->GetText(), "Three");
    Click(In<dui::CControlUI>(w, "audio_select_tab4"));
    EXPECT_EQ(Sliders(w), (std::array<int, 3>{9, 2, 1}));
    // Clicking tab 4 makes style 3 current and loads its levels, 9, 2, 1.
    EXPECT_EQ(wnd.GetStyles().current, 3);
    // Two steps up on green, by keys.
    auto* green = In<dui::CSliderUI>(w, "audio_g_slider");
    green->setFocus();
    QTest::keyClick(green, Qt::Key_Right);
    QTest::keyClick(green, Qt::Key_Right);
    Settle();
    // Green 2 plus two steps is 4; only the selected style changed, and style 1 kept 3, 4, 5.
    EXPECT_EQ(wnd.GetStyles().levels[3], (std::array<uint8_t, 3>{9, 4, 1}));
    EXPECT_EQ(wnd.GetStyles().levels[1], (std::array<uint8_t, 3>{3, 4, 5}));
    Click(In<dui::CControlUI>(w, "okbtn"));
  });
  EXPECT_EQ(code, MusicWnd::kConfirmed);
}

TEST_F(ColourWindowsTest, WithNoTabSelectedASliderChangesStyleZero) {
  MusicWnd wnd;
  // Current 7 matches none of the four tabs.
  const dui::UINT code = RunStyles(wnd, SampleStyles(7), [&](QWidget* w) {
    for (int k = 1; k <= 4; ++k) {
      EXPECT_FALSE(In<dui::COptionUI>(w, ("audio_select_tab" + std::to_string(k)).c_str())->IsSelected());
    }
    auto* blue = In<dui::CSliderUI>(w, "audio_b_slider");
    blue->setFocus();
    // End moves blue to the slider's maximum, 9.
    QTest::keyClick(blue, Qt::Key_End);
    Settle();
    Click(In<dui::CControlUI>(w, "closebtn"));
  });
  EXPECT_EQ(code, MusicWnd::kClosed);
  // The slider wrote into style 0, and the window's styles keep that change after closing, while
  // current stays 7.
  EXPECT_EQ(wnd.GetStyles().levels[0][2], 9);
  EXPECT_EQ(wnd.GetStyles().current, 7);
}

TEST_F(ColourWindowsTest, AnEmptiedNameBecomesTheStylesFallbackName) {
  MusicWnd wnd;
  RunStyles(wnd, SampleStyles(0), [&](QWidget* w) {
    // Emptying name 3 replaces it at once with the fallback name for index 2, shown in the edit.
    Type(w, "audio_edit_name3", QString(), "audio_edit_name1");
    EXPECT_EQ(In<dui::CEditUI>(w, "audio_edit_name3")->GetText(), QString::fromUtf8("第三组"));
    // A name outside Latin-1 goes in through insert and is kept as UTF-8.
    Type(w, "audio_edit_name1", QString::fromUtf8("低音"), "audio_edit_name2");
    Click(In<dui::CControlUI>(w, "okbtn"));
  });
  EXPECT_EQ(wnd.GetStyles().names, (std::array<std::string, 4>{"低音", "Two", "第三组", "Four"}));
  // Fallback names are indexed from 0: index 0 is the first style and 3 the fourth.
  EXPECT_STREQ(MusicWnd::FallbackName(0), "第一组");
  EXPECT_STREQ(MusicWnd::FallbackName(1), "第二组");
  EXPECT_STREQ(MusicWnd::FallbackName(3), "第四组");
}

// ---- the main window's styles, with the companion on the bus ---------------------------

class StyleCompanionTest : public ColourWindowsTest {
 protected:
  void SetUp() override {
    ColourWindowsTest::SetUp();
    // The counter gives each test its own connection names, so a connection left from an earlier
    // test cannot clash with this one.
    static int n = 0;
    ++n;
    svcName = QStringLiteral("styles-svc%1").arg(n);
    clientName = QStringLiteral("styles-client%1").arg(n);
    svcBus = std::make_unique<QDBusConnection>(PrivateBusEnvironment::Bus().Connect(svcName));
    client = std::make_unique<QDBusConnection>(PrivateBusEnvironment::Bus().Connect(clientName));
    service = std::make_unique<ipc::ProgramService>(OnBus(*svcBus, MakeTempDir("lock") / "l.lock"));
    ASSERT_TRUE(service->TryBecomePrimary().primary);
    ASSERT_TRUE(listener.Listen(*client, QStringLiteral("org.talvo.QM640")));
    // The user copy is removed before and after each test, so every test starts from the default
    // copy.
    userFile = keeperPaths.UserPath();
    fs::remove(userFile);
  }
  void TearDown() override {
    // The service goes before the connection it was built on; then both connections are dropped
    // and disconnected by name.
    service.reset();
    svcBus.reset();
    client.reset();
    QDBusConnection::disconnectFromBus(svcName);
    QDBusConnection::disconnectFromBus(clientName);
    fs::remove(userFile);
    ColourWindowsTest::TearDown();
  }
  std::vector<std::string> Styles() const {
    std::vector<std::string> out;
    for (const std::string& s : listener.received) {
      // rfind at position 0 matches only at the start, so this keeps the lines that begin with
      // "CompanionStyle".
      if (s.rfind("CompanionStyle", 0) == 0) out.push_back(s);
    }
    return out;
  }
  void StartWindow(TestMainWnd& w) {
    ASSERT_TRUE(w.CreateMainWindow());
    ASSERT_TRUE(WaitFor([&] { return IsUp(w); }));
  }

  const config_store::AudioStyleKeeper keeperPaths = config_store::AudioStyleKeeper::Standard();
  fs::path userFile;
  QString svcName, clientName;
  std::unique_ptr<QDBusConnection> svcBus, client;
  std::unique_ptr<ipc::ProgramService> service;
  SignalListener listener;
};

TEST_F(StyleCompanionTest, AtStartTheStyleInUseReachesTheCompanionAndAnUnknownStyleGivesStyleZero) {
  // nAudioStyle 7 names no style, so style 0 is used (red 4, green 0, blue 6); style 3's levels
  // are present but unused.
  WriteText(userFile, R"({"Device": {"AudioLightInfo": {"nAudioStyle": 7,
      "nStyleR0": 4, "nStyleG0": 0, "nStyleB0": 6, "nStyleR3": 9, "nStyleG3": 9, "nStyleB3": 9}}})");
  DebugLines debug;
  TestMainWnd w(service.get());
  StartWindow(w);
  ASSERT_TRUE(WaitUntil([&] { return !Styles().empty(); }));
  EXPECT_EQ(Styles(), std::vector<std::string>{"CompanionStyle 4 1 6"});  // green 0 goes out as 1
  // The debug line is checked exactly as written.
  EXPECT_TRUE(debug.Has("2222222222"));
  EXPECT_EQ(ReadJson(userFile)["Device"]["AudioLightInfo"]["nAudioStyle"].asInt(), 7);  // the file keeps it
  w.DestroyWindow();
  ClearQuitRequest();
}

TEST_F(StyleCompanionTest, OkSendsAndWritesTheStylesCloseDoesNeither) {
  TestMainWnd w(service.get());
  StartWindow(w);
  // A missing user copy starts as the default copy.
  EXPECT_EQ(ReadJson(userFile), ReadJson(keeperPaths.DefaultPath()));
  ASSERT_TRUE(WaitUntil([&] { return Styles().size() == 1; }));
  EXPECT_EQ(Styles().front(), "CompanionStyle 9 1 0");  // default style 1: 9, 0, 0

  // Closed: nothing sent, nothing written.
  const std::string before = ReadText(userFile);
  // The file's exact text is compared afterwards, so even a rewrite with the same values would
  // fail.
  WhileOpen(QStringLiteral("MusicWnd"), [&](QWidget* win) {
    EXPECT_TRUE(w.IsStyleWindowOpen());
    Click(In<dui::CControlUI>(win, "audio_select_tab3"));
    Click(In<dui::CControlUI>(win, "closebtn"));
  }, [&] { w.OpenStyleWindow(); });
  EXPECT_FALSE(w.IsStyleWindowOpen());
  // 100 ms gives any late signal time to arrive before the count.
  QTest::qWait(100);
  EXPECT_EQ(Styles().size(), 1u);
  EXPECT_EQ(ReadText(userFile), before);

  // OK: style 3 (0, 0, 9) becomes current, goes out with green 1 and into the file.
  WhileOpen(QStringLiteral("MusicWnd"), [&](QWidget* win) {
    Click(In<dui::CControlUI>(win, "audio_select_tab3"));
    Type(win, "audio_edit_name3", QStringLiteral("Night"), "audio_edit_name1");
    Click(In<dui::CControlUI>(win, "okbtn"));
  }, [&] { w.OpenStyleWindow(); });
  ASSERT_TRUE(WaitUntil([&] { return Styles().size() == 2; }));
  EXPECT_EQ(Styles().back(), "CompanionStyle 0 1 9");
  const Json::Value info = ReadJson(userFile)["Device"]["AudioLightInfo"];
  EXPECT_EQ(info.size(), 17u);  // the style in use, four names, twelve levels
  EXPECT_EQ(info["nAudioStyle"].asInt(), 2);
  EXPECT_EQ(info["nStyleName3"].asString(), "Night");
  // Names that were not edited keep the default copy's values.
  EXPECT_EQ(info["nStyleName1"].asString(), "Red");
  EXPECT_EQ(info["nStyleB2"].asInt(), 9);
  // Tab 3 is style index 2, now current both in the file and in the window's keeper.
  EXPECT_EQ(w.AudioStyles().Current().current, 2);

  // A profile reset restores the default copy; the companion is not told.
  w.RestoreDefaultAudioStyles();
  EXPECT_EQ(ReadJson(userFile), ReadJson(keeperPaths.DefaultPath()));
  EXPECT_EQ(w.AudioStyles().Current().current, 0);
  QTest::qWait(100);
  EXPECT_EQ(Styles().size(), 2u);
  w.DestroyWindow();
  ClearQuitRequest();
}

TEST_F(StyleCompanionTest, ALayoutWithoutATabDoesNotOpen) {
  TestMainWnd w(service.get());
  StartWindow(w);
  DebugLines debug;
  // The fixture layout lacks the fourth tab, so opening it logs the error and no window appears.
  MusicOnLayout broken(QString::fromStdString(Fixture("music_without_tab4.xml").string()));
  w.OpenStyleWindow(broken);
  EXPECT_TRUE(debug.Has("GetAudioLightInfo control is NULL"));
  EXPECT_FALSE(w.IsStyleWindowOpen());
  EXPECT_EQ(FindTopLevel(QStringLiteral("MusicWnd")), nullptr);
  w.DestroyWindow();
  ClearQuitRequest();
}

}  // namespace
