#pragma once
// One emulated device served over the virtual-device backend: its firmware,
// its identities (the mouse has a cable and a receiver identity, which may
// be plugged at once and share one firmware), one serving thread per HID
// interface, the log of frames, injected faults and optional latency.
//
// Every method may be called from any thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware.h"

namespace sys {
class Event;
}
namespace hid {
class VirtualDeviceServer;
}

namespace devsim {

// Answering after a delay per reply, as a real device over USB (about a
// millisecond) or over its receiver (several).
struct Latency {
  bool enabled = false;
  uint32_t cableMs = 1;
  uint32_t receiverMs = 4;
};

enum class FaultKind {
  NoReply,       // the frame is lost: not carried out, not answered
  LateReply,     // carried out; the reply comes delayMs later
  WrongCommand,  // carried out; answered with another command byte
  StatusFE,      // refused with status 0xFE; nothing done
  StatusFF,      // refused with status 0xFF; nothing done
  ShortReply,    // carried out; only the first replyLength bytes of the reply are sent
  Unplug,        // the identity is unplugged on receiving the frame; no reply
};

std::string_view FaultKindName(FaultKind kind);  // "noreply", "late", "wrongcmd", "fe", "ff", "short", "unplug"
bool ParseFaultKind(std::string_view name, FaultKind* out);

struct Fault {
  FaultKind kind = FaultKind::NoReply;
  uint32_t frame = 1;        // hits the n-th matching command frame after arming (1: the next one)
  int command = -1;          // only frames with this command code count; -1: every command frame
  std::string identity;      // only frames through this identity ("mouse-receiver"); empty: any
  uint32_t delayMs = 2500;   // LateReply; after both of the host's 1000 ms reads on the cable by default
  int replyCommand = -1;     // WrongCommand: the command byte answered; -1: the request's with bit 7 flipped
  uint32_t replies = 1;      // WrongCommand: how many such replies are sent
  size_t replyLength = 8;    // ShortReply
};

std::string DescribeFault(const Fault& fault);

// Identity keys of a device kind ("mouse-cable", "mouse-receiver").
std::vector<std::string> IdentityKeysOf(DeviceKind kind);

// One report that passed the device, for tests and the terminal.
struct FrameRecord {
  enum class Type { Command, LightReport, Event, Other };
  Type type = Type::Command;
  uint64_t timeMs = 0;            // since the simulator started
  std::string identity;           // "mouse-receiver"
  std::vector<uint8_t> request;   // as received (empty for events)
  std::vector<uint8_t> reply;     // as sent (the event report for events; empty when none was sent)
  std::string note;               // "asleep", "fault: status FE", "refused" ...
};

class SimDevice {
 public:
  // The device is created unplugged; Plug() brings its identities up.
  SimDevice(std::filesystem::path dir, const FirmwareConfig& config, Latency latency, uint64_t startTick);
  ~SimDevice();
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  DeviceKind Kind() const { return kind_; }
  std::string_view Name() const { return DeviceKindName(kind_); }
  const FirmwareConfig& Config() const { return config_; }

  // Identity keys ("mouse-cable", "mouse-receiver"); the virtual interfaces
  // of an identity are named "<key>-if<interface number>".
  std::vector<std::string> Identities() const;
  bool HasIdentity(std::string_view identity) const;
  bool IsReceiverIdentity(std::string_view identity) const;
  bool IsPlugged(std::string_view identity) const;

  // Creates the identity's socket and description files (empty: every
  // identity). False with a reason when they cannot be created; what was
  // created for that identity is removed again.
  bool Plug(std::string_view identity = {}, std::string* error = nullptr);
  // Removes them (empty: every identity); hosts see a hang-up. The memory
  // stays: it is the same device when plugged again.
  void Unplug(std::string_view identity = {});

  // Firmware state.
  std::vector<uint8_t> Dump(Region region, size_t offset = 0, size_t length = SIZE_MAX, int bank = 0) const;
  bool Poke(Region region, size_t offset, std::span<const uint8_t> bytes, int bank = 0);
  size_t RegionSize(Region region) const;
  int ActiveProfile() const;
  bool ConfigOpen() const;
  uint32_t LightFrames() const;
  uint32_t HeadsetLightReports() const;
  std::array<uint8_t, 7> HeadsetRegisterValues(uint8_t target, uint8_t reg) const;
  bool HostLighting() const;
  void FactoryReset();

  // Power report.
  void SetBattery(uint8_t percent);
  void SetPowerState(PowerState state);
  void SetCharging(bool charging);  // charging, or running on the battery
  void SetPhoneKind(uint8_t kind);
  std::array<uint8_t, kPowerReportSize> PowerReport() const;

  // Sleep (devices with a receiver identity only; false otherwise). While
  // asleep the receiver answers every command frame with command byte 0xAA
  // (and link status byte 8 = 0), and no events go out over it. The cable
  // identity keeps answering.
  bool HasReceiver() const;
  bool Sleep();
  bool Wake();
  bool IsAsleep() const;

  // On-board buttons and raw events. Events go out on the cable identity
  // when it is plugged, else on the receiver when it is plugged and awake.
  // False when the device has no such button or no way to send.
  bool PressProfileButton();
  bool PressDpiButton();
  bool SendEvent(uint16_t usage);
  bool HasEventCollection() const;

  // Faults, in arming order; each fires once.
  void InjectFault(const Fault& fault);
  void ClearFaults();
  std::vector<Fault> PendingFaults() const;

  void SetLatency(const Latency& latency);
  Latency GetLatency() const;

  // The last frames (at most kFrameLogLimit are kept).
  static constexpr size_t kFrameLogLimit = 4096;
  std::vector<FrameRecord> Frames() const;
  void ClearFrames();
  // Command frames received since the start (not reset by ClearFrames).
  uint64_t CommandFrames() const;
  // Waits until CommandFrames() reaches count; false on time-out.
  bool WaitForCommandFrames(uint64_t count, uint32_t timeoutMs) const;

 private:
  struct Port;
  struct Identity;
  struct ArmedFault {
    Fault fault;
    uint32_t seen = 0;
  };

  void HandleReport(Identity& identity, hid::VirtualDeviceServer& server, const uint8_t* report, size_t length,
                    sys::Event& exit);
  bool TakeFault(const Identity& identity, uint8_t command, Fault* fired);
  void UnplugLocked(Identity& identity, bool join);
  void UnplugFromServingThread(Identity& identity, sys::Event& exit);
  void Log(FrameRecord record);
  uint64_t Now() const;
  Identity* FindIdentity(std::string_view key);
  const Identity* FindIdentity(std::string_view key) const;

  const DeviceKind kind_;
  const FirmwareConfig config_;
  const std::filesystem::path dir_;
  const uint64_t startTick_;

  mutable std::mutex plugMutex_;  // identities' plug state and ports; taken before mutex_
  std::vector<std::unique_ptr<Identity>> identities_;

  mutable std::mutex mutex_;  // firmware, faults, log, sleep, latency
  mutable std::condition_variable frameArrived_;
  Firmware firmware_;
  std::vector<ArmedFault> faults_;
  std::deque<FrameRecord> log_;
  uint64_t commandFrames_ = 0;
  bool asleep_ = false;
  Latency latency_;
};

}  // namespace devsim
