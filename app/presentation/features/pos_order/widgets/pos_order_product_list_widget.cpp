/*
 * Turns order lines into styled text parts, places those parts in cards for a given width, and
 * paints the cards. summaryLine builds the data, LineSummaryLayout::of measures it into boxes, and
 * paintLineSummary draws into those boxes without measuring the layout again. Layout and painting
 * therefore have to agree on the font and on the space a note's icon takes.
 */
#include "app/presentation/features/pos_order/widgets/pos_order_product_list_widget.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/order_line_texts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr QRgb kCardFace = 0xFFF4F5F5;
constexpr double kNoteIcon = 16;

// The icon and its 4 px gap counted here match the offset paintLineSummary applies before a note's
// text; changing one alone would elide notes early or leave a gap.
double runsWidth(const SummaryPart& part, const QFontMetricsF& metrics) {
  double width = metrics.horizontalAdvance(part.text());
  if (part.kind == SummaryPart::Kind::note) width += kNoteIcon + 4;
  return width;
}

}  // namespace

QString SummaryPart::text() const {
  QString out;
  for (const SummaryRun& run : runs) out += run.text;
  return out;
}

// The result is not clamped: 3 ordered with 1 refunded gives 2, while an absent quantity with 1
// refunded gives -1.
std::int64_t remainingQuantity(const OrderItem& line) {
  return line.qty.value_or(0) - line.qtyRefunded;
}

std::optional<SummaryPart> summaryInfoText(const QString& label, const QString& value, bool plus,
                                           SummaryPart::Kind kind) {
  if (value.isEmpty()) return std::nullopt;
  SummaryPart part{kind, {}};
  part.runs.push_back({(plus ? u"+ "_s : QString()) + label, false});
  part.runs.push_back({u" ("_s + value + u')', true});
  return part;
}

SummaryPart summaryOption(const OrderOptionType& type) {
  SummaryPart part{SummaryPart::Kind::option, {{type.name.value_or(QString()), false}}};
  for (std::size_t i = 0; i < type.options.size(); ++i) {
    QString text = u" ("_s + type.options[i].name.value_or(QString()) + u')';
    // The comma belongs to the accented run, so options Oat and Soy of type Milk read "Milk (Oat),
    // (Soy)".
    if (i + 1 < type.options.size()) text += u',';
    part.runs.push_back({text, true});
  }
  return part;
}

std::optional<SummaryPart> summaryBillableTime(const std::optional<BillableProductMetadata>& meta,
                                               Currency currency) {
  if (!meta) return std::nullopt;
  const auto timeText = [currency](const std::optional<DateTime>& at) {
    if (!at) return u"--:--"_s;
    DateFormatOptions options;
    options.currency = currency;
    options.isShowHhMM = true;
    return DateTimeUtils::getDate(*at, options);
  };
  const QString span =
      t().posOrder().fromTo({.from = timeText(meta->startTime), .to = timeText(meta->endTime)});
  return SummaryPart{SummaryPart::Kind::billable, {{u'(' + span + u')', true}}};
}

SummaryLine summaryLine(const OrderItem& line, Currency currency) {
  SummaryLine out;
  const std::int64_t remaining = remainingQuantity(line);
  // The name part is added even when the product has no name, so a line has at least one part and
  // its card at least one row.
  out.parts.push_back(SummaryPart{SummaryPart::Kind::name,
                                  {{line.productName.value_or(QString()), false},
                                   {u" (x"_s + QString::number(remaining) + u')', true}}});
  if (auto size = summaryInfoText(t().common().size(), line.productSizeName.value_or(QString()),
                                  false, SummaryPart::Kind::size))
    out.parts.push_back(std::move(*size));
  if (line.optionTypes)
    for (const OrderOptionType& type : *line.optionTypes) out.parts.push_back(summaryOption(type));
  if (line.productType == ProductType::billable)
    if (auto span = summaryBillableTime(line.metaData, currency)) out.parts.push_back(*span);
  if (auto note = order_line_texts::note(line.note))
    out.parts.push_back(SummaryPart{SummaryPart::Kind::note, {{*note, false}}});
  if (line.linkedProductGroups) {
    // Linked quantities are per unit of the line, so 2 linked on a line with 3 remaining shows x6.
    // The floor of 1 keeps a fully refunded line at x2 instead of x0.
    const std::int64_t times = std::max<std::int64_t>(remaining, 1);
    for (const OrderLinkedProductGroup& group : *line.linkedProductGroups) {
      std::vector<SummaryPart> products;
      for (const OrderLinkProduct& product : group.linkedProducts) {
        const QString value = u'x' + QString::number(product.qty.value_or(0) * times);
        // The value starts with 'x' and so is never empty, which is what makes dereferencing the
        // optional valid here.
        products.push_back(
            *summaryInfoText(product.getName(), value, true, SummaryPart::Kind::linked));
      }
      out.linkedGroups.push_back(std::move(products));
    }
  }
  return out;
}

QFont lineSummaryFont() {
  return Theme::font(TextRole::bodyMedium);
}

// Within a card, x and y are relative to its padding edge and its top, while `top` is the card's
// offset in the whole block. Boxes are stored in block coordinates, so painting needs only one
// translation.
LineSummaryLayout LineSummaryLayout::of(const std::vector<SummaryLine>& lines, double width,
                                        const QFont& font) {
  LineSummaryLayout out;
  const QFontMetricsF metrics(font);
  const double lineHeight = std::max(metrics.height(), kNoteIcon);
  // Keeps the usable width positive when the block is narrower than its two paddings.
  const double inner = std::max(1.0, width - 2 * kPadding);
  double top = 0;
  for (const SummaryLine& line : lines) {
    if (!out.cards.empty()) top += kCardGap;
    Card card;
    double x = 0;
    double y = kPadding;
    for (const SummaryPart& part : line.parts) {
      // A part wider than the card is cut to the full row width, and its text is elided when
      // painted.
      const double w = std::min(runsWidth(part, metrics), inner);
      // Testing x > 0 keeps an oversized first part from leaving an empty row above it. With a
      // width of 216 the inner width is 200: after a 120 wide part x is 132, so a 90 wide part
      // would end at 222 and wraps.
      if (x > 0 && x + w > inner) {
        x = 0;
        y += lineHeight + kRunGap;
      }
      card.parts.push_back({part, QRectF(kPadding + x, top + y, w, lineHeight)});
      x += w + kPartGap;
    }
    // Moves y from the top of the last wrapped row to its bottom, where the linked products begin.
    y += lineHeight;
    bool firstGroup = true;
    for (const auto& group : line.linkedGroups) {
      // Skipped before any gap is added, so an empty group takes no height.
      if (group.empty()) continue;
      for (const SummaryPart& product : group) {
        y += firstGroup ? kRunGap : kCardGap;
        firstGroup = false;
        const double w = std::min(runsWidth(product, metrics), inner);
        card.parts.push_back({product, QRectF(kPadding, top + y, w, lineHeight)});
        y += lineHeight;
      }
    }
    y += kPadding;
    // By now y includes both paddings and is the card's height: one row of 20 gives 8 + 20 + 8 =
    // 36, and the next card starts at 40 after the gap.
    card.box = QRectF(0, top, width, y);
    top += y;
    out.cards.push_back(std::move(card));
  }
  out.height = top;
  return out;
}

void paintLineSummary(QPainter& painter, const LineSummaryLayout& layout, QPointF origin) {
  painter.save();
  painter.translate(origin);
  // The boxes fit the text only if the layout was measured with this same font.
  const QFont font = lineSummaryFont();
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  for (const LineSummaryLayout::Card& card : layout.cards) {
    QPainterPath face;
    face.addRoundedRect(card.box, 8, 8);
    painter.fillPath(face, color(kCardFace));
    for (const auto& placed : card.parts) {
      double x = placed.box.left();
      if (placed.part.kind == SummaryPart::Kind::note) {
        const QSize icon(static_cast<int>(kNoteIcon), static_cast<int>(kNoteIcon));
        painter.drawImage(
            QPointF(x, placed.box.top() + (placed.box.height() - kNoteIcon) / 2),
            SvgIcon::render(assetPath(u"assets/icons/note.svg"_s), icon, std::nullopt));
        x += kNoteIcon + 4;
      }
      const double right = placed.box.right();
      for (const SummaryRun& run : placed.part.runs) {
        // Once earlier runs have used up the box, the remaining runs are dropped, since no width
        // is left to elide them into.
        if (x >= right) break;
        const QString text = metrics.elidedText(run.text, Qt::ElideRight, right - x);
        painter.setPen(color(run.accent ? AppColors::primary : AppColors::text));
        painter.drawText(QRectF(x, placed.box.top(), right - x, placed.box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        // Advances by the elided text, so the next run starts where the drawn one ends.
        x += metrics.horizontalAdvance(text);
      }
    }
  }
  painter.restore();
}

}  // namespace zelmora
