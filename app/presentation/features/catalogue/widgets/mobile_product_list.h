#pragma once

// The phone catalogue's product rows: one model row per item of filterProducts, painted by
// MobileProductRowDelegate (a catalogue of tens of thousands of items keeps one widget for the
// list), under the phone search header in a PinnedHeaderList.
//
// A row: the picture with the type label and the manager's visibility badge, the name, two lines
// of description, the price (struck before-discount price beside it) and the cart pill: the
// in-cart count of the item over all the active cart's lines, or a plus.
//
// Gestures: an unavailable item ignores a cashier and opens its detail for a manager; a tap adds
// a simple item straight to the cart, a long press (or the badge) opens the added-items sheet
// while the item is in the cart, else its detail. By keyboard: Return or Space taps, the menu
// key (or Shift+Return) is the long press.

#include <QtCore/QHash>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"
#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/features/catalogue/widgets/product_tile_delegate.h"

namespace zelmora {

class CartBloc;
class PinnedHeaderList;
class ProductActions;
class ProductBloc;
class UserCubit;
struct Cart;

// What a gesture on a phone row does.
enum class PhoneRowAction {
  none,
  add,     // the straight add (an item with choices goes on to `choose`)
  choose,  // the added-items sheet while in the cart, else the detail
  detail,  // the detail
};
PhoneRowAction phoneRowAction(TileGesture gesture, bool unavailable, bool manager);

// The units of the item `productId` over all the cart's lines.
int inCartCount(const Cart& cart, const QString& productId);

class MobileProductRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 104;  // .w, the card
  static constexpr double kGap = 8;          // .w, between cards

  explicit MobileProductRowDelegate(QObject* parent = nullptr);

  void setRows(const ProductTileModel* model) { model_ = model; }
  void setManager(bool manager) { manager_ = manager; }
  void setSession(PriceSession session) { session_ = std::move(session); }
  void setCounts(QHash<QString, int> counts) { counts_ = std::move(counts); }
  bool manager() const { return manager_; }
  int countOf(const QString& productId) const { return counts_.value(productId); }
  TileImages& images() { return images_; }

  // Where the parts of a row go inside its cell.
  struct Geometry {
    QRectF card, picture, badge, typeLabel, name, description, price, pill;
  };
  Geometry geometry(const QRectF& cell, const QString& pillText) const;
  // The pill's text: the count as "n items", empty for the plus.
  QString pillText(const QString& productId) const;

  const Product* productAt(const QModelIndex& index) const;
  std::optional<QRectF> badgeRect(const QRectF& cell) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const ProductTileModel* model_ = nullptr;
  mutable TileImages images_;
  PriceSession session_;
  QHash<QString, int> counts_;
  bool manager_ = false;
};

struct MobileProductListDeps {
  std::shared_ptr<ProductBloc> products;
  std::shared_ptr<CartBloc> cart;
  std::shared_ptr<UserCubit> user;
  // The straight add: the priced item, the billable check and the cart's error toast.
  std::shared_ptr<ProductActions> actions;
  // The added-items sheet of an item in the cart (MainModal::showMobileProductItemsInfoModal).
  std::function<void(QWidget* context, const Product& item)> showAddedItems;
  // The item's detail page ("/product", not editing).
  std::function<void(const Product& item)> openDetail;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

class MobileProductListWidget : public QWidget {
  Q_OBJECT

 public:
  // `header` (owned) is pinned above the rows; its height is fixed.
  MobileProductListWidget(MobileProductListDeps deps, QWidget* header, int headerHeight,
                          QWidget* parent = nullptr);
  ~MobileProductListWidget() override;

  ProductGridView* view() const { return view_; }
  ProductTileModel* model() const { return model_; }
  MobileProductRowDelegate* delegate() const { return delegate_; }
  PinnedHeaderList* pinned() const { return pinned_; }
  std::optional<int> rowOf(const QString& productId) const;
  // Runs a gesture on a row as the pointer or keys would.
  void gesture(int row, TileGesture gesture);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render(const ProductState& state);
  void renderCart();
  void onRefresh();
  void addProduct(const Product& item, bool inCart);
  void choose(const Product& item, bool inCart);
  bool inCatalogue(const QString& productId) const;

  MobileProductListDeps deps_;
  ProductGridView* view_;
  ProductTileModel* model_;
  MobileProductRowDelegate* delegate_;
  PinnedHeaderList* pinned_;
  FilteredProducts shown_;
  std::unique_ptr<TileTapTracker> taps_;
};

}  // namespace zelmora
