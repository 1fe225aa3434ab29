/*
 * Loads the warehouse, unit and vendor lists through one template coroutine. The public methods
 * only choose the record type, the operation, the answer's root field and a word for the log;
 * readList runs the operation, decodes each entry with the record's fromJson, and either returns
 * the records or throws.
 */
#include "app/data/repositories/inventory/inventory_repository.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "app/data/repositories/inventory/inventory_read_error.h"

namespace zelmora {
namespace {

// The records under the root field of a list read. A failure is logged and raised: an empty list
// would read as a shop that has none.
template <class Record, class Operation>
QCoro::Task<std::vector<Record>> readList(GqlClient& client, const char* rootField,
                                          const char* what) {
  const inventory_gql::GqlOperationResult result = co_await inventory_gql::run<Operation>(client);
  try {
    if (!result.hasException() && result.parsedData()) {
      std::vector<Record> records;
      for (const Json& entry : (*result.parsedData())[rootField])
        records.push_back(Record::fromJson(entry));
      co_return records;
    }
  } catch (const std::exception& error) {
    // A decode failure is logged here and keeps its own type for the caller.
    logger().e(QString::fromUtf8(error.what()));
    throw;
  }
  // Reached on a refusal or missing data. The throw below stands outside the try, so it is not
  // logged twice.
  const QString reason =
      result.exception() ? result.exception()->toString() : QStringLiteral("No data available");
  logger().w(QStringLiteral("Failed to load %1: %2").arg(QLatin1String(what), reason));
  throw InventoryReadError(reason.toStdString());
}

}  // namespace

QCoro::Task<std::vector<WarehouseModel>> InventoryRepositoryImpl::getAllWarehouses() {
  // Not a coroutine itself: it hands on readList's task, which holds the client by reference, so
  // the client must outlive that task.
  return readList<WarehouseModel, inventory_gql::GetWarehouses>(*client_, "getAllWarehouses",
                                                                "warehouses");
}

QCoro::Task<std::vector<UnitModel>> InventoryRepositoryImpl::getAllUnits() {
  // The root field is the singular getAllUnit, unlike the method's name.
  return readList<UnitModel, inventory_gql::GetUnits>(*client_, "getAllUnit", "units");
}

QCoro::Task<std::vector<VendorModel>> InventoryRepositoryImpl::getAllVendors() {
  return readList<VendorModel, inventory_gql::GetVendors>(*client_, "getAllVendors", "vendors");
}

}  // namespace zelmora
