#pragma once
// CColorSelectWnd: the colour picker. A palette, twenty preset colours,
// twenty slots of collected colours kept in "color_option_info.config",
// decimal red, green and blue edits, a preview and a multicolour option.
// It runs modally over the main window and closes with
//   0 (kClosed)      "closebtn", "laterbtn", or closed through the desktop;
//   1 (kChosen)      "okbtn": GetColour() is the colour of the preview;
//   2 (kNoPalette)   "okbtn" in a layout without the palette "Pallet".
//
// Collected colours: selecting an empty slot and then choosing a colour
// (palette, preset or edits) fills the slot; selecting a filled slot shows
// its colour. While the palette is dragged the file is written at most every
// kCollectedWriteIntervalMs; the last colour is always written, at the
// latest when the window closes.

#include <QTimer>

#include <cstdint>

#include "config_store/colour_option_file.h"
#include "platform/dui/types.h"
#include "shell/tool_wnd.h"

namespace dui {
class CControlUI;
class COptionUI;
}

namespace shell {

class CColorSelectWnd : public CToolWnd {
 public:
  static constexpr dui::UINT kClosed = 0;
  static constexpr dui::UINT kChosen = 1;
  static constexpr dui::UINT kNoPalette = 2;
  static constexpr int kCollectedWriteIntervalMs = 200;
  static constexpr int kInitialPaletteIndex = 4;
  // The preview's picture while the multicolour option is on.
  static constexpr const char* kMultiColourImage = "common/base1.png";

  explicit CColorSelectWnd(config_store::ColourOptionFile file = config_store::ColourOptionFile::Standard());
  ~CColorSelectWnd() override;

  // The preview loses its picture and shows c, the palette selects c, the
  // edits show its channels; c becomes the current colour.
  void SetColour(dui::ARGB c);
  dui::ARGB GetColour() const { return colour_; }
  // Sets the flag and the option "7color" (without a notification); the
  // preview shows the multicolour picture while it is on.
  void SetMultiColour(bool on);
  bool GetMultiColour() const { return multiColour_; }
  // Enables "7color" and shows "7color_layout" as `on` says; off also
  // clears the option (without a notification).
  void SetMultiColourAvailable(bool on);
  // The selected collected slot (when it is selected) takes the current
  // colour and is saved; the preview shows it; multicolour off.
  void ApplyCurrentColour();

  int GetPaletteIndex() const { return paletteIndex_; }
  // -1: no slot.
  int GetCollectedSlot() const { return collectedSlot_; }
  const config_store::ColourOptionFile& File() const { return file_; }

 protected:
  QString GetWindowClassName() const override { return QStringLiteral("ColorSelectWnd"); }
  QString GetSkinFile() override { return QStringLiteral("PalletDialog.xml"); }
  void Notify(dui::TNotifyUI& msg) override;
  dui::LRESULT HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override;
  dui::LRESULT OnDestroy(dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override;

 private:
  void OnWindowInit();
  void OnPresetChosen(int n);
  void OnCollectedSlotChosen(int n);
  void OnPaletteChanged();
  void OnChannelEdited();
  void OnOk();
  void ShowChannels(dui::ARGB c);
  void SetPaletteColour(dui::ARGB c);
  void SetPreviewColour(dui::ARGB c);
  void SetPreviewPicture(bool multiColour);
  void SavePresets();
  // Writes the collected colours now, or (during a drag) a little later.
  void SaveCollectedSoon();
  void SaveCollectedNow();
  dui::COptionUI* Preset(int n) const;
  dui::COptionUI* Slot(int n) const;
  dui::CControlUI* Find(const char* name) const;

  config_store::ColourOptionFile file_;
  dui::ARGB colour_ = 0;
  bool multiColour_ = false;
  int paletteIndex_ = kInitialPaletteIndex;
  int collectedSlot_ = 0;
  QTimer collectedTimer_;
  bool collectedPending_ = false;
  uint32_t lastCollectedWrite_ = 0;
  bool collectedWritten_ = false;
};

}  // namespace shell
