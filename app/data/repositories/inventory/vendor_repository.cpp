/*
 * Sends the creation, change and removal of a vendor and reduces each answer to a bool, logging
 * what is thrown on the way.
 */
#include "app/data/repositories/inventory/vendor_repository.h"

#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "app/data/repositories/inventory/inventory_writes.h"

namespace zelmora {
namespace gql = inventory_gql;

QCoro::Task<bool> VendorRepositoryImpl::createVendor(VendorModel vendor) {
  try {
    // An absent name or phone number goes out as empty text, while the code is handed over as the
    // model holds it, with no default put in its place.
    const auto result = co_await gql::run<gql::CreateVendor>(
        *client_, {{.location = inventory_writes::locationInput(vendor.location),
                    .name = vendor.name.value_or(QString()),
                    .phoneNumber = vendor.phoneNumber.value_or(QString()),
                    .code = vendor.code}});
    // Called inside the try because reading the answer can throw; a failure that the result
    // carries gives false without a log line.
    co_return inventory_writes::answered(result, "createVendor");
  } catch (const std::exception& error) {
    logger().e(QString::fromUtf8(error.what()));
  }
  co_return false;
}

QCoro::Task<bool> VendorRepositoryImpl::updateVendor(VendorModel vendor) {
  try {
    // The same fields as for a creation plus the id, which becomes empty text when the model has
    // none; nothing here stops such a call.
    const auto result = co_await gql::run<gql::UpdateVendor>(
        *client_, {{.location = inventory_writes::locationInput(vendor.location),
                    .name = vendor.name.value_or(QString()),
                    .phoneNumber = vendor.phoneNumber.value_or(QString()),
                    .code = vendor.code,
                    .id = vendor.id.value_or(QString())}});
    co_return inventory_writes::answered(result, "updateVendor");
  } catch (const std::exception& error) {
    logger().e(QString::fromUtf8(error.what()));
  }
  co_return false;
}

QCoro::Task<bool> VendorRepositoryImpl::deleteVendor(QString id) {
  try {
    const auto result = co_await gql::run<gql::DeleteVendor>(*client_, {id});
    co_return inventory_writes::answered(result, "deleteVendor");
  } catch (const std::exception& error) {
    // The log line holds the error text alone, without the name of the operation.
    logger().e(QString::fromUtf8(error.what()));
  }
  co_return false;
}

}  // namespace zelmora
