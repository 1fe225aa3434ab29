#pragma once

// The cash count of the shift-management cash-count page: how many notes and coins of each
// denomination were counted, which one is being edited, or a total typed instead. The
// denominations follow the shop currency; the page sends only the resulting total.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/utils/currency.h"

namespace zelmora {

enum class DenominationType {
  // Dollars.
  oneDollar,
  penny,
  twoDollar,
  nickel,
  fiveDollar,
  dime,
  tenDollar,
  quarter,
  twentyDollar,
  none,  // an empty cell of the grid; never focused
  hundredDollar,
  fiftyDollar,
  // Dong notes.
  oneThousandDong,
  twoThousandDong,
  fiveThousandDong,
  tenThousandDong,
  twentyThousandDong,
  fiftyThousandDong,
  hundredThousandDong,
  twoHundredThousandDong,
  fiveHundredThousandDong,
};

// The denomination's value in cents (0 for `none`).
double denominationCents(DenominationType type);
// The cell's label: "$1 Bill(s)", "Pennies", ...; a dong note as its money text; "" for none.
QString denominationLabel(DenominationType type);
// The grid's cells in reading order, two to a row. Dollars: notes on the left, coins on the
// right, empty cells beside $20 and $50, $100 alone last. Dong: the notes from the smallest.
const std::vector<DenominationType>& denominationsOf(Currency currency);

struct DenominationCount {
  DenominationType type = DenominationType::none;
  std::int64_t count = 0;

  bool operator==(const DenominationCount&) const = default;
  // Cents.
  double total() const { return denominationCents(type) * double(count); }
  DenominationCount copyWith(std::int64_t newCount) const { return {type, newCount}; }
};

struct CashCountState {
  std::vector<DenominationCount> counts;  // one per cell, in grid order
  std::optional<DenominationType> focusedDenomination;
  double total = 0;  // cents typed directly; 0: none typed

  bool operator==(const CashCountState&) const = default;

  struct Changes {
    std::optional<std::vector<DenominationCount>> counts;
    std::optional<DenominationType> focusedDenomination;
    std::optional<double> total;
  };
  // An absent field keeps its value (so it cannot clear the focus).
  CashCountState copyWith(const Changes& changes) const;
  CashCountState removeFocusedDenomination() const;

  // The amount counted, in cents: the typed total when not 0, else the sum of the counts.
  double cashTotal() const;
};

class CashCountCubit final : public Cubit<CashCountState> {
 public:
  explicit CashCountCubit(Currency currency);

  Currency currency() const { return currency_; }

  // A cell of this grid other than `none`; anything else is ignored.
  void focusDenomination(DenominationType type);
  void removeFocusedDenomination();
  // The focused cell's count becomes the whole part of `value`, and the typed total is dropped;
  // nothing happens without a focus.
  void updateDenominationValue(double value);
  // A typed total in cents; every count returns to 0, the focus stays.
  void updateTotal(double cents);

 private:
  Currency currency_;
};

}  // namespace zelmora
