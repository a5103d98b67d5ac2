// The program's start-up as a whole, on a private session bus: a second
// start, the fonts folder, running without a bus, what the program tells
// other programs, and the --screenshot diagnostic of the real executable.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QDBusConnectionInterface>
#include <QProcessEnvironment>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ipc_test_support.h"
#include "platform/dui/resource_manager.h"
#include "platform/sys/paths.h"
#include "shell/main_wnd.h"
#include "shell/program_start.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using talvo::test::IsUp;
using talvo::test::WaitFor;

// Each test passes its own connection name, so a program and its callers or listeners in one test
// hold separate connections to the same private bus.
QDBusConnection Connect(const char* name) { return talvo::test::PrivateBusEnvironment::Bus().Connect(name); }

// Start options for a program that takes its service name on the given private-bus connection,
// with its lock file in a fresh temporary folder and sleep watching turned off.
shell::StartOptions OnPrivateBus(const char* connection) {
  shell::StartOptions o;
  o.service = talvo::test::OnBus(Connect(connection), talvo::test::MakeTempDir("lock") / "qm640.lock");
  o.watchSleep = false;
  return o;
}

// Environment of a child program: offscreen, on the private bus, with this
// test's data and home.
QProcessEnvironment ChildEnvironment() {
  // Starts from this process's whole environment, so whatever the test setup exported reaches the
  // child unchanged; only the Qt platform is forced to offscreen, so the child needs no display.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

// A data folder with the program's skin and default data but no "Font".
fs::path DataWithoutFonts() {
  // The two folders are linked, not copied, to the data folder as resolved at call time. Callers
  // therefore build this folder before they point TALVO_DATA_DIR at it (see ScopedDataDir below);
  // otherwise the links would point at the new folder itself.
  const fs::path dir = talvo::test::MakeTempDir("data");
  fs::create_directory_symlink(sys::DataDir() / "skin", dir / "skin");
  fs::create_directory_symlink(sys::DataDir() / "DefaultData", dir / "DefaultData");
  return dir;
}

// Points TALVO_DATA_DIR at another folder for the lifetime of the object.
class ScopedDataDir {
 public:
  // Saves the resolved sys::DataDir() path, not the variable's earlier value, so the destructor
  // always sets the variable to that path, even if it was unset before.
  explicit ScopedDataDir(const fs::path& dir) : old_(sys::DataDir()) { ::setenv("TALVO_DATA_DIR", dir.c_str(), 1); }
  ~ScopedDataDir() { ::setenv("TALVO_DATA_DIR", old_.c_str(), 1); }

 private:
  fs::path old_;
};

// Clears the quit request before and after each test, as the shutdown test also does between its
// two programs, so a quit left by one program does not end the next.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override { talvo::test::ClearQuitRequest(); }
  void TearDown() override { talvo::test::ClearQuitRequest(); }
};
using ScreenshotTest = StartUpTest;

// The first copy is hidden into the tray before the second start, so a visible and unminimised
// window afterwards can only come from the second start's request.
TEST_F(StartUpTest, ASecondStartExitsZeroAndTheFirstComesToTheFront) {
  shell::CProgram first(OnPrivateBus("first-of-two"));
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(first.Decision().primary);
  ASSERT_TRUE(first.Decision().viaBus);
  shell::CMainWnd* w = first.MainWindow();
  ASSERT_TRUE(WaitFor([&] { return IsUp(*w); }));
  w->ShowWindow(false);  // in the tray
  ASSERT_FALSE(w->IsWindowVisible());

  // The second start is a real child process with no arguments. It must exit with 0 and print
  // exactly one line saying that a copy is already running and was brought to the front.
  const auto second = talvo::test::RunHelper({}, ChildEnvironment());
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.out.count('\n'), 1) << second.out.toStdString();
  EXPECT_TRUE(second.out.contains("already running")) << second.out.toStdString();
  EXPECT_TRUE(second.out.contains("brought to the front")) << second.out.toStdString();
  EXPECT_TRUE(WaitFor([&] { return w->IsWindowVisible() && !w->IsMinimized(); }));
}

// Minimising goes through the window's own system command, and the wait confirms it took effect,
// so the Show call over the bus has something to undo.
TEST_F(StartUpTest, AShowCallOverTheBusBringsTheWindowUp) {
  shell::CProgram program(OnPrivateBus("shown-over-bus"));
  ASSERT_TRUE(program.Start());
  shell::CMainWnd* w = program.MainWindow();
  ASSERT_TRUE(WaitFor([&] { return IsUp(*w); }));
  w->SendMessage(dui::WM_SYSCOMMAND, dui::SC_MINIMIZE, 0);
  ASSERT_TRUE(WaitFor([&] { return w->IsMinimized(); }));
  // The Show call comes from a separate connection, like another program would make it, and an
  // error reply fails the test with the bus error text.
  QDBusConnection caller = Connect("show-caller");
  const QDBusMessage reply = talvo::test::CallService(caller, "Show");
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_TRUE(WaitFor([&] { return w->IsWindowVisible() && !w->IsMinimized(); }));
}

// The listener subscribes before the program starts, so the announcement the program makes at
// start cannot be missed.
TEST_F(StartUpTest, LightStateIsAnnouncedAndLightControlArrivesFromOutside) {
  talvo::test::SignalListener listener;
  QDBusConnection other = Connect("light-listener");
  ASSERT_TRUE(listener.Listen(other, "org.talvo.QM640"));
  shell::CProgram program(OnPrivateBus("light-program"));
  ASSERT_TRUE(program.Start());
  shell::CMainWnd* w = program.MainWindow();
  ASSERT_TRUE(WaitFor([&] { return IsUp(*w); }));
  // On at start.
  ASSERT_TRUE(WaitFor([&] { return !listener.received.empty(); }));
  EXPECT_EQ(listener.received.front(), "LightState true");

  listener.received.clear();
  // After the reply IsHostLightControl is already false, but the LightState signal may arrive
  // later, hence the wait.
  const QDBusMessage reply = talvo::test::CallService(other, "SetLightControl", {false});
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_FALSE(w->IsHostLightControl());
  ASSERT_TRUE(WaitFor([&] { return !listener.received.empty(); }));
  EXPECT_EQ(listener.received.back(), "LightState false");

  // The user's switch is announced as well.
  listener.received.clear();
  // The second half switches the light through the UI control rather than the bus, so both paths
  // are checked to announce the new state.
  w->ShowNoDeviceLink(false);
  talvo::test::Settle();
  dui::CControlUI* light = talvo::test::FindControlIn(w->GetWidget(), "control_light_status");
  ASSERT_NE(light, nullptr);
  talvo::test::Click(light);
  EXPECT_TRUE(w->IsHostLightControl());
  ASSERT_TRUE(WaitFor([&] { return !listener.received.empty(); }));
  EXPECT_EQ(listener.received.back(), "LightState true");
}

// The bus address points at a socket path that does not exist, so the connection fails. The
// program still starts as the primary copy, but its decision is not made through the bus.
TEST_F(StartUpTest, WithoutASessionBusTheProgramStillStarts) {
  shell::StartOptions o;
  o.service.bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "no-bus");
  o.service.lockFile = talvo::test::MakeTempDir("lock") / "qm640.lock";
  o.watchSleep = false;
  shell::CProgram program(o);
  ASSERT_TRUE(program.Start());
  EXPECT_TRUE(program.Decision().primary);
  EXPECT_FALSE(program.Decision().viaBus);
  ASSERT_TRUE(WaitFor([&] { return IsUp(*program.MainWindow()); }));
  // The lock file stops a second start in this case.
  o.service.bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "no-bus-2");
  shell::CProgram second(o);
  EXPECT_FALSE(second.Start());
  EXPECT_FALSE(second.Message().empty());
  EXPECT_EQ(second.MainWindow(), nullptr);
}

TEST_F(StartUpTest, AMissingFontFolderStillBringsTheWindowUp) {
  // DataWithoutFonts runs before the constructor changes TALVO_DATA_DIR, so its links point at the
  // real skin and default data.
  ScopedDataDir data(DataWithoutFonts());
  shell::StartOptions o;
  o.singleInstance = false;
  o.watchSleep = false;
  shell::CProgram program(o);
  ASSERT_TRUE(program.Start());
  // No private font slot is loaded, yet the layout builds without reporting any issue.
  for (size_t i = 0; i < shell::kPrivateFontFiles.size(); ++i) EXPECT_FALSE(program.Fonts().At(i).Loaded());
  ASSERT_TRUE(WaitFor([&] { return IsUp(*program.MainWindow()); }));
  EXPECT_TRUE(program.MainWindow()->GetBuildIssues().empty());
}

// Slot 0 gets a real TrueType file and slot 1 a text file. Slots 2 and 3 have no file, so LoadAll
// counts 1 loaded font and the other three slots stay unloaded.
TEST_F(StartUpTest, FontsLoadFromTheFolderAndUnusableFilesAreSkipped) {
  const fs::path dir = talvo::test::MakeTempDir("fonts");
  fs::create_directory(dir / "Font");
  const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // The real font comes from the system package. Without it the test is skipped rather than
  // failed.
  if (!fs::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  fs::copy_file(dejavu, dir / shell::kPrivateFontFiles[0]);
  std::ofstream(dir / shell::kPrivateFontFiles[1]) << "not a font";
  shell::CPrivateFonts fonts;
  EXPECT_EQ(fonts.LoadAll(dir), 1);
  EXPECT_TRUE(fonts.At(0).Loaded());
  EXPECT_FALSE(fonts.At(1).Loaded());
  EXPECT_FALSE(fonts.At(2).Loaded());
  EXPECT_FALSE(fonts.At(3).Loaded());
  // This shows that the first entry of kPrivateFontFiles is the relative path
  // "Font/Simplified_Chinese.ttf" under the data folder.
  EXPECT_EQ(fonts.At(0).File(), dir / "Font/Simplified_Chinese.ttf");
  fonts.RemoveAll();
  EXPECT_FALSE(fonts.At(0).Loaded());
}

// The inner scope destroys the first program, and its shutdown must release the bus name. Only
// then can a program on another connection become primary and own the name.
TEST_F(StartUpTest, TheShutdownGivesTheBusNameBack) {
  {
    shell::CProgram program(OnPrivateBus("name-holder"));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.Service()->OwnsBusName());
  }
  talvo::test::ClearQuitRequest();
  shell::CProgram next(OnPrivateBus("name-taker"));
  ASSERT_TRUE(next.Start());
  EXPECT_TRUE(next.Decision().primary);
  EXPECT_TRUE(next.Service()->OwnsBusName());
}

// --- the executable's --screenshot ---------------------------------------------

struct ProgramRun {
  // Stays at -1 when the run times out or the process does not exit normally, such as a crash or
  // kill.
  int exitCode = -1;
  QString err;
};

// Runs the program's executable and keeps only stderr and the exit code. After 30 s it is killed,
// and the result keeps exit code -1 and empty error text.
ProgramRun RunProgram(const QStringList& args, const QProcessEnvironment& env = ChildEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(talvo::test::HelperPath(), args);
  ProgramRun r;
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished(1000);
    return r;
  }
  if (p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// Each window renders at its fixed size: main 1000×640, about 440×300 and message 420×214. Each
// shot goes to its own temporary folder.
TEST_F(ScreenshotTest, RendersEachWindowToAPng) {
  struct Case {
    const char* window;
    QSize size;
  };
  for (const Case& c : {Case{"main", {1000, 640}}, Case{"about", {440, 300}}, Case{"message", {420, 214}}}) {
    SCOPED_TRACE(c.window);
    const QString file = QString::fromStdString((talvo::test::MakeTempDir("shot") / "window.png").string());
    const ProgramRun r = RunProgram({"--screenshot", file, "--window", c.window});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QImage image(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), c.size);
  }
}

// The screenshot run uses data without fonts while a full copy runs on the private bus. It must
// still succeed and must leave the running copy's bus name alone.
TEST_F(ScreenshotTest, WorksWithoutAFontFolderAndBesideARunningCopy) {
  shell::CProgram running(OnPrivateBus("running-copy"));
  ASSERT_TRUE(running.Start());
  QProcessEnvironment env = ChildEnvironment();
  env.insert("TALVO_DATA_DIR", QString::fromStdString(DataWithoutFonts().string()));
  const QString file = QString::fromStdString((talvo::test::MakeTempDir("shot") / "main.png").string());
  const ProgramRun r = RunProgram({"--screenshot", file}, env);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(QImage(file).isNull());
  // The running copy keeps its name.
  EXPECT_TRUE(running.Service()->OwnsBusName());
}

// Exit code 2 marks usage errors: a missing file argument or an unknown window name such as
// "settings". Exit code 1 marks a file that cannot be written, reported on stderr as "cannot
// write".
TEST_F(ScreenshotTest, BadArgumentsAndUnwritableFilesFail) {
  EXPECT_EQ(RunProgram({"--screenshot"}).exitCode, 2);
  const QString file = QString::fromStdString((talvo::test::MakeTempDir("shot") / "x.png").string());
  EXPECT_EQ(RunProgram({"--screenshot", file, "--window", "settings"}).exitCode, 2);
  const ProgramRun r = RunProgram({"--screenshot", "/nonexistent/folder/x.png"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("cannot write")) << r.err.toStdString();
}

// --- the command line and signals ----------------------------------------------

TEST_F(ScreenshotTest, AnUnknownOptionShowsTheUsageAndExitsTwo) {
  // An unknown option prints the error and the usage, including --demo, on stderr.
  const ProgramRun r = RunProgram({"--bogus"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains("unknown option: --bogus")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("Usage:")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("--demo")) << r.err.toStdString();
}

// QProcess is used directly because help goes to stdout, which RunProgram does not read.
TEST_F(ScreenshotTest, HelpListsEveryOptionAndExitsZero) {
  QProcess p;
  p.setProcessEnvironment(ChildEnvironment());
  p.start(talvo::test::HelperPath(), {"--help"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  for (const char* option : {"--help", "--demo", "--list-hid", "--screenshot", "--window", "--page"}) {
    EXPECT_TRUE(out.contains(QLatin1String(option))) << option << "\n" << out.toStdString();
  }
}

// Both signals are checked in turn, each with its own watcher connection.
TEST_F(StartUpTest, SigtermEndsTheProgramAsExitDoes) {
  for (int signo : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signo);
    QProcess p;
    p.setProcessEnvironment(ChildEnvironment());
    p.start(talvo::test::HelperPath(), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    QDBusConnection watcher = Connect(signo == SIGTERM ? "sigterm-watcher" : "sigint-watcher");
    auto owned = [&] { return watcher.interface()->isServiceRegistered(QStringLiteral("org.talvo.QM640")).value(); };
    // Owning the bus name shows the program is past its start before the signal is sent. The same
    // check afterwards shows the name was released on the way out.
    ASSERT_TRUE(talvo::test::WaitUntil(owned, 20000)) << "the program did not take its bus name";
    ::kill(static_cast<pid_t>(p.processId()), signo);
    ASSERT_TRUE(p.waitForFinished(10000)) << "the program did not end";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(owned()) << "the bus name was not released";
  }
}

// Every demo device page renders at the main window's 1000×640.
TEST_F(ScreenshotTest, EachDevicePageOfTheDemoRenders) {
  for (const char* page : {"mouse", "keyboard", "pad", "headset"}) {
    SCOPED_TRACE(page);
    const QString file = QString::fromStdString((talvo::test::MakeTempDir("shot") / "page.png").string());
    const ProgramRun r = RunProgram({"--demo", "--screenshot", file, "--page", page});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1000, 640));
  }
}

// The virtual-device folder is empty, so no pad is connected. Asking for the pad page must then
// fail with exit code 1 and a message that says so.
TEST_F(ScreenshotTest, APageWithoutItsDeviceFails) {
  const QString file = QString::fromStdString((talvo::test::MakeTempDir("shot") / "page.png").string());
  QProcessEnvironment env = ChildEnvironment();
  // An empty folder of virtual devices: nothing is connected.
  env.insert("TALVO_VIRTUAL_HID_DIR", QString::fromStdString(talvo::test::MakeTempDir("nodevices").string()));
  const ProgramRun r = RunProgram({"--screenshot", file, "--page", "pad"}, env);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("no pad is connected")) << r.err.toStdString();
}

}  // namespace
