// The key assignment panel of the mouse page driven as a user drives it,
// through the main window against the emulated mouse on its cable and behind
// its receiver: choosing a key on the picture shows its assignment, applying
// keeps it in the profile and names it in the page's key list, writing puts
// its three bytes into the key's own slot of the mouse's key table, and the
// three outcomes of the macro write and a key table the mouse refuses.

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "config_store/macro_library.h"
#include "device_link/command_set.h"
#include "mouse_page_fixture.h"
#include "panels/keyset/key_set_control_ui.h"
#include "panels/macro/macro_control_ui.h"
#include "platform/dui/combo.h"
#include "platform/dui/edit.h"
#include "platform/dui/label.h"
#include "platform/input/hook_records.h"
#include "shell/hook_messages.h"

namespace {

using namespace talvo::test;
using panels::CKeySetControlUI;
using Bytes = std::vector<uint8_t>;

class MouseKeysTest : public MousePageFixture {
 protected:
  void SetUp() override {
    MousePageFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml")));
    ShowTab("key_Op_tab");
    panel = Mouse()->KeySetPanel();
    ASSERT_NE(panel, nullptr);
  }

  // The three bytes of key k's slot in the mouse's key table.
  Bytes SlotOf(int k) {
    const int slot = Mouse()->Memory().Slots()[static_cast<size_t>(k)];
    EXPECT_NE(slot, 170) << "key " << k << " has no slot";
    return Sim().Dump(Region::KeyTable, 3 * static_cast<size_t>(slot), 3);
  }
  // The key's "Assignment" in the profile document on disk.
  int StoredCode(int k) { return Document()["KeyList"][k]["Assignment"].asInt(); }
  dui::CComboUI* Combo(const char* name) { return Control<dui::CComboUI>(QString::fromLatin1(name)); }
  void Pick(const char* combo, int row) {
    ASSERT_NE(Combo(combo), nullptr) << combo;
    Combo(combo)->SelectItem(row, false, true);
    Settle();
  }
  void PickKind(int kind) { Pick(CKeySetControlUI::kFunctionCombo, panel->FindKindItem(kind)); }
  void ClickKey(int k) {
    Click(Control(QStringLiteral("key_") + QString::number(k)));
    Settle();
  }
  void ClickNamed(const char* name) {
    Click(Control(QString::fromLatin1(name)));
    Settle();
  }
  bool Enabled(const char* name) { return Control(QString::fromLatin1(name))->IsEnabled(); }
  // What the page's key list says about key k.
  QString KeyLabel(int k) { return Control(QStringLiteral("key_info_state_") + QString::number(k))->GetText(); }

  // Runs act; answers the message box it opens. The box's text, or nothing.
  std::optional<QString> AnswerBox(const std::function<void()>& act) {
    const std::vector<QString> shown = AnswerBoxes({"confirm_btn"}, act);
    if (shown.empty()) return std::nullopt;
    return shown[0];
  }
  std::optional<QString> Write() {
    return AnswerBox([&] { Click(Control(QString::fromLatin1(CKeySetControlUI::kWriteButton))); });
  }
  QString Text(const char* id) { return dui::CResourceManager::GetInstance()->GetText(QString::fromLatin1(id)); }

  // A macro of `events` key events in the mouse's library; its number.
  int AddMacro(int events) {
    config_store::MacroLibrary library;
    library.SetFolder(Mouse()->ProfileFolder());
    library.Load();
    const int index = library.NewMacro();
    EXPECT_GE(index, 0);
    std::vector<config_store::MacroEvent> list;
    for (int i = 0; i < events; ++i) {
      list.push_back({config_store::kMacroKey, 0x04, i % 2 == 0, 10});
    }
    EXPECT_TRUE(library.SaveEvents(index, list));
    return index;
  }
  void Refuse(uint8_t command) {
    devsim::Fault fault;
    fault.kind = devsim::FaultKind::StatusFE;
    fault.command = command;
    Sim().InjectFault(fault);
  }

  CKeySetControlUI* panel = nullptr;
};

TEST_P(MouseKeysTest, AssigningAKeyWritesItsThreeBytesIntoItsSlot) {
  // Key 1, the secondary button, holds 10 02 00 from the factory.
  ASSERT_EQ(SlotOf(1), (Bytes{0x10, 0x02, 0x00}));
  EXPECT_FALSE(panel->IsEditorShown());
  EXPECT_EQ(KeyLabel(1), Text("mouse_key_default_text"));

  ClickKey(1);
  EXPECT_EQ(Mouse()->GetSelectedKey(), 1);
  EXPECT_TRUE(panel->IsEditorShown());
  EXPECT_EQ(panel->SelectedKind(), 0);  // its factory function
  EXPECT_EQ(panel->GetCurrent().Code(), 0x100200u);

  PickKind(7);
  Pick(CKeySetControlUI::kMediaCombo, 1);  // play / pause
  // Applied: in the profile, marked on the picture and named in the key list.
  EXPECT_EQ(StoredCode(1), 0x30CD00);
  EXPECT_EQ(StoredCode(0), 0x100100);  // the other keys keep theirs
  EXPECT_EQ(Mouse()->KeyButton(1)->GetKeySetMark(), 0);
  EXPECT_EQ(KeyLabel(1), QStringLiteral("Play/Pause"));
  EXPECT_TRUE(Enabled("key_butt_prosave"));
  // Nothing reaches the mouse before the write.
  EXPECT_EQ(SlotOf(1), (Bytes{0x10, 0x02, 0x00}));

  EXPECT_FALSE(Write());
  EXPECT_EQ(SlotOf(1), (Bytes{0x30, 0xCD, 0x00}));
  EXPECT_EQ(SlotOf(0), (Bytes{0x10, 0x01, 0x00}));
  EXPECT_FALSE(Enabled("key_butt_prosave"));
  EXPECT_FALSE(Enabled("key_butt_keysave"));
  EXPECT_FALSE(Enabled("key_butt_keycancel"));
  EXPECT_FALSE(Sim().ConfigOpen());

  // Choosing the key again shows what it now does.
  ClickKey(4);
  EXPECT_EQ(panel->SelectedKind(), 0);
  ClickKey(1);
  EXPECT_EQ(panel->SelectedKind(), 7);
  EXPECT_EQ(Combo(CKeySetControlUI::kMediaCombo)->GetCurSel(), 1);
}

TEST_P(MouseKeysTest, TheKeyListNamesWhatEachChangedKeyDoes) {
  struct Case {
    int key;
    std::function<void()> choose;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {0, [&] { PickKind(1), Pick(CKeySetControlUI::kMouseKeyCombo, 4); }, "Back"},
      {2, [&] { PickKind(4), Pick(CKeySetControlUI::kDpiCombo, 1); }, "DPI up"},
      {3, [&] { PickKind(11), Pick(CKeySetControlUI::kShortcutCombo, 4); }, "Copy (Ctrl+C)"},
      {5, [&] { PickKind(10), Pick(CKeySetControlUI::kGunKeyCombo, 2); }, "Gun 3"},
  };
  for (const Case& c : cases) {
    ClickKey(c.key);
    c.choose();
    EXPECT_EQ(KeyLabel(c.key), QString::fromLatin1(c.shown)) << "key " << c.key;
  }
  // A key given a modifier and a key: both named.
  ClickKey(6);
  PickKind(6);
  input::KeyHookRecord shift;
  shift.vkCode = 0xA0;
  w_->SendMessage(shell::WM_HOOK_KEY_SINGLEKEY_MSG, input::WM_KEYDOWN, reinterpret_cast<dui::LPARAM>(&shift));
  input::KeyHookRecord a;
  a.vkCode = 'A';
  w_->SendMessage(shell::WM_HOOK_KEY_SINGLEKEY_MSG, input::WM_KEYDOWN, reinterpret_cast<dui::LPARAM>(&a));
  Settle();
  EXPECT_EQ(StoredCode(6), 0x200204);
  EXPECT_EQ(KeyLabel(6), QStringLiteral("Left Shift + A"));
  // A picture of the page with its changed keys, for the eye.
  if (!OnReceiver()) {
    Settle();
    QWidget* widget = w_->GetWidget();
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget->render(&image);
    const char* dir = std::getenv("TALVO_GALLERY_DIR");
    const fs::path gallery = dir && *dir ? fs::path(dir) : fs::temp_directory_path();
    EXPECT_TRUE(image.save(QString::fromStdString((gallery / "mouse-keys-assigned.png").string()), "PNG"));
  }
  // Back to its default: the list says so again.
  ClickNamed(CKeySetControlUI::kDefaultButton);
  ClickNamed(CKeySetControlUI::kApplyButton);
  EXPECT_EQ(KeyLabel(6), Text("mouse_key_default_text"));
  EXPECT_EQ(Mouse()->KeyButton(6)->GetKeySetMark(), 1);
}

TEST_P(MouseKeysTest, EditsApplyWhenTheyLoseTheFocus) {
  ClickKey(2);
  PickKind(3);
  Pick(CKeySetControlUI::kWheelCombo, 1);
  Control<dui::CEditUI>(QStringLiteral("keyset_mousewheel_num_edit"))->SetText("3");
  Control<dui::CEditUI>(QStringLiteral("keyset_mousewheel_delay_edit"))->SetText("2");
  Control<dui::CEditUI>(QStringLiteral("keyset_mousewheel_speed_edit"))->SetText("1");
  auto* edit = Control(QStringLiteral("keyset_mousewheel_num_edit"));
  edit->GetManager()->SendNotify(edit, QStringLiteral("killfocus"));
  Settle();
  // Delay 2 and speed 1 in one byte, three steps down as -3.
  EXPECT_EQ(StoredCode(2), 0x1221FD);
  EXPECT_FALSE(Write());
  EXPECT_EQ(SlotOf(2), (Bytes{0x12, 0x21, 0xFD}));
}

TEST_P(MouseKeysTest, AKeyOnAMacroWritesTheMacroAndRefersToIt) {
  AddMacro(4);
  const int second = AddMacro(2);
  ClickKey(9);  // the panel reads the macro list as the key is chosen
  PickKind(9);
  Pick(CKeySetControlUI::kMacroCombo, second);
  Pick(CKeySetControlUI::kPlayModeCombo, 1);
  EXPECT_EQ(StoredCode(9), 0x700101);
  EXPECT_FALSE(Write());
  // The only macro the keys use is the image's first: the table calls it 0.
  EXPECT_EQ(SlotOf(9), (Bytes{0x70, 0x00, 0x01}));
  // The image: magic, length 16 + 6 + 2 x 4 = 30, one list; the list's
  // block at 18: two events, then A (usage 04, kind 10) down and up, 10 ms each.
  const Bytes image = {0xAA, 0x55, 0x1E, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0x12, 0x00, 0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x8A, 0x04, 0x0A, 0x00, 0x0A, 0x04};
  EXPECT_EQ(Sim().Dump(Region::Macros, 0, image.size()), image);
}

TEST_P(MouseKeysTest, TooManyMacroEventsSayHowManyAndWriteNothing) {
  // 16 units of 128 bytes hold 2048; one list of 510 events takes
  // 16 + 6 + 4 x 510 = 2062, 14 bytes too many: 4 events must go.
  const int macro = AddMacro(510);
  ClickKey(1);
  PickKind(9);
  Pick(CKeySetControlUI::kMacroCombo, macro);
  const auto text = Write();
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->contains(QStringLiteral("Remove 4 events"))) << text->toStdString();
  EXPECT_EQ(SlotOf(1), (Bytes{0x10, 0x02, 0x00}));
  EXPECT_TRUE(Enabled("key_butt_prosave"));  // still to be written
}

TEST_P(MouseKeysTest, MacrosTheMouseRefusesStillLetTheKeysBeWritten) {
  const int macro = AddMacro(3);
  ClickKey(1);
  PickKind(9);
  Pick(CKeySetControlUI::kMacroCombo, macro);
  Refuse(devlink::CMD_WRITE_MACROS);
  EXPECT_EQ(Write(), Text("message_text_7"));
  EXPECT_EQ(SlotOf(1), (Bytes{0x70, 0x00, 0x00}));
}

TEST_P(MouseKeysTest, AKeyTableTheMouseRefusesIsSaidAndKeptInTheProfile) {
  ClickKey(1);
  PickKind(8);
  Pick(CKeySetControlUI::kSystemCombo, 0);
  Refuse(devlink::CMD_WRITE_KEY_TABLE);
  EXPECT_EQ(Write(), Text("keyset_write_failed_text"));
  EXPECT_EQ(StoredCode(1), 0x400100);
  EXPECT_EQ(SlotOf(1), (Bytes{0x10, 0x02, 0x00}));
  // Still to be written: the user can try again, and once the mouse takes
  // it the write goes through.
  EXPECT_TRUE(Enabled("key_butt_prosave"));
  EXPECT_FALSE(Write());
  EXPECT_EQ(SlotOf(1), (Bytes{0x40, 0x01, 0x00}));
}

TEST_P(MouseKeysTest, CapturedKeysBecomeTheAssignment) {
  auto send = [&](uint32_t message, uint16_t vk, bool extended) {
    input::KeyHookRecord record;
    record.vkCode = vk;
    record.flags = extended ? input::LLKHF_EXTENDED : 0;
    w_->SendMessage(shell::WM_HOOK_KEY_SINGLEKEY_MSG, message, reinterpret_cast<dui::LPARAM>(&record));
    Settle();
  };
  ClickKey(1);
  PickKind(6);
  EXPECT_EQ(StoredCode(1), 0x200000);  // nothing until a key is captured
  send(input::WM_KEYDOWN, 0xA5, true);  // right Alt: stored as the left one
  EXPECT_EQ(panel->GetModifier(), 3);
  EXPECT_EQ(StoredCode(1), 0x200400);
  send(input::WM_KEYUP, 'Q', false);  // releases are not captures
  EXPECT_EQ(StoredCode(1), 0x200400);
  send(input::WM_SYSKEYDOWN, 'Q', false);
  EXPECT_EQ(panel->GetKeyText(), "Q");
  EXPECT_EQ(StoredCode(1), 0x200414);
  send(input::WM_KEYDOWN, 0x7C, false);  // F13: no such key
  EXPECT_EQ(StoredCode(1), 0x200414);
  // The modifier options apply as they are chosen.
  ClickNamed("key_ComBox_check_2");
  EXPECT_EQ(StoredCode(1), 0x200214);
  EXPECT_FALSE(Write());
  EXPECT_EQ(SlotOf(1), (Bytes{0x20, 0x02, 0x14}));
}

TEST_P(MouseKeysTest, RevertAndRestoreDefault) {
  ClickKey(4);
  PickKind(4);
  Pick(CKeySetControlUI::kDpiCombo, 2);
  ASSERT_EQ(StoredCode(4), 0x130300);
  // Revert shows the last applied assignment and leaves nothing to write.
  Combo(CKeySetControlUI::kDpiCombo)->SelectItem(0);  // shown, not applied
  ClickNamed(CKeySetControlUI::kCancelButton);
  EXPECT_EQ(Combo(CKeySetControlUI::kDpiCombo)->GetCurSel(), 2);
  EXPECT_FALSE(Enabled("key_butt_prosave"));
  // Restore default on a mouse only shows the default, ready to apply.
  ClickNamed(CKeySetControlUI::kDefaultButton);
  EXPECT_EQ(panel->SelectedKind(), 0);
  EXPECT_EQ(StoredCode(4), 0x130300);
  EXPECT_TRUE(Enabled("key_butt_keysave"));
  ClickNamed(CKeySetControlUI::kApplyButton);
  EXPECT_EQ(StoredCode(4), 0x100800);
  EXPECT_FALSE(Write());
  EXPECT_EQ(SlotOf(4), (Bytes{0x10, 0x08, 0x00}));
}

// The macro page's new, rename, import and delete reach the key panel's
// macro list at once; a key on a macro after the deleted one follows it.
TEST_P(MouseKeysTest, TheMacroListFollowsTheMacroPage) {
  ClickKey(1);
  auto* macros = Control<panels::CMacroControlUI>(QString::fromLatin1(panels::CMacroControlUI::kItemName));
  ASSERT_NE(macros, nullptr);
  using Names = std::vector<std::wstring>;
  ASSERT_EQ(panel->MacroNames(), Names{});

  ShowTab("macro_Op_tab");
  ClickNamed("macro_btn_name_add");
  EXPECT_EQ(panel->MacroNames(), (Names{L"macro_1"}));
  ShowTab("macro_Op_tab");
  ClickNamed("macro_btn_name_add");
  EXPECT_EQ(panel->MacroNames(), (Names{L"macro_1", L"macro_2"}));
  Control<dui::CEditUI>(QString::fromLatin1(panels::CMacroControlUI::kNameEdit))->SetText(QStringLiteral("burst"));
  EXPECT_TRUE(AnswerBoxes({"confirm_btn"}, [&] { ClickNamed(panels::CMacroControlUI::kRenameButton); }).empty());
  EXPECT_EQ(panel->MacroNames(), (Names{L"macro_1", L"burst"}));

  // Key 1 plays "burst", macro 1.
  ShowTab("key_Op_tab");
  ClickKey(1);
  PickKind(9);
  Pick(CKeySetControlUI::kMacroCombo, 1);
  ASSERT_EQ(StoredCode(1), 0x700100);
  EXPECT_EQ(KeyLabel(1), QStringLiteral("burst"));

  ShowTab("macro_Op_tab");
  const fs::path src = MakeTempDir("macro_src");
  {
    std::ofstream(src / "spray.mac") << R"({"Events":[{"Action":"down","Button":1,"Type":1,"Delay":"20"}]})";
  }
  ASSERT_TRUE(AnswerFileDialog(src / "spray.mac", [&] { ClickNamed("macro_btn_import"); }));
  EXPECT_EQ(panel->MacroNames(), (Names{L"macro_1", L"burst", L"spray"}));

  macros->SelectMacro(0);
  EXPECT_EQ(AnswerBoxes({"confirm_btn"}, [&] { ClickNamed(panels::CMacroControlUI::kDeleteButton); }).size(), 1u);
  EXPECT_EQ(panel->MacroNames(), (Names{L"burst", L"spray"}));
  // "burst" is macro 0 now, for the profile and for the panel.
  EXPECT_EQ(StoredCode(1), 0x700000);
  EXPECT_EQ(Combo(CKeySetControlUI::kMacroCombo)->GetCurSel(), 0);
  EXPECT_EQ(KeyLabel(1), QStringLiteral("burst"));
}

INSTANTIATE_TEST_SUITE_P(Links, MouseKeysTest, ::testing::Values("mouse-cable", "mouse-receiver"),
                         [](const auto& info) {
                           return std::string(info.param) == "mouse-cable" ? std::string("Cable")
                                                                           : std::string("Receiver");
                         });

}  // namespace
