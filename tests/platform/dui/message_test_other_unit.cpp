// A second translation unit registering the same names, as the files that
// use the hook messages do.
#include "platform/dui/messages.h"

namespace dui_test_other {
extern const dui::UINT kHookSingleKey = dui::RegisterWindowMessage("WM_HOOK_KEY_SINGLEKEY_MSG");
extern const dui::UINT kGameStart = dui::RegisterWindowMessage("Game_Start");
}  // namespace dui_test_other
