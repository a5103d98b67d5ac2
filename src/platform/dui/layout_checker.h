#pragma once
// Checks the files of a skin folder against the layout format: every
// layout builds without issues (known classes and attributes, readable
// values, includes and images that exist, styles that are defined), menus,
// language files, "res.xml" and the theme are well formed. Control classes
// of the program that this library does not link are declared in the skin's
// "classes.xml" (element name, base class, extra attributes).

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace dui {

struct LayoutProblem {
  QString file;
  qint64 line = 0;
  QString message;
  bool warning = false;
  QString ToString() const;
};

class CLayoutChecker {
 public:
  explicit CLayoutChecker(QString skinDir);

  void DeclareClass(const QString& element, const QString& baseClass, const QStringList& attributes);
  // Reads <Classes><Class name base attributes/></Classes>.
  bool LoadClassDeclarations(const QString& file);

  // Every .xml file under the skin folder.
  std::vector<LayoutProblem> CheckAll();
  std::vector<LayoutProblem> CheckFile(const QString& path);

  static int ErrorCount(const std::vector<LayoutProblem>& problems);

 private:
  struct Declared {
    QString base;
    QStringList attributes;
  };
  void Prepare(std::vector<LayoutProblem>& out);
  void CheckLayout(const QString& path, std::vector<LayoutProblem>& out);
  void CheckLanguage(const QString& path, std::vector<LayoutProblem>& out);
  void CheckResources(const QString& path, std::vector<LayoutProblem>& out);

  QString skinDir_;
  std::map<QString, Declared> declared_;  // lower-case element name
  bool prepared_ = false;
};

}  // namespace dui
