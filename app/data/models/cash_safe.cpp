/*
 * Converts cash-safe, batch-closing, tip and payout records to and from JSON, and derives the
 * status label of a payment instrument. The label is made in two steps: statusContext reduces the
 * instrument to active or inactive, and instrumentStatusText turns that into words. The cash-safe
 * request and the tip distribution are only written here, not read.
 */
#include "app/data/models/cash_safe.h"
#include "app/i18n/locale_settings.h"

#include "app/common/json/json_codec.h"
#include "app/data/models/model_texts.h"

namespace zelmora {

// Without the key the setting reads as inactive.
CashSafeSetting CashSafeSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  return {.isActive = r.get<bool>("isActive", false)};
}

Json CashSafeSetting::toJson() const {
  return JsonWriter().put("isActive", isActive).take();
}

Json CashSafeRequest::toJson() const {
  return JsonWriter()
      .put("type", type)
      .put("actionType", actionType)
      .put("amount", amount)
      .put("reason", reason)
      .put("approvedById", approvedById)
      .take();
}

// Both totals are read as optional, which keeps a missing amount apart from a total of 0.
CloseBatchData CloseBatchData::fromJson(const Json& json) {
  const JsonReader r(json);
  CloseBatchData d;
  d.transactionTotalAmount = r.opt<double>("transactionTotalAmount");
  d.tipTotal = r.opt<double>("tipTotal");
  d.employees = r.list<ShiftEmployee>("employees");
  return d;
}

Json CloseBatchData::toJson() const {
  return JsonWriter()
      .put("transactionTotalAmount", transactionTotalAmount)
      .put("tipTotal", tipTotal)
      .put("employees", employees)
      .take();
}

Json DistributionData::toJson() const {
  return JsonWriter()
      .put("timeCloseBatch", timeCloseBatch)
      .put("tipDistributions", tipDistributions)
      .take();
}

// Only `enabled` has a fallback value: an instrument that arrives without it is treated as
// disabled, and statusContext then reports it as inactive.
PaymentInstrument PaymentInstrument::fromJson(const Json& json) {
  const JsonReader r(json);
  PaymentInstrument p;
  p.name = r.opt<QString>("name");
  p.enabled = r.get<bool>("enabled", false);
  p.bankCode = r.opt<QString>("bankCode");
  p.maskedAccountNumber = r.opt<QString>("maskedAccountNumber");
  p.lastFour = r.opt<QString>("lastFour");
  p.accountType = r.opt<QString>("accountType");
  p.instrumentType = r.opt<QString>("instrumentType");
  return p;
}

Json PaymentInstrument::toJson() const {
  return JsonWriter()
      .put("name", name)
      .put("enabled", enabled)
      .put("bankCode", bankCode)
      .put("maskedAccountNumber", maskedAccountNumber)
      .put("lastFour", lastFour)
      .put("accountType", accountType)
      .put("instrumentType", instrumentType)
      .take();
}

// An exact, case-sensitive match; an instrument read without a type is not a card.
bool PaymentInstrument::isCard() const {
  return instrumentType == QStringLiteral("PAYMENT_CARD");
}

UserPayout UserPayout::fromJson(const Json& json) {
  const JsonReader r(json);
  UserPayout u;
  u.id = r.opt<QString>("id");
  u.merchantId = r.opt<QString>("merchantId");
  u.paymentInstruments = r.list<PaymentInstrument>("paymentInstruments");
  u.status = r.opt<QString>("status");
  return u;
}

Json UserPayout::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("merchantId", merchantId)
      .put("paymentInstruments", paymentInstruments)
      .put("status", status)
      .take();
}

// Looks at the instrument's own flag alone; the status text of the UserPayout that holds it plays
// no part.
StatusContext statusContext(const PaymentInstrument& instrument) {
  return instrument.enabled ? StatusContext::active : StatusContext::inactive;
}

// The context goes in as a named argument of one translation key, so both states share that key.
// The text is looked up on each call, and a string the caller keeps does not follow a later change
// of language.
QString instrumentStatusText(StatusContext context) {
  return t()[QStringLiteral("payout.instrumentStatus")]({{QStringLiteral("context"), context}});
}

}  // namespace zelmora
