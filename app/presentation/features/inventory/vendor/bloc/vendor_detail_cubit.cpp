/*
 * Turns the vendor form's save and a row's delete into repository calls, handing each to the base
 * holder's `save` or `answer` with the name of the operation.
 */
#include "app/presentation/features/inventory/vendor/bloc/vendor_detail_cubit.h"

#include "app/data/repositories/inventory/vendor_repository.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

VendorDetailCubit::VendorDetailCubit(std::shared_ptr<VendorRepository> repository)
    : repository_(std::move(repository)) {}

QCoro::Task<bool> VendorDetailCubit::saveVendor(VendorModel vendor) {
  // Stays in the coroutine frame until the answer arrives, since the lambdas below use a bare
  // `this`.
  auto self = keepAlive();
  // Worked out before the capture below moves `vendor` away.
  const bool update = vendor.id && !vendor.id->isEmpty();
  co_return co_await save(
      [this, update, vendor = std::move(vendor)]() {
        return update ? repository_->updateVendor(vendor) : repository_->createVendor(vendor);
      },
      [] { return t().inventory().invVendorsSaveFailed(); },
      update ? u"VendorDetailCubit.updateVendor"_s : u"VendorDetailCubit.createVendor"_s);
}

QCoro::Task<bool> VendorDetailCubit::deleteVendor(QString id) {
  auto self = keepAlive();
  co_return co_await answer([this, id] { return repository_->deleteVendor(id); },
                            u"VendorDetailCubit.deleteVendor"_s);
}

}  // namespace zelmora
