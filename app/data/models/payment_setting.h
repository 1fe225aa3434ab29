#pragma once

// The shop's payment configuration: the methods its points of sale offer, with their display
// names, icons and the predicates that classify a credit method by its provider.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/payment_provider.h"

namespace zelmora {

struct PaymentSetting;

// What the payment-method rules read of the session: the current shop's loaded payment
// settings. The settings state holder provides the real one; rules treat a throw as none.
class PaymentSettingsSource {
 public:
  virtual ~PaymentSettingsSource() = default;
  virtual std::optional<PaymentSetting> paymentSetting() const = 0;
};

enum class PaymentTerminalType { none, online };

// "PaymentTerminalType.online".
QString logText(PaymentTerminalType type);

struct PaymentMethodModel {
  static constexpr int kDefaultPort = 18099;

  std::optional<PaymentMethodTypeEnum> type;
  bool isActive = false;
  std::optional<QString> name;
  std::optional<QString> code;
  std::optional<PaymentProvider> provider;
  bool isTipDistribution = false;
  bool isESignature = false;
  double minimumAmount = 0;  // cents
  // Signing key of the net-café service (deduct methods): a secret. Logs take toLogJson().
  std::optional<QString> key;
  std::optional<QString> ip;
  int port = kDefaultPort;

  bool operator==(const PaymentMethodModel&) const = default;

  static PaymentMethodModel fromJson(const Json& json);
  Json toJson() const;
  // toJson with the signing key masked and other secrets (in the provider) redacted.
  Json toLogJson() const;

  PaymentMethodModel copyWith(std::optional<bool> isActive) const;

  // The name of the first configured method of the same type and provider; none when there is
  // none or the settings cannot be read.
  std::optional<QString> settingName(const PaymentSettingsSource& settings) const;
  // The own name, else the configured one, trimmed; else a text by type and provider.
  QString displayName(const PaymentSettingsSource& settings) const;
  std::optional<QString> providerMethodDisplayName() const;
  std::optional<QString> mapProviderToDisplayName() const;
  std::optional<QString> mapServiceProviderName() const;

  QString iconPath() const;
  QString iconPathByProvider() const;

  bool isCreditType(PaymentProviderMethod method) const;
  bool isFinix() const { return isCreditType(PaymentProviderMethod::finix); }
  bool isSmartPay() const { return isCreditType(PaymentProviderMethod::smart_pay); }
  bool isGPay() const { return isCreditType(PaymentProviderMethod::gpay); }
  bool isBK() const { return isCreditType(PaymentProviderMethod::baokim); }
  bool isOcb() const { return isCreditType(PaymentProviderMethod::ocb); }
  bool isMomo() const { return isCreditType(PaymentProviderMethod::momo); }
  bool isVCB() const { return isCreditType(PaymentProviderMethod::vcb); }
  bool isUnknownCreditMethod() const;
  bool isOnlinePayment() const;
  PaymentTerminalType terminalType() const;
};

struct PaymentSetting {
  std::optional<QString> id;
  std::optional<QString> shopId;
  std::vector<int> tipOptions;
  std::optional<QString> configurationId;
  std::vector<PaymentMethodModel> methods;

  bool operator==(const PaymentSetting&) const = default;

  static PaymentSetting fromJson(const Json& json);
  Json toJson() const;
  // toJson with every method's signing key masked; what a log line may carry.
  Json toLogJson() const;

  PaymentSetting copyWith(std::optional<std::vector<PaymentMethodModel>> methods) const;

  // The name of the first method of this type, active or not; none when no method has it.
  std::optional<QString> paymentMethodName(PaymentMethodTypeEnum type) const;
};

// The display name of a payment-method type: the configured name of the first method of the
// type, trimmed, else the label in the current language (custom: the empty text).
QString toName(PaymentMethodTypeEnum type, const PaymentSettingsSource& settings);

}  // namespace zelmora
