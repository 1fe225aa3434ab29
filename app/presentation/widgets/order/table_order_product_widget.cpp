/*
 * Turns an order line into a card and shows the cards in a scrolling list. A builder measures the
 * line once for a given width and records rectangles, texts and colours in a layout; painting, hit
 * testing, tooltips and key presses then read that layout instead of measuring again. The delegate
 * caches one layout per row for a single width, so the cache must be dropped whenever rows,
 * context or width change. Mouse and keyboard meet in the delegate's press, which hands the row
 * and the control's name to the callback.
 */
#include "app/presentation/widgets/order/table_order_product_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include <algorithm>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/order_line_texts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

double lineUnit(double units) {
  return Scale::w(units);
}

using Block = TableOrderProductLayout::Block;

QFont blockFont(const Block& block) {
  return Theme::font(block.fontSize, block.bold);
}

// The text is escaped, so a product called "A<B" shows as typed instead of being read as a tag.
// QColor's name() gives #RRGGBB, so any alpha in the colour is lost here; fading goes through
// Block::opacity.
QString spanHtml(const QString& text, QRgb colour, bool struck) {
  QString style = u"color:"_s + color(colour).name() + u";"_s;
  if (struck) style += u"text-decoration:line-through;"_s;
  return u"<span style=\""_s + style + u"\">"_s + text.toHtmlEscaped() + u"</span>"_s;
}

// A document of one block, laid out for its width.
void prepare(QTextDocument& doc, const Block& block, double width) {
  // Qt gives a document a margin of its own by default, which would shift the text inside its box
  // and make it taller than the row expects.
  doc.setDocumentMargin(0);
  doc.setDefaultFont(blockFont(block));
  QString html = block.html;
  // The alignment has to be part of the markup, because the document is drawn from its top left
  // corner and knows nothing of block.align.
  if (block.align & Qt::AlignRight) html = u"<div align=\"right\">"_s + html + u"</div>"_s;
  doc.setHtml(html);
  // The floor of 1 matters because QTextDocument takes a width of -1 as "do not wrap", so a
  // negative width from a very narrow card must not get through.
  doc.setTextWidth(std::max(1.0, width));
}

// Measures with the same prepare that paint uses, so the text wraps at the same places in both and
// the height reserved here fits what is drawn later.
double heightOf(const Block& block, double width) {
  QTextDocument doc;
  prepare(doc, block, width);
  return doc.size().height();
}

// The width a one-line text needs.
double widthOf(const QString& text, const QFont& font) {
  // The 2 extra pixels leave slack, so that a document set to exactly this width does not wrap its
  // last word because of rounding.
  return QFontMetricsF(font).horizontalAdvance(text) + 2;
}

// Used both to measure the chip in topRow and to draw it in paint; the two must share text and
// font or the label would not fit its face.
QString reprintChipText() {
  return u"\u21BB "_s + t().common().reprint();
}

QFont chipFont() {
  return Theme::font(13, true);
}

// Builds the card from top to bottom.
class LineLayoutBuilder {
 public:
  // Walks down the card with y_ as the top of the next row: each row method places its blocks at
  // y_ and then moves it by the height used. The line and context are held by reference, so they
  // must outlive the builder, and build is meant to run once because it moves the result out.
  LineLayoutBuilder(const TableOrderProductLine& line, const TableOrderProductContext& context,
                    int width)
      : line_(line), context_(context), width_(width) {
    pad_ = line.padding ? lineUnit(*line.padding) : 0;
    left_ = pad_;
    // Cards narrower than 60 plus both paddings are laid out as if they had 60 pixels inside,
    // which keeps the column widths below positive.
    inner_ = std::max(60.0, width - 2 * pad_);
    y_ = pad_;
    voided_ = line.isVoided();
    ink_ = voided_ ? AppColors::secondaryLabel : AppColors::text;
  }

  // The order of these calls is the order of the rows on the card, since all of them advance the
  // same y_. Rows without content return before touching y_, so they leave no empty space.
  TableOrderProductLayout build() {
    topRow();
    failureRow();
    options(line_.line.optionTypes.value_or(std::vector<OrderOptionType>{}), u"option"_s, 0, 14,
            1.0);
    linkedProducts();
    runsBlock(u"note"_s, order_line_texts::labelledNote(std::nullopt, line_.line.note));
    seat();
    billable();
    reason();
    // Rounding up to a whole pixel lets sizeHint cast the height to int without cutting off the
    // last row.
    out_.height = std::ceil(y_ + pad_);
    out_.card = QRectF(0, 0, width_, out_.height);
    out_.printFailed = line_.printFailed();
    out_.background = line_.background.value_or(AppColors::surface);
    return std::move(out_);
  }

 private:
  // Adds space above a row, except above the first one. topRow clears first_ itself, so the rows
  // after it get their gap.
  void gap(double units) {
    if (!first_) y_ += lineUnit(units);
    first_ = false;
  }

  // Fills text and html from the same string. Painting draws html while texts() reports text, so a
  // caller that changes one afterwards has to rebuild the other. The rectangle is left for the
  // caller to set.
  Block plain(const QString& name, const QString& text, double size, bool bold, QRgb colour) {
    Block b;
    b.name = name;
    b.text = text;
    b.fontSize = size;
    b.bold = bold;
    b.struck = voided_;
    b.color = colour;
    b.html = spanHtml(text, colour, voided_);
    return b;
  }

  // Measures the right-hand columns first, gives the name what is left, then places the columns
  // from the right edge inwards: control, price, quantity. Only the name may wrap, so it alone can
  // make the row taller than one line or the control.
  void topRow() {
    const OrderItem& item = line_.line;
    QString name = item.productName.value_or(QString());
    const QString size = item.productSizeName.value_or(QString());
    if (!size.isEmpty()) name += u" ("_s + size + u")"_s;
    Block nameBlock = plain(u"name"_s, name, 15, true, ink_);
    Block qty = plain(u"qty"_s, u"x"_s + QString::number(item.qty.value_or(0)), 14, false, ink_);
    Block price =
        plain(u"price"_s,
              formatCurrency(item.itemPrice(context_.session), {.currency = context_.currency}), 15,
              true, ink_);
    price.align = Qt::AlignRight;
    const double qtyW = widthOf(qty.text, blockFont(qty));
    const double priceW = widthOf(price.text, blockFont(price));
    double controlW = 0;
    double controlH = 0;
    // A failed print gets a chip with a text label, so its width depends on the translation;
    // otherwise the control is a square icon of 20 units.
    if (line_.showsPrintControl()) {
      if (line_.printFailed()) {
        controlW = widthOf(reprintChipText(), chipFont()) + lineUnit(16);
        controlH = QFontMetricsF(chipFont()).height() + lineUnit(8);
      } else {
        controlW = controlH = lineUnit(20);
      }
    }
    const double spacing = lineUnit(12);
    const double rightW = qtyW + spacing + priceW + (controlW > 0 ? spacing + controlW : 0);
    // The name keeps at least its flex share of the row.
    const double flex = std::max(1, line_.nameFlex);
    // With inner_ 300, spacing 12 and a right side of 120, a flex of 1 gives max(150, 168) = 168,
    // so the name takes the free space. A flex of 2 gives max(200, 168) = 200, and the share wins.
    const double nameW = std::max(inner_ * flex / (flex + 1), inner_ - rightW - spacing);
    const double nameH = heightOf(nameBlock, nameW);
    const double lineH = QFontMetricsF(blockFont(price)).height();
    const double rowH = std::max({nameH, lineH, controlH});
    nameBlock.rect = QRectF(left_, y_, nameW, nameH);
    double x = left_ + inner_;
    if (controlW > 0) {
      const QRectF control(x - controlW, y_ + (lineH - controlH) / 2, controlW, controlH);
      out_.printControl = control;
      const double target = Theme::kMinTouchTarget;
      // Grows the area that takes clicks without growing what is drawn. If the minimum target were
      // 44, a control 20 wide would gain 12 on each side, while one 60 wide would gain nothing
      // because of the max with 0.
      out_.printTarget = control.adjusted(-std::max(0.0, (target - control.width()) / 2),
                                          -std::max(0.0, (target - control.height()) / 2),
                                          std::max(0.0, (target - control.width()) / 2),
                                          std::max(0.0, (target - control.height()) / 2));
      x -= controlW + spacing;
    }
    price.rect = QRectF(x - priceW, y_, priceW, lineH);
    x -= priceW + spacing;
    // When the name takes its flex share, the space left of the price can be too small; the
    // quantity then starts at the name's right edge instead of over the name.
    qty.rect = QRectF(std::max(x - qtyW, left_ + nameW), y_, qtyW, lineH);
    out_.blocks.push_back(nameBlock);
    out_.blocks.push_back(qty);
    out_.blocks.push_back(price);
    y_ += rowH;
    first_ = false;
  }

  // Shows which kitchen station failed, by the device's name or, when that is missing or empty, by
  // its ip. It looks only at printFailure, so the row also appears on a voided line, where the
  // print control is hidden, and its text is not struck through.
  void failureRow() {
    if (!line_.printFailure) return;
    const POSPrinterDevice& device = line_.printFailure->device;
    QString station;
    if (device.name && !device.name->isEmpty())
      station = *device.name;
    else if (device.ip && !device.ip->isEmpty())
      station = *device.ip;
    const QString text = t().common().printKitchenFailed() + u" ("_s + station + u")"_s;
    gap(6);
    const double icon = lineUnit(14);
    Block b;
    b.name = u"failure"_s;
    b.text = text;
    b.fontSize = 13;
    b.color = line_colors::failure;
    b.html = spanHtml(text, line_colors::failure, false);
    const QFont font = blockFont(b);
    const double h = QFontMetricsF(font).height();
    out_.failureIcon = QRectF(left_, y_ + (h - icon) / 2, icon, icon);
    const double x = left_ + icon + lineUnit(6);
    const double w = inner_ - (x - left_);
    // One line with an ellipsis.
    b.text = QFontMetricsF(font).elidedText(text, Qt::ElideRight, w - 2);
    // The html must be made again from the shortened text, since it is what gets drawn. The 2
    // pixels taken off the width above match the slack in widthOf and keep the ellipsis on the
    // same line.
    b.html = spanHtml(b.text, line_colors::failure, false);
    b.rect = QRectF(x, y_, w, h);
    out_.blocks.push_back(b);
    y_ += h;
  }

  // Places styled text as one wrapping block; the note, the seat and the options all go through
  // here. The indent takes its width from the left, so indented text still ends at the card's
  // inner right edge.
  void runsBlock(const QString& name, const TextRuns& runs, double indent = 0, double size = 14,
                 double opacity = 1.0) {
    // Returns before the gap, so an absent note or option adds no blank space.
    if (runs.empty()) return;
    gap(4);
    Block b;
    b.name = name;
    b.text = order_line_texts::plain(runs);
    b.html = order_line_texts::html(runs, voided_, voided_);
    b.fontSize = size;
    b.struck = voided_;
    b.color = ink_;
    b.opacity = opacity;
    const double w = inner_ - lineUnit(indent);
    const double h = heightOf(b, w);
    b.rect = QRectF(left_ + lineUnit(indent), y_, w, h);
    out_.blocks.push_back(b);
    y_ += h;
  }

  // Each option type with at least one option becomes a block of its own under the same name,
  // which is why tests of several rows need blocksNamed and not block.
  void options(const std::vector<OrderOptionType>& types, const QString& name, double indent,
               double size, double opacity) {
    for (const OrderOptionType& type : types) {
      if (type.options.empty()) continue;
      runsBlock(name, order_line_texts::optionTypeRow(type), indent, size, opacity);
    }
  }

  void linkedProducts() {
    const OrderItem& item = line_.line;
    if (!item.linkedProductGroups || item.linkedProductGroups->empty()) return;
    // The products inside a bundle are listed without their own prices, and the name column then
    // gets the room the price would have used.
    const bool showPrices = item.productType != ProductType::bundle;
    // Linked quantities are per unit of the parent, counted without its deleted units. A parent of
    // 3 with 1 deleted gives 2, so a linked quantity of 2 shows as x4. When all 3 are deleted the
    // result is 0 and becomes 1, so the line still shows its per-unit quantities instead of x0.
    std::int64_t multiplier = item.qty.value_or(1) - item.deleteQty.value_or(0);
    if (multiplier <= 0) multiplier = 1;
    const double spacing = lineUnit(12);
    for (const OrderLinkedProductGroup& group : *item.linkedProductGroups) {
      for (const OrderLinkProduct& product : group.linkedProducts) {
        gap(4);
        Block name = plain(u"linkedName"_s, u"- "_s + product.getName(), 14, false, ink_);
        Block qty =
            plain(u"linkedQty"_s, u"x"_s + QString::number(product.qty.value_or(0) * multiplier),
                  14, false, ink_);
        const double qtyW = widthOf(qty.text, blockFont(qty));
        double priceW = 0;
        Block price;
        if (showPrices) {
          price = plain(
              u"linkedPrice"_s,
              formatCurrency(product.totalPrice(context_.session), {.currency = context_.currency}),
              14, false, ink_);
          price.align = Qt::AlignRight;
          priceW = widthOf(price.text, blockFont(price));
        }
        const double rightW = qtyW + (showPrices ? spacing + priceW : 0);
        const double flex = std::max(1, line_.nameFlex);
        const double nameW = std::max(inner_ * flex / (flex + 1), inner_ - rightW - spacing);
        const double nameH = heightOf(name, nameW);
        const double lineH = QFontMetricsF(blockFont(qty)).height();
        name.rect = QRectF(left_, y_, nameW, nameH);
        double x = left_ + inner_;
        if (showPrices) {
          price.rect = QRectF(x - priceW, y_, priceW, lineH);
          x -= priceW + spacing;
        }
        qty.rect = QRectF(std::max(x - qtyW, left_ + nameW), y_, qtyW, lineH);
        out_.blocks.push_back(name);
        out_.blocks.push_back(qty);
        if (showPrices) out_.blocks.push_back(price);
        y_ += std::max(nameH, lineH);
        // Runs after y_ has passed the product's row, so its options land beneath it, indented,
        // smaller and slightly faded to set them apart from the parent's own options.
        options(product.optionTypes, u"linkedOption"_s, 16, 13, 0.8);
      }
    }
  }

  // A to-go order shows no seat even if the line carries one. The value is trimmed first, so a
  // seat of only spaces counts as none.
  void seat() {
    if (line_.toGo) return;
    const QString seat = line_.line.seat.value_or(QString()).trimmed();
    if (seat.isEmpty()) return;
    runsBlock(u"seat"_s, order_line_texts::labelledNote(t().common().seat(), u"#"_s + seat));
  }

  // Shows start and end time for billable products that carry metaData; a time not yet set still
  // takes its place as "--:--".
  void billable() {
    const OrderItem& item = line_.line;
    if (item.productType != ProductType::billable || !item.metaData) return;
    gap(4);
    Block start =
        plain(u"billableStart"_s,
              TableOrderProductPainter::billableTime(item.metaData->startTime, context_.currency),
              14, false, ink_);
    Block end =
        plain(u"billableEnd"_s,
              TableOrderProductPainter::billableTime(item.metaData->endTime, context_.currency), 14,
              false, ink_);
    const double h = QFontMetricsF(blockFont(start)).height();
    const double startW = widthOf(start.text, blockFont(start));
    const double endW = widthOf(end.text, blockFont(end));
    const double arrow = lineUnit(16);
    const double spacing = lineUnit(6);
    start.rect = QRectF(left_, y_, startW, h);
    double x = left_ + startW + spacing;
    // Wraps the arrow and the end under the start when the card is narrow.
    if (x + arrow + spacing + endW > left_ + inner_) {
      // With a start at 0, both times 100 wide, an arrow of 16 and spacing of 6, the row needs 106
      // + 16 + 6 + 100 = 228. In 220 pixels it breaks: y_ moves down one line here, and the arrow
      // and end use the new y_, while the start keeps its rectangle from before.
      y_ += h;
      x = left_;
    }
    out_.billableArrow = QRectF(x, y_ + (h - arrow) / 2, arrow, arrow);
    end.rect = QRectF(x + arrow + spacing, y_, endW, h);
    out_.blocks.push_back(start);
    out_.blocks.push_back(end);
    y_ += h;
  }

  // Only voided lines show a reason. It is the one part of a voided line that explains the strike,
  // so it is written without strikethrough itself.
  void reason() {
    if (!voided_) return;
    const QString reason = line_.line.reason.value_or(QString());
    if (reason.trimmed().isEmpty()) return;
    gap(4);
    const QString text = t().common().reason() + u": "_s + reason;
    Block b;
    b.name = u"reason"_s;
    b.text = text;
    b.fontSize = 13;
    b.color = AppColors::secondaryLabel;
    b.html = spanHtml(text, AppColors::secondaryLabel, false);
    const double h = heightOf(b, inner_);
    b.rect = QRectF(left_, y_, inner_, h);
    out_.blocks.push_back(b);
    y_ += h;
  }

  const TableOrderProductLine& line_;
  const TableOrderProductContext& context_;
  int width_;
  double pad_ = 0;
  double left_ = 0;
  double inner_ = 0;
  double y_ = 0;
  bool first_ = true;
  bool voided_ = false;
  QRgb ink_ = AppColors::text;
  TableOrderProductLayout out_;
};

// Draws the ring 2 pixels outside the given box and restores the painter, so the pen and brush do
// not leak into later drawing.
void paintFocusRing(QPainter& painter, const QRectF& box, double radius) {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color(AppColors::focusFrame), 2));
  painter.drawRoundedRect(box.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
  painter.restore();
}

}  // namespace

// Billable and voided lines never offer printing, whatever hasPrint and hasRetry say. This decides
// whether the layout has a printControl, and so also whether clicks, tooltips and Enter do
// anything.
bool TableOrderProductLine::showsPrintControl() const {
  return (hasPrint || hasRetry) && !isVoided() && line.productType != ProductType::billable;
}

// Gives the first block of that name, or null. The pointer goes into the layout's own vector, so
// it is good only while that layout exists and its blocks are not changed.
const TableOrderProductLayout::Block* TableOrderProductLayout::block(const QString& name) const {
  for (const Block& b : blocks)
    if (b.name == name) return &b;
  return nullptr;
}

std::vector<const TableOrderProductLayout::Block*> TableOrderProductLayout::blocksNamed(
    const QString& name) const {
  std::vector<const Block*> out;
  for (const Block& b : blocks)
    if (b.name == name) out.push_back(&b);
  return out;
}

QStringList TableOrderProductLayout::texts(const QString& name) const {
  QStringList out;
  for (const Block* b : blocksNamed(name)) out << b->text;
  return out;
}

TableOrderProductLayout TableOrderProductPainter::layout(const TableOrderProductLine& line,
                                                         const TableOrderProductContext& context,
                                                         int width) {
  return LineLayoutBuilder(line, context, width).build();
}

// Without a currency argument the current context decides. A time read as 14:05 on 3 February 2025
// gives "14:05 03/02/25" for vnd and "02/03/25 14:05" for any other currency.
QString TableOrderProductPainter::billableTime(const std::optional<DateTime>& time,
                                               std::optional<Currency> currency) {
  if (!time) return u"--:--"_s;
  const Currency shown = currency ? *currency : UtilsContext::current().currency();
  return DateTimeUtils::getDate(
      *time, {.currency = shown,
              .format = shown == Currency::vnd ? u"HH:mm dd/MM/yy"_s : u"MM/dd/yy HH:mm"_s});
}

// Draws from the layout alone. The layout's coordinates start at the card's corner, so the painter
// is moved to rect's top left first; rect's size is not used, which leaves the gap below a card
// unpainted.
void TableOrderProductPainter::paint(QPainter& painter, const QRectF& rect,
                                     const TableOrderProductLayout& layout, bool controlFocused,
                                     bool cardFocused) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(rect.topLeft());
  const double radius = Scale::r(12);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color(layout.background));
  painter.drawRoundedRect(layout.card, radius, radius);
  for (const Block& block : layout.blocks) {
    QTextDocument doc;
    // Uses the width the block was measured with. Any other width could wrap the text differently
    // and run over the next row.
    prepare(doc, block, block.rect.width());
    painter.save();
    painter.setOpacity(block.opacity);
    painter.translate(block.rect.topLeft());
    doc.drawContents(&painter, QRectF(QPointF(0, 0), block.rect.size()));
    painter.restore();
  }
  if (layout.failureIcon) {
    const QRectF box = layout.failureIcon->adjusted(0.5, 1, -0.5, -0.5);
    QPolygonF triangle;
    triangle << QPointF(box.center().x(), box.top()) << box.bottomRight() << box.bottomLeft();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(line_colors::failure));
    painter.drawPolygon(triangle);
    painter.setPen(QPen(color(AppColors::surface), std::max(1.2, box.width() / 8)));
    const double x = box.center().x();
    // The bar and the dot of the exclamation mark are fractions of the box, so they scale with it:
    // in a box 20 high the bar runs from 7.6 to 13.6 and the dot sits at 16.8.
    painter.drawLine(QPointF(x, box.top() + box.height() * 0.38),
                     QPointF(x, box.top() + box.height() * 0.68));
    painter.drawPoint(QPointF(x, box.top() + box.height() * 0.84));
  }
  if (layout.billableArrow) {
    const QRect box = layout.billableArrow->toAlignedRect();
    painter.drawImage(box, SvgIcon::render(u"assets/icons/ic_left_arrow.svg"_s, box.size(),
                                           color(AppColors::disabledLabel)));
  }
  if (layout.printControl) {
    const QRectF control = *layout.printControl;
    if (layout.printFailed) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(color(line_colors::reprintFace));
      const double r = Scale::r(6);
      painter.drawRoundedRect(control, r, r);
      painter.setPen(color(line_colors::reprint));
      painter.setFont(chipFont());
      painter.drawText(control, Qt::AlignCenter, reprintChipText());
      if (controlFocused) paintFocusRing(painter, control, r);
    } else {
      const QRect box = control.toAlignedRect();
      painter.drawImage(box, SvgIcon::render(u"assets/icons/printer_kitchen_ticket.svg"_s,
                                             box.size(), std::nullopt));
      if (controlFocused) paintFocusRing(painter, control, Scale::r(6));
    }
  }
  // The card is shrunk by 2 because paintFocusRing grows its box by 2, which puts the ring on the
  // card's edge instead of in the neighbouring row.
  if (cardFocused) paintFocusRing(painter, layout.card.adjusted(2, 2, -2, -2), radius);
  painter.restore();
}

// Expects a point relative to the card's top left corner, so callers subtract the row's position
// first. It tests the enlarged printTarget, not the drawn control, and gives an empty string for a
// miss.
QString TableOrderProductPainter::controlAt(const TableOrderProductLayout& layout, QPointF point) {
  if (layout.printTarget && layout.printTarget->contains(point)) return kPrintItemControl;
  return {};
}

TableOrderProductModel* makeTableOrderProductModel(QObject* parent) {
  return new TableOrderProductModel(
      [](const TableOrderProductLine& row, int role) -> QVariant {
        if (role == TitleRole) return row.line.productName.value_or(QString());
        if (role == StruckRole) return row.isVoided();
        return {};
      },
      [](const TableOrderProductLine& row) { return row.line.id.value_or(QString()); }, parent);
}

TableOrderProductDelegate::TableOrderProductDelegate(const TableOrderProductModel* model,
                                                     QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// Prices and times are already formatted inside the cached layouts, so a new session or currency
// needs them built again.
void TableOrderProductDelegate::setContext(TableOrderProductContext context) {
  context_ = std::move(context);
  forget();
}

// Emptying the cache also makes layoutOf allocate fresh slots on its next call. References it
// returned earlier are invalid from here on.
void TableOrderProductDelegate::forget() const {
  cache_.clear();
  cacheWidth_ = -1;
}

// Returns null for a missing model, missing rows or a row out of range, which lets layoutOf answer
// stale indexes with an empty layout.
const TableOrderProductLine* TableOrderProductDelegate::lineAt(int row) const {
  const auto& rows = model_ ? model_->rows() : nullptr;
  if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return nullptr;
  return &(*rows)[static_cast<std::size_t>(row)];
}

const TableOrderProductLayout& TableOrderProductDelegate::layoutOf(int row, int width) const {
  static const TableOrderProductLayout kNone;
  const TableOrderProductLine* line = lineAt(row);
  if (!line) return kNone;
  const auto count = static_cast<std::size_t>(model_->rowCount());
  // The cache serves one width at a time, so a call with another width throws away the layouts of
  // every row. Changed contents with the same row count are not noticed here; the list calls
  // forget for those.
  if (width != cacheWidth_ || cache_.size() != count) {
    cache_.assign(count, std::nullopt);
    cacheWidth_ = width;
  }
  auto& slot = cache_[static_cast<std::size_t>(row)];
  if (!slot) slot = TableOrderProductPainter::layout(*line, context_, width);
  return *slot;
}

void TableOrderProductDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  const TableOrderProductLayout& layout = layoutOf(index.row(), option.rect.width());
  // The ring goes on the print control when the row has one, since that is what Enter will press,
  // and on the whole card otherwise.
  const bool focused =
      (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
  const bool hasControl = layout.printControl.has_value();
  TableOrderProductPainter::paint(*painter, option.rect, layout, focused && hasControl,
                                  focused && !hasControl);
}

QSize TableOrderProductDelegate::sizeHint(const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  int width = option.rect.width();
  // The viewport's width is preferred over the option's rectangle, so rows are measured at the
  // width of the visible list. Before there is any width, 400 stands in to give the view a usable
  // height.
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
    width = view->viewport()->width();
  if (width <= 0) width = 400;
  const TableOrderProductLayout& layout = layoutOf(index.row(), width);
  const bool last = index.row() == model_->rowCount() - 1;
  // The gap between cards is part of the row's height, except on the last row, so the list does
  // not end in blank space.
  return QSize(width, static_cast<int>(layout.height) + (last ? 0 : Scale::px(Scale::w(kGap))));
}

void TableOrderProductDelegate::press(int row, const QString& control) const {
  if (onControl_ && !control.isEmpty()) onControl_(row, control);
}

bool TableOrderProductDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                            const QStyleOptionViewItem& option,
                                            const QModelIndex& index) {
  // Acts on release of the left button over the control. Returning false for everything else
  // leaves the event to the view.
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const TableOrderProductLayout& layout = layoutOf(index.row(), option.rect.width());
  const QString control =
      TableOrderProductPainter::controlAt(layout, mouse->position() - option.rect.topLeft());
  if (control.isEmpty()) return false;
  press(index.row(), control);
  return true;
}

bool TableOrderProductDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                          const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
  if (!event || !view) return false;
  const TableOrderProductLayout& layout = layoutOf(index.row(), option.rect.width());
  const QString control =
      TableOrderProductPainter::controlAt(layout, QPointF(event->pos() - option.rect.topLeft()));
  if (control.isEmpty()) {
    // A tooltip opened over the control would otherwise stay up when the pointer rests on another
    // part of the card.
    QToolTip::hideText();
    return true;
  }
  QToolTip::showText(
      event->globalPos(),
      layout.printFailed ? t().common().reprint() : t().common().printItemToKitchen(), view);
  return true;
}

TableOrderProductList::TableOrderProductList(QWidget* parent) : QListView(parent) {
  setObjectName(u"orderLines"_s);
  model_ = makeTableOrderProductModel(this);
  delegate_ = new TableOrderProductDelegate(model_, this);
  setModel(model_);
  setItemDelegate(delegate_);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setResizeMode(QListView::Adjust);
  // Card heights differ with wrapping, options and notes, so the view must ask for each row's size
  // instead of reusing the first one.
  setUniformItemSizes(false);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(u"QListView { background: transparent; }"_s);
  enableDragScrolling(this);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { delegate_->forget(); });
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
    // Edited rows can change height, so dropping the layouts is not enough: the view also has to
    // place its items again.
    delegate_->forget();
    scheduleDelayedItemsLayout();
  });
}

void TableOrderProductList::setLines(
    std::shared_ptr<const std::vector<TableOrderProductLine>> lines) {
  model_->setRows(std::move(lines));
  // Gives the keyboard a row to act on once there are lines; a current row that is still valid is
  // kept.
  if (!currentIndex().isValid() && model_->rowCount() > 0) setCurrentIndex(model_->index(0));
}

// Gives the middle of the drawn control in the coordinates of rowRect, or nothing when the name is
// unknown, the row has no valid rectangle or its line has no print control.
std::optional<QPoint> TableOrderProductList::controlCentre(int row, const QString& control) const {
  if (control != kPrintItemControl) return std::nullopt;
  const QRect rect = rowRect(row);
  if (!rect.isValid()) return std::nullopt;
  const TableOrderProductLayout& layout = delegate_->layoutOf(row, rect.width());
  if (!layout.printControl) return std::nullopt;
  return (layout.printControl->center() + rect.topLeft()).toPoint();
}

void TableOrderProductList::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Enter and Space press the current row's control without any hit test. When there is no row or
  // no control the event is ignored, so a parent widget can still use the key.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
      const TableOrderProductLayout& layout =
          delegate_->layoutOf(current.row(), viewport()->width());
      if (layout.printControl) {
        delegate_->press(current.row(), kPrintItemControl);
        event->accept();
        return;
      }
    }
    event->ignore();
    return;
  }
  if (key == Qt::Key_Escape) {
    // Escape goes on to the sheet around the list.
    event->ignore();
    return;
  }
  QListView::keyPressEvent(event);
}

void TableOrderProductList::resizeEvent(QResizeEvent* event) {
  // Dropped before the base class reacts, so any layout it triggers is measured for the new width.
  delegate_->forget();
  QListView::resizeEvent(event);
}

void TableOrderProductList::focusInEvent(QFocusEvent* event) {
  // Chooses a row before the base class handles the focus, so tabbing into the list shows a focus
  // ring at once.
  if (!currentIndex().isValid() && model_->rowCount() > 0) setCurrentIndex(model_->index(0));
  QListView::focusInEvent(event);
}

}  // namespace zelmora
