// --minimized (the desktop's autostart): the window stays in the tray, or
// minimised where the desktop has no tray, even though the devices present
// at start are found; a show request or a device plugged in later brings it
// up as usual.

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <memory>
#include <vector>

#include "devsim/simulator.h"
#include "platform/dui/resource_manager.h"
#include "platform/hid/virtual_device.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace {

using namespace talvo::test;
using devsim::DeviceKind;

// Counts the moments the window came up on the screen (shown and not
// minimised), however briefly: a flash that ends hidden again counts too.
class ShownWatcher : public QObject {
 public:
  int shownCount = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show || e->type() == QEvent::WindowStateChange) {
      auto* widget = static_cast<QWidget*>(o);
      if (widget->isVisible() && !widget->isMinimized()) ++shownCount;
    }
    return false;
  }
};

constexpr int kFoundMs = 10000;

class StartFixture : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    ClearQuitRequest();
    dir_ = MakeTempDir("minimized");
    hid::SetVirtualHidDirOverride(dir_);
  }
  void TearDown() override {
    if (w.GetHWND()) w.DestroyWindow();
    sims_.clear();
    hid::SetVirtualHidDirOverride(std::nullopt);
    dui::CResourceManager::GetInstance()->ResetLanguage();
    ClearQuitRequest();
    SkinTest::TearDown();
  }

  void Plug(DeviceKind kind) {
    std::string error;
    const devsim::DeviceSpec spec = devsim::DeviceSpec::Default(kind);
    devsim::SimulatorOptions options;
    options.dir = dir_;
    auto sim = devsim::Simulator::Start(options, std::span(&spec, 1), &error);
    ASSERT_TRUE(sim) << error;
    sims_.push_back(std::move(sim));
  }

  // Started in the tray with a mouse plugged; returns once the first
  // detection pass is over and the layout is set up.
  void StartHiddenWithAMouse(bool tray) {
    Plug(DeviceKind::Mouse);
    w.trayAvailable = tray;
    w.SetStartHidden(true);
    ASSERT_TRUE(w.CreateMainWindow());
    // The window is hidden at creation until the first detection pass is over.
    w.GetWidget()->installEventFilter(&watcher_);
    ASSERT_TRUE(WaitFor([&] { return w.CountConnectedDevices() == 1 && w.IsLayoutSetUp() && !w.IsStartHidden(); },
                        kFoundMs));
    Settle();
  }

  bool ShownToTheUser() { return w.IsWindowVisible() && !w.IsMinimized(); }

  TestMainWnd w;
  ShownWatcher watcher_;
  std::filesystem::path dir_;
  std::vector<std::unique_ptr<devsim::Simulator>> sims_;
};

class StartMinimizedTest : public StartFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void StartHiddenWithAMouse() { StartFixture::StartHiddenWithAMouse(GetParam()); }
};

TEST_P(StartMinimizedTest, DevicesPresentAtStartLeaveTheWindowInTheTray) {
  StartHiddenWithAMouse();
  EXPECT_FALSE(ShownToTheUser());
  EXPECT_EQ(watcher_.shownCount, 0) << "the window came up during the start";
  if (GetParam()) {
    EXPECT_FALSE(w.IsWindowVisible()) << "with a tray the window is hidden, not minimised";
  } else {
    EXPECT_TRUE(w.IsWindowVisible() && w.IsMinimized()) << "without a tray it stays reachable, minimised";
  }
}

TEST_P(StartMinimizedTest, AShowRequestBringsTheWindowUp) {
  StartHiddenWithAMouse();
  ASSERT_FALSE(ShownToTheUser());
  w.OnShowRequest();
  EXPECT_TRUE(WaitFor([&] { return ShownToTheUser(); }));
}

TEST_P(StartMinimizedTest, ADevicePluggedInLaterBringsTheWindowUp) {
  StartHiddenWithAMouse();
  ASSERT_FALSE(ShownToTheUser());
  Plug(DeviceKind::Pad);
  EXPECT_TRUE(WaitFor([&] { return w.CountConnectedDevices() == 2; }, kFoundMs));
  EXPECT_TRUE(WaitFor([&] { return ShownToTheUser(); }));
}

INSTANTIATE_TEST_SUITE_P(TrayOrNot, StartMinimizedTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tray" : "NoTray"; });

// Without --minimized the same start shows the window once the devices are known.
using StartShownTest = StartFixture;
TEST_F(StartShownTest, WithoutMinimizedTheStartShowsTheWindow) {
  Plug(DeviceKind::Mouse);
  ASSERT_TRUE(w.CreateMainWindow());
  EXPECT_TRUE(WaitFor([&] { return w.CountConnectedDevices() == 1 && IsUp(w) && !w.IsMinimized(); }, kFoundMs));
}

}  // namespace
