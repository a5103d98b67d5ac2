// The skin window, driven with real clicks: opening it under the caption's
// skin button, each of its choices reaching the main window's background and
// "main.ini", the user's own picture through the file dialog, and its end
// when it loses the focus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/dui/container.h"
#include "platform/dui/resource_manager.h"
#include "platform/sys/atomic_file.h"
#include "shell/skin/skin_frame.h"
#include "shell/skin/skin_ini.h"
#include "shell/skin/skin_observer.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace talvo::test;
using shell::skin::CSkinFrame;
using shell::skin::SkinIniPath;

// Collects every descendant widget that is a dui::CControlUI whose name equals `name`, compared
// with case, in findChildren's order; the frame holds many buttons sharing one name (all picture
// buttons, all colour buttons), which a lookup for a single control can't enumerate.
std::vector<dui::CControlUI*> AllNamed(QWidget* window, const QString& name) {
  std::vector<dui::CControlUI*> out;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    auto* c = dynamic_cast<dui::CControlUI*>(child);
    if (c && c->GetName() == name) out.push_back(c);
  }
  return out;
}

std::string IniText() { return sys::ReadWholeFile(SkinIniPath()).value_or("<none>"); }

// Each test starts with no "main.ini" and with a main window already created and up, so the frame
// can be opened from its caption.
class SkinFrameTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    fs::remove(SkinIniPath());
    main_ = std::make_unique<TestMainWnd>();
    ASSERT_TRUE(main_->CreateMainWindow());
    ASSERT_TRUE(WaitFor([&] { return IsUp(*main_); }));
  }
  void TearDown() override {
    // A frame left open is closed and given up to 2000 to free itself, so it is gone before the
    // main window it was opened from is destroyed.
    if (QWidget* f = FindTopLevel(QStringLiteral("UISkinFrame"))) f->close();
    WaitFor([] { return CSkinFrame::LiveCount() == 0; }, 2000);
    if (main_) main_->DestroyWindow();
    main_.reset();
    // Called after DestroyWindow, as ADestroyedMainWindowIsNoLongerCalled also does, so any quit
    // request raised here does not carry into the next test.
    ClearQuitRequest();
    SkinTest::TearDown();
  }

  // Clicks the caption's skin button and polls for the top-level "UISkinFrame"; returns nullptr if
  // it never comes, which callers ASSERT. Settle runs only when it is found, so its controls are
  // laid out before tests look them up.
  QWidget* OpenFrame() {
    Click(main_->Find("skinbtn"));
    QWidget* frame = nullptr;
    WaitFor([&] { return (frame = FindTopLevel(QStringLiteral("UISkinFrame"))) != nullptr; });
    if (frame) Settle();
    return frame;
  }
  // The main window's "root" control, whose background image and colour every skin choice changes.
  dui::CControlUI* Root() { return main_->Find("root"); }

  // Runs `act` on the frame while, for each modal window that comes up in
  // turn, `answer` is called with it (the file dialog, then a message box).
  void WithModalAnswers(const std::function<void()>& act, std::vector<std::function<void(QWidget*)>> answers,
                        int* answered) {
    // A modal window runs its own event loop inside act(), so answers must come from this timer
    // firing in that loop, not from code after act(). All answers must be given before act()
    // returns, since poll, last and answers end with this call.
    QTimer poll;
    *answered = 0;
    QPointer<QWidget> last;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // Once every answer is used, later modal windows are left alone.
      if (*answered >= static_cast<int>(answers.size())) return;
      QWidget* modal = QApplication::activeModalWidget();
      // The program's own message window is also looked for by name, since activeModalWidget may
      // not report it.
      if (!modal) modal = FindTopLevel(QStringLiteral("MsgWnd"));
      if (!modal) return;
      // Each answer once, to the next modal window that is not the last one.
      if (modal == last.data()) return;
      // A QPointer turns null when the previous window is deleted, so a new window that reuses its
      // address is still answered.
      last = modal;
      // Counting up before the call means an ASSERT failing inside an answer still counts it; e.g.
      // file dialog then message box leaves *answered at 2.
      answers[(*answered)++](modal);
    });
    poll.start(20);
    act();
  }

  std::unique_ptr<TestMainWnd> main_;
};

TEST_F(SkinFrameTest, OpensUnderTheSkinButtonAsATransientPopup) {
  QWidget* frame = OpenFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle(), "skinframe");
  // Masking with WindowType_Mask compares the window type alone, ignoring hint flags.
  EXPECT_EQ(frame->windowFlags() & Qt::WindowType_Mask, Qt::Popup);
  ASSERT_NE(frame->windowHandle(), nullptr);
  EXPECT_EQ(frame->windowHandle()->transientParent(), main_->GetWidget()->windowHandle());
  // Its top right corner is the button's bottom right corner.
  dui::CControlUI* button = main_->Find("skinbtn");
  // The button's (width, height) maps to its bottom right corner and the frame's (width, 0) to its
  // top right; equal points mean the frame hangs below the button with right edges aligned.
  const QPoint buttonCorner = button->mapToGlobal(QPoint(button->width(), button->height()));
  EXPECT_EQ(frame->mapToGlobal(QPoint(frame->width(), 0)), buttonCorner);
  // The size the layout gives it.
  EXPECT_EQ(frame->size(), QSize(368, 178));
  // Exactly one frame is alive after one click.
  EXPECT_EQ(CSkinFrame::LiveCount(), 1);
}

TEST_F(SkinFrameTest, ResetWritesTheIniAndShowsTheLayoutsPicture) {
  // A different picture first, so the reset visibly changes the background back.
  Root()->SetBkImage(QStringLiteral("background/dusk.svg"));
  QWidget* frame = OpenFrame();
  ASSERT_NE(frame, nullptr);
  Click(FindControlIn(frame, QStringLiteral("skin_reset")));
  // Reset writes FLAGS=0, where a picture button writes FLAGS=1.
  EXPECT_EQ(IniText(), "[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\n");
  EXPECT_EQ(Root()->GetBkImage(), "common/background.png");
  // A colour of 0 means the picture, not a plain colour, is shown.
  EXPECT_EQ(Root()->GetBkColor(), 0u);
}

TEST_F(SkinFrameTest, EveryPictureButtonSetsItsPictureAndRemembersIt) {
  QWidget* frame = OpenFrame();
  ASSERT_NE(frame, nullptr);
  // Each picture button carries its image's name as user data; each click must apply it and
  // rewrite the whole file with that name.
  const auto pictures = AllNamed(frame, QStringLiteral("skin_image_btn"));
  ASSERT_GE(pictures.size(), 6u);
  for (dui::CControlUI* b : pictures) {
    const QString image = b->GetUserData();
    SCOPED_TRACE(image.toStdString());
    // Each picture is ours, exists and is drawn by its own button.
    EXPECT_TRUE(image.startsWith("background/"));
    // GetImagePath resolves the relative name to a file; a null QImage would mean it is missing or
    // does not decode.
    EXPECT_FALSE(QImage(dui::CResourceManager::GetInstance()->GetImagePath(image)).isNull());
    Click(b);
    EXPECT_EQ(Root()->GetBkImage(), image);
    EXPECT_EQ(Root()->GetBkColor(), 0u);
    EXPECT_EQ(IniText(), "[SKINIMAGE]\nFLAGS=1\nIMAGE=" + image.toStdString() + "\n");
  }
}

TEST_F(SkinFrameTest, ColourPageSetsAPlainColourAndLeavesTheIniAlone) {
  // Written beforehand so the test can check colour clicks leave it byte for byte.
  ASSERT_TRUE(sys::WriteFileAtomic(SkinIniPath(), "[SKINIMAGE]\nFLAGS=1\nIMAGE=background/ember.svg\n"));
  QWidget* frame = OpenFrame();
  ASSERT_NE(frame, nullptr);
  auto* tab = dynamic_cast<dui::CTabLayoutUI*>(FindControlIn(frame, QStringLiteral("skin_tab")));
  ASSERT_NE(tab, nullptr);
  // Page 0 is the pictures page; "skin_color" switches to page 1 and "skin_image" back.
  EXPECT_EQ(tab->GetCurSel(), 0);
  Click(FindControlIn(frame, QStringLiteral("skin_color")));
  EXPECT_EQ(tab->GetCurSel(), 1);
  const auto colours = AllNamed(frame, QStringLiteral("skin_color_btn"));
  ASSERT_EQ(colours.size(), 8u);
  std::set<dui::ARGB> distinct;
  for (dui::CControlUI* b : colours) {
    Settle();
    Click(b);
    EXPECT_EQ(Root()->GetBkColor(), b->GetBkColor());
    // Shifting right by 24 leaves the alpha byte; e.g. 0xFF102030 >> 24 is 0xFF, where 0 would be
    // fully transparent.
    EXPECT_NE(Root()->GetBkColor() >> 24, 0u) << "an opaque colour";
    // An empty image means the colour replaces any picture.
    EXPECT_EQ(Root()->GetBkImage(), "");
    distinct.insert(b->GetBkColor());
  }
  // Eight clicks giving eight distinct colours shows no two buttons share one.
  EXPECT_EQ(distinct.size(), 8u);
  EXPECT_EQ(IniText(), "[SKINIMAGE]\nFLAGS=1\nIMAGE=background/ember.svg\n");
  Click(FindControlIn(frame, QStringLiteral("skin_image")));
  EXPECT_EQ(tab->GetCurSel(), 0);
}

TEST_F(SkinFrameTest, NamesAreComparedWithoutCase) {
  QWidget* frame = OpenFrame();
  ASSERT_NE(frame, nullptr);
  dui::CControlUI* reset = FindControlIn(frame, QStringLiteral("skin_reset"));
  // Upper-cased so the click is still taken as reset only if the frame matches names without case;
  // the colour set next shows reset clears it to 0.
  reset->SetName(QStringLiteral("SKIN_RESET"));
  Root()->SetBkColor(0xFF102030u);
  Click(reset);
  EXPECT_EQ(IniText(), "[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\n");
  EXPECT_EQ(Root()->GetBkImage(), "common/background.png");
  EXPECT_EQ(Root()->GetBkColor(), 0u);
}

TEST_F(SkinFrameTest, OwnPictureCancelledChangesNothing) {
  QWidget* frame = OpenFrame();
  ASSERT_NE(frame, nullptr);
  const QString before = Root()->GetBkImage();
  int answered = 0;
  WithModalAnswers([&] { Click(FindControlIn(frame, QStringLiteral("skin_Custom"))); },
                   {[](QWidget* w) {
                     auto* dialog = qobject_cast<QFileDialog*>(w);
                     ASSERT_NE(dialog, nullptr);
                     // The filter list joined as one string must offer PNG files.
                     EXPECT_TRUE(dialog->nameFilters().join(';').contains("*.png"));
                     dialog->reject();
                   }},
                   &answered);
  // Waits for the one answer and for no modal window left open, so the checks below see the state
  // after the dialog closed.
  ASSERT_TRUE(WaitFor([&] { return answered == 1 && !QApplication::activeModalWidget(); }));
  Settle();
  EXPECT_EQ(Root()->GetBkImage(), before);
  EXPECT_EQ(FindTopLevel(QStringLiteral("MsgWnd")), nullptr);
  // Cancelling writes nothing, so the file removed in SetUp is still absent.
  EXPECT_EQ(IniText(), "<none>");
}

TEST_F(SkinFrameTest, OwnPictureThatIsNoPictureKeepsTheBackgroundAndSaysSo) {
  // A ".png" name passes the dialog's filter while the content is text, so the picture cannot be
  // read.
  const fs::path text = MakeTempDir("own") / "notes.png";
  std::ofstream(text) << "this is text, not a picture\n";
  QWidget* frame = OpenFrame();
  ASSERT_NE(frame, nullptr);
  const QString before = Root()->GetBkImage();
  QString message;
  int answered = 0;
  WithModalAnswers([&] { Click(FindControlIn(frame, QStringLiteral("skin_Custom"))); },
                   {[&](QWidget* w) {
                      auto* dialog = qobject_cast<QFileDialog*>(w);
                      ASSERT_NE(dialog, nullptr);
                      dialog->selectFile(QString::fromStdString(text.string()));
                      static_cast<QDialog*>(dialog)->accept();  // as its Open button does
                    },
                    [&](QWidget* box) {
                      // Settled first so the box's text is set before it is read.
                      Settle();
                      message = FindControlIn(box, QStringLiteral("MessageText"))->GetText();
                      Click(FindControlIn(box, QStringLiteral("confirm_btn")));
                    }},
                   &answered);
  // Two answers: the file dialog, then the message box.
  ASSERT_TRUE(WaitFor([&] { return answered == 2; }));
  Settle();
  EXPECT_EQ(Root()->GetBkImage(), before);
  EXPECT_EQ(message, dui::CResourceManager::GetInstance()->GetText(QStringLiteral("skin_picture_unreadable_text")));
  // Guards against both sides of the check above being empty.
  EXPECT_FALSE(message.isEmpty());
}

TEST_F(SkinFrameTest, OwnPictureIsShownFromItsFile) {
  // The "=" in the name checks that the path is kept whole inside the quoted file='...' value.
  const fs::path file = MakeTempDir("own") / "my=picture.png";
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(QColor(200, 40, 40));
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
  QWidget* frame = OpenFrame();
  ASSERT_NE(frame, nullptr);
  int answered = 0;
  WithModalAnswers([&] { Click(FindControlIn(frame, QStringLiteral("skin_Custom"))); },
                   {[&](QWidget* w) {
                     auto* dialog = qobject_cast<QFileDialog*>(w);
                     ASSERT_NE(dialog, nullptr);
                     dialog->selectFile(QString::fromStdString(file.string()));
                     static_cast<QDialog*>(dialog)->accept();
                   }},
                   &answered);
  ASSERT_TRUE(WaitFor([&] { return answered == 1 && !QApplication::activeModalWidget(); }));
  Settle();
  // The background names the user's file by its absolute path in the form file='<path>'.
  EXPECT_EQ(Root()->GetBkImage(), QStringLiteral("file='%1'").arg(QString::fromStdString(file.string())));
  // Drawn: the window's middle shows the picture's red.
  main_->GetWidget()->repaint();
  const QImage shown = main_->GetWidget()->grab().toImage();
  // Sampled mid-width, 5 pixels above the bottom edge.
  EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() - 5)), QColor(200, 40, 40));
  // Nothing of a file of the user's goes into "main.ini".
  EXPECT_EQ(IniText(), "<none>");
}

TEST_F(SkinFrameTest, LosingTheFocusClosesAndFreesTheFrame) {
  QWidget* frame = OpenFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(CSkinFrame::LiveCount(), 1);
  // A click elsewhere, through the window system's path (the pop-up sees it first).
  QTest::mouseClick(main_->GetWidget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
  // LiveCount reaching 0 shows the frame was freed, not just hidden.
  EXPECT_TRUE(WaitFor([] { return CSkinFrame::LiveCount() == 0; }));
  EXPECT_EQ(FindTopLevel(QStringLiteral("UISkinFrame")), nullptr);
}

TEST_F(SkinFrameTest, ADestroyedMainWindowIsNoLongerCalled) {
  auto& observer = shell::skin::SkinObserver::Instance();
  const size_t withOne = observer.ReceiverCount();
  auto second = std::make_unique<TestMainWnd>();
  ASSERT_TRUE(second->CreateMainWindow());
  // Creating a main window joins it to the observer; DestroyWindow makes it leave at once, before
  // the object itself is deleted.
  EXPECT_EQ(observer.ReceiverCount(), withOne + 1);
  second->DestroyWindow();
  EXPECT_EQ(observer.ReceiverCount(), withOne);
  // The live window still hears the change; the gone one is not reached
  // (AddressSanitizer would stop a call into its freed controls).
  observer.Broadcast(shell::skin::SkinChangedParam{true, 0xFF14243Au, QString()});
  // Only the live window's root receives the colour, because the colour flag in the param is true.
  EXPECT_EQ(Root()->GetBkColor(), 0xFF14243Au);
  second.reset();
  // Deleting the destroyed window does not change the count again.
  EXPECT_EQ(observer.ReceiverCount(), withOne);
  ClearQuitRequest();
}

}  // namespace
