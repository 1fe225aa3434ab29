#pragma once

// The body that saves a customer's profile.

#include <QtCore/QString>

#include <optional>

#include "app/common/json/json_codec.h"
#include "app/data/models/customer.h"

namespace zelmora {

struct UpdateCustomerRequest {
  QString id;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> phoneNumber;
  std::optional<DateTime> dob;
  std::optional<Gender> gender;  // written as its number
  std::optional<QString> note;
  std::optional<QString> email;
  std::optional<Json> attributes;  // as the customer record holds them

  bool operator==(const UpdateCustomerRequest&) const;
  Json toJson() const;

  // The profile fields of `customer`; its id, or the empty text without one.
  static UpdateCustomerRequest fromCustomer(const Customer& customer);
};

}  // namespace zelmora
