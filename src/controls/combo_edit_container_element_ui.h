#pragma once
// CComboEditContainerElementUI ("ComboEditContainerElement"): a list row
// whose content comes from the layout kLayout, with the children "text1",
// "text2" and "delay_edit". A click (press and release on the row) raises
// "itemclick" and selects the row; with Ctrl held it toggles the row's
// selection instead. Enter on the row raises "return"; its timers raise
// "timer" and a right click "menu" (when its context menu is used). The row
// is hot while the pointer is over it.
//
// The row watches its window's notifications: a "selectchanged" from one of
// its children, or a "return" from its delay edit, sets its changed flag,
// which its owner reads and clears.
//
// "normalimage", "hotimage" and "selectedimage" are accepted and ignored.

#include <QPointer>

#include "platform/dui/list.h"
#include "platform/dui/notify.h"

namespace dui {
class CEditUI;
}

namespace controls {

class CComboEditContainerElementUI : public dui::CListContainerElementUI, public dui::INotifyUI {
 public:
  static constexpr const char* kClassName = "ComboEditContainerElement";
  static constexpr const char* kLayout = "XML\\CustomControlXML\\ComboEditElementItem.xml";

  CComboEditContainerElementUI();
  ~CComboEditContainerElementUI() override;
  QString GetClass() const override;

  dui::CControlUI* GetText1() const { return text1_.data(); }
  dui::CControlUI* GetText2() const { return text2_.data(); }
  dui::CEditUI* GetDelayEdit() const;

  bool IsChanged() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }

  void DoInit() override;
  void SetManager(dui::CPaintManagerUI* manager, dui::CControlUI* parent, bool init = true) override;
  bool SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(dui::TEventUI& event) override;
  void Notify(dui::TNotifyUI& msg) override;

 protected:
  Qt::FocusPolicy PreferredFocusPolicy() const override { return Qt::ClickFocus; }

 private:
  bool Contains(const dui::CControlUI* control) const;
  // A click's selection: select, or with Ctrl toggle.
  void ClickSelect(bool toggle);

  QPointer<dui::CControlUI> text1_, text2_, delayEdit_;
  bool changed_ = false;
  bool pressed_ = false;
};

}  // namespace controls
