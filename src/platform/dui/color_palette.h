#pragma once
// CColorPaletteUI: picks a colour. The upper area holds hue (left to right)
// against saturation (top to bottom); the bar below holds brightness. A
// press or drag raises "colorchanged" (while dragging at most every 50 ms,
// and once more when the button is let go). SetSelectColor raises nothing.
// The colour set is the colour read back, exactly (the markers show the
// nearest place on the areas). A disabled palette is drawn faded and takes
// no input.

#include <QImage>

#include "platform/dui/control.h"

namespace dui {

class CColorPaletteUI : public CControlUI {
 public:
  CColorPaletteUI();
  QString GetClass() const override;

  ARGB GetSelectColor() const;  // always opaque
  void SetSelectColor(ARGB color);
  int GetPalletHeight() const { return palletHeight_; }
  void SetPalletHeight(int height);
  int GetBarHeight() const { return barHeight_; }
  void SetBarHeight(int height);
  QString GetThumbImage() const { return thumbImage_; }
  void SetThumbImage(const QString& image);

  bool SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(QPainter& painter, const QRect& rc) override;

 protected:
  Qt::FocusPolicy PreferredFocusPolicy() const override { return Qt::ClickFocus; }

 private:
  QRect PalletRect() const;
  QRect BarRect() const;
  void PickAt(QPoint pt, bool fromPress);
  void NotifyChanged(bool force);
  // The colour at the markers' place.
  ARGB ColourFromMarkers() const;

  int hue_ = 0;           // 0..359
  double sat_ = 1.0;      // 0..1
  double val_ = 1.0;      // 0..1
  ARGB selected_ = 0xFFFF0000u;  // what GetSelectColor returns
  int palletHeight_ = 0;  // 0: what the bar leaves
  int barHeight_ = 12;
  QString thumbImage_;
  enum class Drag { None, Pallet, Bar } drag_ = Drag::None;
  QImage palletCache_;
  double palletCacheVal_ = -1;
  uint32_t lastNotify_ = 0;
  ARGB lastNotified_ = 0;
};

}  // namespace dui
