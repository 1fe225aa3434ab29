/*
 * Lays out and paints the kitchen's mobile order card in its three faces: open, held and history.
 * KdsMobileCardLayout::of resolves the texts, colours and fonts first, then measures them into
 * rectangles, handing the held and history faces to sideCard. paintKdsMobileCard draws from that
 * finished layout, while controlAt, controlRect and controls read the same rectangles, so touch
 * and focus agree with the picture. The rectangles are in card coordinates, with the card's top
 * left at 0,0. Age, style and text widths are fixed when the layout is made, so a new time, width
 * or scale needs a new layout.
 */
#include "app/presentation/features/kds/widgets/kds_mobile_order_card.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/card_strip/card_paint.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

using namespace card_paint;

namespace {

// The design's hues, deepened where a text drawn in them would not reach 4.5:1 on its face.
constexpr QRgb kDark = 0xFF22313F;
constexpr QRgb kGrey = 0xFF6A7179;  // the design's 0xFF7A838C and 0xFFA7ADB2 as text
constexpr QRgb kGreyLine = 0xFFA7ADB2;
constexpr QRgb kDivider = 0xFFE9EAEC;
constexpr QRgb kTrack = 0xFFE9EAEC;
constexpr QRgb kPriorityInk = 0xFFB74B1E;  // 0xFFEE6227
constexpr QRgb kPriorityFace = 0xFFFDEFE9;
constexpr QRgb kPriorityFlash = 0xFFEE6227;  // the icon alone
constexpr QRgb kOrangeInk = 0xFFB8470E;      // 0xFFFB7331
constexpr QRgb kOrange = 0xFFFB7331;
constexpr QRgb kServedInk = 0xFF2F7D08;  // 0xFF48C70C
constexpr QRgb kGreen = 0xFF48C70C;
constexpr QRgb kButtonInk = 0xFF4E5A65;
constexpr QRgb kHeldInk = 0xFF1E75A6;  // the design's 0xFF2DAFF9, deepened
constexpr QRgb kHeldFace = 0xFFEAF7FE;
constexpr QRgb kHeldBorder = 0xFF2DAFF9;
constexpr QRgb kRecalledFace = 0xFFEDF9E7;

// Works on its own copy of the font, so the font passed in keeps its weight.
QFont weighted(QFont f, QFont::Weight weight) {
  f.setWeight(weight);
  return f;
}

QFont struckOut(QFont f) {
  f.setStrikeOut(true);
  return f;
}

// A pen is centred on its path, so the inset of 1 keeps the whole 2-wide stroke inside the
// control's box.
void drawFocus(QPainter& p, const QRectF& box, double radius) {
  p.save();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(AppColors::focusFrame), 2));
  p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
  p.restore();
}

// Without a face the button is only an outline and the card's fill shows through, so its ink has
// to be readable on that fill. The inset of 0.5 keeps the 1-wide border inside the box.
void outlinedButton(QPainter& p, const QRectF& box, const QString& text, const QFont& f, QRgb ink,
                    QRgb border, std::optional<QRgb> face, double radius) {
  p.save();
  p.setPen(QPen(QColor(border), 1));
  p.setBrush(face ? QBrush(QColor(*face)) : QBrush(Qt::NoBrush));
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.restore();
  drawLine(p, box, text, f, ink, Qt::AlignCenter);
}

}  // namespace

// Names the control of one order line by its position: index 3 gives "line:3". lineIndex reads it
// back, so the prefix must stay the same in both.
QString kds_mobile_control::line(int index) {
  return u"line:"_s + QString::number(index);
}

// The prefix is 5 characters long, so the number starts at position 5: "line:3" gives 3, while
// "line:" and "line:x" give nothing. "line:-1" does parse to -1, so callers check the range
// themselves, as controlRect does.
std::optional<int> kds_mobile_control::lineIndex(const QString& name) {
  if (!name.startsWith(u"line:"_s)) return std::nullopt;
  bool ok = false;
  const int n = name.mid(5).toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

// The values are, in order, the card's fill, its border, the border's width, the pill's face, the
// pill's ink and the warning flag. The flag adds the alert icon to the pill, lets it pulse and
// turns the shadow red. Normal leaves the switch and takes the plain look at the end.
KdsMobileCardLook kdsMobileCardLook(KdsOrderTypeStyle style) {
  switch (style) {
    case KdsOrderTypeStyle::priority:
    case KdsOrderTypeStyle::red:
      // The design's red pill 0xFFF33335, deepened for its white text.
      return {0xFFFFF7F7, 0xFFF33335, 2, 0xFFC0282A, 0xFFFFFFFF, true};
    case KdsOrderTypeStyle::yellow:
      return {0xFFFFFDF5, 0xFFFFC226, 1.5, 0xFFFFF9E9, 0xFFCD3F13, false};
    case KdsOrderTypeStyle::normal:
      break;
  }
  return {0xFFFFFFFF, 0xFFE9EAEC, 1, 0xFFE9EAEC, 0xFF4E5A65, false};
}

// Gives an optional priority badge and then exactly one more: hold wins over the service type, and
// an order with no toGo value counts as dine-in. A prioritised to-go order on hold therefore shows
// Priority and Hold, not To go. The order matters, since the painter fills the row from the left
// and drops what no longer fits.
std::vector<KdsMobileBadge> kdsMobileBadges(const KdsOrder& order, const DateTime& now) {
  std::vector<KdsMobileBadge> badges;
  if (order.priorityTime)
    badges.push_back({t().kds().kdsPriorityFilterPriority(), kPriorityInk, kPriorityFace});
  if (order.isHoldingOrder(now))
    badges.push_back({t().kds().kdsMenuHold(), 0xFF1E75A6, 0xFFEAF7FE});
  else if (!order.toGo.value_or(false))
    badges.push_back({t().kds().kdsServiceTypeDineIn(), 0xFFCE2B2D, 0xFFFDEFE9});
  else
    badges.push_back({t().kds().kdsServiceTypeToGo(), 0xFFB75323, 0xFFFFF9E9});
  return badges;
}

// Lists the ink and face pairs of the card's texts so their contrast can be checked. The badge
// colours are written out here as well as in kdsMobileBadges, so a change there has to be repeated
// here. Ten fixed pairs and ten for each of three looks make 40.
std::vector<ContrastPair> kdsMobileCardContrastPairs() {
  std::vector<ContrastPair> pairs = {
      {"priority badge", kPriorityInk, kPriorityFace},
      {"held badge", 0xFF1E75A6, 0xFFEAF7FE},
      {"dine-in badge", 0xFFCE2B2D, 0xFFFDEFE9},
      {"to-go badge", 0xFFB75323, 0xFFFFF9E9},
      {"priority button", kPriorityInk, kPriorityFace},
      {"hold button", kOrangeInk, 0xFFFFFFFF},
      {"plain button", kButtonInk, 0xFFFFFFFF},
      {"held pill", kHeldInk, kHeldFace},
      {"resume button", kHeldInk, 0xFFFFFFFF},
      {"recalled badge", kServedInk, kRecalledFace},
  };
  // The priority style is left out because kdsMobileCardLook gives it the same look as red.
  for (KdsOrderTypeStyle style :
       {KdsOrderTypeStyle::normal, KdsOrderTypeStyle::yellow, KdsOrderTypeStyle::red}) {
    const KdsMobileCardLook look = kdsMobileCardLook(style);
    pairs.push_back({"age pill", look.pillInk, look.pillFace});
    // These inks are drawn straight on the card, so each is paired with each fill. The progress
    // text is sampled with nothing, half and all served; a colour used only between those points
    // would not be listed.
    for (QRgb ink : {kDark, kGrey, kOrangeInk, kServedInk, kButtonInk, kPriorityInk,
                     kdsMobileProgressLook(0).text, kdsMobileProgressLook(0.5).text,
                     kdsMobileProgressLook(1).text})
      pairs.push_back({"card text", ink, look.fill});
  }
  return pairs;
}

namespace {

// The cards of the held orders and of the completed ones: header, lines as text, footer.
KdsMobileCardLayout sideCard(KdsMobileCardLayout g, double width) {
  const ScaleFactors& s = Scale::instance().factors();
  const KdsOrder& order = g.order;
  const bool held = g.inputs.face == KdsMobileCardFace::held;
  // Replaces the look and badges that of() chose from the order's age and type: both side cards
  // are white with a thin border and carry a single badge naming their state.
  g.look = {0xFFFFFFFF, 0xFFE9EAEC, 1, kHeldFace, kHeldInk, false};
  g.badges = {
      held ? KdsMobileBadge{t().kds().kdsMenuHold(), kHeldInk, kHeldFace}
           : KdsMobileBadge{t().kds().kdsRecallClosedOrderLabel(), kServedInk, kRecalledFace}};
  // One text per line, in the same order as g.lines, because the painter pairs lineTexts and
  // lineBoxes by index. With 1 of 3 delivered, a held line reads "1/3 Soup"; a history line gives
  // only the ordered amount, "3x Soup".
  for (const KdsOrderItem& line : g.lines)
    g.lineTexts.push_back(
        held ? QString::number(line.deliveryQty) + u"/"_s + QString::number(line.qty) + u" "_s +
                   line.productName.value_or(QString())
             : QString::number(line.qty) + u"x "_s + line.productName.value_or(QString()));
  // An order without a hold time leaves heldAt empty, and the painter then skips that text. The
  // time is turned into local time before it is formatted.
  if (held && order.holdOrderTime) {
    DateFormatOptions options;
    options.format = u"hh:mm a"_s;
    g.heldAt = t().kds().kdsMobileHeldAtTime(
        {.time = DateTimeUtils::getDate(order.holdOrderTime->toLocal(), options)});
  }
  const double pad = s.w(KdsMobileCardLayout::kPad);
  // The lower bound keeps the width positive on a card narrower than its padding: a width of 30
  // with a pad of 16 would otherwise give -2.
  const double inner = std::max(1.0, width - 2 * pad);
  const QFont small = Theme::font(TextRole::bodySmall);
  const QFont titleFont = Theme::font(TextRole::titleMedium);
  const QFont buttonFont = weighted(Theme::font(TextRole::labelLarge), QFont::DemiBold);
  // The scaled 40 can shrink on a small screen, so the theme's minimum touch size is the floor.
  const double touch = std::max<double>(s.w(40), Theme::kMinTouchTarget);
  double y = pad;
  double rightW = 0;
  // The right column is measured first, because the badges and title on the left get whatever
  // width it leaves.
  if (held) {
    const QFont pillFont = weighted(Theme::font(TextRole::labelMedium), QFont::Bold);
    const double pillW = std::ceil(textWidth(g.pillText, pillFont)) + s.w(20);
    g.pill = QRectF(width - pad - pillW, y, pillW, s.w(26));
    const double relW = textWidth(g.relativeAge, small);
    g.relative = QRectF(width - pad - relW, g.pill.bottom() + s.w(4), relW, lineHeight(small));
    rightW = std::max(pillW, relW);
  } else {
    // The text is measured without the arrow the painter puts before it, so the extra 44 has to
    // hold that symbol as well as the side padding. The resume button below is sized the same way.
    const double recallW = textWidth(t().kds().kdsRecallLabel(), buttonFont) + s.w(44);
    g.recall = QRectF(width - pad - recallW, y, recallW, touch);
    rightW = recallW;
  }
  // With an inner width of 300, a right column of 90 and a gap of 8, the left column gets 202.
  const double leftW = std::max(1.0, inner - rightW - s.w(8));
  g.badgeRow = QRectF(pad, y, leftW, s.w(24));
  g.titleBox = QRectF(pad, g.badgeRow.bottom() + s.w(6), leftW, lineHeight(titleFont));
  double bottom = g.titleBox.bottom();
  // Only the held card shows the created text. On the history card createdBox stays empty, which
  // tells the painter to leave it out.
  if (held && !g.created.isEmpty()) {
    g.createdBox = QRectF(pad, bottom + s.w(2), leftW, lineHeight(small));
    bottom = g.createdBox.bottom();
  }
  // Only one of relative and recall is set, depending on the face. The other is still a null
  // rectangle whose bottom is 0, so it never wins the maximum.
  y = std::max({bottom, g.relative.bottom(), g.recall.bottom()}) + s.w(10);
  if (!held) {
    g.firstDivider = QRectF(pad, y, inner, 1);
    y += 1 + s.w(6);
  }
  // These lines are plain text and not controls, so their height follows the font instead of the
  // minimum touch size.
  const double lineH = lineHeight(g.lineFont) + s.w(6);
  for (std::size_t i = 0; i < g.lines.size(); ++i) {
    g.lineBoxes.emplace_back(pad, y, inner, lineH);
    y += lineH;
  }
  y += s.w(6);
  g.secondDivider = QRectF(pad, y, inner, 1);
  y += 1 + s.w(6);
  if (held) {
    // The held footer is placed from the right edge inwards, and the held-at text takes the
    // remaining width, down to 0.
    const double moreW = touch;
    g.more = QRectF(width - pad - moreW, y, moreW, touch);
    const double resumeW = textWidth(t().kds().kdsMobileResumeOrder(), buttonFont) + s.w(44);
    g.resume = QRectF(g.more.left() - s.w(4) - resumeW, y, resumeW, touch);
    g.heldAtBox = QRectF(pad, y, std::max(0.0, g.resume.left() - pad - s.w(8)), touch);
  } else {
    // On the history card the whole footer row is the detail control, not just its label.
    g.detail = QRectF(pad, y, inner, touch);
  }
  y += touch + pad;
  // The height is a result, not an input: it is the running y after the last row and the bottom
  // padding.
  g.card = QRectF(0, 0, width, y);
  return g;
}

}  // namespace

// Everything up to the split by face is shared: sideCard needs the lines, fonts, pill text, age
// and created text set here. The rest builds the open card from top to bottom, with y as the
// running top of the next row.
KdsMobileCardLayout KdsMobileCardLayout::of(const KdsOrder& order,
                                            const KdsMobileCardInputs& inputs, double width) {
  KdsMobileCardLayout g;
  g.order = order;
  g.inputs = inputs;
  const ScaleFactors& s = Scale::instance().factors();
  g.style = order.checkOrderType(inputs.transitionTimes, inputs.now);
  g.look = kdsMobileCardLook(g.style);
  g.badges = kdsMobileBadges(order, inputs.now);
  g.lines = kdsMobileShownLines(order);
  g.progress = kdsMobileProgress(g.lines);
  g.age = kdsMobileAge(order, inputs.now);
  g.title = kdsMobileTitleText(order);
  g.created = kdsMobileCreatedText(order);
  g.pillText = kdsMobileAgePillText(g.age);
  g.relativeAge = kdsMobileRelativeAgeText(g.age);
  g.progressText =
      t().kds().kdsMobileServingProgress({.served = g.progress.served, .total = g.progress.total});
  g.percentText = QString::number(g.progress.percent) + u"%"_s;
  g.lineFont = weighted(Theme::font(fontSize(inputs.fontSize), false), QFont::Medium);
  g.qtyFont = Theme::font(optionFontSize(inputs.fontSize), true);
  // g is moved away here, so this branch has to return at once and nothing sideCard needs may be
  // set after it.
  if (inputs.face != KdsMobileCardFace::open) return sideCard(std::move(g), width);

  const double pad = s.w(kPad);
  const double inner = std::max(1.0, width - 2 * pad);
  const QFont small = Theme::font(TextRole::bodySmall);
  const QFont titleFont = Theme::font(TextRole::titleMedium);
  const QFont pillFont = weighted(Theme::font(TextRole::labelMedium), QFont::Bold);
  const double touch = std::max<double>(s.w(40), Theme::kMinTouchTarget);

  // Header, right column: the flash and the pill, the relative age under them.
  const double pillW =
      std::ceil(textWidth(g.pillText, pillFont)) + s.w(20) + (g.look.warning ? s.w(18) : 0);
  const double pillH = s.w(26);
  double y = pad;
  // The pill is centred in a row as high as a touch target, so it lines up with the flash icon:
  // with a touch size of 48 and a pill height of 26 it starts 11 lower.
  g.pill = QRectF(width - pad - pillW, y + (touch - pillH) / 2, pillW, pillH);
  // The flash control is a full touch square, larger than the icon the painter centres in it.
  g.flash = QRectF(g.pill.left() - s.w(4) - touch, y, touch, touch);
  const double relW = textWidth(g.relativeAge, small);
  g.relative = QRectF(width - pad - relW, y + touch, relW, lineHeight(small));
  // Left column: badges, title, placed time.
  const double leftW = std::max(1.0, g.flash.left() - pad - s.w(8));
  g.badgeRow = QRectF(pad, y, leftW, s.w(24));
  g.titleBox = QRectF(pad, g.badgeRow.bottom() + s.w(6), leftW, lineHeight(titleFont));
  double leftBottom = g.titleBox.bottom();
  if (!g.created.isEmpty()) {
    g.createdBox = QRectF(pad, leftBottom + s.w(2), leftW, lineHeight(small));
    leftBottom = g.createdBox.bottom();
  }
  // Either column can be the deeper one, since the created text is optional, so the next row
  // starts below the lower of the two.
  y = std::max(leftBottom, g.relative.bottom()) + s.w(12);

  // Progress.
  const double progressH = lineHeight(small);
  const double percentW = textWidth(g.percentText, small) + s.w(4);
  g.progressRight = QRectF(width - pad - percentW, y, percentW, progressH);
  g.progressLeft = QRectF(pad, y, std::max(1.0, inner - percentW - s.w(8)), progressH);
  y += progressH + s.w(6);
  // The bar's height of 5 and the dividers' 1 are not scaled, unlike the gaps around them.
  g.bar = QRectF(pad, y, inner, 5);
  y = g.bar.bottom() + s.w(12);

  // Lines between two dividers.
  g.firstDivider = QRectF(pad, y, inner, 1);
  y += 1;
  // On the open card each line is a control, so it never gets lower than the minimum touch size,
  // whatever the scale.
  const double lineH = std::max<double>(s.w(kLineHeight), Theme::kMinTouchTarget);
  for (std::size_t i = 0; i < g.lines.size(); ++i) {
    g.lineBoxes.emplace_back(pad, y, inner, lineH);
    y += lineH;
  }
  g.secondDivider = QRectF(pad, y, inner, 1);
  y += 1 + s.w(10);

  // Footer: Detail at the left, Priority and Holds at the right.
  const QFont buttonFont = weighted(Theme::font(TextRole::labelLarge), QFont::DemiBold);
  const double footH = std::max<double>(s.w(kFooterHeight), Theme::kMinTouchTarget);
  // This must stay the same text the painter gives the button, bars included, or the measured
  // width no longer fits it.
  const QString holdText = u"❚❚ "_s + t().kds().kdsMenuHold();
  const double holdW = textWidth(holdText, buttonFont) + s.w(24);
  const double prioW = textWidth(t().kds().kdsPriorityFilterPriority(), buttonFont) + s.w(24);
  // The footer is placed from the right. With a width of 360, a pad of 16, a hold button of 90 and
  // a priority button of 80, hold starts at 254 and priority at 166, which leaves at most 150 for
  // detail.
  g.hold = QRectF(width - pad - holdW, y, holdW, footH);
  g.priority = QRectF(g.hold.left() - s.w(8) - prioW, y, prioW, footH);
  // Without detail its rectangle stays empty, and controlAt, controls and the painter all take an
  // empty rectangle to mean there is no such control.
  if (inputs.withDetail) {
    const double detailW =
        s.w(20) + s.w(6) + textWidth(t().kds().kdsMobileDetail(), buttonFont) + s.w(8);
    g.detail = QRectF(pad, y, std::min(detailW, std::max(0.0, g.priority.left() - pad)), footH);
  }
  y += footH + pad;
  g.card = QRectF(0, 0, width, y);
  return g;
}

// Takes a point in card coordinates, so the caller first removes the origin and any swipe shift
// given to the painter. An empty name means the point hit no control.
QString KdsMobileCardLayout::controlAt(QPointF at) const {
  if (!card.contains(at)) return {};
  if (inputs.face == KdsMobileCardFace::held)
    return resume.contains(at) ? kds_mobile_control::resume : QString();
  if (inputs.face == KdsMobileCardFace::history) {
    if (recall.contains(at)) return kds_mobile_control::recall;
    return detail.contains(at) ? kds_mobile_control::detail : QString();
  }
  if (flash.contains(at)) return kds_mobile_control::flash;
  if (!detail.isEmpty() && detail.contains(at)) return kds_mobile_control::detail;
  if (priority.contains(at)) return kds_mobile_control::priority;
  if (hold.contains(at)) return kds_mobile_control::hold;
  // QRectF counts its edges as inside, so a point on the edge shared by two lines goes to the
  // upper one, which is tried first.
  for (std::size_t i = 0; i < lineBoxes.size(); ++i)
    if (lineBoxes[i].contains(at)) return kds_mobile_control::line(static_cast<int>(i));
  return {};
}

// The reverse of controlAt: the rectangle of a named control, or an empty one when this card does
// not have it.
QRectF KdsMobileCardLayout::controlRect(const QString& name) const {
  if (name == kds_mobile_control::resume) return resume;
  if (name == kds_mobile_control::recall) return recall;
  // The held and history cards also fill lineBoxes, but only for text. Without this check "line:0"
  // would return a box there, although controls() does not list it.
  if (inputs.face != KdsMobileCardFace::open && kds_mobile_control::lineIndex(name)) return {};
  if (name == kds_mobile_control::flash) return flash;
  if (name == kds_mobile_control::detail) return detail;
  if (name == kds_mobile_control::priority) return priority;
  if (name == kds_mobile_control::hold) return hold;
  // A name may carry an index this order does not have: "line:4" on a card with three lines gives
  // an empty rectangle instead of reading past the end.
  if (const auto i = kds_mobile_control::lineIndex(name);
      i && *i >= 0 && *i < static_cast<int>(lineBoxes.size()))
    return lineBoxes[static_cast<std::size_t>(*i)];
  return {};
}

// The names run from the top of the card to the bottom, and from left to right in the footer.
// Detail is listed only if it has a box, in step with controlAt.
std::vector<QString> KdsMobileCardLayout::controls() const {
  if (inputs.face == KdsMobileCardFace::held) return {kds_mobile_control::resume};
  if (inputs.face == KdsMobileCardFace::history)
    return {kds_mobile_control::recall, kds_mobile_control::detail};
  std::vector<QString> names{kds_mobile_control::flash};
  for (std::size_t i = 0; i < lineBoxes.size(); ++i)
    names.push_back(kds_mobile_control::line(static_cast<int>(i)));
  if (!detail.isEmpty()) names.push_back(kds_mobile_control::detail);
  names.push_back(kds_mobile_control::priority);
  names.push_back(kds_mobile_control::hold);
  return names;
}

namespace {

// Draws only what lies beside and below the badges, title and created text. It relies on
// paintKdsMobileCard having already moved the painter to the card's origin and drawn the frame.
void paintSideCard(QPainter& p, const KdsMobileCardLayout& g, const QString& focus) {
  const ScaleFactors& s = Scale::instance().factors();
  const QFont small = Theme::font(TextRole::bodySmall);
  const QFont buttonFont = weighted(Theme::font(TextRole::labelLarge), QFont::DemiBold);
  if (g.inputs.face == KdsMobileCardFace::held) {
    fillRounded(p, g.pill, g.pill.height() / 2, QColor(kHeldFace));
    drawLine(p, g.pill, g.pillText, weighted(Theme::font(TextRole::labelMedium), QFont::Bold),
             kHeldInk, Qt::AlignCenter);
    drawLine(p, g.relative, g.relativeAge, small, kGrey, Qt::AlignRight | Qt::AlignVCenter);
  } else {
    p.fillRect(g.firstDivider, QColor(kDivider));
    outlinedButton(p, g.recall, u"↺ "_s + t().kds().kdsRecallLabel(), buttonFont, kOrangeInk,
                   kOrange, std::nullopt, s.r(8));
    if (focus == kds_mobile_control::recall) drawFocus(p, g.recall, s.r(8));
  }
  // sideCard adds one box and one text per line, so the index fits both lists.
  for (std::size_t i = 0; i < g.lineTexts.size(); ++i)
    drawLine(p, g.lineBoxes[i], g.lineTexts[i], g.lineFont, kDark);
  p.fillRect(g.secondDivider, QColor(kDivider));
  if (g.inputs.face == KdsMobileCardFace::held) {
    if (!g.heldAt.isEmpty()) drawLine(p, g.heldAtBox, g.heldAt, small, kGrey);
    outlinedButton(p, g.resume, u"▶ "_s + t().kds().kdsMobileResumeOrder(), buttonFont, kHeldInk,
                   kHeldBorder, std::nullopt, s.r(8));
    if (focus == kds_mobile_control::resume) drawFocus(p, g.resume, s.r(8));
    drawLine(p, g.more, u"⋮"_s, buttonFont, kGrey, Qt::AlignCenter);
  } else {
    drawLine(p, g.detail, t().common().detail(), buttonFont, kDark);
    const double side = s.w(20);
    drawIcon(p, u"assets/icons/ic_chevron_right.svg"_s,
             QRectF(g.detail.right() - side, g.detail.center().y() - side / 2, side, side),
             QColor(kGreyLine));
    if (focus == kds_mobile_control::detail) drawFocus(p, g.detail, s.r(8));
  }
}

}  // namespace

// The origin is where the card's top left goes, focus is the name of the control to frame, and a
// positive shift is how far the card has been swiped to the right. The outer save undoes the
// translations, so each way out needs its own restore.
void paintKdsMobileCard(QPainter& p, const KdsMobileCardLayout& g, QPointF origin,
                        const QString& focus, double shift) {
  const ScaleFactors& s = Scale::instance().factors();
  const double radius = s.r(KdsMobileCardLayout::kRadius);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(origin);
  // The panel is painted at the resting place and the card then slides over it, so a shift of 60
  // uncovers its left 60.
  if (shift > 0) {
    // Under the swipe: the green panel with its check and arrow.
    fillRounded(p, g.card, radius, QColor(kGreen));
    const double side = s.w(28);
    const QRectF badge(s.w(16), (g.card.height() - side) / 2, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(badge);
    drawIcon(p, u"assets/icons/ic_check.svg"_s, badge.adjusted(6, 6, -6, -6), QColor(kGreen));
    drawIcon(p, u"assets/icons/ic_arrow_right.svg"_s,
             QRectF(badge.right() + s.w(8), badge.top() + 4, side - 8, side - 8),
             QColor(Qt::white));
    // Everything from here on, focus frames included, moves with the card.
    p.translate(shift, 0);
  }
  // Shadow, frame.
  const QColor shadow = g.look.warning                         ? QColor(243, 51, 53, 46)
                        : g.style == KdsOrderTypeStyle::yellow ? QColor(255, 194, 38, 38)
                                                               : QColor(0, 0, 0, 10);
  // The shadow lies 2 lower and is drawn before the frame, so the card covers all but its lower
  // rim.
  fillRounded(p, g.card.translated(0, 2), radius, shadow);
  p.setPen(QPen(QColor(g.look.border), g.look.borderWidth));
  p.setBrush(QColor(g.look.fill));
  // Moving the path in by half the pen keeps the border inside the card: a width of 1.5 gives an
  // inset of 0.75.
  const double half = g.look.borderWidth / 2;
  p.drawRoundedRect(g.card.adjusted(half, half, -half, -half), radius, radius);

  // Badges.
  const QFont badgeFont = weighted(Theme::font(TextRole::labelMedium), QFont::DemiBold);
  double x = g.badgeRow.left();
  // Each badge is cut to the room left in the row. In a row of 120, a first badge of 80 and a gap
  // of 6 leave 34 for a second that wants 50; once nothing is left, the loop stops.
  for (const KdsMobileBadge& b : g.badges) {
    const double w = textWidth(b.text, badgeFont) + s.w(12);
    const QRectF box(x, g.badgeRow.top(), std::min(w, g.badgeRow.right() - x), g.badgeRow.height());
    if (box.width() <= 0) break;
    fillRounded(p, box, s.r(6), QColor(b.face));
    drawLine(p, box, b.text, badgeFont, b.ink, Qt::AlignCenter);
    x = box.right() + s.w(6);
  }
  drawLine(p, g.titleBox, g.title, Theme::font(TextRole::titleMedium), kDark);
  if (!g.createdBox.isEmpty())
    drawLine(p, g.createdBox, g.created, Theme::font(TextRole::bodySmall), kGrey);
  // The side faces finish here and restore the outer state themselves, as they never reach the end
  // of the function.
  if (g.inputs.face != KdsMobileCardFace::open) {
    paintSideCard(p, g, focus);
    p.restore();
    return;
  }

  // The flash, the pill.
  const double icon = s.w(22);
  const QRectF flashIcon(g.flash.center().x() - icon / 2, g.flash.center().y() - icon / 2, icon,
                         icon);
  drawIcon(p, u"assets/icons/ic_kds_order_prioritize.svg"_s, flashIcon,
           QColor(g.order.priorityTime ? kPriorityFlash : kGreyLine));
  if (focus == kds_mobile_control::flash) drawFocus(p, g.flash, s.r(8));
  // The inner save limits the pulse's opacity to the pill and its contents, so the age below it
  // stays solid.
  p.save();
  if (g.look.warning) p.setOpacity(g.inputs.pulse);
  fillRounded(p, g.pill, g.pill.height() / 2, QColor(g.look.pillFace));
  QRectF pillText = g.pill.adjusted(s.w(8), 0, -s.w(8), 0);
  if (g.look.warning) {
    drawIcon(p, u"assets/icons/ic_kds_priority_alert.svg"_s,
             QRectF(pillText.left(), g.pill.center().y() - s.w(7), s.w(14), s.w(14)),
             QColor(g.look.pillInk));
    // The alert icon is 14 wide and 4 more separate it from the text, together the 18 that of()
    // added to the pill for a warning.
    pillText.setLeft(pillText.left() + s.w(18));
  }
  drawLine(p, pillText, g.pillText, weighted(Theme::font(TextRole::labelMedium), QFont::Bold),
           g.look.pillInk, Qt::AlignCenter);
  p.restore();
  drawLine(p, g.relative, g.relativeAge, Theme::font(TextRole::bodySmall), kGrey,
           Qt::AlignRight | Qt::AlignVCenter);

  // Progress.
  const KdsMobileProgressLook progressLook = kdsMobileProgressLook(g.progress.progress);
  const QFont small = weighted(Theme::font(TextRole::bodySmall), QFont::DemiBold);
  drawLine(p, g.progressLeft, g.progressText, small, progressLook.text);
  drawLine(p, g.progressRight, g.percentText, small, progressLook.text,
           Qt::AlignRight | Qt::AlignVCenter);
  fillRounded(p, g.bar, g.bar.height() / 2, QColor(kTrack));
  // The filled part is a share of the track: progress 0.25 on a bar of 200 paints 50. At 0 nothing
  // is painted and only the track shows.
  if (g.progress.progress > 0) {
    QRectF done = g.bar;
    done.setWidth(g.bar.width() * g.progress.progress);
    fillRounded(p, done, g.bar.height() / 2, QColor(progressLook.bar));
  }

  // Lines.
  p.fillRect(g.firstDivider, QColor(kDivider));
  // A fixed column for the amounts lets all product names start at the same x.
  const double qtyW = s.w(52);
  for (std::size_t i = 0; i < g.lines.size(); ++i) {
    const KdsOrderItem& line = g.lines[i];
    const QRectF& box = g.lineBoxes[i];
    // Delivering more than was ordered also counts as served: 2/3 is open, while 3/3 and 4/3 get
    // the check and the struck-out name.
    const bool served = line.deliveryQty >= line.qty;
    // The index in busyLine refers to g.lines. That line is drawn at half strength, and the state
    // is restored before the focus frame, which stays at full strength.
    const bool busy = g.inputs.busyLine && *g.inputs.busyLine == static_cast<int>(i);
    p.save();
    if (busy) p.setOpacity(0.5);
    drawLine(p, QRectF(box.left(), box.top(), qtyW, box.height()),
             QString::number(line.deliveryQty) + u"/"_s + QString::number(line.qty), g.qtyFont,
             served ? kServedInk : kDark);
    const double mark = s.w(20);
    const QRectF markBox(box.right() - mark, box.center().y() - mark / 2, mark, mark);
    drawLine(p,
             QRectF(box.left() + qtyW, box.top(), markBox.left() - box.left() - qtyW - s.w(8),
                    box.height()),
             line.productName.value_or(QString()), served ? struckOut(g.lineFont) : g.lineFont,
             served ? kGrey : kDark);
    if (served) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(kGreen));
      p.drawEllipse(markBox);
      drawIcon(p, u"assets/icons/ic_check.svg"_s, markBox.adjusted(4, 4, -4, -4),
               QColor(Qt::white));
    } else {
      drawIcon(p, u"assets/icons/ic_chevron_right.svg"_s, markBox, QColor(kGreyLine));
    }
    p.restore();
    if (focus == kds_mobile_control::line(static_cast<int>(i))) drawFocus(p, box, s.r(6));
  }
  p.fillRect(g.secondDivider, QColor(kDivider));

  // Footer.
  const QFont buttonFont = weighted(Theme::font(TextRole::labelLarge), QFont::DemiBold);
  if (!g.detail.isEmpty()) {
    const double side = s.w(20);
    drawIcon(p, u"assets/icons/ic_clock_outline.svg"_s,
             QRectF(g.detail.left(), g.detail.center().y() - side / 2, side, side), QColor(kDark));
    drawLine(p, g.detail.adjusted(side + s.w(6), 0, 0, 0), t().kds().kdsMobileDetail(), buttonFont,
             kDark);
    if (focus == kds_mobile_control::detail) drawFocus(p, g.detail, s.r(8));
  }
  // An order with a priority time gets a filled button, and the flash icon above takes its colour
  // from the same value, so the two change together.
  const bool prioritised = g.order.priorityTime.has_value();
  outlinedButton(p, g.priority, t().kds().kdsPriorityFilterPriority(), buttonFont,
                 prioritised ? kPriorityInk : kButtonInk, prioritised ? kPriorityFlash : kGreyLine,
                 prioritised ? std::optional<QRgb>(kPriorityFace) : std::nullopt, s.r(8));
  if (focus == kds_mobile_control::priority) drawFocus(p, g.priority, s.r(8));
  outlinedButton(p, g.hold, u"❚❚ "_s + t().kds().kdsMenuHold(), buttonFont, kOrangeInk, kOrange,
                 std::nullopt, s.r(8));
  if (focus == kds_mobile_control::hold) drawFocus(p, g.hold, s.r(8));
  p.restore();
}

}  // namespace zelmora
