#pragma once

// The rules of the discount sheets, apart from their widgets: reading what was typed, the
// new price and the discount that follow each other, the focus flags that choose the keypad's
// target and extra key, and what a Confirm sends. A discount that could take a line or an
// order below zero is refused here, before anything is sent.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

#include "app/basekit/numeric_keypad_rules.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/currency.h"
#include "app/data/models/discount.h"
#include "app/data/models/order_item.h"
#include "app/data/models/requests/discount_requests.h"

namespace zelmora {

class TextController;

// What every discount sheet reads of the session: the current shop and its currency.
struct DiscountSheetContext {
  QString shopId;  // empty without a current shop
  Currency currency = Currency::usd;
  const Clock* clock = nullptr;  // none: Clock::instance()

  const Clock& now() const { return clock ? *clock : Clock::instance(); }
};

// Rounded to two decimals, in shortest form with at least one fractional digit: 10 -> "10.0",
// 12.5 -> "12.5", 33.3333 -> "33.33".
QString discountDecimalText(double value);
// Cents as keypad money text: 850 -> "8.50" (usd), 2000000 -> "20.000" (vnd).
QString amountInputText(double cents, Currency currency);
// A decimal number out of text; 0 when it does not parse.
double parseTypedNumber(const QString& text);
// The typed discount: a percentage reduced by getOnlyDoubles, an amount (currency units) by
// cleanTextInputCurrency; 0 when it does not parse.
double readDiscountValue(const QString& text, bool isPercent, Currency currency);

// Whether a typed discount may be sent: above 0, a percentage at most 100, and an amount
// (currency units) at most `baseCents` when the base is known.
bool isDiscountAllowed(double typed, bool isPercent, std::optional<double> baseCents);

enum class DiscountField { quantity, newPrice, discount, reason };

// The focus flags of the item discount sheets. The keypad edits the discount while
// `discountTarget` is on, else the new price; it hides while the reason or quantity field
// holds the system keyboard.
struct DiscountFocus {
  bool discountTarget = false;
  bool reasonFocused = false;
  bool quantityFocused = false;
  bool decimalKey = true;  // "00" rather than "000" in amount entry

  // `focused`: the field that now holds the focus; none keeps the flags (the decimal key is
  // still recomputed).
  void update(std::optional<DiscountField> focused, bool isPercent, Currency currency);
  KeyboardLFnType keyType(bool isPercent) const;
  bool isCurrencyEntry(bool isPercent) const { return !(isPercent && discountTarget); }
  bool showsKeypad() const { return !reasonFocused && !quantityFocused; }
  // The field drawn with the orange outline of the keypad's target (or the resting outline
  // of a text field that had the keyboard last).
  bool highlights(DiscountField field) const;
};

// The new-price and discount inputs of the two item discount sheets: each follows the other
// while the other is the keypad's target, so the two never feed each other.
class DiscountPriceFields : public QObject {
  Q_OBJECT

 public:
  struct Rules {
    double baseCents = 0;
    Currency currency = Currency::usd;
    // A percentage against a base of 0: 0 (placed-order lines), or cleared (cart lines).
    bool zeroBaseGivesZero = true;
  };

  explicit DiscountPriceFields(Rules rules, QObject* parent = nullptr);
  ~DiscountPriceFields() override;

  TextController& newPrice() const { return *newPrice_; }
  TextController& discount() const { return *discount_; }
  bool isPercent() const { return isPercent_; }
  const DiscountFocus& focus() const { return focus_; }
  const Rules& rules() const { return rules_; }
  // A fresh copy of the line may carry another base price.
  void setRules(Rules rules) { rules_ = rules; }

  // A field took the focus (none: none holds it).
  void setFocus(std::optional<DiscountField> field);
  // The toggle: the mode (also the one in force), both inputs cleared, focus flags again.
  void changeType(bool isPercent);
  // A stored discount: its mode and text, then the new price it gives (which rewrites the
  // discount in its canonical form).
  void prefillDiscount(bool isPercent, const QString& discountText);
  // A stored manual price (cents): the new price, then the discount that follows.
  void prefillNewPrice(double cents);

  // The new price (cents) that the discount text gives.
  double newPriceFromDiscount() const;
  // Writes that new price; an empty discount clears it unless forced.
  void updatePriceFromDiscount(bool force = false);
  // Writes the discount the new price text gives (cleared when it would be negative).
  void updateDiscountFromPrice();

 private:
  Rules rules_;
  TextController* newPrice_;
  TextController* discount_;
  bool isPercent_ = true;
  DiscountFocus focus_;
  std::optional<DiscountField> focused_;
  QString lastNewPrice_;
  QString lastDiscount_;
};

// --- item quantity discount (a line of a placed order) -------------------------------------

// The units that may be discounted: the line's quantity within 1 ... 9999 (none counts as 0).
std::int64_t maxDiscountQty(std::optional<std::int64_t> qty);
// The typed quantity when it lies in 1 ... max.
std::optional<std::int64_t> validateDiscountQty(const QString& text, std::int64_t max);
// "Quantity 1 - 12": the toast of a quantity outside the range.
QString quantityRangeText(std::int64_t max);

// What the inputs start with for a line's stored manual discount.
struct ItemDiscountPrefill {
  bool isPercent = true;
  QString discountText;  // empty when the value is not above 0
  QString reason;
};
std::optional<ItemDiscountPrefill> itemDiscountPrefill(const std::optional<OrderItemDiscount>& d,
                                                       Currency currency);

// --- product-line price (a line of the sale cart) ------------------------------------------

struct ItemPriceDecision {
  enum class Kind { removeManual, unchanged, refused, send };
  Kind kind = Kind::refused;
  DiscountRequest request;  // for send: a fixed amount of base - new price
};

// Confirm of the product-line sheet. `currentCents`: the line's price with its manual price
// first; none when it cannot be known (sizes without a selected one), so it never matches.
ItemPriceDecision decideItemPrice(const DiscountPriceFields& fields, const QString& reason,
                                  std::optional<double> currentCents);

// --- order discounts ------------------------------------------------------------------------

// The typed value of the order and payment sheets: a percentage parsed as it stands, an amount
// reduced by cleanTextInputCurrency; 0 when it does not parse.
double readOrderDiscountValue(const QString& text, bool isPercent, Currency currency);

// The manual discount of the order sheet, or none when refused. `baseCents`: what the
// order amounts to before its order discount, when known.
std::optional<CreateDiscountRequest> decideOrderDiscount(const QString& text, bool isPercent,
                                                         const QString& reason,
                                                         std::optional<QString> approvedById,
                                                         std::optional<double> baseCents,
                                                         const DiscountSheetContext& context);

struct PaymentDiscountDecision {
  enum class Kind { remove, refused, create, update };
  Kind kind = Kind::refused;
  CreateDiscountRequest create;
  UpdateDiscountRequest update;
};

// Confirm of the discount-at-payment sheet: nothing typed (or 0) takes the discount off; a
// payment that carries a discount has it changed, else a new one is made.
PaymentDiscountDecision decidePaymentDiscount(const QString& text, bool isPercent,
                                              const QString& reason,
                                              const std::optional<Discount>& current,
                                              std::optional<QString> approvedById,
                                              std::optional<double> baseCents,
                                              const DiscountSheetContext& context);

struct PaymentDiscountPrefill {
  bool isPercent = true;
  QString value;
  QString reason;
};
// Only a manual (kiosk) discount fills the sheet.
PaymentDiscountPrefill paymentDiscountPrefill(const std::optional<Discount>& discount,
                                              Currency currency);

}  // namespace zelmora
