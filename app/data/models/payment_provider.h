#pragma once

// The payment gateway of a card or online payment and the payment-method enums that the order,
// transaction, refund and payment-setting records share.

#include <QtCore/QString>

#include <optional>
#include <string_view>

#include "app/common/json/json_codec.h"

namespace zelmora {

enum class PaymentMethodTypeEnum {
  cash,
  traditional_terminal,
  credit,
  gift_card,
  pay_later,
  deduct,
  custom
};

template <>
struct EnumWire<PaymentMethodTypeEnum> {
  using enum PaymentMethodTypeEnum;
  static constexpr WireEntry<PaymentMethodTypeEnum> table[] = {
      {cash, "cash"},           {traditional_terminal, "traditional_terminal"},
      {credit, "credit"},       {gift_card, "gift_card"},
      {pay_later, "pay_later"}, {deduct, "deduct"},
      {custom, "custom"}};
};

// A custom method travels as one text: this prefix and the method's name.
inline constexpr std::string_view kCustomPaymentPrefix = "custom-";

// The shared decoder of a payment-method text: any "custom-..." text is custom, otherwise the
// exact wire string; anything else (including "CASH") is none.
std::optional<PaymentMethodTypeEnum> paymentMethodFromJson(const std::optional<QString>& text);

// The method of a record as it reads from "paymentMethod" and "paymentMethodName": a
// "custom-<name>" text is custom with that name, whatever the name field says.
struct PaymentMethodText {
  std::optional<PaymentMethodTypeEnum> method;
  std::optional<QString> name;
};
PaymentMethodText readPaymentMethod(const JsonReader& r);

// Writes a named custom method back as one "custom-<name>" text over the plain wire string.
void writeCustomPaymentMethod(Json& json, const std::optional<PaymentMethodTypeEnum>& method,
                              const std::optional<QString>& name);

enum class ProviderTypeEnum {
  SAIGONBANK,
  VISA,
  MASTER,
  JCB,
  AMEX,
  MOMO,
  GALAXYPAY,
  ZALOPAY,
  VIETTEL,
  QRPAY,
  VNPAY,
  ALIPAY
};

template <>
struct EnumWire<ProviderTypeEnum> {
  using enum ProviderTypeEnum;
  static constexpr WireEntry<ProviderTypeEnum> table[] = {{SAIGONBANK, "SAIGONBANK"},
                                                          {VISA, "VISA"},
                                                          {MASTER, "MASTER"},
                                                          {JCB, "JCB"},
                                                          {AMEX, "AMEX"},
                                                          {MOMO, "MOMO"},
                                                          {GALAXYPAY, "GALAXYPAY"},
                                                          {ZALOPAY, "ZALOPAY"},
                                                          {VIETTEL, "VIETTEL"},
                                                          {QRPAY, "QRPAY"},
                                                          {VNPAY, "VNPAY"},
                                                          {ALIPAY, "ALIPAY"}};
};

enum class PaymentProviderServiceEnum { DOMESTIC, INTERNATIONAL, WALLET, HUB, QRPAY };

template <>
struct EnumWire<PaymentProviderServiceEnum> {
  using enum PaymentProviderServiceEnum;
  static constexpr WireEntry<PaymentProviderServiceEnum> table[] = {
      {DOMESTIC, "DOMESTIC"},
      {INTERNATIONAL, "INTERNATIONAL"},
      {WALLET, "WALLET"},
      {HUB, "HUB"},
      {QRPAY, "QRPAY"}};
};

// The gateway method of a provider. It has no JSON form of its own: `PaymentProvider::method`
// holds its name as text, looked up with fromMethodName.
enum class PaymentProviderMethod { onepay, smart_pay, gpay, baokim, finix, ocb, momo, vcb };

std::string_view methodName(PaymentProviderMethod method);
// Exact, case-sensitive match of the name; none for none, the empty text or an unknown name.
std::optional<PaymentProviderMethod> fromMethodName(const std::optional<QString>& name);
// As fromMethodName, finix where that gives none.
PaymentProviderMethod fromMethodNameWithFallback(const std::optional<QString>& name);

struct PaymentProvider {
  std::optional<QString> method;  // a PaymentProviderMethod name
  std::optional<PaymentProviderServiceEnum> service;
  std::optional<ProviderTypeEnum> provider;
  std::optional<QString> againLink;
  std::optional<Json> bkProvider;  // carried untyped and written back unchanged

  bool operator==(const PaymentProvider&) const;

  static PaymentProvider fromJson(JsonView json);
  Json toJson() const;

  // A copy with a new bkProvider; none keeps the current one.
  PaymentProvider copyWith(std::optional<Json> bkProvider) const;
};

}  // namespace zelmora
