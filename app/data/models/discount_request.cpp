/*
 * Reads a discount request out of a JSON object, with fallbacks for all fields but the approver:
 * empty texts, a value of 0 and a fixed-amount action; the approver stays optional.
 */
#include "app/data/models/discount_request.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

CreateDiscountRequest CreateDiscountRequest::fromJson(const Json& json) {
  const JsonReader r(json);
  CreateDiscountRequest request;
  request.name = r.get<QString>("name", QString());
  request.shopId = r.get<QString>("shopId", QString());
  request.value = r.get<double>("value", 0);
  request.reason = r.get<QString>("reason", QString());
  request.discountAction = r.get<DiscountAction>("discountAction", DiscountAction::fixed_amount);
  request.approvedById = r.opt<QString>("approvedById");
  return request;
}

}  // namespace zelmora
