// Choosing, remembering and applying the language of the user interface.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/dui/label.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/sys/settings_store.h"
#include "shell/language.h"
#include "shell/main_messages.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace {

using shell::LanguageEntry;
using talvo::test::MakeTempDir;

// Each entry carries only an id, with its decimal text as the name and empty remaining fields,
// which is all the index lookups below look at.
std::vector<LanguageEntry> Entries(std::initializer_list<int> ids) {
  std::vector<LanguageEntry> out;
  for (int id : ids) out.push_back(LanguageEntry{id, QString::number(id), QString(), QString()});
  return out;
}

// Per the cases, a stored id picks the index of its first match; with nothing stored, id 520 picks
// its own index; an unknown id, no 520 or an empty list falls back to index 0.
TEST(LanguageIndexTest, StoredIdDefaultIdOrFirstEntry) {
  struct Case {
    const char* what;
    std::optional<long long> stored;
    std::vector<LanguageEntry> entries;
    int expected;
  };
  const Case cases[] = {
      {"nothing stored, default id present", std::nullopt, Entries({2052, 520}), 1},
      {"nothing stored, no default id", std::nullopt, Entries({2052, 1033}), 0},
      {"stored id found", 2052, Entries({520, 2052}), 1},
      {"stored id unknown", 7, Entries({520, 2052}), 0},
      {"first of two equal ids", 520, Entries({1, 520, 520}), 1},
      {"no entries at all", 2052, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The store is written only when the case has a stored id, so the nullopt cases read a store
    // without the key.
    sys::SettingsStore store(MakeTempDir("lang") / "settings.ini");
    if (c.stored) {
      ASSERT_TRUE(store.SetInt(shell::kLanguageSection, shell::kLanguageKey, *c.stored));
    }
    EXPECT_EQ(shell::ReadLanguageIndex(store, c.entries), c.expected);
  }
}

// The first store leaves scope before the second opens the same file, so the read-back must come
// from the file and not from the first object.
TEST(LanguageIndexTest, WrittenIdIsReadBackByANewStore) {
  const auto file = MakeTempDir("lang") / "settings.ini";
  {
    sys::SettingsStore store(file);
    ASSERT_TRUE(shell::WriteLanguageId(store, 2052));
  }
  sys::SettingsStore again(file);
  EXPECT_EQ(shell::ReadLanguageIndex(again, Entries({520, 2052})), 1);
}

// A missing file, empty text, a truncated object, a top-level array and a "Language" that is not
// an array each give an empty list rather than an error.
TEST(LanguageConfigTest, MalformedOrMissingFilesGiveNoEntries) {
  const auto dir = MakeTempDir("cfg");
  EXPECT_TRUE(shell::ReadLanguageConfig(dir / "missing.config").empty());
  for (const char* text : {"", "{", "[1,2]", "{\"Language\": 3}"}) {
    std::ofstream(dir / "bad.config") << text;
    EXPECT_TRUE(shell::ReadLanguageConfig(dir / "bad.config").empty()) << text;
  }
  // A malformed entry keeps its place so later indexes stay right.
  std::ofstream(dir / "odd.config")
      << R"({"Language":[7,{"Language_ID":2052,"Language_name":"中文","Language_file":"lan_cn.xml"}]})";
  // The bare 7 becomes an entry with id 0 and an empty file, so the valid entry stays at index 1.
  const auto entries = shell::ReadLanguageConfig(dir / "odd.config");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, 0);
  EXPECT_TRUE(entries[0].file.isEmpty());
  EXPECT_EQ(entries[1].id, 2052);
  EXPECT_EQ(entries[1].name, "中文");
}

// Per the cases, a switch that touches 0, 2 or 15, or starts from -1, rebuilds fonts; switches
// among 1, 3, 4 and 14 do not.
TEST(LanguageFontsTest, OnlySwitchesToOrFromTheOwnFontLanguagesRebuildFonts) {
  struct Case {
    int from, to;
    bool rebuild;
  };
  const Case cases[] = {{-1, 1, true}, {0, 1, true}, {1, 0, true}, {1, 2, true}, {15, 3, true},
                        {1, 3, false}, {3, 1, false}, {4, 14, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(shell::LanguageSwitchRebuildsFonts(c.from, c.to), c.rebuild) << c.from << " -> " << c.to;
  }
}

TEST(LanguageFontsTest, ApplyFontsSetsTheFontTableInTheFamily) {
  // A bare paint manager is enough: ApplyFonts fills its default font and numbered font slots with
  // sizes, underline and bold from a fixed table in the given family.
  dui::CPaintManagerUI pm;
  shell::ApplyFonts(&pm, QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(pm.GetDefaultFont().pixelSize(), 16);
  EXPECT_EQ(pm.GetDefaultFont().families().value(0), "DejaVu Sans");
  EXPECT_EQ(pm.GetFont(3).pixelSize(), 30);
  EXPECT_TRUE(pm.GetFont(1).underline());
  EXPECT_TRUE(pm.GetFont(50).bold());
  EXPECT_EQ(pm.GetFont(50).pixelSize(), 18);
  EXPECT_EQ(pm.GetFont(10).pixelSize(), 10);
  // The fonts are shared beyond this manager, so they are dropped here to keep later tests from
  // seeing them.
  dui::CPaintManagerUI::RemoveAllSharedFonts();
}

class ApplyLanguageTest : public talvo::test::SkinTest {};

TEST_F(ApplyLanguageTest, SwitchingTranslatesTheWindowAndRemembersTheChoice) {
  sys::SettingsStore& store = sys::SettingsStore::Default();
  // The default store is shared by every test, so the key is removed to make the window take the
  // first-start path.
  store.Remove(shell::kLanguageSection, shell::kLanguageKey);
  talvo::test::TestMainWnd w;
  ASSERT_TRUE(w.CreateMainWindow());
  ASSERT_TRUE(talvo::test::WaitFor([&] { return talvo::test::IsUp(w); }));
  // First start: English, and the choice is written down.
  EXPECT_EQ(w.CurrentLanguage(), 0);
  EXPECT_EQ(store.GetInt(shell::kLanguageSection, shell::kLanguageKey, -1), 520);
  auto* light = w.Find("control_light_status");
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->GetText(), "Lighting control: on");
  EXPECT_EQ(light->GetToolTip().left(8), "Whether ");

  // The language index travels in wParam; the message path must translate the texts, set the
  // resource manager's language name and store that entry's id.
  w.SendMessage(shell::WM_APPLY_LANGUAGE, 1, 0);
  EXPECT_EQ(w.CurrentLanguage(), 1);
  EXPECT_EQ(light->GetText(), "控制灯光");
  EXPECT_EQ(dui::CResourceManager::GetInstance()->GetLanguage(), "简体中文");
  EXPECT_EQ(store.GetInt(shell::kLanguageSection, shell::kLanguageKey, -1), 2052);

  // The same language again changes nothing, not even the stored id.
  ASSERT_TRUE(store.SetInt(shell::kLanguageSection, shell::kLanguageKey, 1));
  w.ApplyLanguage(1);
  EXPECT_EQ(store.GetInt(shell::kLanguageSection, shell::kLanguageKey, -1), 1);

  // An index the file does not have keeps the texts and stores nothing.
  w.ApplyLanguage(9);
  EXPECT_EQ(light->GetText(), "控制灯光");
  EXPECT_EQ(store.GetInt(shell::kLanguageSection, shell::kLanguageKey, -1), 1);
  w.DestroyWindow();
  // The key is removed again so the shared default store does not leak this choice into other
  // tests.
  store.Remove(shell::kLanguageSection, shell::kLanguageKey);
}

TEST_F(ApplyLanguageTest, TheRememberedLanguageIsUsedAtStart) {
  sys::SettingsStore& store = sys::SettingsStore::Default();
  // Id 2052 is stored before the window exists, so its startup read of the store must map it to
  // index 1 and show the Chinese texts.
  ASSERT_TRUE(store.SetInt(shell::kLanguageSection, shell::kLanguageKey, 2052));
  talvo::test::TestMainWnd w;
  ASSERT_TRUE(w.CreateMainWindow());
  ASSERT_TRUE(talvo::test::WaitFor([&] { return talvo::test::IsUp(w); }));
  EXPECT_EQ(w.CurrentLanguage(), 1);
  EXPECT_EQ(w.Find("nodevice_ok_btn")->GetText(), "在后台运行");
  w.DestroyWindow();
  store.Remove(shell::kLanguageSection, shell::kLanguageKey);
}

}  // namespace
