/*
 * Manages the controls, fonts, styles, timers and notifications of one window. It also keeps
 * process-wide state: paths, the list of live managers, and shared font, default-attribute and
 * style tables that are used after each manager's own tables. AttachDialog makes a control tree
 * the root and registers it through SetManager. Registered controls are kept in registration
 * order, indexed by their folded name. ReapObjects removes one control from every table, and
 * DetachAll drops them all without deleting them. Work queued to the UI thread holds a weak_ptr to
 * alive_, so it does nothing once its manager has been destroyed.
 */
#include "platform/dui/paint_manager.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "platform/dui/control.h"
#include "platform/dui/image.h"
#include "platform/dui/messages.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"
#include "platform/sys/tick.h"

namespace dui {
namespace {

// Managers add themselves on construction and remove themselves on destruction. The process-wide
// setters iterate this list.
struct SharedState {
  QString instancePath;
  QString resourcePath;
  QList<CPaintManagerUI*> managers;
};

SharedState& Shared() {
  static SharedState s;
  return s;
}

// Families tried after the one a font asks for (the theme's fonts).
const QStringList& FallbackFamilies() {
  static const QStringList families = {QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
                                       QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK TC")};
  return families;
}

// Control names and class names are compared in lower case, so "OkBtn" and "okbtn" are one key.
QString Fold(const QString& s) { return s.toLower(); }

}  // namespace

int CPaintManagerUI::resourceType_ = 1;

// Shared fonts (id -> family, size, bold, underline, italic), default
// attribute lists and styles: the theme, common to every window.
struct SharedTables {
  QHash<int, std::tuple<QString, int, bool, bool, bool>> fonts;
  std::optional<std::tuple<QString, int, bool, bool, bool>> defaultFont;
  QHash<QString, AttributeList> defaults;
  QHash<QString, AttributeList> styles;
};

static SharedTables& Tables() {
  static SharedTables t;
  return t;
}

// alive_ exists only as long as this manager does; queued lambdas check it through a weak_ptr.
CPaintManagerUI::CPaintManagerUI() : alive_(std::make_shared<bool>(true)) { Shared().managers.append(this); }

CPaintManagerUI::~CPaintManagerUI() {
  Shared().managers.removeAll(this);
  // alive_ is reset first, so queued notifications and timer calls still pending are dropped.
  alive_.reset();
  // The root is kept in a QPointer before DetachAll clears root_. It is deleted only when no
  // widget parents it; otherwise its parent window deletes it.
  QPointer<CControlUI> root = root_;
  DetachAll();
  // A root that no window owns belongs to this manager.
  if (root && !root->parentWidget()) delete root.data();
}

// --- process-wide --------------------------------------------------------------

void CPaintManagerUI::SetInstancePath(const QString& path) {
  // A relative path resolves against the working directory at the time of the call. The trailing
  // slash lets callers append file names directly.
  QString p = QDir(path).absolutePath();
  if (!p.endsWith('/')) p += '/';
  Shared().instancePath = p;
}

QString CPaintManagerUI::GetInstancePath() {
  // The instance path defaults to the data folder the first time it is asked for.
  if (Shared().instancePath.isEmpty()) {
    SetInstancePath(QString::fromStdString(sys::DataDir().string()));
  }
  return Shared().instancePath;
}

void CPaintManagerUI::SetInstance() { SetInstancePath(QString::fromStdString(sys::DataDir().string())); }

void CPaintManagerUI::SetResourcePath(const QString& path) {
  // Cached images are cleared, because they came from the previous folder.
  ClearImageCache();
  QString p = path;
  p.replace('\\', '/');
  p = QDir(p).absolutePath();  // stays right when the working folder changes
  if (!p.endsWith('/')) p += '/';
  Shared().resourcePath = p;
}

QString CPaintManagerUI::GetResourcePath() {
  // Without an explicit resource path, the skin folder under the instance path is used.
  if (Shared().resourcePath.isEmpty()) return GetInstancePath() + QStringLiteral("skin/");
  return Shared().resourcePath;
}

int CPaintManagerUI::MessageLoop() {
  const int rc = QApplication::exec();
  // Once exec has returned, senders still blocked on other threads are released with 0.
  detail::ShutDownMessaging();
  return rc;
}

void CPaintManagerUI::SetAllDPI(int dpi) {
  for (CPaintManagerUI* m : Shared().managers) m->SetDPI(dpi);
}

void CPaintManagerUI::ReloadAllText() {
  for (CPaintManagerUI* m : Shared().managers) {
    m->ForAllControls([](CControlUI* c) { c->OnLanguageChanged(); });
    m->NeedUpdate();
  }
}

void CPaintManagerUI::RemoveAllSharedFonts() {
  Tables().fonts.clear();
  Tables().defaultFont.reset();
  // Controls re-read their fonts through OnScaleChanged in every window.
  for (CPaintManagerUI* m : Shared().managers) m->ForAllControls([](CControlUI* c) { c->OnScaleChanged(); });
}

void CPaintManagerUI::RemoveAllSharedStyles() {
  Tables().defaults.clear();
  Tables().styles.clear();
}

void CPaintManagerUI::FlushLayout() {
  // Each pass delivers posted layout and update requests, and handling them can post more. After
  // 20 passes it stops, even if more are still pending.
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
}

// --- this window -------------------------------------------------------------------

void CPaintManagerUI::Init(QWidget* host, HWND hwnd) {
  host_ = host;
  hwnd_ = hwnd;
}

CControlUI* CPaintManagerUI::GetRoot() const { return root_.data(); }

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (!root) return false;
  // When a different root is attached, all registrations are dropped and the old tree is hidden
  // and deleted later.
  if (root_ && root_ != root) {
    CControlUI* old = root_;
    DetachAll();
    old->hide();
    old->deleteLater();
  }
  root_ = root;
  if (host_) {
    root->setParent(host_);
    // The root is sized to the host's whole area and shown only if it is itself set visible.
    root->setGeometry(host_->rect());
    root->setVisible(root->IsOwnVisible());
  }
  InitControls(root, nullptr);
  root->NeedUpdate();
  return true;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  if (!control) return false;
  control->SetManager(this, parent, true);
  return true;
}

void CPaintManagerUI::RegisterName(CControlUI* control) {
  // A control's sequence number is given once, at its first registration, so renaming keeps its
  // place in OrderedControls.
  if (!controls_.contains(control)) controls_.insert(control, nextControlSeq_++);
  const QString& name = control->GetName();
  if (name.isEmpty()) return;
  const QString key = Fold(name);
  auto listed = listedAs_.constFind(control);
  if (listed != listedAs_.constEnd()) {
    if (*listed == key) return;  // listed under this name already
    // A control is listed under one name only; its old entry is removed before it is added under
    // the new key.
    UnregisterName(control, *listed);
  }
  names_[key].append(control);
  listedAs_.insert(control, key);
}

void CPaintManagerUI::UnregisterName(CControlUI* control, const QString& name) {
  (void)name;  // the control leaves the list it is in, whatever it is called now
  // The key is taken from listedAs_, so removal works even if the control's name has already
  // changed.
  auto listed = listedAs_.find(control);
  if (listed == listedAs_.end()) return;
  const QString key = *listed;
  listedAs_.erase(listed);
  auto it = names_.find(key);
  if (it == names_.end()) return;
  it->removeAll(control);
  // Empty lists are erased, so FindControl's lookup sees only names that still have controls.
  if (it->isEmpty()) names_.erase(it);
}

QList<CControlUI*> CPaintManagerUI::OrderedControls() const {
  QList<CControlUI*> all = controls_.keys();
  // Sorting by sequence number gives registration order, which the order of keys() does not give.
  std::sort(all.begin(), all.end(), [this](CControlUI* a, CControlUI* b) { return controls_.value(a) < controls_.value(b); });
  return all;
}

void CPaintManagerUI::OnControlRenamed(CControlUI* control, const QString& oldName) {
  // Controls that are not registered here are ignored.
  if (!controls_.contains(control)) return;
  UnregisterName(control, oldName);
  RegisterName(control);
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
  if (!control) return;
  UnregisterName(control, control->GetName());
  controls_.remove(control);
  for (auto it = groups_.begin(); it != groups_.end();) {
    it->removeAll(control);
    // Option groups that become empty are erased.
    it = it->isEmpty() ? groups_.erase(it) : std::next(it);
  }
  KillTimer(control);
  // A control that listens to the window's notifications stops with leaving
  // it. (From ~CControlUI the cast finds nothing: such a control removes
  // itself in its own destructor.)
  if (auto* n = dynamic_cast<INotifyUI*>(control)) RemoveNotifier(n);
  if (focus_ == control) focus_ = nullptr;
  if (root_ == control) root_ = nullptr;
  // The control stays alive; it only stops pointing at this manager.
  control->manager_ = nullptr;
}

void CPaintManagerUI::DetachAll() {
  // Timers are deleted at once here, not later, since every control is detached.
  RemoveAllTimers();
  const QList<CControlUI*> all = OrderedControls();
  // Controls are not deleted; they lose their notifier entry and their manager pointer.
  for (CControlUI* c : all) {
    if (auto* n = dynamic_cast<INotifyUI*>(c)) RemoveNotifier(n);
    c->manager_ = nullptr;
  }
  controls_.clear();
  names_.clear();
  listedAs_.clear();
  groups_.clear();
  focus_ = nullptr;
  root_ = nullptr;
}

void CPaintManagerUI::ForAllControls(const std::function<void(CControlUI*)>& fn) {
  const QList<CControlUI*> all = OrderedControls();
  for (CControlUI* c : all) {
    // The loop runs over a snapshot, and the contains check skips controls that fn reaped earlier
    // in the same loop.
    if (controls_.contains(c)) fn(c);
  }
}

// --- finding ---------------------------------------------------------------------

CControlUI* CPaintManagerUI::FindControl(const QString& name) const {
  auto it = names_.constFind(Fold(name));
  if (it == names_.constEnd() || it->isEmpty()) return nullptr;
  // Several controls may share a folded name. The one earliest in the list is returned, and a
  // renamed control moves to the end of its new list.
  return it->first();
}

CControlUI* CPaintManagerUI::FindControl(QPoint ptWindow) const {
  if (!host_) return nullptr;
  // childAt returns the deepest widget under the point, so the walk goes up to the nearest control
  // and stops at the host.
  for (QWidget* w = host_->childAt(ptWindow); w; w = w->parentWidget()) {
    if (auto* c = dynamic_cast<CControlUI*>(w)) return c;
    if (w == host_) break;
  }
  return nullptr;
}

namespace {
// Depth-first and pre-order: a child is matched before its own children. With firstOnly, the walk
// stops at the first match.
template <typename Match>
void Walk(CControlUI* parent, const Match& match, QList<CControlUI*>& out, bool firstOnly) {
  for (CControlUI* child : parent->GetChildControls()) {
    if (firstOnly && !out.isEmpty()) return;
    if (match(child)) {
      out.append(child);
      if (firstOnly) return;
    }
    Walk(child, match, out, firstOnly);
  }
}
}  // namespace

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const QString& name) const {
  if (!parent) parent = root_;
  if (!parent || name.isEmpty()) return nullptr;
  QList<CControlUI*> out;
  Walk(parent, [&](CControlUI* c) { return c->GetName().compare(name, Qt::CaseInsensitive) == 0; }, out, true);
  if (!out.isEmpty()) return out.first();
  // The parent itself is checked only after none of its descendants matched.
  return parent->GetName().compare(name, Qt::CaseInsensitive) == 0 ? parent : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, const QString& className, int index) const {
  const QList<CControlUI*> all = FindSubControlsByClass(parent, className);
  // The full list is built for each call; an index out of range gives null.
  return (index >= 0 && index < all.size()) ? all[index] : nullptr;
}

QList<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent, const QString& className) const {
  if (!parent) parent = root_;
  QList<CControlUI*> out;
  if (!parent) return out;
  Walk(parent, [&](CControlUI* c) { return c->GetClass().compare(className, Qt::CaseInsensitive) == 0; }, out, false);
  return out;
}

// --- notifications ---------------------------------------------------------------

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  // A null or already listed notifier is refused.
  if (!notifier || std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) return false;
  notifiers_.push_back(notifier);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  auto it = std::find(notifiers_.begin(), notifiers_.end(), notifier);
  if (it == notifiers_.end()) return false;
  notifiers_.erase(it);
  return true;
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  // The virtual window and the timestamp are filled only when unset; a timestamp of 0 counts as
  // unset.
  if (msg.sVirtualWnd.isEmpty() && msg.pSender) msg.sVirtualWnd = msg.pSender->GetVirtualWnd();
  if (msg.dwTimestamp == 0) msg.dwTimestamp = sys::GetTickCount();
  if (async) {
    std::weak_ptr<bool> alive = alive_;
    QPointer<CControlUI> sender = msg.pSender;
    TNotifyUI copy = msg;
    RunOnUiThread([this, alive, sender, copy]() mutable {
      // An async notification is dropped if the manager is gone, or if it had a sender that was
      // deleted before delivery. The copy carries its own fields.
      if (alive.expired() || (copy.pSender && !sender)) return;
      SendNotify(copy, false);
    });
    return;
  }
  // Notifiers are called from a snapshot, so they may add or remove notifiers. Removed ones are
  // skipped, and the loop stops if a notifier destroyed this manager.
  const std::vector<INotifyUI*> targets = notifiers_;
  std::weak_ptr<bool> alive = alive_;
  for (INotifyUI* n : targets) {
    if (alive.expired()) return;  // a notifier closed the window
    if (std::find(notifiers_.begin(), notifiers_.end(), n) == notifiers_.end()) continue;
    n->Notify(msg);
  }
}

void CPaintManagerUI::SendNotify(CControlUI* sender, const QString& type, WPARAM wParam, LPARAM lParam, bool async) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = sender;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

// --- timers --------------------------------------------------------------------

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapseMs) {
  if (!control) return false;
  // Off the UI thread, the timer is set later on the UI thread and true is returned at once, even
  // if the control is gone by then.
  if (!IsUiThread()) {
    std::weak_ptr<bool> alive = alive_;
    RunOnUiThread([this, alive, control, id, elapseMs] {
      if (alive.expired() || !controls_.contains(control)) return;
      SetTimer(control, id, elapseMs);
    });
    return true;
  }
  if (!controls_.contains(control)) return false;
  const auto key = std::make_pair(control, id);
  // operator[] makes an empty slot for a new (control, id) pair. Setting an existing pair again
  // restarts its timer with the new interval.
  QTimer*& timer = timers_[key];
  if (!timer) {
    // The timer has no Qt parent; KillTimer or RemoveAllTimers deletes it.
    timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [this, control, id] {
      // A tick for a control that is no longer registered is ignored.
      if (!controls_.contains(control)) return;
      TEventUI ev;
      ev.Type = UIEVENT_TIMER;
      ev.pSender = control;
      ev.dwTimestamp = sys::GetTickCount();
      ev.wParam = id;
      control->DoEvent(ev);
    });
  }
  // An interval of 0 ms becomes 1 ms.
  timer->start(static_cast<int>(std::max<UINT>(elapseMs, 1)));
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
  if (!IsUiThread()) {
    std::weak_ptr<bool> alive = alive_;
    RunOnUiThread([this, alive, control, id] {
      if (!alive.expired()) KillTimer(control, id);
    });
    return true;
  }
  auto it = timers_.find(std::make_pair(control, id));
  if (it == timers_.end()) return false;
  it->second->stop();
  // Deletion is deferred because this may run inside that timer's own timeout handler, through
  // DoEvent.
  it->second->deleteLater();
  timers_.erase(it);
  return true;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
  if (!IsUiThread()) {
    std::weak_ptr<bool> alive = alive_;
    RunOnUiThread([this, alive, control] {
      if (!alive.expired()) KillTimer(control);
    });
    return;
  }
  for (auto it = timers_.begin(); it != timers_.end();) {
    // Every timer of the control is removed, whatever its id.
    if (it->first.first == control) {
      it->second->stop();
      it->second->deleteLater();
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

void CPaintManagerUI::RemoveAllTimers() {
  for (auto& [key, timer] : timers_) {
    timer->stop();
    delete timer;
  }
  timers_.clear();
}

bool CPaintManagerUI::HasTimer(CControlUI* control, UINT id) const {
  return timers_.find(std::make_pair(control, id)) != timers_.end();
}

// --- focus and groups ------------------------------------------------------------

CControlUI* CPaintManagerUI::GetFocus() const {
  // The walk starts from Qt's focus widget, not from focus_. The nearest control up the chain is
  // returned only if it is registered here; otherwise the result is null.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (auto* c = dynamic_cast<CControlUI*>(w)) return controls_.contains(c) ? c : nullptr;
  }
  return nullptr;
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
  // focus_ is recorded even for null, which sets no Qt focus.
  focus_ = control;
  if (control) control->setFocus(Qt::OtherFocusReason);
}

void CPaintManagerUI::AddOptionGroup(const QString& group, CControlUI* control) {
  if (group.isEmpty() || !control) return;
  auto& list = groups_[group];
  // Adding a control to a group it is already in does nothing.
  if (!list.contains(control)) list.append(control);
}

QList<CControlUI*> CPaintManagerUI::GetOptionGroup(const QString& group) const { return groups_.value(group); }

void CPaintManagerUI::RemoveOptionGroup(const QString& group, CControlUI* control) {
  auto it = groups_.find(group);
  if (it == groups_.end()) return;
  it->removeAll(control);
  if (it->isEmpty()) groups_.erase(it);
}

// --- fonts -----------------------------------------------------------------------

void CPaintManagerUI::AddFont(int id, const QString& family, int size, bool bold, bool underline, bool italic,
                              bool shared) {
  if (shared) {
    // A shared font replaces any shared font with the same id, and the controls of every window
    // are told. A manager's own font with that id still takes precedence in GetFont.
    Tables().fonts.insert(id, {family, size, bold, underline, italic});
    for (CPaintManagerUI* m : Shared().managers) m->ForAllControls([](CControlUI* c) { c->OnScaleChanged(); });
  } else {
    fonts_.insert(id, FontInfo{family, size, bold, underline, italic});
    ForAllControls([](CControlUI* c) { c->OnScaleChanged(); });
  }
}

void CPaintManagerUI::RemoveAllFonts() {
  fonts_.clear();
  defaultFont_.reset();
  ForAllControls([](CControlUI* c) { c->OnScaleChanged(); });
}

void CPaintManagerUI::SetDefaultFont(const QString& family, int size, bool bold, bool underline, bool italic,
                                     bool shared) {
  if (shared) {
    Tables().defaultFont = std::make_tuple(family, size, bold, underline, italic);
    for (CPaintManagerUI* m : Shared().managers) m->ForAllControls([](CControlUI* c) { c->OnScaleChanged(); });
  } else {
    defaultFont_ = FontInfo{family, size, bold, underline, italic};
    ForAllControls([](CControlUI* c) { c->OnScaleChanged(); });
  }
}

bool CPaintManagerUI::HasFont(int id) const { return fonts_.contains(id) || Tables().fonts.contains(id); }

QFont CPaintManagerUI::MakeFont(const FontInfo& info) const {
  QFont f;
  QStringList families;
  if (!info.family.isEmpty()) families << info.family;
  families << FallbackFamilies();
  f.setFamilies(families);
  // Sizes of 0 or less become 14 before scaling, and the pixel size is at least 1: size 14 at 144
  // dpi gives 21px.
  f.setPixelSize(std::max(1, Scale(info.size > 0 ? info.size : 14)));
  f.setBold(info.bold);
  f.setUnderline(info.underline);
  f.setItalic(info.italic);
  return f;
}

// Lookup order is this manager's fonts, then the shared fonts, then the default font.
QFont CPaintManagerUI::GetFont(int id) const {
  if (auto it = fonts_.constFind(id); it != fonts_.constEnd()) return MakeFont(*it);
  if (auto it = Tables().fonts.constFind(id); it != Tables().fonts.constEnd()) {
    const auto& [family, size, bold, underline, italic] = *it;
    return MakeFont(FontInfo{family, size, bold, underline, italic});
  }
  return GetDefaultFont();
}

QFont CPaintManagerUI::GetDefaultFont() const {
  // Lookup order is this manager's default, then the shared default, then a 14px font with only
  // the fallback families.
  if (defaultFont_) return MakeFont(*defaultFont_);
  if (Tables().defaultFont) {
    const auto& [family, size, bold, underline, italic] = *Tables().defaultFont;
    return MakeFont(FontInfo{family, size, bold, underline, italic});
  }
  return MakeFont(FontInfo{QString(), 14, false, false, false});
}

// --- defaults and styles ---------------------------------------------------------

void CPaintManagerUI::AddDefaultAttributeList(const QString& className, const AttributeList& list, bool shared) {
  (shared ? Tables().defaults : defaults_).insert(Fold(className), list);
}

const AttributeList* CPaintManagerUI::GetDefaultAttributeList(const QString& className) const {
  // Class names are folded, and this manager's list wins over the shared one.
  if (auto it = defaults_.constFind(Fold(className)); it != defaults_.constEnd()) return &*it;
  if (auto it = Tables().defaults.constFind(Fold(className)); it != Tables().defaults.constEnd()) return &*it;
  return nullptr;
}

void CPaintManagerUI::AddStyle(const QString& name, const AttributeList& list, bool shared) {
  (shared ? Tables().styles : styles_).insert(name, list);
}

const AttributeList* CPaintManagerUI::GetStyle(const QString& name) const {
  // Style names are matched exactly, without folding, unlike class names.
  if (auto it = styles_.constFind(name); it != styles_.constEnd()) return &*it;
  if (auto it = Tables().styles.constFind(name); it != Tables().styles.constEnd()) return &*it;
  return nullptr;
}

// --- DPI and updates -------------------------------------------------------------

void CPaintManagerUI::SetDPI(int dpi) {
  // The dpi is clamped to 48-480, so 30 becomes 48. Setting the current value does nothing.
  dpi = std::clamp(dpi, 48, 480);
  if (dpi == dpi_) return;
  dpi_ = dpi;
  ForAllControls([](CControlUI* c) { c->OnScaleChanged(); });
  NeedUpdate();
}

int CPaintManagerUI::Scale(int value) const {
  if (dpi_ == 96) return value;
  // At 96 dpi, values pass unchanged. At 144 dpi, Scale(15) is lround(22.5), which is 23.
  return static_cast<int>(std::lround(value * (dpi_ / 96.0)));
}

void CPaintManagerUI::ResetDPIAssets() {
  // Cached images are dropped so they are loaded again for the new scale, and everything is
  // repainted.
  ClearImageCache();
  Invalidate();
}

void CPaintManagerUI::NeedUpdate() {
  ForAllControls([](CControlUI* c) { c->NeedUpdate(); });
}

void CPaintManagerUI::Invalidate() {
  // The host and every registered control are repainted.
  if (host_) host_->update();
  ForAllControls([](CControlUI* c) { c->Invalidate(); });
}

}  // namespace dui
