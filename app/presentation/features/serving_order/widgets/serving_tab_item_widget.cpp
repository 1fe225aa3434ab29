/*
 * Shows the orders by product: cards in columns, each with one row per order line and a counter
 * that serves it. Products come from the bloc's state through setProducts, relayout turns them
 * into one cached card layout and one place each, and painting, mouse and keyboard work from those
 * two lists, which share their index. A press on a counter goes through press and serve to the
 * bloc and comes back as an outcome; the new number itself arrives with later products. Places are
 * in content coordinates, and the scroll value is taken off for the viewport.
 */
#include "app/presentation/features/serving_order/widgets/serving_tab_item_widget.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>

#include <algorithm>
#include <cmath>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/widgets/serving_order_card.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/widgets/card_strip/card_paint.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kItemPad = 16;
constexpr double kItemPlaceWidth = 70;
constexpr double kItemCounter = 48;
constexpr QRgb kItemPinIdle = 0xFF22313F;

// Id and name together, so two products with the same id but different names keep separate cards.
// A missing part is empty: no id and the name "Tea" gives "|Tea".
QString productKey(const ServingItemProduct& p) {
  return p.productId.value_or(QString()) + u'|' + p.productName.value_or(QString());
}

// Five boxes 400 and 600 high in turn, laid out as the masonry lays cards.
class ServingTabItemShimmer final : public QWidget {
 public:
  ServingTabItemShimmer() {
    setObjectName(u"servingTabItemShimmer"_s);
    for (int i = 0; i < 5; ++i) {
      // Heights alternate by index, and resizeEvent repeats the same rule, so the two have to
      // agree. The boxes are children of the widget; boxes_ only points to them.
      auto* box = new Skeleton(i % 2 == 0 ? 400 : 600, 100, 24, this);
      box->setObjectName(u"servingOrdersByItemShimmer"_s);
      boxes_.push_back(box);
    }
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    std::vector<double> heights;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
      heights.push_back(Scale::h(i % 2 == 0 ? 400 : 600));
    const auto places =
        servingMasonry(heights, width(), ServingItemMasonry::kColumns,
                       Scale::w(ServingItemMasonry::kGap), Scale::w(ServingItemMasonry::kSide));
    for (std::size_t i = 0; i < boxes_.size(); ++i)
      boxes_[i]->setGeometry(places[i].toAlignedRect());
  }

 private:
  std::vector<QWidget*> boxes_;
};

}  // namespace

bool servingByItemRowServed(const ServingOrderItemByItems& item) {
  // A missing qty counts as 1 here, not as 0 as in servingLineServed, so a line without numbers is
  // still to be served: 0 >= 1 fails.
  return item.deliveryQty.value_or(0) >= item.qty.value_or(1);
}

QString servingByItemCounterText(const ServingOrderItemByItems& item) {
  return (item.deliveryQty ? QString::number(*item.deliveryQty) : QString()) + u'/' +
         (item.qty ? QString::number(*item.qty) : QString());
}

// The product's rows in place (value_or would copy them all).
static const std::vector<ServingOrderByItems>& servingItemRowsOf(
    const ServingItemProduct& product) {
  // Static, so that the reference returned for a product without orders stays valid after the
  // call. The other branch refers into the product, which has to outlive the use.
  static const std::vector<ServingOrderByItems> none;
  return product.orders ? *product.orders : none;
}

std::int64_t servingProductUnits(const ServingItemProduct& product) {
  std::int64_t units = 0;
  // Units ordered, served or not. A missing qty adds nothing, so rows of 2, 3 and none give 5.
  for (const auto& row : servingItemRowsOf(product))
    if (row.item) units += row.item->qty.value_or(0);
  return units;
}

bool servingProductAnyServed(const ServingItemProduct& product) {
  const auto& rows = servingItemRowsOf(product);
  return std::any_of(rows.begin(), rows.end(), [](const ServingOrderByItems& r) {
    return r.item && r.item->deliveryQty.value_or(0) > 0;
  });
}

std::vector<QString> servingByItemPlace(const ServingOrderByItems& row) {
  const QString table = row.tableName.value_or(QString());
  if (!table.isEmpty()) return {table};
  std::vector<QString> out{t().common().toGo()};
  if (row.ticketNumber)
    out.push_back(u'(' + t().common().ticketNumber({.value = QString::number(*row.ticketNumber)}) +
                  u')');
  return out;
}

// Works down the card with y as the running edge, and the final y is the card's height, which the
// masonry needs before it can place the card. Only the width is given from outside. Rectangles are
// in card coordinates, with no scroll inside the card.
ServingByItemCardLayout ServingByItemCardLayout::of(const ServingItemProduct& product,
                                                    const std::set<QString>& busyLines,
                                                    double width) {
  using card_paint::wrappedHeight;
  ServingByItemCardLayout g;
  g.scale = Scale::instance().factors();
  const ScaleFactors& s = g.scale;
  g.headline = Theme::font(TextRole::headlineSmall);
  g.title = Theme::font(TextRole::titleMedium);
  g.body = Theme::font(TextRole::bodyMedium);
  g.detail = Theme::font(TextRole::bodyMedium);
  const double pad = s.w(kItemPad);
  const double inner = std::max(1.0, width - 2 * pad);
  const double headH = card_paint::lineHeight(g.headline);
  const double bodyH = card_paint::lineHeight(g.body);
  const double titleH = card_paint::lineHeight(g.title);

  g.nameText = product.productName.value_or(QString());
  if (g.nameText.isEmpty()) g.nameText = u"..."_s;
  const double pin = s.r(24);
  double y = pad;
  g.pin = QRectF(pad + inner - pin, y + (headH - pin) / 2, pin, pin);
  g.name = QRectF(pad, y, std::max(0.0, inner - pin - s.w(8)), headH);
  y += headH + s.h(8);
  const double icon = s.r(20);
  const double lineH = std::max(icon, bodyH);
  g.countText = servingCountItemText(servingProductUnits(product));
  g.foodIcon = QRectF(pad, y + (lineH - icon) / 2, icon, icon);
  g.count = QRectF(g.foodIcon.right() + s.w(8), y, std::max(0.0, inner - icon - s.w(8)), lineH);
  y += lineH + s.h(24);
  g.anyServed = servingProductAnyServed(product);

  const auto& orders = servingItemRowsOf(product);
  if (orders.empty()) {
    const double side = std::min(inner, s.w(120));
    g.nothingHere = QRectF(pad + (inner - side) / 2, y, side, side);
    y = g.nothingHere.bottom() + pad;
  }
  const double counter = std::max(s.r(kItemCounter), 40.0);
  const double placeW = s.w(kItemPlaceWidth);
  for (const ServingOrderByItems& order : orders) {
    ServingByItemRowLayout row;
    // A row without an item is laid out like an empty one: its counter reads "/", it counts as not
    // served, and having no id it takes no press.
    const ServingOrderItemByItems item = order.item.value_or(ServingOrderItemByItems{});
    row.id = item.id.value_or(QString());
    row.number = t().common().numberOrder(
        {.number = order.incrementId ? QString::number(*order.incrementId) : QString()});
    row.counterText = servingByItemCounterText(item);
    row.served = servingByItemRowServed(item);
    row.busy = !row.id.isEmpty() && busyLines.count(row.id) > 0;
    row.place = servingByItemPlace(order);
    KdsOrderItem line;
    line.productSizeName = item.productSizeName;
    line.note = item.note;
    line.optionTypes = item.optionTypes;
    line.linkedProducts = item.linkedProducts;
    row.texts = kdsItemRowTexts(line);
    const double rowPad = s.w(kItemPad);
    const double top = y + rowPad;
    row.numberBox = QRectF(pad + rowPad, top, inner - 2 * rowPad - counter - s.w(8), titleH);
    const double bodyTop = row.numberBox.bottom() + s.h(8);
    double placeH = 0;
    for (const QString& text : row.place) placeH += wrappedHeight(text, g.body, placeW, 3);
    // The place is held to three lines. With lines of 20, two texts of two lines each would need
    // 80 and get 60; painting then gives the first text 40 and cuts the second to 20.
    placeH = std::min(placeH, 3 * bodyH);
    row.placeBox = QRectF(pad + rowPad, bodyTop, placeW, placeH);
    const double detailLeft = row.placeBox.right() + s.w(12);
    // What is left between the place and the counter. At scale 1 on a card 400 wide the details
    // start at 114 and end at 312, 8 short of the counter, so they are 198 wide.
    const double detailW = std::max(1.0, pad + inner - rowPad - counter - s.w(8) - detailLeft);
    const double detailBottom =
        layoutKdsItemDetails(row.texts, g.detail, s, detailLeft, bodyTop, detailW, 0, &row.details);
    row.counter = QRectF(pad + inner - rowPad - counter, top, counter, counter);
    const double bottom = std::max(
        {row.placeBox.bottom(), detailBottom, row.counter.bottom(), row.numberBox.bottom()});
    row.box = QRectF(pad, y, inner, bottom + rowPad - y);
    y = row.box.bottom() + s.h(16);
    g.rows.push_back(std::move(row));
  }
  // Each row left a scaled gap of 16 below it; this swaps the last one for the card's pad. At a
  // vertical scale of 1 a last box ending at 300 has put y at 316, and with a pad of 24 the card
  // ends at 324.
  if (!orders.empty()) y += pad - s.h(16);
  g.card = QRectF(0, 0, width, y);
  return g;
}

// Only counters answer. Elsewhere the name is empty, not "card" as on the order card, so a press
// on the rest of a card does nothing.
QString ServingByItemCardLayout::controlAt(QPointF at) const {
  for (const auto& row : rows)
    if (!row.id.isEmpty() && row.counter.contains(at)) return serving_card_control::counter(row.id);
  return {};
}

QRectF ServingByItemCardLayout::controlRect(const QString& name) const {
  const auto id = serving_card_control::lineId(name);
  if (!id) return {};
  for (const auto& row : rows)
    if (row.id == *id) return row.counter;
  return {};
}

std::vector<QString> ServingByItemCardLayout::controls() const {
  std::vector<QString> out;
  for (const auto& row : rows)
    if (!row.id.isEmpty()) out.push_back(serving_card_control::counter(row.id));
  return out;
}

void paintServingByItemCard(QPainter& p, const ServingByItemCardLayout& g, QPointF origin,
                            const QString& focus, double busyPhase) {
  using namespace card_paint;
  const ScaleFactors& s = g.scale;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(origin);
  fillRounded(p, g.card, s.r(24), color(AppColors::surface));
  drawLine(p, g.name, g.nameText, g.headline, AppColors::text);
  drawIcon(p, u"assets/icons/ic_pin.svg"_s, g.pin,
           color(g.anyServed ? ServingColors::accent : kItemPinIdle));
  drawIcon(p, u"assets/icons/ic_food.svg"_s, g.foodIcon, color(ServingColors::grey));
  drawLine(p, g.count, g.countText, g.body, ServingColors::grey);
  if (!g.nothingHere.isEmpty()) {
    const QPixmap picture(assetPath(u"assets/images/nothing_here.png"_s));
    p.drawPixmap(g.nothingHere.toAlignedRect(), picture);
  }
  for (const auto& row : g.rows) {
    fillRounded(p, row.box, s.r(12),
                color(row.served ? ServingColors::servedRow : ServingColors::unservedRow));
    drawLine(p, row.numberBox, row.number, g.title, AppColors::text);
    double y = row.placeBox.top();
    for (const QString& text : row.place) {
      const double h =
          std::min(row.placeBox.bottom() - y, wrappedHeight(text, g.body, row.placeBox.width(), 3));
      if (h <= 0) break;
      servingDrawWrapped(p, QRectF(row.placeBox.left(), y, row.placeBox.width(), h), text, g.body,
                         AppColors::text);
      y += h;
    }
    paintKdsItemDetails(p, row.details, row.texts, g.detail, false);
    fillRounded(p, row.counter, s.r(12),
                color(row.served ? AppColors::surface : ServingColors::counterFace));
    const QRgb ink = row.served ? AppColors::text : 0xFFFFFFFF;
    if (row.busy)
      paintServingSpinner(p, row.counter.center(), s.r(14) / 2 + 3, busyPhase, color(ink));
    else
      drawLine(p, row.counter, row.counterText, g.title, ink, Qt::AlignCenter);
    if (!row.id.isEmpty() && focus == serving_card_control::counter(row.id))
      paintServingFocus(p, row.counter, s.r(12));
  }
  if (focus == u"card"_s) paintServingFocus(p, g.card, s.r(24));
  p.restore();
}

std::vector<ContrastPair> servingByItemContrastPairs() {
  return {
      {"serving product name", AppColors::text, AppColors::surface},
      {"serving product count", ServingColors::grey, AppColors::surface},
      {"serving by-item row to serve", AppColors::text, ServingColors::unservedRow},
      {"serving by-item row served", AppColors::text, ServingColors::servedRow},
      {"serving by-item counter to serve", 0xFFFFFFFF, ServingColors::counterFace},
      {"serving by-item counter served", AppColors::text, AppColors::surface},
  };
}

std::vector<QRectF> servingMasonry(const std::vector<double>& heights, double width, int columns,
                                   double gap, double side) {
  columns = std::max(1, columns);
  const double cardW = std::max(1.0, (width - 2 * side - (columns - 1) * gap) / columns);
  std::vector<double> bottoms(static_cast<std::size_t>(columns), 0);
  std::vector<QRectF> out;
  out.reserve(heights.size());
  for (double h : heights) {
    // The column that ends highest takes the next card, and on a tie the leftmost, as min_element
    // gives the first. Two columns with a gap of 16 and heights 400, 600, 400: the first goes
    // left, the second right, and the third left at 416, since 416 is less than 616.
    const auto col = static_cast<std::size_t>(std::min_element(bottoms.begin(), bottoms.end()) -
                                              bottoms.begin());
    out.emplace_back(side + static_cast<double>(col) * (cardW + gap), bottoms[col], cardW, h);
    bottoms[col] += h + gap;
  }
  return out;
}

// Chooses by height on the screen, not by list order. The reference height is the middle of the
// part of the card that can be seen: a card from 0 to 1000 in a view from 600 to 900 gives 750,
// and beside cards at 0 to 400 and 416 to 800 the second is chosen, since 750 lies inside it.
int servingMasonryNeighbour(const std::vector<QRectF>& places, int from, bool right, double top,
                            double bottom) {
  if (from < 0 || from >= static_cast<int>(places.size())) return -1;
  const QRectF& at = places[std::size_t(from)];
  const QRectF seen = at.intersected(QRectF(at.left(), top, at.width(), bottom - top));
  const double y = seen.isEmpty() ? at.center().y() : seen.center().y();
  // The nearest column that way, then the card of that column nearest to the height.
  double column = 0;
  bool found = false;
  for (const QRectF& place : places) {
    const double x = place.center().x();
    const bool beside = right ? x > at.right() : x < at.left();
    if (beside && (!found || std::abs(x - at.center().x()) < std::abs(column - at.center().x()))) {
      column = x;
      found = true;
    }
  }
  if (!found) return -1;
  int best = -1;
  double bestDistance = 0;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const QRectF& place = places[i];
    if (std::abs(place.center().x() - column) > 0.5) continue;
    const double distance =
        y < place.top() ? place.top() - y : (y > place.bottom() ? y - place.bottom() : 0);
    if (best < 0 || distance < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  return best;
}

int servingMasonryInColumn(const std::vector<QRectF>& places, int from, bool down) {
  if (from < 0 || from >= static_cast<int>(places.size())) return -1;
  const QRectF& at = places[std::size_t(from)];
  int best = -1;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const QRectF& place = places[i];
    if (static_cast<int>(i) == from || std::abs(place.center().x() - at.center().x()) > 0.5)
      continue;
    // Cards placed by servingMasonry do not overlap within a column, so another card lies wholly
    // above or wholly below. The nearest is the one with the smallest top going down, or the
    // largest bottom going up.
    const bool that = down ? place.top() >= at.bottom() : place.bottom() <= at.top();
    if (!that) continue;
    const QRectF* kept = best < 0 ? nullptr : &places[std::size_t(best)];
    if (!kept || (down ? place.top() < kept->top() : place.bottom() > kept->bottom()))
      best = static_cast<int>(i);
  }
  return best;
}

// ---- the masonry -----------------------------------------------------------------------------

ServingItemMasonry::ServingItemMasonry(ServingStripDeps deps, QWidget* parent)
    : QAbstractScrollArea(parent), deps_(std::move(deps)) {
  setObjectName(u"servingItemMasonry"_s);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  model_ = new ServingItemModel(
      [](const ServingItemProduct& p, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return p.productName.value_or(QString());
        return {};
      },
      productKey, this);
  // 50 ms is 20 repaints a second. The timer only asks for a repaint; the phase comes from
  // elapsed_, so a late tick does not slow the turn.
  animation_.setInterval(50);
  connect(&animation_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
  elapsed_.start();
}

void ServingItemMasonry::setProducts(SharedList<ServingItemProduct> products) {
  // Busy lines that left keep no state.
  // Read in place: a copy of every product and row would cost more than the rest of an update.
  if (!busyLines_.empty()) {
    std::set<QString> present;
    if (products)
      for (const auto& product : *products)
        for (const auto& row : servingItemRowsOf(product))
          if (row.item && row.item->id && busyLines_.count(*row.item->id))
            present.insert(*row.item->id);
    for (auto it = busyLines_.begin(); it != busyLines_.end();)
      it = present.count(*it) ? std::next(it) : busyLines_.erase(it);
  }
  if (busyLines_.empty()) animation_.stop();
  model_->setRows(std::move(products));
  // Before the first show the viewport has no width yet: the resize at show lays out once.
  if (testAttribute(Qt::WA_PendingResizeEvent)) {
    // Until then the layouts are behind the model; ensureLaidOut catches up if a reader comes
    // before the resize.
    stale_ = true;
    viewport()->update();
    return;
  }
  relayout();
}

// The const getters may be the first to need the layout, hence the cast: places and layouts are a
// cache of the model, the width and the busy lines.
void ServingItemMasonry::ensureLaidOut() const {
  if (stale_) const_cast<ServingItemMasonry*>(this)->relayout();
}

QRectF ServingItemMasonry::cardRect(int row) const {
  ensureLaidOut();
  return row >= 0 && row < static_cast<int>(places_.size()) ? places_[std::size_t(row)] : QRectF();
}

const ServingByItemCardLayout& ServingItemMasonry::layoutFor(int row) const {
  ensureLaidOut();
  // at throws for a row out of range, where cardRect gives an empty rectangle. The reference holds
  // while the layout is kept, so it is not to be stored across a relayout.
  return *layouts_.at(static_cast<std::size_t>(row));
}

QRect ServingItemMasonry::controlRect(int row, const QString& name) const {
  const QRectF card = cardRect(row);
  if (card.isEmpty()) return {};
  const QRectF r = layoutFor(row).controlRect(name);
  if (r.isEmpty()) return {};
  return r.translated(card.topLeft() - QPointF(0, verticalScrollBar()->value())).toAlignedRect();
}

// Rebuilds layouts_, places_ and the scroll range together, so an index means the same card in the
// model, the layouts and the places. It is needed after each change of products, width or busy
// lines.
void ServingItemMasonry::relayout() {
  stale_ = false;
  const double side = Scale::w(kSide), gap = Scale::w(kGap);
  const double width = viewport()->width();
  // The same formula as in servingMasonry; if they parted, a card would be laid out for one width
  // and placed at another.
  const double cardW = std::max(1.0, (width - 2 * side - (kColumns - 1) * gap) / kColumns);
  // A card is laid out again only when its product, its busy rows or the width changed.
  std::map<QString, CachedCard> kept;
  layouts_.clear();
  std::vector<double> heights;
  const auto& rows = model_->rows();
  for (std::size_t i = 0; rows && i < rows->size(); ++i) {
    const ServingItemProduct& product = (*rows)[i];
    // One flag per row in row order. The busy state is part of a card's layout, so it has to be
    // compared along with the product and the width.
    std::vector<bool> busy;
    for (const auto& r : servingItemRowsOf(product))
      busy.push_back(r.item && r.item->id && busyLines_.count(*r.item->id) > 0);
    const QString key = productKey(product);
    auto found = cache_.find(key);
    if (found == cache_.end() || found->second.width != cardW || found->second.busy != busy ||
        !(found->second.product == product)) {
      CachedCard card{product, busy, cardW,
                      std::make_shared<const ServingByItemCardLayout>(
                          ServingByItemCardLayout::of(product, busyLines_, cardW))};
      found = cache_.insert_or_assign(key, std::move(card)).first;
    }
    // Taken before the entry is moved out of cache_. If a key comes twice, the second card finds
    // nothing in the cache and is laid out afresh, and its entry is refused by kept; the layout
    // lives on because layouts_ shares it.
    layouts_.push_back(found->second.layout);
    heights.push_back(layouts_.back()->height());
    kept.insert(cache_.extract(found));  // moved over, the product not copied
  }
  cache_ = std::move(kept);
  places_ = servingMasonry(heights, width, kColumns, gap, side);
  contentHeight_ = 0;
  for (const QRectF& r : places_) contentHeight_ = std::max(contentHeight_, r.bottom());
  if (!places_.empty()) contentHeight_ += side;
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(Scale::px(Scale::h(48)));
  // A content of 2500 in a viewport of 900 scrolls up to 1600. The bar pulls its value into the
  // new range, so a list that got shorter does not stay scrolled past its end.
  verticalScrollBar()->setRange(0, std::max(0, int(contentHeight_) - viewport()->height()));
  // The focus is kept by index. When the list is shorter it goes to the last card, and with no
  // cards to -1, which means none.
  if (focusRow_ >= static_cast<int>(layouts_.size()))
    focusRow_ = static_cast<int>(layouts_.size()) - 1;
  if (focusRow_ >= 0) {
    // If the focused counter is gone, the first counter of the card takes the focus, or the card
    // itself when it has none.
    const auto controls = layouts_[std::size_t(focusRow_)]->controls();
    if (std::find(controls.begin(), controls.end(), focusControl_) == controls.end())
      focusControl_ = controls.empty() ? u"card"_s : controls.front();
  }
  viewport()->update();
}

void ServingItemMasonry::paintEvent(QPaintEvent*) {
  ensureLaidOut();
  QPainter p(viewport());
  const double top = verticalScrollBar()->value();
  const QRectF seen(0, top, viewport()->width(), viewport()->height());
  // From 0 to 1 through the turn: 3000 ms is 600 into the third cycle of 1200, so 0.5. The busy
  // lines share it and turn in step.
  const double phase =
      std::fmod(double(elapsed_.elapsed()), ServingOrderCardLayout::kSpinnerCycleMs) /
      ServingOrderCardLayout::kSpinnerCycleMs;
  painted_ = 0;
  for (std::size_t i = 0; i < places_.size(); ++i) {
    if (!places_[i].intersects(seen)) continue;
    ++painted_;
    const bool focused = hasFocus() && focusRow_ == static_cast<int>(i);
    paintServingByItemCard(p, *layouts_[i], places_[i].topLeft() - QPointF(0, top),
                           focused ? focusControl_ : QString(), phase);
  }
}

void ServingItemMasonry::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

void ServingItemMasonry::mousePressEvent(QMouseEvent* event) {
  ensureLaidOut();
  pressRow_ = -1;
  pressControl_.clear();
  const QPointF at = event->position() + QPointF(0, verticalScrollBar()->value());
  for (std::size_t i = 0; i < places_.size(); ++i) {
    if (!places_[i].contains(at)) continue;
    pressRow_ = static_cast<int>(i);
    pressControl_ = layouts_[i]->controlAt(at - places_[i].topLeft());
  }
  event->accept();
}

void ServingItemMasonry::mouseReleaseEvent(QMouseEvent* event) {
  const int row = pressRow_;
  const QString control = pressControl_;
  pressRow_ = -1;
  if (row < 0 || control.isEmpty()) return;
  const QPointF at = event->position() + QPointF(0, verticalScrollBar()->value());
  // The products may have changed since the press. The row is checked against the new list, and as
  // the control's name carries the line id, another card that took this index does not match.
  if (row >= static_cast<int>(places_.size()) ||
      layouts_[std::size_t(row)]->controlAt(at - places_[std::size_t(row)].topLeft()) != control)
    return;
  setFocusAt(row, control);
  press(row, control);
}

void ServingItemMasonry::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  ensureLaidOut();
  if (focusRow_ < 0 && !layouts_.empty()) {
    const auto controls = layouts_.front()->controls();
    setFocusAt(0, controls.empty() ? u"card"_s : controls.front());
  }
  viewport()->update();
}

void ServingItemMasonry::setFocusAt(int row, const QString& control) {
  focusRow_ = row;
  focusControl_ = control;
  reveal(row, control);
  viewport()->update();
}

void ServingItemMasonry::reveal(int row, const QString& control) {
  const QRectF card = cardRect(row);
  if (card.isEmpty()) return;
  QRectF want = layoutFor(row).controlRect(control);
  want = want.isEmpty() ? card : want.translated(card.topLeft());
  // A target higher than the viewport is aligned by its top. For a card from 1000 to 1900 below a
  // viewport of 600 the bar goes to 1000; by its full bottom it would go to 1300 and hide the
  // start.
  if (want.height() > viewport()->height()) want.setHeight(viewport()->height());
  auto* bar = verticalScrollBar();
  if (want.top() < bar->value())
    bar->setValue(int(want.top()));
  else if (want.bottom() > bar->value() + viewport()->height())
    bar->setValue(int(std::ceil(want.bottom())) - viewport()->height());
}

void ServingItemMasonry::keyPressEvent(QKeyEvent* event) {
  ensureLaidOut();
  const int count = static_cast<int>(layouts_.size());
  if (count == 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  const int row = std::clamp(focusRow_, 0, count - 1);
  const auto controls = layoutFor(row).controls();
  const auto at = std::find(controls.begin(), controls.end(), focusControl_);
  const auto firstOf = [&](int r) {
    const auto c = layoutFor(r).controls();
    return c.empty() ? u"card"_s : c.front();
  };
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // By where the cards lie: list order zigzags between the columns by height.
      const double top = verticalScrollBar()->value();
      const int next = servingMasonryNeighbour(places_, row, event->key() == Qt::Key_Right, top,
                                               top + viewport()->height());
      if (next >= 0 && next < count) setFocusAt(next, firstOf(next));
      event->accept();
      return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const bool down = event->key() == Qt::Key_Down;
      // For a focus that is no counter of the card, at is the end and next has no meaning; the
      // test below takes that case first. A card without counters gives 1 or -1, neither of which
      // is in range, and so passes on to the column.
      const auto next = (at - controls.begin()) + (down ? 1 : -1);
      if (at == controls.end() && !controls.empty()) {
        setFocusAt(row, down ? controls.front() : controls.back());
      } else if (next >= 0 && next < static_cast<std::ptrdiff_t>(controls.size())) {
        setFocusAt(row, controls[std::size_t(next)]);
      } else if (const int card = servingMasonryInColumn(places_, row, down); card >= 0) {
        // Past a card's first or last counter: the card above or below in its column.
        const auto its = layoutFor(card).controls();
        // Entered from the side it is reached: the first counter going down, the last going up, so
        // Up retraces Down.
        setFocusAt(card, its.empty() ? u"card"_s : (down ? its.front() : its.back()));
      }
      event->accept();
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      press(row, focusControl_);
      event->accept();
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

void ServingItemMasonry::press(int row, const QString& name) {
  ensureLaidOut();
  if (row < 0 || row >= static_cast<int>(layouts_.size())) return;
  const auto id = serving_card_control::lineId(name);
  if (!id || id->isEmpty()) return;
  serve(*id);
}

void ServingItemMasonry::setBusy(const QString& lineId, bool busy) {
  if (busy)
    busyLines_.insert(lineId);
  else
    busyLines_.erase(lineId);
  if (busyLines_.empty())
    animation_.stop();
  else if (!animation_.isActive())
    animation_.start();
  // The busy flag is stored in the layout, so a repaint alone would not show it. The cache keeps
  // the cards without this line from being laid out again.
  relayout();
}

void ServingItemMasonry::serve(const QString& lineId) {
  if (!deps_.bloc || busyLines_.count(lineId)) return;
  // Starts as true so that a line found on no card is not sent; a line already served is not sent
  // again either.
  bool served = true;
  for (const auto& layout : layouts_)
    for (const auto& row : layout->rows)
      if (row.id == lineId) served = row.served;
  if (served) return;
  // Marked before the event is added: if the outcome came while add was still running, marking
  // afterwards would leave the line busy with nothing to clear it.
  setBusy(lineId, true);
  // The outcome may arrive after the tab is gone. The printer is captured by itself so that the
  // served items can still be printed then, while self turns null and ends the rest.
  deps_.bloc->add(
      ServedItemByItemEvent{lineId, [self = QPointer<ServingItemMasonry>(this), lineId,
                                     printer = deps_.printer](const ServingServedOutcome& outcome) {
                              if (!outcome.error && outcome.order && printer)
                                printer->printServedItems(*outcome.order);
                              if (!self) return;
                              // Cleared on success and failure alike, so that a failed serve can
                              // be pressed again.
                              self->setBusy(lineId, false);
                              if (outcome.error)
                                ToastContainer::showError(self, t().common().networkFailed());
                            }});
}

// ---- the tab ---------------------------------------------------------------------------------

ServingTabItemWidget::ServingTabItemWidget(ServingStripDeps deps, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"servingTabItem"_s);
  // Copied out because deps is moved into the masonry below and bloc is needed after that.
  auto bloc = deps.bloc;
  stack_ = new QStackedLayout(this);
  placeholder_ = new ServingTabItemShimmer;
  empty_ = servingEmptyCart(u"servingItemEmpty"_s);
  masonry_ = new ServingItemMasonry(std::move(deps));
  stack_->addWidget(placeholder_);
  stack_->addWidget(empty_);
  stack_->addWidget(masonry_);
  bindServingTabForms(
      this, {stack_, placeholder_, empty_, masonry_}, bloc,
      [](const ServingOrderState& s) {
        return ServingTabWatch{s.byItemStatus, s.servingOrderItems.get()};
      },
      [this](const ServingOrderState& s) {
        auto sorted = s.sortServingOrderItems();
        const bool any = !sorted.empty();
        masonry_->setProducts(makeSharedList(std::move(sorted)));
        return any;
      });
}

QString ServingTabItemWidget::form() const {
  return ServingTabForms{stack_, placeholder_, empty_, masonry_}.form(u"masonry"_s);
}

}  // namespace zelmora
