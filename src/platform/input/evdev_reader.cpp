#include "platform/input/evdev_reader.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>

namespace input {

EvdevReader::EvdevReader(bool keys, bool buttons, std::function<bool()> numLock)
    : keys_(keys), buttons_(buttons), numLock_(std::move(numLock)) {}

EvdevReader::ReadResult EvdevReader::ReadAvailable(int fd, const RawSink& sink) {
  uint8_t buffer[64 * sizeof(input_event)];
  for (;;) {
    // A pipe may split a record; an evdev node never does.
    std::memcpy(buffer, partial_, partialLength_);
    const ssize_t n = ::read(fd, buffer + partialLength_, sizeof buffer - partialLength_);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return ReadResult::WouldBlock;
      return ReadResult::Gone;  // ENODEV after an unplug, or any other failure of the node
    }
    if (n == 0) return ReadResult::Gone;
    const size_t total = partialLength_ + static_cast<size_t>(n);
    const size_t whole = total / sizeof(input_event);
    for (size_t i = 0; i < whole; ++i) {
      input_event ev;
      std::memcpy(&ev, buffer + i * sizeof(input_event), sizeof ev);
      Feed(ev, sink);
    }
    partialLength_ = total - whole * sizeof(input_event);
    std::memcpy(partial_, buffer + whole * sizeof(input_event), partialLength_);
  }
}

void EvdevReader::Feed(const input_event& ev, const RawSink& sink) {
  if (ev.type == EV_SYN && ev.code == SYN_DROPPED) {
    // Records were lost; what was collected is incomplete, and so is
    // everything up to the next report's end.
    pending_.clear();
    report_.clear();
    dropping_ = true;
    return;
  }
  if (ev.type == EV_SYN && ev.code == SYN_REPORT) {
    if (dropping_) {
      dropping_ = false;
      return;
    }
    if (reportObserver_) reportObserver_(report_);
    report_.clear();
    std::vector<RawInput> ready;
    ready.swap(pending_);
    for (const RawInput& in : ready) sink(in);
    return;
  }
  if (dropping_) return;
  report_.push_back(ev);
  const uint32_t timeMs = static_cast<uint32_t>(ev.input_event_sec * 1000u + ev.input_event_usec / 1000u);
  RawInput in;
  in.timeMs = timeMs;
  if (ev.type == EV_KEY) {
    const bool isButton = ev.code >= BTN_MISC && ev.code < KEY_OK;
    if (isButton ? !buttons_ : !keys_) return;
    if (!isButton && ev.code == KEY_NUMLOCK && ev.value == 1) trackedNumLock_ = !trackedNumLock_;
    in.kind = isButton ? RawInput::Kind::Button : RawInput::Kind::Key;
    in.code = ev.code;
    in.value = ev.value;
    if (!isButton) in.numLock = numLock_ ? numLock_() : trackedNumLock_;
    pending_.push_back(in);
  } else if (ev.type == EV_REL && buttons_ && (ev.code == REL_WHEEL || ev.code == REL_HWHEEL)) {
    // The high-resolution wheel codes come with these; reading both would count twice.
    in.kind = ev.code == REL_WHEEL ? RawInput::Kind::Wheel : RawInput::Kind::HWheel;
    in.value = ev.value;
    pending_.push_back(in);
  }
}

}  // namespace input
