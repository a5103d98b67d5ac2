#pragma once
// Languages of the user interface: the entries of "Language.config" in the
// default data folder, the remembered choice in the settings store, and the
// font table each language switch may rebuild.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace dui {
class CPaintManagerUI;
}
namespace sys {
class SettingsStore;
}

namespace shell {

struct LanguageEntry {
  int id = 0;        // "Language_ID": what the settings store remembers
  QString name;      // "Language_name": the window library's language name
  QString file;      // "Language_file": language file in the skin folder
  QString textKey;   // "Language_text": text key of the entry's own name
};

// The language remembered when nothing else is: the entry with this id, else entry 0.
inline constexpr int kDefaultLanguageId = 520;
// Where the choice is remembered in the settings store.
inline constexpr const char* kLanguageSection = "TALVO QM640";
inline constexpr const char* kLanguageKey = "LANGUAGE";
// The family the fonts are rebuilt with on a switch to or from entries 0, 2 and 15.
inline constexpr const char* kLanguageFontFamily = "Verdana Unicode MS";

// DataDir()/DefaultData/Language.config.
std::filesystem::path LanguageConfigPath();

// The entries in index order; empty when the file is missing or malformed.
// Entries without a file name are kept (applying them changes nothing but
// the remembered id) so that indexes stay those of the file.
std::vector<LanguageEntry> ReadLanguageConfig(const std::filesystem::path& file);

// Index of the remembered language: the first entry whose id is the stored
// one (kDefaultLanguageId when nothing is stored); 0 when no entry matches.
int ReadLanguageIndex(const sys::SettingsStore& store, const std::vector<LanguageEntry>& entries);

// Remembers the id. False when the settings file could not be written.
bool WriteLanguageId(sys::SettingsStore& store, int id);

// Whether a switch from index `from` to `to` rebuilds the fonts.
bool LanguageSwitchRebuildsFonts(int from, int to);

// The families the program's font name (kLanguageFontFamily) stands for, in
// the order Qt tries them: the program's own fonts from "Font", then the
// fonts present of the usual desktop families, Chinese, Japanese and Korean
// ones included. Only families installed (or loaded) are listed.
QStringList LanguageFontFamilies(const QStringList& privateFamilies);
// Makes Qt resolve kLanguageFontFamily through LanguageFontFamilies(); the
// private families are remembered for later calls without them.
void InstallLanguageFontSubstitution(const QStringList& privateFamilies);
void InstallLanguageFontSubstitution();

// Replaces every shared font and the manager's own fonts with the program's
// font table in the given family, and sets the default font.
void ApplyFonts(dui::CPaintManagerUI* manager, const QString& family);

}  // namespace shell
