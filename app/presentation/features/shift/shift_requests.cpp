/*
 * Builds the request bodies for a shift's cash operations and batch close from the user state,
 * typed text and distribution data. Bodies with a typed amount share one conversion to cents, and
 * the cash bodies share one lookup of the shop id. The functions keep no state and send nothing;
 * the caller gets a filled struct.
 */
#include "app/presentation/features/shift/shift_requests.h"

#include <cmath>

#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/bloc/cash_count_cubit.h"

namespace zelmora {

double typedMoneyCents(const QString& text, Currency currency) {
  const auto units = tryParseDouble(cleanTextInputCurrency(text, currency).toStdString());
  // Unreadable text, infinity and NaN all give 0, so a caller cannot tell them from a typed zero.
  return units && std::isfinite(*units) ? Ex::toCent(*units) : 0;
}

// Both a missing shop and a shop without an id end as the empty string.
QString currentShopId(const UserState& user) {
  return user.currentShop ? user.currentShop->shopId.value_or(QString()) : QString();
}

ShiftAddWithdrawalRequest payOutRequest(const UserState& user, QString reason,
                                        const QString& typedAmount, Currency currency) {
  return {.shopId = currentShopId(user),
          .reason = std::move(reason),
          .amount = typedMoneyCents(typedAmount, currency),
          .type = std::nullopt,
          .approvedById = std::nullopt};
}

// The over-and-short part is present even without a reason; no difference is worked out here.
ShiftAddCashCountRequest quickCashCountRequest(const UserState& user, const QString& typedAmount,
                                               std::optional<QString> reason, Currency currency) {
  return {.shopId = currentShopId(user),
          .cashCount = typedMoneyCents(typedAmount, currency),
          .cashOverAndShort = CashOverAndShortRequest{.reason = std::move(reason)}};
}

// The total is passed on as it stands, without the conversion used for typed amounts.
ShiftAddCashCountRequest cashCountPageRequest(const UserState& user, const CashCountState& count) {
  return {.shopId = currentShopId(user), .cashCount = count.cashTotal()};
}

ShiftAddWithdrawalRequest managerWithdrawalRequest(const UserState& user, QString reason,
                                                   const QString& typedAmount, WithdrawalType type,
                                                   QString approvedById, Currency currency) {
  return {.shopId = currentShopId(user),
          .reason = std::move(reason),
          .amount = typedMoneyCents(typedAmount, currency),
          .type = type,
          .approvedById = std::move(approvedById)};
}

BatchCloseRequest batchCloseRequest(const std::optional<DistributionData>& distribution,
                                    const std::optional<QString>& storedTerminal,
                                    PaymentProviderMethod provider,
                                    std::optional<QString> approvedById) {
  // The stored terminal serves as the fallback inside serialNumberOr and as the whole answer when
  // there is no distribution; it may itself be unset.
  BatchCloseRequest request{.deviceSerialNumber = distribution
                                                      ? distribution->serialNumberOr(storedTerminal)
                                                      : storedTerminal,
                            .provider = provider,
                            .approvedById = std::move(approvedById)};
  // Without a distribution, the closing time and tip shares keep the request's defaults.
  if (distribution) {
    request.timeCloseBatch = distribution->timeCloseBatch;
    request.tipDistributions = distribution->tipDistributions;
  }
  return request;
}

}  // namespace zelmora
