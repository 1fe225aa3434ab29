/*
 * Runs one stock request's detail page: it reads the request, the material catalogue and the stock
 * rows, and carries out status changes and the confirmation of quantities. Work moves from handler
 * to handler through queued events: a finished load queues the stock read, and a saved change goes
 * through `reload`, which queues the modified mark and another load. The handlers share nothing
 * but the state and the repository. Since the state can change during a `co_await`, they work on a
 * copy taken beforehand or check the state again afterwards. Callers of the two saving events hear
 * the outcome through their callback, where no value means success.
 */
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_detail_bloc.h"

#include <QtCore/QHash>

#include "app/common/utils/logger.h"
#include "app/data/repositories/inventory/request_inbound_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

using inventory::RequestTransactionStatusEnum;
using namespace inbound_detail;

// Every field takes part; one left out would make two states that differ only there compare equal.
bool RequestInboundDetailState::operator==(const RequestInboundDetailState& other) const {
  return status == other.status && transactionDetail == other.transactionDetail &&
         sameItems(ingredients, other.ingredients) &&
         sameItems(ingredientQuantities, other.ingredientQuantities) &&
         ingredientActualQuantities == other.ingredientActualQuantities &&
         isModified == other.isModified;
}

// `changes` is taken by value so that its lists and maps can be moved into the copy. The request
// is itself optional in the state, so an absent one means "keep" and a loaded request cannot be
// cleared this way.
RequestInboundDetailState RequestInboundDetailState::copyWith(Changes changes) const {
  RequestInboundDetailState next = *this;
  if (changes.status) next.status = *changes.status;
  if (changes.transactionDetail) next.transactionDetail = std::move(changes.transactionDetail);
  if (changes.ingredients) next.ingredients = std::move(*changes.ingredients);
  if (changes.ingredientQuantities)
    next.ingredientQuantities = std::move(*changes.ingredientQuantities);
  if (changes.ingredientActualQuantities)
    next.ingredientActualQuantities = std::move(*changes.ingredientActualQuantities);
  if (changes.isModified) next.isModified = *changes.isModified;
  return next;
}

namespace {

// Also serves as the null check: after a true result, callers dereference `transactionDetail`
// without testing it again.
bool isApproved(const RequestInboundDetailState& state) {
  return state.transactionDetail &&
         state.transactionDetail->status == RequestTransactionStatusEnum::approved;
}

// Gives no warehouse until the request is approved, so `onGetIngredientQuantity` reads no stock
// before then.
std::optional<QString> detailStockWarehouse(const RequestInboundDetailState& state) {
  if (!isApproved(state)) return std::nullopt;
  const RequestTransactionDetailModel& request = *state.transactionDetail;
  return stockWarehouseOf(request.transactionType, request.sourceId, request.destinationId);
}

}  // namespace

bool RequestInboundDetailStateX::isFormWarehouse(const RequestInboundDetailState& state) {
  return state.transactionDetail && leavesWarehouse(state.transactionDetail->transactionType);
}

IngredientTransactionMap RequestInboundDetailStateX::mapIngredients(
    const RequestInboundDetailState& state) {
  // Must stay ahead of the call below, which dereferences the request.
  if (!isApproved(state)) return {};
  return InventoryUtil::mapIngredientQuantities(
      *state.ingredients,
      state.transactionDetail->ingredients.value_or(std::vector<TransactionItemModel>{}),
      *state.ingredientQuantities, isFormWarehouse(state));
}

// Walks the typed quantities, not the request's lines, so with nothing typed the loop does not run
// and the result is true. The first quantity that `compareStockQty` refuses ends the check.
bool RequestInboundDetailStateX::validateConfirmQuantity(const RequestInboundDetailState& state) {
  if (!isFormWarehouse(state) || !isApproved(state)) return true;
  const IngredientTransactionMap stock = mapIngredients(state);
  QHash<QString, double> inStock;
  for (const auto& [id, material] : stock) inStock.insert(id, material.inStockQty);
  for (const auto& [id, actual] : state.ingredientActualQuantities) {
    // A material absent from the stock map is passed on as "no value" and not as 0, leaving that
    // case to `compareStockQty`.
    const auto found = inStock.constFind(id);
    const std::optional<double> held =
        found == inStock.constEnd() ? std::nullopt : std::optional<double>(*found);
    if (!InventoryUtil::compareStockQty(held, actual)) return false;
  }
  return true;
}

RequestInboundDetailBloc::RequestInboundDetailBloc(
    std::shared_ptr<RequestInboundRepository> repository)
    : Bloc(RequestInboundDetailState{}), repository_(std::move(repository)) {
  on<GetRequestInboundDetailEvent>(&RequestInboundDetailBloc::onGetDetail);
  on<SetModifiedEvent>(&RequestInboundDetailBloc::onSetModified);
  on<UpdateStatusRequestInboundEvent>(&RequestInboundDetailBloc::onUpdateStatus);
  on<GetIngredientQuantityEvent>(&RequestInboundDetailBloc::onGetIngredientQuantity);
  on<InitIngredientActualQuantityEvent>(&RequestInboundDetailBloc::onInitActual);
  on<UpdateIngredientActualQuantityEvent>(&RequestInboundDetailBloc::onUpdateActual);
  on<ConfirmQuantityEvent>(&RequestInboundDetailBloc::onConfirm);
}

// No handler sets the mark back to false, and the load that follows keeps it, because `copyWith`
// leaves fields it is not given alone.
void RequestInboundDetailBloc::reload(const QString& id) {
  add(SetModifiedEvent{});
  add(GetRequestInboundDetailEvent{id});
}

// Only the status changes while loading, so the previous request stays in the state until the new
// one replaces it. The two reads run one after the other and are published together; if either
// throws, neither result is applied.
QCoro::Task<> RequestInboundDetailBloc::onGetDetail(const GetRequestInboundDetailEvent& event,
                                                    Out out) {
  auto self = keepAlive();
  // The coroutine's own share in the repository keeps that object alive across the awaits.
  auto repository = repository_;
  out(state().copyWith({.status = RequestInboundDetailStatus::loading}));
  try {
    RequestTransactionDetailModel request =
        co_await repository->getRequestTransactionDetail(event.id);
    std::vector<IngredientModel> materials = co_await repository->getAllIngredients();
    if (out.isDone()) co_return;
    out(state().copyWith({.status = RequestInboundDetailStatus::success,
                          .transactionDetail = std::move(request),
                          .ingredients = makeSharedList(std::move(materials))}));
    // Must come after the new state is published, because the stock handler takes the warehouse
    // from `state()`.
    add(GetIngredientQuantityEvent{});
  } catch (...) {
    logRequestHolderFailure(u"RequestInboundDetailBloc: loading a request"_s,
                            std::current_exception());
    out(state().copyWith({.status = RequestInboundDetailStatus::failure}));
  }
}

QCoro::Task<> RequestInboundDetailBloc::onSetModified(const SetModifiedEvent&, Out out) {
  out(state().copyWith({.isModified = true}));
  // With no `co_await` in the body, this is what makes the function a coroutine; without it, it
  // would be a plain function that returns no task.
  co_return;
}

QCoro::Task<> RequestInboundDetailBloc::onUpdateStatus(const UpdateStatusRequestInboundEvent& event,
                                                       Out out) {
  auto self = keepAlive();
  auto repository = repository_;
  // `event` is only a reference, so the callback is copied into the coroutine's frame to remain
  // usable after the await.
  const Completion callback = event.callback;
  const auto answer = [&callback](std::optional<QString> outcome) {
    if (callback) callback(std::move(outcome));
  };
  // Copied before the await, so the reload asks for the request that was changed even if the state
  // has moved on.
  const std::optional<QString> id =
      state().transactionDetail ? state().transactionDetail->id : std::nullopt;
  if (!id || id->isEmpty()) {
    answer(u"error"_s);
    co_return;
  }
  try {
    const bool saved = co_await repository->updateRequestTransactionStatus(*id, event.status);
    if (!saved) {
      answer(u"error"_s);
      co_return;
    }
    // The caller is answered even when the emitter is done; only the reload is skipped then.
    answer(std::nullopt);
    if (!out.isDone()) reload(*id);
  } catch (...) {
    answer(logRequestHolderFailure(u"RequestInboundDetailBloc: changing a request's status"_s,
                                   std::current_exception()));
  }
}

// The warehouse is worked out before the read and again after it. If the state named W1 at the
// start and names W2 when the rows arrive, they are dropped.
QCoro::Task<> RequestInboundDetailBloc::onGetIngredientQuantity(const GetIngredientQuantityEvent&,
                                                                Out out) {
  auto self = keepAlive();
  auto repository = repository_;
  const std::optional<QString> warehouse = detailStockWarehouse(state());
  if (!warehouse) co_return;
  try {
    std::vector<IngredientQuantityItemModel> rows =
        co_await repository->getIngredientQuantityByWarehouseId(*warehouse, 100, 0);
    // The rows belong to the request as it is now.
    if (out.isDone() || detailStockWarehouse(state()) != warehouse) co_return;
    out(state().copyWith({.ingredientQuantities = makeSharedList(std::move(rows))}));
  } catch (...) {
    // A failed stock read is only logged; the page keeps its status and the rows it had.
    logRequestHolderFailure(u"RequestInboundDetailBloc: reading stock rows"_s,
                            std::current_exception());
  }
}

QCoro::Task<> RequestInboundDetailBloc::onInitActual(const InitIngredientActualQuantityEvent&,
                                                     Out out) {
  if (!state().transactionDetail) co_return;
  // Starts from an empty map, so quantities typed earlier are discarded. Lines sharing a material
  // overwrite one another: requests of 5 and then 3 leave 3. A missing quantity counts 0.
  ActualQuantities actual;
  for (const TransactionItemModel& line :
       state().transactionDetail->ingredients.value_or(std::vector<TransactionItemModel>{}))
    actual[line.ingredientId.value_or(QString())] = line.requestQuantity.value_or(0);
  out(state().copyWith({.ingredientActualQuantities = std::move(actual)}));
}

QCoro::Task<> RequestInboundDetailBloc::onUpdateActual(
    const UpdateIngredientActualQuantityEvent& event, Out out) {
  // The map is copied, changed and published as a new state. The quantity is stored as given;
  // stock is checked in `onConfirm`.
  ActualQuantities actual = state().ingredientActualQuantities;
  actual[event.ingredientId] = event.quantity;
  out(state().copyWith({.ingredientActualQuantities = std::move(actual)}));
  co_return;
}

QCoro::Task<> RequestInboundDetailBloc::onConfirm(const ConfirmQuantityEvent& event, Out out) {
  auto self = keepAlive();
  auto repository = repository_;
  const Completion callback = event.callback;
  const auto answer = [&callback](std::optional<QString> outcome) {
    if (callback) callback(std::move(outcome));
  };
  // A full copy, so the quantities checked are the ones sent, and the `request` reference below
  // stays valid after the await.
  const RequestInboundDetailState current = state();
  // `isApproved` is tested on its own because `validateConfirmQuantity` returns true for a request
  // that is not approved.
  if (!isApproved(current) || !RequestInboundDetailStateX::validateConfirmQuantity(current)) {
    answer(u"error"_s);
    co_return;
  }
  const RequestTransactionDetailModel& request = *current.transactionDetail;
  std::optional<inventory_gql::ConfirmQuantityRequestTransactionRequest> input =
      RequestLineInput::confirmation(request, current.ingredientActualQuantities);
  // No input could be built from the request, so nothing is sent and the caller gets the same
  // "error" as for a refused save.
  if (!input) {
    logger().e(u"RequestInboundDetailBloc: confirming quantities failed"_s,
               u"the request as read has no id or no valid date"_s);
    answer(u"error"_s);
    co_return;
  }
  try {
    const bool saved = co_await repository->confirmQuantityRequestTransaction(std::move(*input));
    if (!saved) {
      answer(u"error"_s);
      co_return;
    }
    answer(std::nullopt);
    if (!out.isDone()) reload(request.id.value_or(QString()));
  } catch (...) {
    answer(logRequestHolderFailure(u"RequestInboundDetailBloc: confirming quantities"_s,
                                   std::current_exception()));
  }
}

}  // namespace zelmora
