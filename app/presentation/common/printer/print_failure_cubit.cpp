/*
 * Keeps the failed station prints of each order as the cubit's state and mirrors them to the
 * preferences as JSON. Published lists are never altered: a change copies the orders, edits the
 * copy and hands it to replace(), which emits it and then saves. The constructor loads what was
 * stored. Expired records are dropped on loading, recording and saving, but the getters do not
 * filter, so one may still be returned until the next such sweep of the state.
 */
#include "app/presentation/common/printer/print_failure_cubit.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "app/common/json/json_codec.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"

namespace zelmora {

namespace {

void removeStation(std::vector<KitchenPrintFailure>& records, const QString& deviceId) {
  records.erase(
      std::remove_if(records.begin(), records.end(),
                     [&](const KitchenPrintFailure& f) { return f.device.id == deviceId; }),
      records.end());
}

// The iterator points into the vector passed in and is invalid once that vector grows.
PrintFailureOrders::iterator findOrder(PrintFailureOrders& orders, const QString& orderId) {
  return std::find_if(orders.begin(), orders.end(),
                      [&](const auto& entry) { return entry.first == orderId; });
}

// A coroutine of its own, with the DataManager held by value, so a save under way does not depend
// on the cubit. It catches errors here because its caller does not wait for it.
QCoro::Task<> saveText(std::shared_ptr<DataManager> data, QString text) {
  try {
    co_await data->preferences().saveKitchenPrintFailures(std::move(text));
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("Failed to persist kitchen print failures"),
               QString::fromUtf8(error.what()));
  }
}

}  // namespace

// Returns null for an unknown order. The pointer leads into the shared snapshot and is good only
// as long as something holds that snapshot.
const std::vector<KitchenPrintFailure>* PrintFailureMap::find(const QString& orderId) const {
  const auto it = std::find_if(orders->begin(), orders->end(),
                               [&](const auto& entry) { return entry.first == orderId; });
  return it == orders->end() ? nullptr : &it->second;
}

PrintFailureCubit::PrintFailureCubit(std::shared_ptr<DataManager> data)
    : Cubit(PrintFailureMap{}), data_(std::move(data)) {
  loadPrintFailures();
}

void PrintFailureCubit::recordPrintFailure(const POSPrinterDevice& station, const QString& error,
                                           const std::optional<std::vector<QString>>& itemIds,
                                           const QString& orderId, PrintJobType printType,
                                           const std::optional<PrintReprintContent>& reprint) {
  if (orderId.isEmpty()) return;
  const qint64 now = Clock::instance().nowMicroseconds();
  // Rebuilds the list without expired records, for all orders and against one `now`; an order left
  // with none disappears.
  PrintFailureOrders next;
  for (const auto& [id, records] : *state().orders) {
    std::vector<KitchenPrintFailure> kept;
    std::copy_if(records.begin(), records.end(), std::back_inserter(kept),
                 [now](const KitchenPrintFailure& f) { return !f.isExpired(now); });
    if (!kept.empty()) next.emplace_back(id, std::move(kept));
  }
  KitchenPrintFailure record;
  record.orderId = orderId;
  record.device = station;
  record.printType = printType;
  record.error = error;
  record.timestamp = now;
  record.itemIds = itemIds.value_or(std::vector<QString>{});
  record.reprint = reprint;
  auto order = findOrder(next, orderId);
  if (order == next.end()) {
    next.emplace_back(orderId, std::vector<KitchenPrintFailure>{});
    // Taken anew, because emplace_back() may have moved the elements.
    order = std::prev(next.end());
  }
  // One record per station and order, the newest last: with S1 and S2 on file, a new failure of S1
  // leaves S2, then S1.
  removeStation(order->second, station.id);
  order->second.push_back(std::move(record));
  replace(std::move(next));
}

void PrintFailureCubit::clearPrintFailure(const QString& orderId,
                                          const std::optional<QString>& deviceId) {
  // Nothing on file means no new state and no write, which is the usual case after a successful
  // print.
  if (orderId.isEmpty() || !state().find(orderId)) return;
  PrintFailureOrders next = *state().orders;
  auto order = findOrder(next, orderId);
  if (deviceId) removeStation(order->second, *deviceId);
  // No order stays with an empty list. Clearing S1 where it is the only record removes the order,
  // as does a call without a deviceId.
  if (!deviceId || order->second.empty()) next.erase(order);
  replace(std::move(next));
}

// The empty state also makes persistPrintFailures() remove the stored value.
void PrintFailureCubit::clearAllPrintFailures() {
  replace({});
}

// Returns a copy, which later state changes do not affect; empty for an unknown order.
std::vector<KitchenPrintFailure> PrintFailureCubit::getFailuresForOrder(
    const QString& orderId) const {
  const auto* records = state().find(orderId);
  return records ? *records : std::vector<KitchenPrintFailure>{};
}

std::optional<KitchenPrintFailure> PrintFailureCubit::failureOf(const QString& orderId,
                                                                const QString& deviceId) const {
  const auto* records = state().find(orderId);
  if (!records) return std::nullopt;
  const auto it = std::find_if(records->begin(), records->end(), [&](const KitchenPrintFailure& f) {
    return f.device.id == deviceId;
  });
  return it == records->end() ? std::nullopt : std::optional<KitchenPrintFailure>(*it);
}

// The order matters: persistPrintFailures() reads state(), so the new list must be emitted first.
void PrintFailureCubit::replace(PrintFailureOrders next) {
  emitState(PrintFailureMap{std::make_shared<const PrintFailureOrders>(std::move(next))});
  persistPrintFailures();
}

void PrintFailureCubit::loadPrintFailures() {
  if (!data_) return;
  try {
    const std::optional<QString> stored = data_->preferences().getKitchenPrintFailures();
    if (!stored || stored->isEmpty()) return;
    const Json root = parseJson(stored->toStdString());
    if (!root.is_object()) return;
    const qint64 now = Clock::instance().nowMicroseconds();
    PrintFailureOrders loaded;
    // Set when stored records are left out, so that the storage is rewritten once after loading.
    bool changed = false;
    for (const auto& [key, value] : root.items()) {
      // Not an array: dropped at the next save, without one of its own.
      if (!value.is_array()) continue;
      std::vector<KitchenPrintFailure> records;
      for (const Json& element : value) {
        if (!element.is_object()) continue;
        try {
          KitchenPrintFailure record = KitchenPrintFailure::fromJson(element);
          if (record.isExpired(now)) {
            changed = true;
            continue;
          }
          records.push_back(std::move(record));
        } catch (const std::exception&) {
          changed = true;  // an unreadable record goes alone
        }
      }
      // Covers an empty stored list as well as one whose records were all expired or unreadable.
      if (records.empty()) {
        changed = true;
        continue;
      }
      loaded.emplace_back(QString::fromStdString(key), std::move(records));
    }
    // Emitted directly, not through replace(), which would write back even an unchanged list.
    emitState(PrintFailureMap{std::make_shared<const PrintFailureOrders>(std::move(loaded))});
    if (changed) persistPrintFailures();
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("Failed to load kitchen print failures"),
               QString::fromUtf8(error.what()));
  }
}

void PrintFailureCubit::persistPrintFailures() {
  if (!data_) return;
  try {
    // Filters once more, as records may have expired since they entered the state; the state
    // itself is not changed here.
    const qint64 now = Clock::instance().nowMicroseconds();
    Json root = Json::object();
    for (const auto& [orderId, records] : *state().orders) {
      Json list = Json::array();
      for (const KitchenPrintFailure& record : records) {
        if (!record.isExpired(now)) list.push_back(record.toJson());
      }
      if (!list.empty()) root[orderId.toStdString()] = std::move(list);
    }
    // With nothing left to keep, the entry is removed instead of storing an empty object.
    if (root.empty()) {
      data_->preferences().removeKitchenPrintFailures();
      return;
    }
    // The text is complete before the save starts, so later changes of state cannot alter what
    // this save writes.
    unawaited(saveText(data_, QString::fromStdString(dumpJson(root))));
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("Failed to persist kitchen print failures"),
               QString::fromUtf8(error.what()));
  }
}

}  // namespace zelmora
