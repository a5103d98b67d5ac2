// The about window shows the build's version after the translated prefix.

#include <gtest/gtest.h>

#include "platform/dui/resource_manager.h"
#include "platform/dui/messages.h"
#include "shell/about_wnd.h"
#include "shell_test_util.h"

namespace {

using namespace talvo::test;

// The fixture puts the language back after each test, because the tests below load other language
// files.
class AboutWndTest : public SkinTest {
 protected:
  void TearDown() override {
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }
};

TEST_F(AboutWndTest, ShowsTheVersionInTheCurrentLanguage) {
  EXPECT_EQ(shell::ProgramVersion(), QStringLiteral(TALVO_TEST_VERSION));
  // Each language file is paired with the label prefix it gives, which the window puts before the
  // version.
  for (const auto& [file, prefix] : {std::pair{"lan_en.xml", "Software version "}, std::pair{"lan_cn.xml", "软件版本 "}}) {
    ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QString::fromLatin1(file)));
    // The version is given explicitly, so the label's expected text does not depend on the build's
    // version.
    shell::CAboutWnd about(QStringLiteral("1.2.3"));
    ASSERT_TRUE(about.Create(nullptr, QStringLiteral("about"), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW));
    EXPECT_EQ(FindControlIn(about.GetWidget(), QStringLiteral("software_ver_label"))->GetText(),
              QString::fromUtf8(prefix) + "1.2.3");
    EXPECT_TRUE(about.GetBuildIssues().empty());
    about.DestroyWindow();
  }
}

TEST_F(AboutWndTest, CloseButtonClosesAndHomepageDoesNothing) {
  // With deleteOnClose the window deletes itself when closed, so the test keeps only the handle h
  // to check afterwards and never deletes the object.
  auto* about = new shell::CAboutWnd(shell::ProgramVersion(), /*deleteOnClose=*/true);
  const dui::HWND h = about->Create(nullptr, QStringLiteral("about"), dui::WS_POPUP | dui::WS_VISIBLE, dui::WS_EX_TOOLWINDOW);
  ASSERT_TRUE(h);
  Settle();
  dui::TNotifyUI home;
  home.sType = QStringLiteral("click");
  home.pSender = FindControlIn(about->GetWidget(), QStringLiteral("homepage_btn"));
  ASSERT_NE(home.pSender, nullptr);
  // The homepage click is sent as a notification straight to the paint manager; afterwards the
  // window must still exist.
  about->GetPaintManager()->SendNotify(home);
  Settle();
  EXPECT_TRUE(dui::IsWindow(h));
  Click(FindControlIn(about->GetWidget(), QStringLiteral("closebtn")));
  EXPECT_TRUE(WaitFor([&] { return !dui::IsWindow(h); }));
  Settle();  // the object deletes itself (the sanitiser build checks it)
}

}  // namespace
