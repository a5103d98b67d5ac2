#pragma once
// The mouse page through the main window against the emulated mouse: a
// private virtual-device folder with the mouse on its cable or behind its
// receiver, the window that finds it, and helpers to reach its page, its
// memory and its profile document.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config_store/json_file_util.h"
#include "devices/mouse/tessaron_mouse_device.h"
#include "devsim/simulator.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/slider.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/device_type.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings_store.h"
#include "shell/language.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace talvo::test {

namespace fs = std::filesystem;
using devices::CTessaronMouseDevice;
using devsim::DeviceKind;
using devsim::Region;

// Generous: only catches a mouse that never shows up.
inline constexpr int kShowMs = 10000;

// Where stage n starts in the 78-byte block.
inline constexpr size_t StageOffset(int n) { return 14 + 9 * static_cast<size_t>(n); }

// The main window with the emulated mouse on one link (the test's parameter:
// "mouse-cable" or "mouse-receiver"), found, attached and shown.
class MousePageFixture : public SkinTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);
    std::error_code ec;
    fs::remove_all(sys::DeviceDataDir("mouse"), ec);
    dir_ = MakeTempDir("mouse_page");
    hid::SetVirtualHidDirOverride(dir_);
    StartMouse();
    OpenWindow();
  }
  void TearDown() override {
    CloseWindow();
    sim_.reset();
    hid::SetVirtualHidDirOverride(std::nullopt);
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }

  bool OnReceiver() const { return std::string(GetParam()) == "mouse-receiver"; }

  void StartMouse() {
    std::string error;
    devsim::DeviceSpec spec = devsim::DeviceSpec::Default(DeviceKind::Mouse);
    spec.identities = {GetParam()};
    devsim::SimulatorOptions options;
    options.dir = dir_;
    sim_ = devsim::Simulator::Start(options, std::span(&spec, 1), &error);
    ASSERT_TRUE(sim_) << error;
  }
  devsim::SimDevice& Sim() { return *sim_->Device(DeviceKind::Mouse); }

  void OpenWindow() {
    w_ = std::make_unique<TestMainWnd>();
    ASSERT_TRUE(w_->CreateMainWindow());
    ASSERT_TRUE(WaitFor([&] { return IsUp(*w_); }, kShowMs)) << "the main window did not come up";
    // Connected, selected, attached and its page filled from the profile.
    ASSERT_TRUE(WaitFor(
        [&] {
          CTessaronMouseDevice* m = Mouse();
          return m && m->IsOpen() && m->Memory().Attached() && m->SettingsWrites() > 0 && w_->SelectedDevice() == m;
        },
        kShowMs))
        << "the mouse did not attach";
    Settle();
  }
  void CloseWindow() {
    if (w_ && w_->GetHWND()) w_->DestroyWindow();
    w_.reset();
    ClearQuitRequest();
  }

  CTessaronMouseDevice* Mouse() {
    for (const shell::DeviceRecord& r : w_->Registry().Records()) {
      if (r.familyType == sys::kFamilyMouse) return dynamic_cast<CTessaronMouseDevice*>(r.device.data());
    }
    return nullptr;
  }
  // A control of the mouse's own page.
  template <typename T = dui::CControlUI>
  T* Control(const QString& name) {
    return dynamic_cast<T*>(Mouse()->FindSubControl(name));
  }
  // The user picks a feature tab of the profile bar.
  void ShowTab(const char* tab) {
    Click(Control(QString::fromLatin1(tab)));
    Settle();
  }
  std::vector<uint8_t> Block() { return Sim().Dump(Region::Memory, 0, 78); }
  std::vector<uint8_t> StageBytes(int n) {
    const std::vector<uint8_t> b = Block();
    return {b.begin() + static_cast<long>(StageOffset(n)), b.begin() + static_cast<long>(StageOffset(n) + 9)};
  }
  // The user lets go of a slider at value.
  void SetSlider(const QString& name, int value, const char* type = "valuechanged") {
    auto* slider = Control<dui::CSliderUI>(name);
    ASSERT_NE(slider, nullptr) << name.toStdString();
    slider->SetValue(value);
    slider->GetManager()->SendNotify(slider, QString::fromLatin1(type));
  }
  // The mouse's section of the current profile document.
  Json::Value Document() {
    return config_store::JsonFileUtil().ParseJsonFile(Mouse()->ProfileBar()->GetCurrentProfilePath())["Device"][0];
  }

  fs::path dir_;
  std::unique_ptr<devsim::Simulator> sim_;
  std::unique_ptr<TestMainWnd> w_;
};

}  // namespace talvo::test
