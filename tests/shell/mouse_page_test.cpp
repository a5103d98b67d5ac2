// The mouse page driven through the main window against the emulated mouse,
// on its cable and behind its receiver: what the page's controls change in
// the mouse's memory, buttons pressed on the mouse showing on the page, and a
// profile edited on the page coming back after the program and the mouse
// started afresh.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>

#include "config_store/json_file_util.h"
#include "devices/mouse/tessaron_mouse_device.h"
#include "devsim/simulator.h"
#include "platform/dui/button.h"
#include "platform/dui/container.h"
#include "platform/dui/edit.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/slider.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/device_type.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings_store.h"
#include "shell/language.h"
#include "mouse_page_fixture.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace {

using namespace talvo::test;

// Chooses a fixed colour, as the user would in the picker.
class FixedPicker : public devices::IStageColourPicker {
 public:
  explicit FixedPicker(uint32_t colour) : colour_(colour) {}
  bool PickColour(uint32_t current, uint32_t* chosen) override {
    shownWith = current;
    *chosen = colour_;
    return true;
  }
  uint32_t shownWith = 0;

 private:
  uint32_t colour_;
};

class MousePageTest : public MousePageFixture {};

TEST_P(MousePageTest, MovingTheSliderOfStage2ChangesItsBytesInTheMouse) {
  // The polling byte of the link not in use is the mouse's own.
  const size_t otherPolling = OnReceiver() ? 11 : 77;
  const uint8_t otherBefore = 0xA5;
  ASSERT_TRUE(Sim().Poke(Region::Memory, otherPolling, std::vector<uint8_t>{otherBefore}));
  Mouse()->ReadSettingsBlock();
  const std::vector<uint8_t> before = StageBytes(2);
  SetSlider(QStringLiteral("DPI_slider_2"), 49);
  // Stage 2: on, X and Y together, index 49 in X and in Y, its colour kept.
  ASSERT_TRUE(WaitFor([&] { return StageBytes(2)[2] == 49; })) << "the block did not change";
  const std::vector<uint8_t> stage = StageBytes(2);
  EXPECT_EQ((std::vector<uint8_t>(stage.begin(), stage.begin() + 6)), (std::vector<uint8_t>{1, 0, 49, 0, 49, 0}));
  // The page shows its DPI (49 steps past 5000 by 200 on this sensor).
  EXPECT_EQ(Control<dui::CEditUI>(QStringLiteral("DPI_edit_2"))->GetText(), QStringLiteral("5200"));
  // Stored in the profile.
  EXPECT_EQ(Document()["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(), 49);
  EXPECT_EQ((std::vector<uint8_t>(stage.begin() + 6, stage.end())),
            (std::vector<uint8_t>(before.begin() + 6, before.end())));
  EXPECT_EQ(Block()[otherPolling], otherBefore);
  EXPECT_FALSE(Sim().ConfigOpen());
}

TEST_P(MousePageTest, TypedDpiIsHeldToTheSensorsSteps) {
  auto* edit = Control<dui::CEditUI>(QStringLiteral("DPI_edit_1"));
  ASSERT_NE(edit, nullptr);
  edit->SetText(QStringLiteral("5100"));
  edit->GetManager()->SendNotify(edit, QStringLiteral("killfocus"));
  ASSERT_TRUE(WaitFor([&] { return StageBytes(1)[2] == 48; }));
  EXPECT_EQ(StageBytes(1)[4], 48);
  EXPECT_EQ(edit->GetText(), QStringLiteral("5000"));
  EXPECT_EQ(Control<dui::CSliderUI>(QStringLiteral("DPI_slider_1"))->GetValue(), 48);
}

TEST_P(MousePageTest, AStageColourLengthensAThreeStageListToFive) {
  // The profile holds three stages.
  Json::Value doc = config_store::JsonFileUtil().ParseJsonFile(Mouse()->ProfileBar()->GetCurrentProfilePath());
  Json::Value& stages = doc["Device"][0]["DPIStages"]["StageDPIs"];
  ASSERT_GE(stages.size(), 3u);
  Json::Value three(Json::arrayValue);
  for (Json::ArrayIndex i = 0; i < 3; ++i) three.append(stages[i]);
  stages = three;
  ASSERT_TRUE(config_store::JsonFileUtil().WriteJsonFile(doc, Mouse()->ProfileBar()->GetCurrentProfilePath()));
  Mouse()->Profile().SetDpiStages({});  // the cached list goes with the document
  Mouse()->ReloadFromProfile();
  // A fresh object would read three: take them from the document.
  ASSERT_EQ(Document()["DPIStages"]["StageDPIs"].size(), 3u);

  FixedPicker picker(0xFF123456);
  Mouse()->SetStageColourPicker(&picker);
  ShowTab("cursor_Op_tab");
  Click(Control(QStringLiteral("DPI_color_option_4")));
  Mouse()->SetStageColourPicker(nullptr);

  const Json::Value after = Document()["DPIStages"]["StageDPIs"];
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[4]["StageColorR"].asInt(), 0x12);
  EXPECT_EQ(after[4]["StageColorG"].asInt(), 0x34);
  EXPECT_EQ(after[4]["StageColorB"].asInt(), 0x56);
  EXPECT_EQ(after[3]["StageActive"].asInt(), 0);
  // In the mouse: stage 3 all zero, stage 4 off with the chosen colour.
  ASSERT_TRUE(WaitFor([&] { return StageBytes(4)[6] == 0x12; }));
  EXPECT_EQ(StageBytes(3), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(StageBytes(4), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x12, 0x34, 0x56}));
  EXPECT_EQ(Control(QStringLiteral("DPI_color_option_4"))->GetBkColor(), 0xFF123456u);
}

TEST_P(MousePageTest, TheStageColourButtonOpensTheWindowsPickerAndTakesOnlyAChosenColour) {
  ShowTab("cursor_Op_tab");
  auto* option = Control(QStringLiteral("DPI_color_option_1"));
  const dui::ARGB before = option->GetBkColor();
  const Json::Value stagesBefore = Document()["DPIStages"]["StageDPIs"];
  // Once the picker is up, `act` gets it.
  auto whilePickerOpen = [&](const std::function<void(QWidget*)>& act) {
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* picker = FindTopLevel(QStringLiteral("ColorSelectWnd"));
      if (acted || !picker) return;
      acted = true;
      Settle();
      act(picker);
    });
    poll.start(10);
    Click(option);
    poll.stop();
    Settle();
    EXPECT_TRUE(acted) << "the picker never showed";
  };
  auto typeRed = [](QWidget* picker, const char* text) {
    QLineEdit* red = dynamic_cast<dui::CEditUI*>(FindControlIn(picker, "color_edit_r"))->GetLineEdit();
    red->setFocus();
    red->selectAll();
    QTest::keyClicks(red, QString::fromLatin1(text));
    dynamic_cast<dui::CEditUI*>(FindControlIn(picker, "color_edit_g"))->GetLineEdit()->setFocus();
    Settle();
  };
  // Closed: the stage keeps its colour.
  whilePickerOpen([&](QWidget* picker) {
    EXPECT_EQ(FindControlIn(picker, "color_edit_g")->GetText(), QString::number((before >> 8) & 0xFF));
    typeRed(picker, "7");
    Click(FindControlIn(picker, "closebtn"));
  });
  EXPECT_EQ(option->GetBkColor(), before);
  EXPECT_EQ(Document()["DPIStages"]["StageDPIs"], stagesBefore);

  whilePickerOpen([&](QWidget* picker) {
    typeRed(picker, "7");
    Click(FindControlIn(picker, "okbtn"));
  });
  const dui::ARGB want = (before & 0xFF00FFFFu) | 0x00070000u;
  EXPECT_EQ(option->GetBkColor(), want);
  EXPECT_EQ(Document()["DPIStages"]["StageDPIs"][1]["StageColorR"].asInt(), 7);
  ASSERT_TRUE(WaitFor([&] { return StageBytes(1)[6] == 7; }));
  EXPECT_EQ(StageBytes(1)[7], (want >> 8) & 0xFF);
  EXPECT_EQ(StageBytes(1)[8], want & 0xFF);
  EXPECT_FALSE(w_->IsColourPickerOpen());
}

TEST_P(MousePageTest, TheDpiButtonOnTheMouseMovesThePagesStage) {
  // On the cable the profile report moves it; behind the receiver (which
  // ignores profile reports) the re-read that follows does.
  const int before = Mouse()->ActiveStage();
  const std::vector<uint8_t> block = Block();
  // The next stage that is on.
  int expected = before;
  for (int step = 1; step <= 5; ++step) {
    const int s = (before + step) % 5;
    if (block[StageOffset(s)] != 0) {
      expected = s;
      break;
    }
  }
  ASSERT_NE(expected, before);
  ASSERT_TRUE(Sim().PressDpiButton());
  auto* check = Control<dui::COptionUI>(QStringLiteral("DPI_select_check_") + QString::number(expected));
  ASSERT_NE(check, nullptr);
  ASSERT_TRUE(WaitFor([&] { return check->IsSelected(); }, kShowMs)) << "the page did not follow the mouse";
  EXPECT_EQ(Mouse()->ActiveStage(), expected);
  EXPECT_FALSE(Control<dui::COptionUI>(QStringLiteral("DPI_select_check_") + QString::number(before))->IsSelected());
  EXPECT_EQ(Document()["DPIStages"]["StageActive"].asInt(), expected);
  EXPECT_EQ(Block()[12], expected);
}

TEST_P(MousePageTest, ADraggedSliderEndsWithItsLastValueInTheMouse) {
  // A drag: many moves before the window gets to its timers. The first
  // move is written at once, the others wait for a paced write (at most one
  // per 50 ms) and the last one carries the last value.
  const uint64_t writes = Mouse()->SettingsWrites();
  QElapsedTimer clock;
  clock.start();
  for (int v = 10; v <= 40; ++v) SetSlider(QStringLiteral("DPI_slider_0"), v, "movevaluechanged");
  const uint64_t duringDrag = Mouse()->SettingsWrites() - writes;
  EXPECT_GE(duringDrag, 1u);
  EXPECT_LE(duringDrag, 1u + static_cast<uint64_t>(clock.elapsed()) / 50) << "31 moves in " << clock.elapsed() << " ms";
  // The last move reaches the mouse without a release, in one more write.
  ASSERT_TRUE(WaitFor([&] { return StageBytes(0)[2] == 40; })) << "the last value was not written";
  EXPECT_LE(Mouse()->SettingsWrites(), writes + duringDrag + 1);
  // Moves are live: the profile keeps its value until the release.
  EXPECT_NE(Document()["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 40);
  SetSlider(QStringLiteral("DPI_slider_0"), 41);
  ASSERT_TRUE(WaitFor([&] { return StageBytes(0)[2] == 41; }));
  EXPECT_EQ(Document()["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 41);
}

TEST_P(MousePageTest, AnEditedProfileReadsBackAfterTheProgramAndTheMouseStartAgain) {
  SetSlider(QStringLiteral("DPI_slider_3"), 30);
  ShowTab("system_Op_tab");
  Click(Control(QStringLiteral("polling_rate_option_1")));
  Click(Control(QStringLiteral("scrolls_page_check")));
  SetSlider(QStringLiteral("pointer_speed_slider"), 7);
  ASSERT_TRUE(WaitFor([&] { return StageBytes(3)[2] == 30 && Block()[OnReceiver() ? 77 : 11] == 1; }));
  const std::vector<uint8_t> written = Block();
  const Json::Value profile = Document();

  CloseWindow();
  sim_.reset();
  StartMouse();
  // A fresh mouse: factory settings.
  EXPECT_NE(Block(), written);
  OpenWindow();

  // The profile is as it was, the page shows it and the mouse holds it again.
  EXPECT_EQ(Document()["DPIStages"], profile["DPIStages"]);
  EXPECT_EQ(Document()["SystemStages"], profile["SystemStages"]);
  EXPECT_EQ(Control<dui::CSliderUI>(QStringLiteral("DPI_slider_3"))->GetValue(), 30);
  EXPECT_TRUE(Control<dui::COptionUI>(QStringLiteral("polling_rate_option_1"))->IsSelected());
  EXPECT_TRUE(Control<dui::COptionUI>(QStringLiteral("scrolls_page_check"))->IsSelected());
  EXPECT_EQ(Control<dui::CSliderUI>(QStringLiteral("pointer_speed_slider"))->GetValue(), 7);
  ASSERT_TRUE(WaitFor([&] { return StageBytes(3)[2] == 30; }));
  const std::vector<uint8_t> again = Block();
  // Bytes 60-63 carry the screen size of the moment; everything else matches.
  for (size_t i = 0; i < again.size(); ++i) {
    if (i >= 60 && i <= 63) continue;
    EXPECT_EQ(again[i], written[i]) << "byte " << i;
  }
}

TEST_P(MousePageTest, AKeyRemappedInTheProfileLandsInItsOwnSlot) {
  std::vector<config_store::KeyAssignmentEntry> keys = Mouse()->Profile().GetKeyList();
  ASSERT_GE(keys.size(), 11u);
  // The left button (key 0) now does what the right button does: 10 02 00.
  for (auto& e : keys) {
    if (e.current.keyIndex == 0) e.current.type = 0x10, e.current.param1 = 0x02, e.current.param2 = 0x00;
  }
  Mouse()->Profile().SetKeyList(keys);
  ASSERT_EQ(Mouse()->WriteKeysFromProfile(0), 1);
  const int slot = Mouse()->Memory().Slots()[0];
  ASSERT_NE(slot, 170);
  EXPECT_EQ(Sim().Dump(Region::KeyTable, 3 * static_cast<size_t>(slot), 3), (std::vector<uint8_t>{0x10, 0x02, 0x00}));
  // The right button's own slot still holds 10 02 00 as well: both do the same now.
  const int right = Mouse()->Memory().Slots()[1];
  EXPECT_EQ(Sim().Dump(Region::KeyTable, 3 * static_cast<size_t>(right), 3), (std::vector<uint8_t>{0x10, 0x02, 0x00}));
  // The key on the picture is marked as changed (the mark shows while its flag is 0).
  EXPECT_EQ(Mouse()->KeyButton(0)->GetKeySetMark(), 0);
  EXPECT_EQ(Mouse()->KeyButton(1)->GetKeySetMark(), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, MousePageTest, ::testing::Values("mouse-cable", "mouse-receiver"),
                         [](const auto& info) {
                           return std::string(info.param) == "mouse-cable" ? std::string("Cable")
                                                                           : std::string("Receiver");
                         });

}  // namespace
