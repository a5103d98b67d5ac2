// talvo-devsim as a separate process: it serves a folder, takes commands
// through its control socket (talvo-devsim --send) and removes the devices
// when told to quit.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <string>
#include <thread>

#include "device_link/command_set.h"
#include "devsim_test_util.h"

// Declared here so posix_spawn can hand the child this process's own environment.
extern char** environ;

namespace devsim::test {
namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and returns all it wrote to stdout. Stderr is not captured,
// the exit status is thrown away by pclose, and a failed popen gives an empty string.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Polls every 20 ms until the deadline and then checks once more, so a condition that turned true
// during the last sleep still counts. A 5000 ms wait is about 250 polls.
bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

TEST(DevsimProgram, ServesAFolderAndTakesCommandsThroughItsControlSocket) {
  const fs::path dir = talvo::test::MakeTempDir("prog");
  const fs::path log = talvo::test::MakeTempDir("log") / "devsim.log";
  const std::string binary = TALVO_DEVSIM_BINARY;
  // Each command runs the binary a second time in --send mode on the same folder, which reaches
  // the spawned instance through its control socket. The single quotes keep each path as one shell
  // word.
  const std::string send = "'" + binary + "' --dir '" + dir.string() + "' --send ";

  EXPECT_NE(Shell("'" + binary + "' --help").find("status 0xFE"), std::string::npos);

  // argv below points into these strings' buffers, so args must outlive the posix_spawn call. The
  // mouse is limited to its receiver identity with 20 key slots, and the pad is added.
  std::vector<std::string> args = {binary, "--dir", dir.string(), "--latency", "off", "mouse:only=receiver,slots=20",
                                   "pad"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Stdin comes from /dev/null and stdout goes to the log file. Stderr stays this process's own.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Both files must exist before any --send call; the control socket alone would not show that the
  // devices are served yet.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "devsim-control") && fs::exists(dir / "pad-if1.hid"); }, 5000));
  // With only=receiver there is no cable identity, and the keyboard was never asked for.
  EXPECT_TRUE(fs::exists(dir / "mouse-receiver-if1.hid"));
  EXPECT_FALSE(fs::exists(dir / "mouse-cable-if1.hid"));
  EXPECT_FALSE(fs::exists(dir / "keyboard-receiver-if1.hid"));

  // Version 0x0105, mouse, 20 key slots (0x14), 16 macro units.
  EXPECT_EQ(Shell(send + "'dump mouse info 0 8'"), "0000  05 01 02 00 00 14 10 00\n");
  EXPECT_EQ(Shell(send + "bogus"), "unknown command bogus (try help)\n");

  // What the terminal does reaches the device the program talks to.
  hid::SetVirtualHidDirOverride(dir);
  {
    // Only the receiver's logged wait is shortened, so a sleeping mouse is reported within 500 ms.
    devlink::LinkTimeouts timeouts;
    timeouts.receiverLogged = 500;
    devlink::CCommandTransport t(timeouts);
    // Opens the mouse receiver's command collection (interface 1, &col04) directly, as the program
    // does.
    ASSERT_TRUE(t.ReceiverLink().Open(CommandPath("mouse-receiver"), true, true, true, false));
    t.SetLinkMode(devlink::LINK_RECEIVER);
    t.SetOpen(true);
    EXPECT_TRUE(devlink::LinkStatus(t));
    // Sleep and wake, sent from another process, change what LinkStatus sees on this already open
    // transport.
    EXPECT_EQ(Shell(send + "'sleep mouse'"), "mouse: asleep\n");
    EXPECT_FALSE(devlink::LinkStatus(t));
    EXPECT_EQ(Shell(send + "'wake mouse'"), "mouse: awake\n");
    EXPECT_TRUE(devlink::LinkStatus(t));
    const std::string frames = Shell(send + "'frames mouse 3'");
    EXPECT_NE(frames.find("mouse-receiver     LINK_STATUS       len  0 off 0x0000  -> status 00  [asleep"),
              std::string::npos)
        << frames;
  }
  // Cleared again so that later tests in this process do not enumerate this folder.
  hid::SetVirtualHidDirOverride(std::nullopt);

  // The reply comes before the program has exited, so the process is reaped by polling waitpid
  // with WNOHANG.
  EXPECT_EQ(Shell(send + "quit"), "stopping\n");
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 5000));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // On quit the program removes its device files, the pad socket and the control socket.
  EXPECT_FALSE(fs::exists(dir / "mouse-receiver-if1.hid"));
  EXPECT_FALSE(fs::exists(dir / "pad-if1.sock"));
  EXPECT_FALSE(fs::exists(dir / "devsim-control"));
}

}  // namespace
}  // namespace devsim::test
