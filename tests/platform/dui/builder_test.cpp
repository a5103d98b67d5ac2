// The layout builder: sizes and positions, nesting, includes through
// res.xml, control classes from the factory and the callback, styles and
// defaults, and the issues it reports.

#include <gtest/gtest.h>

#include <QApplication>
#include <QtTest/qtestspontaneevent.h>

#include "dui_test_util.h"
#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/container.h"
#include "platform/dui/control_factory.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/label.h"
#include "platform/dui/resource_manager.h"

using namespace dui;
using talvo::test::FixtureDir;
using talvo::test::TestWindow;

namespace {

// Points the resource path at the test fixtures and loads their res.xml, so layouts can name
// includes by id.
class BuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(FixtureDir());
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml")));
  }
};

// Rectangles are QRect(x, y, width, height) in window coordinates.
struct PlaceCase {
  const char* id;
  const char* title;
  const char* layout;
  std::vector<std::pair<const char*, QRect>> expected;  // window coordinates
};

// Horizontal: 300 − 50 − 2 × 10 child padding − c's 10 of side padding leaves 220, or 110 each; c
// sits at 180 + 5 and is 100 − 10 − 20 = 70 high. Vertical: the inset leaves 180 × 160, and rest
// gets 160 − 40 − 30 = 90. MinMax: thirds of 100 are clamped to 40 and 200, so other gets 60.
// ChildAlign: 100 of fixed width centred in 200 starts at 50. Float: pos is left, top, right,
// bottom, so 30 × 10.
const PlaceCase kPlaceCases[] = {
    {"Horizontal", "horizontal: fixed, shares, padding and child padding",
     R"(<Window size="300,100"><HorizontalLayout childpadding="10">
          <Control name="a" width="50"/>
          <Control name="b"/>
          <Control name="c" padding="5,10,5,20"/>
        </HorizontalLayout></Window>)",
     {{"a", QRect(0, 0, 50, 100)}, {"b", QRect(60, 0, 110, 100)}, {"c", QRect(185, 10, 110, 70)}}},
    {"Vertical", "vertical: inset, fixed height, share of the rest",
     R"(<Window size="200,200"><VerticalLayout inset="10,20,10,20">
          <Control name="top" height="40"/>
          <Control name="rest"/>
          <Control name="narrow" height="30" width="50"/>
        </VerticalLayout></Window>)",
     {{"top", QRect(10, 20, 180, 40)}, {"rest", QRect(10, 60, 180, 90)}, {"narrow", QRect(10, 150, 50, 30)}}},
    {"MinMax", "min and max of shared sizes",
     R"(<Window size="300,50"><HorizontalLayout>
          <Control name="small" maxwidth="40"/>
          <Control name="wide" minwidth="200"/>
          <Control name="other"/>
        </HorizontalLayout></Window>)",
     {{"small", QRect(0, 0, 40, 50)}, {"wide", QRect(40, 0, 200, 50)}, {"other", QRect(240, 0, 60, 50)}}},
    {"ChildAlign", "child alignment of fixed children",
     R"(<Window size="200,100"><HorizontalLayout childalign="center" childvalign="center">
          <Control name="x" width="40" height="20"/>
          <Control name="y" width="60" height="40"/>
        </HorizontalLayout></Window>)",
     {{"x", QRect(50, 40, 40, 20)}, {"y", QRect(90, 30, 60, 40)}}},
    {"ContainerAndFloat", "container: children fill it; floating child at its place",
     R"(<Window size="200,100"><Container inset="5,5,5,5">
          <Control name="fill"/>
          <Control name="float" float="true" pos="10,20,40,30"/>
        </Container></Window>)",
     {{"fill", QRect(5, 5, 190, 90)}, {"float", QRect(10, 20, 30, 10)}}},
    {"HiddenChildren", "hidden children take no room",
     R"(<Window size="100,100"><VerticalLayout>
          <Control name="one" height="30"/>
          <Control name="gone" height="30" visible="false"/>
          <Control name="two" height="30"/>
        </VerticalLayout></Window>)",
     {{"one", QRect(0, 0, 100, 30)}, {"two", QRect(0, 30, 100, 30)}}},
};

// Parameterised over kPlaceCases.
class PlaceTest : public ::testing::TestWithParam<PlaceCase> {};

}  // namespace

TEST_P(PlaceTest, ControlsGetTheirRectangles) {
  const PlaceCase& c = GetParam();
  TestWindow w{QString::fromUtf8(c.layout)};
  w.Open();
  // Any build issue fails the case, along with wrong rectangles.
  EXPECT_TRUE(w.GetBuildIssues().empty()) << c.title;
  for (const auto& [name, rect] : c.expected) {
    CControlUI* ctl = w.Find(QString::fromLatin1(name));
    ASSERT_NE(ctl, nullptr) << c.title << ": " << name;
    EXPECT_EQ(ctl->GetPos(), rect) << c.title << ": " << name;
  }
  w.DestroyWindow();
}

// Each case is named by its id, for example
// Layouts/PlaceTest.ControlsGetTheirRectangles/Horizontal.
INSTANTIATE_TEST_SUITE_P(Layouts, PlaceTest, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.id); });

TEST_F(BuilderTest, ShowingAHiddenChildMakesRoomForIt) {
  TestWindow w(QStringLiteral(R"(<Window size="100,100"><VerticalLayout>
      <Control name="one" height="30"/><Control name="gone" height="30" visible="false"/>
      <Control name="two" height="30"/></VerticalLayout></Window>)"));
  w.Open();
  w.Find("gone")->SetVisible(true);
  // The change takes effect only after the layout is flushed.
  TestWindow::Settle();
  EXPECT_EQ(w.Find("gone")->GetPos(), QRect(0, 30, 100, 30));
  // two moves down by the 30 that gone now takes.
  EXPECT_EQ(w.Find("two")->GetPos(), QRect(0, 60, 100, 30));
  w.DestroyWindow();
}

TEST_F(BuilderTest, DpiScalesLayoutUnits) {
  TestWindow w(QStringLiteral(R"(<Window size="200,100"><HorizontalLayout>
      <Control name="a" width="50" padding="10,0,0,0"/><Control name="b"/></HorizontalLayout></Window>)"));
  w.Open();
  // At 192 the layout units double: a's width 50 and left padding 10 become 100 and 20, and b
  // takes the rest, 400 − 120 = 280.
  w.pm().SetDPI(192);
  w.ResizeClient(400, 200);
  TestWindow::Settle();
  EXPECT_EQ(w.Find("a")->GetPos(), QRect(20, 0, 100, 200));
  EXPECT_EQ(w.Find("b")->GetPos(), QRect(120, 0, 280, 200));
  w.DestroyWindow();
}

TEST_F(BuilderTest, IncludesResolveThroughResXmlAndBackslashPaths) {
  // An id that res.xml resolves to a layout file.
  TestWindow w(QStringLiteral("XML_PANEL"));
  w.Open(200, 200);
  // front() is only evaluated when the expectation fails, that is, when the list is not empty.
  EXPECT_TRUE(w.GetBuildIssues().empty()) << w.GetBuildIssues().front().ToString().toStdString();
  CControlUI* panel = w.Find("panel");
  ASSERT_NE(panel, nullptr);
  // Two rows from the id, one through the file path with backslashes.
  EXPECT_EQ(w.pm().FindSubControlsByClass(panel, "HorizontalLayout").size(), 3);
  EXPECT_EQ(w.pm().FindSubControlsByClass(panel, "Button").size(), 3);
  auto* label = dynamic_cast<CLabelUI*>(w.Find("panel_label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetTextColor(), 0xFF112233u);  // the included file's own style
  w.DestroyWindow();
}

TEST_F(BuilderTest, FindsControlsByNameAndClass) {
  TestWindow w(QStringLiteral(R"(<Window size="300,100"><HorizontalLayout name="root">
      <VerticalLayout name="page1"><Button name="Same_Name"/><Label name="l1"/></VerticalLayout>
      <VerticalLayout name="page2"><Button name="same_name"/><Option name="o"/></VerticalLayout>
      </HorizontalLayout></Window>)"));
  w.Open();
  CControlUI* page1 = w.Find("page1");
  // Lookup ignores case.
  CControlUI* page2 = w.Find("PAGE2");  // names are compared without regard to case
  ASSERT_TRUE(page1 && page2);
  // The first control added wins; a page finds its own.
  EXPECT_EQ(w.Find("SAME_NAME")->GetParent(), page1);
  // A lookup under page2 finds page2's own button.
  EXPECT_EQ(w.pm().FindSubControlByName(page2, "same_name")->GetParent(), page2);
  // Index 1 is the second Button in tree order, the one in page2.
  EXPECT_EQ(w.pm().FindSubControlByClass(w.pm().GetRoot(), "Button", 1)->GetParent(), page2);
  EXPECT_EQ(w.pm().FindSubControlByClass(page1, "Option"), nullptr);
  EXPECT_EQ(w.Find("o")->GetClass(), "Option");
  // Renaming updates the lookup.
  w.Find("l1")->SetName("renamed");
  // The old name no longer resolves.
  EXPECT_EQ(w.Find("l1"), nullptr);
  EXPECT_NE(w.Find("renamed"), nullptr);
  // A removed control is no longer found.
  auto* p2 = dynamic_cast<CContainerUI*>(page2);
  p2->Remove(w.Find("o"));
  EXPECT_EQ(w.Find("o"), nullptr);
  w.DestroyWindow();
}

namespace {
// Takes its own "needle" attribute and passes every other attribute to the label.
class GaugeUI : public CLabelUI {
 public:
  QString GetClass() const override { return QStringLiteral("Gauge"); }
  bool SetAttribute(const QString& name, const QString& value) override {
    if (name == QLatin1String("needle")) {
      needle = value;
      return true;
    }
    return CLabelUI::SetAttribute(name, value);
  }
  QString needle;
};
// Created only by the window's control callback.
class DialUI : public CLabelUI {
 public:
  QString GetClass() const override { return QStringLiteral("Dial"); }
};
}  // namespace

TEST_F(BuilderTest, CreatesFactoryAndCallbackClasses) {
  // Registered under "CGaugeUI" while the layout uses the tag "Gauge"; the factory entry persists
  // into later tests.
  CControlFactory::GetInstance()->RegistControl(QStringLiteral("CGaugeUI"), [] { return new GaugeUI(); });
  TestWindow w(QStringLiteral(R"(<Window size="100,100"><VerticalLayout>
      <Gauge name="g" needle="red"/><Dial name="d"/><Mystery name="m"/></VerticalLayout></Window>)"));
  QStringList asked;
  w.createControl = [&](const QString& name) -> CControlUI* {
    asked << name;
    return name == QLatin1String("Dial") ? new DialUI() : nullptr;
  };
  w.Open();
  auto* g = dynamic_cast<GaugeUI*>(w.Find("g"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->needle, "red");
  EXPECT_NE(dynamic_cast<DialUI*>(w.Find("d")), nullptr);
  // No one creates Mystery, so it is left out of the tree and reported once.
  EXPECT_EQ(w.Find("m"), nullptr);
  // The callback is asked only for tags that the factory did not create.
  EXPECT_EQ(asked, QStringList({"Dial", "Mystery"}));  // the factory answered for Gauge
  ASSERT_EQ(w.GetBuildIssues().size(), 1u);
  EXPECT_EQ(w.GetBuildIssues()[0].line, 2);
  EXPECT_TRUE(w.GetBuildIssues()[0].message.contains("Mystery"));
  w.DestroyWindow();
}

TEST_F(BuilderTest, ReportsWhatItCannotUseWithLines) {
  // A paint manager with no window, so the builder can be used on its own.
  CPaintManagerUI pm;
  CDialogBuilder b;
  CControlUI* root = b.Create(QStringLiteral(R"(<VerticalLayout name="root">
  <Button name="b" colour="#FF000000"/>
  <Label width="wide"/>
  <Button normalimage="missing/none.png"/>
  <Button style="no_such_style"/>
  <Include source="XML/none.xml"/>
  <Label><Button/></Label>
  <Button normalimage="file='images/dot.svg' bogus='1'"/>
</VerticalLayout>)"),
                              nullptr, &pm);
  ASSERT_NE(root, nullptr);
  pm.AttachDialog(root);
  std::vector<std::pair<qint64, QString>> got;
  for (const auto& i : b.GetIssues()) got.emplace_back(i.line, i.message);
  // One issue for each of the seven faulty lines, each with its own line number, in order.
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0].first, 2);
  EXPECT_TRUE(got[0].second.contains("colour")) << got[0].second.toStdString();
  EXPECT_EQ(got[1].first, 3);
  EXPECT_TRUE(got[1].second.contains("width=\"wide\""));
  EXPECT_EQ(got[2].first, 4);
  EXPECT_TRUE(got[2].second.contains("not found"));
  EXPECT_EQ(got[3].first, 5);
  EXPECT_TRUE(got[3].second.contains("no_such_style"));
  EXPECT_EQ(got[4].first, 6);
  EXPECT_TRUE(got[4].second.contains("XML/none.xml"));
  EXPECT_EQ(got[5].first, 7);
  EXPECT_TRUE(got[5].second.contains("cannot hold"));
  EXPECT_EQ(got[6].first, 8);
  EXPECT_TRUE(got[6].second.contains("bogus"));
  // What could be used was built.
  EXPECT_NE(pm.FindControl("b"), nullptr);
}

TEST_F(BuilderTest, IncludeCycleIsStopped) {
  CPaintManagerUI pm;
  CDialogBuilder b;
  // cycle_a.xml leads back into itself through includes; building stops at a depth limit but still
  // returns a root.
  CControlUI* root = b.Create(QStringLiteral("XML/cycle_a.xml"), nullptr, &pm);
  ASSERT_NE(root, nullptr);
  pm.AttachDialog(root);
  ASSERT_FALSE(b.GetIssues().empty());
  EXPECT_TRUE(b.GetIssues().back().message.contains("too deep"));
}

TEST_F(BuilderTest, MalformedLayoutBuildsNothing) {
  CDialogBuilder b;
  // An unclosed tag builds nothing and gives exactly one issue.
  EXPECT_EQ(b.Create(QStringLiteral("<VerticalLayout><Button></VerticalLayout>")), nullptr);
  ASSERT_EQ(b.GetIssues().size(), 1u);
  EXPECT_EQ(b.Create(QStringLiteral("XML/does_not_exist.xml")), nullptr);
}

TEST_F(BuilderTest, DefaultsThenStyleThenOwnAttributes) {
  TestWindow w(QStringLiteral(R"(<Window size="100,100">
      <Default name="Button" textcolor="#FF010101" bkcolor="#FF020202"/>
      <Style name="warm" textcolor="#FF030303" hottextcolor="#FF040404"/>
      <VerticalLayout>
        <Button name="plain"/>
        <Button name="styled" style="warm"/>
        <Button name="own" textcolor="#FF050505" style="warm"/>
      </VerticalLayout></Window>)"));
  w.Open();
  auto* plain = w.Find<CButtonUI>("plain");
  auto* styled = w.Find<CButtonUI>("styled");
  auto* own = w.Find<CButtonUI>("own");
  ASSERT_TRUE(plain && styled && own);
  // Only the Default applies to plain.
  EXPECT_EQ(plain->GetTextColor(), 0xFF010101u);
  EXPECT_EQ(styled->GetTextColor(), 0xFF030303u);
  // The style has no bkcolor, so the Default's bkcolor is kept.
  EXPECT_EQ(styled->GetBkColor(), 0xFF020202u);
  EXPECT_EQ(styled->GetHotTextColor(), 0xFF040404u);
  // The tag's own attribute beats the style even though it is written before style=.
  EXPECT_EQ(own->GetTextColor(), 0xFF050505u);
  // Styles also apply from code (list rows are built that way).
  EXPECT_TRUE(plain->ApplyStyle("warm"));
  EXPECT_EQ(plain->GetTextColor(), 0xFF030303u);
  // An unknown style is reported as false.
  EXPECT_FALSE(plain->ApplyStyle("cold"));
  w.DestroyWindow();
}

TEST_F(BuilderTest, TabLayoutShowsOnePage) {
  TestWindow w(QStringLiteral(R"(<Window size="100,100"><TabLayout name="tabs" selectedid="1">
      <Control name="p0"/><Control name="p1"/><Control name="p2"/></TabLayout></Window>)"));
  w.Open();
  auto* tabs = w.Find<CTabLayoutUI>("tabs");
  ASSERT_NE(tabs, nullptr);
  // selectedid picks the page at that index.
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_FALSE(w.Find("p0")->IsVisible());
  EXPECT_TRUE(w.Find("p1")->IsVisible());
  EXPECT_EQ(w.Find("p1")->GetPos(), QRect(0, 0, 100, 100));
  EXPECT_TRUE(tabs->SelectItem(2));
  // A plain SelectItem sends no notification.
  EXPECT_EQ(w.recorder.Count("tabselect"), 0);
  EXPECT_TRUE(tabs->SelectItem(0, true));
  EXPECT_EQ(w.recorder.Count("tabselect"), 1);
  EXPECT_EQ(w.recorder.Last("tabselect")->wParam, 0u);
  // The second argument asks for a tabselect notification; wParam is the new index 0 and lParam is
  // the page shown before, 2.
  EXPECT_EQ(w.recorder.Last("tabselect")->lParam, 2);
  EXPECT_TRUE(w.Find("p0")->IsVisible());
  EXPECT_FALSE(w.Find("p2")->IsVisible());
  // Removing the page before the current one keeps the same page shown.
  tabs->SelectItem(2);
  tabs->RemoveAt(0);
  // Removing index 0 moves p2 from 2 to 1, and the selection follows it.
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(tabs->GetItemAt(1)->GetName(), "p2");
  // Out of range, so false.
  EXPECT_FALSE(tabs->SelectItem(5));
  w.DestroyWindow();
}

TEST_F(BuilderTest, ScrollingContainerKeepsAChildInView) {
  QString rows;
  for (int i = 0; i < 20; ++i) rows += QStringLiteral("<Control name=\"r%1\" height=\"30\"/>").arg(i);
  TestWindow w(QStringLiteral(R"(<Window size="100,100"><VerticalLayout name="list" vscrollbar="true">%1</VerticalLayout></Window>)").arg(rows));
  w.Open();
  auto* list = w.Find<CContainerUI>("list");
  ASSERT_NE(list, nullptr);
  // 20 rows × 30 = 600 of content in a 100 view.
  EXPECT_EQ(list->GetScrollRange(), 600 - 100);
  // 100 − 8 left for the rows.
  EXPECT_EQ(w.Find("r0")->GetPos().width(), 92);  // the bar takes its room
  list->EnsureChildVisible(w.Find("r10"));
  TestWindow::Settle();
  const QRect r = w.Find("r10")->GetPos();
  EXPECT_GE(r.top(), 0);
  // r10 spans 300–330 in the content and is scrolled into 0–99.
  EXPECT_LE(r.bottom(), 99);
  // The wheel scrolls back.
  const int before = list->GetScrollPos();
  // A positive vertical delta scrolls back toward the top.
  QWheelEvent wheel(QPointF(10, 10), list->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);  // travels up to the list as real input does
  // Sent to a row rather than the list, so the list can only react if the event travels up to it.
  qApp->notify(w.Find("r10"), &wheel);
  EXPECT_LT(list->GetScrollPos(), before);
  w.DestroyWindow();
}
