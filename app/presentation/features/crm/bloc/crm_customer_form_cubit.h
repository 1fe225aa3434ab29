#pragma once

// The customer form's holder of the relationship view: registered for the screens to come,
// with no operations yet.

#include <QtCore/QString>

#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/data/models/crm_enums.h"

namespace zelmora {

struct CrmCustomerFormState {
  CrmFormStatus status = CrmFormStatus::idle;
  std::optional<QString> customerId;  // nothing sets it yet
  std::optional<QString> error;       // nothing sets it yet

  bool operator==(const CrmCustomerFormState&) const = default;
};

class CrmCustomerFormCubit final : public Cubit<CrmCustomerFormState> {
 public:
  CrmCustomerFormCubit() : Cubit(CrmCustomerFormState{}) {}
};

}  // namespace zelmora
