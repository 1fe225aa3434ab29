/*
 * Turns counted notes and coins, or a typed total, into one amount in cents. The currency picks
 * the grid of cells, and the state keeps one count per cell in that same order. A count can be
 * entered only after a cell is focused. Entering it drops the typed total, and typing a total sets
 * the counts back to 0, so after either update only one of the two can hold an amount. cashTotal
 * then picks between them.
 */
#include "app/presentation/features/shift/bloc/cash_count_cubit.h"

#include <algorithm>
#include <cmath>

#include "app/common/utils/money_utils.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// Dong notes use the same hundredfold scale as dollars, so 1,000 dong is 100000. The switch has no
// default, which lets a compiler that checks enum switches point out a new denomination without a
// value.
double denominationCents(DenominationType type) {
  using D = DenominationType;
  switch (type) {
    case D::oneDollar:
      return 100;
    case D::penny:
      return 1;
    case D::twoDollar:
      return 200;
    case D::nickel:
      return 5;
    case D::fiveDollar:
      return 500;
    case D::dime:
      return 10;
    case D::tenDollar:
      return 1000;
    case D::quarter:
      return 25;
    case D::twentyDollar:
      return 2000;
    case D::none:
      return 0;
    case D::hundredDollar:
      return 10000;
    case D::fiftyDollar:
      return 5000;
    case D::oneThousandDong:
      return 100000;
    case D::twoThousandDong:
      return 200000;
    case D::fiveThousandDong:
      return 500000;
    case D::tenThousandDong:
      return 1000000;
    case D::twentyThousandDong:
      return 2000000;
    case D::fiftyThousandDong:
      return 5000000;
    case D::hundredThousandDong:
      return 10000000;
    case D::twoHundredThousandDong:
      return 20000000;
    case D::fiveHundredThousandDong:
      return 50000000;
  }
  return 0;
}

QString denominationLabel(DenominationType type) {
  using D = DenominationType;
  switch (type) {
    case D::oneDollar:
      return u"$1 Bill(s)"_s;
    case D::penny:
      return u"Pennies"_s;
    case D::twoDollar:
      return u"$2 Bill(s)"_s;
    case D::nickel:
      return u"Nickels"_s;
    case D::fiveDollar:
      return u"$5 Bill(s)"_s;
    case D::dime:
      return u"Dimes"_s;
    case D::tenDollar:
      return u"$10 Bill(s)"_s;
    case D::quarter:
      return u"Quarters"_s;
    case D::twentyDollar:
      return u"$20 Bill(s)"_s;
    case D::none:
      return {};
    case D::hundredDollar:
      return u"$100 Bill(s)"_s;
    case D::fiftyDollar:
      return u"$50 Bill(s)"_s;
    // The dong notes end up here and get their label from their value, so a new dollar
    // denomination needs its own case or it would be labelled as dong.
    default:
      break;
  }
  return formatCurrency(denominationCents(type), {.currency = Currency::vnd});
}

const std::vector<DenominationType>& denominationsOf(Currency currency) {
  using D = DenominationType;
  // Static, so the returned reference stays valid for later callers. `none` stands in the dollar
  // list twice, so a type alone does not identify an empty cell.
  static const std::vector<D> dollars = {D::oneDollar,    D::penny, D::twoDollar,   D::nickel,
                                         D::fiveDollar,   D::dime,  D::tenDollar,   D::quarter,
                                         D::twentyDollar, D::none,  D::fiftyDollar, D::none,
                                         D::hundredDollar};
  static const std::vector<D> dong = {
      D::oneThousandDong,     D::twoThousandDong,        D::fiveThousandDong,
      D::tenThousandDong,     D::twentyThousandDong,     D::fiftyThousandDong,
      D::hundredThousandDong, D::twoHundredThousandDong, D::fiveHundredThousandDong};
  // Any currency other than vnd gets the dollar grid.
  return currency == Currency::vnd ? dong : dollars;
}

CashCountState CashCountState::copyWith(const Changes& c) const {
  CashCountState next = *this;
  if (c.counts) next.counts = *c.counts;
  if (c.focusedDenomination) next.focusedDenomination = c.focusedDenomination;
  if (c.total) next.total = *c.total;
  return next;
}

CashCountState CashCountState::removeFocusedDenomination() const {
  CashCountState next = *this;
  next.focusedDenomination.reset();
  return next;
}

double CashCountState::cashTotal() const {
  // With no typed total, 3 quarters and 2 $5 bills give 75 + 1000 = 1075. A typed 0 also goes on
  // to the sum, which is 0 then because updateTotal cleared the counts.
  if (total != 0) return total;
  double sum = 0;
  for (const DenominationCount& c : counts) sum += c.total();
  return sum;
}

namespace {

CashCountState initialCount(Currency currency) {
  CashCountState state;
  // Empty cells get an entry too, so an index in `counts` matches the index in the grid. They add
  // nothing to the sum, as `none` is worth 0.
  for (DenominationType type : denominationsOf(currency)) state.counts.push_back({type, 0});
  return state;
}

}  // namespace

// The base is built before `currency_`, so the first state has to come from the parameter.
CashCountCubit::CashCountCubit(Currency currency)
    : Cubit(initialCount(currency)), currency_(currency) {}

void CashCountCubit::focusDenomination(DenominationType type) {
  const auto& cells = denominationsOf(currency_);
  // `none` needs its own check because the dollar list contains it and the search would accept it.
  if (type == DenominationType::none || std::find(cells.begin(), cells.end(), type) == cells.end())
    return;
  emitState(state().copyWith({.focusedDenomination = type}));
}

void CashCountCubit::removeFocusedDenomination() {
  emitState(state().removeFocusedDenomination());
}

void CashCountCubit::updateDenominationValue(double value) {
  const auto focused = state().focusedDenomination;
  if (!focused) return;
  // A count is a whole number of notes; what does not read as one counts none.
  constexpr double kMostNotes = 1e12;
  // 12.7 becomes 12 and -3 becomes 0, while NaN and infinity become 0 before the clamp. Without
  // that test a NaN would pass through the clamp, and casting it to an integer is undefined. The
  // upper limit also keeps the cast in range.
  const double whole = std::isfinite(value) ? std::clamp(std::trunc(value), 0.0, kMostNotes) : 0;
  std::vector<DenominationCount> counts = state().counts;
  // This changes a single cell: focusDenomination refuses `none`, and the other types occur once
  // in a grid.
  for (DenominationCount& c : counts)
    if (c.type == *focused) c = c.copyWith(static_cast<std::int64_t>(whole));
  // The explicit 0 matters, since an absent total would be kept and cashTotal would go on
  // returning it instead of the new count.
  emitState(state().copyWith({.counts = std::move(counts), .total = 0.0}));
}

void CashCountCubit::updateTotal(double cents) {
  std::vector<DenominationCount> counts = state().counts;
  // The entries stay in the list with a count of 0, which preserves the grid order.
  for (DenominationCount& c : counts) c = c.copyWith(0);
  emitState(state().copyWith({.counts = std::move(counts), .total = cents}));
}

}  // namespace zelmora
