/*
 * Drives the colour picker's controls, which it finds by name in the skin's control manager m_pm.
 * Notify routes each notification by its type and sender name to an On... handler. The handlers
 * keep colour_ as the current colour and mirror it into the palette, the preview and the red,
 * green and blue edits. Collected slots are loaded from file_ at windowinit and written back
 * through SaveCollectedSoon and SaveCollectedNow, which use collectedTimer_ and
 * lastCollectedWrite_ to space the writes. Presets are saved with paletteIndex_ each time one is
 * chosen, and OnDestroy flushes a write that is still waiting.
 */
#include "shell/colour_select_wnd.h"

#include "panels/light/light_control_ui.h"
#include "platform/dui/button.h"
#include "platform/dui/color_palette.h"
#include "platform/dui/control.h"
#include "platform/sys/tick.h"
#include "shell/main_messages.h"

namespace shell {
namespace {

constexpr const char* kPalette = "Pallet";
constexpr const char* kPreview = "color_show_btn";
constexpr const char* kMultiOption = "7color";
constexpr const char* kMultiLayout = "7color_layout";
constexpr const char* kPresetPrefix = "color_option_";
constexpr const char* kSlotPrefix = "collect_color_option_";
constexpr const char* kEdits[3] = {"color_edit_r", "color_edit_g", "color_edit_b"};
// Opaque white, shown by a slot that holds no collected colour.
constexpr dui::ARGB kEmptySlotColour = 0xFFFFFFFFu;

// Control names match without regard to case, so "OKBTN" in a skin also counts as "okbtn".
bool Is(const QString& name, const char* expected) {
  return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// n of "<prefix><n>" for n 0-19, else -1.
int IndexAfter(const QString& name, const char* prefix) {
  const QLatin1String p(prefix);
  if (!name.startsWith(p, Qt::CaseInsensitive)) return -1;
  const QString digits = name.mid(p.size());
  if (digits.isEmpty() || digits.size() > 2) return -1;
  bool ok = false;
  const int n = digits.toInt(&ok);
  if (!ok || digits.front() == QLatin1Char('+') || n < 0 || n >= config_store::kColourOptionCount) return -1;
  return n;
}

QString IndexedName(const char* prefix, int n) { return QLatin1String(prefix) + QString::number(n); }

}  // namespace

// The timeout writes only if a write is still pending, because SaveCollectedNow may already have
// run and cleared the flag.
CColorSelectWnd::CColorSelectWnd(config_store::ColourOptionFile file) : file_(std::move(file)) {
  collectedTimer_.setSingleShot(true);
  QObject::connect(&collectedTimer_, &QTimer::timeout, [this] {
    if (collectedPending_) SaveCollectedNow();
  });
}

CColorSelectWnd::~CColorSelectWnd() = default;

dui::CControlUI* CColorSelectWnd::Find(const char* name) const {
  return m_pm.FindControl(QLatin1String(name));
}

dui::COptionUI* CColorSelectWnd::Preset(int n) const {
  return dynamic_cast<dui::COptionUI*>(m_pm.FindControl(IndexedName(kPresetPrefix, n)));
}

dui::COptionUI* CColorSelectWnd::Slot(int n) const {
  // The range check matters because collectedSlot_ can be -1, which gives no slot.
  if (n < 0 || n >= config_store::kColourOptionCount) return nullptr;
  return dynamic_cast<dui::COptionUI*>(m_pm.FindControl(IndexedName(kSlotPrefix, n)));
}

// --- operations ------------------------------------------------------------------

void CColorSelectWnd::SetColour(dui::ARGB c) {
  if (dui::CControlUI* preview = Find(kPreview)) {
    // The image is dropped first so the plain colour shows, not the multicolour picture.
    preview->SetBkImage(QString());
    preview->SetBkColor(c);
  }
  SetPaletteColour(c);
  colour_ = c;
  ShowChannels(c);
}

void CColorSelectWnd::SetMultiColour(bool on) {
  multiColour_ = on;
  if (auto* option = dynamic_cast<dui::COptionUI*>(Find(kMultiOption))) option->Selected(on, false);
  SetPreviewPicture(on);
}

void CColorSelectWnd::SetMultiColourAvailable(bool on) {
  auto* option = dynamic_cast<dui::COptionUI*>(Find(kMultiOption));
  if (option) option->SetEnabled(on);
  if (dui::CControlUI* layout = Find(kMultiLayout)) layout->SetVisible(on);
  if (!on && option) option->Selected(false, false);
}

void CColorSelectWnd::ApplyCurrentColour() {
  dui::COptionUI* slot = Slot(collectedSlot_);
  // A slot is filled only while it is selected; with no selected slot, a new colour only changes
  // the preview.
  if (slot && slot->IsSelected()) {
    slot->SetBkColor(colour_);
    slot->SetSelectedBkColor(colour_);
    // This user-data mark is what OnWindowInit and OnCollectedSlotChosen test to tell a filled
    // slot from an empty one.
    slot->SetUserData(QString::fromLatin1(config_store::kCollectedMark.data(), config_store::kCollectedMark.size()));
    slot->SetBorderSize(0);
    SaveCollectedSoon();
  }
  SetPreviewColour(colour_);
  // Also clears the preview picture, so the plain colour becomes visible.
  SetMultiColour(false);
}

// --- pieces ----------------------------------------------------------------------

void CColorSelectWnd::ShowChannels(dui::ARGB c) {
  // Alpha is ignored; 0xFF3080C0 shows 48, 128 and 192.
  const int channels[3] = {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                           static_cast<int>(c & 0xFF)};
  for (int i = 0; i < 3; ++i) {
    if (dui::CControlUI* edit = Find(kEdits[i])) edit->SetText(QString::number(channels[i]));
  }
}

void CColorSelectWnd::SetPaletteColour(dui::ARGB c) {
  if (auto* palette = dynamic_cast<dui::CColorPaletteUI*>(Find(kPalette))) palette->SetSelectColor(c);
}

void CColorSelectWnd::SetPreviewColour(dui::ARGB c) {
  if (dui::CControlUI* preview = Find(kPreview)) preview->SetBkColor(c);
}

void CColorSelectWnd::SetPreviewPicture(bool multiColour) {
  if (dui::CControlUI* preview = Find(kPreview)) {
    preview->SetBkImage(multiColour ? QString::fromLatin1(kMultiColourImage) : QString());
  }
}

void CColorSelectWnd::SavePresets() {
  config_store::PresetColours colours;
  for (int i = 0; i < config_store::kColourOptionCount; ++i) {
    // A preset whose control is missing leaves its entry in colours untouched.
    if (dui::COptionUI* option = Preset(i)) colours[i] = option->GetBkColor();
  }
  file_.SavePresets(colours, paletteIndex_);
}

void CColorSelectWnd::SaveCollectedSoon() {
  const uint32_t now = sys::GetTickCount();
  // Unsigned subtraction keeps this right when the tick count wraps past 2^32.
  const uint32_t since = now - lastCollectedWrite_;
  // Trace with the 200 ms interval: a write at tick 1000, then a call at 1050, gives since = 50,
  // so the call is queued and the timer waits 150 ms. The very first call writes at once because
  // collectedWritten_ is still false.
  if (!collectedPending_ && (!collectedWritten_ || since >= static_cast<uint32_t>(kCollectedWriteIntervalMs))) {
    SaveCollectedNow();
    return;
  }
  collectedPending_ = true;
  if (!collectedTimer_.isActive()) {
    // A pending write whose interval has already passed is started with no delay.
    const int wait = since >= static_cast<uint32_t>(kCollectedWriteIntervalMs)
                         ? 0
                         : kCollectedWriteIntervalMs - static_cast<int>(since);
    collectedTimer_.start(wait);
  }
}

void CColorSelectWnd::SaveCollectedNow() {
  // The timer is stopped and the flag cleared first, so a queued timeout does not write a second
  // time.
  collectedTimer_.stop();
  collectedPending_ = false;
  config_store::CollectedColours collected;
  for (int i = 0; i < config_store::kColourOptionCount; ++i) {
    if (dui::COptionUI* option = Slot(i)) {
      // The user data is stored with the colour so the filled-slot mark survives a reload.
      collected[i] = config_store::CollectedColour{option->GetBkColor(), option->GetUserData().toStdString()};
    }
  }
  file_.SaveCollected(collected, collectedSlot_);
  lastCollectedWrite_ = sys::GetTickCount();
  collectedWritten_ = true;
}

// --- notifications ---------------------------------------------------------------

void CColorSelectWnd::OnWindowInit() {
  // The fields are pushed to the controls before the null check, so a missing file still leaves
  // the edits and preview showing colour_.
  const Json::Value doc = file_.ReadForWindow();
  SetColour(colour_);
  SetMultiColour(multiColour_);
  if (doc.isNull()) return;
  // paletteIndex_ keeps kInitialPaletteIndex unless the file stores an index.
  if (std::optional<int> index = config_store::ColourOptionFile::StoredPaletteIndex(doc)) paletteIndex_ = *index;
  for (int i = 0; i < config_store::kColourOptionCount; ++i) {
    const std::optional<config_store::CollectedColour> stored = config_store::ColourOptionFile::StoredCollected(doc, i);
    dui::COptionUI* slot = Slot(i);
    if (!stored || !slot) continue;
    const QString userData = QString::fromStdString(stored->userData);
    // Every stored slot is reset to white first and keeps its stored colour only when its user
    // data equals the mark.
    slot->SetBkColor(kEmptySlotColour);
    slot->SetSelectedBkColor(kEmptySlotColour);
    slot->SetUserData(userData);
    if (userData.compare(QLatin1String(config_store::kCollectedMark.data()), Qt::CaseInsensitive) == 0) {
      slot->SetBkColor(stored->colour);
      slot->SetSelectedBkColor(stored->colour);
      slot->SetBorderSize(0);
    }
  }
  if (config_store::ColourOptionFile::HasStoredCollectedSlot(doc)) collectedSlot_ = -1;
}

void CColorSelectWnd::OnPresetChosen(int n) {
  paletteIndex_ = n;
  // Presets are saved with the new index before the colour is read; a missing preset control gives
  // colour 0.
  SavePresets();
  dui::COptionUI* option = Preset(n);
  colour_ = option ? option->GetBkColor() : 0;
  SetPaletteColour(colour_);
  ApplyCurrentColour();
  ShowChannels(colour_);
}

void CColorSelectWnd::OnCollectedSlotChosen(int n) {
  collectedSlot_ = n;
  dui::COptionUI* slot = Slot(n);
  // Selecting an empty slot only records it, so the next colour chosen fills it through
  // ApplyCurrentColour. A filled slot saves the new selection at once and shows its colour without
  // changing colour_.
  if (!slot || slot->GetUserData() != QLatin1String(config_store::kCollectedMark.data())) return;
  SaveCollectedNow();
  const dui::ARGB c = slot->GetBkColor();
  SetPreviewColour(c);
  SetMultiColour(false);
  SetPaletteColour(c);
  ShowChannels(c);
}

void CColorSelectWnd::OnPaletteChanged() {
  auto* palette = dynamic_cast<dui::CColorPaletteUI*>(Find(kPalette));
  if (!palette) return;
  // A drag sends many colorchanged notifications; each one reaches SaveCollectedSoon through
  // ApplyCurrentColour, which spaces the writes.
  colour_ = palette->GetSelectColor();
  ApplyCurrentColour();
  ShowChannels(colour_);
}

void CColorSelectWnd::OnChannelEdited() {
  int channels[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    dui::CControlUI* edit = Find(kEdits[i]);
    if (!edit) continue;
    channels[i] = panels::ColourChannelFromText(edit->GetText());
    // The edit shows the value taken ("300" shows "255", "" and "-5" show "0").
    edit->SetText(QString::number(channels[i]));
  }
  // Alpha is always set to opaque; 255, 128 and 0 give 0xFFFF8000.
  colour_ = 0xFF000000u | (static_cast<dui::ARGB>(channels[0]) << 16) | (static_cast<dui::ARGB>(channels[1]) << 8) |
            static_cast<dui::ARGB>(channels[2]);
  SetPaletteColour(colour_);
  ApplyCurrentColour();
}

void CColorSelectWnd::OnOk() {
  if (!Find(kPalette)) {
    Close(kNoPalette);
    return;
  }
  // OK returns the preview's colour, not colour_, because selecting a filled slot changes only the
  // preview.
  if (dui::CControlUI* preview = Find(kPreview)) colour_ = preview->GetBkColor();
  Close(kChosen);
}

void CColorSelectWnd::Notify(dui::TNotifyUI& msg) {
  // Without a sender the name is empty, so only windowinit can act on it.
  const QString name = msg.pSender ? msg.pSender->GetName() : QString();
  const QString& type = msg.sType;
  if (type == QLatin1String("windowinit")) {
    OnWindowInit();
  } else if (type == QLatin1String("selectchanged")) {
    if (int n = IndexAfter(name, kPresetPrefix); n >= 0) {
      OnPresetChosen(n);
      return;
    }
    if (int n = IndexAfter(name, kSlotPrefix); n >= 0) {
      OnCollectedSlotChosen(n);
      return;
    }
  } else if (type == QLatin1String("colorchanged")) {
    if (Is(name, kPalette)) {
      OnPaletteChanged();
      return;
    }
  } else if (type == QLatin1String("killfocus")) {
    for (const char* edit : kEdits) {
      if (Is(name, edit)) {
        OnChannelEdited();
        return;
      }
    }
  } else if (type == QLatin1String("checkclick")) {
    if (Is(name, kMultiOption)) {
      auto* option = dynamic_cast<dui::COptionUI*>(msg.pSender);
      // The option's state is read after the click rather than toggled, so the flag follows the
      // control.
      multiColour_ = option && option->IsSelected();
      SetPreviewPicture(multiColour_);
      return;
    }
  } else if (type == QLatin1String("click")) {
    if (Is(name, "okbtn")) {
      OnOk();
      return;
    }
    if (Is(name, "closebtn") || Is(name, "laterbtn")) {
      Close(kClosed);
      return;
    }
    // Caption buttons and "menubtn" are consumed here; any other click goes on to the base class.
    if (HandleCaptionButton(name) || Is(name, "menubtn")) return;
  }
  // Any notification not handled above reaches CToolWnd, including selectchanged from controls
  // whose names carry no usable index.
  CToolWnd::Notify(msg);
}

dui::LRESULT CColorSelectWnd::HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam,
                                                  bool& handled) {
  if (message == WM_APPLY_LANGUAGE) {
    handled = true;
    // After a language change the root is laid out again and the window repainted.
    if (dui::CControlUI* root = m_pm.GetRoot()) root->NeedUpdate();
    m_pm.Invalidate();
    return 0;
  }
  return CToolWnd::HandleCustomMessage(message, wParam, lParam, handled);
}

dui::LRESULT CColorSelectWnd::OnDestroy(dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) {
  // The last colour of a drag is written even when the window closes first.
  if (collectedPending_) SaveCollectedNow();
  return CToolWnd::OnDestroy(wParam, lParam, handled);
}

}  // namespace shell
