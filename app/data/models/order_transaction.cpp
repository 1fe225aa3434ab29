/*
 * Turns the server's payment records into typed values and back, and derives from them the method,
 * card digits, label and colour that a transaction's row shows. Decoding a transaction also
 * decodes its nested refund, processor detail and gateway. The processor's two free-form objects
 * are kept as raw JSON and looked into only when an accessor asks for a text, so a wrong type
 * inside them throws at that point rather than while reading. The method is not stored ready-made:
 * it is rebuilt on each call from the recorded type, name, payment type and gateway, and the
 * display name builds on that.
 */
#include "app/data/models/order_transaction.h"

#include "app/data/models/model_texts.h"
#include "app/i18n/locale_settings.h"

namespace zelmora {
namespace {

// Looks up one text in an optional raw object. A missing object, a missing key and a null all give
// none; only a value of the wrong type throws.
std::optional<QString> textIn(const std::optional<Json>& object, const char* objectKey,
                              const char* key) {
  if (!object || !object->is_object()) return std::nullopt;
  const auto it = object->find(key);
  if (it == object->end() || it->is_null()) return std::nullopt;
  try {
    return JsonCodec<QString>::decode(*it);
  } catch (JsonError& e) {
    // The inner key goes in first because each call puts its key in front: a bad card number is
    // reported under instrument, then lastFour.
    e.prependKey(key);
    e.prependKey(objectKey);
    throw;
  }
}

// Blanks count as text here: " " passes, while paymentMethodDisplayName() trims before it tests.
bool hasText(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

}  // namespace

QString logText(OrderTransactionStatus status) {
  return QStringLiteral("OrderTransactionStatus.") + QString::fromStdString(toJson(status));
}

// Draft, refunded, refund_failed and adjusted all count as not finished.
bool isFinalStatusForPayment(OrderTransactionStatus status) {
  using enum OrderTransactionStatus;
  return status == succeeded || status == canceled || status == failed || status == recalled;
}

QString toName(RefundTypeEnum type) {
  // These two labels have no key in the text tables.
  const bool vietnamese = t().locale() == AppLocale::vi;
  // Any locale other than Vietnamese gets the English label.
  if (type == RefundTypeEnum::item)
    return vietnamese ? QStringLiteral("Sản phẩm") : QStringLiteral("Items");
  return vietnamese ? QStringLiteral("Giá trị tiền hoàn") : QStringLiteral("Amount");
}

// Absent texts become empty strings, not none, so the accessors test them with isEmpty().
PaymentTransaction PaymentTransaction::fromJson(JsonView json) {
  const JsonReader r(json);
  PaymentTransaction t;
  t.batchId = r.get<QString>("batchId", {});
  t.transaction = r.get<QString>("transaction", {});
  t.cardNumber = r.get<QString>("cardNumber", {});
  t.refNum = r.get<QString>("refNum", {});
  t.createdWhenRefundTransactionId = r.get<QString>("createdWhenRefundTransactionId", {});
  t.cardBrand = r.get<QString>("cardBrand", {});
  // Only the outer shape is checked: an array or a text is refused here, but a numeric id inside
  // the object passes and throws later in authorizeId().
  if (const Json* authorize = r.find("authorize")) {
    if (!authorize->is_object())
      throw JsonError(JsonError::Kind::type, "expected an object", "authorize");
    t.authorize = *authorize;
  }
  if (const Json* instrument = r.find("instrument")) {
    if (!instrument->is_object())
      throw JsonError(JsonError::Kind::type, "expected an object", "instrument");
    t.instrument = *instrument;
  }
  return t;
}

Json PaymentTransaction::toJson() const {
  return JsonWriter()
      .put("batchId", batchId)
      .put("transaction", transaction)
      .put("cardNumber", cardNumber)
      .put("refNum", refNum)
      .put("createdWhenRefundTransactionId", createdWhenRefundTransactionId)
      .put("cardBrand", cardBrand)
      .put("authorize", authorize)
      .put("instrument", instrument)
      .take();
}

PaymentTransaction PaymentTransaction::copyWith(std::optional<Json> newAuthorize,
                                                std::optional<Json> newInstrument) const {
  PaymentTransaction copy = *this;
  // A JSON null counts as no value, like an empty optional, so a copy can replace either object
  // but never clear it.
  if (newAuthorize && !newAuthorize->is_null()) copy.authorize = std::move(newAuthorize);
  if (newInstrument && !newInstrument->is_null()) copy.instrument = std::move(newInstrument);
  return copy;
}

std::optional<QString> PaymentTransaction::authorizeId() const {
  return textIn(authorize, "authorize", "id");
}

std::optional<QString> PaymentTransaction::lastFour() const {
  return textIn(instrument, "instrument", "lastFour");
}

QString PaymentTransaction::cardNumberValue() const {
  if (cardNumber.isEmpty()) return {};
  // The blank is added before the brand is known; trimming removes it again when there is none, so
  // "4111 " becomes "4111".
  QString value = cardNumber + QLatin1Char(' ');
  if (!cardBrand.isEmpty()) value += QLatin1Char('(') + cardBrand + QLatin1Char(')');
  return value.trimmed();
}

OrderRefund OrderRefund::fromJson(JsonView json) {
  const JsonReader r(json);
  OrderRefund o;
  o.id = r.opt<QString>("id");
  // A refund without an amount reads as 0, whereas a transaction without one keeps none.
  o.amount = r.get<double>("amount", 0.0);
  o.reason = r.opt<QString>("reason");
  o.employeeId = r.opt<QString>("employeeId");
  o.time = r.opt<DateTime>("time");
  o.type = r.opt<RefundTypeEnum>("type");
  o.parentId = r.opt<QString>("parentId");
  return o;
}

Json OrderRefund::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("amount", amount)
      .put("reason", reason)
      .put("employeeId", employeeId)
      .put("time", time)
      .put("type", type)
      .put("parentId", parentId)
      .take();
}

OrderTransaction OrderTransaction::fromJson(JsonView json) {
  const JsonReader r(json);
  OrderTransaction t;
  t.id = r.opt<QString>("id");
  t.status = r.opt<OrderTransactionStatus>("status");
  t.amount = r.opt<double>("amount");
  t.refund = r.opt<OrderRefund>("refund");
  // One wire value can fill two fields: "custom-Voucher" gives the type custom and the name
  // "Voucher".
  PaymentMethodText method = readPaymentMethod(r);
  t.paymentMethod = method.method;
  t.paymentMethodName = std::move(method.name);
  t.tip = r.opt<double>("tip");
  t.transactionId = r.opt<QString>("transactionId");
  // These two flags fall back to false; the optional fields around them stay none, so an absent
  // tip remains distinct from a tip of 0.
  t.isRetailTransaction = r.get<bool>("isRetailTransaction", false);
  t.isBatchClosed = r.get<bool>("isBatchClosed", false);
  t.incrementId = r.opt<std::int64_t>("incrementId");
  t.data = r.opt<PaymentTransaction>("data");
  t.updatedAt = r.opt<DateTime>("updatedAt");
  t.createdAt = r.opt<DateTime>("createdAt");
  t.batchNum = r.opt<QString>("batchNum");
  t.deviceSerialNumber = r.opt<QString>("deviceSerialNumber");
  t.token = r.opt<QString>("token");
  t.payment = r.opt<PaymentProvider>("payment");
  t.transactionType = r.opt<TransactionTypeEnum>("transactionType");
  t.paymentType = r.opt<QString>("paymentType");
  t.proceeds = r.opt<double>("proceeds");
  t.cardLastFourNumber = r.opt<QString>("cardLastFourNumber");
  return t;
}

Json OrderTransaction::toJson() const {
  Json json = JsonWriter()
                  .put("id", id)
                  .put("status", status)
                  .put("amount", amount)
                  .put("refund", refund)
                  .put("paymentMethod", paymentMethod)
                  .put("paymentMethodName", paymentMethodName)
                  .put("tip", tip)
                  .put("transactionId", transactionId)
                  .put("isRetailTransaction", isRetailTransaction)
                  .put("isBatchClosed", isBatchClosed)
                  .put("incrementId", incrementId)
                  .put("data", data)
                  .put("updatedAt", updatedAt)
                  .put("createdAt", createdAt)
                  .put("batchNum", batchNum)
                  .put("deviceSerialNumber", deviceSerialNumber)
                  .put("token", token)
                  .put("payment", payment)
                  .put("transactionType", transactionType)
                  .put("paymentType", paymentType)
                  .put("proceeds", proceeds)
                  .put("cardLastFourNumber", cardLastFourNumber)
                  .take();
  // Runs on the finished object because it has to replace the plain method written above: custom
  // with a name goes back to the joined form that fromJson() splits.
  writeCustomPaymentMethod(json, paymentMethod, paymentMethodName);
  return json;
}

OrderTransaction OrderTransaction::copyWith(std::optional<PaymentTransaction> newData,
                                            std::optional<PaymentProvider> newPayment) const {
  OrderTransaction copy = *this;
  // The new detail replaces the old one whole; fields it leaves empty are not filled from the
  // previous detail.
  if (newData) copy.data = std::move(newData);
  if (newPayment) copy.payment = std::move(newPayment);
  return copy;
}

std::optional<PaymentMethodModel> TransactionUtils::getMethod(
    const std::optional<PaymentMethodTypeEnum>& type, const std::optional<QString>& name,
    const std::optional<QString>& paymentType, const std::optional<PaymentProvider>& provider) {
  if (!type) return std::nullopt;
  PaymentMethodModel m;
  m.type = type;
  m.name = name;
  // A given provider wins even when it names no method itself; paymentType is then ignored. With
  // neither, the method's provider is left untouched.
  if (provider) {
    m.provider = provider;
  } else if (paymentType) {
    PaymentProvider byType;
    byType.method = paymentType;
    m.provider = byType;
  }
  return m;
}

// Tries the recorded type first and guesses from the card fields only when no type was recorded.
std::optional<PaymentMethodModel> OrderTransaction::method() const {
  // A named custom method returns before the shared builder, so it carries no provider even when
  // the record has a gateway or payment type. Custom without a name goes on to the builder.
  if (paymentMethod == PaymentMethodTypeEnum::custom && hasText(paymentMethodName)) {
    PaymentMethodModel m;
    m.type = PaymentMethodTypeEnum::custom;
    m.name = paymentMethodName;
    return m;
  }
  // The builder gives none only when the type is absent, so the guess below never overrides a
  // recorded type.
  if (auto built =
          TransactionUtils::getMethod(paymentMethod, paymentMethodName, paymentType, payment))
    return built;
  std::optional<PaymentMethodTypeEnum> inferred;
  // The device serial is tested first: a record with both a serial and card digits reads as a
  // terminal payment, not as credit.
  if (hasText(deviceSerialNumber))
    inferred = PaymentMethodTypeEnum::traditional_terminal;
  else if (hasText(cardLastFourNumber))
    inferred = PaymentMethodTypeEnum::credit;
  if (!inferred) return std::nullopt;
  PaymentMethodModel m;
  m.type = inferred;
  m.name = paymentMethodName;
  return m;
}

QString OrderTransaction::paymentMethodDisplayName(const PaymentSettingsSource& settings) const {
  // The recorded name comes before anything the settings say, unless it is only blanks.
  if (paymentMethodName && !paymentMethodName->trimmed().isEmpty())
    return paymentMethodName->trimmed();
  if (const auto m = method()) return m->displayName(settings);
  if (paymentMethod) return toName(*paymentMethod, settings);
  return {};
}

std::optional<QString> OrderTransaction::lastFour() const {
  // The flat field wins whenever it is present, so the processor detail, whose lookup can throw on
  // a non-text value, is read only when that field is absent.
  if (cardLastFourNumber) return cardLastFourNumber;
  if (data) return data->lastFour();
  return std::nullopt;
}

std::uint32_t OrderTransaction::colorType() const {
  using enum OrderTransactionStatus;
  // A succeeded tip shares its colour with an adjustment, as it shares the label in toTypeName().
  // A recalled tip is coloured like any other recall, and an absent status matches none of these
  // and takes the last colour.
  if ((status == succeeded && transactionType == TransactionTypeEnum::tip) || status == adjusted)
    return 0xFFFFC226;
  if (status == refunded || status == recalled) return 0xFFEE6227;
  return 0xFF22313F;
}

QString OrderTransaction::toTypeName() const {
  if (!status) return {};
  const bool isTip = transactionType == TransactionTypeEnum::tip;
  switch (*status) {
    case OrderTransactionStatus::succeeded:
      // The transaction type changes the label only for succeeded and recalled; a refunded tip
      // reads like any refund.
      return modelText(isTip ? "common.adjust" : "common.payment");
    case OrderTransactionStatus::refunded:
      return modelText("common.refund");
    case OrderTransactionStatus::adjusted:
      return modelText("common.adjust");
    case OrderTransactionStatus::recalled:
      return modelText(isTip ? "common.tipRecalled" : "common.recalled");
    default:
      return {};
  }
}

// Writes the method text exactly as given: unlike OrderTransaction::toJson(), nothing joins a
// custom name here, so the caller supplies "custom-<name>" already built.
Json TransactionPaymentMethodChange::toJson() const {
  return JsonWriter().put("id", id).put("paymentMethod", paymentMethod).take();
}

// Out of line: the defaulted comparison of JSON values is costly to compile in every unit.
bool PaymentTransaction::operator==(const PaymentTransaction&) const = default;

}  // namespace zelmora
