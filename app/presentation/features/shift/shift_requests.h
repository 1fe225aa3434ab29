#pragma once

// Typed money of the shift sheets and screens into request cents, and the bodies of their cash
// operations. A typed amount is in currency units and becomes cents only through Ex::toCent, so
// 1.15 is 115 (not 114.99999999999999, which the server refuses). Every body names the shop
// the user is working in now, which need not be his home shop.

#include <QtCore/QString>

#include <optional>

#include "app/common/utils/currency.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/payment_provider.h"
#include "app/data/models/requests/session_requests.h"

namespace zelmora {

struct CashCountState;
struct UserState;

// The typed text cleaned by the currency's rules and read as units, in cents; 0 when it does
// not read: "1.15" -> 115, "19.99" -> 1999 (dollars), "50.000" -> 5000000 (dong).
double typedMoneyCents(const QString& text, Currency currency);

// The signed-in shop's id; "" when none is chosen.
QString currentShopId(const UserState& user);

// The older screen's pay out: no type, no approver.
ShiftAddWithdrawalRequest payOutRequest(const UserState& user, QString reason,
                                        const QString& typedAmount, Currency currency);
// The older screen's cash count: the amount, and a cashOverAndShort holding only the reason.
ShiftAddCashCountRequest quickCashCountRequest(const UserState& user, const QString& typedAmount,
                                               std::optional<QString> reason, Currency currency);
// The cash-count page's count: its cashTotal, no over or short.
ShiftAddCashCountRequest cashCountPageRequest(const UserState& user, const CashCountState& count);
// A manager withdrawal or purchase payout, with the manager who approved it.
ShiftAddWithdrawalRequest managerWithdrawalRequest(const UserState& user, QString reason,
                                                   const QString& typedAmount, WithdrawalType type,
                                                   QString approvedById, Currency currency);

// The batch close: the distribution's terminal (the stored one when it names none or there is
// no distribution), its time and shares, no batch number.
BatchCloseRequest batchCloseRequest(const std::optional<DistributionData>& distribution,
                                    const std::optional<QString>& storedTerminal,
                                    PaymentProviderMethod provider,
                                    std::optional<QString> approvedById);

}  // namespace zelmora
