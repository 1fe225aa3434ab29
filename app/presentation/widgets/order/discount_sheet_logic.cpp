/*
 * Does the reading, arithmetic and decisions behind the discount sheets, without touching their
 * widgets. Typed amounts are in currency units, while prices are held and compared in cents.
 * DiscountFocus remembers which price field drives the other, and DiscountPriceFields uses that to
 * recompute only the driven one. The deciding functions read the final texts, check them against
 * the base price and return either a request or the reason not to send one.
 */
#include "app/presentation/widgets/order/discount_sheet_logic.h"

#include <algorithm>
#include <cmath>

#include "app/basekit/text_controller.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/theme/kit_text.h"

namespace zelmora {

QString discountDecimalText(double value) {
  return QString::fromStdString(formatDouble(Ex::toPrecision(value)));
}

QString amountInputText(double cents, Currency currency) {
  return formatInputCurrency(roundWithCurrency(convertDollar(cents), currency), currency);
}

// Text that is no number, or not a finite one, reads as 0. Callers therefore treat 0 as "nothing
// usable typed".
double parseTypedNumber(const QString& text) {
  const auto value = tryParseDouble(text.toStdString());
  return value && std::isfinite(*value) ? *value : 0;
}

double readDiscountValue(const QString& text, bool isPercent, Currency currency) {
  return parseTypedNumber(isPercent ? getOnlyDoubles(text)
                                    : cleanTextInputCurrency(text, currency));
}

// Both bounds are inclusive: 100 percent is allowed, and with a base of 5000 cents an amount of 50
// passes while 50.01 does not. Without a known base, an amount has no upper limit.
bool isDiscountAllowed(double typed, bool isPercent, std::optional<double> baseCents) {
  // Written as a negated comparison so that NaN is refused along with zero and negatives.
  if (!(typed > 0)) return false;
  if (isPercent) return typed <= 100;
  return !baseCents || Ex::toCent(typed) <= *baseCents;
}

// --- focus ---------------------------------------------------------------------------------

void DiscountFocus::update(std::optional<DiscountField> focused, bool isPercent,
                           Currency currency) {
  // Only the two price fields move discountTarget. Reason and quantity leave it alone, so the
  // keypad and the recalculation stay with the last price field. An empty focus changes no flag
  // and only refreshes decimalKey.
  if (focused == DiscountField::newPrice) {
    discountTarget = reasonFocused = quantityFocused = false;
  } else if (focused == DiscountField::discount) {
    discountTarget = true;
    reasonFocused = quantityFocused = false;
  } else if (focused == DiscountField::reason) {
    reasonFocused = true;
    quantityFocused = false;
  } else if (focused == DiscountField::quantity) {
    quantityFocused = true;
  }
  const bool dong = currency == Currency::vnd;
  // Dong has no decimals, so there the key is needed only for a percentage in the discount field.
  // In other currencies both price fields need it.
  decimalKey = discountTarget ? (!dong || isPercent) : !dong;
}

KeyboardLFnType DiscountFocus::keyType(bool isPercent) const {
  if (isPercent) return KeyboardLFnType::dot;
  return decimalKey ? KeyboardLFnType::decimal : KeyboardLFnType::thousand;
}

// discountTarget still names the last price field while the reason or quantity has the focus, so
// the price cases test those flags as well to avoid a second highlight.
bool DiscountFocus::highlights(DiscountField field) const {
  switch (field) {
    case DiscountField::newPrice:
      return !discountTarget && !reasonFocused && !quantityFocused;
    case DiscountField::discount:
      return discountTarget && !reasonFocused && !quantityFocused;
    case DiscountField::reason:
      return reasonFocused;
    case DiscountField::quantity:
      return quantityFocused;
  }
  return false;
}

// --- the two price inputs ------------------------------------------------------------------

DiscountPriceFields::DiscountPriceFields(Rules rules, QObject* parent)
    : QObject(parent),
      rules_(rules),
      newPrice_(new TextController({}, this)),
      discount_(new TextController({}, this)) {
  // Sets decimalKey for the currency before a field has been chosen.
  focus_.update(std::nullopt, isPercent_, rules_.currency);
  connect(newPrice_, &TextController::changed, this, [this] {
    if (newPrice_->text() == lastNewPrice_) return;  // a caret move
    lastNewPrice_ = newPrice_->text();
    // Only the driving field recomputes the other. Writing the discount fires its own handler,
    // which stops at the opposite test, so the two never chase each other.
    if (!focus_.discountTarget) updateDiscountFromPrice();
  });
  connect(discount_, &TextController::changed, this, [this] {
    if (discount_->text() == lastDiscount_) return;
    lastDiscount_ = discount_->text();
    if (focus_.discountTarget) updatePriceFromDiscount();
  });
}

DiscountPriceFields::~DiscountPriceFields() = default;

void DiscountPriceFields::setFocus(std::optional<DiscountField> field) {
  // The last real field is remembered for changeType() and prefillDiscount(). An empty field does
  // not erase it.
  if (field) focused_ = field;
  focus_.update(field, isPercent_, rules_.currency);
}

void DiscountPriceFields::changeType(bool isPercent) {
  // Set before the texts are cleared, because clearing fires the change handlers and they read it.
  isPercent_ = isPercent;
  discount_->clear();
  newPrice_->clear();
  focus_.update(focused_, isPercent_, rules_.currency);
}

void DiscountPriceFields::prefillDiscount(bool isPercent, const QString& discountText) {
  isPercent_ = isPercent;
  focus_.update(focused_, isPercent_, rules_.currency);
  if (discountText.isEmpty()) return;
  discount_->setText(discountText);
  // Called directly because the change handler skips this while the new price is the driving
  // field.
  updatePriceFromDiscount(true);
}

void DiscountPriceFields::prefillNewPrice(double cents) {
  newPrice_->setText(amountInputText(cents, rules_.currency));
}

// For a percentage the discount is rounded to whole cents, not the price: 10 percent of 1999 is
// 199.9, rounded to 200, which leaves 1799. The result can be negative when the discount exceeds
// the base.
double DiscountPriceFields::newPriceFromDiscount() const {
  const double base = rules_.baseCents;
  const double typed = readDiscountValue(discount_->text(), isPercent_, rules_.currency);
  if (isPercent_) return base - roundHalfAway(base * typed / 100, 0);
  return base - Ex::toCent(typed);
}

void DiscountPriceFields::updatePriceFromDiscount(bool force) {
  // Emptying the discount empties the price too, so both end up blank, which decideItemPrice()
  // takes as a removal.
  if (discount_->text().isEmpty() && !force) {
    newPrice_->clear();
    return;
  }
  const double price = newPriceFromDiscount();
  // A price below zero is shown as 0. The excess is still caught on confirm, where the typed
  // discount itself is checked.
  newPrice_->setText(price > 0 ? amountInputText(price, rules_.currency) : QStringLiteral("0"));
}

// With a base of 2000 cents and a typed price of 15, the price is 1500 cents and the discount
// becomes 25 as a percentage or 5 as an amount.
void DiscountPriceFields::updateDiscountFromPrice() {
  const double base = rules_.baseCents;
  const QString text = newPrice_->text();
  const double price = Ex::toCent(parseTypedNumber(cleanTextInputCurrency(text, rules_.currency)));
  double discount = 0;
  if (isPercent_) {
    // A zero base cannot be divided by. Depending on the rule it gives 0, or NaN, which the check
    // below turns into an empty discount.
    discount =
        base != 0 ? (base - price) / base * 100 : (rules_.zeroBaseGivesZero ? 0 : std::nan(""));
  } else {
    discount = (base - price) / 100;
  }
  // The negated test catches a price above the base, which makes the discount negative, as well as
  // NaN.
  if (text.isEmpty() || !(discount >= 0)) {
    discount_->clear();
    return;
  }
  // Dong amounts are rounded to whole units. The 'f' format keeps large numbers out of exponent
  // notation before they are formatted for the input.
  if (!isPercent_ && rules_.currency == Currency::vnd) {
    discount_->setText(
        formatInputCurrency(QString::number(roundHalfAway(discount, 0), 'f', 0), Currency::vnd));
  } else {
    discount_->setText(discountDecimalText(discount));
  }
}

// --- item quantity discount ----------------------------------------------------------------

std::int64_t maxDiscountQty(std::optional<std::int64_t> qty) {
  // A missing, zero or negative quantity gives 1, so the range is never empty. Anything above 9999
  // is capped there.
  return std::clamp<std::int64_t>(qty.value_or(0), 1, 9999);
}

std::optional<std::int64_t> validateDiscountQty(const QString& text, std::int64_t max) {
  bool ok = false;
  // The conversion fails for empty text, for decimals such as 2.5 and for numbers too large for 64
  // bits, so all of these count as invalid.
  const qint64 qty = text.trimmed().toLongLong(&ok);
  if (!ok || qty < 1 || qty > max) return std::nullopt;
  return qty;
}

QString quantityRangeText(std::int64_t max) {
  return kitText("common.quantity") + QStringLiteral(" 1 - ") + QString::number(max);
}

// An empty result means there is no discount to edit. A discount whose value is missing or zero
// still gives its type and reason, but leaves discountText empty.
std::optional<ItemDiscountPrefill> itemDiscountPrefill(const std::optional<OrderItemDiscount>& d,
                                                       Currency currency) {
  if (!d) return std::nullopt;
  ItemDiscountPrefill fill;
  fill.isPercent = d->discountAction == DiscountAction::fixed_percent;
  const double value =
      d->discountActionSetting ? d->discountActionSetting->discountValue.value_or(0) : 0;
  if (d->description && !d->description->isEmpty()) fill.reason = *d->description;
  if (value > 0)
    fill.discountText =
        fill.isPercent ? discountDecimalText(value) : amountInputText(value, currency);
  return fill;
}

// --- product-line price --------------------------------------------------------------------

ItemPriceDecision decideItemPrice(const DiscountPriceFields& fields, const QString& reason,
                                  std::optional<double> currentCents) {
  using Kind = ItemPriceDecision::Kind;
  const QString priceText = fields.newPrice().text();
  const QString discountText = fields.discount().text();
  // Has to come before the checks below, which would refuse an empty discount as zero.
  if (priceText.isEmpty() && discountText.isEmpty()) return {Kind::removeManual, {}};

  const auto& rules = fields.rules();
  const double price = parseTypedNumber(cleanTextInputCurrency(priceText, rules.currency));
  const double typed = readDiscountValue(discountText, fields.isPercent(), rules.currency);
  // The typed discount is tested as well as the price, because a discount of 120 percent shows a
  // price of 0 and would pass as a free item. A price above the base leaves the discount empty,
  // which reads as 0 and is refused here.
  if (!isDiscountAllowed(typed, fields.isPercent(), rules.baseCents) || price < 0)
    return {Kind::refused, {}};
  const double priceCents = Ex::toCent(price);
  // Skipped when the line has no current price to compare with.
  if (currentCents && priceCents == *currentCents) return {Kind::unchanged, {}};
  const double amount = rules.baseCents - priceCents;
  // A discount can pass the first check and still round away: 1 percent of 40 cents is 0.4,
  // rounded to 0, so the price stays 40 and nothing is left to send.
  if (!(amount > 0) || amount > rules.baseCents) return {Kind::refused, {}};
  return {Kind::send, DiscountRequest::forNewPrice(rules.baseCents, priceCents, reason.trimmed())};
}

// --- order discounts -----------------------------------------------------------------------

double readOrderDiscountValue(const QString& text, bool isPercent, Currency currency) {
  // Unlike readDiscountValue(), this parses percentage text as it stands, without filtering it
  // first.
  return parseTypedNumber(isPercent ? text : cleanTextInputCurrency(text, currency));
}

// An empty result means the input was refused. The creation time comes from context.now(), not
// from the system clock directly.
std::optional<CreateDiscountRequest> decideOrderDiscount(const QString& text, bool isPercent,
                                                         const QString& reason,
                                                         std::optional<QString> approvedById,
                                                         std::optional<double> baseCents,
                                                         const DiscountSheetContext& context) {
  const double typed = readOrderDiscountValue(text, isPercent, context.currency);
  if (!isDiscountAllowed(typed, isPercent, baseCents)) return std::nullopt;
  return CreateDiscountRequest::manual(isPercent, typed, reason, context.shopId,
                                       std::move(approvedById), context.now());
}

PaymentDiscountDecision decidePaymentDiscount(const QString& text, bool isPercent,
                                              const QString& reason,
                                              const std::optional<Discount>& current,
                                              std::optional<QString> approvedById,
                                              std::optional<double> baseCents,
                                              const DiscountSheetContext& context) {
  using Kind = PaymentDiscountDecision::Kind;
  PaymentDiscountDecision decision;
  const double typed = readOrderDiscountValue(text, isPercent, context.currency);
  // Tested before the range check, which would refuse zero. Here an empty or zero value means the
  // discount is to be taken off.
  if (text.isEmpty() || typed == 0) {
    decision.kind = Kind::remove;
    return decision;
  }
  if (!isDiscountAllowed(typed, isPercent, baseCents)) return decision;  // refused
  // Whether the payment already carries a discount decides between a new one and a change to the
  // existing one, whose id the update keeps.
  if (!current) {
    decision.kind = Kind::create;
    decision.create = CreateDiscountRequest::manual(isPercent, typed, reason, context.shopId,
                                                    std::move(approvedById), context.now());
    return decision;
  }
  decision.kind = Kind::update;
  decision.update.id = current->id;
  decision.update.discountAction =
      isPercent ? DiscountAction::fixed_percent : DiscountAction::fixed_amount;
  decision.update.value = manualDiscountValue(decision.update.discountAction, typed);
  decision.update.reason = reason;
  decision.update.approvedById = std::move(approvedById);
  return decision;
}

PaymentDiscountPrefill paymentDiscountPrefill(const std::optional<Discount>& discount,
                                              Currency currency) {
  PaymentDiscountPrefill fill;
  // Only a manual discount can be edited here; for none or another type the default prefill is
  // returned.
  if (!discount || discount->discountType != DiscountType::kiosk) return fill;
  fill.isPercent = discount->discountAction == DiscountAction::fixed_percent;
  const double value = discount->discountActionSetting
                           ? discount->discountActionSetting->discountValue.value_or(0)
                           : 0;
  // This format drops trailing zeros, so 10 is shown as "10" and 12.5 as "12.5".
  fill.value = fill.isPercent ? QString::number(value, 'g', 15) : amountInputText(value, currency);
  // The description stands in only when there is no reason at all. A reason that is present but
  // empty still wins.
  if (discount->reason)
    fill.reason = *discount->reason;
  else if (discount->description)
    fill.reason = *discount->description;
  return fill;
}

}  // namespace zelmora
