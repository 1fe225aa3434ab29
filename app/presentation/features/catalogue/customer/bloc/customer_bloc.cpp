/*
 * Holds the customer list, grouped by the first character of the first name, and serves paged
 * loading, search, creating, updating and the attribute definitions. A list request gets a ticket
 * in add, waits out a debounce as a LoadEvent, and getCustomers then merges the fetched page into
 * the state. Search and successful creates and updates ask for page 1 through the same path.
 * pending_ is shared along that path, so that a request overtaken by a newer one or cut off by
 * closing still gets its answer.
 */
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"

#include <QCoro/QCoroFuture>

#include <algorithm>

#include "app/common/utils/logger.h"
#include "app/common/utils/string_utils.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_interactor.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// One list request and its callback. answered is set before onDone runs, so a callback that leads
// back here is not called twice.
struct CustomerBloc::PendingLoad {
  std::uint64_t ticket = 0;
  CustomerPageDone onDone;
  bool answered = false;

  void answer(std::optional<QString> error) {
    if (answered) return;
    answered = true;
    if (onDone) onDone(std::move(error));
  }
};

namespace {

// The operation and the error key only: texts of customer calls may carry personal data.
void logFailure(const QString& operation, const std::exception_ptr& failure) {
  const auto body = ErrorHandlerMixin::httpFailureBody(failure);
  const QString reason = body.isHttp ? body.errorKey.value_or(u"http error"_s)
                                     : ErrorHandlerMixin::failureText(failure);
  logger().e(u"CustomerBloc: "_s + operation + u" failed"_s, reason);
}

// The handler's message, or "not_in_shift" where it leaves the shift to the HTTP layer.
QString failureMessage(const std::exception_ptr& failure) {
  std::optional<QString> message;
  ErrorHandlerMixin().handleError(failure, std::nullopt,
                                  {.callback = [&](const QString& text) { message = text; }});
  return message.value_or(u"not_in_shift"_s);
}

}  // namespace

// The first state is built from the interactor's cache during base class initialisation, so it
// reads the parameter: interactor_ is not constructed yet, and the move into it comes later.
CustomerBloc::CustomerBloc(std::shared_ptr<CustomerInteractor> interactor,
                           std::function<std::optional<Shop>()> storedShop,
                           std::shared_ptr<TimerScheduler> timers)
    : Bloc<CustomerState>(
          [&] {
            CustomerState initial;
            initial.attributeDefinitions =
                prepareAttributes(interactor->cachedAttributeDefinitions());
            initial.dynamicSourcePresets = interactor->cachedPresets();
            return initial;
          }(),
          std::move(timers)),
      interactor_(std::move(interactor)),
      storedShop_(std::move(storedShop)) {
  on<LoadEvent>(&CustomerBloc::getCustomers, EventPolicy::debounce(std::chrono::milliseconds(500)));
  on<SetCustomerFilterEvent>(&CustomerBloc::onSearchCustomer);
  on<CreateCustomerEvent>(&CustomerBloc::onCreateCustomer);
  on<UpdateCustomerEvent>(&CustomerBloc::onUpdateCustomer);
  on<GetCustomerAttributesEvent>(&CustomerBloc::onGetCustomerAttributes);
}

// A request swallowed by the debounce is still answered: if tickets 4, 5 and 6 arrive within 500
// ms, only 6 reaches getCustomers, which answers 4 and 5 with "superseded". Hence the load is
// queued in pending_ before the event is posted.
void CustomerBloc::add(GetCustomersEvent event) {
  if (isClosed()) {
    if (event.onDone) event.onDone(u"superseded"_s);
    return;
  }
  auto pending = std::make_shared<PendingLoad>();
  pending->ticket = ++nextTicket_;
  pending->onDone = std::move(event.onDone);
  pending_.push_back(pending);
  Bloc<CustomerState>::add(LoadEvent{event.page, pending});
}

// The queue is moved out first and answered last, so a callback that calls add finds the bloc
// closed and cannot alter the list being walked.
void CustomerBloc::close() {
  auto pending = std::move(pending_);
  pending_.clear();
  Bloc<CustomerState>::close();
  for (auto& load : pending) load->answer(u"superseded"_s);
}

// Callbacks run after erase_if has finished, because one that calls add would push into pending_
// during the erase. With 4, 5, 6 and 7 queued, ticket 6 answers 4 and 5 and leaves the others.
void CustomerBloc::supersedeBefore(std::uint64_t ticket) {
  std::vector<std::shared_ptr<PendingLoad>> older;
  std::erase_if(pending_, [&](const std::shared_ptr<PendingLoad>& load) {
    if (load->ticket >= ticket) return false;
    older.push_back(load);
    return true;
  });
  for (auto& load : older) load->answer(u"superseded"_s);
}

std::vector<CustomerAttributeDefinition> CustomerBloc::prepareAttributes(
    std::vector<CustomerAttributeDefinition> definitions) {
  std::erase_if(definitions, [](const CustomerAttributeDefinition& definition) {
    return definition.isEnabled == false;
  });
  // A missing position counts as 0 and equal positions keep their incoming order: positions 2,
  // none, 1 come out as none, 1, 2.
  std::stable_sort(definitions.begin(), definitions.end(), [](const auto& a, const auto& b) {
    return a.position.value_or(0) < b.position.value_or(0);
  });
  return definitions;
}

CustomerGroups CustomerBloc::convertCustomersToMap(const std::vector<Customer>& page,
                                                   const CustomerGroups& groups) {
  // The held groups' lists copy pointers only; the keys lose their diacritics once, not at
  // every comparison of the sort.
  std::vector<CustomerGroup> next = groups ? *groups : std::vector<CustomerGroup>{};
  for (const Customer& customer : page) {
    const QString key = StringUtils::getFirstCharacter(customer.firstName.value_or(QString()));
    // Groups match on the exact key. A customer equal to one already in its group is skipped, so
    // merging the same page twice adds nothing.
    auto found = std::find_if(next.begin(), next.end(),
                              [&](const CustomerGroup& group) { return group.first == key; });
    if (found == next.end()) {
      next.emplace_back(key, CustomerList{customer});
    } else if (std::find(found->second.begin(), found->second.end(), customer) ==
               found->second.end()) {
      found->second.push_back(customer);
    }
  }
  std::vector<std::pair<QString, std::size_t>> order;
  order.reserve(next.size());
  for (std::size_t i = 0; i < next.size(); ++i)
    order.emplace_back(StringUtils::removeDiacritics(next[i].first), i);
  // Keys that differ only by diacritics stay separate groups side by side, in the order they stood
  // in. Keys B, Á, A give the pairs (B,0), (A,1), (A,2) and come out as Á, A, B.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
  std::vector<CustomerGroup> sorted;
  sorted.reserve(next.size());
  for (const auto& [bare, i] : order) sorted.push_back(std::move(next[i]));
  return std::make_shared<const std::vector<CustomerGroup>>(std::move(sorted));
}

QCoro::Task<> CustomerBloc::getCustomers(const LoadEvent& event, Emitter<CustomerState> out) {
  const auto pending = event.pending;
  supersedeBefore(pending->ticket);
  const int page = event.page.value_or(state().page + 1);
  const bool first = page == 1;
  auto interactor = interactor_;
  try {
    if (first) out(state().copyWith({.status = CustomerStatus::loading}));
    const QString filter = state().filter;
    auto response = co_await interactor->getCustomers(filter, kPageSize, page, u"ASC"_s);
    // No answer is given on this exit; that is left to supersedeBefore in the newer load, or to
    // close.
    if (out.isDone()) co_return;
    const CustomerState& current = state();
    const bool paged = response.data.has_value();
    const std::vector<Customer> customers =
        paged && response.data->data ? *response.data->data : std::vector<Customer>{};
    const std::int64_t serverTotal = paged ? response.data->total : 0;
    const std::int64_t total = paged ? serverTotal : (first ? 0 : current.total);
    // The unfiltered total survives a search: if 120 customers were counted and a filter finds 7,
    // total becomes 7 and overallTotal stays 120. A filtered count stands in only while the held
    // overallTotal is below 1.
    const std::int64_t overallTotal =
        current.filter.isEmpty() && paged
            ? serverTotal
            : (current.overallTotal >= 1 ? current.overallTotal : total);
    const auto groups = convertCustomersToMap(
        customers,
        first ? std::make_shared<const std::vector<CustomerGroup>>() : current.mapCustomers);
    CustomerState merged = current.copyWith({.mapCustomers = groups});
    // The comparison is strict: with 40 of 40 held the end is not yet reported, and the next page,
    // coming back empty, sets the flag. merged exists only to count the customers in the new
    // groups.
    const bool hasReachMax =
        serverTotal < static_cast<std::int64_t>(merged.customerCount()) || customers.empty();
    out(current.copyWith({.mapCustomers = groups,
                          .status = CustomerStatus::success,
                          .page = page,
                          .total = total,
                          .overallTotal = overallTotal,
                          .hasReachMax = hasReachMax}));
    // Removed before the answer, so a callback that adds a request or closes the bloc does not
    // meet this load again; the new state is already out when it runs.
    std::erase(pending_, pending);
    pending->answer(std::nullopt);
    if (state().attributeDefinitions.empty() && !state().isAttributesLoading)
      add(GetCustomerAttributesEvent{});
  } catch (...) {
    const auto failure = std::current_exception();
    if (out.isDone()) co_return;
    logFailure(u"loading customers"_s, failure);
    std::erase(pending_, pending);
    pending->answer(ErrorHandlerMixin::failureText(failure));
    // page stays as it was: if page 3 fails after page 2, a request without a page asks for 3
    // again.
    out(state().copyWith({.status = CustomerStatus::failure}));
  }
}

QCoro::Task<> CustomerBloc::onSearchCustomer(const SetCustomerFilterEvent& event,
                                             Emitter<CustomerState> out) {
  try {
    // The filter goes into the state first, since getCustomers reads it from there when the
    // debounce ends; quick typing thus leads to one request with the last text.
    out(state().copyWith({.filter = event.filter}));
    add(GetCustomersEvent{.page = 1, .onDone = {}});
  } catch (...) {
    logFailure(u"search"_s, std::current_exception());
  }
  // With no co_await in the body, this statement is what makes the function a coroutine.
  co_return;
}

QCoro::Task<> CustomerBloc::onCreateCustomer(const CreateCustomerEvent& event,
                                             Emitter<CustomerState> out) {
  Customer customer = event.customer;
  if (customer.shopId.value_or(QString()).isEmpty() && storedShop_) {
    const auto shop = storedShop_();
    if (shop && !shop->shopId.value_or(QString()).isEmpty()) customer.shopId = shop->shopId;
  }
  auto interactor = interactor_;
  co_await answerCustomerCall(interactor->createCustomer(std::move(customer)), event.onDone,
                              std::move(out), u"creating a customer"_s, true);
}

QCoro::Task<> CustomerBloc::onUpdateCustomer(const UpdateCustomerEvent& event,
                                             Emitter<CustomerState> out) {
  auto interactor = interactor_;
  co_await answerCustomerCall(interactor->updateCustomer(event.request), event.onDone,
                              std::move(out), u"updating a customer"_s);
}

QCoro::Task<> CustomerBloc::answerCustomerCall(QCoro::Task<BaseResponse<Customer>> call,
                                               CustomerDone onDone, Emitter<CustomerState> out,
                                               QString operation, bool created) {
  try {
    auto response = co_await std::move(call);
    if (response.data) {
      const CustomerState& now = state();
      // With a filter set, the reload below leaves overallTotal alone, so the new customer is
      // counted here, 120 becoming 121; without one the server's total brings the new figure.
      if (created && !out.isDone() && !now.filter.isEmpty() && now.overallTotal >= 1)
        out(now.copyWith({.overallTotal = now.overallTotal + 1}));
      if (onDone) onDone(response.data, std::nullopt);
      if (!out.isDone()) add(GetCustomersEvent{.page = 1, .onDone = {}});
    } else if (onDone) {
      onDone(std::nullopt, u"error"_s);
    }
  } catch (...) {
    const auto failure = std::current_exception();
    logFailure(operation, failure);
    if (onDone) onDone(std::nullopt, failureMessage(failure));
  }
}

QCoro::Task<> CustomerBloc::onGetCustomerAttributes(const GetCustomerAttributesEvent&,
                                                    Emitter<CustomerState> out) {
  auto interactor = interactor_;
  try {
    // Cached entries are shown while the request runs; the loading flag is raised only if the
    // cache holds neither definitions nor presets.
    if (state().attributeDefinitions.empty()) {
      auto cached = prepareAttributes(interactor->cachedAttributeDefinitions());
      auto presets = interactor->cachedPresets();
      if (!cached.empty() || !presets.empty())
        out(state().copyWith({.attributeDefinitions = std::move(cached),
                              .dynamicSourcePresets = std::move(presets)}));
      else
        out(state().copyWith({.isAttributesLoading = true}));
    }
    // Both at once: each starts on its first await.
    auto definitionsCall = interactor->getCustomerAttributes();
    auto presetsCall = interactor->getPresetDynamicSources();
    auto definitions = co_await std::move(definitionsCall);
    auto presets = co_await std::move(presetsCall);
    if (out.isDone()) co_return;
    out(state().copyWith(
        {.attributeDefinitions = prepareAttributes(
             definitions.data.value_or(std::vector<CustomerAttributeDefinition>{})),
         .dynamicSourcePresets = presets.data.value_or(std::vector<DynamicSourcePreset>{}),
         .isAttributesLoading = false}));
  } catch (...) {
    // If either call fails, neither result is used and the state keeps the lists it had.
    logFailure(u"loading customer attributes"_s, std::current_exception());
    if (!out.isDone()) out(state().copyWith({.isAttributesLoading = false}));
  }
}

}  // namespace zelmora
