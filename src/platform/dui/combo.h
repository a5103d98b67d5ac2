#pragma once
// CComboUI: a drop-down list. Its rows are list rows (usually
// CListLabelElementUI) shown in a pop-up below the box. Choosing a row
// raises "itemselect" (wParam new index, lParam old index) when the selection
// changed; opening raises "dropdown". Up and Down on the closed box step
// through the visible rows. Hidden rows are left out of the pop-up.

#include "platform/dui/button.h"
#include "platform/dui/list.h"

namespace dui {

class ComboPopup;

class CComboUI : public CButtonUI, public IListOwnerUI {
 public:
  CComboUI();
  ~CComboUI() override;
  QString GetClass() const override;
  QList<CControlUI*> GetChildControls() const override;

  // Rows.
  int GetCount() const;
  CControlUI* GetItemAt(int index) const;
  int GetItemIndex(CControlUI* item) const override;
  bool SetItemIndex(CControlUI* item, int index);
  bool Add(CControlUI* item);
  bool AddAt(CControlUI* item, int index);
  bool Remove(CControlUI* item, bool doNotDestroy = false);
  bool RemoveAt(int index, bool doNotDestroy = false);
  void RemoveAll();

  TListInfoUI* GetListInfo() override { return &info_; }
  int GetCurSel() const override { return curSel_; }
  // Selects row index (-1: none). Raises "itemselect" only when asked and
  // when the selection changed.
  bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = false) override;
  void ItemClicked(CControlUI* item, UINT keyState) override;

  // The selected row's text, else the combo's own text.
  QString GetText() const override;

  bool Activate() override;  // opens the pop-up
  void ShowDropDown();
  void HideDropDown();
  bool IsDropDownVisible() const;
  QSize GetDropBoxSize() const { return dropBoxSize_; }
  void SetDropBoxSize(QSize size) { dropBoxSize_ = size; }
  QString GetArrowImage() const { return arrowImage_; }
  void SetArrowImage(const QString& image);
  // The container of the pop-up's rows (its looks can be set, e.g. bkcolor).
  CVerticalLayoutUI* GetDropBox() const { return list_; }

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  bool SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintText(QPainter& painter, const QRect& rc) override;
  void PaintStatusImage(QPainter& painter, const QRect& rc) override;
  void OnScaleChanged() override;

 private:
  friend class ComboPopup;
  int NextVisible(int from, int direction) const;
  void PopupKey(int key);
  void SetHotIndex(int index);
  void PopupClosed();

  ComboPopup* popup_;
  CVerticalLayoutUI* list_;
  TListInfoUI info_;
  int curSel_ = -1;
  int hotIndex_ = -1;
  QSize dropBoxSize_;
  QString arrowImage_;
};

}  // namespace dui
