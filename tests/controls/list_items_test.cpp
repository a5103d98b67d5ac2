// The two list rows. The cloud-share row: its hover frame, "itemactivate"
// and "menu". The combo-edit row: content from its layout, "itemclick" on
// release with select and Ctrl-toggle, "return" on Enter, "timer", and the
// changed flag set by its children's notifications.

#include "controls/cloud_share_list_item_ui.h"
#include "controls/combo_edit_container_element_ui.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "controls_test_util.h"
#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/edit.h"
#include "platform/dui/list.h"

using controls::CCloudShareListItemUI;
using controls::CComboEditContainerElementUI;
using namespace talvo::test;

namespace {

// --- cloud share row -----------------------------------------------------------------

const char* kCloudList = R"(<Window><VerticalLayout>
    <List name="shares" height="120" itembkcolor="#FF202020" itemhotbkcolor="#FF303030" itemselectedbkcolor="#FF46B3A6">
      <CloudShareListItemUI name="share_0" height="40" menu="true"/>
      <CloudShareListItemUI name="share_1" height="40"/>
    </List><Control name="below"/></VerticalLayout></Window>)";

TEST(CloudShareItem, FramesTheHoveredUnselectedRow) {
  SetUpControlsTest();
  TestWindow w{QString::fromLatin1(kCloudList)};
  w.Open(200, 200);
  auto* row = w.Find<CCloudShareListItemUI>("share_0");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetClass(), "CloudShareListItemUI");
  EXPECT_EQ(row->GetHotFrameColor(), 0xFF46B3A6u);
  const QPoint edge(0, 20), inside(20, 20);
  EXPECT_COLOR_NEAR(Shot(row).pixel(edge), 0xFF202020);

  QTest::mouseMove(row, inside);
  TestWindow::Settle();
  ASSERT_TRUE(row->IsHot());
  QImage img = Shot(row);
  EXPECT_COLOR_NEAR(img.pixel(edge), 0xFF46B3A6);
  EXPECT_COLOR_NEAR(img.pixel(inside), 0xFF303030);
  EXPECT_COLOR_NEAR(img.pixel(row->width() - 1, 20), 0xFF46B3A6);

  // Selected: no frame (the whole row shows the selection).
  row->Select(true);
  img = Shot(row);
  EXPECT_COLOR_NEAR(img.pixel(inside), 0xFF46B3A6);
  row->Select(false);
  QTest::mouseMove(w.Find("below"), QPoint(5, 5));
  TestWindow::Settle();
  EXPECT_COLOR_NEAR(Shot(row).pixel(edge), 0xFF202020);
  w.DestroyWindow();
}

TEST(CloudShareItem, ActivationAndContextMenu) {
  SetUpControlsTest();
  TestWindow w{QString::fromLatin1(kCloudList)};
  w.Open(200, 200);
  auto* row0 = w.Find<CCloudShareListItemUI>("share_0");
  auto* row1 = w.Find<CCloudShareListItemUI>("share_1");
  QTest::mouseDClick(row0, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseRelease(row0, Qt::LeftButton, {}, QPoint(20, 20));
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("itemactivate", "share_0"), 1);

  // A right click asks for the menu only on the row that uses one.
  for (auto* row : {row0, row1}) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 20), row->mapToGlobal(QPoint(20, 20)));
    QTest::mouseClick(row, Qt::RightButton, {}, QPoint(20, 20));
    QCoreApplication::sendEvent(row, &e);
  }
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("menu", "share_0"), 1);
  EXPECT_EQ(w.recorder.Count("menu", "share_1"), 0);
  w.DestroyWindow();
}

// --- combo edit row --------------------------------------------------------------------

const char* kActionList = R"(<Window><VerticalLayout>
    <List name="actions" height="150" multiselect="true" itemselectedbkcolor="#FF2F6F68">
      <ComboEditContainerElement name="row_0" height="30" normalimage="controls/key_normal.svg" hotimage="controls/key_hot.svg" selectedimage="controls/key_pushed.svg"/>
      <ComboEditContainerElement name="row_1" height="30"/>
      <ComboEditContainerElement name="row_2" height="30"/>
    </List><Control/></VerticalLayout></Window>)";

class ComboEditRows : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpControlsTest();
    w.Open(400, 200);
    list = w.Find<dui::CListUI>("actions");
    for (int i = 0; i < 3; ++i) rows[i] = w.Find<CComboEditContainerElementUI>(QStringLiteral("row_%1").arg(i));
    ASSERT_NE(rows[2], nullptr);
  }
  void TearDown() override { w.DestroyWindow(); }
  void Click(CComboEditContainerElementUI* row, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(row, Qt::LeftButton, mods, QPoint(4, 15));
    TestWindow::Settle();
  }
  std::vector<int> Selection() const {
    std::vector<int> out;
    for (int i : list->GetSelectedItems()) out.push_back(i);
    return out;
  }

  TestWindow w{QString::fromLatin1(kActionList)};
  dui::CListUI* list = nullptr;
  CComboEditContainerElementUI* rows[3] = {};
};

TEST_F(ComboEditRows, BuildContentFromTheirLayout) {
  // The images given to the rows are accepted and ignored.
  EXPECT_TRUE(w.GetBuildIssues().empty()) << w.GetBuildIssues().front().ToString().toStdString();
  for (auto* row : rows) {
    ASSERT_NE(row->GetText1(), nullptr);
    ASSERT_NE(row->GetText2(), nullptr);
    ASSERT_NE(row->GetDelayEdit(), nullptr);
    EXPECT_EQ(row->GetText1()->GetName(), "text1");
    EXPECT_TRUE(row->GetDelayEdit()->IsNumberOnly());
  }
  // Each row finds its own children.
  EXPECT_NE(rows[0]->GetDelayEdit(), rows[1]->GetDelayEdit());
}

TEST_F(ComboEditRows, ClickSelectsOnReleaseAndCtrlClickToggles) {
  QTest::mousePress(rows[0], Qt::LeftButton, {}, QPoint(4, 15));
  EXPECT_EQ(w.recorder.Count("itemclick"), 0);  // not on the press
  QTest::mouseRelease(rows[0], Qt::LeftButton, {}, QPoint(4, 15));
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("itemclick", "row_0"), 1);
  EXPECT_EQ(Selection(), (std::vector<int>{0}));

  Click(rows[2], Qt::ControlModifier);
  EXPECT_EQ(Selection(), (std::vector<int>{0, 2}));
  Click(rows[0], Qt::ControlModifier);
  EXPECT_EQ(Selection(), (std::vector<int>{2}));
  Click(rows[2], Qt::ControlModifier);
  EXPECT_EQ(Selection(), (std::vector<int>{}));

  Click(rows[1], Qt::ControlModifier);
  Click(rows[2], Qt::ControlModifier);
  Click(rows[0]);  // a plain click selects only that row
  EXPECT_EQ(Selection(), (std::vector<int>{0}));
  EXPECT_EQ(w.recorder.Count("itemclick"), 7);
  EXPECT_GE(w.recorder.Count("itemselect", "actions"), 6);
}

TEST_F(ComboEditRows, ReleaseOutsideTheRowIsNoClick) {
  QTest::mousePress(rows[0], Qt::LeftButton, {}, QPoint(4, 15));
  QTest::mouseMove(rows[0], QPoint(4, 80));
  QTest::mouseRelease(rows[0], Qt::LeftButton, {}, QPoint(4, 80));
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("itemclick"), 0);
  EXPECT_TRUE(Selection().empty());
}

TEST_F(ComboEditRows, EnterOnTheRowRaisesReturn) {
  Click(rows[1]);
  ASSERT_TRUE(rows[1]->hasFocus());
  QTest::keyClick(rows[1], Qt::Key_Return);
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("return", "row_1"), 1);
  rows[1]->SetEnabled(false);
  dui::TEventUI e;
  e.Type = dui::UIEVENT_KEYDOWN;
  e.chKey = Qt::Key_Return;
  rows[1]->DoEvent(e);
  EXPECT_EQ(w.recorder.Count("return", "row_1"), 1);
}

TEST_F(ComboEditRows, TimersAndContextMenu) {
  rows[2]->SetTimer(5, 10);
  ASSERT_TRUE(WaitFor([&] { return w.recorder.Count("timer", "row_2") >= 1; }));
  rows[2]->KillTimer(5);
  EXPECT_EQ(w.recorder.Last("timer")->wParam, 5u);
  rows[2]->SetContextMenuUsed(true);
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(4, 15), rows[2]->mapToGlobal(QPoint(4, 15)));
  QCoreApplication::sendEvent(rows[2], &e);
  EXPECT_EQ(w.recorder.Count("menu", "row_2"), 1);
}

TEST_F(ComboEditRows, ChildrenMarkTheRowChanged) {
  EXPECT_FALSE(rows[0]->IsChanged());
  // Enter in the row's own delay edit.
  dui::CEditUI* edit = rows[0]->GetDelayEdit();
  edit->SetFocus();
  QTest::keyClicks(edit->GetLineEdit(), "120");
  QTest::keyClick(edit->GetLineEdit(), Qt::Key_Return);
  TestWindow::Settle();
  ASSERT_GE(w.recorder.Count("return", "delay_edit"), 1);
  EXPECT_TRUE(rows[0]->IsChanged());
  EXPECT_FALSE(rows[1]->IsChanged());  // another row's edit is not this row's

  // A selection change of a child option.
  auto* option = new dui::COptionUI();
  option->SetName(QStringLiteral("style_option"));
  option->SetFixedWidth(20);
  rows[1]->Add(option);
  TestWindow::Settle();
  QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(5, 5));
  TestWindow::Settle();
  EXPECT_TRUE(rows[1]->IsChanged());
  EXPECT_FALSE(rows[2]->IsChanged());
  rows[1]->SetChanged(false);
  EXPECT_FALSE(rows[1]->IsChanged());

  // Notifications unrelated to the children change nothing.
  w.pm().SendNotify(list, QStringLiteral("selectchanged"));
  w.pm().SendNotify(rows[2]->GetText1(), QStringLiteral("return"));
  EXPECT_FALSE(rows[2]->IsChanged());
}

TEST_F(ComboEditRows, RowsThatLeaveStopListening) {
  // Removed and deleted; removed and kept by the caller, then deleted.
  list->Remove(rows[0]);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  list->Remove(rows[1], true);
  w.pm().SendNotify(list, QStringLiteral("selectchanged"));
  EXPECT_FALSE(rows[1]->IsChanged());
  delete rows[1];
  w.pm().SendNotify(list, QStringLiteral("return"));
  // A window that lets go of its whole tree: the rows die afterwards while
  // the window still raises notifications.
  dui::CControlUI* root = w.pm().GetRoot();
  w.pm().DetachAll();
  delete root;
  dui::TNotifyUI msg;
  msg.sType = QStringLiteral("selectchanged");
  w.pm().SendNotify(msg);
  EXPECT_EQ(w.recorder.Count("selectchanged"), 2);  // only the window itself heard them
}

// --- both row classes in a drop-down ---------------------------------------------------

TEST(ListRows, UnselectingTheSelectedRowOfADropDownLeavesItWithoutSelection) {
  SetUpControlsTest();
  TestWindow w{QStringLiteral("<Window><VerticalLayout><Combo name=\"c\" height=\"24\"/></VerticalLayout></Window>")};
  w.Open(200, 100);
  auto* combo = w.Find<dui::CComboUI>("c");
  ASSERT_NE(combo, nullptr);
  // A text row and a container row (the base of both program rows).
  auto* label = new dui::CListLabelElementUI;
  auto* container = new dui::CListContainerElementUI;
  ASSERT_TRUE(combo->Add(label));
  ASSERT_TRUE(combo->Add(container));
  for (dui::IListItemUI* row : {static_cast<dui::IListItemUI*>(label), static_cast<dui::IListItemUI*>(container)}) {
    const int index = row->GetIndex();
    SCOPED_TRACE(index);
    ASSERT_TRUE(row->Select(true));
    EXPECT_EQ(combo->GetCurSel(), index);
    EXPECT_TRUE(row->IsSelected());
    ASSERT_TRUE(row->Select(false));
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_FALSE(row->IsSelected());
    // Unselecting a row that is not the selected one leaves the other selected.
    dui::IListItemUI* other = row == label ? static_cast<dui::IListItemUI*>(container) : label;
    ASSERT_TRUE(other->Select(true));
    EXPECT_TRUE(row->Select(false));
    EXPECT_EQ(combo->GetCurSel(), other->GetIndex());
    ASSERT_TRUE(other->Select(false));
  }
  w.DestroyWindow();
}

}  // namespace
