#pragma once

// One stock request as its detail page shows it: the request and its lines, the material
// catalogue that names them, the stock of the warehouse that bounds them, and the actual
// quantities typed while confirming. Approves, rejects and confirms; quantities are confirmed
// only for an approved request whose actual quantities the stock allows.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>
#include <optional>

#include "app/common/bloc/bloc.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/inventory/ingredient_quantity_item_model.h"
#include "app/data/models/inventory/inventory_util.h"
#include "app/data/models/inventory/request_transaction_model.h"
#include "app/presentation/features/inventory/inbound/bloc/request_line_input.h"

namespace zelmora {

class RequestInboundRepository;

enum class RequestInboundDetailStatus { initial, loading, success, failure };

struct RequestInboundDetailState {
  RequestInboundDetailStatus status = RequestInboundDetailStatus::initial;
  std::optional<RequestTransactionDetailModel> transactionDetail;
  SharedList<IngredientModel> ingredients = makeSharedList<IngredientModel>();
  SharedList<IngredientQuantityItemModel> ingredientQuantities =
      makeSharedList<IngredientQuantityItemModel>();
  ActualQuantities ingredientActualQuantities;
  bool isModified = false;

  bool operator==(const RequestInboundDetailState& other) const;

  // An absent field keeps its value.
  struct Changes {
    std::optional<RequestInboundDetailStatus> status;
    std::optional<RequestTransactionDetailModel> transactionDetail;
    std::optional<SharedList<IngredientModel>> ingredients;
    std::optional<SharedList<IngredientQuantityItemModel>> ingredientQuantities;
    std::optional<ActualQuantities> ingredientActualQuantities;
    std::optional<bool> isModified;
  };
  RequestInboundDetailState copyWith(Changes changes) const;
};

struct RequestInboundDetailStateX {
  // The goods leave one of the shop's warehouses; false without a request.
  static bool isFormWarehouse(const RequestInboundDetailState& state);
  // Each material's stock in its line's measure; empty unless the request is approved.
  static IngredientTransactionMap mapIngredients(const RequestInboundDetailState& state);
  // Every actual quantity within the stock it leaves; always true for a request that is not
  // approved or does not leave a warehouse.
  static bool validateConfirmQuantity(const RequestInboundDetailState& state);
};

// The editor's holder has events of the same names.
namespace inbound_detail {

struct GetRequestInboundDetailEvent {
  QString id;
};
struct SetModifiedEvent {};
struct UpdateStatusRequestInboundEvent {
  Completion callback;
  inventory::RequestTransactionStatusEnum status =
      inventory::RequestTransactionStatusEnum::approved;
};
struct GetIngredientQuantityEvent {};
struct InitIngredientActualQuantityEvent {};
struct UpdateIngredientActualQuantityEvent {
  QString ingredientId;
  double quantity = 0;
};
struct ConfirmQuantityEvent {
  Completion callback;
};

}  // namespace inbound_detail

class RequestInboundDetailBloc final : public Bloc<RequestInboundDetailState> {
 public:
  explicit RequestInboundDetailBloc(std::shared_ptr<RequestInboundRepository> repository);

 private:
  using Out = Emitter<RequestInboundDetailState>;
  using GetRequestInboundDetailEvent = inbound_detail::GetRequestInboundDetailEvent;
  using SetModifiedEvent = inbound_detail::SetModifiedEvent;
  using UpdateStatusRequestInboundEvent = inbound_detail::UpdateStatusRequestInboundEvent;
  using GetIngredientQuantityEvent = inbound_detail::GetIngredientQuantityEvent;
  using InitIngredientActualQuantityEvent = inbound_detail::InitIngredientActualQuantityEvent;
  using UpdateIngredientActualQuantityEvent = inbound_detail::UpdateIngredientActualQuantityEvent;
  using ConfirmQuantityEvent = inbound_detail::ConfirmQuantityEvent;
  QCoro::Task<> onGetDetail(const GetRequestInboundDetailEvent& event, Out out);
  QCoro::Task<> onSetModified(const SetModifiedEvent& event, Out out);
  QCoro::Task<> onUpdateStatus(const UpdateStatusRequestInboundEvent& event, Out out);
  QCoro::Task<> onGetIngredientQuantity(const GetIngredientQuantityEvent& event, Out out);
  QCoro::Task<> onInitActual(const InitIngredientActualQuantityEvent& event, Out out);
  QCoro::Task<> onUpdateActual(const UpdateIngredientActualQuantityEvent& event, Out out);
  QCoro::Task<> onConfirm(const ConfirmQuantityEvent& event, Out out);
  // After a saved change: mark the page and read the request again.
  void reload(const QString& id);

  std::shared_ptr<RequestInboundRepository> repository_;
};

}  // namespace zelmora
