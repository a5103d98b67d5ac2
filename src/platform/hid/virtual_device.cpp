#include "platform/hid/virtual_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/hid/report_descriptor.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/event.h"
#include "platform/sys/hex.h"
#include "platform/sys/paths.h"

namespace fs = std::filesystem;

namespace hid {
namespace {

std::mutex& OverrideLock() {
  static std::mutex m;
  return m;
}
std::optional<fs::path>& Override() {
  static std::optional<fs::path> dir;
  return dir;
}

// sun_path holds about 107 bytes; longer paths go through the folder's
// descriptor in /proc so that deep temporary folders still work.
class UnixAddress {
 public:
  explicit UnixAddress(const fs::path& path) {
    std::memset(&addr_, 0, sizeof addr_);
    addr_.sun_family = AF_UNIX;
    std::string text = path.string();
    if (text.size() >= sizeof addr_.sun_path) {
      dirFd_ = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (dirFd_ < 0) return;
      text = "/proc/self/fd/" + std::to_string(dirFd_) + "/" + path.filename().string();
      if (text.size() >= sizeof addr_.sun_path) return;
    }
    std::memcpy(addr_.sun_path, text.c_str(), text.size() + 1);
    ok_ = true;
  }
  ~UnixAddress() {
    if (dirFd_ >= 0) ::close(dirFd_);
  }
  bool ok() const { return ok_; }
  const sockaddr* addr() const { return reinterpret_cast<const sockaddr*>(&addr_); }
  socklen_t len() const { return sizeof addr_; }

 private:
  sockaddr_un addr_;
  int dirFd_ = -1;
  bool ok_ = false;
};

bool ParseHexField(std::string_view v, uint32_t max, uint32_t* out) {
  const std::optional<uint32_t> n = sys::ParseHex<uint32_t>(v);
  if (!n || *n > max) return false;
  *out = *n;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<fs::path> VirtualHidDir() {
  {
    std::lock_guard lock(OverrideLock());
    if (Override()) return Override();
  }
  const char* env = std::getenv(kVirtualHidDirEnv);
  if (env && *env) return fs::path(env);
  return std::nullopt;
}

void SetVirtualHidDirOverride(std::optional<fs::path> dir) {
  std::lock_guard lock(OverrideLock());
  Override() = std::move(dir);
}

std::string FormatVirtualDescription(const VirtualInterfaceDescription& d) {
  char line[64];
  std::string out = "# virtual HID interface; the socket beside this file carries its reports\n";
  std::snprintf(line, sizeof line, "vendor=%04x\nproduct=%04x\nversion=%04x\n", d.vendorId, d.productId, d.version);
  out += line;
  if (d.interfaceNumber >= 0) {
    std::snprintf(line, sizeof line, "interface=%02x\n", d.interfaceNumber & 0xFF);
    out += line;
  }
  if (!d.name.empty()) {
    std::string name = d.name;
    std::replace(name.begin(), name.end(), '\n', ' ');
    out += "name=" + name + "\n";
  }
  out += "descriptor=" + FormatHexBytes(d.reportDescriptor) + "\n";
  return out;
}

bool ParseVirtualDescription(std::string_view text, VirtualInterfaceDescription* out, std::string* error) {
  VirtualInterfaceDescription d;
  bool haveVendor = false, haveProduct = false, haveDescriptor = false;
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  size_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const size_t nl = text.find('\n');
    std::string_view line = Trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (line.empty() || line.front() == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("line " + std::to_string(lineNo) + ": no '='");
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    uint32_t n = 0;
    if (key == "vendor") {
      if (!ParseHexField(value, 0xFFFF, &n)) return fail("bad vendor");
      d.vendorId = static_cast<uint16_t>(n);
      haveVendor = true;
    } else if (key == "product") {
      if (!ParseHexField(value, 0xFFFF, &n)) return fail("bad product");
      d.productId = static_cast<uint16_t>(n);
      haveProduct = true;
    } else if (key == "version") {
      if (!ParseHexField(value, 0xFFFF, &n)) return fail("bad version");
      d.version = static_cast<uint16_t>(n);
    } else if (key == "interface") {
      if (!ParseHexField(value, 0xFF, &n)) return fail("bad interface");
      d.interfaceNumber = static_cast<int>(n);
    } else if (key == "name") {
      d.name = std::string(value);
    } else if (key == "descriptor") {
      auto bytes = ParseHexBytes(value);
      if (!bytes || bytes->empty()) return fail("bad descriptor hex");
      if (bytes->size() > kMaxDescriptorBytes) return fail("descriptor too long");
      d.reportDescriptor = std::move(*bytes);
      haveDescriptor = true;
    }
    // Unknown keys are left for newer writers.
  }
  if (!haveVendor || !haveProduct || !haveDescriptor) return fail("vendor, product and descriptor are required");
  *out = std::move(d);
  return true;
}

fs::path VirtualSocketPath(const fs::path& descriptionFile) {
  fs::path p = descriptionFile;
  p.replace_extension(std::string(kSocketSuffix));
  return p;
}

int ConnectVirtualSocket(const fs::path& socketPath) {
  UnixAddress address(socketPath);
  if (!address.ok()) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A local connect completes at once or fails (the backlog being full is EAGAIN).
  if (::connect(fd, address.addr(), address.len()) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

std::unique_ptr<VirtualDeviceServer> VirtualDeviceServer::Create(const fs::path& dir, std::string_view name,
                                                                 const VirtualInterfaceDescription& description,
                                                                 std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<VirtualDeviceServer> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!sys::IsPlainFileName(name)) return fail("bad device name");
  if (description.reportDescriptor.empty() || description.reportDescriptor.size() > kMaxDescriptorBytes)
    return fail("bad report descriptor length");
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::unique_ptr<VirtualDeviceServer> s(new VirtualDeviceServer());
  s->descriptionFile_ = dir / (std::string(name) + std::string(kDescriptionSuffix));
  s->socketFile_ = dir / (std::string(name) + std::string(kSocketSuffix));
  s->description_ = description;

  if (fs::exists(s->socketFile_, ec)) {
    const int probe = ConnectVirtualSocket(s->socketFile_);
    if (probe >= 0) {
      ::close(probe);
      return fail("a device already serves " + s->socketFile_.string());
    }
    fs::remove(s->socketFile_, ec);  // left behind by a device that died
  }
  UnixAddress address(s->socketFile_);
  if (!address.ok()) return fail("socket path too long: " + s->socketFile_.string());
  s->listenFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s->listenFd_ < 0) return fail(std::string("socket: ") + std::strerror(errno));
  if (::bind(s->listenFd_, address.addr(), address.len()) != 0 || ::listen(s->listenFd_, 16) != 0) {
    const std::string why = std::string("bind ") + s->socketFile_.string() + ": " + std::strerror(errno);
    ::close(s->listenFd_);
    s->listenFd_ = -1;
    return fail(why);
  }
  if (!sys::WriteFileAtomic(s->descriptionFile_, FormatVirtualDescription(description))) {
    ::close(s->listenFd_);
    s->listenFd_ = -1;
    fs::remove(s->socketFile_, ec);
    return fail("cannot write " + s->descriptionFile_.string());
  }
  return s;
}

VirtualDeviceServer::~VirtualDeviceServer() { Remove(); }

void VirtualDeviceServer::AcceptLocked() {
  if (listenFd_ < 0) return;
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: nobody else waiting
    }
    hosts_.push_back(fd);
  }
}

void VirtualDeviceServer::AcceptPending() {
  std::lock_guard lock(mutex_);
  if (!removed_) AcceptLocked();
}

IoResult VirtualDeviceServer::ReadReport(uint8_t* buffer, size_t capacity, size_t* received, uint32_t timeoutMs) {
  *received = 0;
  {
    std::lock_guard lock(mutex_);
    if (removed_) return IoResult::Aborted;
    ++activeReads_;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  IoResult result = IoResult::Timeout;
  std::vector<pollfd>& fds = pollScratch_;  // one reader at a time; reused so a frame costs no allocation
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      // Closing happens here (or in Remove once no read is active), never
      // while another thread could be polling the descriptor.
      for (int fd : deadHosts_) {
        hosts_.erase(std::remove(hosts_.begin(), hosts_.end(), fd), hosts_.end());
        ::close(fd);
      }
      deadHosts_.clear();
      AcceptLocked();
      fds.clear();
      fds.push_back({abort_.Fd(), POLLIN, 0});
      fds.push_back({listenFd_, POLLIN, 0});
      for (int fd : hosts_) fds.push_back({fd, POLLIN, 0});
    }
    int wait = -1;
    if (timeoutMs != sys::kInfinite) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    const int n = ::poll(fds.data(), fds.size(), wait);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = IoResult::Failed;
      break;
    }
    if (fds[0].revents & POLLIN) {
      abort_.Clear();
      result = IoResult::Aborted;
      break;
    }
    if (n == 0) {
      result = IoResult::Timeout;
      break;
    }
    // Round robin over the hosts so a chatty one cannot starve the others.
    const size_t hostCount = fds.size() - 2;
    bool got = false;
    for (size_t k = 0; k < hostCount && !got; ++k) {
      pollfd& p = fds[2 + (nextHost_ + k) % hostCount];
      if (p.revents & POLLIN) {
        const ssize_t r = ::recv(p.fd, buffer, capacity, MSG_DONTWAIT);
        if (r > 0) {
          *received = static_cast<size_t>(r);
          nextHost_ = (nextHost_ + k + 1) % hostCount;
          got = true;
          break;
        }
        if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      } else if (!(p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        continue;
      }
      std::lock_guard lock(mutex_);
      deadHosts_.push_back(p.fd);  // hung up: dropped before the next poll
    }
    if (got) {
      result = IoResult::Ok;
      break;
    }
  }
  {
    std::lock_guard lock(mutex_);
    if (--activeReads_ == 0) idle_.notify_all();
  }
  return result;
}

size_t VirtualDeviceServer::WriteReport(const uint8_t* buffer, size_t length) {
  std::lock_guard lock(mutex_);
  if (removed_) return 0;
  AcceptLocked();
  size_t reached = 0;
  for (int fd : hosts_) {
    if (std::find(deadHosts_.begin(), deadHosts_.end(), fd) != deadHosts_.end()) continue;
    const ssize_t r = ::send(fd, buffer, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r == static_cast<ssize_t>(length)) {
      ++reached;
    } else if (r < 0 && errno != EAGAIN) {
      deadHosts_.push_back(fd);
    }
  }
  return reached;
}

size_t VirtualDeviceServer::HostCount() const {
  std::lock_guard lock(mutex_);
  return hosts_.size() - deadHosts_.size();
}

void VirtualDeviceServer::Abort() { abort_.Signal(); }

void VirtualDeviceServer::Remove() {
  std::unique_lock lock(mutex_);
  if (removed_.exchange(true)) return;
  std::error_code ec;
  fs::remove(descriptionFile_, ec);  // first, so no host finds a description without a socket
  fs::remove(socketFile_, ec);
  if (activeReads_ > 0) {
    abort_.Signal();
    idle_.wait(lock, [&] { return activeReads_ == 0; });
    abort_.Clear();
  }
  for (int fd : hosts_) ::close(fd);
  hosts_.clear();
  deadHosts_.clear();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

}  // namespace hid
