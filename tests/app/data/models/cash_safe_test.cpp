/*
 * Checks the cash safe, batch closing and payout models by decoding JSON literals, encoding the
 * result and comparing the exact text. That comparison fixes key order, the writing of nulls and
 * the decimal form of amounts, so a change to any of them fails here. Around the codecs it also
 * covers the small rules the models carry: full names, the choice of a serial number, card
 * detection and instrument status. Status texts depend on the current language, which is set for a
 * scope and read when the text is requested.
 */
#include <gtest/gtest.h>

#include "app/data/models/cash_safe.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;
using test::ScopedLanguage;

// A missing isActive means inactive, but a present one must be a JSON boolean: the string "1"
// fails instead of being converted.
TEST(CashSafeTest, SettingAndMoves) {
  EXPECT_FALSE(CashSafeSetting::fromJson(parseJson("{}")).isActive);
  EXPECT_TRUE(CashSafeSetting::fromJson(parseJson(R"({"isActive":true})")).isActive);
  EXPECT_EQ(decodeFailure([] { CashSafeSetting::fromJson(parseJson(R"({"isActive":"1"})")); }),
            "type at isActive");

  // The whole amount 150000 is written as 150000.0, so the encoded number keeps its decimal point
  // even without a fraction.
  const CashSafeRequest deposit{.type = CashSafeTransactionType::deposits,
                                .actionType = CashSafeType::manager_withdraw,
                                .amount = 150000,
                                .reason = qs("float"),
                                .approvedById = qs("m-1")};
  EXPECT_EQ(dumpJson(deposit.toJson()),
            R"({"type":"deposits","actionType":"manager_withdraw","amount":150000.0,)"
            R"("reason":"float","approvedById":"m-1"})");
  // A request left at its defaults is a withdrawal of type cash_count. Its unset reason and
  // approver are written as null, not left out.
  EXPECT_EQ(dumpJson(CashSafeRequest{}.toJson()),
            R"({"type":"withdraws","actionType":"cash_count","amount":0.0,"reason":null,)"
            R"("approvedById":null})");
}

TEST(CashSafeTest, BatchClose) {
  // Absent fields decode differently by kind: the employee list becomes empty, while the tip total
  // stays unset and so can be told apart from a total of zero.
  const CloseBatchData none =
      CloseBatchData::fromJson(parseJson(R"({"transactionTotalAmount":9})"));
  EXPECT_TRUE(none.employees.empty());
  EXPECT_EQ(none.tipTotal, std::nullopt);

  // The amounts are spelled with ".0" because this text is also the expected output; "90000" would
  // decode but would not match the dump.
  const char* text = R"({"transactionTotalAmount":90000.0,"tipTotal":1000.0,)"
                     R"("employees":[{"id":"e-1","firstname":"Lan","lastname":"Tran"}]})";
  const CloseBatchData data = CloseBatchData::fromJson(parseJson(text));
  EXPECT_EQ(data.employees[0].fullName(), qs("Lan Tran"));
  EXPECT_EQ(dumpJson(data.toJson()), text);
  // The failure path carries the list index, so a bad entry can be found in a long list.
  EXPECT_EQ(decodeFailure([] { CloseBatchData::fromJson(parseJson(R"({"employees":[3]})")); }),
            "type at employees[0]");

  // The serial number is set here yet does not appear in the JSON below. It is kept beside the
  // body and is read through serialNumberOr.
  const DistributionData split{
      .timeCloseBatch = DateTime::utc(2026, 12, 15, 22),
      .tipDistributions = std::vector<TipDistributionRequest>{{qs("e-1"), 600}, {qs("e-2"), 400.5}},
      .deviceSerialNumber = qs("SN-9")};
  EXPECT_EQ(dumpJson(split.toJson()),
            R"({"timeCloseBatch":"2026-12-15T22:00:00.000Z","tipDistributions":)"
            R"([{"employeeId":"e-1","tip":600.0},{"employeeId":"e-2","tip":400.5}]})");
  // The split's own serial number wins over the stored one. The stored one is used only when the
  // split has none, and with neither the result is nullopt, as the last two calls show.
  EXPECT_EQ(split.serialNumberOr(qs("SN-stored")), qs("SN-9"));
  // Tip distributions that are unset are written as null, so the encoder keeps "none given" apart
  // from an empty list.
  const DistributionData noTips{.timeCloseBatch = std::nullopt,
                                .tipDistributions = std::nullopt,
                                .deviceSerialNumber = std::nullopt};
  EXPECT_EQ(dumpJson(noTips.toJson()), R"({"timeCloseBatch":null,"tipDistributions":null})");
  EXPECT_EQ(noTips.serialNumberOr(qs("SN-stored")), qs("SN-stored"));
  EXPECT_EQ(noTips.serialNumberOr(std::nullopt), std::nullopt);
}

TEST(CashSafeTest, PayoutAccount) {
  // The two instruments have complementary nulls, one with bank fields and one with card digits,
  // so the round trip shows that absent values are written back as null in both shapes.
  const char* text =
      R"({"id":"po","merchantId":"m","paymentInstruments":[{"name":"Main","enabled":true,)"
      R"("bankCode":"VCB","maskedAccountNumber":"****6789","lastFour":null,)"
      R"("accountType":"CHECKING","instrumentType":"BANK_ACCOUNT"},{"name":"Card",)"
      R"("enabled":false,"bankCode":null,"maskedAccountNumber":null,"lastFour":"4242",)"
      R"("accountType":null,"instrumentType":"PAYMENT_CARD"}],"status":"verified"})";
  const UserPayout payout = UserPayout::fromJson(parseJson(text));
  // This has to stop the test on failure, because the status checks further down index both
  // instruments.
  ASSERT_EQ(payout.paymentInstruments.size(), 2u);
  EXPECT_EQ(dumpJson(payout.toJson()), text);
  EXPECT_TRUE(UserPayout::fromJson(parseJson("{}")).paymentInstruments.empty());
  EXPECT_FALSE(PaymentInstrument::fromJson(parseJson("{}")).enabled);

  // Only the exact upper-case "PAYMENT_CARD" counts as a card. Other casings, other types and an
  // absent type do not.
  const struct {
    const char* type;  // nullptr: absent
    bool card;
  } types[] = {{"PAYMENT_CARD", true},
               {"payment_card", false},
               {"Payment_Card", false},
               {"BANK_ACCOUNT", false},
               {nullptr, false}};
  for (const auto& t : types) {
    PaymentInstrument i;
    // A null pointer skips the assignment, which leaves the type unset; that is a different case
    // from an empty string.
    if (t.type) i.instrumentType = qs(t.type);
    EXPECT_EQ(i.isCard(), t.card) << (t.type ? t.type : "absent");
  }

  // The status follows the enabled flag of the single instrument: the first is enabled and the
  // second is not. The payout's own "verified" status plays no part in the argument.
  EXPECT_EQ(statusContext(payout.paymentInstruments[0]), StatusContext::active);
  EXPECT_EQ(statusContext(payout.paymentInstruments[1]), StatusContext::inactive);
  {
    const ScopedLanguage en("en");
    EXPECT_EQ(instrumentStatusText(StatusContext::active), qs("Active"));
    EXPECT_EQ(instrumentStatusText(StatusContext::inactive), qs("Inactive"));
  }
  const ScopedLanguage vi("vi");
  EXPECT_EQ(instrumentStatusText(StatusContext::active), qs("Đã kích hoạt"));
  EXPECT_EQ(instrumentStatusText(StatusContext::inactive), qs("Chưa kích hoạt"));
}

}  // namespace
}  // namespace zelmora
