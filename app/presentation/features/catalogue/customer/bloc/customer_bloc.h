#pragma once

// The state holder behind the sale's customer pickers, form and detail. Page loads wait 500 ms
// for the typing to settle and the latest wins; every page-load callback is answered exactly
// once, "superseded" for a load a newer one replaced. Create and update answer "not_in_shift"
// when the shift is closed (the HTTP layer goes on to the start of shift).

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/bloc.h"
#include "app/data/models/requests/customer_requests.h"
#include "app/data/models/shop.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_state.h"

namespace zelmora {

class CustomerInteractor;

// Receives no text on success, the error's text on failure.
using CustomerPageDone = std::function<void(std::optional<QString> error)>;
using CustomerDone =
    std::function<void(std::optional<Customer> customer, std::optional<QString> error)>;

struct GetCustomersEvent {
  std::optional<int> page;  // none: the next page; 1: from the start
  CustomerPageDone onDone;
};
struct SetCustomerFilterEvent {
  QString filter;
};
struct CreateCustomerEvent {
  Customer customer;
  CustomerDone onDone;
};
struct GetCustomerAttributesEvent {};

class CustomerBloc : public Bloc<CustomerState> {
 public:
  // Inside the class: the payment holder has an event of the same name.
  struct UpdateCustomerEvent {
    UpdateCustomerRequest request;
    CustomerDone onDone;
  };

  static constexpr int kPageSize = 20;

  // `storedShop`: the shop kept on this device, for a customer created without a shop id.
  CustomerBloc(std::shared_ptr<CustomerInteractor> interactor,
               std::function<std::optional<Shop>()> storedShop,
               std::shared_ptr<TimerScheduler> timers = nullptr);

  using Bloc<CustomerState>::add;
  // Keeps the callback so that a load replaced by a newer one is still answered.
  void add(GetCustomersEvent event);
  void close() override;

  const std::shared_ptr<CustomerInteractor>& interactor() const { return interactor_; }
  const CustomerGroups& mapCustomers() const { return state().mapCustomers; }
  const QString& filter() const { return state().filter; }
  const std::vector<CustomerAttributeDefinition>& attributeDefinitions() const {
    return state().attributeDefinitions;
  }

  // Enabled definitions (absent counts as enabled) by position, absent as 0, stable.
  static std::vector<CustomerAttributeDefinition> prepareAttributes(
      std::vector<CustomerAttributeDefinition> definitions);
  // `page` merged into `groups`: keyed by the first name's initial, exact repeats dropped, keys
  // ordered without diacritics ("#", digits, letters); equal keys keep their first order.
  static CustomerGroups convertCustomersToMap(const std::vector<Customer>& page,
                                              const CustomerGroups& groups);

 private:
  struct PendingLoad;
  struct LoadEvent {
    std::optional<int> page;
    std::shared_ptr<PendingLoad> pending;
  };

  QCoro::Task<> getCustomers(const LoadEvent& event, Emitter<CustomerState> out);
  QCoro::Task<> onSearchCustomer(const SetCustomerFilterEvent& event, Emitter<CustomerState> out);
  QCoro::Task<> onCreateCustomer(const CreateCustomerEvent& event, Emitter<CustomerState> out);
  QCoro::Task<> onUpdateCustomer(const UpdateCustomerEvent& event, Emitter<CustomerState> out);
  QCoro::Task<> onGetCustomerAttributes(const GetCustomerAttributesEvent& event,
                                        Emitter<CustomerState> out);
  // Answers a create or update, reloading page 1 after a customer came back. A created one is
  // counted in `overallTotal` while a search is typed (the reload then keeps the old figure).
  QCoro::Task<> answerCustomerCall(QCoro::Task<BaseResponse<Customer>> call, CustomerDone onDone,
                                   Emitter<CustomerState> out, QString operation,
                                   bool created = false);
  void supersedeBefore(std::uint64_t ticket);

  std::shared_ptr<CustomerInteractor> interactor_;
  std::function<std::optional<Shop>()> storedShop_;
  std::uint64_t nextTicket_ = 0;
  std::vector<std::shared_ptr<PendingLoad>> pending_;
};

}  // namespace zelmora
