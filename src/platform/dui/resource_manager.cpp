/*
 * Loads the skin's resource index and language table into one function-local static instance, and
 * turns ids or relative names into file paths. LoadResource reads a <Resources> file whose Layout
 * and Image entries map ids to paths and whose Theme entries are handed to the dialog builder.
 * GetLayoutPath and GetImagePath look an id up in those tables and fall back to the name itself.
 * Both end in ResolveResourceFile, which resolves against the paint manager's resource path.
 * LoadLanguage builds the text table that GetText consults before the optional query interface.
 */
#include "platform/dui/resource_manager.h"

#include <QDir>
#include <QFileInfo>

#include "platform/dui/dialog_builder.h"
#include "platform/dui/image.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/xml.h"
#include "platform/sys/debug_output.h"

namespace dui {

// Backslashes become '/' before the absolute-path test, so "skin\main.xml" yields "<resource
// path>/skin/main.xml". An empty name stays empty instead of naming the resource folder.
QString ResolveResourceFile(const QString& name) {
  QString n = name;
  n.replace('\\', '/');
  if (n.isEmpty() || QDir::isAbsolutePath(n)) return n;
  return QDir(CPaintManagerUI::GetResourcePath()).filePath(n);
}

CResourceManager* CResourceManager::GetInstance() {
  static CResourceManager instance;
  return &instance;
}

// Entries go into the existing tables, so a later file replaces equal ids and keeps the others;
// only Release empties them.
bool CResourceManager::LoadResource(const QString& file, const QString& /*type*/) {
  QString error;
  const QString path = ResolveResourceFile(file);
  auto doc = ParseXmlFile(path, &error);
  if (!doc) {
    sys::DebugOut(("resources: " + error).toStdString());
    return false;
  }
  if (doc->root.name != QLatin1String("Resources")) {
    sys::DebugOut(("resources: " + path + ": root element is not <Resources>").toStdString());
    return false;
  }
  ClearImageCache();  // image ids may name other files now
  for (const XmlNode& n : doc->root.children) {
    const QString id = n.AttributeOr(QStringLiteral("id"));
    const QString p = n.AttributeOr(QStringLiteral("path"));
    // Entries without an id are skipped, but an empty path is stored as given.
    if (n.name == QLatin1String("Layout") && !id.isEmpty()) {
      layouts_.insert(id, p);
    } else if (n.name == QLatin1String("Image") && !id.isEmpty()) {
      images_.insert(id, p);
    } else if (n.name == QLatin1String("Theme")) {
      CDialogBuilder::LoadTheme(ResolveResourceFile(p));
    }
  }
  return true;
}

void CResourceManager::Release() {
  ClearImageCache();
  layouts_.clear();
  images_.clear();
  texts_.clear();
  language_.clear();
  query_ = nullptr;
}

// An id missing from the table is taken as a file name, so "main.xml" becomes "<resource
// path>/main.xml".
QString CResourceManager::Resolve(const QHash<QString, QString>& table, const QString& idOrFile) const {
  auto it = table.constFind(idOrFile);
  return ResolveResourceFile(it != table.constEnd() ? *it : idOrFile);
}

QString CResourceManager::GetLayoutPath(const QString& idOrFile) const { return Resolve(layouts_, idOrFile); }
QString CResourceManager::GetImagePath(const QString& idOrFile) const { return Resolve(images_, idOrFile); }

void CResourceManager::SetLanguage(const QString& name) { language_ = name; }

bool CResourceManager::LoadLanguage(const QString& file) {
  if (file.isEmpty()) return false;
  QString error;
  auto doc = ParseXmlFile(ResolveResourceFile(file), &error);
  if (!doc) {
    sys::DebugOut(("language: " + error).toStdString());
    return false;
  }
  if (doc->root.name != QLatin1String("Language")) {
    sys::DebugOut(("language: " + file + ": root element is not <Language>").toStdString());
    return false;
  }
  QHash<QString, QString> table;
  for (const XmlNode& n : doc->root.children) {
    if (n.name != QLatin1String("Text")) continue;
    const QString id = n.AttributeOr(QStringLiteral("id"));
    if (id.isEmpty()) continue;
    const QString* value = n.Attribute(QStringLiteral("value"));
    // A value attribute wins even when it is empty; otherwise the element's text is used.
    table.insert(id, value ? *value : n.text);
  }
  // The table is swapped in only after the whole file parsed, so a failed load leaves the old
  // texts.
  texts_ = std::move(table);
  return true;
}

void CResourceManager::ReloadText() { CPaintManagerUI::ReloadAllText(); }

QString CResourceManager::GetText(const QString& id, const QString& type) const {
  auto it = texts_.constFind(id);
  if (it != texts_.constEnd()) return *it;
  if (query_) return query_->QueryControlText(id, type);
  return {};
}

void CResourceManager::ResetLanguage() {
  texts_.clear();
  language_.clear();
}

}  // namespace dui
