// The message box: its return value for each way of closing it, the text
// and button steps, and the DPI check.

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "platform/dui/resource_manager.h"
#include "shell/msg_wnd.h"
#include "shell_test_util.h"

namespace {

using namespace talvo::test;

// Each test loads the English language table first and resets it afterwards, so text ids such as
// message_text_29 resolve to English strings and no language choice carries over into the next
// test.
class MsgWndTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml")));
  }
  void TearDown() override {
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }

  // Runs ShowMessageBox; while it is open, `act` sees the box's window.
  dui::UINT Run(const QString& text, int buttons, const std::function<void(QWidget*)>& act, int dpi = 96) {
    bool acted = false;
    QTimer poll;
    // ShowMessageBox blocks in its own modal loop, so the box can only be reached from a timer
    // that fires inside that loop. The 10 ms poll looks for a top-level widget named MsgWnd and
    // acts on the first one it finds, exactly once, after Settle lets the layout finish.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* box = FindTopLevel(QStringLiteral("MsgWnd"));
      if (acted || !box) return;
      acted = true;
      Settle();
      act(box);
    });
    poll.start(10);
    // dpi defaults to 96, the value a freshly created box already reports. Tests that omit it
    // therefore get the box at its base size.
    const dui::UINT code = shell::ShowMessageBox(nullptr, QString(), text, dpi, true, buttons);
    EXPECT_TRUE(acted) << "the box never showed";
    return code;
  }
};

TEST_F(MsgWndTest, ConfirmReturnsOneCloseAndCancelReturnZero) {
  struct Case {
    const char* button;
    dui::UINT expected;
  };
  // The close button and the cancel button both return 0, so a caller cannot tell them apart by
  // the result. Only the confirm button returns 1.
  for (const Case& c : {Case{"confirm_btn", 1}, Case{"closebtn", 0}, Case{"cancel_btn", 0}}) {
    SCOPED_TRACE(c.button);
    const dui::UINT code = Run(QStringLiteral("message_text_22"), shell::kButtonsOkCancel, [&](QWidget* box) {
      Click(FindControlIn(box, QString::fromLatin1(c.button)));
    });
    EXPECT_EQ(code, c.expected);
    // The box must be gone after each click. Otherwise the next pass of the loop would find the
    // old window and click into it.
    EXPECT_EQ(FindTopLevel(QStringLiteral("MsgWnd")), nullptr);
  }
}

TEST_F(MsgWndTest, TextIdIsTranslatedAndButtonSetZeroShowsOnlyConfirm) {
  QString shown;
  bool cancelVisible = true;
  // kButtonsOk hides cancel_btn. The text id is looked up in the loaded language table before it
  // is shown.
  const dui::UINT code = Run(QStringLiteral("message_text_29"), shell::kButtonsOk, [&](QWidget* box) {
    shown = FindControlIn(box, QStringLiteral("MessageText"))->GetText();
    cancelVisible = FindControlIn(box, QStringLiteral("cancel_btn"))->isVisible();
    Click(FindControlIn(box, QStringLiteral("confirm_btn")));
  });
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(shown, "Delete the current profile? This cannot be undone.");
  EXPECT_FALSE(cancelVisible);
}

TEST_F(MsgWndTest, AnEmptyTextKeepsTheLayoutsText) {
  QString shown, title;
  // An empty text leaves MessageText with the layout file's own text. The title also comes from
  // the layout, because Run always passes an empty title.
  Run(QString(), shell::kButtonsOkCancel, [&](QWidget* box) {
    shown = FindControlIn(box, QStringLiteral("MessageText"))->GetText();
    title = FindControlIn(box, QStringLiteral("MessageTitle"))->GetText();
    Click(FindControlIn(box, QStringLiteral("closebtn")));
  });
  EXPECT_EQ(shown, "Do you want to continue?");
  EXPECT_EQ(title, "TALVO QM640");
}

TEST_F(MsgWndTest, EscapeClosesWithZero) {
  const dui::UINT code = Run(QStringLiteral("message_text_22"), shell::kButtonsOkCancel, [&](QWidget* box) {
    // Escape closes the box the same way the close button does, returning 0.
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_EQ(code, 0u);
}

TEST_F(MsgWndTest, PlainTextAndTitleAreShownAsGiven) {
  shell::CMsgWnd box;
  ASSERT_TRUE(box.Create(nullptr, QStringLiteral("t"), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW));
  box.SetTitle(QStringLiteral("Title"));
  // Passing false shows the string exactly as given, without a language lookup, so the id appears
  // literally.
  box.SetMessage(QStringLiteral("message_text_22"), false);
  EXPECT_EQ(FindControlIn(box.GetWidget(), QStringLiteral("MessageText"))->GetText(), "message_text_22");
  EXPECT_EQ(FindControlIn(box.GetWidget(), QStringLiteral("MessageTitle"))->GetText(), "Title");
  box.DestroyWindow();
}

TEST_F(MsgWndTest, OnlyTheKnownDpiValuesAreApplied) {
  shell::CMsgWnd box;
  ASSERT_TRUE(box.Create(nullptr, QStringLiteral("t"), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW));
  const QSize base = box.GetWidget()->size();
  EXPECT_EQ(box.GetDpi(), 96);
  // 100 is not a supported value. SetDpi returns false and leaves both the DPI and the widget size
  // unchanged.
  EXPECT_FALSE(box.SetDpi(100));
  EXPECT_EQ(box.GetDpi(), 96);
  EXPECT_EQ(box.GetWidget()->size(), base);
  EXPECT_TRUE(box.SetDpi(144));
  EXPECT_EQ(box.GetDpi(), 144);
  EXPECT_EQ(box.GetPaintManager()->GetDPI(), 144);
  // 144 over 96 is a factor of 1.5, so a base of 400x200 would become 600x300. The paint manager
  // takes the same DPI.
  EXPECT_EQ(box.GetWidget()->size(), base * 3 / 2);
  // Every multiple of 24 from 48 to 192 is accepted. Zero, a negative value, 97 (off the step) and
  // 240 (above the top) are rejected.
  for (int dpi : {48, 72, 96, 120, 144, 168, 192}) EXPECT_TRUE(shell::CMsgWnd::IsSupportedDpi(dpi)) << dpi;
  for (int dpi : {0, -96, 97, 240}) EXPECT_FALSE(shell::CMsgWnd::IsSupportedDpi(dpi)) << dpi;
  box.DestroyWindow();
}

}  // namespace
