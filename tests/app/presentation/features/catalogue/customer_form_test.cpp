// The customer form over a scripted interactor, the real carts and virtual time: the phone
// look-up and its card, create and update with their answers, the rights, the carts' attach
// rule, the create sheet and the keyboard; and the customer's detail sheet around the form.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <deque>

#include "app/common/di/service_locator.h"
#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/crm_api.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_metrics_cubit.h"
#include "app/presentation/features/catalogue/customer/customer_sale_actions.h"
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/customer_dynamic_attributes_form.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/test_paths.h"

#include "app/basekit/form_state.h"
#include "app/basekit/phone_field_state.h"
#include "app/common/di/api_module.h"
#include "app/common/di/crm_module.h"
#include "app/common/network/http_error.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_interactor.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_detail_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_favorites_card.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_figure_cards.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_form_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_profile_cards.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/bloc/crm_detail_list_cubit.h"
#include "app/presentation/features/crm/crm_entry.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/features/crm/screens/crm_detail_list_screen.h"
#include "app/presentation/features/crm/sheets/crm_modal.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/features/crm/widgets/crm_rows.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/scale.h"
#include "tests/app/presentation/app/named_pages.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/catalogue/catalogue_fakes.h"
#include "tests/app/presentation/features/catalogue/customer_service_of_sample_shop.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"

using namespace zelmora;
using namespace zelmora::cart_view_test;
using zelmora_test::CoroGate;
using zelmora_test::ManualTimerScheduler;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Drives the customer form and the customer detail sheet as a user would, with typed keys, clicks
// and field changes, against scripted answers. FormInteractor stands behind the real CustomerBloc
// and DetailCrm behind the real CrmCustomerDetailBloc; a test typically sets their fields first,
// mounts the widget, moves virtual time for the phone look-up and lets events settle before it
// looks at requests, carts, toasts or geometry. Two tests run over the sample shop instead, and
// there they also wait in real time. Gates hold an answer back, so a test can act while a request
// is under way.
HttpError formRefusal(const char* body) {
  // The request is given to both the response and the error, so the refusal is complete whichever
  // of them a handler reads. The tests' cases differ only in the JSON body, whose "error" word
  // picks the handling.
  HttpRequest request;
  request.method = "POST";
  request.path = u"/api/v1/kiosk/customers"_s;
  HttpResponse response;
  response.statusCode = 400;
  response.body = QByteArray(body);
  response.request = request;
  return HttpError(HttpErrorKind::badResponse, u"Status 400"_s, request, response);
}

// Attributes, e-mail, note and shop stay unset, as in a record from a list; a test that needs a
// full record adds them. The code follows from the id, so "anh" gets "C-anh".
Customer stored(const QString& id, const QString& phone, const QString& first = u"Anh"_s) {
  Customer c;
  c.id = id;
  c.code = u"C-"_s + id;
  c.firstName = first;
  c.lastName = u"Phạm"_s;
  c.phoneNumber = phone;
  return c;
}

// Awaits a sheet into `out`; a free coroutine, so nothing it refers to ends before it does.
template <typename T>
QCoro::Task<> awaitInto(QCoro::Task<std::optional<T>> shown, std::optional<std::optional<T>>* out) {
  *out = co_await std::move(shown);
}

Json sampleCustomers() {
  QFile file(zelmora_test::sourcePath(u"sample_backend/data/customers.json"));
  // EXPECT because ASSERT cannot be used in a function that returns a value; if the file does not
  // open, the parse below gets an empty text.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return Json::parse(file.readAll().toStdString());
}

std::vector<CustomerAttributeDefinition> sampleDefinitions() {
  std::vector<CustomerAttributeDefinition> out;
  // Kept in a named local: looping straight over sampleCustomers()["attributes"] could let the
  // temporary document end before the loop reads it. Each call reads the file again, so callers
  // may change their copy.
  const Json data = sampleCustomers();
  for (const auto& d : data["attributes"]) out.push_back(CustomerAttributeDefinition::fromJson(d));
  return out;
}

std::vector<DynamicSourcePreset> samplePresets() {
  std::vector<DynamicSourcePreset> out;
  const Json data = sampleCustomers();
  for (const auto& p : data["presets"]) out.push_back(DynamicSourcePreset::fromJson(p));
  return out;
}

// Scripted customer service for the form: the customer requests are noted before they are
// answered, and the answers come from the public fields, which a test may change between steps.
// Without listGate or a throwing create hook, nothing here waits or fails, so settle() is enough
// to see a result.
class FormInteractor final : public CustomerInteractor {
 public:
  std::vector<QString> filters;
  std::vector<QString> byId;
  std::vector<QString> byCode;
  std::vector<Customer> created;
  std::vector<UpdateCustomerRequest> updates;
  std::vector<Customer> remote;         // what every list answers
  std::map<QString, Customer> records;  // by id
  // Not owned; the gate must outlive each list request that waits on it.
  CoroGate* listGate = nullptr;
  // Replaces the default answer to a create when set; it may throw, which reaches the caller at
  // its co_await.
  std::function<BaseResponse<Customer>(const Customer&)> create;
  std::vector<CustomerAttributeDefinition> definitions;
  std::vector<DynamicSourcePreset> presets;

  QCoro::Task<BaseResponse<PaginationResponse<Customer>>> getCustomers(
      std::optional<QString> filter, int pageSize, int, std::optional<QString>) override {
    // The page size is written after the filter, so "912345678/5" checks in one text what was
    // searched and how many records were asked for.
    filters.push_back(filter.value_or(QString()) + u'/' + QString::number(pageSize));
    // Copied before the wait, so a held request answers with what remote was when it was asked,
    // even if the test changes remote meanwhile.
    std::vector<Customer> answer = remote;
    if (listGate) co_await listGate->wait();
    BaseResponse<PaginationResponse<Customer>> response;
    response.isSuccess = true;
    response.data = PaginationResponse<Customer>{.data = answer,
                                                 .total = static_cast<std::int64_t>(answer.size())};
    co_return response;
  }
  QCoro::Task<BaseResponse<Customer>> getCustomerByCode(QString code) override {
    byCode.push_back(code);
    co_return {};
  }
  QCoro::Task<BaseResponse<Customer>> getCustomerById(QString id) override {
    byId.push_back(id);
    BaseResponse<Customer> response;
    // count() first, since operator[] on the map would insert an empty record for an unknown id;
    // such an id gets a response without data.
    if (records.count(id)) response.data = records[id];
    co_return response;
  }
  QCoro::Task<BaseResponse<Customer>> createCustomer(Customer customer) override {
    created.push_back(customer);
    if (create) co_return create(customer);
    Customer back = customer;
    // The id the service would give: tests look for "new-1" in the carts and sheet results to tell
    // the created record from the one sent.
    back.id = u"new-1"_s;
    co_return BaseResponse<Customer>{.data = back, .errors = {}, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<Customer>> updateCustomer(UpdateCustomerRequest request) override {
    updates.push_back(request);
    // Only id, phone and note follow the request; the names are those of stored(), and attributes
    // come back unset. A test that looks at other fields must read them from updates.
    Customer back = stored(request.id, request.phoneNumber.value_or(QString()));
    back.note = request.note;
    co_return BaseResponse<Customer>{.data = back, .errors = {}, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<std::vector<CustomerAttributeDefinition>>> getCustomerAttributes()
      override {
    co_return {.data = definitions, .errors = {}, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<std::vector<DynamicSourcePreset>>> getPresetDynamicSources() override {
    co_return {.data = presets, .errors = {}, .isSuccess = true};
  }
  std::vector<CustomerAttributeDefinition> cachedAttributeDefinitions() const override {
    // The caches are empty, so definitions and presets can reach the form only through the
    // asynchronous calls above.
    return {};
  }
  std::vector<DynamicSourcePreset> cachedPresets() const override { return {}; }
  void clearCaches() override {}
};

// Mounts the form over the real CustomerBloc, the rig's order cart and a real gift-card cart.
// Look-up timing is under the test's control through timers, while events and coroutines run when
// settle() is called. The user, cart, page and root navigator come from CartViewRig.
class CustomerFormTest : public CartViewRig {
 protected:
  CustomerFormTest() {
    // The user is signed in before the cart is initialised, and the events are run so that the
    // cart is ready when a test body begins. This first user may create orders; the tests of
    // editing sign in again with the manager role.
    signIn({UserPermissionEnum::kiosk_create_order});
    cart->add(InitCartEvent{});
    QCoreApplication::processEvents();
  }
  ~CustomerFormTest() override {
    customers->close();
    gcCart->close();
  }

  CustomerFormDeps formDeps() {
    CustomerFormDeps d;
    d.customers = customers;
    d.user = user;
    d.cart = cart;
    d.gcCart = gcCart;
    d.timers = timers;
    // Read through this at each call, so setting crm before the form is mounted is enough to
    // switch the attribute block on.
    d.crmSwitch = [this] { return crm; };
    d.defaultIsoCode = u"VN"_s;
    return d;
  }
  CustomerFormWidget* mountForm(CustomerFormWidget::Inputs inputs = {}) {
    // form points at the latest one mounted. A test that mounts another usually deletes the first,
    // so that searches and key events concern one form only.
    form = mount(new CustomerFormWidget(formDeps(), std::move(inputs)));
    form->resize(900, 700);
    QCoreApplication::processEvents();
    return form;
  }
  // Sends real key events one digit at a time and appends to what the field holds, unlike
  // state().didChange(), which sets the whole number at once. Tests that count digits need this
  // way.
  void typePhone(const QString& digits) {
    QLineEdit* input = form->phoneField()->input();
    input->setFocus();
    QTest::keyClicks(input, digits);
    QCoreApplication::processEvents();
  }
  // Handling one event may post the next, such as a bloc event that starts a request whose answer
  // emits a state; five rounds let such chains finish. Virtual timers do not move here, and work
  // over the network needs QTest::qWaitFor.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  void pressConfirm() {
    click(form->confirmButton());
    settle();
  }
  std::vector<QString> toasts() {
    std::vector<QString> texts;
    // fullText(), since the visible text of the label may be shortened. The list is empty when no
    // toast is up, so front() and back() need one to be shown.
    for (ToastWidget* t : ToastHost::of(root)->toasts())
      texts.push_back(t->messageLabel()->fullText());
    return texts;
  }
  std::optional<Customer> cartHolds() { return cart->activeCart().customer; }

  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<FormInteractor> interactor = std::make_shared<FormInteractor>();
  // Uses interactor and timers, so both must stay declared above it: members are initialised in
  // the order of declaration. The shop getter answers with no shop.
  std::shared_ptr<CustomerBloc> customers = std::make_shared<CustomerBloc>(
      interactor, [] { return std::optional<Shop>(); }, timers);
  std::shared_ptr<GCCartBloc> gcCart = std::make_shared<GCCartBloc>(auth, nullptr);
  CustomerFormWidget* form = nullptr;
  bool crm = false;
};

TEST_F(CustomerFormTest, LookUpStartsAtTheNinthTypedDigitAndTheCardGoesBelowIt) {
  interactor->remote = {stored(u"anh"_s, u"+84912345678"_s)};
  mountForm();
  // Eight digits, and a whole second passes: far beyond the 400 ms wait, yet nothing is asked.
  typePhone(u"91234567"_s);
  timers->advance(1s);
  EXPECT_TRUE(interactor->filters.empty());

  // The ninth digit is appended to the eight and starts the wait. At 399 ms there is still no
  // request; one more millisecond sends exactly one, with the digits as typed and a page of five.
  typePhone(u"8"_s);
  timers->advance(399ms);
  EXPECT_TRUE(interactor->filters.empty());
  timers->advance(1ms);
  settle();
  EXPECT_EQ(interactor->filters, std::vector<QString>{u"912345678/5"_s});
  ASSERT_NE(form->card(), nullptr);
  EXPECT_EQ(form->foundCustomer()->id, u"anh"_s);

  // Back to eight digits: the card and the found customer go at once, with no timer moved.
  QTest::keyClick(form->phoneField()->input(), Qt::Key_Backspace);
  settle();
  EXPECT_EQ(form->card(), nullptr);
  EXPECT_FALSE(form->foundCustomer());
}

TEST_F(CustomerFormTest, AHeldCustomerIsFoundWithoutAskingAndALateRemoteAnswerIsDropped) {
  // The list already holds her, stored with the trunk zero.
  interactor->remote = {stored(u"mai"_s, u"0987654321"_s, u"Mai"_s)};
  customers->add(GetCustomersEvent{.page = 1, .onDone = {}});
  timers->advance(1s);
  settle();
  // Forget the request that filled the list, so that any entry from here on would be the form's
  // look-up.
  interactor->filters.clear();
  mountForm();
  // Stored as "0987654321" and typed without the zero: the comparison has to be on the national
  // number, or the look-up would go to the service.
  typePhone(u"987654321"_s);
  timers->advance(400ms);
  settle();
  EXPECT_TRUE(interactor->filters.empty());
  ASSERT_TRUE(form->foundCustomer());
  EXPECT_EQ(form->foundCustomer()->id, u"mai"_s);

  // Another number: the answer that comes after it changed again shows nothing.
  CoroGate gate;
  interactor->listGate = &gate;
  interactor->remote = {stored(u"anh"_s, u"+84912345678"_s)};
  form->phoneField()->state().didChange(u"+84912345678"_s);
  timers->advance(400ms);
  settle();
  // One request has left and is held, which is the state the next lines need: a failure here means
  // the late answer was never tested.
  ASSERT_EQ(interactor->filters.size(), 1u);
  // The number loses its last digit while the answer is held, so the record that then arrives
  // belongs to a number no longer in the field.
  form->phoneField()->state().didChange(u"+8491234567"_s);
  gate.open();
  settle();
  EXPECT_EQ(form->card(), nullptr);
}

TEST_F(CustomerFormTest, CreateSendsTheTrimmedEmailOrNoneAndAttachesToBothCarts) {
  mountForm();
  // "a@b" fails the form's own check, so the first confirm sends nothing and marks the field.
  form->emailField()->state().didChange(u"a@b"_s);
  typePhone(u"912000111"_s);
  form->firstNameField()->state().didChange(u" Mai "_s);
  pressConfirm();
  EXPECT_TRUE(interactor->created.empty());
  EXPECT_TRUE(form->emailField()->state().hasError());

  // Only blanks count as no e-mail: the check passes and the request carries none, rather than
  // three spaces.
  form->emailField()->state().didChange(u"   "_s);
  pressConfirm();
  ASSERT_EQ(interactor->created.size(), 1u);
  const Customer& sent = interactor->created[0];
  EXPECT_FALSE(sent.email);
  EXPECT_EQ(sent.firstName, u" Mai "_s);  // names go as typed
  // The typed 912000111 becomes a full number with the +84 of the default country VN.
  EXPECT_EQ(sent.phoneNumber, u"+84912000111"_s);
  // The customer goes to the order cart and to the gift-card cart, both with the id given by the
  // service.
  ASSERT_TRUE(cartHolds());
  EXPECT_EQ(cartHolds()->id, u"new-1"_s);
  ASSERT_TRUE(gcCart->state().customer);
  EXPECT_EQ(gcCart->state().customer->id, u"new-1"_s);
  EXPECT_EQ(toasts().front(), u"Create customer success"_s);
}

TEST_F(CustomerFormTest, ADuplicatePhoneOffersTheRegisteredCustomerAndShiftClosedSaysNothing) {
  interactor->remote = {stored(u"anh"_s, u"+84912345678"_s)};
  interactor->create = [](const Customer&) -> BaseResponse<Customer> {
    throw formRefusal(R"({"error":"duplicate_phone_number"})");
  };
  mountForm();
  form->phoneField()->state().didChange(u"+84912345678"_s);
  // No timer has been moved, so the look-up started by the new number has not run; the card
  // expected below must come from the handling of the duplicate.
  pressConfirm();
  settle();
  EXPECT_EQ(toasts().front(), u"This phone number is already registered"_s);
  ASSERT_NE(form->card(), nullptr);
  EXPECT_FALSE(form->loaderVisible());

  interactor->create = [](const Customer&) -> BaseResponse<Customer> {
    throw formRefusal(R"({"error":"not_in_shift"})");
  };
  // The count is compared, not the last text, because the toast of the first refusal may still be
  // up. The loader must be gone even when nothing is said, or the form would stay covered.
  const std::size_t before = toasts().size();
  pressConfirm();
  EXPECT_EQ(toasts().size(), before);
  EXPECT_FALSE(form->loaderVisible());
}

TEST_F(CustomerFormTest, SelectingTheCartsOwnCustomerLeavesItAttached) {
  const Customer anh = stored(u"anh"_s, u"+84912345678"_s);
  // Both carts already hold her, so a selection that toggled or detached would empty them; the
  // test wants her still there and onSaved called.
  cart->add(UpdateCustomerCartEvent{anh});
  gcCart->add(UpdateCustomerGCEvent{anh});
  settle();
  interactor->remote = {anh};
  bool saved = false;
  mountForm({.customer = std::nullopt, .onSaved = [&](const Customer&) { saved = true; }});
  form->phoneField()->state().didChange(u"+84912345678"_s);
  timers->advance(400ms);
  settle();
  ASSERT_NE(form->card(), nullptr);
  click(form->card()->selectButton());
  settle();
  EXPECT_TRUE(saved);
  ASSERT_TRUE(cartHolds());
  EXPECT_EQ(cartHolds()->id, u"anh"_s);
  ASSERT_TRUE(gcCart->state().customer);
}

TEST_F(CustomerFormTest, EditingNeedsTheRightAndTheListRecordIsFetchedFirst) {
  Customer full = stored(u"anh"_s, u"+84912345678"_s);
  full.note = u"likes tea"_s;
  full.attributes = Json{{"vip", true}};
  interactor->records[u"anh"_s] = full;
  // A list record without note or attributes: the form asks for the full one by id and then shows
  // its note.
  Customer listed = stored(u"anh"_s, u"+84912345678"_s);
  mountForm({.customer = listed});
  settle();
  EXPECT_EQ(interactor->byId, std::vector<QString>{u"anh"_s});
  EXPECT_EQ(form->noteField()->state().value(), u"likes tea"_s);
  EXPECT_FALSE(form->canEditCustomer());
  // Without the right each registered field is off, not only those seen first, and Save is
  // disabled with them.
  for (FormFieldStateBase* field : form->form()->fields())
    EXPECT_FALSE(field->isEnabled()) << field->name().toStdString();
  EXPECT_TRUE(form->confirmButton()->options().disabled);
  EXPECT_EQ(form->confirmButton()->label()->text(), u"Save"_s);
  // Removed before signing in anew, so that the second form is built under the manager's rights
  // and alone.
  delete form;

  signIn({UserPermissionEnum::kiosk_create_order}, false, UserRole::manager);
  std::vector<Customer> savedWith;
  mountForm({.customer = full, .onSaved = [&](const Customer& c) { savedWith.push_back(c); }});
  // The phone number stays locked even for a manager: it cannot be changed in edit mode.
  EXPECT_FALSE(form->phoneField()->state().isEnabled());
  EXPECT_TRUE(form->noteField()->state().isEnabled());
  form->noteField()->state().didChange(u"likes coffee"_s);
  pressConfirm();
  ASSERT_EQ(interactor->updates.size(), 1u);
  EXPECT_EQ(interactor->updates[0].note, u"likes coffee"_s);
  ASSERT_EQ(savedWith.size(), 1u);
  EXPECT_TRUE(toasts().empty());  // the detail shows its own outcome
}

TEST_F(CustomerFormTest, TheBlockKeyFollowsTheCustomerAndItsValues) {
  // a, b and c differ in one thing at a time: b adds attributes to a, and c only changes the id of
  // b. The key must change at each step and repeat for equal input.
  Customer a = stored(u"a"_s, u"+84911111111"_s);
  Customer b = a;
  b.attributes = Json{{"vip", true}};
  Customer c = b;
  c.id = u"c"_s;
  const QString none = CustomerFormWidget::attributeBlockKey(std::nullopt);
  // Without a customer the key is fixed, with "create" in place of the id.
  EXPECT_EQ(none, u"create_0_0"_s);
  const QString ka = CustomerFormWidget::attributeBlockKey(a);
  const QString kb = CustomerFormWidget::attributeBlockKey(b);
  EXPECT_TRUE(ka.startsWith(u"a_0_"_s));
  EXPECT_NE(ka, kb);
  EXPECT_NE(kb, CustomerFormWidget::attributeBlockKey(c));
  EXPECT_EQ(kb, CustomerFormWidget::attributeBlockKey(b));
}

TEST_F(CustomerFormTest, TheCreateSheetClosesWithNothingOnCancelAndWithTheCustomerOnAdd) {
  SaleHolders holders;
  holders.customers = customers;
  holders.user = user;
  holders.cart = cart;
  holders.gcCart = gcCart;
  // Two layers: the outer optional is set once the sheet has closed, the inner one holds what it
  // gave. Nothing inside a set outer optional is a cancel.
  std::optional<std::optional<Customer>> result;
  auto open = [&] {
    // Cleared at each opening, or the result of the previous sheet would pass for this one's.
    result.reset();
    auto shown = MainModal::showCreateCustomerModal(page, holders);
    runReporting(awaitInto(std::move(shown), &result), u"test"_s);
    settle();
  };
  open();
  // The sheet is created by MainModal, so it is found through the root navigator's tree; after
  // each reopening it has to be looked up again, as the old pointer belongs to a closed sheet.
  auto* sheet = root->findChild<CustomerFormWidget*>();
  ASSERT_NE(sheet, nullptr);
  click(sheet->cancelButton());
  settle();
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);

  open();  // Escape in a field closes it the same way
  sheet = root->findChild<CustomerFormWidget*>();
  ASSERT_NE(sheet, nullptr);
  // The key is sent to the text input, which must let Escape through to the sheet.
  sheet->firstNameField()->inputWidget()->setFocus();
  QTest::keyClick(sheet->firstNameField()->inputWidget(), Qt::Key_Escape);
  settle();
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);

  open();
  sheet = root->findChild<CustomerFormWidget*>();
  ASSERT_NE(sheet, nullptr);
  // A phone number alone is enough to create: no name is set here.
  sheet->phoneField()->state().didChange(u"+84912000222"_s);
  click(sheet->confirmButton());
  settle();
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->id, u"new-1"_s);
}

// No figures asked of anyone: the sheets' metrics holder only has to exist and end.
class SilentFigures final : public CrmCustomer360Api {
 public:
  QCoro::Task<BaseResponse<std::vector<Customer360MetricsDto>>> queryMetrics(Json) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<Customer360SummaryDto>> getSummary(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<std::vector<Customer360OrderDto>>> getOrders(QString, int,
                                                                        int) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<std::vector<Customer360FavoriteDto>>> getFavoriteProducts(QString, int,
                                                                                     int) override {
    co_return {};
  }
};

// The create sheet over the registered figures API: its own metrics holder, ended with the
// sheet; a customer found by phone, edited and saved there closes the sheet with the saved
// record, and the form itself says it was saved.
TEST_F(CustomerFormTest, AnEditSavedInTheSheetClosesItAndEndsItsMetricsHolder) {
  ServiceLocator& global = ServiceLocator::instance();
  // The locator is shared by the whole process and keeps its registrations from test to test, so
  // the API is added only if no earlier test has done so.
  if (!global.isRegistered<CrmCustomer360Api>())
    global.registerSingleton<CrmCustomer360Api>(std::make_shared<SilentFigures>());
  signIn({UserPermissionEnum::kiosk_create_order}, false, UserRole::manager);
  Customer anh = stored(u"anh"_s, u"+84912345678"_s);
  anh.attributes = Json::object();
  interactor->remote = {anh};
  interactor->records[u"anh"_s] = anh;
  SaleHolders holders;
  holders.customers = customers;
  holders.user = user;
  holders.cart = cart;
  holders.gcCart = gcCart;
  std::optional<std::optional<Customer>> result;
  auto shown = MainModal::showCreateCustomerModal(page, holders);
  runReporting(awaitInto(std::move(shown), &result), u"test"_s);
  settle();
  auto* sheet = root->findChild<CustomerFormWidget*>();
  ASSERT_NE(sheet, nullptr);
  // A shared copy, so the holder can still be asked at the end whether it was closed, after the
  // sheet that owned it has gone.
  const std::shared_ptr<CustomerMetricsCubit> metrics = sheet->metrics();
  ASSERT_TRUE(metrics);
  EXPECT_FALSE(metrics->isClosed());

  sheet->phoneField()->state().didChange(u"+84912345678"_s);
  timers->advance(400ms);
  settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->card() != nullptr; }, 2000));
  // The card's edit button turns the create form into an edit form of the customer found, in the
  // same sheet.
  click(sheet->card()->editButton());
  settle();
  ASSERT_TRUE(sheet->isEdit());
  sheet->noteField()->state().didChange(u"Window seat"_s);
  click(sheet->confirmButton());
  settle();
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->id, u"anh"_s);
  // The note comes from the service's answer: updateCustomer copies it from the request into the
  // record it returns.
  EXPECT_EQ((*result)->note, u"Window seat"_s);
  EXPECT_EQ(toasts().back(), u"Update customer successfully!"_s);
  EXPECT_TRUE(metrics->isClosed());
}

TEST_F(CustomerFormTest, TheCrmSheetGivesTheCrmRecordOrNothing) {
  std::optional<std::optional<CrmCustomer>> result;
  auto task = [&] {
    auto shown = CrmModal::showCustomerForm(page, customers);
    runReporting(awaitInto(std::move(shown), &result), u"test"_s);
  };
  task();
  settle();
  auto* sheet = root->findChild<CustomerFormWidget*>();
  ASSERT_NE(sheet, nullptr);
  sheet->phoneField()->state().didChange(u"+84912000333"_s);
  sheet->firstNameField()->state().didChange(u"Mai"_s);
  click(sheet->confirmButton());
  settle();
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->id, u"new-1"_s);
  EXPECT_FALSE(customers->isClosed());  // the caller's list stays open

  result.reset();
  task();
  settle();
  // Closed from outside by popping the navigator, with no button pressed: the waiting caller still
  // gets an answer, an empty one.
  root->pop();
  settle();
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
}

TEST_F(CustomerFormTest, TabWalksTheFieldsAndTheCardAndReturnAdds) {
  interactor->remote = {stored(u"anh"_s, u"+84912345678"_s)};
  mountForm();
  form->phoneField()->state().didChange(u"+84912345678"_s);
  timers->advance(400ms);
  settle();
  ASSERT_NE(form->card(), nullptr);
  // Focus on the birth date opens its picker, so the walk runs in two legs around it.
  auto walkFrom = [](std::vector<QWidget*> chain) {
    // Presses Tab once less than there are widgets and compares where the focus went. Widgets
    // whose policy excludes Tab are left out first, because styles and platforms differ in which
    // controls take it; at least one must remain for front().
    std::vector<QWidget*> expected;
    for (QWidget* w : chain)
      if (w->focusPolicy() & Qt::TabFocus) expected.push_back(w);
    expected.front()->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> walk{QApplication::focusWidget()};
    for (std::size_t i = 1; i < expected.size(); ++i) {
      // Sent to whatever holds the focus, so a wrong turn shows in the list and is not corrected.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walk.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(walk, expected);
  };
  walkFrom({form->emailField()->inputWidget(), form->phoneField()->picker(),
            form->phoneField()->input(), form->card()->editButton(), form->card()->selectButton(),
            form->firstNameField()->inputWidget(), form->lastNameField()->inputWidget()});
  // The last name holds the focus now; the next Tab reaches the birth date, whose picker opens on
  // focus.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  settle();
  auto* picker = root->findChild<DatePickerPanel*>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->calendar()->maximumDate(), QDate::currentDate());  // nothing after today
  // Closes the picker, which is a layer on the navigator, so that the second leg starts in the
  // form.
  root->pop();
  settle();
  walkFrom({form->genderField()->button(), form->noteField()->inputWidget(), form->confirmButton(),
            form->cancelButton()});
  EXPECT_TRUE(lowContrastTexts(form).isEmpty())
      << lowContrastTexts(form).join(u"; "_s).toStdString();

  // A new number, then Return in a text field: it acts as the Add button and creates exactly one
  // customer.
  form->phoneField()->state().didChange(u"+84912000444"_s);
  form->firstNameField()->inputWidget()->setFocus();
  QTest::keyClick(form->firstNameField()->inputWidget(), Qt::Key_Return);
  settle();
  EXPECT_EQ(interactor->created.size(), 1u);
}

TEST_F(CustomerFormTest, EditingKeepsTheStoredAttributesUnderTheTypedOnes) {
  // Set before the form is mounted, as the attribute block depends on the switch.
  crm = true;
  // Two free-text attributes; the sample's checked kinds have tests of their own.
  for (auto& d : sampleDefinitions())
    if (d.code == u"nickname"_s || d.code == u"allergy_notes"_s)
      interactor->definitions.push_back(d);
  signIn({UserPermissionEnum::kiosk_create_order}, false, UserRole::manager);
  Customer lan = stored(u"lan"_s, u"+84911222333"_s, u"Lan"_s);
  // "nickname" has a shown field and "retired_code" has no definition. Sending only the fields
  // shown would lose the second one, so the update must be laid over the stored values.
  lan.attributes = Json{{"nickname", "Lan"}, {"retired_code", "R-1"}};
  mountForm({.customer = lan, .onSaved = [](const Customer&) {}});
  settle();
  ASSERT_NE(form->attributesForm(), nullptr);
  const QString keyBefore = form->blockKey();
  EXPECT_TRUE(keyBefore.startsWith(u"lan_"_s));
  pressConfirm();
  ASSERT_EQ(interactor->updates.size(), 1u);
  ASSERT_TRUE(interactor->updates[0].attributes);
  const Json& sent = *interactor->updates[0].attributes;
  EXPECT_EQ(sent.value("nickname", ""), "Lan");
  EXPECT_EQ(sent.value("retired_code", ""), "R-1");  // not a shown field: kept as stored
}

// With every attribute of the sample shop shown, a customer whose optional attributes are left
// empty (spend limit, second phone, work e-mail among them) is created; a picker offers only the
// days between its bounds, taken from the clock when the form was built.
TEST_F(CustomerFormTest, OptionalAttributesLeftEmptyDoNotBlockTheSaveAndPickersKeepTheirBounds) {
  // 20 May 2026 is a Wednesday: seven days back is 13 May, and the Sunday ending that week is 24
  // May.
  ScopedFixedClock clock{DateTime::local(2026, 5, 20, 10, 30).microsecondsSinceEpoch()};
  crm = true;
  interactor->definitions = sampleDefinitions();
  interactor->presets = samplePresets();
  mountForm();
  settle();
  ASSERT_NE(form->attributesForm(), nullptr);
  EXPECT_TRUE(lowContrastTexts(form).isEmpty())
      << lowContrastTexts(form).join(u"; "_s).toStdString();

  // "Hẹn gọi lại": from 7 days back ("-7d") to Sunday ("end_of_week"), as of the build.
  auto* callback = form->attributesForm()->findChild<DateTimeField*>(u"attr_callback_at"_s);
  ASSERT_NE(callback, nullptr);
  // Moves the clock into June before the picker opens. Bounds worked out at opening would start at
  // 25 May, so finding 13 and 24 May shows they were fixed when the form was built.
  clock->set(DateTime::local(2026, 6, 1, 8, 0).microsecondsSinceEpoch());
  callback->input()->setFocus(Qt::TabFocusReason);
  settle();
  auto* picker = root->findChild<DatePickerPanel*>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2026, 5, 13));
  EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2026, 5, 24));
  root->pop();
  settle();
  // One day below the lower bound, with a time of day: the error names the bound as a date.
  callback->state().didChange(QDateTime(QDate(2026, 5, 12), QTime(9, 0)));
  EXPECT_EQ(callback->state().errorText(), u"Must be on or after 13/05/2026"_s);
  // Empty again, the field is valid; the error would otherwise stop the save below.
  callback->state().didChange(std::nullopt);
  EXPECT_FALSE(callback->state().hasError());

  typePhone(u"912000333"_s);
  form->firstNameField()->state().didChange(u"Mai"_s);
  pressConfirm();
  ASSERT_EQ(interactor->created.size(), 1u) << "an optional attribute blocked the save";
  // An unset attribute set reads as an empty object, so the loop below works in either case.
  const Json sent = interactor->created[0].attributes.value_or(Json::object());
  for (const char* code : {"spend_limit", "second_phone", "work_email", "nickname", "callback_at"})
    EXPECT_FALSE(sent.contains(code)) << code;
  // The default passed is true, so a missing key fails too: an untouched newsletter has to be sent
  // as false, not left out.
  EXPECT_EQ(sent.value("newsletter", true), false);
}

TEST_F(CustomerFormTest, Screenshots) {
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  interactor->definitions = sampleDefinitions();
  interactor->remote = {stored(u"anh"_s, u"+84912345678"_s)};
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    const QString suffix = u"_"_s + QString::number(size.width()) + u"x"_s +
                           QString::number(size.height()) + u".png"_s;
    crm = false;
    mountForm();
    form->resize(size);
    settle();
    EXPECT_TRUE(zelmora_test::writePng(form->grab(), folder + u"/customer_form_empty"_s + suffix));
    form->phoneField()->state().didChange(u"+84912345678"_s);
    timers->advance(400ms);
    settle();
    EXPECT_TRUE(zelmora_test::writePng(form->grab(), folder + u"/customer_form_card"_s + suffix));
    EXPECT_TRUE(lowContrastTexts(form).isEmpty())
        << lowContrastTexts(form).join(u"; "_s).toStdString();
    // Each form goes before the next is mounted, and the first user is signed in again at the end
    // of the round, so that both sizes start from the same rights.
    delete form;

    crm = true;
    signIn({UserPermissionEnum::kiosk_create_order}, false, UserRole::manager);
    Customer lan = stored(u"lan"_s, u"+84911222333"_s, u"Lan"_s);
    lan.attributes = Json{{"nickname", "Lan"}};
    mountForm({.customer = lan, .onSaved = [](const Customer&) {}});
    form->resize(size);
    settle();
    EXPECT_TRUE(zelmora_test::writePng(form->grab(), folder + u"/customer_form_edit"_s + suffix));
    delete form;
    signIn({UserPermissionEnum::kiosk_create_order});
  }
}

// The form over the real customer holder and repositories, in the dong shop of the sample shop
// started with "--crm" (country VN), the sale's carts beside it.
class CustomerFormSampleShopTest : public CustomerFormTest {
 protected:
  CustomerFormSampleShopTest() {
    crm = true;
    sample.start({u"--crm"_s}, u"shop-hcm"_s);
    // An ASSERT in start() only leaves start(), so the failure is asked for here. shopCustomers
    // then stays null, which the destructor allows for and the test checks first.
    if (HasFatalFailure()) return;
    // The getter holds its own copy of the shop data's handle. No scheduler is passed, unlike in
    // the base class, so the tests wait for this holder in real time.
    shopCustomers = std::make_shared<CustomerBloc>(
        sample.interactor, [data = sample.store.data] { return data->getShop(); });
  }
  ~CustomerFormSampleShopTest() override {
    if (shopCustomers) shopCustomers->close();
  }

  // A fresh form in create mode over the shop, its attributes loaded.
  void mountShopForm() {
    // The base class's dependencies with the customer holder and user exchanged: the carts stay
    // those of the rig, and so does the manual clock for the phone look-up.
    CustomerFormDeps d = formDeps();
    d.customers = shopCustomers;
    d.user = sample.user;
    form = mount(new CustomerFormWidget(std::move(d), {}));
    form->resize(900, 700);
    // The definitions come from the shop's service, hence the real wait. ASSERT leaves only this
    // helper, so the test goes on after a failure here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->attributesForm() != nullptr; }, 10000));
  }
  bool waitForToast(const QString& text) {
    return QTest::qWaitFor(
        [&] {
          const auto shown = toasts();
          return std::find(shown.begin(), shown.end(), text) != shown.end();
        },
        10000);
  }
  // Asks the shop directly, past the form and its holder, to see what was really stored. It gives
  // the first of at most five matches, or none when the answer has no data or no records.
  std::optional<Customer> atShop(const QString& digits) {
    auto call = sample.interactor->getCustomers(digits, 5, 1, std::nullopt);
    const auto page = zelmora_test::runTask(std::move(call));
    if (!page.data || !page.data->data || page.data->data->empty()) return std::nullopt;
    return page.data->data->front();
  }

  zelmora_test::CustomerServiceOfSampleShop sample;
  std::shared_ptr<CustomerBloc> shopCustomers;
};

TEST_F(CustomerFormSampleShopTest, CreateMaiTranMeetPhamMinhAnhsNumberAndEditHerNote) {
  ASSERT_TRUE(shopCustomers);
  // Mai Trần with a new number: the shop holds her, both carts carry her.
  mountShopForm();
  typePhone(u"0987650001"_s);
  form->firstNameField()->state().didChange(u"Mai"_s);
  form->lastNameField()->state().didChange(u"Trần"_s);
  click(form->confirmButton());
  ASSERT_TRUE(waitForToast(u"Create customer success"_s));
  const auto mai = atShop(u"987650001"_s);
  ASSERT_TRUE(mai);
  EXPECT_EQ(mai->firstName, u"Mai"_s);
  EXPECT_EQ(mai->lastName, u"Trần"_s);
  EXPECT_EQ(mai->shopId, u"shop-hcm"_s);
  ASSERT_TRUE(cartHolds());
  EXPECT_EQ(cartHolds()->id, mai->id);
  ASSERT_TRUE(gcCart->state().customer);
  EXPECT_EQ(gcCart->state().customer->id, mai->id);
  EXPECT_EQ(sample.loggedOnce(u"crm POST /api/v1/kiosk/customers -> 200"_s), 1);

  // Phạm Minh Anh's number typed as at the counter: after 400 ms the card of a customer holding
  // it (the shop also holds "Anh Phạm" under "+84912345678"), and a create refused as a duplicate
  // with the card still offered.
  mountShopForm();
  typePhone(u"0912345678"_s);
  // Two kinds of time: the form's 400 ms wait runs on the manual scheduler, the answer of the
  // service in real time after it.
  timers->advance(400ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->card() != nullptr; }, 10000));
  auto* cardName = form->card()->findChild<ElidedLabel*>(u"cardName"_s);
  ASSERT_NE(cardName, nullptr);
  // Two records of the shop share this number in different spellings, and either may come first.
  EXPECT_TRUE(QStringList({u"Phạm Minh Anh"_s, u"Anh Phạm"_s}).contains(cardName->fullText()))
      << cardName->fullText().toStdString();
  form->firstNameField()->state().didChange(u"Minh Anh"_s);
  // The form offers the card but does not stop a create; the refusal comes from the service.
  click(form->confirmButton());
  ASSERT_TRUE(waitForToast(u"This phone number is already registered"_s));
  EXPECT_EQ(sample.loggedOnce(u"crm POST /api/v1/kiosk/customers -> 400"_s), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->card() != nullptr; }, 10000));

  // Her list record opens the form in edit mode: the full record fetched and bound, her note
  // changed and saved at the shop; without callbacks the form says so itself.
  Customer listed;
  // Just what a list shows; the note and attributes are left out so that the form has to fetch
  // them.
  listed.id = u"hcm-cus-3"_s;
  listed.firstName = u"Minh Anh"_s;
  listed.lastName = u"Phạm"_s;
  listed.phoneNumber = u"0912345678"_s;
  CustomerFormDeps d = formDeps();
  d.customers = shopCustomers;
  d.user = sample.user;
  form = mount(new CustomerFormWidget(std::move(d), {.customer = listed}));
  // This note is not in the list record, so seeing it in the field proves that the full record was
  // fetched and bound.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form->noteField()->state().value() == u"Khách quen, thích ít đá"_s; }, 10000));
  EXPECT_TRUE(form->isEdit());
  EXPECT_FALSE(form->phoneField()->state().isEnabled());
  form->noteField()->state().didChange(u"Thích ngồi cạnh cửa sổ"_s);
  click(form->confirmButton());
  // Her spend limit, stored as "1,234.50", does not stop the save.
  ASSERT_TRUE(waitForToast(u"Update customer successfully!"_s));
  EXPECT_EQ(sample.loggedOnce(u"crm PUT /api/v1/kiosk/customers -> 200"_s), 1);
  // Looked up by a part of her e-mail, as her phone number may also find the other record.
  const auto anh = atShop(u"minhanh.pham"_s);
  ASSERT_TRUE(anh);
  EXPECT_EQ(anh->id, u"hcm-cus-3"_s);
  EXPECT_EQ(anh->note, u"Thích ngồi cạnh cửa sổ"_s);
  EXPECT_EQ(anh->phoneNumber, u"0912345678"_s);
  ASSERT_TRUE(anh->attributes);
  // Stored as the text "1,234.50", the limit went through its form field and came back as the
  // number 1234.5.
  EXPECT_EQ(anh->attributes->value("spend_limit", Json()), Json(1234.5));
}

}  // namespace

// ---- the customer detail sheet ---------------------------------------------------------------

template <class T>
BaseResponse<T> detailOk(T data) {
  return BaseResponse<T>{.data = std::move(data), .isSuccess = true};
}
template <class T>
BaseResponse<T> detailRefused() {
  // The kind of failure that is answered, not thrown: isSuccess is false and data is unset.
  return BaseResponse<T>{.errors = Json("crm_down"), .isSuccess = false};
}

// The customer-360 answers the detail test sets; a refused profile refuses the rest too.
class DetailCrm final : public CrmInteractor {
 public:
  std::vector<QString> profiles;  // ids asked
  bool profileFails = false;
  CrmCustomerDetail profile;
  std::optional<CrmStats> stats;  // none: refused
  CrmLoyalty loyalty;
  std::vector<CrmOrderSummary> orders;
  std::vector<CrmFavoriteProduct> favorites;
  CoroGate* profileGate = nullptr;  // holds the profile's answer while set

  QCoro::Task<BaseResponse<PaginationResponse<CrmCustomer>>> getCustomers(
      CrmCustomerQuery) override {
    co_return detailRefused<PaginationResponse<CrmCustomer>>();
  }
  QCoro::Task<BaseResponse<std::vector<CrmTierInfo>>> getTiers() override {
    co_return detailRefused<std::vector<CrmTierInfo>>();
  }
  QCoro::Task<BaseResponse<CrmKpi>> getSummary() override { co_return detailRefused<CrmKpi>(); }
  QCoro::Task<BaseResponse<CrmCustomerDetail>> getProfile(QString id) override {
    // Noted before any wait or refusal, so tests can count loads that are still held or that
    // failed.
    profiles.push_back(id);
    // The pointer is read once per call: clearing it lets later calls pass, but a call already
    // waiting goes on only when its gate opens.
    if (profileGate) co_await profileGate->wait();
    if (profileFails) co_return detailRefused<CrmCustomerDetail>();
    CrmCustomerDetail answer = profile;
    // Echoes the id asked for, so one profile serves whichever customer is shown.
    answer.profile.id = id;
    co_return detailOk(answer);
  }
  QCoro::Task<BaseResponse<CrmStats>> getStats(QString) override {
    if (!stats) co_return detailRefused<CrmStats>();
    co_return detailOk(*stats);
  }
  QCoro::Task<BaseResponse<CrmLoyalty>> getLoyalty(QString) override {
    co_return detailOk(loyalty);
  }
  QCoro::Task<BaseResponse<std::vector<CrmOrderSummary>>> getRecentOrders(QString, int,
                                                                          int) override {
    co_return detailOk(orders);
  }
  QCoro::Task<BaseResponse<std::vector<CrmFavoriteProduct>>> getFavoriteProducts(QString, int,
                                                                                 int) override {
    co_return detailOk(favorites);
  }
  QCoro::Task<BaseResponse<std::vector<CrmNote>>> getNotes(QString) override {
    co_return detailOk(std::vector<CrmNote>{});
  }
  QCoro::Task<BaseResponse<CrmNote>> addNote(QString, QString) override {
    co_return detailRefused<CrmNote>();
  }
  bool supportsNotes() const override { return false; }
};

CrmOrderSummary detailOrder(const char* id, std::optional<DateTime> at,
                            std::optional<double> total) {
  // Id and code are the same text, so a message that names an order by either reads alike.
  return CrmOrderSummary{.id = QString::fromLatin1(id),
                         .code = QString::fromLatin1(id),
                         .createdAt = at,
                         .total = total};
}

// What the process-wide locator's detail holders are made by: the running test sets it.
std::function<std::shared_ptr<CrmCustomerDetailBloc>()>& detailHolderMaker() {
  // A static inside the function, so it outlives the tests. The locator's factory is registered
  // once per process and calls through it, which lets each test put in its own maker.
  static std::function<std::shared_ptr<CrmCustomerDetailBloc>()> make;
  return make;
}

// Puts the detail sheet over the form fixture, with DetailCrm behind a real CrmCustomerDetailBloc.
// List openings are recorded in lists, not navigated, and the clock stands at 10:00 UTC on 20 May
// 2026. Tests delete detail themselves when they are done with it or mount another.
class CustomerDetailTest : public CustomerFormTest {
 protected:
  CustomerDetailWidget* mountDetail(Customer customer, int index = 0, bool withCrm = true) {
    CustomerDetailDeps d;
    d.form = formDeps();
    // A new holder for each mount, so no state is carried between cases; the answers in crmAnswers
    // are shared and persist until the test changes them.
    if (withCrm) d.crm = std::make_shared<CrmCustomerDetailBloc>(crmAnswers);
    d.seeAllEnabled = [this] { return seeAllOn; };
    d.openList = [this](const CrmDetailListArgs& args) { lists.push_back(args); };
    detail = mount(new CustomerDetailWidget(std::move(d), std::move(customer), index));
    // 1100 by 800 gives room for the wide layout, and settle() then lets the first load finish
    // unless a gate holds it.
    detail->resize(1100, 800);
    settle();
    return detail;
  }
  QStringList figureValues() const {
    QStringList out;
    if (!detail->figureCards()) return out;
    for (auto* label : detail->figureCards()->findChildren<ThemedLabel*>(u"figureValue"_s))
      out << label->text();
    return out;
  }
  static Customer anh() {
    Customer c = stored(u"anh"_s, u"+84912345678"_s, u"Minh Anh"_s);
    // 40 points are the sale's own figure, shown when neither the loyalty record nor the profile
    // gives one.
    c.pointsBalance = 40;
    return c;
  }

  ScopedFixedClock clock{DateTime::utc(2026, 5, 20, 10, 0).microsecondsSinceEpoch()};
  std::shared_ptr<DetailCrm> crmAnswers = std::make_shared<DetailCrm>();
  std::vector<CrmDetailListArgs> lists;
  bool seeAllOn = true;
  CustomerDetailWidget* detail = nullptr;
};

// The figures as the overview shows them for each case of the customer-360 data.
TEST_F(CustomerDetailTest, TheFiguresFallBackToTheOrdersAndTheCustomerRecord) {
  const QString none = u"\u2014"_s;
  const DateTime day = DateTime::utc(2026, 5, 10, 9, 0);
  struct Case {
    const char* name;
    std::optional<CrmStats> stats;
    std::vector<CrmOrderSummary> orders;
    bool profileFails = false;
    bool withId = true;
    // Visit frequency, total visits, points, total spent, average, lowest, highest.
    QStringList expected;
  };
  // Totals are in cents. Missing statistics come from the orders: 1000 + 2000 + 3000 = 6000 is
  // $60.00, and 6000 / 3 is $20.00. From 31 March to 15 May are 45 days, or 1.5 months, so 2
  // visits give 1.3; a shorter span than a month counts as one month. An order without a total
  // still counts in the average: 1300 / 3 shows as $4.33. Without a profile or an id only the 40
  // points remain.
  const std::vector<Case> cases{
      {"stats without a visit count and three orders",
       CrmStats{},
       {detailOrder("3", day, 1000), detailOrder("2", day, 2000), detailOrder("1", day, 3000)},
       false,
       true,
       {u"3.0"_s, u"3"_s, u"40"_s, u"$60.00"_s, u"$20.00"_s, u"$10.00"_s, u"$30.00"_s}},
      {"a total of 10000 over 4 visits",
       CrmStats{.totalSpent = 10000, .orderCount = 4},
       {},
       false,
       true,
       {u"4.0"_s, u"4"_s, u"40"_s, u"$100.00"_s, u"$25.00"_s, none, none}},
      {"two orders 45 days apart",
       CrmStats{.orderCount = 2},
       {detailOrder("2", DateTime::utc(2026, 5, 15, 9, 0), 500),
        detailOrder("1", DateTime::utc(2026, 3, 31, 9, 0), 700)},
       false,
       true,
       {u"1.3"_s, u"2"_s, u"40"_s, u"$12.00"_s, u"$6.00"_s, u"$5.00"_s, u"$7.00"_s}},
      {"two orders on one day",
       CrmStats{.orderCount = 2},
       {detailOrder("2", day, 500), detailOrder("1", day, 700)},
       false,
       true,
       {u"2.0"_s, u"2"_s, u"40"_s, u"$12.00"_s, u"$6.00"_s, u"$5.00"_s, u"$7.00"_s}},
      {"visits without any date",
       CrmStats{.orderCount = 7},
       {},
       false,
       true,
       {u"7.0"_s, u"7"_s, u"40"_s, none, none, none, none}},
      {"orders without a total are left out of lowest and highest",
       CrmStats{.orderCount = 3},
       {detailOrder("3", day, std::nullopt), detailOrder("2", day, 900),
        detailOrder("1", day, 400)},
       false,
       true,
       {u"3.0"_s, u"3"_s, u"40"_s, u"$13.00"_s, u"$4.33"_s, u"$4.00"_s, u"$9.00"_s}},
      {"a failed profile",
       CrmStats{.orderCount = 9},
       {},
       true,
       true,
       {none, none, u"40"_s, none, none, none, none}},
      {"a customer without id",
       CrmStats{.orderCount = 9},
       {},
       false,
       false,
       {none, none, u"40"_s, none, none, none, none}},
  };
  for (const Case& c : cases) {
    crmAnswers->profiles.clear();
    crmAnswers->stats = c.stats;
    crmAnswers->orders = c.orders;
    crmAnswers->profileFails = c.profileFails;
    Customer customer = anh();
    if (!c.withId) customer.id.reset();
    mountDetail(customer);
    // Without an id nothing is asked at all, while a failed profile is asked for once.
    EXPECT_EQ(crmAnswers->profiles.size(), c.withId ? 1u : 0u) << c.name;
    ASSERT_EQ(detail->overviewBody(), u"content"_s) << c.name;
    const QStringList values = figureValues();
    ASSERT_EQ(values.size(), 8) << c.name;
    // The first figure, the last visit, is a text relative to the clock and is left out here; the
    // cases without data check it below.
    EXPECT_EQ(values.mid(1), c.expected) << c.name;
    if (c.profileFails || !c.withId) {
      EXPECT_EQ(values.front(), none) << c.name;
      EXPECT_TRUE(detail->favorites()->emptyText()) << c.name;
      EXPECT_EQ(detail->favorites()->emptyText()->text(), u"No favorite products"_s);
      ASSERT_TRUE(detail->recentOrders()->emptyText()) << c.name;
      EXPECT_EQ(detail->recentOrders()->emptyText()->text(), u"No orders yet"_s);
      EXPECT_TRUE(toasts().empty()) << "no message of the failure";
    }
    delete detail;
  }
}

TEST_F(CustomerDetailTest, TheOverviewByStateAndTheHeaderFromTheProfile) {
  zelmora_test::ScopedTimeZone west{"America/Los_Angeles"};
  // Without a customer-360 holder: the one line of contact.
  mountDetail(anh(), 0, false);
  EXPECT_EQ(detail->overviewBody(), u"description"_s);
  auto* line = detail->findChild<ThemedLabel*>(u"detailDescription"_s);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), u"+84 912 345 678"_s);
  delete detail;

  // Loading without a detail: the progress; the answer shows the title, figures and cards.
  crmAnswers->profile.profile.name = u"Phạm Minh Anh"_s;
  crmAnswers->profile.memberSince = DateTime::utc(2025, 3, 10, 12, 0);
  crmAnswers->loyalty = CrmLoyalty{.currentPoints = 850, .tierName = u"Gold"_s};
  crmAnswers->stats = CrmStats{.orderCount = 2};
  Customer her = anh();
  // Midnight UTC is still 6 September in Los Angeles, so a conversion to local time would show the
  // wrong day. memberSince is at noon UTC and falls on 10 March in both zones.
  her.dob = DateTime::utc(1990, 9, 7, 0, 0);
  CoroGate held;
  crmAnswers->profileGate = &held;
  mountDetail(her);
  auto crmHolder = detail->crm();
  EXPECT_EQ(detail->overviewBody(), u"loading"_s);
  // First unhook the gate, then open it: the held call goes on, and the reload further down is not
  // held.
  crmAnswers->profileGate = nullptr;
  held.open();
  settle();
  ASSERT_EQ(detail->overviewBody(), u"content"_s);
  EXPECT_EQ(detail->findChild<ElidedLabel*>(u"detailName"_s)->fullText(), u"Phạm Minh Anh"_s);
  ASSERT_NE(detail->tierBadge(), nullptr);
  EXPECT_EQ(detail->tierBadge()->accessibleName(), u"Gold"_s);
  QStringList profile;
  for (QWidget* card : detail->profileCards()->cards())
    profile << card->findChild<ElidedLabel*>(u"profileValue"_s)->fullText();
  // The header uses the profile's name, the name card the customer's own first and last name; the
  // tier is the loyalty record's. What is unknown shows "--".
  EXPECT_EQ(profile, (QStringList{u"+84 912 345 678"_s, u"--"_s, u"Minh Anh Phạm"_s, u"--"_s,
                                  u"07/09/90"_s, u"Gold"_s, u"10/03/25"_s}))
      << "the birthday as stored, whatever the zone";
  EXPECT_EQ(figureValues()[3], u"850"_s);

  // A reload that keeps the detail shows it, not the progress.
  crmHolder->add(LoadCrmDetailEvent{u"anh"_s});
  QCoreApplication::processEvents();
  EXPECT_EQ(detail->overviewBody(), u"content"_s);
  settle();
  delete detail;
}

TEST_F(CustomerDetailTest, SeeAllOpensTheListsOnlyWithEntriesAnIdAndTheSwitch) {
  const DateTime day = DateTime::utc(2026, 5, 10, 9, 0);
  crmAnswers->stats = CrmStats{.orderCount = 2};
  crmAnswers->orders = {detailOrder("2", day, 500), detailOrder("1", day, 700)};
  crmAnswers->favorites = {CrmFavoriteProduct{.id = u"latte"_s, .name = u"Latte"_s}};
  mountDetail(anh());
  ASSERT_NE(detail->favorites()->seeAll(), nullptr);
  ASSERT_NE(detail->recentOrders()->card()->action(), nullptr);
  click(detail->favorites()->seeAll());
  click(detail->recentOrders()->card()->action());
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0], (CrmDetailListArgs{u"anh"_s, CrmDetailListKind::favorites}));
  EXPECT_EQ(lists[1], (CrmDetailListArgs{u"anh"_s, CrmDetailListKind::orders}));
  // Zero entries give no callback even with a valid id and the switch on.
  EXPECT_FALSE(detail->seeAll(CrmDetailListKind::orders, 0)) << "nothing to list";
  delete detail;

  seeAllOn = false;  // the list route would refuse
  mountDetail(anh());
  EXPECT_EQ(detail->favorites()->seeAll(), nullptr);
  EXPECT_EQ(detail->recentOrders()->card()->action(), nullptr);
  delete detail;

  seeAllOn = true;
  Customer blank = anh();
  blank.id = u"  "_s;
  mountDetail(blank);
  // Three entries and the switch on leave the blank id as the only reason to refuse.
  EXPECT_FALSE(detail->seeAll(CrmDetailListKind::orders, 3)) << "a blank id";
  delete detail;
}

TEST_F(CustomerDetailTest, TheEditTabSavesReloadsAndReturnsToTheOverview) {
  signIn({UserPermissionEnum::kiosk_create_order}, false, UserRole::manager);
  Customer her = anh();
  her.attributes = Json::object();
  interactor->records[u"anh"_s] = her;
  // Opened on the edit tab; Cancel goes to the overview.
  mountDetail(her, CustomerDetailWidget::kEditTab);
  EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kEditTab);
  EXPECT_TRUE(detail->form()->isVisible());
  click(detail->form()->cancelButton());
  settle();
  EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kOverviewTab);
  EXPECT_FALSE(detail->form()->isVisible());

  // The name's edit icon opens it again; a save shows the saved customer, reloads the figures
  // and returns to the overview with the toast, the sheet still there.
  click(detail->nameEdit());
  EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kEditTab);
  detail->form()->noteField()->state().didChange(u"Window seat"_s);
  click(detail->form()->confirmButton());
  settle();
  ASSERT_EQ(interactor->updates.size(), 1u);
  EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kOverviewTab);
  EXPECT_EQ(detail->customer().note, u"Window seat"_s);
  // The first load is from mounting, the second from the save.
  EXPECT_EQ(crmAnswers->profiles, (std::vector<QString>{u"anh"_s, u"anh"_s}));
  ASSERT_FALSE(toasts().empty());
  EXPECT_EQ(toasts().back(), u"Update customer successfully!"_s);
  delete detail;
}

TEST_F(CustomerDetailTest, AttributesOfTheProfileCompleteTheCustomerOfTheEditTab) {
  // anh() has no attributes, the code "C-anh" and 40 points; the profile's values fill the first
  // and replace the others.
  crmAnswers->profile.profile.attributes = Json{{"nickname", "Anh"}};
  crmAnswers->profile.profile.code = u"VIP-7"_s;
  crmAnswers->profile.profile.points = 99;
  mountDetail(anh());
  ASSERT_TRUE(detail->customer().attributes);
  EXPECT_EQ(detail->customer().attributes->value("nickname", Json()), Json("Anh"));
  EXPECT_EQ(detail->customer().code, u"VIP-7"_s);
  // Points are checked on effectiveCustomer(), while code and attributes have reached customer()
  // itself and the code the form as well.
  EXPECT_EQ(detail->effectiveCustomer().pointsBalance, 99);
  EXPECT_EQ(detail->form()->customer()->code, u"VIP-7"_s);
  delete detail;
}

TEST_F(CustomerDetailTest, ProfileCardsThreeOrFourARowByTheBodyWidth) {
  CustomerDetailDeps d;
  d.form = formDeps();
  d.crm = std::make_shared<CrmCustomerDetailBloc>(crmAnswers);
  // Not put through mount(): as a window of its own the sheet can be given any width.
  detail = new CustomerDetailWidget(std::move(d), anh());
  detail->resize(1100, 800);
  detail->show();
  settle();
  const double unit = Scale::w(1);
  for (const auto& [units, perRow] : std::vector<std::pair<int, int>>{{740, 3}, {760, 4}}) {
    // The cards take what the 200-unit block and the divider leave.
    const int cardsWidth = static_cast<int>(units * unit);
    // The part beside the cards is the sheet's width less theirs; adding the wanted width to it
    // gives the sheet width that leaves the cards 740 or 760 units. The change from three to four
    // a row lies between the two.
    detail->resize(detail->width() - detail->profileCards()->width() + cardsWidth, 800);
    settle();
    EXPECT_NEAR(detail->profileCards()->width(), cardsWidth, 2) << units;
    EXPECT_EQ(detail->profileCards()->cardsPerRow(), perRow) << units;
  }
  delete detail;
}

TEST_F(CustomerDetailTest, KeyboardWalkAndContrast) {
  const DateTime day = DateTime::utc(2026, 5, 10, 9, 0);
  crmAnswers->stats = CrmStats{.orderCount = 2};
  crmAnswers->orders = {detailOrder("2", day, 500), detailOrder("1", day, 700)};
  crmAnswers->favorites = {CrmFavoriteProduct{.id = u"latte"_s, .name = u"Latte"_s}};
  mountDetail(anh());
  // The tab bar by arrows.
  auto tabs = detail->tabBar()->tabs();
  // An arrow key moves both the selected tab and the focus, and the focus frame must be seen after
  // keyboard use.
  tabs[0]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(tabs[0], Qt::Key_Right);
  EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kEditTab);
  EXPECT_EQ(QApplication::focusWidget(), tabs[1]);
  QTest::keyClick(tabs[1], Qt::Key_Left);
  EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kOverviewTab);
  EXPECT_TRUE(showsFocusFrame(tabs[0]));

  // Tab from the name's edit icon: the five editable cards, then the tabs and the overview's
  // "See all" links.
  detail->nameEdit()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(showsFocusFrame(detail->nameEdit()));
  QStringList walked;
  // More steps than the editable cards need, so that the walk also gets past the tabs to the
  // links. Widgets without an accessible name are listed by object name.
  for (int i = 0; i < 12; ++i) {
    QWidget* at = QApplication::focusWidget();
    walked << (at->accessibleName().isEmpty() ? at->objectName() : at->accessibleName());
    QTest::keyClick(at, Qt::Key_Tab);
  }
  EXPECT_EQ(walked.mid(0, 6),
            (QStringList{u"Edit customer"_s, u"Phone number"_s, u"Email address"_s, u"Full name"_s,
                         u"Gender"_s, u"Birthday"_s}))
      << walked.join(u", "_s).toStdString();
  EXPECT_GE(walked.count(u"See all"_s) + walked.count(u"crmSectionAction"_s), 2)
      << walked.join(u", "_s).toStdString();
  // Return on a card opens the edit tab.
  QWidget* phone = detail->profileCards()->cards()[0];
  phone->setFocus(Qt::TabFocusReason);
  QTest::keyClick(phone, Qt::Key_Return);
  EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kEditTab);
  detail->setCurrentIndex(CustomerDetailWidget::kOverviewTab);
  // The walk scrolled the overview down to the reorder buttons; the texts are read unscrolled.
  if (auto* scroll = detail->findChild<QScrollArea*>(u"detailOverviewScroll"_s))
    scroll->verticalScrollBar()->setValue(0);
  settle();
  EXPECT_TRUE(lowContrastTexts(detail).isEmpty())
      << lowContrastTexts(detail).join(u"; "_s).toStdString();
  delete detail;
}

// The overview's favourites and "Reorder" reach the sale: a tile's tap (or Return on it) adds
// the item through the catalogue, "Reorder" shows its progress while the order loads, then
// rebuilds the lines and attaches the customer; the sheet stays.
TEST_F(CustomerDetailTest, FavouritesAndReorderPutTheirItemsIntoTheCart) {
  catalogue_test::CatalogueFixture catalogue;
  Product latte = catalogue_test::item("latte", "Latte", 1500);
  latte.isCreateQuickly = true;
  Product cake = catalogue_test::item("cake", "Cheese cake", 2500);
  cake.isCreateQuickly = true;
  catalogue.fake->server = {latte, cake};
  // The catalogue must be loaded before the sheet is used, because favourites and old order lines
  // are turned into cart lines through its products.
  catalogue.bloc->add(GetProductsEvent{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return catalogue.bloc->state().products->size() == 2; }, 2000));
  crmAnswers->favorites = {CrmFavoriteProduct{.id = u"latte"_s, .name = u"Latte"_s}};
  crmAnswers->orders = {detailOrder("o-9", DateTime::utc(2026, 5, 18, 9, 0), 5000)};
  Order past;
  OrderItem line;
  line.productId = u"cake"_s;
  line.productName = u"Cheese cake"_s;
  line.qty = 2;
  line.price = 900;  // what it cost then
  line.productType = ProductType::simple;
  past.orderItems = {line};
  // Declared before the sheet's dependencies, as loadOrder refers to gate, loaded and past; the
  // gate is opened before the test ends, so the held load does not outlast them.
  CoroGate gate;
  std::vector<QString> loaded;

  CustomerDetailDeps d;
  d.form = formDeps();
  d.crm = std::make_shared<CrmCustomerDetailBloc>(crmAnswers);
  d.products = catalogue.bloc;
  d.order = bloc;
  d.seeAllEnabled = [] { return true; };
  d.openList = [](const CrmDetailListArgs&) {};
  d.loadOrder = [&](QString id) -> QCoro::Task<std::optional<Order>> {
    loaded.push_back(id);
    co_await gate.wait();
    co_return past;
  };
  detail = mount(new CustomerDetailWidget(std::move(d), anh()));
  detail->resize(1100, 800);
  settle();
  ASSERT_EQ(detail->overviewBody(), u"content"_s);

  // The tile by pointer, then by Return: two lattes, the toast each time, the cart's customer
  // left alone.
  ASSERT_EQ(detail->favorites()->tiles().size(), 1u);
  QWidget* tile = detail->favorites()->tiles().front();
  click(tile);
  settle();
  tile->setFocus(Qt::TabFocusReason);
  QTest::keyClick(tile, Qt::Key_Return);
  settle();
  ASSERT_EQ(cart->activeCart().items->size(), 1u);
  EXPECT_EQ(cart->activeCart().items->front().id, u"latte"_s);
  // Two adds of the same item make one line of quantity 2, not two lines.
  EXPECT_EQ(cart->activeCart().items->front().quantity, 2);
  EXPECT_FALSE(cart->customer());
  ASSERT_FALSE(toasts().empty());
  EXPECT_EQ(toasts().back(), u"Added \"Latte\" to order"_s);

  // "Reorder": progress while the order loads, none after; the cake at today's price and her on
  // the cart.
  auto reorderButton = [&]() -> ButtonContainer* {
    // Searched for at each call, as a change of state may rebuild the rows and leave an old button
    // pointer invalid.
    auto rows = detail->recentOrders()->findChildren<CrmOrderRow*>();
    return rows.isEmpty() ? nullptr : rows.front()->reorderButton();
  };
  ASSERT_TRUE(reorderButton());
  EXPECT_FALSE(reorderButton()->isLoading());
  click(reorderButton());
  settle();
  EXPECT_EQ(loaded, std::vector<QString>{u"o-9"_s});
  // The load is held by the gate, so the sale actions and the button must agree that this order is
  // under way.
  EXPECT_TRUE(detail->saleActions().isReordering(u"o-9"_s));
  EXPECT_TRUE(reorderButton()->isLoading());
  click(reorderButton());  // running: a second tap starts nothing
  settle();
  EXPECT_EQ(loaded.size(), 1u);
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !reorderButton()->isLoading(); }, 2000));
  settle();
  ASSERT_EQ(cart->activeCart().items->size(), 2u);
  const Product& cakeLine = cart->activeCart().items->back();
  EXPECT_EQ(cakeLine.id, u"cake"_s);
  EXPECT_EQ(cakeLine.quantity, 2);
  EXPECT_EQ(cakeLine.totalPrice, 2500.0) << "priced now, not at the old line's 900";
  // The new line must not carry the old order's line id, or it would point back to the past order.
  EXPECT_FALSE(cakeLine.orderItemId);
  ASSERT_TRUE(cart->customer());
  EXPECT_EQ(cart->customer()->id, u"anh"_s);
  const std::vector<QString> shown = toasts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), u"Added items from order #o-9 to order"_s),
            shown.end())
      << QStringList(shown.begin(), shown.end()).join(u" | "_s).toStdString();
  EXPECT_TRUE(detail->isVisible()) << "the sheet stays open";
  delete detail;
}

TEST_F(CustomerDetailTest, Screenshots) {
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  crmAnswers->profile.profile.name = u"Phạm Minh Anh"_s;
  crmAnswers->profile.memberSince = DateTime::utc(2025, 3, 10, 12, 0);
  crmAnswers->loyalty = CrmLoyalty{.currentPoints = 850, .tierName = u"Gold"_s};
  crmAnswers->stats = CrmStats{.totalSpent = 184500, .orderCount = 12};
  // Numbers 901 down to 896, three days apart from 18 May back to 3 May, with totals rising from
  // 1250 to 3750. detailOrder copies the text, so the temporary Latin-1 bytes only have to last
  // for the call.
  for (int i = 0; i < 6; ++i)
    crmAnswers->orders.push_back(detailOrder(QString::number(901 - i).toLatin1().constData(),
                                             DateTime::utc(2026, 5, 18 - 3 * i, 9, 30),
                                             1250 + 500 * i));
  for (const char* name : {"Latte", "Bánh mì", "Cold brew", "Croissant", "Trà đào", "Mocha"})
    crmAnswers->favorites.push_back(CrmFavoriteProduct{.id = QString::fromUtf8(name),
                                                       .name = QString::fromUtf8(name),
                                                       .purchaseCount = 4,
                                                       .totalSpend = 2000});
  Customer her = anh();
  her.email = u"minhanh.pham@example.com"_s;
  her.gender = Gender::female;
  her.dob = DateTime::utc(1990, 9, 7, 0, 0);
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    const QString suffix = u"_"_s + QString::number(size.width()) + u"x"_s +
                           QString::number(size.height()) + u".png"_s;
    struct Shot {
      const char* name;
      bool fails;
      bool held;
      int tab;
    };
    for (const Shot shot : {Shot{"loaded", false, false, 0}, Shot{"loading", false, true, 0},
                            Shot{"failed", true, false, 0}, Shot{"edit", false, false, 1}}) {
      CoroGate gate;
      crmAnswers->profileFails = shot.fails;
      crmAnswers->profileGate = shot.held ? &gate : nullptr;
      mountDetail(her, shot.tab);
      detail->resize(size);
      settle();
      EXPECT_TRUE(zelmora_test::writePng(
          detail->grab(),
          folder + u"/customer_detail_"_s + QString::fromLatin1(shot.name) + suffix));
      // The edit tab is the form's own face, checked by its tests.
      if (!shot.held && shot.tab == 0)
        EXPECT_TRUE(lowContrastTexts(detail).isEmpty())
            << shot.name << ": " << lowContrastTexts(detail).join(u"; "_s).toStdString();
      // The sheet goes first and the gate opens after it, so the held answer arrives with no
      // widget left. Opening it before the block ends also lets the waiting call finish while gate
      // still exists.
      delete detail;
      gate.open();
      settle();
    }
  }
  crmAnswers->profileGate = nullptr;
}

// Phones: each pair of fields one above the other, the whole width, in the order of the wide
// form; the existing-customer card still fits.
TEST_F(CustomerFormTest, OnPhonesEachPairStandsOneAboveTheOther) {
  zelmora_test::ScopedCompactLayout compact;
  interactor->remote = {stored(u"anh"_s, u"+84912345678"_s, u"Minh Anh"_s)};
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    zelmora_test::useWindowSize(root, size);
    mountForm();
    form->resize(size.width() - 32, size.height() - 120);
    settle();
    // Fields may lie in different parents, so positions are mapped into the form before they are
    // compared.
    const auto at = [&](QWidget* w) { return w->mapTo(form, QPoint(0, 0)); };
    const std::vector<std::pair<QWidget*, QWidget*>> pairs{
        {form->emailField(), form->phoneField()},
        {form->firstNameField(), form->lastNameField()},
        {form->dobField(), form->genderField()}};
    for (const auto& [upper, lower] : pairs) {
      EXPECT_EQ(at(upper).x(), at(lower).x()) << upper->objectName().toStdString();
      // The lower field has to start at or below the bottom edge of the upper one: y + height - 1
      // is its last row of pixels.
      EXPECT_GT(at(lower).y(), at(upper).y() + upper->height() - 1)
          << lower->objectName().toStdString() << " below " << upper->objectName().toStdString();
      EXPECT_EQ(upper->width(), lower->width());
    }
    EXPECT_GT(at(form->firstNameField()).y(), at(form->phoneField()).y());
    EXPECT_GT(at(form->noteField()).y(), at(form->genderField()).y());
    typePhone(u"912345678"_s);
    timers->advance(1s);
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->card() != nullptr; }, 2000));
    settle();
    EXPECT_EQ(zelmora_test::cutTexts(form), QStringList()) << size.width();
    EXPECT_LE(form->card()->width(), form->width()) << "the card fits the width";
    zelmora_test::saveShot(form, zelmora_test::sizedShotName(u"customer_form_phone"_s, size));
    // Read unscrolled, every field in sight.
    form->resize(form->width(), 1400);
    settle();
    EXPECT_TRUE(lowContrastTexts(form).isEmpty())
        << lowContrastTexts(form).join(u"; "_s).toStdString();
    delete form;
  }
}

class CustomerPhoneDetailTest : public CustomerDetailTest {
 protected:
  CustomerDetailWidget* mountPhoneDetail(Customer customer, bool withCrm = true,
                                         QSize size = zelmora_test::kPhoneWindowSizes[0]) {
    // The window is set before mounting, so the sheet is built for a phone. mountDetail() then
    // makes it 1100 by 800, which is why the size is set once more.
    zelmora_test::useWindowSize(root, size);
    mountDetail(std::move(customer), 0, withCrm);
    detail->resize(size.width(), size.height() - 60);
    settle();
    return detail;
  }
  static Customer her() {
    Customer c = anh();
    c.email = u"minhanh.pham@example.com"_s;
    c.gender = Gender::female;
    c.dob = DateTime::utc(1990, 9, 7, 0, 0);
    // The record says Silver and the loyalty answer Gold, so the badge shows which one wins.
    c.tierName = u"Silver"_s;
    return c;
  }
  void fillAnswers() {
    crmAnswers->profile.profile.name = u"Phạm Minh Anh"_s;
    crmAnswers->profile.memberSince = DateTime::utc(2025, 3, 10, 12, 0);
    crmAnswers->loyalty = CrmLoyalty{.currentPoints = 850, .tierName = u"Gold"_s};
    crmAnswers->stats = CrmStats{.totalSpent = 184500, .orderCount = 12};
    // Appends to the shared lists, so it is to be called once per test; a second call would double
    // the orders and favourites.
    for (int i = 0; i < 6; ++i)
      crmAnswers->orders.push_back(detailOrder(QString::number(901 - i).toLatin1().constData(),
                                               DateTime::utc(2026, 5, 18 - 3 * i, 9, 30),
                                               1250 + 500 * i));
    for (const char* name : {"Latte", "Bánh mì", "Cold brew"})
      crmAnswers->favorites.push_back(CrmFavoriteProduct{.id = QString::fromUtf8(name),
                                                         .name = QString::fromUtf8(name),
                                                         .purchaseCount = 4,
                                                         .totalSpend = 2000});
  }
  QStringList profileLabels() const {
    QStringList out;
    for (QWidget* card : detail->profileCards()->cards()) out << card->accessibleName();
    return out;
  }

  // In force from before the test body until after it, so each sheet mounted there takes the phone
  // layout.
  zelmora_test::ScopedCompactLayout compact;
};

// The header is the overview's first item and scrolls with it: name and tier, the points chip,
// phone and e-mail a line each, then gender, birthday and registration date in one row.
TEST_F(CustomerPhoneDetailTest, TheHeaderScrollsInTheOverviewWithFiveProfileItems) {
  fillAnswers();
  mountPhoneDetail(her());
  ASSERT_EQ(detail->overviewBody(), u"content"_s);
  auto* scroll = detail->findChild<QScrollArea*>(u"detailOverviewScroll"_s);
  ASSERT_NE(scroll, nullptr);
  auto* header = detail->findChild<QWidget*>(u"customerDetailHeader"_s);
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(scroll->widget()->isAncestorOf(header)) << "inside the overview";
  EXPECT_GT(detail->tabBar()->mapTo(detail, QPoint(0, 0)).y(), -1);
  EXPECT_LT(detail->tabBar()->mapTo(detail, QPoint(0, 0)).y(),
            header->mapTo(detail, QPoint(0, 0)).y())
      << "the tabs above it";
  EXPECT_EQ(detail->findChild<QWidget*>(u"detailAvatar"_s), nullptr) << "no avatar on phones";
  EXPECT_EQ(detail->findChild<ElidedLabel*>(u"detailName"_s)->fullText(), u"Phạm Minh Anh"_s);
  ASSERT_NE(detail->tierBadge(), nullptr);
  EXPECT_EQ(detail->tierBadge()->accessibleName(), u"Gold"_s);
  auto* points = detail->findChild<ThemedLabel*>(u"detailPoints"_s);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->text(), u"850"_s);

  EXPECT_EQ(profileLabels(), (QStringList{u"Phone number"_s, u"Email address"_s, u"Gender"_s,
                                          u"Birthday"_s, u"Registration date"_s}));
  const auto& cards = detail->profileCards()->cards();
  const int full = detail->profileCards()->width();
  EXPECT_EQ(cards[0]->width(), full);
  EXPECT_EQ(cards[1]->width(), full);
  EXPECT_GT(cards[1]->y(), cards[0]->y());
  // Cards 2 to 4 share one row in equal widths, with a pixel of rounding allowed; the first two
  // have the full width, one under the other.
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(cards[static_cast<std::size_t>(i)]->y(), cards[2]->y()) << i;
    EXPECT_NEAR(cards[static_cast<std::size_t>(i)]->width(), cards[2]->width(), 1) << i;
  }
  EXPECT_EQ(cards[4]->focusPolicy(), Qt::NoFocus) << "the registration date is read-only";
  // The birthday and the name's icon both lead to the edit tab, so the tab is set back between the
  // two.
  click(cards[3]);
  EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kEditTab);
  detail->setCurrentIndex(CustomerDetailWidget::kOverviewTab);
  click(detail->nameEdit());
  EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kEditTab);
  detail->setCurrentIndex(CustomerDetailWidget::kOverviewTab);

  // The figures in one strip of 145-unit cards that scrolls sideways, the favourites narrower.
  ASSERT_NE(detail->figureCards()->strip(), nullptr);
  ASSERT_EQ(detail->figureCards()->cards().size(), 8u);
  for (QWidget* card : detail->figureCards()->cards())
    EXPECT_EQ(card->width(), Scale::px(Scale::w(CustomerFigureCards::kPhoneCardWidth)));
  const auto& figures = detail->figureCards()->cards();
  const QWidget* strip = detail->figureCards()->strip()->widget();
  // The gap is the second card's left edge less the first one's right edge, in the strip's own
  // coordinates so that scrolling does not change it.
  EXPECT_EQ(figures[1]->mapTo(strip, QPoint(0, 0)).x() -
                (figures[0]->mapTo(strip, QPoint(0, 0)).x() + figures[0]->width()),
            Scale::px(Scale::w(CustomerFigureCards::kPhoneGap)));
  EXPECT_GT(strip->width(), detail->figureCards()->strip()->viewport()->width())
      << "wider than the phone: it scrolls";
  ASSERT_EQ(detail->favorites()->tiles().size(), 3u);
  EXPECT_EQ(detail->favorites()->tiles().front()->width(),
            Scale::px(Scale::w(CustomerFavoriteProductsCard::kPhoneTileWidth)));
  delete detail;

  // Without a points figure anywhere: no chip.
  crmAnswers->loyalty = CrmLoyalty{};
  Customer none = her();
  none.pointsBalance.reset();
  mountPhoneDetail(none);
  EXPECT_EQ(detail->findChild<ThemedLabel*>(u"detailPoints"_s), nullptr);
  delete detail;
}

// Without the customer-360 holder: the header, then the one grey contact line.
TEST_F(CustomerPhoneDetailTest, WithoutTheCustomer360TheHeaderAndTheContactLine) {
  mountPhoneDetail(her(), false);
  ASSERT_EQ(detail->overviewBody(), u"description"_s);
  auto* header = detail->findChild<QWidget*>(u"customerDetailHeader"_s);
  auto* line = detail->findChild<ThemedLabel*>(u"detailDescription"_s);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), u"+84 912 345 678"_s);
  EXPECT_LT(header->mapTo(detail, QPoint(0, 0)).y(), line->mapTo(detail, QPoint(0, 0)).y());
  EXPECT_EQ(profileLabels().size(), 5);
  delete detail;
}

TEST_F(CustomerPhoneDetailTest, KeyboardWalkContrastAndScreenshots) {
  fillAnswers();
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    mountPhoneDetail(her(), true, size);
    // Tab from the name's edit icon: the four editable items, in reading order.
    detail->nameEdit()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(showsFocusFrame(detail->nameEdit()));
    QStringList walked;
    // Five stops: the edit icon and four cards. The read-only registration date takes no focus and
    // is not among them.
    for (int i = 0; i < 5; ++i) {
      QWidget* at = QApplication::focusWidget();
      walked << (at->accessibleName().isEmpty() ? at->objectName() : at->accessibleName());
      QTest::keyClick(at, Qt::Key_Tab);
    }
    EXPECT_EQ(walked, (QStringList{u"Edit customer"_s, u"Phone number"_s, u"Email address"_s,
                                   u"Gender"_s, u"Birthday"_s}))
        << walked.join(u", "_s).toStdString();
    QWidget* email = detail->profileCards()->cards()[1];
    email->setFocus(Qt::TabFocusReason);
    QTest::keyClick(email, Qt::Key_Return);
    EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kEditTab);
    EXPECT_EQ(zelmora_test::cutTexts(detail->form()), QStringList()) << size.width();
    zelmora_test::saveShot(detail,
                           zelmora_test::sizedShotName(u"customer_detail_phone_edit"_s, size));
    detail->setCurrentIndex(CustomerDetailWidget::kOverviewTab);
    if (auto* scroll = detail->findChild<QScrollArea*>(u"detailOverviewScroll"_s))
      scroll->verticalScrollBar()->setValue(0);
    settle();
    EXPECT_TRUE(lowContrastTexts(detail).isEmpty())
        << lowContrastTexts(detail).join(u"; "_s).toStdString();
    EXPECT_EQ(zelmora_test::cutTexts(detail->findChild<QWidget*>(u"customerDetailHeader"_s)),
              QStringList())
        << size.width();
    zelmora_test::saveShot(detail, zelmora_test::sizedShotName(u"customer_detail_phone"_s, size));
    delete detail;
  }
}

// The sheet the sale opens: titled, full screen, its own holders, Escape closes it and its
// customer-360 holder goes with it; "View details" of the form's card opens it too.
TEST_F(CustomerDetailTest, TheSheetOpensFromViewDetailsAndClosesWithEscape) {
  ServiceLocator& global = ServiceLocator::instance();
  if (!global.isRegistered<CrmCustomer360Api>())
    global.registerSingleton<CrmCustomer360Api>(std::make_shared<SilentFigures>());
  // Copies, so the maker refers to neither the fixture nor a local of this test; made keeps each
  // holder alive to be checked after the sheet has gone.
  auto answers = crmAnswers;
  auto made = std::make_shared<std::vector<std::shared_ptr<CrmCustomerDetailBloc>>>();
  detailHolderMaker() = [answers, made] {
    made->push_back(std::make_shared<CrmCustomerDetailBloc>(answers));
    return made->back();
  };
  if (!global.isRegistered<CrmCustomerDetailBloc>())
    global.registerFactory<CrmCustomerDetailBloc>([] {
      auto& make = detailHolderMaker();
      return make ? make() : nullptr;
    });
  interactor->remote = {anh()};
  SaleHolders holders;
  holders.customers = customers;
  holders.user = user;
  holders.cart = cart;
  holders.gcCart = gcCart;
  std::optional<std::optional<Customer>> created;
  auto shown = MainModal::showCreateCustomerModal(page, holders);
  runReporting(awaitInto(std::move(shown), &created), u"test"_s);
  settle();
  auto* form = root->findChild<CustomerFormWidget*>();
  ASSERT_NE(form, nullptr);
  form->phoneField()->state().didChange(u"+84912345678"_s);
  timers->advance(400ms);
  settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->card() != nullptr; }, 2000));
  ASSERT_NE(form->card()->viewButton(), nullptr);
  click(form->card()->viewButton());
  settle();
  // A QPointer turns null when the widget is deleted, which the wait for the closing relies on.
  QPointer<CustomerDetailWidget> sheet = root->findChild<CustomerDetailWidget*>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(made->size(), 1u);
  EXPECT_EQ(crmAnswers->profiles, std::vector<QString>{u"anh"_s});
  QStringList titles;
  for (auto* t : root->findChildren<ElidedLabel*>(u"sheetTitle"_s)) titles << t->fullText();
  EXPECT_TRUE(titles.contains(u"Customer"_s)) << titles.join(u", "_s).toStdString();
  sheet->nameEdit()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(sheet->nameEdit(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 3000));
  EXPECT_TRUE(made->front()->isClosed()) << "the customer-360 holder goes with the sheet";
  EXPECT_FALSE(customers->isClosed()) << "the caller's list stays";
  // The factory stays registered after this test, so its maker is replaced by one that gives no
  // holder and does not keep this test's answers.
  detailHolderMaker() = [] { return std::shared_ptr<CrmCustomerDetailBloc>(); };
  root->pop();
  settle();
}

// The detail sheet over the real holders and the dollar shop of the sample shop with "--crm":
// Phạm Minh Anh's figures from her sample orders, her favourites and orders with "See all", and
// her order list opened from it on the root navigator.
TEST_F(CustomerDetailTest, PhamMinhAnhAtTheSampleShop) {
  crm = true;
  zelmora_test::CustomerServiceOfSampleShop sample;
  sample.start({u"--crm"_s});
  ASSERT_FALSE(HasFatalFailure());
  auto service =
      zelmora_test::clientOfSampleShop(sample.shop->customerServiceUrl(), sample.store.data);
  // Both named clients are registered before CrmModule provides its own services, which are taken
  // from the same locator below.
  sample.locator.registerSingleton<HttpClient>(sample.main,
                                               QString::fromLatin1(ApiModule::kPosClient));
  sample.locator.registerSingleton<HttpClient>(service, QString::fromLatin1(ApiModule::kCrmClient));
  zelmora_test::runTask(CrmModule().provides(sample.locator));
  auto shopCustomers = std::make_shared<CustomerBloc>(
      sample.interactor, [data = sample.store.data] { return data->getShop(); });
  RouteTable table = zelmora_test::namedPages();
  std::vector<std::shared_ptr<CrmDetailListCubit>> opened;
  registerCrmRoutes(table, {.entryEnabled = [] { return true; },
                            .makeList =
                                [&] {
                                  // Each list holder made for the route is kept, so the test can
                                  // count the openings and read what was loaded.
                                  opened.push_back(sample.locator.get<CrmDetailListCubit>());
                                  return opened.back();
                                }});
  // AppNavigate is given the address of the local table, so the root is cleared again before the
  // test ends.
  AppNavigate::setRoot(root, &table);

  Customer listed;
  listed.id = u"sf-cus-2"_s;
  listed.firstName = u"Minh Anh"_s;
  listed.lastName = u"Phạm"_s;
  listed.phoneNumber = u"0912345678"_s;
  CustomerDetailDeps d;
  d.form = formDeps();
  d.form.customers = shopCustomers;
  d.form.user = sample.user;
  d.crm = sample.locator.get<CrmCustomerDetailBloc>();
  d.seeAllEnabled = [user = sample.user] {
    return crmEntryEnabled(user->state(), Config::crmEnabled().value_or(false));
  };
  auto holder = d.crm;
  detail = mount(new CustomerDetailWidget(std::move(d), listed));
  detail->resize(1200, 800);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Waits until no section is loading any more and the profile has succeeded; a section may
        // have failed, which the checks below would show.
        for (const CrmDetailSection section : kCrmDetailSections)
          if (holder->state().sectionStatus(section) == CrmLoadStatus::loading) return false;
        return holder->state().profileStatus == CrmLoadStatus::success;
      },
      15000));
  settle();
  const CrmCustomerDetail& held = *holder->state().detail;
  ASSERT_TRUE(held.stats && held.stats->orderCount && held.stats->totalSpent);
  const QStringList values = figureValues();
  ASSERT_EQ(values.size(), 8);
  // Compared with the statistics the holder received, not with fixed numbers, so changed sample
  // orders do not break it.
  EXPECT_EQ(values[2], QString::number(*held.stats->orderCount));
  EXPECT_EQ(values[3], u"320"_s);
  EXPECT_EQ(values[4], formatCurrency(*held.stats->totalSpent));
  // The service's name: first and last name as it keeps them.
  EXPECT_EQ(detail->findChild<ElidedLabel*>(u"detailName"_s)->fullText(), u"Minh Anh Phạm"_s);
  ASSERT_NE(detail->tierBadge(), nullptr);
  EXPECT_EQ(detail->tierBadge()->accessibleName(), u"VIP"_s);

  EXPECT_EQ(detail->favorites()->tiles().size(), 6u);
  EXPECT_NE(detail->favorites()->seeAll(), nullptr);
  // Five rows is what the overview shows; the full list opened below must hold at least as many.
  EXPECT_EQ(detail->recentOrders()->findChildren<CrmOrderRow*>().size(), 5);
  ASSERT_NE(detail->recentOrders()->card()->action(), nullptr);

  // "See all" of the orders: her order list, every order of hers, above the detail.
  const int depth = root->depth();
  click(detail->recentOrders()->card()->action());
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == depth + 1; }, 3000));
  QPointer<CrmDetailListScreen> list = root->findChild<CrmDetailListScreen*>();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->body() == u"content"_s; }, 15000));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_GE(opened.front()->state().orders.size(), 5u);
  root->pop();
  // The list must be off the navigator before the root is cleared and the sheet deleted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == depth; }, 3000));
  AppNavigate::setRoot(nullptr, nullptr);
  delete detail;
  shopCustomers->close();
}

// The overview's order rows sit in a scroll area that gives them no more than their minimum: at
// the smallest and a wide window, in both languages, each "Reorder" chip keeps its whole label
// and a finger's height, and nothing of the card is cut.
TEST_F(CustomerDetailTest, TheReorderChipKeepsItsWholeLabel) {
  crmAnswers->stats = CrmStats{.totalSpent = 184500, .orderCount = 12};
  // Six orders for five rows, so the overview is filled to its limit.
  for (int i = 0; i < 6; ++i)
    crmAnswers->orders.push_back(detailOrder(QString::number(901 - i).toLatin1().constData(),
                                             DateTime::utc(2026, 5, 18 - 3 * i, 9, 30),
                                             1250 + 500 * i));
  // Puts English back in its destructor, so an ASSERT that leaves the test early does not leave
  // later tests in Vietnamese.
  struct EnglishAfter {
    ~EnglishAfter() { zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s)); }
  } english;
  for (const char* language : {"en", "vi"}) {
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(QString::fromLatin1(language)));
    for (const QSize size : {QSize(1360, 839), QSize(960, 640)}) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(size.height()));
      zelmora_test::useWindowSize(root->window(), size);
      mountDetail(anh());
      detail->resize(size);
      settle();
      const auto rows = detail->recentOrders()->findChildren<CrmOrderRow*>();
      ASSERT_EQ(rows.size(), 5);
      for (CrmOrderRow* row : rows) {
        ButtonContainer* chip = row->reorderButton();
        ASSERT_NE(chip, nullptr);
        auto* label = chip->findChild<ThemedLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), t().crm().reorder());
        // The label's place is brought into the chip's coordinates, so contains() fails as soon as
        // a pixel of it sticks out.
        const QRect inChip(label->mapTo(chip, QPoint(0, 0)), label->size());
        EXPECT_TRUE(chip->rect().contains(inChip)) << "label " << inChip.height() << " high";
        // A label keeps its text whole only if its inner area is as high as the font and as wide
        // as the measured words; the geometry check alone would miss text cut inside the label.
        EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height());
        EXPECT_GE(label->contentsRect().width(),
                  label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_GE(chip->height(), Theme::kMinTouchTarget);
        EXPECT_TRUE(row->rect().contains(QRect(chip->mapTo(row, QPoint(0, 0)), chip->size())));
      }
      // Rows below the fold lie outside the window until scrolled to: only cut texts count.
      QStringList cut = zelmora_test::cutTexts(detail->recentOrders());
      cut.removeIf([](const QString& line) { return line.endsWith(u" outside the window"_s); });
      EXPECT_TRUE(cut.isEmpty()) << cut.join(u"; "_s).toStdString();
      auto* scroll = detail->findChild<QScrollArea*>(u"detailOverviewScroll"_s);
      ASSERT_NE(scroll, nullptr);
      scroll->ensureWidgetVisible(rows.back());
      zelmora_test::saveShot(
          detail, u"customer_detail_reorder_%1_%2x%3.png"_s.arg(QString::fromLatin1(language))
                      .arg(size.width())
                      .arg(size.height()));
      delete detail;
    }
  }
}
