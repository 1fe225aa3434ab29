/*
 * Pins the exact JSON text of a discount creation request, key order included, and checks that
 * decoding the encoded form gives back an equal record.
 */
#include <gtest/gtest.h>

#include "app/common/json/json_codec.h"
#include "app/data/models/discount_request.h"

namespace zelmora {
namespace {

TEST(CreateDiscountRequestTest, WritesEveryKeyInOrder) {
  CreateDiscountRequest r;
  r.name = QStringLiteral("Manual_Discount_1765800000000");
  r.shopId = QStringLiteral("shop-1");
  r.value = 1250;
  r.reason = QStringLiteral("regular");
  // The whole number 1250 is written as 1250.0, and an approver that was not set appears as null
  // instead of being left out. Nothing assigned discountAction yet, so fixed_amount here is its
  // default.
  const std::string withoutManager =
      R"({"name":"Manual_Discount_1765800000000","shopId":"shop-1","value":1250.0,)"
      R"("reason":"regular","discountAction":"fixed_amount","approvedById":null})";
  EXPECT_EQ(dumpJson(r.toJson()), withoutManager);
  EXPECT_EQ(CreateDiscountRequest::fromJson(r.toJson()), r);

  r.discountAction = DiscountAction::fixed_percent;
  r.approvedById = QStringLiteral("manager-7");
  EXPECT_EQ(dumpJson(r.toJson()),
            R"({"name":"Manual_Discount_1765800000000","shopId":"shop-1","value":1250.0,)"
            R"("reason":"regular","discountAction":"fixed_percent","approvedById":"manager-7"})");
  EXPECT_EQ(CreateDiscountRequest::fromJson(r.toJson()), r);
}

}  // namespace
}  // namespace zelmora
