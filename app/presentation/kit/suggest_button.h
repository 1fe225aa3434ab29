#pragma once

// The quick-value buttons of the input sheets (guest count, split amount, cash received, tip,
// withdrawal, discount percentage): one light grey tile per value that fills the width the
// host gives it. A tap (pointer, Return, Enter or Space) reports once; no throttle, so fast
// taps on several values all count. The host decides the values and what a tap does.

#include <QtCore/QString>
#include <functional>

#include "app/presentation/kit/buttons.h"

namespace zelmora {

class ThemedLabel;

struct SuggestValue {
  enum class Look { guestCount, splitAmount, cashReceived, tip, withdrawal, discountPercent };
  Look look = Look::guestCount;
  // guestCount, tip, discountPercent: the number; splitAmount, tip: cents; cashReceived,
  // withdrawal: whole currency units.
  double value = 0;
  double amount = 0;  // tip: the tip in cents
  QString label;      // splitAmount: "Equally", "Remaining"
  bool plus = false;  // cashReceived: a leading "+"

  static SuggestValue guestCount(int count) { return {Look::guestCount, double(count)}; }
  static SuggestValue splitAmount(QString label, double cents) {
    return {Look::splitAmount, cents, 0, std::move(label)};
  }
  static SuggestValue cashReceived(double units, bool plus) {
    return {Look::cashReceived, units, 0, {}, plus};
  }
  static SuggestValue tip(int percent, double tipCents) {
    return {Look::tip, double(percent), tipCents};
  }
  static SuggestValue withdrawal(double units) { return {Look::withdrawal, units}; }
  static SuggestValue discountPercent(int percent) {
    return {Look::discountPercent, double(percent)};
  }
};

// The texts a value shows: the main line, and the grey part (the split label's ": " comes
// after `prefix`, the tip amount under the percentage in `second`).
struct SuggestTexts {
  QString prefix;  // grey, before `main` (split: "Equally: ")
  QString main;
  QString second;  // grey, a line below (tip: "($2.00)")
  bool operator==(const SuggestTexts&) const = default;
};
SuggestTexts suggestTexts(const SuggestValue& value);

class SuggestButtonWidget : public InkwellWidget {
  Q_OBJECT

 public:
  // Named "suggest_<value>" unless the host renames it.
  SuggestButtonWidget(SuggestValue value, std::function<void()> onTap, QWidget* parent = nullptr);

  const SuggestValue& value() const { return value_; }
  // 44 for the guest count and the discount percentage, 48 for the others (design units).
  static int heightFor(SuggestValue::Look look);
  ThemedLabel* mainLabel() const { return main_; }
  ThemedLabel* prefixLabel() const { return prefix_; }
  ThemedLabel* secondLabel() const { return second_; }

 private:
  SuggestValue value_;
  ThemedLabel* prefix_ = nullptr;
  ThemedLabel* main_ = nullptr;
  ThemedLabel* second_ = nullptr;
};

}  // namespace zelmora
