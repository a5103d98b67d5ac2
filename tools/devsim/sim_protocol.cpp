/*
 * Maps a command code to the short name used in listings, falling back to the code in hex for any
 * value the switch does not list.
 */
#include "sim_protocol.h"

#include <cstdio>

namespace devsim {

std::string CommandName(uint8_t command) {
  switch (command) {
    case devlink::CMD_CONFIG_BEGIN: return "CONFIG_BEGIN";
    case devlink::CMD_CONFIG_END: return "CONFIG_END";
    case devlink::CMD_READ_INFO: return "READ_INFO";
    case devlink::CMD_READ_MEMORY: return "READ_MEMORY";
    case devlink::CMD_WRITE_MEMORY: return "WRITE_MEMORY";
    case devlink::CMD_READ_KEY_TABLE: return "READ_KEY_TABLE";
    case devlink::CMD_WRITE_KEY_TABLE: return "WRITE_KEY_TABLE";
    case devlink::CMD_READ_COLOR_TABLE: return "READ_COLOR_TABLE";
    case devlink::CMD_WRITE_COLOR_TABLE: return "WRITE_COLOR_TABLE";
    case devlink::CMD_RESET_DEFAULTS: return "RESET_DEFAULTS";
    case devlink::CMD_LIGHT_STREAM: return "LIGHT_STREAM";
    case devlink::CMD_WRITE_MACROS: return "WRITE_MACROS";
    case devlink::CMD_WRITE_SHOOT_DATA: return "WRITE_SHOOT_DATA";
    case devlink::CMD_READ_POWER: return "READ_POWER";
    case devlink::CMD_READ_KEY_INDEX: return "READ_KEY_INDEX";
    case devlink::CMD_HOST_LIGHTING: return "HOST_LIGHTING";
    case devlink::CMD_LINK_STATUS: return "LINK_STATUS";
  }
  // Eight bytes fit "0x", two hex digits and the terminator, and a uint8_t never needs more than
  // two digits: 79 becomes "0x4F".
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", command);
  return text;
}

}  // namespace devsim
