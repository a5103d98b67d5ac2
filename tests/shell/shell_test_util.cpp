/*
 * Drives Qt and the dui window library from tests. SkinTest points the library at the data
 * directory's skin and loads it, and WaitFor and Settle pump events and pending layouts. The other
 * helpers find windows and controls by name, click them, and answer modal message boxes and file
 * dialogs. AnswerBoxes and AnswerFileDialog poll with a 10 ms timer because act blocks inside the
 * modal loop, where only timer callbacks still run.
 */
#include "shell_test_util.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "platform/dui/resource_manager.h"
#include "platform/sys/paths.h"
#include "shell/control_registration.h"

namespace talvo::test {

void SkinTest::SetUp() {
  // Runs first so a quit left by an earlier test cannot end this test's event loops.
  ClearQuitRequest();
  // Appending an empty component gives the data directory a trailing separator, so "skin/" can be
  // appended as text.
  dui::CPaintManagerUI::SetInstancePath(QString::fromStdString((sys::DataDir() / "").string()));
  dui::CPaintManagerUI::SetResourcePath(dui::CPaintManagerUI::GetInstancePath() + QStringLiteral("skin/"));
  ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml")));
  shell::RegisterCustomControls();
}

void SkinTest::TearDown() {
  // Settles before unloading so pending events and layouts still find the styles, fonts and
  // resources they use.
  Settle();
  dui::CPaintManagerUI::RemoveAllSharedStyles();
  dui::CPaintManagerUI::RemoveAllSharedFonts();
  dui::CResourceManager::GetInstance()->Release();
}

bool WaitFor(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!pred()) {
    if (clock.elapsed() > timeoutMs) return false;
    // Each round runs events for up to 10 ms, flushes layouts and sleeps 2 ms; time is checked
    // only after pred fails, so a pred that already holds returns true even with timeoutMs 0.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    dui::CPaintManagerUI::FlushLayout();
    QTest::qSleep(2);
  }
  return true;
}

void Settle() {
  // Several rounds, since one event or layout can post more.
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    dui::CPaintManagerUI::FlushLayout();
  }
}

void ClearQuitRequest() {
  Settle();
  // Qt remembers a quit that came while no loop ran and ends every later
  // nested loop at once; the application's own loop forgets it again.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

bool IsUp(shell::CMainWnd& w) { return w.IsWindowInitDone() && w.IsLayoutSetUp() && w.IsWindowVisible(); }

QWidget* FindTopLevel(const QString& className) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == className && w->isVisible()) return w;
  }
  return nullptr;
}

dui::CControlUI* FindControlIn(QWidget* window, const QString& name) {
  if (!window) return nullptr;
  // Controls have no meta-object of their own: look at every widget.
  for (QWidget* child : window->findChildren<QWidget*>()) {
    auto* c = dynamic_cast<dui::CControlUI*>(child);
    if (c && c->GetName().compare(name, Qt::CaseInsensitive) == 0) return c;
  }
  return nullptr;
}

void Click(dui::CControlUI* control) {
  // An ASSERT here ends only this helper; the caller goes on unless it checks for a fatal failure.
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->isVisible());
  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

std::vector<QString> AnswerBoxes(const std::vector<const char*>& buttons, const std::function<void()>& act) {
  std::vector<QString> shown;
  QPointer<QWidget> answered;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* box = FindTopLevel(QStringLiteral("MsgWnd"));
    // Each box is answered once; answered is a QPointer, so it turns null when that box is
    // destroyed. Boxes past the last button stay open.
    if (!box || box == answered || !box->isVisible() || shown.size() >= buttons.size()) return;
    answered = box;
    Settle();
    // Recorded before the click, so shown.size() - 1 picks this box's button: the second box gets
    // buttons[1].
    shown.push_back(FindControlIn(box, QStringLiteral("MessageText"))->GetText());
    Click(FindControlIn(box, QString::fromLatin1(buttons[shown.size() - 1])));
  });
  poll.start(10);
  act();
  Settle();
  return shown;
}

std::optional<QStringList> AnswerFileDialog(const std::optional<std::filesystem::path>& choice,
                                            const std::function<void()>& act) {
  std::optional<QStringList> filters;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // Only the first dialog is answered; when act opens none, filters stays empty and nullopt is
    // returned.
    if (filters || !dialog) return;
    filters = dialog->nameFilters();
    if (choice) {
      dialog->selectFile(QString::fromStdString(choice->string()));
      static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
    } else {
      dialog->reject();
    }
  });
  poll.start(10);
  act();
  Settle();
  return filters;
}

}  // namespace talvo::test
