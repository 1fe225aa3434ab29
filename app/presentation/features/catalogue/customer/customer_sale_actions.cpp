/*
 * Puts a favourite product or the lines of a past order into the current cart. Both paths match
 * against the products already loaded in the catalogue and the order. A reorder loads the order,
 * rebuilds its lines as cart products, then adds them one by one, waiting for the cart's answer
 * each time. A line that cannot be rebuilt goes through the catalogue's add path instead. The
 * waits may outlast the sheet, so a reorder works on copies and checks a shared flag before it
 * touches this object again.
 */
#include "app/presentation/features/catalogue/customer/customer_sale_actions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <coroutine>

#include "app/common/di/service_locator.h"
#include "app/common/utils/logger.h"
#include "app/data/models/product_ext.h"
#include "app/data/repositories/order_repository.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/cart/cart_utils.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_favorites_card.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"

namespace zelmora {

using namespace Qt::StringLiterals;

namespace {

QString lowerTrimmed(const std::optional<QString>& text) {
  return text.value_or(QString()).trimmed().toLower();
}

// Waits for the cart's answer to one added line: true when it took the line. The answer is
// taken up on the next turn of the loop, never inside the cart's handler.
class CartAnswer {
 public:
  // The line is sent here, not at the await. If the cart answers at once, done is set with nobody
  // waiting, and await_ready then skips the suspension. The callback holds the shared state
  // itself, so it may run after this object is gone.
  explicit CartAnswer(const std::shared_ptr<CartBloc>& cart, Product line) {
    auto state = state_;
    cart->add(AddItemEvent{std::move(line), false, [state](std::optional<QString> error) {
                             state->done = true;
                             state->took = !error.has_value();
                             if (!state->waiting) return;
                             QTimer::singleShot(0, qApp, [state] {
                               // Emptying the handle before resuming means a second answer cannot
                               // resume the same coroutine twice.
                               if (auto h = std::exchange(state->waiting, nullptr)) h.resume();
                             });
                           }});
  }
  bool await_ready() const noexcept { return state_->done; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { state_->waiting = handle; }
  bool await_resume() const noexcept { return state_->took; }

 private:
  struct State {
    bool done = false;
    bool took = false;
    std::coroutine_handle<> waiting;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The id is taken by value because it must live in the coroutine's frame. No repository and no
// data both give no order, which reorder treats as nothing to add.
QCoro::Task<std::optional<Order>> orderFromRepository(QString id) {
  auto repository = ServiceLocator::instance().tryGet<OrderRepository>();
  if (!repository) co_return std::nullopt;
  auto response = co_await repository->getOrderById(std::move(id));
  co_return response.data;
}

}  // namespace

// Catalogue products come first and matchOrderLineProduct returns the first hit, so an item in
// both lists is taken from the catalogue. The products are copied, so the list stays usable when
// either state changes.
std::vector<Product> customerSaleCandidates(const CustomerSaleDeps& deps) {
  std::vector<Product> out;
  if (deps.products) {
    const auto& items = *deps.products->state().products;
    out.insert(out.end(), items.begin(), items.end());
  }
  if (deps.order) {
    const auto& items = *deps.order->state().products;
    out.insert(out.end(), items.begin(), items.end());
  }
  return out;
}

// One pass returns the first candidate that meets either test, the id or the name, so the order of
// the list decides. Case is ignored in both, and outer spaces in the name: " Latte" matches
// "latte".
std::optional<Product> matchOrderLineProduct(const std::vector<Product>& candidates,
                                             const OrderItem& line) {
  const std::optional<QString> lineId =
      line.productId ? std::optional<QString>(line.productId->toLower()) : std::nullopt;
  const QString lineName = lowerTrimmed(line.productName);
  for (const Product& c : candidates) {
    const std::optional<QString> id = c.id ? std::optional<QString>(c.id->toLower()) : std::nullopt;
    if (id == lineId || lowerTrimmed(c.name) == lineName) return c;
  }
  return std::nullopt;
}

// A quantity of 3 with 1 deleted leaves 2, and an absent quantity counts as 1. The result can be
// zero or less, which the caller has to skip.
std::int64_t reorderUnits(const OrderItem& line) {
  if (line.deletedAt) return 0;  // a line voided whole keeps its quantity, marked
  return line.qty.value_or(1) - line.deleteQty.value_or(0);
}

// With the loader filled in here, reorder can call it without testing for an empty function.
CustomerSaleActions::CustomerSaleActions(CustomerSaleDeps deps) : deps_(std::move(deps)) {
  if (!deps_.loadOrder) deps_.loadOrder = orderFromRepository;
}

// A reorder still waiting holds a copy of this flag and reads it before it uses any member.
CustomerSaleActions::~CustomerSaleActions() {
  *alive_ = false;
}

void CustomerSaleActions::addFavorite(QWidget* context, const CrmFavoriteProduct& favorite) const {
  const std::optional<Product> match =
      matchFavoriteProduct(customerSaleCandidates(deps_), favorite);
  // The catalogue's name goes before the one in the favourite, which serves when nothing matched.
  const QString name = match && match->name ? *match->name : favorite.name.value_or(QString());
  const QString title = kitText("common.notification");
  // Without the catalogue an item cannot be priced for the cart.
  if (!deps_.cart || !deps_.products || !match) {
    ToastContainer::showError(context, t().crm().favoriteProductNotFound({.name = name}), title);
    return;
  }
  const ProductActions actions({.products = deps_.products,
                                .cart = deps_.cart,
                                .order = deps_.order,
                                .user = deps_.user,
                                .openDetail = deps_.openDetail});
  // The success callback can run after the widget is destroyed; the guarded pointer is null by
  // then and the toast is left out.
  QPointer<QWidget> guard(context);
  actions.addProduct(context, *match, false, [guard, name, title] {
    if (guard)
      ToastContainer::showSuccess(guard, t().crm().addedFavoriteToOrder({.name = name}), title);
  });
}

// Turns an old line into a product for the cart, in two steps: a line with choices is merged with
// today's product, and when that is not possible, or there are no choices, the quick form is
// tried. None tells the caller that the item needs its choices made anew.
std::optional<Product> rebuildReorderLine(const CustomerSaleDeps& deps, const OrderItem& line,
                                          const Product& match) {
  const QString id = match.id.value_or(QString());
  // Without the catalogue holder only a base product can stand for itself; other products give
  // none.
  const auto quick = [&]() -> std::optional<Product> {
    if (deps.products) return deps.products->quickProduct(id);
    if (ProductExt::isBaseProduct(match)) return match;
    return std::nullopt;
  };
  // A line without choices is the catalogue's own line, equal to one a tap adds.
  const bool chosen =
      (line.productSizeId && !line.productSizeId->isEmpty()) ||
      !line.optionTypes.value_or(std::vector<OrderOptionType>{}).empty() ||
      !line.linkedProductGroups.value_or(std::vector<OrderLinkedProductGroup>{}).empty() ||
      !line.note.value_or(QString()).isEmpty();
  std::optional<Product> out;
  if (deps.order && chosen) {
    // The old line's own price cut stays with the old order: today's catalogue prices it.
    OrderItem fresh = line;
    // Works on the copy, so the loaded order keeps its discounts; those of other types stay on the
    // line.
    std::erase_if(fresh.discounts,
                  [](const OrderItemDiscount& d) { return d.discountType == DiscountType::kiosk; });
    auto [merged, matches] = deps.order->mergeOrderItemToProduct(fresh, match);
    if (matches) {
      // These three tie the product to the old order's line and must not travel into the new one.
      merged.orderItemId.reset();
      merged.metaData.reset();
      merged.seat.reset();
      out = std::move(merged);
    }
  }
  if (!out) out = quick();
  return out;
}

// The set changes before the callback is called, so a listener that reads it there sees the new
// value.
void CustomerSaleActions::setRunning(const QString& orderId, bool running) {
  if (running)
    running_.insert(orderId);
  else
    running_.remove(orderId);
  if (onReorderingChanged) onReorderingChanged();
}

// The summary and the customer are taken by value because they are read after the waits. Take an
// order of three lines, one voided, one rebuilt and one needing choices: the first is skipped, the
// second added, the third opens through the catalogue, and the success toast follows.
QCoro::Task<> CustomerSaleActions::reorder(QWidget* context, CrmOrderSummary summary,
                                           Customer customer) {
  if (!deps_.cart) co_return;
  const QString orderId = summary.id.value_or(QString());
  // A second tap on an order still being added does nothing; different orders can run side by
  // side. Summaries without an id share the empty key.
  if (running_.contains(orderId)) co_return;
  // Everything the run needs is its own: the actions may go with the sheet meanwhile.
  const std::shared_ptr<bool> alive = alive_;
  const CustomerSaleDeps deps = deps_;
  const std::shared_ptr<CartBloc> cart = deps.cart;
  QPointer<QWidget> shown(context);
  // Taken before the load, so the lines are matched against the products as they were at the tap.
  const std::vector<Product> candidates = customerSaleCandidates(deps_);
  std::vector<Product> lines;
  // The first line on the menu that cannot be rebuilt as it was (its choices are needed): its
  // item goes through the catalogue's add path, which opens its detail, as a favourite's does.
  std::optional<Product> needsChoices;
  // Set before the first wait, so that a repeated call finds the mark.
  setRunning(orderId, true);

  int added = 0;
  // An error ends the adding but not the method: the mark still has to come off below, and lines
  // the cart already took stay counted.
  try {
    std::optional<Order> order;
    if (!orderId.isEmpty()) {
      auto loading = deps.loadOrder(orderId);
      order = co_await std::move(loading);
    }
    if (order) {
      for (const OrderItem& line : order->orderItems) {
        const std::int64_t units = reorderUnits(line);
        if (units <= 0) continue;  // voided in full
        const std::optional<Product> match = matchOrderLineProduct(candidates, line);
        if (!match) continue;
        std::optional<Product> rebuilt = rebuildReorderLine(deps, line, *match);
        if (!rebuilt) {
          // Only the first such product is kept, so at most one is handed to the add path however
          // many lines need choices.
          if (!needsChoices) needsChoices = *match;
          continue;
        }
        rebuilt->quantity = units;
        lines.push_back(std::move(*rebuilt));
      }
    }
    for (Product& line : lines) {
      // Asked before every line, since the cart can close while the previous answer is awaited.
      if (cart->isClosed()) break;
      // A service already running is not started twice, as on the catalogue.
      if (!CartUtils::checkBillable(line, *cart, deps.order.get(), {})) continue;
      const bool took = co_await CartAnswer(cart, std::move(line));
      if (took) ++added;
    }
  } catch (...) {
    logger().e(u"Reordering a past order failed"_s);
  }
  // Must come before setRunning, which touches members. If the actions are gone there is no mark
  // left to clear, and the toasts are dropped too.
  if (!*alive) co_return;
  setRunning(orderId, false);
  if (!shown) co_return;
  const QString title = kitText("common.notification");
  // Read after the adding, because the cart may have closed during it.
  const bool choosing = needsChoices && deps.products && !cart->isClosed();
  if (choosing) {
    const ProductActions actions({.products = deps.products,
                                  .cart = cart,
                                  .order = deps.order,
                                  .user = deps.user,
                                  .openDetail = deps.openDetail});
    actions.addProduct(shown, *needsChoices, false, {});
  }
  // With nothing added the cart's customer stays as it was. The error is held back when a product
  // was just handed over for its choices.
  if (added == 0) {
    if (!choosing) ToastContainer::showError(shown, kitText("crm.reorderFailed"), title);
    co_return;
  }
  const std::optional<Customer> now = cart->customer();
  // Sent only for a different customer, so one already on the cart is not set again.
  if (!now || now->id != customer.id) cart->add(UpdateCustomerCartEvent{customer});
  ToastContainer::showSuccess(
      shown, t().crm().reorderSuccess({.code = summary.code.value_or(QString())}), title);
}

}  // namespace zelmora
