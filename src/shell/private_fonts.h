#pragma once
// The program's own fonts from the "Font" folder, loaded for the life of the
// process and removed again at shutdown in reverse order. A file that is
// missing or that Qt refuses is skipped; the skin then uses the fonts
// installed on the system.

#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>

namespace shell {

class CPrivateFont {
 public:
  CPrivateFont() = default;
  ~CPrivateFont() { Remove(); }
  CPrivateFont(const CPrivateFont&) = delete;
  CPrivateFont& operator=(const CPrivateFont&) = delete;

  // Adds the font file to the application's font database.
  bool Load(const std::filesystem::path& file);
  void Remove();
  bool Loaded() const { return id_ >= 0; }
  const std::filesystem::path& File() const { return file_; }
  // The families the file brought (empty when it is not loaded).
  QStringList Families() const;

 private:
  std::filesystem::path file_;
  int id_ = -1;
};

// The four fonts in their load order (relative to the data folder).
inline constexpr std::array<const char*, 4> kPrivateFontFiles = {
    "Font/Simplified_Chinese.ttf",
    "Font/Divadodi-Regular.otf",
    "Font/NotoSansThai-Regular.ttf",
    "Font/NotoSansCJKtc-Regular.otf",
};

class CPrivateFonts {
 public:
  CPrivateFonts() = default;
  ~CPrivateFonts() { RemoveAll(); }
  CPrivateFonts(const CPrivateFonts&) = delete;
  CPrivateFonts& operator=(const CPrivateFonts&) = delete;

  // Loads every file of kPrivateFontFiles under dataDir; returns how many loaded.
  int LoadAll(const std::filesystem::path& dataDir);
  // Last loaded first.
  void RemoveAll();
  const CPrivateFont& At(size_t i) const { return fonts_[i]; }
  // The families of every loaded file, in load order.
  QStringList Families() const;

 private:
  std::array<CPrivateFont, kPrivateFontFiles.size()> fonts_;
};

}  // namespace shell
