#include "app/presentation/widgets/order/table_content_item_widget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include "app/presentation/kit/elided_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

namespace {

constexpr QRgb kBorder = 0xFFE9EAEC;

TableDisplayAttributes attributes(QRgb background, QRgb dot, TableStatusEnum status) {
  return {color(background), color(dot), toName(status)};
}

}  // namespace

TableDisplayAttributes displayAttributes(const TableInfo& table) {
  if (table.isHelp) return attributes(0xFFFEEBEB, AppColors::error, TableStatusEnum::needHelp);
  switch (table.status.value_or(TableStatusEnum::empty)) {
    case TableStatusEnum::empty:
      return attributes(AppColors::surface, AppColors::success, TableStatusEnum::empty);
    case TableStatusEnum::occupied:
      return attributes(AppColors::primaryLight, AppColors::primary, TableStatusEnum::occupied);
    case TableStatusEnum::booked:
      return attributes(0xFFEAF7FE, AppColors::info, TableStatusEnum::booked);
    case TableStatusEnum::done:
      return attributes(0xFFFFF9E9, AppColors::edit, TableStatusEnum::done);
    case TableStatusEnum::needHelp:
      return attributes(0xFFFEEBEB, AppColors::error, TableStatusEnum::needHelp);
    case TableStatusEnum::printed:
      return attributes(AppColors::background, AppColors::secondaryText, TableStatusEnum::printed);
  }
  return attributes(AppColors::surface, AppColors::success, TableStatusEnum::empty);
}

TableContentItemWidget::TableContentItemWidget(TableInfo table, Options options,
                                               std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), table_(std::move(table)), options_(options), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("tableCard"));
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  followScale(this);
  takeKeys();
}

void TableContentItemWidget::setOptions(Options options) {
  options_ = options;
  takeKeys();
  update();
}

void TableContentItemWidget::takeKeys() {
  // Tab reaches a table that can be chosen; Return or Space chooses it as a tap does.
  setFocusPolicy(options_.isDisabled ? Qt::NoFocus : Qt::TabFocus);
}

void TableContentItemWidget::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
      !event->isAutoRepeat() && !options_.isDisabled && onTap_) {
    event->accept();
    onTap_();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TableContentItemWidget::isRound() const {
  return options_.isFloorPlan && table_.shape == TableShapeEnum::circle;
}

QSize TableContentItemWidget::sizeHint() const {
  return {Scale::px(Scale::w(120)), Scale::px(Scale::w(120))};
}

QSize TableContentItemWidget::minimumSizeHint() const {
  return {0, 0};
}

void TableContentItemWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
  pressed_ = !options_.isDisabled && event->button() == Qt::LeftButton;
}

void TableContentItemWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool tapped = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tapped && !options_.isDisabled && onTap_) onTap_();
}

void TableContentItemWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (options_.isDisabled) p.setOpacity(0.5);
  const TableDisplayAttributes look = displayAttributes(table_);
  const double border = options_.isPicked ? std::max(2.0, Scale::w(2)) : 1.0;
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  QPainterPath shape;
  if (isRound()) {
    const double side = std::min(box.width(), box.height());
    shape.addEllipse(QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
  } else {
    const double radius = Scale::r(12);
    shape.addRoundedRect(box, radius, radius);
  }
  p.setPen(QPen(options_.isPicked ? color(AppColors::primary) : color(kBorder), border));
  p.setBrush(look.background);
  p.drawPath(shape);

  const QRectF inner =
      shape.boundingRect().adjusted(Scale::w(8), Scale::w(8), -Scale::w(8), -Scale::w(8));
  const double dot = Scale::w(8);
  p.setPen(Qt::NoPen);
  p.setBrush(look.dot);
  const QPointF dotAt =
      isRound() ? QPointF(inner.center().x() - dot / 2, inner.top()) : inner.topLeft();
  p.drawEllipse(QRectF(dotAt, QSizeF(dot, dot)));

  if (options_.isPicked) {  // the check mark in an orange disc at the top right
    const double mark = Scale::w(18);
    const QRectF disc(inner.right() - mark, inner.top(), mark, mark);
    p.setBrush(color(AppColors::primary));
    p.drawEllipse(disc);
    QPainterPath tick;
    tick.moveTo(disc.left() + mark * 0.27, disc.top() + mark * 0.52);
    tick.lineTo(disc.left() + mark * 0.44, disc.top() + mark * 0.68);
    tick.lineTo(disc.left() + mark * 0.74, disc.top() + mark * 0.36);
    p.setPen(
        QPen(Qt::white, std::max(1.5, Scale::w(2)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }

  QFont font =
      Theme::font(options_.isSmallDevice ? TextRole::headlineSmall : TextRole::headlineMedium);
  p.setFont(font);
  p.setPen(color(AppColors::text));
  const QString name =
      ElidedLabel::elide(table_.name.value_or(QString()), font, std::max(1, int(inner.width())), 4);
  QRectF nameBox = inner.adjusted(0, dot + Scale::w(4), 0, 0);
  if (!options_.isCompact) {
    const QFont small = Theme::font(TextRole::bodySmall);
    const QString status =
        look.label + (table_.paxCount ? QStringLiteral(" · %1").arg(*table_.paxCount) : QString());
    p.save();
    p.setFont(small);
    p.setPen(color(AppColors::secondaryText));
    p.drawText(inner, Qt::AlignHCenter | Qt::AlignBottom, status);
    p.restore();
    nameBox.adjust(0, 0, 0, -QFontMetricsF(small).height());
  }
  p.drawText(nameBox, Qt::AlignCenter | Qt::TextWordWrap, name);
}

}  // namespace zelmora
