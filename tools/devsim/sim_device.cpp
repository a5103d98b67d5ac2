/*
 * Emulates one device over a virtual HID backend. The constructor builds one Identity per matching
 * table entry, with one Port per interface. Plug creates a server for each port and starts a
 * thread that reads reports and sends command-port reports to HandleReport. HandleReport logs the
 * frame under mutex_, then picks the reply from the first matching armed fault, the receiver's
 * sleep answer or the firmware, and writes it after releasing the lock. plugMutex_ guards plug
 * state and ports and is taken before mutex_, which guards the firmware, faults, log, sleep and
 * latency; most control calls only forward to the firmware under mutex_.
 */
#include "sim_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "device_link/device_descriptors.h"
#include "device_link/interface_table.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/event.h"
#include "platform/sys/tick.h"
#include "platform/sys/worker_thread.h"

namespace devsim {
namespace {

constexpr uint32_t kServeWaitMs = 250;    // each read wait; Remove and Abort end it at once anyway
constexpr uint32_t kStopBoundMs = 2000;   // covers a late reply being slept out
constexpr size_t kReceiveBuffer = 256;    // longer than any report we take

// Maps a device kind to the table device types it covers: mouse and keyboard each have a cable and
// a receiver type. An enum value outside the switch falls through to false.
bool BelongsTo(DeviceKind kind, uint16_t deviceType) {
  switch (kind) {
    case DeviceKind::Mouse: return deviceType == devlink::DEVICE_MOUSE_CABLE || deviceType == devlink::DEVICE_MOUSE_RECEIVER;
    case DeviceKind::Keyboard:
      return deviceType == devlink::DEVICE_KEYBOARD_CABLE || deviceType == devlink::DEVICE_KEYBOARD_RECEIVER;
    case DeviceKind::Pad: return deviceType == devlink::DEVICE_MOUSE_PAD;
    case DeviceKind::Headset: return deviceType == devlink::DEVICE_HEADSET;
  }
  return false;
}

// Decides the Link of each identity in the constructor; every other type counts as a cable.
bool IsReceiverType(uint16_t deviceType) {
  return deviceType == devlink::DEVICE_MOUSE_RECEIVER || deviceType == devlink::DEVICE_KEYBOARD_RECEIVER;
}

}  // namespace

// The server and thread exist only while the identity is plugged. The serving thread holds its own
// share of the server, so the server outlives the reset in UnplugLocked until that thread leaves.
struct SimDevice::Port {
  int interfaceNumber = 0;
  std::string name;          // "<identity>-if<n>"
  bool commandPort = false;  // carries command frames (and events)
  std::span<const uint8_t> descriptor;
  std::shared_ptr<hid::VirtualDeviceServer> server;
  sys::WorkerThread thread;
};

// id points at the table entry found in the constructor's loop; plugged and ports change only
// under plugMutex_.
struct SimDevice::Identity {
  const devlink::DeviceIdentity* id = nullptr;
  std::string key;
  Link link = Link::Cable;
  bool plugged = false;
  std::vector<std::unique_ptr<Port>> ports;
};

// ParseFaultKind matches exactly these strings; "?" comes back only for a value outside the enum.
std::string_view FaultKindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::NoReply: return "noreply";
    case FaultKind::LateReply: return "late";
    case FaultKind::WrongCommand: return "wrongcmd";
    case FaultKind::StatusFE: return "fe";
    case FaultKind::StatusFF: return "ff";
    case FaultKind::ShortReply: return "short";
    case FaultKind::Unplug: return "unplug";
  }
  return "?";
}

// Tries all seven kinds in turn; on false, *out is left unchanged.
bool ParseFaultKind(std::string_view name, FaultKind* out) {
  for (FaultKind k : {FaultKind::NoReply, FaultKind::LateReply, FaultKind::WrongCommand, FaultKind::StatusFE,
                      FaultKind::StatusFF, FaultKind::ShortReply, FaultKind::Unplug}) {
    if (FaultKindName(k) == name) {
      *out = k;
      return true;
    }
  }
  return false;
}

// For example {LateReply, frame 1, command -1, identity "mouse-receiver", delayMs 2500} gives
// "late on frame 1 via mouse-receiver, 2500 ms late".
std::string DescribeFault(const Fault& f) {
  std::string s(FaultKindName(f.kind));
  s += " on frame " + std::to_string(f.frame);
  if (f.command >= 0) s += " of " + CommandName(static_cast<uint8_t>(f.command));
  if (!f.identity.empty()) s += " via " + f.identity;
  char extra[64] = "";
  switch (f.kind) {
    case FaultKind::LateReply: std::snprintf(extra, sizeof extra, ", %u ms late", f.delayMs); break;
    case FaultKind::WrongCommand:
      if (f.replyCommand >= 0) std::snprintf(extra, sizeof extra, ", answered as 0x%02X", f.replyCommand & 0xFF);
      // Appends at the current end so both parts join, e.g. replyCommand 0x42 with 3 replies gives
      // ", answered as 0x42, 3 replies"; a single reply adds nothing.
      if (f.replies != 1) std::snprintf(extra + std::strlen(extra), sizeof extra - std::strlen(extra), ", %u replies", f.replies);
      break;
    case FaultKind::ShortReply: std::snprintf(extra, sizeof extra, ", %zu bytes", f.replyLength); break;
    default: break;
  }
  return s + extra;
}

// Uses the same filter and table order as the constructor, so the keys match Identities() of a
// device of that kind.
std::vector<std::string> IdentityKeysOf(DeviceKind kind) {
  std::vector<std::string> keys;
  for (const devlink::DeviceIdentity& id : devlink::DeviceIdentities()) {
    if (BelongsTo(kind, id.deviceType)) keys.emplace_back(id.key);
  }
  return keys;
}

// Only builds the identity and port structures; no server or thread exists until Plug.
SimDevice::SimDevice(std::filesystem::path dir, const FirmwareConfig& config, Latency latency, uint64_t startTick)
    : kind_(config.kind), config_(config), dir_(std::move(dir)), startTick_(startTick), firmware_(config),
      latency_(latency) {
  for (const devlink::DeviceIdentity& id : devlink::DeviceIdentities()) {
    if (!BelongsTo(kind_, id.deviceType)) continue;
    auto identity = std::make_unique<Identity>();
    identity->id = &id;
    identity->key = std::string(id.key);
    identity->link = IsReceiverType(id.deviceType) ? Link::Receiver : Link::Cable;
    for (const devlink::DeviceInterface& itf : id.interfaces) {
      auto port = std::make_unique<Port>();
      port->interfaceNumber = itf.interfaceNumber;
      port->name = identity->key + "-if" + std::to_string(itf.interfaceNumber);
      // Every interface except the boot interface carries command frames; boot-interface reports
      // are only logged.
      port->commandPort = itf.interfaceNumber != devlink::kBootInterfaceNumber;
      port->descriptor = itf.descriptor();
      identity->ports.push_back(std::move(port));
    }
    identities_.push_back(std::move(identity));
  }
}

SimDevice::~SimDevice() {
  Unplug();
  // Joins any serving thread that outlived its stop bound before the
  // members it uses go away.
  identities_.clear();
}

// Milliseconds since startTick_; this is right only when startTick_ came from sys::TickMs.
uint64_t SimDevice::Now() const { return sys::TickMs() - startTick_; }

SimDevice::Identity* SimDevice::FindIdentity(std::string_view key) {
  for (auto& i : identities_) {
    if (i->key == key) return i.get();
  }
  return nullptr;
}

// Reuses the non-const search; nothing is modified through the cast.
const SimDevice::Identity* SimDevice::FindIdentity(std::string_view key) const {
  return const_cast<SimDevice*>(this)->FindIdentity(key);
}

std::vector<std::string> SimDevice::Identities() const {
  std::vector<std::string> keys;
  for (const auto& i : identities_) keys.push_back(i->key);
  return keys;
}

bool SimDevice::HasIdentity(std::string_view identity) const { return FindIdentity(identity) != nullptr; }

bool SimDevice::IsReceiverIdentity(std::string_view identity) const {
  const Identity* i = FindIdentity(identity);
  return i && i->link == Link::Receiver;
}

// Takes plugMutex_ because plugged is written under it by Plug, Unplug and a serving thread's
// unplug.
bool SimDevice::IsPlugged(std::string_view identity) const {
  std::lock_guard lock(plugMutex_);
  const Identity* i = FindIdentity(identity);
  return i && i->plugged;
}

// An unknown non-empty key fails before anything is created. An empty key plugs every identity not
// yet plugged, and plugged ones are skipped. If a later identity fails, those plugged earlier in
// this call stay plugged.
bool SimDevice::Plug(std::string_view key, std::string* error) {
  std::lock_guard lock(plugMutex_);
  if (!key.empty() && !FindIdentity(key)) {
    if (error) *error = "the " + std::string(Name()) + " has no identity " + std::string(key);
    return false;
  }
  for (auto& identity : identities_) {
    if (!key.empty() && identity->key != key) continue;
    if (identity->plugged) continue;
    bool ok = true;
    for (auto& port : identity->ports) {
      hid::VirtualInterfaceDescription d;
      d.vendorId = identity->id->vendorId;
      d.productId = identity->id->productId;
      d.version = config_.firmwareVersion;
      d.interfaceNumber = port->interfaceNumber;
      d.name = std::string(identity->id->name);
      d.reportDescriptor.assign(port->descriptor.begin(), port->descriptor.end());
      std::string why;
      // The first port that cannot be created stops the loop over this identity's ports.
      auto server = hid::VirtualDeviceServer::Create(dir_, port->name, d, &why);
      if (!server) {
        if (error) *error = port->name + ": " + why;
        ok = false;
        break;
      }
      port->server = std::move(server);
    }
    // Rolls back only this identity's servers, so no half-plugged identity is left behind.
    if (!ok) {
      for (auto& port : identity->ports) {
        if (port->server) port->server->Remove();
        port->server.reset();
      }
      return false;
    }
    for (auto& port : identity->ports) {
      // The lambda captures copies rather than the Port. self stays valid because identities_ owns
      // it until destruction, and the server copy keeps the server alive for the thread.
      Identity* self = identity.get();
      std::shared_ptr<hid::VirtualDeviceServer> server = port->server;
      const bool commandPort = port->commandPort;
      port->thread.Start([this, self, server, commandPort](sys::Event& exit) {
        uint8_t buffer[kReceiveBuffer];
        // The loop ends when Stop sets exit or when the server is removed, either by UnplugLocked
        // or by an Unplug fault.
        while (!exit.IsSet() && !server->IsRemoved()) {
          size_t n = 0;
          // Each read waits at most kServeWaitMs, so the exit check runs at least that often.
          const hid::IoResult r = server->ReadReport(buffer, sizeof buffer, &n, kServeWaitMs);
          if (r == hid::IoResult::Failed) exit.Wait(10);  // do not spin on a broken poll
          // Time-outs and failed reads go back to the loop check; only a complete report is
          // handled.
          if (r != hid::IoResult::Ok) continue;
          if (commandPort) {
            HandleReport(*self, *server, buffer, n, exit);
          } else {
            // Boot interfaces: output reports (keyboard LEDs) mean nothing here.
            FrameRecord rec;
            rec.type = FrameRecord::Type::Other;
            rec.timeMs = Now();
            rec.identity = self->key;
            rec.request.assign(buffer, buffer + n);
            rec.note = "boot interface report";
            std::lock_guard lock(mutex_);
            Log(std::move(rec));
          }
        }
      });
    }
    // Set only after every port's thread has started.
    identity->plugged = true;
  }
  return true;
}

void SimDevice::Unplug(std::string_view key) {
  std::lock_guard lock(plugMutex_);
  for (auto& identity : identities_) {
    if (!key.empty() && identity->key != key) continue;
    UnplugLocked(*identity, true);
  }
}

// join is false when a serving thread unplugs its own identity, because a thread cannot wait for
// its own end.
void SimDevice::UnplugLocked(Identity& identity, bool join) {
  // Files first (Remove does that), so a host never sees a description
  // whose socket is gone; then the serving threads, which leave once their
  // server is removed.
  for (auto& port : identity.ports) {
    if (port->server) port->server->Remove();
  }
  if (join) {
    for (auto& port : identity.ports) port->thread.Stop(kStopBoundMs);
  }
  // Drops only the port's share; a serving thread still running keeps its copy until it leaves.
  for (auto& port : identity.ports) port->server.reset();
  identity.plugged = false;
}

// Returns without unplugging if exit is set while waiting. plugged is checked again because the
// control side may have unplugged the identity in the meantime.
void SimDevice::UnplugFromServingThread(Identity& identity, sys::Event& exit) {
  // The control side may hold the plug lock while it stops this very
  // thread; give way to it instead of blocking.
  std::unique_lock lock(plugMutex_, std::defer_lock);
  while (!lock.try_lock()) {
    if (exit.Wait(1)) return;
  }
  if (identity.plugged) UnplugLocked(identity, false);
}

// Caller holds mutex_. Each armed fault matching the command and identity counts the frame in seen
// and fires once seen reaches frame, where 0 counts as 1. The first fault to fire wins, is
// removed, and later faults still count this frame.
bool SimDevice::TakeFault(const Identity& identity, uint8_t command, Fault* fired) {
  for (size_t i = 0; i < faults_.size(); ++i) {
    ArmedFault& a = faults_[i];
    if (a.fault.command >= 0 && a.fault.command != command) continue;
    if (!a.fault.identity.empty() && a.fault.identity != identity.key) continue;
    // seen grows even when the fault does not fire. For example, faults A (frame 1) and B (frame
    // 2) both match: the first frame fires A and the loop below brings B to 1, so the second frame
    // fires B.
    if (++a.seen < std::max<uint32_t>(a.fault.frame, 1)) continue;
    *fired = a.fault;
    faults_.erase(faults_.begin() + static_cast<std::ptrdiff_t>(i));
    // Other faults count this frame too.
    for (size_t j = i; j < faults_.size(); ++j) {
      ArmedFault& b = faults_[j];
      if ((b.fault.command < 0 || b.fault.command == command) &&
          (b.fault.identity.empty() || b.fault.identity == identity.key))
        ++b.seen;
    }
    return true;
  }
  return false;
}

void SimDevice::HandleReport(Identity& identity, hid::VirtualDeviceServer& server, const uint8_t* report,
                             size_t length, sys::Event& exit) {
  // Zeroed, so replies built here rather than by the firmware carry zeros in every byte they do
  // not set.
  std::array<uint8_t, kFrameSize> reply{};
  size_t replyLength = 0;
  uint32_t copies = 0;
  uint32_t delayMs = 0;
  bool unplug = false;
  {
    std::lock_guard lock(mutex_);
    FrameRecord rec;
    rec.timeMs = Now();
    rec.identity = identity.key;
    rec.request.assign(report, report + length);
    // Headset light reports go to the firmware and get no reply.
    if (kind_ == DeviceKind::Headset && length > 0 && report[0] == devlink::kHeadsetLightReportId) {
      rec.type = FrameRecord::Type::LightReport;
      if (!firmware_.HandleLightReport({report, length})) rec.note = "light report refused";
      Log(std::move(rec));
      return;
    }
    // Empty or non-command reports are logged as Other, are not counted and get no reply.
    if (length == 0 || report[0] != devlink::kCommandReportId) {
      rec.type = FrameRecord::Type::Other;
      rec.note = "not a command frame";
      Log(std::move(rec));
      return;
    }
    // Counted before the fault check, so lost or faulted frames still count; this wakes
    // WaitForCommandFrames.
    ++commandFrames_;
    frameArrived_.notify_all();
    std::array<uint8_t, kFrameSize> request{};
    // Shorter reports are zero-padded and longer ones cut to kFrameSize.
    std::memcpy(request.data(), report, std::min(length, kFrameSize));
    const uint8_t command = request[kFrameCommand];
    Fault fault;
    const bool faulted = TakeFault(identity, command, &fault);
    // By default one full-length copy is sent.
    replyLength = kFrameSize;
    copies = 1;
    if (faulted) {
      rec.note = "fault: " + DescribeFault(fault);
      switch (fault.kind) {
        case FaultKind::NoReply:
          copies = 0;
          break;
        case FaultKind::Unplug:
          copies = 0;
          unplug = true;
          break;
        case FaultKind::StatusFE:
        case FaultKind::StatusFF:
          // Built without the firmware, so nothing is carried out: the request's bytes from the
          // command byte up to the status byte are echoed, then the status is set and the checksum
          // recomputed.
          reply[kFrameReportId] = devlink::kCommandReportId;
          std::memcpy(reply.data() + kFrameCommand, request.data() + kFrameCommand, kFrameStatus - kFrameCommand);
          reply[kFrameStatus] = fault.kind == FaultKind::StatusFE ? 0xFE : 0xFF;
          SetFrameChecksum(reply.data());
          break;
        case FaultKind::LateReply:
          reply = firmware_.HandleCommand(request, identity.link);
          delayMs = fault.delayMs;
          break;
        case FaultKind::WrongCommand:
          reply = firmware_.HandleCommand(request, identity.link);
          // With replyCommand -1 the request's bit 7 is flipped, e.g. command 0x12 is answered as
          // 0x92; the checksum is recomputed after the change.
          reply[kFrameCommand] = static_cast<uint8_t>(fault.replyCommand >= 0 ? fault.replyCommand : command ^ 0x80);
          SetFrameChecksum(reply.data());
          // replies 0 sends nothing, and then no reply is logged and no latency is added.
          copies = fault.replies;
          break;
        case FaultKind::ShortReply:
          reply = firmware_.HandleCommand(request, identity.link);
          // Capped at kFrameSize; the firmware's bytes are cut, not recomputed.
          replyLength = std::min(fault.replyLength, kFrameSize);
          break;
      }
    } else if (identity.link == Link::Receiver && asleep_) {
      // The receiver answers for its sleeping device.
      reply[kFrameReportId] = devlink::kCommandReportId;
      reply[kFrameCommand] = kReplyUnreachable;
      // Copies the request's bytes from the length byte up to the status byte; the firmware is not
      // called.
      std::memcpy(reply.data() + kFrameLength, request.data() + kFrameLength, kFrameStatus - kFrameLength);
      SetFrameChecksum(reply.data());
      rec.note = "asleep: answered by the receiver";
    } else {
      reply = firmware_.HandleCommand(request, identity.link);
      if (reply[kFrameStatus] == kStatusBadChecksum) rec.note = "bad checksum";
      else if (reply[kFrameStatus] == kStatusRefused) rec.note = "refused";
    }
    // Latency adds to any fault delay, e.g. a LateReply of 2500 ms through a receiver with latency
    // enabled at 4 ms waits 2504 ms.
    if (copies > 0) {
      rec.reply.assign(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(replyLength));
      if (latency_.enabled) delayMs += identity.link == Link::Receiver ? latency_.receiverMs : latency_.cableMs;
    }
    Log(std::move(rec));
  }
  // Done after mutex_ is released, since UnplugFromServingThread takes plugMutex_, which must come
  // before mutex_.
  if (unplug) {
    UnplugFromServingThread(identity, exit);
    return;
  }
  if (copies == 0) return;
  if (delayMs > 0 && exit.Wait(delayMs)) return;  // stopping: the reply is dropped
  // Each copy is a separate report write of the same bytes.
  for (uint32_t i = 0; i < copies; ++i) server.WriteReport(reply.data(), replyLength);
}

// Caller holds mutex_; once past kFrameLogLimit, the oldest records are dropped first.
void SimDevice::Log(FrameRecord record) {
  log_.push_back(std::move(record));
  while (log_.size() > kFrameLogLimit) log_.pop_front();
}

// Like the firmware forwarders below, this takes mutex_ so it never runs during HandleReport's
// decision.
std::vector<uint8_t> SimDevice::Dump(Region region, size_t offset, size_t length, int bank) const {
  std::lock_guard lock(mutex_);
  return firmware_.Dump(region, offset, length, bank);
}

bool SimDevice::Poke(Region region, size_t offset, std::span<const uint8_t> bytes, int bank) {
  std::lock_guard lock(mutex_);
  return firmware_.Poke(region, offset, bytes, bank);
}

size_t SimDevice::RegionSize(Region region) const {
  std::lock_guard lock(mutex_);
  return firmware_.RegionSize(region);
}

int SimDevice::ActiveProfile() const {
  std::lock_guard lock(mutex_);
  return firmware_.ActiveProfile();
}

bool SimDevice::ConfigOpen() const {
  std::lock_guard lock(mutex_);
  return firmware_.ConfigOpen();
}

uint32_t SimDevice::LightFrames() const {
  std::lock_guard lock(mutex_);
  return firmware_.LightFrames();
}

uint32_t SimDevice::HeadsetLightReports() const {
  std::lock_guard lock(mutex_);
  return firmware_.HeadsetLightReports();
}

std::array<uint8_t, 7> SimDevice::HeadsetRegisterValues(uint8_t target, uint8_t reg) const {
  std::lock_guard lock(mutex_);
  return firmware_.HeadsetRegisterValues(target, reg);
}

bool SimDevice::HostLighting() const {
  std::lock_guard lock(mutex_);
  return firmware_.HostLighting();
}

void SimDevice::FactoryReset() {
  std::lock_guard lock(mutex_);
  firmware_.FactoryReset();
}

void SimDevice::SetBattery(uint8_t percent) {
  std::lock_guard lock(mutex_);
  firmware_.SetBattery(percent);
}

void SimDevice::SetPowerState(PowerState state) {
  std::lock_guard lock(mutex_);
  firmware_.SetPowerState(state);
}

void SimDevice::SetCharging(bool charging) { SetPowerState(charging ? PowerState::Charging : PowerState::OnBattery); }

void SimDevice::SetPhoneKind(uint8_t kind) {
  std::lock_guard lock(mutex_);
  firmware_.SetPhoneKind(kind);
}

// Always built as for the cable link.
std::array<uint8_t, kPowerReportSize> SimDevice::PowerReport() const {
  std::lock_guard lock(mutex_);
  return firmware_.PowerReport(Link::Cable);
}

// Needs no lock: identities_ and each link are fixed after the constructor.
bool SimDevice::HasReceiver() const {
  for (const auto& i : identities_) {
    if (i->link == Link::Receiver) return true;
  }
  return false;
}

// Only the receiver's answers change; the firmware state stays as it is.
bool SimDevice::Sleep() {
  if (!HasReceiver()) return false;
  std::lock_guard lock(mutex_);
  asleep_ = true;
  return true;
}

bool SimDevice::Wake() {
  if (!HasReceiver()) return false;
  std::lock_guard lock(mutex_);
  asleep_ = false;
  return true;
}

bool SimDevice::IsAsleep() const {
  std::lock_guard lock(mutex_);
  return asleep_;
}

bool SimDevice::HasEventCollection() const { return kind_ != DeviceKind::Headset; }

// Takes plugMutex_ then mutex_, in the required order. The last plugged cable identity in table
// order is chosen; a receiver is chosen only when no cable is plugged and the device is awake.
bool SimDevice::SendEvent(uint16_t usage) {
  if (!HasEventCollection()) return false;
  std::shared_ptr<hid::VirtualDeviceServer> server;
  std::string via;
  {
    std::lock_guard plug(plugMutex_);
    std::lock_guard lock(mutex_);
    const Identity* chosen = nullptr;
    for (const auto& i : identities_) {
      if (i->plugged && i->link == Link::Cable) chosen = i.get();
    }
    if (!chosen && !asleep_) {
      for (const auto& i : identities_) {
        if (i->plugged && i->link == Link::Receiver) chosen = i.get();
      }
    }
    if (!chosen) return false;
    for (const auto& port : chosen->ports) {
      if (port->commandPort) server = port->server;
    }
    via = chosen->key;
  }
  // The write happens outside both locks; the shared_ptr keeps the server alive even if an unplug
  // happens at the same moment.
  if (!server) return false;
  uint8_t report[devlink::kEventReportSize];
  devlink::MakeEventReport(usage, report);
  server->WriteReport(report, sizeof report);
  std::lock_guard lock(mutex_);
  FrameRecord rec;
  rec.type = FrameRecord::Type::Event;
  rec.timeMs = Now();
  rec.identity = via;
  rec.reply.assign(report, report + sizeof report);
  char note[32];
  std::snprintf(note, sizeof note, "event 0x%04X", usage);
  rec.note = note;
  Log(std::move(rec));
  return true;
}

// The firmware yields the usages under mutex_, and events are sent after release because SendEvent
// takes plugMutex_ first. It returns true even if no event could be sent.
bool SimDevice::PressProfileButton() {
  std::vector<uint16_t> usages;
  {
    std::lock_guard lock(mutex_);
    usages = firmware_.PressProfileButton();
  }
  if (usages.empty()) return false;
  for (uint16_t u : usages) SendEvent(u);
  return true;
}

bool SimDevice::PressDpiButton() {
  std::vector<uint16_t> usages;
  {
    std::lock_guard lock(mutex_);
    usages = firmware_.PressDpiButton();
  }
  if (usages.empty()) return false;
  for (uint16_t u : usages) SendEvent(u);
  return true;
}

// seen starts at 0, so only frames arriving after arming count.
void SimDevice::InjectFault(const Fault& fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back({fault, 0});
}

void SimDevice::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

std::vector<Fault> SimDevice::PendingFaults() const {
  std::lock_guard lock(mutex_);
  std::vector<Fault> out;
  for (const ArmedFault& a : faults_) out.push_back(a.fault);
  return out;
}

void SimDevice::SetLatency(const Latency& latency) {
  std::lock_guard lock(mutex_);
  latency_ = latency;
}

Latency SimDevice::GetLatency() const {
  std::lock_guard lock(mutex_);
  return latency_;
}

// Copies the log so the caller can read it without holding the lock.
std::vector<FrameRecord> SimDevice::Frames() const {
  std::lock_guard lock(mutex_);
  return std::vector<FrameRecord>(log_.begin(), log_.end());
}

void SimDevice::ClearFrames() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

uint64_t SimDevice::CommandFrames() const {
  std::lock_guard lock(mutex_);
  return commandFrames_;
}

// The predicate covers wake-ups without new frames; HandleReport notifies after each command
// frame.
bool SimDevice::WaitForCommandFrames(uint64_t count, uint32_t timeoutMs) const {
  std::unique_lock lock(mutex_);
  return frameArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return commandFrames_ >= count; });
}

}  // namespace devsim
