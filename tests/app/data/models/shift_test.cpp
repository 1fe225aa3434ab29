/*
 * Checks the decoding, totals and printed stock rows of the shift reports, Shift and ShiftModel,
 * and of the smaller records around them. Fixture texts go through fromJson and toJson and must
 * come back unchanged, while an empty object shows the defaults. The two reports differ in places,
 * such as how a missing cash difference is held, so a default can't be carried from one to the
 * other. Derived values such as totals, full names and stock rows are computed from the decoded
 * records on request. Bad input is checked through the error kind and path.
 */
#include <gtest/gtest.h>

#include "app/data/models/shift.h"
#include "app/data/models/shift_model.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// Errors from parsing or decoding pass straight through, which lets the failure cases further down
// call it inside decodeFailure.
Shift shift(const std::string& json) {
  return Shift::fromJson(parseJson(json));
}

// Keys are returned in iteration order, so comparing two results checks the order of the keys as
// well as their presence.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(ShiftTest, FixtureRoundTripsByteForByte) {
  const std::string text = test::fixtureText("shift.json");
  const Shift s = shift(text);
  EXPECT_EQ(s.employeeName(), qs("Lan Tran"));
  // The trailing Z of the time text is honoured: the value equals a UTC time, whatever zone the
  // machine is in.
  EXPECT_EQ(s.withdrawals->at(0).time, DateTime::utc(2026, 12, 15, 3));
  EXPECT_EQ(s.cashOverAndShort.amount, -20.0);
  EXPECT_EQ(s.payments[1].paymentMethod, PaymentMethodTypeEnum::credit);
  EXPECT_EQ(s.totalCredit(), 5000.5);
  EXPECT_EQ(s.stockLog->startStock->at(0).ingredientName, qs("Beef"));
  EXPECT_EQ(dumpJson(s.toJson()), text);
  // The text check above covers what is written; this one shows that decoding it again gives an
  // equal record.
  EXPECT_EQ(Shift::fromJson(s.toJson()), s);
}

// Missing counts and sums become zero and missing lists of products, toppings and payments become
// empty, while withdrawals, employee, starting cash and stock log stay absent. Code reading the
// latter must test them first.
TEST(ShiftTest, EmptyReportDefaults) {
  const Shift s = shift("{}");
  EXPECT_EQ(s.soldOrders, 0);
  EXPECT_EQ(s.grossTotal, 0.0);
  EXPECT_EQ(s.withdrawals, std::nullopt);
  EXPECT_EQ(s.employee, std::nullopt);
  EXPECT_EQ(s.startingCash, std::nullopt);
  EXPECT_EQ(s.cashOverAndShortAmount, std::nullopt);
  EXPECT_EQ(s.stockLog, std::nullopt);
  EXPECT_TRUE(s.products.empty() && s.toppings.empty() && s.payments.empty());
  // The cash difference is a plain record, not an optional: when missing it is an empty record,
  // and it is written as an object of nulls, not as null.
  EXPECT_EQ(s.cashOverAndShort, CashOverAndShort{});
  EXPECT_EQ(s.shopName, QString());
  EXPECT_EQ(s.employeeName(), QString());
  EXPECT_EQ(s, Shift{});

  const Json out = s.toJson();
  // Keys are written even for values that are absent, so the size of the object doesn't depend on
  // the content.
  EXPECT_EQ(out.size(), 33u);
  EXPECT_EQ(dumpJson(out["cashOverAndShort"]), R"({"id":null,"reason":null,"amount":null})");
  EXPECT_EQ(dumpJson(out["withdrawals"]), "null");
  EXPECT_EQ(dumpJson(out["soldOrders"]), "0");
  // Sums keep a decimal point even when whole, whereas counts such as soldOrders are written
  // without one.
  EXPECT_EQ(dumpJson(out["grossTotal"]), "0.0");
  EXPECT_FALSE(out.contains("shopName"));

  // The shop name is not in JSON but counts in equality; the copy sets only it.
  const Shift named = s.copyWith(qs("Pho 24"));
  EXPECT_EQ(named.shopName, qs("Pho 24"));
  EXPECT_NE(named, s);
  // No name given means the old one is kept, so a name can't be cleared this way.
  EXPECT_EQ(named.copyWith(std::nullopt), named);
  EXPECT_EQ(named.toJson(), out);

  // A fractional count is cut off, not rounded: 12.9 becomes 12.
  EXPECT_EQ(shift(R"({"soldOrders":12.9,"grossTotal":7})").soldOrders, 12);
  EXPECT_EQ(dumpJson(shift(R"({"grossTotal":7})").toJson()["grossTotal"]), "7.0");
}

TEST(ShiftTest, PaymentMethodTextAndTotalsByGroup) {
  // Method names match exactly and in lower case. Text starting with custom- is custom whatever
  // follows, so custom-cash is not cash. Other text gives no method but raises no error, and the
  // raw text is kept in either case.
  const struct {
    const char* text;
    std::optional<PaymentMethodTypeEnum> method;
  } methods[] = {
      {"cash", PaymentMethodTypeEnum::cash},
      {"traditional_terminal", PaymentMethodTypeEnum::traditional_terminal},
      {"credit", PaymentMethodTypeEnum::credit},
      {"gift_card", PaymentMethodTypeEnum::gift_card},
      {"pay_later", PaymentMethodTypeEnum::pay_later},
      {"deduct", PaymentMethodTypeEnum::deduct},
      {"custom", PaymentMethodTypeEnum::custom},
      {"custom-Momo QR", PaymentMethodTypeEnum::custom},
      {"custom-cash", PaymentMethodTypeEnum::custom},
      {"CASH", std::nullopt},
      {"bitcoin", std::nullopt},
  };
  for (const auto& m : methods) {
    const std::string json = std::string(R"({"paymentMethod":")") + m.text + "\"}";
    const ShiftPayment p = ShiftPayment::fromJson(parseJson(json));
    EXPECT_EQ(p.paymentMethod, m.method) << m.text;
    EXPECT_EQ(p.rawPaymentMethod, qs(m.text));
  }
  // The raw text is taken from paymentMethod, and the x under its own key is ignored. Writing
  // turns paymentMethod into plain custom, so decoding the output again yields custom as raw text
  // and the Momo part is lost. Decode from the original answer when that name matters.
  const ShiftPayment momo = ShiftPayment::fromJson(
      parseJson(R"({"paymentMethod":"custom-Momo","rawPaymentMethod":"x"})"));
  EXPECT_EQ(dumpJson(momo.toJson()), R"({"paymentMethod":"custom","total":null,"quantity":null,)"
                                     R"("rawPaymentMethod":"custom-Momo"})");
  EXPECT_EQ(ShiftPayment::fromJson(momo.toJson()).rawPaymentMethod, qs("custom"));
  EXPECT_EQ(ShiftPayment::fromJson(parseJson("{}")), ShiftPayment{});
  // An unknown text is tolerated, but a value that isn't text is an error.
  EXPECT_EQ(decodeFailure([] { ShiftPayment::fromJson(parseJson(R"({"paymentMethod":3})")); }),
            "type at paymentMethod");

  // Each total sums its own group. Credit takes credit, traditional_terminal and custom: 5 + 3 + 2
  // = 10. The pay_later 7 and the two payments of 100, one with an unknown method and one with
  // none, are in none of the four totals, and a null total adds zero.
  const Shift s = shift(
      R"({"payments":[{"paymentMethod":"cash","total":10},{"paymentMethod":"credit","total":5},)"
      R"({"paymentMethod":"traditional_terminal","total":3},{"paymentMethod":"custom-Bank","total":2},)"
      R"({"paymentMethod":"pay_later","total":7},{"paymentMethod":"gift_card","total":4},)"
      R"({"paymentMethod":"deduct","total":1.5},{"paymentMethod":"deduct","total":null},)"
      R"({"paymentMethod":"other","total":100},{"total":100}]})");
  EXPECT_EQ(s.totalCash(), 10.0);
  EXPECT_EQ(s.totalCredit(), 10.0);
  EXPECT_EQ(s.totalGiftCard(), 4.0);
  EXPECT_EQ(s.totalDeduct(), 1.5);
  EXPECT_EQ(Shift{}.totalCredit(), 0.0);
}

TEST(ShiftTest, EmployeeShortShiftAndCashCount) {
  // First and last name are trimmed and joined by one space, and an empty or missing part leaves
  // no stray space.
  const struct {
    const char* json;
    const char* name;
  } names[] = {
      {R"({"firstname":"Lan","lastname":"Tran"})", "Lan Tran"},
      {R"({"lastname":"Tran"})", "Tran"},
      {R"({"firstname":"Lan"})", "Lan"},
      {R"({"firstname":" Lan ","lastname":""})", "Lan"},
      {"{}", ""},
  };
  for (const auto& n : names)
    EXPECT_EQ(ShiftEmployee::fromJson(parseJson(n.json)).fullName(), qs(n.name)) << n.json;

  const ShiftEmployee lan = ShiftEmployee::fromJson(parseJson(R"({"id":"e","tipAmount":5})"));
  // The tip is set through copyWith and is neither read from JSON nor written to it. It still
  // counts in equality, so a record with a tip differs from the one it was copied from.
  EXPECT_EQ(lan.tipAmount, std::nullopt) << "not read from JSON";
  const ShiftEmployee share = lan.copyWith(250.0);
  EXPECT_EQ(share.tipAmount, 250.0);
  EXPECT_EQ(share.id, qs("e"));
  EXPECT_NE(share, lan);
  EXPECT_EQ(dumpJson(share.toJson()), R"({"id":"e","firstname":null,"lastname":null})");

  const char* checkIn =
      R"({"id":"sh","checkInTime":"2026-12-15T01:00:00.000Z","checkOutTime":null,)"
      R"("employeeId":"e","tenantId":"t","shopId":"s","startingCash":500.0,"withdrawals":null})";
  const ShortShift opened = ShortShift::fromJson(parseJson(checkIn));
  EXPECT_EQ(opened.startingCash, 500.0);
  EXPECT_EQ(opened.withdrawals, std::nullopt);
  // Absent values come back as explicit nulls and 500.0 keeps its decimal, so the text is
  // unchanged.
  EXPECT_EQ(dumpJson(opened.toJson()), checkIn);

  EXPECT_EQ(dumpJson(CashOverAndShortRequest{qs("short change"), std::nullopt}.toJson()),
            R"({"reason":"short change","amount":null})");

  // Three kinds of failure are told apart. A wrong JSON type is "type", text that can't be read as
  // a time is "format", and a number too large for the count is "range": 1e19 is above the largest
  // signed 64-bit integer, about 9.22e18.
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {R"({"withdrawals":[{"time":"noon"}]})", "format at withdrawals[0].time"},
      {R"({"employee":"Lan"})", "type at employee"},
      {R"({"cashOverAndShort":[]})", "type at cashOverAndShort"},
      {R"({"stockLog":{"startStock":[{"stockDetail":[{"amount":"2"}]}]}})",
       "type at stockLog.startStock[0].stockDetail[0].amount"},
      {R"({"refundOrders":1e19})", "range at refundOrders"},
      {R"({"products":[{"quantity":"1"}]})", "type at products[0].quantity"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFailure([&] { shift(c.json); }), c.failure) << c.json;
}

TEST(ShiftModelTest, FixtureRoundTripsAndEmptyDefaults) {
  const std::string text = test::fixtureText("shift_model.json");
  const ShiftModel m = ShiftModel::fromJson(parseJson(text));
  EXPECT_EQ(m.categories[0].products[0].qtyRefunded, 1);
  EXPECT_EQ(m.tipSharing[0].employeeFullname, qs("Lan Tran"));
  EXPECT_EQ(m.cashOverAndShort->reason, qs("rounding"));
  EXPECT_EQ(dumpJson(m.toJson()), text);

  const ShiftModel empty = ShiftModel::fromJson(parseJson("{}"));
  EXPECT_EQ(empty, ShiftModel{});
  EXPECT_EQ(empty.voidedOrders, 0);
  EXPECT_EQ(empty.netSale, 0.0);
  EXPECT_TRUE(empty.categories.empty() && empty.payments.empty() && empty.purchasePayouts.empty());
  EXPECT_EQ(empty.cashOverAndShort, std::nullopt) << "no empty record, unlike the shift report";
  EXPECT_EQ(empty.cashCount, std::nullopt);
  EXPECT_EQ(empty.cashSafeUsed, std::nullopt);
  EXPECT_EQ(empty.shortOverAmount, std::nullopt);
  // An empty report writes the same keys in the same order as the fixture.
  EXPECT_EQ(keysOf(empty.toJson()), keysOf(parseJson(text)));
  EXPECT_EQ(dumpJson(empty.toJson()["cashOverAndShort"]), "null");

  // Counts are cut off here as in the other report, so 3.9 becomes 3.
  EXPECT_EQ(ShiftModel::fromJson(parseJson(R"({"voidedOrders":3.9})")).voidedOrders, 3);
  EXPECT_EQ(decodeFailure(
                [] { ShiftModel::fromJson(parseJson(R"({"tipSharing":[{"tipAmount":"1"}]})")); }),
            "type at tipSharing[0].tipAmount");
  // A missing total is zero in this payment record, while ShiftPayment above keeps it absent and
  // writes null.
  EXPECT_EQ(ShiftManagementPayment::fromJson(parseJson("{}")).total, 0.0);
  EXPECT_EQ(WithdrawalModel::fromJson(parseJson(R"({"reason":"ice"})")),
            (WithdrawalModel{qs("ice"), 0}));
}

TEST(ShiftModelTest, StockReportRows) {
  // Builds a report from a stock log text and returns its printed rows. A null pointer leaves the
  // log unset, which must give no rows and no error.
  const auto stock = [](const char* log) {
    ShiftModel m;
    if (log) m.stockLog = StockLog::fromJson(parseJson(log));
    return m.stockPrint();
  };
  EXPECT_TRUE(stock(nullptr).empty());
  EXPECT_TRUE(stock(R"({"startStock":[{"ingredientId":"i"}]})").empty())
      << "an ingredient only in the start stock gets no row";

  // Rows follow the current stock, and the start side is looked up by ingredient id. For beef the
  // first start entry and its first detail win, giving 4 kg; the 4000 g detail and the second
  // entry of 9 are ignored. Lime has no start entry and no current amount, and salt has an empty
  // detail list.
  const auto rows = stock(
      R"({"startStock":[{"ingredientId":"beef","stockDetail":[{"unitName":"kg","amount":4},)"
      R"({"unitName":"g","amount":4000}]},{"ingredientId":"beef","stockDetail":[{"amount":9}]}],)"
      R"("currentStock":[{"ingredientId":"beef","ingredientName":"Beef",)"
      R"("stockDetail":[{"unitName":"kg","amount":2.5}]},)"
      R"({"ingredientId":"lime","ingredientName":"Lime","stockDetail":[{"unitName":"pc"}]},)"
      R"({"ingredientId":"salt","ingredientName":"Salt","stockDetail":[]}]})");
  ASSERT_EQ(rows.size(), 3u);
  // Amounts are text for printing, so 4 has no decimal part and 2.5 keeps its own.
  EXPECT_EQ(dumpJson(rows[0].toJson()),
            R"({"ingredientId":"beef","ingredientName":"Beef","startUnitName":"kg",)"
            R"("currentUnitName":"kg","startAmount":"4","currentAmount":"2.5"})");
  // A missing amount prints as 0, but a missing unit stays null and isn't replaced by the unit
  // from the other side.
  EXPECT_EQ(dumpJson(rows[1].toJson()),
            R"({"ingredientId":"lime","ingredientName":"Lime","startUnitName":null,)"
            R"("currentUnitName":"pc","startAmount":"0","currentAmount":"0"})");
  EXPECT_EQ(rows[2].currentUnitName, std::nullopt);
  EXPECT_EQ(rows[2].currentAmount, qs("0"));
  EXPECT_EQ(IngredientStockToPrint::fromJson(rows[0].toJson()), rows[0]);
}

TEST(ShiftModelTest, ClockInHistoryAndDetail) {
  const char* history =
      R"({"id":"sh","checkInTime":"2026-12-15T01:00:00.000Z","checkOutTime":null,)"
      R"("incrementId":17,"employeeFullname":"Lan Tran","employeeId":"e"})";
  const auto h = ShiftClockInOutHistory::fromJson(parseJson(history));
  EXPECT_EQ(h.incrementId, 17);
  // The open shift has no check-out time, and that null must survive the round trip.
  EXPECT_EQ(dumpJson(h.toJson()), history);

  const char* detail =
      R"({"id":"sh","incrementId":17,"checkInTime":null,"checkOutTime":null,)"
      R"("employee":{"id":"e","firstname":"Lan","lastname":null},"shopId":"s","tenantId":"t",)"
      R"("netSale":1200.5,"extraFee":null,"generatedReportOn":"2026-12-15T10:00:00.000Z",)"
      R"("soldOrders":4,"payments":[{"name":"Cash","total":1200.5}]})";
  // The nested employee, the null extra fee and the payment row are included, so the byte
  // comparison below covers nested records as well.
  const auto d = ShiftClockInOutDetail::fromJson(parseJson(detail));
  EXPECT_EQ(d.generatedReportOn, DateTime::utc(2026, 12, 15, 10));
  EXPECT_EQ(dumpJson(d.toJson()), detail);
  const auto none = ShiftClockInOutDetail::fromJson(parseJson("{}"));
  EXPECT_EQ(none.soldOrders, 0);
  EXPECT_TRUE(none.payments.empty());
  // An empty detail still writes its twelve keys, the same number as the full text above.
  EXPECT_EQ(none.toJson().size(), 12u);
}

}  // namespace
}  // namespace zelmora
