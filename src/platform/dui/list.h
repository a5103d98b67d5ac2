#pragma once
// Lists: CListUI (a scrolling column of rows) with its rows
// CListLabelElementUI (a line of text) and CListContainerElementUI (a row
// holding other controls, laid out side by side). Combo boxes use the same
// rows (see combo.h).
//
// A press on a row raises "itemclick" from the row, then selects it and
// raises "itemselect" from the list (wParam new index, lParam old index) when
// the selection changed; a double click or Enter raises "itemactivate" from
// the row. SelectItem from code raises nothing unless asked.

#include <QList>

#include "platform/dui/container.h"
#include "platform/dui/label.h"

namespace dui {

// Looks of the rows, kept by their owner.
struct TListInfoUI {
  int nFont = -1;
  UINT uTextStyle = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  QMargins rcTextPadding{8, 0, 8, 0};
  ARGB dwTextColor = 0;
  ARGB dwBkColor = 0;
  ARGB dwSelectedTextColor = 0;
  ARGB dwSelectedBkColor = 0;
  ARGB dwHotTextColor = 0;
  ARGB dwHotBkColor = 0;
  ARGB dwDisabledTextColor = 0;
  ARGB dwLineColor = 0;
  // Reads the item* attributes of lists and combos; false for other names.
  bool SetAttribute(const QString& name, const QString& value, bool* ok);
};

class IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual TListInfoUI* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  virtual bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = false) = 0;
  virtual int GetItemIndex(CControlUI* item) const = 0;
  // A row was pressed (by the user).
  virtual void ItemClicked(CControlUI* item, UINT keyState) = 0;
};

class IListItemUI {
 public:
  virtual ~IListItemUI() = default;
  IListOwnerUI* GetOwner() const { return owner_; }
  void SetOwner(IListOwnerUI* owner) { owner_ = owner; }
  int GetIndex() const;
  bool IsSelected() const { return selected_; }
  // Marks the row and repaints it (the owner keeps its own selection in
  // step; use the owner's SelectItem or Select to change the selection).
  virtual void SetSelectedState(bool selected);
  bool IsHot() const { return hot_; }
  virtual void SetHot(bool hot);
  // Raises "itemactivate" (not on a disabled row).
  virtual bool Activate();
  // Selects or unselects this row through its owner, raising "itemselect"
  // when asked: a list unselects just this row, a drop-down clears its
  // selection when this row is the selected one; without an owner only the
  // mark changes.
  bool Select(bool select = true, bool triggerEvent = false);

  // The row's state and Select are shared by every row class; each row class
  // is a control and an IListItemUI at once.

 protected:
  IListOwnerUI* owner_ = nullptr;
  bool selected_ = false;
  bool hot_ = false;
};

class CListLabelElementUI : public CLabelUI, public IListItemUI {
 public:
  CListLabelElementUI();
  QString GetClass() const override;
  QSize EstimateSize(QSize available) override;
  bool SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(QPainter& painter, const QRect& rc) override;
  void PaintText(QPainter& painter, const QRect& rc) override;
  void PaintBorder(QPainter& painter, const QRect& rc) override;
};

class CListContainerElementUI : public CHorizontalLayoutUI, public IListItemUI {
 public:
  QString GetClass() const override;
  bool SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(QPainter& painter, const QRect& rc) override;
  void PaintBorder(QPainter& painter, const QRect& rc) override;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
 public:
  CListUI();
  QString GetClass() const override;

  TListInfoUI* GetListInfo() override { return &info_; }
  int GetCurSel() const override { return curSel_; }
  int GetItemIndex(CControlUI* item) const override { return CContainerUI::GetItemIndex(item); }
  // Selects one row (-1 clears the selection); in a multi-selection list the
  // others are cleared too.
  bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = false) override;
  // Adds a row to the selection (multi-selection lists).
  bool SelectMultiItem(int index, bool triggerEvent = false);
  bool UnSelectItem(int index, bool triggerEvent = false);
  void UnSelectAllItems();
  QList<int> GetSelectedItems() const;
  bool IsMultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool on);
  // Scrolls so that the row is visible.
  void EnsureVisible(int index);
  void ItemClicked(CControlUI* item, UINT keyState) override;

  bool AddAt(CControlUI* control, int index) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  bool SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;

 protected:
  Qt::FocusPolicy PreferredFocusPolicy() const override { return Qt::StrongFocus; }

 private:
  IListItemUI* ItemAt(int index) const;
  int NextVisible(int from, int direction) const;
  void Changed(int old, bool triggerEvent);

  TListInfoUI info_;
  int curSel_ = -1;
  bool multiSelect_ = false;
};

// Paints a row background for its state (shared by the row classes).
void PaintListItemBackground(CControlUI* row, IListItemUI* item, QPainter& painter, const QRect& rc);

}  // namespace dui
