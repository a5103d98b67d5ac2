/*
 * Parses one line of the device simulator's control protocol and runs it against a Simulator.
 * RunControlCommand splits the line into words on spaces, tabs and line ends, accepts blank lines
 * and lines starting with # silently, and dispatches on the first word. dump, frames and fault
 * have their own helpers, and the per-device commands share one device lookup. Each command
 * returns a ControlResult holding its newline-terminated text, a success flag, and a flag set only
 * by quit and exit.
 */
#include "control_commands.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/hid/report_descriptor.h"
#include "simulator.h"

namespace devsim {
namespace {

// Splits on runs of space, tab, CR and LF. The words are views into line, so they live only as
// long as the caller's text; empty or all-blank input gives no words.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
    const size_t start = i;
    while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Both append the newline that every reply ends with; Fail clears the success flag, Done sets it,
// and neither asks to stop.
ControlResult Fail(std::string text) { return {std::move(text) + "\n", false, false}; }
ControlResult Done(std::string text) { return {std::move(text) + "\n", true, false}; }

// Output longer than 255 characters is cut off, since snprintf writes at most the buffer size
// including the terminator.
std::string Format(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

struct RegionName {
  std::string_view name;
  Region region;
};
// The names dump accepts; the failure message in Dump lists these same ten names.
constexpr RegionName kRegions[] = {
    {"memory", Region::Memory},     {"info", Region::Info},           {"keys", Region::KeyTable},
    {"keyindex", Region::KeyIndex}, {"colors", Region::ColorTable},   {"macros", Region::Macros},
    {"shoot", Region::ShootData},   {"stream", Region::LightStream},  {"headset", Region::HeadsetLight},
    {"power", Region::Power},
};

// Sixteen bytes per row, each row prefixed by its offset from base in at least four hex digits.
// For base 0x20 and 20 bytes the rows start at 0020 and 0030, and the second row holds four bytes.
// No bytes gives (empty).
std::string HexDump(const std::vector<uint8_t>& bytes, size_t base) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 16) {
    out += Format("%04zx ", base + i);
    for (size_t j = i; j < std::min(i + 16, bytes.size()); ++j) out += Format(" %02x", bytes[j]);
    out += "\n";
  }
  if (out.empty()) out = "(empty)\n";
  return out;
}

// Values other than 0, 1 and 2 print as state N, so an unexpected power byte still shows.
std::string PowerStateName(uint8_t state) {
  switch (state) {
    case 0: return "full";
    case 1: return "charging";
    case 2: return "on battery";
  }
  return "state " + std::to_string(state);
}

std::string DescribeFrame(const FrameRecord& f, bool hex) {
  // The time is right-aligned in 8 columns and the identity left-aligned in 18.
  std::string line = Format("%8llu ms  %-18s ", static_cast<unsigned long long>(f.timeMs), f.identity.c_str());
  switch (f.type) {
    case FrameRecord::Type::Command:
      // Command name, length and offset are shown only when the request is long enough to reach
      // the status byte; a shorter request prints just the time and identity.
      if (f.request.size() > kFrameStatus) {
        line += Format("%-17s len %2u off 0x%04x", CommandName(f.request[kFrameCommand]).c_str(), f.request[kFrameLength],
                       FrameOffset(f.request.data()));
      }
      if (f.reply.size() > kFrameStatus) {
        // A reply whose command byte differs from the request's shows that byte; otherwise only an
        // arrow comes before the status.
        if (f.reply[kFrameCommand] != f.request[kFrameCommand]) line += Format("  -> cmd %02x", f.reply[kFrameCommand]);
        else line += "  ->";
        line += Format(" status %02x", f.reply[kFrameStatus]);
      } else if (!f.reply.empty()) {
        line += Format("  -> %zu bytes", f.reply.size());
      } else {
        line += "  -> no reply";
      }
      break;
    case FrameRecord::Type::LightReport:
      line += f.request.size() >= 3 ? Format("light report target %02x register %02x", f.request[1], f.request[2])
                                    : std::string("light report");
      break;
    case FrameRecord::Type::Event: line += "<- " + f.note; break;
    case FrameRecord::Type::Other: line += Format("report of %zu bytes", f.request.size()); break;
  }
  // Event frames already print their note as their text, so only the other types append it in
  // brackets.
  if (!f.note.empty() && f.type != FrameRecord::Type::Event) line += "  [" + f.note + "]";
  line += "\n";
  if (hex) {
    if (!f.request.empty()) line += "    in:  " + hid::FormatHexBytes(f.request) + "\n";
    if (!f.reply.empty()) line += "    out: " + hid::FormatHexBytes(f.reply) + "\n";
  }
  return line;
}

// A parse failure and a value above max both return false.
bool Number(std::string_view text, uint64_t max, uint64_t* out) { return ParseNumber(text, out) && *out <= max; }

// "mouse" or "mouse-receiver": the device, and the identity when one was named.
SimDevice* Target(Simulator& sim, std::string_view word, std::string* identity) {
  // identity is left empty when word is the device's name rather than one of its identities.
  SimDevice* d = sim.Device(word);
  if (d && identity) *identity = d->HasIdentity(word) ? std::string(word) : std::string();
  return d;
}

std::string DescribeDevice(const SimDevice& d) {
  std::string out = std::string(d.Name()) + ":";
  for (const std::string& id : d.Identities()) out += " " + id + (d.IsPlugged(id) ? " (plugged)" : " (unplugged)");
  // The power report is read once and indexed for battery, state and, on a pad, phone kind.
  const auto power = d.PowerReport();
  out += Format("\n  battery %u%%, %s", power[kPowerBattery], PowerStateName(power[kPowerState]).c_str());
  if (d.Kind() == DeviceKind::Pad) out += Format(", phone kind %u", power[kPowerPhone]);
  // The asleep or awake state is shown only for a device behind a receiver.
  if (d.HasReceiver()) out += d.IsAsleep() ? ", asleep" : ", awake";
  out += Format(", active profile %d", d.ActiveProfile());
  out += Format(", %llu command frames", static_cast<unsigned long long>(d.CommandFrames()));
  const auto faults = d.PendingFaults();
  if (!faults.empty()) out += Format(", %zu fault(s) armed", faults.size());
  const FirmwareConfig& c = d.Config();
  // macroUnits counts 128-byte units, so a config with 4 units prints macro memory 512 bytes.
  out += Format("\n  key slots %d, macro memory %d bytes, profiles %d", c.keySlots, c.macroUnits * 128, c.profiles);
  if (c.kind == DeviceKind::Mouse)
    out += Format(", sensor 0x%04x, DPI step %u, minimum %u", c.sensor, c.dpiStep, c.dpiMin);
  if (c.colorBanks) out += Format(", colour banks %d", c.colorBanks);
  if (d.Kind() == DeviceKind::Keyboard) out += Format(", light frames %u", d.LightFrames());
  if (d.Kind() == DeviceKind::Headset) out += Format(", light reports %u", d.HeadsetLightReports());
  return out + "\n";
}

ControlResult Dump(Simulator& sim, const std::vector<std::string_view>& w) {
  // Words: dump, device, region, then a bank for colours and an optional offset and length. Only a
  // device name is looked up here, through sim.Device.
  if (w.size() < 3) return Fail("usage: dump DEVICE REGION [BANK] [OFFSET [LENGTH]]");
  SimDevice* d = sim.Device(w[1]);
  if (!d) return Fail("no device " + std::string(w[1]));
  const RegionName* region = nullptr;
  for (const RegionName& r : kRegions) {
    // A linear scan over the ten names; when none matches, the names are listed back to the user.
    if (r.name == w[2]) region = &r;
  }
  if (!region) return Fail("regions: memory info keys keyindex colors macros shoot stream headset power");
  size_t next = 3;
  uint64_t bank = 0;
  // Only the colour table takes a bank, bounded by kMaxColorBanks, and the bank moves offset and
  // length one word later.
  if (region->region == Region::ColorTable) {
    if (w.size() < 4 || !Number(w[3], kMaxColorBanks, &bank)) return Fail("usage: dump keyboard colors BANK [OFFSET [LENGTH]]");
    next = 4;
  }
  // Without a length word, UINT64_MAX is passed to the device's Dump. A given offset or length is
  // capped at 0xFFFFFF.
  uint64_t offset = 0, length = UINT64_MAX;
  if (w.size() > next && !Number(w[next], 0xFFFFFF, &offset)) return Fail("bad offset");
  if (w.size() > next + 1 && !Number(w[next + 1], 0xFFFFFF, &length)) return Fail("bad length");
  const auto bytes = d->Dump(region->region, offset, length, static_cast<int>(bank));
  // A headset dump with offset 0 and no length, the offset given or not, is printed as one row per
  // register: target, register, then the remaining bytes. Any other range falls back to plain hex.
  if (region->region == Region::HeadsetLight && offset == 0 && length == UINT64_MAX) {
    std::string out;
    // The <= test drops a trailing partial row.
    for (size_t i = 0; i + kHeadsetRowSize <= bytes.size(); i += kHeadsetRowSize) {
      out += Format("target %02x register %02x:", bytes[i], bytes[i + 1]);
      for (size_t j = 2; j < kHeadsetRowSize; ++j) out += Format(" %02x", bytes[i + j]);
      out += "\n";
    }
    return {out.empty() ? "(the " + std::string(d->Name()) + " has no light registers)\n" : out, true, false};
  }
  return {HexDump(bytes, offset), true, false};
}

// Options come in any order and a later one wins. A word is tried as hex, then as a count up to
// 1000000, then as a device, so a numeric word is always taken as a count.
ControlResult Frames(Simulator& sim, const std::vector<std::string_view>& w) {
  std::vector<SimDevice*> devices = sim.Devices();
  size_t count = 20;
  bool hex = false;
  for (size_t i = 1; i < w.size(); ++i) {
    uint64_t n = 0;
    if (w[i] == "hex") {
      hex = true;
    } else if (Number(w[i], 1000000, &n)) {
      count = static_cast<size_t>(n);
    } else if (SimDevice* d = sim.Device(w[i])) {
      devices = {d};
    } else {
      return Fail("usage: frames [DEVICE] [COUNT] [hex]");
    }
  }
  std::vector<FrameRecord> all;
  for (SimDevice* d : devices) {
    auto f = d->Frames();
    all.insert(all.end(), f.begin(), f.end());
  }
  // stable_sort merges the devices' logs by time. For equal timestamps it keeps each log's own
  // order and, across devices, the order of sim.Devices().
  std::stable_sort(all.begin(), all.end(), [](const FrameRecord& a, const FrameRecord& b) { return a.timeMs < b.timeMs; });
  // Keeps the last count frames; with count 0 nothing is printed and the reply is no frames.
  const size_t from = all.size() > count ? all.size() - count : 0;
  std::string out;
  for (size_t i = from; i < all.size(); ++i) out += DescribeFrame(all[i], hex);
  if (out.empty()) out = "no frames\n";
  return {out, true, false};
}

// The fault goes to the device named, or to the device owning the identity named. A bare device
// name arms it without an identity unless via= sets one.
ControlResult ArmFault(Simulator& sim, const std::vector<std::string_view>& w) {
  if (w.size() < 3) return Fail("usage: fault DEVICE KIND [frame=N] [cmd=C] [via=IDENTITY] [delay=MS] [reply=C] [count=N] [length=N]");
  std::string identity;
  SimDevice* d = Target(sim, w[1], &identity);
  if (!d) return Fail("no device " + std::string(w[1]));
  Fault f;
  f.identity = identity;
  if (!ParseFaultKind(w[2], &f.kind)) return Fail("fault kinds: noreply late wrongcmd fe ff short unplug");
  for (size_t i = 3; i < w.size(); ++i) {
    const size_t eq = w[i].find('=');
    // Options are NAME=VALUE pairs applied in order, so a repeated name keeps its last value.
    if (eq == std::string_view::npos) return Fail("expected NAME=VALUE: " + std::string(w[i]));
    const std::string_view name = w[i].substr(0, eq), value = w[i].substr(eq + 1);
    uint64_t n = 0;
    // via is handled before the number parse because its value is an identity, and that identity
    // must belong to the same device.
    if (name == "via") {
      if (!d->HasIdentity(value)) return Fail("the " + std::string(d->Name()) + " has no identity " + std::string(value));
      f.identity = std::string(value);
      continue;
    }
    if (!Number(value, 0xFFFFFFFF, &n)) return Fail("bad number: " + std::string(value));
    // Each option has its own range: frame and count at least 1, cmd and reply at most 0xFF,
    // length at most kFrameSize. A value out of range or an unknown name is reported as a bad
    // option.
    if (name == "frame" && n >= 1) f.frame = static_cast<uint32_t>(n);
    else if (name == "cmd" && n <= 0xFF) f.command = static_cast<int>(n);
    else if (name == "delay") f.delayMs = static_cast<uint32_t>(n);
    else if (name == "reply" && n <= 0xFF) f.replyCommand = static_cast<int>(n);
    else if (name == "count" && n >= 1) f.replies = static_cast<uint32_t>(n);
    else if (name == "length" && n <= kFrameSize) f.replyLength = static_cast<size_t>(n);
    else return Fail("bad option: " + std::string(w[i]));
  }
  d->InjectFault(f);
  return Done(std::string(d->Name()) + ": armed " + DescribeFault(f));
}

}  // namespace

// The text returned by help and ?, listing the commands that RunControlCommand dispatches.
std::string ControlHelp() {
  return "Commands (DEVICE: mouse, keyboard, pad, headset; an identity such as mouse-receiver\n"
         "also names its device; numbers in decimal or 0x-hex):\n"
         "  list                          devices, identities, power, sleep, frame counts\n"
         "  dump DEVICE REGION [OFFSET [LENGTH]]\n"
         "                                REGION: memory info keys keyindex macros shoot stream\n"
         "                                headset power; colors BANK [OFFSET [LENGTH]]\n"
         "  frames [DEVICE] [COUNT] [hex] the last frames received, with time (default 20)\n"
         "  clear DEVICE                  forget the device's frame log\n"
         "  battery DEVICE PERCENT        battery level of the power report\n"
         "  charging DEVICE on|off|full   power state: charging, on battery, full\n"
         "  phone KIND                    pad: phone on the pad (1 iPhone, 2 Samsung, 3 other, 0 none)\n"
         "  sleep DEVICE | wake DEVICE    a device behind a receiver stops or starts answering\n"
         "  button DEVICE profile|dpi     press an on-board button (sends its event reports)\n"
         "  event DEVICE USAGE            send one event report (0x401, 0x402, 0x403, 0x1023 ...)\n"
         "  unplug TARGET | plug TARGET   TARGET: a device (all its identities) or one identity\n"
         "  fault DEVICE KIND [frame=N] [cmd=C] [via=IDENTITY] [delay=MS] [reply=C] [count=N] [length=N]\n"
         "                                KIND: noreply late wrongcmd fe ff short unplug; hits the\n"
         "                                N-th matching command frame from now (default the next)\n"
         "  faults DEVICE                 armed faults;  clear-faults DEVICE\n"
         "  latency on|off|CABLE_MS RECEIVER_MS\n"
         "  reset DEVICE                  back to factory contents\n"
         "  help | quit\n";
}

ControlResult RunControlCommand(Simulator& sim, std::string_view line) {
  const std::vector<std::string_view> w = Split(line);
  // Split never yields empty words, so front() always has a character here. Blank and comment
  // lines succeed with no output.
  if (w.empty() || w[0].front() == '#') return {"", true, false};
  const std::string_view cmd = w[0];
  // Both lambdas check that word i exists, so a missing DEVICE word yields a usage message instead
  // of an out-of-range read.
  auto device = [&](size_t i) -> SimDevice* { return i < w.size() ? sim.Device(w[i]) : nullptr; };
  auto noDevice = [&](size_t i) {
    return Fail(i < w.size() ? "no device " + std::string(w[i]) : "usage: " + std::string(cmd) + " DEVICE ...");
  };

  if (cmd == "help" || cmd == "?") return {ControlHelp(), true, false};
  if (cmd == "quit" || cmd == "exit") return {"stopping\n", true, true};
  if (cmd == "list") {
    std::string out = "folder " + sim.Dir().string() + "\n";
    for (SimDevice* d : sim.Devices()) out += DescribeDevice(*d);
    // Latency is read from the first device only; with no devices, the default Latency is shown.
    const Latency l = sim.Devices().empty() ? Latency{} : sim.Devices().front()->GetLatency();
    out += l.enabled ? Format("latency %u ms on the cable, %u ms over a receiver\n", l.cableMs, l.receiverMs)
                     : std::string("latency off\n");
    return {out, true, false};
  }
  if (cmd == "dump") return Dump(sim, w);
  if (cmd == "frames") return Frames(sim, w);
  if (cmd == "fault") return ArmFault(sim, w);

  if (cmd == "latency") {
    Latency l;
    uint64_t c = 0, r = 0;
    // on and off start from a default Latency, so on uses its default millisecond values. Two
    // numbers of up to 10000 each enable latency with those values.
    if (w.size() == 2 && w[1] == "on") {
      l.enabled = true;
    } else if (w.size() == 2 && w[1] == "off") {
      l.enabled = false;
    } else if (w.size() == 3 && Number(w[1], 10000, &c) && Number(w[2], 10000, &r)) {
      l = {true, static_cast<uint32_t>(c), static_cast<uint32_t>(r)};
    } else {
      return Fail("usage: latency on|off|CABLE_MS RECEIVER_MS");
    }
    // Applied through the simulator rather than through a single device.
    sim.SetLatency(l);
    return Done(l.enabled ? Format("latency %u ms on the cable, %u ms over a receiver", l.cableMs, l.receiverMs)
                          : std::string("latency off"));
  }
  if (cmd == "phone") {
    // phone takes no DEVICE word: it always targets the pad, and reports no pad before it checks
    // its argument.
    SimDevice* d = sim.Device(DeviceKind::Pad);
    uint64_t n = 0;
    if (!d) return Fail("no pad");
    if (w.size() != 2 || !Number(w[1], 255, &n)) return Fail("usage: phone KIND");
    d->SetPhoneKind(static_cast<uint8_t>(n));
    return Done(Format("pad: phone kind %u", static_cast<unsigned>(n)));
  }
  if (cmd == "plug" || cmd == "unplug") {
    std::string identity;
    // Takes exactly one word after the command. An identity limits the change to that identity,
    // while a device name leaves identity empty.
    SimDevice* d = w.size() == 2 ? Target(sim, w[1], &identity) : nullptr;
    if (!d) return w.size() == 2 ? noDevice(1) : Fail("usage: " + std::string(cmd) + " DEVICE|IDENTITY");
    if (cmd == "unplug") {
      d->Unplug(identity);
      return Done(std::string(w[1]) + " unplugged");
    }
    std::string error;
    // Plugging can fail, with the reason coming from the device; unplugging has no failure path
    // here.
    if (!d->Plug(identity, &error)) return Fail("cannot plug " + std::string(w[1]) + ": " + error);
    return Done(std::string(w[1]) + " plugged");
  }

  // Commands whose second word is DEVICE. Checking the name first makes an unknown command fail as
  // unknown rather than as no device.
  static constexpr std::string_view kDeviceCommands[] = {"clear",  "battery", "charging",     "sleep", "wake",
                                                        "button", "event",   "faults", "clear-faults", "reset"};
  if (std::find(std::begin(kDeviceCommands), std::end(kDeviceCommands), cmd) == std::end(kDeviceCommands))
    return Fail("unknown command " + std::string(cmd) + " (try help)");
  SimDevice* d = device(1);
  if (!d) return noDevice(1);
  const std::string name(d->Name());
  if (cmd == "clear") {
    d->ClearFrames();
    return Done(name + ": frame log cleared");
  }
  if (cmd == "battery") {
    uint64_t n = 0;
    // The percent is bounded to 0..100 before the narrowing cast.
    if (w.size() != 3 || !Number(w[2], 100, &n)) return Fail("usage: battery DEVICE PERCENT (0..100)");
    d->SetBattery(static_cast<uint8_t>(n));
    return Done(name + Format(": battery %u%%", static_cast<unsigned>(n)));
  }
  if (cmd == "charging") {
    if (w.size() != 3) return Fail("usage: charging DEVICE on|off|full");
    if (w[2] == "on") d->SetPowerState(PowerState::Charging);
    else if (w[2] == "off") d->SetPowerState(PowerState::OnBattery);
    else if (w[2] == "full") d->SetPowerState(PowerState::Full);
    else return Fail("usage: charging DEVICE on|off|full");
    // The reply reads the state back from the power report rather than echoing the word given.
    return Done(name + ": " + PowerStateName(d->PowerReport()[kPowerState]));
  }
  if (cmd == "sleep" || cmd == "wake") {
    // Sleep and Wake return false on a device without a receiver.
    const bool ok = cmd == "sleep" ? d->Sleep() : d->Wake();
    if (!ok) return Fail("the " + name + " has no receiver");
    return Done(name + (cmd == "sleep" ? ": asleep" : ": awake"));
  }
  if (cmd == "button") {
    if (w.size() != 3 || (w[2] != "profile" && w[2] != "dpi")) return Fail("usage: button DEVICE profile|dpi");
    const bool ok = w[2] == "profile" ? d->PressProfileButton() : d->PressDpiButton();
    if (!ok) return Fail("the " + name + " has no " + std::string(w[2]) + " button, or nothing to send through");
    // The reply shows the active profile afterwards, also after a DPI press.
    return Done(name + Format(": active profile %d", d->ActiveProfile()));
  }
  if (cmd == "event") {
    uint64_t usage = 0;
    // The usage is bounded to 16 bits to match the uint16_t that SendEvent takes.
    if (w.size() != 3 || !Number(w[2], 0xFFFF, &usage)) return Fail("usage: event DEVICE USAGE");
    if (!d->SendEvent(static_cast<uint16_t>(usage)))
      return Fail("the " + name + " cannot send events now (no event collection, unplugged or asleep)");
    return Done(name + Format(": sent event 0x%04x", static_cast<unsigned>(usage)));
  }
  if (cmd == "faults") {
    std::string out;
    for (const Fault& f : d->PendingFaults()) out += "  " + DescribeFault(f) + "\n";
    // Lists each armed fault through DescribeFault, one per line.
    return {out.empty() ? name + ": no faults armed\n" : out, true, false};
  }
  if (cmd == "clear-faults") {
    d->ClearFaults();
    return Done(name + ": faults cleared");
  }
  if (cmd == "reset") {
    d->FactoryReset();
    return Done(name + ": factory contents restored");
  }
  // Reached only if a name in kDeviceCommands has no branch above.
  return Fail("unknown command " + std::string(cmd) + " (try help)");
}

}  // namespace devsim
