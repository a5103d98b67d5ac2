// Menus reach their owner with the item's name; the tray icon's clicks
// reach its window as tray messages.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include "dui_test_util.h"
#include "platform/dui/menu.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/tray_icon.h"

using namespace dui;
using talvo::test::TestWindow;
using talvo::test::WaitFor;

namespace {
// The menu covers a hidden item, a disabled item, a separator, a submenu, and a marked id with
// user data.
const char* kMenu = R"(<Menu itemheight="28">
  <MenuElement name="about_menu" text="About"/>
  <MenuElement name="hidden_item" text="Hidden" visible="false"/>
  <MenuElement name="off_item" text="Off" enabled="false"/>
  <MenuSeparator/>
  <MenuElement name="more" text="More"><MenuElement name="deep" text="Deep"/></MenuElement>
  <MenuElement name="exit" text="exit_text" resourcetext="true" userdata="u1"/>
</Menu>)";

// Records every WM_MENUCLICK. wParam carries a MenuCmd pointer whose name, user data and text are
// copied out inside the handler. Other messages are left unhandled.
struct MenuWindow : TestWindow {
  MenuWindow() : TestWindow(QStringLiteral(R"(<Window size="200,100"><Control/></Window>)")) {
    onMessage = [this](UINT m, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
      handled = false;
      if (m == WM_MENUCLICK) {
        const auto* cmd = reinterpret_cast<const MenuCmd*>(wp);
        chosen << cmd->szName;
        lastUserData = cmd->szUserData;
        lastText = cmd->szText;
        handled = true;
      }
      return 0;
    };
  }
  QStringList chosen;
  QString lastUserData;
  QString lastText;
};
}  // namespace

TEST(Menu, ChosenItemReachesTheOwnerByName) {
  // The language is reset, so "exit_text" is not translated by a table that another test loaded.
  CResourceManager::GetInstance()->ResetLanguage();
  MenuWindow w;
  w.Open();
  const QPoint at = w.GetWidget()->mapToGlobal(QPoint(50, 50));
  auto menu = CMenuWnd::CreateMenu(QString::fromLatin1(kMenu), at, &w.pm());
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->GetIssues().empty());
  QMenu* qm = menu->GetMenu();
  ASSERT_TRUE(WaitFor([&] { return qm->isVisible(); }));
  // With the default alignment, the menu's top-left corner sits at the given point.
  EXPECT_EQ(qm->pos(), at);
  EXPECT_FALSE(menu->FindItem("hidden_item")->isVisible());
  EXPECT_FALSE(menu->FindItem("off_item")->isEnabled());
  QAction* exit = menu->FindItem("exit");
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->text(), "exit_text");  // no translation loaded: the id shows
  // The click lands at the centre of the item's rectangle in the menu.
  QTest::mouseClick(qm, Qt::LeftButton, {}, qm->actionGeometry(exit).center());
  ASSERT_TRUE(WaitFor([&] { return !w.chosen.isEmpty(); }));
  EXPECT_EQ(w.chosen, QStringList({"exit"}));
  EXPECT_EQ(w.lastUserData, "u1");
  EXPECT_FALSE(qm->isVisible());
  // A disabled item sends nothing.
  menu = CMenuWnd::CreateMenu(QString::fromLatin1(kMenu), at, &w.pm());
  qm = menu->GetMenu();
  ASSERT_TRUE(WaitFor([&] { return qm->isVisible(); }));
  QTest::mouseClick(qm, Qt::LeftButton, {}, qm->actionGeometry(menu->FindItem("off_item")).center());
  // A short wait gives a queued delivery time to arrive. The count staying at 1 shows the disabled
  // item sent nothing.
  QTest::qWait(30);
  EXPECT_EQ(w.chosen.size(), 1);
  menu.reset();
  w.DestroyWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Menu, RightBottomAlignmentEndsAtThePoint) {
  MenuWindow w;
  w.Open();
  // The point lies 400 px beyond the window's corner, so the menu is placed by its alignment
  // rather than by the window.
  const QPoint at = w.GetWidget()->mapToGlobal(QPoint(190, 90)) + QPoint(400, 400);
  auto menu = CMenuWnd::CreateMenu(QString::fromLatin1(kMenu), at, &w.pm(),
                                   CMenuWnd::eMenuAlignment_Right | CMenuWnd::eMenuAlignment_Bottom);
  ASSERT_NE(menu, nullptr);
  QMenu* qm = menu->GetMenu();
  ASSERT_TRUE(WaitFor([&] { return qm->isVisible(); }));
  // QRect::bottomRight is inclusive, so a menu ending at the point (x,y) has its last pixel at
  // (x-1,y-1).
  EXPECT_EQ(qm->geometry().bottomRight() + QPoint(1, 1), at);
  menu.reset();
  w.DestroyWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Menu, ProblemsOfAMenuFileAreReported) {
  // The input holds an unknown attribute on Menu, an unknown attribute on an element, and an
  // element that is not a menu element. The issues come back in that order.
  auto issues = CMenuWnd::CheckMenu(QStringLiteral(R"(<Menu colour="red"><MenuElement name="a" txt="x"/><Button/></Menu>)"));
  ASSERT_EQ(issues.size(), 3u);
  EXPECT_TRUE(issues[0].message.contains("colour"));
  EXPECT_TRUE(issues[1].message.contains("txt"));
  EXPECT_TRUE(issues[2].message.contains("Button"));
  // A root element other than Menu is reported.
  EXPECT_FALSE(CMenuWnd::CheckMenu(QStringLiteral("<VerticalLayout/>")).empty());
}

TEST(TrayIcon, ClicksArriveAsTrayMessages) {
  TestWindow w(QStringLiteral(R"(<Window size="100,100"><Control/></Window>)"));
  std::vector<LPARAM> mouse;
  w.onMessage = [&](UINT m, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
    handled = false;
    if (m == UIMSG_TRAYICON) mouse.push_back(lp);
    return 0;
  };
  w.Open();
  CTrayIcon tray;
  // The window's handle is passed, so tray activations are sent to this window.
  tray.CreateTrayIcon(w.GetHWND(), QIcon(), QStringLiteral("TALVO QM640"));
  ASSERT_NE(tray.GetTrayIcon(), nullptr);
  EXPECT_EQ(tray.GetTooltipText(), "TALVO QM640");
  // What the desktop's tray reports for a left click, a right click and a
  // double click.
  emit tray.GetTrayIcon()->activated(QSystemTrayIcon::Trigger);
  emit tray.GetTrayIcon()->activated(QSystemTrayIcon::Context);
  emit tray.GetTrayIcon()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(mouse, std::vector<LPARAM>({WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK}));
  tray.DeleteTrayIcon();
  EXPECT_EQ(tray.GetTrayIcon(), nullptr);
  w.DestroyWindow();
}
