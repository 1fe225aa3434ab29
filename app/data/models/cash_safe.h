#pragma once

// Small records of the shift and cash features: the cash safe switch and the body of a move
// into or out of it; the batch close of the card terminal (what the server reports for the
// tip split and what the close-batch sheet hands back); the merchant's payout account.

#include <QtCore/QString>
#include "app/data/models/requests/session_requests.h"
#include "app/i18n/text_arg.h"

#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_fwd.h"
#include "app/data/models/shift.h"

namespace zelmora {

struct CashSafeSetting {
  bool isActive = false;

  bool operator==(const CashSafeSetting&) const = default;
  static CashSafeSetting fromJson(const Json& json);
  Json toJson() const;
};

enum class CashSafeTransactionType { withdraws, deposits };

template <>
struct EnumWire<CashSafeTransactionType> {
  using enum CashSafeTransactionType;
  static constexpr WireEntry<CashSafeTransactionType> table[] = {{withdraws, "withdraws"},
                                                                 {deposits, "deposits"}};
};

enum class CashSafeType { manager_withdraw, cash_count };

template <>
struct EnumWire<CashSafeType> {
  using enum CashSafeType;
  static constexpr WireEntry<CashSafeType> table[] = {{manager_withdraw, "manager_withdraw"},
                                                      {cash_count, "cash_count"}};
};

// The body of a cash-safe move; written only.
struct CashSafeRequest {
  CashSafeTransactionType type = CashSafeTransactionType::withdraws;
  CashSafeType actionType = CashSafeType::cash_count;
  double amount = 0;  // in the scale the calling screen gives
  std::optional<QString> reason;
  std::optional<QString> approvedById;

  bool operator==(const CashSafeRequest&) const = default;
  Json toJson() const;
};

// What the server reports for the batch close of one terminal.
struct CloseBatchData {
  std::optional<double> transactionTotalAmount;
  std::optional<double> tipTotal;
  std::vector<ShiftEmployee> employees;  // each share goes into the employee's tipAmount

  bool operator==(const CloseBatchData&) const = default;
  static CloseBatchData fromJson(const Json& json);
  Json toJson() const;
};

// What the close-batch sheet hands back; written only.
struct DistributionData {
  std::optional<DateTime> timeCloseBatch;
  std::optional<std::vector<TipDistributionRequest>> tipDistributions;  // none: no tip split
  std::optional<QString> deviceSerialNumber;                            // not in JSON

  bool operator==(const DistributionData&) const = default;
  Json toJson() const;

  // The terminal to close: this serial number, else the stored payment terminal's.
  std::optional<QString> serialNumberOr(const std::optional<QString>& storedTerminal) const {
    return deviceSerialNumber ? deviceSerialNumber : storedTerminal;
  }
};

// One account or card that payouts go to.
struct PaymentInstrument {
  std::optional<QString> name;
  bool enabled = false;
  std::optional<QString> bankCode;
  std::optional<QString> maskedAccountNumber;
  std::optional<QString> lastFour;
  std::optional<QString> accountType;
  std::optional<QString> instrumentType;

  bool operator==(const PaymentInstrument&) const = default;
  static PaymentInstrument fromJson(const Json& json);
  Json toJson() const;

  // A card ("PAYMENT_CARD", exactly): the page shows its last four digits, else the bank code
  // and the masked account number.
  bool isCard() const;
};

struct UserPayout {
  std::optional<QString> id;
  std::optional<QString> merchantId;
  std::vector<PaymentInstrument> paymentInstruments;
  std::optional<QString> status;

  bool operator==(const UserPayout&) const = default;
  static UserPayout fromJson(const Json& json);
  Json toJson() const;
};

StatusContext statusContext(const PaymentInstrument& instrument);
// "Active" / "Inactive" in the current language.
QString instrumentStatusText(StatusContext context);

}  // namespace zelmora
