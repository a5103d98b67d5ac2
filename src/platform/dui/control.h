#pragma once
// CControlUI: the base of every control. A control is a Qt widget that
// paints itself from its attributes (background colour and image, status
// images, text, border) and turns Qt input into control events (DoEvent).
//
// Coordinates: painting, events and sizes use the control's own coordinates
// in layout units; GetPos() alone is in the coordinates of the window, so
// rectangles of different controls can be compared.
//
// Setters never raise notifications; only user input (and the calls that
// take a "raise the notification" flag) do.

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "platform/dui/attributes.h"
#include "platform/dui/notify.h"
#include "platform/dui/types.h"

namespace dui {

class CPaintManagerUI;

// Control states (buttons, options, list items).
inline constexpr UINT UISTATE_FOCUSED = 0x01;
inline constexpr UINT UISTATE_SELECTED = 0x02;
inline constexpr UINT UISTATE_DISABLED = 0x04;
inline constexpr UINT UISTATE_HOT = 0x08;
inline constexpr UINT UISTATE_PUSHED = 0x10;
inline constexpr UINT UISTATE_READONLY = 0x20;
inline constexpr UINT UISTATE_CAPTURED = 0x40;

// Text style flags.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

class CControlUI : public QWidget {
 public:
  CControlUI();
  ~CControlUI() override;
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // Layout element name of the class ("Button", "SelectPanel", ...).
  virtual QString GetClass() const;

  QString GetName() const { return name_; }
  virtual void SetName(const QString& name);

  // Tree and window.
  CControlUI* GetParent() const { return parent_; }
  CPaintManagerUI* GetManager() const { return manager_; }
  // Joins (or leaves, with null) a paint manager; containers pass it on to
  // their children. With init, names are registered and DoInit runs once.
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
  virtual void DoInit() {}
  // Child controls in order (containers, combo items).
  virtual QList<CControlUI*> GetChildControls() const { return {}; }

  // Text. With resource text on, the stored text is a language id and
  // GetText() returns its translation (the id itself when there is none).
  virtual QString GetText() const;
  virtual void SetText(const QString& text);
  QString GetTextId() const { return text_; }  // stored text, unresolved
  bool IsResourceText() const { return resourceText_; }
  void SetResourceText(bool on);
  QString GetToolTip() const;
  void SetToolTip(const QString& text);
  ARGB GetTextColor() const { return textColor_; }
  void SetTextColor(ARGB color);
  ARGB GetDisabledTextColor() const { return disabledTextColor_; }
  void SetDisabledTextColor(ARGB color);
  int GetFont() const { return font_; }
  void SetFont(int id);  // font id of the paint manager; -1 is the default font
  UINT GetTextStyle() const { return textStyle_; }
  void SetTextStyle(UINT style);
  QMargins GetTextPadding() const { return textPadding_; }
  void SetTextPadding(const QMargins& padding);

  // Look.
  ARGB GetBkColor() const { return bkColor_; }
  void SetBkColor(ARGB color);
  QString GetBkImage() const { return bkImage_; }
  void SetBkImage(const QString& image);
  ARGB GetBorderColor() const { return borderColor_; }
  void SetBorderColor(ARGB color);
  ARGB GetFocusBorderColor() const { return focusBorderColor_; }
  void SetFocusBorderColor(ARGB color);
  int GetBorderSize() const { return borderSize_; }
  void SetBorderSize(int size);
  QSize GetBorderRound() const { return borderRound_; }
  void SetBorderRound(QSize radii);

  // Geometry (layout units; the paint manager's DPI scales them).
  QRect GetPos() const;                // in window coordinates
  void SetPos(const QRect& rcWindow);  // makes the control float at that place
  QMargins GetPadding() const { return padding_; }
  void SetPadding(const QMargins& padding);
  QSize GetFixedXY() const { return fixedXY_; }
  void SetFixedXY(QSize xy);  // position of a floating control in its parent
  int GetFixedWidth() const { return fixedWidth_; }
  void SetFixedWidth(int cx);
  int GetFixedHeight() const { return fixedHeight_; }
  void SetFixedHeight(int cy);
  int GetMinWidth() const { return minWidth_; }
  void SetMinWidth(int cx);
  int GetMaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int cx);
  int GetMinHeight() const { return minHeight_; }
  void SetMinHeight(int cy);
  int GetMaxHeight() const { return maxHeight_; }
  void SetMaxHeight(int cy);
  int GetWidth() const { return width(); }
  int GetHeight() const { return height(); }
  bool IsFloat() const { return float_; }
  void SetFloat(bool on);
  // Size wanted inside the given space (scaled); 0 in a direction means
  // "take a share of what is left".
  virtual QSize EstimateSize(QSize available);

  // State.
  bool IsVisible() const;  // own flag and every parent's
  bool IsOwnVisible() const { return visible_ && internVisible_; }  // this control's flags only
  virtual void SetVisible(bool visible = true);
  void SetInternVisible(bool visible);  // used by tab layouts
  bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled = true);
  bool IsMouseEnabled() const { return mouseEnabled_; }
  virtual void SetMouseEnabled(bool enabled = true);
  bool IsKeyboardEnabled() const { return keyboardEnabled_; }
  void SetKeyboardEnabled(bool enabled = true);
  bool IsFocused() const { return focused_; }
  virtual void SetFocus();
  bool IsContextMenuUsed() const { return menuUsed_; }
  void SetContextMenuUsed(bool used) { menuUsed_ = used; }

  // Data.
  QString GetUserData() const { return userData_; }
  void SetUserData(const QString& data) { userData_ = data; }
  UINT_PTR GetTag() const { return tag_; }
  void SetTag(UINT_PTR tag) { tag_ = tag; }
  QString GetVirtualWnd() const;  // own, else the nearest parent's
  void SetVirtualWnd(const QString& name) { virtualWnd_ = name; }

  // Attributes by name, as in layouts. False for a name the class does not
  // know or a value it cannot read.
  virtual bool SetAttribute(const QString& name, const QString& value);
  // name="value" pairs; false when the list is malformed or an attribute failed.
  bool ApplyAttributeList(const QString& list);
  bool ApplyAttributeList(const AttributeList& list);
  // The named style of the paint manager (false when there is none).
  bool ApplyStyle(const QString& styleName);

  // Repaint, and relayout of this control or its parent.
  void Invalidate();
  void NeedUpdate();
  void NeedParentUpdate();

  // Timers of this control (see CPaintManagerUI::SetTimer).
  bool SetTimer(UINT id, UINT elapseMs);
  bool KillTimer(UINT id);
  void KillTimer();

  virtual void DoEvent(TEventUI& event);
  virtual void DoPaint(QPainter& painter, const QRect& rc);
  virtual void PaintBkColor(QPainter& painter, const QRect& rc);
  virtual void PaintBkImage(QPainter& painter, const QRect& rc);
  virtual void PaintStatusImage(QPainter& painter, const QRect& rc);
  virtual void PaintText(QPainter& painter, const QRect& rc);
  virtual void PaintBorder(QPainter& painter, const QRect& rc);
  // Draws an image description into rc (control coordinates).
  bool DrawImage(QPainter& painter, const QString& description, const QRect& rc);
  // Draws text with this control's font (or the font of fontId) and style.
  void DrawText(QPainter& painter, const QRect& rc, const QString& text, ARGB color, UINT style,
                std::optional<int> fontId = std::nullopt);

  // The language changed: resource texts resolve again.
  virtual void OnLanguageChanged();
  // The DPI or the fonts changed.
  virtual void OnScaleChanged();

  // Layout units to pixels of the paint manager's DPI.
  int Scale(int value) const;
  QMargins Scale(const QMargins& m) const;
  QFont GetQFont(int id) const;  // the font of an id at the current scale

  // Applies mouse-enabled (own flag, and any parent's mouse-child flag).
  virtual void ApplyMouseTransparency();

  // Raises a notification from this control through its paint manager.
  void SendNotify(const QString& type, WPARAM wParam = 0, LPARAM lParam = 0, bool async = false);

 protected:
  friend class CPaintManagerUI;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

  // Runs DoEvent; returns whether the control took the event.
  bool Dispatch(TEventUI& event);
  TEventUI MakeEvent(int type) const;
  // The focus policy a control of this class wants while keyboard-enabled.
  virtual Qt::FocusPolicy PreferredFocusPolicy() const { return Qt::NoFocus; }
  void ApplyFocusPolicy();
  // Classes that draw text accept the text attributes (textcolor, font, ...).
  virtual bool UsesText() const { return false; }
  void RefreshToolTip();
  // Colour to draw text in for the current state.
  ARGB CurrentTextColor() const;

  CPaintManagerUI* manager_ = nullptr;
  CControlUI* parent_ = nullptr;
  bool inited_ = false;
  bool blocksChildMouse_ = false;  // a container's mouse-child flag, inverted

 private:
  QString name_;
  QString text_;
  QString toolTip_;
  bool resourceText_ = false;
  ARGB textColor_ = 0;
  ARGB disabledTextColor_ = 0;
  int font_ = -1;
  UINT textStyle_ = DT_VCENTER | DT_SINGLELINE;
  QMargins textPadding_;
  ARGB bkColor_ = 0;
  QString bkImage_;
  ARGB borderColor_ = 0;
  ARGB focusBorderColor_ = 0;
  int borderSize_ = 0;
  QSize borderRound_;
  QMargins padding_;
  QSize fixedXY_;
  int fixedWidth_ = 0;
  int fixedHeight_ = 0;
  int minWidth_ = 0;
  int maxWidth_ = 9999;
  int minHeight_ = 0;
  int maxHeight_ = 9999;
  bool float_ = false;
  bool visible_ = true;
  bool internVisible_ = true;
  bool enabled_ = true;
  bool mouseEnabled_ = true;
  bool keyboardEnabled_ = true;
  bool focused_ = false;
  bool menuUsed_ = false;
  QString userData_;
  UINT_PTR tag_ = 0;
  QString virtualWnd_;
  // The last single line drawn, laid out once: pages repaint many times a
  // second with unchanged texts.
  struct TextCache;
  std::unique_ptr<TextCache> textCache_;
};

}  // namespace dui
