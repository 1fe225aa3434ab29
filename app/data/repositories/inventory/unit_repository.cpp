/*
 * Sends the creation, change and removal of a unit, and asks whether a unit code is already taken.
 * The writes leave the judging of the answer to answered(), while the code check reads a nested
 * flag of its own. Whatever is thrown on the way is logged under the method's name and ends in
 * false.
 */
#include "app/data/repositories/inventory/unit_repository.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "app/data/repositories/inventory/inventory_writes.h"

namespace zelmora {
namespace gql = inventory_gql;

namespace {

void logFailure(const char* operation, const std::exception& error) {
  logger().e(QStringLiteral("UnitRepository.%1").arg(QLatin1String(operation)),
             QString::fromUtf8(error.what()));
}

}  // namespace

QCoro::Task<bool> UnitRepositoryImpl::createUnit(UnitModel unit) {
  try {
    const auto result = co_await gql::run<gql::CreateUnit>(
        *client_, {{unit.name.value_or(QString()), unit.code.value_or(QString())}});
    // A failure carried by the result gives false without a log line; an answer that throws while
    // being parsed is logged below.
    co_return inventory_writes::answered(result, "createUnit");
  } catch (const std::exception& error) {
    logFailure("createUnit", error);
  }
  co_return false;
}

QCoro::Task<bool> UnitRepositoryImpl::updateUnit(UnitModel unit) {
  try {
    // The input is filled by position, so name, code and id must keep the order of its fields. An
    // absent id goes out as empty text.
    const auto result = co_await gql::run<gql::UpdateUnit>(
        *client_, {{unit.name.value_or(QString()), unit.code.value_or(QString()),
                    unit.id.value_or(QString())}});
    co_return inventory_writes::answered(result, "updateUnit");
  } catch (const std::exception& error) {
    logFailure("updateUnit", error);
  }
  co_return false;
}

QCoro::Task<bool> UnitRepositoryImpl::deleteUnit(QString id) {
  try {
    const auto result = co_await gql::run<gql::DeleteUnit>(*client_, {id});
    co_return inventory_writes::answered(result, "deleteUnit");
  } catch (const std::exception& error) {
    logFailure("deleteUnit", error);
  }
  co_return false;
}

QCoro::Task<bool> UnitRepositoryImpl::isDuplicateCode(QString code) {
  try {
    const auto result = co_await gql::run<gql::GetDuplicateCode>(*client_, {code});
    if (result.hasException() || !result.parsedData()) co_return false;
    // get<bool>() throws when the flag is not a boolean; the catch then makes it false, the same
    // as a code that is free.
    co_return (*result.parsedData())["getDuplicateCode"]["isDuplicate"].get<bool>();
  } catch (const std::exception& error) {
    logFailure("isDuplicateCode", error);
  }
  co_return false;
}

}  // namespace zelmora
