// The whole program with the demo devices, on the headset's page: the
// headset's own object and page are used, preset 2 and a custom curve
// "Bass" chosen through the page reach the emulated sound card and the
// profile, and a static white lighting reaches the emulated headset's
// lighting block at address 0 and its light registers. Pictures of pages 6
// and 7 go to TALVO_GALLERY_DIR (else the temporary folder).

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <optional>

#include "controls/device_key_button_ui.h"
#include "devices/headset/hs6533_device.h"
#include "devsim/simulator.h"
#include "platform/audio/conf_lib.h"
#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/edit.h"
#include "platform/sys/device_type.h"
#include "shell/program_start.h"
#include "shell_test_util.h"

namespace {

using namespace talvo::test;
using headset::CTessaronHS6533Device;

// The environment variable is used only when it is set and non-empty; otherwise pictures go to the
// system temporary folder.
std::filesystem::path GalleryDir() {
  const char* dir = std::getenv("TALVO_GALLERY_DIR");
  return dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

// Reads one named property of device 0 in the given flow. It returns marker strings instead of
// failing, so a mismatch shows whether the device or the property lookup failed. The buffer is
// sized in wchar_t from the library's byte count, and the result is read up to its first null.
std::wstring LibGet(audio::CConfLib& lib, int flow, const wchar_t* name) {
  audio::DeviceRecord r;
  if (lib.GetDeviceById(flow, 0, &r) != audio::kConfOk) return L"no device";
  std::vector<wchar_t> buffer(audio::kValueBufferBytes / sizeof(wchar_t));
  void* value = buffer.data();
  if (lib.PropertyControl(r, name, &value, nullptr, audio::kGet) != audio::kConfOk) return L"ERR";
  return buffer.data();
}

// The window is settled before rendering so pending layout and painting are done. The black fill
// shows through transparent areas, and the return value tells whether the PNG was written.
bool SavePicture(shell::CMainWnd& w, const std::string& name) {
  Settle();
  QWidget* widget = w.GetWidget();
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  widget->render(&image);
  return image.save(QString::fromStdString((GalleryDir() / name).string()), "PNG");
}

class HeadsetDemoTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearQuitRequest(); }
  void TearDown() override { ClearQuitRequest(); }
};

TEST_F(HeadsetDemoTest, PresetTwoAndACurveReachTheSoundCardAndWhiteReachesTheHeadset) {
  shell::StartOptions options;
  options.singleInstance = false;
  options.watchSleep = false;
  options.exitOnSignals = false;
  options.demo = true;
  shell::CProgram program(options);
  ASSERT_TRUE(program.Start()) << program.Message();
  shell::CMainWnd* w = program.MainWindow();
  // Selecting the headset page is retried until it succeeds, since the demo devices attach after
  // Start returns.
  ASSERT_TRUE(WaitFor([&] { return w->SelectDevicePage(sys::kFamilyHeadset); }, 10000));
  auto* hs = dynamic_cast<CTessaronHS6533Device*>(w->SelectedDevice());
  ASSERT_NE(hs, nullptr) << "the headset's page is not its own class";
  // The test clicks nothing until the headset has read its block and its light thread runs.
  ASSERT_TRUE(WaitFor([&] { return hs->BlockWasRead() && hs->IsLightThreadRunning(); }, 10000));
  audio::CConfLib* lib = program.Demo().AudioLibrary();
  ASSERT_NE(lib, nullptr);
  // The headset must use the same library object the demo exposes, so the values read below are
  // the ones the page wrote.
  ASSERT_EQ(&hs->Library(), lib);

  // Page 6: preset 2, then the custom area, a name and save.
  Click(hs->FindSubControl(QStringLiteral("6533_voice_Op_tab")));
  Settle();
  // Preset 2 is chosen first, then option 13 opens the custom area, whose saved curve takes preset
  // 2's values.
  Click(hs->FindSubControl(QStringLiteral("6533_eq_option_2")));
  Click(hs->FindSubControl(QStringLiteral("6533_eq_option_13")));
  auto* name = dynamic_cast<dui::CEditUI*>(hs->FindSubControl(QStringLiteral("custom_eq_name_edit")));
  ASSERT_NE(name, nullptr);
  name->SetText(QStringLiteral("Bass"));
  Click(hs->FindSubControl(QStringLiteral("hs_EQ_btn_save")));
  auto* curves = dynamic_cast<dui::CComboUI*>(hs->FindSubControl(QStringLiteral("custom_eq_name_combo")));
  ASSERT_NE(curves, nullptr);
  ASSERT_EQ(curves->GetCount(), 1);
  EXPECT_EQ(curves->GetCurSel(), 0);
  EXPECT_TRUE(SavePicture(*w, "headset_demo_page6.png"));
  // The same name in other letters: the window says so, nothing is added.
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
  // Leading and trailing spaces and lower case still count as the taken name Bass.
  name->SetText(QStringLiteral(" bass "));
  Click(hs->FindSubControl(QStringLiteral("hs_EQ_btn_save")));
  Settle();
  poll.stop();
  ASSERT_TRUE(shown.has_value()) << "no message";
  EXPECT_EQ(*shown, "This name is already taken. Please choose another one.");
  EXPECT_EQ(curves->GetCount(), 1);
  // Page 7.
  Click(hs->FindSubControl(QStringLiteral("magic_Op_tab")));
  EXPECT_TRUE(SavePicture(*w, "headset_demo_page7.png"));

  // The sound card holds preset 2; the profile the curve.
  const wchar_t* bands[] = {L"EQ_Slider1", L"EQ_Slider2", L"EQ_Slider3", L"EQ_Slider4", L"EQ_Slider5",
                            L"EQ_Slider6", L"EQ_Slider7", L"EQ_Slider8", L"EQ_Slider9", L"EQ_Slider10"};
  // The library returns each band as text in slider order. The profile's curve holds the same ten
  // numbers, because it was saved after preset 2 was applied.
  const std::vector<std::wstring> preset2 = {L"7", L"11", L"6", L"-3", L"-11", L"-1", L"6", L"13", L"6", L"13"};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(LibGet(*lib, audio::kRenderFlow, bands[i]), preset2[i]) << i;
  EXPECT_EQ(LibGet(*lib, audio::kRenderFlow, L"Enable_EQ_GFX"), L"1");
  EXPECT_EQ(hs->Profile().GetCustomEqNames(), std::vector<std::wstring>{L"Bass"});
  EXPECT_EQ(hs->Profile().GetCustomEqValues(0), (std::vector<int>{7, 11, 6, -3, -11, -1, 6, 13, 6, 13}));

  // Page 1: static white, one colour, through the lighting panel.
  Click(hs->FindSubControl(QStringLiteral("deng_Op_tab")));
  auto* mode = dynamic_cast<dui::CComboUI*>(hs->FindSubControl(QStringLiteral("light_combo_modeSelect")));
  ASSERT_NE(mode, nullptr);
  mode->SelectItem(3, false, true);
  Settle();
  auto* multi = dynamic_cast<dui::COptionUI*>(hs->FindSubControl(QStringLiteral("deng_7color_check")));
  ASSERT_NE(multi, nullptr);
  // Multi-colour is clicked only when it is selected, which leaves one colour; an unconditional
  // click would toggle it back on.
  if (multi->IsSelected()) Click(multi);
  for (const char* edit : {"deng_edit_R", "deng_edit_G", "deng_edit_B"}) {
    auto* e = dynamic_cast<dui::CEditUI*>(hs->FindSubControl(QString::fromLatin1(edit)));
    ASSERT_NE(e, nullptr) << edit;
    e->SetText(QStringLiteral("255"));
    // After each value is set, a killfocus notification is sent so the page takes it in as it
    // would when the field loses focus.
    e->SendNotify(QStringLiteral("killfocus"));
    Settle();
  }
  devsim::SimDevice& sim = *program.Demo().Simulator()->Device(devsim::DeviceKind::Headset);
  // The first nine bytes of the headset's memory at address 0 are compared byte for byte with the
  // expected lighting block.
  const std::vector<uint8_t> block = sim.Dump(devsim::Region::Memory, 0, 9);
  EXPECT_EQ(block, (std::vector<uint8_t>{0x00, 0x03, 0x04, 0x02, 0x00, 0x00, 0xFF, 0xFF, 0xFF}));
  const std::array<uint8_t, 7> white = {0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7};
  EXPECT_TRUE(WaitFor([&] { return sim.HeadsetRegisterValues(0x22, 0xAC) == white; }, 5000));
  // The page's LEDs follow.
  EXPECT_TRUE(WaitFor([&] { return hs->LightButton(12) && hs->LightButton(12)->GetLightColor() == 0xFFFFFFFFu; }, 5000));
  EXPECT_TRUE(SavePicture(*w, "headset_demo_page1.png"));

  // Exit is queued so it runs once Run's loop starts, and Run must then return 0.
  QTimer::singleShot(0, [w] { w->ExitProgram(); });
  EXPECT_EQ(program.Run(), 0);
  program.ShutDown();
}

}  // namespace
