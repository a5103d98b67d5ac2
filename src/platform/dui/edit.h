/*
 * Declares the one-line and several-line text controls. Each derives from CLabelUI for attributes,
 * colors and padding and owns a Qt editor child that holds the live text, so GetText reads the
 * child while SetText first passes through the label. PaintText is empty in both because the child
 * draws the text.
 */
#pragma once
// Text entry: CEditUI (one line) and CRichEditUI (several lines). Typing
// raises "textchanged"; Enter raises "return"; gaining and losing the focus
// raise "setfocus" and "killfocus". SetText raises nothing.

#include "platform/dui/label.h"

class QLineEdit;
class QPlainTextEdit;

namespace dui {

class CEditUI : public CLabelUI {
 public:
  CEditUI();
  QString GetClass() const override;

  QString GetText() const override;
  void SetText(const QString& text) override;
  // Reads the child's limit, so after SetMaxChar(0) it reports 32767 and not 0.
  int GetMaxChar() const;
  void SetMaxChar(int max);
  bool IsNumberOnly() const { return numberOnly_; }
  void SetNumberOnly(bool on);
  bool IsPasswordMode() const;
  void SetPasswordMode(bool on);
  bool IsReadOnly() const;
  void SetReadOnly(bool on);
  QString GetTipValue() const { return tipValue_; }
  void SetTipValue(const QString& tip);
  ARGB GetTipValueColor() const { return tipValueColor_; }
  void SetTipValueColor(ARGB color);
  // Selection by character positions; end -1 means the end of the text, and
  // start == end puts the caret there.
  void SetSel(int start, int end);
  void SetSelAll();
  void SetSelNone();
  QString GetSelText() const;

  // The child is created with the control as its Qt parent, so it lives exactly as long as the
  // control.
  QLineEdit* GetLineEdit() const { return edit_; }

  bool SetAttribute(const QString& name, const QString& value) override;
  void PaintText(QPainter&, const QRect&) override {}
  void OnScaleChanged() override;
  void OnLanguageChanged() override;
  void ApplyMouseTransparency() override;
  void SetEnabled(bool enabled = true) override;

 protected:
  // Both tab and click can focus the control, and the focus is forwarded to the child through its
  // focus proxy.
  Qt::FocusPolicy PreferredFocusPolicy() const override { return Qt::StrongFocus; }
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void ApplyLook();

 private:
  QLineEdit* edit_;
  bool numberOnly_ = false;
  QString tipValue_;
  ARGB tipValueColor_ = 0;
  QString shownText_;  // last resolved resource text
};

class CRichEditUI : public CLabelUI {
 public:
  CRichEditUI();
  QString GetClass() const override;

  QString GetText() const override;
  void SetText(const QString& text) override;
  // Returns the stored limit, which is 0 when there is none, unlike CEditUI's value read from its
  // child.
  int GetMaxChar() const { return maxChar_; }
  void SetMaxChar(int max);
  bool IsReadOnly() const;
  void SetReadOnly(bool on);
  bool IsWantReturn() const { return wantReturn_; }
  void SetWantReturn(bool on) { wantReturn_ = on; }
  QString GetTipValue() const { return tipValue_; }
  void SetTipValue(const QString& tip);
  ARGB GetTipValueColor() const { return tipValueColor_; }
  void SetTipValueColor(ARGB color);
  // Same clamping rules as CEditUI::SetSel, and start > end selects backward.
  void SetSel(int start, int end);
  void SetSelAll();

  QPlainTextEdit* GetTextEdit() const { return edit_; }

  bool SetAttribute(const QString& name, const QString& value) override;
  void PaintText(QPainter&, const QRect&) override {}
  void OnScaleChanged() override;
  void OnLanguageChanged() override;
  void ApplyMouseTransparency() override;

 protected:
  Qt::FocusPolicy PreferredFocusPolicy() const override { return Qt::StrongFocus; }
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void ApplyLook();

 private:
  QPlainTextEdit* edit_;
  int maxChar_ = 0;  // 0: no limit
  // While true, Enter inserts a line break; when false, Enter without Shift raises "return"
  // instead.
  bool wantReturn_ = true;
  // True while code replaces the text, so the textChanged handler neither trims nor notifies.
  bool settingText_ = false;
  QString tipValue_;
  ARGB tipValueColor_ = 0;
};

}  // namespace dui
