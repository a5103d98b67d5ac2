#pragma once
// The desktop's own mouse settings: the first known settings program found
// on the search path, with a fixed argument list (never through a shell).

#include <QString>
#include <QStringList>

#include <optional>

namespace shell::routing {

struct DesktopCommand {
  QString program;  // absolute path of the executable found
  QStringList arguments;
};

// The first of the known programs (GNOME, KDE Plasma, Xfce, MATE, Cinnamon,
// LXQt) that searchPath (a PATH value; empty: the process's own) holds as
// an executable file.
std::optional<DesktopCommand> FindDesktopMouseSettings(const QString& searchPath = {});

// Starts the command detached from this program; false when it could not be started.
bool StartDetached(const DesktopCommand& command);

}  // namespace shell::routing
