// The single-instance guard: over the session bus the first instance owns
// the name and a real second process asks it to show itself and exits 0;
// without a bus a lock file keeps the second start out.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QProcess>

#include "ipc_test_support.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ipc/program_service.h"
#include "test_env.h"

namespace talvo::test {
namespace {

namespace fs = std::filesystem;

// An address where no bus listens: the program must start anyway.
QProcessEnvironment NoBusEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
             QString::fromStdString("unix:path=" + (TestHome() / "no-bus-here").string()));
  return env;
}

QDBusConnection NoBus() {
  return QDBusConnection::connectToBus(QString::fromStdString("unix:path=" + (TestHome() / "no-bus-here").string()),
                                       QStringLiteral("nobus"));
}

TEST(SingleInstance, SecondProcessAsksTheFirstToShowAndExitsZero) {
  QDBusConnection bus = PrivateBusEnvironment::Bus().Connect(QStringLiteral("first"));
  RecordingHandler handler;
  {
    ipc::ProgramService first(OnBus(bus));
    ipc::StartDecision d = first.TryBecomePrimary();
    ASSERT_TRUE(d.primary);
    ASSERT_TRUE(d.viaBus);
    first.SetHandler(&handler);
    EXPECT_EQ(bus.interface()->serviceOwner(QStringLiteral("org.talvo.QM640")).value(), bus.baseService());

    // The helper uses the default session bus, as the program does.
    HelperResult second = RunHelper({QStringLiteral("start")});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.out.trimmed().toStdString(),
              "SECONDARY TALVO QM640 is already running; its window was brought to the front.");
    // The helper's call returned only after the first had handled it.
    EXPECT_EQ(handler.calls, std::vector<std::string>{"Show"});
    // The first still owns the name.
    EXPECT_EQ(bus.interface()->serviceOwner(QStringLiteral("org.talvo.QM640")).value(), bus.baseService());
  }
  // Once the first is gone, the next start is primary again.
  EXPECT_FALSE(bus.interface()->isServiceRegistered(QStringLiteral("org.talvo.QM640")).value());
  HelperResult next = RunHelper({QStringLiteral("start")});
  EXPECT_EQ(next.exitCode, 0);
  EXPECT_EQ(next.out.trimmed(), QStringLiteral("PRIMARY bus"));
  QDBusConnection::disconnectFromBus(QStringLiteral("first"));
}

TEST(SingleInstance, RunningCopyThatDoesNotAnswerStillEndsTheSecondStart) {
  // Someone owns the name but serves no object: the second start gives up
  // after its time-out, says so, and still ends (exit code 0 in the program).
  QDBusConnection squatter = PrivateBusEnvironment::Bus().Connect(QStringLiteral("squatter"));
  ASSERT_TRUE(squatter.registerService(QStringLiteral("org.talvo.QM640")));
  QDBusConnection bus = PrivateBusEnvironment::Bus().Connect(QStringLiteral("late"));
  ipc::ProgramService late(OnBus(bus, {}, 500));
  ipc::StartDecision d = late.TryBecomePrimary();
  EXPECT_FALSE(d.primary);
  EXPECT_TRUE(d.viaBus);
  EXPECT_FALSE(d.runningCopyShown);
  EXPECT_EQ(d.message, "TALVO QM640 is already running, but it did not answer the request to show its window.");
  EXPECT_FALSE(late.OwnsBusName());
  squatter.unregisterService(QStringLiteral("org.talvo.QM640"));
  QDBusConnection::disconnectFromBus(QStringLiteral("squatter"));
  QDBusConnection::disconnectFromBus(QStringLiteral("late"));
}

TEST(SingleInstance, WithoutABusASecondProcessExitsZeroThroughTheLockFile) {
  QProcess first;
  first.setProcessEnvironment(NoBusEnvironment());
  first.start(HelperPath(), {QStringLiteral("start"), QStringLiteral("--hold")});
  ASSERT_TRUE(first.waitForStarted(5000));
  ASSERT_TRUE(first.waitForReadyRead(10000));
  ASSERT_EQ(first.readLine().trimmed(), QByteArray("PRIMARY lock"));
  // The lock lives in XDG_RUNTIME_DIR and names its holder.
  fs::path lockFile = fs::path(qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString()) / "talvo-qm640.lock";
  EXPECT_EQ(ipc::InstanceLock::ReadHolderPid(lockFile), first.processId());

  HelperResult second = RunHelper({QStringLiteral("start")}, NoBusEnvironment());
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.out.trimmed().toStdString(),
            "SECONDARY TALVO QM640 is already running (process " + std::to_string(first.processId()) +
                "); without a session bus it cannot be asked to show its window.");

  first.closeWriteChannel();  // the holder ends
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_EQ(first.exitCode(), 0);
  HelperResult third = RunHelper({QStringLiteral("start")}, NoBusEnvironment());
  EXPECT_EQ(third.exitCode, 0);
  EXPECT_EQ(third.out.trimmed(), QStringLiteral("PRIMARY lock"));
}

TEST(SingleInstance, LockFileIsReleasedWithItsHolder) {
  fs::path file = MakeTempDir("lock") / "talvo-qm640.lock";
  auto first = std::make_unique<ipc::ProgramService>(OnBus(NoBus(), file));
  ipc::StartDecision d1 = first->TryBecomePrimary();
  EXPECT_TRUE(d1.primary);
  EXPECT_FALSE(d1.viaBus);
  EXPECT_EQ(first->TryBecomePrimary().primary, true);  // asking again changes nothing

  ipc::ProgramService second(OnBus(NoBus(), file));
  ipc::StartDecision d2 = second.TryBecomePrimary();
  EXPECT_FALSE(d2.primary);
  EXPECT_FALSE(d2.viaBus);
  EXPECT_NE(d2.message.find("already running (process " + std::to_string(::getpid()) + ")"), std::string::npos)
      << d2.message;

  first.reset();
  ipc::ProgramService third(OnBus(NoBus(), file));
  EXPECT_TRUE(third.TryBecomePrimary().primary);
  QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
}

TEST(SingleInstance, UnusableLockFileStillLetsTheProgramStart) {
  fs::path dir = MakeTempDir("badlock");
  fs::path target = dir / "elsewhere";
  std::ofstream(target) << "x";
  fs::create_symlink(target, dir / "link.lock");
  const fs::path cases[] = {
      dir / "missing-folder" / "talvo-qm640.lock",  // cannot be created
      dir / "link.lock",                            // a planted link is not followed
      dir,                                          // not a file
  };
  for (const fs::path& file : cases) {
    SCOPED_TRACE(file.string());
    ipc::ProgramService s(OnBus(NoBus(), file));
    ipc::StartDecision d = s.TryBecomePrimary();
    EXPECT_TRUE(d.primary);
  }
  std::ifstream in(target);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "x");  // the link's target was not touched
  QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
}

TEST(SingleInstance, DefaultLockFileIsInTheRuntimeFolder) {
  EXPECT_EQ(ipc::DefaultLockFilePath(),
            fs::path(qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString()) / "talvo-qm640.lock");
}

}  // namespace
}  // namespace talvo::test
