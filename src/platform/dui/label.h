#pragma once
// Text controls: CLabelUI (one line by default) and CTextUI (wrapped text).

#include "platform/dui/control.h"

namespace dui {

class CLabelUI : public CControlUI {
 public:
  CLabelUI();
  QString GetClass() const override;
  void SetText(const QString& text) override;
  bool IsAutoCalcWidth() const { return autoCalcWidth_; }
  void SetAutoCalcWidth(bool on);
  // Width of the text in the label's font, with its text padding.
  int GetTextWidth() const;
  QSize EstimateSize(QSize available) override;
  bool SetAttribute(const QString& name, const QString& value) override;
  void PaintText(QPainter& painter, const QRect& rc) override;
  void OnLanguageChanged() override;

 protected:
  bool UsesText() const override { return true; }

 private:
  bool autoCalcWidth_ = false;
};

class CTextUI : public CLabelUI {
 public:
  CTextUI();
  QString GetClass() const override;
};

}  // namespace dui
