/*
 * Pages through a shop's orders and keeps them as days of shared, immutable order pointers. A load
 * resolves its filters against the state, emits them, awaits the server and merges the answer into
 * the days; refreshing one order and taking in a new online one change the same days. Changes copy
 * the vector of days and rebuild only the lists they touch, so earlier states stay intact. Loads
 * of a first page raise generation_, which outdates the loads still waiting. The advanced filters
 * of the latest load outlive the cubit in a static.
 */
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"

#include <QtCore/QSet>
#include <algorithm>
#include <iterator>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/logger.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// One set for the whole process, created on first use: a load on one cubit decides what the next
// cubit starts with.
PosOrderAdvancedFilters& remembered() {
  static PosOrderAdvancedFilters filters;
  return filters;
}

template <class T>
std::optional<T> resolve(const FilterProvider<T>& provider, const std::optional<T>& current) {
  // An absent provider keeps the current value, while a provider that returns none clears it; a
  // plain optional could not tell the two apart.
  return provider ? provider() : current;
}

// Highest number first, with a missing number counted as 0: 12, none, 7 sorts to 12, 7, none.
bool byNumber(const PosOrder& a, const PosOrder& b) {
  return a.incrementId.value_or(0) > b.incrementId.value_or(0);
}

using Shared = SharedItems<PosOrder>::Item;

bool sharedByNumber(const Shared& a, const Shared& b) {
  return byNumber(*a, *b);
}

// The orders of a day with one more, in number order; the others stay shared.
SharedItemList<PosOrder> withOrder(const SharedItems<PosOrder>& listed, PosOrder order) {
  std::vector<Shared> items = listed.items();
  items.push_back(std::make_shared<const PosOrder>(std::move(order)));
  std::stable_sort(items.begin(), items.end(), sharedByNumber);
  return makeSharedItems(SharedItems<PosOrder>(std::move(items)));
}

// The days as a vector to change; each day's list still shared with the old state.
std::vector<PosOrderDay> daysOf(const PosOrderDays& days) {
  return days ? *days : std::vector<PosOrderDay>{};
}

// Collects `order` for its day, opening a new last day for it when none is listed.
void addToDay(std::vector<PosOrderDay>& days, const PosOrder& order, const QString& key,
              std::vector<std::vector<Shared>>& fresh, std::vector<std::size_t>& touchedIndex) {
  const auto found = std::find_if(days.begin(), days.end(),
                                  [&](const PosOrderDay& day) { return day.key == key; });
  // Days are remembered by index because push_back may move the vector's elements. For a new day
  // the size before the push is the index it gets.
  const std::size_t index =
      found == days.end() ? days.size() : static_cast<std::size_t>(found - days.begin());
  if (found == days.end()) days.push_back(PosOrderDay{key, makeSharedItems<PosOrder>()});
  auto shared = std::make_shared<const PosOrder>(order);
  const auto seen = std::find(touchedIndex.begin(), touchedIndex.end(), index);
  // fresh[i] holds the new orders of the day touchedIndex[i], so the two vectors have to grow
  // together.
  if (seen == touchedIndex.end()) {
    touchedIndex.push_back(index);
    fresh.push_back({std::move(shared)});
  } else {
    fresh[static_cast<std::size_t>(seen - touchedIndex.begin())].push_back(std::move(shared));
  }
}

// A day's listed orders with new ones, in number order as a stable sort of the two after each
// other would give. The listed orders stay shared: only their pointers are copied, each where it
// lands in a day listed in order (the usual case), rather than copied, grown and sorted whole.
SharedItems<PosOrder> withOrders(const SharedItems<PosOrder>& listed, std::vector<Shared> added) {
  const std::vector<Shared>& before = listed.items();
  std::vector<Shared> out;
  out.reserve(before.size() + added.size());
  if (!std::is_sorted(before.begin(), before.end(), sharedByNumber)) {
    out = before;
    std::move(added.begin(), added.end(), std::back_inserter(out));
    std::stable_sort(out.begin(), out.end(), sharedByNumber);
    return SharedItems<PosOrder>(std::move(out));
  }
  // std::merge needs both ranges sorted by the same comparison and takes from the first on a tie.
  // Listed 9, 5 with added 5, 7 gives 9, 7, the listed 5, then the added 5.
  std::stable_sort(added.begin(), added.end(), sharedByNumber);
  std::merge(before.begin(), before.end(), std::make_move_iterator(added.begin()),
             std::make_move_iterator(added.end()), std::back_inserter(out), sharedByNumber);
  return SharedItems<PosOrder>(std::move(out));
}

}  // namespace

PosOrderCubit::PosOrderCubit(std::shared_ptr<PosOrderInteractor> interactor)
    : Cubit([] {
        // The base is constructed from a finished state, so the remembered filters are there from
        // the start without an emission.
        PosOrderState initial;
        initial.setAdvancedFilters(remembered());
        return initial;
      }()),
      interactor_(std::move(interactor)) {}

PosOrderAdvancedFilters PosOrderCubit::rememberedFilters() {
  return remembered();
}

void PosOrderCubit::forgetRememberedFilters() {
  remembered() = {};
}

QString PosOrderCubit::dayKey(const PosOrder& order) {
  return QString::fromStdString(DateTimeUtils::startOfDay(order.createdAt).toIso8601String());
}

PosOrderDays PosOrderCubit::merged(const PosOrderDays& days, const std::vector<PosOrder>& orders) {
  // Only a live weak pointer to these very days proves the ids are theirs.
  if (listed_.days.lock() != days || !days) {
    listed_.ids.clear();
    if (days)
      for (const PosOrderDay& day : *days)
        if (day.orders)
          for (const PosOrder& order : *day.orders)
            listed_.ids.insert(order.id.value_or(QString()));
  }
  QSet<QString>& listed = listed_.ids;

  std::vector<PosOrderDay> next = daysOf(days);
  // New lists for the touched days only, in the order first touched.
  std::vector<std::vector<Shared>> fresh;
  std::vector<std::size_t> touchedIndex;
  for (const PosOrder& order : orders) {
    const QString id = order.id.value_or(QString());
    // Inserting while looping also drops a repeat within `orders` itself. Orders without an id
    // share the empty text, so only the first of them gets in.
    if (listed.contains(id)) continue;
    listed.insert(id);
    addToDay(next, order, dayKey(order), fresh, touchedIndex);
  }
  // Nothing new: the same pointer goes back, and the id set stays valid for it.
  if (touchedIndex.empty()) {
    listed_.days = days;
    return days;
  }
  for (std::size_t i = 0; i < touchedIndex.size(); ++i) {
    PosOrderDay& day = next[touchedIndex[i]];
    day.orders = makeSharedItems(
        withOrders(day.orders ? *day.orders : SharedItems<PosOrder>{}, std::move(fresh[i])));
  }
  PosOrderDays result = makeSharedList(std::move(next));
  // The ids now include the added orders, so they are tied to the new days. A change made
  // elsewhere, such as onRefreshOrder, yields another pointer and forces a rebuild at the next
  // merge.
  listed_.days = result;
  return result;
}

QCoro::Task<> PosOrderCubit::onGetPosOrders(QString shopId) {
  GetPosOrdersArgs args;
  return onGetPosOrders(std::move(shopId), std::move(args));
}

QCoro::Task<> PosOrderCubit::onGetPosOrders(QString shopId, GetPosOrdersArgs args) {
  // Held in the coroutine's frame, since members are used again after the await.
  auto self = keepAlive();
  const PosOrderState current = state();
  const int page = args.pageIndex.value_or(current.page + 1);

  PosOrderState resolved = current;
  resolved.currentStatus = args.orderStatus.value_or(current.currentStatus);
  resolved.currentType = args.type.value_or(current.currentType);
  if (args.date) resolved.currentDate = args.date;
  resolved.filter = args.filter.value_or(current.filter);
  resolved.tableGroupId = resolve(args.tableGroupId, current.tableGroupId);
  resolved.tableId = resolve(args.tableId, current.tableId);
  resolved.tableIds = resolve(args.tableIds, current.tableIds);
  resolved.employeeCreatedId = resolve(args.employeeCreatedId, current.employeeCreatedId);
  resolved.employeeManageId = resolve(args.employeeManageId, current.employeeManageId);
  // Stored before the request goes out, so the filters of a load that fails are remembered too.
  remembered() = resolved.advancedFilters();

  // A first page starts the list over. Only it raises the generation; later pages carry the
  // current one. If page 3 is awaited under generation 4 and a new filter loads page 1, the
  // counter becomes 5 and the answer to page 3 is discarded.
  if (page == 1) {
    ++generation_;
    resolved.status = PosOrderStatus::loading;
    resolved.mapOrders = makeSharedList<PosOrderDay>();
    resolved.hasReachMax = false;
    resolved.total = 0;
  }
  const std::uint64_t generation = generation_;
  emitState(resolved);

  std::optional<DateTime> date;
  if (resolved.currentDate && DateTimeUtils::isDate(*resolved.currentDate))
    date = DateTimeUtils::parseDateFromString(*resolved.currentDate).toUtc();
  std::optional<std::vector<QString>> tableIds;
  // Table ids are left out for to-go orders, but stay in the state and apply again once the type
  // changes back.
  if (resolved.currentType != PosOrderTypeEnum::to_go && resolved.tableIds &&
      !resolved.tableIds->empty())
    tableIds = resolved.tableIds;
  std::optional<QString> type;
  if (resolved.currentType != PosOrderTypeEnum::all)
    type = QString::fromUtf8(toJson(resolved.currentType));

  const Completion callback = args.callback;
  auto done = [&callback](std::optional<QString> error) {
    if (callback) callback(std::move(error));
  };
  auto interactor = interactor_;
  std::optional<BaseResponse<PaginationResponse<PosOrder>>> response;
  std::exception_ptr failure;
  try {
    response = co_await interactor->getPosOrders(
        date, resolved.employeeCreatedId, resolved.filter, true,
        QString::fromUtf8(toJson(resolved.currentStatus)), page, PosOrderState::kPageSize,
        resolved.employeeManageId, shopId, tableIds, type);
  } catch (...) {
    failure = std::current_exception();
  }
  // Tested before the failure, so an error of an outdated load is neither shown nor allowed to
  // turn the newer load's status into failure.
  if (generation != generation_) {
    done(std::nullopt);  // superseded by a newer first page
    co_return;
  }
  if (failure) {
    HandleErrorOptions options;
    options.callback = [&](const QString& message) { done(message); };
    options.additionalCallback = [this] {
      PosOrderState failed = state();
      failed.status = PosOrderStatus::failure;
      emitState(std::move(failed));
    };
    handleError(failure, std::nullopt, options);
    co_return;
  }

  std::vector<PosOrder> orders;
  std::int64_t serverTotal = 0;
  if (response->data) {
    if (response->data->data) orders = std::move(*response->data->data);
    serverTotal = response->data->total;
  }
  const PosOrderState before = state();
  // Counts the orders received so far, not the server's total. With 20 before and 10 in this page,
  // `loaded` is 30, and a server total of 30 ends the paging. An empty page ends it whatever the
  // total says, so that scrolling does not ask for ever.
  const int loaded = static_cast<int>(orders.size()) + (page == 1 ? 0 : before.total);
  PosOrderState next = before;
  next.status = PosOrderStatus::success;
  next.page = page;
  next.hasReachMax = loaded >= serverTotal || orders.empty();
  next.total = loaded;
  if (next.currentStatus == PosOrderStatusEnum::waiting ||
      next.currentStatus == PosOrderStatusEnum::all)
    next.hasNewOrder = false;
  // The status and counts go out first with the days as they were. The merge then starts from the
  // days the state holds after that emission.
  emitState(next);
  next.mapOrders = merged(state().mapOrders, orders);
  emitState(std::move(next));
  done(std::nullopt);
}

QCoro::Task<std::optional<PosOrder>> PosOrderCubit::readOrder(QString orderId, QString what) {
  auto interactor = interactor_;
  try {
    auto response = co_await interactor->getPosOrderDetail(orderId);
    // Only an exception is logged; an answer without data gives none silently.
    co_return std::move(response.data);
  } catch (...) {
    logger().e(u"[PosOrderCubit] "_s + what + u" failed: "_s +
               failureText(std::current_exception()));
  }
  co_return std::nullopt;
}

QCoro::Task<> PosOrderCubit::onRefreshOrder(QString orderId) {
  auto self = keepAlive();
  const std::optional<PosOrder> fetched = co_await readOrder(orderId, u"refresh of "_s + orderId);
  if (!fetched) co_return;

  // Read from the state after the await, so pages merged in the meantime are kept.
  std::vector<PosOrderDay> days = daysOf(state().mapOrders);
  const QString key = dayKey(*fetched);
  const QString id = fetched->id.value_or(QString());
  PosOrder replacement = *fetched;
  std::optional<std::size_t> listedDay;
  std::size_t position = 0;
  for (std::size_t d = 0; d < days.size() && !listedDay; ++d) {
    const auto& list = *days[d].orders;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].id.value_or(QString()) == id) {
        listedDay = d;
        position = i;
        // The listed row is the base and takes only the transactions from the fetched order; the
        // fetched order is used whole only when no row has its id.
        replacement = list[i];
        replacement.orderTransactions = fetched->orderTransactions;
        break;
      }
  }
  // Looks the day up afresh at the time of the call, which matters after a day has been erased. It
  // reads `replacement`, so it must not run once that has been moved from.
  auto addToOwnDay = [&] {
    const auto found = std::find_if(days.begin(), days.end(),
                                    [&](const PosOrderDay& day) { return day.key == key; });
    if (found == days.end()) {
      days.push_back(PosOrderDay{key, makeSharedItems(std::vector<PosOrder>{replacement})});
      return;
    }
    found->orders = withOrder(*found->orders, replacement);
  };
  if (!listedDay) {
    addToOwnDay();
  } else if (days[*listedDay].key == key) {
    SharedItems<PosOrder> list = *days[*listedDay].orders;
    // The row keeps its number from the old row, so its place in the order still holds and no sort
    // is needed.
    list.replace(position, std::move(replacement));
    days[*listedDay].orders = makeSharedItems(std::move(list));
  } else {
    // The fetched creation time points to another day. The row leaves the old day first, and a day
    // left empty goes too; from then on listedDay may name a different day.
    SharedItems<PosOrder> list = *days[*listedDay].orders;
    list.erase(position);
    if (list.empty())
      days.erase(days.begin() + static_cast<std::ptrdiff_t>(*listedDay));
    else
      days[*listedDay].orders = makeSharedItems(std::move(list));
    addToOwnDay();
  }
  PosOrderState next = state();
  next.mapOrders = makeSharedList(std::move(days));
  emitState(std::move(next));
}

QCoro::Task<> PosOrderCubit::onNewWaitingOrder(QString orderId) {
  auto self = keepAlive();
  const std::optional<PosOrder> order =
      co_await readOrder(orderId, u"new online order "_s + orderId);
  // The order is read before it is shown, because it may have left the waiting status since it was
  // announced.
  if (!order || order->status != OrderStatusEnum::waiting) co_return;
  PosOrderState next = state();
  const bool listsOnline = next.currentStatus == PosOrderStatusEnum::waiting ||
                           next.currentStatus == PosOrderStatusEnum::all;
  const bool toGo = order->toGo.value_or(false);
  // A missing to-go flag counts as dine-in, and the type `all` fits both kinds.
  const bool typeMisfits = (toGo && next.currentType == PosOrderTypeEnum::dine_in) ||
                           (!toGo && next.currentType == PosOrderTypeEnum::to_go);
  if (!listsOnline || typeMisfits) {
    // An order outside the current view only raises the flag, which the next successful load under
    // waiting or all lowers again.
    next.hasNewOrder = true;
  } else {
    next.mapOrders = merged(next.mapOrders, {*order});
  }
  emitState(std::move(next));
}

}  // namespace zelmora
