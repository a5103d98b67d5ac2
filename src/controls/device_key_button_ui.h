#pragma once
// CDeviceKeyButtonUI ("DeviceKeyButton"): a key or LED of a device picture.
// Over the button's own looks it draws the LED's light ("lightimage" tinted
// with the LED colour, at the LED brightness) and two marks: "keyunsetimage"
// and "keysetimage", each shown while its flag is 0. The selection panel
// around it sets the selected flag; a selected key looks pushed.
//
// A double click inside the enabled button raises "dbclick" (and, as for
// every button, the clicks of its presses).
//
// The device preview sets the light of every key up to 100 times a second:
// the pictures come prepared from ControlImageCache, and setting the light a
// key already shows does not repaint it.

#include "platform/dui/button.h"

namespace controls {

class CDeviceKeyButtonUI : public dui::CButtonUI {
 public:
  static constexpr const char* kClassName = "DeviceKeyButton";
  static constexpr const char* kDoubleClick = "dbclick";

  QString GetClass() const override;

  // The LED's light: on or off, its colour (red, green, blue; alpha is
  // ignored) and its brightness 0-255.
  void SetLight(bool on, dui::ARGB color, int brightness);
  bool IsLightOn() const { return lightOn_; }
  dui::ARGB GetLightColor() const { return 0xFF000000u | lightRgb_; }
  int GetLightBrightness() const { return brightness_; }

  // Mark flags: 0 shows the mark, anything else hides it (both start at 1).
  void SetKeySetMark(int flag);
  int GetKeySetMark() const { return keySetFlag_; }
  void SetKeyUnsetMark(int flag);
  int GetKeyUnsetMark() const { return keyUnsetFlag_; }

  void SetSelected(bool selected);
  bool IsSelected() const { return selected_; }

  QString GetLightImage() const { return lightImage_; }
  void SetLightImage(const QString& image);
  QString GetKeySetImage() const { return keySetImage_; }
  void SetKeySetImage(const QString& image);
  QString GetKeyUnsetImage() const { return keyUnsetImage_; }
  void SetKeyUnsetImage(const QString& image);
  // "gmnametextcolor" ("#RRGGBB", "RRGGBB" or with alpha) is read and kept;
  // nothing draws with it.
  dui::ARGB GetGmNameTextColor() const { return gmNameTextColor_; }

  bool SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(dui::TEventUI& event) override;
  void PaintStatusImage(QPainter& painter, const QRect& rc) override;

 protected:
  dui::ARGB StateTextColor() const override;

 private:
  // Draws a prepared picture of the description at rc's size.
  void DrawCached(QPainter& painter, const QString& description, const QRect& rc) const;

  QString lightImage_, keySetImage_, keyUnsetImage_;
  dui::ARGB gmNameTextColor_ = 0;
  bool lightOn_ = false;
  quint32 lightRgb_ = 0xFFFFFF;
  int brightness_ = 255;
  int keySetFlag_ = 1;
  int keyUnsetFlag_ = 1;
  bool selected_ = false;
};

}  // namespace controls
