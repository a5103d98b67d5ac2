#pragma once
// Helpers of the window-library tests: a window built from layout text, a
// notification recorder, the program's skin resources, rendering and waiting
// for Qt.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <ostream>
#include <vector>

#include "platform/dui/control.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/window.h"
#include "test_env.h"

inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "QRect(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) { *os << "QSize(" << s.width() << "x" << s.height() << ")"; }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace talvo::test {

// Every notification a paint manager delivers, in order.
struct NotifyRecorder : dui::INotifyUI {
  std::vector<dui::TNotifyUI> msgs;
  void Notify(dui::TNotifyUI& msg) override { msgs.push_back(msg); }
  int Count(const QString& type) const {
    int n = 0;
    for (const auto& m : msgs) n += m.sType == type ? 1 : 0;
    return n;
  }
  int Count(const QString& type, const QString& sender) const {
    int n = 0;
    for (const auto& m : msgs) n += (m.sType == type && m.pSender && m.pSender->GetName() == sender) ? 1 : 0;
    return n;
  }
  const dui::TNotifyUI* Last(const QString& type) const {
    for (auto it = msgs.rbegin(); it != msgs.rend(); ++it) {
      if (it->sType == type) return &*it;
    }
    return nullptr;
  }
  // Types in order, leaving out focus and window notifications.
  QStringList Types() const {
    static const QStringList skipped = {"setfocus", "killfocus", "windowinit", "windowsize"};
    QStringList out;
    for (const auto& m : msgs) {
      if (!skipped.contains(m.sType)) out << m.sType;
    }
    return out;
  }
  void Clear() { msgs.clear(); }
};

// A window built from layout text (or a file under the resource path).
class TestWindow : public dui::WindowImplBase {
 public:
  explicit TestWindow(QString skin) : skin_(std::move(skin)) {}
  std::function<dui::CControlUI*(const QString&)> createControl;
  std::function<dui::LRESULT(dui::UINT, dui::WPARAM, dui::LPARAM, bool&)> onMessage;
  NotifyRecorder recorder;
  int finalMessages = 0;

  void Notify(dui::TNotifyUI& msg) override {
    recorder.Notify(msg);
    WindowImplBase::Notify(msg);
  }
  dui::CControlUI* CreateControl(const QString& name) override { return createControl ? createControl(name) : nullptr; }
  template <typename T = dui::CControlUI>
  T* Find(const QString& name) {
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }
  dui::CPaintManagerUI& pm() { return m_pm; }
  bool CaptionAt(QPoint pt) const { return IsCaptionAt(pt); }
  Qt::Edges EdgesAt(QPoint pt) const { return ResizeEdgesAt(pt); }
  bool CaptionButton(const QString& name) { return HandleCaptionButton(name); }

  // Creates (at the layout's size unless one is given), shows and waits
  // until the window is on screen.
  void Open(int cx = 0, int cy = 0) {
    Create(nullptr, QStringLiteral("test"), dui::WS_POPUP, 0, 0, 0, 400, 300);
    if (cx > 0 && cy > 0) ResizeClient(cx, cy);
    ShowWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(GetWidget()));
    Settle();
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      dui::CPaintManagerUI::FlushLayout();
    }
  }

 protected:
  QString GetSkinFile() override { return skin_; }
  QString GetWindowClassName() const override { return QStringLiteral("TestWindow"); }
  dui::LRESULT HandleCustomMessage(dui::UINT m, dui::WPARAM w, dui::LPARAM l, bool& handled) override {
    if (onMessage) return onMessage(m, w, l, handled);
    handled = false;
    return 0;
  }
  void OnFinalMessage(dui::HWND) override { ++finalMessages; }

 private:
  QString skin_;
};

// Where rendered pictures go for people to look at (TALVO_GALLERY_DIR, else /tmp).
inline QString GalleryDir() {
  const char* dir = std::getenv("TALVO_GALLERY_DIR");
  return QString::fromLocal8Bit(dir && *dir ? dir : "/tmp");
}

// A device page as the main window builds it: the panel from the page layout,
// its contents expanded from the panel's own layout by the control callback.
// Build issues of both layouts are collected in `issues`. `more` creates any
// other class the contents name.
template <typename Panel>
class PanelPage {
 public:
  explicit PanelPage(const char* layout, int cx = 0, int cy = 0,
                     std::function<dui::CControlUI*(const QString&)> more = {})
      : window(QString::fromLatin1(layout)) {
    window.createControl = [this, more = std::move(more)](const QString& name) -> dui::CControlUI* {
      if (name == QLatin1String(Panel::kClassName)) return new Panel();
      if (name == QLatin1String(Panel::kContentClassName)) {
        dui::CDialogBuilder builder;
        dui::CControlUI* content = builder.Create(QString::fromLatin1(Panel::kLayout), nullptr, &window.pm());
        for (const auto& issue : builder.GetIssues()) issues.push_back(issue.ToString().toStdString());
        return content;
      }
      return more ? more(name) : nullptr;
    };
    window.Open(cx, cy);
    for (const auto& issue : window.GetBuildIssues()) issues.push_back(issue.ToString().toStdString());
  }
  ~PanelPage() { window.DestroyWindow(); }
  PanelPage(const PanelPage&) = delete;
  PanelPage& operator=(const PanelPage&) = delete;

  Panel* Find(const QString& name) { return window.Find<Panel>(name); }

  TestWindow window;
  std::vector<std::string> issues;
};

inline QString FixtureDir() {
  return QString::fromStdString((TestSourceDir() / "platform" / "dui" / "fixtures").string());
}

inline QString SkinDir() {
  const char* data = std::getenv("TALVO_DATA_DIR");
  return QString::fromLocal8Bit(data ? data : ".") + QStringLiteral("/skin");
}

// A test with the program's skin resources (res.xml) loaded; every shared
// style, font and resource is let go again afterwards.
class SkinResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dui::CPaintManagerUI::SetResourcePath(SkinDir());
    ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml")));
  }
  void TearDown() override {
    dui::CPaintManagerUI::RemoveAllSharedStyles();
    dui::CPaintManagerUI::RemoveAllSharedFonts();
    dui::CResourceManager::GetInstance()->Release();
  }
};

// The widget drawn on black at a device pixel ratio.
inline QImage Render(QWidget* w, qreal dpr) {
  QImage img(w->size() * dpr, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  img.fill(Qt::black);
  w->render(&img);
  return img;
}

// Runs the event loop until pred holds or the time is up.
inline bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 2000) {
  return QTest::qWaitFor(pred, timeoutMs);
}

}  // namespace talvo::test
