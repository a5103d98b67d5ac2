/*
 * Opens one HID top-level collection and runs its report I/O, which another thread can cut short.
 * Open, Reopen and OpenOnDescriptor each close first under lifeMutex_. OpenNode then obtains the
 * descriptor and its advisory lock, and BuildCapabilities fills the capability state under
 * capsMutex_. Publish installs the descriptor under opMutex_ last, so no I/O can start on a
 * half-built interface. Read, Write and SetOutputReport bracket their work with BeginOp and EndOp,
 * which lets CloseDescriptor signal abort_ and wait until no operation is left before closing.
 */
#include "platform/hid/hid_interface.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/hid/hid_enumeration.h"
#include "platform/hid/report_descriptor.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/event.h"

namespace hid {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, clamped to 0 once it has passed; kInfinite passes through
// unchanged. Example: timeoutMs 500 with 120 ms already elapsed gives 380.
uint32_t RemainingMs(uint32_t timeoutMs, Clock::time_point deadline) {
  if (timeoutMs == sys::kInfinite) return sys::kInfinite;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

}  // namespace

CHidInterface::CHidInterface() = default;

CHidInterface::~CHidInterface() {
  Close();
  FreePathList();
}

bool CHidInterface::Enumerate(std::vector<std::string>& list) { return EnumerateDevicePaths(&list); }

// The iterator is reset before the refill so that NextPath starts from the first entry of the new
// list.
bool CHidInterface::BeginEnumeration() {
  iterator_ = 0;
  return Enumerate(paths_);
}

// The returned pointer points into paths_, so it stays valid only until BeginEnumeration or
// FreePathList changes the list.
const std::string* CHidInterface::NextPath() {
  if (iterator_ >= paths_.size()) return nullptr;
  return &paths_[iterator_++];
}

void CHidInterface::FreePathList() {
  paths_.clear();
  // Clearing alone would keep the vector's storage; shrink_to_fit releases it as well.
  paths_.shrink_to_fit();
  iterator_ = 0;
}

// Closes before storing the flags, because OpenNode reads read_, write_ and exclusive_. The path
// is also written under capsMutex_ because DevicePath may read it from another thread.
bool CHidInterface::Open(std::string_view path, bool read, bool write, bool overlapped, bool exclusive) {
  std::lock_guard life(lifeMutex_);
  CloseLocked();
  read_ = read;
  write_ = write;
  overlapped_ = overlapped;
  exclusive_ = exclusive;
  {
    std::lock_guard lock(capsMutex_);
    devicePath_ = std::string(path);
  }
  return ReopenLocked();
}

// Reads the interface record first, so a path whose sysfs entry or description file is missing
// fails before anything is opened. On failure it closes whatever it opened and leaves the
// out-parameters untouched.
bool CHidInterface::OpenNode(const std::string& path, int* fdOut, int* lockFdOut, Backend* backendOut,
                             std::vector<uint8_t>* descriptor, HidAttributes* attributes) {
  const auto loc = SplitDevicePath(path);
  if (!loc) return false;
  InterfaceRecord rec;
  if (!ReadInterfaceRecord(loc->backend, loc->location, &rec, nullptr)) return false;

  int fd = -1;
  int lockFd = -1;
  int lockTarget = -1;
  if (loc->backend == Backend::Hidraw) {
    // Non-blocking, because the waiting is done by ReadReportFd and WriteReportFd with a time-out
    // and the abort descriptor.
    int flags = O_NONBLOCK | O_CLOEXEC;
    if (read_ && write_) flags |= O_RDWR;
    else if (write_) flags |= O_WRONLY;
    else if (read_) flags |= O_RDONLY;
    else flags = O_PATH | O_CLOEXEC;  // identity only, as an open without access rights
    fd = ::open(loc->location.c_str(), flags);
    if (fd < 0) return false;
    lockTarget = fd;
  } else {
    // A socket cannot carry the advisory lock, so the lock is taken on the description file
    // through a second descriptor, opened only when a lock is needed.
    fd = ConnectVirtualSocket(VirtualSocketPath(loc->location));
    if (fd < 0) return false;
    if (exclusive_ || write_) {
      lockFd = ::open(loc->location.c_str(), O_RDONLY | O_CLOEXEC);
      lockTarget = lockFd;
    }
  }
  // Windows-style sharing: an exclusive opener refuses other writers, and
  // writers refuse an exclusive opener; plain readers are never refused.
  if (exclusive_ || write_) {
    // LOCK_SH for writers and LOCK_EX for an exclusive opener, so two writers coexist but a writer
    // and an exclusive opener refuse each other. LOCK_NB makes a conflicting open fail at once
    // instead of blocking, and a missing lock target fails the open.
    if (lockTarget < 0 || ::flock(lockTarget, (exclusive_ ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      ::close(fd);
      if (lockFd >= 0) ::close(lockFd);
      return false;
    }
  }
  *fdOut = fd;
  *lockFdOut = lockFd;
  *backendOut = loc->backend;
  *descriptor = std::move(rec.reportDescriptor);
  *attributes = rec.attributes;
  return true;
}

bool CHidInterface::Reopen() {
  std::lock_guard life(lifeMutex_);
  return ReopenLocked();
}

// Closes first and rebuilds everything from the stored path and flags. If the descriptor is
// refused or the path's collection does not exist, the new descriptor and lock are closed and the
// capabilities freed, so the interface ends up closed rather than half open.
bool CHidInterface::ReopenLocked() {
  CloseLocked();
  const std::string path = DevicePath();
  int fd = -1;
  int lockFd = -1;
  Backend backend = Backend::Hidraw;
  std::vector<uint8_t> descriptor;
  HidAttributes attributes;
  if (!OpenNode(path, &fd, &lockFd, &backend, &descriptor, &attributes)) return false;
  {
    std::lock_guard lock(capsMutex_);
    attributes_ = attributes;
  }
  if (!BuildCapabilities(descriptor, ParseCollection(path), path)) {
    ::close(fd);
    if (lockFd >= 0) ::close(lockFd);
    FreeCapabilities();
    return false;
  }
  return Publish(fd, lockFd, backend);
}

// All access flags are set and no lock is taken. Because ownership of fd passes to this call, fd
// is closed here when the capabilities cannot be built.
bool CHidInterface::OpenOnDescriptor(int fd, Backend backend, std::span<const uint8_t> reportDescriptor,
                                     int collection, const HidAttributes& attributes, std::string_view path) {
  std::lock_guard life(lifeMutex_);
  CloseLocked();
  read_ = write_ = overlapped_ = true;
  exclusive_ = false;
  const std::string p(path);
  {
    std::lock_guard lock(capsMutex_);
    devicePath_ = p;
    attributes_ = attributes;
  }
  if (!BuildCapabilities(reportDescriptor, collection, p)) {
    ::close(fd);
    FreeCapabilities();
    return false;
  }
  return Publish(fd, -1, backend);
}

// The fields are set under opMutex_, so BeginOp sees fd_ and backend_ together. gone_ and
// lastResult_ are reset so that a hang-up from an earlier opening does not carry over.
bool CHidInterface::Publish(int fd, int lockFd, Backend backend) {
  std::lock_guard lock(opMutex_);
  if (fd_ >= 0) {
    // Open paths close first under lifeMutex_, so this cannot happen; were
    // it to, the open descriptor stays and the new one goes.
    sys::DebugInternalBug("HID interface opened twice; the second descriptor is closed");
    ::close(fd);
    if (lockFd >= 0) ::close(lockFd);
    return false;
  }
  fd_ = fd;
  lockFd_ = lockFd;
  backend_ = backend;
  gone_ = false;
  lastResult_ = IoResult::Ok;
  return true;
}

// Rereads the record from sysfs or the description file rather than from the open descriptor, and
// replaces the capabilities without reopening.
bool CHidInterface::LoadCapabilities() {
  std::lock_guard life(lifeMutex_);
  if (!IsOpen()) return false;
  const std::string path = DevicePath();
  const auto loc = SplitDevicePath(path);
  InterfaceRecord rec;
  if (!loc || !ReadInterfaceRecord(loc->backend, loc->location, &rec, nullptr)) return false;
  {
    std::lock_guard lock(capsMutex_);
    attributes_ = rec.attributes;
  }
  return BuildCapabilities(rec.reportDescriptor, ParseCollection(path), path);
}

bool CHidInterface::BuildCapabilities(std::span<const uint8_t> bytes, int collectionNumber, const std::string& path) {
  ParseResult parsed = ParseReportDescriptor(bytes);
  if (!parsed.descriptor) {
    sys::DebugDeviceFault("report descriptor refused: " + parsed.error);
    return false;
  }
  auto d = std::make_shared<const ReportDescriptor>(std::move(*parsed.descriptor));
  const int count = static_cast<int>(d->collections.size());
  // The collection number is 1-based, with 0 meaning the interface's only collection. For example,
  // 0 with 1 collection gives index 0, and 2 gives index 1. Both 0 with 3 collections and 5 with 3
  // collections are refused.
  const int index = collectionNumber == 0 ? (count == 1 ? 0 : -1) : collectionNumber - 1;
  if (index < 0 || index >= count) return false;
  const TopLevelCollection& top = d->collections[index];

  std::lock_guard lock(capsMutex_);
  caps_ = top.caps;
  // Index t follows the lengths array here: 0 input, 1 output, 2 feature. items_[0] and
  // reportIds[0] are read as input elsewhere on the same basis.
  const uint16_t lengths[kReportTypeCount] = {caps_.inputReportByteLength, caps_.outputReportByteLength,
                                              caps_.featureReportByteLength};
  for (int t = 0; t < kReportTypeCount; ++t) {
    reportBuffers_[t].assign(lengths[t], 0);
    auto& items = items_[t];
    items.clear();
    const auto type = static_cast<ReportType>(t);
    // One item per button capability, with its usage list sized to the most usages that can be on
    // at once for that page.
    for (const HidButtonCaps& c : top.buttonCaps[t]) {
      HidDataItem item;
      item.isButtonData = 1;
      item.usagePage = c.usagePage;
      item.reportId = c.reportId;
      item.usageMin = c.usageMin;
      item.usageMax = c.usageMax;
      item.maxUsageListLength = MaxUsageListLength(*d, index, type, c.usagePage);
      item.usageList.assign(item.maxUsageListLength, 0);
      items.push_back(std::move(item));
    }
    for (const HidValueCaps& c : top.valueCaps[t]) {
      // A value capability covering a usage range becomes one item per usage. For example, usages
      // 0x30 to 0x32 give three items.
      for (uint32_t u = c.usageMin; u <= c.usageMax; ++u) {
        HidDataItem item;
        item.usagePage = c.usagePage;
        item.reportId = c.reportId;
        item.usage = static_cast<uint16_t>(u);
        items.push_back(std::move(item));
      }
    }
  }
  // Only this collection's input report IDs are kept, so Read can drop reports that belong to
  // other collections on the same node.
  inputIds_.reset();
  for (uint8_t id : top.reportIds[0]) inputIds_.set(id);
  usesReportIds_ = d->usesReportIds;
  interfaceNumber_ = ParseInterfaceNumber(path);
  collectionNumber_ = static_cast<uint32_t>(collectionNumber);
  descriptor_ = std::move(d);
  collectionIndex_ = index;
  return true;
}

// Clears the descriptor together with the tables derived from it. This keeps ButtonCaps and
// ValueCaps from indexing a collection that is no longer there.
void CHidInterface::FreeCapabilities() {
  std::lock_guard lock(capsMutex_);
  descriptor_.reset();
  collectionIndex_ = -1;
  caps_ = HidCaps{};
  for (int t = 0; t < kReportTypeCount; ++t) {
    reportBuffers_[t].clear();
    items_[t].clear();
  }
  inputIds_.reset();
}

// Refuses to start while closing_ is set, so no new operation begins once CloseDescriptor has
// started. The count lets the close wait for operations already in progress.
bool CHidInterface::BeginOp(int* fd, Backend* backend) {
  std::lock_guard lock(opMutex_);
  if (fd_ < 0 || closing_) return false;
  ++activeOps_;
  *fd = fd_;
  *backend = backend_;
  return true;
}

void CHidInterface::EndOp() {
  std::lock_guard lock(opMutex_);
  // The last operation to leave wakes CloseDescriptor, which is waiting for activeOps_ to reach 0.
  if (--activeOps_ == 0) opIdle_.notify_all();
}

void CHidInterface::CloseDescriptor() {
  std::unique_lock lock(opMutex_);
  // Waits out a close running on another thread. Otherwise both threads would close the same
  // descriptor number.
  opIdle_.wait(lock, [&] { return !closing_; });  // a Close from another thread finishes first
  if (fd_ < 0) return;
  closing_ = true;
  if (activeOps_ > 0) {
    // Wakes any Read or Write blocked on the abort descriptor, then waits until every one of them
    // has called EndOp.
    abort_.Signal();
    opIdle_.wait(lock, [&] { return activeOps_ == 0; });
  }
  // Cleared before the next opening, so its operations do not abort at once. No new operation can
  // start here, because closing_ is still set.
  abort_.Clear();
  ::close(fd_);
  // Closing the lock descriptor releases the flock taken in OpenNode.
  if (lockFd_ >= 0) ::close(lockFd_);
  fd_ = -1;
  lockFd_ = -1;
  closing_ = false;
  gone_ = false;
  opIdle_.notify_all();
}

void CHidInterface::Close() {
  std::lock_guard life(lifeMutex_);
  CloseLocked();
}

void CHidInterface::CloseLocked() {
  CloseDescriptor();
  FreeCapabilities();
}

bool CHidInterface::IsOpen() const {
  std::lock_guard lock(opMutex_);
  return fd_ >= 0;
}

std::string CHidInterface::DevicePath() const {
  std::lock_guard lock(capsMutex_);
  return devicePath_;
}

HidCaps CHidInterface::Capabilities() const {
  std::lock_guard lock(capsMutex_);
  return caps_;
}

HidAttributes CHidInterface::Attributes() const {
  std::lock_guard lock(capsMutex_);
  return attributes_;
}

uint32_t CHidInterface::InterfaceNumber() const {
  std::lock_guard lock(capsMutex_);
  return interfaceNumber_;
}

uint32_t CHidInterface::CollectionNumber() const {
  std::lock_guard lock(capsMutex_);
  return collectionNumber_;
}

std::vector<HidDataItem> CHidInterface::DataItems(ReportType type) const {
  std::lock_guard lock(capsMutex_);
  return items_[static_cast<int>(type)];
}

std::vector<uint8_t> CHidInterface::ReportBuffer(ReportType type) const {
  std::lock_guard lock(capsMutex_);
  // Returns a new zeroed vector of the stored length rather than the stored buffer, so callers
  // never share it.
  return std::vector<uint8_t>(reportBuffers_[static_cast<int>(type)].size(), 0);
}

std::vector<HidButtonCaps> CHidInterface::ButtonCaps(ReportType type) const {
  std::lock_guard lock(capsMutex_);
  if (!descriptor_) return {};
  // descriptor_ and collectionIndex_ are set together under capsMutex_, so a non-null descriptor
  // implies a valid index.
  const auto& caps = descriptor_->collections[collectionIndex_].buttonCaps[static_cast<int>(type)];
  return {caps.begin(), caps.end()};
}

std::vector<HidValueCaps> CHidInterface::ValueCaps(ReportType type) const {
  std::lock_guard lock(capsMutex_);
  if (!descriptor_) return {};
  const auto& caps = descriptor_->collections[collectionIndex_].valueCaps[static_cast<int>(type)];
  return {caps.begin(), caps.end()};
}

bool CHidInterface::Read(uint8_t* buffer, uint32_t length, uint32_t* transferred, uint32_t timeoutMs) {
  if (transferred) *transferred = 0;
  if (!buffer || length == 0) return false;
  int fd = -1;
  Backend backend = Backend::Hidraw;
  if (!BeginOp(&fd, &backend)) return false;
  readPending_ = true;
  bool usesReportIds = false;
  std::bitset<256> inputIds;
  {
    std::lock_guard lock(capsMutex_);
    usesReportIds = usesReportIds_;
    inputIds = inputIds_;
  }
  // hidraw leaves out the ID byte of devices without report IDs; callers
  // always get it, as 0.
  const bool addIdByte = backend == Backend::Hidraw && !usesReportIds;
  const Clock::time_point deadline =
      timeoutMs == sys::kInfinite ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
  IoResult r = IoResult::Timeout;
  size_t got = 0;
  for (;;) {
    const uint32_t left = RemainingMs(timeoutMs, deadline);
    if (gone_) {
      // Nothing will arrive: wait for the time-out or an abort, do not spin.
      r = ReadReportFd(-1, abort_.Fd(), buffer, length, &got, left);
      break;
    }
    if (addIdByte) {
      if (length < 2) {
        r = IoResult::Failed;
        break;
      }
      r = ReadReportFd(fd, abort_.Fd(), buffer + 1, length - 1, &got, left);
      if (r == IoResult::Ok) {
        buffer[0] = 0;
        ++got;
      }
    } else {
      r = ReadReportFd(fd, abort_.Fd(), buffer, length, &got, left);
    }
    // Reports of the node's other collections are not ours.
    if (r == IoResult::Ok && usesReportIds && !inputIds[buffer[0]]) {
      got = 0;
      if (left == 0) {
        r = IoResult::Timeout;
        break;
      }
      continue;
    }
    break;
  }
  // The gone flag persists until Publish or CloseDescriptor resets it.
  if (r == IoResult::Gone) gone_ = true;
  lastResult_ = r;
  readPending_ = false;
  EndOp();
  // On any failure, transferred reports 0 even if bytes were read, for example a foreign report
  // just before a timeout.
  if (r != IoResult::Ok) got = 0;
  if (transferred) *transferred = static_cast<uint32_t>(got);
  return r == IoResult::Ok;
}

bool CHidInterface::Write(const uint8_t* buffer, uint32_t length, uint32_t* transferred, uint32_t timeoutMs) {
  if (transferred) *transferred = 0;
  if (!buffer || length == 0) return false;
  int fd = -1;
  Backend backend = Backend::Hidraw;
  if (!BeginOp(&fd, &backend)) return false;
  writePending_ = true;
  size_t written = 0;
  // The buffer goes out as it is: no ID byte is stripped or added here. Whether the backend is
  // virtual is passed on to WriteReportFd.
  const IoResult r = gone_ ? IoResult::Gone
                           : WriteReportFd(fd, abort_.Fd(), buffer, length, &written, timeoutMs,
                                           backend == Backend::Virtual);
  if (r == IoResult::Gone) gone_ = true;
  lastResult_ = r;
  writePending_ = false;
  EndOp();
  if (transferred) *transferred = r == IoResult::Ok ? static_cast<uint32_t>(written) : 0;
  return r == IoResult::Ok;
}

bool CHidInterface::SetOutputReport(const uint8_t* buffer, uint32_t length, uint32_t timeoutMs) {
  if (!buffer || length == 0) return false;
  int fd = -1;
  Backend backend = Backend::Hidraw;
  if (!BeginOp(&fd, &backend)) return false;
  // SetOutputReport uses the same writePending_ flag as Write.
  writePending_ = true;
  const IoResult r = gone_ ? IoResult::Gone
                           : SendOutputReportFd(fd, abort_.Fd(), buffer, length, timeoutMs,
                                                backend == Backend::Virtual);
  if (r == IoResult::Gone) gone_ = true;
  lastResult_ = r;
  writePending_ = false;
  EndOp();
  return r == IoResult::Ok;
}

// Holds capsMutex_ throughout because it rewrites items_[0]. The first byte is taken as the report
// ID; for hidraw devices without IDs, Read has set it to 0.
bool CHidInterface::UnpackInputReport(const uint8_t* report, uint32_t length) {
  std::lock_guard lock(capsMutex_);
  if (!descriptor_ || !report || length == 0) return false;
  const std::span<const uint8_t> rep(report, length);
  const ReportDescriptor& d = *descriptor_;
  for (HidDataItem& item : items_[0]) {
    if (item.reportId != report[0]) continue;
    if (item.isButtonData) {
      uint32_t count = static_cast<uint32_t>(item.usageList.size());
      // GetUsages lists every usage of the page that is on; only those within this item's range
      // are kept. For example, range 1 to 8 with the list {3, 9, 5} and capacity 4 gives {3, 5, 0,
      // 0}.
      item.status = GetUsages(d, collectionIndex_, ReportType::Input, item.usagePage, item.usageList.data(), &count, rep);
      // The usages of this item's range first, in their order; then zeros.
      uint32_t kept = 0;
      for (uint32_t i = 0; i < count; ++i) {
        const uint16_t u = item.usageList[i];
        if (u >= item.usageMin && u <= item.usageMax) item.usageList[kept++] = u;
      }
      std::fill(item.usageList.begin() + kept, item.usageList.end(), 0);
    } else {
      uint32_t value = 0;
      const HidStatus st = GetUsageValue(d, collectionIndex_, ReportType::Input, item.usagePage, item.usage, &value, rep);
      // A failed value stops the unpack with false, leaving this item and the remaining items as
      // the previous unpack left them.
      if (st != HidStatus::Success) {
        item.status = st;
        return false;
      }
      item.value = value;
      int32_t scaled = 0;
      item.status = GetScaledUsageValue(d, collectionIndex_, ReportType::Input, item.usagePage, item.usage, &scaled, rep);
      // A failed scaling only zeroes scaledValue; the raw value is still kept and the item is
      // marked as set.
      item.scaledValue = item.status == HidStatus::Success ? scaled : 0;
    }
    item.isSet = 1;
  }
  return true;
}

}  // namespace hid
