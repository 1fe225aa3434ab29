/*
 * Lays out and paints one order of the history as a card, and finds the control under a point.
 * PosOrderRowGeometry::of does the measuring: it turns the order into texts and colours, then
 * places a box for each part and ends with the row's height. paintPosOrderRow draws into those
 * boxes, and controlAt and controlRect read the same ones, so a hit matches what is drawn. The
 * geometry keeps the scale factors and inputs it was built with, while the fonts are read from the
 * theme again at painting. It therefore has to be rebuilt when the order, the inputs, the width or
 * the scale change.
 */
#include "app/presentation/features/pos_order/widgets/pos_order_item_widget.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/phone/phone_number_format.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/widgets/print_controls.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/order_line_texts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr QRgb kOwnerFace = 0xFFFFF2EB;
constexpr QRgb kGreyFace = 0xFFF4F5F5;
// Sizes in design units; they pass through the scale's w or h before they become pixels.
constexpr double kDot = 10;
constexpr double kIcon = 16;
constexpr double kChipHeight = 28;

// With bold false the weight of the role's own font stays; the flag can only add boldness.
QFont font(TextRole role, bool bold = false) {
  QFont f = Theme::font(role);
  if (bold) f.setBold(true);
  return f;
}

double textWidth(const QString& text, const QFont& f) {
  return QFontMetricsF(f).horizontalAdvance(text);
}

struct ActionLook {
  QRgb face;
  QRgb text;
};

constexpr ActionLook kDisabledAction{AppColors::disabled, AppColors::disabledLabel};
constexpr ActionLook kFilledAction{AppColors::primary, AppColors::surface};
constexpr ActionLook kEditAction{0xFFFFF9E9, 0xFF7A5400};  // the design's yellow, deepened
constexpr ActionLook kRefundAction{AppColors::primaryLight, AppColors::primary};
constexpr ActionLook kPlainAction{AppColors::disabled, AppColors::text};

// Enabled is tested first, so a disabled pay button is grey and not primary. The default covers
// reject, split, cancel and change payment; print reaches it too, but the row paints print by
// other means.
ActionLook actionLook(const PosOrderActionButton& button) {
  if (!button.enabled) return kDisabledAction;
  switch (button.action) {
    case PosOrderAction::confirm:
    case PosOrderAction::pay:
      return kFilledAction;
    case PosOrderAction::edit:
      return kEditAction;
    case PosOrderAction::refund:
      return kRefundAction;
    default:
      return kPlainAction;
  }
}

void fillRounded(QPainter& painter, const QRectF& box, double radius, QRgb face) {
  QPainterPath path;
  path.addRoundedRect(box, radius, radius);
  painter.fillPath(path, color(face));
}

// The size is cut to whole pixels: a box 17.6 wide asks for an image 17 wide, which is placed at
// the box's top left and not stretched to fill it.
void drawIcon(QPainter& painter, const QString& asset, const QRectF& box,
              std::optional<QColor> tint) {
  const QSize size(static_cast<int>(box.width()), static_cast<int>(box.height()));
  painter.drawImage(box.topLeft(), SvgIcon::render(assetPath(asset), size, tint));
}

// Leaves its font and pen set on the painter, so code that draws text directly afterwards must set
// its own.
void drawText(QPainter& painter, const QRectF& box, const QString& text, const QFont& f, QRgb ink,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  painter.setFont(f);
  painter.setPen(color(ink));
  // A box narrower than its text ends in an ellipsis; a box whose padding has made its width
  // negative counts as 0 wide.
  const QString shown =
      QFontMetricsF(f).elidedText(text, Qt::ElideRight, std::max(0.0, box.width()));
  painter.drawText(box, static_cast<int>(align) | Qt::TextSingleLine, shown);
}

}  // namespace

namespace row_control {

// These names are how controlAt reports an action and how controlRect is asked for one, so they
// have to stay distinct. The switch has no default, which lets the compiler warn when an action is
// added without a name.
QString of(PosOrderAction action) {
  switch (action) {
    case PosOrderAction::print:
      return u"print"_s;
    case PosOrderAction::reject:
      return u"reject"_s;
    case PosOrderAction::confirm:
      return u"confirm"_s;
    case PosOrderAction::pay:
      return u"pay"_s;
    case PosOrderAction::splitOrder:
      return u"splitOrder"_s;
    case PosOrderAction::edit:
      return u"edit"_s;
    case PosOrderAction::cancel:
      return u"cancel"_s;
    case PosOrderAction::refund:
      return u"refund"_s;
    case PosOrderAction::changePayment:
      return u"changePayment"_s;
  }
  return {};
}

// Reverses of() by trying each action in turn. An action left out of this list could be hit
// through controlAt, but controlRect would find no box for its name.
std::optional<PosOrderAction> action(const QString& name) {
  for (PosOrderAction a :
       {PosOrderAction::print, PosOrderAction::reject, PosOrderAction::confirm, PosOrderAction::pay,
        PosOrderAction::splitOrder, PosOrderAction::edit, PosOrderAction::cancel,
        PosOrderAction::refund, PosOrderAction::changePayment})
    if (of(a) == name) return a;
  return std::nullopt;
}

}  // namespace row_control

// An order that does not say whether it is to go counts as dine-in, here and in the position text.
QRgb typeDotColor(const PosOrder& order) {
  return order.toGo.value_or(false) ? kToGoDot : kDineInDot;
}

// The sources are tried by rank. A to-go order shows the external pcName, or its ticket number in
// brackets when there is no external data at all; external data without a pcName gives an empty
// text, not the ticket. For other orders a table name that is not empty replaces whatever was set
// before: pcName "PC1" with table "T4" shows "T4".
QString posOrderPositionText(const PosOrder& order) {
  QString text;
  const bool toGo = order.toGo.value_or(false);
  if (order.externalData)
    text = order.externalData->pcName.value_or(QString());
  else if (toGo && order.ticketNumber)
    text = u'(' + t().common().ticketNumber({.value = QString::number(*order.ticketNumber)}) + u')';
  if (!toGo && order.tableName && !order.tableName->isEmpty()) text = *order.tableName;
  return text;
}

// The ink is worked out from the accent and the face behind it, so the painted colour may differ
// from the accent in the look. A look without an accent starts from the normal text colour.
QRgb PosOrderStatusLook::ink() const {
  return readableInk(text.value_or(AppColors::text), background);
}

// An order without a status gets an empty label on the grey face, which makes the tag show the
// amount alone. The return after the switch serves a status value that no case names: it keeps its
// label and takes the default ink.
PosOrderStatusLook posOrderStatusLook(const std::optional<OrderStatusEnum>& status) {
  if (!status) return {QString(), std::nullopt, 0xFFF4F5F5};
  const QString label = toPosTitle(*status);
  switch (*status) {
    case OrderStatusEnum::draft:
      return {label, 0xFF22313F, 0xFFF4F5F5};
    case OrderStatusEnum::confirm:
    case OrderStatusEnum::processing:
      return {label, 0xFF48C70C, 0xFFEDF9E7};
    case OrderStatusEnum::reject:
    case OrderStatusEnum::canceled:
    case OrderStatusEnum::failed:
      return {label, 0xFFEE6227, 0xFFFDEFE9};
    case OrderStatusEnum::completed:
      return {label, 0xFF2DAFF9, 0xFFEAF7FE};
    case OrderStatusEnum::waiting:
      return {label, 0xFFFFC226, 0xFFFFF9E9};
    case OrderStatusEnum::refunded:
      return {label, 0xFFFB7331, 0xFFFFF2EB};
    case OrderStatusEnum::recalled:
      return {label, 0xFF22313F, 0xFFF4F5F5};
  }
  return {label, std::nullopt, 0xFFF4F5F5};
}

PosOrderRowTexts posOrderRowTexts(const PosOrder& order, Currency currency) {
  PosOrderRowTexts texts;
  // An order without a number shows a bare "#".
  texts.number = u'#' + (order.incrementId ? QString::number(*order.incrementId) : QString());
  texts.position = posOrderPositionText(order);
  texts.customerName = order.customerName.value_or(QString());
  texts.customerPhone = formatPhoneNumber(order.customerPhone.value_or(QString()));
  texts.server = order.serverName();
  texts.itemCount = t().common().countItem({.n = order.itemQuantity.value_or(0)});
  DateFormatOptions hhmm;
  hhmm.format = u"HH:mm"_s;
  // Without a creation time the row shows the current time, so the text then depends on when the
  // geometry was built.
  texts.time = DateTimeUtils::getDate(order.createdAt.value_or(DateTimeUtils::now()), hhmm);
  texts.statusLabel = posOrderStatusLook(order.status).label;
  const CurrencyFormat format{.currency = currency};
  // The detail's total: with the tip, less what went back (a tip refunded alone too).
  const double total = order.totalWithTip();
  const double left = order.totalWithTipMinusRefunds();
  // A total of 50 with 30 left shows 50 struck through and 30 as the amount. A refund flagged on
  // the order is enough, even if the two sums are equal. A total of 0 is never struck.
  if ((order.hasRefunded() || left < total) && total > 0) {
    texts.struckTotal = formatCurrency(total, format);
    texts.amount = formatCurrency(left, format);
  } else {
    texts.amount = formatCurrency(total, format);
  }
  return texts;
}

// All boxes are relative to the row's own top left; the painter adds the row's origin, and a point
// given to controlAt must have it taken off. Two edges close in on each other: right moves left
// past the transactions button, the summary and the actions, and left moves right past the dot,
// number, position and customer. The server chip gets what lies between.
PosOrderRowGeometry PosOrderRowGeometry::of(const PosOrder& order, const PosOrderRowInputs& inputs,
                                            double width) {
  PosOrderRowGeometry g;
  g.scale = Scale::instance().factors();
  const auto w = [&](double n) { return g.scale.w(n); };
  const auto h = [&](double n) { return g.scale.h(n); };
  g.inputs = inputs;
  g.texts = posOrderRowTexts(order, inputs.currency);
  g.status = posOrderStatusLook(order.status);
  g.transactionsLook = transactionButtonLook(order);
  const double margin = w(kMargin);
  // Half the vertical margin lies above the card and half below, so stacked rows stand one full
  // margin apart. The height stays 0 until the order lines and the note are placed.
  g.card = QRectF(margin, h(kMargin) / 2, std::max(1.0, width - 2 * margin), 0);
  const double top = g.card.top();
  const QFont body = font(TextRole::bodyMedium);
  const QFont title = font(TextRole::titleMedium, true);
  const QFont small = font(TextRole::bodySmall);
  const QFont actionFont = font(TextRole::labelLarge, true);
  const double smallLine = QFontMetricsF(small).height();
  const double bodyLine = QFontMetricsF(body).height();
  // Heights follow the window's height, but never below what their text needs (fonts follow
  // the width and stop at a floor).
  const double actionHeight =
      std::max(h(kActionHeight), QFontMetricsF(actionFont).height() + h(12));
  const double chipHeight = std::max(h(kChipHeight), smallLine + h(8));
  // The tallest part decides: the customer's name over the phone, the number, an action button, or
  // the summary's two small lines. The h(16) is the space of h(8) above and below that the
  // customer box takes off again.
  const double firstLine =
      std::max({h(kFirstLine), bodyLine + smallLine + h(16), QFontMetricsF(title).height() + h(16),
                actionHeight + h(16), 2 * smallLine + h(4) + h(16)});
  const double mid = top + firstLine / 2;
  const double padding = w(kPadding);
  const double gap = w(kGap);
  const double icon = w(kIcon);

  // From the right: transactions button, summary, actions; from the left the rest.
  double right = g.card.right() - padding;
  if (g.transactionsLook.visible) {
    g.transactions =
        QRectF(right - actionHeight, mid - actionHeight / 2, actionHeight, actionHeight);
    right = g.transactions.left() - gap;
  }
  const double countWidth = icon + w(4) + textWidth(g.texts.itemCount, small);
  const double timeWidth = icon + w(4) + textWidth(g.texts.time, small);
  // This sum must match the runs drawn in paintPosOrderRow. At scale 1, a label of 40, a struck
  // total of 30 and an amount of 30 give 40 + 8 + 30 + 4 + 30 + 16 = 128; painting starts 8 in and
  // ends at 120, which leaves 8 on the right. The amount is measured in bold even when it is drawn
  // plain, so it fits both ways.
  double tagWidth = textWidth(g.texts.statusLabel, small) + w(8);
  if (g.texts.struckTotal) tagWidth += textWidth(*g.texts.struckTotal, small) + w(4);
  tagWidth += textWidth(g.texts.amount, font(TextRole::bodySmall, true)) + w(16);
  // The count and time stand above the tag, both ending at the same right edge, so the wider of
  // the two lines sets the space taken.
  const double summaryWidth = std::max(countWidth + w(8) + timeWidth, tagWidth);
  g.time = QRectF(right - timeWidth, mid - smallLine - h(2), timeWidth, smallLine);
  g.itemCount = QRectF(g.time.left() - w(8) - countWidth, g.time.top(), countWidth, smallLine);
  g.tag = QRectF(right - tagWidth, mid + h(2), tagWidth, smallLine + h(4));
  right -= summaryWidth + gap;
  // A narrow cell (a phone) puts the position, customer, server and actions on a second line,
  // under the number and the total.
  const bool narrow = width < kNarrowWidth;
  const double top2 = narrow ? top + firstLine : top;
  const double mid2 = top2 + firstLine / 2;
  // The second line has neither summary nor transactions button, so its free space reaches the
  // card's padding again.
  if (narrow) right = g.card.right() - padding;

  // The shortcut actions, right to left so that they end beside the summary.
  std::vector<std::pair<PosOrderAction, QRectF>> placed;
  // Placed from the last to the first: the last action sits nearest the right edge and each
  // earlier one to its left. Print is a square for its icon; the others are as wide as their label
  // plus w(12) on each side.
  for (auto it = inputs.actions.rbegin(); it != inputs.actions.rend(); ++it) {
    const double aw = it->action == PosOrderAction::print
                          ? actionHeight
                          : textWidth(it->label, actionFont) + w(24);
    placed.emplace_back(it->action, QRectF(right - aw, mid2 - actionHeight / 2, aw, actionHeight));
    right -= aw + w(8);
  }
  // Back to the order of inputs.actions. Painting takes the button and its box by the same index,
  // so the two lists must keep equal order and length.
  std::reverse(placed.begin(), placed.end());
  g.actions = std::move(placed);

  double left = g.card.left() + padding;
  const double dot = w(kDot);
  g.dot = QRectF(left, mid - dot / 2, dot, dot);
  g.dotColor = typeDotColor(order);
  left += dot + w(8);
  const double numberWidth = textWidth(g.texts.number, title);
  g.number = QRectF(left, top, numberWidth, firstLine);
  // In a narrow row the number stays on the first line, and the texts of the second start again at
  // the card's padding.
  left = narrow ? g.card.left() + padding : left + numberWidth + w(8);
  // On the second line the texts share what the actions leave.
  const double room2 = std::max(w(40), right - left);
  if (!g.texts.position.isEmpty()) {
    // The box is as wide as the text up to a limit, and longer text is elided when drawn. In a
    // narrow row it takes at most half the room: with 120 free, no more than 60, so that the
    // customer and the server keep a share.
    double pw = std::min(w(kPositionWidth), textWidth(g.texts.position, body));
    if (narrow) pw = std::min(pw, room2 / 2);
    g.position = QRectF(left, top2, pw, firstLine);
    left += pw + gap;
  }
  // Either a name or a phone is enough for the box. Its width follows the wider of the two, within
  // the limit.
  if (!(g.texts.customerName + g.texts.customerPhone).isEmpty()) {
    double cw = std::min(w(kCustomerWidth), std::max(textWidth(g.texts.customerName, body),
                                                     textWidth(g.texts.customerPhone, small)));
    if (narrow) cw = std::min(cw, std::max(w(40), right - left - gap));
    g.customer = QRectF(left, top2 + h(8), cw, firstLine - h(16));
    left += cw + gap;
  }
  if (!g.texts.server.isEmpty()) {
    // The w(24) is the padding of w(12) at each end, and the icon with w(4) is added only when the
    // owner can be changed. The painter takes off the same amounts, so a change here needs one
    // there.
    const double room = std::max(w(40), right - left);
    double sw =
        textWidth(g.texts.server, small) + w(24) + (inputs.canChangeOwner ? icon + w(4) : 0);
    sw = std::min(sw, room);
    g.server = QRectF(left, mid2 - chipHeight / 2, sw, chipHeight);
  }

  // From here bottom is the lower edge of what has been placed; the order lines and then the note
  // each push it down.
  double bottom = top2 + firstLine;
  const std::vector<OrderItem> remain = order.remainItems();
  const double inner = g.card.width() - 2 * padding;
  if (!remain.empty()) {
    std::vector<SummaryLine> lines;
    lines.reserve(remain.size());
    for (const OrderItem& line : remain) lines.push_back(summaryLine(line, inputs.currency));
    g.lines = LineSummaryLayout::of(lines, inner, lineSummaryFont());
    g.linesAt = QPointF(g.card.left() + padding, bottom);
    bottom += g.lines.height + h(8);
  }
  // Without a note both the text and its box stay empty, and the painter goes by the empty box.
  if (auto note = order_line_texts::note(order.note)) {
    g.noteText = *note;
    g.note = QRectF(g.card.left() + padding, bottom, inner, bodyLine);
    bottom = g.note.bottom() + h(8);
  }
  // Only a card with lines or a note gets the extra h(4) at its foot. At scale 1, with top 4, a
  // first line of 60 and a note 20 high, bottom is 4 + 60 + 20 + 8 = 92, the card is 92 high and
  // it ends at 96.
  g.card.setHeight(bottom + (remain.empty() && g.noteText.isEmpty() ? 0 : h(4)) - top);
  g.height = g.card.bottom() + h(kMargin) / 2;
  return g;
}

// The inner controls are tried before the card, since the card contains them all. A point in the
// margin gives an empty name. A disabled action is still reported by its name, and a server chip
// whose owner cannot be changed counts as the card.
QString PosOrderRowGeometry::controlAt(QPointF at) const {
  if (!card.contains(at)) return {};
  for (const auto& [action, box] : actions)
    if (box.contains(at)) return row_control::of(action);
  if (!transactions.isEmpty() && transactions.contains(at)) return row_control::transactions;
  if (inputs.canChangeOwner && !server.isEmpty() && server.contains(at)) return row_control::owner;
  return row_control::card;
}

// A control that the row does not show gives an empty box. The server chip's box is returned
// whether or not the owner can be changed, unlike in controlAt.
QRectF PosOrderRowGeometry::controlRect(const QString& name) const {
  if (name == row_control::card) return card;
  if (name == row_control::transactions) return transactions;
  if (name == row_control::owner) return server;
  if (auto action = row_control::action(name))
    for (const auto& [a, box] : actions)
      if (a == *action) return box;
  return {};
}

// The pairs are written out by hand beside the painting code, so a colour changed there has to be
// changed here too. The reject pair stands for all actions with the plain look.
std::vector<ContrastPair> posOrderRowContrastPairs() {
  std::vector<ContrastPair> pairs = {
      {"order number", AppColors::primary, AppColors::surface},
      {"position and customer", AppColors::text, AppColors::surface},
      {"phone, item count, time", AppColors::secondaryText, AppColors::surface},
      {"owner chip", AppColors::primary, kOwnerFace},
      {"grey chip", AppColors::text, kGreyFace},
      {"disabled action", kDisabledAction.text, kDisabledAction.face},
      {"confirm and pay", kFilledAction.text, kFilledAction.face},
      {"edit", kEditAction.text, kEditAction.face},
      {"refund", kRefundAction.text, kRefundAction.face},
      {"reject", kPlainAction.text, kPlainAction.face},
      {"line text", AppColors::text, 0xFFF4F5F5},
      {"line accent", AppColors::primary, 0xFFF4F5F5},
      {"day title", AppColors::text, AppColors::background},
      {"footer", AppColors::secondaryText, AppColors::background},
  };
  for (auto status : {OrderStatusEnum::draft, OrderStatusEnum::confirm, OrderStatusEnum::reject,
                      OrderStatusEnum::processing, OrderStatusEnum::completed,
                      OrderStatusEnum::canceled, OrderStatusEnum::failed, OrderStatusEnum::waiting,
                      OrderStatusEnum::refunded, OrderStatusEnum::recalled}) {
    // Takes the ink as the tag paints it, not the raw accent.
    const PosOrderStatusLook look = posOrderStatusLook(status);
    pairs.push_back({"status tag", look.ink(), look.background});
  }
  return pairs;
}

// Save and restore keep the shift to the row's origin, the antialiasing and the last pen and font
// from reaching the next thing drawn. The card's face comes first, as everything else lies on it.
void paintPosOrderRow(QPainter& painter, const PosOrderRowGeometry& g, QPointF origin,
                      bool focused) {
  painter.save();
  painter.translate(origin);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto w = [&](double n) { return g.scale.w(n); };
  const double radius = g.scale.r(12);
  const double icon = w(kIcon);
  fillRounded(painter, g.card, radius, AppColors::surface);
  if (focused) {
    painter.setPen(QPen(color(AppColors::focusFrame), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so an inset of 1 puts the frame's outer edge on
    // the card's edge and keeps it inside the row.
    painter.drawRoundedRect(g.card.adjusted(1, 1, -1, -1), radius, radius);
  }
  const QFont body = font(TextRole::bodyMedium);
  const QFont small = font(TextRole::bodySmall);
  const QFont smallBold = font(TextRole::bodySmall, true);
  const QFont title = font(TextRole::titleMedium, true);

  QPainterPath dot;
  dot.addEllipse(g.dot);
  painter.fillPath(dot, color(g.dotColor));
  drawText(painter, g.number, g.texts.number, title, AppColors::primary);
  if (!g.position.isEmpty()) drawText(painter, g.position, g.texts.position, body, AppColors::text);
  if (!g.customer.isEmpty()) {
    // Name and phone each keep their half even when the other is empty, so a phone alone stays in
    // the lower half.
    const double half = g.customer.height() / 2;
    drawText(painter, QRectF(g.customer.left(), g.customer.top(), g.customer.width(), half),
             g.texts.customerName, body, AppColors::text);
    drawText(painter, QRectF(g.customer.left(), g.customer.top() + half, g.customer.width(), half),
             g.texts.customerPhone, small, AppColors::secondaryText);
  }
  if (!g.server.isEmpty()) {
    const bool owner = g.inputs.canChangeOwner;
    fillRounded(painter, g.server, g.server.height() / 2, owner ? kOwnerFace : kGreyFace);
    QRectF text = g.server.adjusted(w(12), 0, -w(12), 0);
    if (owner) {
      drawIcon(painter, u"assets/icons/ic_edit.svg"_s,
               QRectF(text.right() - icon, g.server.center().y() - icon / 2, icon, icon),
               color(AppColors::primary));
      // The text gives way to the icon and the w(4) before it, so a long name is elided short of
      // the icon.
      text.setRight(text.right() - icon - w(4));
    }
    drawText(painter, text, g.texts.server, small, owner ? AppColors::primary : AppColors::text);
  }
  for (std::size_t i = 0; i < g.actions.size(); ++i) {
    const auto& [action, box] = g.actions[i];
    const PosOrderActionButton& button = g.inputs.actions[i];
    if (action == PosOrderAction::print) {
      // The print button is drawn on whole pixels, so its box is rounded first.
      paintPrintActionButton(painter, box.toRect(), g.inputs.printHighlighted);
      continue;
    }
    const ActionLook look = actionLook(button);
    fillRounded(painter, box, g.scale.r(8), look.face);
    drawText(painter, box, button.label, font(TextRole::labelLarge, true), look.text,
             Qt::AlignCenter);
  }
  drawIcon(painter, u"assets/icons/ic_food.svg"_s,
           QRectF(g.itemCount.left(), g.itemCount.center().y() - icon / 2, icon, icon),
           color(AppColors::secondaryText));
  drawText(painter, g.itemCount.adjusted(icon + w(4), 0, 0, 0), g.texts.itemCount, small,
           AppColors::secondaryText);
  drawIcon(painter, u"assets/icons/ic_clock.svg"_s,
           QRectF(g.time.left(), g.time.center().y() - icon / 2, icon, icon),
           color(AppColors::secondaryText));
  drawText(painter, g.time.adjusted(icon + w(4), 0, 0, 0), g.texts.time, small,
           AppColors::secondaryText);

  // The tag: label and amount in the status ink, the struck total at 60 %.
  fillRounded(painter, g.tag, g.scale.r(6), g.status.background);
  const QRgb ink = g.status.ink();
  double x = g.tag.left() + w(8);
  // Draws one piece of the tag at x and moves x past it, so the calls must come from left to
  // right. Nothing is elided here, as the tag was measured to fit. The extra pixel leaves room for
  // rounding, because drawText clips to its box.
  const auto run = [&](const QString& text, const QFont& f, QColor pen, bool strike) {
    QFont shown = f;
    shown.setStrikeOut(strike);
    painter.setFont(shown);
    painter.setPen(pen);
    const double tw = textWidth(text, shown);
    painter.drawText(QRectF(x, g.tag.top(), tw + 1, g.tag.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    x += tw + w(4);
  };
  if (!g.texts.statusLabel.isEmpty()) {
    run(g.texts.statusLabel, small, color(ink), false);
    // Together with the w(4) that run has added, this makes the w(8) counted after the label in
    // the tag's width.
    x += w(4);
  }
  if (g.texts.struckTotal) {
    QColor faded = color(ink);
    faded.setAlphaF(0.6);
    run(*g.texts.struckTotal, small, faded, true);
    run(g.texts.amount, smallBold, color(ink), false);
  } else {
    run(g.texts.amount, small, color(ink), false);
  }

  if (!g.transactions.isEmpty()) {
    fillRounded(painter, g.transactions, g.scale.r(8), g.transactionsLook.background);
    drawIcon(painter, u"assets/icons/ic_transaction_list.svg"_s,
             g.transactions.adjusted(w(8), w(8), -w(8), -w(8)), color(AppColors::surface));
  }
  // An order with no remaining items has no cards, and linesAt was then never set.
  if (!g.lines.cards.empty()) paintLineSummary(painter, g.lines, g.linesAt);
  if (!g.note.isEmpty()) {
    drawIcon(painter, u"assets/icons/note.svg"_s,
             QRectF(g.note.left(), g.note.center().y() - icon / 2, icon, icon), std::nullopt);
    drawText(painter, g.note.adjusted(icon + w(4), 0, 0, 0), g.noteText, body, AppColors::text);
  }
  painter.restore();
}

}  // namespace zelmora
