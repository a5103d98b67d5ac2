/*
 * Builds and takes apart HID device paths. MakeDevicePath writes the identity tags in lowercase
 * hexadecimal, then the backend scheme and the escaped location. SplitDevicePath checks the "hid#"
 * prefix, takes everything after the last '#', and undoes the escapes. The Parse* functions read
 * one tag each, from anywhere in the path.
 */
#include "platform/hid/device_path.h"

#include "platform/sys/hex.h"

#include <cstdio>

namespace hid {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text is lowered, so the tag must already be lowercase, as every tag passed in this file
// is.
size_t FindNoCase(std::string_view text, std::string_view tag) {
  if (tag.size() > text.size()) return std::string_view::npos;
  for (size_t i = 0; i + tag.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < tag.size() && Lower(text[i + k]) == tag[k]) ++k;
    if (k == tag.size()) return i;
  }
  return std::string_view::npos;
}

// The digits after tag up to the first other character; a longer run is cut
// to its low 16 bits (its last four digits).
uint16_t HexAfter(std::string_view path, std::string_view tag) {
  const size_t at = FindNoCase(path, tag);
  if (at == std::string_view::npos) return 0;
  std::string_view digits = path.substr(at + tag.size());
  digits = digits.substr(0, sys::HexDigitRun(digits));
  // Keeps the low 16 bits: for "vid_1320f" the run "1320f" is cut to "320f".
  if (digits.size() > 4) digits.remove_prefix(digits.size() - 4);
  return sys::ParseHex<uint16_t>(digits).value_or(0);
}

constexpr std::string_view kHidrawScheme = "hidraw:";
constexpr std::string_view kVirtualScheme = "virtual:";

}  // namespace

uint16_t ParseVendorId(std::string_view path) { return HexAfter(path, "vid_"); }
uint16_t ParseProductId(std::string_view path) { return HexAfter(path, "pid_"); }
uint16_t ParseInterfaceNumber(std::string_view path) { return HexAfter(path, "&mi_"); }
uint16_t ParseCollection(std::string_view path) { return HexAfter(path, "&col"); }

std::string MakeDevicePath(const PathIdentity& id, Backend backend, std::string_view location) {
  char head[64];
  // %04x of a 16-bit value prints exactly four digits, so the formatted head always fits in the
  // 64-byte buffer.
  std::snprintf(head, sizeof head, "hid#vid_%04x&pid_%04x", id.vendorId, id.productId);
  std::string out = head;
  if (id.interfaceNumber >= 0) {
    // The mask keeps one byte so the field stays two digits: an interfaceNumber of 0x101 is
    // written as "&mi_01".
    std::snprintf(head, sizeof head, "&mi_%02x", id.interfaceNumber & 0xFF);
    out += head;
  }
  if (id.collection > 0) {
    std::snprintf(head, sizeof head, "&col%02x", id.collection & 0xFF);
    out += head;
  }
  out += '#';
  out += backend == Backend::Hidraw ? kHidrawScheme : kVirtualScheme;
  // Escaping '#' keeps the last '#' at the scheme for SplitDevicePath. Escaping '&' stops the
  // "&mi_" and "&col" searches from matching inside the location, and escaping '%' makes decoding
  // unambiguous.
  for (char c : location) {
    switch (c) {
      case '&': out += "%26"; break;
      case '#': out += "%23"; break;
      case '%': out += "%25"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<PathLocation> SplitDevicePath(std::string_view path) {
  if (path.substr(0, 4) != "hid#") return std::nullopt;
  const size_t hash = path.rfind('#');
  // Without a second '#', rfind finds the one in "hid#" at index 3, and hash < 4 rejects such a
  // path.
  if (hash == std::string_view::npos || hash < 4) return std::nullopt;
  std::string_view rest = path.substr(hash + 1);
  PathLocation loc;
  if (rest.substr(0, kHidrawScheme.size()) == kHidrawScheme) {
    loc.backend = Backend::Hidraw;
    rest.remove_prefix(kHidrawScheme.size());
  } else if (rest.substr(0, kVirtualScheme.size()) == kVirtualScheme) {
    loc.backend = Backend::Virtual;
    rest.remove_prefix(kVirtualScheme.size());
  } else {
    return std::nullopt;
  }
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%') {
      // substr clamps at the end, so a '%' in the last two characters gives a short esc that
      // matches no escape and rejects the path.
      const std::string_view esc = rest.substr(i, 3);
      if (esc == "%26") loc.location += '&';
      else if (esc == "%23") loc.location += '#';
      else if (esc == "%25") loc.location += '%';
      else return std::nullopt;
      i += 2;
    } else {
      loc.location += rest[i];
    }
  }
  // A path with a scheme but nothing after it is rejected, so a returned location is never empty.
  if (loc.location.empty()) return std::nullopt;
  return loc;
}

}  // namespace hid
