/*
 * Builds a QMenu from a menu layout, given either as XML text or as a layout path that the
 * resource manager resolves. <Menu> attributes become a stylesheet, and the elements are added in
 * order as actions and nested sub-menus. Every problem is recorded as a BuildIssue and building
 * goes on. CreateMenu builds the menu and pops it up, while CheckMenu builds only to collect the
 * issues and then deletes the menu. A triggered leaf action queues a WM_MENUCLICK send to the
 * owner's window handle on the UI thread. CMenuWnd holds the menu through a QPointer, so its
 * accessors see null once Qt has deleted the menu.
 */
#include "platform/dui/menu.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>

#include "platform/dui/attributes.h"
#include "platform/dui/messages.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/xml.h"
#include "platform/sys/debug_output.h"

namespace dui {
namespace {

// Values used for any <Menu> attribute that is not given. A width of 0 leaves the width to Qt.
// Font -1 goes to the owner's GetFont, which returns the default font for ids it does not hold.
struct MenuLook {
  ARGB bk = 0xFF23272Eu;
  ARGB text = 0xFFE6E8EBu;
  ARGB hotBk = 0xFF2F6F68u;
  ARGB hotText = 0xFFFFFFFFu;
  ARGB disabledText = 0xFF6B7280u;
  ARGB border = 0xFF3A404Bu;
  int itemHeight = 30;
  int width = 0;
  int font = -1;
};

// With resource on, the text is looked up as an id in the resource manager. An empty lookup result
// keeps the raw text, so an id with no entry shows as itself.
QString Resolve(const QString& text, bool resource) {
  if (!resource) return text;
  const QString t = CResourceManager::GetInstance()->GetText(text);
  return t.isEmpty() ? text : t;
}

}  // namespace

// Issues are written to debug output even when a menu was built. The result is null only when
// Build made no menu, that is, the document could not be parsed or has no <Menu>.
std::unique_ptr<CMenuWnd> CMenuWnd::CreateMenu(const QString& xml, QPoint point, CPaintManagerUI* owner, UINT alignment) {
  std::unique_ptr<CMenuWnd> wnd = Build(xml, owner);
  for (const BuildIssue& i : wnd->issues_) sys::DebugOut(("menu: " + i.ToString()).toStdString());
  if (!wnd->menu_) return nullptr;
  QMenu* menu = wnd->menu_;
  const QSize size = menu->sizeHint();
  QPoint at = point;
  // Right/bottom shift the point by the menu's size hint: point (500,400), size 200x100 and
  // Right|Bottom pop up at (300,300).
  if (alignment & eMenuAlignment_Right) at.rx() -= size.width();
  if (alignment & eMenuAlignment_Bottom) at.ry() -= size.height();
  menu->popup(at);
  return wnd;
}

std::vector<BuildIssue> CMenuWnd::CheckMenu(const QString& xml) {
  std::unique_ptr<CMenuWnd> wnd = Build(xml, nullptr);
  std::vector<BuildIssue> issues = wnd->issues_;
  // Built without an owner, the menu has no parent widget and is deleted here. The destructor then
  // finds a null QPointer and does nothing more.
  if (wnd->menu_) delete wnd->menu_.data();
  return issues;
}

std::unique_ptr<CMenuWnd> CMenuWnd::Build(const QString& xml, CPaintManagerUI* owner) {
  std::unique_ptr<CMenuWnd> wnd(new CMenuWnd());
  wnd->owner_ = owner ? owner->GetPaintWindow() : nullptr;
  QString error;
  QString file;
  std::optional<XmlDocument> doc;
  // After trimming, text starting with '<' is parsed inline. For inline text, file stays empty, so
  // its issues carry no file name.
  if (xml.trimmed().startsWith('<')) {
    doc = ParseXmlText(xml, &error);
  } else {
    file = CResourceManager::GetInstance()->GetLayoutPath(xml);
    doc = ParseXmlFile(file, &error);
  }
  if (!doc) {
    wnd->issues_.push_back(BuildIssue{file, 0, error});
    return wnd;
  }
  const XmlNode* root = &doc->root;
  // A <Window> root is accepted when it has a <Menu> child, and the last such child is used. With
  // none, root becomes null and the check below reports it.
  if (root->name == QLatin1String("Window")) {
    const XmlNode* found = nullptr;
    for (const XmlNode& c : root->children) {
      if (c.name == QLatin1String("Menu")) found = &c;
    }
    root = found;
  }
  if (!root || root->name != QLatin1String("Menu")) {
    wnd->issues_.push_back(BuildIssue{file, doc->root.line, QStringLiteral("no <Menu> element")});
    return wnd;
  }

  MenuLook look;
  bool resourceText = false;
  // Each attribute either sets a look field or adds an issue. An unknown name skips the bad-value
  // check through continue. A value that fails to parse leaves the default in place and adds a
  // bad-value issue.
  for (const auto& [name, value] : root->attributes) {
    bool ok = true;
    auto color = [&](ARGB& out) {
      auto c = ParseColor(value);
      if (c) out = *c;
      ok = c.has_value();
    };
    auto integer = [&](int& out) {
      auto v = ParseInt(value);
      if (v) out = *v;
      ok = v.has_value();
    };
    if (name == QLatin1String("bkcolor")) color(look.bk);
    else if (name == QLatin1String("textcolor")) color(look.text);
    else if (name == QLatin1String("hotbkcolor")) color(look.hotBk);
    else if (name == QLatin1String("hottextcolor")) color(look.hotText);
    else if (name == QLatin1String("disabledtextcolor")) color(look.disabledText);
    else if (name == QLatin1String("bordercolor")) color(look.border);
    else if (name == QLatin1String("itemheight")) integer(look.itemHeight);
    else if (name == QLatin1String("width")) integer(look.width);
    else if (name == QLatin1String("font")) integer(look.font);
    else if (name == QLatin1String("resourcetext")) {
      auto b = ParseBool(value);
      ok = b.has_value();
      if (b) resourceText = *b;
    } else {
      wnd->issues_.push_back(BuildIssue{file, root->line, QStringLiteral("unknown attribute \"%1\" on <Menu>").arg(name)});
      continue;
    }
    if (!ok) wnd->issues_.push_back(BuildIssue{file, root->line, QStringLiteral("bad value \"%1\" for \"%2\" on <Menu>").arg(value, name)});
  }

  QWidget* parent = owner ? owner->GetHostWidget() : nullptr;
  auto* menu = new QMenu(parent);
  wnd->menu_ = menu;
  // Without an owner, sizes stay unscaled pixels and the menu keeps Qt's default font.
  const auto scale = [owner](int v) { return owner ? owner->Scale(v) : v; };
  if (owner) menu->setFont(owner->GetFont(look.font));
  // Vertical item padding centres the text in the item height: itemheight 30 with a font height of
  // 16 gives 7px above and below. A font taller than the item gives 0.
  const int itemPadV = std::max(0, (scale(look.itemHeight) - menu->fontMetrics().height()) / 2);
  menu->setStyleSheet(QStringLiteral("QMenu{background:%1;border:1px solid %2;padding:4px;color:%3;}"
                                     "QMenu::item{padding:%4px 28px %4px 14px;border-radius:4px;background:transparent;}"
                                     "QMenu::item:selected{background:%5;color:%6;}"
                                     "QMenu::item:disabled{color:%7;}"
                                     "QMenu::separator{height:1px;background:%2;margin:4px 8px;}")
                          .arg(FormatCssColor(look.bk), FormatCssColor(look.border), FormatCssColor(look.text))
                          .arg(itemPadV)
                          .arg(FormatCssColor(look.hotBk), FormatCssColor(look.hotText),
                               FormatCssColor(look.disabledText)));
  // The width is only a minimum; longer item texts still widen the menu.
  if (look.width > 0) menu->setMinimumWidth(scale(look.width));
  wnd->Fill(menu, *root, resourceText, file);
  return wnd;
}

// Walks the element's children in order. A MenuSeparator adds a separator, any other element that
// is not a MenuElement is reported and skipped, and a MenuElement with children becomes a styled
// sub-menu filled recursively.
void CMenuWnd::Fill(QMenu* menu, const XmlNode& node, bool resourceText, const QString& file) {
  for (const XmlNode& child : node.children) {
    if (child.name == QLatin1String("MenuSeparator")) {
      menu->addSeparator();
      continue;
    }
    if (child.name != QLatin1String("MenuElement")) {
      issues_.push_back(BuildIssue{file, child.line, QStringLiteral("<%1> does not belong in a menu").arg(child.name)});
      continue;
    }
    QString name, text, icon, userData;
    // resource starts from the menu-wide setting; an element's own resourcetext affects only that
    // element's text. The recursion below passes the menu-wide value on, not this element's.
    bool enabled = true, visible = true, checkable = false, checked = false, resource = resourceText;
    for (const auto& [attr, value] : child.attributes) {
      if (attr == QLatin1String("name")) name = value;
      else if (attr == QLatin1String("text")) text = value;
      else if (attr == QLatin1String("icon")) icon = value;
      else if (attr == QLatin1String("userdata")) userData = value;
      else if (attr == QLatin1String("enabled") || attr == QLatin1String("visible") || attr == QLatin1String("checkable") ||
               attr == QLatin1String("checked") || attr == QLatin1String("resourcetext")) {
        auto b = ParseBool(value);
        // An unparsable boolean keeps its default and is reported; continue moves to the next
        // attribute.
        if (!b) {
          issues_.push_back(BuildIssue{file, child.line, QStringLiteral("bad value \"%1\" for \"%2\"").arg(value, attr)});
          continue;
        }
        (attr == QLatin1String("enabled")     ? enabled
         : attr == QLatin1String("visible")   ? visible
         : attr == QLatin1String("checkable") ? checkable
         : attr == QLatin1String("checked")   ? checked
                                              : resource) = *b;
      } else {
        issues_.push_back(BuildIssue{file, child.line, QStringLiteral("unknown attribute \"%1\" on <MenuElement>").arg(attr)});
      }
    }
    const QString shown = Resolve(text, resource);
    QAction* action;
    // For a sub-menu, the name, icon and flags below go onto its menu action; choosing it opens
    // the sub-menu and sends no WM_MENUCLICK.
    if (!child.children.empty()) {
      QMenu* sub = menu->addMenu(shown);
      sub->setStyleSheet(menu->styleSheet());
      sub->setFont(menu->font());
      Fill(sub, child, resourceText, file);
      action = sub->menuAction();
    } else {
      action = menu->addAction(shown);
      // The handle is copied into the capture, so the handler holds no pointer to this CMenuWnd,
      // which may be deleted before the action fires.
      const HWND owner = owner_;
      QObject::connect(action, &QAction::triggered, action, [owner, name, userData, shown, action](bool) {
        // Qt has already toggled a checkable action before triggered is emitted, so this is the
        // new checked state.
        const bool isChecked = action->isChecked();
        // After the menu has closed, the owner handles the choice.
        RunOnUiThread([owner, name, userData, shown, isChecked] {
          // cmd lives on the queued call's stack, so the MenuCmd pointer in wParam is valid only
          // while SendMessage runs. With a null owner handle, SendMessage returns 0 at once.
          MenuCmd cmd{name, userData, shown, isChecked};
          SendMessage(owner, WM_MENUCLICK, reinterpret_cast<WPARAM>(&cmd), 0);
        });
      });
    }
    // FindItem matches on this object name.
    action->setObjectName(name);
    if (!icon.isEmpty()) {
      const QString path = CResourceManager::GetInstance()->GetImagePath(icon);
      // A missing icon file is reported, and the item is still added without an icon.
      if (QFileInfo::exists(path)) action->setIcon(QIcon(path));
      else issues_.push_back(BuildIssue{file, child.line, QStringLiteral("icon \"%1\" not found").arg(icon)});
    }
    action->setEnabled(enabled);
    action->setVisible(visible);
    action->setCheckable(checkable);
    action->setChecked(checked);
  }
}

CMenuWnd::~CMenuWnd() {
  if (menu_) {
    // The menu is hidden at once, and its deletion is deferred to the event loop.
    menu_->hide();
    menu_->deleteLater();
  }
}

QMenu* CMenuWnd::GetMenu() const { return menu_.data(); }

void CMenuWnd::Close() {
  if (menu_) menu_->hide();
}

bool CMenuWnd::IsVisible() const { return menu_ && menu_->isVisible(); }

QAction* CMenuWnd::FindItem(const QString& name) const {
  if (!menu_) return nullptr;
  // findChildren searches recursively, and sub-menus made by addMenu are children of the menu, so
  // items in sub-menus are found as well. With duplicate names, the first action found is
  // returned.
  for (QAction* a : menu_->findChildren<QAction*>()) {
    if (a->objectName() == name) return a;
  }
  return nullptr;
}

}  // namespace dui
