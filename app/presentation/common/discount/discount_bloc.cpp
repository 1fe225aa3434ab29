/*
 * Loads discounts together with coupons, and creates, replaces and deletes one manual discount,
 * turning events into new DiscountState values. A handler copies state(), changes the copy and
 * emits it through out. Server calls go through DiscountInteractor; before an awaited answer is
 * stored, the handler checks out.isDone() and reads state() again, since other events may have run
 * meanwhile. The counter loads_ tells overlapping loads apart, and deletes run detached from the
 * handler that starts them.
 */
#include "app/presentation/common/discount/discount_bloc.h"

#include <exception>

#include "app/common/utils/error_text.h"
#include "app/common/utils/logger.h"
#include "app/presentation/common/discount/discount_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Awaits a delete whose answer nobody reads; it owns what it needs.
QCoro::Task<> deleteDetached(std::shared_ptr<DiscountInteractor> interactor, QString id) {
  // The exception has to be caught inside the coroutine: the caller drops the task, so nobody else
  // would see it. The by-value parameters live in the coroutine's frame, so the delete can outlast
  // the state that held the id.
  try {
    co_await interactor->deleteDiscount(std::move(id));
  } catch (const std::exception& e) {
    logger().e(u"Deleting the previous manual discount failed"_s, QString::fromUtf8(e.what()));
  }
}

}  // namespace

QString logText(DiscountStatus status) {
  switch (status) {
    case DiscountStatus::loading:
      return u"DiscountStatus.loading"_s;
    case DiscountStatus::success:
      return u"DiscountStatus.success"_s;
    case DiscountStatus::failure:
      return u"DiscountStatus.failure"_s;
    case DiscountStatus::initial:
      break;
  }
  return u"DiscountStatus.initial"_s;
}

// The statuses and the manual discount are compared first, so the lists are walked item by item
// only when those already match.
bool DiscountState::operator==(const DiscountState& other) const {
  return status == other.status && couponsStatus == other.couponsStatus &&
         manualDiscount == other.manualDiscount && sameItems(discounts, other.discounts) &&
         sameItems(coupons, other.coupons);
}

// Both statuses return to initial even though the discounts are kept, so an initial status does
// not mean an empty list.
DiscountState DiscountState::reset() const {
  DiscountState next;
  next.discounts = discounts;
  return next;
}

DiscountBloc::DiscountBloc(std::shared_ptr<DiscountInteractor> interactor,
                           std::shared_ptr<TimerScheduler> timers)
    : Bloc<DiscountState>(DiscountState{}, std::move(timers)), interactor_(std::move(interactor)) {
  on(&DiscountBloc::onGetDiscount);
  on(&DiscountBloc::onCreateDiscount);
  on(&DiscountBloc::onDeleteDiscount);
  on(&DiscountBloc::onResetDiscount);
  on(&DiscountBloc::onUpdateManualDiscount);
}

QCoro::Task<> DiscountBloc::onGetDiscount(const GetDiscountEvent& event,
                                          Emitter<DiscountState> out) {
  // Answers can come back out of order (a search typed on): only the newest load is stored.
  const std::uint64_t load = ++loads_;
  // The copy still carries the lists of the previous load, so they stay in the state while the new
  // ones are on their way and also when the load fails.
  DiscountState loading = state();
  loading.status = DiscountStatus::loading;
  loading.couponsStatus = DiscountStatus::loading;
  out(loading);

  // Both requests run together; the load fails when either fails, once both have answered.
  const auto interactor = interactor_;
  // Both tasks are created before either is awaited; awaiting the first call directly would make
  // the coupons wait for the discounts.
  auto discountsCall = interactor->getDiscounts(event.shopId, event.filter, event.customerPhone);
  auto couponsCall = interactor->getCoupons(event.customerPhone, event.filter, event.shopId);
  std::optional<BaseListResponse<Discount>> discounts;
  std::optional<BaseListResponse<Coupon>> coupons;
  std::exception_ptr failure;
  // Each await has its own try, so a failed discounts call does not skip waiting for the coupons.
  // When both fail, the discounts' exception is the one reported.
  try {
    discounts = co_await std::move(discountsCall);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    coupons = co_await std::move(couponsCall);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (out.isDone()) co_return;

  const bool newest = load == loads_;
  // Read again after the waits: a manual discount put in place during the load would be lost if
  // the earlier copy were emitted.
  DiscountState next = state();
  if (failure) {
    const QString error = errorText(failure);
    logger().e(u"Loading discounts and coupons failed"_s, error);
    // The callers (the cart after a customer change) still hear of their own load.
    if (!newest) {
      if (event.callback) event.callback({.discounts = std::nullopt, .error = error});
      co_return;
    }
    next.status = DiscountStatus::failure;
    next.couponsStatus = DiscountStatus::failure;
    out(next);
    if (event.callback) event.callback({.discounts = std::nullopt, .error = error});
    co_return;
  }
  // An answer without data counts as an empty list, not as a failure.
  std::vector<Discount> loaded = discounts->data.value_or(std::vector<Discount>{});
  // With loads 1 and 2 running, loads_ is 2, so load 1 hands its discounts to its callback and
  // leaves the state alone, whichever answers first.
  if (!newest) {
    if (event.callback) event.callback({.discounts = std::move(loaded), .error = std::nullopt});
    co_return;
  }
  // The list is copied here because the callback below still needs the loaded vector and moves it
  // away.
  next.discounts = makeSharedList(loaded);
  next.coupons = makeSharedList(coupons->data.value_or(std::vector<Coupon>{}));
  next.status = DiscountStatus::success;
  next.couponsStatus = DiscountStatus::success;
  out(next);
  if (event.callback) event.callback({.discounts = std::move(loaded), .error = std::nullopt});
}

QCoro::Task<> DiscountBloc::onCreateDiscount(const CreateDiscountEvent& event,
                                             Emitter<DiscountState> out) {
  const auto interactor = interactor_;
  std::optional<BaseResponse<Discount>> response;
  try {
    // A failed call leaves the state untouched, so the manual discount held before stays in place.
    response = co_await interactor->createDiscount(event.request);
  } catch (const std::exception& e) {
    const QString error = QString::fromUtf8(e.what());
    logger().e(u"Creating a manual discount failed"_s, error);
    if (event.callback) event.callback(error);
    co_return;
  }
  if (out.isDone()) co_return;
  if (!response->data) {
    add(ResetDiscountEvent{});
    if (event.callback) event.callback(u"error"_s);
    co_return;
  }
  const Discount created = *response->data;
  DiscountState next = state();
  // The previous one is deleted unless the server handed back the same discount.
  if (const auto& previous = next.manualDiscount;
      previous && previous->id && !previous->id->isEmpty() && previous->id != created.id)
    deleteOnServer(*previous->id);
  // Assigned after the delete has been started, because the id passed to deleteOnServer belongs to
  // the discount being overwritten here.
  next.manualDiscount = created;
  out(next);
  if (event.callback) event.callback(std::nullopt);
}

// Without a usable id the handler returns before the reset, so a held manual discount that has no
// id stays in the state.
QCoro::Task<> DiscountBloc::onDeleteDiscount(const DeleteDiscountEvent&, Emitter<DiscountState>) {
  // An empty id would address the whole collection on the server: nothing to delete then.
  const auto& manual = state().manualDiscount;
  if (!manual || !manual->id || manual->id->isEmpty()) co_return;
  deleteOnServer(*manual->id);
  add(ResetDiscountEvent{});
}

QCoro::Task<> DiscountBloc::onResetDiscount(const ResetDiscountEvent&, Emitter<DiscountState> out) {
  out(state().reset());
  co_return;
}

// Changes the state alone: unlike onCreateDiscount, it does not delete the replaced discount on
// the server.
QCoro::Task<> DiscountBloc::onUpdateManualDiscount(const UpdateManualDiscountEvent& event,
                                                   Emitter<DiscountState> out) {
  if (!event.discount) co_return;
  DiscountState next = state();
  next.manualDiscount = event.discount;
  out(next);
}

void DiscountBloc::deleteOnServer(const QString& id) {
  // The coroutine handles its own failures; this catch covers what throws before its body runs,
  // such as allocating its frame.
  try {
    deleteDetached(interactor_, id);
  } catch (const std::exception& e) {
    logger().e(u"Deleting the previous manual discount failed"_s, QString::fromUtf8(e.what()));
  }
}

}  // namespace zelmora
