// The main window's colour picker and audio-light style window.

#include "devices/mouse/tessaron_mouse_device.h"
#include "platform/ipc/program_service.h"
#include "platform/sys/debug_output.h"
#include "shell/colour_select_wnd.h"
#include "shell/main_wnd.h"
#include "shell/music_wnd.h"

namespace shell {
namespace {

constexpr dui::DWORD kToolWindowStyle = dui::WS_POPUP | dui::WS_VISIBLE;
constexpr dui::DWORD kToolWindowExStyle = dui::WS_EX_TOOLWINDOW;

// Forgets the window's handle when the modal run ends, however it ends.
class HandleSlot {
 public:
  HandleSlot(dui::HWND& slot, dui::HWND handle) : slot_(slot) { slot_ = handle; }
  ~HandleSlot() { slot_ = nullptr; }
  HandleSlot(const HandleSlot&) = delete;
  HandleSlot& operator=(const HandleSlot&) = delete;

 private:
  dui::HWND& slot_;
};

// Adapts PickColour to the mouse pages' stage-colour interface: false leaves `chosen` untouched
// when the user closes without choosing or a picker is already open.
class WindowStagePicker : public devices::IStageColourPicker {
 public:
  explicit WindowStagePicker(CMainWnd& window) : window_(window) {}
  bool PickColour(uint32_t current, uint32_t* chosen) override {
    const std::optional<dui::ARGB> colour = window_.PickColour(current);
    if (!colour) return false;
    *chosen = *colour;
    return true;
  }

 private:
  CMainWnd& window_;
};

}  // namespace

devices::IStageColourPicker* CMainWnd::StageColourPicker() {
  // Made on first request and kept, so every mouse page built afterwards shares one picker object.
  if (!stagePicker_) stagePicker_ = std::make_shared<WindowStagePicker>(*this);
  return stagePicker_.get();
}

std::optional<dui::ARGB> CMainWnd::PickColour(dui::ARGB initial) {
  // Checked before building a picker; the overload checks again for callers that pass their own.
  if (colorWnd_) return std::nullopt;
  CColorSelectWnd picker;
  return PickColour(picker, initial);
}

std::optional<dui::ARGB> CMainWnd::PickColour(CColorSelectWnd& picker, dui::ARGB initial) {
  if (colorWnd_) return std::nullopt;
  if (!picker.Create(GetHWND(), QStringLiteral("PalletDialog"), kToolWindowStyle, kToolWindowExStyle, 0, 0, 800, 572)) {
    return std::nullopt;
  }
  picker.SetWindowDpi(m_pm.GetDPI());
  // Sets colorWnd_ only after Create succeeds, so a failed creation never marks a picker as open;
  // on every return path below, the slot's destructor clears it again, and IsColourPickerOpen sees
  // true for the whole modal run.
  HandleSlot slot(colorWnd_, picker.GetHWND());
  picker.SetColour(initial);
  picker.SetMultiColourAvailable(false);
  picker.CenterWindow();
  // Any result other than kChosen counts as closing without choosing.
  if (picker.ShowModal() != CColorSelectWnd::kChosen) return std::nullopt;
  return picker.GetColour();
}

void CMainWnd::OpenStyleWindow() {
  if (styleWnd_) return;
  MusicWnd window;
  OpenStyleWindow(window);
}

void CMainWnd::OpenStyleWindow(MusicWnd& window) {
  if (styleWnd_) return;
  // Like the picker, created at 0,0 with a fixed size and centred afterwards.
  if (!window.Create(GetHWND(), QStringLiteral("  "), kToolWindowStyle, kToolWindowExStyle, 0, 0, 369, 276)) return;
  if (!window.HasStyleControls()) {
    // A broken layout: the window cannot edit styles, so it does not open.
    sys::DebugOut("GetAudioLightInfo control is NULL");
    window.DestroyWindow();
    return;
  }
  window.SetWindowDpi(m_pm.GetDPI());
  const config_store::AudioStyleSet set = audioStyles_.Load();
  HandleSlot slot(styleWnd_, window.GetHWND());
  window.SetStyles(set);
  window.CenterWindow();
  // On cancel neither the companion nor the file changes.
  if (window.ShowModal() != MusicWnd::kConfirmed) return;
  const config_store::AudioStyleSet chosen = window.GetStyles();
  // The companion gets the levels first, then the keeper and "AudioFile.json" take the set.
  SendStyleToCompanion(chosen);
  audioStyles_.Store(chosen);
  audioStyles_.SaveFile();
}

void CMainWnd::RestoreDefaultAudioStyles() { audioStyles_.RestoreDefault(); }

void CMainWnd::SendStyleToCompanion(const config_store::AudioStyleSet& set) {
  // Without a service nothing is sent; the current set's three levels go in index order 0, 1, 2.
  if (!service_) return;
  const std::array<uint8_t, 3>& levels = set.CurrentLevels();
  service_->SendCompanionStyle(levels[0], levels[1], levels[2]);
  sys::DebugOut("2222222222");
}

}  // namespace shell
