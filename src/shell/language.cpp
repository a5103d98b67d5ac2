/*
 * Reads the language list and the remembered choice, and builds the font table the layouts draw
 * with. ReadLanguageConfig and ReadLanguageIndex turn Language.config and the settings store into
 * an index, and WriteLanguageId stores a new id. ApplyFonts fills a paint manager from kFontTable
 * in one family; when that family is the program's own font name, it first installs a Qt
 * substitution list that LanguageFontFamilies builds from the remembered private families and the
 * installed desktop ones. Both InstallLanguageFontSubstitution overloads share one static list, so
 * the overload that takes a list must run first, or only desktop families are listed.
 */
#include "shell/language.h"

#include <QFont>
#include <QFontDatabase>

#include <json/value.h>

#include <array>

#include "config_store/json_file_util.h"
#include "platform/dui/paint_manager.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings_store.h"

namespace shell {
namespace {

struct FontRow {
  int id;
  int size;
  bool bold;
  bool underline;
};

// Pixel sizes of the font ids the layouts use.
constexpr std::array<FontRow, 13> kFontTable = {{
    {0, 15, false, false},
    {1, 14, false, true},
    {2, 18, false, false},
    {3, 30, false, false},
    {4, 16, false, false},
    {5, 20, false, false},
    {6, 22, false, false},
    {7, 14, false, false},
    {8, 12, false, false},
    {9, 11, false, false},
    {10, 10, false, false},
    {11, 28, false, false},
    {50, 18, true, false},
}};
constexpr int kDefaultFontSize = 16;

// Desktop families that draw the user interface's languages, Latin first,
// then Chinese (Simplified, Traditional), Japanese, Korean and Thai.
constexpr const char* kPresentFamilies[] = {
    "Noto Sans",        "DejaVu Sans",      "Liberation Sans",  "WenQuanYi Micro Hei", "WenQuanYi Zen Hei",
    "Noto Sans CJK SC", "Noto Sans CJK TC", "Noto Sans CJK JP", "Noto Sans CJK KR",    "Droid Sans Fallback",
    "Noto Sans Thai",
};

// Whether the manager's fonts are already the table's in that family.
bool HasFontTable(const dui::CPaintManagerUI& m, const QString& family) {
  // The table holds unscaled sizes, so each font's pixel size is compared with m.Scale(size); an
  // italic font or a different first family also counts as a difference.
  auto same = [&](const QFont& f, int size, bool bold, bool underline) {
    return f.families().value(0) == family && f.pixelSize() == m.Scale(size) && f.bold() == bold &&
           f.underline() == underline && !f.italic();
  };
  for (const FontRow& r : kFontTable) {
    // A missing id fails at once, so a manager that holds only part of the table is rebuilt in
    // full.
    if (!m.HasFont(r.id) || !same(m.GetFont(r.id), r.size, r.bold, r.underline)) return false;
  }
  // The default font must match too, at kDefaultFontSize and neither bold nor underlined.
  return same(m.GetDefaultFont(), kDefaultFontSize, false, false);
}

// A function-local static, so it exists before its first use; one InstallLanguageFontSubstitution
// overload stores this list and the other reads it.
QStringList& RememberedPrivateFamilies() {
  static QStringList families;
  return families;
}

// Indexes -1, 0, 2 and 15 use the program's own fonts; for example, LanguageSwitchRebuildsFonts(3,
// 2) is true and (3, 4) is false.
bool UsesOwnFonts(int index) { return index == -1 || index == 0 || index == 2 || index == 15; }

// A missing or non-string member gives an empty string, not an error.
QString Utf8Member(const Json::Value& v, const char* key) {
  const Json::Value& m = v[key];
  return m.isString() ? QString::fromStdString(m.asString()) : QString();
}

}  // namespace

std::filesystem::path LanguageConfigPath() { return sys::DataDir() / "DefaultData" / "Language.config"; }

std::vector<LanguageEntry> ReadLanguageConfig(const std::filesystem::path& file) {
  std::vector<LanguageEntry> out;
  const Json::Value root = config_store::JsonFileUtil().ParseJsonFile(file);
  if (!root.isObject()) return out;
  const Json::Value& list = root["Language"];
  if (!list.isArray()) return out;
  // Each array element gives one entry, even a non-object or one without an integer id (its id
  // stays 0), so an entry's index is its position in the file.
  for (const Json::Value& e : list) {
    LanguageEntry entry;
    if (e.isObject()) {
      if (e["Language_ID"].isInt()) entry.id = e["Language_ID"].asInt();
      entry.name = Utf8Member(e, "Language_name");
      entry.file = Utf8Member(e, "Language_file");
      entry.textKey = Utf8Member(e, "Language_text");
    }
    out.push_back(std::move(entry));
  }
  return out;
}

int ReadLanguageIndex(const sys::SettingsStore& store, const std::vector<LanguageEntry>& entries) {
  // A stored id that matches no entry falls back to index 0, as does an empty list; with duplicate
  // ids the first entry wins.
  const long long id = store.GetInt(kLanguageSection, kLanguageKey, kDefaultLanguageId);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].id == id) return static_cast<int>(i);
  }
  return 0;
}

bool WriteLanguageId(sys::SettingsStore& store, int id) {
  if (!store.SetInt(kLanguageSection, kLanguageKey, id)) return false;
  sys::DebugOut("写成功！");
  return true;
}

bool LanguageSwitchRebuildsFonts(int from, int to) { return UsesOwnFonts(to) || UsesOwnFonts(from); }

QStringList LanguageFontFamilies(const QStringList& privateFamilies) {
  // Qt's known families, including any fonts the program loaded, filter the desktop names below.
  const QStringList installed = QFontDatabase::families();
  QStringList out;
  for (const QString& f : privateFamilies) {
    // Private families come first and are not checked against what is installed; empty names and
    // case-insensitive duplicates are dropped.
    if (!f.isEmpty() && !out.contains(f, Qt::CaseInsensitive)) out << f;
  }
  for (const char* name : kPresentFamilies) {
    const QString f = QString::fromLatin1(name);
    if (installed.contains(f, Qt::CaseInsensitive) && !out.contains(f, Qt::CaseInsensitive)) out << f;
  }
  return out;
}

void InstallLanguageFontSubstitution(const QStringList& privateFamilies) {
  RememberedPrivateFamilies() = privateFamilies;
  InstallLanguageFontSubstitution();
}

void InstallLanguageFontSubstitution() {
  const QString name = QString::fromLatin1(kLanguageFontFamily);
  // The old substitutions are removed first, so repeated calls replace the list instead of adding
  // to it.
  QFont::removeSubstitutions(name);
  QFont::insertSubstitutions(name, LanguageFontFamilies(RememberedPrivateFamilies()));
}

void ApplyFonts(dui::CPaintManagerUI* manager, const QString& family) {
  // The program's font name is no font of this system: it stands for ours.
  if (family == QLatin1String(kLanguageFontFamily)) InstallLanguageFontSubstitution();
  // A switch between two languages of the same fonts (English and Chinese)
  // would rebuild the very same table and make every control of every
  // window measure its text again; the table in place is kept instead.
  if (manager && HasFontTable(*manager, family)) return;
  // Shared fonts are dropped even when there is no manager, so a null manager still clears them.
  dui::CPaintManagerUI::RemoveAllSharedFonts();
  if (!manager) return;
  manager->RemoveAllFonts();
  for (const FontRow& f : kFontTable) manager->AddFont(f.id, family, f.size, f.bold, f.underline, false, true);
  manager->SetDefaultFont(family, kDefaultFontSize, false, false, false, true);
}

}  // namespace shell
