// The caption's skin button opens the skin window under it.

#include "platform/dui/notify.h"
#include "shell/main_wnd.h"
#include "shell/routing/panel_rows.h"
#include "shell/skin/skin_frame.h"

namespace shell::routing {

namespace {

void OpenSkinFrame(RouteCall& c) {
  if (!c.msg || !c.msg->pSender) return;
  // The frame deletes itself when it closes.
  auto* frame = new skin::CSkinFrame(c.msg->pSender);
  if (!frame->Open(c.window.GetHWND())) delete frame;
}

}  // namespace

std::vector<RouteRow> SkinRows() {
  return {
      Exact("click", "skinbtn", Gate::kNone, OpenSkinFrame, "XML\\main.xml"),
  };
}

}  // namespace shell::routing
