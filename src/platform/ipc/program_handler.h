#pragma once
// What the D-Bus service hands to the program. The main window implements
// ProgramMessageHandler and maps each call onto the registered message it
// stands for; the service itself never touches a widget. Every call arrives
// on the thread that owns the service (the UI thread), after the arguments
// have been checked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ipc {

// The four game events; the main window treats them alike.
enum class GameEvent { Start, End, Kill, Death };

// The registered-message name each game event stands for.
constexpr std::string_view GameEventMessageName(GameEvent e) {
  switch (e) {
    case GameEvent::Start: return "Game_Start";
    case GameEvent::End: return "Game_End";
    case GameEvent::Kill: return "Game_Kill";
    case GameEvent::Death: return "Game_Death";
  }
  return {};
}

// One audio-level frame of the companion: 500 signed 32-bit levels.
inline constexpr std::size_t kAudioLevelCount = 500;
// The companion's byte frame fills a 24-byte buffer of which the first six
// bytes are used.
inline constexpr std::size_t kAudioByteFrameMax = 24;
inline constexpr std::size_t kAudioBytesUsed = 6;

using AudioLevelSpan = std::span<const int32_t, kAudioLevelCount>;
using AudioBytes = std::array<uint8_t, kAudioBytesUsed>;

// A row of the device-type report answered to the device query.
struct DeviceTypeRow {
  uint32_t vendor = 0;
  uint32_t product = 0;
  uint32_t familyType = 0;  // family device type (platform/sys/device_type.h)
};

class ProgramMessageHandler {
 public:
  virtual ~ProgramMessageHandler() = default;

  // Another start of the program (or anyone) asks to bring the window to the
  // front: the product message.
  virtual void OnShowRequest() = 0;

  // The light-control message: host lighting control on or off.
  virtual void OnLightControl(bool on) = 0;

  // The device query: the rows of the device-type table to report. The
  // service packs them into the 1024-byte report (device_query_report.h).
  virtual std::vector<DeviceTypeRow> OnDeviceQuery() = 0;

  // A game event with its two raw values (wParam and lParam of the message).
  // They are passed on unchanged: the receiver checks `value` against the
  // effects its lighting panel offers before using it as an index.
  virtual void OnGameEvent(GameEvent event, uint32_t kind, uint32_t value) = 0;

  // A complete audio-level frame of the companion.
  virtual void OnAudioLevels(AudioLevelSpan levels) = 0;

  // The six audio bytes of the companion's byte frame.
  virtual void OnAudioBytes(const AudioBytes& bytes) = 0;

  // Open the settings window on its update page.
  virtual void OnOpenUpdates() = 0;

  // A report of a running installer for the settings window: code 1 to 4
  // (checked by the service), value a percentage for code 4 (clamped to
  // 0-100 by the service).
  virtual void OnInstallerReport(uint32_t code, int32_t value) = 0;
};

// Installer report codes.
inline constexpr uint32_t kInstallerFinished = 1;
inline constexpr uint32_t kInstallerCheck = 2;
inline constexpr uint32_t kInstallerFailed = 3;
inline constexpr uint32_t kInstallerProgress = 4;

}  // namespace ipc
