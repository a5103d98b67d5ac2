#pragma once
// A private session bus for one test process: its own dbus-daemon, so tests
// that own the program's well-known name never meet another test (or a
// running program) doing the same on a shared bus. The daemon dies with the
// test process. Children started after Start() find it through
// DBUS_SESSION_BUS_ADDRESS.

#include <memory>

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace talvo::test {

class PrivateBus {
 public:
  PrivateBus() = default;
  ~PrivateBus();

  // Starts dbus-daemon and exports its address; false with a reason on failure.
  bool Start(QString* error);
  const QString& Address() const { return address_; }

  // A new connection to the bus under its own name (each name is a separate
  // client of the bus).
  QDBusConnection Connect(const QString& name) const;

 private:
  std::unique_ptr<QProcess> daemon_;
  QString address_;
};

// Starts the bus before the first test and stops it after the last:
//   const auto* env = ::testing::AddGlobalTestEnvironment(new PrivateBusEnvironment);
class PrivateBusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  static PrivateBus& Bus();
};

}  // namespace talvo::test
