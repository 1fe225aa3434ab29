#pragma once

// The four customer totals ("Total customers", "VIP customers", "Today", "Birthdays") as cards:
// in one row sharing the width (compact), or wrapping in four columns above 640 units of width
// and two below (full). A value of "0" shows in grey. Phones show one row 56 units high of
// cards 152 wide, 8 apart, that scrolls sideways.

#include <QtCore/QString>
#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

#include "app/data/models/crm_records.h"

class QScrollArea;

namespace zelmora {

class ThemedLabel;

struct KpiData {
  QString label;
  QString value;  // plain digits
  QRgb tile;
  QRgb accent;  // the icon's: the design's hue, deepened to 3:1 on the tile
  QString icon;
};

// The four cards' data, in order; none counts as four zeros.
std::vector<KpiData> crmKpiData(const std::optional<CrmKpi>& kpi);

class CrmKpiCard : public QWidget {
  Q_OBJECT

 public:
  CrmKpiCard(const KpiData& data, bool compact, QWidget* parent = nullptr);
  ThemedLabel* valueLabel() const { return value_; }
  void setData(const KpiData& data);

 private:
  ThemedLabel* value_;
  ThemedLabel* label_;
};

class CrmKpiStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kGap = 12;
  static constexpr double kPhoneGap = 8;
  static constexpr double kPhoneCardWidth = 152;
  static constexpr double kPhoneHeight = 56;
  static constexpr double kWideFrom = 640;

  CrmKpiStrip(std::optional<CrmKpi> kpi, bool compact, QWidget* parent = nullptr);
  void setKpi(const std::optional<CrmKpi>& kpi);
  const std::vector<CrmKpiCard*>& cards() const { return cards_; }
  // The columns the cards take at the current width.
  int columns() const { return columnsFor(width()); }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int columnsFor(int width) const;
  void place();

  bool compact_;
  bool phone_ = false;
  QScrollArea* scroll_ = nullptr;  // phones
  std::vector<CrmKpiCard*> cards_;
};

}  // namespace zelmora
