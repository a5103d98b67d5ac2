/*
 * Implements the two text controls. CLabelUI draws its text inside the scaled text padding, and
 * with auto width on it sizes itself to the measured text. CTextUI only swaps the default style
 * for top-aligned word wrapping. Any change that can alter the measured width asks the parent to
 * lay out again: new text, toggling auto width, or a language change for resource text.
 */
#include "platform/dui/label.h"

#include <QFontMetrics>

namespace dui {

CLabelUI::CLabelUI() { SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS); }

QString CLabelUI::GetClass() const { return QStringLiteral("Label"); }

void CLabelUI::SetText(const QString& text) {
  CControlUI::SetText(text);
  if (autoCalcWidth_) NeedParentUpdate();
}

void CLabelUI::SetAutoCalcWidth(bool on) {
  autoCalcWidth_ = on;
  NeedParentUpdate();
}

int CLabelUI::GetTextWidth() const {
  const QFontMetrics fm(GetQFont(GetFont()));
  const QMargins p = Scale(GetTextPadding());
  return fm.horizontalAdvance(GetText()) + p.left() + p.right();
}

QSize CLabelUI::EstimateSize(QSize available) {
  QSize s = CControlUI::EstimateSize(available);
  // A fixed width wins, because the measured width only replaces the base estimate when
  // GetFixedWidth() is 0; a 120-pixel text with 4+4 padding gives a width of 129.
  if (autoCalcWidth_ && GetFixedWidth() == 0) s.setWidth(GetTextWidth() + 1);
  return s;
}

bool CLabelUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("autocalcwidth")) {
    auto b = ParseBool(value);
    if (!b) return false;
    SetAutoCalcWidth(*b);
    return true;
  }
  return CControlUI::SetAttribute(name, value);
}

void CLabelUI::PaintText(QPainter& painter, const QRect& rc) {
  DrawText(painter, rc.marginsRemoved(Scale(GetTextPadding())), GetText(), CurrentTextColor(), GetTextStyle());
}

void CLabelUI::OnLanguageChanged() {
  CControlUI::OnLanguageChanged();
  // Only resource text can change with the language, so plain text needs no new layout.
  if (autoCalcWidth_ && IsResourceText()) NeedParentUpdate();
}

CTextUI::CTextUI() { SetTextStyle(DT_LEFT | DT_TOP | DT_WORDBREAK); }

QString CTextUI::GetClass() const { return QStringLiteral("Text"); }

}  // namespace dui
