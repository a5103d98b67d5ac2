#pragma once
// Containers: children are arranged by a Qt layout of ours that follows the
// layout format (fixed sizes, shares of the rest, padding, inset, child
// padding and alignment, floating children, vertical scrolling).
//
//   CContainerUI        every child fills the inner rectangle
//   CHorizontalLayoutUI children side by side
//   CVerticalLayoutUI   children one below the other
//   CTabLayoutUI        one child shown at a time

#include <QList>

#include "platform/dui/control.h"

class QScrollBar;

namespace dui {

class CContainerUI : public CControlUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  QString GetClass() const override;
  QList<CControlUI*> GetChildControls() const override { return items_; }

  CControlUI* GetItemAt(int index) const;
  int GetItemIndex(CControlUI* control) const;
  bool SetItemIndex(CControlUI* control, int index);
  int GetCount() const { return items_.size(); }
  virtual bool Add(CControlUI* control);
  virtual bool AddAt(CControlUI* control, int index);
  // Removes a child and deletes it (later, so a control may remove itself
  // from its own handler) unless doNotDestroy; then the caller owns it.
  virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
  virtual bool RemoveAt(int index, bool doNotDestroy = false);
  virtual void RemoveAll();
  // The first control of the subtree with that name.
  CControlUI* FindSubControl(const QString& name) const;

  QMargins GetInset() const { return inset_; }
  void SetInset(const QMargins& inset);
  int GetChildPadding() const { return childPadding_; }
  void SetChildPadding(int padding);
  Align GetChildAlign() const { return childAlign_; }
  void SetChildAlign(Align align);
  Align GetChildVAlign() const { return childVAlign_; }
  void SetChildVAlign(Align align);
  bool IsMouseChildEnabled() const { return !blocksChildMouse_; }
  void SetMouseChildEnabled(bool enabled = true);

  // Vertical scrolling when the children need more height than there is.
  void EnableScrollBar(bool enableVertical = true);
  bool IsScrollBarEnabled() const { return scrollEnabled_; }
  int GetScrollPos() const;
  int GetScrollRange() const;
  void SetScrollPos(int pos);
  void LineUp();
  void LineDown();
  void PageUp();
  void PageDown();
  // Scrolls so that the child's rectangle is inside the visible part.
  void EnsureChildVisible(CControlUI* child);

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  bool SetAttribute(const QString& name, const QString& value) override;
  void SetMouseEnabled(bool enabled = true) override;
  void DoEvent(TEventUI& event) override;
  void OnScaleChanged() override;

  // Places the children inside rc (the container's own rectangle).
  virtual void ArrangeChildren(const QRect& rc);

 protected:
  bool event(QEvent* e) override;
  void ApplyMouseTransparency() override;
  // The rectangle children are placed in: rc less inset and scroll bar.
  QRect InnerRect(const QRect& rc) const;
  // Places floating children (relative to rc); true for a floating child.
  bool PlaceFloat(CControlUI* child, const QRect& rc);
  // Stacked arrangement: each child fills inner (less its padding).
  int ArrangeStacked(const QRect& inner);
  // Lines children up along one axis; returns the length the children need.
  int ArrangeLinear(const QRect& inner, bool horizontal, int scroll);
  void UpdateScrollBar(int contentHeight, const QRect& rc);
  void ReparentChild(CControlUI* control, int index);
  void DetachChild(CControlUI* control);

  QList<CControlUI*> items_;
  QMargins inset_;
  int childPadding_ = 0;
  Align childAlign_ = Align::Start;
  Align childVAlign_ = Align::Start;
  bool scrollEnabled_ = false;
  QScrollBar* vscroll_ = nullptr;
  int contentHeight_ = 0;
  bool arranging_ = false;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  QString GetClass() const override;
  void ArrangeChildren(const QRect& rc) override;
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  QString GetClass() const override;
  void ArrangeChildren(const QRect& rc) override;
};

class CTabLayoutUI : public CContainerUI {
 public:
  QString GetClass() const override;
  int GetCurSel() const { return curSel_; }
  // Shows page index; raises "tabselect" (wParam new, lParam old) when asked.
  bool SelectItem(int index, bool triggerEvent = false);
  bool SelectItem(CControlUI* control, bool triggerEvent = false);
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;
  bool SetAttribute(const QString& name, const QString& value) override;
  void ArrangeChildren(const QRect& rc) override;

 private:
  void ShowOnly(int index);
  int curSel_ = -1;
  int initialSel_ = -1;  // "selectedid" of the layout, until that page exists
};

}  // namespace dui
