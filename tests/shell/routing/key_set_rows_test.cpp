// The key assignment rows driven as a user drives them, on the main window
// with a device page that holds the real panel: choosing a key on the
// picture, applying, reverting, restoring the default, writing to the device
// with its three outcomes, and key capture through the hook's message. The
// device object writes its key table into the emulated mouse through the
// production HID path and the mouse's own key-table code.

#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <iostream>
#include <optional>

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

// A mouse page: two key buttons of the picture and the key panel.
const char* kMousePage = R"(<Window><VerticalLayout inset="10,10,10,10" childpadding="6">
  <HorizontalLayout height="30" childpadding="6">
    <Button name="key_1" text="1" width="40"/>
    <Button name="key_4" text="4" width="40"/>
  </HorizontalLayout>
  <KeySetControl name="KeySetControlItem" height="330"><KeySetControlUI/></KeySetControl>
  <Control/></VerticalLayout></Window>)";

// A mouse as the key rows see it: its key list in memory, the key table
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
    return macroResult;
  }
  int WriteKeysFromProfile(int) override {
    if (failKeyTable) return devlink::RESULT_WRITE_FAILED;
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
  int macroResult = 0;
  bool failKeyTable = false;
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
    ASSERT_TRUE(WaitFor([&] { return IsUp(w); }));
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

  // Runs act; answers the message box it opens. The box's text, or nothing.
  std::optional<QString> AnswerBox(const std::function<void()>& act) {
    std::optional<QString> shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* box = FindTopLevel(QStringLiteral("MsgWnd"));
      if (shown || !box) return;
      Settle();
      shown = FindControlIn(box, QStringLiteral("MessageText"))->GetText();
      Click(FindControlIn(box, QStringLiteral("confirm_btn")));
    });
    poll.start(10);
    act();
    Settle();
    return shown;
  }

  void SendKey(uint32_t message, uint16_t vk, bool extended) {
    input::KeyHookRecord record;
    record.vkCode = vk;
    record.flags = extended ? input::LLKHF_EXTENDED : 0;
    w.SendMessage(shell::WM_HOOK_KEY_SINGLEKEY_MSG, message, reinterpret_cast<dui::LPARAM>(&record));
    Settle();
  }

  TestMainWnd w;
  EmulatedDevices emulator;
  KeyTestMouse* mouse = nullptr;
  panels::CDeviceOptionUI* entry = nullptr;
  CKeySetControlUI* panel = nullptr;
  std::vector<std::string> debug;
};

TEST_F(KeySetRowsTest, AssigningAKeyWritesItsThreeBytesIntoItsSlot) {
  // Key 1 (the secondary button) holds 10 02 00 from the factory.
  ASSERT_EQ(SlotBytes(kKey1Slot), (std::vector<uint8_t>{0x10, 0x02, 0x00}));
  EXPECT_FALSE(panel->IsEditorShown());
  Click(Near("key_1"));
  Settle();
  EXPECT_EQ(mouse->GetSelectedKey(), 1);
  EXPECT_TRUE(panel->IsEditorShown());
  EXPECT_EQ(panel->SelectedKind(), 0);

  PickKind(7);
  Pick(CKeySetControlUI::kMediaCombo, 1);  // play / pause
  EXPECT_EQ(mouse->keys[1].current.Code(), 0x30CD00u);
  EXPECT_EQ(mouse->keys[1].current.keyIndex, 1);
  EXPECT_TRUE(Enabled("key_butt_prosave"));
  EXPECT_GT(mouse->labelRefreshes, 0);
  // Nothing reaches the mouse before the write.
  EXPECT_EQ(SlotBytes(kKey1Slot), (std::vector<uint8_t>{0x10, 0x02, 0x00}));

  EXPECT_FALSE(AnswerBox([&] { Click(Near("key_butt_prosave")); }));
  EXPECT_EQ(mouse->macroWrites, 1);
  EXPECT_EQ(SlotBytes(kKey1Slot), (std::vector<uint8_t>{0x30, 0xCD, 0x00}));
  EXPECT_EQ(mouse->saves, 1);
  EXPECT_FALSE(Enabled("key_butt_prosave"));
  EXPECT_FALSE(Enabled("key_butt_keysave"));
  EXPECT_FALSE(Enabled("key_butt_keycancel"));
}

TEST_F(KeySetRowsTest, EditsApplyWhenTheyLoseTheFocus) {
  Click(Near("key_1"));
  PickKind(3);
  Pick(CKeySetControlUI::kWheelCombo, 1);
  dynamic_cast<dui::CEditUI*>(Near("keyset_mousewheel_num_edit"))->SetText("3");
  dynamic_cast<dui::CEditUI*>(Near("keyset_mousewheel_delay_edit"))->SetText("2");
  dynamic_cast<dui::CEditUI*>(Near("keyset_mousewheel_speed_edit"))->SetText("1");
  w.GetPaintManager()->SendNotify(Near("keyset_mousewheel_num_edit"), QStringLiteral("killfocus"));
  Settle();
  EXPECT_EQ(mouse->keys[1].current.Code(), 0x1221FDu);
}

TEST_F(KeySetRowsTest, TooManyMacroEventsSayHowManyAndWriteNothing) {
  Click(Near("key_1"));
  PickKind(8);
  Pick(CKeySetControlUI::kSystemCombo, 1);
  mouse->macroResult = 7;
  const auto text = AnswerBox([&] { Click(Near("key_butt_prosave")); });
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->contains(QStringLiteral("Remove 7 events"))) << text->toStdString();
  EXPECT_EQ(mouse->keyTableWrites, 0);
  EXPECT_EQ(mouse->saves, 0);
  EXPECT_EQ(SlotBytes(kKey1Slot), (std::vector<uint8_t>{0x10, 0x02, 0x00}));
  EXPECT_TRUE(Enabled("key_butt_prosave"));  // still to be written
}

TEST_F(KeySetRowsTest, MacrosThatFailStillLetTheKeysBeWritten) {
  Click(Near("key_1"));
  PickKind(8);
  Pick(CKeySetControlUI::kSystemCombo, 1);
  mouse->macroResult = -1;
  const auto text = AnswerBox([&] { Click(Near("key_butt_prosave")); });
  EXPECT_EQ(text, dui::CResourceManager::GetInstance()->GetText(QStringLiteral("message_text_7")));
  EXPECT_EQ(SlotBytes(kKey1Slot), (std::vector<uint8_t>{0x40, 0x02, 0x00}));
  EXPECT_EQ(mouse->saves, 1);
}

TEST_F(KeySetRowsTest, AWriteThatDoesNotReachTheMouseSaysSo) {
  Click(Near("key_1"));
  PickKind(8);
  Pick(CKeySetControlUI::kSystemCombo, 0);
  mouse->failKeyTable = true;
  const auto text = AnswerBox([&] { Click(Near("key_butt_prosave")); });
  EXPECT_EQ(text, dui::CResourceManager::GetInstance()->GetText(QStringLiteral("keyset_write_failed_text")));
  EXPECT_EQ(mouse->saves, 1);  // the profile keeps the assignment
  EXPECT_EQ(SlotBytes(kKey1Slot), (std::vector<uint8_t>{0x10, 0x02, 0x00}));
}

TEST_F(KeySetRowsTest, CapturedKeysBecomeTheAssignment) {
  Click(Near("key_1"));
  PickKind(6);
  EXPECT_EQ(mouse->keys[1].current.Code(), 0x200000u);  // nothing until a key is captured
  SendKey(input::WM_KEYDOWN, 0xA5, true);                // right Alt
  EXPECT_EQ(panel->GetModifier(), 3);
  EXPECT_EQ(mouse->keys[1].current.Code(), 0x200400u);
  SendKey(input::WM_KEYUP, 'Q', false);  // releases are not captures
  EXPECT_EQ(mouse->keys[1].current.Code(), 0x200400u);
  SendKey(input::WM_SYSKEYDOWN, 'Q', false);
  EXPECT_EQ(panel->GetKeyText(), "Q");
  EXPECT_EQ(mouse->keys[1].current.Code(), 0x200414u);
  SendKey(input::WM_KEYDOWN, 0x7C, false);  // F13: no such key
  EXPECT_EQ(mouse->keys[1].current.Code(), 0x200414u);
  // The modifier options apply as they are chosen.
  Click(Near("key_ComBox_check_2"));
  Settle();
  EXPECT_EQ(mouse->keys[1].current.Code(), 0x200214u);
}

TEST_F(KeySetRowsTest, RevertAndRestoreDefaultOnAMouse) {
  Click(Near("key_4"));
  PickKind(4);
  Pick(CKeySetControlUI::kDpiCombo, 2);
  ASSERT_EQ(mouse->keys[4].current.Code(), 0x130300u);
  EXPECT_TRUE(Enabled("key_butt_keycancel"));
  // Revert shows the last applied assignment and leaves nothing to write.
  Combo(CKeySetControlUI::kDpiCombo)->SelectItem(0);  // shown, not applied
  Click(Near("key_butt_keycancel"));
  Settle();
  EXPECT_EQ(Combo(CKeySetControlUI::kDpiCombo)->GetCurSel(), 2);
  EXPECT_FALSE(Enabled("key_butt_prosave"));
  EXPECT_FALSE(Enabled("key_butt_keycancel"));
  // Restore default on a mouse only shows the default, ready to apply.
  Click(Near("key_butt_keydefalut"));
  Settle();
  EXPECT_EQ(panel->SelectedKind(), 0);
  EXPECT_EQ(mouse->keys[4].current.Code(), 0x130300u);
  EXPECT_EQ(mouse->keyTableWrites, 0);
  EXPECT_TRUE(Enabled("key_butt_keysave"));
  // Applying now takes the default.
  Click(Near("key_butt_keysave"));
  Settle();
  EXPECT_EQ(mouse->keys[4].current, mouse->keys[4].byDefault);
}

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
