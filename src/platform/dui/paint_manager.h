#pragma once
// CPaintManagerUI: the controls of one window. It owns the root control,
// finds controls by name and class, delivers notifications to its notifiers,
// runs per-control timers, keeps fonts, styles and default attributes, and
// scales layout units by its DPI. Process-wide settings (program folder,
// resource path, shared fonts and styles) are static.
//
// Control names are compared without regard to case. Where several
// controls share a name (device pages built from the same layout), the first
// one added wins; use FindSubControlByName to search one page.

#include <QFont>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <vector>

#include "platform/dui/attributes.h"
#include "platform/dui/notify.h"
#include "platform/dui/types.h"

class QTimer;
class QWidget;

namespace dui {

class CControlUI;

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // --- process-wide ---------------------------------------------------------
  // Folder the program's data lives in (with a trailing '/'); by default the
  // data folder (skin/, DefaultData/ and Font/ beside the program).
  static void SetInstance();  // the data folder (TALVO_DATA_DIR, beside the program, or installed)
  static void SetInstancePath(const QString& path);
  static QString GetInstancePath();
  static void SetResourcePath(const QString& path);
  static QString GetResourcePath();
  // 1: layouts and images are plain files (the only kind supported).
  static void SetResourceType(int type) { resourceType_ = type; }
  static int GetResourceType() { return resourceType_; }
  // Runs the application's message loop until PostQuitMessage; then releases
  // every worker still blocked in SendMessage.
  static int MessageLoop();
  static void SetAllDPI(int dpi);
  static void ReloadAllText();  // every window: resource texts resolve again
  // Shared fonts, styles and default attributes (from the theme).
  static void RemoveAllSharedFonts();
  static void RemoveAllSharedStyles();

  // --- this window ----------------------------------------------------------
  void Init(QWidget* host, HWND hwnd = nullptr);
  QWidget* GetHostWidget() const { return host_; }
  HWND GetPaintWindow() const { return hwnd_; }

  // Makes root the window's root control (the previous one is deleted).
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const;
  // Joins control (and its children) to this manager.
  bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
  // Forgets a control that leaves the tree (names, timers, groups, focus).
  void ReapObjects(CControlUI* control);
  // Leaves the whole tree: every control forgets this manager.
  void DetachAll();

  CControlUI* FindControl(const QString& name) const;
  CControlUI* FindControl(QPoint ptWindow) const;
  CControlUI* FindSubControlByName(CControlUI* parent, const QString& name) const;
  CControlUI* FindSubControlByClass(CControlUI* parent, const QString& className, int index = 0) const;
  QList<CControlUI*> FindSubControlsByClass(CControlUI* parent, const QString& className) const;

  // Notifications go to every notifier, in the order they were added.
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  void SendNotify(TNotifyUI& msg, bool async = false);
  void SendNotify(CControlUI* sender, const QString& type, WPARAM wParam = 0, LPARAM lParam = 0,
                  bool async = false);

  // Repeating timers per control; each expiry reaches the control's DoEvent
  // as UIEVENT_TIMER (the base class raises a "timer" notification with the
  // id in wParam). Setting an existing id restarts it with the new period.
  // May be called from any thread (it then takes effect on the UI thread).
  bool SetTimer(CControlUI* control, UINT id, UINT elapseMs);
  bool KillTimer(CControlUI* control, UINT id);
  void KillTimer(CControlUI* control);
  void RemoveAllTimers();
  bool HasTimer(CControlUI* control, UINT id) const;

  CControlUI* GetFocus() const;
  void SetFocus(CControlUI* control);
  void SetFocusNeeded(CControlUI* control) { SetFocus(control); }

  // Option groups (exclusive selection).
  void AddOptionGroup(const QString& group, CControlUI* control);
  QList<CControlUI*> GetOptionGroup(const QString& group) const;
  void RemoveOptionGroup(const QString& group, CControlUI* control);

  // Fonts by id; sizes are pixels in layout units. A family that is not
  // installed falls back to the theme's families.
  void AddFont(int id, const QString& family, int size, bool bold, bool underline, bool italic,
               bool shared = false);
  void RemoveAllFonts();
  void SetDefaultFont(const QString& family, int size, bool bold, bool underline, bool italic,
                      bool shared = false);
  bool HasFont(int id) const;
  QFont GetFont(int id) const;  // scaled; the default font for an unknown id
  QFont GetDefaultFont() const;

  // Default attribute lists by class name, and named styles.
  void AddDefaultAttributeList(const QString& className, const AttributeList& list, bool shared = false);
  const AttributeList* GetDefaultAttributeList(const QString& className) const;
  void AddStyle(const QString& name, const AttributeList& list, bool shared = false);
  const AttributeList* GetStyle(const QString& name) const;

  // Window attributes read from the layout's <Window> element.
  QSize GetInitSize() const { return initSize_; }
  void SetInitSize(QSize size) { initSize_ = size; }
  QMargins GetCaptionRect() const { return caption_; }
  void SetCaptionRect(const QMargins& caption) { caption_ = caption; }
  QMargins GetSizeBox() const { return sizeBox_; }
  void SetSizeBox(const QMargins& box) { sizeBox_ = box; }
  QSize GetMinInfo() const { return minInfo_; }
  void SetMinInfo(QSize size) { minInfo_ = size; }
  QSize GetMaxInfo() const { return maxInfo_; }
  void SetMaxInfo(QSize size) { maxInfo_ = size; }

  // DPI: 96 is 100 %. Layout units are multiplied by GetDPI() / 96.
  int GetDPI() const { return dpi_; }
  void SetDPI(int dpi);
  double GetDPIScale() const { return dpi_ / 96.0; }
  int Scale(int value) const;
  void ResetDPIAssets();

  // Relayout and repaint of the whole window.
  void NeedUpdate();
  void Invalidate();

  // Runs pending layout and paint work now (tests, and before measuring).
  static void FlushLayout();

 private:
  friend class CControlUI;
  struct FontInfo {
    QString family;
    int size = 0;
    bool bold = false;
    bool underline = false;
    bool italic = false;
  };
  QFont MakeFont(const FontInfo& info) const;
  void RegisterName(CControlUI* control);
  void UnregisterName(CControlUI* control, const QString& name);
  void OnControlRenamed(CControlUI* control, const QString& oldName);
  void ForAllControls(const std::function<void(CControlUI*)>& fn);

  static int resourceType_;

  QWidget* host_ = nullptr;
  HWND hwnd_ = nullptr;
  QPointer<CControlUI> root_;
  QHash<QString, QList<CControlUI*>> names_;  // lower-case name -> controls in order added
  // Every control of the tree, with the order it joined in. Hashed: a page
  // can hold thousands of controls (long lists), and every control that joins
  // or leaves is looked up here.
  QHash<CControlUI*, quint64> controls_;
  quint64 nextControlSeq_ = 0;
  QHash<CControlUI*, QString> listedAs_;  // the lower-case name each control is listed under in names_
  QList<CControlUI*> OrderedControls() const;
  std::vector<INotifyUI*> notifiers_;
  std::map<std::pair<CControlUI*, UINT>, QTimer*> timers_;
  QHash<QString, QList<CControlUI*>> groups_;
  QPointer<CControlUI> focus_;
  QHash<int, FontInfo> fonts_;
  std::optional<FontInfo> defaultFont_;
  QHash<QString, AttributeList> defaults_;
  QHash<QString, AttributeList> styles_;
  QSize initSize_;
  QMargins caption_;
  QMargins sizeBox_;
  QSize minInfo_;
  QSize maxInfo_;
  int dpi_ = 96;
  std::shared_ptr<bool> alive_;
};

}  // namespace dui
