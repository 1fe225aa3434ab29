/*
 * Holds the editor of a stock request: it reads the lists to choose from, fills the form from an
 * existing request or a blank one, edits the lines and saves the result. `onInit` publishes a
 * whole new state and then queues the stock read; a changed source or destination queues that read
 * again. The line handlers copy the list, alter the copy and publish it, leaving the shared list
 * untouched. Submitting validates a copy of the state, then creates or updates depending on
 * whether the request has an id. It publishes no state, so the outcome reaches the caller only
 * through the callback.
 */
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"

#include <QtCore/QSet>
#include <QtCore/QUuid>

#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "app/presentation/features/inventory/inbound/bloc/request_line_input.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

using namespace inbound_edit;

bool RequestInboundEditState::operator==(const RequestInboundEditState& other) const {
  return transactionDetail == other.transactionDetail && sameItems(vendors, other.vendors) &&
         sameItems(warehouses, other.warehouses) && sameItems(ingredients, other.ingredients) &&
         sameItems(ingredientQuantities, other.ingredientQuantities) &&
         transactionType == other.transactionType &&
         sameItems(requestIngredients, other.requestIngredients) && sourceId == other.sourceId &&
         destinationId == other.destinationId;
}

// Applies just these two lists; the type, source and destination change through
// `copyWithNullable`.
RequestInboundEditState RequestInboundEditState::copyWith(Changes changes) const {
  RequestInboundEditState next = *this;
  if (changes.ingredientQuantities)
    next.ingredientQuantities = std::move(*changes.ingredientQuantities);
  if (changes.requestIngredients) next.requestIngredients = std::move(*changes.requestIngredients);
  return next;
}

// A field that is not given keeps its value.
RequestInboundEditState RequestInboundEditState::copyWithNullable(
    const RequestInboundEditStateNullableChanges& changes) const {
  RequestInboundEditState next = *this;
  if (changes.transactionType) next.transactionType = *changes.transactionType;
  // A list given as null becomes an empty one, because the readers in this code dereference
  // `requestIngredients` without a check.
  if (changes.requestIngredients)
    next.requestIngredients = *changes.requestIngredients ? *changes.requestIngredients
                                                          : makeSharedList<TransactionItemModel>();
  if (changes.sourceId) next.sourceId = *changes.sourceId;
  if (changes.destinationId) next.destinationId = *changes.destinationId;
  return next;
}

namespace {

// Unlike the detail page, the request's status plays no part: the type and the two ends alone
// decide the warehouse.
std::optional<QString> editStockWarehouse(const RequestInboundEditState& state) {
  return stockWarehouseOf(state.transactionType, state.sourceId, state.destinationId);
}

// A missing text and an empty one count the same, for the ends of the request as well as for its
// id.
bool hasText(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

}  // namespace

bool RequestInboundEditStateX::isFormWarehouse(const RequestInboundEditState& state) {
  return leavesWarehouse(state.transactionType);
}

IngredientTransactionMap RequestInboundEditStateX::mapIngredients(
    const RequestInboundEditState& state) {
  return InventoryUtil::mapIngredientQuantities(*state.ingredients, *state.requestIngredients,
                                                *state.ingredientQuantities,
                                                isFormWarehouse(state));
}

// True when materials are loaded and goods are to leave a warehouse, yet there is not one stock
// row. Without materials it is false, so an editor whose lists could not be read is not reported
// here.
bool RequestInboundEditStateX::isIngredientInvalid(const RequestInboundEditState& state) {
  return !state.ingredients->empty() && isFormWarehouse(state) &&
         state.ingredientQuantities->empty();
}

// Keeps the catalogue's order and leaves out inactive materials in every case. Stock narrows the
// choice only when there are rows and the type is not an import from vendors.
std::vector<IngredientModel> RequestInboundEditStateX::inStockIngredients(
    const RequestInboundEditState& state) {
  std::vector<IngredientModel> offered;
  if (isIngredientInvalid(state)) return offered;
  // Empty rows can reach this point only when the goods do not leave a warehouse or there are no
  // materials, since `isIngredientInvalid` has already returned for the rest.
  const bool anyActive =
      state.ingredientQuantities->empty() ||
      state.transactionType == inventory::TransactionTypeEnum::importFromVendorsToWarehouses;
  QSet<QString> stocked;
  if (!anyActive) {
    // A new request offers only what is in stock, while a saved one also offers materials whose
    // row stands at 0. With rows of A at 5 and B at 0, both active, a new request offers A and a
    // saved one offers A and B. A missing quantity counts 0.
    const bool isNew = !state.transactionDetail || !hasText(state.transactionDetail->id);
    for (const IngredientQuantityItemModel& row : *state.ingredientQuantities)
      if (!isNew || row.inStockQty.value_or(0) > 0)
        stocked.insert(row.ingredientId.value_or(QString()));
  }
  for (const IngredientModel& material : *state.ingredients)
    if (material.active && (anyActive || stocked.contains(material.id.value_or(QString()))))
      offered.push_back(material);
  return offered;
}

// The cheap checks come first: type, both ends, at least one line, each line complete. Stock is
// compared only when the goods leave a warehouse; other requests pass without it.
bool RequestInboundEditStateX::validate(const RequestInboundEditState& state) {
  if (!state.transactionType) return false;
  if (!hasText(state.sourceId)) return false;
  if (!hasText(state.destinationId)) return false;
  const std::vector<TransactionItemModel>& lines = *state.requestIngredients;
  if (lines.empty()) return false;
  // Has to run before the stock loop, which dereferences each line's `ingredientId` without
  // testing it.
  for (const TransactionItemModel& line : lines)
    if (!RequestLineInput::isComplete(line)) return false;
  if (!isFormWarehouse(state)) return true;
  QHash<QString, double> inStock;
  for (const auto& [id, material] : mapIngredients(state)) inStock.insert(id, material.inStockQty);
  // Each line is compared with the stock on its own, not summed per material; `onAddIngredient`
  // adds no second line for a material already listed. A material without a stock figure is passed
  // as "no value", not as 0.
  for (const TransactionItemModel& line : lines) {
    const auto found = inStock.constFind(*line.ingredientId);
    const std::optional<double> held =
        found == inStock.constEnd() ? std::nullopt : std::optional<double>(*found);
    if (!InventoryUtil::compareStockQty(held, line.requestQuantity)) return false;
  }
  return true;
}

RequestInboundEditBloc::RequestInboundEditBloc(std::shared_ptr<RequestInboundRepository> repository)
    : Bloc(RequestInboundEditState{}), repository_(std::move(repository)) {
  on<InitRequestInboundEvent>(&RequestInboundEditBloc::onInit);
  on<inbound_edit::GetIngredientQuantityEvent>(&RequestInboundEditBloc::onGetIngredientQuantity);
  on<UpdateSourceDestinationEvent>(&RequestInboundEditBloc::onUpdateSourceDestination);
  on<UpdateRequestInboundEvent>(&RequestInboundEditBloc::onUpdateRequest);
  on<AddIngredientInboundEvent>(&RequestInboundEditBloc::onAddIngredient);
  on<UpdateIngredientInboundEvent>(&RequestInboundEditBloc::onUpdateIngredient);
  on<DeleteIngredientInboundEvent>(&RequestInboundEditBloc::onDeleteIngredient);
  on<SubmitRequestInboundEvent>(&RequestInboundEditBloc::onSubmit);
}

QCoro::Task<> RequestInboundEditBloc::onInit(const InitRequestInboundEvent& event, Out out) {
  auto self = keepAlive();
  auto repository = repository_;
  // The event is a reference and is needed again after three awaits, so the coroutine keeps its
  // own copy.
  const InitRequestInboundEvent asked = event;
  // Started together; every one is awaited, so none outlives the handler unheard.
  auto vendorsRead = repository->getAllVendors();
  auto warehousesRead = repository->getAllWarehouses();
  auto materialsRead = repository->getAllIngredients();
  std::vector<VendorModel> vendors;
  std::vector<WarehouseModel> warehouses;
  std::vector<IngredientModel> materials;
  // One failed read empties all three lists: if vendors and materials arrive but the warehouses
  // throw, the editor still opens, with nothing to choose from.
  bool failed = false;
  // Must be called from inside a `catch` block, because `std::current_exception()` is null
  // elsewhere.
  const auto failure = [&failed] {
    logRequestHolderFailure(u"RequestInboundEditBloc: reading the editor's lists"_s,
                            std::current_exception());
    failed = true;
  };
  // Each await has its own `try`, so a throw from the vendors does not skip waiting for the other
  // two.
  try {
    vendors = co_await std::move(vendorsRead);
  } catch (...) {
    failure();
  }
  try {
    warehouses = co_await std::move(warehousesRead);
  } catch (...) {
    failure();
  }
  try {
    materials = co_await std::move(materialsRead);
  } catch (...) {
    failure();
  }
  if (failed) {
    vendors.clear();
    warehouses.clear();
    materials.clear();
  }
  if (out.isDone()) co_return;

  // Built from a fresh state and not from a copy of the current one, so no lines, ends or stock
  // rows of a previously edited request carry over.
  RequestInboundEditState next;
  next.transactionDetail = asked.transactionDetail;
  next.vendors = makeSharedList(std::move(vendors));
  next.warehouses = makeSharedList(std::move(warehouses));
  next.ingredients = makeSharedList(std::move(materials));
  // The type of an existing request wins; the event's type counts only when there is no request or
  // it has no type.
  next.transactionType = asked.transactionDetail && asked.transactionDetail->transactionType
                             ? asked.transactionDetail->transactionType
                             : asked.transactionType;
  if (asked.transactionDetail) {
    next.sourceId = asked.transactionDetail->sourceId;
    next.destinationId = asked.transactionDetail->destinationId;
    // The amounts stay the cents they were read in; a missing one counts 0.
    std::vector<TransactionItemModel> lines =
        asked.transactionDetail->ingredients.value_or(std::vector<TransactionItemModel>{});
    // Works on a copy of the lines, so `transactionDetail` keeps its missing amounts as missing.
    for (TransactionItemModel& line : lines) {
      line.unitCost = line.unitCost.value_or(0);
      line.total = line.total.value_or(0);
      line.discountAmount = line.discountAmount.value_or(0);
    }
    next.requestIngredients = makeSharedList(std::move(lines));
  }
  out(std::move(next));
  // Queued after the state is published, because the handler takes the warehouse from `state()`.
  add(inbound_edit::GetIngredientQuantityEvent{});
}

QCoro::Task<> RequestInboundEditBloc::onGetIngredientQuantity(
    const inbound_edit::GetIngredientQuantityEvent&, Out out) {
  auto self = keepAlive();
  auto repository = repository_;
  // Taken before the await so it can be compared afterwards. If W1 is chosen and then W2 before W1
  // answers, W1's rows are dropped and the read queued by the second choice brings W2's.
  const std::optional<QString> warehouse = editStockWarehouse(state());
  if (!warehouse) co_return;
  try {
    std::vector<IngredientQuantityItemModel> rows =
        co_await repository->getIngredientQuantityByWarehouseId(*warehouse, 100, 0);
    // An answer for a warehouse no longer chosen is stale.
    if (out.isDone() || editStockWarehouse(state()) != warehouse) co_return;
    out(state().copyWith({.ingredientQuantities = makeSharedList(std::move(rows))}));
  } catch (...) {
    logRequestHolderFailure(u"RequestInboundEditBloc: reading stock rows"_s,
                            std::current_exception());
  }
}

QCoro::Task<> RequestInboundEditBloc::onUpdateSourceDestination(
    const UpdateSourceDestinationEvent& event, Out out) {
  RequestInboundEditStateNullableChanges changes{.sourceId = event.sourceId,
                                                 .destinationId = event.destinationId};
  // A given source empties the lines, while a change of destination alone keeps them. With three
  // lines entered, choosing another source leaves none.
  if (event.sourceId) changes.requestIngredients = makeSharedList<TransactionItemModel>();
  out(state().copyWithNullable(changes));
  // Queued even if no warehouse results; the handler then returns without reading.
  add(inbound_edit::GetIngredientQuantityEvent{});
  co_return;
}

// Applies the changes as given: unlike `onUpdateSourceDestination`, it neither empties the lines
// by itself nor queues a stock read.
QCoro::Task<> RequestInboundEditBloc::onUpdateRequest(const UpdateRequestInboundEvent& event,
                                                      Out out) {
  out(state().copyWithNullable(event.changes));
  co_return;
}

QCoro::Task<> RequestInboundEditBloc::onAddIngredient(const AddIngredientInboundEvent& event,
                                                      Out out) {
  // A reference is enough here because nothing is awaited before the last use. `material` points
  // into this state's list, so a `co_await` added in between would call for copies.
  const RequestInboundEditState& current = state();
  const IngredientModel* material = nullptr;
  for (const IngredientModel& candidate : *current.ingredients)
    if (candidate.id == event.ingredientId) {
      material = &candidate;
      break;
    }
  // An unknown material, one already listed, or one without a usable measure is ignored: the state
  // stays as it was and the caller is not told.
  if (!material) co_return;
  for (const TransactionItemModel& line : *current.requestIngredients)
    if (line.ingredientId == event.ingredientId) co_return;
  // The first recipe measure with both a code and a ratio.
  std::optional<QString> unitCode;
  // Code and ratio are always taken from the same measure. If the first has a code but no ratio
  // and the second has both, the second supplies the pair.
  std::optional<double> ratio;
  if (material->recipeMeasures)
    for (const IngredientRecipeMeasureModel& candidate : *material->recipeMeasures)
      if (candidate.measureUnitCode && candidate.ratio) {
        unitCode = candidate.measureUnitCode;
        ratio = candidate.ratio;
        break;
      }
  if (!unitCode) co_return;
  std::vector<TransactionItemModel> lines = *current.requestIngredients;
  // A new line starts at quantity 1 with no discount and the material's own cost, which may be
  // missing. Its id is a random UUID made here, not one read from the repository.
  lines.push_back({.ingredientId = event.ingredientId,
                   .unitCost = material->costPerUnit,
                   .requestQuantity = 1.0,
                   .measureUnitCode = unitCode,
                   .ratio = ratio,
                   .discountAmount = 0.0,
                   .isPercentageDiscount = false,
                   .id = QUuid::createUuid().toString(QUuid::WithoutBraces)});
  out(current.copyWith({.requestIngredients = makeSharedList(std::move(lines))}));
}

// Finds the line by its material and replaces it whole, its id included. An event whose material
// is not in the list changes nothing, so this handler cannot swap one material for another.
QCoro::Task<> RequestInboundEditBloc::onUpdateIngredient(const UpdateIngredientInboundEvent& event,
                                                         Out out) {
  std::vector<TransactionItemModel> lines = *state().requestIngredients;
  for (TransactionItemModel& line : lines)
    if (line.ingredientId == event.line.ingredientId) line = event.line;
  out(state().copyWith({.requestIngredients = makeSharedList(std::move(lines))}));
  co_return;
}

QCoro::Task<> RequestInboundEditBloc::onDeleteIngredient(const DeleteIngredientInboundEvent& event,
                                                         Out out) {
  std::vector<TransactionItemModel> lines = *state().requestIngredients;
  // Removes every line of the material, and none when it is not listed.
  std::erase_if(lines, [&](const TransactionItemModel& line) {
    return line.ingredientId == event.ingredientId;
  });
  out(state().copyWith({.requestIngredients = makeSharedList(std::move(lines))}));
  co_return;
}

// The event is a reference, so the callback is copied before the await.
QCoro::Task<> RequestInboundEditBloc::onSubmit(const SubmitRequestInboundEvent& event, Out) {
  auto self = keepAlive();
  auto repository = repository_;
  const Completion callback = event.callback;
  const auto answer = [&callback](std::optional<QString> outcome) {
    if (callback) callback(std::move(outcome));
  };
  // A copy, so the lines that were validated are the ones sent, even if the form changes while
  // saving.
  const RequestInboundEditState current = state();
  if (!RequestInboundEditStateX::validate(current)) {
    answer(QString::fromUtf16(kSubmitInvalid));
    co_return;
  }
  // These values come from the event, whereas `validate` looked at the type and ends held in the
  // state; the lines come from the state.
  const RequestLineInput::Header header{.sourceId = event.sourceId,
                                        .destinationId = event.destinationId,
                                        .transactionType = event.transactionType,
                                        .execDate = event.execDate,
                                        .code = event.code};
  const std::optional<QString> id =
      current.transactionDetail ? current.transactionDetail->id : std::nullopt;
  try {
    bool saved = false;
    // Having a request is not enough to update: one without an id, or with an empty one, is
    // created as new.
    if (hasText(id))
      saved = co_await repository->updateRequestTransaction(
          RequestLineInput::update(*id, *current.requestIngredients, header));
    else
      saved = co_await repository->createRequestTransaction(
          RequestLineInput::create(*current.requestIngredients, header));
    // A save that returns false is answered with "error", a thrown one with what the logging
    // helper returns, and a good one with no value.
    answer(saved ? std::nullopt : std::optional<QString>(u"error"_s));
  } catch (...) {
    answer(logRequestHolderFailure(u"RequestInboundEditBloc: saving a request"_s,
                                   std::current_exception()));
  }
}

}  // namespace zelmora
