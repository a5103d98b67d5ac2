// The program's font name resolves to the program's own fonts and the fonts
// present, with a font that has Chinese glyphs among them.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include "platform/dui/control.h"
#include "platform/dui/paint_manager.h"
#include "shell/language.h"

namespace {

const QString kName = QString::fromLatin1(shell::kLanguageFontFamily);

TEST(LanguageFontsTest, TheProgramsFontNameStandsForTheFontsPresentChineseIncluded) {
  QFont::removeSubstitutions(kName);
  dui::CPaintManagerUI pm;
  shell::ApplyFonts(&pm, kName);
  const QStringList substitutes = QFont::substitutes(kName);
  ASSERT_FALSE(substitutes.isEmpty());
  const QStringList installed = QFontDatabase::families();
  bool chinese = false;
  for (const QString& f : substitutes) {
    EXPECT_TRUE(installed.contains(f, Qt::CaseInsensitive)) << f.toStdString() << " is not installed";
    chinese = chinese || QFontDatabase::writingSystems(f).contains(QFontDatabase::SimplifiedChinese);
  }
  EXPECT_TRUE(chinese) << "no font with Chinese glyphs among " << substitutes.join(", ").toStdString()
                       << " (scripts/install-deps.sh installs fonts-wqy-microhei)";
  // A font of the table asked for by that name draws with one of them.
  const QFont font = pm.GetFont(4);
  EXPECT_TRUE(substitutes.contains(QFontInfo(font).family(), Qt::CaseInsensitive)) << QFontInfo(font).family().toStdString();
  dui::CPaintManagerUI::RemoveAllSharedFonts();
}

TEST(LanguageFontsTest, PrivateFamiliesComeFirstAndMissingOnesAreLeftOut) {
  const QStringList installed = QFontDatabase::families();
  ASSERT_FALSE(installed.isEmpty());
  const QString present = installed.contains("DejaVu Sans") ? QStringLiteral("DejaVu Sans") : installed.first();
  const QStringList list = shell::LanguageFontFamilies({present, QStringLiteral("DejaVu Sans")});
  ASSERT_FALSE(list.isEmpty());
  EXPECT_EQ(list.first(), present);
  EXPECT_EQ(list.count("DejaVu Sans"), installed.contains("DejaVu Sans") ? 1 : 0) << "each family once";
  EXPECT_FALSE(list.contains("Liberation Sans") && !installed.contains("Liberation Sans"));
  // Remembered for the switch of languages that comes later.
  shell::InstallLanguageFontSubstitution({QStringLiteral("Our Own Font")});
  shell::InstallLanguageFontSubstitution();
  EXPECT_EQ(QFont::substitutes(kName).value(0).toLower().toStdString(), "our own font");  // Qt keeps them in lower case
  shell::InstallLanguageFontSubstitution({});
  EXPECT_NE(QFont::substitutes(kName).value(0).toLower().toStdString(), "our own font");
}

struct ScaleCounter : dui::CControlUI {
  int changes = 0;
  void OnScaleChanged() override {
    ++changes;
    dui::CControlUI::OnScaleChanged();
  }
};

TEST(LanguageFontsTest, ASwitchBetweenLanguagesOfTheSameFontsLeavesTheControlsAlone) {
  QWidget host;
  dui::CPaintManagerUI pm;
  pm.Init(&host);
  auto* control = new ScaleCounter;
  ASSERT_TRUE(pm.AttachDialog(control));
  shell::ApplyFonts(&pm, QStringLiteral("DejaVu Sans"));
  const int afterFirst = control->changes;
  EXPECT_GT(afterFirst, 0);
  // English <-> Chinese: the same table again.
  shell::ApplyFonts(&pm, QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(control->changes, afterFirst);
  // Another family is a real change.
  shell::ApplyFonts(&pm, kName);
  EXPECT_GT(control->changes, afterFirst);
  EXPECT_EQ(pm.GetFont(3).families().value(0), kName);
  EXPECT_EQ(pm.GetFont(3).pixelSize(), 30);
  // A table that differs in one font is rebuilt whole.
  pm.AddFont(3, kName, 31, false, false, false, true);
  const int beforeRepair = control->changes;
  shell::ApplyFonts(&pm, kName);
  EXPECT_GT(control->changes, beforeRepair);
  EXPECT_EQ(pm.GetFont(3).pixelSize(), 30);
  dui::CPaintManagerUI::RemoveAllSharedFonts();
}

}  // namespace
