#pragma once

// The change of an open order's owner: the current shift's employees other than the present
// owner, and the transfer to one of them. A transfer counts as done only when the server
// answers true.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/shift.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {

class PosOrderInteractor;

enum class ChangeOwnerStatus { initial, loading, success, failure };

struct ChangeOwnerState {
  ChangeOwnerStatus status = ChangeOwnerStatus::initial;
  std::optional<PosOrder> order;
  std::vector<ShiftEmployee> employees;  // without the present owner, in the server's order

  bool operator==(const ChangeOwnerState&) const = default;
};

struct InitChangeOwnerEvent {
  PosOrder order;
  bool operator==(const InitChangeOwnerEvent&) const = default;
};

// `callback` gets none on success, else an error key ("order_not_found", "error") or the
// server's message. It is not answered when the server says the shift is closed.
struct SubmitChangeOwnerEvent {
  QString employeeId;
  Completion callback;
};

class ChangeOwnerBloc final : public Bloc<ChangeOwnerState>, private ErrorHandlerMixin {
 public:
  explicit ChangeOwnerBloc(std::shared_ptr<PosOrderInteractor> interactor);

 private:
  QCoro::Task<> onInit(const InitChangeOwnerEvent& event, Emitter<ChangeOwnerState> out);
  QCoro::Task<> onSubmit(const SubmitChangeOwnerEvent& event, Emitter<ChangeOwnerState> out);

  std::shared_ptr<PosOrderInteractor> interactor_;
};

}  // namespace zelmora
