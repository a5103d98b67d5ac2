// evdev backend: one reader thread over every keyboard and mouse node, the
// udev monitor for nodes that come and go, EVIOCGRAB on keyboards while the
// keyboard grab is on, and a uinput device through which the grabbed nodes'
// lock keys (and, for receivers that put a mouse on the keyboard's node, the
// pointer events) still reach the desktop.

#include "platform/input/evdev_backend.h"

#include <errno.h>
#include <fcntl.h>
#include <libudev.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/hid/fd_io.h"
#include "platform/input/evdev_reader.h"
#include "platform/input/key_translation.h"
#include "platform/sys/debug_output.h"

namespace input {
namespace {

constexpr const char* kPassThroughName = "talvo-qm640 input hook pass-through";

bool TestBit(const unsigned long* bits, unsigned bit) {
  constexpr unsigned kBits = sizeof(unsigned long) * 8;
  return (bits[bit / kBits] >> (bit % kBits)) & 1ul;
}

constexpr size_t Longs(unsigned bits) { return bits / (sizeof(unsigned long) * 8) + 1; }

std::string NodeName(int fd) {
  char name[256] = {};
  if (::ioctl(fd, EVIOCGNAME(sizeof name - 1), name) < 0) return {};
  return name;
}

// Whether any key (not button) of the node is held now.
bool AnyKeyDown(int fd) {
  unsigned long keys[Longs(KEY_MAX)] = {};
  if (::ioctl(fd, EVIOCGKEY(sizeof keys), keys) < 0) return false;
  for (unsigned code = 1; code < BTN_MISC; ++code) {
    if (TestBit(keys, code)) return true;
  }
  return false;
}

bool NumLockLed(int fd, bool* on) {
  unsigned long leds[Longs(LED_MAX)] = {};
  if (::ioctl(fd, EVIOCGLED(sizeof leds), leds) < 0) return false;
  *on = TestBit(leds, LED_NUML);
  return true;
}

// The virtual device that passes lock keys and pointer events of grabbed
// nodes on to the desktop.
class PassThrough {
 public:
  static std::unique_ptr<PassThrough> Open() {
    const int fd = ::open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      sys::DebugOutF("input hook: /dev/uinput: %s; lock keys of grabbed keyboards will not toggle", std::strerror(errno));
      return nullptr;
    }
    auto p = std::unique_ptr<PassThrough>(new PassThrough(fd));
    bool ok = ::ioctl(fd, UI_SET_EVBIT, EV_KEY) == 0 && ::ioctl(fd, UI_SET_EVBIT, EV_REL) == 0 &&
              ::ioctl(fd, UI_SET_EVBIT, EV_SYN) == 0;
    for (int key : {KEY_CAPSLOCK, KEY_NUMLOCK, KEY_SCROLLLOCK}) ok = ok && ::ioctl(fd, UI_SET_KEYBIT, key) == 0;
    for (int b = BTN_MOUSE; b <= BTN_TASK; ++b) ok = ok && ::ioctl(fd, UI_SET_KEYBIT, b) == 0;
    for (int r : {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES}) {
      ok = ok && ::ioctl(fd, UI_SET_RELBIT, r) == 0;
    }
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    std::strncpy(setup.name, kPassThroughName, UINPUT_MAX_NAME_SIZE - 1);
    ok = ok && ::ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ::ioctl(fd, UI_DEV_CREATE) == 0;
    if (!ok) {
      sys::DebugOutF("input hook: uinput device cannot be made: %s", std::strerror(errno));
      return nullptr;
    }
    return p;
  }

  ~PassThrough() {
    ::ioctl(fd_, UI_DEV_DESTROY);
    ::close(fd_);
  }

  // Passes on what of a grabbed node's report must not be swallowed.
  void Forward(const std::vector<input_event>& report) {
    std::vector<input_event> out;
    for (const input_event& ev : report) {
      const bool lock = ev.type == EV_KEY && IsLockKey(ev.code);
      const bool pointer = (ev.type == EV_KEY && ev.code >= BTN_MOUSE && ev.code <= BTN_TASK) || ev.type == EV_REL;
      if (lock || pointer) out.push_back(ev);
    }
    if (out.empty()) return;
    input_event syn{};
    syn.type = EV_SYN;
    syn.code = SYN_REPORT;
    out.push_back(syn);
    const ssize_t n = ::write(fd_, out.data(), out.size() * sizeof(input_event));
    if (n < 0) sys::DebugOutF("input hook: uinput write: %s", std::strerror(errno));
  }

 private:
  explicit PassThrough(int fd) : fd_(fd) {}
  int fd_;
};

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// Opens one event node when udev (or its capabilities) say it is a keyboard
// or a mouse. False when it is neither; *denied when it could not be opened.
bool OpenNode(udev_device* dev, EvdevNode* out, bool* denied) {
  *denied = false;
  const char* devnode = udev_device_get_devnode(dev);
  const char* sysname = udev_device_get_sysname(dev);
  if (!devnode || !sysname || std::strncmp(sysname, "event", 5) != 0) return false;
  const char* kbd = udev_device_get_property_value(dev, "ID_INPUT_KEYBOARD");
  const char* mouse = udev_device_get_property_value(dev, "ID_INPUT_MOUSE");
  const char* any = udev_device_get_property_value(dev, "ID_INPUT");
  const bool known = any != nullptr;
  if (known && !(kbd && std::strcmp(kbd, "1") == 0) && !(mouse && std::strcmp(mouse, "1") == 0)) return false;
  const int fd = ::open(devnode, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *denied = errno == EACCES || errno == EPERM;
    return false;
  }
  if (NodeName(fd) == kPassThroughName) {
    ::close(fd);
    return false;
  }
  EvdevNode node{fd, devnode, false, false};
  ClassifyEvdevNode(&node);
  if (known) {
    node.keyboard = kbd && std::strcmp(kbd, "1") == 0;
    node.mouse = mouse && std::strcmp(mouse, "1") == 0;
  }
  if (!node.keyboard && !node.mouse) {
    ::close(fd);
    return false;
  }
  *out = std::move(node);
  return true;
}

class EvdevBackend final : public EvdevBackendControl {
 public:
  EvdevBackend(const BackendOptions& options, RawSink sink) : options_(options), sink_(std::move(sink)) {}

  ~EvdevBackend() override {
    abort_.Signal();
    if (thread_.joinable()) thread_.join();
    CloseAll();
  }

  const char* Name() const override { return "evdev"; }
  bool IsReading() const override { return reading_; }

  bool WaitNodeCount(size_t count, uint32_t timeoutMs) override {
    std::unique_lock lock(countMutex_);
    return countChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return nodeCount_ == count; });
  }

  void Begin(std::vector<EvdevNode> nodes, UdevPtr<udev> u, UdevPtr<udev_monitor> monitor) {
    udev_ = std::move(u);
    monitor_ = std::move(monitor);
    if (options_.grabKeyboard && udev_) passThrough_ = PassThrough::Open();
    for (EvdevNode& n : nodes) AddNode(std::move(n));
    reading_ = true;
    thread_ = std::thread([this] { Run(); });
  }

 private:
  struct Node {
    EvdevNode info;
    std::unique_ptr<EvdevReader> reader;
    bool grabbed = false;
    bool grabPending = false;
  };

  void AddNode(EvdevNode info) {
    auto node = std::make_unique<Node>();
    const int fd = info.fd;
    node->info = std::move(info);
    node->reader = std::make_unique<EvdevReader>(options_.keys && node->info.keyboard,
                                                 options_.buttons && node->info.mouse, [this, fd] {
                                                   bool on = lastNumLock_;
                                                   if (NumLockLed(fd, &on)) lastNumLock_ = on;
                                                   return lastNumLock_;
                                                 });
    Node* raw = node.get();
    node->reader->SetReportObserver([this, raw](const std::vector<input_event>& report) {
      if (raw->grabbed && passThrough_) passThrough_->Forward(report);
    });
    if (options_.grabKeyboard && node->info.keyboard) {
      node->grabPending = true;
      TryGrab(*node);
    }
    sys::DebugOutF("input hook: reading %s (%s%s)", node->info.path.c_str(), node->info.keyboard ? "keyboard" : "",
                   node->info.mouse ? (node->info.keyboard ? ", mouse" : "mouse") : "");
    nodes_.push_back(std::move(node));
    SetCount(nodes_.size());
  }

  // A key held while the grab starts would stay held for the desktop (its
  // release would be swallowed), so the grab waits until no key is down.
  void TryGrab(Node& node) {
    if (!node.grabPending || AnyKeyDown(node.info.fd)) return;
    node.grabPending = false;
    if (::ioctl(node.info.fd, EVIOCGRAB, 1) == 0) {
      node.grabbed = true;
    } else {
      sys::DebugOutF("input hook: %s cannot be grabbed: %s", node.info.path.c_str(), std::strerror(errno));
    }
  }

  void RemoveNode(size_t index, const char* why) {
    Node& node = *nodes_[index];
    sys::DebugOutF("input hook: %s %s; released", node.info.path.c_str(), why);
    if (node.grabbed) ::ioctl(node.info.fd, EVIOCGRAB, 0);
    ::close(node.info.fd);
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(index));
    SetCount(nodes_.size());
  }

  void CloseAll() {
    while (!nodes_.empty()) RemoveNode(nodes_.size() - 1, "closed");
    passThrough_.reset();
  }

  void SetCount(size_t n) {
    {
      std::lock_guard lock(countMutex_);
      nodeCount_ = n;
    }
    countChanged_.notify_all();
  }

  void Run() {
    try {
      Loop();
    } catch (const std::exception& e) {
      sys::DebugOutF("input hook: the evdev reader stopped: %s", e.what());
    } catch (...) {
      sys::DebugOut("input hook: the evdev reader stopped on an unknown error");
    }
    // Whatever ended the loop, closing the nodes ends their grabs.
    CloseAll();
    reading_ = false;
  }

  void Loop() {
    std::vector<pollfd> fds;
    for (;;) {
      fds.clear();
      fds.push_back({abort_.Fd(), POLLIN, 0});
      fds.push_back({monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1, POLLIN, 0});
      for (const auto& n : nodes_) fds.push_back({n->info.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
      }
      if (fds[0].revents) return;
      // Nodes from the back, so removing one keeps the others' indexes.
      for (size_t i = fds.size(); i-- > 2;) {
        if (fds[i].revents) ReadNode(i - 2);
      }
      if (fds[1].revents) OnUdevEvent();
    }
  }

  void ReadNode(size_t index) {
    Node& node = *nodes_[index];
    const EvdevReader::ReadResult r = node.reader->ReadAvailable(node.info.fd, sink_);
    if (r == EvdevReader::ReadResult::Gone) {
      RemoveNode(index, "is gone");
      return;
    }
    TryGrab(node);
  }

  void OnUdevEvent() {
    UdevPtr<udev_device> dev(udev_monitor_receive_device(monitor_.get()));
    if (!dev) return;
    const char* action = udev_device_get_action(dev.get());
    const char* devnode = udev_device_get_devnode(dev.get());
    if (!action || !devnode) return;
    if (std::strcmp(action, "add") == 0) {
      EvdevNode node;
      bool denied = false;
      if (OpenNode(dev.get(), &node, &denied)) AddNode(std::move(node));
      else if (denied) sys::DebugOutF("input hook: %s plugged in but not readable", devnode);
    } else if (std::strcmp(action, "remove") == 0) {
      for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i]->info.path == devnode) {
          RemoveNode(i, "was unplugged");
          break;
        }
      }
    }
  }

  BackendOptions options_;
  RawSink sink_;
  UdevPtr<udev> udev_;
  UdevPtr<udev_monitor> monitor_;
  std::unique_ptr<PassThrough> passThrough_;
  std::vector<std::unique_ptr<Node>> nodes_;  // the reader thread's once it runs
  bool lastNumLock_ = true;
  hid::AbortSignal abort_;
  std::atomic<bool> reading_{false};
  std::mutex countMutex_;
  std::condition_variable countChanged_;
  size_t nodeCount_ = 0;
  std::thread thread_;
};

}  // namespace

void ClassifyEvdevNode(EvdevNode* node) {
  unsigned long types[Longs(EV_MAX)] = {};
  unsigned long keys[Longs(KEY_MAX)] = {};
  unsigned long rels[Longs(REL_MAX)] = {};
  if (::ioctl(node->fd, EVIOCGBIT(0, sizeof types), types) < 0) return;
  if (TestBit(types, EV_KEY)) ::ioctl(node->fd, EVIOCGBIT(EV_KEY, sizeof keys), keys);
  if (TestBit(types, EV_REL)) ::ioctl(node->fd, EVIOCGBIT(EV_REL, sizeof rels), rels);
  // A keyboard has letters; a mouse moves relatively and has a left button.
  node->keyboard = TestBit(types, EV_KEY) && TestBit(keys, KEY_A) && TestBit(keys, KEY_Z) && TestBit(keys, KEY_SPACE);
  node->mouse = TestBit(types, EV_REL) && TestBit(rels, REL_X) && TestBit(keys, BTN_LEFT);
}

std::vector<EvdevNode> OpenInputNodes(std::vector<std::string>* denied) {
  std::vector<EvdevNode> nodes;
  UdevPtr<udev> u(udev_new());
  if (!u) return nodes;
  UdevPtr<udev_enumerate> e(udev_enumerate_new(u.get()));
  udev_enumerate_add_match_subsystem(e.get(), "input");
  udev_enumerate_add_match_sysname(e.get(), "event*");
  udev_enumerate_scan_devices(e.get());
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e.get())) {
    UdevPtr<udev_device> dev(udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(entry)));
    if (!dev) continue;
    EvdevNode node;
    bool wasDenied = false;
    if (OpenNode(dev.get(), &node, &wasDenied)) {
      nodes.push_back(std::move(node));
    } else if (wasDenied && denied) {
      denied->push_back(udev_device_get_devnode(dev.get()));
    }
  }
  return nodes;
}

std::unique_ptr<EvdevBackendControl> StartEvdevBackendOnNodes(const BackendOptions& options, RawSink sink,
                                                              std::vector<EvdevNode> nodes) {
  auto backend = std::make_unique<EvdevBackend>(options, std::move(sink));
  backend->Begin(std::move(nodes), nullptr, nullptr);
  return backend;
}

std::unique_ptr<InputBackend> StartEvdevBackend(const BackendOptions& options, RawSink sink, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  UdevPtr<udev> u(udev_new());
  if (!u) {
    *error = "udev is not available";
    return nullptr;
  }
  // The monitor first, so that a device plugged in during the scan is not missed.
  UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(u.get(), "udev"));
  if (monitor) {
    udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "input", nullptr);
    if (udev_monitor_enable_receiving(monitor.get()) < 0) monitor.reset();
  }
  std::vector<std::string> denied;
  std::vector<EvdevNode> nodes = OpenInputNodes(&denied);
  const bool needKeys = options.keys;
  const bool usable = std::any_of(nodes.begin(), nodes.end(), [&](const EvdevNode& n) {
    return needKeys ? n.keyboard : n.mouse;
  });
  if (!usable) {
    for (EvdevNode& n : nodes) ::close(n.fd);
    *error = denied.empty() ? std::string("no ") + (needKeys ? "keyboard" : "mouse") + " input device was found"
                            : "no permission to read the input devices (" + std::to_string(denied.size()) +
                                  " under /dev/input refused)";
    return nullptr;
  }
  auto backend = std::make_unique<EvdevBackend>(options, std::move(sink));
  backend->Begin(std::move(nodes), std::move(u), std::move(monitor));
  return backend;
}

}  // namespace input
