// The two language tables against everything that asks them for a text:
// every layout and menu of the skin folder, the default data files, and the
// text ids written in the program's code. Every id is in both tables, and a
// text formatted with numbers has the same placeholders in both.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <json/value.h>

#include <map>
#include <set>

#include "config_store/json_file_util.h"
#include "platform/dui/xml.h"
#include "platform/sys/paths.h"
#include "shell/language.h"
#include "test_env.h"

namespace {

QString SkinDir() { return QString::fromStdString((sys::DataDir() / "skin").string()); }

std::map<QString, QString> ReadTable(const QString& file) {
  QString error;
  auto doc = dui::ParseXmlFile(SkinDir() + "/" + file, &error);
  EXPECT_TRUE(doc) << error.toStdString();
  std::map<QString, QString> table;
  if (!doc) return table;
  for (const dui::XmlNode& n : doc->root.children) {
    if (n.name == "Text") table[n.AttributeOr("id")] = n.AttributeOr("value", n.text);
  }
  return table;
}

const std::map<QString, QString>& English() {
  static const auto t = ReadTable("lan_en.xml");
  return t;
}
const std::map<QString, QString>& Chinese() {
  static const auto t = ReadTable("lan_cn.xml");
  return t;
}

// Where an id was found, for the failure message.
using Uses = std::map<QString, std::set<QString>>;

// Names of the controls of every layout (a literal that names a control is
// not a text id, however it is spelt).
std::set<QString>& ControlNames() {
  static std::set<QString> names;
  return names;
}

void CollectIds(const dui::XmlNode& node, bool resourceText, const QString& where, Uses& out) {
  if (const QString* n = node.Attribute("name")) ControlNames().insert(*n);
  bool on = resourceText;
  if (const QString* r = node.Attribute("resourcetext")) on = (*r == "true" || *r == "1");
  if (on) {
    for (const char* attr : {"text", "tooltip", "tipvalue"}) {
      if (const QString* v = node.Attribute(attr); v && !v->trimmed().isEmpty()) out[*v].insert(where);
    }
  }
  for (const dui::XmlNode& c : node.children) CollectIds(c, on, where, out);
}

// Every layout and menu: each .xml of the skin folder but the language
// files and the resource and theme lists.
Uses LayoutIds() {
  Uses ids;
  QDirIterator it(SkinDir(), {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
  int files = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith("lan_") || name == "res.xml" || name == "theme.xml" || name == "classes.xml") continue;
    QString error;
    auto doc = dui::ParseXmlFile(path, &error);
    EXPECT_TRUE(doc) << path.toStdString() << ": " << error.toStdString();
    if (!doc) continue;
    ++files;
    CollectIds(doc->root, false, QDir(SkinDir()).relativeFilePath(path), ids);
  }
  EXPECT_GE(files, 20) << "the skin's layouts were not found";
  return ids;
}

// Light names of the default lights, the languages' own names.
Uses DefaultDataIds() {
  Uses ids;
  const auto dataDir = sys::DataDir() / "DefaultData";
  const Json::Value lights = config_store::JsonFileUtil().ParseJsonFile(dataDir / "default_light.json");
  for (const char* list : {"DefaultLightName", "AreaLightName"}) {
    for (const Json::Value& row : lights[list]) {
      for (const Json::Value& entry : row) {
        if (entry.isObject() && entry["LightName"].isString()) {
          ids[QString::fromStdString(entry["LightName"].asString())].insert("default_light.json");
        }
      }
    }
  }
  for (const auto& e : shell::ReadLanguageConfig(dataDir / "Language.config")) {
    ids[e.textKey].insert("Language.config");
  }
  EXPECT_GT(ids.size(), 30u);
  return ids;
}

// Text ids written in the code: string literals that are an id of either
// table, or that are named like one ("..._text", "..._tip", "..._text_12").
Uses CodeIds() {
  Uses ids;
  static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
  static const QRegularExpression idName(QStringLiteral(R"(^[a-z][A-Za-z0-9_]*_(text|tip)(_\d+)?$)"));
  LayoutIds();  // fills ControlNames()
  const QString src = QString::fromStdString((talvo::test::TestSourceDir().parent_path() / "src").string());
  QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  int files = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    ++files;
    const QString text = QString::fromUtf8(f.readAll());
    for (auto m = literal.globalMatch(text); m.hasNext();) {
      const QString s = m.next().captured(1);
      if (s.isEmpty()) continue;
      const bool namedLikeAnId = idName.match(s).hasMatch() && !ControlNames().count(s);
      if (English().contains(s) || Chinese().contains(s) || namedLikeAnId) {
        ids[s].insert(QDir(src).relativeFilePath(path));
      }
    }
  }
  EXPECT_GT(files, 100) << "the program's sources were not found";
  return ids;
}

void ExpectInBothTables(const Uses& ids) {
  for (const auto& [id, where] : ids) {
    const QString places = QStringList(where.begin(), where.end()).join(", ");
    EXPECT_TRUE(English().contains(id)) << "lan_en.xml lacks \"" << id.toStdString() << "\" (" << places.toStdString()
                                        << ")";
    EXPECT_TRUE(Chinese().contains(id)) << "lan_cn.xml lacks \"" << id.toStdString() << "\" (" << places.toStdString()
                                        << ")";
  }
}

TEST(LanguageTablesTest, EveryIdOfEveryLayoutAndMenuIsInBothTables) {
  const Uses ids = LayoutIds();
  EXPECT_GT(ids.size(), 150u);
  // Spot checks that the walk reaches nested files, menus and tooltips.
  for (const char* id : {"skin_reset_text", "menu_exit_text", "skinbtn_tip"}) EXPECT_TRUE(ids.count(id)) << id;
  ExpectInBothTables(ids);
}

TEST(LanguageTablesTest, EveryIdOfTheDefaultDataIsInBothTables) { ExpectInBothTables(DefaultDataIds()); }

TEST(LanguageTablesTest, EveryIdTheCodeNamesIsInBothTables) {
  const Uses ids = CodeIds();
  for (const char* id : {"skin_picture_unreadable_text", "message_text_16", "demo_failed_text"}) {
    EXPECT_TRUE(ids.count(id)) << id;
  }
  ExpectInBothTables(ids);
}

TEST(LanguageTablesTest, BothTablesHoldTheSameIdsWithTheSamePlaceholders) {
  static const QRegularExpression placeholder(QStringLiteral(R"(%(\d+|[0-9.]*[dsuxX]))"));
  auto placeholders = [](const QString& text) {
    std::multiset<QString> out;
    for (auto m = placeholder.globalMatch(text); m.hasNext();) out.insert(m.next().captured(0));
    return out;
  };
  std::set<QString> en, cn;
  for (const auto& [id, text] : English()) en.insert(id);
  for (const auto& [id, text] : Chinese()) cn.insert(id);
  for (const QString& id : en) EXPECT_TRUE(cn.count(id)) << "lan_cn.xml lacks " << id.toStdString();
  for (const QString& id : cn) EXPECT_TRUE(en.count(id)) << "lan_en.xml lacks " << id.toStdString();
  int formatted = 0;
  for (const auto& [id, text] : English()) {
    if (!Chinese().count(id)) continue;
    const QString& zh = Chinese().at(id);
    EXPECT_EQ(text.count("%d"), zh.count("%d")) << id.toStdString();
    EXPECT_EQ(placeholders(text), placeholders(zh)) << id.toStdString() << ": \"" << text.toStdString() << "\" / \""
                                                    << zh.toStdString() << "\"";
    formatted += text.contains('%') ? 1 : 0;
  }
  EXPECT_GT(formatted, 0);
}

TEST(LanguageTablesTest, ChineseTextsAreTranslated) {
  // A Chinese text equal to the English one is fine only for names and
  // symbols (key caps, units, model names): no English word of four or more
  // lower-case letters may remain.
  static const QRegularExpression word(QStringLiteral(R"(\b[A-Za-z][a-z]{3,}\b)"));
  // Names that stay as they are in Chinese: key caps, the system's own words.
  static const std::set<QString> names = {"Ctrl", "Shift", "udev", "sudo", "usermod", "input", "rules", "talvo", "English"};
  for (const auto& [id, zh] : Chinese()) {
    if (id.startsWith("keyboard_key_") || id.startsWith("mouse_key_")) continue;
    QString left = zh;
    for (auto m = word.globalMatch(zh); m.hasNext();) {
      const QString w = m.next().captured(0);
      if (names.count(w)) left.replace(w, QString());
    }
    const auto m = word.match(left);
    EXPECT_FALSE(m.hasMatch()) << id.toStdString() << ": \"" << zh.toStdString() << "\" keeps \""
                               << m.captured(0).toStdString() << "\"";
  }
}

}  // namespace
