// The live language switch with the whole program: the demo devices with
// every page and feature tab built, the about window, a message box, the
// colour picker, the style window and the skin window open. After the
// switch to Chinese no control shows an English text whose Chinese differs,
// and after the switch back no control shows such a Chinese text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTimer>

#include <map>
#include <set>

#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/xml.h"
#include "platform/sys/device_type.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings_store.h"
#include "shell/colour_select_wnd.h"
#include "shell/language.h"
#include "shell/main_messages.h"
#include "shell/msg_wnd.h"
#include "shell/music_wnd.h"
#include "shell/program_start.h"
#include "shell/routing/route_device.h"
#include "shell/skin/skin_frame.h"
#include "shell_test_util.h"

namespace {

using namespace talvo::test;

std::map<QString, QString> ReadTable(const char* file) {
  QString error;
  auto doc = dui::ParseXmlFile(QString::fromStdString((sys::DataDir() / "skin" / file).string()), &error);
  std::map<QString, QString> table;
  if (!doc) return table;
  for (const dui::XmlNode& n : doc->root.children) {
    if (n.name == "Text") table[n.AttributeOr("id")] = n.AttributeOr("value", n.text);
  }
  return table;
}

// Texts of `from` that only that language has: the text of an id whose
// translation differs, and that is no text of the other language at all.
std::set<QString> OnlyIn(const std::map<QString, QString>& from, const std::map<QString, QString>& other) {
  std::set<QString> otherTexts;
  for (const auto& [id, t] : other) otherTexts.insert(t);
  std::set<QString> out;
  for (const auto& [id, t] : from) {
    auto it = other.find(id);
    if (it != other.end() && it->second != t && !otherTexts.count(t) && !t.trimmed().isEmpty()) out.insert(t);
  }
  return out;
}

struct Shown {
  QString window, control, text;
};

void CollectTexts(dui::CControlUI* c, const QString& window, std::vector<Shown>& out, std::set<dui::CControlUI*>& seen) {
  if (!c || !seen.insert(c).second) return;
  const QString name = c->GetName().isEmpty() ? c->GetClass() : c->GetName();
  if (!c->GetText().isEmpty()) out.push_back({window, name, c->GetText()});
  if (!c->GetToolTip().isEmpty()) out.push_back({window, name + " (tooltip)", c->GetToolTip()});
  // Combo items live outside the widget tree until the list opens.
  for (dui::CControlUI* child : c->GetChildControls()) CollectTexts(child, window, out, seen);
}

std::vector<Shown> EveryText() {
  std::vector<Shown> out;
  std::set<dui::CControlUI*> seen;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (QWidget* w : top->findChildren<QWidget*>()) {
      CollectTexts(dynamic_cast<dui::CControlUI*>(w), top->objectName(), out, seen);
    }
  }
  return out;
}

// Controls that show a text only the other language has.
std::vector<Shown> Foreign(const std::set<QString>& foreignTexts) {
  std::vector<Shown> out;
  for (const Shown& s : EveryText()) {
    if (foreignTexts.count(s.text)) out.push_back(s);
  }
  return out;
}

std::string Describe(const std::vector<Shown>& list) {
  std::string out;
  for (const Shown& s : list) {
    out += "  " + s.window.toStdString() + " / " + s.control.toStdString() + ": \"" + s.text.toStdString() + "\"\n";
  }
  return out;
}

class LanguageSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearQuitRequest(); }
  void TearDown() override {
    sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);
    ClearQuitRequest();
  }
};

TEST_F(LanguageSwitchTest, EveryWindowAndPageLeavesNoTextOfTheOtherLanguage) {
  const auto en = ReadTable("lan_en.xml");
  const auto zh = ReadTable("lan_cn.xml");
  ASSERT_GT(en.size(), 200u);
  sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);

  shell::StartOptions options;
  options.singleInstance = false;
  options.watchSleep = false;
  options.exitOnSignals = false;
  options.demo = true;
  shell::CProgram program(options);
  ASSERT_TRUE(program.Start()) << program.Message();
  shell::CMainWnd* main = program.MainWindow();
  ASSERT_TRUE(WaitFor([&] { return IsUp(*main) && main->CountConnectedDevices() >= 4; }, 15000));
  ASSERT_EQ(main->CurrentLanguage(), 0);

  // Every device page and each of its feature tabs, so every panel is built and filled.
  static const char* const kTabs[] = {"deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
                                      "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
  int pages = 0;
  for (uint16_t family : {sys::kFamilyMouse, sys::kFamilyKeyboard, sys::kFamilyMousePad, sys::kFamilyHeadset}) {
    ASSERT_TRUE(WaitFor([&] { return main->SelectDevicePage(family); }, 8000)) << family;
    WaitFor([] { return false; }, 600);  // the entry attaches its device
    const auto device = shell::routing::SelectedDevice(*main);
    ASSERT_NE(device.page, nullptr);
    ++pages;
    for (const char* tabName : kTabs) {
      auto* tab = dynamic_cast<dui::COptionUI*>(shell::routing::FindNear(device.page, QString::fromLatin1(tabName)));
      if (!tab || !tab->IsVisible()) continue;
      tab->Selected(true, true);
      Settle();
    }
  }
  EXPECT_EQ(pages, 4);

  // The other windows.
  main->OpenAboutWindow();
  shell::CMsgWnd box;
  box.Create(main->GetHWND(), QStringLiteral("TALVO QM640"), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW);
  box.SetMessage(QStringLiteral("message_text_22"), true);
  box.SetButtonSet(shell::kButtonsOkCancel);
  box.ShowWindow(true, false);
  shell::CColorSelectWnd picker;
  picker.Create(main->GetHWND(), QStringLiteral("PalletDialog"), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW, 0, 0, 800, 572);
  picker.ShowWindow(true, false);
  shell::MusicWnd styles;
  styles.Create(main->GetHWND(), QStringLiteral("  "), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW, 0, 0, 369, 276);
  styles.SetStyles(main->AudioStyles().Load());
  styles.ShowWindow(true, false);
  main->GetPaintManager()->FindControl(QStringLiteral("skinbtn"))->SendNotify(QStringLiteral("click"));
  Settle();
  for (const char* cls : {"AboutWnd", "MsgWnd", "ColorSelectWnd", "MusicWnd", "UISkinFrame"}) {
    EXPECT_NE(FindTopLevel(QString::fromLatin1(cls)), nullptr) << cls;
  }
  const size_t textsShown = EveryText().size();
  EXPECT_GT(textsShown, 500u);
  // English at start: nothing Chinese-only shows, and the check sees the
  // English texts it is to find gone after the switch.
  EXPECT_EQ(Describe(Foreign(OnlyIn(zh, en))), "");
  const size_t englishShown = Foreign(OnlyIn(en, zh)).size();
  EXPECT_GT(englishShown, 300u);

  main->SendMessage(shell::WM_APPLY_LANGUAGE, 1, 0);
  Settle();
  EXPECT_EQ(main->CurrentLanguage(), 1);
  EXPECT_EQ(Describe(Foreign(OnlyIn(en, zh))), "") << "English left after the switch to Chinese";
  {
    // Texts composed by code (not a language id): no English word may stay.
    // Key caps and the system's own words stay; the style names are the user's own.
    static const QRegularExpression word(QStringLiteral(R"(\b[A-Za-z][a-z]{3,}\b)"));
    static const QStringList names = {"Ctrl", "Shift", "udev"};
    std::vector<Shown> composed;
    for (const Shown& t : EveryText()) {
      if (t.control.startsWith("audio_edit_name")) continue;
      QString left = t.text;
      for (const QString& n : names) left.remove(n);
      if (word.match(left).hasMatch()) composed.push_back(t);
    }
    EXPECT_EQ(Describe(composed), "") << "English words in Chinese";
  }

  main->SendMessage(shell::WM_APPLY_LANGUAGE, 0, 0);
  Settle();
  EXPECT_EQ(Describe(Foreign(OnlyIn(zh, en))), "") << "Chinese left after the switch back";
  EXPECT_EQ(Foreign(OnlyIn(en, zh)).size(), englishShown);

  if (QWidget* f = FindTopLevel(QStringLiteral("UISkinFrame"))) f->close();
  styles.DestroyWindow();
  picker.DestroyWindow();
  box.DestroyWindow();
  WaitFor([] { return shell::skin::CSkinFrame::LiveCount() == 0; }, 2000);
  main->Close(0);
  program.Run();
}

// The colour picker and the style window, as the main window runs them, told
// of a language switch while they are open.
template <typename Window>
class Counting : public Window {
 public:
  using Window::Window;
  std::vector<dui::WPARAM> languageMessages;

 protected:
  dui::LRESULT HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override {
    if (message == shell::WM_APPLY_LANGUAGE) languageMessages.push_back(wParam);
    return Window::HandleCustomMessage(message, wParam, lParam, handled);
  }
};

class LanguageMessageTest : public SkinTest {
 protected:
  void TearDown() override {
    sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);
    SkinTest::TearDown();
  }

  // While `className` is open: switch to Chinese, note a text of it, close it.
  QString SwitchWhileOpen(TestMainWnd& main, const char* className, const std::function<void()>& run) {
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* w = FindTopLevel(QString::fromLatin1(className));
      if (!w || !shown.isNull()) return;
      main.ApplyLanguage(1);
      Settle();
      for (QWidget* child : w->findChildren<QWidget*>()) {
        auto* c = dynamic_cast<dui::CControlUI*>(child);
        if (c && c->IsResourceText() && c->GetTextId() == QLatin1String("confirm_btn_text")) shown = c->GetText();
      }
      if (shown.isNull()) shown = QStringLiteral("");
      Click(FindControlIn(w, QStringLiteral("closebtn")));
    });
    poll.start(20);
    run();
    return shown;
  }
};

TEST_F(LanguageMessageTest, TheOpenPickerAndStyleWindowAreToldWithWParamZero) {
  sys::SettingsStore::Default().Remove(shell::kLanguageSection, shell::kLanguageKey);
  const auto zh = ReadTable("lan_cn.xml");
  {
    TestMainWnd main;
    ASSERT_TRUE(main.CreateMainWindow());
    ASSERT_TRUE(WaitFor([&] { return IsUp(main); }));
    ASSERT_EQ(main.CurrentLanguage(), 0);
    Counting<shell::CColorSelectWnd> picker;
    const QString pickerText = SwitchWhileOpen(main, "ColorSelectWnd", [&] { main.PickColour(picker, 0xFF46B3A6u); });
    EXPECT_EQ(picker.languageMessages, (std::vector<dui::WPARAM>{0}));
    EXPECT_EQ(main.CurrentLanguage(), 1);
    EXPECT_EQ(pickerText, zh.at("confirm_btn_text"));

    main.ApplyLanguage(0);
    Counting<shell::MusicWnd> styles;
    SwitchWhileOpen(main, "MusicWnd", [&] { main.OpenStyleWindow(styles); });
    EXPECT_EQ(styles.languageMessages, (std::vector<dui::WPARAM>{0}));
    // Closed windows hear nothing more.
    main.ApplyLanguage(0);
    EXPECT_EQ(picker.languageMessages.size(), 1u);
    main.DestroyWindow();
  }
  ClearQuitRequest();
}

}  // namespace
