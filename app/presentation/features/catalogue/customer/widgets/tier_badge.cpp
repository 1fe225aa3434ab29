/*
 * Turns a customer's tier name and figures into texts and colours, measures them, and paints them
 * as a pill or a two-line column. The plain functions run in that order, and the size functions
 * use the same fonts and paddings as the painting ones, so they must change together. The widgets
 * add only state: each change of the metrics holder leads to refresh, which rebuilds the stored
 * look or texts, and sizeHint and paintEvent read nothing else.
 */
#include "app/presentation/features/catalogue/customer/widgets/tier_badge.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_metrics_cubit.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// These are design units, not pixels. The widths, paddings and gaps go through badgeUnits where
// they are used, while the font size is handed to Theme::font as it is.
constexpr double kBadgeMaxWidth = 160;
constexpr double kBadgeFont = 12;
constexpr double kBadgePadX = 8;
constexpr double kBadgePadY = 3;
constexpr double kBadgeInsetLeft = 6;
constexpr double kColumnGap = 2;
constexpr double kColumnLead = 8;

double badgeUnits(double n) {
  return Scale::w(n);
}

// Compares without regard to case, so "NEW" and "new_sign" both become the translated word, while
// other labels keep their own spelling and case.
QString newLabelOr(const QString& label) {
  const QString lower = label.toLower();
  if (lower == u"new"_s || lower == u"new_sign"_s) return t().crm().filterNew();
  return label;
}

QFont badgeFont() {
  return Theme::font(kBadgeFont, true);
}

}  // namespace

// Does not trim: a name with a space at either end matches nothing. rowTierBadge and
// detailTierBadge trim before they call it.
std::optional<CrmTier> matchCrmTier(const QString& text) {
  const QString lower = text.toLower();
  for (const CrmTier tier : {CrmTier::silver, CrmTier::gold, CrmTier::platinum, CrmTier::vip}) {
    const QString label = crmTierLabel(tier).toLower();
    // The wire name is the label lower-cased for every tier.
    if (lower == label) return tier;
  }
  return std::nullopt;
}

std::optional<TierBadgeLook> rowTierBadge(const std::optional<QString>& tierName,
                                          const std::optional<CustomerMetrics>& metrics) {
  std::optional<QString> source = tierName;
  // The emptiness test comes before the trimming, so a given name of spaces alone does not fall
  // back to the metrics; it ends as no badge two lines below.
  if (!source || source->isEmpty()) source = metrics ? metrics->tierName : std::nullopt;
  const QString trimmed = source.value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const std::optional<CrmTier> tier = matchCrmTier(trimmed);
  // A known tier shows its standard label whatever the spelling received. An unknown one keeps its
  // own text, and the palette is asked with no tier.
  return TierBadgeLook{tier ? crmTierLabel(*tier) : newLabelOr(trimmed), CrmPalette::tier(tier)};
}

// Unlike the row badge, the text is not replaced by the tier's label or the translated "New"; the
// match only picks the colours. The last value turns the border on.
std::optional<TierBadgeLook> detailTierBadge(const QString& tierName) {
  const QString trimmed = tierName.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return TierBadgeLook{trimmed, CrmPalette::tier(matchCrmTier(trimmed)), true};
}

std::optional<TierBadgeLook> cardTierBadge(const std::optional<QString>& tierName) {
  if (!tierName || tierName->isEmpty()) return std::nullopt;
  return TierBadgeLook{newLabelOr(tierName->trimmed()), CrmPalette::tier(matchCrmTier(*tierName))};
}

// Padding counts towards the cap. At a scale of 1, a label 100 wide gives a pill of 116, while one
// of 150 would need 166 and is held at 160, which leaves 144 for the text.
QSizeF tierBadgeSize(const TierBadgeLook& look) {
  const QFontMetricsF metrics(badgeFont());
  const double width = std::min(badgeUnits(kBadgeMaxWidth),
                                metrics.horizontalAdvance(look.label) + 2 * badgeUnits(kBadgePadX));
  return {width, metrics.height() + 2 * badgeUnits(kBadgePadY)};
}

void paintTierBadge(QPainter& painter, const QRectF& box, const TierBadgeLook& look) {
  const CrmColorPair drawn = CrmPalette::readable(look.colors);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Half the height as radius makes both ends full half circles.
  const double radius = box.height() / 2;
  QPainterPath pill;
  pill.addRoundedRect(box, radius, radius);
  painter.fillPath(pill, QColor::fromRgba(drawn.background));
  if (look.bordered) {
    QColor border = QColor::fromRgba(drawn.foreground);
    // The border is the text colour at 30 percent opacity, so it follows whatever colour the
    // palette gives.
    border.setAlphaF(0.3);
    painter.setPen(QPen(border, 1));
    painter.drawPath(pill);
  }
  painter.setFont(badgeFont());
  painter.setPen(QColor::fromRgba(drawn.foreground));
  const QRectF text = box.adjusted(badgeUnits(kBadgePadX), 0, -badgeUnits(kBadgePadX), 0);
  // Shortens the label with an ellipsis when the width cap left too little room; at its natural
  // width it fits whole.
  painter.drawText(text, Qt::AlignCenter,
                   QFontMetricsF(badgeFont()).elidedText(look.label, Qt::ElideRight, text.width()));
  painter.restore();
}

MetricsColumnTexts metricsColumnTexts(std::optional<std::int64_t> points,
                                      const std::optional<CustomerMetrics>& metrics) {
  MetricsColumnTexts texts;
  // Points given by the caller win even when they are zero; the metrics are asked only when none
  // were given.
  if (!points && metrics) points = metrics->points;
  if (points) texts.points = t().crm().pointsValue({.count = static_cast<int>(*points)});
  // Tests presence, not size, so a revenue of zero still hides the last order's date.
  if (metrics && metrics->revenue) {
    texts.detail = formatCurrencyShort(*metrics->revenue);
    texts.fromRevenue = true;
  } else if (metrics && metrics->lastOrderAt) {
    texts.detail = crmRelativeDate(metrics->lastOrderAt);
  }
  return texts;
}

QSizeF metricsColumnSize(const MetricsColumnTexts& texts) {
  if (texts.isEmpty()) return {0, 0};
  const QFontMetricsF strong(Theme::font(TextRole::titleSmall));
  const QFontMetricsF small(Theme::font(TextRole::bodySmall));
  double width = 0;
  double height = 0;
  if (texts.points) {
    width = strong.horizontalAdvance(*texts.points);
    height = strong.height();
  }
  if (texts.detail) {
    width = std::max(width, small.horizontalAdvance(*texts.detail));
    height += small.height() + (texts.points ? badgeUnits(kColumnGap) : 0);
  }
  // The texts are drawn right-aligned, so the lead ends up as free space on their left.
  return {width + badgeUnits(kColumnLead), height};
}

void paintMetricsColumn(QPainter& painter, const QRectF& box, const MetricsColumnTexts& texts) {
  if (texts.isEmpty()) return;
  painter.save();
  double y = box.top();
  if (texts.points) {
    const QFont font = Theme::font(TextRole::titleSmall);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(AppColors::text));
    const double h = QFontMetricsF(font).height();
    painter.drawText(QRectF(box.left(), y, box.width(), h), Qt::AlignRight | Qt::AlignVCenter,
                     *texts.points);
    // Mirrors the height worked out in metricsColumnSize; without points the detail starts at the
    // top of the box.
    y += h + badgeUnits(kColumnGap);
  }
  if (texts.detail) {
    const QFont font = Theme::font(TextRole::bodySmall);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(AppColors::secondaryText));
    painter.drawText(QRectF(box.left(), y, box.width(), QFontMetricsF(font).height()),
                     Qt::AlignRight | Qt::AlignVCenter, *texts.detail);
  }
  painter.restore();
}

CustomerMetricsView::CustomerMetricsView(std::shared_ptr<CustomerMetricsCubit> metrics,
                                         std::optional<QString> phone, QWidget* parent)
    : QWidget(parent), metrics_(std::move(metrics)), phone_(std::move(phone)) {}

// Cannot move into the base constructor: refresh is pure virtual there, and the derived members it
// reads are not built yet. The direct refresh at the end gives a first look even without a metrics
// holder.
void CustomerMetricsView::follow() {
  if (metrics_) metrics_->listen(this, [this](const CustomerMetricsState&) { refresh(); });
  refresh();
}

std::optional<CustomerMetrics> CustomerMetricsView::currentMetrics() const {
  return metrics_ ? metrics_->metricsFor(phone_) : std::nullopt;
}

TierBadgeWrapper::TierBadgeWrapper(std::shared_ptr<CustomerMetricsCubit> metrics,
                                   std::optional<QString> phone, std::optional<QString> tierName,
                                   QWidget* parent)
    : CustomerMetricsView(std::move(metrics), std::move(phone), parent),
      tierName_(std::move(tierName)) {
  setObjectName(u"tierBadge"_s);
  // Stays last, as it calls refresh, which reads tierName_.
  follow();
}

void TierBadgeWrapper::refresh() {
  look_ = rowTierBadge(tierName_, currentMetrics());
  setAccessibleName(look_ ? look_->label : QString());
  // The new look can change the size hint as well as the picture, so the layout is told besides
  // asking for a repaint.
  updateGeometry();
  update();
}

QSize TierBadgeWrapper::sizeHint() const {
  if (!look_) return {0, 0};
  const QSizeF pill = tierBadgeSize(*look_);
  // Rounded up so that a fraction is not cut off: a pill of 40.3 with an inset of 6 asks for 47.
  return QSize(static_cast<int>(std::ceil(pill.width() + badgeUnits(kBadgeInsetLeft))),
               static_cast<int>(std::ceil(pill.height())));
}

void TierBadgeWrapper::paintEvent(QPaintEvent*) {
  if (!look_) return;
  QPainter painter(this);
  // The pill keeps its own size at the left inset and is not stretched when the layout gives the
  // widget more room.
  const QSizeF pill = tierBadgeSize(*look_);
  paintTierBadge(painter, QRectF(QPointF(badgeUnits(kBadgeInsetLeft), 0), pill), *look_);
}

CustomerMetricsColumn::CustomerMetricsColumn(std::shared_ptr<CustomerMetricsCubit> metrics,
                                             std::optional<QString> phone,
                                             std::optional<std::int64_t> points, QWidget* parent)
    : CustomerMetricsView(std::move(metrics), std::move(phone), parent), points_(points) {
  setObjectName(u"customerMetrics"_s);
  follow();
}

void CustomerMetricsColumn::refresh() {
  texts_ = metricsColumnTexts(points_, currentMetrics());
  // Read out as one phrase, points first, with a blank standing in for whichever text is missing.
  setAccessibleName(texts_.points.value_or(QString()) + u' ' + texts_.detail.value_or(QString()));
  updateGeometry();
  update();
}

QSize CustomerMetricsColumn::sizeHint() const {
  const QSizeF size = metricsColumnSize(texts_);
  return QSize(static_cast<int>(std::ceil(size.width())),
               static_cast<int>(std::ceil(size.height())));
}

void CustomerMetricsColumn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Needs no test for empty texts, since the function returns at once for them.
  paintMetricsColumn(painter, QRectF(rect()), texts_);
}

}  // namespace zelmora
