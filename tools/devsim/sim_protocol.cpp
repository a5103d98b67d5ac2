#include "sim_protocol.h"

#include <cstdio>

namespace devsim {

uint16_t FrameChecksum(const uint8_t* frame64) {
  uint16_t sum = 0;
  for (size_t i = kPosCommand; i < kFrameBytes; ++i) sum = static_cast<uint16_t>(sum + frame64[i]);
  return sum;
}

void StampChecksum(uint8_t* frame64) {
  const uint16_t sum = FrameChecksum(frame64);
  frame64[kPosChecksumLow] = static_cast<uint8_t>(sum & 0xFF);
  frame64[kPosChecksumHigh] = static_cast<uint8_t>(sum >> 8);
}

uint16_t FrameOffset(const uint8_t* frame64) {
  return static_cast<uint16_t>(frame64[kPosOffsetLow] | (frame64[kPosOffsetHigh] << 8));
}

std::string CommandName(uint8_t command) {
  switch (command) {
    case kCmdConfigBegin: return "CONFIG_BEGIN";
    case kCmdConfigEnd: return "CONFIG_END";
    case kCmdReadInfo: return "READ_INFO";
    case kCmdReadMemory: return "READ_MEMORY";
    case kCmdWriteMemory: return "WRITE_MEMORY";
    case kCmdReadKeyTable: return "READ_KEY_TABLE";
    case kCmdWriteKeyTable: return "WRITE_KEY_TABLE";
    case kCmdReadColorTable: return "READ_COLOR_TABLE";
    case kCmdWriteColorTable: return "WRITE_COLOR_TABLE";
    case kCmdResetDefaults: return "RESET_DEFAULTS";
    case kCmdLightStream: return "LIGHT_STREAM";
    case kCmdWriteMacros: return "WRITE_MACROS";
    case kCmdWriteShootData: return "WRITE_SHOOT_DATA";
    case kCmdReadPower: return "READ_POWER";
    case kCmdReadKeyIndex: return "READ_KEY_INDEX";
    case kCmdHostLighting: return "HOST_LIGHTING";
    case kCmdLinkStatus: return "LINK_STATUS";
  }
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", command);
  return text;
}

std::string HexBytes(const uint8_t* bytes, size_t length) {
  std::string out;
  out.reserve(length * 3);
  char b[4];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(b, sizeof b, i ? " %02x" : "%02x", bytes[i]);
    out += b;
  }
  return out;
}

}  // namespace devsim
