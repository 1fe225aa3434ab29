#pragma once

// The print failures of every order, for the order screens and the reprint: per order the last
// failure of each station that failed for it, in the order recorded. The value is replaced as a
// whole on every change (so screens bind it) and saved at once in "kitchenPrintFailures".

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/data/models/kitchen_print_failure.h"
#include "app/presentation/common/printer/print_job_sinks.h"

namespace zelmora {

class DataManager;

// Order id to its records, orders in first-recorded order.
using PrintFailureOrders = std::vector<std::pair<QString, std::vector<KitchenPrintFailure>>>;

struct PrintFailureMap {
  std::shared_ptr<const PrintFailureOrders> orders = std::make_shared<const PrintFailureOrders>();

  // The order's records, or none.
  const std::vector<KitchenPrintFailure>* find(const QString& orderId) const;
  bool empty() const { return orders->empty(); }
  // Every change is a new value, also one that ends up with the same records.
  bool operator==(const PrintFailureMap& other) const { return orders == other.orders; }
};

class PrintFailureCubit : public Cubit<PrintFailureMap>, public PrintFailureStore {
 public:
  // Reads the stored records; none: nothing is read or saved.
  explicit PrintFailureCubit(std::shared_ptr<DataManager> data);

  void recordPrintFailure(const POSPrinterDevice& station, const QString& error,
                          const std::optional<std::vector<QString>>& itemIds,
                          const QString& orderId, PrintJobType printType,
                          const std::optional<PrintReprintContent>& reprint) override;
  void clearPrintFailure(const QString& orderId,
                         const std::optional<QString>& deviceId = std::nullopt) override;
  // At logout and account switch.
  void clearAllPrintFailures();
  std::vector<KitchenPrintFailure> getFailuresForOrder(const QString& orderId) const;
  // The order's record of one station, or none.
  std::optional<KitchenPrintFailure> failureOf(const QString& orderId,
                                               const QString& deviceId) const;

 private:
  void loadPrintFailures();
  void persistPrintFailures();
  void replace(PrintFailureOrders next);

  std::shared_ptr<DataManager> data_;
};

}  // namespace zelmora
