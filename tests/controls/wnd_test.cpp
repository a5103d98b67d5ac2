// The native-widget host: a hosted widget takes the control's rectangle and
// visibility after every move, resize, show and hide; a hosted window is
// placed on the screen and follows the window.

#include "controls/wnd_ui.h"

#include <gtest/gtest.h>

#include <QPointer>

#include "controls_test_util.h"
#include "platform/dui/container.h"

using controls::CWndUI;
using namespace talvo::test;

namespace {

// The 10-pixel inset plus the 30-wide spacer put the 160x100 host at (40,10) in the window; SetUp
// checks this position.
const char* kLayout = R"(<Window><VerticalLayout inset="10,10,10,10">
    <HorizontalLayout name="row" height="120"><Control width="30"/><Wnd name="video" width="160" height="100"/></HorizontalLayout>
    <Control/></VerticalLayout></Window>)";

class WndHost : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpControlsTest();
    w.Open(300, 200);
    host = w.Find<CWndUI>("video");
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->GetPos(), QRect(40, 10, 160, 100));
  }
  void TearDown() override { w.DestroyWindow(); }

  TestWindow w{QString::fromLatin1(kLayout)};
  CWndUI* host = nullptr;
};

TEST_F(WndHost, ChildWidgetFollowsTheControl) {
  // With default attachment the widget becomes the host's child, so its geometry is in host-local
  // coordinates and starts at (0,0).
  auto* view = new QWidget();
  host->Attach(view);
  EXPECT_EQ(host->GetHostedWidget(), view);
  EXPECT_EQ(view->parentWidget(), host);
  EXPECT_EQ(view->geometry(), QRect(0, 0, 160, 100));
  EXPECT_TRUE(view->isVisible());

  // After Settle, the 120x60 fixed size reaches the child, which stays at its origin.
  host->SetFixedWidth(120);
  host->SetFixedHeight(60);
  TestWindow::Settle();
  EXPECT_EQ(view->geometry(), QRect(0, 0, 120, 60));

  host->SetVisible(false);
  TestWindow::Settle();
  EXPECT_FALSE(view->isVisible());
  host->SetVisible(true);
  TestWindow::Settle();
  EXPECT_TRUE(view->isVisible());

  // Hiding the containing row, not the host itself, also hides the hosted widget.
  w.Find<dui::CControlUI>("row")->SetVisible(false);  // a parent hides
  TestWindow::Settle();
  EXPECT_FALSE(view->isVisible());
  w.Find<dui::CControlUI>("row")->SetVisible(true);
  TestWindow::Settle();
  EXPECT_TRUE(view->isVisible());
}

TEST_F(WndHost, DetachGivesTheWidgetBack) {
  // After Detach the widget has no parent, is hidden, and the host no longer refers to it, so the
  // test deletes it.
  QPointer<QWidget> view = new QWidget();
  host->Attach(view);
  QWidget* back = host->Detach();
  EXPECT_EQ(back, view.data());
  EXPECT_EQ(back->parentWidget(), nullptr);
  EXPECT_FALSE(back->isVisible());
  EXPECT_EQ(host->GetHostedWidget(), nullptr);
  delete back;
}

TEST_F(WndHost, ChildWidgetGoesWithTheControl) {
  QPointer<QWidget> view = new QWidget();
  host->Attach(view);
  // Remove hands the host over for deferred deletion. Flushing DeferredDelete runs it, and the
  // QPointer turning null shows the attached child went with the host.
  w.Find<dui::CContainerUI>("row")->Remove(host);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull());
}

TEST_F(WndHost, WindowIsPlacedOnTheScreenAndFollowsTheWindow) {
  QWidget top;  // a top-level window the caller owns
  // With false the widget stays top level: it gets no parent and is placed in screen coordinates
  // at the host's global origin.
  host->Attach(&top, false);
  EXPECT_EQ(top.parentWidget(), nullptr);
  EXPECT_EQ(top.geometry(), QRect(host->mapToGlobal(QPoint(0, 0)), QSize(160, 100)));
  EXPECT_TRUE(top.isVisible());

  const QRect before = w.GetWindowRect();
  w.MoveWindow(before.x() + 50, before.y() + 30, before.width(), before.height());
  // Waits until the window has reached its new position, or until the host's global origin has
  // moved away from the hosted window. Settle then lets the hosted window catch up before its
  // position is compared.
  ASSERT_TRUE(WaitFor([&] { return host->mapToGlobal(QPoint(0, 0)) != top.geometry().topLeft() ||
                                   w.GetWindowRect().topLeft() == before.topLeft() + QPoint(50, 30); }));
  TestWindow::Settle();
  EXPECT_EQ(top.geometry().topLeft(), host->mapToGlobal(QPoint(0, 0)));

  // Only the width changes, so the hosted window's height stays at 100.
  host->SetFixedWidth(100);
  TestWindow::Settle();
  EXPECT_EQ(top.geometry().size(), QSize(100, 100));

  host->SetVisible(false);
  TestWindow::Settle();
  EXPECT_FALSE(top.isVisible());
  host->SetVisible(true);
  TestWindow::Settle();
  EXPECT_TRUE(top.isVisible());

  // The top-level window is on the stack and owned by the test; removing the host hides it but
  // does not delete it.
  w.Find<dui::CContainerUI>("row")->Remove(host);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(top.isVisible());  // not deleted, but not left behind either
}

}  // namespace
