#pragma once
// CProgressUI (a bar showing a value between a minimum and a maximum) and
// CSliderUI (a progress bar the user drags: "movevaluechanged" while moving,
// "valuechanged" once the value is let go or changed with the keyboard).
// The mouse wheel does not change a slider, so scrolling a page never moves
// one by accident.

#include "platform/dui/label.h"

namespace dui {

class CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  QString GetClass() const override;

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal = true);
  int GetMinValue() const { return min_; }
  void SetMinValue(int min);
  int GetMaxValue() const { return max_; }
  void SetMaxValue(int max);
  int GetValue() const { return value_; }
  virtual void SetValue(int value);  // clamped to the range; raises nothing
  QString GetForeImage() const { return foreImage_; }
  void SetForeImage(const QString& image);
  ARGB GetForeColor() const { return foreColor_; }
  void SetForeColor(ARGB color);
  bool IsStretchForeImage() const { return stretchFore_; }
  void SetStretchForeImage(bool stretch);

  bool SetAttribute(const QString& name, const QString& value) override;
  void PaintStatusImage(QPainter& painter, const QRect& rc) override;

 protected:
  // Share of the range the value covers, 0..1.
  double Fraction() const;
  // The part of bar that the value fills.
  QRect FilledPart(const QRect& bar) const;

  bool horizontal_ = true;
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  QString foreImage_;
  ARGB foreColor_ = 0;
  bool stretchFore_ = true;
};

class CSliderUI : public CProgressUI {
 public:
  CSliderUI();
  QString GetClass() const override;

  int GetChangeStep() const { return step_; }
  void SetChangeStep(int step);
  QSize GetThumbSize() const { return thumbSize_; }
  void SetThumbSize(QSize size);
  int GetTrackSize() const { return trackSize_; }
  void SetTrackSize(int size);
  QString GetThumbImage() const { return thumbImage_; }
  void SetThumbImage(const QString& image);
  QString GetThumbHotImage() const { return thumbHotImage_; }
  void SetThumbHotImage(const QString& image);
  QString GetThumbPushedImage() const { return thumbPushedImage_; }
  void SetThumbPushedImage(const QString& image);
  bool IsSendMove() const { return sendMove_; }
  void SetSendMove(bool on) { sendMove_ = on; }
  // Thumb rectangle in control coordinates.
  QRect GetThumbRect() const;

  bool SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(QPainter& painter, const QRect& rc) override;
  void PaintStatusImage(QPainter& painter, const QRect& rc) override;

 protected:
  Qt::FocusPolicy PreferredFocusPolicy() const override { return Qt::StrongFocus; }

 private:
  QRect TrackRect() const;
  int ValueAt(QPoint pt) const;
  // Sets the value from input; raises "movevaluechanged" when it changed.
  void MoveTo(int value);
  void ChangeByKey(int delta);

  int step_ = 1;
  QSize thumbSize_{14, 14};
  int trackSize_ = 4;
  QString thumbImage_, thumbHotImage_, thumbPushedImage_;
  bool sendMove_ = true;
  bool dragging_ = false;
  bool thumbHot_ = false;
  int pressValue_ = 0;
  int dragOffset_ = 0;
};

}  // namespace dui
