#pragma once
// The boxes and file dialogs the routed operations open over the main
// window. Both are modal: they return once the user has answered.

#include <QString>

#include <filesystem>
#include <optional>

namespace shell {
class CMainWnd;
}

namespace shell::routing {

// Asks the question behind a language text id in the message box (no title,
// confirm and cancel); true only when the user confirms.
bool Confirm(CMainWnd& window, const char* textId);
// Tells the user something (no title, confirm only).
void Notice(CMainWnd& window, const char* textId);

// The file kinds of the open and save dialogs.
enum class FileKind { kProfile, kMacro, kShoot };

struct FileFilter {
  const char* description;  // "Profile Files(*.json)"
  const char* patterns;     // "*.json;"
};
FileFilter FilterOf(FileKind kind);
// The filter as a file dialog takes it: "Profile Files(*.json) (*.json)".
QString DialogFilter(FileKind kind);

// The chosen path, or nothing when the dialog was cancelled. The open dialog
// only accepts a file that exists.
std::optional<std::filesystem::path> ChooseOpenFile(CMainWnd& window, FileKind kind);
std::optional<std::filesystem::path> ChooseSaveFile(CMainWnd& window, FileKind kind);

}  // namespace shell::routing
