// The theme on every control in every state. The gallery is rendered at
// 100 % and 200 % to PNG files (TALVO_GALLERY_DIR, else /tmp) for looking
// at; the test checks the colours that carry the states.

#include <gtest/gtest.h>

#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "dui_test_util.h"
#include "platform/dui/button.h"
#include "platform/dui/edit.h"
#include "platform/dui/combo.h"
#include "platform/dui/list.h"
#include "platform/dui/menu.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/slider.h"

using namespace dui;
using talvo::test::FixtureDir;
using talvo::test::Render;
using talvo::test::SkinDir;
using talvo::test::TestWindow;

namespace {

using Gallery = talvo::test::SkinResourcesTest;

// An unset variable and one set to an empty string both fall back to /tmp, so the saves below
// always get a directory.
QString OutputDir() {
  const char* dir = std::getenv("TALVO_GALLERY_DIR");
  return QString::fromLocal8Bit(dir && *dir ? dir : "/tmp");
}

// The control's origin is mapped into root coordinates and offset, then scaled by the image's
// ratio. For example, a control at (100,40) with inside (4,4) reads pixel (208,88) of the 2x
// image.
QRgb At(const QImage& img, const QWidget* root, CControlUI* c, QPoint inside) {
  const QPoint p = (c->mapTo(root, QPoint(0, 0)) + inside) * img.devicePixelRatio();
  return img.pixel(p);
}

// Only red, green and blue are compared, each within the tolerance, and alpha is ignored.
bool Near(QRgb a, QRgb b, int tolerance = 6) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Alpha is masked off and the value is padded to six hex digits, for readable failure messages.
std::string Hex(QRgb c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toStdString(); }

}  // namespace

TEST_F(Gallery, EveryControlInEveryState) {
  TestWindow w(FixtureDir() + QStringLiteral("/gallery.xml"));
  w.Open();
  for (const auto& i : w.GetBuildIssues()) ADD_FAILURE() << i.ToString().toStdString();

  // The hot look is set directly on each listed control instead of by moving the pointer, so every
  // one of them keeps it while the gallery is rendered, and a missing name stops the test.
  for (const char* name : {"btn_hot", "btn_accent_hot", "cap_close_hot", "cap_restore_hot", "chk_off_hot",
                           "chk_on_hot", "rad_off_hot", "rad_on_hot", "tab_hot", "combo_hot"}) {
    auto* b = w.Find<CButtonUI>(name);
    ASSERT_NE(b, nullptr) << name;
    b->SetButtonState(UISTATE_HOT);
  }
  // Hot and pushed are combined, which is the state a button holds while it is being pressed under
  // the pointer.
  w.Find<CButtonUI>("btn_pushed")->SetButtonState(UISTATE_HOT | UISTATE_PUSHED);
  // The row's hot state is set through its list item interface, not as a button state.
  dynamic_cast<IListItemUI*>(w.Find("row_hot"))->SetHot(true);
  // The focused look of a button without taking the focus from the edit.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(w.Find("btn_focus"), &focusIn);
  // The edit is focused after the synthetic focus event, so the edit holds the real keyboard focus
  // while the button shows only the focused look.
  w.Find("edit_focus")->SetFocus();
  auto* slider = w.Find<CSliderUI>("sld_hot");
  // A move with no buttons held, aimed at the thumb centre in both local and global coordinates,
  // gives the slider its hovered look without a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(slider->GetThumbRect().center()), slider->mapToGlobal(QPointF(slider->GetThumbRect().center())),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(slider, &move);
  TestWindow::Settle();

  QWidget* top = w.GetWidget();
  const QImage one = Render(top, 1.0);
  const QImage two = Render(top, 2.0);
  ASSERT_TRUE(one.save(OutputDir() + QStringLiteral("/dui-gallery.png")));
  ASSERT_TRUE(two.save(OutputDir() + QStringLiteral("/dui-gallery@2x.png")));
  // The 2x render has exactly twice the pixel size, which At relies on when it scales logical
  // points by the device pixel ratio.
  EXPECT_EQ(two.size(), one.size() * 2);

  // Button backgrounds by state, away from text and the rounded corners.
  const QPoint inside(4, 4);
  struct Look {
    const char* name;
    QRgb color;
  };
  // Each name is paired with the background its state should show, and every pair is checked in
  // both renders.
  for (const Look& l : {Look{"btn_normal", 0xFF2C313A}, Look{"btn_hot", 0xFF353C47}, Look{"btn_pushed", 0xFF30363F},
                        Look{"btn_disabled", 0xFF24282E}, Look{"btn_accent", 0xFF46B3A6}, Look{"btn_accent_hot", 0xFF58C4B7},
                        Look{"tab_sel", 0xFF2C313A}, Look{"row_sel", 0xFF2F6F68}, Look{"row_hot", 0xFF23272E}}) {
    for (const QImage* img : {&one, &two}) {
      const QRgb got = At(*img, top, w.Find(l.name), inside);
      EXPECT_TRUE(Near(got, l.color)) << l.name << " at " << img->devicePixelRatio() << "x: " << Hex(got);
    }
  }
  // Selected marks carry the accent; the focused edit its accent frame.
  for (const QImage* img : {&one, &two}) {
    EXPECT_TRUE(Near(At(*img, top, w.Find("rad_on"), QPoint(8, 12)), 0xFF46B3A6)) << Hex(At(*img, top, w.Find("rad_on"), QPoint(8, 12)));
    EXPECT_TRUE(Near(At(*img, top, w.Find("chk_on"), QPoint(12, 16)), 0xFF46B3A6));
    // The frame is read at the top edge (y 0), with a wider tolerance of 30 than the filled areas
    // get.
    EXPECT_TRUE(Near(At(*img, top, w.Find("edit_focus"), QPoint(20, 0)), 0xFF46B3A6, 30));
    // The unfocused edit's frame is expected in the same colour as the empty slider track below.
    EXPECT_TRUE(Near(At(*img, top, w.Find("edit_text"), QPoint(20, 0)), 0xFF3A404B, 30));
  }
  // The slider's filled track is the accent up to the value.
  auto* half = w.Find<CSliderUI>("sld_50");
  // Only the 1x render is read here: 20 px from the left edge lies in the filled part at value 50,
  // and 20 px from the right edge lies in the empty part.
  EXPECT_TRUE(Near(At(one, top, half, QPoint(20, half->height() / 2)), 0xFF46B3A6));
  EXPECT_TRUE(Near(At(one, top, half, QPoint(half->width() - 20, half->height() / 2)), 0xFF3A404B));
  w.DestroyWindow();
}

TEST_F(Gallery, PopUps) {
  TestWindow w(FixtureDir() + QStringLiteral("/gallery.xml"));
  w.Open();
  auto* combo = w.Find<CComboUI>("combo_sel");
  combo->ShowDropDown();
  ASSERT_TRUE(combo->IsDropDownVisible());
  // Row 1 is made hot, so the sheet shows a hot row next to row 0, whose accent is checked below.
  dynamic_cast<IListItemUI*>(combo->GetItemAt(1))->SetHot(true);
  TestWindow::Settle();
  // The drop-down is the top-level window that holds the rows, so it is reached through the first
  // row.
  QWidget* drop = combo->GetItemAt(0)->window();
  auto menu = CMenuWnd::CreateMenu(QStringLiteral(R"(<Menu>
      <MenuElement name="about_menu" text="About"/><MenuElement name="setwnd_menu" text="Settings"/>
      <MenuElement name="off" text="Unavailable" enabled="false"/><MenuSeparator/>
      <MenuElement name="exit" text="Exit"/></Menu>)"),
                                   w.GetWidget()->mapToGlobal(QPoint(10, 10)), &w.pm());
  ASSERT_NE(menu, nullptr);
  QMenu* qm = menu->GetMenu();
  // The menu becomes visible asynchronously, so the test waits for it before making an item
  // active.
  ASSERT_TRUE(talvo::test::WaitFor([&] { return qm->isVisible(); }));
  qm->setActiveAction(menu->FindItem("setwnd_menu"));
  TestWindow::Settle();

  const qreal dpr = 2.0;
  // There is a 20 px margin on the left, 20 px between the pop-ups and 20 px on the right (60),
  // and 20 px above and below (40). For example, a 150 px drop-down next to a 120 px menu gives a
  // sheet 330 points wide, which is 660 pixels at dpr 2.
  const QSize size(drop->width() + qm->width() + 60, std::max(drop->height(), qm->height()) + 40);
  // The image is allocated in device pixels and then given the ratio, so the render offsets below
  // are in logical points.
  QImage sheet(size * dpr, QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(dpr);
  sheet.fill(QColor(0x1B, 0x1E, 0x23));
  drop->render(&sheet, QPoint(20, 20));
  qm->render(&sheet, QPoint(40 + drop->width(), 20));
  ASSERT_TRUE(sheet.save(OutputDir() + QStringLiteral("/dui-gallery-popups.png")));
  // The selected row carries the accent background.
  const QPoint sel = (QPoint(20, 20) + combo->GetItemAt(0)->geometry().topLeft() + QPoint(4, 4)) * dpr;
  EXPECT_TRUE(Near(sheet.pixel(sel), 0xFF2F6F68)) << Hex(sheet.pixel(sel));
  menu.reset();
  combo->HideDropDown();
  w.DestroyWindow();
  // Runs pending deferred deletions now, so nothing scheduled for deletion outlives the test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
