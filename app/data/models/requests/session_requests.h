#pragma once

// Bodies of signing in, choosing a shop, switching the employee, confirming a password, opening
// and closing shifts, moving cash and closing a terminal batch. The sign-in bodies carry the
// PIN or password: they reach a log only through the redactor.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_fwd.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/payment_provider.h"

namespace zelmora {

struct LoginRequest {
  QString brandCode;
  QString phoneNumber;
  QString password;  // the employee's PIN
  QString deviceUUID;
  QString deviceName;

  Json toJson() const;
};

struct SelectShopRequest {
  QString brandCode;
  QString phoneNumber;
  QString password;
  QString shopId;

  bool operator==(const SelectShopRequest&) const = default;
  Json toJson() const;
};

struct SwitchAccountRequest {
  QString pin;

  Json toJson() const;
};

struct VerifyPasswordRequest {
  QString password;

  Json toJson() const;
};

struct ShiftCheckInRequest {
  std::optional<QString> shopId;
  double startingCash = 0;  // cents

  Json toJson() const;
};

struct ShiftCheckOutRequest {
  std::optional<QString> shopId;

  Json toJson() const;
};

// The reason for a cash difference; the quick cash count fills the reason only.
struct CashOverAndShortRequest {
  std::optional<QString> reason;
  std::optional<double> amount;

  bool operator==(const CashOverAndShortRequest&) const = default;
  Json toJson() const;
};

struct ShiftAddCashCountRequest {
  QString shopId;
  double cashCount = 0;  // cents
  std::optional<CashOverAndShortRequest> cashOverAndShort;

  bool operator==(const ShiftAddCashCountRequest&) const = default;
  Json toJson() const;
};

struct ShiftAddWithdrawalRequest {
  QString shopId;
  QString reason;
  double amount = 0;                   // cents
  std::optional<WithdrawalType> type;  // none from the cash-out sheet
  std::optional<QString> approvedById;

  bool operator==(const ShiftAddWithdrawalRequest&) const = default;
  Json toJson() const;
};

struct TipDistributionRequest {
  QString employeeId;
  std::optional<double> tip;

  bool operator==(const TipDistributionRequest&) const = default;
  Json toJson() const;
};

struct BatchCloseRequest {
  std::optional<QString> batchNum;  // never set
  std::optional<QString> deviceSerialNumber;
  PaymentProviderMethod provider = PaymentProviderMethod::finix;  // the only one that closes
  std::optional<DateTime> timeCloseBatch;
  std::optional<std::vector<TipDistributionRequest>> tipDistributions;
  std::optional<QString> approvedById;

  bool operator==(const BatchCloseRequest&) const = default;
  Json toJson() const;
};

}  // namespace zelmora
