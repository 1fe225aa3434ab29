/*
 * Sends the material operations through one shared client and decodes what comes back. The page
 * read and the other calls part ways on failure: getIngredients logs and rethrows, while the
 * writes and the SKU check turn a caught exception into false. Decoding stays inside the try
 * blocks, so a badly shaped answer that throws takes the same path as a failed request.
 */
#include "app/data/repositories/inventory/ingredient_repository.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "app/data/repositories/inventory/inventory_read_error.h"
#include "app/data/repositories/inventory/inventory_writes.h"

namespace zelmora {
namespace gql = inventory_gql;

namespace {

// The error with the caller's stack (the logger adds it to an error line).
void logIngredientFailure(const char* operation, const std::exception& error) {
  // The tag joins class and method, as in IngredientRepository.getIngredients. The operation is
  // read as Latin-1, so keep it plain ASCII; the error text is read as UTF-8.
  logger().e(QStringLiteral("IngredientRepository.%1").arg(QLatin1String(operation)),
             QString::fromUtf8(error.what()));
}

}  // namespace

QCoro::Task<IngredientListModel> IngredientRepositoryImpl::getIngredients(
    int limit, int start, std::optional<QString> filter) {
  try {
    // The signature has limit first, the variables have start first; the designated names keep
    // them apart, so getIngredients(20, 40) asks for limit 20 from start 40.
    const auto result = co_await gql::run<gql::GetIngredients>(
        *client_, {.start = start, .limit = limit, .filter = std::move(filter)});
    // A failure raises: an empty page would read as a shop without materials.
    if (result.hasException() || !result.parsedData())
      throw InventoryReadError(result.exception() ? result.exception()->toString().toStdString()
                                                  : "No data available");
    IngredientListModel page;
    const Json& materials = (*result.parsedData())["getIngredients"];
    for (const Json& entry : materials["data"])
      page.data.push_back(IngredientModel::fromJson(entry));
    page.total = materials["total"].get<int>();
    co_return page;
  } catch (const std::exception& error) {
    logIngredientFailure("getIngredients", error);
    // A bare throw keeps the original type, so callers can still tell InventoryReadError from a
    // decode error.
    throw;
  }
}

QCoro::Task<bool> IngredientRepositoryImpl::createIngredient(gql::CreateIngredientRequest request) {
  try {
    const auto result = co_await gql::run<gql::CreateIngredient>(*client_, {std::move(request)});
    // Called within the try, so an exception from it also ends as false.
    co_return inventory_writes::answered(result, "createIngredient");
  } catch (const std::exception& error) {
    logIngredientFailure("createIngredient", error);
  }
  co_return false;
}

QCoro::Task<bool> IngredientRepositoryImpl::updateIngredient(gql::UpdateIngredientRequest request) {
  try {
    const auto result = co_await gql::run<gql::UpdateIngredient>(*client_, {std::move(request)});
    co_return inventory_writes::answered(result, "updateIngredient");
  } catch (const std::exception& error) {
    logIngredientFailure("updateIngredient", error);
  }
  co_return false;
}

QCoro::Task<bool> IngredientRepositoryImpl::deleteIngredient(QString id) {
  try {
    const auto result = co_await gql::run<gql::DeleteIngredient>(*client_, {std::move(id)});
    co_return inventory_writes::answered(result, "deleteIngredient");
  } catch (const std::exception& error) {
    logIngredientFailure("deleteIngredient", error);
  }
  co_return false;
}

QCoro::Task<bool> IngredientRepositoryImpl::isDuplicateSku(QString sku) {
  try {
    const auto result = co_await gql::run<gql::GetDuplicateSku>(*client_, {std::move(sku)});
    // A refusal or an answer without data gives false with no log line here, while a caught
    // exception is logged first. False therefore does not prove that the SKU is free.
    if (result.hasException() || !result.parsedData()) co_return false;
    co_return (*result.parsedData())["getDuplicateSku"]["isDuplicate"].get<bool>();
  } catch (const std::exception& error) {
    logIngredientFailure("isDuplicateSku", error);
  }
  co_return false;
}

}  // namespace zelmora
