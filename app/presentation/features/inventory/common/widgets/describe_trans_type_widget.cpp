/*
 * Turns the type and the two parties of a stock transaction into a source and a destination side,
 * and paints them as two coloured chips with an arrow between. describeTransType decides kinds,
 * texts and labels; the paint functions take that finished route and can be used by any painter.
 * DescribeTransTypeWidget keeps the parties and the route made from them, rebuilding the route
 * when the parties or the language change. TransferTypeHintWidget is the matching colour legend
 * and draws on the same kind tables.
 */
#include "app/presentation/features/inventory/common/widgets/describe_trans_type_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace TypeColor {

// Names used to build the legend's object names, so they must not be translated. There is no
// default case, which lets a compiler that checks enum switches point out a kind added later; an
// unknown kind gives an empty string.
QString key(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::vendor:
      return u"vendor"_s;
    case PlaceKind::warehouse:
      return u"warehouse"_s;
    case PlaceKind::lost:
      return u"lost"_s;
    case PlaceKind::destruction:
      return u"destruction"_s;
    case PlaceKind::balance:
      return u"balance"_s;
    case PlaceKind::order:
      return u"order"_s;
    case PlaceKind::unknown:
      break;
  }
  return {};
}

// An unknown kind still gets a look of its own, so a chip can be painted for it.
TransactionPlaceColors::Look look(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::vendor:
      return TransactionPlaceColors::vendor;
    case PlaceKind::warehouse:
      return TransactionPlaceColors::warehouse;
    case PlaceKind::lost:
      return TransactionPlaceColors::lost;
    case PlaceKind::destruction:
      return TransactionPlaceColors::destruction;
    case PlaceKind::balance:
      return TransactionPlaceColors::balance;
    case PlaceKind::order:
      return TransactionPlaceColors::order;
    case PlaceKind::unknown:
      break;
  }
  return TransactionPlaceColors::unknown;
}

// Reads the texts anew at each call, so callers that keep the result must ask again after a
// language change. An unknown kind has no label; describeTransType gives such a side the caller's
// text instead.
QString label(PlaceKind kind) {
  const auto& texts = t().inventory();
  switch (kind) {
    case PlaceKind::vendor:
      return texts.invTransactionVendor();
    case PlaceKind::warehouse:
      return texts.invTransactionWarehouse();
    case PlaceKind::lost:
      return texts.invTransactionLost();
    case PlaceKind::destruction:
      return texts.invTransactionDestruction();
    case PlaceKind::balance:
      return texts.invTransactionBalance();
    case PlaceKind::order:
      return texts.invTransactionOrder();
    case PlaceKind::unknown:
      break;
  }
  return {};
}

}  // namespace TypeColor

namespace {

// A side named by the place (the caller's text) or by its kind (the legend's label).
RouteSide namedSide(PlaceKind kind, const QString& name) {
  return {.kind = kind, .text = name};
}
RouteSide fixedSide(PlaceKind kind) {
  return {.kind = kind, .text = TypeColor::label(kind)};
}
// Number 1042 gives the order label followed by " #1042".
RouteSide orderSide(const QString& number) {
  return {.kind = PlaceKind::order, .text = TypeColor::label(PlaceKind::order) + u" #"_s + number};
}

// The route's fonts and their line heights, made again only when their pixel sizes change: a
// font of the theme's families costs more to make than a chip costs to draw, and every card of
// a list paints a route.
struct RouteFonts {
  // No font has -1 pixels, so the first call of routeFonts() fills the cache.
  int labelPixels = -1, chipPixels = -1;
  QFont label, chip;
  int labelHeight = 0, chipTextHeight = 0;
};
// Heights are measured together with the fonts, so the two cannot drift apart. The reference
// points to the one cached object, which a later call rewrites in place when the scale has
// changed.
const RouteFonts& routeFonts() {
  static RouteFonts fonts;
  const int labelPixels = Scale::px(Scale::sp(12));
  const int chipPixels = Scale::px(Scale::sp(13));
  if (fonts.labelPixels != labelPixels || fonts.chipPixels != chipPixels) {
    fonts.labelPixels = labelPixels;
    fonts.chipPixels = chipPixels;
    fonts.label = Theme::font(12, false);
    fonts.chip = Theme::font(13, true);
    fonts.labelHeight = QFontMetrics(fonts.label).height();
    fonts.chipTextHeight = QFontMetrics(fonts.chip).height();
  }
  return fonts;
}

// The references to the fonts are initialised from the first member, so that member must stay
// first. The distances are computed for each object and follow the current scale: a text height of
// 18 with 4 above and below makes a chip 26 high.
struct RouteMetrics {
  const RouteFonts& fonts = routeFonts();
  const QFont& label = fonts.label;
  const QFont& chip = fonts.chip;
  int gap = Scale::px(Scale::w(4));
  int padH = Scale::px(Scale::w(8));
  int padV = Scale::px(Scale::w(4));
  int arrow = Scale::px(Scale::w(16));
  int arrowGap = Scale::px(Scale::w(8));
  int chipHeight() const { return fonts.chipTextHeight + 2 * padV; }
  int labelHeight() const { return fonts.labelHeight; }
};

}  // namespace

TransactionRoute describeTransType(const RouteParties& p) {
  using Type = inventory::TransactionTypeEnum;
  const QString& from = p.sourceText;
  const QString& to = p.destinationText;
  TransactionRoute route;
  // A missing type is treated like the unknown one: both given texts are shown in the unknown
  // look. Lost, destruction and balance sides ignore the given text and take the kind's label, and
  // order sides are built from the order number.
  switch (p.type.value_or(Type::unknown)) {
    case Type::importFromVendorsToWarehouses:
      route = {namedSide(PlaceKind::vendor, from), namedSide(PlaceKind::warehouse, to)};
      break;
    case Type::importFromLostToWarehouses:
      route = {fixedSide(PlaceKind::lost), namedSide(PlaceKind::warehouse, to)};
      break;
    case Type::importFromOrderToWarehouses:
      route = {orderSide(p.orderNumber), namedSide(PlaceKind::warehouse, to)};
      break;
    case Type::importFromBalanceToWarehouses:
      route = {fixedSide(PlaceKind::balance), namedSide(PlaceKind::warehouse, to)};
      break;
    case Type::transferFromWarehousesToVendors:
      route = {namedSide(PlaceKind::warehouse, from), namedSide(PlaceKind::vendor, to)};
      break;
    case Type::transferFromWarehousesToWarehouses:
      route = {namedSide(PlaceKind::warehouse, from), namedSide(PlaceKind::warehouse, to)};
      break;
    case Type::transferFromWarehousesToDestruction:
      route = {namedSide(PlaceKind::warehouse, from), fixedSide(PlaceKind::destruction)};
      break;
    case Type::transferFromWarehousesToLost:
      route = {namedSide(PlaceKind::warehouse, from), fixedSide(PlaceKind::lost)};
      break;
    case Type::transferFromWarehousesToOrder:
      route = {namedSide(PlaceKind::warehouse, from), orderSide(p.orderNumber)};
      break;
    case Type::transferFromWarehousesToBalance:
      route = {namedSide(PlaceKind::warehouse, from), fixedSide(PlaceKind::balance)};
      break;
    case Type::transferFromLostToDestruction:
      route = {fixedSide(PlaceKind::lost), fixedSide(PlaceKind::destruction)};
      break;
    case Type::unknown:
      route = {namedSide(PlaceKind::unknown, from), namedSide(PlaceKind::unknown, to)};
      break;
  }
  // Has to follow the switch, because each case assigns the whole route and would clear flags and
  // labels set earlier.
  route.source.deleted = p.deletedSource;
  route.destination.deleted = p.deletedDestination;
  // Without labels both strings stay empty, which the paint functions read as no label line.
  if (p.showLabels) {
    route.source.label = t().inventory().from();
    route.destination.label = t().inventory().to();
  }
  return route;
}

// Used for the widget's size hints and for placing the arrow, so it must add up the same parts as
// paintTransactionInfo. A chip of 26, a label of 16 and a gap of 4 make 46.
int transactionRouteHeight(bool labels) {
  const RouteMetrics m;
  return m.chipHeight() + (labels ? m.labelHeight() + m.gap : 0);
}

void paintTransactionInfo(QPainter& painter, const QRect& box, const RouteSide& side) {
  const RouteMetrics m;
  const TransactionPlaceColors::Look look = TypeColor::look(side.kind);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const int height = m.chipHeight() + (side.label.isEmpty() ? 0 : m.labelHeight() + m.gap);
  // Centres the block: 46 high in a box of 60 starts 7 down. In a box that is too low it starts at
  // the top edge instead of above it.
  int top = box.top() + std::max(0, (box.height() - height) / 2);
  if (!side.label.isEmpty()) {
    painter.setFont(m.label);
    painter.setPen(QColor::fromRgb(AppColors::secondaryLabel));
    const QRect labelBox(box.left(), top, box.width(), m.labelHeight());
    painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(m.label).elidedText(side.label, Qt::ElideRight, box.width()));
    top += m.labelHeight() + m.gap;
  }
  const QFontMetrics chipMetrics(m.chip);
  const int textRoom = std::max(0, box.width() - 2 * m.padH);
  const QString text = chipMetrics.elidedText(side.text, Qt::ElideRight, textRoom);
  // The chip hugs its text and stops at the box. In a box 150 wide with a padding of 8, a text 50
  // wide makes a chip of 66; a longer one is shortened to fit 134.
  const int chipWidth = std::min(box.width(), chipMetrics.horizontalAdvance(text) + 2 * m.padH);
  // The half pixel inset puts the middle of the 1 pixel outline on pixel centres, which keeps the
  // straight edges sharp and inside the box.
  const QRectF chip(box.left() + 0.5, top + 0.5, chipWidth - 1, m.chipHeight() - 1);
  const double radius = Scale::r(6);
  QPainterPath path;
  path.addRoundedRect(chip, radius, radius);
  painter.fillPath(path, QColor::fromRgb(look.face));
  painter.setPen(QPen(QColor::fromRgb(look.outline), 1));
  painter.drawPath(path);
  painter.setFont(m.chip);
  painter.setPen(QColor::fromRgb(look.text));
  // Rounding outwards undoes the half pixel inset: a chip of 66 is 66 wide again and leaves
  // exactly 50 for the text. Without that, the text box would be narrower than the text measured
  // above.
  const QRect textBox = chip.toAlignedRect().adjusted(m.padH, 0, -m.padH, 0);
  painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text);
  // The line is as long as the shortened text, not the chip, and is skipped when there is no text
  // to strike.
  if (side.deleted && !text.isEmpty()) {
    // A place that is gone stays readable, struck through in its own colour.
    const double y = chip.center().y();
    painter.setPen(QPen(QColor::fromRgb(look.text), Scale::w(1.5)));
    painter.drawLine(QPointF(textBox.left(), y),
                     QPointF(textBox.left() + chipMetrics.horizontalAdvance(text), y));
  }
  painter.restore();
}

void paintTransactionRoute(QPainter& painter, const QRect& box, const TransactionRoute& route) {
  const RouteMetrics m;
  // What remains after the arrow and its two gaps is halved: 320 wide with an arrow of 16 and gaps
  // of 8 leaves 288, so the source gets 144. Too narrow a box gives zero, not a negative width.
  const int sides = std::max(0, box.width() - m.arrow - 2 * m.arrowGap);
  const int sourceWidth = sides / 2;
  const QRect source(box.left(), box.top(), sourceWidth, box.height());
  paintTransactionInfo(painter, source, route.source);
  // describeTransType labels both sides or neither, so one height for the arrow suits both chips.
  const bool labels = !route.source.label.isEmpty() || !route.destination.label.isEmpty();
  // The arrow stands beside the chips, under the labels.
  const int chipTop = box.top() + std::max(0, (box.height() - transactionRouteHeight(labels)) / 2) +
                      (labels ? m.labelHeight() + m.gap : 0);
  // QRect::right() is the last pixel inside the rectangle, hence the 1 added to reach the next
  // free one. In the 320 example the source ends at 143 and the arrow starts at 152.
  const QRect arrow(source.right() + 1 + m.arrowGap, chipTop + (m.chipHeight() - m.arrow) / 2,
                    m.arrow, m.arrow);
  // The arrow is drawn once a size, not once a card.
  static QImage arrowImage;
  if (arrowImage.size() != arrow.size())
    arrowImage = SvgIcon::render(u"assets/icons/ic_arrow_right.svg"_s, arrow.size(),
                                 QColor::fromRgb(AppColors::secondaryText));
  painter.drawImage(arrow, arrowImage);
  // Takes the rest up to the right edge, so an odd pixel goes to the destination: 144 at a width
  // of 320, 145 at 321.
  const QRect destination(arrow.right() + 1 + m.arrowGap, box.top(),
                          box.right() - arrow.right() - m.arrowGap, box.height());
  paintTransactionInfo(painter, destination, route.destination);
}

DescribeTransTypeWidget::DescribeTransTypeWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(u"describeTransType"_s);
  // A fixed vertical policy holds the widget to the height of sizeHint().
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  refresh();
}

void DescribeTransTypeWidget::setParties(RouteParties parties) {
  // Equal parties end here, which spares a list that sets the same data again a new layout and
  // repaint.
  if (parties == parties_) return;
  parties_ = std::move(parties);
  refresh();
}

// The route comes first because the accessible name is built from it; that name carries the text
// for screen readers, as the chips are painted and not child labels. updateGeometry() is needed
// because turning the labels on or off changes the height.
void DescribeTransTypeWidget::refresh() {
  route_ = describeTransType(parties_);
  setAccessibleName(route_.source.label + u" "_s + route_.source.text + u" → "_s +
                    route_.destination.label + u" "_s + route_.destination.text);
  updateGeometry();
  update();
}

QSize DescribeTransTypeWidget::sizeHint() const {
  return {Scale::px(Scale::w(320)), transactionRouteHeight(parties_.showLabels)};
}

QSize DescribeTransTypeWidget::minimumSizeHint() const {
  // At 80 wide the sides get 24 each, 8 of it for text after the padding, so names are mostly cut
  // at this size.
  return {Scale::px(Scale::w(80)), transactionRouteHeight(parties_.showLabels)};
}

void DescribeTransTypeWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintTransactionRoute(painter, rect(), route_);
}

void DescribeTransTypeWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The route holds translated text, so a repaint alone would keep the old language.
  if (event->type() == QEvent::LanguageChange) refresh();
}

TransferTypeHintWidget::TransferTypeHintWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(u"transferTypeHint"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(16)));
  const int side = Scale::px(Scale::w(12));
  for (const PlaceKind kind : TypeColor::kLegend) {
    auto* entry = new QHBoxLayout;
    entry->setSpacing(Scale::px(Scale::w(6)));
    auto* square = new QWidget;
    square->setObjectName(u"legendSquare_"_s + TypeColor::key(kind));
    square->setFixedSize(side, side);
    square->setAttribute(Qt::WA_StyledBackground, true);
    // The corner radius is a quarter of the side: 12 gives 3.
    square->setStyleSheet(u"background: %1; border-radius: %2px;"_s.arg(
        QColor::fromRgb(TypeColor::look(kind).main).name(), QString::number(side / 4)));
    auto* label = new ThemedLabel(QString(), TextRole::bodySmall, color(AppColors::disabledLabel));
    label->setObjectName(u"legendLabel_"_s + TypeColor::key(kind));
    entry->addWidget(square);
    entry->addWidget(label);
    // Adding the entry to the widget's own layout makes the square and the label children of this
    // widget, which is what lets findChild() reach them by name.
    row->addLayout(entry);
  }
  row->addStretch(1);
  // The labels were made empty; this fills them and must come after the loop, when they can be
  // found.
  retranslate();
}

// Gives the texts in legend order and leaves out a kind whose label is not found.
QStringList TransferTypeHintWidget::labels() const {
  QStringList out;
  for (const PlaceKind kind : TypeColor::kLegend)
    if (const auto* label = findChild<ThemedLabel*>(u"legendLabel_"_s + TypeColor::key(kind)))
      out << label->text();
  return out;
}

void TransferTypeHintWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) retranslate();
}

// Looks the labels up by the object names given in the constructor, so both places must build the
// names in the same way.
void TransferTypeHintWidget::retranslate() {
  for (const PlaceKind kind : TypeColor::kLegend)
    if (auto* label = findChild<ThemedLabel*>(u"legendLabel_"_s + TypeColor::key(kind)))
      label->setText(TypeColor::label(kind));
}

}  // namespace zelmora
