#include "platform/ipc/companion_frames.h"

namespace ipc {

FrameCheck CheckAudioLevelFrame(std::size_t levelCount) {
  if (levelCount == 0) return {FrameVerdict::Ignore, {}};
  if (levelCount != kAudioLevelCount) {
    // A short frame would leave stale levels behind, a long one would not fit.
    return {FrameVerdict::Refuse, "an audio-level frame holds exactly " + std::to_string(kAudioLevelCount) +
                                      " levels, got " + std::to_string(levelCount)};
  }
  return {FrameVerdict::Accept, {}};
}

FrameCheck CheckAudioByteFrame(std::size_t byteCount) {
  if (byteCount == 0) return {FrameVerdict::Ignore, {}};
  if (byteCount < kAudioBytesUsed || byteCount > kAudioByteFrameMax) {
    return {FrameVerdict::Refuse, "an audio byte frame holds " + std::to_string(kAudioBytesUsed) + " to " +
                                      std::to_string(kAudioByteFrameMax) + " bytes, got " +
                                      std::to_string(byteCount)};
  }
  return {FrameVerdict::Accept, {}};
}

CompanionStyle MakeCompanionStyle(uint8_t red, uint8_t green, uint8_t blue) {
  return {red, green == 0 ? 1u : green, blue};
}

}  // namespace ipc
