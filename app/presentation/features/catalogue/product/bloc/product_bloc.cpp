/*
 * Answers catalogue events with new states and keeps the cached catalogue in step with live
 * messages. Loads read streams from the interactor and publish each answer as it arrives; a live
 * message is digested, turned into category and product writes, stored, and followed by a fresh
 * product load. Product requests are numbered, which ties their callbacks to the load that finally
 * answers them. The feed at the end passes new product lists and scheduled re-emits on to the
 * cart, told apart by list identity and a counter.
 */
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <exception>

#include "app/common/utils/logger.h"
#include "app/common/utils/shop_guard.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/features/catalogue/product/bloc/product_interactor.h"

namespace zelmora {

using namespace std::chrono_literals;

namespace {

// An absent visibility equals neither value, so an entry without one is not listed.
bool listed(const std::optional<ItemVisibilityEnum>& visibility) {
  return visibility == ItemVisibilityEnum::visible || visibility == ItemVisibilityEnum::unavailable;
}

QString errorText(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

// Keeps the order of first appearance; the search is linear, which suits the short id lists of a
// category.
void appendOnce(std::vector<QString>& ids, const QString& id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// Drains one stream of a merged load, applying each answer as it arrives. The first failure of
// either stream ends both: it is reported once and the other stops applying.
struct MergeRun {
  bool failed = false;
};

// The stream, callables and shared run are taken by value, so they live in the coroutine's frame
// for as long as it is suspended.
template <typename T, typename Apply, typename Fail>
QCoro::Task<> drainInto(Stream<T> stream, std::shared_ptr<MergeRun> run, Apply apply, Fail fail) {
  try {
    auto it = co_await stream.begin();
    while (it != stream.end()) {
      // Checked after every wait, because the other stream may have failed in the meantime.
      if (run->failed) co_return;
      // `apply` returns false when its handler has been replaced; the drain then ends without
      // counting as a failure.
      if (!apply(*it)) co_return;
      co_await ++it;
    }
  } catch (const std::exception& error) {
    if (run->failed) co_return;
    run->failed = true;
    fail(errorText(error));
  }
}

}  // namespace

ProductBloc::ProductBloc(std::shared_ptr<DataManager> data,
                         std::shared_ptr<ProductInteractor> interactor,
                         std::shared_ptr<TimerScheduler> timers, std::function<bool()> isHomeV2)
    : Bloc(ProductState{}, timers),
      data_(std::move(data)),
      interactor_(std::move(interactor)),
      isHomeV2_(isHomeV2 ? std::move(isHomeV2) : std::function<bool()>(&Config::isHomeV2)),
      cron_(timers) {
  on<InitProductEvent>(&ProductBloc::onInit);
  on<GetCategoryEvent>(&ProductBloc::getCategories);
  on<GetMenusEvent>(&ProductBloc::getMenus);
  // Not throttled, unlike LoadProducts: each request must get its ticket and store its callback
  // even if the load it asks for is dropped from a burst.
  on<GetProductsEvent>(&ProductBloc::onGetProducts);
  on<LoadProducts>(&ProductBloc::loadProducts, EventPolicy::throttle(500ms));
  on<ClearProductEvent>(&ProductBloc::onClear);
  // One at a time, because a run computes the whole category list from the state and publishes it
  // only after several waits; overlapping runs would overwrite each other's changes.
  on<SyncProductEvent>(&ProductBloc::onSyncProduct, EventPolicy::sequential());
  on<SetProductCategoryEvent>(&ProductBloc::setCategory);
  on<SetMenuEvent>(&ProductBloc::onSetMenu);
  on<SetFilterEvent>(&ProductBloc::onSearchProduct, EventPolicy::restartable());
  on<SetProductSortEvent>(&ProductBloc::setSort);
  on<SetCategoryFilterEvent>(&ProductBloc::onSearchCategory);
  on<CreateProductEvent>(&ProductBloc::onCreateProduct);
  on<TriggerEmitProductEvent>(&ProductBloc::onTriggerEmit);
  // The bloc lives for the process; the scheduler goes with it.
  cron_.schedule(AppConstants::refreshProductSchedule, [this] { add(TriggerEmitProductEvent{}); });
}

PriceSession ProductBloc::priceSession() const {
  PriceSession session = PriceSession::of(data_->getShop());
  session.isPriceIncludedTax = data_->getPriceIncludedTax();
  session.currency = data_->preferences().getCurrency();
  return session;
}

// Works on a copy, so the catalogue's own item keeps its note and prices. An unknown id and a
// product that is not a base product both give none.
std::optional<Product> ProductBloc::quickProduct(const QString& id) const {
  const auto& products = *state().products;
  const auto found =
      std::find_if(products.begin(), products.end(), [&](const Product& p) { return p.id == id; });
  if (found == products.end() || !ProductExt::isBaseProduct(*found)) return std::nullopt;
  const PriceSession session = priceSession();
  Product item = *found;
  item.note = QString();
  item.totalPrice = ProductExt::basePrice(item, session);
  item.priceWithoutDiscount = item.price;
  item.taxAmount = ProductExt::taxAmountValue(item, session.isPriceIncludedTax, session);
  return item;
}

std::vector<Category> ProductBloc::defaultCategories() const {
  std::vector<Category> out;
  for (const Category& c : *state().categories)
    if (c.type != CategoryType::group) out.push_back(c);
  return out;
}

QCoro::Task<> ProductBloc::onInit(const InitProductEvent& event, Emitter<ProductState> out) {
  const bool v2 = isHomeV2_();
  // Published before the loads are queued, so the layout flag is in the state when their answers
  // arrive.
  out(state().copyWith({.isV2 = v2}));
  if (v2)
    add(GetMenusEvent{event.shopId});
  else
    add(GetCategoryEvent{event.shopId});
  add(GetProductsEvent{.callback = {}, .isRefresh = true});
  co_return;
}

// Keeps the callback here and sends on only the ticket. If requests 1, 2 and 3 come in one burst,
// 1 loads at once, 2 is dropped for 3, and the end of load 3 answers 2 as well, and also 1 if its
// run was cut short.
QCoro::Task<> ProductBloc::onGetProducts(const GetProductsEvent& event, Emitter<ProductState>) {
  const std::uint64_t ticket = ++nextTicket_;
  if (event.callback) pendingLoads_.emplace_back(ticket, event.callback);
  add(LoadProducts{event.isRefresh, ticket});
  co_return;
}

// Splits the pending callbacks at `ticket`: with 1, 2 and 3 waiting and ticket 2, the first two
// are called and 3 stays for its own load. An empty `error` means success.
void ProductBloc::completeLoads(std::uint64_t ticket, const std::optional<QString>& error) {
  std::vector<Completion> due;
  auto keep = pendingLoads_.begin();
  for (auto& entry : pendingLoads_) {
    if (entry.first <= ticket)
      due.push_back(std::move(entry.second));
    else
      *keep++ = std::move(entry);
  }
  pendingLoads_.erase(keep, pendingLoads_.end());
  // Called only after the list is settled, since a callback may ask for another load and so change
  // `pendingLoads_`.
  for (auto& callback : due) callback(error);
}

QCoro::Task<> ProductBloc::loadProducts(const LoadProducts& event, Emitter<ProductState> out) {
  // A run superseded by a newer load leaves its callbacks to that load.
  std::optional<QString> error;
  try {
    out(state().copyWith({.status = ProductStatus::loading}));
    auto stream = interactor_->getProducts(event.isRefresh);
    auto it = co_await stream.begin();
    while (it != stream.end()) {
      if (out.isDone()) co_return;
      // Each answer becomes a new shared list, even when its content is the same;
      // ProductCatalogueFeed recognises a load by that new identity. An answer without data counts
      // as an empty list.
      auto products = makeSharedList(std::move((*it).data).value_or(std::vector<Product>{}));
      out(state().copyWith({.products = std::move(products), .status = ProductStatus::success}));
      co_await ++it;
    }
  } catch (const std::exception& failure) {
    // Only noted here, so that the check below can drop the failure of a replaced run without
    // logging or reporting it.
    error = errorText(failure);
  }
  if (out.isDone()) co_return;
  if (error) {
    logger().e(QStringLiteral("ProductBloc: loading products failed"), error);
    // Changes the status alone: products from an earlier answer, such as the cached one, stay in
    // the state.
    out(state().copyWith({.status = ProductStatus::failure}));
  }
  completeLoads(event.ticket, error);
}

std::vector<Category> ProductBloc::processCategories(const std::vector<Category>& categories) {
  std::vector<Category> out;
  for (const Category& c : categories)
    if (listed(c.visibility)) out.push_back(c);
  return out;
}

// Orders the menus by priority, equal priorities keeping their given order, and drops those not
// listed.
std::vector<HomeMenu> ProductBloc::processMenus(const std::vector<HomeMenu>& menus) {
  std::vector<HomeMenu> sorted = menus;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const HomeMenu& a, const HomeMenu& b) { return a.priority < b.priority; });
  std::vector<HomeMenu> out;
  int visible = 0;
  for (HomeMenu& m : sorted) {
    if (!listed(m.visibility)) continue;
    if (m.visibility == ItemVisibilityEnum::visible) ++visible;
    out.push_back(std::move(m));
  }
  // Unavailable menus are kept but do not count. One visible and two unavailable give an empty
  // list; two visible and one unavailable give all three.
  if (visible < 2) out.clear();
  return out;
}

// Publishes each answer's listed categories and looks the selected one up again by id, so that the
// selection carries the fresh data. A selection no longer in the list is dropped, and a failure
// empties the list.
QCoro::Task<> ProductBloc::getCategories(const GetCategoryEvent& event, Emitter<ProductState> out) {
  try {
    auto stream = interactor_->getCategories(event.shopId);
    auto it = co_await stream.begin();
    while (it != stream.end()) {
      if (out.isDone()) co_return;
      auto categories =
          makeSharedList(processCategories((*it).data.value_or(std::vector<Category>{})));
      const auto& selected = state().category;
      std::optional<Category> found;
      if (selected)
        for (const Category& c : *categories)
          if (c.id == selected->id) {
            found = c;
            break;
          }
      if (found)
        out(state().copyWith({.categories = std::move(categories), .category = std::move(found)}));
      else
        out(state().removeCategory(std::move(categories)));
      co_await ++it;
    }
  } catch (const std::exception& failure) {
    logger().e(QStringLiteral("ProductBloc: loading categories failed"), errorText(failure));
    out(state().removeCategory(makeSharedList<Category>()));
  }
}

// Loads menus and categories side by side and publishes each as it arrives, without waiting for
// the other. The shared run makes a failure of either clear both lists, once.
QCoro::Task<> ProductBloc::getMenus(const GetMenusEvent& event, Emitter<ProductState> out) {
  auto run = std::make_shared<MergeRun>();
  const auto fail = [this, out](const QString& error) {
    ProductState next = state().removeCategory(makeSharedList<Category>());
    // Both lists are emptied in one state, so no listener sees menus without their categories.
    out(next.copyWith({.menus = makeSharedList<HomeMenu>()}));
    logger().e(QStringLiteral("ProductBloc: loading menus failed"), error);
  };
  auto menus = drainInto(
      interactor_->getMenus(event.shopId), run,
      [this, out](const BaseListResponse<HomeMenu>& answer) {
        if (out.isDone()) return false;
        auto list = makeSharedList(processMenus(answer.data.value_or(std::vector<HomeMenu>{})));
        out(state().copyWith({.menus = std::move(list)}));
        return true;
      },
      fail);
  auto categories = drainInto(
      interactor_->getCategories(event.shopId), run,
      [this, out](const BaseListResponse<Category>& answer) {
        if (out.isDone()) return false;
        auto list =
            makeSharedList(processCategories(answer.data.value_or(std::vector<Category>{})));
        // Unlike getCategories, this does not look the selection up again: every category answer
        // drops it.
        out(state().removeCategory(std::move(list)));
        return true;
      },
      fail);
  // QCoro tasks start when they are created, so both streams are already running; these waits only
  // keep the handler alive until both have ended.
  co_await std::move(menus);
  co_await std::move(categories);
}

// Resets the whole state, the layout flag included, until the next InitProductEvent. Tickets and
// waiting callbacks are not part of the state and stay.
QCoro::Task<> ProductBloc::onClear(const ClearProductEvent&, Emitter<ProductState> out) {
  out(ProductState{});
  co_return;
}

// Works as a toggle: choosing the selected category again deselects it. Choosing another one
// empties the search text, just as a search drops the category, so the two do not narrow the list
// together.
QCoro::Task<> ProductBloc::setCategory(const SetProductCategoryEvent& event,
                                       Emitter<ProductState> out) {
  if (state().category && state().category->id == event.category.id)
    out(state().removeCategory());
  else
    out(state().copyWith({.category = event.category, .filter = QString()}));
  co_return;
}

QCoro::Task<> ProductBloc::onSetMenu(const SetMenuEvent& event, Emitter<ProductState> out) {
  out(state().copyWith({.menu = event.menu}));
  // The category was chosen inside the menu, so leaving the menu drops it too.
  if (!event.menu) out(state().removeCategory());
  co_return;
}

QCoro::Task<> ProductBloc::onSearchProduct(const SetFilterEvent& event, Emitter<ProductState> out) {
  try {
    out(state().removeCategory(std::nullopt, event.filter));
  } catch (const std::exception& failure) {
    logger().e(QStringLiteral("ProductBloc: search failed"), errorText(failure));
  }
  co_return;
}

QCoro::Task<> ProductBloc::setSort(const SetProductSortEvent& event, Emitter<ProductState> out) {
  out(state().copyWith({.sort = event.sort}));
  co_return;
}

QCoro::Task<> ProductBloc::onSearchCategory(const SetCategoryFilterEvent& event,
                                            Emitter<ProductState> out) {
  out(state().copyWith({.categoryFilter = event.filter}));
  co_return;
}

QCoro::Task<> ProductBloc::onTriggerEmit(const TriggerEmitProductEvent&,
                                         Emitter<ProductState> out) {
  // Raised before publishing, because the feed compares the counter while it handles this very
  // state; the product list itself does not change.
  ++reemits_;
  out(state().copyWith({}));
  co_return;
}

// Publishes no state: the created item goes only to the callback, priced like a catalogue item. An
// answer without data and an exception both reach the callback as an error text with no item.
QCoro::Task<> ProductBloc::onCreateProduct(const CreateProductEvent& event, Emitter<ProductState>) {
  const auto callback = event.callback;
  const auto answerWith = [&callback](std::optional<QString> error, std::optional<Product> item) {
    if (callback) callback(std::move(error), std::move(item));
  };
  try {
    auto created = interactor_->createProduct(event.request);
    const BaseResponse<Product> answer = co_await std::move(created);
    if (!answer.data) {
      answerWith(QStringLiteral("error"), std::nullopt);
      co_return;
    }
    Product item = *answer.data;
    // The tax comes from the event, not from the answer, and has to be set before the amounts are
    // computed from the item.
    item.tax = event.tax;
    const PriceSession session = priceSession();
    item.taxAmount = ProductExt::taxAmountValue(item, session.isPriceIncludedTax, session);
    item.totalPrice = ProductExt::basePrice(item, session);
    item.priceWithoutDiscount = item.price;
    answerWith(std::nullopt, std::move(item));
  } catch (const std::exception& failure) {
    logger().e(QStringLiteral("ProductBloc: creating a quick-sale item failed"),
               errorText(failure));
    answerWith(errorText(failure), std::nullopt);
  }
}

// ---- live catalogue changes --------------------------------------------------------------

ProductBloc::CatalogChange ProductBloc::transformData(const PublishProductData& data) {
  CatalogChange change;
  // Any one of three things makes it a removal: a delete action, a hidden visibility, or channels
  // without `pos`, which an empty channel list also meets.
  change.isRemoved = data.action == CatalogActionEnum::delete_ ||
                     data.visibility == ItemVisibilityEnum::hidden ||
                     std::find(data.channels.begin(), data.channels.end(), ChannelEnum::pos) ==
                         data.channels.end();
  change.removedProductIds = data.productIds;
  for (const Product& item : data.products) {
    // An item without an id can be neither listed nor deleted.
    if (item.id) change.itemIds.push_back(*item.id);
    // A hidden item counts as a deletion. With A visible, B hidden and C in `productIds`,
    // `products` is A, `itemIds` is A and B, and `removedProductIds` is C and B.
    if (item.visibility == ItemVisibilityEnum::hidden) {
      if (item.id) change.removedProductIds.push_back(*item.id);
      continue;
    }
    Product decoded = item;
    decoded.name = decodeBase64Text(item.name);
    decoded.description = decodeBase64Text(item.description);
    change.products.push_back(std::move(decoded));
  }
  change.category.id = data.categoryId;
  change.category.name = decodeBase64Text(data.name);
  change.category.visibility = data.visibility;
  change.category.itemIds = change.itemIds;
  change.category.type = CategoryType::defaultType;
  change.category.jsonPriority = data.jsonPriority;
  return change;
}

// Works on a copy of the state's categories and writes nothing itself; onSyncProduct stores the
// result. A removal takes the ids out of every category, while an update touches only the category
// the message names. If that category is unknown, the products are still stored.
ProductBloc::CatalogWrites ProductBloc::handleProductChange(const CatalogChange& change) const {
  CatalogWrites writes;
  writes.categories = *state().categories;
  if (change.isRemoved) {
    writes.toDelete = change.removedProductIds;
    for (const Product& item : change.products)
      if (item.id) writes.toDelete.push_back(*item.id);
    for (Category& c : writes.categories)
      std::erase_if(c.itemIds, [&](const QString& id) {
        return std::find(writes.toDelete.begin(), writes.toDelete.end(), id) !=
               writes.toDelete.end();
      });
    return writes;
  }
  for (Category& c : writes.categories) {
    if (c.id != change.category.id) continue;
    // Rebuilt rather than appended to, which also clears old duplicates: A, B, A joined with B, C
    // gives A, B, C.
    std::vector<QString> ids;
    for (const QString& id : c.itemIds) appendOnce(ids, id);
    for (const QString& id : change.itemIds) appendOnce(ids, id);
    c.itemIds = std::move(ids);
    break;
  }
  writes.toStore = change.products;
  writes.toDelete = change.removedProductIds;
  return writes;
}

// Replaces a known category whole and in its place, so the order holds, and appends an unknown one
// at the end. A removal stores no products and deletes only the ids the message marks as removed.
ProductBloc::CatalogWrites ProductBloc::handleCategoryChange(const CatalogChange& change) const {
  CatalogWrites writes;
  writes.categories = *state().categories;
  const auto existing = std::find_if(writes.categories.begin(), writes.categories.end(),
                                     [&](const Category& c) { return c.id == change.category.id; });
  if (change.isRemoved) {
    if (existing != writes.categories.end()) writes.categories.erase(existing);
  } else {
    if (existing != writes.categories.end())
      *existing = change.category;
    else
      writes.categories.push_back(change.category);
    writes.toStore = change.products;
  }
  writes.toDelete = change.removedProductIds;
  return writes;
}

QCoro::Task<> ProductBloc::onSyncProduct(const SyncProductEvent& event, Emitter<ProductState> out) {
  if (!event.result.data) co_return;
  try {
    const bool isCategory = event.result.catalogType == CatalogTypeEnum::category;
    const CatalogChange change = transformData(*event.result.data);
    // Computed from the state before the first wait; the later steps write this result and do not
    // read the list again.
    CatalogWrites writes = isCategory ? handleCategoryChange(change) : handleProductChange(change);

    const auto shop = data_->getShop();
    const QString shopId = shop && shop->shopId ? *shop->shopId : QString();
    reportMissingShopId(shopId, QStringLiteral("ProductBloc.syncProduct"));
    if (!writes.toStore.empty()) {
      auto stored = data_->updateProducts(writes.toStore, shopId);
      co_await std::move(stored);
    }
    // Deleting comes after storing, so an id found in both lists ends up deleted.
    if (!writes.toDelete.empty()) {
      const QStringList ids(writes.toDelete.begin(), writes.toDelete.end());
      auto deleted = data_->deleteProductByIds(ids, shopId);
      co_await std::move(deleted);
    }
    auto saved = data_->saveCategories(writes.categories, shopId);
    co_await std::move(saved);
    // Checked only after the cache is written: a run that is done still completes its writes and
    // skips just the new state.
    if (out.isDone()) co_return;

    auto categories = makeSharedList(std::move(writes.categories));
    std::optional<Category> kept;
    // Stricter than getCategories: here the selection survives only while its category is visible,
    // not when it is unavailable.
    if (const auto& selected = state().category)
      for (const Category& c : *categories)
        if (c.id == selected->id && c.visibility == ItemVisibilityEnum::visible) {
          kept = c;
          break;
        }
    if (kept)
      out(state().copyWith({.categories = std::move(categories), .category = std::move(kept)}));
    else
      out(state().removeCategory(std::move(categories)));
    // The product list is not patched here; this load publishes it, and the throttle lets a burst
    // of messages share loads.
    add(GetProductsEvent{});
  } catch (const std::exception& failure) {
    // Writes finished before the failure stay in the cache, while the state keeps its old
    // categories.
    logger().e(QStringLiteral("ProductBloc: applying a catalogue change failed"),
               errorText(failure));
  }
}

// ---- the cart's view ----------------------------------------------------------------------

ProductCatalogueFeed::ProductCatalogueFeed(std::shared_ptr<ProductBloc> products)
    : products_(std::move(products)) {}

Subscription ProductCatalogueFeed::listenProducts(
    std::function<void(const SharedList<Product>&)> listener) {
  struct Forwarded {
    SharedList<Product> list;  // held, so that a new list never takes its address
    std::uint64_t reemits = 0;
  };
  auto last = std::make_shared<Forwarded>();
  // Starts from the current state, so a new listener is not called for the list already there,
  // only for what follows.
  last->list = products_->state().products;
  last->reemits = products_->reemits();
  // The bloc holds this listener, so a strong pointer inside it would keep the bloc alive through
  // itself.
  std::weak_ptr<ProductBloc> weak = products_;
  return products_->listen([weak, last, listener = std::move(listener)](const ProductState& s) {
    auto bloc = weak.lock();
    if (!bloc || s.status == ProductStatus::initial) return;
    // Compares identity, not content. A search keeps both list and counter and is skipped; a
    // scheduled re-emit keeps the list but moves the counter, say from 4 to 5, and passes.
    const bool newList = s.products != last->list;
    const bool reemitted = bloc->reemits() != last->reemits;
    if (!newList && !reemitted) return;
    // Recorded before the call, so a state published from within the listener is compared with the
    // new values.
    last->list = s.products;
    last->reemits = bloc->reemits();
    listener(s.products);
  });
}

}  // namespace zelmora
