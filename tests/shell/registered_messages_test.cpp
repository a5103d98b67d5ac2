// Registered messages: the same name gives the same number in every source
// file, the numbers are registered numbers, and no two names share one.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/dui/messages.h"
#include "shell/hook_messages.h"
#include "shell/registered_messages.h"

// Only declared here, so its body lives in another source file. The test requires it to return the
// same constants as HookMessagesOfThisUnit, index for index with kGroupBNames.
std::vector<dui::UINT> HookMessagesOfOtherUnit();

namespace {

// The names in registration order, as other programs and the hook send them.
const std::vector<std::string> kGroupBNames = {
    "WM_HOOK_KEY_SINGLEKEY_MSG",     "WM_HOOK_KEY_HITKEY_MSG",        "WM_HOOK_KEY_KBMACRO_MSG",
    "WM_HOOK_KEY_MSMACRO_MSG",       "WM_HOOK_KEY_KBMACROSINGLE_MSG", "WM_HOOK_KEY_KBMACROPREVIOUS_MSG",
    "WM_HOOK_KEY_KBMACROLATER_MSG",  "WM_HOOK_MOU_SINGLEKEY_MSG",     "WM_HOOK_MOU_HITKEY_MSG",
    "WM_HOOK_MOU_KBMACRO_MSG",       "WM_HOOK_MOU_MSMACRO_MSG",       "WM_HOOK_KEY_MSMACROSINGLE_MSG",
    "WM_HOOK_KEY_MSMACROPREVIOUS_MSG", "WM_HOOK_KEY_MSMACROLATER_MSG", "UWM_MOUSERBUTTONDOWN_USER_MSG",
    "UWM_MOUSELBUTTONUP_USER_MSG",   "UWM_MOUSELBUTTONDOWN_USER_MSG", "UWM_MOUSERBUTTONUP_USER_MSG",
    "UWM_MOUSEMOVE_USER_MSG",        "Game_Start",                    "Game_End",
    "Game_Kill",                     "Game_Death"};

// Must list the constants in exactly the order of kGroupBNames, because the test pairs names and
// values by index.
std::vector<dui::UINT> HookMessagesOfThisUnit() {
  using namespace shell;
  return {WM_HOOK_KEY_SINGLEKEY_MSG, WM_HOOK_KEY_HITKEY_MSG,        WM_HOOK_KEY_KBMACRO_MSG,
          WM_HOOK_KEY_MSMACRO_MSG,   WM_HOOK_KEY_KBMACROSINGLE_MSG, WM_HOOK_KEY_KBMACROPREVIOUS_MSG,
          WM_HOOK_KEY_KBMACROLATER_MSG, WM_HOOK_MOU_SINGLEKEY_MSG,  WM_HOOK_MOU_HITKEY_MSG,
          WM_HOOK_MOU_KBMACRO_MSG,   WM_HOOK_MOU_MSMACRO_MSG,       WM_HOOK_KEY_MSMACROSINGLE_MSG,
          WM_HOOK_KEY_MSMACROPREVIOUS_MSG, WM_HOOK_KEY_MSMACROLATER_MSG, UWM_MOUSERBUTTONDOWN_USER_MSG,
          UWM_MOUSELBUTTONUP_USER_MSG, UWM_MOUSELBUTTONDOWN_USER_MSG, UWM_MOUSERBUTTONUP_USER_MSG,
          UWM_MOUSEMOVE_USER_MSG,    WM_GAME_START_MSG,             WM_GAME_END_MSG,
          WM_GAME_KILL_MSG,          WM_GAME_DEATH_MSG};
}

// The Windows API hands out registered message numbers only in 0xC000 through 0xFFFF. A value
// outside that range was not obtained by registration.
bool IsRegisteredNumber(dui::UINT m) { return m >= 0xC000 && m <= 0xFFFF; }

// For each hook message this checks four things: the number is in the registered range, both units
// see the same value, the number maps back to its name, and registering the name again returns the
// same number.
TEST(RegisteredMessagesTest, HookMessagesFromTwoSourceFilesCompareEqual) {
  const std::vector<dui::UINT> here = HookMessagesOfThisUnit();
  const std::vector<dui::UINT> there = HookMessagesOfOtherUnit();
  ASSERT_EQ(here.size(), kGroupBNames.size());
  ASSERT_EQ(there.size(), kGroupBNames.size());
  std::set<dui::UINT> distinct;
  for (size_t i = 0; i < here.size(); ++i) {
    SCOPED_TRACE(kGroupBNames[i]);
    EXPECT_TRUE(IsRegisteredNumber(here[i]));
    EXPECT_EQ(here[i], there[i]);
    // Registered under its own name, so a program registering the name meets it.
    EXPECT_EQ(dui::RegisteredMessageName(here[i]), kGroupBNames[i]);
    EXPECT_EQ(dui::RegisterWindowMessage(kGroupBNames[i]), here[i]);
    distinct.insert(here[i]);
  }
  // Two names sharing a number would collapse into one set entry, leaving the set shorter than the
  // name list.
  EXPECT_EQ(distinct.size(), kGroupBNames.size());
}

TEST(RegisteredMessagesTest, ProgramMessagesAreRegisteredUnderTheirStrings) {
  // The product message is registered by a call that reports success, so that call is asserted.
  // The GUID messages are registered by a call with no result.
  ASSERT_TRUE(shell::RegisterProductMessage());
  shell::RegisterGuidMessages();
  // Each pair binds a constant to the exact string it must be registered under. The strings are
  // compared verbatim, so any changed character would give a different number.
  const std::vector<std::pair<dui::UINT, std::string>> table = {
      {shell::UWM_PRODUCT_MSG, "TALVO QM640"},
      {shell::UWM_FORWARD_SETWND_MSG, "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}"},
      {shell::UWM_LIGHT_STATE_MSG, "{4695579F-999A-41d4-9FAF-EFFCE93EBF16}"},
      {shell::UWM_LIGHT_CONTROL_MSG, "{4695579F-999A-41d4-9FAF-EFFCE93EBF17}"},
      {shell::UWM_DEVICE_QUERY_MSG, "{4695579F-999A-41d4-9FAF-EFFCE93EBF18}"},
      {shell::UWM_AUDIO_RECORD_MSG, "{4695579F-999A-41d4-9FAF-EFFCE93EBE19}"},
  };
  std::set<dui::UINT> distinct;
  for (const auto& [value, name] : table) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsRegisteredNumber(value));
    EXPECT_EQ(dui::RegisterWindowMessage(name), value);
    distinct.insert(value);
  }
  EXPECT_EQ(distinct.size(), table.size());
  // Registering again changes nothing.
  const dui::UINT product = shell::UWM_PRODUCT_MSG;
  // A second registration must succeed and leave the constant's value as it was, so calling it
  // more than once does not renumber the message.
  ASSERT_TRUE(shell::RegisterProductMessage());
  EXPECT_EQ(shell::UWM_PRODUCT_MSG, product);
}

}  // namespace
