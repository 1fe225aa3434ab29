// The sample shop's shifts: the open shift of each shop and the closed ones, their reports in
// both forms computed at each request from the shift's orders and cash moves, and the cash
// operations with the refusals the operator's server gives. Money is whole cents throughout.

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <QtCore/QRandomGenerator>
#include <QtCore/QUrlQuery>

#include "app/common/json/json_codec.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/order.h"
#include "app/data/models/order_summary.h"
#include "app/data/models/shift.h"
#include "app/data/models/shift_model.h"
#include "sample_backend/order_pricing.h"
#include "sample_backend/record_fields.h"
#include "sample_backend/sample_shop.h"

using namespace Qt::Literals::StringLiterals;

namespace sample_backend {

namespace {

using Cents = std::int64_t;
using Kind = SampleShop::CashMove::Kind;

// Reads an amount leniently: a missing key, a non-number or a non-object gives 0, and a fraction
// goes to the nearest cent (1250.4 gives 1250). Counts such as "qty" and "pax" are read through it
// too. Request handlers test the amount with wholeCents first, because nothing here tells a bad
// value from a true 0.
Cents centsAt(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_number()
             ? static_cast<Cents>(std::llround(object[key].get<double>()))
             : 0;
}

// Returns a reference into `object`, so the caller must keep that object alive while it walks the
// list. The static empty array gives the fallback a lifetime of its own; returning a local one
// would dangle.
const Json& listOf(const Json& object, const char* key) {
  static const Json empty = Json::array();
  return object.is_object() && object.contains(key) && object[key].is_array() ? object[key] : empty;
}

// Every time put into a report goes through here from the epoch milliseconds the shifts are kept
// in.
zelmora::DateTime dateTime(qint64 ms) {
  return zelmora::DateTime::fromMillisecondsSinceEpoch(ms, true);
}

// A missing or unreadable "createdAt" gives 0, the epoch. Such an order sorts before real ones and
// falls before a shift's check-in, so ordersOfShift leaves it out.
qint64 createdMs(const Json& object) {
  const auto at = zelmora::DateTime::tryParse(textAt(object, "createdAt"));
  return at ? at->millisecondsSinceEpoch() : 0;
}

// Tells money taken from money given back. A record without a type counts as a payment. One
// refunded whole passes here and in isRefund as well, so shiftFigures adds its amount once as
// taken and once as returned, and the drawer ends where it began.
bool isPayment(const Json& t) {
  const std::string type = textAt(t, "transactionType");
  const std::string status = textAt(t, "status");
  // A payment refunded whole keeps its record with the status "refunded" and no refund part.
  const bool refundedWhole = status == "refunded" && !t.value("refund", Json()).is_object();
  return (status == "succeeded" || refundedWhole) &&
         (type.empty() || type == "payment" || type == "tip");
}

// What went back to a customer: a refund record, or a payment refunded whole.
bool isRefund(const Json& t) {
  // Looks at the status alone, so it covers both a separate refund record, which carries a
  // "refund" object and fails isPayment, and a payment refunded whole, which passes both tests.
  return textAt(t, "status") == "refunded";
}

// isOpen, isSold and isError share no status, so an order falls into one group at most. An order
// with a status outside all three still counts in ordersTaken and totalServedCustomers, but in no
// order count or amount of a group.
bool isOpen(const std::string& status) {
  return status == "waiting" || status == "draft" || status == "confirm" || status == "processing";
}

// A refunded order stays a sold one: its full total remains in the gross, and what was given back
// is reported apart as totalRefunded.
bool isSold(const std::string& status) {
  return status == "completed" || status == "refunded";
}

// "canceled" is an error here and is also counted as voided in shiftFigures, so the voided figures
// are a part of the error figures.
bool isError(const std::string& status) {
  return status == "canceled" || status == "failed" || status == "reject";
}

// An order's fees as its summary shows them: where prices include tax, with their tax, as the
// cart, the payment screen and the receipt show the fee row.
Cents feeAsShown(const Json& stored, const std::optional<zelmora::PriceSession>& session) {
  // The stored fee is used as it stands when the shop is unknown, when its prices exclude tax, or
  // when there is no fee to gross up.
  const Cents net = centsAt(stored, "extraFee");
  if (!session || !session->isPriceIncludedTax || net <= 0) return net;
  try {
    // Runs the order through the same summary rows as the app's screens, so that the report's fee
    // agrees with what the customer saw. Computing the tax part here separately could differ by a
    // cent of rounding.
    const zelmora::Order order = zelmora::Order::fromJson(stored);
    const zelmora::OrderSummaryRows rows =
        zelmora::OrderSummaryRows::of({.lines = zelmora::shownLinesAmount(order.orderItems, true),
                                       .subTotal = order.subTotal.value_or(0),
                                       .tax = order.taxAmount.value_or(0),
                                       .extraFee = order.extraFee.value_or(0),
                                       .discount = order.discountAmount.value_or(0),
                                       .total = order.grandTotal,
                                       .pricesIncludeTax = true,
                                       .currency = session->currency});
    return static_cast<Cents>(std::llround(rows.extraFee));
  } catch (const std::exception&) {
    // An order that can't be decoded must not take the whole report down, so it falls back to the
    // stored fee.
    return net;
  }
}

// The method a report lists a payment under: "custom-<code>" for a custom one.
std::string methodOf(const Json& t) {
  // A transaction with no method recorded counts as cash, and so moves the drawer's figures.
  const std::string method = textAt(t, "paymentMethod");
  return method.empty() ? std::string("cash") : method;
}

// A body's amount of money: whole cents above 0 (or at 0 when `zeroAllowed`).
bool wholeCents(const Json& value, bool zeroAllowed) {
  // The check for request amounts. 1250 and 1250.0 pass; 1250.5 and text fail, as does a negative
  // number. Zero passes only with `zeroAllowed`, which a cash count needs for an empty drawer and
  // a tip share for someone who gets nothing.
  if (!value.is_number()) return false;
  const double cents = value.get<double>();
  return std::isfinite(cents) && cents == std::floor(cents) &&
         (zeroAllowed ? cents >= 0 : cents > 0);
}

QString qtext(const Json& object, const char* key) {
  return QString::fromStdString(textAt(object, key));
}

// A stock log of one ingredient, by weight in two units.
zelmora::StockLog sampleStockLog(qint64 checkInAt, std::int64_t itemsSold) {
  // Builds both units from the one weight, so kilograms and grams can't disagree: 8.8 kg is also
  // listed as 8800 g.
  const auto ingredient = [](double kg) {
    zelmora::IngredientStock stock;
    stock.ingredientId = u"ing-milk"_s;
    stock.ingredientName = u"Sữa tươi"_s;
    stock.stockDetail =
        std::vector<zelmora::StockDetail>{{u"kg"_s, u"kg"_s, kg}, {u"g"_s, u"g"_s, kg * 1000}};
    return stock;
  };
  zelmora::StockLog log;
  log.startTime = dateTime(checkInAt);
  // The log is worked out from the number of items sold, not stored. With 37 items, 12.5 - 3.7
  // leaves 8.8 kg; from 125 items on the stock stays at 0 instead of going negative. Rounding to
  // two decimals clears the noise of multiplying by 0.1.
  const double start = 12.5;
  // A tenth of a kilogram of milk goes into each item sold.
  const double current = std::max(0.0, start - 0.1 * static_cast<double>(itemsSold));
  log.startStock = std::vector<zelmora::IngredientStock>{ingredient(start)};
  log.currentStock =
      std::vector<zelmora::IngredientStock>{ingredient(std::round(current * 100) / 100)};
  return log;
}

}  // namespace

// One shift's numbers, filled by shiftFigures and read by both report forms, the clock-in-out
// detail and the printed summary, so that they agree with each other. Nothing here is stored
// between requests. Amounts stay integer cents and become doubles only when copied into a report.
struct SampleShop::ShiftFigures {
  // The drawer
  Cents startingCash = 0;
  Cents cashTaken = 0;  // tips included
  Cents cashRefunds = 0;
  // The starting cash plus cash taken less cash refunds, before anything was withdrawn or moved to
  // the safe: 10000 + 5000 - 1000 = 14000.
  Cents cashDrawer = 0;
  // What the sales alone added to the drawer, cashDrawer without the starting cash: 14000 - 10000
  // = 4000.
  Cents lessStartCash = 0;
  Cents payOuts = 0;
  Cents managerWithdrawals = 0;
  Cents purchasePayouts = 0;
  Cents tipsPaidOut = 0;
  // The sum of the pay outs, manager withdrawals, purchase payouts and tips paid out. Safe moves
  // are not part of it; netCash takes them separately.
  Cents totalWithdrawal = 0;
  // Leaves out moves made for a manager withdrawal, since that withdrawal already lowered the
  // drawer.
  Cents safeDeposits = 0;     // of counts
  Cents safeWithdrawals = 0;  // of counts
  // The cash that should lie in the drawer now. A cash count is compared with this figure as it
  // stood when the count was made.
  Cents netCash = 0;
  // Counted less expected cash, so negative means short. Empty until the shift has a count, and
  // set whenever it has one; the reports rely on that when they dereference it.
  std::optional<Cents> shortOver;
  // Present only after a count. See shiftFigures for the three cases it is chosen from.
  std::optional<Cents> cashSafeUsed;
  // Sales
  std::int64_t soldOrders = 0, errorOrders = 0, incompleteOrders = 0, refundOrders = 0,
               discountedOrders = 0, voidedOrders = 0, itemQuantity = 0, servedCustomers = 0,
               totalServedCustomers = 0, ordersTaken = 0;
  // The sale amounts are without tips, while grossTotal sums the orders' own grand totals.
  // "Credit" here means every method other than cash, custom ones included.
  Cents errorAmount = 0, incompleteAmount = 0, grossTotal = 0, tipTotal = 0, cashTips = 0,
        creditTips = 0, totalRefunded = 0, tipRefunds = 0, tipRefundByCash = 0, extraFee = 0,
        taxes = 0, discountedAmount = 0, voidedAmount = 0, cashSale = 0, creditSale = 0;
  // One row of the payment breakdown. The total includes tips and is not lowered by refunds; the
  // quantity counts payments, not orders, so an order paid in two parts adds two.
  struct Method {
    std::string method;
    std::string name;
    Cents total = 0;
    std::int64_t quantity = 0;
  };
  std::vector<Method> methods;  // in the order first taken
  // Sold quantity per product or topping, merged by id over the shift's orders. For toppings
  // `refunded` stays 0, because refunds are read from the order line only.
  struct Line {
    std::string id;
    std::string name;
    std::int64_t quantity = 0;
    std::int64_t refunded = 0;
  };
  std::vector<Line> products;
  std::vector<Line> toppings;
};

// Registers the handlers and sets the starting state of payout accounts and cash safes. The
// handlers entered with `true` read session_, so they need a signed-in request; the portal pages
// entered with `false` don't touch session_ and find the session from the token or code they are
// given.
void SampleShop::addShiftRoutes() {
  const struct {
    const char* method;
    const char* path;
    Handler handler;
  } fixed[] = {
      {"GET", "/api/v1/kiosk/management/shift/summary", &SampleShop::shiftSummary},
      {"PUT", "/api/v1/kiosk/management/shift/withdrawal", &SampleShop::addPayOut},
      {"PUT", "/api/v2/kiosk/management/shift/withdrawal", &SampleShop::addManagerWithdrawal},
      {"PUT", "/api/v1/kiosk/management/shift/add-cash-count", &SampleShop::addCashCount},
      {"GET", "/api/v1/kiosk/management/shift/cash-safe-setting", &SampleShop::cashSafeSetting},
      {"PUT", "/api/v1/kiosk/management/shift/cash-safe", &SampleShop::addCashSafe},
  };
  for (const auto& r : fixed) routes_[{r.method, r.path}] = {r.handler, true};
  routes_[{"GET", "/api/v1/kiosk/transactions/employees"}] = {&SampleShop::closeBatchData, true};
  routes_[{"PUT", "/api/v2/kiosk/orders/batch-close"}] = {&SampleShop::batchClose, true};
  routes_[{"GET", "/api/v1/shift/employee"}] = {&SampleShop::employeeShifts, true};
  routes_[{"GET", "/api/v2/kiosk/management/shift/clock-in-out"}] = {&SampleShop::clockInOutHistory,
                                                                     true};
  routes_[{"GET", "/api/v1/kiosk/management/employee/payouts"}] = {&SampleShop::employeePayouts,
                                                                   true};
  // The portal's address names the tenant: the brand code.
  const QByteArray portal = "/portal/" + data_.brandCode.toUtf8() + "/pos/employee/payouts";
  routes_[{"GET", portal}] = {&SampleShop::payoutPortal, false};
  routes_[{"POST", portal}] = {&SampleShop::payoutPortal, false};
  routes_[{"GET", "/portal/" + data_.brandCode.toUtf8() + "/pos/embed/reports/sales"}] = {
      &SampleShop::reportPortal, false};
  // Both prefixes match a path under clock-in-out/, so the search has to prefer the longer one for
  // clockInOutDetail to be reached. One handler reads its second argument as a shop id, the other
  // as a shift id.
  prefixRoutes_.push_back({"GET", "/api/v2/kiosk/management/shift/", &SampleShop::shiftReportV2});
  prefixRoutes_.push_back(
      {"GET", "/api/v2/kiosk/management/shift/clock-in-out/", &SampleShop::clockInOutDetail});
  // The manager's account is set up; the others have none until they onboard.
  payoutAccounts_[u"user-manager"_s] = {
      {"id", "payout-manager"},
      {"merchantId", "MU-ZELCAFE-0001"},
      {"status", "APPROVED"},
      {"paymentInstruments", Json::array({{{"name", "Nguyễn Thị Lan"},
                                           {"enabled", true},
                                           {"bankCode", "VCB"},
                                           {"maskedAccountNumber", "******6789"},
                                           {"accountType", "CHECKING"},
                                           {"instrumentType", "BANK_ACCOUNT"}},
                                          {{"name", "Nguyễn Thị Lan"},
                                           {"enabled", false},
                                           {"lastFour", "4242"},
                                           {"instrumentType", "PAYMENT_CARD"}}})}};
  // Gives each shop an entry, on only for "shop-sf". setCashSafe with an empty id changes just the
  // entries that exist, and running this again would undo its changes, so it has to come before
  // them.
  for (const SampleShopData& shop : data_.shops)
    cashSafeActive_[shop.id()] = shop.id() == u"shop-sf"_s;
}

// The counter starts at 100 and is raised before use, so a shop's first shift is number 101.
// Numbers follow the order of the calls, which is why seedShifts sorts its records before asking
// for any.
std::int64_t SampleShop::nextShiftNumber(const QString& shopId) {
  auto [it, fresh] = lastShiftNumber_.try_emplace(shopId, 100);
  return ++it->second;
}

// Every move has to enter a shift through here. The counter is shared with cash counts, and
// shiftFigures compares these numbers to tell whether a move came before or after the count. With
// two moves, a count and another move, the moves get 1, 2 and 4. A move without an id is named
// after its number.
void SampleShop::recordMove(OpenShift& shift, CashMove move) {
  move.order = ++shift.lastOrder;
  if (move.id.isEmpty()) move.id = u"%1-move-%2"_s.arg(shift.id).arg(move.order);
  shift.moves.push_back(std::move(move));
}

// Turns the stored records into closed shifts whose dates are relative to today, so the sample
// history stays recent. The orders must be loaded first: a record's cash count freezes the
// expected cash, and that is computed from orders_.
void SampleShop::seedShifts() {
  // The clock is read once, so all records agree on what "today" is even if midnight passes during
  // the loop.
  const qint64 start = now();
  struct Seed {
    qint64 checkIn;
    const Json* record;
  };
  // The seeds point at the records inside data_.shifts, which must not change until the second
  // loop is done.
  std::vector<Seed> seeds;
  std::map<QString, QTimeZone> zones;
  for (const SampleShopData& shop : data_.shops) {
    const QTimeZone zone(shop.shop.timeZone.value_or(u"UTC"_s).toUtf8());
    zones[shop.id()] = zone.isValid() ? zone : QTimeZone::utc();
  }
  // Converts a number of days back and a wall-clock time into an instant in the shop's own zone.
  // Day 1 with "08:00" is yesterday at eight in the shop, whatever the server's zone is. A time
  // that can't be read becomes midnight.
  const auto localMs = [&](const QString& shopId, int day, const std::string& hhmm) {
    const QTimeZone& zone = zones[shopId];
    const QDate today = QDateTime::fromMSecsSinceEpoch(start, zone).date();
    const QTime time = QTime::fromString(QString::fromStdString(hhmm), u"HH:mm"_s);
    return QDateTime(today.addDays(-day), time.isValid() ? time : QTime(0, 0), zone)
        .toMSecsSinceEpoch();
  };
  for (const Json& record : data_.shifts) {
    const QString shopId = qtext(record, "shopId");
    seeds.push_back({localMs(shopId, record.value("day", 1), textAt(record, "checkIn")), &record});
  }
  // Numbered per shop in the order they were opened.
  std::stable_sort(seeds.begin(), seeds.end(),
                   [](const Seed& a, const Seed& b) { return a.checkIn < b.checkIn; });
  for (const Seed& seed : seeds) {
    const Json& record = *seed.record;
    const QString shopId = qtext(record, "shopId");
    const int day = record.value("day", 1);
    // The shop, employee, times and starting cash are set before any count is taken, because
    // takeCount calls shiftFigures, which picks the orders by them.
    OpenShift shift;
    shift.shopId = shopId;
    shift.incrementId = nextShiftNumber(shopId);
    shift.id = u"%1-shift-%2"_s.arg(shopId).arg(shift.incrementId);
    shift.employeeId = qtext(record, "employeeId");
    shift.checkInAt = seed.checkIn;
    shift.checkOutAt = localMs(shopId, day, textAt(record, "checkOut"));
    shift.startingCash = static_cast<double>(centsAt(record, "startingCash"));
    std::vector<const Json*> moves;
    for (const Json& move : listOf(record, "moves")) moves.push_back(&move);
    // Comparing the texts works because they are zero-padded "HH:mm": "09:30" sorts before
    // "14:05". Moves of the same minute keep their stored order.
    std::stable_sort(moves.begin(), moves.end(), [](const Json* a, const Json* b) {
      return textAt(*a, "at") < textAt(*b, "at");
    });
    const Json count = record.value("count", Json());
    bool counted = false;
    // Takes the record's count at most once and at its place among the moves. netCashThen is
    // computed from the moves recorded so far, so calling this too late would let later
    // withdrawals into the expected cash and change the shortage.
    const auto takeCount = [&] {
      if (counted || !count.is_object()) return;
      counted = true;
      CashCount c;
      c.amount = centsAt(count, "amount");
      c.id = shift.id + u"-count"_s;
      if (count.value("reason", Json()).is_string()) c.reason = qtext(count, "reason");
      c.at = localMs(shopId, day, textAt(count, "at"));
      c.order = ++shift.lastOrder;
      c.netCashThen = shiftFigures(shift).netCash;
      shift.count = c;
    };
    for (const Json* move : moves) {
      // The comparison is strict, so a move in the same minute as the count is recorded before it
      // and is part of the expected cash.
      if (count.is_object() && textAt(*move, "at") > textAt(count, "at")) takeCount();
      const std::string kind = textAt(*move, "kind");
      CashMove m;
      // A kind other than the two named becomes a pay out, so safe moves can't come from the
      // stored records.
      m.kind = kind == "manager_withdrawal" ? Kind::managerWithdrawal
               : kind == "purchase_payout"  ? Kind::purchasePayout
                                            : Kind::payOut;
      m.amount = centsAt(*move, "amount");
      m.reason = qtext(*move, "reason");
      m.createdBy = qtext(*move, "createdBy");
      m.at = localMs(shopId, day, textAt(*move, "at"));
      recordMove(shift, std::move(m));
    }
    // Catches a count later than the last move, or one in a shift without moves; it does nothing
    // if the count was already taken.
    takeCount();
    closedShifts_.push_back(std::move(shift));
  }
}

// Opens a shift for the sample cashier, given a shop's id or its displayed name. Returns false for
// an unknown shop and for one that already has an open shift, since shifts_ holds a single shift
// per shop and a second would replace the first.
bool SampleShop::openSampleShift(const QString& shopName) {
  SampleShopData* shop = data_.findShop(shopName);
  if (!shop)
    for (SampleShopData& s : data_.shops)
      if (s.shop.shopName == shopName) shop = &s;
  if (!shop || shifts_.count(shop->id())) return false;
  const QString shopId = shop->id();
  const QTimeZone zone(shop->shop.timeZone.value_or(u"UTC"_s).toUtf8());
  const QDateTime localNow =
      QDateTime::fromMSecsSinceEpoch(now(), zone.isValid() ? zone : QTimeZone::utc());
  // Midnight in the shop's zone bounds both the orders looked at and the check-in, so yesterday's
  // orders can't pull the shift back a day.
  const qint64 midnight =
      QDateTime(localNow.date(), QTime(0, 0), localNow.timeZone()).toMSecsSinceEpoch();
  // Just before today's first order of the cashier's shift, so that today's orders are its sales.
  qint64 first = now();
  for (const auto& [id, order] : orders_) {
    if (qtext(order, "shopId") != shopId || textAt(order, "shiftEmployeeId") != "user-cashier")
      continue;
    const qint64 at = createdMs(order);
    if (at >= midnight) first = std::min(first, at);
  }
  const bool dong = shop->generalSetting.currency == zelmora::Currency::vnd;
  OpenShift shift;
  shift.shopId = shopId;
  shift.incrementId = nextShiftNumber(shopId);
  shift.id = u"%1-shift-%2"_s.arg(shopId).arg(shift.incrementId);
  shift.employeeId = u"user-cashier"_s;
  // A first order at 08:15 gives a check-in at 08:14. One at 00:00:30 would give the day before,
  // so midnight is the lower limit.
  shift.checkInAt = std::max(midnight, first - 60 * 1000);
  // In cents like all amounts: 1,000,000 dong, or 100.00 in another currency. With the two moves
  // below, the second case expects 10000 - 500 - 1200 = 8300 in the drawer before any sale.
  shift.startingCash = dong ? 100000000 : 10000;
  recordMove(shift, {Kind::payOut,
                     dong ? 2000000 : 500,
                     {},
                     dong ? u"Mua đá viên"_s : u"Ice"_s,
                     u"user-cashier"_s,
                     shift.checkInAt + 30 * 60 * 1000});
  recordMove(shift, {Kind::purchasePayout,
                     dong ? 3500000 : 1200,
                     {},
                     dong ? u"Mua sữa tươi"_s : u"Milk"_s,
                     u"user-manager"_s,
                     shift.checkInAt + 45 * 60 * 1000});
  shifts_[shopId] = std::move(shift);
  return true;
}

// An empty id switches the safe for all shops at once. Naming an unknown shop returns false and
// leaves the map as it was.
bool SampleShop::setCashSafe(const QString& shopId, bool active) {
  if (shopId.isEmpty()) {
    for (auto& [id, on] : cashSafeActive_) on = active;
    return true;
  }
  if (!data_.findShop(shopId)) return false;
  cashSafeActive_[shopId] = active;
  return true;
}

// Orders aren't linked to a shift by id; they belong to it by shop, employee and creation time.
// The time that counts is when the order was made, not when it was paid. The pointers lead into
// orders_ and hold only while those orders stay there.
std::vector<const Json*> SampleShop::ordersOfShift(const OpenShift& shift) const {
  std::vector<const Json*> out;
  const std::string employee = shift.employeeId.toStdString();
  for (const auto& [id, order] : orders_) {
    if (qtext(order, "shopId") != shift.shopId || textAt(order, "shiftEmployeeId") != employee)
      continue;
    const qint64 at = createdMs(order);
    // The range includes the check-in and excludes the check-out, so an order made exactly at the
    // change from one shift to the next is counted in one of them, not both. An open shift has no
    // upper limit.
    if (at < shift.checkInAt || (shift.checkOutAt && at >= *shift.checkOutAt)) continue;
    out.push_back(&order);
  }
  // Oldest first, which gives the payment methods and products in the reports the order in which
  // they first appeared.
  std::sort(out.begin(), out.end(),
            [](const Json* a, const Json* b) { return createdMs(*a) < createdMs(*b); });
  return out;
}

// The single place where a shift's numbers are computed. It goes through the orders for sales,
// payments and refunds, then through the moves for withdrawals and the safe, and combines them
// into the expected cash. It changes nothing, so it can run in the middle of a seeding or before a
// count is stored.
SampleShop::ShiftFigures SampleShop::shiftFigures(const OpenShift& shift) const {
  ShiftFigures f;
  // Finds the row of a payment's method or adds one. The reference is good only until the next
  // call, since adding a row may move the vector's contents.
  const auto methodEntry = [&](const Json& t) -> ShiftFigures::Method& {
    const std::string method = methodOf(t);
    for (auto& m : f.methods)
      if (m.method == method) return m;
    // The first payment of a method decides the row's name: its own recorded name, else the shop's
    // active method with that code, else the code itself without its "custom-" prefix, so
    // "custom-Voucher" shows as "Voucher".
    std::string name = textAt(t, "paymentMethodName");
    // Cash is recorded without a name: the report shows the shop's name for the method.
    if (name.empty())
      for (const SampleShopData& shop : data_.shops)
        if (shop.id() == shift.shopId)
          for (const auto& m : shop.paymentSetting.methods)
            if (name.empty() && m.isActive && m.code && m.name && m.code->toStdString() == method)
              name = m.name->toStdString();
    if (name.empty()) name = method.rfind("custom-", 0) == 0 ? method.substr(7) : method;
    f.methods.push_back({method, name, 0, 0});
    return f.methods.back();
  };
  // Merges by id and keeps the name first seen, so a product renamed during the shift still has
  // one row. The linear search keeps the rows in the order first sold.
  const auto addLine = [](std::vector<ShiftFigures::Line>& lines, const std::string& id,
                          const std::string& name, std::int64_t qty, std::int64_t refunded) {
    for (auto& line : lines)
      if (line.id == id) {
        line.quantity += qty;
        line.refunded += refunded;
        return;
      }
    lines.push_back({id, name, qty, refunded});
  };

  // Stays empty if the shift's shop isn't among the loaded ones; feeAsShown then gives the stored
  // fees.
  std::optional<zelmora::PriceSession> session;
  for (const SampleShopData& shop : data_.shops)
    if (shop.id() == shift.shopId)
      session = sample_backend::priceSessionOf(shop.shop, shop.generalSetting);
  for (const Json* order : ordersOfShift(shift)) {
    const std::string status = textAt(*order, "status");
    ++f.ordersTaken;
    // A missing or zero "pax" counts as one guest, so an order always serves somebody. All orders
    // go into totalServedCustomers, but only sold ones into servedCustomers.
    const std::int64_t pax = std::max<std::int64_t>(1, centsAt(*order, "pax"));
    f.totalServedCustomers += pax;
    if (isOpen(status)) {
      ++f.incompleteOrders;
      f.incompleteAmount += centsAt(*order, "grandTotal");
    } else if (isError(status)) {
      ++f.errorOrders;
      f.errorAmount += centsAt(*order, "grandTotal");
      if (status == "canceled") {
        ++f.voidedOrders;
        f.voidedAmount += centsAt(*order, "grandTotal");
      }
    }
    if (isSold(status)) {
      ++f.soldOrders;
      f.servedCustomers += pax;
      f.grossTotal += centsAt(*order, "grandTotal");
      f.extraFee += feeAsShown(*order, session);
      f.taxes += centsAt(*order, "taxAmount");
      if (centsAt(*order, "discountAmount") > 0) {
        ++f.discountedOrders;
        f.discountedAmount += centsAt(*order, "discountAmount");
      }
      for (const Json& line : listOf(*order, "orderItems")) {
        // A line removed from the order keeps its record with a "deletedAt" text; it must not
        // count as sold.
        if (line.value("deletedAt", Json()).is_string()) continue;
        const std::int64_t qty = centsAt(line, "qty");
        f.itemQuantity += qty;
        addLine(f.products, textAt(line, "productId"), textAt(line, "productName"), qty,
                centsAt(line, "qtyRefunded"));
        // A bundle counts as a product, but its linked products are not listed as toppings.
        if (textAt(line, "productType") == "bundle") continue;
        // A topping's quantity is per item, so it is multiplied by the line's: 2 shots in each of
        // 3 cups make 6. A topping without a quantity counts as 1.
        for (const Json& group : listOf(line, "linkedProductGroups"))
          for (const Json& topping : listOf(group, "linkedProducts"))
            addLine(f.toppings, textAt(topping, "id"), textAt(topping, "name"),
                    std::max<std::int64_t>(1, centsAt(topping, "qty")) * qty, 0);
      }
    }
    // Set by any refund of the order, so an order with three partial refunds raises refundOrders
    // once while each amount is added.
    bool refunded = false;
    for (const Json& t : listOf(*order, "orderTransactions")) {
      const bool cash = methodOf(t) == "cash";
      if (isPayment(t) && isOpen(status)) {
        // Part of an order still open: the cash is in the drawer, but the payment rows break
        // down the sales, which count the order once it is sold.
        if (cash) f.cashTaken += centsAt(t, "amount");
      } else if (isPayment(t)) {
        // The amount includes the tip. A cash payment of 1150 with a tip of 150 adds 150 to the
        // tips, 1000 to cashSale, and the full 1150 to cashTaken and to the method's row.
        const Cents amount = centsAt(t, "amount"), tip = centsAt(t, "tip");
        f.tipTotal += tip;
        (cash ? f.cashTips : f.creditTips) += tip;
        (cash ? f.cashSale : f.creditSale) += amount - tip;
        if (cash) f.cashTaken += amount;
        auto& m = methodEntry(t);
        m.total += amount;
        ++m.quantity;
      }
      // Deliberately not an else branch: a payment refunded whole was added above as a payment and
      // has to be taken off here. 1200 in cash then raises both cashTaken and cashRefunds, and the
      // drawer is unchanged.
      if (isRefund(t)) {
        refunded = true;
        const Cents amount = centsAt(t, "amount"), tip = centsAt(t, "tip");
        f.totalRefunded += amount;
        f.tipRefunds += tip;
        if (cash) {
          f.cashRefunds += amount;
          f.tipRefundByCash += tip;
        }
      }
    }
    if (refunded) ++f.refundOrders;
  }

  f.startingCash = static_cast<Cents>(std::llround(shift.startingCash));
  f.cashDrawer = f.startingCash + f.cashTaken - f.cashRefunds;
  f.lessStartCash = f.cashDrawer - f.startingCash;
  // The net of safe moves made after the count, kept apart from the flag below, because a deposit
  // and a withdrawal of the same amount give 0 and yet the safe was used.
  Cents safeSinceCount = 0;
  bool safeMovedSinceCount = false;
  for (const CashMove& move : shift.moves) {
    // Compares the sequence numbers rather than the times, so a move and a count made in the same
    // millisecond still have a definite order.
    const bool afterCount = shift.count && move.order > shift.count->order;
    switch (move.kind) {
      case Kind::payOut:
        f.payOuts += move.amount;
        break;
      case Kind::managerWithdrawal:
        f.managerWithdrawals += move.amount;
        break;
      case Kind::purchasePayout:
        f.purchasePayouts += move.amount;
        break;
      case Kind::safeDeposit:
      case Kind::safeWithdrawal: {
        // Into the safe is positive, out of it negative.
        const Cents signedAmount = move.kind == Kind::safeDeposit ? move.amount : -move.amount;
        // A manager withdrawal's cash already left the drawer as the withdrawal.
        if (!move.ofManagerWithdrawal)
          (move.kind == Kind::safeDeposit ? f.safeDeposits : f.safeWithdrawals) += move.amount;
        // Includes moves made for a manager withdrawal, which the drawer's totals above leave out:
        // this figure is about the safe, not the drawer.
        if (afterCount) {
          safeSinceCount += signedAmount;
          safeMovedSinceCount = true;
        }
        break;
      }
    }
  }
  f.tipsPaidOut = shift.tipsPaidOut;
  f.totalWithdrawal = f.payOuts + f.managerWithdrawals + f.purchasePayouts + f.tipsPaidOut;
  // Money put in the safe leaves the drawer and money taken from the safe returns to it. With
  // 14000 in the drawer, 1700 withdrawn, 2000 deposited and 500 brought back: 14000 - 1700 - 2000
  // + 500 = 10800.
  f.netCash = f.cashDrawer - f.totalWithdrawal - f.safeDeposits + f.safeWithdrawals;
  if (shift.count) {
    // Uses the expected cash frozen at the count, so sales made afterwards don't change the
    // result. Counting 10750 where 10800 was expected gives -50, a shortage.
    f.shortOver = shift.count->amount - shift.count->netCashThen;
    // Safe moves after the count decide first: 3000 in and 1000 out give 2000. Without any, a
    // negative expected cash is reported as it is, as the amount the drawer lacked; otherwise the
    // figure is 0.
    f.cashSafeUsed = safeMovedSinceCount            ? safeSinceCount
                     : shift.count->netCashThen < 0 ? shift.count->netCashThen
                                                    : 0;
  }
  return f;
}

// The older form of the report, also used for employeeShifts. It works for open and closed shifts
// alike; an open one just has no check-out time.
Json SampleShop::shiftJson(const SampleShopData&, const OpenShift& shift) const {
  const ShiftFigures f = shiftFigures(shift);
  const SampleUser* employee = findUser(shift.employeeId);
  const auto d = [](Cents c) { return static_cast<double>(c); };
  zelmora::Shift s;
  s.id = shift.id;
  s.checkInTime = dateTime(shift.checkInAt);
  if (shift.checkOutAt) s.checkOutTime = dateTime(*shift.checkOutAt);
  s.startingCash = d(f.startingCash);
  // Set to an empty list rather than left unset, so a shift without pay outs has a list that
  // exists and is empty.
  s.withdrawals = std::vector<zelmora::ShiftWithdrawal>{};
  for (const CashMove& move : shift.moves) {
    // Only pay outs are listed one by one. The other kinds reach this form just through
    // totalWithdrawalsAmount, so the list needn't add up to that total.
    if (move.kind != Kind::payOut) continue;
    const SampleUser* by = findUser(move.createdBy);
    // Shows the employee's full name, or the stored id when no such user is found.
    s.withdrawals->push_back({move.id, dateTime(move.at), move.reason, d(move.amount),
                              by ? zelmora::ShiftEmployee{by->user.id, by->user.firstname,
                                                          by->user.lastname, std::nullopt}
                                       .fullName()
                                 : move.createdBy});
  }
  s.employee =
      zelmora::ShiftEmployee{shift.employeeId, employee ? employee->user.firstname : std::nullopt,
                             employee ? employee->user.lastname : std::nullopt, std::nullopt};
  s.soldOrders = f.soldOrders;
  s.errorOrders = f.errorOrders;
  s.incompleteOrders = f.incompleteOrders;
  s.errorAmount = d(f.errorAmount);
  s.incompleteAmount = d(f.incompleteAmount);
  s.grossTotal = d(f.grossTotal);
  s.tipTotal = d(f.tipTotal);
  s.totalRefunded = d(f.totalRefunded);
  s.cashHandover = d(f.netCash);
  s.creditTip = d(f.creditTips);
  s.cashSale = d(f.cashSale);
  s.refundOrders = f.refundOrders;
  // Without a count this form says 0, so the count alone can't tell "not counted" from "counted as
  // empty"; cashOverAndShortAmount is set only after a count.
  s.cashCount = shift.count ? d(shift.count->amount) : 0;
  if (shift.count) s.cashOverAndShort = {shift.count->id, shift.count->reason, d(*f.shortOver)};
  s.extraFeeAmount = d(f.extraFee);
  s.creditSale = d(f.creditSale);
  // Sales with tips, less what was given back: 5000 + 300 - 1000 = 4300.
  s.totalAmount = d(f.grossTotal + f.tipTotal - f.totalRefunded);
  s.netCash = d(f.netCash);
  s.totalWithdrawalsAmount = d(f.totalWithdrawal);
  if (f.shortOver) s.cashOverAndShortAmount = d(*f.shortOver);
  s.drawerCashSale = d(f.cashDrawer);
  for (const auto& line : f.products)
    s.products.push_back({QString::fromStdString(line.id), QString::fromStdString(line.name),
                          line.quantity, line.refunded});
  for (const auto& line : f.toppings)
    s.toppings.push_back({QString::fromStdString(line.id), QString::fromStdString(line.name),
                          line.quantity, line.refunded});
  // Only the total and quantity are set here; the method is written into the encoded JSON further
  // down, by position.
  for (const auto& m : f.methods) {
    zelmora::ShiftPayment p;
    p.total = d(m.total);
    p.quantity = m.quantity;
    s.payments.push_back(p);
  }
  s.stockLog = sampleStockLog(shift.checkInAt, f.itemQuantity);
  s.tipRefundByCash = d(f.tipRefundByCash);
  s.lessTotalTip = d(f.tipTotal - f.tipRefunds);
  Json json = zelmora::encodeJson(s);
  // The method goes out as its text ("custom-Voucher"), which the client keeps as it is.
  for (size_t i = 0; i < f.methods.size() && i < json["payments"].size(); ++i) {
    json["payments"][i]["paymentMethod"] = f.methods[i].method;
    json["payments"][i].erase("rawPaymentMethod");
  }
  return json;
}

// The newer form, built from the same figures as shiftJson. It groups products by category and
// gives the guests, taxes, tip sharing and purchase payouts.
Json SampleShop::shiftModelJson(const OpenShift& shift) const {
  const ShiftFigures f = shiftFigures(shift);
  const SampleUser* employee = findUser(shift.employeeId);
  const auto d = [](Cents c) { return static_cast<double>(c); };
  zelmora::ShiftModel m;
  m.id = shift.id;
  m.checkInTime = dateTime(shift.checkInAt);
  if (shift.checkOutAt) m.checkOutTime = dateTime(*shift.checkOutAt);
  m.employee =
      zelmora::ShiftEmployee{shift.employeeId, employee ? employee->user.firstname : std::nullopt,
                             employee ? employee->user.lastname : std::nullopt, std::nullopt};
  // Sold items by the catalogue's categories; an item no category lists goes under "Khác".
  const SampleShopData* shop = nullptr;
  for (const SampleShopData& s : data_.shops)
    if (s.id() == shift.shopId) shop = &s;
  for (const auto& line : f.products) {
    // If several categories list the product, the last one wins, since the search doesn't stop at
    // a match. Each product is therefore in one category only and its quantity isn't counted
    // twice.
    std::string categoryId = "other", categoryName = "Khác";
    if (shop)
      for (const Json& category : shop->categories)
        for (const Json& item : listOf(category, "itemIds"))
          if (item.is_string() && item.get<std::string>() == line.id) {
            categoryId = textAt(category, "id");
            categoryName = textAt(category, "name");
          }
    // Categories appear in the order their first product was sold, not in the catalogue's order,
    // and those without sales are absent.
    auto found = std::find_if(m.categories.begin(), m.categories.end(), [&](const auto& c) {
      return c.id == QString::fromStdString(categoryId);
    });
    if (found == m.categories.end()) {
      m.categories.push_back(
          {QString::fromStdString(categoryId), QString::fromStdString(categoryName), {}});
      // push_back may move the vector's contents and make `found` invalid, so it is pointed at the
      // new last element.
      found = m.categories.end() - 1;
    }
    found->products.push_back({QString::fromStdString(line.id), QString::fromStdString(line.name),
                               line.quantity, line.refunded});
  }
  for (const auto& line : f.toppings)
    m.toppings.push_back({QString::fromStdString(line.id), QString::fromStdString(line.name),
                          line.quantity, line.refunded});
  m.itemQuantity = f.itemQuantity;
  m.voidedOrders = f.voidedOrders;
  m.voidedAmount = d(f.voidedAmount);
  m.discountedOrders = f.discountedOrders;
  m.discountedAmount = d(f.discountedAmount);
  m.refundedOrders = f.refundOrders;
  m.refundedAmount = d(f.totalRefunded);
  m.openOrders = f.incompleteOrders;
  m.openOrderAmount = d(f.incompleteAmount);
  m.servedCustomers = f.servedCustomers;
  m.totalServedCustomers = f.totalServedCustomers;
  m.ordersTaken = f.ordersTaken;
  m.startingCash = d(f.startingCash);
  m.extraFee = d(f.extraFee);
  m.grossSale = d(f.grossTotal);
  m.taxes = d(f.taxes);
  // The gross less its taxes: 5400 with 400 of tax gives 5000. The clock-in-out detail and the
  // summary lines use the same formula and should stay equal to it.
  m.netSale = d(f.grossTotal - f.taxes);
  m.drawerCashSale = d(f.cashDrawer);
  m.lessStartCash = d(f.lessStartCash);
  m.managerWithdrawals = d(f.managerWithdrawals);
  m.purchasePayout = d(f.purchasePayouts);
  // Treats tips paid out as coming from credit tips first. With 800 paid out and 500 in credit
  // tips this is 500; with 300 paid out it is 300.
  m.totalCreditTipWithdrawal = d(std::min(f.tipsPaidOut, f.creditTips));
  m.totalTipWithdrawal = d(f.tipsPaidOut);
  m.totalAmountWithdrawal = d(f.totalWithdrawal);
  m.totalCreditTip = d(f.creditTips);
  m.totalTips = d(f.tipTotal);
  m.totalNetTips = d(f.tipTotal - f.tipRefunds);
  // The shares were stored as JSON by batchClose, so the keys written there have to be ones
  // TipSharing can decode.
  for (const Json& share : shift.tipSharing)
    m.tipSharing.push_back(zelmora::decodeJson<zelmora::TipSharing>(share));
  // Uses the display name, where shiftJson sends the method's code.
  for (const auto& method : f.methods)
    m.payments.push_back({QString::fromStdString(method.name), d(method.total)});
  for (const CashMove& move : shift.moves)
    if (move.kind == Kind::purchasePayout)
      m.purchasePayouts.push_back({move.reason, d(move.amount)});
  m.stockLog = sampleStockLog(shift.checkInAt, f.itemQuantity);
  m.netCash = d(f.netCash);
  // From here on, fields are set only if the shift has a count; unlike shiftJson, this form leaves
  // cashCount unset instead of giving 0.
  if (f.shortOver) m.shortOverAmount = d(*f.shortOver);
  if (shift.count) {
    m.cashOverAndShort =
        zelmora::CashOverAndShort{shift.count->id, shift.count->reason, d(*f.shortOver)};
    m.cashCount = d(shift.count->amount);
  }
  if (f.cashSafeUsed) m.cashSafeUsed = d(*f.cashSafeUsed);
  return zelmora::encodeJson(m);
}

// ---- reports ---------------------------------------------------------------------------------

HttpResponse SampleShop::shiftSummary(const HttpRequest&, const QString&) {
  // Having no open shift is a normal state for a shop, so the answer is a success with null and
  // not a refusal.
  const auto open = shifts_.find(session_->shopId);
  if (open == shifts_.end()) return ok(nullptr);
  return ok(shiftJson(currentShop(), open->second));
}

// Checks the shop named in the path first; the report itself is then taken for the session's shop.
HttpResponse SampleShop::shiftReport(const HttpRequest& request, const QString& shopId) {
  HttpResponse refusal;
  if (!sameShop(request, shopId, refusal)) return refusal;
  return shiftSummary(request, shopId);
}

HttpResponse SampleShop::shiftReportV2(const HttpRequest& request, const QString& shopId) {
  HttpResponse refusal;
  if (!sameShop(request, shopId, refusal)) return refusal;
  const auto open = shifts_.find(session_->shopId);
  if (open == shifts_.end()) return ok(nullptr);
  return ok(shiftModelJson(open->second));
}

// ---- cash operations -------------------------------------------------------------------------

SampleShop::OpenShift* SampleShop::openShiftOf(const HttpRequest& request, HttpResponse& refusal) {
  const auto open = shifts_.find(session_->shopId);
  if (open != shifts_.end()) return &open->second;
  refusal = fail(request, 400, "shift_not_found");
  return nullptr;
}

bool SampleShop::approverValid(const HttpRequest& request, const Json& body,
                               HttpResponse& refusal) const {
  // A missing, null, empty or non-text approver gets a code of its own, apart from a person who
  // may not approve.
  const Json approver = body.value("approvedById", Json());
  if (!approver.is_string() || approver.get<std::string>().empty()) {
    refusal = fail(request, 400, "approval_required");
    return false;
  }
  const SampleUser* user = findUser(QString::fromStdString(approver.get<std::string>()));
  // The approver must belong to the session's shop, so a manager of another shop can't approve
  // here. An unknown user, one from elsewhere and one who isn't a manager all get the same
  // refusal.
  const bool inShop = user && std::find(user->shopIds.begin(), user->shopIds.end(),
                                        session_->shopId) != user->shopIds.end();
  if (inShop && user->user.isKioskManager()) return true;
  refusal = fail(request, 400, "user_not_manager");
  return false;
}

namespace {

// The faults of a body's shape: a key of the wrong type, each named with what it should be.
struct Shape {
  const Json& body;
  Json faults = Json::array();

  // Null counts as absent: fine for an optional key, a fault for a required one. An empty text
  // passes.
  void text(const char* key, bool required) {
    const bool present = body.contains(key) && !body[key].is_null();
    if ((required && !present) || (present && !body[key].is_string()))
      faults.push_back({{"field", key}, {"expected", "text"}});
  }
  // Has no optional form: an absent or null key is a fault. It checks the type only; sign and
  // whole cents are left to wholeCents, which leads to a different refusal.
  void number(const char* key) {
    if (!body.contains(key) || !body[key].is_number())
      faults.push_back({{"field", key}, {"expected", "number"}});
  }
  void oneOf(const char* key, std::initializer_list<const char*> values, bool required) {
    const bool present = body.contains(key) && !body[key].is_null();
    if (!present) {
      if (required) faults.push_back({{"field", key}, {"expected", Json(values)}});
      return;
    }
    // A value that isn't text is compared as an empty one, which matches no listed choice and so
    // becomes a fault without a separate type check.
    const std::string value = body[key].is_string() ? body[key].get<std::string>() : std::string();
    if (std::none_of(values.begin(), values.end(), [&](const char* v) { return value == v; }))
      faults.push_back({{"field", key}, {"expected", Json(values)}});
  }
  bool ok() const { return faults.empty(); }
};

}  // namespace

// The pay out of the older shift screen: any staff member of the open shift, by their own PIN.
HttpResponse SampleShop::addPayOut(const HttpRequest& request, const QString&) {
  // The checks go from the body's shape to the shop, the open shift and the amount, and the first
  // to fail decides the answer. Nothing is recorded until all have passed.
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  Shape shape{*body};
  shape.text("shopId", true);
  shape.text("reason", true);
  shape.number("amount");
  // This older route knows a single kind of move, so a "type" may be absent or null but not name a
  // kind. The other kinds go through addManagerWithdrawal.
  if (body->contains("type") && !(*body)["type"].is_null())
    shape.faults.push_back({{"field", "type"}, {"expected", "null"}});
  if (!shape.ok()) return fail(request, 400, "invalid_request", shape.faults);
  if (!sameShop(request, qtext(*body, "shopId"), refusal)) return refusal;
  OpenShift* shift = openShiftOf(request, refusal);
  if (!shift) return refusal;
  if (!wholeCents((*body)["amount"], false)) return fail(request, 400, "invalid_amount");
  // The empty id lets recordMove assign one, and the signed-in user is recorded as the maker.
  recordMove(*shift, {Kind::payOut,
                      centsAt(*body, "amount"),
                      {},
                      qtext(*body, "reason"),
                      session_->userId,
                      now()});
  return ok(true);
}

HttpResponse SampleShop::addManagerWithdrawal(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  Shape shape{*body};
  shape.text("shopId", true);
  shape.text("reason", true);
  shape.number("amount");
  shape.oneOf("type", {"manager_withdrawal", "purchase_payout"}, true);
  // Optional in the shape check so that a missing approver is answered by approverValid with
  // "approval_required" instead of as a malformed body.
  shape.text("approvedById", false);
  if (!shape.ok()) return fail(request, 400, "invalid_request", shape.faults);
  if (!sameShop(request, qtext(*body, "shopId"), refusal)) return refusal;
  OpenShift* shift = openShiftOf(request, refusal);
  if (!shift) return refusal;
  if (!wholeCents((*body)["amount"], false)) return fail(request, 400, "invalid_amount");
  if (!approverValid(request, *body, refusal)) return refusal;
  const Kind kind =
      textAt(*body, "type") == "purchase_payout" ? Kind::purchasePayout : Kind::managerWithdrawal;
  // Records the approving manager as the maker of the move, not the user who is signed in.
  recordMove(*shift, {kind,
                      centsAt(*body, "amount"),
                      {},
                      qtext(*body, "reason"),
                      qtext(*body, "approvedById"),
                      now()});
  return ok(true);
}

// Stores what was counted together with what was expected at that moment. A later count replaces
// the earlier one, as a shift keeps only one.
HttpResponse SampleShop::addCashCount(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  Shape shape{*body};
  shape.text("shopId", true);
  shape.number("cashCount");
  const Json reasonPart = body->value("cashOverAndShort", Json());
  if (!reasonPart.is_null() && !reasonPart.is_object())
    shape.faults.push_back({{"field", "cashOverAndShort"}, {"expected", "object"}});
  if (reasonPart.is_object() && !reasonPart.value("reason", Json()).is_null() &&
      !reasonPart["reason"].is_string())
    shape.faults.push_back({{"field", "cashOverAndShort.reason"}, {"expected", "text"}});
  if (!shape.ok()) return fail(request, 400, "invalid_request", shape.faults);
  if (!sameShop(request, qtext(*body, "shopId"), refusal)) return refusal;
  OpenShift* shift = openShiftOf(request, refusal);
  if (!shift) return refusal;
  // Zero is allowed: an empty drawer is a valid count.
  if (!wholeCents((*body)["cashCount"], true)) return fail(request, 400, "invalid_amount");
  CashCount count;
  count.amount = centsAt(*body, "cashCount");
  count.at = now();
  // Takes the next number of the counter that moves use, so moves recorded from now on have a
  // higher one and are seen as made after this count.
  count.order = ++shift->lastOrder;
  count.id = u"%1-count-%2"_s.arg(shift->id).arg(count.order);
  if (reasonPart.is_object() && reasonPart.value("reason", Json()).is_string())
    count.reason = qtext(reasonPart, "reason");
  // Frozen here, because later sales and withdrawals change netCash and would otherwise change the
  // shortage. An earlier count still on the shift does no harm, since netCash doesn't depend on
  // it.
  count.netCashThen = shiftFigures(*shift).netCash;
  shift->count = count;
  return ok(true);
}

HttpResponse SampleShop::cashSafeSetting(const HttpRequest&, const QString&) {
  // A shop without an entry reads as switched off.
  return ok(zelmora::encodeJson(zelmora::CashSafeSetting{cashSafeActive_[session_->shopId]}));
}

HttpResponse SampleShop::addCashSafe(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  Shape shape{*body};
  shape.oneOf("type", {"withdraws", "deposits"}, true);
  shape.oneOf("actionType", {"cash_count", "manager_withdraw"}, false);
  shape.number("amount");
  shape.text("reason", true);
  shape.text("approvedById", false);
  // Tested only once the shape is good, so a reason of the wrong type isn't reported twice. The
  // text is trimmed for the test only; the move keeps it as sent.
  if (shape.ok() && QString::fromStdString(textAt(*body, "reason")).trimmed().isEmpty())
    shape.faults.push_back({{"field", "reason"}, {"expected", "not blank"}});
  if (!shape.ok()) return fail(request, 400, "invalid_request", shape.faults);
  // Comes before the search for a shift, so a shop with the safe switched off hears that first,
  // even with no shift open.
  if (!cashSafeActive_[session_->shopId]) return fail(request, 400, "cash_safe_inactive");
  OpenShift* shift = openShiftOf(request, refusal);
  if (!shift) return refusal;
  if (!wholeCents((*body)["amount"], false)) return fail(request, 400, "invalid_amount");
  if (!approverValid(request, *body, refusal)) return refusal;
  CashMove move{textAt(*body, "type") == "deposits" ? Kind::safeDeposit : Kind::safeWithdrawal,
                centsAt(*body, "amount"),
                {},
                qtext(*body, "reason"),
                qtext(*body, "approvedById"),
                now()};
  // Marks a safe move that belongs to a manager withdrawal. If a manager takes out 5000 and
  // deposits it in the safe, the withdrawal already lowers the expected cash by 5000; with this
  // mark the deposit doesn't lower it by another 5000.
  move.ofManagerWithdrawal = textAt(*body, "actionType") == "manager_withdraw";
  recordMove(*shift, std::move(move));
  return ok(true);
}

// ---- batch close -----------------------------------------------------------------------------

const zelmora::PaymentMethodModel* terminalCardMethod(const SampleShopData& shop) {
  for (const auto& method : shop.paymentSetting.methods)
    if (method.isActive && method.type == zelmora::PaymentMethodTypeEnum::credit &&
        method.provider && method.provider->method &&
        (*method.provider->method == u"finix"_s || *method.provider->method == u"smart_pay"_s))
      return &method;
  return nullptr;
}

// Finds the session's shop's card payments that are still to be settled. The pointers lead into
// orders_, so they must be used before the orders change. closeBatchData and batchClose both use
// it, which makes the totals shown agree with what gets closed.
std::vector<Json*> SampleShop::openBatch(const std::optional<QString>& terminal) {
  std::vector<Json*> out;
  for (auto& [id, order] : orders_) {
    if (qtext(order, "shopId") != session_->shopId || !order.contains("orderTransactions") ||
        !order["orderTransactions"].is_array())
      continue;
    for (Json& t : order["orderTransactions"]) {
      // A payment belongs here if it succeeded by credit, carries a "payment" object and its id
      // isn't in closedBatch_; the last test keeps it from being settled twice.
      if (textAt(t, "status") != "succeeded" || textAt(t, "paymentMethod") != "credit" ||
          !t.value("payment", Json()).is_object() || closedBatch_.count(textAt(t, "id")))
        continue;
      // No terminal, or an empty one, means the payments of all terminals.
      if (terminal && !terminal->isEmpty() && qtext(t, "deviceSerialNumber") != *terminal) continue;
      out.push_back(&t);
    }
  }
  return out;
}

HttpResponse SampleShop::closeBatchData(const HttpRequest& request, const QString&) {
  // A preview: it sums the open batch and changes nothing.
  Cents total = 0, tips = 0;
  for (const Json* t : openBatch(request.queryValue(u"deviceSerialNumber"_s))) {
    total += centsAt(*t, "amount");
    tips += centsAt(*t, "tip");
  }
  zelmora::CloseBatchData data;
  data.transactionTotalAmount = static_cast<double>(total);
  data.tipTotal = static_cast<double>(tips);
  // The staff are listed as people to share tips with, and the shares are stored on the open
  // shift, so without one the list stays empty.
  if (shifts_.count(session_->shopId))
    for (const auto& staff : data_.users)
      if (std::find(staff.shopIds.begin(), staff.shopIds.end(), session_->shopId) !=
          staff.shopIds.end())
        data.employees.push_back(
            {staff.user.id, staff.user.firstname, staff.user.lastname, std::nullopt});
  return ok(zelmora::encodeJson(data));
}

// Makes all its checks before changing anything, so a refused request leaves the batch open and
// the shift's tips as they were.
HttpResponse SampleShop::batchClose(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  Shape shape{*body};
  // These keys must be sent even when their value is null. The text checks below accept an absent
  // optional key, so presence has to be tested on its own.
  for (const char* key : {"batchNum", "deviceSerialNumber", "provider", "timeCloseBatch",
                          "tipDistributions", "approvedById"})
    if (!body->contains(key)) shape.faults.push_back({{"field", key}, {"expected", "present"}});
  shape.text("batchNum", false);
  shape.text("deviceSerialNumber", false);
  shape.text("provider", true);
  shape.text("timeCloseBatch", false);
  shape.text("approvedById", false);
  const Json shares = body->value("tipDistributions", Json());
  if (!shares.is_null() && !shares.is_array())
    shape.faults.push_back({{"field", "tipDistributions"}, {"expected", "list"}});
  if (!shape.ok()) return fail(request, 400, "invalid_request", shape.faults);

  const SampleShopData& shop = currentShop();
  const zelmora::PaymentMethodModel* card = terminalCardMethod(shop);
  const std::string provider = card ? card->provider->method->toStdString() : std::string();
  // The provider must be that of the shop's own terminal method. A shop without such a method
  // can't close a batch at all.
  if (!card || textAt(*body, "provider") != provider)
    return fail(request, 400, "invalid_request", {{{"field", "provider"}, {"expected", provider}}});
  // Null closes the payments of all terminals; a serial number must be one of the shop's.
  const std::optional<QString> terminal =
      (*body)["deviceSerialNumber"].is_string()
          ? std::optional<QString>(qtext(*body, "deviceSerialNumber"))
          : std::nullopt;
  if (terminal && std::none_of(shop.terminals.begin(), shop.terminals.end(),
                               [&](const auto& t) { return t.serialNumber == terminal; }))
    return fail(request, 400, "connect_reader_fail");
  // Two ways to be allowed: a manager named as approver, or the signed-in user's own right. An
  // approver who is named but not valid is refused even if the user could have closed the batch
  // alone.
  if ((*body)["approvedById"].is_string() && !textAt(*body, "approvedById").empty()) {
    if (!approverValid(request, *body, refusal)) return refusal;
  } else if (!currentUser().user.canCloseBatch()) {
    return fail(request, 403, "permission_denied");
  }

  std::vector<Json*> batch = openBatch(terminal);
  Cents tips = 0;
  for (const Json* t : batch) tips += centsAt(*t, "tip");
  Json sharing = Json::array();
  Cents shared = 0;
  for (const Json& share : shares.is_array() ? shares : Json::array()) {
    const QString employeeId = qtext(share, "employeeId");
    const SampleUser* staff = findUser(employeeId);
    const bool inShop = staff && std::find(staff->shopIds.begin(), staff->shopIds.end(),
                                           session_->shopId) != staff->shopIds.end();
    const Json tip = share.is_object() ? share.value("tip", Json()) : Json();
    // A null or missing tip counts as a share of 0, but the person must be on the shop's staff.
    // One bad share refuses the whole request.
    if (!inShop || (!tip.is_null() && !wholeCents(tip, true)))
      return fail(request, 400, "tip_distribution_invalid");
    const Cents cents = centsAt(share, "tip");
    shared += cents;
    // The percentage is of the batch's tips, to two decimals: 300 of 900 gives round(3333.33) /
    // 100 = 33.33. With no tips it is 0, which avoids dividing by zero.
    sharing.push_back(
        {{"employeeId", employeeId.toStdString()},
         {"employeeFullname", zelmora::ShiftEmployee{staff->user.id, staff->user.firstname,
                                                     staff->user.lastname, std::nullopt}
                                  .fullName()
                                  .toStdString()},
         {"tipAmount", static_cast<double>(cents)},
         {"tipPercentage",
          tips > 0 ? std::round(10000.0 * double(cents) / double(tips)) / 100 : 0.0}});
  }
  // The shares may come to less than the batch's tips, but not to more.
  if (shared > tips) return fail(request, 400, "tip_distribution_invalid");

  // From here on the state changes: these payments drop out of later calls of openBatch.
  for (const Json* t : batch) closedBatch_.insert(textAt(*t, "id"));
  const auto open = shifts_.find(session_->shopId);
  // Without an open shift the batch is closed all the same. When the shares are null the shift's
  // tips stay untouched; otherwise the sum becomes tipsPaidOut, which shiftFigures takes off the
  // expected cash.
  if (open != shifts_.end() && shares.is_array()) {
    open->second.tipSharing = std::move(sharing);
    open->second.tipsPaidOut = shared;
  }
  return ok(true);
}

// ---- history ---------------------------------------------------------------------------------

std::vector<const SampleShop::OpenShift*> SampleShop::shiftsOf(const QString& shopId) const {
  // Joins closed shifts and the open one, earliest check-in first, for the history handlers. The
  // pointers lead into closedShifts_ and shifts_, so they must not be kept past a change to
  // either.
  std::vector<const OpenShift*> out;
  for (const OpenShift& shift : closedShifts_)
    if (shift.shopId == shopId) out.push_back(&shift);
  const auto open = shifts_.find(shopId);
  if (open != shifts_.end()) out.push_back(&open->second);
  std::stable_sort(out.begin(), out.end(), [](const OpenShift* a, const OpenShift* b) {
    return a->checkInAt < b->checkInAt;
  });
  return out;
}

namespace {

// An instant, or a day ("yyyy-MM-dd") from the shop's local midnight; `endOfDay` takes the
// day's last millisecond instead.
std::optional<qint64> instantOf(const QString& text, const QTimeZone& zone, bool endOfDay) {
  // The day form is tried first, because it has to be read in the shop's zone, while an instant
  // already names its moment.
  const QDate day = QDate::fromString(text, u"yyyy-MM-dd"_s);
  if (day.isValid()) {
    // The end of a day is the next local midnight less one millisecond, not 24 hours added, so
    // days of 23 or 25 hours at a clock change come out right.
    const QDateTime from(endOfDay ? day.addDays(1) : day, QTime(0, 0), zone);
    return from.toMSecsSinceEpoch() - (endOfDay ? 1 : 0);
  }
  const auto at = zelmora::DateTime::tryParse(text.toStdString());
  if (!at) return std::nullopt;
  return at->millisecondsSinceEpoch();
}

// A missing or unknown zone name falls back to UTC, since an invalid zone would give no usable
// times.
QTimeZone zoneOf(const SampleShopData& shop) {
  const QTimeZone zone(shop.shop.timeZone.value_or(u"UTC"_s).toUtf8());
  return zone.isValid() ? zone : QTimeZone::utc();
}

}  // namespace

// The signed-in employee's shifts that overlap the 24 hours from "date".
HttpResponse SampleShop::employeeShifts(const HttpRequest& request, const QString&) {
  const auto date = request.queryValue(u"date"_s);
  // An absent date and an unreadable one both end up empty here and get the same refusal.
  const auto from = date ? instantOf(*date, zoneOf(currentShop()), false) : std::nullopt;
  if (!from)
    return fail(request, 400, "invalid_request", {{{"field", "date"}, {"expected", "date-time"}}});
  const qint64 to = *from + 24 * 60 * 60 * 1000;
  Json list = Json::array();
  for (const OpenShift* shift : shiftsOf(session_->shopId)) {
    if (shift->employeeId != session_->userId) continue;
    // An open shift is taken to last until now.
    const qint64 end = shift->checkOutAt.value_or(now());
    // Tests for overlap, not for the check-in alone: a shift from 22:00 to 02:00 is listed under
    // both days it touches.
    if (shift->checkInAt < to && end >= *from) list.push_back(shiftJson(currentShop(), *shift));
  }
  return ok(list);
}

HttpResponse SampleShop::clockInOutHistory(const HttpRequest& request, const QString&) {
  const QTimeZone zone = zoneOf(currentShop());
  const auto startText = request.queryValue(u"startDate"_s);
  const auto endText = request.queryValue(u"endDate"_s);
  // Each bound is optional, and leaving one out leaves that side unlimited. A bound that was sent
  // but can't be read is refused below rather than ignored.
  const auto start = startText ? instantOf(*startText, zone, false) : std::optional<qint64>();
  const auto end = endText ? instantOf(*endText, zone, true) : std::optional<qint64>();
  if ((startText && !start) || (endText && !end) || (start && end && *end < *start))
    return fail(request, 400, "invalid_request",
                {{{"field", "endDate"}, {"expected", "a date not before startDate"}}});
  Json list = Json::array();
  for (const OpenShift* shift : shiftsOf(session_->shopId)) {
    // Goes by the check-in only, with both bounds included, so a night shift is listed under the
    // day it began. Unlike employeeShifts, it covers the whole staff.
    if ((start && shift->checkInAt < *start) || (end && shift->checkInAt > *end)) continue;
    const SampleUser* employee = findUser(shift->employeeId);
    zelmora::ShiftClockInOutHistory entry;
    entry.id = shift->id;
    entry.checkInTime = dateTime(shift->checkInAt);
    if (shift->checkOutAt) entry.checkOutTime = dateTime(*shift->checkOutAt);
    entry.incrementId = shift->incrementId;
    entry.employeeId = shift->employeeId;
    if (employee)
      entry.employeeFullname = zelmora::ShiftEmployee{employee->user.id, employee->user.firstname,
                                                      employee->user.lastname, std::nullopt}
                                   .fullName();
    list.push_back(zelmora::encodeJson(entry));
  }
  return ok(list);
}

HttpResponse SampleShop::clockInOutDetail(const HttpRequest& request, const QString& shiftId) {
  // Searches only the session's shop, so the id of another shop's shift gets the same 404 as one
  // that doesn't exist.
  for (const OpenShift* shift : shiftsOf(session_->shopId)) {
    if (shift->id != shiftId) continue;
    const ShiftFigures f = shiftFigures(*shift);
    const SampleUser* employee = findUser(shift->employeeId);
    zelmora::ShiftClockInOutDetail detail;
    detail.id = shift->id;
    detail.incrementId = shift->incrementId;
    detail.checkInTime = dateTime(shift->checkInAt);
    if (shift->checkOutAt) detail.checkOutTime = dateTime(*shift->checkOutAt);
    detail.employee = zelmora::ShiftEmployee{
        shift->employeeId, employee ? employee->user.firstname : std::nullopt,
        employee ? employee->user.lastname : std::nullopt, std::nullopt};
    detail.shopId = shift->shopId;
    detail.tenantId = data_.tenantId;
    detail.netSale = static_cast<double>(f.grossTotal - f.taxes);
    detail.extraFee = static_cast<double>(f.extraFee);
    // The time of this request, because the figures are computed anew each time and an open
    // shift's keep changing.
    detail.generatedReportOn = dateTime(now());
    detail.soldOrders = f.soldOrders;
    for (const auto& method : f.methods)
      detail.payments.push_back(
          {QString::fromStdString(method.name), static_cast<double>(method.total)});
    return ok(zelmora::encodeJson(detail));
  }
  return fail(request, 404, "shift_not_found");
}

// Text lines for one shift, from the same figures as the reports. An id not found in the session's
// shop gives an empty list, and a shop without a currency is shown in US dollars.
QStringList SampleShop::shiftSummaryLines(const QString& shiftId) {
  QStringList lines;
  for (const OpenShift* shift : shiftsOf(session_->shopId)) {
    if (shift->id != shiftId) continue;
    const ShiftFigures f = shiftFigures(*shift);
    const zelmora::Currency currency =
        currentShop().generalSetting.currency.value_or(zelmora::Currency::usd);
    const auto money = [currency](Cents cents) {
      return zelmora::formatCurrency(static_cast<double>(cents), {.currency = currency});
    };
    lines << u"Sold orders: "_s + QString::number(f.soldOrders);
    for (const auto& method : f.methods)
      lines << QString::fromStdString(method.name) + u": "_s + money(method.total);
    lines << u"Extra Fee(s): "_s + money(f.extraFee);
    lines << u"Net Sale: "_s + money(f.grossTotal - f.taxes);
  }
  return lines;
}

// ---- payouts ---------------------------------------------------------------------------------

HttpResponse SampleShop::employeePayouts(const HttpRequest&, const QString&) {
  // Null tells the client that the employee has no payout account yet; payoutPortal is what
  // creates one.
  const auto account = payoutAccounts_.find(session_->userId);
  if (account == payoutAccounts_.end()) return ok(nullptr);
  return ok(account->second);
}

// A code left on an open page is good for a short while only.
void SampleShop::dropExpiredPayoutCodes() {
  // Ten minutes are 600,000 ms, and a code is dropped once its age reaches exactly that. Run
  // before each lookup, so an old code can't be used, and before each issue, so codes of abandoned
  // pages don't pile up.
  constexpr qint64 kPayoutCodeLifetimeMs = 10 * 60 * 1000;
  const qint64 at = now();
  std::erase_if(payoutCodes_, [&](const auto& entry) {
    return at >= entry.second.issuedAt + kPayoutCodeLifetimeMs;
  });
}

HttpResponse SampleShop::payoutPortal(const HttpRequest& request, const QString&) {
  // Goes in three steps: a GET with a token shows a form holding a fresh one-time code, the POST
  // of that form creates the account, and the redirect leads to a GET that shows the success text.
  const QString path = QString::fromUtf8(request.path);
  // The verdict is escaped here, but `form` is inserted as markup, so whoever builds it has to
  // escape its parts. The headers keep the page out of caches and its address, which may contain
  // the token, out of referrers.
  const auto page = [&](int status, const QString& verdict, const QString& form) {
    const QString html =
        u"<!doctype html><html lang=en><head><meta charset=utf-8><title>Payouts</title></head>"
        "<body style=\"font-family:sans-serif;color:#22313F;margin:48px\"><h1>Zel Caf\u00E9 "
        "payouts</h1><p id=session>"_s +
        verdict.toHtmlEscaped() + u"</p>"_s + form + u"</body></html>"_s;
    HttpResponse response{status, html.toUtf8(), "text/html; charset=utf-8"};
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("Referrer-Policy", "no-referrer");
    return response;
  };
  if (request.method == "POST") {
    // The form's one-time code, never the token: the account is made for the employee it was
    // issued to.
    const QUrlQuery form(QString::fromUtf8(request.body));
    dropExpiredPayoutCodes();
    const auto issued = payoutCodes_.find(form.queryItemValue(u"code"_s, QUrl::FullyDecoded));
    if (issued == payoutCodes_.end()) return page(400, u"Session invalid"_s, {});
    // Copied before the erase, which would leave `issued` pointing at nothing.
    const QString userId = issued->second.userId;
    // Spent before the account is made, so sending the same form again finds no code and gets a
    // 400.
    payoutCodes_.erase(issued);
    const SampleUser* user = findUser(userId);
    const QString name = user ? zelmora::ShiftEmployee{user->user.id, user->user.firstname,
                                                       user->user.lastname, std::nullopt}
                                    .fullName()
                              : QString();
    // Replaces any account the employee already had. employeePayouts returns this record from the
    // next request on.
    payoutAccounts_[userId] = {
        {"id", (u"payout-"_s + userId).toStdString()},
        {"merchantId", (u"MU-ZELCAFE-"_s + userId).toStdString()},
        {"status", "PROVISIONING"},
        {"paymentInstruments", Json::array({{{"name", name.toStdString()},
                                             {"enabled", true},
                                             {"bankCode", "VCB"},
                                             {"maskedAccountNumber", "******0001"},
                                             {"accountType", "CHECKING"},
                                             {"instrumentType", "BANK_ACCOUNT"}}})}};
    // Status 303 makes the browser fetch the next page with GET, so reloading it doesn't send the
    // form again.
    HttpResponse response{303, QByteArray(), "text/plain; charset=utf-8"};
    response.headers.emplace_back("Location", (path + u"?status=success"_s).toUtf8());
    return response;
  }
  // Only without a token is this the success page; with one, the request goes through the token
  // check below.
  if (request.queryValue(u"status"_s) == u"success"_s && !request.queryValue(u"token"_s))
    return page(200, u"Payout account created"_s, {});
  // The token is checked as the API checks a bearer token.
  const auto token = request.queryValue(u"token"_s);
  const auto found = token ? sessions_.find(token->toUtf8()) : sessions_.end();
  const qint64 lifetime =
      std::chrono::duration_cast<std::chrono::milliseconds>(options_.accessTokenLifetime).count();
  const SampleUser* user = found != sessions_.end() ? findUser(found->second.userId) : nullptr;
  // `user` is set only if a session was found, so `found` is dereferenced only when it is valid. A
  // token is refused from the exact end of its lifetime on.
  if (!user || now() >= found->second.issuedAt + lifetime)
    return page(200, u"Session invalid"_s, {});
  // Four words of the system's random source are 16 bytes, which make 22 characters of URL-safe
  // base64 without padding. None of those characters needs escaping in the form below or in the
  // posted body.
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  const QString code = QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(words), sizeof words)
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  dropExpiredPayoutCodes();
  // Ties the code to the token's user, so the POST needs no token and can't choose another
  // employee.
  payoutCodes_[code] = {found->second.userId, found->second.shopId, now()};
  const QString form = u"<form method=post action=\""_s + path.toHtmlEscaped() +
                       u"\"><input type=hidden name=code value=\""_s + code +
                       u"\"><button type=submit>Create payout account</button></form>"_s;
  return page(200, u"Create payout account"_s, form);
}

// The sales report the portal embeds: who the token signs in, at which shop, in which language;
// never the token itself.
HttpResponse SampleShop::reportPortal(const HttpRequest& request, const QString&) {
  // Checks the token in the same way as payoutPortal. A bad or expired one still gets status 200,
  // with the verdict in the page's text.
  const auto token = request.queryValue(u"token"_s);
  const auto found = token ? sessions_.find(token->toUtf8()) : sessions_.end();
  const qint64 lifetime =
      std::chrono::duration_cast<std::chrono::milliseconds>(options_.accessTokenLifetime).count();
  const SampleUser* user = found != sessions_.end() ? findUser(found->second.userId) : nullptr;
  QString body;
  // The order of the tests matters: `found` may be the end iterator, and only a non-null `user`
  // shows that it isn't.
  if (!user || now() >= found->second.issuedAt + lifetime) {
    body = u"<p id=session>Session invalid</p>"_s;
  } else {
    QString shopName;
    for (const SampleShopData& shop : data_.shops)
      if (shop.id() == found->second.shopId) shopName = shop.shop.shopName.value_or(QString());
    const QString name = zelmora::ShiftEmployee{user->user.id, user->user.firstname,
                                                user->user.lastname, std::nullopt}
                             .fullName();
    // The names and the language, which comes straight from the address, are escaped before they
    // go into the markup.
    body = u"<p id=session>Session valid</p><p id=user>"_s + name.toHtmlEscaped() +
           u"</p><p id=shop>"_s + shopName.toHtmlEscaped() + u"</p><p id=lang>"_s +
           request.queryValue(u"lang"_s).value_or(QString()).toHtmlEscaped() + u"</p>"_s;
  }
  const QString html =
      u"<!doctype html><html lang=en><head><meta charset=utf-8><title>Sales report</title>"
      "</head><body style=\"font-family:sans-serif;color:#22313F;margin:48px\"><h1>Sales "
      "report</h1>"_s +
      body + u"</body></html>"_s;
  HttpResponse response{200, html.toUtf8(), "text/html; charset=utf-8"};
  // The token is part of this page's address, so the page is kept out of caches and the address is
  // not passed on as a referrer.
  response.headers.emplace_back("Cache-Control", "no-store");
  response.headers.emplace_back("Referrer-Policy", "no-referrer");
  return response;
}

}  // namespace sample_backend
