#pragma once
// Reads `struct input_event` records from one evdev node (or anything that
// delivers them, such as a pipe in the tests) and turns the key, button and
// wheel events of each complete report into RawInput. After a SYN_DROPPED
// everything up to and including the next SYN_REPORT is dropped, as the
// kernel asks.

#include <linux/input.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/input/raw_input.h"

namespace input {

class EvdevReader {
 public:
  enum class ReadResult { Ok, WouldBlock, Gone };

  // numLock: asked for the Num Lock state when a key is read; null means the
  // reader follows Num Lock presses itself, starting from "on".
  EvdevReader(bool keys, bool buttons, std::function<bool()> numLock = nullptr);

  // Reads what fd has now (non-blocking fd) and delivers the complete reports.
  // Gone: the node went away (unplugged) or the other end closed.
  ReadResult ReadAvailable(int fd, const RawSink& sink);

  // One record, as read. Delivers the collected report on SYN_REPORT. Records
  // of kinds the hook does not report are ignored here.
  void Feed(const input_event& ev, const RawSink& sink);

  // Called with every record of each complete report (before its events
  // are delivered), so a grabbed node's report can be passed on in part.
  void SetReportObserver(std::function<void(const std::vector<input_event>&)> observer) {
    reportObserver_ = std::move(observer);
  }

 private:
  bool keys_;
  bool buttons_;
  std::function<bool()> numLock_;
  bool trackedNumLock_ = true;
  bool dropping_ = false;
  std::vector<RawInput> pending_;
  std::vector<input_event> report_;
  std::function<void(const std::vector<input_event>&)> reportObserver_;
  uint8_t partial_[sizeof(input_event)] = {};
  size_t partialLength_ = 0;
};

}  // namespace input
