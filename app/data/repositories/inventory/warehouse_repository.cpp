/*
 * Sends the warehouse list query and the warehouse writes through the shared GraphQL client and
 * turns their answers into plain results. The create and update calls build their request with one
 * shared template, and the writes leave it to inventory_writes::answered to read the Boolean under
 * the mutation's name. The two kinds of call treat errors differently: the list read logs and
 * raises again, while a write logs and answers false.
 */
#include "app/data/repositories/inventory/warehouse_repository.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "app/data/repositories/inventory/inventory_read_error.h"
#include "app/data/repositories/inventory/inventory_writes.h"

namespace zelmora {
namespace gql = inventory_gql;

namespace {

// Fills the fields that the create and update requests share, so both apply the same defaults: a
// missing name or phone number is sent as an empty string and a missing status as "active", on
// update too. The code is passed on as it is, set or not.
template <class Request>
Request warehouseInput(const WarehouseModel& warehouse) {
  Request request;
  request.name = warehouse.name.value_or(QString());
  request.phoneNumber = warehouse.phoneNumber.value_or(QString());
  request.status = warehouse.status.value_or(QStringLiteral("active"));
  request.code = warehouse.code;
  request.location = inventory_writes::locationInput(warehouse.location);
  return request;
}

}  // namespace

QCoro::Task<WarehouseListResult> WarehouseRepositoryImpl::getWarehouses(
    std::optional<QString> filter, int limit, int start) {
  try {
    const auto result = co_await gql::run<gql::GetWarehousesPaginated>(
        *client_,
        {.start = start, .limit = limit, .sort = QStringLiteral("name:asc"), .filter = filter});
    // A failure raises: an empty page would read as a shop without warehouses.
    if (result.hasException() || !result.parsedData())
      throw InventoryReadError(result.exception() ? result.exception()->toString().toStdString()
                                                  : "No data available");
    WarehouseListResult page;
    // This reference points into `result`, which must stay alive until the rows and the total have
    // been read.
    const Json& warehouses = (*result.parsedData())["getWarehouses"];
    for (const Json& entry : warehouses["data"])
      page.warehouses.push_back(WarehouseModel::fromJson(entry));
    // A total that is not a number throws here, so the page fails as a whole instead of being
    // returned with a wrong count.
    page.total = warehouses["total"].get<int>();
    co_return page;
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("WarehouseRepository.getWarehouses"),
               QString::fromUtf8(error.what()));
    // Raised again after logging, so the caller can tell a failed read from an empty list.
    throw;
  }
}

QCoro::Task<bool> WarehouseRepositoryImpl::createWarehouse(WarehouseModel warehouse) {
  try {
    const auto result = co_await gql::run<gql::CreateWarehouse>(
        *client_, {warehouseInput<gql::CreateWarehouseRequest>(warehouse)});
    co_return inventory_writes::answered(result, "createWarehouse");
  } catch (const std::exception& error) {
    logger().e(QString::fromUtf8(error.what()));
  }
  // Reached only after a caught exception, since the try block returns on its normal path.
  co_return false;
}

QCoro::Task<bool> WarehouseRepositoryImpl::updateWarehouse(WarehouseModel warehouse) {
  try {
    auto request = warehouseInput<gql::UpdateWarehouseRequest>(warehouse);
    // The id is the one field the shared template does not set; a model without an id sends an
    // empty string.
    request.id = warehouse.id.value_or(QString());
    const auto result = co_await gql::run<gql::UpdateWarehouse>(*client_, {std::move(request)});
    co_return inventory_writes::answered(result, "updateWarehouse");
  } catch (const std::exception& error) {
    logger().e(QString::fromUtf8(error.what()));
  }
  co_return false;
}

QCoro::Task<bool> WarehouseRepositoryImpl::deleteWarehouse(QString id) {
  try {
    const auto result = co_await gql::run<gql::DeleteWarehouse>(*client_, {id});
    co_return inventory_writes::answered(result, "deleteWarehouse");
  } catch (const std::exception& error) {
    logger().e(QString::fromUtf8(error.what()));
  }
  co_return false;
}

QCoro::Task<bool> WarehouseRepositoryImpl::syncWarehouses() {
  try {
    const auto result = co_await gql::run<gql::SyncWarehouse>(*client_);
    co_return inventory_writes::answered(result, "syncWarehouse");
  } catch (const std::exception& error) {
    logger().e(QString::fromUtf8(error.what()));
  }
  co_return false;
}

}  // namespace zelmora
