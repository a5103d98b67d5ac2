// Language tables: texts marked as resource ids show their translation and
// follow a language switch.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "dui_test_util.h"
#include "platform/dui/combo.h"
#include "platform/dui/container.h"
#include "platform/dui/edit.h"
#include "platform/dui/label.h"
#include "platform/dui/resource_manager.h"

using namespace dui;
using talvo::test::FixtureDir;
using talvo::test::TestWindow;

namespace {
// Each test starts with the fixture folder as resource path and no language table. TearDown also
// clears the text query interface, because the Query it may point to is a local of the test body.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(FixtureDir());
    rm()->ResetLanguage();
  }
  void TearDown() override {
    rm()->SetTextQueryInterface(nullptr);
    rm()->ResetLanguage();
  }
  static CResourceManager* rm() { return CResourceManager::GetInstance(); }
};

// Answers only the id "asked" and returns an empty string for every other id. The second argument
// is ignored.
struct Query : IQueryControlText {
  QString QueryControlText(const QString& id, const QString&) override {
    return id == QLatin1String("asked") ? QStringLiteral("answered") : QString();
  }
};
}  // namespace

TEST_F(LanguageTest, LoadsTextsAndKeepsTheTableOnAFailedLoad) {
  ASSERT_TRUE(rm()->LoadLanguage("lan_a.xml"));
  EXPECT_EQ(rm()->GetText("hello_text"), "Hello");
  EXPECT_EQ(rm()->GetText("long_text"), "Line one\nand line two");
  EXPECT_EQ(rm()->GetText("nope"), "");
  // The three failed loads cover a missing file, an empty name and a file that is not a language
  // table. The check on hello_text afterwards shows that the earlier table is still in place.
  EXPECT_FALSE(rm()->LoadLanguage("lan_missing.xml"));
  EXPECT_FALSE(rm()->LoadLanguage(""));
  EXPECT_FALSE(rm()->LoadLanguage("res.xml"));  // not a language file
  EXPECT_EQ(rm()->GetText("hello_text"), "Hello");
  Query q;
  rm()->SetTextQueryInterface(&q);
  // Once a query interface is set, an id is resolved through it.
  EXPECT_EQ(rm()->GetText("asked"), "answered");
  rm()->SetLanguage("English");
  EXPECT_EQ(rm()->GetLanguage(), "English");
}

TEST_F(LanguageTest, ResourceTextsFollowASwitch) {
  ASSERT_TRUE(rm()->LoadLanguage("lan_a.xml"));
  // The four labels cover a marked id with a tooltip, the same id unmarked, a marked id with no
  // translation, and a hidden marked label with no text.
  TestWindow w(QStringLiteral(R"(<Window size="300,200"><VerticalLayout>
      <Label name="marked" text="hello_text" tooltip="tip_text" resourcetext="true"/>
      <Label name="literal" text="hello_text"/>
      <Label name="unknown" text="no_such_id" resourcetext="true"/>
      <Label name="probe" resourcetext="true" visible="false"/>
      <Combo name="modes"/>
      </VerticalLayout></Window>)"));
  w.Open();
  auto* marked = w.Find("marked");
  EXPECT_EQ(marked->GetText(), "Hello");
  EXPECT_EQ(marked->toolTip(), "Tip A");
  EXPECT_EQ(w.Find("literal")->GetText(), "hello_text");
  EXPECT_EQ(w.Find("unknown")->GetText(), "no_such_id");  // shown as it is
  // Reading a translation through a hidden label.
  w.Find("probe")->SetText("mode_1");
  EXPECT_EQ(w.Find("probe")->GetText(), "Static");
  // Combo rows marked as ids.
  auto* combo = w.Find<CComboUI>("modes");
  auto* row = new CListLabelElementUI();
  row->SetText("mode_1");
  // The user data keeps the raw id while the row's text is translated, and it stays the id after
  // the switch (checked below).
  row->SetUserData("mode_1");
  row->SetResourceText(true);
  combo->Add(row);
  combo->SelectItem(0);
  EXPECT_EQ(combo->GetText(), "Static");

  rm()->SetLanguage("中文");
  ASSERT_TRUE(rm()->LoadLanguage("lan_b.xml"));
  // ReloadText translates again the controls that are already marked, using the table loaded last.
  rm()->ReloadText();
  EXPECT_EQ(marked->GetText(), "你好");
  EXPECT_EQ(marked->toolTip(), "提示");
  EXPECT_EQ(combo->GetText(), "常亮");
  EXPECT_EQ(combo->GetItemAt(0)->GetUserData(), "mode_1");
  EXPECT_EQ(w.Find("literal")->GetText(), "hello_text");
  w.DestroyWindow();
}

TEST_F(LanguageTest, WindowWideMarkAndEdits) {
  ASSERT_TRUE(rm()->LoadLanguage("lan_a.xml"));
  // The window-wide mark applies to every control built from the layout, except where a control
  // sets resourcetext="false" itself.
  TestWindow w(QStringLiteral(R"(<Window size="300,200" resourcetext="true"><VerticalLayout>
      <Label name="l" text="hello_text"/>
      <Edit name="e" tipvalue="tip_text" text="hello_text"/>
      <Label name="own" text="hello_text" resourcetext="false"/>
      </VerticalLayout></Window>)"));
  w.Open();
  EXPECT_EQ(w.Find("l")->GetText(), "Hello");
  EXPECT_EQ(w.Find("own")->GetText(), "hello_text");
  auto* e = w.Find<CEditUI>("e");
  EXPECT_EQ(e->GetText(), "Hello");
  EXPECT_EQ(e->GetLineEdit()->placeholderText(), "Tip A");
  ASSERT_TRUE(rm()->LoadLanguage("lan_b.xml"));
  rm()->ReloadText();
  EXPECT_EQ(e->GetText(), "你好");
  EXPECT_EQ(e->GetLineEdit()->placeholderText(), "提示");
  // Text the user typed stays.
  e->GetLineEdit()->setText("typed");
  ASSERT_TRUE(rm()->LoadLanguage("lan_a.xml"));
  rm()->ReloadText();
  EXPECT_EQ(e->GetText(), "typed");
  // Controls added from code are not marked.
  auto* added = new CLabelUI();
  added->SetText("hello_text");
  dynamic_cast<CContainerUI*>(w.pm().GetRoot())->Add(added);
  EXPECT_EQ(added->GetText(), "hello_text");
  w.DestroyWindow();
}
