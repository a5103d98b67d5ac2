#pragma once
// CVoice6533ControlUI: the headset's audio panel (equaliser presets, ten
// band sliders, named custom curves, microphone and microphone monitoring).
// A passive view: it holds no settings, raises no notifications of its own
// and never talks to the audio library. The headset device fills it; the
// main window routes the user's actions to the headset.
//
// Its children come from kLayout (the main window's builder callback expands
// "Voice6533SetControlUI"; a panel that joins a window without children
// builds kLayout itself). Fixed-name children are looked up on first use and
// kept; numbered children are looked up on every use. Every select or clear
// is made without notifications. An operation on a missing child does
// nothing; getters then give -1 (values, selection), 0 (count) or empty text.

#include <QPointer>
#include <QString>

#include "platform/dui/button.h"
#include "platform/dui/combo.h"
#include "platform/dui/container.h"
#include "platform/dui/edit.h"
#include "platform/dui/slider.h"

namespace panels {

class CVoice6533ControlUI : public dui::CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "Voice6533Control";
  static constexpr const char* kContentClassName = "Voice6533SetControlUI";
  static constexpr const char* kLayout = "XML\\CustomControlXML\\Voice6533Control.xml";

  static constexpr const char* kEqOptionPrefix = "6533_eq_option_";      // + 1..13
  static constexpr const char* kBandSliderPrefix = "6533_eq_hz_slider_";  // + 0..9
  static constexpr const char* kCustomAreaName = "custom_eq_option_layout";
  static constexpr const char* kCurveNameEditName = "custom_eq_name_edit";
  static constexpr const char* kCurveComboName = "custom_eq_name_combo";
  static constexpr const char* kMicOptionName = "6533_MicIn_option";
  static constexpr const char* kMicSliderName = "6533_MicIn_slider";
  static constexpr const char* kMonitorOptionName = "6533_MicMoniter_option";
  static constexpr const char* kMonitorSliderName = "6533_MicMoniter_slider";
  static constexpr const char* kSaveButtonName = "hs_EQ_btn_save";
  static constexpr const char* kDeleteButtonName = "hs_EQ_btn_delete";
  static constexpr int kEqOptionCount = 13;
  static constexpr int kBandCount = 10;
  static constexpr int kCurveItemHeight = 30;

  CVoice6533ControlUI();
  QString GetClass() const override;
  void DoInit() override;

  void SelectEqOption(int n);
  void SetCustomAreaEnabled(bool enabled);
  void SetBandValue(int band, int value);
  int GetBandValue(int band);
  void SetMicOption(bool selected);
  void SetMonitorOption(bool selected);
  void SetMicSlider(int value);
  void SetMonitorSlider(int value);
  int GetMicSlider();
  int GetMonitorSlider();
  void SetCurveName(const QString& text);
  QString GetCurveName();
  void AddCurveName(const QString& name);
  int GetCurveSelection();
  int GetCurveCount();
  QString GetCurveNameAt(int index);
  void SelectCurve(int index);
  void RemoveCurveAt(int index);
  void ClearCurveNames();

 private:
  template <typename T>
  T* Cached(QPointer<T>& slot, const char* name);
  dui::COptionUI* EqOption(int n) const;
  dui::CSliderUI* BandSlider(int band) const;

  QPointer<dui::CContainerUI> customArea_;
  QPointer<dui::CEditUI> curveNameEdit_;
  QPointer<dui::CComboUI> curveCombo_;
  QPointer<dui::COptionUI> micOption_;
  QPointer<dui::CSliderUI> micSlider_;
  QPointer<dui::COptionUI> monitorOption_;
  QPointer<dui::CSliderUI> monitorSlider_;
};

}  // namespace panels
