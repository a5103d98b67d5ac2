/*
 * Runs the command-line tool. Parse splits the arguments into positional words, value options and
 * the --json and --help flags. Run then composes the command name, possibly a two-word "profile
 * ..." name, and looks it up in the Commands table. Execute checks every argument before choosing
 * a route, resolves DEVICE, calls the route and prints text or JSON. Results and failures travel
 * as a Status, whose code becomes the exit status and whose message goes to standard error. The
 * same table also produces --help, ManPage and BashCompletion.
 */
#include "cli/ctl_app.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>

#include <json/value.h>
#include <json/writer.h>

#include "cli/bus_route.h"
#include "cli/direct_route.h"
#include "cli/profile_files.h"

namespace cli {

namespace {

// ---- the help texts --------------------------------------------------------------
// Every text of --help, the man page and the completion comes from here.

struct OptionHelp {
  const char* name;  // "--color"
  // An empty arg marks a flag; the help and man page writers test its first character to decide
  // whether to print an argument.
  const char* arg;   // "RRGGBB" or ""
  const char* text;
};

// The name is the key that FindCommand matches. Two-word names begin with "profile ", and Execute,
// Run and BashCompletion all rely on that prefix.
struct CommandHelp {
  const char* name;   // "dpi", "profile apply"
  const char* usage;  // after the tool's name
  const char* summary;
  const char* text;
  // Only light lists options here; Execute refuses value options for every other command on its
  // own, without consulting this list.
  std::vector<OptionHelp> options;
};

// Appended to a command's help whenever its usage contains the word DEVICE.
const char* const kDeviceText =
    "DEVICE is mouse, keyboard, pad or headset, or the number a device has in the output of list.";

// A function-local static, built on the first call and shared by help, execution, the man page and
// completion.
const std::vector<CommandHelp>& Commands() {
  static const std::vector<CommandHelp> commands = {
      {"list", "list [--json]", "List the attached devices.",
       "One line per attached device: its number, kind, USB identity (vendor:product), link (cable or "
       "receiver), firmware release, battery level and power state, active on-board profile and the profile "
       "selected for it. A device whose receiver is attached but which does not answer (asleep, out of range) "
       "is listed as not answering.",
       {}},
      {"info", "info DEVICE [--json]", "Show a device's information block and limits.",
       "The device's 34-byte information block, decoded: firmware release, key slots, macro memory, on-board "
       "profiles, and for the mouse its sensor and DPI range and step.",
       {}},
      {"battery", "battery DEVICE [--json]", "Show the battery level and power state.",
       "Battery level in percent and the power state (full, charging, on battery) of the mouse or the keyboard.",
       {}},
      {"dpi", "dpi DEVICE [STAGE [VALUE]] [--json]", "Show or set the DPI stages of the mouse.",
       "Without STAGE: the five DPI stages (1-5), which are on and which is active. With STAGE: that stage. "
       "With STAGE and VALUE: sets the stage's DPI (both axes) in the mouse and in the selected profile. A "
       "value the mouse cannot take is refused with the valid range and step; nothing is rounded or clamped.",
       {}},
      {"light", "light DEVICE MODE [--color RRGGBB] [--brightness 0-4] [--speed 0-4] [--direction 0-1]",
       "Set the lighting of a device.",
       "MODE is the number of a light mode as the lighting panel lists them (0 is the first): the mouse takes "
       "0-11, the keyboard 0-30 (29 and 30 are drawn by the program and need it running), the pad and the "
       "headset 0-8. Options not given keep what the device has; the pad keeps its own direction. The change "
       "goes into the device and into the selected profile.",
       {{"--color", "RRGGBB", "one colour, six hexadecimal digits (switches the colourful mode off)"},
        {"--brightness", "0-4", "brightness level"},
        {"--speed", "0-4", "speed level"},
        {"--direction", "0-1", "direction of the effect"}}},
      {"profile list", "profile list DEVICE [--json]", "List a device's profiles.",
       "The profile names in list order; the selected one is marked.", {}},
      {"profile select", "profile select DEVICE NAME", "Select a profile and write it into the device.",
       "Makes the profile NAME (any letter case) the selected one and, when the device is attached, writes it "
       "into the device first; a device that cannot take it keeps the previous selection.",
       {}},
      {"profile export", "profile export DEVICE FILE [NAME]", "Write a profile document to a file.",
       "Writes the selected profile (or the profile NAME) unchanged to FILE.", {}},
      {"profile import", "profile import DEVICE FILE", "Add a profile document as a new profile.",
       "Adds the profile document FILE under its file name (made unique) as a new profile. A file that is not a "
       "profile document changes nothing.",
       {}},
      {"profile apply", "profile apply DEVICE [NAME|FILE]", "Write a profile into the device.",
       "Writes the selected profile, the profile NAME, or the profile document FILE (an argument with a '/' or "
       "ending in .json) into the device: the same images the program writes on a profile switch (the mouse: macros, key table, "
       "settings block, shooting patterns; the keyboard: macros, key table, settings block; the pad and the "
       "headset: their lighting block). A file that is not a profile document changes nothing; when the device stops answering, the "
       "step that failed is named.",
       {}},
  };
  return commands;
}

// Matches the full name exactly, so a bare "profile" or an unknown word gives nullptr.
const CommandHelp* FindCommand(const std::string& name) {
  for (const CommandHelp& c : Commands()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

const char* const kDescription =
    "talvo-qm640ctl reads and changes the TALVO QM640 devices from a terminal or a script. While the TALVO QM640 "
    "program runs it owns the devices, and every request goes through it over D-Bus: its window and its files "
    "change as if the user had clicked. Otherwise the tool opens the devices itself, with the same locks the "
    "program takes, so that both never write to one device at once.";

const char* const kExitText =
    "0 done; 1 a device or file error (one line on standard error says which step failed); 2 bad usage or a "
    "value outside the device's range (the message gives the range); 3 no such device.";

const char* const kEnvironmentText =
    "TALVO_VIRTUAL_HID_DIR: use the emulated devices in this folder (talvo-devsim) instead of the hidraw "
    "nodes. XDG_DATA_HOME: the profiles are in XDG_DATA_HOME/TALVO QM640/. TALVO_DATA_DIR: the program's data "
    "folder (default profiles, light modes).";

// Option names are padded to a 22-column field, and a head that already fills it gets one space.
// "--brightness 0-4" is 16 characters and so gets 6 spaces. The fixed --json and --help lines are
// laid out to the same column.
void WriteCommandHelp(std::ostream& out, const CommandHelp& c) {
  out << "Usage: " << kToolName << " " << c.usage << "\n\n" << c.summary << "\n\n" << c.text << "\n";
  if (std::string(c.usage).find("DEVICE") != std::string::npos) out << "\n" << kDeviceText << "\n";
  out << "\nOptions:\n";
  for (const OptionHelp& o : c.options) {
    std::string head = std::string(o.name) + (o.arg[0] ? std::string(" ") + o.arg : "");
    out << "  " << head << std::string(head.size() < 22 ? 22 - head.size() : 1, ' ') << o.text << "\n";
  }
  out << "  --json                output for scripts (JSON)\n"
         "  --help                this text\n";
}

// Command names are padded to 18 columns; "profile import" is 14 characters and so gets 4 spaces.
void WriteMainHelp(std::ostream& out) {
  out << "Usage: " << kToolName << " COMMAND [ARGUMENTS] [--json]\n\n" << kDescription << "\n\nCommands:\n";
  for (const CommandHelp& c : Commands()) {
    std::string head = c.name;
    out << "  " << head << std::string(head.size() < 18 ? 18 - head.size() : 1, ' ') << c.summary << "\n";
  }
  out << "\n" << kDeviceText << "\n\n"
      << kToolName << " COMMAND --help shows the details of a command.\n\nExit status: " << kExitText << "\n";
}

// ---- output ----------------------------------------------------------------------

std::string Hex4(int v) {
  // Masks to 16 bits, so the result is always four lowercase hex digits; -1 gives "ffff".
  char t[8];
  std::snprintf(t, sizeof t, "%04x", v & 0xFFFF);
  return t;
}

// Masks to 24 bits and prints six uppercase digits, so 0x12ab34 gives "12AB34".
std::string Colour(uint32_t c) {
  char t[8];
  std::snprintf(t, sizeof t, "%06X", c & 0xFFFFFF);
  return t;
}

void WriteJson(std::ostream& out, const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "  ";
  out << Json::writeString(b, v) << "\n";
}

// Negative numbers are the "unknown" marker and become JSON null. The on-board profile is shown
// counting from 1, so slot 0 prints as 1, and an empty profile name is null. "charging" is true
// only for kPowerCharging.
Json::Value RowJson(const DeviceRow& r) {
  Json::Value v(Json::objectValue);
  v["index"] = r.index;
  v["kind"] = std::string(KindName(r.kind));
  v["usb"] = Hex4(r.vendorId) + ":" + Hex4(r.productId);
  v["link"] = r.link;
  v["answering"] = r.answering;
  v["firmware"] = r.firmware >= 0 ? Json::Value(Hex4(r.firmware)) : Json::Value();
  v["battery"] = r.battery >= 0 ? Json::Value(r.battery) : Json::Value();
  v["charging"] = r.powerState == kPowerCharging;
  v["power"] = r.powerState >= 0 ? Json::Value(std::string(PowerStateName(r.powerState))) : Json::Value();
  v["onboardProfile"] = r.onboardProfile >= 0 ? Json::Value(r.onboardProfile + 1) : Json::Value();
  v["profile"] = r.profileName.empty() ? Json::Value() : Json::Value(r.profileName);
  return v;
}

// The JSON form always has a "devices" array, empty when nothing is attached; only the text form
// prints a sentence for an empty list. In the battery column, "not answering" takes precedence
// over any reading, and "-" means no reading.
void WriteList(std::ostream& out, const std::vector<DeviceRow>& rows, bool json) {
  if (json) {
    Json::Value v(Json::objectValue);
    v["devices"] = Json::Value(Json::arrayValue);
    for (const DeviceRow& r : rows) v["devices"].append(RowJson(r));
    WriteJson(out, v);
    return;
  }
  if (rows.empty()) {
    out << "No device attached.\n";
    return;
  }
  char line[256];
  std::snprintf(line, sizeof line, "%-3s %-9s %-10s %-9s %-9s %-20s %-9s %s\n", "#", "DEVICE", "USB", "LINK",
                "FIRMWARE", "BATTERY", "ON-BOARD", "PROFILE");
  out << line;
  for (const DeviceRow& r : rows) {
    std::string battery = "-";
    if (!r.answering) battery = "not answering";
    else if (r.battery >= 0) battery = std::to_string(r.battery) + "% " + std::string(PowerStateName(r.powerState));
    // The temporary strings built in these arguments live until the end of the full expression, so
    // their c_str pointers stay valid for the whole snprintf call.
    std::snprintf(line, sizeof line, "%-3d %-9s %-10s %-9s %-9s %-20s %-9s %s\n", r.index,
                  std::string(KindName(r.kind)).c_str(), (Hex4(r.vendorId) + ":" + Hex4(r.productId)).c_str(),
                  r.link.c_str(), r.firmware >= 0 ? ("V" + Hex4(r.firmware)).c_str() : "-", battery.c_str(),
                  r.onboardProfile >= 0 ? std::to_string(r.onboardProfile + 1).c_str() : "-",
                  r.profileName.empty() ? "-" : r.profileName.c_str());
    out << line;
  }
}

// The information block is printed as uppercase hex bytes separated by spaces, for example {0x01,
// 0xA0} gives "01 A0". The sensor and DPI fields appear only for the mouse.
void WriteInfo(std::ostream& out, const InfoRecord& i, bool json) {
  std::string hex;
  for (size_t k = 0; k < i.block.size(); ++k) {
    char t[4];
    std::snprintf(t, sizeof t, "%02X", i.block[k]);
    hex += (k ? " " : "") + std::string(t);
  }
  const bool mouse = i.device.kind == Kind::kMouse;
  if (json) {
    Json::Value v = RowJson(i.device);
    v["informationBlock"] = hex;
    v["keySlots"] = i.keySlots;
    v["macroMemory"] = i.macroBytes;
    v["onboardProfiles"] = i.onboardProfiles;
    if (mouse) {
      v["sensor"] = Hex4(i.sensor);
      v["dpiMin"] = i.dpiMin;
      v["dpiMax"] = i.dpiMax;
      v["dpiStep"] = i.dpiStep;
      v["dpiStages"] = i.dpiStages;
    }
    WriteJson(out, v);
    return;
  }
  out << "Device:            " << KindName(i.device.kind) << " (" << Hex4(i.device.vendorId) << ":"
      << Hex4(i.device.productId) << ", " << i.device.link << ")\n"
      << "Firmware:          " << (i.device.firmware >= 0 ? "V" + Hex4(i.device.firmware) : "-") << "\n"
      << "Key slots:         " << i.keySlots << "\n"
      << "Macro memory:      " << i.macroBytes << " bytes\n"
      << "On-board profiles: " << i.onboardProfiles << "\n";
  if (mouse) {
    out << "Sensor:            " << Hex4(i.sensor) << "\n"
        << "DPI:               " << i.dpiMin << "-" << i.dpiMax << ", step " << i.dpiStep << "\n"
        << "DPI stages:        " << i.dpiStages << "\n";
  }
  out << "Information block: " << hex << "\n";
}

Json::Value StageJson(const DpiStageRow& s) {
  Json::Value v(Json::objectValue);
  v["stage"] = s.stage;
  v["enabled"] = s.enabled;
  v["active"] = s.active;
  v["dpiX"] = s.dpiX;
  v["dpiY"] = s.dpiY;
  v["color"] = Colour(s.colour);
  return v;
}

// onlyStage 0 means all stages. For JSON, a stage indexes stages[onlyStage - 1]; this relies on
// Execute having checked the range 1-5 and required at least five stages. The text form instead
// filters on each row's own stage number.
void WriteDpi(std::ostream& out, const DpiRecord& d, int onlyStage, bool json) {
  if (json) {
    Json::Value v(Json::objectValue);
    v["activeStage"] = d.activeStage;
    v["dpiMin"] = d.dpiMin;
    v["dpiMax"] = d.dpiMax;
    v["dpiStep"] = d.dpiStep;
    if (onlyStage > 0) {
      v["stage"] = StageJson(d.stages[static_cast<size_t>(onlyStage - 1)]);
    } else {
      v["stages"] = Json::Value(Json::arrayValue);
      for (const DpiStageRow& s : d.stages) v["stages"].append(StageJson(s));
    }
    WriteJson(out, v);
    return;
  }
  for (const DpiStageRow& s : d.stages) {
    if (onlyStage > 0 && s.stage != onlyStage) continue;
    char line[128];
    // Equal axes print as one number; unequal axes print as "800x1600".
    std::string dpi = s.dpiX == s.dpiY ? std::to_string(s.dpiX) : std::to_string(s.dpiX) + "x" + std::to_string(s.dpiY);
    std::snprintf(line, sizeof line, "stage %d: %6s DPI  %-3s  #%s%s\n", s.stage, dpi.c_str(), s.enabled ? "on" : "off",
                  Colour(s.colour).c_str(), s.active ? "  (active)" : "");
    out << line;
  }
}

void WriteBattery(std::ostream& out, const BatteryRecord& b, bool json) {
  if (json) {
    Json::Value v(Json::objectValue);
    v["kind"] = std::string(KindName(b.kind));
    v["link"] = b.link;
    v["battery"] = b.percent;
    v["charging"] = b.powerState == kPowerCharging;
    v["power"] = std::string(PowerStateName(b.powerState));
    WriteJson(out, v);
    return;
  }
  out << b.percent << "% " << PowerStateName(b.powerState) << " (" << b.link << ")\n";
}

// A selected index outside the list becomes JSON null in the JSON form and marks no line in the
// text form, where the selected profile is prefixed with "* ".
void WriteProfiles(std::ostream& out, const ProfileListRecord& p, bool json) {
  if (json) {
    Json::Value v(Json::objectValue);
    v["kind"] = std::string(KindName(p.kind));
    v["selected"] = p.selected >= 0 && p.selected < static_cast<int>(p.names.size())
                        ? Json::Value(p.names[static_cast<size_t>(p.selected)])
                        : Json::Value();
    v["profiles"] = Json::Value(Json::arrayValue);
    for (const std::string& n : p.names) v["profiles"].append(n);
    WriteJson(out, v);
    return;
  }
  for (size_t i = 0; i < p.names.size(); ++i)
    out << (static_cast<int>(i) == p.selected ? "* " : "  ") << p.names[i] << "\n";
}

// ---- parsing ---------------------------------------------------------------------

bool ParseInt(const std::string& text, int* out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && p == end;
}

// A repeated value option keeps its last value in the map.
struct Parsed {
  bool json = false;
  bool help = false;
  std::vector<std::string> words;             // positional arguments
  std::map<std::string, std::string> values;  // options with a value
};

// Options that take a value; any other word starting with "--" is a flag.
bool TakesValue(const std::string& option) {
  return option == "--color" || option == "--brightness" || option == "--speed" || option == "--direction";
}

// --json and --help or -h may appear anywhere among the arguments. A value option takes either the
// "--speed=3" form or the next argument, as in "--speed 3". A bare "-" or "--" is too short to be
// an option and is kept as a word.
Status Parse(const std::vector<std::string>& args, Parsed* p) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") {
      p->json = true;
    } else if (a == "--help" || a == "-h") {
      p->help = true;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      std::string name = a;
      std::string value;
      const size_t eq = a.find('=');
      if (eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
      }
      if (!TakesValue(name)) return Status::Fail(kExitUsage, "unknown option " + name);
      if (eq == std::string::npos) {
        if (i + 1 >= args.size()) return Status::Fail(kExitUsage, name + " needs a value");
        value = args[++i];
      }
      p->values[name] = value;
    } else {
      p->words.push_back(a);
    }
  }
  return Status::Ok();
}

// A kind name is resolved without touching any device. A number needs a List call through the
// route and is matched against the 1-based numbers that List gives. No match is kExitNoDevice, and
// the message says how many devices list shows.
Status ResolveDevice(CtlRoute& route, const std::string& text, Kind* kind) {
  if (std::optional<Kind> k = KindFromName(text)) {
    *kind = *k;
    return Status::Ok();
  }
  int index = 0;
  if (!ParseInt(text, &index))
    return Status::Fail(kExitUsage, "unknown device \"" + text + "\": mouse, keyboard, pad, headset or a number from list");
  std::vector<DeviceRow> rows;
  if (Status s = route.List(&rows); !s.ok()) return s;
  for (const DeviceRow& r : rows) {
    if (r.index == index) {
      *kind = r.kind;
      return Status::Ok();
    }
  }
  return Status::Fail(kExitNoDevice, "there is no device " + text + " (list shows " + std::to_string(rows.size()) +
                                         (rows.size() == 1 ? " device)" : " devices)"));
}

Status UsageError(const CommandHelp& c, const std::string& why) {
  return Status::Fail(kExitUsage, why + "; usage: " + kToolName + " " + c.usage);
}

// An option that was not given leaves *out unset, and the route then sends it as "not given". A
// given value must be a whole number from 0 to max, both ends included.
Status ParseLevel(const Parsed& p, const char* option, int max, std::optional<int>* out) {
  auto it = p.values.find(option);
  if (it == p.values.end()) return Status::Ok();
  int v = 0;
  if (!ParseInt(it->second, &v) || v < 0 || v > max)
    return Status::Fail(kExitUsage, std::string(option) + " " + it->second + " is outside 0-" + std::to_string(max));
  *out = v;
  return Status::Ok();
}

// Expects a name that FindCommand knows, since Run has checked it. words[0] is the command and,
// for profile commands, words[1] is the subcommand, so DEVICE sits at index first. need counts the
// arguments from DEVICE on: "dpi mouse 2 1600" has 4 words with first 1, which fits max 3.
Status Execute(CtlRoute* given, const std::string& commandName, const Parsed& p, std::ostream& out) {
  const CommandHelp& c = *FindCommand(commandName);
  const bool profile = commandName.rfind("profile ", 0) == 0;
  const size_t first = profile ? 2 : 1;  // words[first] is DEVICE
  const std::vector<std::string>& w = p.words;
  auto need = [&](size_t min, size_t max) -> Status {
    if (w.size() < first + min) return UsageError(c, w.size() < first + 1 ? "DEVICE is missing" : "an argument is missing");
    if (w.size() > first + max) return UsageError(c, "too many arguments");
    return Status::Ok();
  };

  // A route passed in by the caller is used as it is and is not owned here. Otherwise ChooseRoute
  // is called at most once, and the route it makes is owned by chosen until Execute returns.
  std::unique_ptr<CtlRoute> chosen;
  CtlRoute* route = given;
  auto getRoute = [&]() -> Status {
    if (route) return Status::Ok();
    std::string why;
    chosen = ChooseRoute(&why);
    if (!chosen) return Status::Fail(kExitDeviceError, why);
    route = chosen.get();
    return Status::Ok();
  };

  // list takes no DEVICE, so only the command word itself is allowed.
  if (commandName == "list") {
    if (w.size() > 1) return UsageError(c, "too many arguments");
    if (Status s = getRoute(); !s.ok()) return s;
    std::vector<DeviceRow> rows;
    if (Status s = route->List(&rows); !s.ok()) return s;
    WriteList(out, rows, p.json);
    return Status::Ok();
  }

  // Argument counts from DEVICE on. For example, "profile export mouse out.json work" has 5 words
  // with first 2, which fits max 3. dpi allows DEVICE, STAGE and VALUE, while light needs exactly
  // DEVICE and MODE.
  size_t maxArgs = 1;
  size_t minArgs = 1;
  if (commandName == "dpi") maxArgs = 3;
  if (commandName == "light") minArgs = maxArgs = 2;
  if (commandName == "profile select" || commandName == "profile import") minArgs = maxArgs = 2;
  if (commandName == "profile export") minArgs = 2, maxArgs = 3;
  if (commandName == "profile apply") maxArgs = 2;
  if (Status s = need(minArgs, maxArgs); !s.ok()) return s;
  // Value options belong to light only; for any other command, the first stored option in map
  // order is named as unknown.
  if (commandName != "light" && !p.values.empty()) return UsageError(c, "unknown option " + p.values.begin()->first);

  // Arguments are checked before any device is touched.
  int stage = 0, value = 0;
  LightRequest light;
  if (commandName == "dpi") {
    // The stage is range-checked here, before any device is opened. VALUE is only parsed here, and
    // its DPI range is left to the route.
    if (w.size() > 2 && !ParseInt(w[2], &stage)) return UsageError(c, "STAGE must be a number 1-5");
    if (w.size() > 2 && (stage < 1 || stage > 5)) return Status::Fail(kExitUsage, "stage " + w[2] + " is outside 1-5");
    if (w.size() > 3 && !ParseInt(w[3], &value)) return UsageError(c, "VALUE must be a number (DPI)");
  }
  if (commandName == "light") {
    // need(2, 2) guarantees that w[2] holds MODE. MODE is parsed only as a number, and its range
    // is left to the route.
    if (!ParseInt(w[2], &light.mode)) return UsageError(c, "MODE must be a number");
    if (Status s = ParseLevel(p, "--brightness", 4, &light.brightness); !s.ok()) return s;
    if (Status s = ParseLevel(p, "--speed", 4, &light.speed); !s.ok()) return s;
    if (Status s = ParseLevel(p, "--direction", 1, &light.direction); !s.ok()) return s;
    if (auto it = p.values.find("--color"); it != p.values.end()) {
      const std::string& t = it->second;
      uint32_t rgb = 0;
      // Parses as base 16 and requires exactly six characters, all consumed. "FF00" fails on
      // length. "0x1234" fails because parsing stops at the 'x'.
      auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), rgb, 16);
      if (t.size() != 6 || ec != std::errc() || ptr != t.data() + t.size())
        return Status::Fail(kExitUsage, "--color " + t + " is not six hexadecimal digits RRGGBB");
      light.colour = rgb;
    }
  }

  // The route is chosen only after all arguments have passed, so a usage error never starts a bus
  // call or opens a device.
  if (Status s = getRoute(); !s.ok()) return s;
  Kind kind = Kind::kMouse;
  if (Status s = ResolveDevice(*route, w[first], &kind); !s.ok()) return s;

  if (commandName == "info") {
    InfoRecord info;
    if (Status s = route->Info(kind, &info); !s.ok()) return s;
    WriteInfo(out, info, p.json);
  } else if (commandName == "battery") {
    BatteryRecord b;
    if (Status s = route->Battery(kind, &b); !s.ok()) return s;
    WriteBattery(out, b, p.json);
  } else if (commandName == "dpi") {
    DpiRecord d;
    // SetDpi is called only when VALUE is present. "dpi mouse 3" reads all stages, and WriteDpi
    // then prints only stage 3.
    if (w.size() > 3) {
      if (Status s = route->SetDpi(kind, stage, value, &d); !s.ok()) return s;
    } else {
      if (Status s = route->GetDpi(kind, &d); !s.ok()) return s;
    }
    // Guarantees the five entries that WriteDpi's stages[stage - 1] indexing needs.
    if (d.stages.size() < 5) return Status::Fail(kExitDeviceError, "the mouse's DPI stages could not be read");
    WriteDpi(out, d, stage, p.json);
  } else if (commandName == "light") {
    if (Status s = route->Light(kind, light); !s.ok()) return s;
  } else if (commandName == "profile list") {
    ProfileListRecord list;
    if (Status s = route->ProfileList(kind, &list); !s.ok()) return s;
    WriteProfiles(out, list, p.json);
  } else if (commandName == "profile select") {
    if (Status s = route->ProfileSelect(kind, w[3]); !s.ok()) return s;
  } else if (commandName == "profile export") {
    // FILE is made absolute against the tool's working directory before the route sees it. An
    // empty NAME is passed when none was given.
    if (Status s = route->ProfileExport(kind, w.size() > 4 ? w[4] : "", std::filesystem::absolute(w[3])); !s.ok())
      return s;
  } else if (commandName == "profile import") {
    std::string added;
    if (Status s = route->ProfileImport(kind, std::filesystem::absolute(w[3]), &added); !s.ok()) return s;
    if (p.json) {
      Json::Value v(Json::objectValue);
      v["added"] = added;
      WriteJson(out, v);
    } else {
      out << "Added profile \"" << added << "\".\n";
    }
  } else if (commandName == "profile apply") {
    // No argument passes an empty string. Only an argument that looks like a file is made
    // absolute; a profile name is passed unchanged.
    std::string arg = w.size() > 3 ? w[3] : "";
    if (!arg.empty() && LooksLikeFile(arg)) arg = std::filesystem::absolute(arg).string();
    if (Status s = route->ProfileApply(kind, arg); !s.ok()) return s;
  }
  return Status::Ok();
}

}  // namespace

// Handles requests in this order: parse errors, then no command (main help, version or a usage
// error), then "help X", which becomes X with --help, then composing "profile SUB", an unknown
// command, command help, and finally execution.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, CtlRoute* route) {
  Parsed p;
  if (Status s = Parse(args, &p); !s.ok()) {
    err << kToolName << ": " << s.message << "\n";
    return s.code;
  }
  if (p.words.empty()) {
    if (p.help) {
      WriteMainHelp(out);
      return kExitOk;
    }
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
      out << kToolName << " " << TALVO_VERSION << "\n";
      return kExitOk;
    }
    err << kToolName << ": a command is missing; " << kToolName << " --help lists them\n";
    return kExitUsage;
  }
  std::string name = p.words[0];
  // "help profile apply" drops "help", leaving the words profile and apply with the help flag set.
  if (name == "help") {
    p.words.erase(p.words.begin());
    p.help = true;
    if (p.words.empty()) {
      WriteMainHelp(out);
      return kExitOk;
    }
    name = p.words[0];
  }
  // "profile" with no subcommand and --help prints the usage line of every profile command.
  if (name == "profile") {
    if (p.words.size() < 2) {
      if (p.help) {
        for (const CommandHelp& c : Commands())
          if (std::string(c.name).rfind("profile ", 0) == 0) out << "Usage: " << kToolName << " " << c.usage << "\n";
        return kExitOk;
      }
      err << kToolName << ": profile needs one of list, select, export, import, apply\n";
      return kExitUsage;
    }
    name += " " + p.words[1];
  }
  const CommandHelp* c = FindCommand(name);
  if (!c) {
    err << kToolName << ": unknown command \"" << name << "\"; " << kToolName << " --help lists the commands\n";
    return kExitUsage;
  }
  if (p.help) {
    WriteCommandHelp(out, *c);
    return kExitOk;
  }
  const Status s = Execute(route, name, p, out);
  // A message with success is a note (what the program made of a request).
  if (!s.message.empty()) err << kToolName << ": " << s.message << "\n";
  // The exit status is the Status code, even when a message was printed with it.
  return s.code;
}

// Both enumerators return a route, so the message and nullptr are reached only if ProgramOnBus
// returns a value outside the enum.
std::unique_ptr<CtlRoute> ChooseRoute(std::string* message) {
  switch (ProgramOnBus()) {
    case BusState::kProgramRunning: return MakeBusRoute();
    case BusState::kNoProgram: return std::make_unique<DirectRoute>();
  }
  *message = "cannot tell whether the program is running";
  return nullptr;
}

// ---- generated documents ---------------------------------------------------------

namespace {

// Text for troff: a leading '.' or '\'' is escaped, and backslashes doubled.
std::string Troff(const std::string& text) {
  // Hyphens also become "\-". The leading-dot guard uses troff's zero-width "\&", so ".a-b"
  // becomes "\&.a\-b".
  std::string out;
  for (char ch : text) {
    if (ch == '\\') out += "\\\\";
    else if (ch == '-') out += "\\-";
    else out += ch;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

}  // namespace

// The .TH date field is left empty. The synopsis gets one bold tool name and usage per command,
// and each option is set with .BR, so its argument follows in roman type.
std::string ManPage() {
  std::ostringstream m;
  m << ".TH TALVO\\-QM640CTL 1 \"\" \"talvo-qm640 " << TALVO_VERSION << "\" \"User Commands\"\n"
    << ".SH NAME\n" << Troff(kToolName) << " \\- the TALVO QM640 devices from a terminal and from scripts\n"
    << ".SH SYNOPSIS\n";
  for (const CommandHelp& c : Commands()) m << ".B " << Troff(kToolName) << "\n" << Troff(c.usage) << "\n.br\n";
  m << ".SH DESCRIPTION\n" << Troff(kDescription) << "\n.PP\n" << Troff(kDeviceText) << "\n.SH COMMANDS\n";
  for (const CommandHelp& c : Commands()) {
    m << ".TP\n.B " << Troff(c.usage) << "\n" << Troff(c.summary) << " " << Troff(c.text) << "\n";
    for (const OptionHelp& o : c.options)
      m << ".RS\n.TP\n.BR " << Troff(o.name) << (o.arg[0] ? std::string(" \" ") + Troff(o.arg) + "\"" : "") << "\n"
        << Troff(o.text) << "\n.RE\n";
  }
  m << ".SH OPTIONS\n.TP\n.B \\-\\-json\nOutput for scripts (JSON).\n.TP\n.B \\-\\-help\n"
       "The help text of the tool or of a command.\n.TP\n.B \\-\\-version\nThe version.\n"
    << ".SH EXIT STATUS\n" << Troff(kExitText) << "\n.SH ENVIRONMENT\n" << Troff(kEnvironmentText) << "\n"
    << ".SH SEE ALSO\n.BR talvo-qm640 (1),\n.BR talvo-devsim (1)\n";
  return m.str();
}

// Builds three word lists from Commands(): the top-level commands with "profile" added once, the
// profile subcommands, and the options of each full command name. The generated script counts the
// non-option words before the cursor to find cmd and sub, skipping the value that follows each
// value option.
std::string BashCompletion() {
  std::string top, profileSubs;
  std::map<std::string, std::string> optionsOf;
  for (const CommandHelp& c : Commands()) {
    const std::string name = c.name;
    if (name.rfind("profile ", 0) == 0) {
      // "profile " is 8 characters, so "profile apply" contributes "apply".
      profileSubs += (profileSubs.empty() ? "" : " ") + name.substr(8);
      if (top.find("profile") == std::string::npos) top += (top.empty() ? "" : " ") + std::string("profile");
    } else {
      top += (top.empty() ? "" : " ") + name;
    }
    std::string opts = "--json --help";
    for (const OptionHelp& o : c.options) opts += std::string(" ") + o.name;
    optionsOf[name] = opts;
  }
  std::ostringstream s;
  s << "# bash completion for " << kToolName << " (generated from its --help texts)\n"
    << "_talvo_qm640ctl() {\n"
    << "  local cur prev words cword\n"
    << "  _init_completion 2>/dev/null || { cur=\"${COMP_WORDS[COMP_CWORD]}\"; prev=\"${COMP_WORDS[COMP_CWORD-1]}\"; "
       "words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; }\n"
    << "  local devices=\"mouse keyboard pad headset\"\n"
    << "  local cmd=\"\" sub=\"\" i n=0\n"
    << "  for ((i = 1; i < cword; i++)); do\n"
    << "    case \"${words[i]}\" in --color|--brightness|--speed|--direction) ((i++)); continue ;; -*) continue ;; esac\n"
    << "    n=$((n + 1))\n"
    << "    if [[ $n == 1 ]]; then cmd=${words[i]}; elif [[ $n == 2 && $cmd == profile ]]; then sub=${words[i]}; fi\n"
    << "  done\n"
    << "  case \"$prev\" in --color|--brightness|--speed|--direction) return ;; esac\n"
    << "  if [[ $cur == -* ]]; then\n"
    << "    case \"$cmd${sub:+ $sub}\" in\n";
  // std::map iterates in name order. Each case pattern is matched against "$cmd${sub:+ $sub}", for
  // example "profile apply".
  for (const auto& [name, opts] : optionsOf) s << "      \"" << name << "\") COMPREPLY=($(compgen -W \"" << opts << "\" -- \"$cur\")) ;;\n";
  s << "      *) COMPREPLY=($(compgen -W \"--json --help --version\" -- \"$cur\")) ;;\n"
    << "    esac\n    return\n  fi\n"
    << "  if [[ $n == 0 ]]; then COMPREPLY=($(compgen -W \"" << top << " help\" -- \"$cur\")); return; fi\n"
    << "  if [[ $cmd == profile ]]; then\n"
    << "    if [[ $n == 1 ]]; then COMPREPLY=($(compgen -W \"" << profileSubs << "\" -- \"$cur\")); return; fi\n"
    << "    if [[ $n == 2 ]]; then COMPREPLY=($(compgen -W \"$devices\" -- \"$cur\")); return; fi\n"
    << "    case $sub in import|export|apply) COMPREPLY=($(compgen -f -- \"$cur\")) ;; esac\n"
    << "    return\n  fi\n"
    << "  if [[ $n == 1 && $cmd != list && $cmd != help ]]; then COMPREPLY=($(compgen -W \"$devices\" -- \"$cur\")); fi\n"
    << "  if [[ $cmd == help && $n == 1 ]]; then COMPREPLY=($(compgen -W \"" << top << "\" -- \"$cur\")); fi\n"
    << "}\n"
    << "complete -F _talvo_qm640ctl " << kToolName << "\n";
  return s.str();
}

}  // namespace cli
