#pragma once

// A customer's loyalty standing where customers are listed or shown at the sale: the tier
// badges (row, detail header, relationship card) and the metrics column (points, then spending
// or the last visit). The texts and colours are worked out apart from the widgets, and the
// size and painting are functions too, so long lists paint them in their delegates.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "app/data/models/crm_enums.h"
#include "app/presentation/features/crm/crm_palette.h"

class QPainter;

namespace zelmora {

class CustomerMetricsCubit;
struct CustomerMetrics;

// The tier whose name or label equals `text` lower-cased, tried silver, gold, platinum, vip.
std::optional<CrmTier> matchCrmTier(const QString& text);

struct TierBadgeLook {
  QString label;
  CrmColorPair colors;  // the design's pair; painting deepens the foreground
  bool bordered = false;
  bool operator==(const TierBadgeLook&) const = default;
};

// A row's badge: the given tier name, else the metrics'; "New" for new and new_sign, a matched
// tier's label; none for a blank name.
std::optional<TierBadgeLook> rowTierBadge(const std::optional<QString>& tierName,
                                          const std::optional<CustomerMetrics>& metrics);
// The detail header's: the trimmed name as it is, with a border; none for a blank name.
std::optional<TierBadgeLook> detailTierBadge(const QString& tierName);
// The relationship card's: none only for an absent or empty name; the label keeps its wording
// ("New" aside), the colours match the untrimmed name.
std::optional<TierBadgeLook> cardTierBadge(const std::optional<QString>& tierName);

// The pill's size (at most 160 units wide) and its painting inside `box`.
QSizeF tierBadgeSize(const TierBadgeLook& look);
void paintTierBadge(QPainter& painter, const QRectF& box, const TierBadgeLook& look);

struct MetricsColumnTexts {
  std::optional<QString> points;  // "120 pts"
  std::optional<QString> detail;  // the short revenue, else the last order's relative date
  bool fromRevenue = false;
  bool isEmpty() const { return !points && !detail; }
  bool operator==(const MetricsColumnTexts&) const = default;
};

// The given points, else the metrics'; then the revenue, else the last order.
MetricsColumnTexts metricsColumnTexts(std::optional<std::int64_t> points,
                                      const std::optional<CustomerMetrics>& metrics);
QSizeF metricsColumnSize(const MetricsColumnTexts& texts);
// Right-aligned in `box`.
void paintMetricsColumn(QPainter& painter, const QRectF& box, const MetricsColumnTexts& texts);

// What the badge and the column share: the figures of one phone, redrawn on every state of
// the metrics holder (none: no figures).
class CustomerMetricsView : public QWidget {
  Q_OBJECT

 protected:
  CustomerMetricsView(std::shared_ptr<CustomerMetricsCubit> metrics, std::optional<QString> phone,
                      QWidget* parent);
  // Starts following the holder; the derived constructor calls it once it is built.
  void follow();
  std::optional<CustomerMetrics> currentMetrics() const;
  virtual void refresh() = 0;

 private:
  std::shared_ptr<CustomerMetricsCubit> metrics_;
  std::optional<QString> phone_;
};

// The row badge as a widget. A blank badge takes no room and no insets; otherwise 6 units on
// the left.
class TierBadgeWrapper : public CustomerMetricsView {
  Q_OBJECT

 public:
  TierBadgeWrapper(std::shared_ptr<CustomerMetricsCubit> metrics, std::optional<QString> phone,
                   std::optional<QString> tierName, QWidget* parent = nullptr);
  const std::optional<TierBadgeLook>& look() const { return look_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void refresh() override;

 private:
  std::optional<QString> tierName_;
  std::optional<TierBadgeLook> look_;
};

// The metrics column as a widget.
class CustomerMetricsColumn : public CustomerMetricsView {
  Q_OBJECT

 public:
  CustomerMetricsColumn(std::shared_ptr<CustomerMetricsCubit> metrics, std::optional<QString> phone,
                        std::optional<std::int64_t> points, QWidget* parent = nullptr);
  const MetricsColumnTexts& texts() const { return texts_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void refresh() override;

 private:
  std::optional<std::int64_t> points_;
  MetricsColumnTexts texts_;
};

}  // namespace zelmora
