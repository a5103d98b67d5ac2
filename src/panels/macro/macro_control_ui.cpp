/*
 * Macro editor panel with two parts: a list of named macros kept by a MacroLibrary folder, and,
 * for the selected macro, an action list with one row per MacroEvent. The names list, names_ and
 * the library's entries are kept parallel by index. Each action row stores its event as JSON text
 * in its user data and shows a name label, a down/up label and a delay edit; SaveCurrentMacro
 * reads the delays back from the edits before handing the events to the library. Recording runs
 * between StartRecording and StopRecording while the caller feeds hook records to RecordKeyEvent
 * and RecordMouseEvent. AddRecordedEvent then appends, inserts or replaces a row and gives the
 * measured delay to the row before the new one. Controls are found by name and cached; when one is
 * missing, operations return early.
 */
#include "panels/macro/macro_control_ui.h"

#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "config_store/json_file_util.h"
#include "config_store/text_util.h"
#include "controls/redio_macro_button_ui.h"
#include "panels/macro/macro_key_table.h"
#include "platform/dui/button.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/label.h"
#include "platform/dui/list.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/tick.h"

namespace panels {
namespace {

namespace fs = std::filesystem;
using config_store::MacroEvent;

// Files beyond this size are no macro a user made.
constexpr std::uintmax_t kMaxMacroFileBytes = 16u << 20;

// An action row: a right click selects it and opens the context menu (the
// main window opens "macro_action_menu.xml" on its "itemactivate").
class CMacroActionRowUI : public dui::CListContainerElementUI {
 public:
  // The row is selected first, so the menu acts on the clicked row and not on the earlier
  // selection. The base handler is skipped for this event.
  void DoEvent(dui::TEventUI& event) override {
    if (event.Type == dui::UIEVENT_RBUTTONUP && isEnabled() && IsMouseEnabled()) {
      if (GetOwner() && !IsSelected()) GetOwner()->SelectItem(GetIndex(), false, true);
      Activate();
      return;
    }
    CListContainerElementUI::DoEvent(event);
  }
};

// Rows are added and removed while the list is out of sight, so that the
// list lays its rows out once instead of once per row.
class HiddenWhileBuilding {
 public:
  // shown_ records whether this guard hid the control, so the destructor restores only what it
  // hid. A control that was already hidden stays hidden, and QPointer skips a control destroyed
  // before the scope ends.
  explicit HiddenWhileBuilding(dui::CControlUI* control) : control_(control), shown_(control && control->IsVisible()) {
    if (shown_) control_->SetVisible(false);
  }
  ~HiddenWhileBuilding() {
    if (shown_ && control_) control_->SetVisible(true);
  }
  HiddenWhileBuilding(const HiddenWhileBuilding&) = delete;
  HiddenWhileBuilding& operator=(const HiddenWhileBuilding&) = delete;

 private:
  QPointer<dui::CControlUI> control_;
  bool shown_;
};

// The leading unsigned decimal number of a text, as the C library reads it
// (spaces, then digits; anything after is ignored; no digits: 0), saturating.
uint64_t LeadingUnsigned(const QString& text) {
  // Trimming removes the blanks, and any non-digit, a sign included, stops the loop. So "-5" reads
  // as 0 and " 12ab" as 12.
  const QString t = text.trimmed();
  uint64_t value = 0;
  for (QChar ch : t) {
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) break;
    value = value * 10 + static_cast<uint64_t>(ch.unicode() - '0');
    // The value is at most 0xFFFFFFFF before each step, so value*10+9 cannot overflow 64 bits.
    // "99999999999" returns 4294967295.
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFull;
  }
  return value;
}

QString Utf8(const std::wstring& w) { return QString::fromStdString(config_store::WideToUtf8(w)); }
std::wstring Wide(const QString& s) { return config_store::Utf8ToWide(s.toStdString()); }

// The text form kept in a row's user data, which ParseEventText reads back.
QString EventText(const MacroEvent& event) {
  return QString::fromStdString(config_store::JsonFileUtil::StyledText(config_store::MacroEventToJson(event)));
}

// The event a row's user data holds; nothing when it is not an event.
std::optional<MacroEvent> ParseEventText(const QString& text) {
  // The text is wrapped as {"Events":[...]} so the same reader that loads macro files checks it;
  // an event the reader rejects gives nothing.
  if (text.isEmpty()) return std::nullopt;
  Json::Value doc(Json::objectValue);
  Json::Value events(Json::arrayValue);
  events.append(config_store::JsonFileUtil::ParseJsonText(text.toStdString()));
  doc["Events"] = events;
  const std::vector<MacroEvent> read = config_store::ReadMacroEvents(doc);
  if (read.empty()) return std::nullopt;
  return read.front();
}

}  // namespace

CMacroControlUI::CMacroControlUI() : tick_([] { return sys::TickMs(); }) {}

CMacroControlUI::~CMacroControlUI() = default;

QString CMacroControlUI::GetClass() const { return QString::fromLatin1(kClassName); }

// The layout is built only when the panel has no children yet. The fixed-delay edit is given
// fixedDelay_ only if it is empty, and the macro controls start disabled when no macro is
// selected.
void CMacroControlUI::DoInit() {
  CHorizontalLayoutUI::DoInit();
  if (GetCount() == 0) {
    dui::CDialogBuilder builder;
    if (!builder.Create(QString::fromLatin1(kLayout), nullptr, GetManager(), this)) {
      sys::DebugOutF("CMacroControlUI: layout %s could not be built", kLayout);
    }
  }
  if (auto* edit = dynamic_cast<dui::CEditUI*>(Child(kFixedEdit))) {
    if (edit->GetText().isEmpty()) edit->SetText(QString::number(fixedDelay_));
  }
  if (dui::CControlUI* stop = Child(kStopButton)) stop->SetVisible(false);
  if (GetSelectedMacro() < 0) EnableMacroControls(false);
}

void CMacroControlUI::DoEvent(dui::TEventUI& event) {
  // The scroll timer is set after a row is added. It is killed at once, so each SetTimer gives one
  // scroll to the current selection.
  if (event.Type == dui::UIEVENT_TIMER && event.wParam == kScrollTimerId) {
    KillTimer(kScrollTimerId);
    if (dui::CListUI* list = GetActionList()) {
      const int sel = list->GetCurSel();
      if (sel >= 0) list->EnsureVisible(sel);
    }
    return;
  }
  CHorizontalLayoutUI::DoEvent(event);
}

dui::CControlUI* CMacroControlUI::Child(const char* name) const {
  // The layout's controls stay for the panel's life; a search would walk
  // every event row, which a long macro has thousands of.
  const QString key = QString::fromLatin1(name);
  auto it = children_.constFind(key);
  // A cached pointer that became null (its control destroyed) falls through to a new search.
  // Misses are not cached, so a missing control is searched for on each call.
  if (it != children_.constEnd() && *it) return it->data();
  dui::CControlUI* c = FindSubControl(key);
  if (c) children_.insert(key, c);
  return c;
}

dui::CListUI* CMacroControlUI::GetNameList() const { return dynamic_cast<dui::CListUI*>(Child(kNameList)); }

dui::CListUI* CMacroControlUI::GetActionList() const { return dynamic_cast<dui::CListUI*>(Child(kActionList)); }

void CMacroControlUI::SetTickSource(std::function<uint64_t()> tick) {
  // A null function restores the default millisecond tick source.
  tick_ = tick ? std::move(tick) : std::function<uint64_t()>([] { return sys::TickMs(); });
}

// ---- the library --------------------------------------------------------------

void CMacroControlUI::SetMacroFolder(const fs::path& folder) { library_.SetFolder(folder); }

// The row's user data holds the macro's guid; its text is the shown name.
void CMacroControlUI::AddNameItem(const QString& name, const std::string& guid) {
  dui::CListUI* list = GetNameList();
  if (!list) return;
  auto* item = new dui::CListLabelElementUI();
  item->SetFixedHeight(kRowHeight);
  item->SetText(name);
  item->SetUserData(QString::fromStdString(guid));
  list->Add(item);
}

// Everything is cleared before reloading, so names_ and the list rows match library_.Entries() by
// index. Without a folder both stay empty, and ShowSelectedMacro then disables the macro controls.
void CMacroControlUI::LoadMacroList() {
  names_.clear();
  if (dui::CListUI* list = GetNameList()) list->RemoveAll();
  if (GetMacroFolder().empty()) {
    ShowSelectedMacro();
    return;
  }
  library_.Load();
  for (const config_store::MacroEntry& e : library_.Entries()) {
    names_.push_back(Utf8(e.name));
    AddNameItem(names_.back(), e.guid);
  }
  ShowSelectedMacro();
}

// Gives empty text when there is no folder or the library cannot create the macro. Otherwise the
// new entry is appended to names_ and the list, and is selected.
QString CMacroControlUI::NewMacro() {
  if (GetMacroFolder().empty()) return {};
  const int index = library_.NewMacro();
  if (index < 0) return {};
  const config_store::MacroEntry& e = library_.Entries()[static_cast<size_t>(index)];
  names_.push_back(Utf8(e.name));
  AddNameItem(names_.back(), e.guid);
  SelectMacro(index);
  return names_.back();
}

// Blank text (per IsBlankText) returns kBlank with the marker name and no index, without asking
// the library. Only kDone changes names_, the list row and the edit.
CMacroControlUI::RenameOutcome CMacroControlUI::RenameMacro() {
  using R = config_store::MacroLibrary::RenameResult;
  RenameOutcome out;
  const int index = GetSelectedMacro();
  if (index < 0) return out;
  auto* edit = dynamic_cast<dui::CEditUI*>(Child(kNameEdit));
  const QString text = edit ? edit->GetText() : QString();
  if (config_store::IsBlankText(Wide(text))) {
    out.result = R::kBlank;
    out.name = QString::fromLatin1(kBlankNameMarker);
    return out;
  }
  out.index = index;
  out.result = library_.Rename(index, Wide(text));
  if (out.result != R::kDone) return out;
  out.name = text;
  names_[static_cast<size_t>(index)] = text;
  if (dui::CListUI* list = GetNameList()) {
    if (dui::CControlUI* item = list->GetItemAt(index)) item->SetText(text);
  }
  if (edit) edit->SetText(text);
  return out;
}

int CMacroControlUI::GetSelectedMacro() const {
  dui::CListUI* list = GetNameList();
  if (!list || list->GetCount() == 0) return -1;
  const int sel = list->GetCurSel();
  // A selection beyond the library's count gives -1, so the list and the library cannot be indexed
  // out of step.
  return sel >= 0 && sel < library_.Count() ? sel : -1;
}

void CMacroControlUI::SelectMacro(int index) {
  if (dui::CListUI* list = GetNameList()) {
    // An index outside the list clears the selection; ShowSelectedMacro then shows the empty
    // state.
    list->SelectItem(index >= 0 && index < list->GetCount() ? index : -1, false, false);
    if (index >= 0) list->EnsureVisible(index);
  }
  ShowSelectedMacro();
}

// *deletedIndex stays -1 unless the library deleted the macro. On success the name and list row at
// the same index go, the actions are cleared and the first remaining macro, or none, is selected.
config_store::MacroLibrary::DeleteResult CMacroControlUI::DeleteMacro(const std::vector<fs::path>& profilePaths,
                                                                      int deviceIndex, int* deletedIndex) {
  if (deletedIndex) *deletedIndex = -1;
  config_store::MacroLibrary::DeleteResult r;
  const int k = GetSelectedMacro();
  if (k < 0) {
    r.error = config_store::MacroLibrary::DeleteResult::kNoSuchMacro;
    return r;
  }
  r = library_.DeleteEverywhere(k, profilePaths, deviceIndex);
  if (!r.ok()) return r;
  if (deletedIndex) *deletedIndex = k;
  names_.erase(names_.begin() + k);
  if (dui::CListUI* list = GetNameList()) list->RemoveAt(k);
  ClearActions();
  SelectMacro(names_.empty() ? -1 : 0);
  return r;
}

config_store::MacroLibrary::ImportResult CMacroControlUI::ImportMacroFile(const fs::path& path) {
  config_store::MacroLibrary::ImportResult r;
  if (path.empty()) {
    r.error = config_store::MacroLibrary::ImportResult::kEmptyPath;
    return r;
  }
  // Without a folder there is nowhere to write the imported file, which is reported as
  // kWriteFailed.
  if (GetMacroFolder().empty()) {
    r.error = config_store::MacroLibrary::ImportResult::kWriteFailed;
    return r;
  }
  r = library_.Import(path);
  if (!r.ok()) return r;
  lastImport_ = path;
  const config_store::MacroEntry& e = library_.Entries()[static_cast<size_t>(r.index)];
  names_.push_back(Utf8(e.name));
  AddNameItem(names_.back(), e.guid);
  SelectMacro(r.index);
  return r;
}

bool CMacroControlUI::ExportMacroFile(const fs::path& path) {
  const int index = GetSelectedMacro();
  // False for an empty path or when no macro is selected; otherwise the library's result.
  if (path.empty() || index < 0) return false;
  return library_.Export(index, path);
}

bool CMacroControlUI::SaveCurrentMacro() {
  const int index = GetSelectedMacro();
  // A selected entry with an empty guid counts as not saveable.
  if (index < 0 || library_.Entries()[static_cast<size_t>(index)].guid.empty()) return false;
  std::vector<MacroEvent> events;
  const int n = GetActionCount();
  events.reserve(static_cast<size_t>(n));
  // Rows are saved in list order. The walk stops at a missing row or one with empty user data, so
  // the rows after it are not saved, and it skips rows whose event does not parse.
  for (int i = 0; i < n; ++i) {
    dui::CListContainerElementUI* row = GetActionRow(i);
    if (!row) break;
    auto* edit = dynamic_cast<dui::CEditUI*>(row->FindSubControl(QString::fromLatin1(kRowDelayEdit)));
    const QString text = edit ? edit->GetText() : QString();
    // "12ms" reads as 12 and "70000" as the cap, and the edit is rewritten to that number.
    const uint64_t typed = LeadingUnsigned(text);
    const auto delay = static_cast<uint16_t>(std::min<uint64_t>(typed, kMaxDelay));
    // The edit shows what is stored: "0" for an empty edit, 65535 at most.
    if (edit && edit->GetText() != QString::number(delay)) edit->SetText(QString::number(delay));
    if (row->GetUserData().isEmpty()) break;
    std::optional<MacroEvent> event = ParseEventText(row->GetUserData());
    if (!event) continue;
    event->delay = delay;
    row->SetUserData(EventText(*event));
    events.push_back(*event);
  }
  const bool saved = library_.SaveEvents(index, events);
  if (!saved) sys::DebugOutF("macro %d could not be saved", index);
  return saved;
}

void CMacroControlUI::ShowSelectedMacro() {
  const int index = GetSelectedMacro();
  auto* nameEdit = dynamic_cast<dui::CEditUI*>(Child(kNameEdit));
  // With no macro selected, or an entry without a guid, the name edit gets a single space, the
  // actions and the last read report are cleared, and the controls are disabled.
  if (index < 0 || library_.Entries()[static_cast<size_t>(index)].guid.empty()) {
    if (nameEdit) nameEdit->SetText(QStringLiteral(" "));
    ClearActions();
    lastReport_ = {};
    EnableMacroControls(false);
    return;
  }
  EnableMacroControls(true);
  const std::optional<fs::path> file = library_.MacroFilePath(index);
  // Without a file path for the macro, the action list is emptied instead of being loaded.
  if (file) {
    LoadMacroFile(*file);
  } else {
    ClearActions();
    lastReport_ = {};
  }
  if (nameEdit) nameEdit->SetText(names_[static_cast<size_t>(index)]);
}

void CMacroControlUI::EnableMacroControls(bool on) {
  // The controls that act on a selected macro.
  for (const char* name : {kActionLayout, kMoveLayout, kExportButton, kDeleteButton, kRenameButton}) {
    if (dui::CControlUI* c = Child(name)) c->SetEnabled(on);
  }
}

// ---- recording ------------------------------------------------------------------

bool CMacroControlUI::IsFixedDelaySelected() const {
  auto* check = dynamic_cast<dui::COptionUI*>(Child(kFixedCheck));
  return check && check->IsSelected();
}

// Returns the stored value when the edit is missing. The edit is rewritten only when the value or
// its text changed, and the caret goes to the end: "0100" becomes "100".
uint32_t CMacroControlUI::ReadFixedDelay() {
  auto* edit = dynamic_cast<dui::CEditUI*>(Child(kFixedEdit));
  if (!edit) return fixedDelay_;
  const uint64_t typed = LeadingUnsigned(edit->GetText());
  const auto value = static_cast<uint32_t>(std::min<uint64_t>(typed, kMaxDelay));
  if (typed != fixedDelay_ || edit->GetText() != QString::number(value)) {
    edit->SetText(QString::number(value));
    const int end = static_cast<int>(edit->GetText().size());
    edit->SetSel(end, end);
    fixedDelay_ = value;
  }
  return fixedDelay_;
}

bool CMacroControlUI::StartRecording(int mode) {
  if (GetSelectedMacro() < 0) return false;
  // Any mode other than fixed or none measures the real time between events.
  delayMode_ = (mode == kDelayFixed || mode == kDelayNone) ? mode : kDelayRecorded;
  // The clock starts here, so the first measured delay counts from the start of recording.
  lastTick_ = tick_();
  // Fixed mode takes the edit's current value before the first event uses it.
  if (delayMode_ == kDelayFixed) ReadFixedDelay();
  // Nothing is held at the start: a key or click that was pending when the
  // last recording stopped must not hide the first one of this recording.
  keyHeld_ = false;
  lastMouseMessage_ = 0;
  recording_ = true;
  SetLocked(true);
  return true;
}

void CMacroControlUI::StopRecording() {
  recording_ = false;
  SetLocked(false);
}

// While locked, the name tab and action list ignore the mouse, the action and delay tabs are
// disabled, and Start is swapped for Stop. Stop pulses when it is a CRedioMacroButtonUI.
void CMacroControlUI::SetLocked(bool locked) {
  for (const char* name : {kNameTab, kActionList}) {
    if (dui::CControlUI* c = Child(name)) c->SetMouseEnabled(!locked);
  }
  for (const char* name : {kActionTab, kDelayTab}) {
    if (dui::CControlUI* c = Child(name)) c->SetEnabled(!locked);
  }
  if (dui::CControlUI* c = Child(kStartButton)) c->SetVisible(!locked);
  if (dui::CControlUI* c = Child(kStopButton)) {
    c->SetVisible(locked);
    if (auto* pulse = dynamic_cast<controls::CRedioMacroButtonUI*>(c)) {
      if (locked) pulse->StartPulse();
      else pulse->StopPulse();
    }
  }
}

// Fixed mode gives fixedDelay_ and none gives 0. Recorded mode gives the milliseconds since the
// last call and restarts the clock, capped at kMaxDelay: lastTick_ 1000 and now 1250 give 250. A
// clock that went back gives 0.
uint16_t CMacroControlUI::DelayOfNewEvent() {
  switch (delayMode_) {
    case kDelayFixed:
      return static_cast<uint16_t>(std::min<uint32_t>(fixedDelay_, kMaxDelay));
    case kDelayNone:
      return 0;
    default: {
      const uint64_t now = tick_();
      const uint64_t elapsed = now >= lastTick_ ? now - lastTick_ : 0;
      lastTick_ = now;
      return static_cast<uint16_t>(std::min<uint64_t>(elapsed, kMaxDelay));
    }
  }
}

void CMacroControlUI::RecordKeyEvent(RecordVariant variant, uint32_t message, const input::KeyHookRecord& record) {
  const bool down = message == input::WM_KEYDOWN || message == input::WM_SYSKEYDOWN;
  const bool extended = (record.flags & input::LLKHF_EXTENDED) != 0;
  if (down) {
    // Only the last pressed key is tracked. A repeated down for the same scan code and extended
    // flag is dropped, and its up clears the held state.
    if (keyHeld_ && heldScan_ == record.scanCode && heldExtended_ == extended) return;  // auto-repeat
    keyHeld_ = true;
    heldScan_ = record.scanCode;
    heldExtended_ = extended;
  } else if (keyHeld_ && heldScan_ == record.scanCode && heldExtended_ == extended) {
    keyHeld_ = false;
  }
  // The held state is updated even when the key is not in the table or is dropped below.
  const std::optional<int> row = FindMacroKeyByScan(record.scanCode, extended);
  if (!row) return;
  const MacroKeyRow& key = MacroKeyTable()[static_cast<size_t>(*row)];
  MacroEvent event;
  // A key with a usage records as a normal key, otherwise as a modifier key; a key with neither
  // records nothing.
  if (key.usage != 0) {
    event.type = config_store::kMacroKey;
    event.button = key.usage;
  } else if (key.modifier != 0) {
    event.type = config_store::kMacroModifierKey;
    event.button = key.modifier;
  } else {
    return;
  }
  event.down = down;
  AddRecordedEvent(variant, event);
}

QRect CMacroControlUI::StopButtonScreenRect() const {
  dui::CControlUI* stop = Child(kStopButton);
  // A missing Stop button gives an empty rectangle, which contains no point.
  if (!stop) return {};
  return QRect(stop->mapToGlobal(QPoint(0, 0)), stop->size());
}

void CMacroControlUI::RecordMouseEvent(RecordVariant variant, uint32_t message,
                                       const input::MouseHookRecord& record) {
  // For X buttons the high word of mouseData names the button, which picks the table row.
  const std::optional<int> row = FindMacroMouseRow(message, input::HighWord(record.mouseData));
  if (!row) return;
  // A message equal to the last recorded one is dropped, so two downs in a row record once. The
  // stop click's message is remembered too, before it is dropped below.
  if (message == lastMouseMessage_) return;
  lastMouseMessage_ = message;
  if ((message == input::WM_LBUTTONDOWN || message == input::WM_LBUTTONUP) &&
      StopButtonScreenRect().contains(QPoint(record.x, record.y))) {
    return;  // the click that stops the recording
  }
  const MacroMouseRow& m = MacroMouseTable()[static_cast<size_t>(*row)];
  MacroEvent event;
  event.type = m.type;
  event.button = m.button;
  event.down = m.down;
  AddRecordedEvent(variant, event);
}

// Replace needs a selection and rewrites that row in place: it keeps the row's delay, and its down
// flag when the event parses, and takes type and button from the recording. Append and the inserts
// are limited to kMaxRows.
void CMacroControlUI::AddRecordedEvent(RecordVariant variant, const MacroEvent& recorded) {
  dui::CListUI* list = GetActionList();
  if (!list) return;
  const int count = list->GetCount();
  const int selected = list->GetCurSel();
  if (variant != RecordVariant::kAppend && selected < 0) return;

  if (variant == RecordVariant::kReplace) {
    dui::CListContainerElementUI* row = GetActionRow(selected);
    if (!row) return;
    std::optional<MacroEvent> kept = ParseEventText(row->GetUserData());
    MacroEvent event = kept.value_or(MacroEvent{});
    event.type = recorded.type;
    event.button = recorded.button;
    if (!kept) event.down = recorded.down;
    // The value is not used; the call only restarts the clock, so the next row's delay counts from
    // this event.
    DelayOfNewEvent();  // keeps the measured clock moving
    measured_ = true;
    ShowRowEvent(row, event);
    row->SetUserData(EventText(event));
    return;
  }

  if (count >= kMaxRows) return;
  const uint16_t measuredDelay = DelayOfNewEvent();
  int at = count;
  // A delay is the time between an event and the next one, so the measured value goes to the row
  // before the new one. Append to 3 rows: at 3, measuredRow 2. InsertBefore at selection 1: at 1,
  // measuredRow 0, and row 2 (the one that was selected) stays selected. InsertAfter at selection
  // 1: at 2, measuredRow 1.
  int measuredRow = count - 1;
  int selectAfter = -1;
  if (variant == RecordVariant::kInsertBefore) {
    at = selected;
    measuredRow = at - 1;
    selectAfter = selected + 1;
  } else if (variant == RecordVariant::kInsertAfter) {
    at = selected + 1;
    measuredRow = selected;
  }
  MacroEvent event = recorded;
  // The new event gets the fixed delay only in fixed mode and when rows already exist; otherwise 0
  // until the next event measures it.
  event.delay = (count == 0 || delayMode_ != kDelayFixed) ? 0 : measuredDelay;
  MakeRow(event, at);
  // The earlier row gets the delay only when measured_ is set, which this method does after its
  // first event.
  if (count > 0 && measured_ && measuredRow >= 0) SetRowDelay(measuredRow, measuredDelay);
  measured_ = true;
  list->SelectItem(selectAfter >= 0 ? selectAfter : at, false, false);
  SetTimer(kScrollTimerId, kScrollDelayMs);
}

// Writes both the stored event and the edit. The edit changes even when the user data does not
// parse.
void CMacroControlUI::SetRowDelay(int index, uint16_t delay) {
  dui::CListContainerElementUI* row = GetActionRow(index);
  if (!row) return;
  std::optional<MacroEvent> event = ParseEventText(row->GetUserData());
  if (event) {
    event->delay = delay;
    row->SetUserData(EventText(*event));
  }
  if (auto* edit = dynamic_cast<dui::CEditUI*>(row->FindSubControl(QString::fromLatin1(kRowDelayEdit)))) {
    edit->SetText(QString::number(delay));
  }
}

// ---- rows ---------------------------------------------------------------------------

CMacroControlUI::RowLook CMacroControlUI::LookOf(const MacroEvent& event) {
  RowLook look;
  switch (event.type) {
    case config_store::kMacroKey:
      if (std::optional<int> row = FindMacroUsageRow(event.button)) {
        look.nameText = QString::fromStdString(MacroKeyTextId(*row));
      }
      break;
    case config_store::kMacroModifierKey:
      if (std::optional<int> row = FindMacroModifierRow(event.button)) {
        look.nameText = QString::fromStdString(MacroKeyTextId(*row));
      }
      break;
    default:
      look.mouse = true;
      if (std::optional<int> row = FindMacroMouseRowOfEvent(event.type, event.button, event.down)) {
        look.nameText = QString::fromLatin1(MacroMouseTable()[static_cast<size_t>(*row)].textId);
      }
      break;
  }
  return look;
}

// The index is clamped to 0..count, so -1 inserts at the top and a large index appends. If the row
// layout fails or lacks the delay edit, a plain row with both labels and a number-only edit of 6
// characters is built instead.
dui::CListContainerElementUI* CMacroControlUI::MakeRow(const MacroEvent& event, int index) {
  dui::CListUI* list = GetActionList();
  if (!list) return nullptr;
  auto* row = new CMacroActionRowUI();
  row->SetName(QString::fromLatin1(kRowName));
  row->SetFixedHeight(kRowHeight);
  row->SetVisible(false);  // filled out of sight, shown once complete
  list->AddAt(row, std::clamp(index, 0, list->GetCount()));
  dui::CDialogBuilder builder;
  if (!builder.Create(QString::fromLatin1(kRowLayout), nullptr, GetManager(), row) ||
      !row->FindSubControl(QString::fromLatin1(kRowDelayEdit))) {
    sys::DebugOutF("CMacroControlUI: %s could not be built", kRowLayout);
    auto* box = new dui::CHorizontalLayoutUI();
    row->Add(box);
    auto* name = new dui::CLabelUI();
    name->SetName(QString::fromLatin1(kRowNameLabel));
    box->Add(name);
    auto* kind = new dui::CLabelUI();
    kind->SetName(QString::fromLatin1(kRowActionLabel));
    box->Add(kind);
    auto* edit = new dui::CEditUI();
    edit->SetName(QString::fromLatin1(kRowDelayEdit));
    edit->SetNumberOnly(true);
    edit->SetMaxChar(6);
    box->Add(edit);
  }
  if (auto* delay = dynamic_cast<dui::CEditUI*>(row->FindSubControl(QString::fromLatin1(kRowDelayEdit)))) {
    // The page's text style, then the edit's own look from the row layout.
    delay->ApplyStyle(QString::fromLatin1(kTextStyle));
    delay->SetBkColor(0xFF444444);
    delay->SetFixedHeight(25);
    delay->SetText(QString::number(event.delay));
  }
  ShowRowEvent(row, event);
  row->SetUserData(EventText(event));
  row->SetVisible(true);
  return row;
}

// Needs both labels. The name label shows its text as a language id, while move events show the
// distance (button) as a plain number.
void CMacroControlUI::ShowRowEvent(dui::CListContainerElementUI* row, const MacroEvent& event) {
  dui::CControlUI* name = row ? row->FindSubControl(QString::fromLatin1(kRowNameLabel)) : nullptr;
  dui::CControlUI* action = row ? row->FindSubControl(QString::fromLatin1(kRowActionLabel)) : nullptr;
  if (!name || !action) return;
  const RowLook look = LookOf(event);
  name->ApplyStyle(QString::fromLatin1(look.mouse ? kMouseStyle : kKeyboardStyle));
  name->SetResourceText(true);
  name->SetText(look.nameText);
  const bool move = event.type == config_store::kMacroHorizontalMove || event.type == config_store::kMacroVerticalMove;
  if (move) {
    action->ApplyStyle(QString::fromLatin1(kTextStyle));
    action->SetResourceText(false);
    action->SetText(QString::number(event.button));
  } else {
    // The style gives the label its text (a language id).
    action->ApplyStyle(QString::fromLatin1(event.down ? kDownStyle : kUpStyle));
  }
}

int CMacroControlUI::GetActionCount() const {
  dui::CListUI* list = GetActionList();
  return list ? list->GetCount() : 0;
}

int CMacroControlUI::GetSelectedAction() const {
  dui::CListUI* list = GetActionList();
  return list ? list->GetCurSel() : -1;
}

void CMacroControlUI::SelectAction(int row) {
  if (dui::CListUI* list = GetActionList()) list->SelectItem(row, false, false);
}

dui::CListContainerElementUI* CMacroControlUI::GetActionRow(int row) const {
  dui::CListUI* list = GetActionList();
  return list ? dynamic_cast<dui::CListContainerElementUI*>(list->GetItemAt(row)) : nullptr;
}

// The delay comes from the row's edit, not the stored text, so a typed but unsaved delay counts,
// capped at kMaxDelay. User data that does not parse gives a default event.
config_store::MacroEvent CMacroControlUI::GetActionEvent(int index) const {
  dui::CListContainerElementUI* row = GetActionRow(index);
  if (!row) return {};
  MacroEvent event = ParseEventText(row->GetUserData()).value_or(MacroEvent{});
  event.delay = static_cast<uint16_t>(std::min<uint64_t>(LeadingUnsigned(GetActionDelayText(index)), kMaxDelay));
  return event;
}

QString CMacroControlUI::GetActionDelayText(int index) const {
  dui::CListContainerElementUI* row = GetActionRow(index);
  auto* edit = row ? dynamic_cast<dui::CEditUI*>(row->FindSubControl(QString::fromLatin1(kRowDelayEdit))) : nullptr;
  return edit ? edit->GetText() : QString();
}

QString CMacroControlUI::GetActionNameText(int index) const {
  dui::CListContainerElementUI* row = GetActionRow(index);
  dui::CControlUI* label = row ? row->FindSubControl(QString::fromLatin1(kRowNameLabel)) : nullptr;
  // Gives the label's text id, not the displayed text.
  return label ? label->GetTextId() : QString();
}

QString CMacroControlUI::GetActionActionText(int index) const {
  dui::CListContainerElementUI* row = GetActionRow(index);
  dui::CControlUI* label = row ? row->FindSubControl(QString::fromLatin1(kRowActionLabel)) : nullptr;
  return label ? label->GetTextId() : QString();
}

void CMacroControlUI::ClearActions() {
  dui::CListUI* list = GetActionList();
  // An empty list is left alone and not hidden and shown again.
  if (!list || list->GetCount() == 0) return;
  HiddenWhileBuilding quiet(list);
  list->RemoveAll();
}

void CMacroControlUI::InsertMouseAction(uint32_t message, int subKind) {
  dui::CListUI* list = GetActionList();
  if (!list) return;
  MacroEvent event;
  // Moves: subKind 0 left, 1 right, 2 up, 3 down. The first two are horizontal, and down is true
  // for left and up.
  if (message == kMoveMessage) {
    static constexpr const char* kEdits[] = {kLeftEdit, kRightEdit, kUpEdit, kDownEdit};
    if (subKind < 0 || subKind > 3) return;
    auto* edit = dynamic_cast<dui::CEditUI*>(Child(kEdits[subKind]));
    event.type = subKind < 2 ? config_store::kMacroHorizontalMove : config_store::kMacroVerticalMove;
    event.down = subKind == 0 || subKind == 2;
    // The event carries the distance in 8 bits.
    event.button = static_cast<uint8_t>(LeadingUnsigned(edit ? edit->GetText() : QString()) & 0xFF);
  } else {
    uint16_t xButton = 0;
    if (message == input::WM_XBUTTONDOWN || message == input::WM_XBUTTONUP) {
      // subKind 1 picks XBUTTON1; any other subKind picks XBUTTON2.
      xButton = subKind == 1 ? input::XBUTTON1 : input::XBUTTON2;
    }
    const std::optional<int> row = FindMacroMouseRow(message, xButton);
    if (!row) return;
    const MacroMouseRow& m = MacroMouseTable()[static_cast<size_t>(*row)];
    event.type = m.type;
    event.button = m.button;
    event.down = m.down;
  }
  const int count = list->GetCount();
  if (count >= kMaxRows) {
    sys::DebugOutF("macro: %d rows, no more can be inserted", kMaxRows);
    return;
  }
  // Uses the stored fixed delay without reading the edit again.
  event.delay = static_cast<uint16_t>(std::min<uint32_t>(fixedDelay_, kMaxDelay));
  const int selected = list->GetCurSel();
  // The new row goes after the selection, at 1 when rows exist but none is selected, and at 0 in
  // an empty list.
  const int at = count == 0 ? 0 : (selected >= 0 ? selected + 1 : 1);
  MakeRow(event, at);
  list->SelectItem(at, false, false);
  SetTimer(kScrollTimerId, kScrollDelayMs);
}

// The row is rebuilt from GetActionEvent, so its typed delay moves with it. target is its index
// after the move: moving row 2 to 3 removes row 2, then inserts at 3.
void CMacroControlUI::MoveSelectedTo(int target) {
  dui::CListUI* list = GetActionList();
  if (!list) return;
  const int from = list->GetCurSel();
  dui::CListContainerElementUI* row = GetActionRow(from);
  if (!row) return;
  MacroEvent event = GetActionEvent(from);
  {
    HiddenWhileBuilding quiet(list);
    list->RemoveAt(from);
    MakeRow(event, target);
    list->SelectItem(target, false, false);
  }
  // The scroll happens after the guard has shown the list again.
  list->EnsureVisible(target);
}

void CMacroControlUI::MoveActionUp() {
  const int sel = GetSelectedAction();
  // Row 0 or no selection does nothing; the Down and Bottom moves do nothing on the last row.
  if (sel > 0) MoveSelectedTo(sel - 1);
}

void CMacroControlUI::MoveActionDown() {
  const int sel = GetSelectedAction();
  if (sel >= 0 && sel < GetActionCount() - 1) MoveSelectedTo(sel + 1);
}

void CMacroControlUI::MoveActionToTop() {
  const int sel = GetSelectedAction();
  if (sel > 0) MoveSelectedTo(0);
}

void CMacroControlUI::MoveActionToBottom() {
  const int sel = GetSelectedAction();
  if (sel >= 0 && sel < GetActionCount() - 1) MoveSelectedTo(GetActionCount() - 1);
}

void CMacroControlUI::DeleteAction() {
  dui::CListUI* list = GetActionList();
  const int sel = GetSelectedAction();
  if (!list || sel < 0) return;
  HiddenWhileBuilding quiet(list);
  list->RemoveAt(sel);
  // The row that took its place stays selected, so rows can be deleted in turn.
  const int count = list->GetCount();
  if (count > 0) list->SelectItem(std::min(sel, count - 1), false, false);
}

void CMacroControlUI::DeleteAllActions() {
  ClearActions();
}

config_store::MacroReadReport CMacroControlUI::LoadMacroFile(const fs::path& path) {
  // The list is cleared first, so a file that fails to load leaves no rows from the previous
  // macro.
  ClearActions();
  lastReport_ = {};
  std::error_code ec;
  if (!fs::exists(path, ec)) return lastReport_;  // a macro not saved yet has no events
  const std::uintmax_t size = fs::file_size(path, ec);
  // An unreadable or oversized file is not parsed and is reported as one bad event.
  if (ec || size > kMaxMacroFileBytes) {
    sys::DebugOutF("macro file %s is not read (%s)", path.c_str(), ec ? "unreadable" : "too large");
    lastReport_.badEvents = 1;
    return lastReport_;
  }
  const Json::Value document = config_store::JsonFileUtil().ParseJsonFile(path);
  // The reader fills lastReport_ with the events it left out or adjusted.
  const std::vector<MacroEvent> events = config_store::ReadMacroEvents(document, &lastReport_);
  dui::CListUI* list = GetActionList();
  if (!list) return lastReport_;
  {
    HiddenWhileBuilding quiet(list);
    // Rows are appended in file order while the list is hidden.
    for (const MacroEvent& e : events) MakeRow(e, list->GetCount());
  }
  if (!lastReport_.Clean()) {
    sys::DebugOutF("macro file %s: %d events left out, %d delays adjusted", path.c_str(), lastReport_.LeftOut(),
                   lastReport_.Adjusted());
  }
  return lastReport_;
}

}  // namespace panels
