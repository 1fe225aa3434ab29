// The sale's customer holders over the real repositories and the sample shop. The feature switch
// "crm" comes from the shop's own configuration, and the repository module picks the customer
// repository by it: with the switch the customer service lists, creates and gives the
// attributes; without it the main host lists and a create is refused before anything is sent.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/common/utils/string_utils.h"
#include "app/data/datasources/remote/crm_api.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_metrics_cubit.h"
#include "tests/app/presentation/features/catalogue/customer_service_of_sample_shop.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

class CustomerSampleShopTest : public testing::Test {
 protected:
  void TearDown() override {
    if (bloc) bloc->close();
    if (metrics) metrics->close();
  }

  // Signs in to the dollar shop of a sample shop started with `arguments` and builds the
  // holders over what the repository module chooses.
  void start(const QStringList& arguments) {
    sample.start(arguments);
    if (testing::Test::HasFatalFailure()) return;
    interactor = sample.interactor;
    bloc = std::make_shared<CustomerBloc>(interactor,
                                          [data = sample.store.data] { return data->getShop(); });
    metrics = std::make_shared<CustomerMetricsCubit>(
        std::make_shared<CrmCustomer360ApiImpl>(sample.main));
  }

  // The callback's error after the debounce and the answer.
  std::optional<QString> loadPage(std::optional<int> page) {
    std::optional<QString> outcome = u"no answer"_s;
    bool answered = false;
    bloc->add(GetCustomersEvent{page, [&](std::optional<QString> e) {
                                  outcome = e;
                                  answered = true;
                                }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    return outcome;
  }
  std::pair<std::optional<Customer>, std::optional<QString>> create(Customer customer) {
    std::pair<std::optional<Customer>, std::optional<QString>> outcome;
    bool answered = false;
    bloc->add(CreateCustomerEvent{std::move(customer),
                                  [&](std::optional<Customer> c, std::optional<QString> e) {
                                    outcome = {std::move(c), std::move(e)};
                                    answered = true;
                                  }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    return outcome;
  }
  qsizetype logged(const QString& request) { return sample.logged(request); }
  std::vector<std::optional<QString>> heldPhones() const {
    std::vector<std::optional<QString>> phones;
    for (const auto& [key, customers] : *bloc->state().mapCustomers)
      for (const Customer& c : customers) phones.push_back(c.phoneNumber);
    return phones;
  }

  zelmora_test::CustomerServiceOfSampleShop sample;
  std::shared_ptr<CustomerInteractor> interactor;
  std::shared_ptr<CustomerBloc> bloc;
  std::shared_ptr<CustomerMetricsCubit> metrics;
};

Customer newCustomer(const QString& first, const QString& phone) {
  Customer c;
  c.firstName = first;
  c.lastName = u"Sample"_s;
  c.phoneNumber = phone;
  return c;
}

TEST_F(CustomerSampleShopTest, TheCustomerServiceListsCreatesAndGivesTheAttributes) {
  start({u"--crm"_s});
  ASSERT_EQ(Config::crmEnabled(), true);
  interactor->clearCaches();

  ASSERT_EQ(loadPage(1), std::nullopt);
  const CustomerState& first = bloc->state();
  EXPECT_EQ(first.status, CustomerStatus::success);
  EXPECT_EQ(first.customerCount(), 20u);
  EXPECT_EQ(first.total, 28);
  EXPECT_EQ(first.overallTotal, 28);
  EXPECT_FALSE(first.hasReachMax);
  ASSERT_FALSE(first.mapCustomers->empty());
  // "@home" and the customer without a first name open the list.
  EXPECT_EQ(first.mapCustomers->front().first, u"#"_s);
  for (std::size_t i = 1; i < first.mapCustomers->size(); ++i)
    EXPECT_LE(PhoneNumberStringExt::compare((*first.mapCustomers)[i - 1].first,
                                            (*first.mapCustomers)[i].first),
              0);
  EXPECT_GE(sample.loggedOnce(u"crm GET /api/v1/kiosk/customers"_s), 1);
  EXPECT_EQ(logged(u"GET /api/v1/kiosk/customers"_s), 0) << "the main host is not asked";

  // The first success loads the definitions (the disabled one dropped, by position) and presets.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !bloc->state().attributeDefinitions.empty() && !bloc->state().isAttributesLoading;
      },
      10000));
  const auto& definitions = bloc->state().attributeDefinitions;
  EXPECT_EQ(definitions.size(), 15u);
  EXPECT_EQ(definitions.front().code, u"internal_ref"_s);
  EXPECT_EQ(definitions.back().code, u"home_location"_s);
  for (const auto& d : definitions) EXPECT_NE(d.code, u"old_member_no"_s);
  QStringList presetKeys;
  for (const auto& p : bloc->state().dynamicSourcePresets) presetKeys << p.key;
  EXPECT_EQ(presetKeys, (QStringList{u"product_categories"_s, u"shops"_s}));
  EXPECT_EQ(interactor->cachedAttributeDefinitions().size(), 15u) << "the enabled ones are asked";

  // The first page's phones in one batch, each answered.
  const auto phones = heldPhones();
  zelmora_test::runTask(metrics->loadFor(phones));
  EXPECT_EQ(sample.loggedOnce(u"POST /api/v1/kiosk/customers/query-metrics -> 200"_s), 1);
  int answered = 0;
  for (const auto& phone : phones) {
    if (!phone || phone->isEmpty()) continue;
    EXPECT_TRUE(metrics->metricsFor(phone)) << phone->toStdString();
    ++answered;
  }
  EXPECT_GT(answered, 15);

  // The second page completes the list; the one after it is empty and ends it.
  ASSERT_EQ(loadPage(std::nullopt), std::nullopt);
  EXPECT_EQ(bloc->state().customerCount(), 28u);
  EXPECT_FALSE(bloc->state().hasReachMax);
  ASSERT_EQ(loadPage(std::nullopt), std::nullopt);
  EXPECT_TRUE(bloc->state().hasReachMax);

  // A create without a shop id takes the signed-in shop's, then the list starts again.
  const auto [made, madeError] = create(newCustomer(u"Noor"_s, u"+14155550199"_s));
  ASSERT_EQ(madeError, std::nullopt);
  ASSERT_TRUE(made);
  EXPECT_FALSE(made->id.value_or(QString()).isEmpty());
  EXPECT_EQ(made->shopId, u"shop-sf"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().total == 29; }, 10000));
  EXPECT_EQ(bloc->state().page, 1);
  EXPECT_EQ(sample.loggedOnce(u"crm POST /api/v1/kiosk/customers -> 200"_s), 1);

  // Jordan Lee's number again.
  const auto [twice, twiceError] = create(newCustomer(u"Jo"_s, u"+14155550123"_s));
  EXPECT_FALSE(twice);
  ASSERT_TRUE(twiceError);
  EXPECT_TRUE(twiceError->contains(u"duplicate_phone_number"_s)) << twiceError->toStdString();
  const auto type = customerErrorFromText(twiceError);
  ASSERT_EQ(type, CustomerErrorType::duplicate_phone_number);
  EXPECT_EQ(msg(*type), u"Duplicated phone number"_s);
}

TEST_F(CustomerSampleShopTest, WithoutTheSwitchTheMainHostListsAndACreateSendsNothing) {
  start({});
  ASSERT_NE(Config::crmEnabled(), true);

  ASSERT_EQ(loadPage(1), std::nullopt);
  EXPECT_EQ(bloc->state().customerCount(), 20u);
  EXPECT_EQ(bloc->state().total, 28);
  EXPECT_GE(sample.loggedOnce(u"GET /api/v1/kiosk/customers -> 200"_s), 1);
  EXPECT_EQ(logged(u"crm "_s), 0) << "the customer service is not asked";

  const auto [made, error] = create(newCustomer(u"Noor"_s, u"+14155550199"_s));
  EXPECT_FALSE(made);
  EXPECT_EQ(error, u"creating a customer needs the customer API"_s);
  EXPECT_EQ(logged(u"POST /api/v1/kiosk/customers"_s), 0);

  // The figures follow the same switch: nothing is asked.
  zelmora_test::runTask(metrics->loadFor(heldPhones()));
  EXPECT_EQ(logged(u"POST /api/v1/kiosk/customers/query-metrics"_s), 0);
  EXPECT_TRUE(metrics->state().empty());
}

}  // namespace
}  // namespace zelmora
