#include "shell/routing/panel_rows.h"

namespace shell::routing {

std::vector<RouteRow> AssembleRoutes() {
  std::vector<RouteRow> rows;
  // The keyboard page's rows come first: "polling_rate_option_" is also the
  // mouse page's, and the keyboard's row passes the mouse's on.
  for (const RouteRow& r : KeyboardRows()) rows.push_back(r);
  for (auto panel : {WindowRows, ProfileBarRows, DevicePageRows, DeviceListRows, KeyCaptureRows, DpiEditRows,
                     ShootRows, HeadsetAudioRows, MouseRows, LightRows, KeySetRows, MacroRows}) {
    std::vector<RouteRow> more = panel();
    rows.insert(rows.end(), more.begin(), more.end());
  }
  for (RouteRow& row : SkinRows()) rows.push_back(row);
  const std::vector<RouteRow> sync = SyncRows();
  rows.insert(rows.end(), sync.begin(), sync.end());
  return rows;
}

}  // namespace shell::routing
