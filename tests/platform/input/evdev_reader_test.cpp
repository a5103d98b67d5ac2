// The evdev reader and backend fed with input_event records through pipes,
// standing in for /dev/input/event* nodes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/input/evdev_backend.h"
#include "platform/input/evdev_reader.h"
#include "platform/input/input_hook.h"

namespace {

using input::EvdevReader;
using input::RawInput;

// Builds one record. The default time of 5 s and 250000 µs is what makes the timeMs of 5250
// expected below.
input_event Ev(uint16_t type, uint16_t code, int32_t value, long sec = 5, long usec = 250000) {
  input_event ev{};
  ev.input_event_sec = sec;
  ev.input_event_usec = usec;
  ev.type = type;
  ev.code = code;
  ev.value = value;
  return ev;
}
// SYN_REPORT ends a report; the reader passes nothing on until it sees one.
input_event Syn() { return Ev(EV_SYN, SYN_REPORT, 0); }

// A nonblocking pipe standing in for an event node: ReadAvailable returns once it is drained
// instead of waiting. O_CLOEXEC keeps the ends out of child processes.
struct Pipe {
  int r = -1, w = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    r = fds[0];
    w = fds[1];
  }
  ~Pipe() {
    if (r >= 0) ::close(r);
    if (w >= 0) ::close(w);
  }
  // The whole batch goes in one write; pipe writes under PIPE_BUF are atomic, so the reader sees
  // it at once.
  void Write(const std::vector<input_event>& events) const {
    ASSERT_EQ(::write(w, events.data(), events.size() * sizeof(input_event)),
              static_cast<ssize_t>(events.size() * sizeof(input_event)));
  }
  // Setting w to -1 keeps the destructor from closing it again; the reader then sees end of file.
  void CloseWriter() {
    ::close(w);
    w = -1;
  }
  // Hands the read end to a caller that will own it; the destructor then leaves it alone.
  int TakeReader() {
    const int fd = r;
    r = -1;
    return fd;
  }
};

// Runs one ReadAvailable pass and collects every delivered input. result, when given, receives the
// pass's outcome.
std::vector<RawInput> ReadAll(EvdevReader& reader, int fd, EvdevReader::ReadResult* result = nullptr) {
  std::vector<RawInput> out;
  const auto r = reader.ReadAvailable(fd, [&](const RawInput& in) { out.push_back(in); });
  if (result) *result = r;
  return out;
}

TEST(EvdevReader, KeysButtonsAndWheelsOfCompleteReports) {
  Pipe p;
  EvdevReader reader(true, true);
  // MSC_SCAN and REL_X give no output. Only the key down, the repeat (value 2), the release, the
  // side button and one wheel step come out: five in all.
  p.Write({Ev(EV_MSC, MSC_SCAN, 0x70004), Ev(EV_KEY, KEY_A, 1), Syn(),
           Ev(EV_KEY, KEY_A, 2), Syn(),
           Ev(EV_KEY, KEY_A, 0), Syn(),
           Ev(EV_KEY, BTN_SIDE, 1), Ev(EV_REL, REL_X, 5), Ev(EV_REL, REL_WHEEL, -1), Ev(EV_REL, REL_WHEEL_HI_RES, -120),
           Syn()});
  const auto got = ReadAll(reader, p.r);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].kind, RawInput::Kind::Key);
  EXPECT_EQ(got[0].code, KEY_A);
  EXPECT_EQ(got[0].value, 1);
  // 5 s and 250000 µs give 5 * 1000 + 250000 / 1000 = 5250 ms.
  EXPECT_EQ(got[0].timeMs, 5250u);
  EXPECT_EQ(got[1].value, 2);
  EXPECT_EQ(got[2].value, 0);
  EXPECT_EQ(got[3].kind, RawInput::Kind::Button);
  EXPECT_EQ(got[3].code, BTN_SIDE);
  EXPECT_EQ(got[4].kind, RawInput::Kind::Wheel);  // the high-resolution copy is not counted again
  EXPECT_EQ(got[4].value, -1);
}

TEST(EvdevReader, NothingBeforeTheReportEnds) {
  Pipe p;
  EvdevReader reader(true, true);
  p.Write({Ev(EV_KEY, KEY_B, 1)});
  EXPECT_TRUE(ReadAll(reader, p.r).empty());
  p.Write({Syn()});
  EXPECT_EQ(ReadAll(reader, p.r).size(), 1u);
}

TEST(EvdevReader, ARecordSplitAcrossReadsIsJoined) {
  Pipe p;
  EvdevReader reader(true, true);
  const std::vector<input_event> events = {Ev(EV_KEY, KEY_C, 1), Syn()};
  const auto* bytes = reinterpret_cast<const uint8_t*>(events.data());
  const size_t total = events.size() * sizeof(input_event);
  // 10 bytes is less than one input_event, so nothing is complete yet; the reader must keep the
  // partial record for the next call.
  ASSERT_EQ(::write(p.w, bytes, 10), 10);
  EXPECT_TRUE(ReadAll(reader, p.r).empty());
  ASSERT_EQ(::write(p.w, bytes + 10, total - 10), static_cast<ssize_t>(total - 10));
  const auto got = ReadAll(reader, p.r);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, KEY_C);
}

TEST(EvdevReader, DroppedRecordsDiscardEverythingUpToTheNextReportEnd) {
  Pipe p;
  EvdevReader reader(true, true);
  // SYN_DROPPED throws away the whole report it is in, KEY_D before it and KEY_E after it; only
  // KEY_F's report survives.
  p.Write({Ev(EV_KEY, KEY_D, 1), Ev(EV_SYN, SYN_DROPPED, 0), Ev(EV_KEY, KEY_E, 1), Syn(),  // incomplete
           Ev(EV_KEY, KEY_F, 1), Syn()});
  const auto got = ReadAll(reader, p.r);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, KEY_F);
}

TEST(EvdevReader, KindsNotAskedForAreLeftOut) {
  Pipe p;
  // With the second flag off, BTN_LEFT and the wheel are left out even though they share KEY_G's
  // report.
  EvdevReader keysOnly(true, false);
  p.Write({Ev(EV_KEY, BTN_LEFT, 1), Ev(EV_REL, REL_WHEEL, 1), Ev(EV_KEY, KEY_G, 1), Syn()});
  const auto got = ReadAll(keysOnly, p.r);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, KEY_G);
}

TEST(EvdevReader, NumLockIsFollowedWithoutLeds) {
  Pipe p;
  EvdevReader reader(true, true);  // no LED query: starts "on" and follows presses
  // NumLock toggles on the press only: the first KP1 sees it on, the second sees it off, and the
  // release changes nothing. The four outputs are KP1, NumLock down, NumLock up and KP1.
  p.Write({Ev(EV_KEY, KEY_KP1, 1), Syn(), Ev(EV_KEY, KEY_NUMLOCK, 1), Syn(), Ev(EV_KEY, KEY_NUMLOCK, 0), Syn(),
           Ev(EV_KEY, KEY_KP1, 1), Syn()});
  const auto got = ReadAll(reader, p.r);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_TRUE(got[0].numLock);
  EXPECT_FALSE(got[3].numLock);
  bool led = true;
  // led is set to false only after the reader is built, and the report shows false, so the
  // callback's value is taken after construction.
  EvdevReader asked(true, true, [&] { return led; });
  led = false;
  p.Write({Ev(EV_KEY, KEY_KP1, 1), Syn()});
  EXPECT_FALSE(ReadAll(asked, p.r).at(0).numLock);
}

TEST(EvdevReader, EveryCompleteReportIsShownToTheObserver) {
  // A grabbed node passes lock keys and pointer events on per report; two
  // reports read at once must both be seen.
  Pipe p;
  EvdevReader reader(true, true);
  std::vector<std::vector<uint16_t>> reports;
  // The observer gets each report's records without the closing SYN_REPORT, as the expected code
  // lists show.
  reader.SetReportObserver([&](const std::vector<input_event>& report) {
    std::vector<uint16_t> codes;
    for (const auto& ev : report) codes.push_back(ev.code);
    reports.push_back(codes);
  });
  p.Write({Ev(EV_KEY, KEY_CAPSLOCK, 1), Syn(), Ev(EV_REL, REL_X, 3), Ev(EV_REL, REL_Y, -2), Syn(),
           Ev(EV_KEY, KEY_Z, 1), Ev(EV_SYN, SYN_DROPPED, 0), Syn()});
  ReadAll(reader, p.r);
  ASSERT_EQ(reports.size(), 2u);  // the dropped report is not passed on
  EXPECT_EQ(reports[0], (std::vector<uint16_t>{KEY_CAPSLOCK}));
  EXPECT_EQ(reports[1], (std::vector<uint16_t>{REL_X, REL_Y}));
}

TEST(EvdevReader, AClosedNodeIsGone) {
  Pipe p;
  EvdevReader reader(true, true);
  p.Write({Ev(EV_KEY, KEY_H, 1), Syn()});
  // With the write end closed, the read returns end of file once the queued bytes are drained.
  p.CloseWriter();
  EvdevReader::ReadResult result{};
  const auto got = ReadAll(reader, p.r, &result);
  EXPECT_EQ(got.size(), 1u);  // what came before the end is still delivered
  EXPECT_EQ(result, EvdevReader::ReadResult::Gone);
}

// --- the backend's reader thread over pipes --------------------------------

struct Collected {
  // The sink runs on the backend's thread, so the list is guarded by m and waiters are woken after
  // each addition.
  std::mutex m;
  std::condition_variable cv;
  std::vector<RawInput> events;
  void Add(const RawInput& in) {
    {
      std::lock_guard l(m);
      events.push_back(in);
    }
    cv.notify_all();
  }
  bool WaitCount(size_t n) {
    std::unique_lock l(m);
    // Waits at most 10 s, so a missing event fails the test instead of hanging it.
    return cv.wait_for(l, std::chrono::seconds(10), [&] { return events.size() >= n; });
  }
  std::vector<RawInput> Take() {
    std::lock_guard l(m);
    // Returns a copy taken under the lock.
    return events;
  }
};

TEST(EvdevBackend, ReadsEveryNodeAndLetsAnUnpluggedOneGo) {
  Pipe keyboard, mouse;
  Collected got;
  // Each node is {descriptor, path, keyboard, mouse}. TakeReader hands the read ends over to the
  // backend.
  std::vector<input::EvdevNode> nodes = {{keyboard.TakeReader(), "pipe-keyboard", true, false},
                                         {mouse.TakeReader(), "pipe-mouse", false, true}};
  // The grab is asked for; a pipe cannot be grabbed, which must not stop the reader.
  auto backend = input::StartEvdevBackendOnNodes({true, true, true}, [&](const RawInput& in) { got.Add(in); },
                                                 std::move(nodes));
  ASSERT_TRUE(backend->WaitNodeCount(2, 10000));
  // Two reports, the press and release of Q, give two events.
  keyboard.Write({Ev(EV_KEY, KEY_Q, 1), Syn(), Ev(EV_KEY, KEY_Q, 0), Syn()});
  ASSERT_TRUE(got.WaitCount(2));
  mouse.Write({Ev(EV_KEY, BTN_LEFT, 1), Syn()});
  ASSERT_TRUE(got.WaitCount(3));

  // The keyboard goes away in the middle of the grab.
  keyboard.CloseWriter();
  // End of file on the keyboard pipe must drop only that node; reading goes on for the mouse.
  ASSERT_TRUE(backend->WaitNodeCount(1, 10000));
  EXPECT_TRUE(backend->IsReading());
  mouse.Write({Ev(EV_KEY, BTN_LEFT, 0), Syn()});
  ASSERT_TRUE(got.WaitCount(4));
  const auto events = got.Take();
  EXPECT_EQ(events[0].code, KEY_Q);
  EXPECT_EQ(events[2].kind, RawInput::Kind::Button);
  EXPECT_EQ(events[3].value, 0);
  backend.reset();  // joins the reader
}

TEST(EvdevBackend, AThrowingSinkStopsTheReaderAndClosesEveryNode) {
  Pipe keyboard;
  std::vector<input::EvdevNode> nodes = {{keyboard.TakeReader(), "pipe-keyboard", true, false}};
  // The first event makes the sink throw. The backend must then stop reading and close its node,
  // so the count falls to 0.
  auto backend = input::StartEvdevBackendOnNodes(
      {true, true, true}, [](const RawInput&) { throw std::runtime_error("sink failed"); }, std::move(nodes));
  ASSERT_TRUE(backend->WaitNodeCount(1, 10000));
  keyboard.Write({Ev(EV_KEY, KEY_W, 1), Syn()});
  ASSERT_TRUE(backend->WaitNodeCount(0, 10000));  // closing a node ends its grab
  backend.reset();
}

}  // namespace

namespace {

TEST(InputHookStart, TestsReadNoRealInputUnlessTheyAskForTheirOwnServer) {
  // The test environment switches input reading off, so no test can grab the
  // keyboard of the machine it runs on.
  std::string error;
  auto hook = input::InputHook::Start({}, [](const input::HookEvent&) {}, &error);
  EXPECT_EQ(hook, nullptr);
  // The error names the environment variable that switched reading off.
  EXPECT_EQ(error, "reading input is switched off (TALVO_INPUT_BACKEND=none)");
}

}  // namespace
