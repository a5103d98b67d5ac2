// Every row of the main window's routing names a control of the layout that
// hosts it (or, for menu rows, an item of the menu), so a renamed control
// cannot silently lose its route.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <map>
#include <set>

#include "platform/sys/paths.h"
#include "shell/routing/notify_router.h"

namespace {

using namespace shell::routing;

// Layouts that rows already point at but that the program does not ship yet
// (their panels come later); a row hosted there waits for its layout.
const std::set<std::string> kLayoutsToCome = {};

QStringList NamesIn(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList names;
  QXmlStreamReader xml(&f);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.attributes().hasAttribute(QStringLiteral("name"))) {
      names << xml.attributes().value(QStringLiteral("name")).toString();
    }
  }
  EXPECT_FALSE(xml.hasError()) << file.toStdString() << ": " << xml.errorString().toStdString();
  return names;
}

QString SkinFile(const char* layout) {
  QString relative = QString::fromLatin1(layout);
  relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QString::fromStdString((sys::DataDir() / "skin").string()) + QLatin1Char('/') + relative;
}

bool Hosts(const QStringList& names, const RouteRow& row) {
  const Qt::CaseSensitivity cs = row.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (row.match == Match::kExact) return names.contains(QString::fromLatin1(row.name), cs);
  const QRegularExpression indexed(QLatin1Char('^') + QRegularExpression::escape(QString::fromLatin1(row.name)) +
                                       QStringLiteral("[0-9]+$"),
                                   row.caseSensitive ? QRegularExpression::NoPatternOption
                                                     : QRegularExpression::CaseInsensitiveOption);
  for (const QString& n : names) {
    if (indexed.match(n).hasMatch()) return true;
  }
  return false;
}

TEST(RouteLayouts, EveryRowNamesAControlOfItsLayout) {
  const std::vector<RouteRow>& rows = MainWindowRoutes();
  ASSERT_FALSE(rows.empty());
  std::map<std::string, QStringList> layouts;
  std::set<std::string> waiting;
  for (const RouteRow& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + (row.name ? row.name : "(any)"));
    ASSERT_NE(row.handler, nullptr);
    EXPECT_TRUE(IsRoutedType(QString::fromLatin1(row.type)) || std::string(row.type) == kMenuType);
    if (!row.name) {
      // Only the window's initialisation takes any sender.
      EXPECT_STREQ(row.type, "windowinit");
      continue;
    }
    ASSERT_NE(row.hostLayout, nullptr) << "a named row says which layout hosts it";
    const QString file = SkinFile(row.hostLayout);
    if (!QFile::exists(file)) {
      EXPECT_TRUE(kLayoutsToCome.contains(row.hostLayout)) << row.hostLayout << " does not exist";
      waiting.insert(row.hostLayout);
      continue;
    }
    auto it = layouts.find(row.hostLayout);
    if (it == layouts.end()) it = layouts.emplace(row.hostLayout, NamesIn(file)).first;
    EXPECT_TRUE(Hosts(it->second, row)) << row.hostLayout << " has no control \"" << row.name << "\"";
  }
  // A layout that arrived is checked: take it off the list of those to come.
  EXPECT_EQ(waiting, kLayoutsToCome);
}

TEST(RouteLayouts, NoRowIsShadowedByAnEarlierOne) {
  const std::vector<RouteRow>& rows = MainWindowRoutes();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].name || rows[i].match != Match::kExact) continue;
    const RouteMatch m = FindRoute(rows, QString::fromLatin1(rows[i].type), QString::fromLatin1(rows[i].name));
    EXPECT_EQ(m.row, &rows[i]) << rows[i].type << " " << rows[i].name << " is taken by an earlier row";
  }
}

}  // namespace
