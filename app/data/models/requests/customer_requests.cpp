/*
 * Builds the body that saves a customer's profile: fromCustomer copies the record's fields, and
 * toJson writes them out with the gender turned into its number code.
 */
#include "app/data/models/requests/customer_requests.h"

namespace zelmora {

// The gender is wrapped in an optional so that a missing one stays missing and is not given a
// code.
Json UpdateCustomerRequest::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("firstName", firstName)
      .put("lastName", lastName)
      .put("phoneNumber", phoneNumber)
      .put("dob", dob)
      .put("gender", gender ? std::optional<int>(genderCode(*gender)) : std::nullopt)
      .put("note", note)
      .put("email", email)
      .put("attributes", attributes)
      .take();
}

UpdateCustomerRequest UpdateCustomerRequest::fromCustomer(const Customer& customer) {
  UpdateCustomerRequest r;
  // Only the id loses the difference between missing and empty.
  r.id = customer.id.value_or(QString());
  r.firstName = customer.firstName;
  r.lastName = customer.lastName;
  r.phoneNumber = customer.phoneNumber;
  r.dob = customer.dob;
  r.gender = customer.gender;
  r.note = customer.note;
  r.email = customer.email;
  r.attributes = customer.attributes;
  return r;
}

// Out of line: the defaulted comparison of JSON values is costly to compile in every unit.
bool UpdateCustomerRequest::operator==(const UpdateCustomerRequest&) const = default;

}  // namespace zelmora
