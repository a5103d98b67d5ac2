// The hook on real X11 (Xvfb), typed at through XTest: records in order,
// keys kept from other programs, lock keys, and the grab's end in every way
// the hook can end.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/input/input_hook.h"
#include "x11_fixture.h"

// environ is passed to posix_spawn below. The helper inherits the DISPLAY that the fixture set, so
// it connects to the same Xvfb.
extern char** environ;

namespace {

using input::HookEvent;
using input::InputHook;
using talvo::test::HookLog;
using talvo::test::XKey;

class X11Hook : public talvo::test::XvfbTest {
 protected:
  // The callback keeps a reference to log and runs on the hook's reader thread. Tests declare log
  // before the hook, so the hook is destroyed first.
  std::unique_ptr<InputHook> Start(HookLog& log, bool grab = true) {
    InputHook::Options options;
    options.backend = InputHook::Backend::X11;
    options.grabKeyboard = grab;
    std::string error;
    auto hook = InputHook::Start(options, [&log](const HookEvent& ev) { log.Add(ev); }, &error);
    // EXPECT is used here because this function returns a value. Callers assert on the result
    // themselves.
    EXPECT_NE(hook, nullptr) << error;
    if (hook) {
      EXPECT_STREQ(hook->BackendName(), "x11");
    }
    return hook;
  }
};

struct KeyExpect {
  uint32_t message, vk, scan, flags;
};

TEST_F(X11Hook, KeysArriveAsRecordsInOrderAndReachNoOtherProgram) {
  HookLog log;
  auto hook = Start(log);
  ASSERT_TRUE(hook);
  auto& x = *other_;
  x.Tap(XKey(KEY_A));
  x.Key(XKey(KEY_RIGHTCTRL), true);
  x.Tap(XKey(KEY_HOME));
  x.Key(XKey(KEY_RIGHTCTRL), false);
  x.Key(XKey(KEY_LEFTALT), true);
  x.Tap(XKey(KEY_TAB));
  x.Key(XKey(KEY_LEFTALT), false);
  x.Tap(XKey(KEY_KPENTER));
  // Each tap gives a press record and a release record, and releases add 0x80 to the flags. RCtrl,
  // Home and Num Enter carry 0x01, matching their extended rows. While LAlt is held, Alt and Tab
  // use 0x0104/0x0105 and carry 0x20.
  const KeyExpect expected[] = {
      {0x0100, 'A', 0x1E, 0x00},   {0x0101, 'A', 0x1E, 0x80},   {0x0100, 0xA3, 0x1D, 0x01},
      {0x0100, 0x24, 0x47, 0x01},  {0x0101, 0x24, 0x47, 0x81},  {0x0101, 0xA3, 0x1D, 0x81},
      {0x0104, 0xA4, 0x38, 0x20},  {0x0104, 0x09, 0x0F, 0x20},  {0x0105, 0x09, 0x0F, 0xA0},
      {0x0105, 0xA4, 0x38, 0xA0},  {0x0100, 0x0101, 0x1C, 0x01}, {0x0101, 0x0101, 0x1C, 0x81},
  };
  ASSERT_TRUE(log.WaitCount(std::size(expected)));
  const auto events = log.Take();
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(events[i].isKey);
    EXPECT_EQ(events[i].message, expected[i].message);
    EXPECT_EQ(events[i].key.vkCode, expected[i].vk);
    EXPECT_EQ(events[i].key.scanCode, expected[i].scan);
    EXPECT_EQ(events[i].key.flags, expected[i].flags);
  }
  // Zero presses at the other client show the grab kept every key from it.
  EXPECT_EQ(x.TakeKeyPresses(), 0) << "a key reached the focused window of another program";
}

TEST_F(X11Hook, MouseButtonsAndWheelsWithThePointerPosition) {
  HookLog log;
  auto hook = Start(log);
  ASSERT_TRUE(hook);
  auto& x = *other_;
  x.MovePointer(100, 150);
  x.Button(1, true);
  x.Button(1, false);
  x.Button(3, true);
  x.Button(8, true);
  x.Button(9, false);
  x.Button(4, true);
  x.Button(4, false);
  x.Button(5, true);
  struct MouseExpect {
    uint32_t message, data;
  };
  // Button 4's release adds no record, so nine button calls give seven records. Buttons 8 and 9
  // put 1 and 2 in the high 16 bits. The wheel records hold 0x0078 (120) for button 4 and 0xFF88
  // (-120 as a signed 16-bit value) for button 5.
  const MouseExpect expected[] = {{0x0201, 0}, {0x0202, 0}, {0x0204, 0}, {0x020B, 0x00010000},
                                  {0x020C, 0x00020000}, {0x020A, 0x00780000}, {0x020A, 0xFF880000}};
  ASSERT_TRUE(log.WaitCount(std::size(expected)));
  const auto events = log.Take();
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(events[i].isKey);
    EXPECT_EQ(events[i].message, expected[i].message);
    EXPECT_EQ(events[i].mouse.mouseData, expected[i].data);
    EXPECT_TRUE(events[i].hasPosition);
    EXPECT_EQ(events[i].mouse.x, 100);
    EXPECT_EQ(events[i].mouse.y, 150);
  }
  // Buttons left down would stay pressed on the shared Xvfb into later tests.
  x.Button(3, false);
  x.Button(5, false);
}

TEST_F(X11Hook, CapsLockStillTogglesUnderTheGrab) {
  HookLog log;
  auto hook = Start(log);
  ASSERT_TRUE(hook);
  auto& x = *other_;
  const bool before = x.CapsLockOn();
  x.Tap(XKey(KEY_CAPSLOCK));
  ASSERT_TRUE(log.WaitCount(2));
  // The first of the two records is the press, and it carries Caps Lock's virtual key from the
  // table.
  EXPECT_EQ(log.Take()[0].key.vkCode, 0x14u);
  EXPECT_NE(x.CapsLockOn(), before);
  x.Tap(XKey(KEY_CAPSLOCK));
  ASSERT_TRUE(log.WaitCount(4));
  // The second tap restores the starting state, so the shared server is left as it was found.
  EXPECT_EQ(x.CapsLockOn(), before);
  EXPECT_EQ(x.TakeKeyPresses(), 0);
}

TEST_F(X11Hook, KeypadFollowsNumLock) {
  HookLog log;
  auto hook = Start(log);
  ASSERT_TRUE(hook);
  auto& x = *other_;
  x.Tap(XKey(KEY_KP7));
  x.Tap(XKey(KEY_NUMLOCK));
  x.Tap(XKey(KEY_KP7));
  x.Tap(XKey(KEY_NUMLOCK));
  // Four taps give eight records, so events[0] and events[4] are the two KP7 presses. The second
  // Num Lock tap restores the state.
  ASSERT_TRUE(log.WaitCount(8));
  const auto events = log.Take();
  // The two presses had opposite Num Lock states, whatever the state was before.
  const uint32_t first = events[0].key.vkCode, second = events[4].key.vkCode;
  // 0x67 is KP7's Num Lock on virtual key and 0x24 its Num Lock off one.
  EXPECT_TRUE((first == 0x67 && second == 0x24) || (first == 0x24 && second == 0x67)) << first << " " << second;
  EXPECT_EQ(events[0].key.scanCode, 0x47u);
  EXPECT_EQ(events[4].key.scanCode, 0x47u);
}

TEST_F(X11Hook, WithoutTheGrabKeysStillReachOtherPrograms) {
  HookLog log;
  // Without the grab, the hook still receives both records of the tap.
  auto hook = Start(log, /*grab=*/false);
  ASSERT_TRUE(hook);
  other_->Tap(XKey(KEY_S));
  ASSERT_TRUE(log.WaitCount(2));
  EXPECT_TRUE(other_->WaitKeyPress(XKey(KEY_S), 10000));
}

TEST_F(X11Hook, EndingTheHookReleasesTheGrab) {
  HookLog log;
  auto hook = Start(log);
  ASSERT_TRUE(hook);
  other_->Tap(XKey(KEY_A));
  ASSERT_TRUE(log.WaitCount(2));
  EXPECT_EQ(other_->TakeKeyPresses(), 0);
  // Destroying the hook must end the grab. After that, the next key reaches the other client.
  hook.reset();
  other_->Tap(XKey(KEY_B));
  EXPECT_TRUE(other_->WaitKeyPress(XKey(KEY_B), 10000));
}

// The callback throws on the first event. The reader is expected to stop, the callback to run
// exactly once and the keyboard to be released.
TEST_F(X11Hook, AReaderThatFailsReleasesTheGrab) {
  std::atomic<int> calls{0};
  InputHook::Options options;
  options.backend = InputHook::Backend::X11;
  std::string error;
  auto hook = InputHook::Start(
      options,
      [&calls](const HookEvent&) {
        ++calls;
        throw std::runtime_error("the window is gone");
      },
      &error);
  ASSERT_TRUE(hook) << error;
  other_->Tap(XKey(KEY_A));
  // Hang guard only: the reader ends as soon as it has the first key.
  for (int i = 0; i < 1000 && hook->IsReading(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(hook->IsReading());
  EXPECT_EQ(calls.load(), 1);
  other_->Tap(XKey(KEY_C));
  EXPECT_TRUE(other_->WaitKeyPress(XKey(KEY_C), 10000));
}

TEST_F(X11Hook, TheGrabEndsWithAProcessEndedBySigterm) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(TALVO_INPUT_GRAB_HELPER), nullptr};
  pid_t pid = -1;
  // Standard output of the helper goes to the pipe, and the read end is closed in the child.
  ASSERT_EQ(posix_spawn(&pid, TALVO_INPUT_GRAB_HELPER, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  ::close(out[0]);
  ASSERT_EQ(line, "grabbed");

  other_->Tap(XKey(KEY_A));
  EXPECT_EQ(other_->TakeKeyPresses(), 0) << "the helper's grab did not keep the key";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  // Reaping the helper ensures it has ended before the next key is typed.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  other_->Tap(XKey(KEY_D));
  EXPECT_TRUE(other_->WaitKeyPress(XKey(KEY_D), 10000));
}

TEST_F(X11Hook, AnotherProgramsGrabMakesStartFailWithAReason) {
  // The other client takes the keyboard first. XSync makes sure the server has the grab before
  // Start tries its own.
  ASSERT_EQ(XGrabKeyboard(other_->Dpy(), DefaultRootWindow(other_->Dpy()), False, GrabModeAsync, GrabModeAsync,
                          CurrentTime),
            GrabSuccess);
  XSync(other_->Dpy(), False);
  InputHook::Options options;
  options.backend = InputHook::Backend::X11;
  std::string error;
  auto hook = InputHook::Start(options, [](const HookEvent&) {}, &error);
  EXPECT_EQ(hook, nullptr);
  EXPECT_NE(error.find("another program holds the keyboard"), std::string::npos) << error;
  // Ungrabbing and syncing keep the grab from reaching later tests on the shared server.
  XUngrabKeyboard(other_->Dpy(), CurrentTime);
  XSync(other_->Dpy(), False);
}

}  // namespace
