/*
 * Wraps a Qt line editor (CEditUI) and a Qt plain-text editor (CRichEditUI) as children of a label
 * control. The label keeps the attributes, colors, font, text style and padding, and the child
 * editor holds and draws the text. Each control forwards the child's signals as notifications, and
 * through an event filter turns the child's focus events into its own. Setters that change colors,
 * font, padding or alignment call ApplyLook, which restyles the child and places it inside the
 * padded rect. SetText passes through the label's text handling first and then fills the child
 * without raising a notification.
 */
#include "platform/dui/edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"

namespace dui {
namespace {
// Fallback colors used when the matching setting is 0: the tip color in SetTipColor, and the text
// and disabled colors in ApplyLook. The selection color is used as is, with no setting of its own.
constexpr ARGB kDefaultTipColor = 0xFF7A828E;
constexpr ARGB kSelectionColor = 0xFF2F6F68;
constexpr ARGB kDefaultTextColor = 0xFFE6E8EB;
constexpr ARGB kDefaultDisabledTextColor = 0xFF6B7280;

// The tip is looked up as a resource text id only when the control uses resource text. An empty
// lookup result falls back to the tip itself, so a literal tip that is no id still shows.
QString ResolveTip(const CControlUI* c, const QString& tip) {
  if (!c->IsResourceText() || tip.isEmpty()) return tip;
  const QString t = CResourceManager::GetInstance()->GetText(tip);
  return t.isEmpty() ? tip : t;
}

// Both editors take the same limit and tip attributes; nullopt for any other.
template <typename Edit>
std::optional<bool> SetEditAttribute(Edit* edit, const QString& name, const QString& value) {
  // Returns false for a value that does not parse, so the caller can report it, and true once the
  // value is applied. A maxchar of 0 or less means 32767 for CEditUI and no limit for CRichEditUI.
  if (name == QLatin1String("maxchar")) {
    auto v = ParseInt(value);
    if (!v) return false;
    edit->SetMaxChar(*v);
    return true;
  }
  if (name == QLatin1String("tipvalue")) {
    edit->SetTipValue(value);
    return true;
  }
  if (name == QLatin1String("tipvaluecolor")) {
    auto c = ParseColor(value);
    if (!c) return false;
    edit->SetTipValueColor(*c);
    return true;
  }
  return std::nullopt;
}

// Selection ends as character positions inside a text of len characters; a
// negative one means the end of the text.
std::pair<int, int> ClampSelection(int start, int end, int len) {
  // Example with len 5: (2, -1) gives (2, 5), and (-1, 9) gives (5, 5). Start may still be above
  // end after clamping.
  return {std::clamp(start < 0 ? len : start, 0, len), std::clamp(end < 0 ? len : end, 0, len)};
}

void SetTipColor(QWidget* edit, ARGB tipColor) {
  QPalette pal = edit->palette();
  // A tip color of 0 picks the default. The placeholder role colors the editor's tip text.
  pal.setColor(QPalette::PlaceholderText, ToQColor(tipColor ? tipColor : kDefaultTipColor));
  edit->setPalette(pal);
}

// Focus changes of the inner editor are the control's own focus changes.
int FocusEventType(const QEvent* e) {
  // Returns 0 for any other event, which the callers treat as not a focus event.
  if (e->type() == QEvent::FocusIn) return UIEVENT_SETFOCUS;
  if (e->type() == QEvent::FocusOut) return UIEVENT_KILLFOCUS;
  return 0;
}
}  // namespace

// --- single line -------------------------------------------------------------------

CEditUI::CEditUI() : edit_(new QLineEdit(this)) {
  // The initial limit is 255 characters until a maxchar attribute or SetMaxChar changes it.
  edit_->setFrame(false);
  edit_->setMaxLength(255);
  // The filter lets eventFilter see the child's focus events. The focus proxy makes focusing the
  // control focus the child.
  edit_->installEventFilter(this);
  setFocusProxy(edit_);
  ApplyFocusPolicy();
  // textEdited fires only for user edits and not for setText, so SetText raises no "textchanged".
  QObject::connect(edit_, &QLineEdit::textEdited, this, [this] { SendNotify(QString::fromLatin1(notify::kTextChanged)); });
  QObject::connect(edit_, &QLineEdit::returnPressed, this, [this] { SendNotify(QString::fromLatin1(notify::kReturn)); });
  // Padding is set before ApplyLook so the first geometry already leaves room for it.
  SetTextPadding(QMargins(4, 0, 4, 0));
  ApplyLook();
}

QString CEditUI::GetClass() const { return QStringLiteral("Edit"); }

QString CEditUI::GetText() const { return edit_->text(); }

// The label stores the text and may resolve it as resource text. shownText_ keeps the resolved
// string so OnLanguageChanged can tell whether the user has edited it. The child is only reset
// when its text differs, which leaves the caret alone when the text is unchanged.
void CEditUI::SetText(const QString& text) {
  CControlUI::SetText(text);
  shownText_ = CControlUI::GetText();
  if (edit_->text() != shownText_) edit_->setText(shownText_);
}

void CEditUI::OnLanguageChanged() {
  CLabelUI::OnLanguageChanged();
  if (!IsResourceText()) return;
  // Only a text the user has not changed follows the language.
  if (edit_->text() == shownText_) {
    shownText_ = CControlUI::GetText();
    edit_->setText(shownText_);
  }
  // The tip is resolved again whether or not the text was kept.
  edit_->setPlaceholderText(ResolveTip(this, tipValue_));
}

int CEditUI::GetMaxChar() const { return edit_->maxLength(); }
// A limit of 0 or less falls back to 32767 rather than 0, which would block all typing. GetMaxChar
// then reports 32767.
void CEditUI::SetMaxChar(int max) { edit_->setMaxLength(max > 0 ? max : 32767); }

void CEditUI::SetNumberOnly(bool on) {
  numberOnly_ = on;
  if (on) {
    // The pattern accepts only digit strings, including the empty one, so non-digit keys are
    // rejected while typing. QLineEdit does not validate text given by setText, so SetText can
    // still put in anything.
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
  } else {
    edit_->setValidator(nullptr);
  }
}

bool CEditUI::IsPasswordMode() const { return edit_->echoMode() == QLineEdit::Password; }
void CEditUI::SetPasswordMode(bool on) { edit_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }
bool CEditUI::IsReadOnly() const { return edit_->isReadOnly(); }
void CEditUI::SetReadOnly(bool on) { edit_->setReadOnly(on); }

void CEditUI::SetTipValue(const QString& tip) {
  tipValue_ = tip;
  edit_->setPlaceholderText(ResolveTip(this, tip));
}

void CEditUI::SetTipValueColor(ARGB color) {
  tipValueColor_ = color;
  ApplyLook();
}

// Equal ends only move the caret. Otherwise the selection runs from start for end - start
// characters.
void CEditUI::SetSel(int start, int end) {
  std::tie(start, end) = ClampSelection(start, end, edit_->text().size());
  if (start == end) edit_->setCursorPosition(start);
  else edit_->setSelection(start, end - start);
}

void CEditUI::SetSelAll() { edit_->selectAll(); }
void CEditUI::SetSelNone() { edit_->deselect(); }
QString CEditUI::GetSelText() const { return edit_->selectedText(); }

// Checked in order: the attributes shared by both editors, then the three booleans, then the
// label. Only label attributes that affect the child's look trigger ApplyLook.
bool CEditUI::SetAttribute(const QString& name, const QString& value) {
  if (auto handled = SetEditAttribute(this, name, value)) return *handled;
  if (name == QLatin1String("numberonly") || name == QLatin1String("password") || name == QLatin1String("readonly")) {
    auto b = ParseBool(value);
    if (!b) return false;
    if (name == QLatin1String("numberonly")) SetNumberOnly(*b);
    else if (name == QLatin1String("password")) SetPasswordMode(*b);
    else SetReadOnly(*b);
    return true;
  }
  const bool ok = CLabelUI::SetAttribute(name, value);
  if (ok && (name == QLatin1String("textcolor") || name == QLatin1String("disabledtextcolor") ||
             name == QLatin1String("textpadding") || name == QLatin1String("align") || name == QLatin1String("font"))) {
    ApplyLook();
  }
  return ok;
}

void CEditUI::ApplyLook() {
  // The child's style sheet keeps its background transparent, so the label's own painting shows
  // behind the text.
  const ARGB text = GetTextColor() ? GetTextColor() : kDefaultTextColor;
  const ARGB disabled = GetDisabledTextColor() ? GetDisabledTextColor() : kDefaultDisabledTextColor;
  edit_->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;color:%1;"
                                      "selection-background-color:%2;}QLineEdit:disabled{color:%3;}")
                           .arg(FormatCssColor(text), FormatCssColor(kSelectionColor), FormatCssColor(disabled)));
  SetTipColor(edit_, tipValueColor_);
  edit_->setFont(GetQFont(GetFont()));
  const UINT style = GetTextStyle();
  // DT_CENTER takes precedence over DT_RIGHT, anything else is left-aligned, and the text is
  // always centered vertically.
  edit_->setAlignment(((style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft) |
                      Qt::AlignVCenter);
  // The padding is scaled by the control's scale, so the child stays inside the padded area at any
  // scale.
  edit_->setGeometry(rect().marginsRemoved(Scale(GetTextPadding())));
}

void CEditUI::OnScaleChanged() {
  CLabelUI::OnScaleChanged();
  ApplyLook();
}

void CEditUI::ApplyMouseTransparency() {
  CLabelUI::ApplyMouseTransparency();
  // The child gets the same mouse transparency, so clicks pass through it just as they pass
  // through the control.
  edit_->setAttribute(Qt::WA_TransparentForMouseEvents, testAttribute(Qt::WA_TransparentForMouseEvents));
}

void CEditUI::SetEnabled(bool enabled) {
  CLabelUI::SetEnabled(enabled);
  // The child is restyled after the label changes its enabled state.
  ApplyLook();
}

void CEditUI::resizeEvent(QResizeEvent* e) {
  CLabelUI::resizeEvent(e);
  // Keeps the child filling the padded rect whenever the control is resized.
  edit_->setGeometry(rect().marginsRemoved(Scale(GetTextPadding())));
}

bool CEditUI::eventFilter(QObject* watched, QEvent* e) {
  // Focus events are dispatched as the control's own events, then still handed to the base filter,
  // so the child handles them normally.
  if (watched == edit_) {
    if (const int type = FocusEventType(e)) {
      TEventUI ev = MakeEvent(type);
      Dispatch(ev);
    }
  }
  return CLabelUI::eventFilter(watched, e);
}

// --- several lines -----------------------------------------------------------------

CRichEditUI::CRichEditUI() : edit_(new QPlainTextEdit(this)) {
  edit_->setFrameShape(QFrame::NoFrame);
  // The document margin is 0 because the control's text padding already provides the inset.
  edit_->document()->setDocumentMargin(0);  // the control's text padding is the margin
  edit_->installEventFilter(this);
  // The viewport does not fill its background, so the label's painting shows behind the text.
  edit_->viewport()->setAutoFillBackground(false);
  setFocusProxy(edit_);
  ApplyFocusPolicy();
  // The defaults are top-left, word-wrapped text and 4 units of padding on every side.
  SetTextStyle(DT_LEFT | DT_TOP | DT_WORDBREAK);
  SetTextPadding(QMargins(4, 4, 4, 4));
  QObject::connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
    // setPlainText below raises textChanged again, and this flag stops that nested call. SetText
    // sets the same flag, so text set in code is neither trimmed nor notified.
    if (settingText_) return;
    if (maxChar_ > 0 && edit_->toPlainText().size() > maxChar_) {
      // Cut what goes past the limit, keeping the caret where typing was.
      settingText_ = true;
      QTextCursor cursor = edit_->textCursor();
      // Example: maxChar_ 5 and "XYabcde" with the caret at 2 after a paste gives "XYabc" with the
      // caret at 2. With the caret at 7 in "abcdefg", the result is "abcde" with the caret at 5.
      const int pos = std::min(cursor.position(), maxChar_);
      edit_->setPlainText(edit_->toPlainText().left(maxChar_));
      cursor = edit_->textCursor();
      cursor.setPosition(pos);
      edit_->setTextCursor(cursor);
      settingText_ = false;
    }
    // Sent after any trimming, and also for edits that needed none.
    SendNotify(QString::fromLatin1(notify::kTextChanged));
  });
  ApplyLook();
}

QString CRichEditUI::GetClass() const { return QStringLiteral("RichEdit"); }

QString CRichEditUI::GetText() const { return edit_->toPlainText(); }

// The label resolves the text and the child shows the label's result. The guard means the limit is
// not applied to this text.
void CRichEditUI::SetText(const QString& text) {
  CControlUI::SetText(text);
  settingText_ = true;
  edit_->setPlainText(CControlUI::GetText());
  settingText_ = false;
}

void CRichEditUI::OnLanguageChanged() {
  CLabelUI::OnLanguageChanged();
  // Only the tip follows a language change here; the child's text is not reset.
  edit_->setPlaceholderText(ResolveTip(this, tipValue_));
}

// A negative limit is stored as 0, meaning no limit. The limit is enforced only as edits arrive in
// the textChanged handler.
void CRichEditUI::SetMaxChar(int max) { maxChar_ = std::max(0, max); }
bool CRichEditUI::IsReadOnly() const { return edit_->isReadOnly(); }
void CRichEditUI::SetReadOnly(bool on) { edit_->setReadOnly(on); }

void CRichEditUI::SetTipValue(const QString& tip) {
  tipValue_ = tip;
  edit_->setPlaceholderText(ResolveTip(this, tip));
}

void CRichEditUI::SetTipValueColor(ARGB color) {
  tipValueColor_ = color;
  ApplyLook();
}

void CRichEditUI::SetSel(int start, int end) {
  std::tie(start, end) = ClampSelection(start, end, edit_->toPlainText().size());
  QTextCursor c = edit_->textCursor();
  // The anchor goes at start and the caret at end, so start > end selects backward and equal ends
  // just place the caret.
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  edit_->setTextCursor(c);
}

void CRichEditUI::SetSelAll() { edit_->selectAll(); }

bool CRichEditUI::SetAttribute(const QString& name, const QString& value) {
  if (auto handled = SetEditAttribute(this, name, value)) return *handled;
  // The alignment attribute is not in the restyle list below, because ApplyLook here does not map
  // the text style.
  if (name == QLatin1String("readonly") || name == QLatin1String("wantreturn")) {
    auto b = ParseBool(value);
    if (!b) return false;
    if (name == QLatin1String("readonly")) SetReadOnly(*b);
    else SetWantReturn(*b);
    return true;
  }
  const bool ok = CLabelUI::SetAttribute(name, value);
  if (ok && (name == QLatin1String("textcolor") || name == QLatin1String("disabledtextcolor") ||
             name == QLatin1String("textpadding") || name == QLatin1String("font"))) {
    ApplyLook();
  }
  return ok;
}

void CRichEditUI::ApplyLook() {
  const ARGB text = GetTextColor() ? GetTextColor() : kDefaultTextColor;
  const ARGB disabled = GetDisabledTextColor() ? GetDisabledTextColor() : kDefaultDisabledTextColor;
  // The style also draws a thin vertical scroll bar without arrow buttons over the transparent
  // background.
  edit_->setStyleSheet(
      QStringLiteral("QPlainTextEdit{background:transparent;border:none;color:%1;selection-background-color:%2;}"
                     "QPlainTextEdit:disabled{color:%3;}"
                     "QScrollBar:vertical{background:transparent;width:8px;margin:0;}"
                     "QScrollBar::handle:vertical{background:#4A515C;border-radius:4px;min-height:24px;}"
                     "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                     "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}")
          .arg(FormatCssColor(text), FormatCssColor(kSelectionColor), FormatCssColor(disabled)));
  SetTipColor(edit_, tipValueColor_);
  edit_->setFont(GetQFont(GetFont()));
  edit_->setGeometry(rect().marginsRemoved(Scale(GetTextPadding())));
}

void CRichEditUI::OnScaleChanged() {
  CLabelUI::OnScaleChanged();
  ApplyLook();
}

void CRichEditUI::ApplyMouseTransparency() {
  CLabelUI::ApplyMouseTransparency();
  const bool t = testAttribute(Qt::WA_TransparentForMouseEvents);
  edit_->setAttribute(Qt::WA_TransparentForMouseEvents, t);
  // The viewport needs the attribute too, because a QPlainTextEdit receives mouse input on its
  // viewport.
  edit_->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, t);
}

void CRichEditUI::resizeEvent(QResizeEvent* e) {
  CLabelUI::resizeEvent(e);
  edit_->setGeometry(rect().marginsRemoved(Scale(GetTextPadding())));
}

bool CRichEditUI::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edit_) {
    if (const int type = FocusEventType(e)) {
      TEventUI ev = MakeEvent(type);
      Dispatch(ev);
    }
    // With wantReturn_ off, Return or Enter without Shift raises "return" and returning true keeps
    // the key from the child. Shift+Enter still inserts a line break.
    if (e->type() == QEvent::KeyPress && !wantReturn_) {
      auto* k = static_cast<QKeyEvent*>(e);
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier)) {
        SendNotify(QString::fromLatin1(notify::kReturn));
        return true;
      }
    }
  }
  return CLabelUI::eventFilter(watched, e);
}

}  // namespace dui
