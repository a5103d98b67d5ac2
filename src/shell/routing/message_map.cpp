/*
 * Registers one window handler: when the "macro_action" control sends "itemactivate", it opens the
 * macro action menu at the pointer, aligned left and top. The menu window is held in a shared
 * holder that the handler keeps for as long as it lives.
 */
#include "shell/routing/message_map.h"

#include <QCursor>

#include <memory>

#include "platform/dui/menu.h"
#include "platform/dui/notify.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"

namespace shell::routing {

void InstallMessageMap(CMainWnd& window) {
  // The open menu lives as long as the handler, which the window owns.
  auto menu = std::make_shared<std::unique_ptr<dui::CMenuWnd>>();
  window.AddNotifyHandler(QStringLiteral("itemactivate"), QStringLiteral("macro_action"),
                          [&window, menu](dui::TNotifyUI&) {
                            // Resetting first closes any menu still open before the new one is
                            // created.
                            menu->reset();
                            *menu = dui::CMenuWnd::CreateMenu(
                                QString::fromLatin1(kMacroActionMenu), QCursor::pos(), window.GetPaintManager(),
                                dui::CMenuWnd::eMenuAlignment_Left | dui::CMenuWnd::eMenuAlignment_Top);
                            if (!*menu) sys::DebugOutF("macro action menu \"%s\" cannot be read", kMacroActionMenu);
                          });
}

}  // namespace shell::routing
