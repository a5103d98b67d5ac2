#pragma once
// Macro files "<Guid>.mac": one macro's events in playing order.
//
//   "MacroName"  text     name at the last save (the library entry counts)
//   "Guid"       text     identifier at the last save
//   "Events"     array    the events; the only key read back
//   "Version"    integer  always written as 64, never read
//
// An event: "Action" "down"/"up" (compared exactly: anything else, "DOWN"
// too, is up), "Button" 0..255 (the code within the kind), "Type" (1 mouse
// button, 4 horizontal move, 5 vertical move, 9 modifier key, 10 other key;
// 2 and 3 are accepted and never produced), "Delay" milliseconds after the
// event, 0..65535, written as decimal text (readers also take a number).
//
// Reading a file that a user or another program wrote takes what is valid,
// up to the limits, and counts the rest so that the caller can say what was
// left out. No Qt here.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <json/value.h>

namespace config_store {

inline constexpr int kMacroFileVersion = 64;
inline constexpr int kMacroMaxEvents = 4000;
inline constexpr int kMacroMaxDelay = 65535;
inline constexpr std::string_view kMacroFileExtension = ".mac";

// Event kinds.
inline constexpr int kMacroMouseButton = 1;
inline constexpr int kMacroHorizontalMove = 4;
inline constexpr int kMacroVerticalMove = 5;
inline constexpr int kMacroModifierKey = 9;
inline constexpr int kMacroKey = 10;

// True for the kinds a macro may hold (1, 2, 3, 4, 5, 9, 10).
bool IsMacroEventType(int type);

struct MacroEvent {
  uint8_t type = 0;
  uint8_t button = 0;
  bool down = false;
  uint16_t delay = 0;  // ms after the event

  bool operator==(const MacroEvent&) const = default;
};

// What reading an event list left out or changed.
struct MacroReadReport {
  int missingDelays = 0;   // no "Delay", or text that is no number: read as 0
  int negativeDelays = 0;  // read as 0
  int hugeDelays = 0;      // beyond 65535: read as 65535
  int unknownKinds = 0;    // "Type" missing or not a macro kind: left out
  int badEvents = 0;       // not an object, or "Button" not 0..255: left out
  int beyondLimit = 0;     // events after the 4000th: left out

  bool Clean() const {
    return missingDelays == 0 && negativeDelays == 0 && hugeDelays == 0 && unknownKinds == 0 && badEvents == 0 &&
           beyondLimit == 0;
  }
  int LeftOut() const { return unknownKinds + badEvents + beyondLimit; }
  int Adjusted() const { return missingDelays + negativeDelays + hugeDelays; }
};

// The usable events of a document's "Events", at most 4000. Never throws.
std::vector<MacroEvent> ReadMacroEvents(const Json::Value& document, MacroReadReport* report = nullptr);

// One event as the file holds it; "Delay" as decimal text.
Json::Value MacroEventToJson(const MacroEvent& event);

// A whole macro document: "MacroName", "Guid", "Events", "Version" 64.
Json::Value BuildMacroDocument(const std::string& nameUtf8, const std::string& guid,
                               const std::vector<MacroEvent>& events);

// Whether a document is a macro document at all: an object with an "Events"
// array. (Its events are checked when they are read.)
bool IsMacroDocument(const Json::Value& document);

}  // namespace config_store
