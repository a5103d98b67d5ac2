/*
 * Turns XML layouts into trees of controls. A layout is either inline text or a layout name that
 * the resource manager resolves to a file. A <Window> root applies its window attributes and its
 * Font, Default and Style resources to the paint manager, and its remaining children become
 * controls. <Include> elements pull in further layouts recursively, and each element is created by
 * the factory or else the callback, configured, then given its children and added to its parent.
 * Problems never stop a build: each one is stored as a BuildIssue and echoed to the debug output.
 * LoadTheme applies a <Theme> file's resources to the shared tables.
 */
#include "platform/dui/dialog_builder.h"

#include <QFileInfo>

#include <memory>

#include "platform/dui/combo.h"
#include "platform/dui/container.h"
#include "platform/dui/control.h"
#include "platform/dui/control_factory.h"
#include "platform/dui/image.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/xml.h"
#include "platform/sys/debug_output.h"

namespace dui {
namespace {
// depth_ counts nested includes. A layout that includes itself stops after 16 levels, with an
// issue instead of endless recursion.
constexpr int kMaxIncludeDepth = 16;

// These three elements are accepted only directly inside <Window> or <Theme>, never among
// controls.
bool IsResourceElement(const QString& name) {
  return name == QLatin1String("Font") || name == QLatin1String("Default") || name == QLatin1String("Style");
}
}  // namespace

// BuildFile copies the context for each file. file and resourceText therefore belong to one
// layout, while callback and manager pass down unchanged.
struct CDialogBuilder::Context {
  QString file;  // for messages
  IDialogBuilderCallback* callback = nullptr;
  CPaintManagerUI* manager = nullptr;
  bool resourceText = false;  // <Window resourcetext="true">
};

QString BuildIssue::ToString() const {
  // For example "main.xml:12: unknown style" for a file, or "<text>:12: ..." for a layout given as
  // text.
  return QStringLiteral("%1:%2: %3").arg(file.isEmpty() ? QStringLiteral("<text>") : file).arg(line).arg(message);
}

// The newest issue only, or an empty string when the build has recorded none.
QString CDialogBuilder::GetLastErrorMessage() const { return issues_.empty() ? QString() : issues_.back().ToString(); }

void CDialogBuilder::Issue(const Context& ctx, qint64 line, const QString& message) {
  issues_.push_back(BuildIssue{ctx.file, line, message});
  sys::DebugOut(("layout: " + issues_.back().ToString()).toStdString());
}

CControlUI* CDialogBuilder::Create(const QString& xml, IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
  Context ctx;
  ctx.callback = callback;
  ctx.manager = manager;
  return BuildFile(xml, ctx, parent);
}

// The copied context means an included file never inherits the includer's resourcetext setting or
// file name. Text that starts with '<' after trimming is parsed directly; anything else counts as
// a layout name.
CControlUI* CDialogBuilder::BuildFile(const QString& xml, Context& outer, CControlUI* parent) {
  Context ctx = outer;
  ctx.resourceText = false;
  QString error;
  std::optional<XmlDocument> doc;
  if (xml.trimmed().startsWith('<')) {
    ctx.file.clear();
    doc = ParseXmlText(xml, &error);
  } else {
    ctx.file = CResourceManager::GetInstance()->GetLayoutPath(xml);
    if (!QFileInfo::exists(ctx.file)) {
      Issue(outer, 0, QStringLiteral("layout \"%1\" not found (%2)").arg(xml, ctx.file));
      return nullptr;
    }
    doc = ParseXmlFile(ctx.file, &error);
  }
  if (!doc) {
    // A parse error carries the included file's path, not the includer's.
    issues_.push_back(BuildIssue{ctx.file, 0, error});
    sys::DebugOut(("layout: " + error).toStdString());
    return nullptr;
  }
  const XmlNode& root = doc->root;
  if (root.name == QLatin1String("Window")) {
    ApplyWindow(root, ctx);
    CControlUI* first = nullptr;
    for (const XmlNode& child : root.children) {
      if (IsResourceElement(child.name)) {
        // Resources inside <Window> default to this manager only (shared false).
        ApplyResourceElement(child, ctx, false);
        continue;
      }
      CControlUI* c = BuildElement(child, ctx, parent);
      if (!first) first = c;
    }
    // Null when the window has no control children or none could be built.
    return first;
  }
  if (root.name == QLatin1String("Menu") || root.name == QLatin1String("Language") ||
      root.name == QLatin1String("Resources") || root.name == QLatin1String("Theme")) {
    Issue(ctx, root.line, QStringLiteral("<%1> is not a layout").arg(root.name));
    return nullptr;
  }
  return BuildElement(root, ctx, parent);
}

void CDialogBuilder::ApplyWindow(const XmlNode& node, Context& ctx) {
  // Window attributes belong to the window whose main layout this is; in a
  // layout built into an existing window they are ignored.
  const bool forWindow = ctx.manager && !ctx.manager->GetRoot();
  for (const auto& [name, value] : node.attributes) {
    bool ok = true;
    if (name == QLatin1String("resourcetext")) {
      auto b = ParseBool(value);
      ok = b.has_value();
      // resourcetext applies to the layout whether or not it is the window's main one.
      if (b) ctx.resourceText = *b;
    } else if (name == QLatin1String("size") || name == QLatin1String("mininfo") || name == QLatin1String("maxinfo")) {
      auto s = ParseSize(value);
      ok = s.has_value();
      if (s && forWindow) {
        if (name == QLatin1String("size")) ctx.manager->SetInitSize(*s);
        else if (name == QLatin1String("mininfo")) ctx.manager->SetMinInfo(*s);
        else ctx.manager->SetMaxInfo(*s);
      }
    } else if (name == QLatin1String("caption") || name == QLatin1String("sizebox")) {
      auto m = ParseMargins(value);
      ok = m.has_value();
      if (m && forWindow) {
        if (name == QLatin1String("caption")) ctx.manager->SetCaptionRect(*m);
        else ctx.manager->SetSizeBox(*m);
      }
    } else {
      Issue(ctx, node.line, QStringLiteral("unknown attribute \"%1\" on <Window>").arg(name));
      // Unknown names skip the bad-value report, so each attribute yields at most one issue.
      continue;
    }
    if (!ok) Issue(ctx, node.line, QStringLiteral("bad value \"%1\" for \"%2\" on <Window>").arg(value, name));
  }
}

// Returns false only for a <Default> or <Style> without a name. sharedDefault is true for themes
// and false inside <Window>.
bool CDialogBuilder::ApplyResourceElement(const XmlNode& node, Context& ctx, bool sharedDefault) {
  CPaintManagerUI scratch;  // shared tables are reached through any manager
  CPaintManagerUI* pm = ctx.manager ? ctx.manager : &scratch;
  bool shared = sharedDefault;
  if (const QString* s = node.Attribute(QStringLiteral("shared"))) {
    auto b = ParseBool(*s);
    if (!b) Issue(ctx, node.line, QStringLiteral("bad value \"%1\" for \"shared\"").arg(*s));
    else shared = *b;
  }
  // Without a manager only shared resources have anywhere to go, so a non-shared one is dropped
  // silently.
  if (!ctx.manager && !shared) return true;  // nowhere to keep it

  if (node.name == QLatin1String("Font")) {
    QString family = node.AttributeOr(QStringLiteral("name"));
    // A font without a size gets 14. A size that is zero, negative or unreadable keeps 14 and
    // raises an issue.
    int size = 14;
    bool bold = false, underline = false, italic = false, isDefault = false;
    std::optional<int> id;
    for (const auto& [name, value] : node.attributes) {
      bool ok = true;
      if (name == QLatin1String("id")) {
        auto v = ParseInt(value);
        ok = v.has_value();
        // A later id attribute overrides an earlier one. An unreadable id clears it, so no font is
        // added for that id.
        id = v;
      } else if (name == QLatin1String("size")) {
        auto v = ParseInt(value);
        ok = v && *v > 0;
        if (ok) size = *v;
      } else if (name == QLatin1String("bold") || name == QLatin1String("underline") ||
                 name == QLatin1String("italic") || name == QLatin1String("default")) {
        auto b = ParseBool(value);
        ok = b.has_value();
        if (b) {
          (name == QLatin1String("bold")        ? bold
           : name == QLatin1String("underline") ? underline
           : name == QLatin1String("italic")    ? italic
                                                : isDefault) = *b;
        }
      } else if (name != QLatin1String("name") && name != QLatin1String("shared")) {
        Issue(ctx, node.line, QStringLiteral("unknown attribute \"%1\" on <Font>").arg(name));
        continue;
      }
      if (!ok) Issue(ctx, node.line, QStringLiteral("bad value \"%1\" for \"%2\" on <Font>").arg(value, name));
    }
    if (id) pm->AddFont(*id, family, size, bold, underline, italic, shared);
    // One <Font> can carry both an id and default="true"; it then registers both ways.
    if (isDefault) pm->SetDefaultFont(family, size, bold, underline, italic, shared);
    // Such a font is still counted as handled (true), only reported.
    if (!id && !isDefault) Issue(ctx, node.line, QStringLiteral("<Font> needs an id or default=\"true\""));
    return true;
  }
  // <Default name="Class" .../> and <Style name="style" .../>: the other
  // attributes are the list.
  const QString key = node.AttributeOr(QStringLiteral("name"));
  if (key.isEmpty()) {
    Issue(ctx, node.line, QStringLiteral("<%1> needs a name").arg(node.name));
    return false;
  }
  AttributeList list;
  for (const auto& [name, value] : node.attributes) {
    // name and shared describe the element itself and are kept out of the stored list.
    if (name != QLatin1String("name") && name != QLatin1String("shared")) list.emplace_back(name, value);
  }
  for (const auto& [name, value] : list) {
    // Any attribute ending in "image" (bkimage, hotimage, ...) is checked as an image description.
    if (name.endsWith(QLatin1String("image"))) CheckImage(node, ctx, name, value);
  }
  if (node.name == QLatin1String("Default")) {
    // A default list for a standard class is tried on a control of it, so
    // a misspelt attribute shows here and not on every control later.
    if (std::unique_ptr<CControlUI> probe{CControlFactory::GetInstance()->CreateControl(key)}) {
      for (const auto& [name, value] : list) {
        // style is not tried on the probe.
        if (name != QLatin1String("style") && !probe->SetAttribute(name, value)) {
          Issue(ctx, node.line, QStringLiteral("attribute %1=\"%2\" is not understood by <%3>").arg(name, value, key));
        }
      }
    } else if (!ctx.callback) {
      Issue(ctx, node.line, QStringLiteral("<Default> for unknown class \"%1\"").arg(key));
    }
    // The list is stored even when some of its attributes were reported.
    pm->AddDefaultAttributeList(key, list, shared);
  } else {
    pm->AddStyle(key, list, shared);
  }
  return true;
}

void CDialogBuilder::CheckImage(const XmlNode& node, Context& ctx, const QString& attribute, const QString& value) {
  // An empty image value is skipped entirely.
  if (value.isEmpty()) return;
  QString error;
  auto d = ParseImageDescription(value, &error);
  if (!d) {
    Issue(ctx, node.line, QStringLiteral("%1 of <%2>: %3").arg(attribute, node.name, error));
    return;
  }
  // Checking never prevents the attribute from being set. A missing file is only reported.
  const QString path = CResourceManager::GetInstance()->GetImagePath(d->file);
  if (!QFileInfo::exists(path)) {
    Issue(ctx, node.line, QStringLiteral("%1 of <%2>: image \"%3\" not found").arg(attribute, node.name, d->file));
  }
}

void CDialogBuilder::ApplyAttributes(const XmlNode& node, Context& ctx, CControlUI* control) {
  // Resource text is set before any attribute, including text.
  if (ctx.resourceText) control->SetResourceText(true);
  if (ctx.manager) {
    // Defaults are looked up by element name first and by the control's class only as a fallback.
    // At most one list is applied.
    const AttributeList* defaults = ctx.manager->GetDefaultAttributeList(node.name);
    if (!defaults) defaults = ctx.manager->GetDefaultAttributeList(control->GetClass());
    if (defaults) control->ApplyAttributeList(*defaults);
  }
  // A style goes first so that the element's own attributes override it.
  if (const QString* style = node.Attribute(QStringLiteral("style"))) {
    if (!control->ApplyStyle(*style)) Issue(ctx, node.line, QStringLiteral("unknown style \"%1\"").arg(*style));
  }
  for (const auto& [name, value] : node.attributes) {
    if (name == QLatin1String("style")) continue;
    if (name.endsWith(QLatin1String("image"))) CheckImage(node, ctx, name, value);
    if (control->SetAttribute(name, value)) continue;
    // accept_, when set, can accept element/attribute pairs the control itself rejects, which
    // keeps them out of the issues.
    if (accept_ && accept_(node.name, name)) continue;
    Issue(ctx, node.line, QStringLiteral("attribute %1=\"%2\" is not understood by <%3>").arg(name, value, node.name));
  }
}

CControlUI* CDialogBuilder::BuildElement(const XmlNode& node, Context& ctx, CControlUI* parent) {
  if (node.name == QLatin1String("Include")) {
    const QString source = node.AttributeOr(QStringLiteral("source"));
    // A missing or bad count builds the source once. A count of 3 builds it three times into the
    // same parent.
    int count = 1;
    if (const QString* c = node.Attribute(QStringLiteral("count"))) {
      auto v = ParseInt(*c);
      if (!v || *v < 1) Issue(ctx, node.line, QStringLiteral("bad include count \"%1\"").arg(*c));
      else count = *v;
    }
    for (const auto& [name, value] : node.attributes) {
      if (name != QLatin1String("source") && name != QLatin1String("count")) {
        Issue(ctx, node.line, QStringLiteral("unknown attribute \"%1\" on <Include>").arg(name));
      }
    }
    if (source.isEmpty()) {
      Issue(ctx, node.line, QStringLiteral("<Include> without source"));
      // The attribute checks above still run, so an <Include> without a source can report several
      // issues.
      return nullptr;
    }
    if (depth_ >= kMaxIncludeDepth) {
      Issue(ctx, node.line, QStringLiteral("includes nested too deep at \"%1\" (a cycle?)").arg(source));
      return nullptr;
    }
    CControlUI* first = nullptr;
    ++depth_;
    // Every copy is added to the parent, but only the first one built is returned.
    for (int i = 0; i < count; ++i) {
      const size_t before = issues_.size();
      CControlUI* c = BuildFile(source, ctx, parent);
      if (!first) first = c;
      if (!c && issues_.size() > before && issues_.back().line == 0 && issues_.back().file == ctx.file) {
        issues_.back().line = node.line;
      }
    }
    // The counter is restored even after failures, so sibling includes start at the same depth.
    --depth_;
    return first;
  }
  if (IsResourceElement(node.name)) {
    Issue(ctx, node.line, QStringLiteral("<%1> belongs directly inside <Window>").arg(node.name));
    return nullptr;
  }

  CControlUI* control = CControlFactory::GetInstance()->CreateControl(node.name);
  // Factory classes come first, so the callback can only add names, not replace standard ones.
  if (!control && ctx.callback) control = ctx.callback->CreateControl(node.name);
  if (!control) {
    Issue(ctx, node.line, QStringLiteral("unknown control class <%1>").arg(node.name));
    return nullptr;
  }
  // The manager is known while attributes are set (fonts, styles), but the
  // control joins it only when the finished subtree is added to the window.
  control->SetManager(ctx.manager, nullptr, false);
  ApplyAttributes(node, ctx, control);
  control->SetManager(nullptr, nullptr, false);
  // Children are built after the manager is cleared, and each child is added to this control.
  BuildChildren(node, ctx, control);

  if (parent) {
    bool added = false;
    if (auto* container = dynamic_cast<CContainerUI*>(parent)) added = container->Add(control);
    else if (auto* combo = dynamic_cast<CComboUI*>(parent)) added = combo->Add(control);
    // A control that cannot be placed is deleted, and null is returned in place of a half-attached
    // one.
    if (!added) {
      Issue(ctx, node.line, QStringLiteral("<%1> cannot be placed in <%2>").arg(node.name, parent->GetClass()));
      delete control;
      return nullptr;
    }
  }
  // Without a parent the control is returned unattached, and the caller takes it over.
  return control;
}

void CDialogBuilder::BuildChildren(const XmlNode& node, Context& ctx, CControlUI* control) {
  const bool canHold = dynamic_cast<CContainerUI*>(control) || dynamic_cast<CComboUI*>(control);
  for (const XmlNode& child : node.children) {
    if (!canHold) {
      // Children of a control that cannot hold them are reported one by one and never created.
      Issue(ctx, child.line, QStringLiteral("<%1> cannot hold controls (<%2> ignored)").arg(node.name, child.name));
      continue;
    }
    BuildElement(child, ctx, control);
  }
}

bool CDialogBuilder::LoadTheme(const QString& path, std::vector<BuildIssue>* issues) {
  // A fresh builder without a manager, so resources reach only the shared tables. Elements marked
  // shared="false" are dropped silently.
  CDialogBuilder builder;
  Context ctx;
  ctx.file = path;
  QString error;
  auto doc = ParseXmlFile(path, &error);
  if (!doc) {
    builder.issues_.push_back(BuildIssue{path, 0, error});
  } else if (doc->root.name != QLatin1String("Theme")) {
    builder.Issue(ctx, doc->root.line, QStringLiteral("root element is not <Theme>"));
  } else {
    for (const XmlNode& n : doc->root.children) {
      if (IsResourceElement(n.name)) builder.ApplyResourceElement(n, ctx, true);
      else builder.Issue(ctx, n.line, QStringLiteral("<%1> does not belong in a theme").arg(n.name));
    }
  }
  if (issues) *issues = builder.issues_;
  // True only when the file parsed and nothing at all was reported, not even unknown attributes.
  return doc.has_value() && builder.issues_.empty();
}

}  // namespace dui
