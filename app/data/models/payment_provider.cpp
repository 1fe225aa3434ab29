/*
 * Translates payment methods and gateway names between their text and enum forms, and carries
 * provider records through JSON. One prefix rule governs both reading and writing of custom
 * methods, so a named one survives the round trip. Gateway names are looked up in both directions
 * in a single table, which keeps the two lookups consistent.
 */
#include "app/data/models/payment_provider.h"

namespace zelmora {
namespace {

constexpr std::pair<PaymentProviderMethod, std::string_view> kMethodNames[] = {
    {PaymentProviderMethod::onepay, "onepay"}, {PaymentProviderMethod::smart_pay, "smart_pay"},
    {PaymentProviderMethod::gpay, "gpay"},     {PaymentProviderMethod::baokim, "baokim"},
    {PaymentProviderMethod::finix, "finix"},   {PaymentProviderMethod::ocb, "ocb"},
    {PaymentProviderMethod::momo, "momo"},     {PaymentProviderMethod::vcb, "vcb"}};

}  // namespace

// The prefix test includes the hyphen, so the bare text "custom" goes on to the wire table and is
// found there.
std::optional<PaymentMethodTypeEnum> paymentMethodFromJson(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const std::string wire = text->toStdString();
  if (wire.starts_with(kCustomPaymentPrefix)) return PaymentMethodTypeEnum::custom;
  return zelmora::fromJson<PaymentMethodTypeEnum>(wire);
}

// "custom-Voucher" gives custom with the name "Voucher", and "custom-" gives custom with an empty
// name; in neither case is "paymentMethodName" read.
PaymentMethodText readPaymentMethod(const JsonReader& r) {
  const std::optional<QString> method = r.opt<QString>("paymentMethod");
  const QString prefix = QString::fromLatin1(kCustomPaymentPrefix);
  if (method && method->startsWith(prefix))
    return {PaymentMethodTypeEnum::custom, method->mid(prefix.size())};
  return {method ? zelmora::fromJson<PaymentMethodTypeEnum>(method->toStdString()) : std::nullopt,
          r.opt<QString>("paymentMethodName")};
}

// Call this after the plain method has been written, since it replaces that entry. Without a name
// the entry is left as it was.
void writeCustomPaymentMethod(Json& json, const std::optional<PaymentMethodTypeEnum>& method,
                              const std::optional<QString>& name) {
  if (method == PaymentMethodTypeEnum::custom && name && !name->isEmpty())
    json["paymentMethod"] = std::string(kCustomPaymentPrefix) + name->toStdString();
}

// A new enum value needs a row in the table: without one this returns an empty name, which
// isCreditType would match against an empty provider method.
std::string_view methodName(PaymentProviderMethod method) {
  for (const auto& [value, name] : kMethodNames)
    if (value == method) return name;
  return {};
}

std::optional<PaymentProviderMethod> fromMethodName(const std::optional<QString>& name) {
  if (!name || name->isEmpty()) return std::nullopt;
  const std::string text = name->toStdString();
  for (const auto& [value, methodText] : kMethodNames)
    if (methodText == text) return value;
  return std::nullopt;
}

// "Momo" with a capital is not in the table, so it too ends as finix.
PaymentProviderMethod fromMethodNameWithFallback(const std::optional<QString>& name) {
  return fromMethodName(name).value_or(PaymentProviderMethod::finix);
}

PaymentProvider PaymentProvider::fromJson(JsonView json) {
  const JsonReader r(json);
  PaymentProvider p;
  p.method = r.opt<QString>("method");
  p.service = r.opt<PaymentProviderServiceEnum>("service");
  p.provider = r.opt<ProviderTypeEnum>("provider");
  p.againLink = r.opt<QString>("againLink");
  p.bkProvider = r.opt<Json>("bkProvider");
  return p;
}

Json PaymentProvider::toJson() const {
  return JsonWriter()
      .put("method", method)
      .put("service", service)
      .put("provider", provider)
      .put("againLink", againLink)
      .put("bkProvider", bkProvider)
      .take();
}

PaymentProvider PaymentProvider::copyWith(std::optional<Json> newBkProvider) const {
  PaymentProvider copy = *this;
  // A JSON null counts as no new value, so this method cannot clear bkProvider.
  if (newBkProvider && !newBkProvider->is_null()) copy.bkProvider = std::move(newBkProvider);
  return copy;
}

// Out of line: the defaulted comparison of JSON values is costly to compile in every unit.
bool PaymentProvider::operator==(const PaymentProvider&) const = default;

}  // namespace zelmora
