/*
 * Checks the mapping from payment error keys to the texts shown to the user. Each key is parsed to
 * its type and turned back into both key and text; a second test covers keys that must not match
 * and the fallback text.
 */
#include <gtest/gtest.h>

#include "app/presentation/common/payment/payment_error_type.h"
#include "tests/support/qt_text.h"

namespace zelmora {
namespace {

using zelmora_test::qs;

TEST(PaymentErrorTypeTest, EveryKeyShowsItsText) {
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"connect_reader_fail", "Connect to reader failed!"},
      {"invalid_amount", "Amount invalid!"},
      {"invalid_payment_method", "Payment method invalid!"},
      {"draft_transaction_fail", "Draft transaction fail"},
      {"sync_transaction_fail", "Sync transaction fail"},
      {"amount_has_changed", "The order amount has been changed, please try again!"},
      {"order_is_done", "Order has been done"},
      {"coupon_expire", "Coupon is invalid or has expired!"},
      {"file_empty", "Signature not be empty!"},
      {"transaction_not_found", "Transaction not found!"},
      {"required_signature", "Please sign to complete the transaction"},
      {"authorization_not_found", "Transaction not found!"},
      {"error", "Payment failed!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The trip back through keyOf matters because two keys share the text "Transaction not
    // found!", so comparing texts alone could not tell them apart.
    const auto type = paymentErrorTypeFromKey(qs(c.key));
    // Ends the test at the first unknown key, before the empty optional is dereferenced.
    ASSERT_TRUE(type);
    EXPECT_EQ(keyOf(*type), c.key);
    EXPECT_EQ(msg(*type), qs(c.text));
  }
}

TEST(PaymentErrorTypeTest, OnlyExactNamesMatchAndTheCallerFallsBack) {
  for (const char* key : {"Transaction_not_found", "ERROR", " error", "", "smartPayError"})
    EXPECT_FALSE(paymentErrorTypeFromKey(qs(key))) << key;
  EXPECT_EQ(paymentErrorMessage(qs("order_is_done"), qs("fallback")), qs("Order has been done"));
  // Differs from a known key only in its capital T, so the caller's text is returned.
  EXPECT_EQ(paymentErrorMessage(qs("Transaction_not_found"), qs("fallback")), qs("fallback"));
}

}  // namespace
}  // namespace zelmora
