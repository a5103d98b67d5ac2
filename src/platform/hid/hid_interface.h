#pragma once
// One opened HID interface (one top-level collection) and the scratch path
// list used to enumerate interfaces.
//
// Reads and writes wait with poll() and can be released at once from another
// thread: Close, Reopen and destruction wake a pending Read or Write, wait
// until it has left, and only then close the descriptor (no descriptor is
// ever closed under a waiting thread). An interface opened on one collection
// of a node delivers only the input reports of that collection's report IDs,
// so two interfaces on one node (say the command and the event collection)
// each see their own reports.
//
// Threads: one reader and one writer at a time. Open, Reopen, Close and
// LoadCapabilities may come from any thread; they are serialised among
// themselves. The state accessors (path, attributes, capabilities, data
// items) return copies taken under the interface's lock, so a Close on
// another thread never frees what a caller still holds. The enumeration
// scratch (BeginEnumeration, NextPath, FreePathList) belongs to one thread.

#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/device_path.h"
#include "platform/hid/fd_io.h"
#include "platform/hid/hid_types.h"

namespace hid {

struct ReportDescriptor;

// One unpacked element of an input report: a button capability (the usages
// that are on) or one usage of a value capability.
struct HidDataItem {
  uint8_t isButtonData = 0;
  uint16_t usagePage = 0;
  HidStatus status = HidStatus::Success;  // of the last unpack
  uint32_t reportId = 0;
  uint32_t isSet = 0;  // the last unpack filled this item
  // button part
  uint32_t usageMin = 0;
  uint32_t usageMax = 0;
  uint32_t maxUsageListLength = 0;
  std::vector<uint16_t> usageList;  // maxUsageListLength entries; in-range usages first, then 0
  // value part
  uint16_t usage = 0;
  uint32_t value = 0;
  int32_t scaledValue = 0;
};

class CHidInterface {
 public:
  CHidInterface();
  ~CHidInterface();
  CHidInterface(const CHidInterface&) = delete;
  CHidInterface& operator=(const CHidInterface&) = delete;

  // --- enumeration
  // Resets the iterator and fills the path list. False when enumeration failed.
  bool BeginEnumeration();
  static bool Enumerate(std::vector<std::string>& list);
  // The next path of the list, or nullptr when exhausted. The list keeps it.
  const std::string* NextPath();
  void FreePathList();
  uint32_t PathCount() const { return static_cast<uint32_t>(paths_.size()); }

  // --- open and close
  // Without read and write access the interface is opened for its identity
  // and capabilities only. Exclusive: no other write access to the interface
  // at the same time (an advisory lock that every opener here honours).
  // Overlapped is kept for callers' sake; every wait here has a time-out.
  bool Open(std::string_view path, bool read, bool write, bool overlapped, bool exclusive);
  bool Reopen();
  // Reloads the capabilities of the open interface (Open does this already);
  // not while a Read is pending.
  bool LoadCapabilities();
  void Close();
  bool IsOpen() const;

  // Over an already open report descriptor, e.g. one end of a socket pair in
  // the tests; `backend` selects the framing (hidraw strips the 0 ID byte of
  // devices without report IDs). Takes ownership of fd.
  bool OpenOnDescriptor(int fd, Backend backend, std::span<const uint8_t> reportDescriptor, int collection,
                        const HidAttributes& attributes, std::string_view path);

  // --- I/O; time-outs in milliseconds, sys::kInfinite allowed.
  // False on time-out, abort, hang-up or failure. After a hang-up the
  // interface stays gone: further reads wait out their time-out (or an abort)
  // instead of failing in a tight loop, and writes fail at once.
  bool Read(uint8_t* buffer, uint32_t length, uint32_t* transferred, uint32_t timeoutMs);
  bool Write(const uint8_t* buffer, uint32_t length, uint32_t* transferred, uint32_t timeoutMs);
  // An output report through the control pipe where supported (the headset's light stream).
  bool SetOutputReport(const uint8_t* buffer, uint32_t length, uint32_t timeoutMs = 1000);
  bool IsGone() const { return gone_.load(); }
  IoResult LastResult() const { return lastResult_.load(); }

  // Fills the input data items of the report's ID from one input report.
  bool UnpackInputReport(const uint8_t* report, uint32_t length);

  // --- state (filled while open, empty after Close); copies
  std::string DevicePath() const;
  HidCaps Capabilities() const;
  HidAttributes Attributes() const;
  uint32_t InterfaceNumber() const;
  uint32_t CollectionNumber() const;
  // The items as the last UnpackInputReport left them.
  std::vector<HidDataItem> DataItems(ReportType type) const;
  std::vector<HidButtonCaps> ButtonCaps(ReportType type) const;
  std::vector<HidValueCaps> ValueCaps(ReportType type) const;
  // A zeroed report of the type's length.
  std::vector<uint8_t> ReportBuffer(ReportType type) const;
  bool ReadPending() const { return readPending_.load(); }
  bool WritePending() const { return writePending_.load(); }

 private:
  bool OpenNode(const std::string& path, int* fd, int* lockFd, Backend* backend, std::vector<uint8_t>* descriptor,
                HidAttributes* attributes);
  bool ReopenLocked();
  void CloseLocked();
  bool BuildCapabilities(std::span<const uint8_t> descriptor, int collectionIndex, const std::string& path);
  void FreeCapabilities();
  bool BeginOp(int* fd, Backend* backend);
  void EndOp();
  void CloseDescriptor();
  bool Publish(int fd, int lockFd, Backend backend);

  // enumeration scratch
  std::vector<std::string> paths_;
  uint32_t iterator_ = 0;

  // Open, Reopen, Close and LoadCapabilities one at a time; taken before
  // opMutex_ and capsMutex_.
  std::mutex lifeMutex_;

  // open flags; written under lifeMutex_ (the path also under capsMutex_)
  bool read_ = false;
  bool write_ = false;
  bool overlapped_ = false;
  bool exclusive_ = false;
  std::string devicePath_;

  // descriptor state; I/O threads only touch it between BeginOp and EndOp
  mutable std::mutex opMutex_;
  std::condition_variable opIdle_;
  int fd_ = -1;
  int lockFd_ = -1;  // holds the exclusive/shared advisory lock
  Backend backend_ = Backend::Hidraw;
  int activeOps_ = 0;
  bool closing_ = false;
  AbortSignal abort_;
  std::atomic<bool> readPending_{false};
  std::atomic<bool> writePending_{false};
  std::atomic<bool> gone_{false};
  std::atomic<IoResult> lastResult_{IoResult::Ok};

  // path, attributes and capabilities; guarded by capsMutex_ against Close
  // during an unpack or a copy
  mutable std::mutex capsMutex_;
  std::shared_ptr<const ReportDescriptor> descriptor_;
  int collectionIndex_ = -1;
  HidCaps caps_;
  HidAttributes attributes_;
  std::vector<uint8_t> reportBuffers_[kReportTypeCount];
  std::vector<HidDataItem> items_[kReportTypeCount];
  std::bitset<256> inputIds_;  // report IDs this collection reads
  bool usesReportIds_ = false;
  uint32_t interfaceNumber_ = 0;
  uint32_t collectionNumber_ = 0;
};

}  // namespace hid
