#pragma once

// The customer relationship view's sheets.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

#include "app/data/models/crm_records.h"

namespace zelmora {

class CustomerBloc;

class CrmModal {
 public:
  CrmModal() = delete;

  // "Add customer": the sale's create-customer form over `customers` (not closed here; none: a
  // fresh one from the service locator, closed with the sheet). The created or chosen
  // customer as the view's record; none when dismissed.
  static QCoro::Task<std::optional<CrmCustomer>> showCustomerForm(
      QWidget* context, std::shared_ptr<CustomerBloc> customers = nullptr);
};

}  // namespace zelmora
