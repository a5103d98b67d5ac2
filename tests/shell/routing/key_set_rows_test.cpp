// The key assignment rows where the selected device is not the mouse: a
// keyboard takes a restored default at once (applied and written), and the
// rows wait for a key device and a chosen key. The mouse's own path, through
// the real mouse object against the emulated mouse, is in
// tests/shell/mouse_keys_test.cpp. Here the device is a small object that
// keeps a key list in memory and writes its key table through the mouse's
// memory code over the production HID path, so that the rows' keyboard
// branch is seen on its own; the keyboard object's own key list is the
// keyboard's tests' matter.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "../shell_test_util.h"
#include "../../devices/base/emulated_devices.h"
#include "devices/base/slot_map_store.h"
#include "devices/base/tessaron_usb_device.h"
#include "devices/mouse/mouse_images.h"
#include "devices/mouse/mouse_memory.h"
#include "devsim/firmware.h"
#include "panels/device_list/device_option_ui.h"
#include "panels/keyset/key_set_control_ui.h"
#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/resource_manager.h"
#include "platform/input/hook_records.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/settings_store.h"
#include "shell/hook_messages.h"
#include "shell/language.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using namespace talvo::test;
using config_store::KeyAssignment;
using config_store::KeyAssignmentEntry;
using panels::CKeySetControlUI;

// A device page: two key buttons of the picture and the key panel.
const char* kMousePage = R"(<Window><VerticalLayout inset="10,10,10,10" childpadding="6">
  <HorizontalLayout height="30" childpadding="6">
    <Button name="key_1" text="1" width="40"/>
    <Button name="key_4" text="4" width="40"/>
  </HorizontalLayout>
  <KeySetControl name="KeySetControlItem" height="330"><KeySetControlUI/></KeySetControl>
  <Control/></VerticalLayout></Window>)";

// A key device as the rows see it: its key list in memory, the key table
// written through the mouse's memory code over its command link.
class KeyTestMouse : public devices::CTessaronUSBDevice {
 public:
  KeyTestMouse() {
    for (size_t k = 0; k < keys.size(); ++k) {
      const mouse::KeyFunction f = mouse::kFactoryFunctions[k];
      const KeyAssignment a{uint16_t(k), f.type, f.value1, f.value2, 0};
      keys[k] = KeyAssignmentEntry{a, a};
    }
  }
  ~KeyTestMouse() override { Remove(); }

  bool GetKeyEntry(int index, KeyAssignmentEntry* entry) const override {
    if (index < 0 || index >= int(keys.size())) return false;
    *entry = keys[size_t(index)];
    return true;
  }
  bool SetKeyAssignment(const KeyAssignmentEntry& entry) override {
    const int k = GetSelectedKey();
    if (k < 0 || k >= int(keys.size())) return false;
    keys[size_t(k)] = entry;
    ++applied;
    return true;
  }
  void RefreshKeyLabels() override { ++labelRefreshes; }
  std::vector<int> GetUsedMacroIds() override { return {}; }
  int WriteMacroImage(const std::vector<uint8_t>&) override {
    ++macroWrites;
    return 0;
  }
  int WriteKeysFromProfile(int) override {
    // As the mouse does: the slot map found at the first read is kept, since
    // a written table no longer shows every key's factory function.
    mouse::MouseMemory memory(Transport());
    if (!memory.AttachRead(&slotStore)) return -1;
    std::vector<KeyAssignmentEntry> list(keys.begin(), keys.end());
    const auto table = mouse::BuildKeyTable(memory.KeyTableCopy(), memory.Info().KeySlots(), list, memory.Slots(), 0);
    ++keyTableWrites;
    return memory.WriteKeyTable(table) == 1 ? 1 : -1;
  }
  void SaveProfile() override { ++saves; }

  std::array<KeyAssignmentEntry, mouse::kKeyCount> keys{};
  int applied = 0, labelRefreshes = 0, macroWrites = 0, keyTableWrites = 0, saves = 0;
  devices::SlotMapStore slotStore{MakeTempDir("slots"), "key rows test mouse"};
};

// Where the emulated mouse keeps key 1 (its slots are not in key order).
constexpr size_t kKey1Slot = 9;

class KeySetRowsTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);
    sys::SetDebugSink([this](std::string_view line) { debug.emplace_back(line); });
    ASSERT_TRUE(w.CreateMainWindow());
    ASSERT_TRUE(WaitFor([&] { return IsUp(w); }, 10000)) << "the main window did not come up";
    ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml")));
    std::string error;
    ASSERT_TRUE(emulator.Start(MakeTempDir("devsim"), &error)) << error;
    auto* pages = w.Find<dui::CTabLayoutUI>("device_switch");
    auto* list = w.Find<dui::CContainerUI>("device_select_layout");
    mouse = new KeyTestMouse();
    ASSERT_TRUE(pages->Add(mouse));
    dui::CDialogBuilder builder;
    ASSERT_NE(builder.Create(QString::fromLatin1(kMousePage), &w, w.GetPaintManager(), mouse), nullptr);
    ASSERT_TRUE(mouse->SetUpFromTables(0, QStringLiteral("key rows test page"), w.GetHWND(),
                                       EmulatedDevices::IdentityRow(kRowMouseCable), nullptr));
    ASSERT_EQ(mouse->AttachLink(emulator.Slot(kRowMouseCable)), devlink::RESULT_OK);
    dui::CDialogBuilder entryBuilder;
    entry = dynamic_cast<panels::CDeviceOptionUI*>(entryBuilder.Create(
        QStringLiteral("XML\\CustomControlXML\\DeviceOption.xml"), &w, w.GetPaintManager(), list));
    ASSERT_NE(entry, nullptr);
    entry->SetDeviceType(2);
    entry->SetDevice(mouse, QStringLiteral("mouse"));
    entry->BindTab(QStringLiteral("device_switch"), pages->GetItemIndex(mouse));
    entry->BindPowerTab(QStringLiteral("device_power_switch"), -1);
    entry->SetVisible(true);
    entry->SetSelected(true);
    pages->SelectItem(pages->GetItemIndex(mouse));
    w.ShowNoDeviceLink(false);
    Settle();
    panel = mouse->KeySetPanel();
    ASSERT_NE(panel, nullptr);
  }
  void TearDown() override {
    if (entry) entry->SetVisible(false);
    if (mouse) mouse->Remove();
    if (w.GetHWND()) w.DestroyWindow();
    sys::SetDebugSink(nullptr);
    if (HasFailure()) {
      for (const std::string& line : debug) std::cerr << "debug: " << line << "\n";
    }
    dui::CResourceManager::GetInstance()->ResetLanguage();
    SkinTest::TearDown();
  }

  dui::CControlUI* Near(const char* name) { return mouse->FindSubControl(QString::fromLatin1(name)); }
  dui::CComboUI* Combo(const char* name) { return dynamic_cast<dui::CComboUI*>(Near(name)); }
  // The user picks a row: "itemselect" goes to the window.
  void Pick(const char* combo, int row) {
    ASSERT_NE(Combo(combo), nullptr) << combo;
    Combo(combo)->SelectItem(row, false, true);
    Settle();
  }
  void PickKind(int kind) { Pick(CKeySetControlUI::kFunctionCombo, panel->FindKindItem(kind)); }
  std::vector<uint8_t> SlotBytes(size_t slot) {
    return emulator.Device(devsim::DeviceKind::Mouse).Dump(devsim::Region::KeyTable, 3 * slot, 3);
  }
  bool Enabled(const char* name) { return Near(name)->IsEnabled(); }

  TestMainWnd w;
  EmulatedDevices emulator;
  KeyTestMouse* mouse = nullptr;
  panels::CDeviceOptionUI* entry = nullptr;
  CKeySetControlUI* panel = nullptr;
  std::vector<std::string> debug;
};

// A keyboard takes its default at once: applied and written.
TEST_F(KeySetRowsTest, RestoreDefaultOnAKeyboardAppliesAndWrites) {
  entry->SetDeviceType(1);
  Click(Near("key_1"));
  PickKind(8);
  Pick(CKeySetControlUI::kSystemCombo, 2);
  ASSERT_EQ(mouse->keys[1].current.Code(), 0x400400u);
  Click(Near("key_butt_prosave"));
  Settle();
  ASSERT_EQ(SlotBytes(kKey1Slot), (std::vector<uint8_t>{0x40, 0x04, 0x00}));
  Click(Near("key_butt_keydefalut"));
  Settle();
  EXPECT_EQ(mouse->keys[1].current.Code(), 0x100200u);
  EXPECT_EQ(mouse->keyTableWrites, 2);
  EXPECT_EQ(SlotBytes(kKey1Slot), (std::vector<uint8_t>{0x10, 0x02, 0x00}));
  EXPECT_FALSE(Enabled("key_butt_prosave"));
}

TEST_F(KeySetRowsTest, TheRowsWaitForAKeyDevice) {
  // No key chosen yet (the editor is hidden): apply does nothing.
  w.GetPaintManager()->SendNotify(Near("key_butt_keysave"), QStringLiteral("click"));
  Settle();
  EXPECT_EQ(mouse->applied, 0);
  EXPECT_EQ(mouse->labelRefreshes, 0);
  // Another kind of device selected: nothing happens.
  entry->SetDeviceType(3);
  Click(Near("key_1"));
  Settle();
  EXPECT_EQ(mouse->GetSelectedKey(), -1);
  EXPECT_FALSE(panel->IsEditorShown());
}

}  // namespace
