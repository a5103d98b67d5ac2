/*
 * Parses a HID report descriptor into report fields and top-level collections, then answers button
 * and value queries on raw reports in the manner of the classic HID parser calls. Parser::Run()
 * walks the items in order. It keeps the global state with a push stack, the local usages that
 * each main item consumes, and a stack of open collections. Each Input, Output or Feature item
 * becomes a ReportField whose bit offset counts from the start of its report ID's data. Only when
 * the whole descriptor passes its checks does BuildCollectionCaps() derive the per-collection
 * capabilities and report lengths. The query functions find the field through those records and
 * read bits from the report after its ID byte.
 */
#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/sys/hex.h"

namespace hid {

const char* HidStatusName(HidStatus status) {
  switch (status) {
    case HidStatus::Success: return "success";
    case HidStatus::Null: return "null";
    case HidStatus::ValueOutOfRange: return "value out of range";
    case HidStatus::BadLogPhyValues: return "bad logical/physical values";
    case HidStatus::UsageNotFound: return "usage not found";
    case HidStatus::NotValueArray: return "not a value array";
    case HidStatus::BufferTooSmall: return "buffer too small";
    case HidStatus::InvalidReportLength: return "invalid report length";
    case HidStatus::IncompatibleReportId: return "incompatible report ID";
  }
  // Reached only for values outside the enumerators, such as an integer cast to HidStatus.
  return "unknown";
}

namespace {

enum ItemType { kMain = 0, kGlobal = 1, kLocal = 2, kReserved = 3 };

enum MainTag { kInput = 0x8, kOutput = 0x9, kCollection = 0xA, kFeature = 0xB, kEndCollection = 0xC };

enum GlobalTag {
  kUsagePage = 0x0,
  kLogicalMin = 0x1,
  kLogicalMax = 0x2,
  kPhysicalMin = 0x3,
  kPhysicalMax = 0x4,
  kUnitExponent = 0x5,
  kUnit = 0x6,
  kReportSize = 0x7,
  kReportId = 0x8,
  kReportCount = 0x9,
  kPush = 0xA,
  kPop = 0xB,
};

enum LocalTag { kUsage = 0x0, kUsageMin = 0x1, kUsageMax = 0x2, kDelimiter = 0xA };

// The logical and physical maxima are stored both sign-extended and unsigned, because the item's
// bytes alone do not say which is meant. AddField() chooses by the sign of the minimum. For
// example, a 1-byte maximum 0xFF is -1 signed and 255 unsigned; with a minimum of 0 the field gets
// 255.
struct Globals {
  uint16_t usagePage = 0;
  int64_t logicalMin = 0;
  int64_t logicalMaxSigned = 0;
  int64_t logicalMaxUnsigned = 0;
  int64_t physicalMin = 0;
  int64_t physicalMaxSigned = 0;
  int64_t physicalMaxUnsigned = 0;
  uint32_t unitExponent = 0;
  uint32_t unit = 0;
  uint32_t reportSize = 0;
  uint32_t reportId = 0;
  uint32_t reportCount = 0;
};

// A usage as written: 1- and 2-byte usages take the usage page current at the
// main item, 4-byte usages carry their own page in the high half.
struct LocalUsage {
  // The full item data. For an extended usage the high 16 bits are its page and the low 16 bits
  // its ID.
  uint32_t value = 0;
  bool extended = false;
};

struct Locals {
  // A single Usage item is stored as a pair with equal min and max.
  std::vector<std::pair<LocalUsage, LocalUsage>> usages;  // (min, max)
  // Each bound waits here for its partner. The two can come in either order, and the second one
  // completes the range.
  std::optional<LocalUsage> pendingMin;
  std::optional<LocalUsage> pendingMax;
  bool inDelimiter = false;
  bool delimiterTaken = false;

  void Clear() {
    usages.clear();
    pendingMin.reset();
    pendingMax.reset();
    inDelimiter = false;
    delimiterTaken = false;
  }
};

// top is the index into out_.collections of the outermost collection. Nested collections inherit
// it.
struct OpenCollection {
  uint16_t usagePage;
  uint16_t usage;
  int top;
};

class Parser {
 public:
  explicit Parser(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  ParseResult Run();

 private:
  // Only the first message is kept, so callers unwinding with later failures do not overwrite it.
  // It always returns false, so callers can write return Fail(...).
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why) + " (at byte " + std::to_string(itemStart_) + ")";
    return false;
  }
  bool HandleMain(uint32_t tag, uint32_t u);
  bool HandleGlobal(uint32_t tag, uint32_t u, int64_t s, size_t size);
  bool HandleLocal(uint32_t tag, uint32_t u, size_t size);
  bool AddUsage(LocalUsage min, LocalUsage max);
  bool ResolveUsages(std::vector<UsageRange>* out);
  bool AddField(ReportType type, uint32_t flags);
  void BuildCollectionCaps();
  // Called when usages are resolved at the main item. A Usage Page item between a short usage and
  // its main item therefore still applies.
  uint16_t PageOf(const LocalUsage& u) const {
    return u.extended ? static_cast<uint16_t>(u.value >> 16) : globals_.usagePage;
  }

  std::span<const uint8_t> bytes_;
  size_t itemStart_ = 0;
  std::string error_;
  Globals globals_;
  std::vector<Globals> pushed_;
  Locals locals_;
  std::vector<OpenCollection> open_;
  ReportDescriptor out_;
  // Data elements summed over every non-constant field, checked against kMaxTotalElements.
  uint32_t totalElements_ = 0;
};

// Inside an open delimiter set, only the first usage or range is kept and the rest are accepted
// silently.
bool Parser::AddUsage(LocalUsage min, LocalUsage max) {
  if (locals_.inDelimiter) {
    // Alternative usages of one control: the first one stands for the set.
    if (locals_.delimiterTaken) return true;
    locals_.delimiterTaken = true;
  }
  if (locals_.usages.size() >= kMaxUsagesPerItem) return Fail("too many usages before one main item");
  locals_.usages.emplace_back(min, max);
  return true;
}

bool Parser::HandleLocal(uint32_t tag, uint32_t u, size_t size) {
  // A 4-byte usage is extended: it carries its own page.
  const LocalUsage usage{u, size == 4};
  switch (tag) {
    case kUsage:
      return AddUsage(usage, usage);
    case kUsageMin:
      // A second minimum before any maximum is refused, and likewise a second maximum.
      if (locals_.pendingMin) return Fail("usage minimum without maximum");
      locals_.pendingMin = usage;
      break;
    case kUsageMax:
      if (locals_.pendingMax) return Fail("usage maximum without minimum");
      locals_.pendingMax = usage;
      break;
    case kDelimiter:
      if (u == 1) {
        if (locals_.inDelimiter) return Fail("nested delimiter");
        locals_.inDelimiter = true;
        locals_.delimiterTaken = false;
      } else if (u == 0) {
        if (!locals_.inDelimiter) return Fail("delimiter closed without being opened");
        locals_.inDelimiter = false;
      } else {
        return Fail("bad delimiter value");
      }
      return true;
    default:
      return true;  // designators and strings do not matter here
  }
  // Reached only after a minimum or maximum. Once both bounds are present they become one range,
  // and the pending slots are cleared for the next pair.
  if (locals_.pendingMin && locals_.pendingMax) {
    const LocalUsage min = *locals_.pendingMin;
    const LocalUsage max = *locals_.pendingMax;
    locals_.pendingMin.reset();
    locals_.pendingMax.reset();
    return AddUsage(min, max);
  }
  return true;
}

bool Parser::ResolveUsages(std::vector<UsageRange>* out) {
  // For example, Usage Minimum 5 with no maximum yields the single usage 5..5.
  if (locals_.pendingMin || locals_.pendingMax) {
    // A lone bound stands for a single usage rather than refusing the device.
    const LocalUsage u = locals_.pendingMin ? *locals_.pendingMin : *locals_.pendingMax;
    locals_.pendingMin.reset();
    locals_.pendingMax.reset();
    if (!AddUsage(u, u)) return false;
  }
  out->clear();
  out->reserve(locals_.usages.size());
  for (const auto& [min, max] : locals_.usages) {
    const uint16_t page = PageOf(min);
    if (PageOf(max) != page) return Fail("usage range spans two usage pages");
    // The ID is the low 16 bits. For instance, the extended value 0x00090001 gives page 9 and
    // usage 1.
    UsageRange r{page, static_cast<uint16_t>(min.value & 0xFFFF), static_cast<uint16_t>(max.value & 0xFFFF)};
    if (r.min > r.max) return Fail("usage minimum above usage maximum");
    out->push_back(r);
  }
  return true;
}

// Locals are resolved and cleared even when the field ends up occupying no bits. Without that, its
// usages would carry over into the next main item.
bool Parser::AddField(ReportType type, uint32_t flags) {
  const uint32_t size = globals_.reportSize;
  const uint32_t count = globals_.reportCount;
  const bool constant = flags & kMainConstant;
  if (count > kMaxReportCount) return Fail("report count too large");
  // Constant (padding) fields may be wider than data fields.
  if (size > (constant ? kMaxPaddingBits : kMaxDataBits)) return Fail("report size too large");
  std::vector<UsageRange> usages;
  if (!ResolveUsages(&usages)) return false;
  locals_.Clear();
  if (size == 0 || count == 0) return true;  // occupies no bits
  if (out_.fields.size() >= kMaxFields) return Fail("too many main items");
  if (!constant) {
    totalElements_ += count;
    if (totalElements_ > kMaxTotalElements) return Fail("too many data fields");
  }

  // ID 0 is in force until a Report ID item appears. Run() refuses such fields when any report ID
  // is used.
  const uint8_t id = static_cast<uint8_t>(globals_.reportId);
  // reportBits holds, per report type, (ID, bits used so far). Each new field starts where the
  // last field of the same type and ID ended. For example, 8 one-bit buttons followed by two
  // 16-bit values put the values at offset 8, and the report's data becomes 40 bits.
  auto& bitsList = out_.reportBits[static_cast<int>(type)];
  auto it = std::find_if(bitsList.begin(), bitsList.end(), [&](const auto& p) { return p.first == id; });
  if (it == bitsList.end()) {
    bitsList.emplace_back(id, 0);
    it = bitsList.end() - 1;
  }
  ReportField f;
  f.type = type;
  f.reportId = id;
  // Fields outside any collection get -1 and are left out of every capability list.
  f.topCollection = open_.empty() ? -1 : open_.back().top;
  f.bitOffset = it->second;
  f.bitSize = static_cast<uint16_t>(size);
  f.count = static_cast<uint16_t>(count);
  f.flags = static_cast<uint16_t>(flags);
  f.logicalMin = globals_.logicalMin;
  // A negative minimum selects the signed reading of the maximum; otherwise the unsigned reading
  // is used.
  f.logicalMax = globals_.logicalMin < 0 ? globals_.logicalMaxSigned : globals_.logicalMaxUnsigned;
  f.physicalMin = globals_.physicalMin;
  f.physicalMax = globals_.physicalMin < 0 ? globals_.physicalMaxSigned : globals_.physicalMaxUnsigned;
  f.unit = globals_.unit;
  f.unitExponent = globals_.unitExponent;
  if (!open_.empty()) {
    f.linkUsagePage = open_.back().usagePage;
    f.linkUsage = open_.back().usage;
  }
  f.usages = std::move(usages);
  it->second += size * count;
  // The limit is checked after the offset has grown. A field that overflows it is not stored.
  if (it->second > kMaxReportBytes * 8) return Fail("report too long");
  out_.fields.push_back(std::move(f));
  return true;
}

bool Parser::HandleMain(uint32_t tag, uint32_t u) {
  switch (tag) {
    // The mask keeps the nine data bits named in MainItemBits.
    case kInput: return AddField(ReportType::Input, u & 0x1FF);
    case kOutput: return AddField(ReportType::Output, u & 0x1FF);
    case kFeature: return AddField(ReportType::Feature, u & 0x1FF);
    case kCollection: {
      if (open_.size() >= kMaxCollectionDepth) return Fail("collections nested too deep");
      std::vector<UsageRange> usages;
      if (!ResolveUsages(&usages)) return false;
      locals_.Clear();
      // The collection's usage is its first resolved usage. Without one it gets usage 0 on the
      // current page.
      OpenCollection c{globals_.usagePage, 0, 0};
      if (!usages.empty()) {
        c.usagePage = usages.front().page;
        c.usage = usages.front().min;
      }
      // Only an outermost collection creates a TopLevelCollection.
      if (open_.empty()) {
        out_.collections.emplace_back();
        out_.collections.back().usagePage = c.usagePage;
        out_.collections.back().usage = c.usage;
        c.top = static_cast<int>(out_.collections.size()) - 1;
      } else {
        c.top = open_.back().top;
      }
      auto& top = out_.collections[c.top];
      // Counts every collection at any depth inside this top-level one, saturating at UINT16_MAX.
      if (top.caps.numberLinkCollectionNodes < UINT16_MAX) ++top.caps.numberLinkCollectionNodes;
      open_.push_back(c);
      return true;
    }
    case kEndCollection:
      if (open_.empty()) return Fail("end of collection without a collection");
      open_.pop_back();
      locals_.Clear();
      return true;
    default:
      return Fail("unknown main item");
  }
}

bool Parser::HandleGlobal(uint32_t tag, uint32_t u, int64_t s, size_t size) {
  (void)size;
  switch (tag) {
    case kUsagePage:
      if (u > 0xFFFF) return Fail("usage page above 16 bits");
      globals_.usagePage = static_cast<uint16_t>(u);
      break;
    case kLogicalMin: globals_.logicalMin = s; break;
    case kLogicalMax:
      globals_.logicalMaxSigned = s;
      globals_.logicalMaxUnsigned = u;
      break;
    case kPhysicalMin: globals_.physicalMin = s; break;
    case kPhysicalMax:
      globals_.physicalMaxSigned = s;
      globals_.physicalMaxUnsigned = u;
      break;
    case kUnitExponent: globals_.unitExponent = u; break;
    case kUnit: globals_.unit = u; break;
    case kReportSize: globals_.reportSize = u; break;
    case kReportCount: globals_.reportCount = u; break;
    case kReportId:
      // ID 0 is refused, and IDs above 255 do not fit the report's first byte.
      if (u == 0 || u > 0xFF) return Fail("report ID out of range");
      globals_.reportId = u;
      // One Report ID item anywhere means every report of this device starts with an ID byte.
      out_.usesReportIds = true;
      break;
    case kPush:
      if (pushed_.size() >= kMaxPushDepth) return Fail("push stack too deep");
      pushed_.push_back(globals_);
      break;
    case kPop:
      if (pushed_.empty()) return Fail("pop without push");
      globals_ = pushed_.back();
      pushed_.pop_back();
      break;
    default:
      break;  // reserved global tags carry nothing we use
  }
  return true;
}

// Button and value capabilities take the same fields from the report field
// and the usage run they describe.
template <typename Caps>
Caps CapsOfField(const ReportField& f, const UsageRange& r) {
  Caps c;
  c.usagePage = r.page;
  c.reportId = f.reportId;
  c.bitField = f.flags;
  c.linkUsagePage = f.linkUsagePage;
  c.linkUsage = f.linkUsage;
  c.isAbsolute = !(f.flags & kMainRelative);
  return c;
}

// Fields are walked in descriptor order, so capabilities keep that order. fieldIndex ties each
// capability back to its field.
void Parser::BuildCollectionCaps() {
  // Narrows the 64-bit field values into the int32 capability fields without wrapping.
  auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  for (uint32_t fi = 0; fi < out_.fields.size(); ++fi) {
    const ReportField& f = out_.fields[fi];
    if (f.topCollection < 0) continue;
    TopLevelCollection& top = out_.collections[f.topCollection];
    const int t = static_cast<int>(f.type);
    auto& ids = top.reportIds[t];
    // Constant fields still register their report ID, so a padding-only report counts toward the
    // lengths.
    if (std::find(ids.begin(), ids.end(), f.reportId) == ids.end()) ids.push_back(f.reportId);
    if (f.IsConstant()) continue;

    std::vector<UsageRange> ranges = f.usages;
    // Fields without usages get a page-0, usage-0 entry, so they still appear in the lists.
    if (ranges.empty()) ranges.push_back(UsageRange{0, 0, 0});  // fields without usages still show up

    if (f.IsButton()) {
      uint32_t element = 0;
      for (const UsageRange& r : ranges) {
        uint16_t max = r.max;
        if (f.IsVariable()) {
          // One-bit variables: only as many usages as there are bits.
          if (element >= f.count) break;
          const uint32_t n = static_cast<uint32_t>(r.max - r.min) + 1;
          const uint32_t take = std::min<uint32_t>(n, f.count - element);
          max = static_cast<uint16_t>(r.min + take - 1);
          element += take;
        }
        HidButtonCaps c = CapsOfField<HidButtonCaps>(f, r);
        c.isRange = r.min != max;
        c.isArray = f.IsArray();
        c.usageMin = r.min;
        c.usageMax = max;
        c.fieldIndex = fi;
        top.buttonCaps[t].push_back(c);
      }
      continue;
    }

    uint32_t element = 0;
    // Ranges are used until every element is covered. Usages beyond the field's count are ignored.
    for (size_t ri = 0; ri < ranges.size() && element < f.count; ++ri) {
      const UsageRange& r = ranges[ri];
      const bool last = ri + 1 == ranges.size();
      HidValueCaps c = CapsOfField<HidValueCaps>(f, r);
      c.hasNull = f.flags & kMainNullState;
      c.bitSize = f.bitSize;
      c.units = f.unit;
      c.unitsExp = f.unitExponent;
      c.logicalMin = clamp32(f.logicalMin);
      c.logicalMax = clamp32(f.logicalMax);
      c.physicalMin = clamp32(f.physicalMin);
      c.physicalMax = clamp32(f.physicalMax);
      c.fieldIndex = fi;
      c.firstElement = static_cast<uint16_t>(element);
      c.usageMin = r.min;
      // For example, count 4 with usages X then Y gives X reportCount 1 at element 0, and Y, the
      // last, reportCount 3 from element 1. A range 0x30..0x35 with count 2 gives usageMax 0x31
      // and reportCount 2.
      if (r.min == r.max) {
        // A single usage; the last one also covers every remaining field.
        c.usageMax = r.min;
        c.reportCount = static_cast<uint16_t>(last ? f.count - element : 1);
      } else {
        const uint32_t n = static_cast<uint32_t>(r.max - r.min) + 1;
        const uint32_t take = std::min<uint32_t>(n, f.count - element);
        // A range that is cut down to one usage is reported as a single usage.
        c.isRange = take > 1;
        c.usageMax = static_cast<uint16_t>(r.min + take - 1);
        c.reportCount = static_cast<uint16_t>(take);
      }
      element += c.reportCount;
      top.valueCaps[t].push_back(c);
    }
  }

  // Each length is that of the longest report among the IDs this collection uses. It includes the
  // ID byte even when no IDs are declared.
  for (TopLevelCollection& top : out_.collections) {
    uint16_t* lengths[kReportTypeCount] = {&top.caps.inputReportByteLength, &top.caps.outputReportByteLength,
                                           &top.caps.featureReportByteLength};
    for (int t = 0; t < kReportTypeCount; ++t) {
      std::sort(top.reportIds[t].begin(), top.reportIds[t].end());
      uint32_t longest = 0;
      for (uint8_t id : top.reportIds[t]) longest = std::max(longest, out_.ReportLength(static_cast<ReportType>(t), id));
      *lengths[t] = static_cast<uint16_t>(longest);
    }
    top.caps.usage = top.usage;
    top.caps.usagePage = top.usagePage;
    // Indices 0, 1 and 2 follow the order of ReportType.
    top.caps.numberInputButtonCaps = static_cast<uint16_t>(top.buttonCaps[0].size());
    top.caps.numberInputValueCaps = static_cast<uint16_t>(top.valueCaps[0].size());
    top.caps.numberOutputButtonCaps = static_cast<uint16_t>(top.buttonCaps[1].size());
    top.caps.numberOutputValueCaps = static_cast<uint16_t>(top.valueCaps[1].size());
    top.caps.numberFeatureButtonCaps = static_cast<uint16_t>(top.buttonCaps[2].size());
    top.caps.numberFeatureValueCaps = static_cast<uint16_t>(top.valueCaps[2].size());
  }
}

ParseResult Parser::Run() {
  // Both limits are checked before any item is read.
  if (bytes_.empty()) return {std::nullopt, "empty report descriptor"};
  if (bytes_.size() > kMaxDescriptorBytes) return {std::nullopt, "report descriptor too long"};
  size_t pos = 0;
  bool ok = true;
  while (ok && pos < bytes_.size()) {
    itemStart_ = pos;
    const uint8_t prefix = bytes_[pos];
    // A long item is 0xFE, a data-size byte, a tag byte, then the data. It is skipped as a whole.
    if (prefix == 0xFE) {  // long item: size, tag, data; nothing defined uses it
      if (pos + 3 > bytes_.size()) {
        ok = Fail("truncated long item");
        break;
      }
      const size_t size = bytes_[pos + 1];
      if (pos + 3 + size > bytes_.size()) {
        ok = Fail("truncated long item");
        break;
      }
      pos += 3 + size;
      continue;
    }
    // Size code 3 means 4 bytes. For example, prefix 0x05 gives size 1, type 1 (global) and tag 0
    // (usage page).
    size_t size = prefix & 3;
    if (size == 3) size = 4;
    const uint32_t type = (prefix >> 2) & 3;
    const uint32_t tag = prefix >> 4;
    if (pos + 1 + size > bytes_.size()) {
      ok = Fail("truncated item");
      break;
    }
    uint32_t u = 0;
    // Item data is little-endian.
    for (size_t i = 0; i < size; ++i) u |= static_cast<uint32_t>(bytes_[pos + 1 + i]) << (8 * i);
    // s is the sign-extended reading by data size; u is the unsigned one. The global handler uses
    // whichever suits each tag.
    int64_t s = u;
    if (size == 1) s = static_cast<int8_t>(u);
    if (size == 2) s = static_cast<int16_t>(u);
    if (size == 4) s = static_cast<int32_t>(u);
    pos += 1 + size;
    switch (type) {
      case kMain: ok = HandleMain(tag, u); break;
      case kGlobal: ok = HandleGlobal(tag, u, s, size); break;
      case kLocal: ok = HandleLocal(tag, u, size); break;
      default: ok = Fail("reserved item type"); break;
    }
  }
  if (ok && !open_.empty()) {
    // Points the message at the end of the descriptor, since no single item is at fault.
    itemStart_ = bytes_.size();
    ok = Fail("collection not closed");
  }
  if (ok && out_.usesReportIds) {
    for (const ReportField& f : out_.fields) {
      // Only a field declared before the first Report ID item can still have ID 0.
      if (f.reportId == 0) {
        itemStart_ = 0;
        ok = Fail("data before the first report ID");
        break;
      }
    }
  }
  // On failure no partial descriptor is returned.
  if (!ok) return {std::nullopt, error_};
  BuildCollectionCaps();
  return {std::move(out_), {}};
}

// Reads `size` (<= 32) bits at `bitOffset` from the report data after the ID byte.
bool ExtractBits(std::span<const uint8_t> data, uint32_t bitOffset, uint32_t size, uint32_t* value) {
  // For example, bitOffset 13 and size 5 give first 1, shift 5 and nbytes 2. Bytes 1 and 2 are
  // joined little-endian, shifted right 5 and masked to 5 bits. At most 5 bytes are read, which
  // fits the 64-bit accumulator.
  const size_t first = bitOffset / 8;
  const uint32_t shift = bitOffset % 8;
  const size_t nbytes = (shift + size + 7) / 8;
  if (size == 0 || size > 32 || first + nbytes > data.size()) return false;
  uint64_t acc = 0;
  for (size_t k = 0; k < nbytes; ++k) acc |= static_cast<uint64_t>(data[first + k]) << (8 * k);
  acc >>= shift;
  if (size < 64) acc &= (uint64_t{1} << size) - 1;
  *value = static_cast<uint32_t>(acc);
  return true;
}

// For example, raw 0xF with size 4 has sign bit 8 set, giving 15 - 16 = -1.
int64_t SignExtend(uint32_t raw, uint32_t size) {
  if (size >= 32) return static_cast<int32_t>(raw);
  const uint32_t sign = 1u << (size - 1);
  return (raw & sign) ? static_cast<int64_t>(raw) - (int64_t{1} << size) : static_cast<int64_t>(raw);
}

// The report's data after the ID byte, once the report is known to be long enough.
HidStatus ReportData(const ReportDescriptor& d, ReportType type, std::span<const uint8_t> report,
                     std::span<const uint8_t>* data) {
  // report[0] is the ID byte. When no IDs are declared, reports are looked up under ID 0.
  if (report.empty()) return HidStatus::InvalidReportLength;
  const uint32_t need = d.ReportLength(type, report[0]);
  if (need == 0) return HidStatus::IncompatibleReportId;
  // A longer report is accepted; only a shorter one is refused.
  if (report.size() < need) return HidStatus::InvalidReportLength;
  *data = report.subspan(1);
  return HidStatus::Success;
}

bool InCollection(const ReportField& f, int collection, ReportType type) {
  return f.topCollection == collection && f.type == type;
}

// The first capability on the page whose usage range holds the usage and whose ID matches wins.
// The result is IncompatibleReportId if the usage exists only under other IDs, and UsageNotFound
// if it exists nowhere.
const HidValueCaps* FindValueCap(const ReportDescriptor& d, int collection, ReportType type, uint16_t page,
                                 uint16_t usage, uint8_t reportId, HidStatus* status) {
  if (collection < 0 || static_cast<size_t>(collection) >= d.collections.size()) {
    *status = HidStatus::UsageNotFound;
    return nullptr;
  }
  *status = HidStatus::UsageNotFound;
  for (const HidValueCaps& c : d.collections[collection].valueCaps[static_cast<int>(type)]) {
    if (c.usagePage != page || usage < c.usageMin || usage > c.usageMax) continue;
    if (c.reportId != reportId) {
      *status = HidStatus::IncompatibleReportId;
      continue;
    }
    *status = HidStatus::Success;
    return &c;
  }
  return nullptr;
}

// For example, a range capability with usageMin 0x30 and firstElement 0, asked for usage 0x32,
// reads element 2 at bitOffset + 2 * bitSize. A single usage that covers several fields is
// refused.
HidStatus RawValue(const ReportDescriptor& d, int collection, ReportType type, uint16_t page, uint16_t usage,
                   std::span<const uint8_t> report, uint32_t* value, const HidValueCaps** capOut) {
  std::span<const uint8_t> data;
  HidStatus st = ReportData(d, type, report, &data);
  if (st != HidStatus::Success) return st;
  const HidValueCaps* cap = FindValueCap(d, collection, type, page, usage, report[0], &st);
  if (!cap) return st;
  uint32_t element = cap->firstElement;
  if (cap->isRange) {
    element += usage - cap->usageMin;
  } else if (cap->reportCount > 1) {
    return HidStatus::NotValueArray;
  }
  const ReportField& f = d.fields[cap->fieldIndex];
  if (!ExtractBits(data, f.bitOffset + element * f.bitSize, f.bitSize, value)) return HidStatus::InvalidReportLength;
  *capOut = cap;
  return HidStatus::Success;
}

}  // namespace

// For example, 13 bits of data give 1 + 2 = 3 bytes. 0 means this type has no report with that ID.
uint32_t ReportDescriptor::ReportLength(ReportType type, uint8_t reportId) const {
  for (const auto& [id, bits] : reportBits[static_cast<int>(type)]) {
    if (id == reportId) return 1 + (bits + 7) / 8;
  }
  return 0;
}

uint32_t ReportField::UsageCount() const {
  uint32_t n = 0;
  for (const UsageRange& r : usages) n += static_cast<uint32_t>(r.max - r.min) + 1;
  return n;
}

// Walks the ranges in order. For example, with ranges 1..3 and 7..8, index 4 gives usage 8.
bool ReportField::UsageAt(uint32_t index, UsageRange* out) const {
  for (const UsageRange& r : usages) {
    const uint32_t n = static_cast<uint32_t>(r.max - r.min) + 1;
    if (index < n) {
      const uint16_t u = static_cast<uint16_t>(r.min + index);
      *out = UsageRange{r.page, u, u};
      return true;
    }
    index -= n;
  }
  return false;
}

ParseResult ParseReportDescriptor(std::span<const uint8_t> bytes) { return Parser(bytes).Run(); }

// An array field counts every slot if any of its ranges is on the page; a field without usages
// counts only for page 0. A variable field counts the bits whose usage lies on the page.
uint32_t MaxUsageListLength(const ReportDescriptor& d, int collection, ReportType type, uint16_t usagePage) {
  uint32_t total = 0;
  for (const ReportField& f : d.fields) {
    if (!InCollection(f, collection, type) || !f.IsButton()) continue;
    if (f.IsArray()) {
      const bool onPage = f.usages.empty() ? usagePage == 0
                                           : std::any_of(f.usages.begin(), f.usages.end(),
                                                         [&](const UsageRange& r) { return r.page == usagePage; });
      if (onPage) total += f.count;
    } else {
      for (uint32_t i = 0; i < f.count; ++i) {
        UsageRange u;
        if (f.UsageAt(i, &u) && u.page == usagePage) ++total;
      }
    }
  }
  return total;
}

// On entry count holds the list's capacity; on return it holds the number of usages written. On
// BufferTooSmall the list holds the first capacity usages found.
HidStatus GetUsages(const ReportDescriptor& d, int collection, ReportType type, uint16_t usagePage,
                    uint16_t* usageList, uint32_t* count, std::span<const uint8_t> report) {
  const uint32_t capacity = *count;
  *count = 0;
  std::span<const uint8_t> data;
  HidStatus st = ReportData(d, type, report, &data);
  if (st != HidStatus::Success) return st;
  const uint8_t id = report[0];
  for (const ReportField& f : d.fields) {
    if (!InCollection(f, collection, type) || !f.IsButton() || f.reportId != id) continue;
    for (uint32_t i = 0; i < f.count; ++i) {
      uint32_t raw = 0;
      if (!ExtractBits(data, f.bitOffset + i * f.bitSize, f.bitSize, &raw)) return HidStatus::InvalidReportLength;
      UsageRange u;
      if (f.IsVariable()) {
        // A set bit yields the usage at its index. Bits beyond the field's usages are skipped.
        if (raw == 0 || !f.UsageAt(i, &u)) continue;
      } else {
        // In an array field the value selects a usage by its offset from logicalMin. For example,
        // logicalMin 1 with usages 4..10 and raw 3 gives index 2, which is usage 6.
        const int64_t v = f.logicalMin < 0 ? SignExtend(raw, f.bitSize) : static_cast<int64_t>(raw);
        if (v < f.logicalMin || v > f.logicalMax) continue;  // nothing selected in this slot
        if (!f.UsageAt(static_cast<uint32_t>(v - f.logicalMin), &u)) continue;
      }
      // Usage ID 0 means "nothing" on every usage page (an empty array slot).
      if (u.page != usagePage || u.min == 0) continue;
      if (*count >= capacity) return HidStatus::BufferTooSmall;
      usageList[(*count)++] = u.min;
    }
  }
  return HidStatus::Success;
}

// Returns the bits as they are: neither sign-extended nor scaled.
HidStatus GetUsageValue(const ReportDescriptor& d, int collection, ReportType type, uint16_t usagePage,
                        uint16_t usage, uint32_t* value, std::span<const uint8_t> report) {
  const HidValueCaps* cap = nullptr;
  return RawValue(d, collection, type, usagePage, usage, report, value, &cap);
}

HidStatus GetScaledUsageValue(const ReportDescriptor& d, int collection, ReportType type, uint16_t usagePage,
                              uint16_t usage, int32_t* value, std::span<const uint8_t> report) {
  uint32_t raw = 0;
  const HidValueCaps* cap = nullptr;
  const HidStatus st = RawValue(d, collection, type, usagePage, usage, report, &raw, &cap);
  if (st != HidStatus::Success) return st;
  const ReportField& f = d.fields[cap->fieldIndex];
  const int64_t lmin = f.logicalMin;
  const int64_t lmax = f.logicalMax;
  // An empty or inverted logical range leaves nothing to scale by.
  if (lmax <= lmin) return HidStatus::BadLogPhyValues;
  const int64_t v = lmin < 0 ? SignExtend(raw, f.bitSize) : static_cast<int64_t>(raw);
  if (v < lmin || v > lmax) return cap->hasNull ? HidStatus::Null : HidStatus::ValueOutOfRange;
  int64_t pmin = f.physicalMin;
  int64_t pmax = f.physicalMax;
  if (pmin == 0 && pmax == 0) {  // no physical extent given: it equals the logical one
    pmin = lmin;
    pmax = lmax;
  }
  // Integer division truncates toward zero. For example, logical 0..255, physical -100..100 and
  // raw 128 give 128 * 200 / 255 = 100, plus -100, which is 0.
  const int64_t scaled = (v - lmin) * (pmax - pmin) / (lmax - lmin) + pmin;
  *value = static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
  return HidStatus::Success;
}

// Gives lowercase pairs separated by single spaces with no trailing space, such as "01 ab ff". buf
// holds " xx" plus the NUL.
std::string FormatHexBytes(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", bytes[i]);
    out += buf;
  }
  return out;
}

// Whitespace and commas may appear anywhere, any number of times. For example, "ab,cd 01" gives
// three bytes, while "abc" is refused. Text with only separators gives an empty vector, not
// nullopt.
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') {
      ++i;
      continue;
    }
    // Exactly two digits per byte: one alone or three in a row are refused.
    if (sys::HexDigitRun(text.substr(i)) != 2) return std::nullopt;
    const std::optional<uint8_t> byte = sys::ParseHex<uint8_t>(text.substr(i, 2));
    if (!byte) return std::nullopt;
    out.push_back(*byte);
    i += 2;
  }
  return out;
}

}  // namespace hid
