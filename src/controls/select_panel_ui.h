#pragma once
// CSelectPanelUI ("SelectPanel"): a vertical layout that holds a device
// picture's key buttons and selects them with a rubber band. A press of the
// left button on the panel (not on a key) starts the band; while the pointer
// moves the band spans the press point and the pointer, both included; on
// release every "DeviceKeyButton" inside the panel becomes selected when its
// rectangle touches the band and deselected otherwise, and the panel raises
// "click_select_end". A press and release without a move changes nothing.

#include <QPoint>
#include <QRect>

#include "platform/dui/container.h"

namespace controls {

class CDeviceKeyButtonUI;

class CSelectPanelUI : public dui::CVerticalLayoutUI {
 public:
  static constexpr const char* kClassName = "SelectPanel";
  static constexpr const char* kSelectEnd = "click_select_end";

  CSelectPanelUI();
  QString GetClass() const override;

  bool IsPressed() const { return pressed_; }
  bool IsSelecting() const { return selecting_; }
  // The band in the panel's coordinates (empty when none was drawn yet).
  QRect GetSelectionRect() const { return selection_; }
  // Every key button inside the panel, in tree order.
  QList<CDeviceKeyButtonUI*> GetKeyButtons() const;
  // The key buttons whose selected flag is set.
  QList<CDeviceKeyButtonUI*> GetSelectedKeyButtons() const;

  void DoEvent(dui::TEventUI& event) override;

 private:
  void ShowBand(bool show);

  bool pressed_ = false;
  bool selecting_ = false;
  QPoint start_;
  QPoint current_;
  QRect selection_;
  QWidget* band_ = nullptr;  // drawn above the keys while selecting
};

}  // namespace controls
