#pragma once

// Pure mappings between the customer service's records, the CRM records and the sale's
// Customer. None fails; the sale's customer never carries a shop id across.

#include <QtCore/QString>

#include <optional>

#include "app/data/datasources/remote/crm_transfer_records.h"
#include "app/data/models/crm_records.h"
#include "app/data/models/customer.h"

namespace zelmora {

struct CrmKioskCustomerMapper {
  // First and last name, each trimmed and left out when blank, joined by a space; none when
  // nothing is left.
  static std::optional<QString> displayName(const CrmKioskCustomerDto& dto);
  // The code falls back to the id; points are the balance, else the meta's current points.
  static CrmCustomer toCrmCustomer(const CrmKioskCustomerDto& dto);
  static CrmCustomerDetail toCrmDetail(const CrmKioskCustomerDto& dto);
  static CrmLoyalty toCrmLoyalty(const CrmKioskCustomerDto& dto);
};

struct Customer360OrderMapper {
  // The order number as decimal text.
  static CrmOrderSummary toCrmOrder(const Customer360OrderDto& dto);
};

struct Customer360FavoriteMapper {
  static CrmFavoriteProduct toCrmFavorite(const Customer360FavoriteDto& dto);
};

struct Customer360SummaryMapper {
  static CrmStats toCrmStats(const Customer360SummaryDto& dto);
};

struct CustomerToCrmCustomerMapper {
  static CrmCustomer toCrmCustomer(const Customer& customer);
};

struct CrmCustomerToCustomerMapper {
  // The name, trimmed, splits at its last space: first name before, last name after.
  static Customer toCustomer(const CrmCustomer& customer);
};

}  // namespace zelmora
