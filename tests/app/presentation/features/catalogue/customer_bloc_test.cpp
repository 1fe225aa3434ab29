// The sale's customer list over a scripted repository and the real interactor, on virtual
// time: grouping by initial, paging and totals, the debounced search, create and update
// answers, and the attribute lists shared through the interactor's caches.
#include <gtest/gtest.h>

#include <deque>

#include "app/common/di/service_locator.h"
#include "app/common/network/http_error.h"
#include "app/presentation/app/session_adapters.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_interactor.h"
#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Without an id the first name stands in, and a missing name gives "none". An empty name is still
// a name, so person(u"") has an empty id rather than "none".
Customer person(const std::optional<QString>& firstName, const QString& id = {}) {
  Customer c;
  c.id = id.isEmpty() ? firstName.value_or(u"none"_s) : id;
  c.firstName = firstName;
  return c;
}

// The names are numbered from 0, so people(u"A", 20) gives A0 to A19: distinct customers that
// share one initial and therefore one group. A count of 0 gives an empty list.
std::vector<Customer> people(const QString& prefix, int count) {
  std::vector<Customer> list;
  for (int i = 0; i < count; ++i) list.push_back(person(prefix + QString::number(i)));
  return list;
}

// Builds the error a 400 answer raises, with the body carried as JSON text. The create and update
// scripts throw it, and the tests expect the body's "error" value to reach the callback.
HttpError refusal(const char* body) {
  HttpRequest request;
  request.method = "POST";
  request.path = u"/api/v1/kiosk/customers"_s;
  HttpResponse response;
  response.statusCode = 400;
  response.body = QByteArray(body);
  response.request = request;
  return HttpError(HttpErrorKind::badResponse, u"Status 400"_s, request, response);
}

// The total is given apart from the customers, so a test can announce 45 customers while a page
// holds only 20.
BaseResponse<PaginationResponse<Customer>> pageOf(std::vector<Customer> customers,
                                                  std::int64_t total) {
  BaseResponse<PaginationResponse<Customer>> response;
  response.isSuccess = true;
  response.data = PaginationResponse<Customer>{.data = std::move(customers), .total = total};
  return response;
}

// What one list request asked for. A missing filter or order is recorded as an empty string, so
// the two cases look alike here.
struct ListCall {
  QString filter;
  int page;
  int pageSize;
  QString order;
};

// The repository end of the real interactor: requests are recorded and answered from what the test
// has queued or assigned. The create and update functions must be set before their events are
// sent, since calling an empty std::function throws.
class ScriptedCustomers final : public CustomerRepository {
 public:
  std::vector<ListCall> listCalls;
  // Answers of the list, in order; none left: an empty page of the last total.
  std::deque<std::function<BaseResponse<PaginationResponse<Customer>>()>> pages;
  CoroGate* listGate = nullptr;
  std::function<BaseResponse<Customer>(const Customer&)> create;
  std::function<BaseResponse<Customer>(const UpdateCustomerRequest&)> update;
  std::optional<std::vector<CustomerAttributeDefinition>> definitions;
  std::optional<std::vector<DynamicSourcePreset>> presets;
  int attributeCalls = 0;

  QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      std::optional<QString> filter, std::optional<QString> order, int pageIndex,
      int pageSize) override {
    // Recorded before the gate, so a test can count a request that is still being held.
    listCalls.push_back(
        {filter.value_or(QString()), pageIndex, pageSize, order.value_or(QString())});
    // The pointer is read once on entry. A call already waiting stays on its gate when listGate is
    // set to null, while later calls pass straight through.
    if (listGate) co_await listGate->wait();
    // With the queue used up the answer is a successful empty page with total 0. The end-of-list
    // test uses this as its fourth page, and reloads after a create run into it too.
    if (pages.empty()) co_return pageOf({}, 0);
    // The entry is moved out and popped before it is called, so one that throws has already left
    // the queue and the next request gets the next answer. As this happens after the gate, held
    // calls take their pages in the order they resume.
    auto next = std::move(pages.front());
    pages.pop_front();
    co_return next();
  }
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<Customer>> getCustomerById(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<Customer>> createCustomer(Customer customer) override {
    co_return create(customer);
  }
  QCoro::Task<BaseResponse<Customer>> updateCustomer(UpdateCustomerRequest request) override {
    co_return update(request);
  }
  QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>> getCustomerAttributes()
      override {
    // Counts requests for definitions, not for presets, so the attributes test can prove the
    // shared cache saved a second trip.
    ++attributeCalls;
    co_return {.data = definitions, .errors = {}, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>> getPresetDynamicSources() override {
    co_return {.data = presets, .errors = {}, .isSuccess = true};
  }
};

// The code doubles as id and label. Position and enabled stay optional because the attributes test
// needs "not given" as a case of its own beside 0 and false.
CustomerAttributeDefinition definition(const QString& code, std::optional<std::int64_t> position,
                                       std::optional<bool> enabled = std::nullopt) {
  CustomerAttributeDefinition d;
  d.id = code;
  d.code = code;
  d.label = code;
  d.position = position;
  d.isEnabled = enabled;
  return d;
}

// Blocs made by newBloc share one interactor, and with it the attribute caches, as well as one
// virtual clock. The shop is handed over as a function, so a bloc sees storedShop as it is when it
// asks.
class CustomerBlocTest : public ::testing::Test {
 protected:
  std::shared_ptr<CustomerBloc> newBloc() {
    auto bloc = std::make_shared<CustomerBloc>(
        interactor, [this] { return storedShop; }, timers);
    // Held here so that TearDown can close the bloc even after the test body has dropped its own
    // pointer.
    blocs.push_back(bloc);
    return bloc;
  }
  // Lets the debounce pass and the scripted answers arrive.
  void settle() {
    // Longer than the debounce, while the 400 ms steps of the typing test are shorter. Time must
    // move first: the request goes out when the timer fires, and processEvents then delivers what
    // was queued by it.
    timers->advance(500ms);
    QCoreApplication::processEvents();
  }
  // Gives the keys in display order, so comparing the list checks the order of the groups as well
  // as their presence.
  static QStringList keys(const CustomerState& state) {
    QStringList list;
    for (const auto& [key, customers] : *state.mapCustomers) list << key;
    return list;
  }
  // A key that is not there gives an empty list, and a customer without a first name shows as an
  // empty string.
  static QStringList namesUnder(const CustomerState& state, const QString& key) {
    QStringList list;
    for (const auto& [k, customers] : *state.mapCustomers)
      if (k == key)
        for (const auto& c : customers) list << c.firstName.value_or(QString());
    return list;
  }

  // Runs while the members below still exist, so a load answered by close still finds its timers
  // and interactor. The typing test closes its bloc itself, so close is called twice there.
  void TearDown() override {
    for (auto& bloc : blocs) bloc->close();
  }

  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  // Must stay above interactor, whose initializer takes it: members are initialised in the order
  // they are declared.
  std::shared_ptr<ScriptedCustomers> repository = std::make_shared<ScriptedCustomers>();
  std::shared_ptr<CustomerInteractorImpl> interactor =
      std::make_shared<CustomerInteractorImpl>(repository);
  std::optional<Shop> storedShop;
  std::vector<std::shared_ptr<CustomerBloc>> blocs;
};

TEST(CustomerGroupingTest, KeysByInitialInDisplayOrder) {
  struct Case {
    std::optional<QString> firstName;
    QString key;
  };
  // Leading spaces are skipped and the loose accent after b is dropped, giving B, while the single
  // letter á keeps its accent as Á. A symbol, an empty name and a missing name all go under "#".
  const std::vector<Case> cases = {
      {u"  b\u0301inh"_s, u"B"_s}, {u"Đạt"_s, u"Đ"_s},   {u"ánh"_s, u"Á"_s},
      {u"7Eleven"_s, u"7"_s},      {u"@home"_s, u"#"_s}, {u""_s, u"#"_s},
      {std::nullopt, u"#"_s},      {u"Dung"_s, u"D"_s},
  };
  // The id is the key plus the name, or "-" for no name. The empty and the missing name thus get
  // the ids "#" and "#-" and remain two customers in the same group.
  std::vector<Customer> page;
  for (const auto& c : cases)
    page.push_back(person(c.firstName, c.key + c.firstName.value_or(u"-"_s)));
  const auto groups = CustomerBloc::convertCustomersToMap(page, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstName.value_or(u"(none)"_s).toStdString());
    // Looks for the group that holds the customer instead of looking up the key, so a misplaced
    // customer is reported with the key it really got.
    const auto found = std::find_if(groups->begin(), groups->end(), [&](const CustomerGroup& g) {
      return std::find(g.second.begin(), g.second.end(),
                       person(c.firstName, c.key + c.firstName.value_or(u"-"_s))) != g.second.end();
    });
    ASSERT_NE(found, groups->end());
    EXPECT_EQ(found->first, c.key);
  }
  QStringList order;
  for (const auto& [key, customers] : *groups) order << key;
  // "#" first, then digits, then letters; "Đ" came before "D" and stays there.
  EXPECT_EQ(order, (QStringList{u"#"_s, u"7"_s, u"Á"_s, u"B"_s, u"Đ"_s, u"D"_s}));
  // The three are "@home", the empty name and the missing name.
  EXPECT_EQ(groups->front().second.size(), 3u);

  // A rebuilt map keeps the order of equal keys; an exact repeat is not added again.
  const auto again = CustomerBloc::convertCustomersToMap({page[7], page[1]}, groups);
  // page[7] is Dung and page[1] is Đạt, passed in the reverse of their first order. Đ still comes
  // before D because groups already held keep their places.
  QStringList reordered;
  for (const auto& [key, customers] : *again) reordered << key;
  EXPECT_EQ(reordered, order);
  EXPECT_EQ(again->at(4).second.size(), 1u);

  // A new customer of a held group joins the new map only; both share the held customers.
  const Customer dao = person(u"Dao"_s, u"D-dao"_s);
  // Passing the held groups as the second argument asks for a merge; the first call passed null
  // and started from nothing.
  const auto added = CustomerBloc::convertCustomersToMap({dao}, groups);
  ASSERT_EQ(added->at(5).first, u"D"_s);
  ASSERT_EQ(added->at(5).second.size(), 2u);
  EXPECT_EQ(added->at(5).second[1], dao);
  EXPECT_EQ(groups->at(5).second.size(), 1u) << "the held map is not changed";
  // Equal addresses prove the held customer itself is shared, so adding to a group does not copy
  // the customers already in it.
  EXPECT_EQ(&added->at(5).second[0], &groups->at(5).second[0]);
}

TEST(CustomerErrorTest, ErrorTextsMapInDeclarationOrder) {
  // A code is found anywhere inside the text. With two codes present the phone one wins although
  // the email one is written first, so the position in the text does not decide. A mere part of a
  // code, such as "duplicate", matches nothing.
  const std::vector<std::pair<std::optional<QString>, std::optional<CustomerErrorType>>> cases = {
      {u"xx duplicate_email yy"_s, CustomerErrorType::duplicate_email},
      {u"duplicate_phone_number"_s, CustomerErrorType::duplicate_phone_number},
      {u"duplicate_email duplicate_phone_number"_s, CustomerErrorType::duplicate_phone_number},
      {u"not_allowed_change_phone_number"_s, CustomerErrorType::not_allowed_change_phone_number},
      {u""_s, std::nullopt},
      {std::nullopt, std::nullopt},
      {u"duplicate"_s, std::nullopt},
  };
  for (const auto& [text, type] : cases) EXPECT_EQ(customerErrorFromText(text), type);
}

TEST_F(CustomerBlocTest, LaterPagesMergeAndAFirstPageReplaces) {
  repository->pages.push_back([] { return pageOf({person(u"Anh"_s), person(u"Bao"_s)}, 3); });
  repository->pages.push_back([] { return pageOf({person(u"An"_s)}, 3); });
  repository->pages.push_back([] { return pageOf({person(u"Cuong"_s)}, 1); });
  auto bloc = newBloc();
  bloc->add(GetCustomersEvent{});
  settle();
  EXPECT_EQ(repository->listCalls.at(0).page, 1);
  EXPECT_EQ(repository->listCalls.at(0).pageSize, 20);
  EXPECT_EQ(repository->listCalls.at(0).order, u"ASC"_s);
  // An event without a page asks for the one after the last loaded: the first gave page 1, this
  // one gives page 2.
  bloc->add(GetCustomersEvent{});
  settle();
  EXPECT_EQ(repository->listCalls.at(1).page, 2);
  // An comes after Anh because a later page is appended to the held group; names inside a group
  // are not sorted again.
  EXPECT_EQ(namesUnder(bloc->state(), u"A"_s), (QStringList{u"Anh"_s, u"An"_s}));
  EXPECT_EQ(keys(bloc->state()), (QStringList{u"A"_s, u"B"_s}));

  // Setting the filter is enough to start a load; no GetCustomersEvent follows it.
  bloc->add(SetCustomerFilterEvent{u"cu"_s});
  settle();
  EXPECT_EQ(repository->listCalls.at(2).filter, u"cu"_s);
  EXPECT_EQ(repository->listCalls.at(2).page, 1);
  EXPECT_EQ(keys(bloc->state()), (QStringList{u"C"_s}));
  EXPECT_EQ(bloc->state().page, 1);
  EXPECT_EQ(bloc->state().total, 1);
  EXPECT_EQ(bloc->state().overallTotal, 3);  // known before the search, kept through it

  // The user's own create while the search is typed counts the new customer.
  repository->create = [](const Customer& c) {
    return BaseResponse<Customer>{.data = c, .errors = {}, .isSuccess = true};
  };
  bloc->add(CreateCustomerEvent{person(u"Cúc"_s), {}});
  settle();
  EXPECT_EQ(repository->listCalls.back().filter, u"cu"_s) << "reloaded with the search";
  // The 3 known before the search plus the created customer make 4. The reload finds the queue
  // empty and answers with total 0, which counts for the search and leaves the overall total
  // alone.
  EXPECT_EQ(bloc->state().overallTotal, 4);
}

TEST_F(CustomerBlocTest, TypingSendsOneRequestAndAnswersEveryLoadOnce) {
  auto bloc = newBloc();
  // Prefilled so that a callback that never ran differs from one that ran without an error, which
  // leaves nullopt.
  std::vector<std::optional<QString>> answers(3, u"unanswered"_s);
  for (int i = 0; i < 3; ++i) {
    bloc->add(SetCustomerFilterEvent{QString(u"abc"_s).left(i + 1)});
    bloc->add(GetCustomersEvent{.page = 1, .onDone = [&answers, i](auto e) { answers[i] = e; }});
    // The three rounds add up to 1200 ms, yet nothing is sent, because each round starts the wait
    // afresh before the previous one has run out.
    timers->advance(400ms);
  }
  EXPECT_TRUE(repository->listCalls.empty());
  settle();
  ASSERT_EQ(repository->listCalls.size(), 1u);
  EXPECT_EQ(repository->listCalls[0].filter, u"abc"_s);
  EXPECT_EQ(answers,
            (std::vector<std::optional<QString>>{u"superseded"_s, u"superseded"_s, std::nullopt}));

  // A running load replaced by a newer one is answered once, and its page never lands.
  CoroGate gate;
  repository->listGate = &gate;
  repository->pages.push_back([] { return pageOf({person(u"Old"_s)}, 1); });
  repository->pages.push_back([] { return pageOf({person(u"New"_s)}, 1); });
  int oldAnswers = 0;
  std::optional<QString> oldAnswer;
  bloc->add(GetCustomersEvent{.page = 1, .onDone = [&](auto e) { ++oldAnswers, oldAnswer = e; }});
  settle();
  // One request from the typing above and the one now held at the gate.
  ASSERT_EQ(repository->listCalls.size(), 2u);
  bloc->add(GetCustomersEvent{.page = 1, .onDone = {}});
  settle();
  EXPECT_EQ(oldAnswer, u"superseded"_s);
  // The gate is local to this test while the repository belongs to the fixture, so the pointer is
  // dropped. The two held calls already wait on the gate itself and are released by open.
  repository->listGate = nullptr;
  gate.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(oldAnswers, 1);
  EXPECT_EQ(keys(bloc->state()), (QStringList{u"N"_s}));

  // A load still waiting when the holder closes is answered too.
  std::optional<QString> atClose;
  bloc->add(GetCustomersEvent{.page = 1, .onDone = [&](auto e) { atClose = e; }});
  // No time has passed since the event, so the load is still in its debounce. The answer must come
  // from within close, as no events are processed before the check.
  bloc->close();
  EXPECT_EQ(atClose, u"superseded"_s);
}

TEST_F(CustomerBlocTest, TotalsAndTheEndOfTheList) {
  auto bloc = newBloc();
  // A search before any overall total: the filtered total stands in.
  repository->pages.push_back([] { return pageOf(people(u"Lan"_s, 2), 2); });
  bloc->add(SetCustomerFilterEvent{u"lan"_s});
  settle();
  EXPECT_EQ(bloc->state().overallTotal, 2);

  // No search: the server total; 45 held of 45 leaves the list open until an empty page.
  repository->pages.push_back([] { return pageOf(people(u"A"_s, 20), 45); });
  repository->pages.push_back([] { return pageOf(people(u"B"_s, 20), 45); });
  repository->pages.push_back([] { return pageOf(people(u"C"_s, 5), 45); });
  bloc->add(SetCustomerFilterEvent{u""_s});
  settle();
  EXPECT_EQ(bloc->state().overallTotal, 45);
  bloc->add(GetCustomersEvent{});
  settle();
  bloc->add(GetCustomersEvent{});
  settle();
  // 20 + 20 + 5 customers. Holding as many as the total does not end the list; the empty fourth
  // page does, and it still moves the page number on to 4.
  EXPECT_EQ(bloc->state().customerCount(), 45u);
  EXPECT_FALSE(bloc->state().hasReachMax);
  bloc->add(GetCustomersEvent{});
  settle();
  EXPECT_TRUE(bloc->state().hasReachMax);
  EXPECT_EQ(bloc->state().page, 4);

  // A failed page keeps what is held.
  repository->pages.push_back([]() -> BaseResponse<PaginationResponse<Customer>> {
    throw std::runtime_error("network down");
  });
  std::optional<QString> error;
  // The list has already reached its end, yet an explicit load still goes out, which is how the
  // thrown error gets back to the callback.
  bloc->add(GetCustomersEvent{.page = std::nullopt, .onDone = [&](auto e) { error = e; }});
  settle();
  EXPECT_EQ(bloc->state().status, CustomerStatus::failure);
  EXPECT_EQ(bloc->state().customerCount(), 45u);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains(u"network down"_s));
}

TEST_F(CustomerBlocTest, CreateAndUpdateAnswers) {
  storedShop = Shop{};
  storedShop->shopId = u"shop-1"_s;
  std::optional<QString> sentShop;
  repository->create = [&](const Customer& c) {
    sentShop = c.shopId;
    return BaseResponse<Customer>{.data = c, .errors = {}, .isSuccess = true};
  };
  auto bloc = newBloc();
  std::optional<Customer> created;
  bloc->add(CreateCustomerEvent{person(u"Mai"_s), [&](auto c, auto) { created = c; }});
  // No virtual time passes here: the create is sent without a debounce, while the reload after it
  // has to wait for settle.
  QCoreApplication::processEvents();
  // The customer was built without a shop, so the id can only have come from storedShop.
  EXPECT_EQ(sentShop, u"shop-1"_s);
  ASSERT_TRUE(created);
  settle();
  ASSERT_EQ(repository->listCalls.size(), 1u);  // the reload from page 1
  EXPECT_EQ(repository->listCalls[0].page, 1);

  struct Case {
    const char* name;
    std::function<BaseResponse<Customer>()> answer;
    QString error;
  };
  // An answer without a customer becomes the plain text "error". For a refused request the
  // callback gets the "error" value out of the JSON body.
  const std::vector<Case> cases = {
      {"no customer", [] { return BaseResponse<Customer>{}; }, u"error"_s},
      {"duplicate phone",
       []() -> BaseResponse<Customer> { throw refusal(R"({"error":"duplicate_phone_number"})"); },
       u"duplicate_phone_number"_s},
      {"shift closed",
       []() -> BaseResponse<Customer> { throw refusal(R"({"error":"not_in_shift"})"); },
       u"not_in_shift"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both scripts refer to this round's case and the callbacks to this round's list, so both
    // events must be answered by the processEvents call before the round ends.
    repository->create = [&](const Customer&) { return c.answer(); };
    repository->update = [&](const UpdateCustomerRequest&) { return c.answer(); };
    std::vector<std::optional<QString>> errors;
    bloc->add(CreateCustomerEvent{person(u"Mai"_s), [&](auto, auto e) { errors.push_back(e); }});
    bloc->add(CustomerBloc::UpdateCustomerEvent{UpdateCustomerRequest{.id = u"c1"_s},
                                                [&](auto, auto e) { errors.push_back(e); }});
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, (std::vector<std::optional<QString>>{c.error, c.error}));
  }
}

TEST_F(CustomerBlocTest, AttributesLoadOnceAndAreSharedUntilTheSessionClearsThem) {
  // Given out of order on purpose of the check below: the disabled one is dropped although its
  // position is the lowest, the one without a position goes ahead of 1, and 3 comes last.
  repository->definitions = {definition(u"c3"_s, 3), definition(u"off"_s, 0, false),
                             definition(u"none"_s, std::nullopt), definition(u"c1"_s, 1, true)};
  repository->presets = std::vector<DynamicSourcePreset>{{.key = u"k"_s, .name = u"n"_s}};
  repository->pages.push_back([] { return pageOf({person(u"An"_s)}, 1); });
  auto first = newBloc();
  // No attributes event is sent; the first list load fetches the definitions and presets as well.
  first->add(GetCustomersEvent{});
  settle();
  QStringList codes;
  for (const auto& d : first->attributeDefinitions()) codes << d.code;
  EXPECT_EQ(codes, (QStringList{u"none"_s, u"c1"_s, u"c3"_s}));
  EXPECT_EQ(first->state().dynamicSourcePresets.size(), 1u);
  EXPECT_EQ(repository->attributeCalls, 1);

  auto second = newBloc();
  // Checked before any event is sent, so the definitions can only come from the interactor's
  // cache.
  EXPECT_EQ(second->attributeDefinitions().size(), 3u);
  // Collects over every state the listener sees, so even a brief loading flag would be caught.
  // With the cache filled there must be none.
  bool raised = false;
  auto sub = second->listen([&](const CustomerState& s) { raised |= s.isAttributesLoading; });
  second->add(GetCustomerAttributesEvent{});
  QCoreApplication::processEvents();
  EXPECT_FALSE(raised);

  // The session's reaction at logout, account switch and shop choice.
  ServiceLocator locator;
  // Registered under the interface but as the same object the blocs use, so clearing through the
  // session empties the cache the next bloc starts from.
  locator.registerSingleton<CustomerInteractor>(interactor);
  const SessionReactions session = sessionReactionsFrom(locator);
  ASSERT_TRUE(session.forgetCustomerData);
  session.forgetCustomerData();
  EXPECT_TRUE(interactor->cachedAttributeDefinitions().empty());
  auto third = newBloc();
  EXPECT_TRUE(third->attributeDefinitions().empty());
  EXPECT_TRUE(third->state().dynamicSourcePresets.empty());
}

}  // namespace
