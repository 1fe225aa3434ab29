#pragma once

// The order discount sheet: the shop's and the customer's discounts with a search and a manual
// discount for permitted users, and the coupon tab. It works on the order being edited when
// OrderBloc holds one, else on the active cart, for as long as it is open.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/cart_type.h"
#include "app/data/models/discount.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/kit/screen_base.h"

class QGridLayout;
class QStackedLayout;
class QVBoxLayout;

namespace zelmora {

class CouponBottomSheet;
class SheetContent;
class CustomTextFormField;
class KeyedDebouncer;
class TimerScheduler;
struct CartState;
struct DiscountState;
struct OrderState;

// What the sheet reads of its target.
struct DiscountTarget {
  bool isOrderEdit = false;
  std::vector<Discount> selected;  // in selection order
  std::optional<Coupon> coupon;
  std::optional<QString> customerPhone;

  static DiscountTarget ofCart(const CartState& state);
  // The phone of the metadata's customer, else the order's own.
  static DiscountTarget ofOrder(const OrderState& state);
};

// The coupon tab when a coupon is applied and no discount chosen; else the discount tab.
OrderDiscountTypeEnum startingDiscountTab(const DiscountTarget& target);

// The discounts listed: the manual discount first when the shop's list lacks it, then the
// target's selected ones missing from it put at the front (only those whose name holds the
// search, when there is one), so a discount chosen earlier stays visible.
std::vector<Discount> discountList(const DiscountState& state,
                                   const std::vector<Discount>& selected, const QString& search);

struct DiscountSections {
  std::vector<Discount> customer;  // isCustomerDiscount
  std::vector<Discount> others;
};
DiscountSections splitDiscounts(const std::vector<Discount>& list);

// The toast of a failed coupon lookup: an expired coupon has its own text, a failure on the way
// the network text, and anything else (an unknown code, a code refused before it was sent)
// reads "Coupon code not found!".
QString couponFailureText(const QString& error);

// The loading tile of the discount list: a skeleton cut to the ticket shape of a discount card.
class DiscountItemShimmer : public QWidget {
  Q_OBJECT

 public:
  explicit DiscountItemShimmer(QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// The two tab buttons; a tap reports its tab, also the one already selected.
class DiscountTabWidget : public QWidget {
  Q_OBJECT

 public:
  DiscountTabWidget(OrderDiscountTypeEnum selected,
                    std::function<void(OrderDiscountTypeEnum)> onTap, QWidget* parent = nullptr);
  void setSelected(OrderDiscountTypeEnum selected);
  QAbstractButton* button(OrderDiscountTypeEnum type) const;

 private:
  std::vector<QAbstractButton*> buttons_;
};

struct DiscountSheetDeps {
  CartViewDeps views;  // cart, user, discount, order and the manager PIN prompt
  // "Create discount" with the approving manager (none: the user's own right).
  std::function<QCoro::Task<>(QWidget*, std::optional<QString>)> showCreateDiscount;
  std::shared_ptr<TimerScheduler> timers;  // the search's debounce; none: Qt timers
};

// The discount tab: search, "Create" and the two-column list of discount tiles.
class DiscountListWidget : public QWidget {
  Q_OBJECT

 public:
  DiscountListWidget(DiscountSheetDeps deps, bool isOrderEdit, QWidget* parent = nullptr);
  ~DiscountListWidget() override;

  CustomTextFormField* searchField() const { return search_; }
  QAbstractButton* createButton() const { return create_; }
  const QString& searchText() const { return searchText_; }
  // The discount shown per tile, top to bottom.
  std::vector<Discount> shownDiscounts() const { return shown_; }

  static constexpr int kSearchDelayMs = 300;

 private:
  void render();
  void onSearch(const QString& text);
  static QCoro::Task<> handleDiscountPermission(QPointer<DiscountListWidget> self,
                                                DiscountSheetDeps deps);
  std::optional<QString> customerPhone() const;
  std::vector<Discount> selected() const;

  DiscountSheetDeps deps_;
  bool isOrderEdit_;
  std::unique_ptr<KeyedDebouncer> debouncer_;
  QString searchText_;
  CustomTextFormField* search_;
  QAbstractButton* create_;
  std::unique_ptr<SheetContent> content_;
  std::vector<Discount> shown_;
};

// The coupon tab over CouponBottomSheet, wired to the target.
class CouponTabWidget : public QWidget {
  Q_OBJECT

 public:
  CouponTabWidget(CartViewDeps deps, bool isOrderEdit, ScreenBase* sheet,
                  QWidget* parent = nullptr);

  CouponBottomSheet* coupons() const { return coupons_; }

  // Looks the code up for the target with `customerPhone`, else the target's phone.
  void onAddCoupon(const QString& code, std::optional<QString> customerPhone = std::nullopt);
  void onRemoveCoupon();

 private:
  void render();
  void callbackGetCoupon(const std::optional<QString>& error);
  DiscountTarget target() const;

  CartViewDeps deps_;
  bool isOrderEdit_;
  ScreenBase* sheet_;
  CouponBottomSheet* coupons_;
};

class DiscountBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  explicit DiscountBottomSheet(DiscountSheetDeps deps, QWidget* parent = nullptr);

  OrderDiscountTypeEnum currentTab() const { return tab_; }
  bool isOrderEdit() const { return isOrderEdit_; }
  DiscountTabWidget* tabs() const { return tabs_; }
  DiscountListWidget* discountTab() const { return discounts_; }
  CouponTabWidget* couponTab() const { return coupons_; }

 private:
  void selectTab(OrderDiscountTypeEnum tab);

  DiscountSheetDeps deps_;
  bool isOrderEdit_;
  OrderDiscountTypeEnum tab_;
  DiscountTabWidget* tabs_;
  QStackedLayout* pages_;
  DiscountListWidget* discounts_;
  CouponTabWidget* coupons_;
};

}  // namespace zelmora
