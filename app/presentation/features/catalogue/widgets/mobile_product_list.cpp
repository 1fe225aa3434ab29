/*
 * Paints the phone's product rows and turns gestures on them into cart and navigation calls.
 * States reach the widget through bindState: a product state rebuilds the model's rows, a cart
 * state replaces the delegate's counts and a user state sets its manager flag, and the delegate
 * reads all three while painting. Pointer events pass from the viewport to the TileTapTracker and
 * keys come from the view; both end in gesture(), which looks the row up again, asks
 * phoneRowAction and dispatches. The model's rows hold raw pointers into the list kept in shown_,
 * so that list must live as long as those rows.
 */
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/utils/error_routing.h"
#include "app/data/models/product_ext.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/widgets/catalogue_grid.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/pinned_header_list.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

using namespace Qt::StringLiterals;

// The order of the checks matters. Once the first has passed, an unavailable item can only be in a
// manager's hands, so a tap opens its detail instead of adding it. A manager's long press on the
// same item still returns choose, which shows the added-items sheet if the item is in the cart.
PhoneRowAction phoneRowAction(TileGesture gesture, bool unavailable, bool manager) {
  if (unavailable && !manager) return PhoneRowAction::none;
  if (gesture == TileGesture::tap)
    return unavailable ? PhoneRowAction::detail : PhoneRowAction::add;
  // Only managers see the badge.
  if (gesture == TileGesture::badgeTap && !manager) return PhoneRowAction::none;
  // Left here are a manager's badge tap and gestures that are neither a tap nor a badge tap.
  return PhoneRowAction::choose;
}

// Lines without an id are skipped. Each quantity is cast to int before the sum, so a fraction
// would be lost line by line. cart.items must not be null.
int inCartCount(const Cart& cart, const QString& productId) {
  int count = 0;
  for (const Product& line : *cart.items)
    if (line.id && *line.id == productId) count += static_cast<int>(line.quantity);
  return count;
}

namespace {

constexpr double kRowPad = 8;          // .w, inside the card
constexpr double kRowRadius = 12;      // .r
constexpr double kRowSideMargin = 16;  // .w, left and right of the cards
constexpr double kRowBadgeSize = 24;   // .w
// The sizes without a unit go to Theme::font as they are, not through Scale here.
constexpr double kRowNameSize = 15;
constexpr double kRowDescriptionSize = 13;
constexpr double kRowPriceSize = 15;
constexpr double kRowStruckSize = 13;
constexpr double kRowPillSize = 13;

// Shared by geometry(), which measures the pill's text, and paint(), which draws it. A different
// font in either place would make the text miss its pill.
QFont rowPillFont() {
  QFont f = Theme::font(kRowPillSize, false);
  f.setWeight(QFont::Medium);
  return f;
}

// The description as drawn: two lines at most, the last cut with an ellipsis.
QStringList rowDescriptionLines(const QString& text, const QRectF& box) {
  // simplified() turns line breaks and runs of spaces into single spaces, so blank lines in a
  // description don't use up the two lines.
  return tileNameLines(text.simplified(), Theme::font(kRowDescriptionSize, false), box, 2);
}

}  // namespace

MobileProductRowDelegate::MobileProductRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// An empty result is the signal for the plus: geometry() then makes a short pill and paint() draws
// the cross.
QString MobileProductRowDelegate::pillText(const QString& productId) const {
  const int count = countOf(productId);
  return count > 0 ? t().common().countItem({.n = count}) : QString();
}

// Example at scale 1 with a cell 360 wide at x 0: the card spans 16 to 344, the picture is 88
// square from x 24, and the texts start at 124 and are 212 wide. paint() and badgeRect() both take
// their places from here, so what is drawn and what can be hit agree.
MobileProductRowDelegate::Geometry MobileProductRowDelegate::geometry(const QRectF& cell,
                                                                      const QString& pill) const {
  Geometry g;
  const double side = Scale::w(kRowSideMargin);
  // The card is shorter than the cell by kGap, which leaves the space between rows below it. The
  // max keeps the width from going negative in a cell narrower than its margins.
  g.card = QRectF(cell.left() + side, cell.top(), std::max(0.0, cell.width() - 2 * side),
                  Scale::w(kRowHeight));
  const double pad = Scale::w(kRowPad);
  const double square = std::max(0.0, g.card.height() - 2 * pad);
  g.picture = QRectF(g.card.left() + pad, g.card.top() + pad, square, square);
  // The badge takes at most a third of the picture, and the type label stops before it: with a
  // square of 88 and a badge of 24, the label gets 52.8 of the 64 left.
  const double badge = std::min(Scale::w(kRowBadgeSize), square / 3);
  g.badge = QRectF(g.picture.right() - badge, g.picture.top(), badge, badge);
  const QFontMetricsF typeMetrics(Theme::font(12, true));
  g.typeLabel = QRectF(g.picture.left(), g.picture.top(), std::min(square * 0.6, square - badge),
                       typeMetrics.height() + pad / 2);

  const double left = g.picture.right() + Scale::w(12);
  const double width = std::max(0.0, g.card.right() - pad - left);
  const double nameHeight = QFontMetricsF(Theme::font(kRowNameSize, true)).lineSpacing();
  const double descriptionHeight =
      QFontMetricsF(Theme::font(kRowDescriptionSize, false)).lineSpacing() * 2;
  g.name = QRectF(left, g.card.top() + pad, width, nameHeight);
  g.description = QRectF(left, g.name.bottom() + Scale::w(2), width, descriptionHeight);

  // The pill keeps its text whole; the price row takes what is left.
  const QFontMetricsF pillMetrics(rowPillFont());
  const double pillHeight = std::max(Scale::w(28), pillMetrics.height() + Scale::w(8));
  // A plus pill 28 high is 42 wide. In the 360 cell its left edge is then at 294, which leaves 294
  // - 8 - 124 = 162 for the price.
  const double pillWidth =
      pill.isEmpty() ? pillHeight * 1.5 : pillMetrics.horizontalAdvance(pill) + Scale::w(20);
  g.pill = QRectF(g.card.right() - pad - pillWidth, g.card.bottom() - pad - pillHeight, pillWidth,
                  pillHeight);
  g.price =
      QRectF(left, g.pill.top(), std::max(0.0, g.pill.left() - Scale::w(8) - left), pillHeight);
  return g;
}

// Null without a model or rows, for an invalid index and for a row past the end; paint() and
// gesture() both stop on it. The pointer leads into the widget's current list, so it must not be
// kept across a new product state.
const Product* MobileProductRowDelegate::productAt(const QModelIndex& index) const {
  if (!model_ || !index.isValid() || !model_->rows()) return nullptr;
  const auto row = static_cast<std::size_t>(index.row());
  return row < model_->rows()->size() ? (*model_->rows())[row].product : nullptr;
}

// Without a manager there is no badge area to hit. The badge's place does not depend on the pill,
// so an empty text will do.
std::optional<QRectF> MobileProductRowDelegate::badgeRect(const QRectF& cell) const {
  if (!manager_) return std::nullopt;
  return geometry(cell, QString()).badge;
}

// Must stay in step with geometry(): 104 for the card plus 8 for the gap gives 112 before scaling.
QSize MobileProductRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
  return {option.rect.width(), Scale::px(Scale::w(kRowHeight + kGap))};
}

void MobileProductRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const Product* product = productAt(index);
  if (!product) return;
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QString id = product->id.value_or(QString());
  const QString pill = pillText(id);
  const Geometry g = geometry(QRectF(option.rect), pill);
  // Fades everything drawn after it, the pill included, until the focus frame sets the opacity
  // back.
  if (product->visibility == ItemVisibilityEnum::unavailable) p.setOpacity(0.5);

  const double radius = Scale::r(kRowRadius);
  p.setPen(Qt::NoPen);
  p.setBrush(color(kTileFace));
  p.drawRoundedRect(g.card, radius, radius);

  QPainterPath square;
  square.addRoundedRect(g.picture, Scale::r(8), Scale::r(8));
  // The inner save and restore keep the rounded clip to the picture and its type label; the badge
  // comes after the restore, so the rounded corner does not cut it.
  p.save();
  p.setClipPath(square);
  paintTilePicture(p, images_, product->photo.value_or(QString()), id, g.picture);
  if (auto label = tileTypeLabel(product->type)) paintTypeLabel(p, g.typeLabel, *label, 12);
  p.restore();
  if (manager_) paintTileBadge(p, g.badge, product->visibility);

  const TileTexts texts = TileTexts::of(*product, session_);
  const QFont nameFont = Theme::font(kRowNameSize, true);
  p.setFont(nameFont);
  p.setPen(color(AppColors::text));
  p.drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(nameFont).elidedText(texts.name, Qt::ElideRight, g.name.width()));

  const QFont descriptionFont = Theme::font(kRowDescriptionSize, false);
  p.setFont(descriptionFont);
  p.setPen(color(AppColors::secondaryText));
  const double lineHeight = QFontMetricsF(descriptionFont).lineSpacing();
  double y = g.description.top();
  for (const QString& line :
       rowDescriptionLines(product->description.value_or(QString()), g.description)) {
    p.drawText(QRectF(g.description.left(), y, g.description.width(), lineHeight),
               Qt::AlignLeft | Qt::AlignTop, line);
    y += lineHeight;
  }

  const QFont priceFont = Theme::font(kRowPriceSize, true);
  p.setFont(priceFont);
  p.setPen(color(AppColors::text));
  const QFontMetricsF priceMetrics(priceFont);
  // Kept as drawn, because the struck price starts after the width of this elided text: a price 60
  // wide in a row of 162 leaves 162 - 60 - 6 = 96.
  const QString price = priceMetrics.elidedText(texts.price, Qt::ElideRight, g.price.width());
  p.drawText(g.price, Qt::AlignLeft | Qt::AlignVCenter, price);
  if (texts.struckPrice) {
    QFont struck = Theme::font(kRowStruckSize, false);
    struck.setStrikeOut(true);
    p.setFont(struck);
    p.setPen(color(AppColors::secondaryText));
    const QRectF rest =
        g.price.adjusted(priceMetrics.horizontalAdvance(price) + Scale::w(6), 0, 0, 0);
    p.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(struck).elidedText(*texts.struckPrice, Qt::ElideRight, rest.width()));
  }

  p.setPen(Qt::NoPen);
  p.setBrush(color(AppColors::primary));
  p.drawRoundedRect(g.pill, g.pill.height() / 2, g.pill.height() / 2);
  if (pill.isEmpty()) {
    // The arm is half the cross: 28 high gives about 6.2 to each side of the centre.
    const double arm = g.pill.height() * 0.22;
    const QPointF c = g.pill.center();
    p.setPen(QPen(QColor(Qt::white), std::max(1.5, Scale::w(2)), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
  } else {
    p.setFont(rowPillFont());
    p.setPen(QColor(Qt::white));
    p.drawText(g.pill, Qt::AlignCenter, pill);
  }

  // Full opacity keeps the frame clear on a faded, unavailable row. The inset of 1 holds the pen
  // of width 2 inside the card's edge.
  if (option.state & QStyle::State_HasFocus) {
    p.setOpacity(1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    p.drawRoundedRect(g.card.adjusted(1, 1, -1, -1), radius, radius);
  }
  p.restore();
}

MobileProductListWidget::MobileProductListWidget(MobileProductListDeps deps, QWidget* header,
                                                 int headerHeight, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"mobileProductList"_s);
  // Must come before the tap tracker and the pinned list, which both take this scheduler.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  model_ = new ProductTileModel(
      [](const ProductTileRow& row, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return row.product->name.value_or(QString());
        return {};
      },
      [](const ProductTileRow& row) { return row.product->id.value_or(QString()); }, this);
  delegate_ = new MobileProductRowDelegate(this);
  delegate_->setRows(model_);
  // Repaints just the rows whose pictures arrived; ids that have left the list find no row and are
  // passed over.
  delegate_->images().onLoaded = [this](const QSet<QString>& ids) {
    for (const QString& id : ids)
      if (auto row = rowOf(id)) view_->update(model_->index(*row));
  };

  view_ = new ProductGridView;
  view_->setObjectName(u"mobileProductRows"_s);
  view_->setModel(model_);
  view_->setItemDelegate(delegate_);
  setUpCardGrid(view_);
  // One column that runs downwards. Set after setUpCardGrid so that these values are the ones that
  // hold.
  view_->setFlow(QListView::TopToBottom);
  view_->setWrapping(false);
  view_->setMouseTracking(false);
  view_->setAccessibleName(u"Products"_s);
  view_->onKeyGesture = [this](const QModelIndex& index, TileGesture g) {
    gesture(index.row(), g);
  };
  taps_ = std::make_unique<TileTapTracker>(
      view_, deps_.timers, ProductListWidget::kLongPress,
      [this](int row, TileGesture g) { gesture(row, g); },
      [this](const QRectF& cell) { return delegate_->badgeRect(cell); });
  // Installed after taps_ exists, since eventFilter() uses it without a check.
  view_->viewport()->installEventFilter(this);

  pinned_ = new PinnedHeaderList(
      view_, header, headerHeight, PinnedHeaderList::Form::pinned, [this] { onRefresh(); },
      deps_.timers);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pinned_);

  // Each source may be absent; its part then keeps its defaults, such as no manager and no counts.
  if (deps_.user)
    bindState(this, *deps_.user, [this](const UserState& s) {
      delegate_->setManager(s.user && s.user->isKioskManager());
      view_->viewport()->update();
    });
  if (deps_.cart) bindState(this, *deps_.cart, [this](const CartState&) { renderCart(); });
  if (deps_.products)
    bindState(this, *deps_.products, [this](const ProductState& s) { render(s); });
}

// The delegate is a QObject child and is deleted only in the base destructor, after this class's
// members are gone. Clearing onLoaded stops a late picture from calling back into them.
MobileProductListWidget::~MobileProductListWidget() {
  taps_.reset();
  delegate_->images().onLoaded = nullptr;
}

void MobileProductListWidget::render(const ProductState& state) {
  const PriceSession session = deps_.products->priceSession();
  FilteredProducts products = ProductStateExt::filterProducts(state, session);
  // Set before the early returns, so the delegate gets the new session even when the rows stay as
  // they are.
  delegate_->setSession(session);
  if (products == shown_) return;
  // Rows point into `products`; the same records in the same order need no model work.
  if (products && model_->rows() && model_->rows()->size() == products->size() &&
      std::equal(products->begin(), products->end(), model_->rows()->begin(),
                 [](const Product& p, const ProductTileRow& row) { return &p == row.product; })) {
    shown_ = std::move(products);
    return;
  }
  // Without products the model gets an empty vector, not a null one.
  auto rows = std::make_shared<std::vector<ProductTileRow>>();
  if (products) {
    rows->reserve(products->size());
    for (const Product& product : *products) rows->push_back(ProductTileRow{&product});
  }
  // The old list stays until the model let go of it.
  FilteredProducts previous = std::move(shown_);
  model_->setRows(std::move(rows));
  shown_ = std::move(products);
  previous.reset();
  view_->viewport()->update();
}

// Adds up the whole cart in one pass, so painting a row needs only a hash lookup: lines of 2 and 1
// of one item give 3. gesture() reads the same counts to decide whether an item is in the cart.
void MobileProductListWidget::renderCart() {
  QHash<QString, int> counts;
  for (const Product& line : *deps_.cart->state().activeCart().items)
    if (line.id) counts[*line.id] += static_cast<int>(line.quantity);
  delegate_->setCounts(std::move(counts));
  view_->viewport()->update();
}

// A linear search that returns the first match. A product without an id matches nothing, not even
// an empty productId.
std::optional<int> MobileProductListWidget::rowOf(const QString& productId) const {
  const auto& rows = model_->rows();
  if (!rows) return std::nullopt;
  for (std::size_t i = 0; i < rows->size(); ++i)
    if ((*rows)[i].product->id == productId) return static_cast<int>(i);
  return std::nullopt;
}

void MobileProductListWidget::onRefresh() {
  // The answer may come after the list is gone; the QPointer is null by then and the callback
  // returns.
  QPointer<PullToRefresh> refresher = pinned_->refresher();
  GetProductsEvent event;
  event.isRefresh = true;
  event.callback = [refresher](std::optional<QString> error) {
    if (!refresher) return;
    if (error)
      refresher->controller()->refreshFailed();
    else
      refresher->controller()->refreshCompleted();
  };
  deps_.products->add(std::move(event));
}

// Searches the state's own product list, not the rows shown. Without a product bloc it returns
// false, so gesture() does nothing.
bool MobileProductListWidget::inCatalogue(const QString& productId) const {
  if (!deps_.products) return false;
  const auto& products = *deps_.products->state().products;
  return std::any_of(products.begin(), products.end(),
                     [&](const Product& p) { return p.id == productId; });
}

void MobileProductListWidget::gesture(int row, TileGesture gesture) {
  const Product* shownProduct = delegate_->productAt(model_->index(row));
  if (!shownProduct) return;
  const QString id = shownProduct->id.value_or(QString());
  // The catalogue may have dropped the item since its row was painted.
  if (!inCatalogue(id)) return;
  // A copy, because an action may lead to a new product state, and render() would then release the
  // list shownProduct points into.
  const Product product = *shownProduct;
  const bool inCart = delegate_->countOf(id) > 0;
  const bool unavailable = product.visibility == ItemVisibilityEnum::unavailable;
  switch (phoneRowAction(gesture, unavailable, delegate_->manager())) {
    case PhoneRowAction::none:
      return;
    case PhoneRowAction::add:
      addProduct(product, inCart);
      return;
    case PhoneRowAction::choose:
      choose(product, inCart);
      return;
    case PhoneRowAction::detail:
      if (deps_.openDetail) deps_.openDetail(product);
      return;
  }
}

// An item that is not a base product is not added here but goes on to choose() with the same
// inCart flag, so a tap on one already in the cart opens the sheet.
void MobileProductListWidget::addProduct(const Product& item, bool inCart) {
  if (!ProductExt::isBaseProduct(item)) {
    choose(item, inCart);
    return;
  }
  if (deps_.actions) deps_.actions->addProduct(this, item);
}

// An item in the cart does not fall back to its detail when showAddedItems is unset; nothing
// happens then.
void MobileProductListWidget::choose(const Product& item, bool inCart) {
  if (inCart) {
    if (deps_.showAddedItems) deps_.showAddedItems(this, item);
  } else if (deps_.openDetail) {
    deps_.openDetail(item);
  }
}

// The tracker only watches: the event still goes on to the base filter, so the view can scroll and
// handle focus as usual.
bool MobileProductListWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport()) taps_->viewportEvent(event);
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
