// The repository module: every repository resolves over the registered API classes and the
// storage facade, each lookup makes a new one, and the customer repository follows the switch.
#include "app/common/di/repository_module.h"

#include <gtest/gtest.h>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/data/datasources/remote/category_api.h"
#include "app/data/datasources/remote/customer_api.h"
#include "app/data/datasources/remote/discount_api.h"
#include "app/data/datasources/remote/gift_card_api.h"
#include "app/data/datasources/remote/kds_order_api.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/datasources/remote/product_api.h"
#include "app/data/datasources/remote/receipt_api.h"
#include "app/data/datasources/remote/serving_order_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/datasources/remote/table_api.h"
#include "app/data/datasources/remote/zuzu_api.h"
#include "app/data/repositories/app_repository.h"
#include "app/data/repositories/auth_repository.h"
#include "app/data/repositories/category_repository.h"
#include "app/data/repositories/customer_repository_impl.h"
#include "app/data/repositories/discount_repository.h"
#include "app/data/repositories/gift_card_repository.h"
#include "app/data/repositories/kds_repository.h"
#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/payment_repository.h"
#include "app/data/repositories/product_repository.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "app/data/repositories/serving_order_repository.h"
#include "app/data/repositories/shift_repository.h"
#include "app/data/repositories/signed_in_user.h"
#include "app/data/repositories/table_repository.h"
#include "repository_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Each test starts with an empty locator and decides for itself what to register before the
// module's factories are used. The store and the HTTP client come from the base fixture.
class RepositoryModuleTest : public RepositoryFixture {
 protected:
  // Services are registered under their interface types, because those are the keys used for
  // lookup. Both customer APIs go in, so the switch can be flipped later without registering
  // anything again. The API objects share one client, and so one rig server.
  void registerApis() {
    locator.registerSingleton<DataManager>(data);
    locator.registerSingleton<ProductApi>(std::make_shared<ProductApiImpl>(client));
    locator.registerSingleton<CategoryApi>(std::make_shared<CategoryApiImpl>(client));
    locator.registerSingleton<TableApi>(std::make_shared<TableApiImpl>(client));
    locator.registerSingleton<OrderApi>(std::make_shared<OrderApiImpl>(client));
    locator.registerSingleton<ZuzuApi>(std::make_shared<ZuzuApiImpl>(client));
    locator.registerSingleton<PaymentApi>(std::make_shared<PaymentApiImpl>(client));
    locator.registerSingleton<ShiftApi>(std::make_shared<ShiftApiImpl>(client));
    locator.registerSingleton<KdsOrderApi>(std::make_shared<KdsOrderApiImpl>(client));
    locator.registerSingleton<ServingOrderApi>(std::make_shared<ServingOrderApiImpl>(client));
    locator.registerSingleton<CustomerApi>(std::make_shared<CustomerApiImpl>(client));
    locator.registerSingleton<CustomerApiV1>(std::make_shared<CustomerApiV1Impl>(client));
    locator.registerSingleton<DiscountApi>(std::make_shared<DiscountApiImpl>(client));
    locator.registerSingleton<GiftCardApi>(std::make_shared<GiftCardApiImpl>(client));
    locator.registerSingleton<AppApi>(std::make_shared<AppApiImpl>(client));
    locator.registerSingleton<AuthApi>(std::make_shared<AuthApiImpl>(client));
    locator.registerSingleton<ReceiptApi>(std::make_shared<ReceiptApiImpl>(client));
  }

  // Looks T up twice and compares the pointers. The first result is still held during the second
  // lookup, so its address cannot be reused and make two separate objects look the same.
  template <class T>
  void expectFactory() {
    // The failure messages below sit in this shared template, so the trace is what tells which T
    // was being looked up.
    SCOPED_TRACE(typeid(T).name());
    std::shared_ptr<T> one = locator.get<T>();
    // A failed ASSERT returns from this helper but not from the test, so the remaining repository
    // types are still checked.
    ASSERT_TRUE(one);
    EXPECT_NE(one, locator.get<T>());
  }

  // As a member of the derived class the locator is destroyed before the base destructor runs, so
  // its reference to the store is dropped before the preferences are released.
  ServiceLocator locator;
  // The module receives a lambda that reads this field through this, not a copy of its value, so a
  // test can change it after provides has run.
  bool crm = false;
};

TEST_F(RepositoryModuleTest, EveryRepositoryIsANewInstanceOverTheRegisteredServices) {
  registerApis();
  runTask(RepositoryModule([this] { return crm; }).provides(locator));
  expectFactory<ProductRepository>();
  expectFactory<CategoryRepository>();
  expectFactory<TableRepository>();
  expectFactory<OrderRepository>();
  expectFactory<PaymentRepository>();
  expectFactory<ShiftRepository>();
  expectFactory<KdsRepository>();
  expectFactory<ServingOrderRepository>();
  expectFactory<CustomerRepository>();
  expectFactory<DiscountRepository>();
  expectFactory<GiftCardRepository>();
  expectFactory<AppRepository>();
  expectFactory<AuthRepository>();
  // Built over the same facade: what one stores, the next one reads.
  locator.get<PaymentRepository>()->savePaymentTerminalDevice(QStringLiteral("term-1"));
  // The write and the read go through two separate lookups, so term-1 can only have travelled
  // through the store that both instances share.
  EXPECT_EQ(locator.get<PaymentRepository>()->getSelectedPaymentTerminal(),
            QStringLiteral("term-1"));
}

// The sync manager owns the one template download in flight: one of it, and of its repository.
TEST_F(RepositoryModuleTest, TheReceiptRepositoryAndItsSyncManagerAreSingletons) {
  registerApis();
  runTask(RepositoryModule([this] { return crm; }).provides(locator));
  // The null check comes first because two null pointers would also compare equal in the next
  // line.
  ASSERT_TRUE(locator.get<ReceiptRepository>());
  EXPECT_EQ(locator.get<ReceiptRepository>(), locator.get<ReceiptRepository>());
  ASSERT_TRUE(locator.get<ReceiptSyncManager>());
  EXPECT_EQ(locator.get<ReceiptSyncManager>(), locator.get<ReceiptSyncManager>());
}

// A kitchen ticket reaches the cached template, the order as printed (through its decoding) and
// the signed-in user through the module's wiring.
TEST_F(RepositoryModuleTest, KitchenTicketsUseTheCachedTemplateTheOrderPrintAndTheUser) {
  class NamedUser final : public SignedInUser {
   public:
    std::optional<QString> name() const override { return QStringLiteral("Lan"); }
  };
  registerApis();
  // The singleton test resolves the receipt repository without any SignedInUser, so resolving it
  // must not depend on one; it is registered here because the ticket prints the name.
  locator.registerSingleton<SignedInUser>(std::make_shared<NamedUser>());
  runTask(RepositoryModule([this] { return crm; }).provides(locator));
  // The template goes straight into the preferences, so no template route is needed on the rig.
  // Employee_Name becomes Lan, and the each block runs once per order item, turning qty 2 and
  // Latte into "2 Latte;", which gives "<p>Lan|2 Latte;</p>".
  runTask(data->preferences().saveCachedReceiptPackage(QStringLiteral(
      R"([{"templateType":"kitchen_receipt",)"
      R"("content":"<p>{Employee_Name}|<!--#each Items-->{Qty} {Item_Name};<!--/each--></p>"}])")));
  server.route("GET", "/api/v1/kiosk/order/print/o-1",
               CannedResponse::json(200, R"({"isSuccess":true,"data":{"id":"o-1",)"
                                         R"("orderItems":[{"productName":"Latte","qty":2}]}})"));
  // A wrongly shaped order counts as no order: no ticket, so the caller prints directly.
  server.route("GET", "/api/v1/kiosk/order/print/o-2",
               CannedResponse::json(200, R"({"isSuccess":true,"data":{"orderItems":"two"}})"));
  const auto receipts = locator.get<ReceiptRepository>();
  KitchenReceiptRequest request;
  request.orderId = QStringLiteral("o-1");
  const auto ticket = runTask(receipts->getKitchenReceipt(request));
  ASSERT_TRUE(ticket.isSuccess);
  // Both the data and its html are optional and are dereferenced below, so the test has to stop
  // here if either is missing.
  ASSERT_TRUE(ticket.data && ticket.data->html);
  // Checks for the rendered fragment and not for equality, which leaves room for other markup
  // around the template.
  EXPECT_TRUE(ticket.data->html->contains(QStringLiteral("<p>Lan|2 Latte;</p>")))
      << ticket.data->html->toStdString();
  request.orderId = QStringLiteral("o-2");
  EXPECT_FALSE(runTask(receipts->getKitchenReceipt(request)).isSuccess);
  // The count shows that the refusal came after the order had really been asked for, once, and not
  // from a check made before the request.
  EXPECT_EQ(server.countOf("GET", "/api/v1/kiosk/order/print/o-2"), 1);
}

TEST_F(RepositoryModuleTest, TheCustomerRepositoryFollowsTheSwitchAtEachLookup) {
  registerApis();
  runTask(RepositoryModule([this] { return crm; }).provides(locator));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<CustomerRepositoryImplV1>(locator.get<CustomerRepository>()));
  // The same locator is used again without another provides call, so the factory has to read the
  // switch at lookup. The cast gives null for the other implementation, which makes it a test of
  // the concrete type.
  crm = true;
  EXPECT_TRUE(std::dynamic_pointer_cast<CustomerRepositoryImpl>(locator.get<CustomerRepository>()));
}

TEST_F(RepositoryModuleTest, AMissingServiceIsNamedAtLookup) {
  // No API is registered here, yet provides has to succeed: dependencies are resolved when a
  // repository is looked up, so registering the module before its services is allowed and the
  // error belongs to get.
  runTask(RepositoryModule([] { return false; }).provides(locator));
  EXPECT_THROW(locator.get<ShiftRepository>(), ServiceLocatorError);
}

}  // namespace
