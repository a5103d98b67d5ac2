// The device base: set-up from the tables, the page's key and light
// buttons, the function tabs, the folders, host lighting on the emulated
// devices, the links, and single passes of the light preview.

#include <gtest/gtest.h>

#include <QStringList>

#include <filesystem>

#include "../../platform/dui/dui_test_util.h"
#include "controls/custom_controls.h"
#include "device_link/command_frame.h"
#include "device_link/command_set.h"
#include "devices/base/tessaron_usb_device.h"
#include "emulated_devices.h"
#include "platform/dui/control_factory.h"
#include "platform/dui/dialog_builder.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"
#include "test_env.h"

namespace {

using devices::CTessaronUSBDevice;
using State = devices::PreviewPassResult::State;

// Registers the page class with the control factory so the dialog builder can create it from a
// layout. SetUp calls this before every test, but the static's initializer runs the lambda only
// once per process, so the class is added to the factory a single time.
void RegisterClasses() {
  static const bool done = [] {
    controls::RegisterCustomControls(
        *dui::CControlFactory::GetInstance(),
        {{"CTessaronUSBDevice", [] { return static_cast<dui::CControlUI*>(new CTessaronUSBDevice()); }}});
    return true;
  }();
  (void)done;
}

// A page like the device layouts: a selection panel with 12 key buttons
// "key_0" ... "key_11" whose user data is "light_0" ... "light_11", three
// more LED-only buttons "light_12" ... "light_15", a "light_0_3" button
// (another device's naming) and both function switches.
QString PageLayout() {
  // Builds the layout string for the buttons of one page.
  QString keys;
  // Key and light share the index, so "key_5" carries "light_5" and binding by name and by user
  // data must agree on the same number.
  for (int i = 0; i < 12; ++i) keys += QString("<DeviceKeyButton name=\"key_%1\" userdata=\"light_%1\"/>").arg(i);
  // Four buttons, "led12" to "led15", whose names match no key pattern, so they can only be bound
  // as lights; "light_15" lies past a mouse's 15 LEDs and is expected to stay unbound.
  for (int i = 12; i < 16; ++i) keys += QString("<DeviceKeyButton name=\"led%1\" userdata=\"light_%1\"/>").arg(i);
  // "light_0_3" starts like "light_0" but must not be taken for LED 0; the tests expect it to stay
  // dark.
  keys += "<DeviceKeyButton name=\"other\" userdata=\"light_0_3\"/>";
  // The function switch has four pages and the key switch three; the expected selections in the
  // tab test use exactly those ranges (0-3 and 0-2).
  return "<Window><TessaronUSBDevice><VerticalLayout>"
         "<SelectPanel name=\"device_keys\"><HorizontalLayout>" +
         keys +
         "</HorizontalLayout></SelectPanel>"
         "<TabLayout name=\"device_function_switch\"><Control/><Control/><Control/><Control/></TabLayout>"
         "<TabLayout name=\"device_key_function_switch\"><Control/><Control/><Control/></TabLayout>"
         "</VerticalLayout></TessaronUSBDevice></Window>";
}

// The window holds an empty tab layout "device_switch" that every built page is added to; its page
// 0 must be selected before the preview test, because hidden light buttons are not redrawn.
constexpr const char* kWindow =
    "<Window size=\"600,400\"><VerticalLayout name=\"root\"><TabLayout name=\"device_switch\"/></VerticalLayout></Window>";

class DevicePageTest : public talvo::test::SkinResourcesTest {
 protected:
  // Skin resources come first, then the class registration, so that the window and the builder can
  // resolve everything they create.
  void SetUp() override {
    SkinResourcesTest::SetUp();
    RegisterClasses();
    window_ = std::make_unique<talvo::test::TestWindow>(QString::fromLatin1(kWindow));
    window_->Open();
    pages_ = window_->Find<dui::CContainerUI>("device_switch");
    ASSERT_NE(pages_, nullptr);
  }
  // Tears down in the reverse order of SetUp: the window and the pages inside it go before the
  // skin resources.
  void TearDown() override {
    window_.reset();
    SkinResourcesTest::TearDown();
  }
  // Builds one device page into "device_switch" from PageLayout and sets it up from the tables row
  // of its class. Returns null if the built root is not a device page, so callers must assert on
  // the result.
  CTessaronUSBDevice* BuildPage(int deviceClass) {
    dui::CDialogBuilder builder;
    auto* page = dynamic_cast<CTessaronUSBDevice*>(builder.Create(PageLayout(), nullptr, &window_->pm(), pages_));
    EXPECT_NE(page, nullptr) << builder.GetLastErrorMessage().toStdString() << " issues " << builder.GetIssues().size();
    // Every issue the builder reports fails the test, so a layout the builder only half accepts
    // cannot pass unnoticed.
    for (const auto& i : builder.GetIssues()) ADD_FAILURE() << i.ToString().toStdString();
    if (!page) return nullptr;
    // Class to interface row: mouse uses the cable row, keyboard row 0, mouse pad the pad row, and
    // any other class falls through to the headset row.
    const int row = deviceClass == devices::kClassMouse ? talvo::test::kRowMouseCable
                    : deviceClass == devices::kClassKeyboard ? 0
                    : deviceClass == devices::kClassMousePad ? talvo::test::kRowPad
                                                              : talvo::test::kRowHeadset;
    EXPECT_TRUE(page->SetUpFromTables(deviceClass, "XML\\DeviceXml\\test.xml", window_->GetHWND(),
                                      devlink::InterfaceTable()[static_cast<size_t>(row)], nullptr));
    return page;
  }
  std::unique_ptr<talvo::test::TestWindow> window_;
  dui::CContainerUI* pages_ = nullptr;
};

// The values below all come from the mouse cable row and the page built by BuildPage.
TEST_F(DevicePageTest, SetUpFromTheTablesOfTheMouse) {
  CTessaronUSBDevice* mouse = BuildPage(devices::kClassMouse);
  ASSERT_NE(mouse, nullptr);
  EXPECT_EQ(mouse->GetClass(), "TessaronUSBDevice");
  // Only 11 keys, so the layout's "key_11" is left over; the next test checks how that is handled.
  EXPECT_EQ(mouse->GetKeyCount(), 11);
  EXPECT_EQ(mouse->GetLedCount(), 15);
  EXPECT_EQ(mouse->GetDeviceName(), "mouse");
  EXPECT_EQ(mouse->GetLightConfigName(), "vorne_light");
  EXPECT_EQ(mouse->GetDefaultLightIndex(), 1);
  EXPECT_TRUE(mouse->HasPowerDisplay());
  EXPECT_EQ(mouse->GetMirroredLed(), -1);
  EXPECT_EQ(mouse->GetDeviceType(), devlink::DEVICE_MOUSE_CABLE);
  EXPECT_EQ(mouse->GetRole(), 0);
  EXPECT_EQ(mouse->GetMainWindow(), window_->GetHWND());
  // After set-up the function tab is 1 and host lighting is on.
  EXPECT_EQ(mouse->GetFunctionTab(), 1);
  EXPECT_TRUE(mouse->GetHostLighting());
}

TEST_F(DevicePageTest, KeyAndLightButtonsAreBoundByNameAndUserData) {
  QStringList lines;
  // The sink writes into the local list, so it is reset to null right after the build, before the
  // list can go out of scope.
  sys::SetDebugSink([&](std::string_view l) { lines << QString::fromUtf8(l.data(), static_cast<int>(l.size())); });
  CTessaronUSBDevice* mouse = BuildPage(devices::kClassMouse);
  sys::SetDebugSink(nullptr);
  ASSERT_NE(mouse, nullptr);
  for (int k = 0; k < 11; ++k) {
    ASSERT_NE(mouse->KeyButton(k), nullptr) << k;
    EXPECT_EQ(mouse->KeyButton(k)->GetName(), QString("key_%1").arg(k));
  }
  // "key_11" is beyond the mouse's 11 keys (0-10): ignored, and said so.
  EXPECT_EQ(mouse->KeyButton(11), nullptr);
  // Exactly one debug line names the ignored button.
  EXPECT_TRUE(lines.filter("key_11").size() == 1) << lines.join("|").toStdString();
  // Lights are bound by user data, not by button name, so "led12" to "led14" fill indices 12-14.
  // Each starts lit, white (0xFFFFFFFF) and at full brightness 255.
  for (int l = 0; l < 15; ++l) {
    controls::CDeviceKeyButtonUI* b = mouse->LightButton(l);
    ASSERT_NE(b, nullptr) << l;
    EXPECT_EQ(b->GetUserData(), QString("light_%1").arg(l));
    EXPECT_TRUE(b->IsLightOn());
    EXPECT_EQ(b->GetLightColor(), 0xFFFFFFFFu);
    EXPECT_EQ(b->GetLightBrightness(), 255);
  }
  // "led15" carries "light_15" but the count is 15 (indices 0-14), so nothing is bound there.
  EXPECT_EQ(mouse->LightButton(15), nullptr);
  // "light_0_3" has the prefix "light_0_", not "light_".
  controls::CDeviceKeyButtonUI* other = dynamic_cast<controls::CDeviceKeyButtonUI*>(mouse->FindSubControl("other"));
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->IsLightOn());
}

// Both pages come from the same layout text, so the window holds two buttons of each name.
TEST_F(DevicePageTest, TwoPagesFromOneLayoutEachBindTheirOwnButtons) {
  CTessaronUSBDevice* first = BuildPage(devices::kClassMouse);
  CTessaronUSBDevice* second = BuildPage(devices::kClassMouse);
  ASSERT_TRUE(first && second);
  for (int k = 0; k < 11; ++k) {
    EXPECT_NE(first->KeyButton(k), second->KeyButton(k)) << k;
    // A button's parent is the HorizontalLayout and its grandparent the SelectPanel of the page
    // that owns it.
    EXPECT_EQ(first->KeyButton(k)->GetParent()->GetParent(), first->SelectPanel());
    EXPECT_EQ(second->KeyButton(k)->GetParent()->GetParent(), second->SelectPanel());
  }
  // The window's own search by name finds only the first page's button.
  EXPECT_EQ(window_->pm().FindControl("key_3"), first->KeyButton(3));
}

// The pad has no keys but does have lights; clearing the layout name and rebinding must leave
// neither.
TEST_F(DevicePageTest, AnEmptyLayoutNameEmptiesBothArrays) {
  CTessaronUSBDevice* pad = BuildPage(devices::kClassMousePad);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->GetKeyCount(), 0);
  EXPECT_NE(pad->LightButton(14), nullptr);
  pad->SetLayoutName({});
  pad->InitControls();
  EXPECT_EQ(pad->GetKeyCount(), 0);
  EXPECT_EQ(pad->GetLedCount(), 0);
  EXPECT_EQ(pad->LightButton(0), nullptr);
}

// One expected outcome of SetFunctionTab; a key page of -1 is not checked.
struct TabCase {
  int tab;
  int function;  // page of "device_function_switch"
  int key;       // page of "device_key_function_switch"
};

TEST_F(DevicePageTest, FunctionTabsSelectTheSwitchPages) {
  CTessaronUSBDevice* mouse = BuildPage(devices::kClassMouse);
  CTessaronUSBDevice* pad = BuildPage(devices::kClassMousePad);
  ASSERT_TRUE(mouse && pad);
  auto* fn = dynamic_cast<dui::CTabLayoutUI*>(mouse->FindSubControl("device_function_switch"));
  auto* key = dynamic_cast<dui::CTabLayoutUI*>(mouse->FindSubControl("device_key_function_switch"));
  auto* padFn = dynamic_cast<dui::CTabLayoutUI*>(pad->FindSubControl("device_function_switch"));
  auto* padKey = dynamic_cast<dui::CTabLayoutUI*>(pad->FindSubControl("device_key_function_switch"));
  ASSERT_TRUE(fn && key && padFn && padKey);
  // -1: unchanged from the previous row.
  const TabCase mouseCases[] = {{2, 0, 1}, {3, 1, -1}, {4, 3, -1}, {5, 2, -1}, {6, 0, 1},
                                {7, 0, 2}, {8, 1, -1}, {1, 0, 0}, {0, 0, 0}, {9, 0, 0}};
  // The rows run in order, so each row starts from the state the previous row left.
  for (const TabCase& c : mouseCases) {
    mouse->SetFunctionTab(c.tab);
    EXPECT_EQ(mouse->GetFunctionTab(), c.tab);
    EXPECT_EQ(fn->GetCurSel(), c.function) << "tab " << c.tab;
    if (c.key >= 0) {
      EXPECT_EQ(key->GetCurSel(), c.key) << "tab " << c.tab;
    }
  }
  // Tab 4 on a device that is neither keyboard nor mouse: key page 2.
  pad->SetFunctionTab(5);
  pad->SetFunctionTab(4);
  // A pad differs from the mouse on tab 4: function page 0 and key page 2 instead of page 3 with
  // the key page unchanged.
  EXPECT_EQ(padFn->GetCurSel(), 0);
  EXPECT_EQ(padKey->GetCurSel(), 2);
}

TEST_F(DevicePageTest, RefreshPreviewCopiesTheFrameToTheVisibleLightButtons) {
  CTessaronUSBDevice* mouse = BuildPage(devices::kClassMouse);
  ASSERT_NE(mouse, nullptr);
  // Selecting the page and letting the window settle makes the light buttons visible; refreshing
  // skips hidden buttons, as shown below.
  dynamic_cast<dui::CTabLayoutUI*>(pages_)->SelectItem(0);
  window_->Settle();
  // The word packs red, green, blue and brightness. The button gets an opaque colour 0xFF102030
  // and brightness 200 separately.
  mouse->SetLedWord(2, effects::ToWord({0x10, 0x20, 0x30, 200}));
  mouse->RefreshPreview();
  EXPECT_EQ(mouse->LightButton(2)->GetLightColor(), 0xFF102030u);
  EXPECT_EQ(mouse->LightButton(2)->GetLightBrightness(), 200);
  // Every other LED of the frame is off.
  EXPECT_EQ(mouse->LightButton(3)->GetLightColor(), 0xFF000000u);
  EXPECT_EQ(mouse->LightButton(3)->GetLightBrightness(), 0);
  // A hidden button keeps its light.
  mouse->LightButton(3)->SetVisible(false);
  mouse->SetLedWord(3, effects::ToWord({0xFF, 0, 0, 255}));
  mouse->RefreshPreview();
  // Still black: the red word was stored but not copied to the hidden button.
  EXPECT_EQ(mouse->LightButton(3)->GetLightColor(), 0xFF000000u);
  // Without host lighting the preview leaves the buttons alone.
  mouse->SetHostLighting(false);
  mouse->SetLedWord(2, effects::ToWord({0, 0xFF, 0, 255}));
  mouse->RefreshPreview();
  EXPECT_EQ(mouse->LightButton(2)->GetLightColor(), 0xFF102030u);
  mouse->SetHostLighting(true);
  mouse->RefreshPreview();
  EXPECT_EQ(mouse->LightButton(2)->GetLightColor(), 0xFF00FF00u);
}

// --- without a window ---------------------------------------------------------------

TEST(DeviceBaseTest, SetLedCountZeroesRecordsAndEntriesOnlyWhenTheCountChanges) {
  CTessaronUSBDevice dev;
  // Records and words are kept while the count stays the same. A different count (15 to 13) resets
  // every remaining entry to its default.
  dev.SetLedCount(15);
  effects::LedRecord record;
  record.light = 3;
  record.red = 200;
  dev.SetLedRecord(4, record);
  dev.SetLedWord(4, 0x11223344u);
  dev.SetLedCount(15);
  EXPECT_EQ(dev.LedRecordAt(4), record);
  EXPECT_EQ(dev.GetLedWord(4), 0x11223344u);
  dev.SetLedCount(13);
  EXPECT_EQ(dev.GetLedCount(), 13);
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(dev.LedRecordAt(i), effects::LedRecord{}) << i;
    EXPECT_EQ(dev.GetLedWord(i), 0u) << i;
  }
}

TEST(DeviceBaseTest, LedWordsOutOfRangeAreIgnored) {
  CTessaronUSBDevice dev;
  dev.SetLedCount(15);
  // Index -1 and index 15 lie outside 0-14 for a count of 15. Setting them changes nothing, and
  // reading them gives 0.
  dev.SetLedWord(-1, 0xFFFFFFFFu);
  dev.SetLedWord(15, 0xFFFFFFFFu);
  EXPECT_EQ(dev.GetLedWord(-1), 0u);
  EXPECT_EQ(dev.GetLedWord(15), 0u);
  dev.SetLedWord(14, 0x80FF0000u);
  EXPECT_EQ(dev.GetLedWord(14), 0x80FF0000u);
  // Byte order of a word, low to high: red, green, blue, brightness. So 0x80FF0000 is red 0, green
  // 0, blue 0xFF, brightness 0x80.
  EXPECT_EQ(dev.PreviewFrame()[14], (effects::LedEntry{0x00, 0x00, 0xFF, 0x80}));
}

TEST(DeviceBaseTest, CountsOutsideTheTablesAreClamped) {
  QStringList lines;
  sys::SetDebugSink([&](std::string_view l) { lines << QString::fromUtf8(l.data(), static_cast<int>(l.size())); });
  CTessaronUSBDevice dev;
  // Both counts are out of range: 300 is clamped to the table maximum of 170 and -4 to 0. Each
  // clamp writes one debug line containing "clamped".
  dev.SetLedCount(300);
  dev.SetKeyCount(-4);
  sys::SetDebugSink(nullptr);
  EXPECT_EQ(dev.GetLedCount(), 170);
  EXPECT_EQ(dev.GetKeyCount(), 0);
  EXPECT_EQ(lines.filter("clamped").size(), 2) << lines.join("|").toStdString();
}

TEST(DeviceBaseTest, FoldersOfTheDevice) {
  CTessaronUSBDevice dev;
  dev.SetDeviceName("mouse");
  const std::filesystem::path userDir = sys::UserDataDir() / "mouse";
  EXPECT_FALSE(std::filesystem::exists(userDir));
  // Asking for the profile folder creates the user folder, which did not exist before the call.
  // The returned path ends in a separator.
  const std::filesystem::path folder = dev.ProfileFolder();
  EXPECT_TRUE(std::filesystem::is_directory(userDir));
  EXPECT_EQ(folder, userDir / "");
  EXPECT_EQ(folder.string().back(), '/');
  EXPECT_EQ(dev.DefaultProfilePath(), sys::DataDir() / "DefaultData" / "mouse.Json");
  // An empty filename means the returned folder path ends in a separator.
  EXPECT_EQ(CTessaronUSBDevice::DefaultDataFolder().filename(), "");
  // A device name that would leave the data folder gives no folder at all.
  dev.SetDeviceName("../escape");
  EXPECT_TRUE(dev.ProfileFolder().empty());
}

// Keyboard identity but no link attached.
TEST(DeviceBaseTest, SetHostLightingWithoutAnOpenTransport) {
  CTessaronUSBDevice keyboard;
  keyboard.SetIdentity(devlink::InterfaceTable()[0]);
  // Switching on without a transport reports not done, yet the flag stays on; switching off
  // reports success.
  EXPECT_EQ(keyboard.SetHostLighting(true), devlink::RESULT_NOT_DONE);
  EXPECT_TRUE(keyboard.GetHostLighting());
  EXPECT_EQ(keyboard.SetHostLighting(false), devlink::RESULT_OK);
  EXPECT_FALSE(keyboard.GetHostLighting());
}

// --- against the emulated devices -----------------------------------------------------

class EmulatedDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Each test gets a fresh temporary folder for the emulated devices; the error text explains a
    // failed start.
    ASSERT_TRUE(devices_.Start(talvo::test::MakeTempDir("devsim"), &error)) << error;
  }
  void TearDown() override { devices_.Stop(); }

  // A device object of the class, its command link open on the row's slot.
  std::unique_ptr<CTessaronUSBDevice> Attach(int deviceClass, int identityRow, int slotRow) {
    auto dev = std::make_unique<CTessaronUSBDevice>();
    // Identity and slot rows are separate so a device can take one row's identity and attach to
    // another row's slot, such as a mouse on the receiver.
    dev->SetUpFromTables(deviceClass, "test", nullptr, talvo::test::EmulatedDevices::IdentityRow(identityRow), nullptr);
    // An empty path means the emulated devices did not bind that row; the attach below would then
    // fail.
    EXPECT_FALSE(devices_.Slot(slotRow).path.empty()) << "row " << slotRow << " not bound";
    EXPECT_EQ(dev->AttachLink(devices_.Slot(slotRow)), devlink::RESULT_OK);
    return dev;
  }
  // Counts the host lighting command frames the emulated device received. The size check keeps the
  // command byte index within short frames.
  static int HostLightingFrames(devsim::SimDevice& d) {
    int n = 0;
    for (const devsim::FrameRecord& f : d.Frames()) {
      if (f.type == devsim::FrameRecord::Type::Command && f.request.size() > devlink::kFrameCommand &&
          f.request[devlink::kFrameCommand] == devlink::CMD_HOST_LIGHTING)
        ++n;
    }
    return n;
  }

  talvo::test::EmulatedDevices devices_;
};

TEST_F(EmulatedDeviceTest, HostLightingIsSentOnlyToKeyboardsAndOnlyWhenSwitchedOn) {
  auto keyboard = Attach(devices::kClassKeyboard, 0, talvo::test::kRowKeyboardReceiver);
  auto mouse = Attach(devices::kClassMouse, talvo::test::kRowMouseCable, talvo::test::kRowMouseCable);
  auto pad = Attach(devices::kClassMousePad, talvo::test::kRowPad, talvo::test::kRowPad);
  auto headset = Attach(devices::kClassHeadset, talvo::test::kRowHeadset, talvo::test::kRowHeadset);
  // Every class reports success, even those that send nothing.
  for (auto* d : {keyboard.get(), mouse.get(), pad.get(), headset.get()}) EXPECT_EQ(d->SetHostLighting(true), devlink::RESULT_OK);
  EXPECT_EQ(HostLightingFrames(devices_.Device(devsim::DeviceKind::Keyboard)), 1);
  EXPECT_EQ(HostLightingFrames(devices_.Device(devsim::DeviceKind::Mouse)), 0);
  EXPECT_EQ(HostLightingFrames(devices_.Device(devsim::DeviceKind::Pad)), 0);
  EXPECT_EQ(HostLightingFrames(devices_.Device(devsim::DeviceKind::Headset)), 0);
  EXPECT_TRUE(devices_.Device(devsim::DeviceKind::Keyboard).HostLighting());
  // Switching off sends no frame: the count stays at 1.
  EXPECT_EQ(keyboard->SetHostLighting(false), devlink::RESULT_OK);
  EXPECT_EQ(HostLightingFrames(devices_.Device(devsim::DeviceKind::Keyboard)), 1);
  // Suspend switches it off without a frame; resume with "on" sends it again.
  keyboard->Suspend();
  EXPECT_FALSE(keyboard->GetHostLighting());
  keyboard->Resume(true);
  EXPECT_EQ(HostLightingFrames(devices_.Device(devsim::DeviceKind::Keyboard)), 2);
}

TEST_F(EmulatedDeviceTest, AttachOpensTheReceiverLinkForReceiverSlots) {
  // Mouse identity on the receiver slot: only the receiver link opens, and the bound slot has the
  // receiver device type.
  auto mouse = Attach(devices::kClassMouse, talvo::test::kRowMouseCable, talvo::test::kRowMouseReceiver);
  EXPECT_TRUE(mouse->IsOpen());
  EXPECT_TRUE(mouse->IsOnReceiver());
  EXPECT_TRUE(mouse->Transport().ReceiverLink().IsOpen());
  EXPECT_FALSE(mouse->Transport().CableLink().IsOpen());
  EXPECT_EQ(mouse->GetBoundSlot().deviceType, devlink::DEVICE_MOUSE_RECEIVER);
  // A second attach while open changes nothing.
  EXPECT_EQ(mouse->AttachLink(devices_.Slot(talvo::test::kRowMouseCable)), devlink::RESULT_OK);
  EXPECT_TRUE(mouse->IsOnReceiver());
  mouse->DetachLink();
  EXPECT_FALSE(mouse->IsOpen());
  EXPECT_FALSE(mouse->Transport().ReceiverLink().IsOpen());
  // The same object attaches again, now by cable.
  EXPECT_EQ(mouse->AttachLink(devices_.Slot(talvo::test::kRowMouseCable)), devlink::RESULT_OK);
  EXPECT_FALSE(mouse->IsOnReceiver());
  EXPECT_TRUE(mouse->Transport().CableLink().IsOpen());
}

TEST_F(EmulatedDeviceTest, AttachOnAVanishedPathFails) {
  CTessaronUSBDevice dev;
  // The slot is copied before the unplug, so its path points to a device that is gone; attaching
  // fails and leaves the device closed.
  devlink::InterfaceEntry slot = devices_.Slot(talvo::test::kRowPad);
  devices_.Device(devsim::DeviceKind::Pad).Unplug();
  EXPECT_EQ(dev.AttachLink(slot), devlink::RESULT_NOT_DONE);
  EXPECT_FALSE(dev.IsOpen());
}

// --- single preview passes ---------------------------------------------------------------

TEST_F(EmulatedDeviceTest, PreviewPassesFollowTheTransportAndTheWindow) {
  auto pad = Attach(devices::kClassMousePad, talvo::test::kRowPad, talvo::test::kRowPad);
  pad->SetPreviewEffect(0, 4, 0, 1, false, {255, 0, 0});  // breathing, speed 0: a step every 8 ticks
  // The first pass only starts counting. Steps come every 8 passes of 16 ms, so the first step is
  // due at t+128.
  uint64_t t = 1000;
  EXPECT_EQ(pad->PreviewPass(t).state, State::Counting);
  // Speed 0: 8 passes of 16 ms.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(pad->PreviewPass(t + 16 * i).state, State::Counting) << i;
  const devices::PreviewPassResult stepped = pad->PreviewPass(t + 16 * 8);
  EXPECT_EQ(stepped.state, State::Stepped);
  // 128 ms is 8 ticks of 16 ms, the distance to the next step.
  EXPECT_EQ(stepped.waitMs, 128u);  // sleeps until the next step is due
  EXPECT_EQ(pad->PreviewStateCopy().step, 1);
  EXPECT_EQ(pad->PreviewFrame()[0].red, 255);

  // The effect-hold flag stops the preview although the transport is open.
  pad->Transport().SetEffectHold(true);
  // The 20 held passes cover 320 ms, more than two step periods, yet the step stays at 1.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(pad->PreviewPass(t + 200 + 16 * i).state, State::Held);
  EXPECT_EQ(pad->PreviewStateCopy().step, 1);
  pad->Transport().SetEffectHold(false);

  // Hidden window: nothing to do, and no time-out either (showing wakes it).
  pad->SetWindowHidden(true);
  // A hidden window returns an infinite wait, so the thread sleeps until it is woken.
  const devices::PreviewPassResult hidden = pad->PreviewPass(t + 1000);
  EXPECT_EQ(hidden.state, State::Hidden);
  EXPECT_EQ(hidden.waitMs, sys::kInfinite);
  pad->SetWindowHidden(false);

  // Closed transport.
  pad->DetachLink();
  // A closed transport stops the preview without resetting its step.
  EXPECT_EQ(pad->PreviewPass(t + 2000).state, State::Closed);
  EXPECT_EQ(pad->PreviewStateCopy().step, 1);
}

TEST_F(EmulatedDeviceTest, AStaticEffectIsDrawnOnceThenThePreviewSleeps) {
  auto pad = Attach(devices::kClassMousePad, talvo::test::kRowPad, talvo::test::kRowPad);
  pad->SetPreviewEffect(2, 2, 0, 0, false, {0, 0, 255});  // static
  // A static effect draws once and then waits forever.
  const devices::PreviewPassResult first = pad->PreviewPass(500);
  EXPECT_EQ(first.state, State::Static);
  EXPECT_EQ(first.waitMs, sys::kInfinite);
  // With a second argument of 2 the brightness is 135; with 4 it is 255, as below.
  EXPECT_EQ(pad->PreviewFrame()[3], (effects::LedEntry{0, 0, 255, 135}));
  // A much later pass still reports static, without another draw.
  EXPECT_EQ(pad->PreviewPass(10000).state, State::Static);
  // A new setting draws again.
  pad->SetPreviewEffect(2, 4, 0, 0, false, {0, 255, 0});
  // A new setting is drawn at the next pass.
  pad->PreviewPass(10016);
  EXPECT_EQ(pad->PreviewFrame()[3], (effects::LedEntry{0, 255, 0, 255}));
}

TEST_F(EmulatedDeviceTest, TheBreathingColourMovesOnlyWhenTheStepWraps) {
  auto pad = Attach(devices::kClassMousePad, talvo::test::kRowPad, talvo::test::kRowPad);
  pad->SetPreviewEffect(0, 4, 4, 1, true, {});  // speed 4: a step every tick
  uint64_t t = 0;
  // The first pass steps nothing, so 127 further passes give steps 1-127, and the 128th wraps the
  // step to 0. One breathing cycle is 128 steps, and each wrap moves the colour index by 16.
  pad->PreviewPass(t);
  for (int i = 1; i <= 127; ++i) pad->PreviewPass(t + 16 * i);
  EXPECT_EQ(pad->PreviewStateCopy().step, 127);
  EXPECT_EQ(pad->PreviewStateCopy().colorIndex, 0);
  pad->PreviewPass(t + 16 * 128);
  EXPECT_EQ(pad->PreviewStateCopy().step, 0);
  EXPECT_EQ(pad->PreviewStateCopy().colorIndex, 16);
}

}  // namespace

namespace {

// A device class with its own preview table: thresholds by mode, its own
// step for mode 5, per-LED work after every pass.
class TableDevice : public CTessaronUSBDevice {
 public:
  // Removing here runs while the object is still a TableDevice. In the base destructor, virtual
  // calls would go to the base class versions instead.
  ~TableDevice() override { Remove(); }
  int steps5 = 0;
  int afterPasses = 0;
  bool everyPass = false;

 protected:
  // Mode 5 steps every 3 ticks whatever the speed; other modes keep the base thresholds.
  uint32_t PreviewThreshold(int mode, int speed) const override {
    return mode == 5 ? 3 : CTessaronUSBDevice::PreviewThreshold(mode, speed);
  }
  // Mode 5 steps are only counted and return true without calling the base step.
  bool RunPreviewStep(int mode) override {
    if (mode != 5) return CTessaronUSBDevice::RunPreviewStep(mode);
    ++steps5;
    return true;
  }
  void AfterPreviewPass() override { ++afterPasses; }
  // Decides whether AfterPreviewPass runs on every tick or only on ticks with a step.
  bool NeedsEveryPass() const override { return everyPass; }
};

TEST_F(EmulatedDeviceTest, ADeviceClassBringsItsOwnThresholdsStepsAndPerLedPass) {
  TableDevice dev;
  dev.SetUpFromTables(devices::kClassMousePad, "test", nullptr,
                      talvo::test::EmulatedDevices::IdentityRow(talvo::test::kRowPad), nullptr);
  ASSERT_EQ(dev.AttachLink(devices_.Slot(talvo::test::kRowPad)), devlink::RESULT_OK);
  dev.SetPreviewEffect(5, 4, 0, 0, false, {});
  uint64_t t = 0;
  // Ticks 0-9: the counter reaches 3 at ticks 3, 6 and 9, giving three steps.
  dev.PreviewPass(t);
  for (int i = 1; i <= 9; ++i) dev.PreviewPass(t + 16 * i);
  // Every third tick, whatever the speed.
  EXPECT_EQ(dev.steps5, 3);
  // Without per-LED work the device's pass runs only with a step.
  EXPECT_EQ(dev.afterPasses, 3);
  // At tick 10 the next step is due at tick 12, two ticks of 16 ms away, so the wait is 32 ms.
  const devices::PreviewPassResult counting = dev.PreviewPass(t + 16 * 10);
  EXPECT_EQ(counting.state, State::Counting);
  EXPECT_EQ(counting.waitMs, 32u);
  // With per-LED work it runs on every tick, and the thread wakes every tick.
  dev.everyPass = true;
  // With everyPass set, the per-LED pass runs although no step is due, and the wait drops to a
  // single preview tick.
  const devices::PreviewPassResult every = dev.PreviewPass(t + 16 * 11);
  EXPECT_EQ(dev.afterPasses, 4);
  EXPECT_EQ(every.waitMs, effects::kPreviewTickMs);
}

}  // namespace
