// Windows: modal runs and close codes, refusing WM_CLOSE, the order of
// destruction, system commands, window timers and the frame buttons.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "dui_test_util.h"
#include "platform/dui/messages.h"

using namespace dui;
using talvo::test::TestWindow;
using talvo::test::WaitFor;

// ShowModal blocks until the window closes and returns the code given to Close; afterwards the
// handle is null, the final message came once and "windowinit" was raised once.
TEST(Window, ModalRunReturnsTheCloseCode) {
  TestWindow w(QStringLiteral(R"(<Window size="200,100"><Button name="ok"/></Window>)"));
  w.Create(nullptr, "modal", WS_POPUP, WS_EX_TOOLWINDOW);
  // The user presses the button; the window closes itself with code 3.
  w.AddNotifyHandler("click", "ok", [&](TNotifyUI&) { w.Close(3); });
  // The click has to be scheduled, because ShowModal does not return until the window closes, so
  // it fires from inside the modal run.
  QTimer::singleShot(50, [&] { QTest::mouseClick(w.Find("ok"), Qt::LeftButton, {}, QPoint(5, 5)); });
  EXPECT_EQ(w.ShowModal(), 3u);
  EXPECT_EQ(w.GetHWND(), nullptr);
  EXPECT_EQ(w.finalMessages, 1);
  EXPECT_EQ(w.recorder.Count("windowinit"), 1);
}

TEST(Window, ADesktopCloseEndsAToolWindowsModalRunWithZero) {
  // Tool windows (the message box, the colour picker) are not pop-ups: the
  // desktop's close reaches them as WM_CLOSE and their modal run ends.
  for (DWORD exStyle : {DWORD(WS_EX_TOOLWINDOW), DWORD(0)}) {
    SCOPED_TRACE(exStyle);
    TestWindow w(QStringLiteral(R"(<Window size="200,100"><Control/></Window>)"));
    w.Create(nullptr, "modal", WS_POPUP | WS_VISIBLE, exStyle);
    QTimer::singleShot(50, [&] { w.GetWidget()->close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If the desktop close never ended the run, the watchdog closes with 9 after 5 s, so the test
    // fails on 9 instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [&] { w.Close(9); });
    watchdog.start(5000);
    EXPECT_EQ(w.ShowModal(), 0u);
    EXPECT_EQ(w.GetHWND(), nullptr);
  }
}

TEST(Window, EscapeClosesAModalWindowWithZero) {
  TestWindow w(QStringLiteral(R"(<Window size="200,100"><Control/></Window>)"));
  w.Create(nullptr, "modal", WS_POPUP, 0);
  // Escape ends the modal run with code 0, the same code as a desktop close.
  QTimer::singleShot(50, [&] { QTest::keyClick(w.GetWidget(), Qt::Key_Escape); });
  EXPECT_EQ(w.ShowModal(), 0u);
}

TEST(Window, CloseCanBeRefusedAndTheOrderOfDestruction) {
  TestWindow w(QStringLiteral(R"(<Window size="200,100"><Control/></Window>)"));
  bool refuse = true;
  QStringList order;
  // The handler sees each message first; setting handled on WM_CLOSE while refuse is true stops
  // the close, so the window stays valid and visible.
  w.onMessage = [&](UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
    handled = false;
    if (m == WM_CLOSE) {
      order << "close";
      handled = refuse;
    }
    if (m == WM_DESTROY) order << "destroy";
    return 0;
  };
  w.Open();
  const HWND h = w.GetHWND();
  w.Close(7);
  ASSERT_TRUE(WaitFor([&] { return order.size() == 1; }));
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(w.IsWindowVisible());
  refuse = false;
  w.Close(7);
  ASSERT_TRUE(WaitFor([&] { return w.finalMessages == 1; }));
  // Expected order is the refused close, the accepted close, then a single destroy; after that the
  // widget pointer is null as well.
  EXPECT_EQ(order, QStringList({"close", "close", "destroy"}));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(w.GetWidget(), nullptr);
}

TEST(Window, WindowManagerCloseAsksTheWindow) {
  TestWindow w(QStringLiteral(R"(<Window size="200,100"><Control/></Window>)"));
  int closes = 0;
  // A close from the window manager arrives as WM_CLOSE, and handling it leaves the window alive.
  w.onMessage = [&](UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
    if (m == WM_CLOSE) ++closes;
    handled = m == WM_CLOSE;  // like a main window that only hides
    return 0;
  };
  w.Open();
  w.GetWidget()->close();
  ASSERT_TRUE(WaitFor([&] { return closes == 1; }));
  EXPECT_TRUE(IsWindow(w.GetHWND()));
  w.DestroyWindow();
}

TEST(Window, SystemCommandsAndFrameButtons) {
  TestWindow w(QStringLiteral(R"(<Window size="200,100"><HorizontalLayout>
      <Button name="maxbtn"/><Button name="restorebtn" visible="false"/></HorizontalLayout></Window>)"));
  w.Open();
  // Maximising swaps the frame buttons named maxbtn and restorebtn: the restore button becomes
  // visible and the maximise button is hidden.
  w.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  ASSERT_TRUE(WaitFor([&] { return w.IsMaximized(); }));
  ASSERT_TRUE(WaitFor([&] { return w.Find("restorebtn")->IsVisible(); }));
  EXPECT_FALSE(w.Find("maxbtn")->IsVisible());
  w.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  ASSERT_TRUE(WaitFor([&] { return !w.IsMaximized(); }));
  ASSERT_TRUE(WaitFor([&] { return w.Find("maxbtn")->IsVisible(); }));
  w.ShowWindow(false);
  EXPECT_FALSE(w.IsWindowVisible());
  w.SendMessage(WM_SYSCOMMAND, SC_RESTORE);  // brings a hidden window back
  EXPECT_TRUE(w.IsWindowVisible());
  w.DestroyWindow();
}

TEST(Window, CaptionButtonClicksSendTheirSystemCommands) {
  TestWindow w(QStringLiteral(R"(<Window size="200,100"><Control/></Window>)"));
  w.Open();
  // Names match regardless of letter case ("MaxBtn" works); only the maximise and restore buttons
  // return true, while closebtn and the unknown minbtn2 return false and leave the window open.
  EXPECT_TRUE(w.CaptionButton("MaxBtn"));
  ASSERT_TRUE(WaitFor([&] { return w.IsMaximized(); }));
  EXPECT_TRUE(w.CaptionButton("restorebtn"));
  ASSERT_TRUE(WaitFor([&] { return !w.IsMaximized(); }));
  // Closing differs from window to window, so it stays with the caller.
  EXPECT_FALSE(w.CaptionButton("closebtn"));
  EXPECT_FALSE(w.CaptionButton("minbtn2"));
  EXPECT_TRUE(w.IsWindowVisible());
  w.DestroyWindow();
}

TEST(Window, TimersArriveAsWmTimer) {
  TestWindow w(QStringLiteral(R"(<Window size="100,100"><Control/></Window>)"));
  std::vector<WPARAM> ids;
  w.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
    handled = false;
    if (m == WM_TIMER) {
      ids.push_back(wp);
      w.KillTimer(static_cast<UINT>(wp));  // one-shot, as the main window uses them
    }
    return 0;
  };
  w.Open();
  // Each timer is killed on its first tick, so the extra 50 ms wait proves exactly one tick each,
  // arriving in order of interval.
  EXPECT_TRUE(w.SetTimer(1011, 10));
  EXPECT_TRUE(w.SetTimer(1032, 20));
  ASSERT_TRUE(WaitFor([&] { return ids.size() == 2; }));
  QTest::qWait(50);
  EXPECT_EQ(ids, std::vector<WPARAM>({1011, 1032}));
  w.DestroyWindow();
}

TEST(Window, LayoutSizeCaptionAndCentre) {
  // The caption attribute comes back as margins (0,0,0,30), mininfo becomes the widget's minimum
  // size, and centring moves the window without resizing it.
  TestWindow w(QStringLiteral(R"(<Window size="320,240" caption="0,0,0,30" mininfo="200,150"><Control/></Window>)"));
  w.Open();
  EXPECT_EQ(w.GetWidget()->size(), QSize(320, 240));
  EXPECT_EQ(w.GetWidget()->minimumSize(), QSize(200, 150));
  EXPECT_EQ(w.pm().GetCaptionRect(), QMargins(0, 0, 0, 30));
  w.CenterWindow();
  EXPECT_EQ(w.GetWindowRect().size(), QSize(320, 240));
  w.DestroyWindow();
}

namespace {
// Counts presses that reach the window itself (where dragging starts).
struct PressCounter : QObject {
  int presses = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) ++presses;
    // Returning false lets the press go on to the widget, so counting does not change how the
    // window behaves.
    return false;
  }
};
}  // namespace

TEST(Window, CaptionDragsUnlessAControlTakesThePress) {
  TestWindow w(QStringLiteral(R"(<Window size="300,200" caption="0,0,40,30" sizebox="4,4,4,4">
      <VerticalLayout><HorizontalLayout height="30"><Label name="title"/><Button name="closebtn" width="40"/></HorizontalLayout>
      <Control/></VerticalLayout></Window>)"));
  w.Open();
  // With caption "0,0,40,30", the top 30 units are caption except the right 40: x 270 lies past
  // 300 - 40 = 260, and y 40 lies below the band.
  EXPECT_TRUE(w.CaptionAt(QPoint(100, 10)));
  EXPECT_FALSE(w.CaptionAt(QPoint(100, 40)));
  EXPECT_FALSE(w.CaptionAt(QPoint(270, 10)));  // the right 40 units are not caption
  // With a sizebox of 4 on each side, (1,1) is within 4 of both the left and top edges, (298,100)
  // is 2 from the right edge, and (100,100) touches none.
  EXPECT_EQ(w.EdgesAt(QPoint(1, 1)), Qt::LeftEdge | Qt::TopEdge);
  EXPECT_EQ(w.EdgesAt(QPoint(298, 100)), Qt::Edges(Qt::RightEdge));
  EXPECT_EQ(w.EdgesAt(QPoint(100, 100)), Qt::Edges());
  PressCounter counter;
  w.GetWidget()->installEventFilter(&counter);
  // A press on the label reaches the window, where dragging starts; a press on the button is taken
  // by the button, so the count stays 1 and the button raises "click".
  QTest::mouseClick(w.GetWidget()->windowHandle(), Qt::LeftButton, {}, QPoint(100, 10));  // on the title label
  EXPECT_EQ(counter.presses, 1);
  QTest::mouseClick(w.GetWidget()->windowHandle(), Qt::LeftButton, {}, QPoint(280, 10));  // on the button
  EXPECT_EQ(counter.presses, 1);
  EXPECT_EQ(w.recorder.Count("click", "closebtn"), 1);
  w.GetWidget()->removeEventFilter(&counter);
  w.DestroyWindow();
}

TEST(Window, ScreenChangesArriveAsDisplayChange) {
  TestWindow w(QStringLiteral(R"(<Window size="100,100"><Control/></Window>)"));
  int changes = 0;
  w.onMessage = [&](UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
    handled = false;
    if (m == WM_DISPLAYCHANGE) ++changes;
    return 0;
  };
  w.Open();
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // Emitting geometryChanged stands in for a screen change, which the window turns into exactly
  // one WM_DISPLAYCHANGE.
  emit screen->geometryChanged(screen->geometry());  // what the window system reports
  ASSERT_TRUE(WaitFor([&] { return changes == 1; }));
  w.DestroyWindow();
}

TEST(Window, BrokenLayoutStillGivesAWindow) {
  // With a layout file that is not there, the window is still created with a root control, and the
  // failure is reported through GetBuildIssues.
  TestWindow w(QStringLiteral("XML/not_there.xml"));
  w.Open(100, 100);
  EXPECT_NE(w.GetHWND(), nullptr);
  EXPECT_NE(w.pm().GetRoot(), nullptr);
  EXPECT_FALSE(w.GetBuildIssues().empty());
  w.DestroyWindow();
}
