// The data the shell ships: both language tables hold the same ids, every
// text id the shell's layouts and the default data use is translated, and
// "Language.config" names files that exist.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <json/value.h>

#include <map>
#include <set>

#include "config_store/json_file_util.h"
#include "platform/dui/xml.h"
#include "platform/sys/paths.h"
#include "shell/language.h"

namespace {

QString SkinPath(const QString& rel) { return QString::fromStdString((sys::DataDir() / "skin").string()) + "/" + rel; }

std::map<QString, QString> ReadTable(const QString& file) {
  QString error;
  auto doc = dui::ParseXmlFile(SkinPath(file), &error);
  EXPECT_TRUE(doc) << error.toStdString();
  std::map<QString, QString> table;
  if (!doc) return table;
  EXPECT_EQ(doc->root.name, "Language");
  for (const dui::XmlNode& n : doc->root.children) {
    if (n.name != "Text") continue;
    const QString id = n.AttributeOr("id");
    EXPECT_FALSE(table.contains(id)) << file.toStdString() << ": id twice: " << id.toStdString();
    table[id] = n.AttributeOr("value", n.text);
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

void ExpectTranslated(const QString& id) {
  EXPECT_TRUE(English().contains(id)) << "lan_en.xml lacks " << id.toStdString();
  EXPECT_TRUE(Chinese().contains(id)) << "lan_cn.xml lacks " << id.toStdString();
}

// Text ids of a layout or menu: text, tooltip and tipvalue of every element
// where resource text is on (for the whole file, unless an element says no).
void CollectIds(const dui::XmlNode& node, bool resourceText, std::set<QString>& out) {
  bool on = resourceText;
  if (const QString* r = node.Attribute("resourcetext")) on = (*r == "true");
  if (on) {
    for (const char* attr : {"text", "tooltip", "tipvalue"}) {
      if (const QString* v = node.Attribute(attr); v && !v->isEmpty()) out.insert(*v);
    }
  }
  for (const dui::XmlNode& c : node.children) CollectIds(c, on, out);
}

std::set<QString> IdsOfLayout(const QString& file) {
  QString error;
  auto doc = dui::ParseXmlFile(SkinPath(file), &error);
  EXPECT_TRUE(doc) << error.toStdString();
  std::set<QString> ids;
  if (doc) CollectIds(doc->root, false, ids);
  return ids;
}

TEST(SkinFilesTest, BothLanguagesHoldTheSameIdsAndNoEmptyText) {
  ASSERT_GT(English().size(), 200u);
  std::set<QString> en, cn;
  for (const auto& [id, text] : English()) {
    en.insert(id);
    EXPECT_FALSE(text.trimmed().isEmpty()) << id.toStdString();
  }
  for (const auto& [id, text] : Chinese()) {
    cn.insert(id);
    EXPECT_FALSE(text.trimmed().isEmpty()) << id.toStdString();
  }
  EXPECT_EQ(en, cn);
}

TEST(SkinFilesTest, EveryTextOfTheWindowsAndTheProfileBarIsTranslated) {
  std::set<QString> ids;
  for (const char* file : {"XML/main.xml", "XML/msgwnd.xml", "AboutWnd.xml", "menu.xml",
                           "XML/CustomControlXML/DeviceProfile.xml", "XML/CustomControlXML/ShootControl.xml"}) {
    const auto some = IdsOfLayout(file);
    EXPECT_FALSE(some.empty()) << file;
    ids.insert(some.begin(), some.end());
  }
  // Set by code: the light control's two states and the about window's prefix.
  ids.insert({"控制灯光", "不控制灯光", "software_rev_text"});
  for (const QString& id : ids) ExpectTranslated(id);
}

TEST(SkinFilesTest, MessagesKeyNamesAndDirectionsAreTranslated) {
  for (int n : {2, 4, 5, 7, 16, 22, 25, 26, 27, 29}) ExpectTranslated(QStringLiteral("message_text_%1").arg(n));
  // The overflow message is formatted with the number of events to remove.
  for (const auto* table : {&English(), &Chinese()}) {
    const QString text = table->at("message_text_16");
    EXPECT_EQ(text.count("%d"), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression("%[^d]")));
  }
  for (const char* id : {"keyboard_key_LCtrl", "keyboard_key_A", "keyboard_key_Num Enter", "keyboard_key_Browaer Home",
                         "keyboard_key_Browser ForWard", "keyboard_key_xiegang", "keyboard_key_<", "wed_stop",
                         "keyboard_key_GM", "mouse_key_left", "mouse_move_to_up_text", "light_set_clockwise_text",
                         "light_set_inside_to_outside_text", "kb_device_name_text", "Repeat_input_text"}) {
    ExpectTranslated(id);
  }
  int keyNames = 0;
  for (const auto& [id, text] : English()) keyNames += id.startsWith("keyboard_key_") ? 1 : 0;
  EXPECT_EQ(keyNames + 1, 142);  // the key catalogue: 141 keyboard_key_ names and "wed_stop"
}

TEST(SkinFilesTest, EveryLightNameOfTheDefaultDataIsTranslated) {
  const Json::Value root =
      config_store::JsonFileUtil().ParseJsonFile(sys::DataDir() / "DefaultData" / "default_light.json");
  ASSERT_TRUE(root.isObject());
  int names = 0;
  for (const char* list : {"DefaultLightName", "AreaLightName"}) {
    for (const Json::Value& row : root[list]) {
      for (const Json::Value& entry : row) {
        if (!entry.isObject() || !entry["LightName"].isString()) continue;
        ExpectTranslated(QString::fromStdString(entry["LightName"].asString()));
        ++names;
      }
    }
  }
  EXPECT_GT(names, 30);
}

TEST(SkinFilesTest, LanguageConfigNamesEnglishFirstAndFilesThatExist) {
  const auto entries = shell::ReadLanguageConfig(shell::LanguageConfigPath());
  ASSERT_EQ(entries.size(), 2u);
  // A new user sees entry 0 (or the entry with the default id): English.
  EXPECT_EQ(entries[0].name, "English");
  EXPECT_EQ(entries[0].id, shell::kDefaultLanguageId);
  EXPECT_EQ(entries[1].file, "lan_cn.xml");
  std::set<int> ids;
  for (const auto& e : entries) {
    EXPECT_TRUE(QFile::exists(SkinPath(e.file))) << e.file.toStdString();
    ExpectTranslated(e.textKey);
    ids.insert(e.id);
  }
  EXPECT_EQ(ids.size(), entries.size());
}

}  // namespace
