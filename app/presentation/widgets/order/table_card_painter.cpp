#include "app/presentation/widgets/order/table_card_painter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QThread>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/card_strip/card_paint.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kSelected = 0xFFFB7331;
constexpr QRgb kName = 0xFF22313F;
constexpr QRgb kOptions = 0xFF7A838C;
constexpr QRgb kCaption = 0xFF7A838C;
constexpr QRgb kIdle = 0xFFA7ADB2;
constexpr QRgb kWaiting = 0xFFFFC226;
constexpr QRgb kTrack = 0xFFD3D6D9;
// Bold text is large from 14 pt, 18.7 px: whole pixels from 19.
constexpr double kLargeBoldDesign = 18.7;
constexpr int kLargeBoldPixels = 19;

TableDisplayAttributes look(QString label, QRgb border, QRgb background, QRgb accent) {
  return {std::move(label), QColor::fromRgba(border), QColor::fromRgba(background),
          QColor::fromRgba(accent)};
}

std::int64_t orZero(const std::optional<std::int64_t>& n) {
  return std::max<std::int64_t>(0, n.value_or(0));
}

bool inService(TableStatusEnum status) {
  return status == TableStatusEnum::occupied || status == TableStatusEnum::needHelp ||
         status == TableStatusEnum::printed;
}

// A line's measures in one font: its advance, and where it may be cut (after each grapheme) with
// the advance of the text up to there, in the 1/64 px steps the text engine counts in.
struct LineFit {
  double advance = 0;
  bool measured = false;
  bool engineCuts = false;  // a line the text engine cuts itself
  std::vector<int> stops;
  std::vector<int> widths;
};

struct ShapedKey {
  QString text;
  double m11, m12, m21, m22;
  bool operator==(const ShapedKey&) const = default;
};

size_t qHash(const ShapedKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.text, k.m11, k.m12, k.m21, k.m22);
}

struct ShapedLine {
  std::shared_ptr<const QStaticText> text;
  QSizeF size;  // advance and line height
};

// What one font's lines measure and look like once shaped. Cards of one plan show the same few
// labels at a handful of sizes and turns, so one shaping serves them all.
struct FontLines {
  QFont font;
  double height = 0;
  int ellipsisWidth = -1;  // 1/64 px; -1 before it is found
  QString ellipsis;
  QHash<QString, LineFit> fits;
  QHash<ShapedKey, ShapedLine> shaped;
};

int fixed(double pixels) {
  return static_cast<int>(pixels * qreal(64));
}

// Kept on the interface thread only (its font engines are its own); null on any other.
FontLines* linesOf(const QFont& font) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return nullptr;
  static auto* kept = new std::vector<std::unique_ptr<FontLines>>;
  for (const auto& lines : *kept)
    if (lines->font == font) return lines.get();
  // Bounded: every scale the window took brings its own sizes. Lines already handed out keep
  // their own shaped text.
  if (kept->size() >= 64) kept->clear();
  kept->push_back(std::make_unique<FontLines>());
  FontLines& lines = *kept->back();
  lines.font = font;
  lines.height = QFontMetricsF(font).height();
  return &lines;
}

LineFit& fitOf(FontLines& lines, const QString& text) {
  if (auto found = lines.fits.find(text); found != lines.fits.end()) return *found;
  if (lines.fits.size() >= 4096) lines.fits.clear();
  LineFit fit;
  fit.advance = QFontMetricsF(lines.font).horizontalAdvance(text);
  return *lines.fits.insert(text, fit);
}

// A line whose cut the advances give as the text engine would: no text direction other than
// left to right, no joining script, no control, marks of direction or alternatives; the
// engine's own elision takes the rest.
bool cutFromAdvances(const QString& text) {
  for (const char32_t u : text.toUcs4()) {
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || (u >= 0x200b && u <= 0x200f) ||
        (u >= 0x2028 && u <= 0x202e) || (u >= 0x2060 && u <= 0x206f) || u == 0xfeff || u == 0xfffc)
      return false;
    switch (QChar::direction(u)) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirLRE:
      case QChar::DirLRO:
      case QChar::DirPDF:
      case QChar::DirRLI:
      case QChar::DirLRI:
      case QChar::DirFSI:
      case QChar::DirPDI:
        return false;
      default:
        break;
    }
    const QChar::JoiningType joining = QChar::joiningType(u);
    if (joining != QChar::Joining_None && joining != QChar::Joining_Transparent) return false;
  }
  return true;
}

// The ellipsis the font's elision puts on, and its advance: the narrowest width at which a
// wide line elides to more than nothing shows the ellipsis alone.
void findEllipsis(FontLines& lines) {
  const QFontMetricsF metrics(lines.font);
  const QString probe(8, u'W');
  int low = 0;
  int high = fixed(metrics.horizontalAdvance(probe));
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (metrics.elidedText(probe, Qt::ElideRight, mid / qreal(64)).isEmpty())
      low = mid + 1;
    else
      high = mid;
  }
  lines.ellipsisWidth = low;
  lines.ellipsis = metrics.elidedText(probe, Qt::ElideRight, low / qreal(64));
}

void measureStops(const FontLines& lines, const QString& text, LineFit& fit) {
  fit.measured = true;
  fit.engineCuts = !cutFromAdvances(text);
  if (fit.engineCuts) return;
  const QFontMetricsF metrics(lines.font);
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  // The advance up to a stop in the whole line's shaping, as the engine sums its graphemes.
  for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
    fit.stops.push_back(static_cast<int>(at));
    fit.widths.push_back(fixed(metrics.horizontalAdvance(text, static_cast<int>(at))));
  }
}

// `text` laid out once in `font` for the turn and scale `at`.
ShapedLine shapedLine(const QFont& font, const QString& text, const QTransform& at) {
  const auto shape = [&] {
    auto shaped = std::make_shared<QStaticText>(text);
    shaped->setTextFormat(Qt::PlainText);
    shaped->prepare(at, font);
    const QFontMetricsF metrics(font);
    return ShapedLine{std::move(shaped), QSizeF(metrics.horizontalAdvance(text), metrics.height())};
  };
  FontLines* lines = linesOf(font);
  if (!lines) return shape();
  const ShapedKey key{text, at.m11(), at.m12(), at.m21(), at.m22()};
  if (auto found = lines->shaped.constFind(key); found != lines->shaped.constEnd()) return *found;
  if (lines->shaped.size() >= 2048) lines->shaped.clear();
  return *lines->shaped.insert(key, shape());
}

// Where a shaped line of `b` starts, by its alignment in its box.
QPointF shapedPlace(const TableCardLayout::Block& b) {
  const double width = b.shapedSize.width();
  double x = b.rect.left();
  if (b.align & Qt::AlignHCenter) x = b.rect.center().x() - width / 2;
  if (b.align & Qt::AlignRight) x = b.rect.right() - width;
  return QPointF(x, b.rect.center().y() - b.shapedSize.height() / 2);
}

}  // namespace

// ---- status ---------------------------------------------------------------------------------

TableStatusEnum TableInfoStyleEx::effectiveStatus(const TableInfo& table) {
  if (table.isHelp) return TableStatusEnum::needHelp;
  if (table.isPrinted) return TableStatusEnum::printed;
  return table.status.value_or(TableStatusEnum::empty);
}

TableDisplayAttributes TableInfoStyleEx::getDisplayAttributes(const TableInfo& table) {
  const auto& c = t().common();
  switch (effectiveStatus(table)) {
    case TableStatusEnum::needHelp:
      return look(c.tableStatusNeedHelp(), 0xFFEE6227, 0xFFFDEFE9, 0xFFEE6227);
    case TableStatusEnum::printed:
      return look(c.tableStatusPrinted(), 0xFFFFC226, 0xFFFFF9E9, 0xFFFFC226);
    case TableStatusEnum::empty:
      return look(c.tableStatusFree(), 0xFFBDC3C7, 0xFFF2F4F4, 0xFF7F8C8D);
    case TableStatusEnum::booked:
      return look(c.tableStatusBooked(), 0xFFF1C40F, 0xFFFEF9E7, 0xFFD4AC0D);
    case TableStatusEnum::done:
      return look(c.tableStatusCleaning(), 0xFF48C70C, 0xFFEDF9E7, 0xFF48C70C);
    case TableStatusEnum::occupied:
      return look(
          table.pendingItems.value_or(0) >= 1 ? c.tableStatusPreparing() : c.tableStatusServing(),
          0xFFFB7331, 0xFFFFF2EB, 0xFFFB7331);
  }
  return look(c.tableStatusFree(), 0xFFBDC3C7, 0xFFF2F4F4, 0xFF7F8C8D);
}

// ---- figures --------------------------------------------------------------------------------

QString TableCardPainter::seatTimeText(const DateTime& seatTime, const DateTime& now) {
  const std::int64_t minutes = std::max<std::int64_t>(
      0, (now.microsecondsSinceEpoch() - seatTime.microsecondsSinceEpoch()) / 60'000'000);
  return u"%1:%2"_s.arg(minutes / 60, 2, 10, QLatin1Char('0'))
      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

double TableCardPainter::servedFraction(const TableInfo& table) {
  const std::int64_t total = orZero(table.totalItems);
  if (total < 1) return 0;
  const std::int64_t served =
      std::clamp<std::int64_t>(total - orZero(table.pendingItems), 0, total);
  return static_cast<double>(served) / static_cast<double>(total);
}

int TableCardPainter::servedPercent(const TableInfo& table) {
  return static_cast<int>(std::round(servedFraction(table) * 100));
}

QRgb TableCardPainter::readableOn(QRgb ink, QRgb background, double ratio) {
  // A handful of pairs, asked on every layout of every card.
  struct Known {
    QRgb ink, background;
    double ratio;
    QRgb readable;
  };
  static thread_local std::vector<Known> known;
  for (const Known& k : known)
    if (k.ink == ink && k.background == background && k.ratio == ratio) return k.readable;
  QColor c = QColor::fromRgba(ink).toHsl();
  // Lightness steps keep the hue; the design's colour stays where it already reads.
  for (int i = 0; i < 256 && contrastRatio(c.rgba(), background) < ratio; ++i)
    c.setHsl(c.hslHue(), c.hslSaturation(), std::max(0, c.lightness() - 2));
  if (known.size() >= 64) known.clear();
  known.push_back({ink, background, ratio, c.rgba()});
  return c.rgba();
}

// ---- measured lines -------------------------------------------------------------------------

double TableCardPainter::advance(const QFont& font, const QString& text) {
  FontLines* lines = linesOf(font);
  return lines ? fitOf(*lines, text).advance : QFontMetricsF(font).horizontalAdvance(text);
}

QString TableCardPainter::elided(const QFont& font, const QString& text, double width) {
  FontLines* lines = linesOf(font);
  if (!lines) return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
  LineFit& fit = fitOf(*lines, text);
  const int room = fixed(width);
  if (text.size() <= 1 || fixed(fit.advance) <= room) return text;
  if (!fit.measured) measureStops(*lines, text, fit);
  if (fit.engineCuts) return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
  if (lines->ellipsisWidth < 0) findEllipsis(*lines);
  const int before = room - lines->ellipsisWidth;
  if (before < 0) return QString();
  // Graphemes go in while the advance up to the end of the one just taken stays short of the
  // room; the one that reaches it is cut again, and so is the last.
  std::size_t taken = 0;
  while (taken + 1 < fit.stops.size() && fit.widths[taken] < before) ++taken;
  return text.left(taken == 0 ? 0 : fit.stops[taken - 1]) + lines->ellipsis;
}

// ---- layout ---------------------------------------------------------------------------------

const TableCardLayout::Block* TableCardLayout::block(const QString& name) const {
  for (const auto& b : blocks)
    if (b.name == name) return &b;
  return nullptr;
}

QString TableCardLayout::text(const QString& name) const {
  const Block* b = block(name);
  return b ? b->text : QString();
}

bool TableCardLayout::hasIcon(const QString& asset) const {
  return std::any_of(icons.begin(), icons.end(), [&](const Icon& i) { return i.asset == asset; });
}

TableCardLayout TableCardPainter::layout(const TableInfo& table, const TableCardOptions& options,
                                         const QSizeF& size, const DateTime& now,
                                         std::optional<Currency> currency) {
  const auto& c = t().common();
  const TableDisplayAttributes attrs = TableInfoStyleEx::getDisplayAttributes(table);
  const TableStatusEnum status = TableInfoStyleEx::effectiveStatus(table);
  const QRgb bg = attrs.backgroundColor.rgba();
  const QRgb accent = attrs.accentColor.rgba();
  const QRgb accentText = readableOn(accent, bg);
  const QRgb accentLarge = readableOn(accent, bg, 3.0);

  TableCardLayout out;
  out.background = bg;
  out.border = options.isSelected ? kSelected : attrs.borderColor.rgba();
  out.borderWidth = Scale::w(options.isSelected ? 6 : 4);
  out.opacity = options.isDisable ? 0.5 : 1;
  out.round = options.isVisualize && table.shape == TableShapeEnum::circle;
  const QRectF full(QPointF(0, 0), size);
  const double half = out.borderWidth / 2;
  out.card = full.adjusted(half, half, -half, -half);
  if (out.round) {
    const double side = std::min(out.card.width(), out.card.height());
    out.card = QRectF(out.card.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    out.radius = side / 2;
  } else {
    out.radius = Scale::r(16);
  }

  const bool plan = options.isVisualize;
  const double pad = Scale::w(plan ? 8 : 12) + out.borderWidth / 2;
  // A circle's text stays inside the square inscribed in it.
  const QRectF frame =
      out.round
          ? QRectF(out.card.center() - QPointF(out.card.width() / 2.83, out.card.height() / 2.83),
                   QSizeF(out.card.width() / 1.415, out.card.height() / 1.415))
          : out.card;
  QRectF inner = out.round ? frame.adjusted(Scale::w(2), Scale::w(2), -Scale::w(2), -Scale::w(2))
                           : out.card.adjusted(pad, pad, -pad, -pad);
  const double k = plan ? 0.8 : 1.0;  // the plan's smaller type
  const auto lineHeight = [](double fontSize) {
    const QFont font = Theme::font(fontSize, false);
    const FontLines* lines = linesOf(font);
    return lines ? lines->height : QFontMetricsF(font).height();
  };
  const auto widthOf = [](const QString& text, double fontSize, bool bold) {
    return advance(Theme::font(fontSize, bold), text);
  };
  // Where a row's text may end: a circle is wider than its inscribed square away from the top
  // and the bottom, so a row reaches the circle's edge there (less the border and a margin).
  const auto rowRight = [&](double top, double height) {
    if (!out.round) return inner.right();
    const double r = out.card.width() / 2 - out.borderWidth / 2 - Scale::w(4);
    const double cy = out.card.center().y();
    const double far = std::max(std::abs(top - cy), std::abs(top + height - cy));
    return std::max(inner.right(),
                    out.card.center().x() + std::sqrt(std::max(0.0, r * r - far * far)));
  };
  double y = inner.top();
  const auto add = [&](const QString& name, const QString& text, QRectF rect, double fontSize,
                       bool bold, QRgb color,
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, int lines = 1) {
    out.blocks.push_back({name, text, rect, fontSize, bold, color, lines, align});
  };
  const auto icon = [&](const QString& asset, QRectF rect, QRgb tint) {
    out.icons.push_back({asset, rect, tint});
  };

  // Status row.
  const double statusSize = 12 * k;
  const double statusH = lineHeight(statusSize);
  const double dot = Scale::w(8);
  out.dot = QRectF(inner.left(), y + (statusH - dot) / 2, dot, dot);
  out.dotColor = accent;
  if (options.isSelected) {
    const double b = Scale::w(20);
    out.badge = QRectF(out.card.right() - b - Scale::w(4), out.card.top() + Scale::w(4), b, b);
  }
  if (!options.isPicker) {
    const double more = Scale::w(16);
    const double labelLeft = out.dot.right() + Scale::w(6);
    // The options mark has no action of its own: on a card too narrow for both, the status
    // keeps its whole label and the mark gives way.
    const bool withMore = !options.isSelected && widthOf(attrs.label, statusSize, true) <=
                                                     inner.right() - more - Scale::w(4) - labelLeft;
    const double labelRight = inner.right() - (withMore ? more + Scale::w(4) : 0);
    add(u"status"_s, attrs.label,
        QRectF(labelLeft, y, std::max(0.0, labelRight - labelLeft), statusH), statusSize, true,
        accentText);
    if (withMore)
      icon(u"assets/icons/ic_more_option.svg"_s,
           QRectF(inner.right() - more, y + (statusH - more) / 2, more, more), kOptions);
  }
  y += statusH + Scale::w(4);

  // Name row with the guests chip.
  const double nameSize = (options.isPicker ? 16 : 20) * k;
  const int nameLines = options.isPicker ? 2 : 1;
  const double nameH = lineHeight(nameSize) * nameLines;
  double nameRight = inner.right();
  if (!options.isPicker) {
    const QString seats = QString::number(orZero(table.pax));
    const QString guests =
        table.seatTime ? QString::number(orZero(table.paxCount)) + u"/"_s + seats : u"-/"_s + seats;
    const double chipSize = 12 * k;
    const double iconSide = Scale::w(14);
    const double textW = widthOf(guests, chipSize, true);
    const double chipW = Scale::w(6) + iconSide + Scale::w(4) + textW + Scale::w(8);
    const double chipH = std::max(iconSide, lineHeight(chipSize)) + Scale::w(4);
    const QRectF chip(inner.right() - chipW, y + (lineHeight(nameSize) - chipH) / 2, chipW, chipH);
    out.chip = chip;
    icon(u"assets/icons/ic_seat.svg"_s,
         QRectF(chip.left() + Scale::w(6), chip.center().y() - iconSide / 2, iconSide, iconSide),
         kName);
    add(u"guests"_s, guests,
        QRectF(chip.left() + Scale::w(6) + iconSide + Scale::w(4), chip.top(), textW + Scale::w(2),
               chip.height()),
        chipSize, true, kName);
    nameRight = chip.left() - Scale::w(6);
  }
  add(u"name"_s, table.name.value_or(QString()),
      QRectF(inner.left(), y, std::max(0.0, nameRight - inner.left()), nameH), nameSize, true,
      kName, Qt::AlignLeft | Qt::AlignVCenter, nameLines);
  y += nameH + Scale::w(6);

  const double bodySize = 12 * k;
  const double bodyH = lineHeight(bodySize);
  const QRgb idleText = readableOn(kIdle, bg);
  const QRgb captionText = readableOn(kCaption, bg);
  const auto idle = [&](const QString& asset, const QString& title, const QString& subtitle) {
    if (options.isPicker) return;
    const double side = Scale::w(plan ? 24 : 32);
    const double titleH = lineHeight(14 * k);
    const double block = side + Scale::w(4) + titleH + (plan ? 0 : bodyH);
    double top = std::max(y, inner.top() + (inner.height() - block) / 2 + statusH / 2);
    icon(asset, QRectF(inner.center().x() - side / 2, top, side, side), kIdle);
    top += side + Scale::w(4);
    add(u"title"_s, title, QRectF(inner.left(), top, inner.width(), titleH), 14 * k, true, kName,
        Qt::AlignCenter);
    if (!plan)
      add(u"subtitle"_s, subtitle, QRectF(inner.left(), top + titleH, inner.width(), bodyH),
          bodySize, false, idleText, Qt::AlignCenter);
  };

  switch (status) {
    case TableStatusEnum::empty:
      idle(u"assets/icons/restaurant_table.svg"_s, c.tableEmptyTitle(), c.tableEmptySubtitle());
      return out;
    case TableStatusEnum::done:
      idle(u"assets/icons/ic_clean.svg"_s, c.tableCleaningTitle(), c.tableCleaningSubtitle());
      return out;
    case TableStatusEnum::booked: {
      // The label and the calendar only: no booking data reaches the card.
      const double side = Scale::w(20);
      icon(u"assets/icons/ic_calendar.svg"_s, QRectF(inner.left(), y, side, side), accentText);
      return out;
    }
    default:
      break;
  }
  if (!inService(status)) return out;

  const double total = std::max(0.0, table.totalAmount.value_or(0));
  // The accent colour reads at 3:1 only as large text: bold from 14 pt (18.7 px) as drawn.
  const auto amountInk = [&](double fontSize) {
    return Theme::font(fontSize, true).pixelSize() >= kLargeBoldPixels ? accentLarge : accentText;
  };
  if (options.isPicker && options.isMobile) {
    // The phone picker's summary: seat time, then guests, items and waiting as bare numbers,
    // then the amount over a thin bar at the bottom.
    const double side = Scale::w(12);
    const auto iconRow = [&](const QString& asset, QRgb tint, double x) {
      icon(asset, QRectF(x, y + (bodyH - side) / 2, side, side), tint);
      return x + side + Scale::w(3);
    };
    const auto number = [&](const QString& name, const QString& text, double x, bool bold,
                            QRgb ink) {
      const double w = widthOf(text, bodySize, bold) + Scale::w(2);
      const double right = std::min(inner.right(), x + w);
      add(name, text, QRectF(x, y, std::max(0.0, right - x), bodyH), bodySize, bold, ink);
      return x + w + Scale::w(8);
    };
    if (table.seatTime) {
      const double x = iconRow(u"assets/icons/ic_clock_outline.svg"_s, accentText, inner.left());
      number(u"seatTime"_s, seatTimeText(*table.seatTime, now), x, true, accentText);
      y += bodyH + Scale::w(2);
    }
    {
      const QRgb waitingText = readableOn(kWaiting, bg);
      double x = iconRow(u"assets/icons/ic_seat.svg"_s, kName, inner.left());
      x = number(
          u"guests"_s,
          QString::number(orZero(table.paxCount)) + u"/"_s + QString::number(orZero(table.pax)), x,
          false, kName);
      x = iconRow(u"assets/icons/ic_task.svg"_s, kWaiting, x);
      x = number(u"items"_s, QString::number(orZero(table.totalItems)), x, false, waitingText);
      if (orZero(table.pendingItems) > 0) {
        x = iconRow(u"assets/icons/ic_clock.svg"_s, kWaiting, x);
        number(u"waiting"_s, QString::number(orZero(table.pendingItems)), x, false, waitingText);
      }
      y += bodyH + Scale::w(2);
    }
    const double barH = Scale::w(3);
    out.bar = QRectF(inner.left(), inner.bottom() - barH, inner.width(), barH);
    out.barFraction = servedFraction(table);
    out.barColor = accent;
    const double room = out.bar->top() - Scale::w(2) - y;
    double amountSize = std::max(kLargeBoldDesign, 16 * k);
    while (amountSize > bodySize && lineHeight(amountSize) > room) amountSize -= 1;
    const double amountH = lineHeight(amountSize);
    add(u"amount"_s, formatCurrencyShort(total, currency),
        QRectF(inner.left(), std::max(y, out.bar->top() - Scale::w(2) - amountH), inner.width(),
               amountH),
        amountSize, true, amountInk(amountSize));
    return out;
  }
  if (options.isPicker) {
    if (total > 0) {
      const double amountSize = std::max(kLargeBoldDesign, 16 * k);
      const double amountH = lineHeight(amountSize);
      add(u"amount"_s, formatCurrencyShort(total, currency),
          QRectF(inner.left(), inner.bottom() - amountH, inner.width(), amountH), amountSize, true,
          amountInk(amountSize));
    }
    return out;
  }

  const double iconSide = Scale::w(14);
  if (table.seatTime) {
    icon(u"assets/icons/ic_clock_outline.svg"_s,
         QRectF(inner.left(), y + (bodyH - iconSide) / 2, iconSide, iconSide), accentText);
    const QString elapsed = seatTimeText(*table.seatTime, now);
    const double x = inner.left() + iconSide + Scale::w(4);
    const double w = widthOf(elapsed, bodySize, true) + Scale::w(2);
    add(u"seatTime"_s, elapsed, QRectF(x, y, w, bodyH), bodySize, true, accentText);
    const QString hhmm = table.seatTime->toQDateTime().toLocalTime().toString(u"HH:mm"_s);
    // A caption: whole or not at all.
    const QString started = c.tableStarted({.time = hhmm});
    const double startedLeft = x + w + Scale::w(6);
    const double startedRight = rowRight(y, bodyH);
    if (widthOf(started, bodySize, false) <= startedRight - startedLeft)
      add(u"started"_s, started, QRectF(startedLeft, y, startedRight - startedLeft, bodyH),
          bodySize, false, captionText);
    y += bodyH + Scale::w(4);
  }
  {
    icon(u"assets/icons/ic_task.svg"_s,
         QRectF(inner.left(), y + (bodyH - iconSide) / 2, iconSide, iconSide), kWaiting);
    const QString items = c.countItem({.n = orZero(table.totalItems)});
    const double x = inner.left() + iconSide + Scale::w(4);
    const double w = widthOf(items, bodySize, false) + Scale::w(2);
    const QRgb waitingText = readableOn(kWaiting, bg);
    add(u"items"_s, items, QRectF(x, y, w, bodyH), bodySize, false, waitingText);
    const QString waiting = c.tableWaitingItems({.n = orZero(table.pendingItems)});
    const double wx = x + w + Scale::w(10);
    const double waitingLeft = wx + iconSide + Scale::w(4);
    const double waitingRight = rowRight(y, bodyH);
    // Whole or not at all, with its clock.
    if (orZero(table.pendingItems) > 0 &&
        widthOf(waiting, bodySize, false) <= waitingRight - waitingLeft) {
      icon(u"assets/icons/ic_clock.svg"_s,
           QRectF(wx, y + (bodyH - iconSide) / 2, iconSide, iconSide), kWaiting);
      add(u"waiting"_s, waiting, QRectF(waitingLeft, y, waitingRight - waitingLeft, bodyH),
          bodySize, false, waitingText);
    }
    y += bodyH + Scale::w(4);
  }
  // Bottom up: caption, bar, then the amount above them. Where the amount would not fit above
  // the caption in the body's size, the caption gives way (the bar shows the same share).
  const double captionH = bodyH;
  const double barH = Scale::w(6);
  const bool caption =
      inner.bottom() - captionH - Scale::w(4) - barH - Scale::w(4) - y >= lineHeight(bodySize);
  const double captionTop = caption ? inner.bottom() - captionH : inner.bottom() + Scale::w(4);
  if (caption)
    add(u"served"_s, c.tableItemsServed({.percent = servedPercent(table)}),
        QRectF(inner.left(), captionTop, inner.width(), captionH), bodySize, false, captionText);
  out.bar = QRectF(inner.left(), captionTop - Scale::w(4) - barH, inner.width(), barH);
  out.barFraction = servedFraction(table);
  out.barColor = accent;
  // The amount takes the room left above the bar: on a small card in smaller type, never over
  // the bar. Shrunk below large text it needs the body text's contrast.
  const double room = out.bar->top() - Scale::w(4) - y;
  double amountSize = 22 * k;
  while (amountSize > bodySize && lineHeight(amountSize) > room) amountSize -= 1;
  const double amountH = lineHeight(amountSize);
  const double amountTop = std::max(y, out.bar->top() - Scale::w(4) - amountH);
  add(u"amount"_s, formatCurrencyShort(total, currency),
      QRectF(inner.left(), amountTop, inner.width(), amountH), amountSize, true,
      amountInk(amountSize));
  return out;
}

void TableCardPainter::keepShaped(const TableCardLayout& next, const TableCardLayout& before) {
  for (const auto& b : next.blocks) {
    if (b.shaped || b.lines > 1) continue;
    const TableCardLayout::Block* old = before.block(b.name);
    // A whole line is shown whole again while it fits with a margin over the rounding of the
    // elision's own test; anything nearer is shaped afresh.
    if (!old || !old->shaped || !old->shapedWhole || old->lines > 1 || old->text != b.text ||
        old->fontSize != b.fontSize || old->bold != b.bold ||
        old->shapedSize.width() > b.rect.width() - 0.05)
      continue;
    b.shaped = old->shaped;
    b.shapedSize = old->shapedSize;
    b.shapedWhole = true;
    b.shapedAt = shapedPlace(b);
  }
}

// ---- paint ----------------------------------------------------------------------------------

void TableCardPainter::paint(QPainter& painter, const QRectF& rect, const TableCardLayout& l,
                             Parts parts) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(rect.topLeft());
  painter.setOpacity(painter.opacity() * l.opacity);
  if (parts != Parts::texts) paintShapes(painter, l);
  if (parts != Parts::shapes) paintTexts(painter, l);
  painter.restore();
}

void TableCardPainter::paintShapes(QPainter& painter, const TableCardLayout& l) {
  QPainterPath frame;
  if (l.round)
    frame.addEllipse(l.card);
  else
    frame.addRoundedRect(l.card, l.radius, l.radius);
  painter.setPen(QPen(QColor::fromRgba(l.border), l.borderWidth));
  painter.setBrush(QColor::fromRgba(l.background));
  painter.drawPath(frame);

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(l.dotColor));
  painter.drawEllipse(l.dot);
  if (l.chip) {
    QColor chip = QColor::fromRgba(kName);
    chip.setAlphaF(0.05);
    painter.setBrush(chip);
    painter.drawRoundedRect(*l.chip, l.chip->height() / 2, l.chip->height() / 2);
  }
  if (l.bar) {
    const double r = l.bar->height() / 2;
    painter.setBrush(QColor::fromRgba(kTrack));
    painter.drawRoundedRect(*l.bar, r, r);
    if (l.barFraction > 0) {
      painter.setBrush(QColor::fromRgba(l.barColor));
      QRectF fill = *l.bar;
      fill.setWidth(fill.width() * l.barFraction);
      painter.drawRoundedRect(fill, r, r);
    }
  }
  for (const auto& i : l.icons) {
    const QRect box = i.rect.toAlignedRect();
    if (box.isEmpty()) continue;
    painter.drawImage(
        i.rect, card_paint::iconImage(i.asset, box.size() * painter.device()->devicePixelRatio(),
                                      QColor::fromRgba(i.tint)));
  }
}

void TableCardPainter::paintTexts(QPainter& painter, const TableCardLayout& l) {
  for (const auto& b : l.blocks) {
    if (b.rect.width() <= 0 || b.rect.height() <= 0) continue;
    const QFont font = Theme::font(b.fontSize, b.bold);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(b.color));
    if (b.lines <= 1) {
      if (!b.shaped) {
        const QString shown = elided(font, b.text, b.rect.width());
        // Laid out for the turn and scale it is drawn at (a text laid out for another one is
        // laid out again at its first draw); the offset does not count.
        const QTransform& at = painter.transform();
        const ShapedLine line =
            shapedLine(font, shown, QTransform(at.m11(), at.m12(), at.m21(), at.m22(), 0, 0));
        b.shapedSize = line.size;
        b.shapedWhole = shown == b.text;
        b.shapedAt = shapedPlace(b);
        b.shaped = line.text;
      }
      painter.drawStaticText(b.shapedAt, *b.shaped);
    } else {
      // Wrapped, and the last line cut with an ellipsis when the text runs longer.
      const QFontMetricsF metrics(font);
      const double lineH = metrics.height();
      QString rest = b.text;
      for (int line = 0; line < b.lines && !rest.isEmpty(); ++line) {
        QString piece = rest;
        if (line + 1 < b.lines) {
          int fit = rest.size();
          while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > b.rect.width()) --fit;
          const int space = rest.left(fit).lastIndexOf(u' ');
          if (fit < rest.size() && space > 0) fit = space + 1;
          piece = rest.left(fit).trimmed();
          rest = rest.mid(fit).trimmed();
        } else {
          piece = metrics.elidedText(rest, Qt::ElideRight, b.rect.width());
          rest.clear();
        }
        painter.drawText(QRectF(b.rect.left(), b.rect.top() + line * lineH, b.rect.width(), lineH),
                         static_cast<int>(b.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                         piece);
      }
    }
  }
  if (l.badge) {
    const QRectF d = *l.badge;
    painter.setPen(QPen(Qt::white, std::max(1.0, Scale::w(1.5))));
    painter.setBrush(QColor::fromRgba(kSelected));
    painter.drawEllipse(d);
    QPainterPath tick;
    tick.moveTo(d.left() + d.width() * 0.27, d.top() + d.height() * 0.52);
    tick.lineTo(d.left() + d.width() * 0.44, d.top() + d.height() * 0.68);
    tick.lineTo(d.left() + d.width() * 0.74, d.top() + d.height() * 0.36);
    painter.setPen(
        QPen(Qt::white, std::max(1.5, Scale::w(2)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
  }
}

}  // namespace zelmora
