#pragma once
// Suspend and resume of the machine, from logind's PrepareForSleep signal on
// the system bus. Without a system bus (or without logind) nothing is
// reported and nothing fails.

#include <QDBusConnection>
#include <QObject>

namespace ipc {

class SleepWatcher : public QObject {
  Q_OBJECT

 public:
  // Watches the system bus.
  explicit SleepWatcher(QObject* parent = nullptr);
  // Watches the given bus (tests play logind on a private bus).
  explicit SleepWatcher(QDBusConnection bus, QObject* parent = nullptr);
  ~SleepWatcher() override;

  // True when the signal is subscribed.
  bool Watching() const { return watching_; }

 Q_SIGNALS:
  void Suspending();
  void Resumed();

 private Q_SLOTS:
  void OnPrepareForSleep(bool start);

 private:
  QDBusConnection bus_;
  bool watching_ = false;
};

}  // namespace ipc
