#pragma once

// The app-wide discount holder: the shop's discounts, the current customer's coupons and the
// one manual discount created on the server for the order or cart being worked on. Creating a
// new manual discount replaces (and deletes on the server) the previous one. Every event is
// handled as it arrives; of overlapping loads only the last one started is stored, while each
// load still answers its own callback.

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/discount.h"
#include "app/data/models/discount_request.h"

namespace zelmora {

class DiscountInteractor;

enum class DiscountStatus { initial, loading, success, failure };

// "DiscountStatus.loading".
QString logText(DiscountStatus status);

struct DiscountState {
  SharedList<Discount> discounts = makeSharedList<Discount>();
  DiscountStatus status = DiscountStatus::initial;  // of discounts
  std::optional<Discount> manualDiscount;
  SharedList<Coupon> coupons = makeSharedList<Coupon>();
  DiscountStatus couponsStatus = DiscountStatus::initial;  // of coupons

  // Lists compare item by item.
  bool operator==(const DiscountState& other) const;

  // The state after a reset: the shop's discounts stay, everything else is initial.
  DiscountState reset() const;
};

// The outcome of a load: the discounts loaded, or the error's text.
struct DiscountsOutcome {
  std::optional<std::vector<Discount>> discounts;
  std::optional<QString> error;
};

struct GetDiscountEvent {
  QString shopId;
  std::optional<QString> filter;
  std::optional<QString> customerPhone;
  std::function<void(const DiscountsOutcome&)> callback;  // may be empty
};

struct CreateDiscountEvent {
  CreateDiscountRequest request;
  Completion callback;  // may be empty
};

// Deletes the held manual discount on the server (not awaited) and resets the state.
struct DeleteDiscountEvent {};

struct ResetDiscountEvent {};

// Puts a manual discount in place (an order loaded for editing); none keeps the current one.
struct UpdateManualDiscountEvent {
  std::optional<Discount> discount;
};

class DiscountBloc final : public Bloc<DiscountState> {
 public:
  explicit DiscountBloc(std::shared_ptr<DiscountInteractor> interactor,
                        std::shared_ptr<TimerScheduler> timers = nullptr);

 private:
  QCoro::Task<> onGetDiscount(const GetDiscountEvent& event, Emitter<DiscountState> out);
  QCoro::Task<> onCreateDiscount(const CreateDiscountEvent& event, Emitter<DiscountState> out);
  QCoro::Task<> onDeleteDiscount(const DeleteDiscountEvent& event, Emitter<DiscountState> out);
  QCoro::Task<> onResetDiscount(const ResetDiscountEvent& event, Emitter<DiscountState> out);
  QCoro::Task<> onUpdateManualDiscount(const UpdateManualDiscountEvent& event,
                                       Emitter<DiscountState> out);

  // Asks the server to delete a manual discount without waiting for it; a failure is logged.
  void deleteOnServer(const QString& id);

  std::shared_ptr<DiscountInteractor> interactor_;
  std::uint64_t loads_ = 0;  // loads started
};

}  // namespace zelmora
