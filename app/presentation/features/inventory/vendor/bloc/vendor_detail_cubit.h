#pragma once

// The vendor form's state holder: a save (an update when the vendor has an id, else a create)
// publishes its progress; a delete only answers. Every operation answers yes or no; a thrown
// error is logged with its stack and never escapes.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>

#include "app/data/models/inventory/vendor_model.h"
#include "app/presentation/features/inventory/common/bloc/detail_save_cubit.h"

namespace zelmora {

class VendorRepository;

using VendorDetailStatus = DetailSaveStatus;
using VendorDetailState = DetailSaveState;

class VendorDetailCubit : public DetailSaveCubit {
 public:
  explicit VendorDetailCubit(std::shared_ptr<VendorRepository> repository);

  // An update when `vendor.id` holds a non-empty text, else a create.
  QCoro::Task<bool> saveVendor(VendorModel vendor);
  QCoro::Task<bool> deleteVendor(QString id);

 private:
  std::shared_ptr<VendorRepository> repository_;
};

}  // namespace zelmora
