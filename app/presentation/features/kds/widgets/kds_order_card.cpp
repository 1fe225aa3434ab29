#include "app/presentation/features/kds/widgets/kds_order_card.h"

#include <QtCore/QEasingCurve>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/widgets/card_strip/card_paint.h"
#include "app/presentation/widgets/count_up_time/count_up_time.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr double kPad = 12;
constexpr double kGap = 12;
constexpr double kRowGap = 4;
constexpr double kIndent = 16;
constexpr double kMinRow = 44;
constexpr double kBannerHeight = 48;

using card_paint::textWidth;
using card_paint::wrappedHeight;

QFont struck(QFont f, bool on) {
  f.setStrikeOut(on);
  return f;
}

// The option groups of one item or add-on as "Name (a), (b)"; `withOptionsOnly` leaves out the
// groups without options (as add-ons do).
void optionTexts(const std::vector<KdsOrderItemOptionType>& groups, bool withOptionsOnly,
                 std::vector<QString>& out, std::vector<int>* labelLengths) {
  for (const auto& group : groups) {
    const QString name = group.name.value_or(QString());
    const auto options = group.options.value_or(std::vector<QString>{});
    if (withOptionsOnly && options.empty()) continue;
    if (name.isEmpty()) continue;
    QStringList parts;
    for (const QString& option : options) parts << u'(' + option + u')';
    const QString label = name + u' ';
    out.push_back(label + parts.join(u", "_s));
    if (labelLengths) labelLengths->push_back(static_cast<int>(label.size()));
  }
}

// Entries left to right, wrapping; each returns its rectangle. Entries wider than the row are
// cut when painted.
std::vector<QRectF> flow(const std::vector<QString>& entries, const QFont& f, double left,
                         double top, double width, double hGap, double vGap, double& bottom) {
  std::vector<QRectF> boxes;
  const double lineH = card_paint::lineHeight(f);
  double x = left, y = top;
  bottom = top;
  for (const QString& entry : entries) {
    const double w = std::min(textWidth(entry, f), width);
    if (x > left && x + w > left + width) {
      x = left;
      y += lineH + vGap;
    }
    boxes.emplace_back(x, y, w, lineH);
    x += w + hGap;
    bottom = y + lineH;
  }
  return boxes;
}

using card_paint::drawIcon;
using card_paint::drawLine;
using card_paint::fillRounded;

// A grey label then the rest in the text colour, on one line cut at the box.
void drawLabelled(QPainter& p, const QRectF& box, const QString& text, int labelLength,
                  const QFont& f, bool served) {
  const QString label = text.left(labelLength);
  const QString rest = text.mid(labelLength);
  const double lw = std::min(textWidth(label, f), box.width());
  drawLine(p, QRectF(box.left(), box.top(), lw, box.height()), label, f,
           served ? KdsColors::servedText : KdsColors::labelGrey);
  drawLine(p, QRectF(box.left() + lw, box.top(), std::max(0.0, box.width() - lw), box.height()),
           rest, f, served ? KdsColors::servedText : KdsColors::text);
}

}  // namespace

double layoutKdsItemDetails(const KdsItemRowTexts& t, const QFont& f, const ScaleFactors& s,
                            double left, double top, double width, double leadGap,
                            KdsItemDetailLines* out) {
  double y = top;
  std::vector<QString> entries;
  std::vector<int> labels;
  if (!t.size.isEmpty()) {
    entries.push_back(t.size);
    labels.push_back(static_cast<int>(t.size.indexOf(u'(')) - 1);
  }
  for (std::size_t i = 0; i < t.options.size(); ++i) {
    entries.push_back(t.options[i]);
    labels.push_back(t.optionLabelLengths[i]);
  }
  const bool hasWrap = !entries.empty() || !t.linked.empty();
  if (hasWrap) y += leadGap;
  double bottom = y;
  const auto boxes = flow(entries, f, left, y, width, s.w(12), s.h(8), bottom);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (out) out->labelled.push_back({boxes[i], entries[i], labels[i]});
  y = bottom;
  const double lineH = card_paint::lineHeight(f);
  for (const auto& linked : t.linked) {
    if (y > top + (hasWrap ? leadGap : 0)) y += s.h(8);
    if (out)
      out->labelled.push_back(
          {QRectF(left, y, width, lineH), linked.line, static_cast<int>(linked.label.size())});
    y += lineH;
    if (!linked.options.empty()) {
      std::vector<int> lens;
      for (const QString& o : linked.options) lens.push_back(static_cast<int>(o.indexOf(u'(')));
      double b = y + s.h(4);
      const auto ob = flow(linked.options, f, left + s.w(kIndent), y + s.h(4), width - s.w(kIndent),
                           s.w(8), s.h(8), b);
      for (std::size_t i = 0; i < ob.size(); ++i)
        if (out) out->labelled.push_back({ob[i], linked.options[i], lens[i]});
      y = b;
    }
  }
  if (!t.note.isEmpty()) {
    y += s.h(8);
    const double icon = s.r(16);
    const double textLeft = left + icon + s.w(4);
    const double textW = std::max(1.0, width - icon - s.w(4) - s.w(24));
    const double h = std::max(icon, wrappedHeight(t.note, f, textW));
    if (out) {
      out->noteIcon = QRectF(left, y + s.h(2), icon, icon);
      out->note = QRectF(textLeft, y, textW, h);
    }
    y += h;
  }
  return y;
}

void paintKdsItemDetails(QPainter& p, const KdsItemDetailLines& lines, const KdsItemRowTexts& t,
                         const QFont& f, bool served) {
  for (const auto& entry : lines.labelled)
    drawLabelled(p, entry.box, entry.text, entry.labelLength, f, served);
  if (!lines.note.isEmpty()) {
    drawIcon(p, u"assets/icons/note.svg"_s, lines.noteIcon, std::nullopt);
    p.setFont(f);
    p.setPen(color(served ? KdsColors::servedText : KdsColors::text));
    p.drawText(lines.note, Qt::TextWordWrap, t.note);
  }
}

namespace kds_card_control {
QString item(const QString& itemId) {
  return u"item:"_s + itemId;
}
std::optional<QString> itemId(const QString& name) {
  if (!name.startsWith(u"item:"_s)) return std::nullopt;
  return name.mid(5);
}
}  // namespace kds_card_control

KdsTicketLook kdsTicketLook(KdsOrderTypeStyle style, bool prioritised) {
  KdsTicketLook look{};
  switch (style) {
    case KdsOrderTypeStyle::normal:
      look = {0xFFFDAB83, 0xFFFFF2EB, 0xFFFB7331, AppColors::primary};
      break;
    case KdsOrderTypeStyle::yellow:
      look = {0xFFFFC226, 0xFFFFF9E9, 0xFFFFC226, KdsColors::yellowInk};
      break;
    case KdsOrderTypeStyle::red:
    case KdsOrderTypeStyle::priority:
      look = {0xFFEE6227, 0xFFFDEFE9, 0xFFEE6227, AppColors::destructive};
      break;
  }
  look.glow = prioritised;
  return look;
}

std::vector<ContrastPair> kdsTicketContrastPairs() {
  std::vector<ContrastPair> pairs;
  for (auto style :
       {KdsOrderTypeStyle::normal, KdsOrderTypeStyle::yellow, KdsOrderTypeStyle::red}) {
    const KdsTicketLook look = kdsTicketLook(style, false);
    pairs.push_back({"kds service type on its pill", look.ink, AppColors::surface});
    pairs.push_back({"kds header text on the header", KdsColors::text, look.header});
  }
  pairs.push_back({"kds item text on the card", KdsColors::text, AppColors::surface});
  pairs.push_back({"kds served text on the card", KdsColors::servedText, AppColors::surface});
  pairs.push_back({"kds option label on the card", KdsColors::labelGrey, AppColors::surface});
  // Both banner texts are drawn at 18 px and more.
  pairs.push_back({"kds priority banner text", 0xFFFFFFFF, KdsColors::banner, true});
  pairs.push_back({"kds completed badge", 0xFFFFFFFF, KdsColors::doneBadge});
  return pairs;
}

QString kdsServiceTypeText(const KdsOrder& order) {
  return order.toGo.value_or(false) ? t().common().toGo() : t().common().dineIn();
}

QString kdsOrderNumberText(const KdsOrder& order) {
  QString text =
      u'#' + (order.incrementId ? QString::number(*order.incrementId) : QString()) + u' ';
  const QString table = order.tableName.value_or(QString());
  if (!order.toGo.value_or(false) && !table.isEmpty()) text += u" - "_s + table;
  return text;
}

QString kdsTimeSinceText(const KdsOrder& order) {
  if (!order.createdAt) return u"..."_s;
  try {
    return DateTimeUtils::timeAgo(QString::fromStdString(order.createdAt->toIso8601String()));
  } catch (const std::exception&) {
    return u"..."_s;
  }
}

QString kdsPlacedTimeText(const KdsOrder& order, const DateTime& now) {
  DateFormatOptions options;
  options.format = u"h:mm a"_s;
  return DateTimeUtils::getDate(order.createdAt.value_or(now), options);
}

QString kdsPriorityCountUpText(const DateTime& start, const std::optional<DateTime>& tick) {
  if (!tick) return u"..."_s;
  const auto us = std::llabs(tick->microsecondsSinceEpoch() - start.microsecondsSinceEpoch());
  const auto parts =
      elapsedParts(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::microseconds(us)));
  return elapsedText(parts, TimeItemStyle::priorityTimer);
}

KdsItemRowTexts kdsItemRowTexts(const KdsOrderItem& item) {
  KdsItemRowTexts row;
  row.served = !item.isServing();
  row.main = QString::number(item.deliveryQty) + u'/' + QString::number(item.qty) + u"  "_s +
             item.productName.value_or(QString());
  const QString size = item.productSizeName.value_or(QString());
  if (!size.isEmpty()) row.size = t().common().size() + u"  ("_s + size + u')';
  optionTexts(item.optionTypes.value_or(std::vector<KdsOrderItemOptionType>{}), false, row.options,
              &row.optionLabelLengths);
  for (const auto& linked : item.linkedProducts.value_or(std::vector<KdsOrderLinkedProduct>{})) {
    const QString name = linked.name.value_or(QString());
    if (name.isEmpty()) continue;
    KdsLinkedProductTexts l;
    l.label = u"- "_s + name + u' ';
    l.line = l.label + (linked.qty ? u"(x"_s + QString::number(*linked.qty) + u')' : QString());
    optionTexts(linked.optionTypes, true, l.options, nullptr);
    row.linked.push_back(std::move(l));
  }
  row.note = item.note.value_or(QString()).trimmed();
  return row;
}

KdsCardLayout KdsCardLayout::of(const KdsOrder& order, const KdsCardInputs& inputs, QSizeF size) {
  KdsCardLayout g;
  g.order = order;
  g.inputs = inputs;
  g.scale = Scale::instance().factors();
  const ScaleFactors& s = g.scale;
  g.style = order.checkOrderType(inputs.transitionTimes, inputs.now);
  g.look = kdsTicketLook(g.style, order.priorityTime.has_value());
  g.done = order.isDone();
  g.itemFont = Theme::font(fontSize(inputs.fontSize), false);
  g.itemFont.setWeight(QFont::Medium);
  g.optionFont = Theme::font(optionFontSize(inputs.fontSize), false);

  g.card = QRectF(QPointF(0, 0), size);
  const double w = size.width();
  const double pad = s.w(kPad);
  const double inner = std::max(1.0, w - 2 * pad);

  // Header: pill and close button; number and time since; placed time and more-options.
  const QFont pillFont = Theme::font(TextRole::headlineMedium);
  const QFont numberFont = Theme::font(TextRole::displaySmall);
  const QFont bodyFont = Theme::font(TextRole::bodyMedium);
  g.serviceType = kdsServiceTypeText(order);
  g.numberText = kdsOrderNumberText(order);
  g.timeSinceText = kdsTimeSinceText(order);
  g.placedText = kdsPlacedTimeText(order, inputs.now);
  double y = pad;
  const double closeSide = std::max<double>(s.r(40), Theme::kMinTouchTarget);
  g.close = QRectF(w - pad - closeSide, y, closeSide, closeSide);
  const double pillW = std::min(s.r(24) + s.w(8) * 3 + textWidth(g.serviceType, pillFont),
                                std::max(0.0, g.close.left() - pad - s.w(8)));
  g.pill = QRectF(pad, y, pillW, closeSide);
  y += closeSide + s.h(8);
  const double numberH = QFontMetricsF(numberFont).height();
  const double sinceW = std::min(textWidth(g.timeSinceText, bodyFont) + 2, inner * 0.45);
  g.timeSince = QRectF(w - pad - sinceW, y, sinceW, numberH);
  g.number = QRectF(pad, y, std::max(0.0, inner - sinceW - s.w(8)), numberH);
  y += numberH + s.h(4);
  const double lineH = std::max<double>(QFontMetricsF(bodyFont).height(), Theme::kMinTouchTarget);
  g.more = QRectF(w - pad - Theme::kMinTouchTarget, y, Theme::kMinTouchTarget, lineH);
  g.placed = QRectF(pad, y, std::max(0.0, g.more.left() - 2 * pad), lineH);
  y += lineH + s.h(4);
  g.header = QRectF(0, 0, w, y);
  y += s.h(kGap);

  if (order.priorityTime) {
    g.banner = QRectF(pad, y, inner, std::max(s.h(kBannerHeight), 40.0));
    g.countUpText = kdsPriorityCountUpText(*order.priorityTime, inputs.priorityTick);
    y = g.banner.bottom() + s.h(kGap);
  }
  g.noteText = order.note.value_or(QString()).trimmed();
  if (!g.noteText.isEmpty()) {
    const double left = s.w(kIndent) + s.r(16) + s.w(4);
    const double textW = std::max(1.0, w - left - s.w(kIndent));
    const QFont noteFont = Theme::font(fontSize(inputs.fontSize), false);
    g.note = QRectF(s.w(kIndent), y, w - 2 * s.w(kIndent),
                    std::max(s.r(16), wrappedHeight(g.noteText, noteFont, textW)));
    y = g.note.bottom() + s.h(kGap);
  }
  g.items = QRectF(0, y, w, std::max(0.0, size.height() - y));

  // Rows in content coordinates: shown items, then the other sections' ones.
  const auto items = order.orderItems.value_or(std::vector<KdsOrderItem>{});
  const double rowLeft = pad;
  const double rowW = inner;
  double cy = 0;
  const auto addRow = [&](const KdsOrderItem& item, bool inactive) {
    KdsItemRowLayout row;
    row.id = item.id.value_or(QString());
    row.texts = kdsItemRowTexts(item);
    row.inactive = inactive;
    const double mainH = wrappedHeight(row.texts.main, g.itemFont, rowW);
    const double sub = layoutKdsItemDetails(row.texts, g.optionFont, s, rowLeft + s.w(kIndent),
                                            mainH, rowW - s.w(kIndent), s.h(8), nullptr);
    const double h = std::max(std::max(s.h(kMinRow), 40.0), sub + s.h(8));
    row.box = QRectF(rowLeft, cy, rowW, h);
    cy += h + s.h(kRowGap);
    g.rows.push_back(std::move(row));
  };
  for (const auto& item : items)
    if (item.isShow) addRow(item, false);
  const bool hasOthers =
      std::any_of(items.begin(), items.end(), [](const KdsOrderItem& i) { return !i.isShow; });
  if (hasOthers) {
    const double labelH = QFontMetricsF(numberFont).height();
    g.otherLabel = QRectF(rowLeft, cy, rowW, labelH);
    cy += labelH + s.h(kRowGap);
    for (const auto& item : items)
      if (!item.isShow) addRow(item, true);
  }
  g.contentHeight = cy;
  g.inputs.scroll = std::clamp(inputs.scroll, 0.0, g.maxScroll());
  return g;
}

double KdsCardLayout::maxScroll() const {
  return std::max(0.0, contentHeight - items.height());
}

QRectF KdsCardLayout::controlRect(const QString& name) const {
  if (name == kds_card_control::card) return card;
  if (name == kds_card_control::close) return close;
  if (name == kds_card_control::more) return more;
  if (const auto id = kds_card_control::itemId(name)) {
    for (const auto& row : rows) {
      if (row.inactive || row.id.isEmpty() || row.id != *id) continue;
      return row.box.translated(0, items.top() - inputs.scroll).intersected(items);
    }
  }
  return {};
}

QString KdsCardLayout::controlAt(QPointF at) const {
  if (!card.contains(at)) return {};
  if (close.contains(at)) return kds_card_control::close;
  if (more.contains(at)) return kds_card_control::more;
  if (items.contains(at)) {
    for (const auto& row : rows) {
      if (row.inactive || row.id.isEmpty()) continue;
      if (row.box.translated(0, items.top() - inputs.scroll).contains(at))
        return kds_card_control::item(row.id);
    }
  }
  return kds_card_control::card;
}

std::vector<QString> KdsCardLayout::controls() const {
  std::vector<QString> names{kds_card_control::close, kds_card_control::more};
  for (const auto& row : rows)
    if (!row.inactive && !row.id.isEmpty()) names.push_back(kds_card_control::item(row.id));
  return names;
}

namespace {

void paintRow(QPainter& p, const KdsCardLayout& g, const KdsItemRowLayout& row, QPointF at,
              bool focused) {
  const ScaleFactors& s = g.scale;
  const QRectF box = row.box.translated(at);
  p.save();
  if (row.inactive) p.setOpacity(0.7);
  const bool served = row.texts.served;
  const bool busy = std::find(g.inputs.busyItems.begin(), g.inputs.busyItems.end(), row.id) !=
                    g.inputs.busyItems.end();
  if (busy) fillRounded(p, box, s.r(8), color(0xFFF4F5F5));
  const QFont main = struck(g.itemFont, served);
  p.setFont(main);
  p.setPen(color(served ? KdsColors::servedText : KdsColors::text));
  const double mainH = wrappedHeight(row.texts.main, main, box.width());
  p.drawText(QRectF(box.left(), box.top() + s.h(4), box.width(), mainH), Qt::TextWordWrap,
             row.texts.main);
  KdsItemDetailLines lines;
  layoutKdsItemDetails(row.texts, g.optionFont, s, box.left() + s.w(kIndent),
                       box.top() + s.h(4) + mainH, box.width() - s.w(kIndent), s.h(8), &lines);
  paintKdsItemDetails(p, lines, row.texts, struck(g.optionFont, served), served);
  if (focused) {
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), s.r(8), s.r(8));
  }
  p.restore();
}

void paintFocus(QPainter& p, const QRectF& box, double radius) {
  p.save();
  p.setPen(QPen(color(AppColors::focusFrame), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
  p.restore();
}

double easeOut(double t) {
  return QEasingCurve(QEasingCurve::OutElastic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

}  // namespace

void paintKdsCard(QPainter& p, const KdsCardLayout& g, QPointF origin, const QString& focus) {
  const ScaleFactors& s = g.scale;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(origin);
  const QRectF card = g.card;
  const double radius = s.r(16);
  const QPainterPath frame = card_paint::topRoundedFrame(card, radius);
  if (g.look.glow) {
    for (QPointF offset : {QPointF(-2, 0), QPointF(2, 0), QPointF(0, -2)})
      p.fillPath(frame.translated(offset), color(KdsColors::glow));
  }
  p.fillPath(frame, color(AppColors::surface));
  // Header face, clipped to the frame's rounded top.
  p.save();
  p.setClipPath(frame);
  p.fillRect(g.header, color(g.look.header));
  p.restore();
  // Border on top, left and right only.
  QPainterPath border;
  border.moveTo(card.left() + 0.5, card.bottom());
  border.lineTo(card.left() + 0.5, card.top() + radius);
  border.quadTo(QPointF(card.left() + 0.5, card.top() + 0.5),
                QPointF(card.left() + radius, card.top() + 0.5));
  border.lineTo(card.right() - radius, card.top() + 0.5);
  border.quadTo(QPointF(card.right() - 0.5, card.top() + 0.5),
                QPointF(card.right() - 0.5, card.top() + radius));
  border.lineTo(card.right() - 0.5, card.bottom());
  p.setPen(QPen(color(g.look.border), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(border);

  // Service-type pill.
  fillRounded(p, g.pill, g.pill.height() / 2, color(AppColors::surface));
  const double icon = s.r(24);
  const QRectF iconBox(g.pill.left() + s.w(8), g.pill.center().y() - icon / 2, icon, icon);
  drawIcon(p, u"assets/icons/restaurant_table.svg"_s, iconBox, color(g.look.ink));
  drawLine(p,
           QRectF(iconBox.right() + s.w(8), g.pill.top(),
                  std::max(0.0, g.pill.right() - iconBox.right() - s.w(16)), g.pill.height()),
           g.serviceType, Theme::font(TextRole::headlineMedium), g.look.ink);
  // Close button.
  p.fillRect(g.close, color(AppColors::surface));
  const double closeIcon = s.r(20);
  drawIcon(p, u"assets/icons/ic_kds_close.svg"_s,
           QRectF(g.close.center() - QPointF(closeIcon / 2, closeIcon / 2),
                  QSizeF(closeIcon, closeIcon)),
           std::nullopt);
  if (focus == kds_card_control::close) paintFocus(p, g.close, 4);
  drawLine(p, g.number, g.numberText, Theme::font(TextRole::displaySmall), KdsColors::text);
  drawLine(p, g.timeSince, g.timeSinceText, Theme::font(TextRole::bodyMedium), KdsColors::text,
           Qt::AlignRight | Qt::AlignVCenter);
  drawLine(p, g.placed, g.placedText, Theme::font(TextRole::bodyMedium), KdsColors::text);
  const double moreIcon = s.r(16);
  drawIcon(
      p, u"assets/icons/ic_more_option.svg"_s,
      QRectF(g.more.center() - QPointF(moreIcon / 2, moreIcon / 2), QSizeF(moreIcon, moreIcon)),
      std::nullopt);
  if (focus == kds_card_control::more) paintFocus(p, g.more, 4);

  if (!g.banner.isEmpty()) {
    QPainterPath banner;
    banner.addRoundedRect(g.banner, s.r(8), s.r(8));
    for (QPointF offset : {QPointF(-2, 0), QPointF(2, 0), QPointF(0, -2)})
      p.fillPath(banner.translated(offset), color(KdsColors::glow));
    p.fillPath(banner, color(KdsColors::banner));
    const double alert = s.r(24);
    const QRectF alertBox(g.banner.left() + s.w(12), g.banner.center().y() - alert / 2, alert,
                          alert);
    drawIcon(p, u"assets/icons/ic_kds_priority_alert.svg"_s, alertBox, std::nullopt);
    QFont timerFont = Theme::font(16, true);
    if (timerFont.pixelSize() > 0 && timerFont.pixelSize() < 18) timerFont.setPixelSize(18);
    if (g.countUpText == u"..."_s) timerFont = Theme::font(32, false);
    const double timerW = textWidth(g.countUpText, timerFont) + 2;
    const QRectF timerBox(g.banner.right() - s.w(12) - timerW, g.banner.top(), timerW,
                          g.banner.height());
    QFont word = Theme::font(TextRole::displaySmall);
    if (word.pixelSize() > 0 && word.pixelSize() < 18) word.setPixelSize(18);
    drawLine(p,
             QRectF(alertBox.right() + s.w(12), g.banner.top(),
                    std::max(0.0, timerBox.left() - alertBox.right() - s.w(20)), g.banner.height()),
             t().kds().kdsOrderActionPrioritize(), word, 0xFFFFFFFF);
    drawLine(p, timerBox, g.countUpText, timerFont, 0xFFFFFFFF, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (!g.note.isEmpty()) {
    const double ni = s.r(16);
    drawIcon(p, u"assets/icons/note.svg"_s, QRectF(g.note.left(), g.note.top() + 2, ni, ni),
             std::nullopt);
    p.setFont(Theme::font(fontSize(g.inputs.fontSize), false));
    p.setPen(color(KdsColors::text));
    p.drawText(QRectF(g.note.left() + ni + s.w(4), g.note.top(), g.note.width() - ni - s.w(4),
                      g.note.height()),
               Qt::TextWordWrap, g.noteText);
  }

  // The item list scrolls inside its area.
  p.save();
  p.setClipRect(g.items);
  const QPointF listAt(0, g.items.top() - g.inputs.scroll);
  for (const auto& row : g.rows) {
    const QRectF shown = row.box.translated(listAt);
    if (!shown.intersects(g.items)) continue;
    paintRow(p, g, row, listAt, focus == kds_card_control::item(row.id));
  }
  if (!g.otherLabel.isEmpty()) {
    p.save();
    p.setOpacity(0.7);
    drawLine(p, g.otherLabel.translated(listAt), t().kds().kdsBeingMadeOnOtherSections(),
             Theme::font(TextRole::displaySmall), KdsColors::text);
    p.restore();
  }
  p.restore();

  if (g.inputs.busy) {
    // A ring of dots turning once per cycle.
    const QPointF c = card.center();
    const double r = s.r(20);
    for (int i = 0; i < 8; ++i) {
      const double a = (g.inputs.busyPhase + i / 8.0) * 2 * M_PI;
      QColor dot = color(KdsColors::busy);
      dot.setAlphaF(0.25 + 0.75 * i / 7.0);
      p.setPen(Qt::NoPen);
      p.setBrush(dot);
      p.drawEllipse(c + QPointF(std::cos(a) * r, std::sin(a) * r), s.r(4), s.r(4));
    }
  }
  if (g.done) {
    const double ms = g.inputs.doneElapsedMs;
    p.save();
    p.setOpacity(std::clamp(ms / KdsCardLayout::kTintFadeMs, 0.0, 1.0) * 0.15);
    p.fillPath(frame, color(KdsColors::done));
    p.restore();
    const double scale = 0.6 + 0.4 * easeOut(ms / KdsCardLayout::kBadgeScaleMs);
    const QFont f = Theme::font(fontSize(g.inputs.fontSize), true);
    const QString word = t().common().completed();
    const double check = s.r(22);
    const double bw = s.w(16) * 2 + check + s.w(6) + textWidth(word, f);
    const double bh = std::max(check, QFontMetricsF(f).height()) + s.h(12) * 2;
    p.save();
    p.setOpacity(std::clamp(ms / KdsCardLayout::kBadgeFadeMs, 0.0, 1.0));
    p.translate(card.center());
    p.scale(scale, scale);
    const QRectF badge(-bw / 2, -bh / 2, bw, bh);
    QColor shadow = color(KdsColors::done);
    shadow.setAlphaF(0.4);
    fillRounded(p, badge.translated(0, 4).adjusted(-2, -2, 2, 2), bh / 2, shadow);
    fillRounded(p, badge, bh / 2, color(KdsColors::doneBadge));
    drawIcon(p, u"assets/icons/ic_check_circle.svg"_s,
             QRectF(badge.left() + s.w(16), -check / 2, check, check), std::nullopt);
    drawLine(
        p, QRectF(badge.left() + s.w(16) + check + s.w(6), badge.top(), textWidth(word, f) + 2, bh),
        word, f, 0xFFFFFFFF);
    p.restore();
  }
  p.restore();
}

}  // namespace zelmora
