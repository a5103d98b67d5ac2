#pragma once
// Checks of the frames the audio-recorder companion sends, and the values the
// program sends back to it. Plain functions so that the rules can be read and
// tested in one place; the service applies them to every incoming call.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ipc/program_handler.h"

namespace ipc {

enum class FrameVerdict {
  Accept,  // hand it to the program
  Ignore,  // empty frame: dropped without complaint, as the companion expects
  Refuse,  // would not fit the buffer it fills: error reply
};

struct FrameCheck {
  FrameVerdict verdict = FrameVerdict::Refuse;
  std::string reason;  // for Refuse: the text of the error reply
};

// Level frames carry exactly kAudioLevelCount levels.
FrameCheck CheckAudioLevelFrame(std::size_t levelCount);

// Byte frames carry kAudioBytesUsed to kAudioByteFrameMax bytes; only the
// first kAudioBytesUsed are used.
FrameCheck CheckAudioByteFrame(std::size_t byteCount);

// Commands the program sends to the companion.
enum class CompanionCode : uint32_t {
  ShutdownA = 2,  // the three shutdown codes are always sent together, in
  ShutdownB = 4,  // this order, when the program ends
  ShutdownC = 5,
  RedLevel = 6,  // value: the red level
  GreenLevel = 7,
  BlueLevel = 8,
};

struct CompanionStyle {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
};

// The style colour as the companion receives it: a green of 0 goes out as 1.
CompanionStyle MakeCompanionStyle(uint8_t red, uint8_t green, uint8_t blue);

}  // namespace ipc
