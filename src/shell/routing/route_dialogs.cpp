/*
 * Wraps the main window's message box and Qt's file dialogs for routed operations. Text ids go to
 * the box as resource ids, and file kinds become dialog filters through FilterOf and DialogFilter.
 */
#include "shell/routing/route_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "shell/main_wnd.h"
#include "shell/msg_wnd.h"

namespace shell::routing {

namespace {

dui::UINT Box(CMainWnd& window, const char* textId, int buttons) {
  // Empty title; the text is looked up by its id and sized by the window's DPI.
  return ShowMessageBox(window.GetHWND(), QString(), QString::fromLatin1(textId), window.GetPaintManager()->GetDPI(),
                        /*textIsResourceId=*/true, buttons);
}

std::optional<std::filesystem::path> Choose(CMainWnd& window, FileKind kind, bool save) {
  QFileDialog dialog(window.GetWidget(), QString(), QString(), DialogFilter(kind));
  dialog.setObjectName(QStringLiteral("route_file_dialog"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving allows a name that does not exist yet; opening requires an existing file.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  // An accepted dialog with no selection, or an empty one, counts as cancelled.
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  // encodeName converts the Qt string to the local 8-bit file name encoding before the path is
  // built.
  return std::filesystem::path(QFile::encodeName(files.front()).toStdString());
}

}  // namespace

// Only a box result of 1 counts as confirmed; any other result gives false.
bool Confirm(CMainWnd& window, const char* textId) { return Box(window, textId, kButtonsOkCancel) == 1; }

void Notice(CMainWnd& window, const char* textId) { Box(window, textId, kButtonsOk); }

FileFilter FilterOf(FileKind kind) {
  switch (kind) {
    case FileKind::kProfile: return {"Profile Files(*.json)", "*.json;"};
    case FileKind::kMacro: return {"Macro Files(*.mac)", "*.mac;"};
    case FileKind::kShoot: return {"Shoot Files(*.shoot)", "*.shoot;"};
  }
  // Reached only for a value outside the enum; the empty filter then makes DialogFilter return "
  // ()".
  return {"", ""};
}

QString DialogFilter(FileKind kind) {
  const FileFilter f = FilterOf(kind);
  // Example: "*.json;" splits into one pattern because SkipEmptyParts drops the empty piece after
  // the semicolon, so the filter reads "Profile Files(*.json) (*.json)".
  const QStringList patterns = QString::fromLatin1(f.patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(f.description), patterns.join(QLatin1Char(' ')));
}

std::optional<std::filesystem::path> ChooseOpenFile(CMainWnd& window, FileKind kind) {
  return Choose(window, kind, false);
}

std::optional<std::filesystem::path> ChooseSaveFile(CMainWnd& window, FileKind kind) {
  return Choose(window, kind, true);
}

}  // namespace shell::routing
