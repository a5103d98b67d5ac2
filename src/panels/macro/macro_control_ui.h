#pragma once
// CMacroControlUI: the macro page of a mouse or keyboard. The left column is
// the device's macro library ("macro_name_list", the names of
// "macro.config"); the right column edits the selected macro's events, one
// row per event ("macro_action_list"): recording from the live keyboard and
// mouse, inserting mouse buttons and cursor moves by hand, moving and
// deleting rows, and each row's delay after its event. The file logic is
// config_store::MacroLibrary; this class keeps the list on screen in step.
//
// Its children come from the layout kLayout. A device page holds
//   <MacroControl name="MacroControlItem"><MacroSetControlUI/></MacroControl>
// and the window's builder callback expands "MacroSetControlUI"; a panel
// that joins a window without children builds kLayout itself.
//
// The device object calls SetMacroFolder (its user data folder) and
// LoadMacroList when it builds its page. The main window routes the buttons,
// the list's selection, the context menu and the input hook's messages here
// (shell/routing/macro_rows.cpp). UI thread only.
//
// Recording: StartRecording(mode) locks the editor; the main window then
// installs the input hook, whose messages come to RecordKeyEvent and
// RecordMouseEvent with the variant of the hook mode; StopRecording unlocks.
// Delay modes: 1 the measured time between events, 2 the fixed delay of
// "macro_fixed_time_edit", 3 no delay. The delay of a row is the wait after
// its event, so a measured delay goes to the row before the new one.

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "config_store/macro_file.h"
#include "config_store/macro_library.h"
#include "platform/dui/container.h"
#include "platform/dui/types.h"
#include "platform/input/hook_records.h"

namespace dui {
class CEditUI;
class CListUI;
class CListContainerElementUI;
class COptionUI;
}  // namespace dui

namespace panels {

// Where a recorded event goes (the hook modes 4, 8, 16 and 32).
enum class RecordVariant { kAppend, kInsertBefore, kInsertAfter, kReplace };

enum MacroDelayMode : int { kDelayRecorded = 1, kDelayFixed = 2, kDelayNone = 3 };

class CMacroControlUI : public dui::CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "MacroControl";
  static constexpr const char* kContentClassName = "MacroSetControlUI";
  static constexpr const char* kLayout = "XML\\CustomControlXML\\MacroControl.xml";
  static constexpr const char* kItemName = "MacroControlItem";
  static constexpr const char* kActionMenu = "XML\\Menus\\macro_action_menu.xml";
  static constexpr const char* kRowLayout = "XML\\CustomControlXML\\MacroActionItem.xml";

  // Controls of the layout.
  static constexpr const char* kNameList = "macro_name_list";
  static constexpr const char* kActionList = "macro_action_list";
  static constexpr const char* kNameEdit = "macro_edit_macroname";
  static constexpr const char* kStartButton = "macro_btn_starredio";
  static constexpr const char* kStopButton = "macro_btn_stopredio";
  static constexpr const char* kFixedCheck = "macro_check_time";
  static constexpr const char* kFixedEdit = "macro_fixed_time_edit";
  static constexpr const char* kLeftEdit = "mouse_x_left_edit";
  static constexpr const char* kRightEdit = "mouse_x_right_edit";
  static constexpr const char* kUpEdit = "mouse_y_up_edit";
  static constexpr const char* kDownEdit = "mouse_y_down_edit";
  static constexpr const char* kNameTab = "macro_name_tab";
  static constexpr const char* kActionTab = "macro_tab_macroaction_edit";
  static constexpr const char* kDelayTab = "macro_tab_macrodelay_edit";
  static constexpr const char* kActionLayout = "macro_action_layout";
  static constexpr const char* kMoveLayout = "mouse_move_layout";
  static constexpr const char* kExportButton = "macro_btn_export";
  static constexpr const char* kDeleteButton = "macro_btn_name_sub";
  static constexpr const char* kRenameButton = "macro_btn_name_edit";
  // Parts of an action row.
  static constexpr const char* kRowName = "macro_action";
  static constexpr const char* kRowDelayEdit = "macro_delay";
  static constexpr const char* kRowNameLabel = "macro_action_name";
  static constexpr const char* kRowActionLabel = "macro_action_kind";
  static constexpr const char* kKeyboardStyle = "macro_label_keyboard_style";
  static constexpr const char* kMouseStyle = "macro_label_mouse_style";
  static constexpr const char* kDownStyle = "macro_label_down_style";
  static constexpr const char* kUpStyle = "macro_label_up_style";
  static constexpr const char* kTextStyle = "macro_label_text_style";

  static constexpr int kMaxRows = config_store::kMacroMaxEvents;
  static constexpr int kMaxDelay = config_store::kMacroMaxDelay;
  static constexpr int kRowHeight = 30;
  static constexpr uint32_t kDefaultFixedDelay = 50;
  static constexpr dui::UINT kScrollTimerId = 4101;
  static constexpr dui::UINT kScrollDelayMs = 50;
  // The message InsertMouseAction takes for a cursor move (sub-kind 0 left,
  // 1 right, 2 up, 3 down).
  static constexpr uint32_t kMoveMessage = 0x0200;
  // RenameMacro's name for a blank text.
  static constexpr const char* kBlankNameMarker = "IsEmpty";

  // Language ids of the messages the main window shows for this panel.
  static constexpr const char* kImportUnreadableText = "macro_import_unreadable_text";
  static constexpr const char* kImportNotMacroText = "macro_import_not_macro_text";
  static constexpr const char* kImportFailedText = "macro_import_failed_text";
  static constexpr const char* kExportFailedText = "macro_export_failed_text";
  static constexpr const char* kDeleteFailedText = "macro_delete_failed_text";
  static constexpr const char* kRenameFailedText = "macro_rename_failed_text";
  static constexpr const char* kSaveFailedText = "macro_save_failed_text";
  static constexpr const char* kLoadReportText = "macro_load_report_text";
  static constexpr const char* kFullText = "macro_library_full_text";

  CMacroControlUI();
  ~CMacroControlUI() override;
  QString GetClass() const override;
  void DoInit() override;
  void DoEvent(dui::TEventUI& event) override;

  // ---- the library ----------------------------------------------------------
  void SetMacroFolder(const std::filesystem::path& folder);
  const std::filesystem::path& GetMacroFolder() const { return library_.GetFolder(); }
  // Reads "macro.config" into the name list; nothing is selected afterwards.
  void LoadMacroList();
  // Adds "macro_<n>" (lowest free n), selects and shows it. Empty when the
  // library holds 50 macros or could not be written.
  QString NewMacro();

  struct RenameOutcome {
    config_store::MacroLibrary::RenameResult result = config_store::MacroLibrary::RenameResult::kNoSuchMacro;
    QString name;    // the new name; kBlankNameMarker for a blank text; else empty
    int index = -1;  // the selected macro, -1 without one or for a blank text
  };
  // Renames the selected macro to the text of "macro_edit_macroname".
  RenameOutcome RenameMacro();

  // The selected macro, or -1.
  int GetSelectedMacro() const;
  // Selects macro index (-1: none) without notifications and shows it.
  void SelectMacro(int index);

  // Deletes the selected macro as a whole: its assignments in every profile
  // document of profilePaths are renumbered (config_store::MacroLibrary::
  // DeleteEverywhere, all or nothing), its entry and file go; then the list
  // shows the first macro. deletedIndex (may be null) gets the index, or -1.
  config_store::MacroLibrary::DeleteResult DeleteMacro(const std::vector<std::filesystem::path>& profilePaths,
                                                       int deviceIndex, int* deletedIndex);

  // Adds the macro file at path as a new macro (named after the file) and
  // shows it. Nothing changes unless the file is a macro document.
  config_store::MacroLibrary::ImportResult ImportMacroFile(const std::filesystem::path& path);
  const std::filesystem::path& GetLastImportPath() const { return lastImport_; }
  // Copies the selected macro's file to path. False when nothing was written.
  bool ExportMacroFile(const std::filesystem::path& path);

  // Writes the rows into the selected macro's file. False without a
  // selection or when the file could not be written.
  bool SaveCurrentMacro();
  // Shows the selected macro's events and name (the controls that need a
  // macro are enabled only while one is selected).
  void ShowSelectedMacro();
  std::vector<QString> GetMacroNames() const { return names_; }
  const config_store::MacroLibrary& Library() const { return library_; }

  // ---- the editor -----------------------------------------------------------
  // Locks the editor for recording in `mode` (1, 2 or 3; in mode 2 the fixed
  // delay is read first). False, and nothing changes, without a selected macro.
  bool StartRecording(int mode);
  void StopRecording();
  bool IsRecording() const { return recording_; }
  int GetDelayMode() const { return delayMode_; }
  bool IsFixedDelaySelected() const;
  // Reads "macro_fixed_time_edit"; a value above 65535 is stored and shown as
  // 65535. Returns the stored fixed delay.
  uint32_t ReadFixedDelay();
  uint32_t GetFixedDelay() const { return fixedDelay_; }

  // A key or mouse event from the input hook (message: WM_KEYDOWN ... or
  // WM_LBUTTONDOWN ...).
  void RecordKeyEvent(RecordVariant variant, uint32_t message, const input::KeyHookRecord& record);
  void RecordMouseEvent(RecordVariant variant, uint32_t message, const input::MouseHookRecord& record);

  // A mouse button event (message WM_LBUTTONDOWN ... WM_XBUTTONUP; for the X
  // buttons sub-kind 0 is forward, 1 back) or a cursor move (kMoveMessage,
  // sub-kind 0 left, 1 right, 2 up, 3 down, the distance from its edit), after
  // the selected row (after the first without a selection).
  void InsertMouseAction(uint32_t message, int subKind);

  void MoveActionUp();
  void MoveActionDown();
  void MoveActionToTop();
  void MoveActionToBottom();
  void DeleteAction();
  void DeleteAllActions();

  // Replaces the rows with the events of the macro file at path: what is
  // valid, up to 4000 events; the report says what was left out or changed.
  config_store::MacroReadReport LoadMacroFile(const std::filesystem::path& path);
  // What the last load left out or changed.
  const config_store::MacroReadReport& GetLastLoadReport() const { return lastReport_; }

  // ---- rows -------------------------------------------------------------------
  int GetActionCount() const;
  int GetSelectedAction() const;
  void SelectAction(int row);
  dui::CListContainerElementUI* GetActionRow(int row) const;
  // The event a row holds (its user data), with the delay of its edit.
  config_store::MacroEvent GetActionEvent(int row) const;
  QString GetActionDelayText(int row) const;
  QString GetActionNameText(int row) const;    // the language id of the name label
  QString GetActionActionText(int row) const;  // the action label's text (id), or the distance

  // The stop button on the screen (where its click must not be recorded).
  QRect StopButtonScreenRect() const;
  // Milliseconds clock for delay mode 1 (tests give their own).
  void SetTickSource(std::function<uint64_t()> tick);

  dui::CListUI* GetNameList() const;
  dui::CListUI* GetActionList() const;
  dui::CControlUI* Child(const char* name) const;

 private:
  struct RowLook {
    QString nameText;
    bool mouse = false;
  };
  static RowLook LookOf(const config_store::MacroEvent& event);
  dui::CListContainerElementUI* MakeRow(const config_store::MacroEvent& event, int index);
  void ShowRowEvent(dui::CListContainerElementUI* row, const config_store::MacroEvent& event);
  void SetRowDelay(int row, uint16_t delay);
  void AddRecordedEvent(RecordVariant variant, const config_store::MacroEvent& event);
  uint16_t DelayOfNewEvent();
  void MoveSelectedTo(int target);
  void EnableMacroControls(bool on);
  void SetLocked(bool locked);
  void AddNameItem(const QString& name, const std::string& guid);
  void ClearActions();

  config_store::MacroLibrary library_;
  std::vector<QString> names_;
  std::filesystem::path lastImport_;
  config_store::MacroReadReport lastReport_;

  int delayMode_ = kDelayRecorded;
  uint32_t fixedDelay_ = kDefaultFixedDelay;
  uint64_t lastTick_ = 0;
  bool measured_ = false;  // set by the first recorded event, never cleared
  bool recording_ = false;
  // Repeat filters: the key held down (scan code, extended) and the last
  // mouse message.
  bool keyHeld_ = false;
  uint32_t heldScan_ = 0;
  bool heldExtended_ = false;
  uint32_t lastMouseMessage_ = 0;
  std::function<uint64_t()> tick_;
  mutable QHash<QString, QPointer<dui::CControlUI>> children_;
};

}  // namespace panels
