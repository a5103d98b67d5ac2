#pragma once
// CMenuWnd: a pop-up menu built from a menu file (see docs/layout-format.md)
// and opened at a point. The point is the menu's corner named by the
// alignment (left/top: its top-left corner; right/bottom: its bottom-right).
// When the user chooses an item, the owner window receives WM_MENUCLICK
// after the menu has closed; wParam points to a MenuCmd that is valid while
// the message is handled. Deleting the object closes the menu.

#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "platform/dui/dialog_builder.h"
#include "platform/dui/types.h"

class QAction;
class QMenu;

namespace dui {

class CPaintManagerUI;
struct XmlNode;

struct MenuCmd {
  QString szName;
  QString szUserData;
  QString szText;
  bool bChecked = false;
};

class CMenuWnd {
 public:
  enum Alignment : UINT {
    eMenuAlignment_Left = 1 << 1,
    eMenuAlignment_Top = 1 << 2,
    eMenuAlignment_Right = 1 << 3,
    eMenuAlignment_Bottom = 1 << 4,
  };

  // xml: a menu file under the skin folder (or an id of "res.xml"), or menu
  // text starting with '<'. point is in screen coordinates. Null when the
  // file cannot be read.
  static std::unique_ptr<CMenuWnd> CreateMenu(const QString& xml, QPoint point, CPaintManagerUI* owner,
                                              UINT alignment = eMenuAlignment_Left | eMenuAlignment_Top);
  ~CMenuWnd();
  CMenuWnd(const CMenuWnd&) = delete;
  CMenuWnd& operator=(const CMenuWnd&) = delete;

  void Close();
  bool IsVisible() const;
  QMenu* GetMenu() const;
  // The item of that name (also in sub-menus), to enable, check or hide it.
  QAction* FindItem(const QString& name) const;
  const std::vector<BuildIssue>& GetIssues() const { return issues_; }

  // Reads a menu file without opening it; the issues found (a file that
  // cannot be read is one issue).
  static std::vector<BuildIssue> CheckMenu(const QString& xml);

 private:
  // Builds the menu; null (with issues) when the file has no menu.
  static std::unique_ptr<CMenuWnd> Build(const QString& xml, CPaintManagerUI* owner);
  CMenuWnd() = default;
  void Fill(QMenu* menu, const XmlNode& node, bool resourceText, const QString& file);

  HWND owner_ = nullptr;
  QPointer<QMenu> menu_;
  std::vector<BuildIssue> issues_;
};

}  // namespace dui
