// The key assignment panel on real widgets: building an assignment from the
// controls for every kind, showing one again (the round trip), the edge
// cases of the display rules, key capture, stored assignments that make no
// sense, the macro list, the layout with its catalogue rows and texts, and a
// picture of the panel for a mouse and a keyboard.

#include "panels/keyset/key_set_control_ui.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

#include "../../platform/dui/dui_test_util.h"
#include "device_link/key_catalogue.h"
#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/resource_manager.h"

using config_store::KeyAssignment;
using config_store::KeyAssignmentEntry;
using panels::CKeySetControlUI;
using namespace dui;
using talvo::test::TestWindow;

using talvo::test::GalleryDir;

namespace {

// A fixed-size window holding just the panel element, which Page finds by
// CKeySetControlUI::kItemName.
const char* kPage = R"(<Window size="720,330"><VerticalLayout inset="12,12,12,12" bkcolor="#FF1B1E23">
    <KeySetControl name="KeySetControlItem"><KeySetControlUI/></KeySetControl>
    </VerticalLayout></Window>)";


// Panel returns null when the layout produced no control of that name, and SetUp asserts against
// that.
class Page : public talvo::test::PanelPage<CKeySetControlUI> {
 public:
  Page() : PanelPage(kPage) {}
  CKeySetControlUI* Panel() { return Find(CKeySetControlUI::kItemName); }
};

// Key 3 of a device; the reserved byte is carried through.
KeyAssignment A(uint8_t type, uint8_t p1, uint8_t p2, uint16_t key = 3, uint8_t reserved = 0x5A) {
  // The nonzero 0x5A makes a lost or replaced reserved byte show up in the text Bytes produces.
  return KeyAssignment{key, type, p1, p2, reserved};
}
// The default half is type 0x10 with first parameter 0x01 unless a test passes its own.
// BuildEntryPerKind expects it back unchanged in every built entry.
KeyAssignmentEntry E(KeyAssignment current, KeyAssignment byDefault = A(0x10, 0x01, 0x00)) {
  return KeyAssignmentEntry{current, byDefault};
}

std::string Bytes(const KeyAssignment& a) {
  // The longest possible text, "FF FF FF (key 65535, r FF)", is 26 characters plus the terminator,
  // so 40 always holds it.
  char t[40];
  std::snprintf(t, sizeof t, "%02X %02X %02X (key %u, r %02X)", a.type, a.param1, a.param2, unsigned(a.keyIndex),
                a.reserved);
  return t;
}

class KeySetPanel : public talvo::test::SkinResourcesTest {
 public:
  // The English table is loaded before the page is built. Device type 2 keeps every kind row
  // visible. The three macros give macro rows 0 to 2.
  void SetUp() override {
    SkinResourcesTest::SetUp();
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml")));
    page = std::make_unique<Page>();
    p = page->Panel();
    ASSERT_NE(p, nullptr);
    p->BindControls();
    p->SetDeviceType(2);
    p->FillMacroList({L"first", L"second", L"third"});
  }
  // The page is released before the language is reset and before the base fixture tears down the
  // skin resources.
  void TearDown() override {
    page.reset();
    CResourceManager::GetInstance()->ResetLanguage();
    SkinResourcesTest::TearDown();
  }

  template <typename T = CControlUI>
  T* C(const char* name) {
    // dynamic_cast gives null both for a missing name and for a control of another class. Pick and
    // Type assert on that null rather than dereference it.
    return dynamic_cast<T*>(p->FindSubControl(QString::fromLatin1(name)));
  }
  CComboUI* Combo(const char* name) { return C<CComboUI>(name); }
  void Pick(const char* combo, int row) {
    ASSERT_TRUE(Combo(combo)) << combo;
    Combo(combo)->SelectItem(row);
  }
  void Type(const char* edit, const char* text) {
    ASSERT_TRUE(C<CEditUI>(edit)) << edit;
    C<CEditUI>(edit)->SetText(QString::fromUtf8(text));
  }
  QString EditText(const char* edit) { return C<CEditUI>(edit)->GetText(); }
  int Row(const char* combo) { return Combo(combo)->GetCurSel(); }
  // The user picks a kind in the function combo.
  void ChooseKind(int kind) {
    // FindKindItem maps the kind number to its row in the function combo. OnKindChosen is then
    // called by hand after the row is set, the order a user's pick follows.
    Combo(CKeySetControlUI::kFunctionCombo)->SelectItem(p->FindKindItem(kind));
    p->OnKindChosen();
  }
  // IsOwnVisible reads the row's own flag, so the answer does not depend on which page around it
  // is showing.
  bool RepeatRowShown() { return C(CKeySetControlUI::kRepeatRow)->IsOwnVisible(); }

  std::unique_ptr<Page> page;
  CKeySetControlUI* p = nullptr;
};

TEST_F(KeySetPanel, LayoutHoldsEveryControlAndTheCatalogueRows) {
  // The streamed front() is only evaluated when the expectation fails, that is when the list has
  // at least one entry.
  EXPECT_TRUE(page->issues.empty()) << page->issues.front();
  EXPECT_TRUE(p->MissingControls().empty()) << p->MissingControls().front();
  CComboUI* kinds = Combo(CKeySetControlUI::kFunctionCombo);
  ASSERT_EQ(kinds->GetCount(), 12);
  // Row i carries user data "i", rows 0 to 11 in order. The tests below treat row, kind and page
  // number as the same value.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(kinds->GetItemAt(i)->GetUserData(), QString::number(i));
  EXPECT_EQ(C<CTabLayoutUI>(CKeySetControlUI::kPages)->GetCount(), 12);
  EXPECT_EQ(Combo(CKeySetControlUI::kMouseKeyCombo)->GetCount(), 5);
  EXPECT_EQ(Combo(CKeySetControlUI::kDpiCombo)->GetCount(), 3);
  EXPECT_EQ(Combo(CKeySetControlUI::kMediaCombo)->GetCount(), 18);
  EXPECT_EQ(Combo(CKeySetControlUI::kSystemCombo)->GetCount(), 3);
  EXPECT_EQ(Combo(CKeySetControlUI::kShortcutCombo)->GetCount(), 11);
  EXPECT_EQ(Combo(CKeySetControlUI::kGunKeyCombo)->GetCount(), 4);
  EXPECT_EQ(Combo(CKeySetControlUI::kPlayModeCombo)->GetCount(), 5);
  EXPECT_EQ(Combo(CKeySetControlUI::kSwingCombo)->GetCount(), 2);
  EXPECT_EQ(Combo(CKeySetControlUI::kWheelCombo)->GetCount(), 2);
  // The media rows name the keyboard's consumer keys in the media catalogue's order.
  const char* media[] = {"keyboard_key_Media Select", "keyboard_key_Play/Pause", "keyboard_key_Stop",
                         "keyboard_key_Previous Track", "keyboard_key_Next Track", "keyboard_key_Volume Down",
                         "keyboard_key_Volume Up", "keyboard_key_Mute", "keyboard_key_Browaer Home",
                         "keyboard_key_Browser Refresh", "wed_stop", "keyboard_key_Browser Back",
                         "keyboard_key_Browser ForWard", "keyboard_key_Browser Favorites",
                         "keyboard_key_Browser Search", "keyboard_key_Computer", "keyboard_key_Launch App2",
                         "keyboard_key_Launch Mail"};
  // Each text id is looked up in the key catalogue by name. That row's function must equal the
  // media catalogue entry at the same index, which ties the combo order to kMediaCatalogue.
  for (int i = 0; i < 18; ++i) {
    EXPECT_EQ(Combo(CKeySetControlUI::kMediaCombo)->GetItemAt(i)->GetTextId(), QString::fromLatin1(media[i]));
    const auto row = devlink::FindKeyByName(media[i]);
    ASSERT_TRUE(row) << media[i];
    EXPECT_EQ(devlink::KeyCatalogue()[*row].function, devlink::kMediaCatalogue[size_t(i)]) << media[i];
  }
}

TEST_F(KeySetPanel, EditorHiddenUntilAKeyIsLoaded) {
  // With no entry loaded the panel shows no editor; the first LoadEntry shows it.
  EXPECT_FALSE(p->HasEntry());
  EXPECT_FALSE(p->IsEditorShown());
  p->LoadEntry(E(A(0x10, 0x02, 0x00)));
  EXPECT_TRUE(p->IsEditorShown());
}

// BuildEntry for every kind, the controls set as a user would; expected
// bytes written out by hand.
TEST_F(KeySetPanel, BuildEntryPerKind) {
  struct Case {
    const char* what;
    int kind;
    std::function<void(KeySetPanel&)> set;
    uint8_t type, p1, p2;
  };
  using K = KeySetPanel;
  const Case cases[] = {
      {"middle button", 1, [](K& t) { t.Pick("keyset_mousekey_combo", 1); }, 0x10, 0x04, 0x00},
      {"button 5", 1, [](K& t) { t.Pick("keyset_mousekey_combo", 3); }, 0x10, 0x10, 0x00},
      {"swing 200 item 0", 2,
       [](K& t) {
         // Expected 0x35 0x48. Delay 3 and speed 5 become the two halves of the first parameter,
         // and 200 comes out as 0x48 = 72. The round-trip case shows that back as "72".
         t.Pick("keyset_mouseswing_combo", 0), t.Type("keyset_mouseswing_num_edit", "200");
         t.Type("keyset_mouseswing_delay_edit", "3"), t.Type("keyset_mouseswing_speed_edit", "5");
       },
       0x11, 0x35, 0x48},
      {"swing 5 item 1, delay and speed cut to 4 bits", 2,
       [](K& t) {
         // Expected 0x41 0x85. Only the low four bits of 20 and 17 are kept, giving 4 and 1. Item
         // 1 adds the top bit to the count: 0x80 + 5.
         t.Pick("keyset_mouseswing_combo", 1), t.Type("keyset_mouseswing_num_edit", "5");
         t.Type("keyset_mouseswing_delay_edit", "20"), t.Type("keyset_mouseswing_speed_edit", "17");
       },
       0x11, 0x41, 0x85},
      {"wheel 3 item 1", 3,
       [](K& t) {
         // Expected 0x00 0xFD. 0xFD is the byte of -3, and delay and speed 0 leave the first
         // parameter zero.
         t.Pick("keyset_mousewheel_combo", 1), t.Type("keyset_mousewheel_num_edit", "3");
         t.Type("keyset_mousewheel_delay_edit", "0"), t.Type("keyset_mousewheel_speed_edit", "0");
       },
       0x12, 0x00, 0xFD},
      {"wheel 0 item 1", 3,
       [](K& t) {
         t.Pick("keyset_mousewheel_combo", 1), t.Type("keyset_mousewheel_num_edit", "0");
         // The empty speed edit reads as 0, so the first parameter 0x20 comes from delay 2 alone.
         // Count 0 with item 1 gives 0x80.
         t.Type("keyset_mousewheel_delay_edit", "2"), t.Type("keyset_mousewheel_speed_edit", "");
       },
       0x12, 0x20, 0x80},
      {"wheel 130 item 0", 3,
       [](K& t) {
         // Expected 0x19 0x02. Delay 1 and speed 9 fill the two halves, and 130 comes out as 0x02
         // = 130 - 128.
         t.Pick("keyset_mousewheel_combo", 0), t.Type("keyset_mousewheel_num_edit", "130");
         t.Type("keyset_mousewheel_delay_edit", "1"), t.Type("keyset_mousewheel_speed_edit", "9");
       },
       0x12, 0x19, 0x02},
      {"DPI down", 4, [](K& t) { t.Pick("keyset_mousedpi_combo", 2); }, 0x13, 0x03, 0x00},
      {"fire 300 x 7", 5,
       [](K& t) { t.Type("keyset_mousefire_interval_edit", "300"), t.Type("keyset_mousefire_num_edit", "7"); }, 0x14,
       0x2C, 0x07},
      {"media select", 7, [](K& t) { t.Pick("keyset_media_combo", 0); }, 0x30, 0x83, 0x01},
      {"computer", 7, [](K& t) { t.Pick("keyset_media_combo", 15); }, 0x30, 0x94, 0x01},
      {"wake up", 8, [](K& t) { t.Pick("keyset_system_combo", 2); }, 0x40, 0x04, 0x00},
      {"macro 2 until another key", 9,
       [](K& t) { t.Pick("keyset_macro_combo", 2), t.Pick("keyset_macro_over_combo", 3); }, 0x70, 0x02, 0x03},
      {"macro 1 300 times", 9,
       [](K& t) {
         t.Pick("keyset_macro_combo", 1), t.Pick("keyset_macro_over_combo", 4);
         // Play mode row 4 makes the type 0x71 and puts the cycle count in the second parameter.
         // 300 does not fit a byte and comes out as 0x2C = 300 - 256 = 44.
         t.Type("keyset_macro_cycle_edit", "300");
       },
       0x71, 0x01, 0x2C},
      {"gun 4", 10, [](K& t) { t.Pick("keyset_gunkey_combo", 3); }, 0x72, 0x03, 0x00},
      {"zoom in", 11, [](K& t) { t.Pick("keyset_combokey_combo", 10); }, 0x20, 0x10, 0x2E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fire assignment, kind 5. Choosing another kind must replace it, and
    // a leftover fire byte would show in the comparison.
    p->LoadEntry(E(A(0x14, 0x09, 0x09)));
    ChooseKind(c.kind);
    c.set(*this);
    // BuildEntry builds the current half from the controls; GetCurrent must then agree with what
    // was built.
    const KeyAssignmentEntry built = p->BuildEntry();
    EXPECT_EQ(Bytes(built.current), Bytes(A(c.type, c.p1, c.p2)));
    // Building never touches the default half, whatever kind was chosen.
    EXPECT_EQ(Bytes(built.byDefault), Bytes(A(0x10, 0x01, 0x00)));
    EXPECT_EQ(Bytes(p->GetCurrent()), Bytes(built.current));
  }
}

// Kind 0 copies the default whole, its reserved byte 0x22 included. It does not lay only the type
// and parameters over the stored reserved byte 0x11.
TEST_F(KeySetPanel, DefaultKindTakesTheWholeDefault) {
  p->LoadEntry(E(A(0x14, 0x09, 0x09, 3, 0x11), A(0x10, 0x02, 0x00, 3, 0x22)));
  ChooseKind(0);
  EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(0x10, 0x02, 0x00, 3, 0x22)));
}

// An assignment shown and built again gives its own bytes back; the kind
// and the controls it shows on, per case.
TEST_F(KeySetPanel, ShownAssignmentsBuildBackUnchanged) {
  // Each case names the kind LoadEntry must select, plus a check of the controls that kind shows.
  struct Case {
    uint8_t type, p1, p2;
    int kind;
    std::function<void(KeySetPanel&)> check;
  };
  using K = KeySetPanel;
  const Case cases[] = {
      {0x10, 0x02, 0x00, 1, [](K& t) { EXPECT_EQ(t.Row("keyset_mousekey_combo"), 2); }},
      {0x11, 0x35, 0x48, 2,
       [](K& t) {
         // 0x48 shows as 72, and 0x35 as delay 3 and speed 5: the reverse of the build in the
         // swing 200 case.
         EXPECT_EQ(t.EditText("keyset_mouseswing_num_edit"), "72");
         EXPECT_EQ(t.EditText("keyset_mouseswing_delay_edit"), "3");
         EXPECT_EQ(t.EditText("keyset_mouseswing_speed_edit"), "5");
         EXPECT_EQ(t.Row("keyset_mouseswing_combo"), 0);
       }},
      {0x11, 0x41, 0x85, 2,
       [](K& t) {
         EXPECT_EQ(t.EditText("keyset_mouseswing_num_edit"), "5");
         EXPECT_EQ(t.Row("keyset_mouseswing_combo"), 1);
       }},
      {0x12, 0x00, 0xFD, 3,
       [](K& t) {
         EXPECT_EQ(t.EditText("keyset_mousewheel_num_edit"), "3");
         EXPECT_EQ(t.Row("keyset_mousewheel_combo"), 1);
       }},
      {0x12, 0x00, 0x80, 3, [](K& t) { EXPECT_EQ(t.EditText("keyset_mousewheel_num_edit"), "128"); }},
      {0x13, 0x01, 0x00, 4, [](K& t) { EXPECT_EQ(t.Row("keyset_mousedpi_combo"), 0); }},
      {0x14, 0x2C, 0x07, 5,
       [](K& t) {
         // 0x2C shows as 44, so the 300 typed in BuildEntryPerKind does not come back as 300.
         EXPECT_EQ(t.EditText("keyset_mousefire_interval_edit"), "44");
         EXPECT_EQ(t.EditText("keyset_mousefire_num_edit"), "7");
       }},
      {0x20, 0x00, 0x04, 6,
       [](K& t) {
         // Modifier byte 0 selects option 0. In the next two cases 0x02 selects option 2 and 0x08
         // option 4, as ModifierOptionOfBits maps single bits.
         EXPECT_EQ(t.p->GetModifier(), 0);
         EXPECT_EQ(t.p->GetKeyText(), "A");
       }},
      {0x20, 0x02, 0x1E, 6,
       [](K& t) {
         EXPECT_EQ(t.p->GetModifier(), 2);
         EXPECT_EQ(t.p->GetKeyText(), "1");
       }},
      {0x20, 0x08, 0x58, 6,
       [](K& t) {
         EXPECT_EQ(t.p->GetModifier(), 4);
         EXPECT_EQ(t.p->GetKeyText(), "Keypad Enter");
       }},
      {0x30, 0xCD, 0x00, 7, [](K& t) { EXPECT_EQ(t.Row("keyset_media_combo"), 1); }},
      {0x40, 0x02, 0x00, 8, [](K& t) { EXPECT_EQ(t.Row("keyset_system_combo"), 1); }},
      {0x70, 0x01, 0x02, 9,
       [](K& t) {
         EXPECT_EQ(t.Row("keyset_macro_combo"), 1);
         EXPECT_EQ(t.Row("keyset_macro_over_combo"), 2);
         // Type 0x70 uses play mode row 2 here and keeps the repeat row hidden. Only row 4, with
         // type 0x71, shows it.
         EXPECT_FALSE(t.RepeatRowShown());
       }},
      {0x71, 0x02, 0x09, 9,
       [](K& t) {
         EXPECT_EQ(t.Row("keyset_macro_combo"), 2);
         EXPECT_EQ(t.Row("keyset_macro_over_combo"), 4);
         EXPECT_EQ(t.EditText("keyset_macro_cycle_edit"), "9");
         EXPECT_TRUE(t.RepeatRowShown());
       }},
      {0x72, 0x02, 0x00, 10, [](K& t) { EXPECT_EQ(t.Row("keyset_gunkey_combo"), 2); }},
      {0x20, 0x10, 0x16, 11, [](K& t) { EXPECT_EQ(t.Row("keyset_combokey_combo"), 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Bytes(A(c.type, c.p1, c.p2)));
    // LoadEntry shows the assignment on its kind's page. Building straight after, with no control
    // touched, must give the same three bytes back.
    p->LoadEntry(E(A(c.type, c.p1, c.p2)));
    EXPECT_TRUE(p->IsEditorShown());
    EXPECT_EQ(p->SelectedKind(), c.kind);
    // The page shown carries the same number as the kind selected.
    EXPECT_EQ(p->ShownPage(), c.kind);
    c.check(*this);
    EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(c.type, c.p1, c.p2)));
  }
}

TEST_F(KeySetPanel, AssignmentEqualToTheDefaultShowsKindZero) {
  // Both cases show kind 0. The first has the default's type and parameters but reserved 0x5A
  // against the default's 0x22, so the reserved byte is not compared. The second has type 0x00.
  for (const KeyAssignment& a : {A(0x10, 0x01, 0x00), A(0x00, 0x07, 0x07)}) {
    SCOPED_TRACE(Bytes(a));
    p->LoadEntry(E(A(0x14, 0x09, 0x09)));
    // Starting from kind 5 proves LoadEntry moves the selection to 0 instead of leaving it where
    // it was.
    ASSERT_EQ(p->SelectedKind(), 5);
    p->LoadEntry(E(a, A(0x10, 0x01, 0x00, 3, 0x22)));
    EXPECT_EQ(p->SelectedKind(), 0);
    EXPECT_EQ(p->ShownPage(), 0);
  }
  // ShowDefault shows the default without storing anything.
  p->LoadEntry(E(A(0x13, 0x02, 0x00)));
  // After ShowDefault, GetCurrent still gives the stored DPI assignment. ShowCurrent then brings
  // back its kind 4.
  p->ShowDefault();
  EXPECT_EQ(p->SelectedKind(), 0);
  EXPECT_EQ(Bytes(p->GetCurrent()), Bytes(A(0x13, 0x02, 0x00)));
  p->ShowCurrent();
  EXPECT_EQ(p->SelectedKind(), 4);
}

TEST_F(KeySetPanel, RightCtrlAloneShowsAsShortcutKind) {
  // Modifier 0x10 alone, with key byte 0, selects the shortcut kind but no shortcut row. Building
  // with no row chosen keeps the stored bytes.
  p->LoadEntry(E(A(0x20, 0x10, 0x00)));
  EXPECT_EQ(p->SelectedKind(), 11);
  EXPECT_EQ(Row("keyset_combokey_combo"), -1);
  EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(0x20, 0x10, 0x00)));
  // 0xB0 shows as a shortcut without a row.
  p->LoadEntry(E(A(0xB0, 0x01, 0x02)));
  EXPECT_EQ(p->SelectedKind(), 11);
}

TEST_F(KeySetPanel, TwoModifierBitsSelectOptionZeroAndApplyWithoutThem) {
  // 0x03 sets two modifier bits. ModifierOptionOfBits gives option 0 for more than one bit, so
  // applying drops both bits and keeps key 0x04.
  p->LoadEntry(E(A(0x20, 0x03, 0x04)));
  EXPECT_EQ(p->SelectedKind(), 6);
  EXPECT_EQ(p->GetModifier(), 0);
  EXPECT_EQ(p->GetKeyText(), "A");
  EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(0x20, 0x00, 0x04)));
}

TEST_F(KeySetPanel, KeyboardKindAppliesNothingUntilAKeyIsCaptured) {
  // Choosing the keyboard kind empties the key box and selects no modifier (-1). Building then
  // gives type 0x20 with both parameters zero, not the stored 0x01 0x04.
  p->LoadEntry(E(A(0x20, 0x01, 0x04)));
  ChooseKind(6);
  EXPECT_EQ(p->GetKeyText(), "");
  EXPECT_EQ(p->GetModifier(), -1);
  EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(0x20, 0x00, 0x00)));
}

// CaptureKey takes a key code and an extended flag and returns whether the panel took the key. A
// right-hand modifier shows the same option as the left-hand one, and ModifierBitOfOption turns
// that option back into the left-hand bit.
TEST_F(KeySetPanel, CaptureTakesKeysAndTheLeftHandModifierBit) {
  p->LoadEntry(E(A(0x10, 0x04, 0x00)));
  ChooseKind(6);
  // No modifier chosen: option 0.
  ASSERT_TRUE(p->CaptureKey('C', false));
  EXPECT_EQ(p->GetModifier(), 0);
  EXPECT_EQ(p->GetKeyText(), "C");
  // The captured key is in GetCurrent at once: 'C' gives key byte 0x06 with no modifier.
  EXPECT_EQ(Bytes(p->GetCurrent()), Bytes(A(0x20, 0x00, 0x06)));
  EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(0x20, 0x00, 0x06)));
  // Right Alt: option 3, no key, Left Alt's bit once applied.
  ASSERT_TRUE(p->CaptureKey(0xA5, true));
  EXPECT_EQ(p->GetModifier(), 3);
  EXPECT_EQ(p->GetKeyText(), "");
  EXPECT_EQ(Bytes(p->GetCurrent()), Bytes(A(0x20, 0x40, 0x00)));
  // 0x40 stays in GetCurrent until the entry is built. Building goes through option 3, which
  // ModifierBitOfOption maps to 0x04.
  EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(0x20, 0x04, 0x00)));
  // A key with Alt still chosen.
  ASSERT_TRUE(p->CaptureKey(0x0101, true));
  EXPECT_EQ(p->GetKeyText(), "Keypad Enter");
  // Option 3 stays chosen across the next capture, so the built key 0x58 comes with 0x04.
  EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(0x20, 0x04, 0x58)));
  // Keys the panel does not take change nothing.
  EXPECT_FALSE(p->CaptureKey(0x7C, false));        // F13
  EXPECT_FALSE(p->CaptureKey(0xA5, false));        // wrong extended flag
  // A refused key leaves both the key text and the current bytes as the previous capture set them.
  EXPECT_EQ(p->GetKeyText(), "Keypad Enter");
  EXPECT_EQ(Bytes(p->GetCurrent()), Bytes(A(0x20, 0x04, 0x58)));
}

TEST_F(KeySetPanel, KeyboardHidesDpiAndGunKindsButStillFindsThem) {
  CComboUI* kinds = Combo(CKeySetControlUI::kFunctionCombo);
  // Device type 1 hides rows 4 and 10 only. FindKindItem still returns their row numbers, and a
  // kind past 11 gives -1.
  p->SetDeviceType(1);
  for (int i = 0; i < kinds->GetCount(); ++i) {
    EXPECT_EQ(kinds->GetItemAt(i)->IsOwnVisible(), i != 4 && i != 10) << i;
  }
  EXPECT_EQ(p->FindKindItem(4), 4);
  EXPECT_EQ(p->FindKindItem(10), 10);
  EXPECT_EQ(p->FindKindItem(12), -1);
  // Switching back to type 2 shows every row again, so hiding can be undone.
  p->SetDeviceType(2);
  for (int i = 0; i < kinds->GetCount(); ++i) EXPECT_TRUE(kinds->GetItemAt(i)->IsOwnVisible()) << i;
}

TEST_F(KeySetPanel, MacroNumberNotBelowTheCountShowsBothMacroCombosEmpty) {
  // With three macros, numbers 3, 9 and 5 are all past the last row, 2.
  for (const KeyAssignment& a : {A(0x70, 0x03, 0x01), A(0x70, 0x09, 0x00), A(0x71, 0x05, 0x07)}) {
    SCOPED_TRACE(Bytes(a));
    // Loading macro 1 first sets the macro rows, which proves the bad entry clears them rather
    // than leaving them.
    p->LoadEntry(E(A(0x70, 0x01, 0x02)));
    ASSERT_EQ(Row("keyset_macro_combo"), 1);
    p->LoadEntry(E(a));
    EXPECT_EQ(p->SelectedKind(), 9);
    EXPECT_EQ(Row("keyset_macro_combo"), -1);
    EXPECT_EQ(Row("keyset_macro_over_combo"), -1);
    EXPECT_FALSE(RepeatRowShown());
    // Nothing chosen: applying keeps the assignment as it is.
    EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(a));
  }
}

TEST_F(KeySetPanel, PlayModeFourShowsTheRepeatRow) {
  p->LoadEntry(E(A(0x70, 0x00, 0x00)));
  // The order 4, 2, 4, 0 checks that the row both appears and goes away again.
  for (int mode : {4, 2, 4, 0}) {
    Pick("keyset_macro_over_combo", mode);
    // The pick only moves the combo; OnPlayModeChosen follows it by hand, as ChooseKind does for
    // kinds.
    p->OnPlayModeChosen();
    EXPECT_EQ(RepeatRowShown(), mode == 4) << mode;
  }
}

// Stored bytes no kind can show: the default is shown and becomes the
// current assignment, so applying hands on the default.
TEST_F(KeySetPanel, NonsenseAssignmentsShowAndApplyAsTheDefault) {
  struct Case {
    int deviceType;
    KeyAssignment stored;
  };
  const Case cases[] = {
      {2, A(0x55, 0x01, 0x02)},  // unknown type
      {2, A(0x10, 0x03, 0x00)},  // no such button bit
      {2, A(0x10, 0x01, 0x01)},
      {2, A(0x13, 0x07, 0x00)},  // no such DPI action
      {1, A(0x13, 0x01, 0x00)},  // DPI on a keyboard
      {2, A(0x30, 0x11, 0x11)},  // no such media usage
      {2, A(0x40, 0x08, 0x00)},  // no such system function
      {2, A(0x70, 0x00, 0x07)},  // no such play mode
      {2, A(0x72, 0x04, 0x00)},  // gun 5 of 4
      {1, A(0x72, 0x00, 0x00)},  // gun key on a keyboard
      {2, A(0x20, 0xC0, 0x04)},  // right Alt and right Win
      {2, A(0xA0, 0x01, 0x00)},  // the keyboard's FN on a mouse
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Bytes(c.stored));
    p->SetDeviceType(c.deviceType);
    // A fire assignment leaves kind 5 showing, so a kind-0 result must come from the bad entry.
    p->LoadEntry(E(A(0x14, 0x01, 0x01)));
    // The default here has reserved 0x77, while the stored half keeps 0x5A.
    p->LoadEntry(E(c.stored, A(0x10, 0x02, 0x00, 3, 0x77)));
    EXPECT_EQ(p->SelectedKind(), 0);
    EXPECT_TRUE(p->IsEditorShown());
    // Key index and reserved byte of the stored half stay.
    EXPECT_EQ(Bytes(p->GetCurrent()), Bytes(A(0x10, 0x02, 0x00)));
    // Building on kind 0 copies the whole default, so the built half carries 0x77 although
    // GetCurrent still shows 0x5A.
    EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(0x10, 0x02, 0x00, 3, 0x77)));
  }
  // Keyboard-only functions are the keyboard's own: no kind shows them, the
  // editor goes, and the key keeps them.
  p->SetDeviceType(1);
  // On a keyboard, type 0xD0 shows no kind and hides the editor. The stored bytes stay current
  // instead of being replaced by the default.
  p->LoadEntry(E(A(0xD0, 0xA2, 0x02), A(0x20, 0x00, 0x04)));
  EXPECT_FALSE(p->IsEditorShown());
  EXPECT_EQ(Bytes(p->GetCurrent()), Bytes(A(0xD0, 0xA2, 0x02)));
}

TEST_F(KeySetPanel, KeyWithoutANameIsClearedWhenShown) {
  // Key byte 0xEE has no name. The key box empties, no modifier is selected, and the current key
  // byte becomes 0.
  p->LoadEntry(E(A(0x20, 0x00, 0xEE)));
  EXPECT_EQ(p->SelectedKind(), 6);
  EXPECT_EQ(p->GetModifier(), -1);
  EXPECT_EQ(p->GetKeyText(), "");
  EXPECT_EQ(Bytes(p->GetCurrent()), Bytes(A(0x20, 0x00, 0x00)));
  // A modifier alone names no key: the last key's name does not stay.
  p->LoadEntry(E(A(0x20, 0x00, 0x04)));
  ASSERT_EQ(p->GetKeyText(), "A");
  // A modifier with key 0 loaded after key A must empty the box, not keep "A".
  p->LoadEntry(E(A(0x20, 0x01, 0x00)));
  EXPECT_EQ(p->GetModifier(), 1);
  EXPECT_EQ(p->GetKeyText(), "");
}

TEST_F(KeySetPanel, TheKeyNameFollowsALanguageSwitch) {
  CResourceManager* rm = CResourceManager::GetInstance();
  // Both steps are needed. LoadLanguage swaps the table, and ReloadText lets the shown texts, the
  // key box included, take the new one.
  auto switchTo = [rm](const char* file) {
    ASSERT_TRUE(rm->LoadLanguage(QString::fromLatin1(file)));
    rm->ReloadText();  // as the main window switches
  };
  auto* edit = C<CEditUI>(CKeySetControlUI::kKeyTextEdit);
  ASSERT_NE(edit, nullptr);
  // A key picked from the profile: Space (usage 0x2C).
  p->LoadEntry(E(A(0x20, 0x00, 0x2C)));
  ASSERT_EQ(p->GetKeyText(), "Space");
  ASSERT_NO_FATAL_FAILURE(switchTo("lan_cn.xml"));
  // The line edit itself shows the new name, not only the panel's stored text.
  EXPECT_EQ(p->GetKeyText(), QString::fromUtf8("空格"));
  EXPECT_EQ(edit->GetLineEdit()->text(), QString::fromUtf8("空格"));
  // A captured key (Enter), then back to English.
  ASSERT_TRUE(p->CaptureKey(0x0D, false));
  // 0x0D captured without the extended flag gives Enter, key byte 0x28 as the build below shows.
  EXPECT_EQ(p->GetKeyText(), QString::fromUtf8("回车"));
  ASSERT_NO_FATAL_FAILURE(switchTo("lan_en.xml"));
  EXPECT_EQ(p->GetKeyText(), "Enter");
  EXPECT_EQ(edit->GetLineEdit()->text(), "Enter");
  // The assignment itself does not change with the language.
  EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(0x20, 0x00, 0x28)));
  // A box emptied since (the keyboard kind chosen again) stays empty.
  ChooseKind(6);
  ASSERT_EQ(p->GetKeyText(), "");
  ASSERT_NO_FATAL_FAILURE(switchTo("lan_cn.xml"));
  EXPECT_EQ(p->GetKeyText(), "");
}

TEST_F(KeySetPanel, KindsThatNeedAChoiceKeepTheAssignmentWithoutOne) {
  // Kinds 1, 4, 7, 8, 10 and 11 each need a combo row. With every such combo cleared, building
  // keeps the stored fire bytes rather than writing a half-made assignment.
  for (int kind : {1, 4, 7, 8, 10, 11}) {
    SCOPED_TRACE(kind);
    p->LoadEntry(E(A(0x14, 0x05, 0x06)));
    ChooseKind(kind);
    for (const char* combo : {"keyset_mousekey_combo", "keyset_mousedpi_combo", "keyset_media_combo",
                              "keyset_system_combo", "keyset_gunkey_combo", "keyset_combokey_combo"}) {
      // SelectItem(-1) clears every choice combo, not only the one for the current kind.
      Combo(combo)->SelectItem(-1);
    }
    EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(0x14, 0x05, 0x06)));
  }
  // A macro without macros in the library.
  p->FillMacroList({});
  p->LoadEntry(E(A(0x14, 0x05, 0x06)));
  ChooseKind(9);
  EXPECT_EQ(Bytes(p->BuildEntry().current), Bytes(A(0x14, 0x05, 0x06)));
}

TEST_F(KeySetPanel, MacroComboFollowsTheLibrary) {
  // FillMacroList leaves no macro row selected.
  EXPECT_EQ(p->MacroNames(), (std::vector<std::wstring>{L"first", L"second", L"third"}));
  EXPECT_EQ(Row("keyset_macro_combo"), -1);
  p->AddMacroItem(L"fourth");
  // After "fourth" is added, the list is first, second, third, fourth. Removals at -1 and 9 and
  // renames at -1 and 7 are out of range and change nothing, and so does renaming to an empty
  // name. Removing 0 drops "first", so renaming 1 then renames "third".
  p->RemoveMacroItem(-1);
  p->RemoveMacroItem(9);
  p->RemoveMacroItem(0);
  p->RenameMacroItem(-1, L"x");
  p->RenameMacroItem(0, L"");
  p->RenameMacroItem(7, L"x");
  p->RenameMacroItem(1, L"Third one");
  EXPECT_EQ(p->MacroNames(), (std::vector<std::wstring>{L"second", L"Third one", L"fourth"}));
  EXPECT_EQ(p->MacroCount(), 3);
  // Names are the user's text, never language keys.
  p->FillMacroList({L"keyset_kind_1_text"});
  EXPECT_EQ(p->MacroNames(), (std::vector<std::wstring>{L"keyset_kind_1_text"}));
}

TEST_F(KeySetPanel, EditButtonsAndModifierOptions) {
  // Save, cancel and profile save follow the flag; the default button stays enabled either way.
  p->SetEditButtonsEnabled(true);
  for (const char* b : {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"}) EXPECT_TRUE(C(b)->IsEnabled());
  p->SetEditButtonsEnabled(false);
  for (const char* b : {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"}) EXPECT_FALSE(C(b)->IsEnabled());
  EXPECT_TRUE(C("key_butt_keydefalut")->IsEnabled());
  // SelectModifier reads back through GetModifier for options 0 to 4 and for -1, no modifier.
  for (int n : {2, 0, 4, -1}) {
    p->SelectModifier(n);
    EXPECT_EQ(p->GetModifier(), n);
  }
}

TEST(KeySetRules, EditNumbersAndModifierOptions) {
  struct Case {
    const char* text;
    int value;
  };
  // EditNumber skips leading spaces, takes one sign, and stops at the first non-digit. It gives 0
  // when there are no digits and clamps an overflow to INT_MAX.
  for (const Case& c : {Case{"", 0}, Case{"abc", 0}, Case{" 12", 12}, Case{"12x", 12}, Case{"-3", -3},
                        Case{"+7", 7}, Case{"99999999999", INT_MAX}}) {
    EXPECT_EQ(panels::EditNumber(QString::fromLatin1(c.text)), c.value) << c.text;
  }
  const int options[] = {1, 2, 3, 4, 1, 2, 3, 4};  // LCtrl ... RWin
  // Bits n and n + 4 give the same option, 1 to 4. 0x03, with two bits, and 0x00, with none, both
  // give 0.
  for (int row = 0; row < 8; ++row) EXPECT_EQ(panels::ModifierOptionOfBits(uint8_t(1u << row)), options[row]);
  EXPECT_EQ(panels::ModifierOptionOfBits(0x03), 0);
  EXPECT_EQ(panels::ModifierOptionOfBits(0x00), 0);
  const uint8_t bits[] = {0, 0x01, 0x02, 0x04, 0x08, 0};
  // Options 1 to 4 give the four low bits, 0x01 to 0x08; options 0 and 5 give no bit.
  for (int option = 0; option <= 5; ++option) EXPECT_EQ(panels::ModifierBitOfOption(option), bits[option]);
}

TEST_F(KeySetPanel, EveryTextIdHasATextInBothLanguages) {
  QStringList ids;
  // Walks the panel's controls recursively, collecting each language-table text id and each
  // tooltip.
  std::function<void(CControlUI*)> walk = [&](CControlUI* c) {
    if (c->IsResourceText() && !c->GetTextId().isEmpty()) ids << c->GetTextId();
    if (!c->GetToolTip().isEmpty()) ids << c->GetToolTip();
    for (CControlUI* child : c->GetChildControls()) walk(child);
  };
  walk(p);
  // Catalogue language keys and three message ids used outside the panel's layout are added by
  // hand.
  for (const auto& row : devlink::KeyCatalogue()) ids << QString::fromLatin1(row.languageKey);
  ids << "message_text_7" << "message_text_16" << "keyset_write_failed_text";
  // More than 200 ids guards against an empty walk, which would let the loop below pass with
  // nothing checked.
  ASSERT_GT(ids.size(), 200);
  for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(QString::fromLatin1(language)));
    for (const QString& id : ids) {
      // An id missing from the table is shown as the id itself, so a text equal to its id counts
      // as missing.
      EXPECT_NE(CResourceManager::GetInstance()->GetText(id), id) << language << ": " << id.toStdString();
    }
  }
}

TEST_F(KeySetPanel, PictureOfAMouseAndAKeyboardKey) {
  struct Shot {
    int deviceType;
    KeyAssignment shown;
    const char* file;
  };
  // The shots are a mouse wheel, a keyboard key with a modifier, and a mouse macro set to repeat.
  for (const Shot& s : {Shot{2, A(0x12, 0x23, 0xFD), "keyset-panel-mouse-wheel.png"},
                        Shot{1, A(0x20, 0x01, 0x16), "keyset-panel-keyboard-key.png"},
                        Shot{2, A(0x71, 0x01, 0x05), "keyset-panel-mouse-macro.png"}}) {
    p->SetDeviceType(s.deviceType);
    p->LoadEntry(E(s.shown));
    p->SetEditButtonsEnabled(true);
    // Settle lets layout and painting finish before the window's widget is rendered.
    TestWindow::Settle();
    const QImage shot = talvo::test::Render(page->window.GetWidget(), 1);
    // Each picture goes to the gallery directory, and a failed save fails the test.
    ASSERT_TRUE(shot.save(GalleryDir() + "/" + s.file));
  }
}

}  // namespace
