#pragma once

// Backs an extra-fee picker: loads the shop's fees and keeps which of them the cashier ticked,
// refusing to toggle a fee that is required for the order at hand. Not app-wide: each picker
// builds its own, with the order's facts, for its own life. It neither prices fees nor changes
// a cart or an order. Both events are handled as they arrive.

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/condition_engine/order_context.h"
#include "app/data/models/extra_fee.h"

namespace zelmora {

class ExtraFeeInteractor;

enum class ExtraFeeStatus { initial, loading, success, failure };

// "ExtraFeeStatus.success".
QString logText(ExtraFeeStatus status);

struct ExtraFeeState {
  SharedList<ExtraFee> extraFees = makeSharedList<ExtraFee>();  // as the server sent them
  ExtraFeeStatus status = ExtraFeeStatus::initial;
  std::vector<QString> selectedExtraFees;    // fee ids in the order they were ticked
  bool toGo = false;                         // fixed for the holder's life
  std::optional<OrderContext> orderContext;  // fixed for the holder's life

  // The fee list compares item by item.
  bool operator==(const ExtraFeeState& other) const;
};

struct GetExtraFeesEvent {};

struct ToggleExtraFeeEvent {
  QString id;
};

// What a picker knows when it opens: the order's facts, the fees already chosen, the channel.
struct ExtraFeeBlocOptions {
  std::optional<OrderContext> orderContext;
  std::vector<QString> selectedExtraFees;
  bool toGo = false;
};

class ExtraFeeBloc final : public Bloc<ExtraFeeState> {
 public:
  using Options = ExtraFeeBlocOptions;

  explicit ExtraFeeBloc(std::shared_ptr<ExtraFeeInteractor> interactor, Options options = {},
                        std::shared_ptr<TimerScheduler> timers = nullptr);

 private:
  QCoro::Task<> onGetExtraFees(const GetExtraFeesEvent& event, Emitter<ExtraFeeState> out);
  QCoro::Task<> onToggleExtraFee(const ToggleExtraFeeEvent& event, Emitter<ExtraFeeState> out);

  std::shared_ptr<ExtraFeeInteractor> interactor_;
};

}  // namespace zelmora
