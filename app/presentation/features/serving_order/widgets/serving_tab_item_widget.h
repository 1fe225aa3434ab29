#pragma once

// The serving screen's by-items tab: five placeholder boxes in two columns while loading, the
// empty-cart picture without products, else the products as painted cards in a two-column
// masonry (each card at its natural height, placed in the shorter column). A card shows the
// product's name, its unit count and pin, then one row per order with the order's number, its
// table (or "To go" and its ticket), the line's details and a served counter. Only the cards
// in view are painted.

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractScrollArea>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/serving_order.h"
#include "app/presentation/features/kds/widgets/kds_order_card.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_order_widget.h"
#include "app/presentation/kit/list_rows.h"

class QStackedLayout;

namespace zelmora {

// A by-item row: served once `deliveryQty` (missing: 0) reaches `qty` (missing: 1); its
// counter leaves a missing number out ("/2", "1/", "/").
bool servingByItemRowServed(const ServingOrderItemByItems& item);
QString servingByItemCounterText(const ServingOrderItemByItems& item);
// The units of a product (the sum of its rows' `qty`) and whether any unit was served.
std::int64_t servingProductUnits(const ServingItemProduct& product);
bool servingProductAnyServed(const ServingItemProduct& product);
// The row's place: the table's name, else "To go" with "(Ticket: 12)" when it has one.
std::vector<QString> servingByItemPlace(const ServingOrderByItems& row);

struct ServingByItemRowLayout {
  QString id;  // the line's id; empty: not tappable
  QString number, counterText;
  std::vector<QString> place;
  KdsItemRowTexts texts;
  KdsItemDetailLines details;
  bool served = false;
  bool busy = false;
  QRectF box, numberBox, placeBox, counter;
};

struct ServingByItemCardLayout {
  QFont headline, title, body, detail;
  ScaleFactors scale;
  QRectF card, name, foodIcon, count, pin, nothingHere;
  QString nameText, countText;
  bool anyServed = false;
  std::vector<ServingByItemRowLayout> rows;

  static ServingByItemCardLayout of(const ServingItemProduct& product,
                                    const std::set<QString>& busyLines, double width);
  double height() const { return card.height(); }
  // "counter:<id>" under the point, else empty.
  QString controlAt(QPointF at) const;
  QRectF controlRect(const QString& name) const;
  std::vector<QString> controls() const;
};

void paintServingByItemCard(QPainter& painter, const ServingByItemCardLayout& layout,
                            QPointF origin, const QString& focusControl, double busyPhase);
std::vector<ContrastPair> servingByItemContrastPairs();

// Cards of the given heights in `columns` columns, each in the shorter column (the leftmost
// on a tie), `gap` apart with `side` at the sides and bottom.
std::vector<QRectF> servingMasonry(const std::vector<double>& heights, double width, int columns,
                                   double gap, double side);

// The card beside `from` in the nearest column to its left or right, by where the cards lie:
// the one at the height of the middle of `from`'s part within [top, bottom] (its whole height
// when none of it is there), else the nearest in height. -1 when no card lies that way.
int servingMasonryNeighbour(const std::vector<QRectF>& places, int from, bool right, double top,
                            double bottom);
// The next card below (or above) `from` in its column; -1 at the column's end.
int servingMasonryInColumn(const std::vector<QRectF>& places, int from, bool down);

using ServingItemModel = RecordListModel<ServingItemProduct>;

class ServingItemMasonry final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kColumns = 2;
  static constexpr double kGap = 16;
  static constexpr double kSide = 32;

  explicit ServingItemMasonry(ServingStripDeps deps, QWidget* parent = nullptr);

  void setProducts(SharedList<ServingItemProduct> products);
  ServingItemModel* productModel() const { return model_; }
  // A card's rectangle in content coordinates, a control's in viewport coordinates.
  QRectF cardRect(int row) const;
  QRect controlRect(int row, const QString& name) const;
  const ServingByItemCardLayout& layoutFor(int row) const;
  void press(int row, const QString& name);
  int focusRow() const {
    ensureLaidOut();
    return focusRow_;
  }
  QString focusControl() const {
    ensureLaidOut();
    return focusControl_;
  }
  int paintedCards() const { return painted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void relayout();
  // Lays out now what a change left for the first show.
  void ensureLaidOut() const;
  void setFocusAt(int row, const QString& control);
  void reveal(int row, const QString& control);
  void serve(const QString& lineId);
  void setBusy(const QString& lineId, bool busy);

  struct CachedCard {
    ServingItemProduct product;
    std::vector<bool> busy;
    double width = 0;
    std::shared_ptr<const ServingByItemCardLayout> layout;
  };

  ServingStripDeps deps_;
  ServingItemModel* model_;
  std::map<QString, CachedCard> cache_;
  std::vector<std::shared_ptr<const ServingByItemCardLayout>> layouts_;
  std::vector<QRectF> places_;
  double contentHeight_ = 0;
  bool stale_ = false;
  std::set<QString> busyLines_;
  int focusRow_ = -1;
  QString focusControl_;
  int pressRow_ = -1;
  QString pressControl_;
  int painted_ = 0;
  QTimer animation_;
  QElapsedTimer elapsed_;
};

class ServingTabItemWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit ServingTabItemWidget(ServingStripDeps deps, QWidget* parent = nullptr);
  // "placeholder", "empty" or "masonry".
  QString form() const;
  ServingItemMasonry* masonry() const { return masonry_; }
  QWidget* placeholder() const { return placeholder_; }

 private:
  QStackedLayout* stack_;
  QWidget* placeholder_;
  QWidget* empty_;
  ServingItemMasonry* masonry_;
};

}  // namespace zelmora
