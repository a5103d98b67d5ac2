#pragma once
// Resources of the skin folder: the names of "res.xml" (layouts and images
// by id), the theme it names, and the language table.
//
// Language files hold <Text id="..." value="..."/> rows. A control whose
// text is marked as a resource id shows GetText(id); ReloadText() makes every
// such control of every window resolve its text again.

#include <QHash>
#include <QString>

namespace dui {

// Asked for a text id the language table does not know.
class IQueryControlText {
 public:
  virtual ~IQueryControlText() = default;
  virtual QString QueryControlText(const QString& id, const QString& type) = 0;
};

class CResourceManager {
 public:
  static CResourceManager* GetInstance();

  // Reads "res.xml" (or another file) from the resource path, and the theme
  // it names. False when the file is missing or malformed; what was loaded
  // before stays.
  bool LoadResource(const QString& file, const QString& type = {});
  void Release();

  // Absolute path of a layout or image: the id's entry in "res.xml", else
  // the name itself under the resource path (backslashes become '/'), or the
  // name unchanged when it is absolute.
  QString GetLayoutPath(const QString& idOrFile) const;
  QString GetImagePath(const QString& idOrFile) const;

  // Language.
  void SetLanguage(const QString& name);
  QString GetLanguage() const { return language_; }
  // Replaces the table with the file's texts (path under the resource path,
  // or absolute). False, keeping the current table, when the file cannot be
  // read or is malformed.
  bool LoadLanguage(const QString& file);
  // Every resource text of every window resolves again.
  void ReloadText();
  // The text of id, else what the query interface answers, else empty.
  QString GetText(const QString& id, const QString& type = {}) const;
  bool HasText(const QString& id) const { return texts_.contains(id); }
  void SetTextQueryInterface(IQueryControlText* query) { query_ = query; }
  void ResetLanguage();  // empties the table (tests)

 private:
  CResourceManager() = default;
  QString Resolve(const QHash<QString, QString>& table, const QString& idOrFile) const;

  QHash<QString, QString> layouts_;  // id -> relative path
  QHash<QString, QString> images_;
  QHash<QString, QString> texts_;
  QString language_;
  IQueryControlText* query_ = nullptr;
};

// Resolves a name relative to the resource path (no id lookup).
QString ResolveResourceFile(const QString& name);

}  // namespace dui
