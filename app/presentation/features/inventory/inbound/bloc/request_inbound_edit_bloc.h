#pragma once

// A stock request while it is created or edited: its type, parties and lines, the lists the
// editor offers (vendors, warehouses, materials, and the stock of the warehouse the goods
// leave), which materials may be added, whether the request may be sent, and the create or
// update itself. Amounts stay integer cents from the read to the write: a save without edits
// writes back what it read.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/json/date_time.h"
#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/inventory/ingredient_quantity_item_model.h"
#include "app/data/models/inventory/inventory_util.h"
#include "app/data/models/inventory/request_transaction_model.h"
#include "app/data/models/inventory/vendor_model.h"
#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {

class RequestInboundRepository;

// A given outer optional replaces its field, an inner none clearing it; lines given as null
// read as none.
struct RequestInboundEditStateNullableChanges {
  std::optional<std::optional<inventory::TransactionTypeEnum>> transactionType;
  std::optional<SharedList<TransactionItemModel>> requestIngredients;
  std::optional<std::optional<QString>> sourceId;
  std::optional<std::optional<QString>> destinationId;
};

struct RequestInboundEditState {
  std::optional<RequestTransactionDetailModel> transactionDetail;
  SharedList<VendorModel> vendors = makeSharedList<VendorModel>();
  SharedList<WarehouseModel> warehouses = makeSharedList<WarehouseModel>();
  SharedList<IngredientModel> ingredients = makeSharedList<IngredientModel>();
  SharedList<IngredientQuantityItemModel> ingredientQuantities =
      makeSharedList<IngredientQuantityItemModel>();
  std::optional<inventory::TransactionTypeEnum> transactionType;
  SharedList<TransactionItemModel> requestIngredients = makeSharedList<TransactionItemModel>();
  std::optional<QString> sourceId;
  std::optional<QString> destinationId;

  bool operator==(const RequestInboundEditState& other) const;

  struct Changes {
    std::optional<SharedList<IngredientQuantityItemModel>> ingredientQuantities;
    std::optional<SharedList<TransactionItemModel>> requestIngredients;
  };
  RequestInboundEditState copyWith(Changes changes) const;
  RequestInboundEditState copyWithNullable(
      const RequestInboundEditStateNullableChanges& changes) const;
};

struct RequestInboundEditStateX {
  // The goods leave one of the shop's warehouses, whose stock then bounds the lines.
  static bool isFormWarehouse(const RequestInboundEditState& state);
  // Each material's stock in the measure of its line.
  static IngredientTransactionMap mapIngredients(const RequestInboundEditState& state);
  // Materials are known and the goods leave a warehouse, but it holds no stock rows.
  static bool isIngredientInvalid(const RequestInboundEditState& state);
  // The materials a line may take, in catalogue order.
  static std::vector<IngredientModel> inStockIngredients(const RequestInboundEditState& state);
  // Type, source, destination, at least one complete line, and for goods that leave a
  // warehouse every quantity within its stock.
  static bool validate(const RequestInboundEditState& state);
};

// The detail's holder has events of the same names.
namespace inbound_edit {

struct InitRequestInboundEvent {
  std::optional<RequestTransactionDetailModel> transactionDetail;
  std::optional<inventory::TransactionTypeEnum> transactionType;  // used without the request's
};
struct GetIngredientQuantityEvent {};
// A given side is replaced (none clears it); a new source also empties the lines.
struct UpdateSourceDestinationEvent {
  std::optional<std::optional<QString>> sourceId;
  std::optional<std::optional<QString>> destinationId;
};
struct UpdateRequestInboundEvent {
  RequestInboundEditStateNullableChanges changes;
};
struct AddIngredientInboundEvent {
  QString ingredientId;
};
struct UpdateIngredientInboundEvent {
  TransactionItemModel line;
};
struct DeleteIngredientInboundEvent {
  QString ingredientId;
};
struct SubmitRequestInboundEvent {
  std::optional<DateTime> execDate;
  std::optional<QString> sourceId;
  std::optional<QString> destinationId;
  std::optional<QString> code;
  std::optional<inventory::TransactionTypeEnum> transactionType;
  Completion callback;
};

// What a submit answers while the request may not be sent.
inline constexpr char16_t kSubmitInvalid[] = u"invalid";

}  // namespace inbound_edit

class RequestInboundEditBloc final : public Bloc<RequestInboundEditState> {
 public:
  explicit RequestInboundEditBloc(std::shared_ptr<RequestInboundRepository> repository);

  const SharedList<WarehouseModel>& warehouses() const { return state().warehouses; }

 private:
  using Out = Emitter<RequestInboundEditState>;
  QCoro::Task<> onInit(const inbound_edit::InitRequestInboundEvent& event, Out out);
  QCoro::Task<> onGetIngredientQuantity(const inbound_edit::GetIngredientQuantityEvent& event,
                                        Out out);
  QCoro::Task<> onUpdateSourceDestination(const inbound_edit::UpdateSourceDestinationEvent& event,
                                          Out out);
  QCoro::Task<> onUpdateRequest(const inbound_edit::UpdateRequestInboundEvent& event, Out out);
  QCoro::Task<> onAddIngredient(const inbound_edit::AddIngredientInboundEvent& event, Out out);
  QCoro::Task<> onUpdateIngredient(const inbound_edit::UpdateIngredientInboundEvent& event,
                                   Out out);
  QCoro::Task<> onDeleteIngredient(const inbound_edit::DeleteIngredientInboundEvent& event,
                                   Out out);
  QCoro::Task<> onSubmit(const inbound_edit::SubmitRequestInboundEvent& event, Out out);

  std::shared_ptr<RequestInboundRepository> repository_;
};

}  // namespace zelmora
