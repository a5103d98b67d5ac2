/*
 * Finds HID interfaces and turns them into device paths. When VirtualHidDir names a directory,
 * only the description files there with a socket beside them are listed, and no hidraw node is.
 * Otherwise each /sys/class/hidraw entry is read in numeric order: bus, vendor and product come
 * from HID_ID in uevent, the name from HID_NAME, the interface number and release from the USB
 * parents, plus the report descriptor. ListCollections parses each descriptor into one path per
 * top-level collection. Unreadable interfaces are skipped with a rate-limited debug message, and
 * IsInterfacePresent checks a single path against the system as it is now.
 */
#include "platform/hid/hid_enumeration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/hid/report_descriptor.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/hex.h"

namespace fs = std::filesystem;

namespace hid {
namespace {

constexpr const char* kHidrawClassDir = "/sys/class/hidraw";
constexpr uint16_t kBusUsb = 0x0003;

// Small sysfs/text file; nothing when missing. Reads at most `limit` bytes.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A read error other than EINTR ends the loop like end of file, and the bytes gathered so far
    // are returned.
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    // Going over the limit counts as missing, not truncated: a report descriptor longer than
    // kMaxDescriptorBytes fails the whole record.
    if (out.size() > limit) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return out;
}

// A sysfs value: hexadecimal digits, perhaps with a line end.
std::optional<uint32_t> ParseHex(std::string_view s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
  return sys::ParseHex<uint32_t>(s);
}

std::string_view UeventValue(std::string_view uevent, std::string_view key) {
  size_t pos = 0;
  while (pos < uevent.size()) {
    size_t nl = uevent.find('\n', pos);
    if (nl == std::string_view::npos) nl = uevent.size();
    std::string_view line = uevent.substr(pos, nl - pos);
    // The '=' test stops "HID_ID" from matching a line such as "HID_IDX=...". The length test
    // keeps line[key.size()] in range. A key with an empty value yields the same empty view as a
    // missing key.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=')
      return line.substr(key.size() + 1);
    pos = nl + 1;
  }
  return {};
}

// HID_ID=0003:0000320F:0000222E -> bus, vendor, product.
bool ParseHidId(std::string_view id, uint16_t* bus, uint16_t* vendor, uint16_t* product) {
  const size_t a = id.find(':');
  // When a is npos, find from npos also returns npos, so the single check below covers both
  // missing colons.
  const size_t b = id.find(':', a == std::string_view::npos ? a : a + 1);
  if (a == std::string_view::npos || b == std::string_view::npos) return false;
  auto v0 = ParseHex(id.substr(0, a));
  auto v1 = ParseHex(id.substr(a + 1, b - a - 1));
  auto v2 = ParseHex(id.substr(b + 1));
  if (!v0 || !v1 || !v2) return false;
  *bus = static_cast<uint16_t>(*v0);
  *vendor = static_cast<uint16_t>(*v1);
  *product = static_cast<uint16_t>(*v2);
  return true;
}

// "hidraw12" -> 12
std::optional<int> HidrawNumber(std::string_view name) {
  // At most six digits follow "hidraw", so n stays below 1000000 and cannot overflow an int.
  if (name.substr(0, 6) != "hidraw" || name.size() == 6 || name.size() > 12) return std::nullopt;
  int n = 0;
  for (char c : name.substr(6)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool ReadHidrawRecord(const std::string& node, InterfaceRecord* out, std::string* error) {
  // Only the file name is used, to find the node's entry under /sys/class/hidraw.
  const std::string name = fs::path(node).filename().string();
  if (!HidrawNumber(name)) {
    if (error) *error = "not a hidraw node: " + node;
    return false;
  }
  const std::string dev = std::string(kHidrawClassDir) + "/" + name + "/device/";
  const auto uevent = ReadSmallFile(dev + "uevent", 16384);
  if (!uevent) {
    if (error) *error = "no sysfs entry for " + node;
    return false;
  }
  InterfaceRecord r;
  r.backend = Backend::Hidraw;
  r.location = node;
  uint16_t bus = 0;
  if (!ParseHidId(UeventValue(*uevent, "HID_ID"), &bus, &r.attributes.vendorId, &r.attributes.productId)) {
    if (error) *error = "no HID_ID for " + node;
    return false;
  }
  r.name = std::string(UeventValue(*uevent, "HID_NAME"));
  // The HID device sits below its USB interface, which sits below the USB device.
  if (bus == kBusUsb) {
    // Both values are read as hexadecimal. A value that does not parse, or is out of range, leaves
    // the field as it was.
    if (auto ifn = ReadSmallFile(dev + "../bInterfaceNumber", 64)) {
      if (auto v = ParseHex(*ifn); v && *v <= 0xFF) r.interfaceNumber = static_cast<int>(*v);
    }
    if (auto ver = ReadSmallFile(dev + "../../bcdDevice", 64)) {
      if (auto v = ParseHex(*ver); v && *v <= 0xFFFF) r.attributes.versionNumber = static_cast<uint16_t>(*v);
    }
  }
  auto desc = ReadSmallFile(dev + "report_descriptor", kMaxDescriptorBytes);
  if (!desc) {
    if (error) *error = "report descriptor unreadable or too long for " + node;
    return false;
  }
  // Converts the file's chars to bytes one by one.
  r.reportDescriptor.assign(desc->begin(), desc->end());
  *out = std::move(r);
  return true;
}

bool ReadVirtualRecord(const std::string& descriptionFile, InterfaceRecord* out, std::string* error) {
  const auto text = ReadSmallFile(descriptionFile, 64 * 1024);
  if (!text) {
    if (error) *error = "cannot read " + descriptionFile;
    return false;
  }
  VirtualInterfaceDescription d;
  std::string why;
  if (!ParseVirtualDescription(*text, &d, &why)) {
    if (error) *error = descriptionFile + ": " + why;
    return false;
  }
  InterfaceRecord r;
  r.backend = Backend::Virtual;
  r.location = descriptionFile;
  r.name = d.name;
  r.attributes = HidAttributes{d.vendorId, d.productId, d.version};
  r.interfaceNumber = d.interfaceNumber;
  r.reportDescriptor = std::move(d.reportDescriptor);
  *out = std::move(r);
  return true;
}

sys::RateLimiter& SkipLimiter() {
  // One limiter, created on first use, is shared by every skip message from either backend.
  static sys::RateLimiter limiter(10000, "\"HID interface skipped\"");
  return limiter;
}

void NoteSkipped(const std::string& why) {
  if (SkipLimiter().Allow()) sys::DebugDeviceFault("HID interface skipped: " + why);
}

bool ListHidraw(std::vector<InterfaceRecord>* out) {
  DIR* d = ::opendir(kHidrawClassDir);
  // Any other opendir failure returns false.
  if (!d) return errno == ENOENT;  // no hidraw support loaded: nothing present
  std::vector<std::pair<int, std::string>> nodes;
  while (dirent* e = ::readdir(d)) {
    // Entries that are not hidrawN, such as "." and "..", are dropped here.
    if (auto n = HidrawNumber(e->d_name)) nodes.emplace_back(*n, e->d_name);
  }
  ::closedir(d);
  // Sorting by number lists hidraw2 before hidraw10, which a sort by name would not.
  std::sort(nodes.begin(), nodes.end());
  for (const auto& [n, name] : nodes) {
    InterfaceRecord r;
    std::string why;
    if (ReadHidrawRecord("/dev/" + name, &r, &why)) out->push_back(std::move(r));
    else NoteSkipped(why);  // vanished between listing and reading, or not a HID device we can read
  }
  return true;
}

bool ListVirtual(const fs::path& dir, std::vector<InterfaceRecord>* out) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) return true;  // no device started yet
  std::vector<std::string> files;
  // An iteration error stops the loop and is reported after it as a failed listing.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() == kDescriptionSuffix) files.push_back(p.string());
  }
  if (ec) return false;
  // Sorted by path so that every listing returns the files in the same order.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) {
    InterfaceRecord r;
    std::string why;
    if (!ReadVirtualRecord(f, &r, &why)) {
      NoteSkipped(why);
      continue;
    }
    struct stat st;
    // A description without a socket beside it, or with something other than a socket there, is
    // skipped.
    if (::stat(VirtualSocketPath(f).c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
      NoteSkipped(f + ": no socket beside it");
      continue;
    }
    out->push_back(std::move(r));
  }
  return true;
}

}  // namespace

bool ReadInterfaceRecord(Backend backend, const std::string& location, InterfaceRecord* out, std::string* error) {
  return backend == Backend::Hidraw ? ReadHidrawRecord(location, out, error)
                                    : ReadVirtualRecord(location, out, error);
}

bool ListInterfaces(std::vector<InterfaceRecord>* out) {
  out->clear();
  // A configured virtual directory replaces hidraw listing entirely, and its result is returned
  // even when it is empty.
  if (auto dir = VirtualHidDir()) return ListVirtual(*dir, out);
  return ListHidraw(out);
}

bool ListCollections(std::vector<CollectionInfo>* out) {
  out->clear();
  std::vector<InterfaceRecord> ifaces;
  if (!ListInterfaces(&ifaces)) return false;
  for (InterfaceRecord& r : ifaces) {
    ParseResult parsed = ParseReportDescriptor(r.reportDescriptor);
    // The descriptor is moved out and r's vector is cleared, so the copies of r stored in each
    // CollectionInfo do not carry the bytes.
    std::vector<uint8_t> bytes = std::move(r.reportDescriptor);
    r.reportDescriptor.clear();
    PathIdentity id{r.attributes.vendorId, r.attributes.productId, r.interfaceNumber, 0};
    // A failed parse, or a descriptor without collections, still gives one entry, with collection
    // 0 and the reason in parseError, so the interface stays visible.
    if (!parsed.descriptor || parsed.descriptor->collections.empty()) {
      CollectionInfo info;
      info.path = MakeDevicePath(id, r.backend, r.location);
      info.iface = r;
      info.parseError = parsed.descriptor ? "no top-level collection" : parsed.error;
      out->push_back(std::move(info));
      continue;
    }
    const auto& cols = parsed.descriptor->collections;
    for (size_t i = 0; i < cols.size(); ++i) {
      CollectionInfo info;
      // A lone collection gets 0 and so no &col tag. Three collections get 1, 2 and 3, written as
      // &col01 to &col03.
      id.collection = cols.size() > 1 ? static_cast<int>(i + 1) : 0;
      info.path = MakeDevicePath(id, r.backend, r.location);
      info.iface = r;
      info.collection = id.collection;
      info.parsed = true;
      info.caps = cols[i].caps;
      out->push_back(std::move(info));
    }
  }
  return true;
}

bool EnumerateDevicePaths(std::vector<std::string>* out) {
  std::vector<CollectionInfo> cols;
  out->clear();
  if (!ListCollections(&cols)) return false;
  out->reserve(cols.size());
  for (CollectionInfo& c : cols) out->push_back(std::move(c.path));
  return true;
}

bool IsInterfacePresent(std::string_view path) {
  // Text not made by MakeDevicePath is never present.
  const auto loc = SplitDevicePath(path);
  if (!loc) return false;
  const uint16_t vendor = ParseVendorId(path);
  const uint16_t product = ParseProductId(path);
  if (loc->backend == Backend::Hidraw) {
    struct stat st;
    if (::stat(loc->location.c_str(), &st) != 0) return false;
    const std::string name = fs::path(loc->location).filename().string();
    if (!HidrawNumber(name)) return false;
    // The node number may have been reused by another device since.
    const auto uevent = ReadSmallFile(std::string(kHidrawClassDir) + "/" + name + "/device/uevent", 16384);
    if (!uevent) return false;
    uint16_t bus = 0, v = 0, p = 0;
    // A reused node number is caught only when the new device has a different vendor or product
    // ID.
    return ParseHidId(UeventValue(*uevent, "HID_ID"), &bus, &v, &p) && v == vendor && p == product;
  }
  struct stat st;
  // A virtual interface counts as present only while its socket exists and its description still
  // reads with the same vendor and product.
  if (::stat(VirtualSocketPath(loc->location).c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  InterfaceRecord r;
  return ReadVirtualRecord(loc->location, &r, nullptr) && r.attributes.vendorId == vendor &&
         r.attributes.productId == product;
}

}  // namespace hid
