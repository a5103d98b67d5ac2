#pragma once
// CChartViewUI ("ChartView"): a small chart of named values, drawn as a pie
// ("view='pie'", the default) or as bars ("view='histpgram'"). The program
// fills it from code (AddItem); layouts choose its looks:
//
//   shadowimage, shadowimageheight  a picture under the pie or under the bars' baseline
//   pillarimage, pillarimagewidth   the picture (stretched) and width of each bar;
//                                   without a picture bars are filled with the item's colour
//   showtext                        names and values beside the pie (a legend) or with the bars
//   showhtml                        names are rich text (<b>, <font color=…>, …)
//   font, textcolor                 the text
//
// Items without a colour of their own take the next colour of a fixed palette.

#include <QString>
#include <vector>

#include "platform/dui/control.h"

namespace controls {

class CChartViewUI : public dui::CControlUI {
 public:
  static constexpr const char* kClassName = "ChartView";
  enum class View { Pie, Histogram };
  struct Item {
    QString name;
    double value = 0;   // negative values count as 0
    dui::ARGB color = 0;
  };

  QString GetClass() const override;

  void AddItem(const QString& name, double value, dui::ARGB color = 0);
  bool SetItemValue(int index, double value);
  void RemoveAllItems();
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  const Item* GetItem(int index) const;
  // The colour an item is drawn with.
  dui::ARGB GetItemColor(int index) const;

  View GetView() const { return view_; }
  void SetView(View view);
  QString GetShadowImage() const { return shadowImage_; }
  void SetShadowImage(const QString& image);
  int GetShadowImageHeight() const { return shadowHeight_; }
  void SetShadowImageHeight(int height);
  QString GetPillarImage() const { return pillarImage_; }
  void SetPillarImage(const QString& image);
  int GetPillarImageWidth() const { return pillarWidth_; }
  void SetPillarImageWidth(int width);
  bool IsShowText() const { return showText_; }
  void SetShowText(bool show);
  bool IsShowHtml() const { return showHtml_; }
  void SetShowHtml(bool html);

  // Rectangles the chart draws into, in the control's coordinates: the pie,
  // or bar index's bar. Empty when there is nothing to draw.
  QRectF PieRect() const;
  QRect BarRect(int index) const;

  bool SetAttribute(const QString& name, const QString& value) override;
  void PaintStatusImage(QPainter& painter, const QRect& rc) override;

 protected:
  bool UsesText() const override { return true; }

 private:
  double Total() const;
  double MaxValue() const;
  int TextHeight() const;
  QRect ContentRect() const;
  void PaintPie(QPainter& painter);
  void PaintBars(QPainter& painter);
  void PaintLabel(QPainter& painter, const QRect& r, const QString& text, dui::UINT style);

  std::vector<Item> items_;
  View view_ = View::Pie;
  QString shadowImage_;
  int shadowHeight_ = 0;
  QString pillarImage_;
  int pillarWidth_ = 0;
  bool showText_ = false;
  bool showHtml_ = false;
};

}  // namespace controls
