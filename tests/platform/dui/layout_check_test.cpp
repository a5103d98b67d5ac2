// The layout checker: the program's own skin folder passes, and a folder
// with one fault of each kind has each fault reported.

#include <gtest/gtest.h>

#include "dui_test_util.h"
#include "platform/dui/layout_checker.h"
#include "platform/dui/resource_manager.h"

using namespace dui;
using talvo::test::FixtureDir;
using talvo::test::SkinDir;

namespace {
class LayoutCheckTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The checker loads themes into the shared tables; later tests start clean.
    CPaintManagerUI::RemoveAllSharedStyles();
    CPaintManagerUI::RemoveAllSharedFonts();
    CResourceManager::GetInstance()->Release();
  }
};

std::string Dump(const std::vector<LayoutProblem>& problems) {
  std::string out;
  for (const auto& p : problems) out += p.ToString().toStdString() + "\n";
  return out;
}

// The problem about file (ending) on line whose message contains text.
bool Has(const std::vector<LayoutProblem>& problems, const QString& file, qint64 line, const QString& text,
         bool warning = false) {
  for (const auto& p : problems) {
    if (p.file.endsWith(file) && p.line == line && p.message.contains(text) && p.warning == warning) return true;
  }
  return false;
}
}  // namespace

TEST_F(LayoutCheckTest, TheProgramsSkinFollowsTheFormat) {
  CLayoutChecker checker(SkinDir());
  const auto problems = checker.CheckAll();
  EXPECT_EQ(CLayoutChecker::ErrorCount(problems), 0) << Dump(problems);
}

TEST_F(LayoutCheckTest, EachKindOfFaultIsReported) {
  CLayoutChecker checker(FixtureDir() + QStringLiteral("/bad_skin"));
  const auto p = checker.CheckAll();
  const std::string all = Dump(p);
  // res.xml
  EXPECT_TRUE(Has(p, "bad_skin/res.xml", 5, "XML/gone.xml")) << all;
  EXPECT_TRUE(Has(p, "bad_skin/res.xml", 6, "defined twice")) << all;
  EXPECT_TRUE(Has(p, "bad_skin/res.xml", 7, "<Sound>")) << all;
  // the theme
  EXPECT_TRUE(Has(p, "bad_skin/theme.xml", 4, "shine")) << all;
  EXPECT_TRUE(Has(p, "bad_skin/theme.xml", 5, "theme/nothing.svg")) << all;
  // a layout: declared class with its own attribute is fine, others not
  EXPECT_FALSE(Has(p, "XML/main.xml", 4, "spin")) << all;
  EXPECT_TRUE(Has(p, "XML/main.xml", 5, "wobble")) << all;
  EXPECT_TRUE(Has(p, "XML/main.xml", 6, "Widget")) << all;
  EXPECT_TRUE(Has(p, "XML/main.xml", 8, "XML/missing.xml")) << all;
  EXPECT_TRUE(Has(p, "XML/main.xml", 7, "\"root\" is also used on line 3", true)) << all;
  EXPECT_TRUE(Has(p, "XML/main.xml", 0, "font id 7", true)) << all;
  // a menu, a language file, a malformed file
  EXPECT_TRUE(Has(p, "XML/menu.xml", 4, "MenuItem")) << all;
  EXPECT_TRUE(Has(p, "bad_skin/lan_x.xml", 4, "also defined on line 3")) << all;
  EXPECT_TRUE(Has(p, "bad_skin/lan_x.xml", 5, "without id")) << all;
  EXPECT_TRUE(Has(p, "XML/broken.xml", 2, "mismatch")) << all;
  EXPECT_EQ(CLayoutChecker::ErrorCount(p), 12) << all;
}
