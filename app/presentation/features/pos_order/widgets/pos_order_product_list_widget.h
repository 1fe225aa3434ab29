#pragma once

// The order lines under a history row, painted by the row's delegate rather than built from
// widgets: each remaining line is a light grey card with its name and remaining quantity, size,
// options, billed time span and note on a wrapping line, and its linked products below. The
// texts are plain data first, so the rules are tested without painting, and the measured
// height feeds the row's size.

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QFont>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/order_item.h"

class QPainter;

namespace zelmora {

// A stretch of text, in the accent colour or not.
struct SummaryRun {
  QString text;
  bool accent = false;
  bool operator==(const SummaryRun&) const = default;
};

// One part of a line's wrapping row, or one linked product.
struct SummaryPart {
  enum class Kind { name, size, option, billable, note, linked };
  Kind kind = Kind::name;
  std::vector<SummaryRun> runs;
  bool operator==(const SummaryPart&) const = default;
  QString text() const;  // the runs joined
};

struct SummaryLine {
  std::vector<SummaryPart> parts;
  // One list per linked group, in order; the group's own name is not shown.
  std::vector<std::vector<SummaryPart>> linkedGroups;
};

// The quantity not refunded: `qty` (0 when absent) minus `qtyRefunded`.
std::int64_t remainingQuantity(const OrderItem& line);

// "<label>" then " (<value>)" in the accent, "+ " first with `plus`; none for an empty value.
std::optional<SummaryPart> summaryInfoText(const QString& label, const QString& value, bool plus,
                                           SummaryPart::Kind kind);
// The option type's name, then " (<option>)" per option in the accent, "," after all but the
// last.
SummaryPart summaryOption(const OrderOptionType& type);
// "(From <start> to <end>)" in the accent, "--:--" for a missing time; none without metadata.
std::optional<SummaryPart> summaryBillableTime(const std::optional<BillableProductMetadata>& meta,
                                               Currency currency);
SummaryLine summaryLine(const OrderItem& line, Currency currency);

// Where the parts of the lines go, inside a block of a given width whose top left is (0, 0).
struct LineSummaryLayout {
  static constexpr double kCardGap = 4;   // between line cards
  static constexpr double kPartGap = 12;  // between parts of a wrapping row
  static constexpr double kRunGap = 4;    // between wrapped rows and below them
  static constexpr double kPadding = 8;   // inside a card

  struct PlacedPart {
    SummaryPart part;
    QRectF box;
  };
  struct Card {
    QRectF box;
    std::vector<PlacedPart> parts;  // the wrapping row, then the linked products
  };
  std::vector<Card> cards;
  double height = 0;  // 0 without lines: no gap

  static LineSummaryLayout of(const std::vector<SummaryLine>& lines, double width,
                              const QFont& font);
};

// The font the lines are written in.
QFont lineSummaryFont();
// Paints `layout` with its top left at `origin`.
void paintLineSummary(QPainter& painter, const LineSummaryLayout& layout, QPointF origin);

}  // namespace zelmora
