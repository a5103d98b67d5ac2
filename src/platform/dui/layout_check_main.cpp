// talvo-layout-check [skin folder]: checks every layout, menu, language file
// and the theme of a skin folder; prints what it finds and exits with 1 when
// there are errors. The default folder is the program's own skin.

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "platform/dui/layout_checker.h"
#include "platform/dui/paint_manager.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dui::CPaintManagerUI::GetResourcePath();
  dui::CLayoutChecker checker(dir);
  const auto problems = checker.CheckAll();
  for (const auto& p : problems) std::printf("%s\n", qPrintable(p.ToString()));
  const int errors = dui::CLayoutChecker::ErrorCount(problems);
  std::printf("%d error(s), %d warning(s) in %s\n", errors, static_cast<int>(problems.size()) - errors, qPrintable(dir));
  return errors == 0 ? 0 : 1;
}
