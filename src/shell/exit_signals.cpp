#include "shell/exit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>

#include "platform/sys/debug_output.h"

namespace shell {
namespace {

// One set of handlers per process.
std::atomic<int> g_writeFd{-1};
int g_readFd = -1;
struct sigaction g_previousTerm;
struct sigaction g_previousInt;

void OnSignal(int signo) {
  const int saved = errno;
  const int fd = g_writeFd.load();
  if (fd >= 0) {
    const unsigned char c = static_cast<unsigned char>(signo);
    (void)!::write(fd, &c, 1);
  }
  // The next one takes the default action.
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(signo, &dfl, nullptr);
  errno = saved;
}

}  // namespace

CExitSignals::CExitSignals(std::function<void()> onExit, QObject* parent) : QObject(parent), onExit_(std::move(onExit)) {
  if (g_writeFd.load() >= 0) {
    sys::DebugInternalBug("exit signals: handlers are already installed");
    return;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    sys::DebugInternalBug("exit signals: no pipe; SIGTERM and SIGINT keep their default action");
    return;
  }
  g_readFd = fds[0];
  g_writeFd.store(fds[1]);
  notifier_ = std::make_unique<QSocketNotifier>(g_readFd, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, &g_previousTerm);
  ::sigaction(SIGINT, &sa, &g_previousInt);
  installed_ = true;
}

CExitSignals::~CExitSignals() {
  if (!installed_) return;
  ::sigaction(SIGTERM, &g_previousTerm, nullptr);
  ::sigaction(SIGINT, &g_previousInt, nullptr);
  notifier_.reset();
  const int w = g_writeFd.exchange(-1);
  ::close(w);
  ::close(g_readFd);
  g_readFd = -1;
}

void CExitSignals::OnReadable() {
  unsigned char buf[16];
  int signo = 0;
  for (ssize_t n; (n = ::read(g_readFd, buf, sizeof buf)) > 0;) signo = buf[n - 1];
  if (signo == 0) return;
  sys::DebugOutF("signal %d: ending as \"exit\" does", signo);
  if (onExit_) onExit_();
}

}  // namespace shell
