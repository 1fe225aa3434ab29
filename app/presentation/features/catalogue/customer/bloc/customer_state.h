#pragma once

// The sale's customer list: loaded customers grouped by the initial of their first name, the
// search text, the paging position and the shop's attribute definitions with their presets,
// plus the customer vocabulary every customer screen shares.

#include <QtCore/QString>

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/bloc/shared_items.h"
#include "app/common/network/base_response.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/customer.h"

namespace zelmora {

enum class CustomerStatus { initial, loading, success, failure };

// Declaration order is the matching order of customerErrorFromText.
enum class CustomerErrorType {
  duplicate_phone_number,
  duplicate_email,
  not_allowed_change_phone_number
};

QString customerErrorName(CustomerErrorType type);
// The first type whose name equals or occurs in `text`; none for an absent or empty text.
std::optional<CustomerErrorType> customerErrorFromText(const std::optional<QString>& text);
QString msg(CustomerErrorType type);
// "Male", "Female", "Other" in the current language.
QString toName(Gender gender);

// A group's customers. Each customer is held once and shared by every state that lists it, so
// merging a page copies pointers, not customers; the list reads as a vector of customers.
class CustomerList : public SharedItems<Customer> {
 public:
  CustomerList() = default;
  CustomerList(std::initializer_list<Customer> customers)
      : SharedItems(std::vector<Customer>(customers)) {}
  CustomerList(const std::vector<Customer>& customers)  // NOLINT: reads as the vector it holds
      : SharedItems(customers) {}
};

// Groups in display order. Replaced, never changed in place: a view skips a state whose groups
// are the same object as the last one it drew.
using CustomerGroup = std::pair<QString, CustomerList>;
using CustomerGroups = std::shared_ptr<const std::vector<CustomerGroup>>;

struct CustomerState {
  CustomerGroups mapCustomers = std::make_shared<const std::vector<CustomerGroup>>();
  CustomerStatus status = CustomerStatus::initial;
  int page = 0;
  int pageSize = 20;
  std::int64_t total = 0;
  std::int64_t overallTotal = 0;
  bool hasReachMax = false;
  QString filter;
  Sort sort = Sort::asc;
  std::vector<CustomerAttributeDefinition> attributeDefinitions;
  std::vector<DynamicSourcePreset> dynamicSourcePresets;
  bool isAttributesLoading = false;

  bool operator==(const CustomerState& other) const;

  // Every field but pageSize and sort; an absent one keeps its value.
  struct Change {
    std::optional<CustomerGroups> mapCustomers;
    std::optional<CustomerStatus> status;
    std::optional<int> page;
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> overallTotal;
    std::optional<bool> hasReachMax;
    std::optional<QString> filter;
    std::optional<std::vector<CustomerAttributeDefinition>> attributeDefinitions;
    std::optional<std::vector<DynamicSourcePreset>> dynamicSourcePresets;
    std::optional<bool> isAttributesLoading;
  };
  CustomerState copyWith(Change change) const;

  // The customers of every group, in display order.
  std::size_t customerCount() const;
};

}  // namespace zelmora
