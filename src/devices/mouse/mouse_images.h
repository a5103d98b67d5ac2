#pragma once
// What the mouse is given and what it reports, as plain functions of the
// profile's records and the device's information block: the 78-byte settings
// block, the key table with its macro numbering, the macro and
// shooting-pattern images, the DPI index conversion, the key slot map and the
// meaning of the notifications on its event links. No window, no device, no
// Qt: the device object and the tests call the same functions.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config_store/macro_file.h"
#include "config_store/profile_records.h"
#include "device_link/command_set.h"
#include "device_link/event_image.h"

namespace config_store {
class MacroLibrary;
class CMouseProfiledata;
}  // namespace config_store

namespace mouse {

inline constexpr int kKeyCount = 11;
inline constexpr uint8_t kNoSlot = 170;  // 0xAA: the key was not found in the key table
inline constexpr int kMaxKeySlots = 170;
inline constexpr size_t kSettingsBlockSize = 78;
inline constexpr uint32_t kProfileStride = 128;  // on-board profile p's block is at p * 128
inline constexpr size_t kKeyTableCopySize = 512;
inline constexpr int kDpiStageCount = 5;
inline constexpr int kDpiSliderMax = 73;
inline constexpr int kDpiEditMax = 10000;
inline constexpr int kPollingOptionCount = 5;
inline constexpr uint16_t kWideStepSensor = 0x3325;  // above index 48 this sensor steps by 200
inline constexpr int kLightModesWritten = 12;         // light modes 0..11; others are written as 0

using SettingsBlock = std::array<uint8_t, kSettingsBlockSize>;
using SlotMap = std::array<uint8_t, kKeyCount>;

// Which link the command interface is on.
enum class Link { kCable, kReceiver };

// The function each key holds from the factory; the key table is searched
// for these to learn which slot holds which key.
struct KeyFunction {
  uint8_t type, value1, value2;
  bool operator==(const KeyFunction&) const = default;
};
extern const std::array<KeyFunction, kKeyCount> kFactoryFunctions;

// The fields of the information block the mouse uses.
class DeviceInfo {
 public:
  DeviceInfo() = default;
  explicit DeviceInfo(std::span<const uint8_t> block);
  const std::array<uint8_t, devlink::kInfoBlockSize>& Bytes() const { return bytes_; }
  int KeySlots() const { return bytes_[devlink::kInfoKeySlots]; }
  // Bytes of macro memory (information byte 6 x 128).
  int MacroCapacity() const { return bytes_[devlink::kInfoMacroUnits] * 128; }
  uint16_t Sensor() const;
  int DpiStep() const { return bytes_[devlink::kInfoDpiStep]; }
  int LowestDpi() const;

 private:
  std::array<uint8_t, devlink::kInfoBlockSize> bytes_{};
};

// ---- DPI ----

// The DPI an index stands for. On sensor 0x3325 indexes above 48 step by 200.
int DpiFromIndex(const DeviceInfo& info, int index);
// The index for a typed DPI: below the lowest counts as the lowest; rounded
// down to the step. A zero step (no information read yet) gives 0.
int IndexFromDpi(const DeviceInfo& info, int dpi);

// ---- Settings block ----

// What the block is built from (all taken from the profile document).
struct SettingsSource {
  config_store::LightSetting light;        // "LightInfo"
  std::vector<int> modeCodes;              // the mouse's row of "default_light.json", "value"
  int activeStage = 0;                     // "DPIStages"/"StageActive"
  std::vector<config_store::DpiStage> stages;  // "DPIStages"/"StageDPIs" (at most 5 used)
  config_store::MouseSystemStages system;  // polling stages for cable and receiver
  std::vector<config_store::CorrectEntry> correct;
};

// The source as the profile document holds it (reads the document's sections).
SettingsSource SettingsSourceFromProfile(config_store::CMouseProfiledata& profile, std::vector<int> modeCodes);

// The block written at address 0: built over `copy` (the block last read;
// every byte the profile does not set is kept from it). On the cable byte 11
// takes the cable polling stage and byte 77 stays; on the receiver byte 77
// takes the receiver polling stage and byte 11 stays. A light mode the
// mode-code list does not know keeps byte 1 as read.
SettingsBlock BuildSettingsBlock(const SettingsBlock& copy, const SettingsSource& source, Link link,
                                 uint8_t value = 0, uint8_t flag = 1, uint16_t width = 0, uint16_t height = 0);

// What a block read back from the mouse means for the page.
struct SettingsReadBack {
  config_store::LightSetting light;  // mode, brightness, speed, colourful, colour; fx left 0
  int activeStage = 0;
};
// Byte 1 is turned from an effect code into the position of that code in
// modeCodes (kept as it is when the list does not have it); the speed is
// 4 - byte 3, limited to 0..4.
SettingsReadBack ReadSettingsBlock(const SettingsBlock& block, const std::vector<int>& modeCodes);

// The DPI stage records held by a block (stage i at bytes 14 + 9i).
config_store::DpiStage StageInBlock(const SettingsBlock& block, int stage);

// ---- Key slots and the key table ----

// Every key's slot: the first slot of the table holding its factory
// function, or 170 when no slot does.
SlotMap FindKeySlots(std::span<const uint8_t> table, int slotCount);
// True when every key has a slot.
bool IsComplete(const SlotMap& map);
// The macro numbers used by keys that have a slot, in the order of the key
// list, each once; numbers not below macroCount are left out. Position k in
// this list is what the key table calls macro k.
std::vector<int> GetUsedMacroIds(const std::vector<config_store::KeyAssignmentEntry>& keys, const SlotMap& map,
                                 int macroCount);

// The key table (3 x slotCount bytes) built over the table read at attach:
// each assignment goes to its key's slot; a macro assignment refers to the
// macro's position in GetUsedMacroIds; a macro that does not exist (number
// not below macroCount) is written as the key's default function. Keys
// without a slot and keys beyond 10 are not written.
std::vector<uint8_t> BuildKeyTable(std::span<const uint8_t> tableCopy, int slotCount,
                                   const std::vector<config_store::KeyAssignmentEntry>& keys, const SlotMap& map,
                                   int macroCount);

// ---- Event-list images ----

std::vector<devlink::EventRecord> ToEventRecords(const std::vector<config_store::MacroEvent>& events);

// The macro image of the used macros' event lists, in list order.
struct MacroImage {
  enum Status {
    kNothing,   // no macro is used: nothing to write
    kReady,     // image holds what to write
    kTooLong,   // does not fit; overflowEvents says how many events must go
  } status = kNothing;
  std::vector<uint8_t> image;
  int overflowEvents = 0;
  size_t size = 0;  // 16 + 6 lists + 4 events
};
MacroImage BuildMacroImage(const std::vector<std::vector<config_store::MacroEvent>>& lists, int capacityBytes);
// The event lists of the given macros of a library, in that order (a macro
// whose file is missing gives an empty list).
std::vector<std::vector<config_store::MacroEvent>> ReadMacroLists(const config_store::MacroLibrary& library,
                                                                  const std::vector<int>& ids);

// The shooting-pattern image: the four guns' lists (a missing file gives an
// empty list). Nothing only when the lists do not fit 16-bit lengths; whether
// the image fits the mouse is ShootOverflowEvents' question.
std::optional<std::vector<uint8_t>> BuildShootImage(const std::vector<std::vector<config_store::MacroEvent>>& guns);
// The mouse's shooting-pattern memory: room for the four guns' full
// patterns (30 bullets of six events each take 2920 bytes) with margin.
inline constexpr size_t kShootMemoryBytes = 4096;
// How many events must go before an image of imageSize bytes fits
// capacity bytes (0 when it fits).
int ShootOverflowEvents(size_t imageSize, size_t capacity = kShootMemoryBytes);
std::optional<std::vector<uint8_t>> BuildShootImage(const std::filesystem::path& mouseFolder);

// ---- Notifications on the event links ----

struct EventAction {
  enum Kind {
    kIgnore,
    kReread,         // 0x401: re-read the settings (list-item timer 1002, 50 ms)
    kSyncAndReread,  // 0x402: the profile changed on the mouse; reload it, then as 0x401
    kReactive,       // 0x403: start the reactive preview on every LED
    kPowerHold,      // 0x404 on the receiver: hold back power reads
    kPowerRelease,   // 0x405 on the receiver
    kProfile,        // 0x10xx / 0x11xx on the cable: on-board profile (and DPI stage) changed
  } kind = kIgnore;
  int profile = -1;  // with kProfile
  int stage = -1;    // with kProfile from 0x11xx
  bool operator==(const EventAction&) const = default;
};
// What the first usage of a report on the cable's or the receiver's event
// link asks for.
EventAction DecodeEvent(uint16_t usage, Link eventLink);

}  // namespace mouse
