// talvo-devsim: the four devices without hardware, in a folder of the
// virtual-device backend, controlled from the terminal or a control socket.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "control_commands.h"
#include "platform/sys/paths.h"
#include "simulator.h"

namespace fs = std::filesystem;

namespace {

// File name of the control socket inside DIR; the server and --send build the same path from it.
constexpr const char* kControlName = "devsim-control";

const char* kUsage =
    "Usage: talvo-devsim [DEVICE[:OPTION=VALUE,...]]... [--dir DIR] [--latency on|off|CABLE_MS,RECEIVER_MS]\n"
    "                    [--seed N] [--no-prompt]\n"
    "       talvo-devsim [--dir DIR] --send COMMAND\n"
    "\n"
    "Emulates the firmware of the TALVO QM640 devices as virtual HID devices: each HID\n"
    "interface is a description file and a socket in DIR. talvo-qm640 uses them instead of\n"
    "real hardware when TALVO_VIRTUAL_HID_DIR names DIR:\n"
    "\n"
    "    talvo-devsim --dir /tmp/qm640 &\n"
    "    TALVO_VIRTUAL_HID_DIR=/tmp/qm640 talvo-qm640 --list-hid\n"
    "\n"
    "Devices (all four when none is named):\n"
    "  mouse      by cable (320F:222E) and through its receiver (320F:222F), both plugged;\n"
    "             only=cable or only=receiver plugs one identity\n"
    "  keyboard   through its receiver (320F:50A9)\n"
    "  pad        the mouse pad (320F:1004)\n"
    "  headset    the headset's interface 3 (0C76:1630)\n"
    "Device options: slots=N (key slots), macro=N (macro memory in 128-byte units),\n"
    "  sensor=0xNNNN, step=N (DPI step), min=N (lowest DPI), profiles=N, banks=N (colour\n"
    "  tables), shoot=BYTES, seed=N (key-table slot order), battery=PERCENT, phone=KIND,\n"
    "  version=0xNNNN. Example: mouse:slots=20,sensor=0x3360,only=receiver\n"
    "\n"
    "Options:\n"
    "  --dir DIR      folder of the virtual devices (default $XDG_RUNTIME_DIR/talvo-devsim)\n"
    "  --latency X    answer after a device-like delay: on (1 ms by cable, 4 ms through a\n"
    "                 receiver; the default), off, or CABLE_MS,RECEIVER_MS\n"
    "  --seed N       slot order of every key table (same seed, same order)\n"
    "  --no-prompt    do not read commands from standard input\n"
    "  --send CMD     hand CMD to the emulator serving DIR and print its answer\n"
    "  --help         this text\n"
    "\n"
    "Control: type commands at the prompt (standard input), or send them through the\n"
    "control socket DIR/devsim-control: talvo-devsim --dir DIR --send 'sleep mouse', or\n"
    "any tool that writes lines to a Unix stream socket. When standard input is not a\n"
    "terminal and ends, the devices keep running until SIGINT, SIGTERM or 'quit'.\n"
    "\n"
    "Answers of the emulated firmware: a frame with a wrong checksum gets status 0xFE; an\n"
    "address or length outside the addressed memory, a command the device lacks and an\n"
    "unknown command get status 0xFF; neither changes anything. A sleeping device's\n"
    "receiver answers every frame with command byte 0xAA.\n"
    "\n";

// Uses XDG_RUNTIME_DIR only when it is set and non-empty; otherwise falls back to a temp folder
// whose name carries the uid, so different users do not share one folder.
fs::path DefaultDir() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return fs::path(runtime) / "talvo-devsim";
  return sys::TempDir() / ("talvo-devsim-" + std::to_string(::getuid()));
}

// Fails when the path plus its terminating NUL does not fit sun_path; the copy of size()+1 bytes
// includes that NUL.
bool ControlAddress(const fs::path& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, text.c_str(), text.size() + 1);
  return true;
}

// Client side of --send: sends the command as one line, half-closes, then copies the answer to
// stdout until the server closes. Returns 2 on any failure before the answer, else 0.
int SendCommand(const fs::path& dir, const std::string& command) {
  sockaddr_un addr;
  const fs::path path = dir / kControlName;
  if (!ControlAddress(path, &addr)) {
    std::cerr << "talvo-devsim: folder path too long for a socket: " << dir << "\n";
    return 2;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::cerr << "talvo-devsim: no emulator answers at " << path.string() << ": " << std::strerror(errno) << "\n";
    if (fd >= 0) ::close(fd);
    return 2;
  }
  const std::string line = command + "\n";
  // MSG_NOSIGNAL matters here because --send returns before SIGPIPE is ignored; a closed peer then
  // yields an error instead of ending the process.
  if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
    std::cerr << "talvo-devsim: cannot send the command\n";
    ::close(fd);
    return 2;
  }
  ::shutdown(fd, SHUT_WR);
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::fwrite(buf, 1, static_cast<size_t>(n), stdout);
  }
  ::close(fd);
  return 0;
}

// Listening control socket; a name left behind by a dead emulator is reused.
int OpenControlSocket(const fs::path& dir, std::string* error) {
  sockaddr_un addr;
  const fs::path path = dir / kControlName;
  if (!ControlAddress(path, &addr)) {
    *error = "folder path too long for the control socket";
    return -1;
  }
  // A successful connect means a live emulator is listening, so the folder is refused. A failed
  // connect means the socket file is stale or absent, and it is unlinked so that bind does not
  // fail on the old name.
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    ::close(probe);
    *error = "another emulator already serves " + dir.string();
    return -1;
  }
  if (probe >= 0) ::close(probe);
  ::unlink(path.c_str());
  // Non-blocking, so the accept loop in main stops with an error once every queued connection has
  // been taken.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    *error = "control socket " + path.string() + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// Parses DEVICE[:OPTION=VALUE,...] onto the defaults of the kind. A global --seed replaces the
// default seed first, so a per-device seed= given later wins. Example:
// "mouse:slots=20,only=receiver" yields keySlots 20 and identities {"mouse-receiver"}.
bool ParseDeviceArgument(const std::string& arg, uint32_t seed, bool seedGiven, devsim::DeviceSpec* spec,
                         std::string* error) {
  const size_t colon = arg.find(':');
  const std::string name = arg.substr(0, colon);
  const auto kind = devsim::ParseDeviceKind(name);
  if (!kind) {
    *error = "unknown device '" + name + "' (mouse, keyboard, pad, headset)";
    return false;
  }
  *spec = devsim::DeviceSpec::Default(*kind);
  if (seedGiven) spec->config.seed = seed;
  if (colon == std::string::npos) return true;
  std::string_view rest = std::string_view(arg).substr(colon + 1);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    // The last item has no comma, and a trailing comma just empties rest; an empty item between
    // two commas has no '=' and fails.
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      *error = name + ": expected OPTION=VALUE, got '" + std::string(item) + "'";
      return false;
    }
    const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
    if (key == "only") {
      // The identity key is DEVICE-VALUE and must be one of the kind's keys; the list is replaced,
      // so a later only= overrides an earlier one.
      const std::string identity = name + "-" + std::string(value);
      const auto keys = devsim::IdentityKeysOf(*kind);
      if (std::find(keys.begin(), keys.end(), identity) == keys.end()) {
        *error = name + ": no identity '" + std::string(value) + "'";
        return false;
      }
      spec->identities = {identity};
      continue;
    }
    std::string why;
    if (!devsim::SetFirmwareOption(spec->config, key, value, &why)) {
      *error = name + ": " + why;
      return false;
    }
  }
  return true;
}

// "on" gives 1 ms by cable and 4 ms through a receiver, the same as main's default. "off" uses a
// default-constructed Latency. Otherwise two numbers of at most 10000 each are taken, e.g. "2,8".
bool ParseLatency(const std::string& text, devsim::Latency* out) {
  if (text == "on") {
    *out = devsim::Latency{true, 1, 4};
    return true;
  }
  if (text == "off") {
    *out = devsim::Latency{};
    return true;
  }
  const size_t comma = text.find(',');
  uint64_t c = 0, r = 0;
  if (comma == std::string::npos || !devsim::ParseNumber(text.substr(0, comma), &c) ||
      !devsim::ParseNumber(text.substr(comma + 1), &r) || c > 10000 || r > 10000)
    return false;
  *out = devsim::Latency{true, static_cast<uint32_t>(c), static_cast<uint32_t>(r)};
  return true;
}

// Writes until all text is sent. On EINTR or EAGAIN it waits up to one second for the socket to
// become writable and tries again; any other error or a zero-byte send drops the rest silently.
void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 1000);
      continue;
    }
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// pending holds the bytes received after the client's last newline, i.e. a command not yet
// complete.
struct Client {
  int fd;
  std::string pending;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> deviceArgs;
  fs::path dir;
  devsim::Latency latency{true, 1, 4};
  uint32_t seed = 1;
  bool seedGiven = false;
  bool prompt = true;
  std::string sendCommand;
  bool send = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Consumes the next argument as the option's value; a missing value ends the program with
    // status 2.
    auto value = [&](const char* option) -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "talvo-devsim: " << option << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      // The help also lists the control commands, which the prompt and the socket both accept.
      std::cout << kUsage << devsim::ControlHelp();
      return 0;
    } else if (a == "--dir") {
      dir = value("--dir");
    } else if (a == "--latency") {
      if (!ParseLatency(value("--latency"), &latency)) {
        std::cerr << "talvo-devsim: --latency takes on, off or CABLE_MS,RECEIVER_MS\n";
        return 2;
      }
    } else if (a == "--seed") {
      uint64_t n = 0;
      if (!devsim::ParseNumber(value("--seed"), &n) || n > 0xFFFFFFFFu) {
        std::cerr << "talvo-devsim: --seed takes a number\n";
        return 2;
      }
      seed = static_cast<uint32_t>(n);
      seedGiven = true;
    } else if (a == "--no-prompt") {
      prompt = false;
    } else if (a == "--send") {
      sendCommand = value("--send");
      send = true;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "talvo-devsim: unknown option " << a << " (see --help)\n";
      return 2;
    } else {
      deviceArgs.push_back(a);
    }
  }
  if (dir.empty()) dir = DefaultDir();
  // With --send, no devices are parsed or started; device arguments are ignored.
  if (send) return SendCommand(dir, sendCommand);

  std::vector<devsim::DeviceSpec> specs;
  if (deviceArgs.empty()) deviceArgs = {"mouse", "keyboard", "pad", "headset"};
  for (const std::string& a : deviceArgs) {
    devsim::DeviceSpec spec;
    std::string error;
    if (!ParseDeviceArgument(a, seed, seedGiven, &spec, &error)) {
      std::cerr << "talvo-devsim: " << error << "\n";
      return 2;
    }
    specs.push_back(std::move(spec));
  }

  // Signals are taken through a descriptor; block them before any serving
  // thread exists so that every thread inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // This descriptor becomes readable when SIGINT, SIGTERM or SIGHUP is pending; the loop below
  // stops on the first one.
  const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);

  std::string error;
  // The control socket is opened before the simulator starts, so a folder already served by a live
  // emulator is refused before any device is created; a failed create_directories shows up as a
  // bind error.
  const int controlFd = [&] {
    std::error_code ec;
    fs::create_directories(dir, ec);
    return OpenControlSocket(dir, &error);
  }();
  if (controlFd < 0) {
    std::cerr << "talvo-devsim: " << error << "\n";
    return 1;
  }
  devsim::SimulatorOptions options;
  options.dir = dir;
  options.latency = latency;
  auto sim = devsim::Simulator::Start(options, specs, &error);
  if (!sim) {
    std::cerr << "talvo-devsim: " << error << "\n";
    ::close(controlFd);
    ::unlink((dir / kControlName).c_str());
    return 1;
  }

  std::cout << "talvo-devsim: serving in " << dir.string() << "\n";
  // Lists only the identities that are plugged, so a device limited by only= shows one identity.
  for (devsim::SimDevice* d : sim->Devices()) {
    std::cout << "  " << d->Name() << ":";
    for (const std::string& id : d->Identities()) {
      if (d->IsPlugged(id)) std::cout << " " << id;
    }
    std::cout << "\n";
  }
  std::cout << "Programs find them with TALVO_VIRTUAL_HID_DIR=" << dir.string() << "\n"
            << "Control: 'help' here, or talvo-devsim --dir " << dir.string() << " --send help\n";
  // The prompt is shown only on a terminal, but readStdin follows --no-prompt alone, so piped
  // scripts are still read.
  const bool interactive = prompt && ::isatty(STDIN_FILENO);
  bool readStdin = prompt;
  if (interactive) std::cout << "devsim> ";
  std::cout.flush();

  std::vector<Client> clients;
  std::string stdinPending;
  bool quit = false;
  auto runLine = [&](const std::string& line) {
    const devsim::ControlResult r = devsim::RunControlCommand(*sim, line);
    if (r.quit) quit = true;
    return r.output;
  };
  while (!quit) {
    // The poll set is rebuilt each round: index 0 is the signal descriptor, 1 the listener, 2
    // stdin (fd -1 makes poll skip it) and 3+i the clients in order.
    std::vector<pollfd> fds;
    fds.push_back({signalFd, POLLIN, 0});
    fds.push_back({controlFd, POLLIN, 0});
    fds.push_back({readStdin ? STDIN_FILENO : -1, POLLIN, 0});
    for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A pending signal ends the loop without being read; the cleanup after the loop removes the
    // devices.
    if (fds[0].revents & POLLIN) break;
    if (fds[1].revents & POLLIN) {
      for (;;) {
        const int fd = ::accept4(controlFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        clients.push_back({fd, {}});
      }
    }
    // POLLHUP and POLLERR are included so that read returns 0 or -1 and reading stdin stops,
    // instead of poll reporting it again forever.
    if (readStdin && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buf[1024];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) {
        readStdin = false;
        // Closing the terminal's input ends the session; a script's end of
        // input leaves the devices running.
        if (interactive) quit = true;
      } else {
        stdinPending.append(buf, static_cast<size_t>(n));
        size_t nl;
        // Each complete line runs in turn; text after the last newline waits for more input, and a
        // quit stops any remaining lines.
        while (!quit && (nl = stdinPending.find('\n')) != std::string::npos) {
          const std::string line = stdinPending.substr(0, nl);
          stdinPending.erase(0, nl + 1);
          std::cout << runLine(line);
        }
        if (interactive && !quit) std::cout << "devsim> ";
        std::cout.flush();
      }
    }
    // Clients are served only while no quit is pending, so a quit from stdin or an earlier client
    // skips the rest.
    for (size_t i = 0; i < clients.size() && !quit;) {
      const pollfd& p = fds[3 + i];
      bool closeIt = false;
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[1024];
        const ssize_t n = ::read(clients[i].fd, buf, sizeof buf);
        if (n <= 0) {
          // At end of input, a last command without a newline still runs, and its answer is
          // written before the socket closes.
          if (!clients[i].pending.empty()) WriteAll(clients[i].fd, runLine(clients[i].pending));
          closeIt = true;
        } else {
          clients[i].pending.append(buf, static_cast<size_t>(n));
          size_t nl;
          while (!quit && (nl = clients[i].pending.find('\n')) != std::string::npos) {
            const std::string line = clients[i].pending.substr(0, nl);
            clients[i].pending.erase(0, nl + 1);
            WriteAll(clients[i].fd, runLine(line));
          }
          // More than 64 KiB without a newline drops the client instead of buffering without
          // limit.
          if (clients[i].pending.size() > 65536) closeIt = true;  // not a line-based client
        }
      }
      if (closeIt) {
        ::close(clients[i].fd);
        clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
        // Poll entries no longer line up with clients; handle the rest next round.
        break;
      }
      ++i;
    }
  }
  // Shutdown order: close the clients, stop the devices, then close and unlink the control socket
  // so that a later start finds no stale name.
  for (const Client& c : clients) ::close(c.fd);
  sim->Stop();
  ::close(controlFd);
  ::unlink((dir / kControlName).c_str());
  // Ends the line left open after the prompt.
  if (interactive) std::cout << "\n";
  std::cout << "talvo-devsim: devices removed\n";
  return 0;
}
