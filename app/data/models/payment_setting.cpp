/*
 * Holds the rules that turn a configured payment method into a label, an icon and a terminal kind,
 * next to the JSON and log forms of the settings. Labels come from the method's own name first,
 * then from the shop's settings, and last from its type and provider. The settings are asked for
 * again on each lookup and nothing is cached here, so a label follows the settings as they are at
 * that moment. Classification compares the provider's method text with the gateway name table.
 */
#include "app/data/models/payment_setting.h"

#include <QtCore/QRegularExpression>

#include "app/common/utils/log_redactor.h"
#include "app/data/models/model_texts.h"

namespace zelmora {
namespace {

// Turns any exception from the source into none, so building a label falls back to the built-in
// texts instead of failing.
std::optional<PaymentSetting> readSettings(const PaymentSettingsSource& settings) {
  try {
    return settings.paymentSetting();
  } catch (...) {
    return std::nullopt;
  }
}

// Gives none for an absent text and for one of spaces alone, so callers can treat both as "no
// name" with one test.
std::optional<QString> trimmedNonBlank(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

QString text(std::string_view key) {
  return modelText(key);
}

}  // namespace

QString logText(PaymentTerminalType type) {
  return type == PaymentTerminalType::online ? QStringLiteral("PaymentTerminalType.online")
                                             : QStringLiteral("PaymentTerminalType.none");
}

// A method without a port gets kDefaultPort, and toJson then writes that number out, so the
// default becomes explicit after one round trip.
PaymentMethodModel PaymentMethodModel::fromJson(const Json& json) {
  const JsonReader r(json);
  PaymentMethodModel m;
  m.type = r.opt<PaymentMethodTypeEnum>("type");
  m.isActive = r.get<bool>("isActive", false);
  m.name = r.opt<QString>("name");
  m.code = r.opt<QString>("code");
  m.provider = r.opt<PaymentProvider>("provider");
  m.isTipDistribution = r.get<bool>("isTipDistribution", false);
  m.isESignature = r.get<bool>("isESignature", false);
  m.minimumAmount = r.get<double>("minimumAmount", 0.0);
  m.key = r.opt<QString>("key");
  m.ip = r.opt<QString>("ip");
  m.port = r.get<int>("port", kDefaultPort);
  return m;
}

Json PaymentMethodModel::toJson() const {
  return JsonWriter()
      .put("type", type)
      .put("isActive", isActive)
      .put("name", name)
      .put("code", code)
      .put("provider", provider)
      .put("isTipDistribution", isTipDistribution)
      .put("isESignature", isESignature)
      .put("minimumAmount", minimumAmount)
      .put("key", key)
      .put("ip", ip)
      .put("port", port)
      .take();
}

Json PaymentMethodModel::toLogJson() const {
  // "key" is too common a word for the redactor's name rules, so it is masked here by name.
  Json out = LogRedactor::json(toJson());
  // The mask goes in after the redactor has run, because toJson puts the real key into its input.
  // The test keeps an absent key from showing up as a masked one.
  if (key) out["key"] = LogRedactor::mask().toStdString();
  return out;
}

PaymentMethodModel PaymentMethodModel::copyWith(std::optional<bool> newIsActive) const {
  PaymentMethodModel copy = *this;
  if (newIsActive) copy.isActive = *newIsActive;
  return copy;
}

// The whole provider is compared, including againLink and bkProvider, so a difference in either
// prevents a match; two absent providers are equal. The search ends at the first match even when
// that method has no name, and inactive methods count too.
std::optional<QString> PaymentMethodModel::settingName(
    const PaymentSettingsSource& settings) const {
  const std::optional<PaymentSetting> setting = readSettings(settings);
  if (!setting) return std::nullopt;
  for (const PaymentMethodModel& m : setting->methods)
    if (m.type == type && m.provider == provider) return m.name;
  return std::nullopt;
}

QString PaymentMethodModel::displayName(const PaymentSettingsSource& settings) const {
  // A blank own name is still a name: the configured one is asked only when there is none.
  const std::optional<QString> candidate = name ? name : settingName(settings);
  // An own name of "  " trims to nothing and drops through to the labels by type, without a look
  // at the configured name.
  if (auto trimmed = trimmedNonBlank(candidate)) return *trimmed;
  if (!type) return {};
  switch (*type) {
    case PaymentMethodTypeEnum::cash:
      return text("common.cash");
    case PaymentMethodTypeEnum::traditional_terminal:
      return text("common.traditionalTerminal");
    case PaymentMethodTypeEnum::gift_card:
      return text("common.giftCard");
    case PaymentMethodTypeEnum::pay_later:
      return text("common.payLater");
    case PaymentMethodTypeEnum::credit:
      // The order goes from specific to general: a fixed label for a known gateway or service,
      // then the method text made readable, then the plain credit label.
      if (provider) {
        if (auto mapped = mapProviderToDisplayName()) return *mapped;
        if (auto titled = providerMethodDisplayName()) return *titled;
      }
      return text("common.credit");
    case PaymentMethodTypeEnum::deduct:
    case PaymentMethodTypeEnum::custom:
      return {};
  }
  // Reached only by a value outside the enum, as each listed type returns above.
  return {};
}

// Makes a label out of the raw method text: "smart_pay" becomes "Smart Pay". Only the first letter
// of each word changes, so "fooBAR" becomes "FooBAR". A text of separators alone, such as "__",
// leaves no words and gives none.
std::optional<QString> PaymentMethodModel::providerMethodDisplayName() const {
  if (!provider || !provider->method) return std::nullopt;
  const QString method = provider->method->trimmed();
  if (method.isEmpty()) return std::nullopt;
  // Static, so the pattern is built once and not on each call.
  static const QRegularExpression separators(QStringLiteral("[_\\-\\s]+"));
  QStringList words;
  for (const QString& piece : method.split(separators, Qt::SkipEmptyParts))
    words << piece.left(1).toUpper() + piece.mid(1);
  if (words.isEmpty()) return std::nullopt;
  return words.join(QLatin1Char(' '));
}

// The gateway method decides first. For gpay, or a method that is absent or unknown, the service
// decides, and for wallets and QR payments the provider does: gpay with WALLET and ZALOPAY gets
// the ZaloPay text. None tells displayName to try the method text next.
std::optional<QString> PaymentMethodModel::mapProviderToDisplayName() const {
  if (!provider) return std::nullopt;
  if (const auto method = fromMethodName(provider->method)) {
    switch (*method) {
      case PaymentProviderMethod::onepay:
        return QStringLiteral("OnePay");
      case PaymentProviderMethod::smart_pay:
        return QStringLiteral("SmartPay");
      case PaymentProviderMethod::baokim:
        return QStringLiteral("Bảo Kim");
      case PaymentProviderMethod::ocb:
        return QStringLiteral("OCB");
      case PaymentProviderMethod::finix:
        return QStringLiteral("Quellix");
      case PaymentProviderMethod::momo:
        return text("common.paymentMethodMomo");
      case PaymentProviderMethod::vcb:
        return QStringLiteral("Vietcombank");
      case PaymentProviderMethod::gpay:
        break;  // named by its service below
    }
  }
  if (!provider->service) return std::nullopt;
  switch (*provider->service) {
    case PaymentProviderServiceEnum::DOMESTIC:
      return text("common.paymentMethodDomestic");
    case PaymentProviderServiceEnum::INTERNATIONAL:
      return text("common.paymentMethodInternational");
    case PaymentProviderServiceEnum::WALLET:
    case PaymentProviderServiceEnum::QRPAY:
      return mapServiceProviderName();
    // A hub has no label of its own, so displayName goes on to providerMethodDisplayName.
    case PaymentProviderServiceEnum::HUB:
      return std::nullopt;
  }
  return std::nullopt;
}

// Card brands and the other providers not listed give none, which leaves the choice of label to
// the caller.
std::optional<QString> PaymentMethodModel::mapServiceProviderName() const {
  if (!provider || !provider->provider) return std::nullopt;
  switch (*provider->provider) {
    case ProviderTypeEnum::MOMO:
      return text("common.paymentMethodMomo");
    case ProviderTypeEnum::GALAXYPAY:
      return text("common.paymentMethodGalaxyPay");
    case ProviderTypeEnum::ZALOPAY:
      return text("common.paymentMethodZaloPay");
    case ProviderTypeEnum::VIETTEL:
      return text("common.paymentMethodViettelMoney");
    case ProviderTypeEnum::QRPAY:
      return QStringLiteral("VIET QR");
    case ProviderTypeEnum::VNPAY:
      return QStringLiteral("VNPAY QR");
    default:
      return std::nullopt;
  }
}

// The cash icon is the fallback for every type other than terminal and credit, and also for a
// method with no type.
QString PaymentMethodModel::iconPath() const {
  if (type == PaymentMethodTypeEnum::traditional_terminal)
    return QStringLiteral("assets/icons/ic_terminal.svg");
  if (type == PaymentMethodTypeEnum::credit)
    return provider ? iconPathByProvider() : QStringLiteral("assets/icons/ic_credit.svg");
  return QStringLiteral("assets/icons/ic_cash.svg");
}

QString PaymentMethodModel::iconPathByProvider() const {
  const QString credit = QStringLiteral("assets/icons/ic_credit.svg");
  if (!provider) return credit;
  // Tested before the service, so a "momo" method keeps its own icon whatever service it has. The
  // comparison is exact: "MOMO" does not match here.
  if (provider->method == QStringLiteral("momo")) return QStringLiteral("assets/icons/momo.svg");
  if (provider->service == PaymentProviderServiceEnum::DOMESTIC)
    return QStringLiteral("assets/icons/atm_card.svg");
  if (provider->service == PaymentProviderServiceEnum::INTERNATIONAL)
    return QStringLiteral("assets/icons/visa.svg");
  if (provider->service == PaymentProviderServiceEnum::QRPAY)
    return QStringLiteral("assets/icons/qr_code_2.svg");
  // From here on only wallets are left, and their icon depends on the provider; any other service,
  // or none, takes the credit icon.
  if (provider->service != PaymentProviderServiceEnum::WALLET) return credit;
  if (!provider->provider) return credit;
  switch (*provider->provider) {
    case ProviderTypeEnum::MOMO:
      return QStringLiteral("assets/icons/momo.svg");
    case ProviderTypeEnum::ZALOPAY:
      return QStringLiteral("assets/icons/zalo_pay.svg");
    case ProviderTypeEnum::VIETTEL:
      return QStringLiteral("assets/icons/viettel_money.svg");
    case ProviderTypeEnum::GALAXYPAY:
      return QStringLiteral("assets/icons/gpay.svg");
    default:
      return credit;
  }
}

// The text is compared untrimmed and case-sensitively, so " finix" is not finix here, although
// providerMethodDisplayName would trim it. All the gateway predicates in the header rest on this
// test.
bool PaymentMethodModel::isCreditType(PaymentProviderMethod method) const {
  return type == PaymentMethodTypeEnum::credit && provider && provider->method &&
         provider->method->toStdString() == methodName(method);
}

// An absent or empty method is not "unknown": there must be a text, and it must be missing from
// the gateway table.
bool PaymentMethodModel::isUnknownCreditMethod() const {
  return type == PaymentMethodTypeEnum::credit && provider && provider->method &&
         !provider->method->isEmpty() && !fromMethodName(provider->method);
}

// A gateway that is not in the table counts as online, so a new one sent by the server is handled
// as such before it has a name here. A credit method with onepay gives false, being known but not
// listed.
bool PaymentMethodModel::isOnlinePayment() const {
  return isGPay() || isBK() || isSmartPay() || isFinix() || isOcb() || isMomo() || isVCB() ||
         isUnknownCreditMethod();
}

// Narrower than isOnlinePayment: momo, for example, is an online payment but has terminal type
// none.
PaymentTerminalType PaymentMethodModel::terminalType() const {
  return isFinix() || isSmartPay() ? PaymentTerminalType::online : PaymentTerminalType::none;
}

PaymentSetting PaymentSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  PaymentSetting s;
  s.id = r.opt<QString>("id");
  s.shopId = r.opt<QString>("shopId");
  s.tipOptions = r.list<int>("tipOptions");
  s.configurationId = r.opt<QString>("configurationId");
  s.methods = r.list<PaymentMethodModel>("methods");
  return s;
}

Json PaymentSetting::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("shopId", shopId)
      .put("tipOptions", tipOptions)
      .put("configurationId", configurationId)
      .put("methods", methods)
      .take();
}

Json PaymentSetting::toLogJson() const {
  Json methodsJson = Json::array();
  for (const PaymentMethodModel& m : methods) methodsJson.push_back(m.toLogJson());
  Json out = LogRedactor::json(toJson());
  // Must come after the redaction of the whole record, whose own "methods" entry may still show
  // the signing keys because the redactor does not match the word "key". This swaps in the list
  // masked method by method.
  out["methods"] = std::move(methodsJson);
  return out;
}

PaymentSetting PaymentSetting::copyWith(
    std::optional<std::vector<PaymentMethodModel>> newMethods) const {
  PaymentSetting copy = *this;
  // An empty list is a value and removes all methods; only none keeps the current ones.
  if (newMethods) copy.methods = std::move(*newMethods);
  return copy;
}

// The first method of the type settles the answer: if it has no name the result is none, even when
// a later one of the same type has a name.
std::optional<QString> PaymentSetting::paymentMethodName(PaymentMethodTypeEnum type) const {
  for (const PaymentMethodModel& m : methods)
    if (m.type == type) return m.name;
  return std::nullopt;
}

// Works from the type alone, so unlike displayName it cannot tell credit providers apart: an
// unnamed credit method gets the general credit label. A configured name that is blank counts as
// missing and the label is used.
QString toName(PaymentMethodTypeEnum type, const PaymentSettingsSource& settings) {
  if (const auto setting = readSettings(settings))
    if (auto configured = trimmedNonBlank(setting->paymentMethodName(type))) return *configured;
  switch (type) {
    case PaymentMethodTypeEnum::cash:
      return text("common.cash");
    case PaymentMethodTypeEnum::traditional_terminal:
      return text("common.traditionalTerminal");
    case PaymentMethodTypeEnum::credit:
      return text("common.credit");
    case PaymentMethodTypeEnum::gift_card:
      return text("common.giftCard");
    case PaymentMethodTypeEnum::pay_later:
      return text("common.payLater");
    case PaymentMethodTypeEnum::deduct:
      return QStringLiteral("Deduct");  // the same in both languages
    case PaymentMethodTypeEnum::custom:
      return {};
  }
  return {};
}

}  // namespace zelmora
