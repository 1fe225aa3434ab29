/*
 * Lays out and paints one order card. ServingOrderCardLayout::of measures the order, the busy
 * flags and the scroll into rectangles and ready texts; paintServingOrderCard draws from that
 * result, and controlAt and controlRect answer from the same rectangles, so what is drawn and what
 * can be hit agree. Header and button are in card coordinates, note and rows in content
 * coordinates that start at 0 at the top of the list and move with the scroll. The free functions
 * before the layout turn model fields into texts and decide what counts as served.
 */
#include "app/presentation/features/serving_order/widgets/serving_order_card.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/widgets/card_strip/card_paint.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr double kSide = 20;
constexpr double kTop = 16;
constexpr double kBottom = 32;
constexpr double kGap = 12;
constexpr double kCounter = 48;
constexpr double kButton = 56;

using card_paint::drawIcon;
using card_paint::drawLine;
using card_paint::fillRounded;
using card_paint::textWidth;
using card_paint::wrappedHeight;

}  // namespace

// Wrapped text cut to the box's height with an ellipsis on its last line.
void servingDrawWrapped(QPainter& p, const QRectF& box, const QString& text, const QFont& f,
                        QRgb ink) {
  p.setFont(f);
  p.setPen(color(ink));
  const QFontMetricsF m(f);
  // The 0.01 takes up rounding, so a box meant for three lines still counts three: 59.99 over a
  // line of 20 is 2.9995, and with the addition 3.0095. A box lower than one line still gets one.
  const int lines = std::max(1, static_cast<int>(std::floor(box.height() / m.height() + 0.01)));
  if (wrappedHeight(text, f, box.width()) <= box.height() + 0.5) {
    p.drawText(box, Qt::TextWordWrap, text);
    return;
  }
  // The lines that fit whole, the last one elided.
  QString rest = text;
  double y = box.top();
  for (int i = 0; i < lines && !rest.isEmpty(); ++i) {
    if (i == lines - 1) {
      p.drawText(QRectF(box.left(), y, box.width(), m.height()), Qt::TextSingleLine,
                 m.elidedText(rest, Qt::ElideRight, box.width()));
      break;
    }
    int cut = static_cast<int>(rest.size());
    // Steps back one word at a time until the line fits: the search from cut - 1 finds the last
    // space before the cut, which becomes the new cut. A word too wide by itself has no space left
    // to find and is shortened letter by letter, but not below one character, so each line takes
    // something off the rest.
    while (cut > 1 && m.horizontalAdvance(rest.left(cut)) > box.width()) {
      const int space = static_cast<int>(rest.lastIndexOf(u' ', cut - 1));
      cut = space > 0 ? space : cut - 1;
    }
    p.drawText(QRectF(box.left(), y, box.width(), m.height()), Qt::TextSingleLine, rest.left(cut));
    rest = rest.mid(cut).trimmed();
    y += m.height();
  }
}

// Twelve fading ticks turning once per cycle.
void paintServingSpinner(QPainter& p, QPointF centre, double radius, double phase, QColor ink) {
  p.save();
  p.translate(centre);
  constexpr int kTicks = 12;
  // The brightest tick. At phase 0.5 it is tick 6 at full alpha, tick 5 has age 1 and alpha 11/12,
  // and tick 7, next in the turn, has age 11 and alpha 1/12. The modulo brings phase 1 back to
  // tick 0.
  const int lead = static_cast<int>(phase * kTicks) % kTicks;
  for (int i = 0; i < kTicks; ++i) {
    const int age = (lead - i + kTicks) % kTicks;
    QColor c = ink;
    c.setAlphaF(1.0 - age / double(kTicks));
    p.setPen(QPen(c, std::max(1.5, radius / 4), Qt::SolidLine, Qt::RoundCap));
    // Measured from the top and clockwise, as y grows downwards: tick 3 gives sine 1 and cosine 0
    // and points right.
    const double a = i * 2 * M_PI / kTicks;
    p.drawLine(QPointF(std::sin(a) * radius * 0.45, -std::cos(a) * radius * 0.45),
               QPointF(std::sin(a) * radius, -std::cos(a) * radius));
  }
  p.restore();
}

void paintServingFocus(QPainter& p, const QRectF& box, double radius) {
  p.save();
  p.setPen(QPen(color(AppColors::focusFrame), 2));
  p.setBrush(Qt::NoBrush);
  // The path lies 3 outside the control and the pen is 2 wide, so the line runs from 2 to 4
  // outside and leaves the control's face uncovered.
  p.drawRoundedRect(box.adjusted(-3, -3, 3, 3), radius + 2, radius + 2);
  p.restore();
}

namespace serving_card_control {
QString counter(const QString& lineId) {
  return u"counter:"_s + lineId;
}
std::optional<QString> lineId(const QString& name) {
  if (!name.startsWith(u"counter:"_s)) return std::nullopt;
  // 8 is the length of "counter:". The bare prefix gives an empty id, not none, which is why
  // ServingItemMasonry::press tests for both.
  return name.mid(8);
}
}  // namespace serving_card_control

QString servingOrderNumberText(const ServingOrder& order) {
  return u'#' + (order.incrementId ? QString::number(*order.incrementId) : QString());
}

QString servingServiceText(const ServingOrder& order) {
  return order.toGo.value_or(false) ? t().common().toGo() : t().common().dineIn();
}

QString servingOrderPlaceText(const ServingOrder& order) {
  const QString table = order.tableName.value_or(QString());
  if (!table.isEmpty()) return u'(' + t().common().table() + u": "_s + table + u')';
  if (order.toGo.value_or(false) && order.ticketNumber)
    return u'(' + t().common().ticketNumber({.value = QString::number(*order.ticketNumber)}) + u')';
  return {};
}

QString servingTimeAgoText(const std::optional<DateTime>& createdAt) {
  if (!createdAt) return u"..."_s;
  // A time that timeAgo throws on reads like a missing one, so one bad value does not stop the
  // whole card from being laid out.
  try {
    return DateTimeUtils::timeAgo(QString::fromStdString(createdAt->toIso8601String()));
  } catch (const std::exception&) {
    return u"..."_s;
  }
}

QString servingCountItemText(std::int64_t count) {
  return t().common().countItem({.n = count});
}

bool servingLineServed(const ServingOrderItem& item) {
  // With both numbers missing 0 >= 0 holds and the line counts as served.
  return item.deliveryQty.value_or(0) >= item.qty.value_or(0);
}

QString servingCounterText(const ServingOrderItem& item) {
  return QString::number(item.deliveryQty.value_or(0)) + u'/' +
         QString::number(item.qty.value_or(0));
}

KdsItemRowTexts servingItemTexts(const ServingOrderItem& item) {
  // Only the four detail fields are carried over; the name and the counter are laid out by the
  // card itself.
  KdsOrderItem line;
  line.productSizeName = item.productSizeName;
  line.note = item.note;
  line.optionTypes = item.optionTypes;
  line.linkedProducts = item.linkedProducts;
  return kdsItemRowTexts(line);
}

bool servingServedAllDisabled(const ServingOrder& order) {
  const auto& lines = order.orderItems;
  if (!lines) return true;
  // An order with an empty list is disabled too, since all_of holds for it. Here a missing number
  // counts against being served, unlike in servingLineServed: a line with qty 2 and no deliveryQty
  // keeps the button on.
  return std::all_of(lines->begin(), lines->end(), [](const ServingOrderItem& i) {
    return i.qty && i.deliveryQty && *i.deliveryQty >= *i.qty;
  });
}

bool servingCanServeAll(const ServingOrder& order) {
  // Stricter than the look of the button: a line without either number leaves "Served all"
  // enabled, yet counts as served here and so gives nothing to send.
  if (!order.id || order.id->isEmpty() || !order.orderItems) return false;
  return std::any_of(order.orderItems->begin(), order.orderItems->end(),
                     [](const ServingOrderItem& i) { return !servingLineServed(i); });
}

// Works from the top down for the header and from the bottom up for the button; the list gets what
// is left between them and may end at height 0. The scale is stored with the result so that
// painting uses the factors the rectangles were made with.
ServingOrderCardLayout ServingOrderCardLayout::of(const ServingOrder& order,
                                                  const ServingCardInputs& inputs, QSizeF size) {
  ServingOrderCardLayout g;
  g.order = order;
  g.inputs = inputs;
  g.scale = Scale::instance().factors();
  const ScaleFactors& s = g.scale;
  g.headline = Theme::font(TextRole::headlineSmall);
  g.body = Theme::font(TextRole::bodyMedium);
  g.detail = Theme::font(TextRole::bodyMedium);
  g.card = QRectF(QPointF(0, 0), size);
  const double left = s.w(kSide);
  const double inner = std::max(1.0, size.width() - 2 * left);
  const double headH = QFontMetricsF(g.headline).height();
  const double bodyH = QFontMetricsF(g.body).height();

  // Header.
  g.numberLabel = t().servingOrder().orderNumberLabel();
  g.numberText = servingOrderNumberText(order);
  g.serviceText = servingServiceText(order);
  double y = s.h(kTop);
  const double serviceW = std::min(inner / 2, textWidth(g.serviceText, g.headline));
  g.service = QRectF(left + inner - serviceW, y, serviceW, headH);
  g.title = QRectF(left, y, std::max(0.0, inner - serviceW - s.w(8)), headH);
  y += headH;
  g.placeText = servingOrderPlaceText(order);
  if (!g.placeText.isEmpty()) {
    y += s.h(6);
    const double h = wrappedHeight(g.placeText, g.headline, inner, 2);
    g.place = QRectF(left, y, inner, h);
    y += h;
  }
  y += s.h(kGap);
  // The time and the count flow: side by side when both fit, else on two lines.
  const double icon = s.r(20);
  g.timeText = servingTimeAgoText(order.createdAt);
  g.countText = servingCountItemText(order.itemQuantity.value_or(0));
  const double timeW = std::min(inner - icon - s.w(8), textWidth(g.timeText, g.body));
  const double countW = std::min(inner - icon - s.w(8), textWidth(g.countText, g.body));
  const double lineH = std::max(icon, bodyH);
  g.clockIcon = QRectF(left, y + (lineH - icon) / 2, icon, icon);
  g.time = QRectF(g.clockIcon.right() + s.w(8), y, timeW, lineH);
  double x = g.time.right() + s.w(16);
  // At scale 1 with left 20 and inner 300 the line ends at 320. A time 100 wide puts x at 164, so
  // a count of 120 ends at 312 and stays, while one of 130 would end at 322 and moves below.
  if (x + icon + s.w(8) + countW > left + inner) {
    x = left;
    y += lineH + s.h(4);
  }
  g.foodIcon = QRectF(x, y + (lineH - icon) / 2, icon, icon);
  g.count = QRectF(g.foodIcon.right() + s.w(8), y, countW, lineH);
  y += lineH;

  // "Served all" at the bottom; the rows scroll between.
  const double buttonH = std::max(s.h(kButton), 44.0);
  // At scale 1 in a card 600 high the button spans 512 to 568 and the list ends at 500. The button
  // keeps a height of at least 44 whatever the scale.
  g.servedAll = QRectF(left, size.height() - s.h(kBottom) - buttonH, inner, buttonH);
  g.servedAllDisabled = servingServedAllDisabled(order);
  const double listTop = y + s.h(kGap);
  g.list = QRectF(left, listTop, inner, std::max(0.0, g.servedAll.top() - s.h(kGap) - listTop));

  // Content, in list coordinates.
  double cy = 0;
  g.noteText = order.note.value_or(QString()).trimmed();
  if (!g.noteText.isEmpty()) {
    const double noteIcon = s.r(16);
    const double textW = std::max(1.0, inner - noteIcon - s.w(4));
    const double h = std::max(noteIcon, wrappedHeight(g.noteText, g.body, textW));
    g.noteIcon = QRectF(0, cy + s.h(2), noteIcon, noteIcon);
    g.note = QRectF(noteIcon + s.w(4), cy, textW, h);
    cy += h + s.h(kGap);
  }
  const double pad = s.w(12);
  const double counter = std::max(s.r(kCounter), 40.0);
  for (const ServingOrderItem& item : order.orderItems.value_or(std::vector<ServingOrderItem>{})) {
    ServingRowLayout row;
    row.id = item.id.value_or(QString());
    row.name = item.productName.value_or(u"..."_s);
    if (row.name.isEmpty()) row.name = u"..."_s;
    row.counterText = servingCounterText(item);
    row.served = servingLineServed(item);
    row.busy = !row.id.isEmpty() && inputs.busyLines.count(row.id) > 0;
    row.texts = servingItemTexts(item);
    const double nameW = std::max(1.0, inner - 2 * pad - counter - s.w(8));
    const double nameH = wrappedHeight(row.name, g.headline, nameW, 2);
    // Name and counter share a band as high as the taller of them and each is centred in it: a
    // counter of 48 beside a name of 30 puts the name 9 lower.
    const double topH = std::max(counter, nameH);
    row.nameBox = QRectF(pad, cy + pad + (topH - nameH) / 2, nameW, nameH);
    row.counter = QRectF(inner - pad - counter, cy + pad + (topH - counter) / 2, counter, counter);
    const double bottom = layoutKdsItemDetails(row.texts, g.detail, s, pad, cy + pad + topH,
                                               inner - 2 * pad, s.h(12), &row.details);
    row.box = QRectF(0, cy, inner, bottom - cy + pad);
    cy = row.box.bottom() + s.h(kGap);
    g.rows.push_back(std::move(row));
  }
  // Takes off the gap added after the last row; with no note and no rows cy is 0, and the maximum
  // keeps the height from going negative.
  g.contentHeight = std::max(0.0, cy - s.h(kGap));
  // Needs contentHeight and list, which maxScroll reads, so it comes last. A scroll left over from
  // a longer list is pulled back to the end here, and painting and hit-testing read this value,
  // not the caller's.
  g.inputs.scroll = std::clamp(inputs.scroll, 0.0, g.maxScroll());
  return g;
}

double ServingOrderCardLayout::maxScroll() const {
  return std::max(0.0, contentHeight - list.height());
}

QRectF ServingOrderCardLayout::controlRect(const QString& name) const {
  if (name == serving_card_control::servedAll) return servedAll;
  if (const auto id = serving_card_control::lineId(name)) {
    for (const ServingRowLayout& row : rows) {
      if (row.id != *id) continue;
      // From content to card coordinates: with the list at 150 and a scroll of 40, a counter at
      // 100 is drawn at 210. Cutting it to the list means that a counter scrolled out of sight
      // gives an empty rectangle and cannot be pressed.
      const QRectF drawn = row.counter.translated(list.left(), list.top() - inputs.scroll);
      return drawn.intersected(list);
    }
  }
  return {};
}

QString ServingOrderCardLayout::controlAt(QPointF at) const {
  if (!card.contains(at)) return {};
  if (servedAll.contains(at)) return serving_card_control::servedAll;
  if (list.contains(at)) {
    for (const ServingRowLayout& row : rows) {
      // A counter without an id has no name to act on, so a press there counts as one on the card.
      if (row.id.isEmpty()) continue;
      const QString name = serving_card_control::counter(row.id);
      if (controlRect(name).contains(at)) return name;
    }
  }
  return u"card"_s;
}

std::vector<QString> ServingOrderCardLayout::controls() const {
  std::vector<QString> out;
  for (const ServingRowLayout& row : rows)
    if (!row.id.isEmpty()) out.push_back(serving_card_control::counter(row.id));
  out.push_back(serving_card_control::servedAll);
  return out;
}

void paintServingOrderCard(QPainter& p, const ServingOrderCardLayout& g, QPointF origin,
                           const QString& focus) {
  const ScaleFactors& s = g.scale;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(origin);
  const QRectF card = g.card;
  const double radius = s.r(24);
  const QPainterPath frame = card_paint::topRoundedFrame(card, radius);
  p.fillPath(frame, color(AppColors::surface));

  // Header.
  const double labelW = std::min(g.title.width(), textWidth(g.numberLabel, g.headline));
  drawLine(p, QRectF(g.title.left(), g.title.top(), labelW, g.title.height()), g.numberLabel,
           g.headline, AppColors::text);
  drawLine(
      p, QRectF(g.title.left() + labelW, g.title.top(), g.title.width() - labelW, g.title.height()),
      g.numberText, g.headline, ServingColors::accent);
  drawLine(p, g.service, g.serviceText, g.headline, ServingColors::accent,
           Qt::AlignRight | Qt::AlignVCenter);
  if (!g.placeText.isEmpty())
    servingDrawWrapped(p, g.place, g.placeText, g.headline, AppColors::text);
  drawIcon(p, u"assets/icons/ic_clock.svg"_s, g.clockIcon, color(ServingColors::grey));
  drawLine(p, g.time, g.timeText, g.body, ServingColors::grey);
  drawIcon(p, u"assets/icons/ic_food.svg"_s, g.foodIcon, color(ServingColors::grey));
  drawLine(p, g.count, g.countText, g.body, ServingColors::grey);

  // The rows, scrolled and clipped to the list.
  p.save();
  // Clip and shift hold for the rows alone; the restore after them must come before the button,
  // which is in card coordinates.
  p.setClipRect(g.list);
  p.translate(g.list.left(), g.list.top() - g.inputs.scroll);
  if (!g.noteText.isEmpty()) {
    drawIcon(p, u"assets/icons/note.svg"_s, g.noteIcon, std::nullopt);
    p.setFont(g.body);
    p.setPen(color(AppColors::text));
    p.drawText(g.note, Qt::TextWordWrap, g.noteText);
  }
  for (const ServingRowLayout& row : g.rows) {
    fillRounded(p, row.box, s.r(12),
                color(row.served ? ServingColors::servedRow : ServingColors::unservedRow));
    servingDrawWrapped(p, row.nameBox, row.name, g.headline, AppColors::text);
    paintKdsItemDetails(p, row.details, row.texts, g.detail, false);
    fillRounded(p, row.counter, s.r(12),
                color(row.served ? AppColors::surface : ServingColors::counterFace));
    const QRgb ink = row.served ? AppColors::text : 0xFFFFFFFF;
    if (row.busy) {
      paintServingSpinner(p, row.counter.center(), s.r(14) / 2 + 3, g.inputs.busyPhase, color(ink));
    } else {
      drawLine(p, row.counter, row.counterText, Theme::font(TextRole::titleMedium), ink,
               Qt::AlignCenter);
    }
    if (!row.id.isEmpty() && focus == serving_card_control::counter(row.id))
      paintServingFocus(p, row.counter, s.r(12));
  }
  p.restore();

  // "Served all".
  const bool off = g.servedAllDisabled;
  fillRounded(p, g.servedAll, s.r(14),
              color(off ? AppColors::disabled : ServingColors::counterFace));
  const QRgb label = off ? AppColors::disabledLabel : 0xFFFFFFFF;
  if (g.inputs.busy) {
    paintServingSpinner(p, g.servedAll.center(), s.r(10), g.inputs.busyPhase, color(label));
  } else {
    QFont bold = Theme::font(TextRole::titleMedium);
    bold.setBold(true);
    drawLine(p, g.servedAll, t().servingOrder().servedAll(), bold, label, Qt::AlignCenter);
  }
  if (focus == serving_card_control::servedAll) paintServingFocus(p, g.servedAll, s.r(14));
  p.restore();
}

std::vector<ContrastPair> servingCardContrastPairs() {
  // Kept by hand beside the painting: a colour changed in paintServingOrderCard has to be changed
  // here too.
  return {
      {"serving card text", AppColors::text, AppColors::surface},
      {"serving order number and service type", ServingColors::accent, AppColors::surface},
      {"serving time and count", ServingColors::grey, AppColors::surface},
      {"serving row text to serve", AppColors::text, ServingColors::unservedRow},
      {"serving row text served", AppColors::text, ServingColors::servedRow},
      {"serving option label to serve", KdsColors::labelGrey, ServingColors::unservedRow},
      {"serving option label served", KdsColors::labelGrey, ServingColors::servedRow},
      {"serving counter to serve", 0xFFFFFFFF, ServingColors::counterFace},
      {"serving counter served", AppColors::text, AppColors::surface},
      {"serving served all", 0xFFFFFFFF, ServingColors::counterFace},
      {"serving served all disabled", AppColors::disabledLabel, AppColors::disabled},
  };
}

}  // namespace zelmora
