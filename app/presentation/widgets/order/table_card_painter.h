#pragma once

// The table card, painted rather than built: its status row (dot, label, options icon), the
// name with the guests chip, and a body by status: free and cleaning show an icon and titles,
// booked only its label and calendar icon, a table in service its seat time, item and waiting
// counts, amount and served bar. The picker form is shorter; on a phone it keeps a compact
// summary (seat time, guests, items, waiting, amount, a thin bar). TableCardPainter lays the card
// out into named parts and paints the layout; the card widget, the floor plan and the table grid's
// delegate share it.

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QStaticText>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/utils/currency.h"
#include "app/data/models/table_info.h"

class QFont;
class QPainter;

namespace zelmora {

struct TableDisplayAttributes {
  QString label;
  QColor borderColor;
  QColor backgroundColor;
  QColor accentColor;  // dot, label, seat time, amount and served bar

  bool operator==(const TableDisplayAttributes&) const = default;
};

namespace TableInfoStyleEx {
// Help first, then a printed bill, then the table's status (free without one).
TableStatusEnum effectiveStatus(const TableInfo& table);
// The label in the current language and the status colours as the design gives them.
TableDisplayAttributes getDisplayAttributes(const TableInfo& table);
}  // namespace TableInfoStyleEx

struct TableCardOptions {
  bool isVisualize = false;  // on the floor plan
  bool isSelected = false;
  bool isDisable = false;
  bool isPicker = false;
  bool isMobile = false;  // the phone picker form: callers pass the small-device flag

  bool operator==(const TableCardOptions&) const = default;
};

struct TableCardLayout {
  // One painted text. `name`: "status", "name", "guests", "seatTime", "started", "items",
  // "waiting", "amount", "served", "title", "subtitle".
  struct Block {
    QString name;
    QString text;
    QRectF rect;
    double fontSize = 14;  // design size before scaling
    bool bold = false;
    QRgb color = 0xFF22313F;
    int lines = 1;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    // A one-line text shaped once, at its first paint, for the layout's later paints.
    mutable std::shared_ptr<const QStaticText> shaped;
    mutable QPointF shapedAt;
    mutable QSizeF shapedSize;         // the shaped line's advance and height
    mutable bool shapedWhole = false;  // shown without an ellipsis
  };
  struct Icon {
    QString asset;
    QRectF rect;
    QRgb tint;
  };
  QRectF card;  // the frame, relative to the card's top-left
  bool round = false;
  double radius = 16;
  double borderWidth = 4;
  QRgb border = 0;
  QRgb background = 0;
  double opacity = 1;
  QRectF dot;
  QRgb dotColor = 0;
  std::optional<QRectF> badge;  // the selected card's check badge
  std::optional<QRectF> chip;   // the guests chip's face
  std::optional<QRectF> bar;    // "bar": the served track
  double barFraction = 0;
  QRgb barColor = 0;
  std::vector<Block> blocks;
  std::vector<Icon> icons;

  const Block* block(const QString& name) const;
  QString text(const QString& name) const;  // empty without the part
  bool has(const QString& name) const { return block(name) != nullptr; }
  bool hasIcon(const QString& asset) const;
};

class TableCardPainter {
 public:
  static TableCardLayout layout(const TableInfo& table, const TableCardOptions& options,
                                const QSizeF& size, const DateTime& now,
                                std::optional<Currency> currency = std::nullopt);
  // The shapes (frame, dot, chip, bar, icons) touch no font and may be painted on another
  // thread; the texts and the badge go over them.
  enum class Parts { all, shapes, texts };
  static void paint(QPainter& painter, const QRectF& rect, const TableCardLayout& layout,
                    Parts parts = Parts::all);
  // Gives `next` the shaped lines of `before` that it shows alike (same text and type, whole,
  // and still fitting), placed in their new boxes: a resize then shapes only what changed.
  static void keepShaped(const TableCardLayout& next, const TableCardLayout& before);

  // Whole hours (not wrapped at 24) ":" minutes, both two digits; "00:00" for a seat time
  // later than `now`.
  static QString seatTimeText(const DateTime& seatTime, const DateTime& now);
  // Served items over all items, 0 below one item; pending items above the total serve none.
  static double servedFraction(const TableInfo& table);
  static int servedPercent(const TableInfo& table);
  // `ink` made darker until it reaches `ratio` against `background`.
  static QRgb readableOn(QRgb ink, QRgb background, double ratio = 4.5);

  // QFontMetricsF's advance of `text`, and its right elision to `width`, from measures kept per
  // font and text on the interface thread: the cut for a new width is found from the advances
  // measured once, not by shaping the line again.
  static double advance(const QFont& font, const QString& text);
  static QString elided(const QFont& font, const QString& text, double width);

 private:
  static void paintShapes(QPainter& painter, const TableCardLayout& layout);
  static void paintTexts(QPainter& painter, const TableCardLayout& layout);
};

}  // namespace zelmora
