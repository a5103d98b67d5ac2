/*
 * Runs the audio-light style editor over its own AudioStyleSet in set_. On windowinit the sliders
 * get the range 0 to kLevelMax, the tab of the stored current style is selected, its levels are
 * loaded and every name edit is filled. After that, Notify writes each change straight into set_:
 * a tab selection sets current, a slider move sets one level of the selected style, and losing
 * focus commits a name. Controls are found by a fixed prefix plus a 1-based style number, while
 * set_ counts styles from 0.
 */
#include "shell/music_wnd.h"

#include "platform/dui/button.h"
#include "platform/dui/control.h"
#include "platform/dui/edit.h"
#include "platform/dui/slider.h"

namespace shell {
namespace {

constexpr const char* kTabPrefix = "audio_select_tab";
constexpr const char* kNamePrefix = "audio_edit_name";
constexpr const char* kSliders[3] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};
constexpr int kStyles = config_store::kAudioStyleCount;

bool Is(const QString& name, const char* expected) {
  return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// k of "<prefix><k>" for k 1-4, else 0.
int StyleNumberAfter(const QString& name, const char* prefix) {
  const QLatin1String p(prefix);
  // Exactly one character must follow the prefix. "audio_select_tab2" gives 2, while
  // "audio_select_tab12" or "audio_select_tab5" gives 0. Callers treat 0 as no match.
  if (name.size() != p.size() + 1 || !name.startsWith(p, Qt::CaseInsensitive)) return 0;
  const QChar d = name.back();
  return d >= QLatin1Char('1') && d <= QLatin1Char('4') ? d.digitValue() : 0;
}

// Numbered("audio_edit_name", 3) gives "audio_edit_name3".
QString Numbered(const char* prefix, int k) { return QLatin1String(prefix) + QString::number(k); }

}  // namespace

const char* MusicWnd::FallbackName(int style) {
  static constexpr const char* kNames[kStyles] = {"第一组", "第二组", "第三组", "第四组"};
  // A style outside 0 to kStyles - 1 gets an empty string.
  return style >= 0 && style < kStyles ? kNames[style] : "";
}

bool MusicWnd::HasStyleControls() const {
  for (int k = 1; k <= kStyles; ++k) {
    // Each of the four tabs and the three sliders must exist with the right control type; a single
    // missing one fails the whole check.
    if (!dynamic_cast<dui::COptionUI*>(m_pm.FindControl(Numbered(kTabPrefix, k)))) return false;
  }
  for (const char* slider : kSliders) {
    if (!dynamic_cast<dui::CSliderUI*>(m_pm.FindControl(QLatin1String(slider)))) return false;
  }
  return true;
}

void MusicWnd::ShowLevels(int style) {
  if (style < 0 || style >= kStyles) return;
  for (int c = 0; c < 3; ++c) {
    if (auto* slider = dynamic_cast<dui::CSliderUI*>(m_pm.FindControl(QLatin1String(kSliders[c])))) {
      // Levels are indexed [style][channel], with channels in slider order: r, g, b.
      slider->SetValue(set_.levels[style][c]);
    }
  }
}

int MusicWnd::SelectedStyle() const {
  for (int k = 1; k <= kStyles; ++k) {
    auto* tab = dynamic_cast<dui::COptionUI*>(m_pm.FindControl(Numbered(kTabPrefix, k)));
    // Tab k maps back to style k - 1. With no tab selected, edits go to style 0.
    if (tab && tab->IsSelected()) return k - 1;
  }
  return 0;
}

void MusicWnd::OnWindowInit() {
  for (const char* name : kSliders) {
    if (auto* slider = dynamic_cast<dui::CSliderUI*>(m_pm.FindControl(QLatin1String(name)))) {
      slider->SetMinValue(0);
      slider->SetMaxValue(kLevelMax);
    }
  }
  // A stored current of kStyles or more selects no tab and loads no levels.
  if (set_.current < kStyles) {
    if (auto* tab = dynamic_cast<dui::COptionUI*>(m_pm.FindControl(Numbered(kTabPrefix, set_.current + 1)))) {
      tab->Selected(true, true);
    }
    ShowLevels(set_.current);
  }
  for (int k = 1; k <= kStyles; ++k) {
    if (dui::CControlUI* edit = m_pm.FindControl(Numbered(kNamePrefix, k))) {
      edit->SetText(QString::fromStdString(set_.names[k - 1]));
      // A long name shows its beginning.
      if (auto* line = dynamic_cast<dui::CEditUI*>(edit)) line->SetSel(0, 0);
    }
  }
}

void MusicWnd::Notify(dui::TNotifyUI& msg) {
  const QString name = msg.pSender ? msg.pSender->GetName() : QString();
  const QString& type = msg.sType;
  if (type == QLatin1String("windowinit")) {
    OnWindowInit();
  } else if (type == QLatin1String("selectchanged")) {
    // Only tab names give a nonzero k. Other selectchanged events fall through to CToolWnd.
    if (const int k = StyleNumberAfter(name, kTabPrefix)) {
      auto* tab = dynamic_cast<dui::COptionUI*>(msg.pSender);
      // The tab that loses the selection also reports selectchanged, so only the newly selected
      // tab changes current and the sliders.
      if (tab && tab->IsSelected()) {
        set_.current = static_cast<uint8_t>(k - 1);
        ShowLevels(k - 1);
      }
      return;
    }
  } else if (type == QLatin1String("valuechanged")) {
    for (int c = 0; c < 3; ++c) {
      if (!Is(name, kSliders[c])) continue;
      if (auto* slider = dynamic_cast<dui::CSliderUI*>(msg.pSender)) {
        // The target style comes from the selected tab, not from set_.current.
        set_.levels[SelectedStyle()][c] = static_cast<uint8_t>(slider->GetValue());
      }
      return;
    }
  } else if (type == QLatin1String("killfocus")) {
    if (const int k = StyleNumberAfter(name, kNamePrefix)) {
      QString text = msg.pSender->GetText();
      // An emptied name is replaced by the style's fallback in both the edit and set_, so no style
      // is stored with an empty name.
      if (text.isEmpty()) {
        text = QString::fromUtf8(FallbackName(k - 1));
        msg.pSender->SetText(text);
      }
      set_.names[k - 1] = text.toStdString();
      return;
    }
  } else if (type == QLatin1String("click")) {
    // The caller reads GetStyles() after a close with kConfirmed.
    if (Is(name, "okbtn")) {
      Close(kConfirmed);
      return;
    }
    if (Is(name, "closebtn")) {
      Close(kClosed);
      return;
    }
    if (HandleCaptionButton(name)) return;
  }
  // Events not handled above, and names that match nothing, go to CToolWnd.
  CToolWnd::Notify(msg);
}

}  // namespace shell
