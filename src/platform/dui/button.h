#pragma once
// Buttons: CButtonUI (looks per state, "click"), COptionUI (selectable, in
// an exclusive group or on its own, "selectchanged") and CCheckBoxUI (an
// option that also raises "checkclick").

#include "platform/dui/label.h"

namespace dui {

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  QString GetClass() const override;

  // Raises "click" when enabled; false otherwise.
  virtual bool Activate();

  UINT GetButtonState() const { return state_; }
  void SetButtonState(UINT state);

  QString GetNormalImage() const { return normalImage_; }
  void SetNormalImage(const QString& image);
  QString GetHotImage() const { return hotImage_; }
  void SetHotImage(const QString& image);
  QString GetPushedImage() const { return pushedImage_; }
  void SetPushedImage(const QString& image);
  QString GetFocusedImage() const { return focusedImage_; }
  void SetFocusedImage(const QString& image);
  QString GetDisabledImage() const { return disabledImage_; }
  void SetDisabledImage(const QString& image);
  QString GetForeImage() const { return foreImage_; }
  void SetForeImage(const QString& image);
  QString GetHotForeImage() const { return hotForeImage_; }
  void SetHotForeImage(const QString& image);
  QString GetPushedForeImage() const { return pushedForeImage_; }
  void SetPushedForeImage(const QString& image);

  ARGB GetHotBkColor() const { return hotBkColor_; }
  void SetHotBkColor(ARGB color);
  ARGB GetPushedBkColor() const { return pushedBkColor_; }
  void SetPushedBkColor(ARGB color);
  ARGB GetDisabledBkColor() const { return disabledBkColor_; }
  void SetDisabledBkColor(ARGB color);
  ARGB GetHotTextColor() const { return hotTextColor_; }
  void SetHotTextColor(ARGB color);
  ARGB GetPushedTextColor() const { return pushedTextColor_; }
  void SetPushedTextColor(ARGB color);
  ARGB GetFocusedTextColor() const { return focusedTextColor_; }
  void SetFocusedTextColor(ARGB color);

  bool SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(QPainter& painter, const QRect& rc) override;
  void PaintText(QPainter& painter, const QRect& rc) override;

 protected:
  Qt::FocusPolicy PreferredFocusPolicy() const override { return Qt::StrongFocus; }
  // The state with the widget's enabled and focus state folded in.
  UINT EffectiveState() const;
  // Fills the background of a state colour, with the border's rounding.
  void FillState(QPainter& painter, const QRect& rc, ARGB color);
  // Draws image, or fallback at half opacity (disabled looks).
  void DrawStateImage(QPainter& painter, const QRect& rc, const QString& image, const QString& fallback);
  virtual ARGB StateTextColor() const;

  UINT state_ = 0;

 private:
  QString normalImage_, hotImage_, pushedImage_, focusedImage_, disabledImage_;
  QString foreImage_, hotForeImage_, pushedForeImage_;
  ARGB hotBkColor_ = 0, pushedBkColor_ = 0, disabledBkColor_ = 0;
  ARGB hotTextColor_ = 0, pushedTextColor_ = 0, focusedTextColor_ = 0;
};

class COptionUI : public CButtonUI {
 public:
  QString GetClass() const override;

  bool IsSelected() const { return selected_; }
  // Selects or clears the option; the others of its group lose their
  // selection without a notification. Raises "selectchanged" only when asked.
  virtual void Selected(bool selected, bool triggerEvent = false);
  QString GetGroup() const { return group_; }
  void SetGroup(const QString& group);

  QString GetSelectedImage() const { return selectedImage_; }
  void SetSelectedImage(const QString& image);
  QString GetSelectedHotImage() const { return selectedHotImage_; }
  void SetSelectedHotImage(const QString& image);
  QString GetSelectedPushedImage() const { return selectedPushedImage_; }
  void SetSelectedPushedImage(const QString& image);
  QString GetSelectedDisabledImage() const { return selectedDisabledImage_; }
  void SetSelectedDisabledImage(const QString& image);
  QString GetSelectedForeImage() const { return selectedForeImage_; }
  void SetSelectedForeImage(const QString& image);
  ARGB GetSelectedBkColor() const { return selectedBkColor_; }
  void SetSelectedBkColor(ARGB color);
  ARGB GetSelectedHotBkColor() const { return selectedHotBkColor_; }
  void SetSelectedHotBkColor(ARGB color);
  ARGB GetSelectedTextColor() const { return selectedTextColor_; }
  void SetSelectedTextColor(ARGB color);

  // A click raises "click", then selects (in a group) or toggles the option
  // and raises "selectchanged" when the selection changed.
  bool Activate() override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  bool SetAttribute(const QString& name, const QString& value) override;
  void PaintStatusImage(QPainter& painter, const QRect& rc) override;

 protected:
  ARGB StateTextColor() const override;
  void ClearGroupPeers();

  bool selected_ = false;
  QString group_;

 private:
  QString selectedImage_, selectedHotImage_, selectedPushedImage_, selectedDisabledImage_, selectedForeImage_;
  ARGB selectedBkColor_ = 0, selectedHotBkColor_ = 0, selectedTextColor_ = 0;
};

class CCheckBoxUI : public COptionUI {
 public:
  QString GetClass() const override;
  // As an option, then "checkclick" with the new state in wParam.
  bool Activate() override;
  bool IsChecked() const { return IsSelected(); }
  void SetCheck(bool check, bool triggerEvent = false) { Selected(check, triggerEvent); }
};

}  // namespace dui
