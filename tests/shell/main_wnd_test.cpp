// The main window on its own (offscreen): how it comes up, hides to the tray
// and comes back, its tray icon and menu, its message table and its layout
// set-up.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "devsim/simulator.h"
#include "panels/device_list/device_option_ui.h"
#include "platform/dui/container.h"
#include "platform/dui/messages.h"
#include "platform/dui/menu.h"
#include "platform/dui/resource_manager.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/settings_store.h"
#include "test_env.h"
#include "shell/about_wnd.h"
#include "shell/language.h"
#include "shell/main_messages.h"
#include "shell/registered_messages.h"
#include "shell_test_util.h"

namespace {

using namespace talvo::test;

class MainWndTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);
    ASSERT_TRUE(w.CreateMainWindow());
    ASSERT_TRUE(WaitFor([&] { return IsUp(w); })) << "the main window did not come up";
    Settle();
  }
  void TearDown() override {
    if (w.GetHWND()) w.DestroyWindow();
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }
  void Menu(const char* item) {
    dui::MenuCmd cmd;
    cmd.szName = QString::fromLatin1(item);
    w.SendMessage(dui::WM_MENUCLICK, reinterpret_cast<dui::WPARAM>(&cmd), 0);
  }
  bool Shown() { return w.IsWindowVisible() && !w.IsMinimized(); }

  TestMainWnd w;
};

TEST_F(MainWndTest, ComesUpWithTheNoDevicePageInEnglish) {
  EXPECT_TRUE(w.GetBuildIssues().empty());
  EXPECT_EQ(w.GetWidget()->objectName(), "MainWnd");
  EXPECT_EQ(w.GetWidget()->windowTitle(), "TALVO QM640");
  EXPECT_EQ(w.GetWidget()->size(), QSize(shell::kMainWidth, shell::kMainHeight));
  EXPECT_TRUE(w.Find("No_device_Link")->isVisible());
  EXPECT_FALSE(w.Find("device_area")->isVisible());
  EXPECT_EQ(w.CountConnectedDevices(), 0);
  EXPECT_EQ(w.Find("nodevice_ok_btn")->GetText(), "Keep running in the background");
  EXPECT_FALSE(w.Find("setting_progress")->isVisible());
  // Detection and host lighting run; no other slot does.
  for (int slot = 0; slot < shell::kThreadSlotCount; ++slot) {
    EXPECT_EQ(w.ThreadSlots().IsRunning(slot), slot == shell::kDetectionSlot || slot == shell::kLightSyncSlot) << slot;
  }
  EXPECT_TRUE(w.IsHostLightControl());
}

TEST_F(MainWndTest, TheLayoutHasEveryControlTheCodeLooksUp) {
  for (const char* name : {"root", "device_select_layout", "device_switch", "device_power_switch", "No_device_Link",
                           "device_area", "control_light_status", "setting_progress", "nodevice_ok_btn", "str_test",
                           "text_test", "closebtn", "maxbtn", "restorebtn", "minbtn", "skinbtn", "gamemodebtn",
                           "cloudbtn", "smarteyesbtn", "setbtn"}) {
    EXPECT_NE(w.Find(name), nullptr) << name;
  }
  EXPECT_NE(w.Find<dui::CTabLayoutUI>("device_switch"), nullptr);
  EXPECT_NE(w.Find<dui::CTabLayoutUI>("device_power_switch"), nullptr);
  EXPECT_NE(w.Find<dui::CContainerUI>("device_select_layout"), nullptr);
  const auto issues = dui::CMenuWnd::CheckMenu(QStringLiteral("menu.xml"));
  EXPECT_TRUE(issues.empty());
}

TEST_F(MainWndTest, TheDemoButtonRunsTheStarterAndTheTitleAndTooltipSayDemo) {
  // Without a way to start the demo there is no button.
  EXPECT_FALSE(w.Find("nodevice_demo_btn")->isVisible());
  EXPECT_FALSE(w.IsDemoMode());
  int started = 0;
  w.SetDemoStarter([&](std::string*) {
    ++started;
    return true;
  });
  Settle();
  EXPECT_EQ(w.Find("nodevice_demo_btn")->GetText(), "Try the demo devices");
  Click(w.Find("nodevice_demo_btn"));
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(w.IsDemoMode());
  EXPECT_EQ(w.GetWidget()->windowTitle(), "TALVO QM640 Demo");
  EXPECT_EQ(w.Find("main_title")->GetText(), "TALVO QM640 Demo");
  EXPECT_EQ(w.TrayIcon().GetTooltipText(), "TALVO QM640 Demo");
  Settle();
  EXPECT_FALSE(w.Find("nodevice_demo_btn")->isVisible());
}

TEST_F(MainWndTest, CloseButtonHidesToTheTrayAndTheProgramKeepsRunning) {
  const dui::HWND h = w.GetHWND();
  Click(w.Find("closebtn"));
  EXPECT_TRUE(WaitFor([&] { return !w.IsWindowVisible(); }));
  // Still there, still working: the window takes messages and its workers run.
  Settle();
  EXPECT_TRUE(dui::IsWindow(h));
  EXPECT_TRUE(w.ThreadSlots().IsRunning(shell::kDetectionSlot));
  EXPECT_TRUE(w.ThreadSlots().IsRunning(shell::kLightSyncSlot));
  w.SendMessage(shell::UWM_LIGHT_CONTROL_MSG, 1, 0);
  EXPECT_FALSE(w.IsHostLightControl());
  // A show request brings it back.
  w.OnShowRequest();
  EXPECT_TRUE(WaitFor([&] { return Shown(); }));
}

TEST_F(MainWndTest, WithoutATrayTheCloseButtonMinimises) {
  w.trayAvailable = false;
  Click(w.Find("closebtn"));
  EXPECT_TRUE(WaitFor([&] { return w.IsMinimized(); }));
  EXPECT_TRUE(dui::IsWindow(w.GetHWND()));
  w.OnShowRequest();
  EXPECT_TRUE(WaitFor([&] { return Shown(); }));
}

TEST_F(MainWndTest, TheNoDeviceButtonHidesToo) {
  Click(w.Find("nodevice_ok_btn"));
  EXPECT_TRUE(WaitFor([&] { return !w.IsWindowVisible(); }));
  EXPECT_TRUE(dui::IsWindow(w.GetHWND()));
}

TEST_F(MainWndTest, LeftClicksOnTheTrayIconHideAndShow) {
  w.SendMessage(dui::UIMSG_TRAYICON, 0, dui::WM_LBUTTONUP);
  EXPECT_TRUE(WaitFor([&] { return !w.IsWindowVisible(); }));
  w.GetWidget()->resize(500, 300);  // shown again, it gets its size back
  w.SendMessage(dui::UIMSG_TRAYICON, 0, dui::WM_LBUTTONUP);
  EXPECT_TRUE(WaitFor([&] { return Shown(); }));
  EXPECT_EQ(w.GetWidget()->size(), QSize(shell::kMainWidth, shell::kMainHeight));
  // A minimised window counts as hidden: the click brings it up.
  w.SendMessage(dui::WM_SYSCOMMAND, dui::SC_MINIMIZE, 0);
  ASSERT_TRUE(WaitFor([&] { return w.IsMinimized(); }));
  w.SendMessage(dui::UIMSG_TRAYICON, 0, dui::WM_LBUTTONUP);
  EXPECT_TRUE(WaitFor([&] { return Shown(); }));
}

TEST_F(MainWndTest, ARightClickOpensTheTrayMenu) {
  w.SendMessage(dui::UIMSG_TRAYICON, 0, dui::WM_RBUTTONUP);
  ASSERT_TRUE(WaitFor([&] { return w.TrayMenu() != nullptr; }));
  dui::CMenuWnd* menu = w.TrayMenu();
  QStringList names;
  for (QAction* a : menu->GetMenu()->actions()) {
    if (!a->isSeparator()) names << a->text();
  }
  EXPECT_EQ(names, QStringList({"Settings", "About TALVO QM640", "Exit"}));
  ASSERT_NE(menu->FindItem("exit"), nullptr);
  EXPECT_TRUE(menu->FindItem("exit")->isEnabled());
  EXPECT_TRUE(menu->FindItem("about_menu")->isEnabled());
  EXPECT_TRUE(menu->FindItem("setwnd_menu")->isEnabled());
  menu->Close();
}

TEST_F(MainWndTest, AboutMenuOpensOneAboutWindow) {
  Menu("about_menu");
  shell::CAboutWnd* about = w.AboutWindow();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(WaitFor([&] { return about->IsWindowVisible(); }));
  EXPECT_EQ(FindControlIn(about->GetWidget(), "software_ver_label")->GetText(),
            "Software version " + shell::ProgramVersion());
  Menu("about_menu");
  EXPECT_EQ(w.AboutWindow(), about);
  Click(FindControlIn(about->GetWidget(), "closebtn"));
  EXPECT_TRUE(WaitFor([&] { return w.AboutWindow() == nullptr; }));
  Settle();
}

TEST_F(MainWndTest, TheLightControlButtonTogglesItsStateAndText) {
  w.ShowNoDeviceLink(false);  // as with a device connected
  Settle();
  dui::CControlUI* light = w.Find("control_light_status");
  EXPECT_EQ(light->GetText(), "Lighting control: on");
  Click(light);
  EXPECT_FALSE(w.IsHostLightControl());
  EXPECT_EQ(light->GetText(), "Lighting control: off");
  EXPECT_EQ(light->GetTextId(), "不控制灯光");
  Click(light);
  EXPECT_TRUE(w.IsHostLightControl());
  EXPECT_EQ(light->GetText(), "Lighting control: on");
}

TEST_F(MainWndTest, TheLightControlMessageTakesOnlyItsTwoValues) {
  struct Case {
    dui::WPARAM w;
    dui::LPARAM l;
    bool expected;
  };
  const Case cases[] = {{1, 0, false}, {0, 1, false}, {1, 7, false}, {1, 1, true}, {2, 0, true}, {1, -1, true}};
  for (const Case& c : cases) {
    w.SendMessage(shell::UWM_LIGHT_CONTROL_MSG, c.w, c.l);
    EXPECT_EQ(w.IsHostLightControl(), c.expected) << c.w << "," << c.l;
  }
  w.OnLightControl(false);
  EXPECT_FALSE(w.IsHostLightControl());
  EXPECT_EQ(w.Find("control_light_status")->GetText(), "Lighting control: off");
}

TEST_F(MainWndTest, WhileAsleepOnlyTheFirstRowsOfTheTableAct) {
  w.SendMessage(dui::WM_POWERBROADCAST, dui::PBT_APMSUSPEND, 0);
  EXPECT_FALSE(w.IsAwake());
  w.SendMessage(shell::WM_APPLY_LANGUAGE, 1, 0);  // ignored
  EXPECT_EQ(w.CurrentLanguage(), 0);
  w.SendMessage(shell::WM_SHOW_SETTING_PROGRESS, 0, 0);  // ignored
  EXPECT_FALSE(w.Find("setting_progress")->isVisible());
  // Light control and the show request are answered before the gate.
  w.SendMessage(shell::UWM_LIGHT_CONTROL_MSG, 1, 0);
  EXPECT_FALSE(w.IsHostLightControl());
  w.ShowWindow(false);
  w.SendMessage(shell::UWM_PRODUCT_MSG, 0, 1);
  EXPECT_TRUE(WaitFor([&] { return Shown(); }));
  w.SendMessage(dui::WM_POWERBROADCAST, dui::PBT_APMRESUMEAUTOMATIC, 0);
  EXPECT_TRUE(w.IsAwake());
  w.SendMessage(shell::WM_SHOW_SETTING_PROGRESS, 0, 0);
  EXPECT_TRUE(w.Find("setting_progress")->isVisible());
}

TEST_F(MainWndTest, DeviceMessagesOutsideTheSlotTableAreIgnored) {
  w.ShowWindow(false);
  w.SendMessage(shell::WM_DEVICE_ATTACHED, 9999, 0);
  w.SendMessage(shell::WM_DEVICE_DETACHED, 9999, 0);
  w.SendMessage(shell::WM_DEVICE_OPTION_STATE, 9999, 1);
  Settle();
  EXPECT_FALSE(w.IsWindowVisible());
  // A device that was bound brings the window up.
  w.SendMessage(shell::WM_DEVICE_ATTACHED, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return Shown(); }));
}

TEST_F(MainWndTest, OptionStateActsOnlyOnAnEntryInsideTheList) {
  auto* list = w.Find<dui::CContainerUI>(QStringLiteral("device_select_layout"));
  ASSERT_NE(list, nullptr);
  // The mouse's and the keyboard's entries exist from the start, hidden.
  const int count = list->GetCount();
  ASSERT_GE(count, 2);
  auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(list->GetItemAt(count - 1));
  ASSERT_NE(entry, nullptr);
  const dui::WPARAM index = static_cast<dui::WPARAM>(count - 1);
  w.SendMessage(shell::WM_DEVICE_OPTION_STATE, index, 1);
  ASSERT_TRUE(entry->IsOwnVisible());
  // Indexes a WPARAM can carry that lie outside 0 ... count - 1, including
  // those that turn negative as an int.
  for (dui::WPARAM outside : {static_cast<dui::WPARAM>(count), static_cast<dui::WPARAM>(9999),
                              static_cast<dui::WPARAM>(0x80000000u), static_cast<dui::WPARAM>(0xFFFFFFFFu),
                              static_cast<dui::WPARAM>(-1), static_cast<dui::WPARAM>(0x100000000ull) + index}) {
    w.SendMessage(shell::WM_DEVICE_OPTION_STATE, outside, 0);
    EXPECT_TRUE(entry->IsOwnVisible()) << outside;
  }
  // The entry's own index hides and shows it.
  w.SendMessage(shell::WM_DEVICE_OPTION_STATE, index, 0);
  EXPECT_FALSE(entry->IsOwnVisible());
  w.SendMessage(shell::WM_DEVICE_OPTION_STATE, index, 1);
  EXPECT_TRUE(entry->IsOwnVisible());
}

TEST_F(MainWndTest, APadAndAHeadsetAreReportedUnderTheirOwnFamilies) {
  std::mutex m;
  std::vector<std::string> lines;
  sys::SetDebugSink([&](std::string_view l) {
    std::lock_guard lock(m);
    lines.emplace_back(l);
  });
  auto seen = [&](const char* text) {
    std::lock_guard lock(m);
    return std::count(lines.begin(), lines.end(), text);
  };
  const auto dir = MakeTempDir("hid");
  hid::SetVirtualHidDirOverride(dir);
  std::string error;
  auto sim = devsim::Simulator::Start(dir, {devsim::DeviceKind::Pad, devsim::DeviceKind::Headset}, &error);
  ASSERT_TRUE(sim) << error;
  EXPECT_TRUE(WaitFor([&] { return seen("添加一个鼠标垫设备") > 0 && seen("添加一个耳机设备") > 0; }, 20000));
  sim->Stop();
  EXPECT_TRUE(WaitFor([&] { return seen("删除一个鼠标垫设备") > 0 && seen("删除一个耳机设备") > 0; }, 20000));
  hid::SetVirtualHidDirOverride(std::nullopt);
  sys::SetDebugSink(nullptr);
  // Each family is named once per interface it binds: the headset is no mouse pad.
  EXPECT_EQ(seen("添加一个鼠标垫设备"), seen("删除一个鼠标垫设备"));
  EXPECT_EQ(seen("添加一个耳机设备"), seen("删除一个耳机设备"));
  EXPECT_EQ(seen("添加一个未知设备"), 0);
}

TEST_F(MainWndTest, DisplayChangesRedoTheLayoutAndKeepTheVisibility) {
  w.GetWidget()->resize(640, 400);
  w.SendMessage(dui::WM_DISPLAYCHANGE, 0, 0);
  EXPECT_EQ(w.GetWidget()->size(), QSize(shell::kMainWidth, shell::kMainHeight));
  EXPECT_TRUE(w.IsWindowVisible());
  w.ShowWindow(false);
  w.GetWidget()->resize(640, 400);
  w.SendMessage(dui::WM_DISPLAYCHANGE, 0, 0);
  EXPECT_EQ(w.GetWidget()->size(), QSize(shell::kMainWidth, shell::kMainHeight));
  EXPECT_FALSE(w.IsWindowVisible());
}

TEST_F(MainWndTest, ADpiChangeEndsInTheFixedLayoutAtOneHundredPercent) {
  // The change scales the window and moves it to the suggested rectangle; the
  // new size then runs the layout set-up, which keeps the window's fixed size
  // at 100 % (Qt itself draws it with the screen's pixels).
  const QRect suggested(10, 20, 1500, 960);
  w.SendMessage(dui::WM_DPICHANGED, 144 | (144 << 16), reinterpret_cast<dui::LPARAM>(&suggested));
  Settle();
  EXPECT_EQ(w.GetPaintManager()->GetDPI(), 96);
  EXPECT_EQ(w.GetWidget()->size(), QSize(shell::kMainWidth, shell::kMainHeight));
  EXPECT_TRUE(w.IsWindowVisible());
  // Without a rectangle the window stays where it is.
  w.SendMessage(dui::WM_DPICHANGED, 120, 0);
  Settle();
  EXPECT_EQ(w.GetWidget()->size(), QSize(shell::kMainWidth, shell::kMainHeight));
}

TEST_F(MainWndTest, GameEventsAndAudioFramesReachTheWindowWithoutADevice) {
  // Each call from the bus arrives as its window message with its values
  // (the window says so on the debug output while no device takes them).
  std::vector<std::string> lines;
  sys::SetDebugSink([&](std::string_view l) { lines.emplace_back(l); });
  w.OnGameEvent(ipc::GameEvent::Kill, 1, 5);
  std::array<int32_t, ipc::kAudioLevelCount> levels{};
  w.OnAudioLevels(levels);
  w.OnAudioBytes(ipc::AudioBytes{1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(w.OnDeviceQuery().empty());
  Settle();
  sys::SetDebugSink(nullptr);
  auto has = [&](const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has(std::string(ipc::GameEventMessageName(ipc::GameEvent::Kill)) + " kind 1 value 5"));
  // The audio data went to the keyboard object, which is there from the
  // start: the bytes at once, the band means from the third frame on.
  EXPECT_EQ(w.Audio().BytesHandedOver(), 1u);
  EXPECT_EQ(w.Audio().LevelsHandedOver(), 0u);
  w.OnAudioLevels(levels);
  w.OnAudioLevels(levels);
  EXPECT_EQ(w.Audio().LevelsHandedOver(), 1u);
}

TEST_F(MainWndTest, ControlsOfTheProgramAreCreatedOnlyForKnownElements) {
  dui::CControlUI* bar = w.CreateControl(QStringLiteral("deviceprofile"));  // names compare without case
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetClass(), "DeviceProfile");
  delete bar;
  // A panel built from its own layout.
  dui::CControlUI* content = w.CreateControl(QStringLiteral("DeviceProfileUI"));
  ASSERT_NE(content, nullptr);
  delete content;
  EXPECT_EQ(w.CreateControl(QStringLiteral("NoSuchControl")), nullptr);
}

}  // namespace
