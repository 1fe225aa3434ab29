/*
 * Offers the employees an order can be handed to and sends the transfer. The init event stores the
 * order in the state and fills the employee list; the submit event works on that stored order, so
 * it has to follow an init. Both handlers await the interactor, stop quietly once their emitter is
 * done and pass exceptions to handleError. Submitting emits no state: its outcome goes only
 * through the event's callback.
 */
#include "app/presentation/features/pos_order/bloc/change_owner_bloc.h"

#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

void answer(const Completion& callback, std::optional<QString> error) {
  if (callback) callback(std::move(error));
}

}  // namespace

ChangeOwnerBloc::ChangeOwnerBloc(std::shared_ptr<PosOrderInteractor> interactor)
    : Bloc(ChangeOwnerState{}), interactor_(std::move(interactor)) {
  on(&ChangeOwnerBloc::onInit);
  on(&ChangeOwnerBloc::onSubmit);
}

QCoro::Task<> ChangeOwnerBloc::onInit(const InitChangeOwnerEvent& event,
                                      Emitter<ChangeOwnerState> out) {
  const PosOrder order = event.order;
  ChangeOwnerState loading = state();
  loading.status = ChangeOwnerStatus::loading;
  loading.order = order;
  out(std::move(loading));
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const auto answer = co_await interactor->getShiftEmployees();
    if (out.isDone()) co_return;
    std::vector<ShiftEmployee> employees;
    // An answer without data gives an empty list, and an order without a creator keeps every
    // employee. With createdBy "7" and employees "3", "7", "9" the list becomes "3", "9".
    for (const auto& employee : answer.data.value_or(std::vector<ShiftEmployee>{}))
      if (!order.createdBy || employee.id != order.createdBy) employees.push_back(employee);
    ChangeOwnerState next = state();
    next.status = ChangeOwnerStatus::success;
    next.employees = std::move(employees);
    out(std::move(next));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  HandleErrorOptions options;
  options.callback = [&](const QString&) {
    ChangeOwnerState failed = state();
    failed.status = ChangeOwnerStatus::failure;
    // The order stays in the state, so a later submit still finds it.
    failed.employees.clear();
    out(std::move(failed));
  };
  // Logged there; a closed shift is left to the HTTP layer.
  handleError(failure, std::nullopt, options);
}

QCoro::Task<> ChangeOwnerBloc::onSubmit(const SubmitChangeOwnerEvent& event,
                                        Emitter<ChangeOwnerState> out) {
  const auto& order = state().order;
  if (!order || !order->id || order->id->isEmpty()) {
    answer(event.callback, u"order_not_found"_s);
    co_return;
  }
  if (order->createdBy && event.employeeId == *order->createdBy) {
    answer(event.callback, u"error"_s);
    co_return;
  }
  // `order` refers into the state, which another event may replace during the await, so what the
  // request and the answer need is copied first.
  const TransferOrderRequest request{*order->id, event.employeeId};
  const Completion callback = event.callback;
  auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const auto result = co_await interactor->transferOrder(request);
    if (out.isDone()) co_return;
    // Only a plain true moves the order; false or no data leaves it where it was.
    answer(callback, result.data.value_or(false) ? std::nullopt : std::optional(u"error"_s));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  HandleErrorOptions options;
  options.callback = [&](const QString& message) { answer(callback, message); };
  handleError(failure, std::nullopt, options);
}

}  // namespace zelmora
