// Notifications raised by real input on real controls, and the setters
// that raise nothing unless asked.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QtTest/qtestspontaneevent.h>

#include "dui_test_util.h"
#include "platform/dui/button.h"
#include "platform/dui/color_palette.h"
#include "platform/dui/combo.h"
#include "platform/dui/edit.h"
#include "platform/dui/list.h"
#include "platform/dui/slider.h"

using namespace dui;
using talvo::test::NotifyRecorder;
using talvo::test::TestWindow;

namespace {
// QTest takes widget-local positions. QRect::center uses right = width - 1, so a 100x30 control
// gives (49,14).
QPoint Center(CControlUI* c) { return QRect(QPoint(0, 0), c->size()).center(); }
}  // namespace

TEST(ButtonInput, ClickKeyAndCancelledPress) {
  // The trailing Control takes up the space below the buttons.
  TestWindow w(QStringLiteral(R"(<Window size="300,200"><VerticalLayout>
      <Button name="ok" height="30"/><Button name="off" height="30" enabled="false"/><Control/></VerticalLayout></Window>)"));
  w.Open();
  auto* ok = w.Find<CButtonUI>("ok");
  QTest::mouseClick(ok, Qt::LeftButton, {}, Center(ok));
  EXPECT_EQ(w.recorder.Count("click", "ok"), 1);

  // Pressed inside, released outside: no click.
  QTest::mousePress(ok, Qt::LeftButton, {}, Center(ok));
  // Pushed is set on the press itself.
  EXPECT_TRUE(ok->GetButtonState() & UISTATE_PUSHED);
  // Released outside the button: the pushed state clears and no click is raised.
  QTest::mouseRelease(ok, Qt::LeftButton, {}, QPoint(-20, -20));
  EXPECT_EQ(w.recorder.Count("click", "ok"), 1);
  EXPECT_FALSE(ok->GetButtonState() & UISTATE_PUSHED);

  // Space on the focused button.
  ok->SetFocus();
  // Space on the focused button raises a click like the mouse does.
  QTest::keyClick(ok, Qt::Key_Space);
  EXPECT_EQ(w.recorder.Count("click", "ok"), 2);

  auto* off = w.Find<CButtonUI>("off");
  QTest::mouseClick(off, Qt::LeftButton, {}, Center(off));
  EXPECT_EQ(w.recorder.Count("click", "off"), 0);
  w.DestroyWindow();
}

TEST(ButtonInput, MouseDisabledControlPassesThePressOn) {
  // The floating button covers the top-left of the one below it and has mouse input turned off.
  TestWindow w(QStringLiteral(R"(<Window size="300,100"><Container><Button name="under"/>
      <Button name="over" float="true" pos="0,0,100,50" mouse="false"/></Container></Window>)"));
  w.Open();
  // Through the window, so the control under the pointer is looked up.
  QTest::mouseClick(w.GetWidget()->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(w.recorder.Count("click", "over"), 0);
  EXPECT_EQ(w.recorder.Count("click", "under"), 1);
  w.DestroyWindow();
}

TEST(OptionInput, GroupSelectsOneAndRaisesForIt) {
  TestWindow w(QStringLiteral(R"(<Window size="300,100"><HorizontalLayout>
      <Option name="a" group="g" selected="true"/><Option name="b" group="g"/><Option name="c" group="g"/>
      </HorizontalLayout></Window>)"));
  w.Open();
  auto* a = w.Find<COptionUI>("a");
  auto* b = w.Find<COptionUI>("b");
  auto* c = w.Find<COptionUI>("c");
  QTest::mouseClick(b, Qt::LeftButton, {}, Center(b));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  // Order of notifications: the click first, then the selection change.
  EXPECT_EQ(w.recorder.Types(), QStringList({"click", "selectchanged"}));
  EXPECT_EQ(w.recorder.Last("selectchanged")->pSender, b);
  // wParam carries the new selected state: 1 here, 0 for the unchecked box in the next test.
  EXPECT_EQ(w.recorder.Last("selectchanged")->wParam, 1u);
  // Clicking the selected member again changes nothing.
  w.recorder.Clear();
  QTest::mouseClick(b, Qt::LeftButton, {}, Center(b));
  EXPECT_EQ(w.recorder.Count("selectchanged"), 0);
  EXPECT_TRUE(b->IsSelected());

  // From code: silent unless asked.
  w.recorder.Clear();
  // The second argument decides whether a notification is raised. Selecting c silently also clears
  // b.
  c->Selected(true, false);
  EXPECT_TRUE(c->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  EXPECT_TRUE(w.recorder.Types().isEmpty());
  a->Selected(true, true);
  EXPECT_EQ(w.recorder.Count("selectchanged", "a"), 1);
  // Only a raises a notification, not c, which lost the selection.
  EXPECT_EQ(w.recorder.Count("selectchanged"), 1);
  w.DestroyWindow();
}

TEST(OptionInput, UngroupedOptionAndCheckBoxToggle) {
  TestWindow w(QStringLiteral(R"(<Window size="300,100"><HorizontalLayout>
      <Option name="opt"/><CheckBox name="chk" selected="true"/></HorizontalLayout></Window>)"));
  w.Open();
  auto* opt = w.Find<COptionUI>("opt");
  auto* chk = w.Find<CCheckBoxUI>("chk");
  QTest::mouseClick(opt, Qt::LeftButton, {}, Center(opt));
  // An option without a group toggles, so two clicks leave it unselected and raise two
  // selectchanged notifications.
  QTest::mouseClick(opt, Qt::LeftButton, {}, Center(opt));
  EXPECT_FALSE(opt->IsSelected());
  EXPECT_EQ(w.recorder.Count("selectchanged", "opt"), 2);
  QTest::mouseClick(chk, Qt::LeftButton, {}, Center(chk));
  EXPECT_FALSE(chk->IsChecked());
  // The first four entries are the two option clicks, each a click followed by a selectchanged.
  EXPECT_EQ(w.recorder.Types().mid(4), QStringList({"click", "selectchanged", "checkclick"}));
  EXPECT_EQ(w.recorder.Last("checkclick")->wParam, 0u);
  w.DestroyWindow();
}

namespace {
// Row 1 is hidden. The combo and row 2 are 30 px high.
const char* kComboLayout = R"(<Window size="300,200"><VerticalLayout>
    <Combo name="combo" height="30">
      <ListLabelElement text="zero" userdata="z"/>
      <ListLabelElement text="one" userdata="o" visible="false"/>
      <ListLabelElement text="two" userdata="t" height="30"/>
    </Combo><Control/></VerticalLayout></Window>)";
}

TEST(ComboInput, SelectFromCodeRaisesOnlyWhenAsked) {
  TestWindow w{QString::fromLatin1(kComboLayout)};
  w.Open();
  auto* combo = w.Find<CComboUI>("combo");
  ASSERT_EQ(combo->GetCount(), 3);
  // A new combo has no selection (-1).
  EXPECT_EQ(combo->GetCurSel(), -1);
  // Selecting without the extra arguments raises nothing.
  EXPECT_TRUE(combo->SelectItem(2));
  EXPECT_EQ(combo->GetText(), "two");
  EXPECT_EQ(combo->GetItemAt(2)->GetUserData(), "t");
  EXPECT_EQ(w.recorder.Count("itemselect"), 0);
  EXPECT_TRUE(combo->SelectItem(0, false, true));
  ASSERT_EQ(w.recorder.Count("itemselect"), 1);
  EXPECT_EQ(w.recorder.Last("itemselect")->wParam, 0u);
  // The notification carries the new index in wParam and the previous index in lParam.
  EXPECT_EQ(w.recorder.Last("itemselect")->lParam, 2);
  // Selecting the current row again still returns true but raises nothing.
  EXPECT_TRUE(combo->SelectItem(0, false, true));  // already selected
  EXPECT_EQ(w.recorder.Count("itemselect"), 1);
  // Index 3 is past the end and is refused. -1 clears the selection and returns true.
  EXPECT_FALSE(combo->SelectItem(3));
  EXPECT_TRUE(combo->SelectItem(-1));
  EXPECT_EQ(combo->GetCurSel(), -1);
  w.DestroyWindow();
}

TEST(ComboInput, UserChoosesWithMouseAndKeys) {
  TestWindow w{QString::fromLatin1(kComboLayout)};
  w.Open();
  auto* combo = w.Find<CComboUI>("combo");
  combo->SelectItem(0);
  QTest::mouseClick(combo, Qt::LeftButton, {}, Center(combo));
  ASSERT_TRUE(combo->IsDropDownVisible());
  EXPECT_EQ(w.recorder.Count("dropdown"), 1);
  CControlUI* hidden = combo->GetItemAt(1);
  CControlUI* two = combo->GetItemAt(2);
  TestWindow::Settle();
  EXPECT_FALSE(hidden->isVisible());  // hidden rows stay out of the list
  // The hidden row takes no space. QRect::bottom is inclusive, so row 2 starts one pixel below row
  // 0's last line.
  EXPECT_EQ(two->geometry().top(), combo->GetItemAt(0)->geometry().bottom() + 1);
  QTest::mouseClick(two, Qt::LeftButton, {}, Center(two));
  EXPECT_FALSE(combo->IsDropDownVisible());
  EXPECT_EQ(combo->GetCurSel(), 2);
  ASSERT_EQ(w.recorder.Count("itemselect", "combo"), 1);
  EXPECT_EQ(w.recorder.Last("itemselect")->wParam, 2u);
  // The previous selection was 0.
  EXPECT_EQ(w.recorder.Last("itemselect")->lParam, 0);

  // Up on the closed box skips the hidden row.
  combo->SetFocus();
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(w.recorder.Count("itemselect"), 2);
  // Opened with F4, chosen with Down and Enter.
  QTest::keyClick(combo, Qt::Key_F4);
  ASSERT_TRUE(combo->IsDropDownVisible());
  // Keys go to the pop-up that holds the rows. Down from 0 skips hidden row 1 and lands on 2, and
  // Return chooses it.
  QWidget* popup = combo->GetItemAt(0)->window();
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(w.recorder.Count("itemselect"), 3);
  w.DestroyWindow();
}

TEST(ComboInput, RemovingRowsKeepsTheSelection) {
  TestWindow w{QString::fromLatin1(kComboLayout)};
  w.Open();
  auto* combo = w.Find<CComboUI>("combo");
  combo->SelectItem(2);
  combo->RemoveAt(0);
  // With row 0 removed, the selected row moves from index 2 to 1 and stays selected.
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->GetText(), "two");
  combo->RemoveAt(1);
  // Removing the selected row clears the selection.
  EXPECT_EQ(combo->GetCurSel(), -1);
  auto* row = new CListLabelElementUI();
  row->SetText("added");
  row->SetFixedHeight(30);
  EXPECT_TRUE(combo->Add(row));
  // The hidden row and the added row remain.
  EXPECT_EQ(combo->GetCount(), 2);
  EXPECT_TRUE(combo->SelectItem(1));
  EXPECT_EQ(combo->GetText(), "added");
  combo->RemoveAll();
  EXPECT_EQ(combo->GetCount(), 0);
  w.DestroyWindow();
}

TEST(ListInput, ClickSelectsDoubleClickActivatesKeysMove) {
  TestWindow w(QStringLiteral(R"(<Window size="200,200"><List name="list">
      <ListLabelElement name="r0" text="a" height="30"/>
      <ListContainerElement name="r1" height="30"><Label name="cell" text="b"/><Button name="btn" width="40"/></ListContainerElement>
      <ListLabelElement name="r2" text="c" height="30"/>
      </List></Window>)"));
  w.Open();
  auto* list = w.Find<CListUI>("list");
  CControlUI* cell = w.Find("cell");
  // A press on a label inside a row selects the row.
  QTest::mouseClick(cell, Qt::LeftButton, {}, Center(cell));
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(w.recorder.Types(), QStringList({"itemclick", "itemselect"}));
  // A press on the label inside a row is reported against the row (r1), not the label.
  EXPECT_EQ(w.recorder.Last("itemclick")->pSender->GetName(), "r1");
  // A button in the row keeps its own click.
  w.recorder.Clear();
  QTest::mouseClick(w.Find("btn"), Qt::LeftButton, {}, QPoint(5, 5));
  // The button's click is not turned into a row click or a row selection.
  EXPECT_EQ(w.recorder.Types(), QStringList({"click"}));
  QTest::mouseDClick(w.Find("r2"), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(w.recorder.Count("itemactivate", "r2"), 1);
  EXPECT_EQ(list->GetCurSel(), 2);
  w.recorder.Clear();
  QTest::keyClick(list, Qt::Key_Home);
  EXPECT_EQ(list->GetCurSel(), 0);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->GetCurSel(), 1);
  // Home and Down each raise an itemselect.
  EXPECT_EQ(w.recorder.Count("itemselect"), 2);
  // From code, and removal before the selection.
  list->SelectItem(2);
  list->RemoveAt(0);
  EXPECT_EQ(list->GetCurSel(), 1);
  list->RemoveAt(1);
  EXPECT_EQ(list->GetCurSel(), -1);
  // Selecting from code raises nothing, so the count is still 2.
  EXPECT_EQ(w.recorder.Count("itemselect"), 2);
  w.DestroyWindow();
}

TEST(ListInput, ControlClickAddsToAMultiSelection) {
  TestWindow w(QStringLiteral(R"(<Window size="200,200"><List name="list" multiselect="true">
      <ListLabelElement text="a" height="30"/><ListLabelElement text="b" height="30"/>
      <ListLabelElement text="c" height="30"/></List></Window>)"));
  w.Open();
  auto* list = w.Find<CListUI>("list");
  QTest::mouseClick(list->GetItemAt(0), Qt::LeftButton, {}, QPoint(5, 5));
  // Ctrl adds row 2 to the selection. Ctrl on row 0, which is already selected, removes it. A
  // plain click replaces the whole selection.
  QTest::mouseClick(list->GetItemAt(2), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
  EXPECT_EQ(list->GetSelectedItems(), QList<int>({0, 2}));
  QTest::mouseClick(list->GetItemAt(0), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
  EXPECT_EQ(list->GetSelectedItems(), QList<int>({2}));
  QTest::mouseClick(list->GetItemAt(1), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(list->GetSelectedItems(), QList<int>({1}));
  w.DestroyWindow();
}

TEST(EditInput, TypingReturnAndFocus) {
  TestWindow w(QStringLiteral(R"(<Window size="300,100"><VerticalLayout>
      <Edit name="e" height="30" maxchar="6" numberonly="true"/><Edit name="other" height="30"/></VerticalLayout></Window>)"));
  w.Open();
  auto* e = w.Find<CEditUI>("e");
  e->SetText("12");
  // SetText from code raises no notification.
  EXPECT_TRUE(w.recorder.Types().isEmpty());
  e->SetFocus();
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("setfocus", "e"), 1);
  e->SetSel(-1, -1);
  QTest::keyClicks(e->GetLineEdit(), "3a45678");
  // The typing lands after "12". In "3a45678", '3', '4', '5' and '6' are taken, 'a' is refused as
  // a letter, and '7' and '8' go past six characters. That leaves four textchanged notifications.
  EXPECT_EQ(e->GetText(), "123456");  // letters refused, six characters at most
  EXPECT_EQ(w.recorder.Count("textchanged", "e"), 4);
  QTest::keyClick(e->GetLineEdit(), Qt::Key_Return);
  EXPECT_EQ(w.recorder.Count("return", "e"), 1);
  w.Find("other")->SetFocus();
  TestWindow::Settle();
  // Moving the focus raises killfocus on the old edit and setfocus on the new one.
  EXPECT_EQ(w.recorder.Count("killfocus", "e"), 1);
  EXPECT_EQ(w.recorder.Count("setfocus", "other"), 1);
  e->SetSel(1, 3);
  // Selection (1,3) covers the characters at index 1 and 2.
  EXPECT_EQ(e->GetSelText(), "23");
  w.DestroyWindow();
}

TEST(SliderInput, DragRaisesMovesThenOneValueChange) {
  TestWindow w(QStringLiteral(R"(<Window size="220,100"><VerticalLayout>
      <Slider name="s" height="20" width="220" min="0" max="100" value="0" thumbsize="20,20"/><Control/></VerticalLayout></Window>)"));
  w.Open();
  auto* s = w.Find<CSliderUI>("s");
  const QPoint thumb = s->GetThumbRect().center();
  QTest::mousePress(s, Qt::LeftButton, {}, thumb);
  QTest::mouseMove(s, thumb + QPoint(50, 0));
  QTest::mouseMove(s, thumb + QPoint(100, 0));
  EXPECT_EQ(w.recorder.Count("valuechanged"), 0);
  // During the drag, only movevaluechanged is raised. A single valuechanged follows on release.
  EXPECT_GE(w.recorder.Count("movevaluechanged"), 1);
  QTest::mouseRelease(s, Qt::LeftButton, {}, thumb + QPoint(100, 0));
  // 100 px of 200 px travel over the range 0 to 100 gives 50.
  EXPECT_EQ(s->GetValue(), 50);  // 100 of 200 pixels of track
  ASSERT_EQ(w.recorder.Count("valuechanged"), 1);
  EXPECT_EQ(w.recorder.Last("valuechanged")->wParam, 50u);
  // A click on the thumb that moves nothing changes nothing.
  w.recorder.Clear();
  QTest::mouseClick(s, Qt::LeftButton, {}, s->GetThumbRect().center());
  EXPECT_TRUE(w.recorder.Types().isEmpty());
  // Keys, and code.
  s->SetFocus();
  // Right moves the value by one and raises valuechanged.
  QTest::keyClick(s, Qt::Key_Right);
  EXPECT_EQ(s->GetValue(), 51);
  EXPECT_EQ(w.recorder.Count("valuechanged"), 1);
  QTest::keyClick(s, Qt::Key_End);
  EXPECT_EQ(s->GetValue(), 100);
  w.recorder.Clear();
  s->SetValue(500);
  EXPECT_EQ(s->GetValue(), 100);
  s->SetMaxValue(20);
  // The value is clamped into range: 500 becomes the maximum 100, then lowering the maximum to 20
  // pulls the value down to 20. None of this raises a notification.
  EXPECT_EQ(s->GetValue(), 20);
  EXPECT_TRUE(w.recorder.Types().isEmpty());
  w.DestroyWindow();
}

TEST(SliderInput, WheelLeavesTheValue) {
  TestWindow w(QStringLiteral(R"(<Window size="200,60"><Slider name="s" value="30"/></Window>)"));
  w.Open();
  auto* s = w.Find<CSliderUI>("s");
  QWheelEvent wheel(QPointF(10, 10), s->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // The event is marked spontaneous so it is handled like real input. angleDelta (0,120) is one
  // wheel notch.
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  qApp->notify(s, &wheel);
  EXPECT_EQ(s->GetValue(), 30);
  EXPECT_TRUE(w.recorder.Types().isEmpty());
  w.DestroyWindow();
}

TEST(PaletteInput, PickingRaisesTheColour) {
  TestWindow w(QStringLiteral(R"(<Window size="200,150"><ColorPalette name="p" barheight="12"/></Window>)"));
  w.Open();
  auto* p = w.Find<CColorPaletteUI>("p");
  // Setting the colour from code raises nothing.
  p->SetSelectColor(0xFF336699u);
  EXPECT_EQ(p->GetSelectColor(), 0xFF336699u);
  EXPECT_TRUE(w.recorder.Types().isEmpty());
  // Top-left of the area: hue 0, full saturation, at the current brightness.
  QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(1, 1));
  ASSERT_GE(w.recorder.Count("colorchanged", "p"), 1);
  const ARGB c = static_cast<ARGB>(w.recorder.Last("colorchanged")->wParam);
  EXPECT_EQ(c, p->GetSelectColor());
  // Hue next to 0 at full saturation: red at the brightness of 0x336699.
  EXPECT_EQ((c >> 24) & 0xFF, 0xFFu);
  EXPECT_EQ((c >> 16) & 0xFF, 0x99u);
  // Green and blue may be up to 0x08, because the pixel at (1,1) gives a hue just next to 0 rather
  // than exactly 0.
  EXPECT_LE((c >> 8) & 0xFF, 0x08u);
  EXPECT_LE(c & 0xFF, 0x08u);
  w.DestroyWindow();
}

TEST(PaletteInput, AColourSetIsReadBackExactly) {
  TestWindow w(QStringLiteral(R"(<Window size="200,150"><ColorPalette name="p" barheight="12"/></Window>)"));
  w.Open();
  auto* p = w.Find<CColorPaletteUI>("p");
  // Colours whose hue or saturation fall between the palette's steps.
  for (ARGB c : {0xFFFF0A00u, 0xFF010203u, 0xFFFE0101u, 0xFF7F7F80u, 0xFF00FF01u, 0xFF123456u, 0xFFFFFFFFu,
                 0xFF000000u, 0xFFC83C0Bu}) {
    p->SetSelectColor(c);
    EXPECT_EQ(p->GetSelectColor(), c) << std::hex << c;
  }
  // Alpha is always opaque.
  p->SetSelectColor(0x00102030u);
  // The colour bits are kept and only the alpha is forced to 0xFF.
  EXPECT_EQ(p->GetSelectColor(), 0xFF102030u);
  w.DestroyWindow();
}

TEST(PaletteInput, ADisabledPaletteIsDrawnFadedAndTakesNoInput) {
  // The black container background makes the faded palette measurably darker.
  TestWindow w(QStringLiteral(R"(<Window size="200,150"><VerticalLayout name="box" bkcolor="#FF000000">
      <ColorPalette name="p" barheight="12"/></VerticalLayout></Window>)"));
  w.Open();
  auto* p = w.Find<CColorPaletteUI>("p");
  p->SetSelectColor(0xFFFF0000u);
  const QPoint probe(p->width() / 2, p->height() / 4);
  auto brightness = [&] {
    // The probe is in logical points, so it is scaled by the grab's pixel ratio. Brightness is the
    // largest channel of that pixel.
    const QColor c = p->grab().toImage().pixelColor(probe * p->devicePixelRatioF());
    return std::max({c.red(), c.green(), c.blue()});
  };
  const int enabled = brightness();
  // Disabling the container also disables the palette.
  w.Find("box")->SetEnabled(false);  // through its container
  TestWindow::Settle();
  const int disabled = brightness();
  EXPECT_GT(enabled, 200);
  EXPECT_LT(disabled, enabled / 2);
  QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_EQ(w.recorder.Count("colorchanged", "p"), 0);
  // The click raised nothing and the colour is unchanged.
  EXPECT_EQ(p->GetSelectColor(), 0xFFFF0000u);
  w.DestroyWindow();
}

TEST(ControlInput, ContextMenuOnlyWhereAsked) {
  TestWindow w(QStringLiteral(R"(<Window size="200,100"><HorizontalLayout>
      <Label name="plain"/><Label name="menued" menu="true"/></HorizontalLayout></Window>)"));
  w.Open();
  for (const char* name : {"plain", "menued"}) {
    CControlUI* c = w.Find(name);
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), c->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(c, &e);
  }
  EXPECT_EQ(w.recorder.Count("menu", "plain"), 0);
  // Only the label with menu="true" turns a context-menu event into a "menu" notification.
  EXPECT_EQ(w.recorder.Count("menu", "menued"), 1);
  w.DestroyWindow();
}

TEST(WindowNotify, InitOnceSizeOnResizeEveryNotifierHearsAll) {
  TestWindow w(QStringLiteral(R"(<Window size="200,100"><Button name="root"/></Window>)"));
  w.Open();
  EXPECT_EQ(w.recorder.Count("windowinit"), 1);
  NotifyRecorder second;
  w.pm().AddNotifier(&second);
  // The resize raises windowsize with the root button as sender.
  w.ResizeClient(300, 120);
  TestWindow::Settle();
  EXPECT_GE(w.recorder.Count("windowsize", "root"), 1);
  QTest::mouseClick(w.Find("root"), Qt::LeftButton, {}, QPoint(5, 5));
  // A notifier added after opening hears the click along with the window's own recorder.
  EXPECT_EQ(second.Count("click", "root"), 1);
  EXPECT_EQ(w.recorder.Count("click", "root"), 1);
  w.ShowWindow(false);
  w.ShowWindow(true);
  TestWindow::Settle();
  // Hiding and showing the window does not raise windowinit again.
  EXPECT_EQ(w.recorder.Count("windowinit"), 1);
  w.pm().RemoveNotifier(&second);
  w.DestroyWindow();
}

TEST(WindowNotify, PumpRoutesByNameAndVirtualWindow) {
  TestWindow w(QStringLiteral(R"(<Window size="200,100"><HorizontalLayout>
      <Button name="a"/><Button name="b"/><HorizontalLayout virtualwnd="page"><Button name="c"/></HorizontalLayout>
      </HorizontalLayout></Window>)"));
  QStringList seen;
  CNotifyPump page;
  page.AddNotifyHandler("click", [&](TNotifyUI& m) { seen << "page:" + m.pSender->GetName(); });
  w.AddVirtualWnd("page", &page);
  w.AddNotifyHandler("click", [&](TNotifyUI& m) { seen << "any:" + m.pSender->GetName(); });
  // This handler is registered for "B" and receives button b.
  w.AddNotifyHandler("click", "B", [&](TNotifyUI&) { seen << "b"; });
  w.Open();
  for (const char* n : {"a", "b", "c"}) QTest::mouseClick(w.Find(n), Qt::LeftButton, {}, QPoint(3, 3));
  // Each click reaches exactly one handler. a reaches the general handler. b reaches only the
  // handler for "B", so the name matches whatever the case. c, inside virtual window "page",
  // reaches only the page pump.
  EXPECT_EQ(seen, QStringList({"any:a", "b", "page:c"}));
  w.DestroyWindow();
}
