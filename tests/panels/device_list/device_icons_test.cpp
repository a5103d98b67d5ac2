// Icons and name texts of the device list by device type.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSet>

#include <cstdlib>

#include "device_list_test_util.h"
#include "panels/device_list/device_icons.h"

namespace {

// One row of the expected table: type and sub-type in, the icon file prefix out. An empty prefix
// means no icons.
struct IconCase {
  int type;
  int subType;
  const char* prefix;
};

TEST(DeviceIconsTest, PrefixByTypeAndSubType) {
  // Among these rows, only type 3 depends on the sub-type: 0 gives hard_mp, 1 gives soft_mp, 2
  // gives none. Types 0, 6, 9 and 255 fall back to the prefix "unknow", spelled as it stands.
  const IconCase cases[] = {
      {1, 0, "kb"},     {1, 5, "kb"},       {2, 0, "ms"},      {2, 1, "ms"},     {3, 0, "hard_mp"},
      {3, 1, "soft_mp"}, {3, 2, ""},        {4, 0, "hd"},      {7, 0, "hd"},     {7, 3, "hd"},
      {5, 0, "hub"},    {0, 0, "unknow"},   {6, 0, "unknow"},  {9, 0, "unknow"}, {255, 0, "unknow"},
  };
  for (const IconCase& c : cases) {
    // The streamed type and sub-type identify which row failed.
    EXPECT_EQ(panels::DeviceIconPrefix(c.type, c.subType), QString::fromLatin1(c.prefix))
        << "type " << c.type << " sub-type " << c.subType;
  }
}

TEST(DeviceIconsTest, FileNamesAndNameTextOfTheKeyboard) {
  // Each path is common/device_ico/ plus the prefix plus a suffix: "kb" gives
  // kb_device_normal.png. The name text id is the prefix plus "_device_name_text".
  const panels::DeviceIcons icons = panels::DeviceIconsFor(1, 0);
  EXPECT_EQ(icons.normal, "common/device_ico/kb_device_normal.png");
  EXPECT_EQ(icons.selected, "common/device_ico/kb_device_selected.png");
  EXPECT_EQ(icons.synchroNormal, "common/device_ico/kb_device_synchro_normal.png");
  EXPECT_EQ(icons.synchroSelected, "common/device_ico/kb_device_synchro_selected.png");
  EXPECT_EQ(icons.nameTextId, "kb_device_name_text");
}

TEST(DeviceIconsTest, AMousePadOfAnotherSubTypeGetsNoIcons) {
  // Sub-type 2 has no prefix, so both the file names and the name text id come back empty rather
  // than as paths built on an empty prefix.
  const panels::DeviceIcons icons = panels::DeviceIconsFor(3, 2);
  EXPECT_TRUE(icons.normal.isEmpty());
  EXPECT_TRUE(icons.nameTextId.isEmpty());
}

// Every picture the table names is shipped, with a name text in both languages.
TEST(DeviceIconsTest, EveryIconIsShipped) {
  const QString skin = talvo::test::SkinDir();
  // One pair per distinct prefix. Type 7 shares "hd" with type 4, and (0, 0) covers the "unknow"
  // fallback used by the other unknown types.
  for (const auto& [type, sub] : {std::pair{1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, 0}, {0, 0}}) {
    const panels::DeviceIcons icons = panels::DeviceIconsFor(type, sub);
    for (const QString& file : {icons.normal, icons.selected, icons.synchroNormal, icons.synchroSelected}) {
      // The table's paths are relative to the skin directory.
      EXPECT_TRUE(QFile::exists(skin + "/" + file)) << file.toStdString();
    }
    for (const char* lan : {"/lan_en.xml", "/lan_cn.xml"}) {
      QFile f(skin + lan);
      // If a language file cannot be opened, there is nothing to search, so the test stops here.
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      // A plain byte search for id="..." in the raw file, not an XML parse.
      EXPECT_TRUE(f.readAll().contains(("id=\"" + icons.nameTextId + "\"").toUtf8()))
          << icons.nameTextId.toStdString() << " in " << lan;
    }
  }
}

using DeviceOptionLook = talvo::test::DeviceListWindow;

TEST_F(DeviceOptionLook, SettingTheTypeSetsTheIconsAndTheNameText) {
  panels::CDeviceOptionUI* entry = AddEntry();
  ASSERT_NE(entry, nullptr);
  // Type 2 is expected to write the ms prefix into both options' images and into the name label's
  // text id.
  entry->SetDeviceType(2, 0);
  auto* select = dynamic_cast<dui::COptionUI*>(entry->FindSubControl("device_select"));
  auto* synchro = dynamic_cast<dui::COptionUI*>(entry->FindSubControl("synchro_device_select"));
  auto* name = entry->FindSubControl("device_name_text");
  // dynamic_cast gives null if the layout supplies a different class, so the test stops before any
  // dereference.
  ASSERT_TRUE(select && synchro && name);
  EXPECT_EQ(select->GetNormalImage(), "common/device_ico/ms_device_normal.png");
  EXPECT_EQ(select->GetSelectedImage(), "common/device_ico/ms_device_selected.png");
  EXPECT_EQ(synchro->GetNormalImage(), "common/device_ico/ms_device_synchro_normal.png");
  EXPECT_EQ(synchro->GetSelectedImage(), "common/device_ico/ms_device_synchro_selected.png");
  EXPECT_EQ(name->GetTextId(), "ms_device_name_text");
  // The text comes from lan_en.xml, which the fixture loads in SetUp.
  EXPECT_EQ(name->GetText(), "Mouse");
}

TEST_F(DeviceOptionLook, SelectionAndSynchroSelectionAreTheEntrysOptions) {
  panels::CDeviceOptionUI* entry = AddEntry();
  ASSERT_NE(entry, nullptr);
  entry->SetDeviceType(1, 0);
  // A newly built entry starts out unselected.
  EXPECT_FALSE(entry->IsSelected());
  entry->SetSelected(true);
  EXPECT_TRUE(entry->IsSelected());
  auto* synchro = dynamic_cast<dui::COptionUI*>(entry->FindSubControl("synchro_device_select"));
  // The synchro option is set directly; IsSynchroSelected reads that option's state.
  synchro->Selected(true, false);
  EXPECT_TRUE(entry->IsSynchroSelected());
  entry->ClearSynchroSelection();
  EXPECT_FALSE(entry->IsSynchroSelected());
  // In these steps IsConnected follows the entry's visibility.
  entry->SetVisible(true);
  EXPECT_TRUE(entry->IsConnected());
  entry->SetVisible(false);
  EXPECT_FALSE(entry->IsConnected());
}

}  // namespace

namespace {

// The list as the user sees it: four entries (the second selected, the
// fourth marked for synchronisation) and a mouse's power display. The icon
// of each entry is drawn where its option is. With TALVO_TEST_SHOT_DIR set
// the picture is written there as "device_list.png".
TEST_F(DeviceOptionLook, EntriesShowTheirIconsNamesAndThePowerDisplay) {
  // By the table above, these types give four different prefixes: ms, kb, hard_mp and hd.
  const int types[] = {2, 1, 3, 7};
  std::vector<panels::CDeviceOptionUI*> entries;
  for (int type : types) {
    panels::CDeviceOptionUI* entry = AddEntry();
    ASSERT_NE(entry, nullptr);
    entry->SetDeviceType(type, 0);
    // Visible, so that each entry is laid out and drawn in the grab.
    entry->SetVisible(true);
    entries.push_back(entry);
  }
  entries[1]->SetSelected(true);
  // Marks the fourth entry for synchronisation.
  dynamic_cast<dui::COptionUI*>(entries[3]->FindSubControl("synchro_device_select"))->Selected(true, false);
  panels::CMpDevicePowerUI* power = AddPowerDisplay();
  ASSERT_NE(power, nullptr);
  power->SetDeviceType(2);
  const uint8_t report[6] = {76, 2, 0, 1, 0, 0};
  // By the decoding tests in power_display_test.cpp, this report is level 76, state 2 (on
  // battery), wireless byte 1 and phone kind 0.
  power->SetPowerData(report, sizeof report);
  // Settle lets layout and painting catch up before the rectangles and pixels are read.
  window_->Settle();
  const QImage shot = window_->GetWidget()->grab().toImage();
  // The picture is saved only when the variable is set.
  if (const char* dir = std::getenv("TALVO_TEST_SHOT_DIR")) shot.save(QString::fromLocal8Bit(dir) + "/device_list.png");
  for (panels::CDeviceOptionUI* entry : entries) {
    dui::CControlUI* icon = entry->FindSubControl("device_select");
    const QRect r = icon->GetPos();
    // The icon's tile has a border line and a glyph: more than one colour inside.
    QSet<QRgb> colours;
    // Samples every second pixel, inset 2 px from each edge. A tile 40 px square at the origin has
    // bottom() 39, so y runs 2 to 36: 18 rows times 18 columns, 324 samples.
    for (int y = r.top() + 2; y < r.bottom() - 2; y += 2)
      for (int x = r.left() + 2; x < r.right() - 2; x += 2) colours.insert(shot.pixel(x, y));
    // More than three distinct colours, so a flat fill or a missing image fails; the message names
    // the device type.
    EXPECT_GT(colours.size(), 3) << entry->GetDeviceType();
  }
}

}  // namespace
