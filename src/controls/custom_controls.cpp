/*
 * Builds the full list of control classes to register: this library's twelve classes, merged with
 * those the caller passes, then sorted by their place in kCustomControlOrder and given to the
 * factory in that order. The returned names match the registration order.
 */
#include "controls/custom_controls.h"

#include <algorithm>
#include <cstring>

#include "controls/audio_record_ui.h"
#include "controls/chart_view_ui.h"
#include "controls/circle_progress_ui.h"
#include "controls/cloud_share_list_item_ui.h"
#include "controls/combo_edit_container_element_ui.h"
#include "controls/device_key_button_ui.h"
#include "controls/device_profile_ui.h"
#include "controls/hand_img_button_ui.h"
#include "controls/hand_img_select_button_ui.h"
#include "controls/redio_macro_button_ui.h"
#include "controls/select_panel_ui.h"
#include "controls/wnd_ui.h"

namespace controls {

std::vector<ControlClass> OwnControlClasses() {
  return {
      {"CCircleProgressUI", [] { return new CCircleProgressUI(); }},
      {"CChartViewUI", [] { return new CChartViewUI(); }},
      {"CWndUI", [] { return new CWndUI(); }},
      {"CSelectPanelUI", [] { return new CSelectPanelUI(); }},
      {"CDeviceKeyButtonUI", [] { return new CDeviceKeyButtonUI(); }},
      {"CCloudShareListItemUI", [] { return new CCloudShareListItemUI(); }},
      {"CComboEditContainerElementUI", [] { return new CComboEditContainerElementUI(); }},
      {"CHandImgButtonUI", [] { return new CHandImgButtonUI(); }},
      {"CHandImgSelectButtonUI", [] { return new CHandImgSelectButtonUI(); }},
      {"CRedioMacroButtonUI", [] { return new CRedioMacroButtonUI(); }},
      {"CAudioRecordUI", [] { return new CAudioRecordUI(); }},
      {"CDeviceProfileUI", [] { return new CDeviceProfileUI(); }},
  };
}

QStringList RegisterCustomControls(dui::CControlFactory& factory, const std::vector<ControlClass>& more) {
  std::vector<ControlClass> all = OwnControlClasses();
  for (const ControlClass& c : more) {
    // Entries lacking a name or a creator are skipped without notice.
    if (!c.name || !c.create) continue;
    // Names are matched by content, not pointer, since the caller's literals are separate strings.
    auto same = std::find_if(all.begin(), all.end(), [&](const ControlClass& o) { return std::strcmp(o.name, c.name) == 0; });
    // A caller's class replaces a library class of the same name in place; a name given twice in
    // more keeps the later entry.
    if (same != all.end()) *same = c;
    else all.push_back(c);
  }
  QStringList registered;
  auto rank = [](const char* name) {
    const auto begin = std::begin(kCustomControlOrder), end = std::end(kCustomControlOrder);
    const auto it = std::find_if(begin, end, [&](const char* n) { return std::strcmp(n, name) == 0; });
    // A name outside the order gets the array's length, so all such names tie behind every listed
    // name.
    return static_cast<size_t>(it - begin);  // names outside the order come last
  };
  // stable_sort keeps ties in collection order: library classes first, then the caller's in the
  // order given.
  std::stable_sort(all.begin(), all.end(), [&](const ControlClass& a, const ControlClass& b) { return rank(a.name) < rank(b.name); });
  for (const ControlClass& c : all) {
    factory.RegistControl(QString::fromLatin1(c.name), c.create);
    registered << QString::fromLatin1(c.name);
  }
  return registered;
}

}  // namespace controls
