/*
 * Checks a skin folder by sending each XML file, chosen by its root element, to a dedicated check
 * and gathering LayoutProblem records, in which warning marks findings that are not errors.
 * Prepare runs once per checker, before the first file. It points the global resource path at the
 * skin, reads the classes.xml declarations and loads res.xml. Layouts are built for real with a
 * dialog builder whose callback creates declared classes as their registered base and accepts
 * their declared extra attributes. Builder issues become errors, while undefined fonts and
 * repeated names become warnings.
 */
#include "platform/dui/layout_checker.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <memory>

#include "platform/dui/control.h"
#include "platform/dui/control_factory.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/menu.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/xml.h"

namespace dui {

QString LayoutProblem::ToString() const {
  // Formats "file:line: message", adding "warning: " before the message for warnings, e.g.
  // "main.xml:12: warning: name ...".
  return QStringLiteral("%1:%2: %3%4").arg(file).arg(line).arg(warning ? QStringLiteral("warning: ") : QString(), message);
}

// Kept absolute; Prepare makes it the global resource path, and CheckLayout makes layout paths
// relative to that path.
CLayoutChecker::CLayoutChecker(QString skinDir) : skinDir_(QDir(skinDir).absolutePath()) {}

void CLayoutChecker::DeclareClass(const QString& element, const QString& baseClass, const QStringList& attributes) {
  // Keys are lower-cased so the builder callback and the attribute filter, which also lower-case,
  // ignore case; declaring the same element again replaces the earlier entry.
  declared_[element.toLower()] = Declared{baseClass, attributes};
}

bool CLayoutChecker::LoadClassDeclarations(const QString& file) {
  QString error;
  auto doc = ParseXmlFile(file, &error);
  // A parse failure or a root other than <Classes> returns false with nothing declared; children
  // other than <Class> are skipped.
  if (!doc || doc->root.name != QLatin1String("Classes")) return false;
  for (const XmlNode& n : doc->root.children) {
    if (n.name != QLatin1String("Class")) continue;
    DeclareClass(n.AttributeOr(QStringLiteral("name")), n.AttributeOr(QStringLiteral("base")),
                 n.AttributeOr(QStringLiteral("attributes")).split(' ', Qt::SkipEmptyParts));
  }
  return true;
}

int CLayoutChecker::ErrorCount(const std::vector<LayoutProblem>& problems) {
  int n = 0;
  for (const auto& p : problems) n += p.warning ? 0 : 1;
  return n;
}

void CLayoutChecker::Prepare(std::vector<LayoutProblem>& out) {
  // The guard lets CheckAll and every CheckFile call share one preparation, so problems found here
  // appear only in the first call's results.
  if (prepared_) return;
  prepared_ = true;
  // The path is process-wide, so lookups during later builds resolve against the skin being
  // checked.
  CPaintManagerUI::SetResourcePath(skinDir_);
  const QString classes = QDir(skinDir_).filePath(QStringLiteral("classes.xml"));
  // An absent classes.xml is fine; only one that exists but cannot be read is an error.
  if (QFileInfo::exists(classes) && !LoadClassDeclarations(classes)) {
    out.push_back(LayoutProblem{classes, 0, QStringLiteral("cannot read the class declarations"), false});
  }
  // The declarations must name classes that exist as bases.
  for (const auto& [element, d] : declared_) {
    if (!CControlFactory::GetInstance()->IsRegistered(d.base)) {
      out.push_back(LayoutProblem{classes, 0, QStringLiteral("class \"%1\" is declared with unknown base \"%2\"").arg(element, d.base), false});
    }
  }
  const QString res = QDir(skinDir_).filePath(QStringLiteral("res.xml"));
  // Loading res.xml lets image descriptions in layouts name <Image> ids.
  if (QFileInfo::exists(res)) CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
}

std::vector<LayoutProblem> CLayoutChecker::CheckAll() {
  std::vector<LayoutProblem> out;
  Prepare(out);
  QStringList files;
  QDirIterator it(skinDir_, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  // Sorted so the output order is stable between runs, whatever order the directory walk yields.
  files.sort();
  for (const QString& f : files) {
    std::vector<LayoutProblem> p = CheckFile(f);
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

std::vector<LayoutProblem> CLayoutChecker::CheckFile(const QString& file) {
  std::vector<LayoutProblem> out;
  const QString path = QFileInfo(file).absoluteFilePath();
  Prepare(out);
  QString error;
  qint64 errorLine = 0;
  auto doc = ParseXmlFile(path, &error, &errorLine);
  if (!doc) {
    // The parser's message may already begin with "path:line: "; that prefix is stripped so
    // ToString does not print the location twice.
    const QString prefix = QStringLiteral("%1:%2: ").arg(path).arg(errorLine);
    out.push_back(LayoutProblem{path, errorLine, error.startsWith(prefix) ? error.mid(prefix.size()) : error, false});
    return out;
  }
  const QString root = doc->root.name;
  bool windowMenu = false;
  if (root == QLatin1String("Window")) {
    // A <Window> with a direct <Menu> child is checked as a menu rather than as a layout.
    for (const XmlNode& c : doc->root.children) windowMenu = windowMenu || c.name == QLatin1String("Menu");
  }
  // Class declarations were already read by Prepare and are not checked again.
  if (root == QLatin1String("Classes")) return out;
  if (root == QLatin1String("Resources")) {
    CheckResources(path, out);
  } else if (root == QLatin1String("Theme")) {
    std::vector<BuildIssue> issues;
    CDialogBuilder::LoadTheme(path, &issues);
    // Theme issues keep their own file, which may differ from path.
    for (const auto& i : issues) out.push_back(LayoutProblem{i.file, i.line, i.message, false});
  } else if (root == QLatin1String("Language")) {
    CheckLanguage(path, out);
  } else if (root == QLatin1String("Menu") || windowMenu) {
    for (const auto& i : CMenuWnd::CheckMenu(path)) out.push_back(LayoutProblem{path, i.line, i.message, false});
  } else {
    CheckLayout(path, out);
  }
  return out;
}

namespace {

// Creates declared classes as their base class.
class DeclaredClasses : public IDialogBuilderCallback {
 public:
  // Holds a reference, so the map must outlive the callback, as in CheckLayout where both are
  // locals.
  explicit DeclaredClasses(const std::map<QString, QString>& bases) : bases_(bases) {}
  CControlUI* CreateControl(const QString& className) override {
    auto it = bases_.find(className.toLower());
    // The element name is lower-cased to match the lower-case keys copied from declared_;
    // undeclared names give null.
    return it == bases_.end() ? nullptr : CControlFactory::GetInstance()->CreateControl(it->second);
  }

 private:
  const std::map<QString, QString>& bases_;
};

void CollectNames(const XmlNode& n, QHash<QString, qint64>& seen, const QString& file, std::vector<LayoutProblem>& out) {
  // Names on <Font>, <Default> and <Style> elements are not compared, and empty names are ignored.
  if (const QString* name = n.Attribute(QStringLiteral("name")); name && !name->isEmpty() &&
                                                                  n.name != QLatin1String("Font") &&
                                                                  n.name != QLatin1String("Default") &&
                                                                  n.name != QLatin1String("Style")) {
    const QString key = name->toLower();
    // Compared without case, so "OK" and "ok" collide; the warning cites the line where the name
    // first appeared, and that line stays recorded.
    if (seen.contains(key)) {
      out.push_back(LayoutProblem{file, n.line,
                                  QStringLiteral("name \"%1\" is also used on line %2").arg(*name).arg(seen.value(key)), true});
    } else {
      seen.insert(key, n.line);
    }
  }
  // Depth-first in document order, so the earliest occurrence is the one kept.
  for (const XmlNode& c : n.children) CollectNames(c, seen, file, out);
}

void CheckFonts(CPaintManagerUI& pm, CControlUI* c, const QString& file, std::vector<LayoutProblem>& out, QSet<int>& reported) {
  if (c->GetFont() != -1 && !pm.HasFont(c->GetFont()) && !reported.contains(c->GetFont())) {
    reported.insert(c->GetFont());
    out.push_back(LayoutProblem{file, 0, QStringLiteral("font id %1 is not defined (the default font is used)").arg(c->GetFont()), true});
  }
  for (CControlUI* child : c->GetChildControls()) CheckFonts(pm, child, file, out, reported);
}

}  // namespace

void CLayoutChecker::CheckLayout(const QString& path, std::vector<LayoutProblem>& out) {
  std::map<QString, QString> bases;
  // DeclaredClasses takes a plain element-to-base map, so only the base names are copied over.
  for (const auto& [element, d] : declared_) bases[element] = d.base;
  DeclaredClasses callback(bases);
  CPaintManagerUI pm;
  CDialogBuilder builder;
  // Attributes the builder does not know are still accepted when classes.xml lists them for the
  // element.
  builder.SetAcceptedAttributes([this](const QString& element, const QString& attribute) {
    auto it = declared_.find(element.toLower());
    return it != declared_.end() && it->second.attributes.contains(attribute);
  });
  // The builder takes the path relative to the resource path, which Prepare set to the skin
  // folder.
  CControlUI* root = builder.Create(QDir(CPaintManagerUI::GetResourcePath()).relativeFilePath(path), &callback, &pm);
  // Issues with no file are charged to the layout being checked.
  for (const auto& i : builder.GetIssues()) out.push_back(LayoutProblem{i.file.isEmpty() ? path : i.file, i.line, i.message, false});
  if (root) {
    // Fonts are checked only when the build produced a root, and only after that root is attached
    // to the paint manager it was built with.
    pm.AttachDialog(root);
    QSet<int> reported;
    CheckFonts(pm, root, path, out, reported);
  }
  QString error;
  // The file is parsed again for its raw element tree, because duplicate names are found on XML
  // nodes with their lines, not on built controls.
  if (auto doc = ParseXmlFile(path, &error)) {
    QHash<QString, qint64> seen;
    CollectNames(doc->root, seen, path, out);
  }
}

void CLayoutChecker::CheckLanguage(const QString& path, std::vector<LayoutProblem>& out) {
  QString error;
  auto doc = ParseXmlFile(path, &error);
  // CheckFile already reported any parse error, so a failure here adds nothing.
  if (!doc) return;
  QHash<QString, qint64> ids;
  for (const XmlNode& n : doc->root.children) {
    if (n.name != QLatin1String("Text")) {
      out.push_back(LayoutProblem{path, n.line, QStringLiteral("<%1> does not belong in a language file").arg(n.name), false});
      continue;
    }
    const QString id = n.AttributeOr(QStringLiteral("id"));
    if (id.isEmpty()) {
      out.push_back(LayoutProblem{path, n.line, QStringLiteral("<Text> without id"), false});
      continue;
    }
    // Unlike layout names, repeated text ids are errors and are case-sensitive; the newest line is
    // recorded, so a third copy cites the second.
    if (ids.contains(id)) {
      out.push_back(LayoutProblem{path, n.line, QStringLiteral("text id \"%1\" is also defined on line %2").arg(id).arg(ids.value(id)), false});
    }
    ids.insert(id, n.line);
    for (const auto& [name, value] : n.attributes) {
      if (name != QLatin1String("id") && name != QLatin1String("value")) {
        out.push_back(LayoutProblem{path, n.line, QStringLiteral("unknown attribute \"%1\" on <Text>").arg(name), false});
      }
    }
  }
  // <Language> allows only a name attribute.
  for (const auto& [name, value] : doc->root.attributes) {
    if (name != QLatin1String("name")) {
      out.push_back(LayoutProblem{path, doc->root.line, QStringLiteral("unknown attribute \"%1\" on <Language>").arg(name), false});
    }
  }
}

void CLayoutChecker::CheckResources(const QString& path, std::vector<LayoutProblem>& out) {
  QString error;
  auto doc = ParseXmlFile(path, &error);
  if (!doc) return;
  // Paths in res.xml are relative to the folder holding res.xml, and backslashes are turned into
  // slashes before the lookup.
  const QDir base = QFileInfo(path).dir();
  QSet<QString> ids;
  for (const XmlNode& n : doc->root.children) {
    const bool known = n.name == QLatin1String("Layout") || n.name == QLatin1String("Image") || n.name == QLatin1String("Theme");
    if (!known) {
      out.push_back(LayoutProblem{path, n.line, QStringLiteral("<%1> does not belong in res.xml").arg(n.name), false});
      continue;
    }
    QString p = n.AttributeOr(QStringLiteral("path"));
    p.replace('\\', '/');
    if (p.isEmpty() || !QFileInfo::exists(base.filePath(p))) {
      out.push_back(LayoutProblem{path, n.line, QStringLiteral("path \"%1\" does not exist").arg(p), false});
    }
    // <Theme> entries need only a path. The uniqueness key joins the element kind with the id, so
    // an <Image> and a <Layout> may both use "main".
    if (n.name != QLatin1String("Theme")) {
      const QString id = n.AttributeOr(QStringLiteral("id"));
      if (id.isEmpty()) out.push_back(LayoutProblem{path, n.line, QStringLiteral("<%1> without id").arg(n.name), false});
      else if (ids.contains(n.name + id)) out.push_back(LayoutProblem{path, n.line, QStringLiteral("id \"%1\" defined twice").arg(id), false});
      ids.insert(n.name + id);
    }
  }
}

}  // namespace dui
