#pragma once
// The main window (offscreen) with emulated devices plugged in this process,
// for the tests of what the devices show and do in the window: a new device
// folder behind the HID override, the window up, the devices attached, and
// all of it taken down again in the order the window needs (the window
// before the devices it holds open).
//
//   class PadWindowTest : public DeviceWindowTest<PadMainWnd> {
//     void SetUp() override {
//       DeviceWindowTest::SetUp();
//       ASSERT_NO_FATAL_FAILURE(StartWindow({...}, [&] { return Pad() && ...; }));
//     }
//   };

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devsim/simulator.h"
#include "platform/dui/resource_manager.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/settings_store.h"
#include "shell/language.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace talvo::test {

// What a test brings up.
struct DeviceWindowPlan {
  std::string folder;  // tag of the devices' folder, a new temporary one per test
  std::vector<devsim::DeviceSpec> devices;
  int showMs = 20000;    // for the window to come up
  int attachMs = 20000;  // for the devices to attach
  bool devicesFirst = false;  // plugged in before the window is made (else once it is up)
  std::string notAttached = "the devices did not attach";  // the failure when they do not
};

template <typename Wnd = TestMainWnd>
class DeviceWindowTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // A language chosen by an earlier run does not reach the test.
    sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);
  }

  // Brings up what the plan says and waits until attached() holds.
  void StartWindow(const DeviceWindowPlan& plan, const std::function<bool()>& attached) {
    dir_ = MakeTempDir(plan.folder);
    hid::SetVirtualHidDirOverride(dir_);
    if (plan.devicesFirst) {
      ASSERT_NO_FATAL_FAILURE(PlugIn(plan.devices));
    }
    ASSERT_NO_FATAL_FAILURE(BeforeWindow(plan));
    w_ = MakeWindow();
    ASSERT_TRUE(w_ != nullptr);
    ASSERT_TRUE(w_->CreateMainWindow());
    OnWindowCreated();
    ASSERT_TRUE(WaitFor([&] { return IsUp(*w_); }, plan.showMs)) << "the main window did not come up";
    if (!plan.devicesFirst) {
      ASSERT_NO_FATAL_FAILURE(PlugIn(plan.devices));
    }
    ASSERT_TRUE(WaitFor(attached, plan.attachMs)) << plan.notAttached;
    Settle();
  }

  void TearDown() override {
    BeforeWindowGoes();
    if (w_ && w_->GetHWND()) w_->DestroyWindow();
    w_.reset();
    ClearQuitRequest();
    AfterWindowGone();
    sim_.reset();
    hid::SetVirtualHidDirOverride(std::nullopt);
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }

  // Hooks for what comes with the window (the program's service, options).
  virtual void BeforeWindow(const DeviceWindowPlan&) {}
  virtual std::unique_ptr<Wnd> MakeWindow() { return std::make_unique<Wnd>(); }
  virtual void OnWindowCreated() {}
  virtual void BeforeWindowGoes() {}
  virtual void AfterWindowGone() {}

  std::filesystem::path dir_;
  std::unique_ptr<devsim::Simulator> sim_;
  std::unique_ptr<Wnd> w_;

 private:
  void PlugIn(const std::vector<devsim::DeviceSpec>& devices) {
    devsim::SimulatorOptions options;
    options.dir = dir_;
    std::string error;
    sim_ = devsim::Simulator::Start(options, devices, &error);
    ASSERT_TRUE(sim_) << error;
  }
};

}  // namespace talvo::test
