#pragma once
// Shooting-pattern files of the mouse: "ShootData_<n>.Shoot" for guns 0 to 3,
// in the mouse's user data folder, with read-only default copies of the same
// names in the default data folder. Shared by every profile of the mouse.
//
// A pattern file is a JSON document whose "Events" array holds 30 bullets of
// six events each (the event objects of the macro files: "Action", "Button",
// "Type", "Delay"). Bullet b occupies "Events"[6b] to [6b+5]:
//
//   6b    "down"  1           10          1   left button press, then 10 ms
//   6b+1  "up"    1           0           1   left button release
//   6b+2  X dir   X distance  5           4   horizontal move, then 5 ms
//   6b+3  Y dir   Y distance  bullet delay 5  vertical move, then the delay
//   6b+4  X dir   0           0           4   horizontal move of 0
//   6b+5  Y dir   0           0           5   vertical move of 0
//         Action  Button      Delay       Type
//
// X direction: "down" moves left, "up" right. Y direction: "down" moves up,
// "up" down. Saving a bullet rewrites only its six events; every other key
// and event of the document stays as it was. "Delay" is written as an
// integer here (macro files hold it as text; readers take both).
//
// No Qt here: the shooting panel and the mouse device both build on this.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "config_store/macro_file.h"

namespace config_store {

inline constexpr int kShootGunCount = 4;
inline constexpr int kShootBulletCount = 30;
inline constexpr int kShootEventsPerBullet = 6;
inline constexpr int kShootEventCount = kShootBulletCount * kShootEventsPerBullet;  // 180

inline constexpr std::string_view kShootFilePrefix = "ShootData_";
inline constexpr std::string_view kShootFileExtension = ".Shoot";

// Event kinds a pattern uses (the macro files' codes).
inline constexpr int kShootMouseButtonType = 1;
inline constexpr int kShootHorizontalMoveType = 4;
inline constexpr int kShootVerticalMoveType = 5;
inline constexpr int kShootLeftButton = 1;
// What the device's event record can carry.
inline constexpr int kShootMaxDistance = 255;
inline constexpr int kShootMaxDelay = 65535;

// folder/"ShootData_<gun>.Shoot".
std::filesystem::path ShootPatternPath(const std::filesystem::path& folder, int gun);

// The five values of one bullet that the panel edits.
struct BulletSetting {
  int xDistance = 0;   // "Button" of the horizontal move
  int yDistance = 0;   // "Button" of the vertical move
  int delay = 0;       // "Delay" of the vertical move, ms
  bool xLeft = false;  // the horizontal move's "Action" is "down"
  bool yUp = false;    // the vertical move's "Action" is "down"

  bool operator==(const BulletSetting&) const = default;
};

// The setting limited to what the device's event record carries: distances
// 0..255, delay 0..65535. A larger value would otherwise reach the mouse cut
// to its low bits (a distance of 300 would move 44).
BulletSetting LimitToDevice(BulletSetting setting);

// Bullet b of a pattern document. Whatever is missing or of another type
// reads as 0 / unselected; "Action" is compared without regard to case; a
// number written as text ("80") reads as that number. Never throws.
BulletSetting ReadBullet(const Json::Value& document, int bullet);

// Writes the six events of bullet b (0..29; anything else does nothing).
// The document becomes an object with an "Events" array when it is not one;
// a shorter list grows, with null in the positions between.
void WriteBullet(Json::Value& document, int bullet, const BulletSetting& setting);

// The leading decimal number of an edit's text as the C library reads it
// (blanks, then an optional sign, then digits); 0 when there is none. Values
// beyond the int range stop at its ends.
int LeadingNumber(std::string_view text);

// Why a document is not a pattern document.
enum class ShootDocumentProblem {
  kNone,
  kNotJson,        // empty, unreadable or not JSON
  kTooLarge,       // a file far larger than any pattern document
  kNoEventList,    // not an object with an "Events" array
  kTooManyEvents,  // more than 180 events
  kBadEvent,       // an event that is neither null nor a mouse event of a pattern
};

// Checks what a pattern file may hold: an object whose "Events" array has at
// most 180 elements, each null or an object whose keys, where present, are
// "Action" "down"/"up" (any case), "Type" 1, 4 or 5, "Button" 0..255 and
// "Delay" 0..65535 (a number or decimal text). badIndex (optional) receives
// the first bad event's position.
ShootDocumentProblem CheckShootDocument(const Json::Value& document, int* badIndex = nullptr);

// Result of importing a file as a gun's pattern.
struct ShootImportResult {
  enum Error {
    kOk,
    kEmptyPath,     // nothing was asked for
    kUnreadable,    // the source could not be read
    kNotPattern,    // read, but not a pattern document (see problem)
    kWriteFailed,   // the pattern file could not be replaced
  } error = kOk;
  ShootDocumentProblem problem = ShootDocumentProblem::kNone;
  int badEvent = -1;  // with kBadEvent: position of the first bad event

  bool ok() const { return error == kOk; }
};

// What the mouse is given for its shooting-pattern image: the events of each
// gun's file in order, read as macro events (macro_file.h). A missing or
// damaged file gives an empty list; entries that are no event (the nulls a
// save leaves before a later bullet) are left out rather than sent as
// zeros. report (optional) receives per gun what was left out.
std::vector<std::vector<MacroEvent>> ReadShootEventLists(const std::filesystem::path& folder,
                                                         std::vector<MacroReadReport>* report = nullptr);

// The file operations, on explicit paths. All writes replace the target
// atomically: a failure leaves the old file as it was.
class ShootPatternFiles {
 public:
  // Bullet b of the file; a missing, empty or damaged file reads as zeros.
  BulletSetting LoadBullet(const std::filesystem::path& file, int bullet) const;

  // Rewrites bullet b of the file, keeping everything else. A missing or
  // empty file starts a new document holding only "Events"; a file that
  // holds text but no JSON is first set aside as "<name>.damaged-<time>".
  bool SaveBullet(const std::filesystem::path& file, int bullet, const BulletSetting& setting) const;

  // True when the file reads as JSON at all (what binding checks before it
  // restores a default copy).
  bool IsReadable(const std::filesystem::path& file) const;

  // Replaces target with the default copy. A default copy that cannot be
  // read leaves an empty target: the pattern then reads as zeros and the
  // next save starts a new document. A damaged target is set aside first.
  bool Reset(const std::filesystem::path& defaultFile, const std::filesystem::path& target) const;

  // Replaces target with the source's bytes when the source is a pattern
  // document; otherwise nothing changes and the result says why.
  ShootImportResult Import(const std::filesystem::path& source, const std::filesystem::path& target) const;

  // Copies source to target byte for byte. False (target untouched) when the
  // path is empty, the source cannot be read or the target not written.
  bool Export(const std::filesystem::path& source, const std::filesystem::path& target) const;
};

}  // namespace config_store
