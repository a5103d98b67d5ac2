#pragma once
// Virtual HID interfaces: a program can act as a device by creating, in the
// virtual-device folder, a description file "<name>.hid" and a listening Unix
// SOCK_SEQPACKET socket "<name>.sock". The host connects to the socket; one
// message is one report, starting with its report-ID byte (0 when the
// descriptor uses no report IDs). Host to device: output reports; device to
// host: input reports, sent to every connected host as hidraw does. Removing
// the two files and closing the connections is an unplug.
// docs/virtual-devices.md describes the protocol for other programs.
//
// VirtualDeviceServer is the device side, for the emulator and the tests; the
// host side lives in CHidInterface and the enumeration.

#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/fd_io.h"

namespace hid {

// The folder of virtual devices: the process-wide override when one is set,
// else the environment variable TALVO_VIRTUAL_HID_DIR. When there is one, the
// enumeration lists only the virtual devices in it.
inline constexpr const char* kVirtualHidDirEnv = "TALVO_VIRTUAL_HID_DIR";
std::optional<std::filesystem::path> VirtualHidDir();
void SetVirtualHidDirOverride(std::optional<std::filesystem::path> dir);

inline constexpr std::string_view kDescriptionSuffix = ".hid";
inline constexpr std::string_view kSocketSuffix = ".sock";

struct VirtualInterfaceDescription {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t version = 0;
  int interfaceNumber = -1;  // -1: no USB interface number
  std::string name;          // free text for people, one line
  std::vector<uint8_t> reportDescriptor;
};

std::string FormatVirtualDescription(const VirtualInterfaceDescription& description);
bool ParseVirtualDescription(std::string_view text, VirtualInterfaceDescription* out, std::string* error);

// "<dir>/<name>.sock" for "<dir>/<name>.hid".
std::filesystem::path VirtualSocketPath(const std::filesystem::path& descriptionFile);

// Connects a non-blocking SOCK_SEQPACKET client; -1 with errno on failure.
int ConnectVirtualSocket(const std::filesystem::path& socketPath);

class VirtualDeviceServer {
 public:
  // Creates the socket, then the description file (so a host that sees the
  // description can connect). Leftovers of a device that died are replaced;
  // a name that a running device serves is refused.
  static std::unique_ptr<VirtualDeviceServer> Create(const std::filesystem::path& dir, std::string_view name,
                                                     const VirtualInterfaceDescription& description,
                                                     std::string* error);
  ~VirtualDeviceServer();
  VirtualDeviceServer(const VirtualDeviceServer&) = delete;
  VirtualDeviceServer& operator=(const VirtualDeviceServer&) = delete;

  const std::filesystem::path& DescriptionFile() const { return descriptionFile_; }
  const std::filesystem::path& SocketFile() const { return socketFile_; }
  const VirtualInterfaceDescription& Description() const { return description_; }

  // Takes connections that are waiting; ReadReport does this too.
  void AcceptPending();

  // One thread reads at a time. Waits up to timeoutMs for one output report from any host, taking new
  // connections and dropping hung-up ones meanwhile. Aborted after Abort() or
  // Remove(); one Abort() ends one wait.
  IoResult ReadReport(uint8_t* buffer, size_t capacity, size_t* received, uint32_t timeoutMs);

  // Sends one input report to every connected host; a host whose queue is
  // full misses it, as a slow hidraw reader does. Returns the hosts reached.
  size_t WriteReport(const uint8_t* buffer, size_t length);

  size_t HostCount() const;

  void Abort();

  // Unplug: removes both files and closes every connection; hosts see a
  // hang-up. Waits for a ReadReport in progress to return. Idempotent.
  void Remove();
  bool IsRemoved() const { return removed_.load(); }

 private:
  VirtualDeviceServer() = default;
  void AcceptLocked();

  std::filesystem::path descriptionFile_;
  std::filesystem::path socketFile_;
  VirtualInterfaceDescription description_;
  int listenFd_ = -1;
  AbortSignal abort_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  int activeReads_ = 0;
  std::vector<int> hosts_;
  std::vector<int> deadHosts_;
  size_t nextHost_ = 0;
  std::vector<struct pollfd> pollScratch_;
  std::atomic<bool> removed_{false};
};

}  // namespace hid
