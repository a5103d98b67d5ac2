/*
 * Decides, for each main-window notification and menu command, whether a row of the assembled
 * route table runs and whether the window's own handling follows. RouteNotify logs the
 * notification, stops the two stop types, passes unrouted types through, and otherwise looks up
 * the first matching row. RouteMenuCommand does the same lookup under the menu type with no
 * message. Both hand a match to Run, which checks the row's device gate before calling its
 * handler.
 */
#include "shell/routing/notify_router.h"

#include <array>
#include <set>
#include <utility>

#include "platform/dui/container.h"
#include "platform/dui/control.h"
#include "panels/device_list/device_entry_target.h"
#include "platform/dui/notify.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"
#include "shell/routing/macro_list_event.h"
#include "shell/routing/panel_rows.h"

namespace shell::routing {

namespace {

// In the order the window tests them.
constexpr std::array<const char*, 10> kRoutedTypes = {
    "windowinit", "windowsize",       "colorchanged", "click",     "selectchanged",
    "valuechanged", "movevaluechanged", "itemselect", "killfocus", "click_select_end",
};
// Checked before any routing, so these return false even though no row handles them.
constexpr std::array<const char*, 2> kStopTypes = {"click_wpremove", "click_wpedit"};
// Raised by the panels themselves to tell others on their page.
constexpr std::array<const char*, 1> kPanelEventTypes = {kMacroListChanged};

template <size_t N>
bool OneOf(const QString& type, const std::array<const char*, N>& types) {
  // Case-sensitive comparison of type against each listed name in turn; an empty array matches
  // nothing.
  for (const char* t : types) {
    if (type == QLatin1String(t)) return true;
  }
  return false;
}

// A type and name written once; the UI thread is the only caller.
void LogMissOnce(const QString& type, const QString& name) {
  // Gains one entry per distinct type and name pair and is never cleared, so each miss is written
  // at most once while the program runs.
  static std::set<std::pair<QString, QString>> logged;
  if (!logged.emplace(type, name).second) return;
  sys::DebugOutF("%s \"%s\": no route takes it", type.toUtf8().constData(), name.toUtf8().constData());
}

// A control on some device page other than the selected one must not reach
// the selected device.
bool OnAnotherPage(CMainWnd& window, dui::CControlUI* sender, const RouteDevice& device) {
  auto* pages = dynamic_cast<dui::CContainerUI*>(window.GetPaintManager()->FindControl(QStringLiteral("device_switch")));
  // A null sender, or one outside the "device_switch" container, is never held back; only a sender
  // inside the pages but outside the selected device's page is.
  return sender && pages && IsInside(sender, pages) && !IsInside(sender, device.page);
}

void Run(CMainWnd& window, dui::TNotifyUI* msg, const QString& name, const RouteMatch& m) {
  // The device stays empty for ungated rows, so their handlers cannot rely on call.device.
  RouteCall call{window, msg, name, m.index, {}};
  // The checks run in order (gate by kind, open link, sender's page), and the first that fails
  // logs and drops the call.
  if (m.row->gate != Gate::kNone) {
    call.device = SelectedDevice(window);
    if (!GatePasses(m.row->gate, call.device.kind)) {
      sys::DebugOutF("%s \"%s\": %s", m.row->type, name.toUtf8().constData(),
                     call.device ? "not for the selected device" : "no device selected");
      return;
    }
    if (call.device.device && !call.device.device->IsLinkOpen()) {
      sys::DebugOutF("%s \"%s\": the selected device's link has gone", m.row->type, name.toUtf8().constData());
      return;
    }
    // Menu commands pass a null msg, so only the gate and link checks apply to them.
    if (msg && OnAnotherPage(window, msg->pSender, call.device)) {
      sys::DebugOutF("%s \"%s\": from a page that is not the selected device's", m.row->type,
                     name.toUtf8().constData());
      return;
    }
  }
  m.row->handler(call);
}

}  // namespace

const std::vector<RouteRow>& MainWindowRoutes() {
  // Built on the first call and kept for the program's life; the table is fixed after that.
  static const std::vector<RouteRow> rows = AssembleRoutes();
  return rows;
}

bool IsRoutedType(const QString& type) { return OneOf(type, kRoutedTypes) || OneOf(type, kPanelEventTypes); }

bool RouteNotify(CMainWnd& window, dui::TNotifyUI& msg) {
  const QString name = msg.pSender ? msg.pSender->GetName() : QString();
  if (msg.sType != QLatin1String("timer")) {
    sys::DebugOutF("%s %s", msg.sType.toUtf8().constData(), name.toUtf8().constData());
  }
  // Stop types are tested first, so they reach no row and the window's own handling is skipped.
  if (OneOf(msg.sType, kStopTypes)) return false;
  // Unrouted types skip the table lookup but still let the window handle them.
  if (!IsRoutedType(msg.sType)) return true;
  const RouteMatch m = FindRoute(MainWindowRoutes(), msg.sType, name);
  if (m.row) {
    Run(window, &msg, name, m);
  } else {
    LogMissOnce(msg.sType, name);
  }
  // True whether or not a row ran; only the stop types keep the window's handling from running.
  return true;
}

bool RouteMenuCommand(CMainWnd& window, const QString& item) {
  const RouteMatch m = FindRoute(MainWindowRoutes(), QString::fromLatin1(kMenuType), item);
  if (!m.row) {
    LogMissOnce(QString::fromLatin1(kMenuType), item);
    // Unlike notifications, an unmatched menu command reports false to its caller.
    return false;
  }
  Run(window, nullptr, item, m);
  return true;
}

}  // namespace shell::routing
