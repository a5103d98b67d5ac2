#pragma once
// SIGTERM and SIGINT end the program the way "exit" in the tray menu does
// (profiles saved, workers stopped, bus name released, exit code 0). The
// signal handler only writes to a pipe; the UI thread reads it and runs the
// callback. A second signal while the first is being handled ends the
// process at once (the default action), so a stuck shutdown can still be
// interrupted.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace shell {

class CExitSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; onExit runs on the thread that owns this object.
  explicit CExitSignals(std::function<void()> onExit, QObject* parent = nullptr);
  // Restores the previous handlers.
  ~CExitSignals() override;

  bool Installed() const { return installed_; }

 private:
  void OnReadable();

  std::function<void()> onExit_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool installed_ = false;
};

}  // namespace shell
