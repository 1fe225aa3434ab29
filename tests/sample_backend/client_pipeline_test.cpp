// The client's own HTTP pipeline and API classes against the sample shop on 127.0.0.1: what
// the backend serves is what the client sends for and decodes, and its expiring tokens drive
// the client's refresh.
#include <gtest/gtest.h>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/common/utils/error_routing.h"
#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/data/datasources/remote/discount_api.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/product_api.h"
#include "app/data/datasources/remote/receipt_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/repositories/app_repository_impl.h"
#include "app/data/repositories/auth_repository_impl.h"
#include "app/data/repositories/discount_repository_impl.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/product_repository_impl.h"
#include "app/data/repositories/receipt_repository_impl.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/presentation/app/shop_realtime.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/cart/cart_interactor.h"
#include "app/presentation/common/cart/cart_sources.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/discount/discount_interactor.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_interactor.h"
#include "app/presentation/features/home/widgets/create_quick_sale_widget.h"
#include "sample_backend/http_server.h"
#include "sample_backend/realtime.h"
#include "sample_shop_fixture.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/mqtt_peers.h"

namespace zelmora_test {
namespace {

// Each test runs the client against a real HTTP server on the loopback address, while the shop
// behind it stays an object in the same process. A test can therefore move the shop's clock or
// read its records directly, yet its client calls still cross a socket. What the client did is
// read back from three records: the request log, the logout count and the shift codes.
class ClientPipelineTest : public SampleShopTest {
 protected:
  // The base part runs first, so the shop is prepared before a request can reach the handler
  // installed here.
  void SetUp() override {
    SampleShopTest::SetUp();
    // The request is logged before the shop answers it, so a refused call leaves a line too. That
    // is what makes the refused, renewed, replayed sequence visible in order. The path is logged
    // as sent, with its percent-encoding still in place.
    server = std::make_unique<sample_backend::SampleHttpServer>([this](const HttpRequest& request) {
      paths.push_back(request.method + ' ' + request.path);
      return shop->handle(request);
    });
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real number is
    // known only after this call, and a failure here keeps the test body from running.
    ASSERT_TRUE(server->listen(0));
    session->onLogout([this] { ++logouts; });
    session->onRenewShift([this](const QString& code) { renewals.push_back(code); });
  }

  // Builds a new pipeline per call, but over the same tokens, device, session and shared sign-in
  // state, so a token set on the fixture is seen by clients made before or after. It reads the
  // server's port and so needs SetUp to have run.
  std::shared_ptr<zelmora::HttpClient> pos() {
    return zelmora::DioClient::setup(
        {.defaultBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server->port()),
         .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
         .callTimeout = std::chrono::milliseconds(5000)});
  }

  std::unique_ptr<sample_backend::SampleHttpServer> server;
  // Requests in order of arrival, as method, space and path. Tests clear it just before the step
  // they examine, so that an exact comparison also proves nothing else was sent.
  std::vector<QByteArray> paths;
  // Shared with the pipeline: a test puts a token in the access field to act as signed in, and
  // reads the write lists to see what a refresh stored.
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  // Counts logout signals. A successful refresh, or a refused sign-in, must leave it at zero.
  int logouts = 0;
  // The codes carried by the shift signal, in order, so both the reason and the number of signals
  // can be checked.
  std::vector<QString> renewals;
};

// Walks the two-step sign-in, then lets the token expire twice. The caller should notice nothing:
// the pipeline renews the token and repeats the call by itself.
TEST_F(ClientPipelineTest, SignInThenAnExpiredTokenIsRefreshedAndTheCallReplayed) {
  const auto client = pos();
  zelmora::AuthApiImpl auth(client);
  zelmora::AppApiImpl app(client, client->baseUrl());
  const Json credentials = {{"brandCode", "ZELCAFE"},
                            {"phoneNumber", "0901000002"},
                            {"password", "222222"},
                            {"deviceUUID", "dev-1"},
                            {"deviceName", "Till 1"}};
  // The first step answers with the shops this account can choose from. The token used below comes
  // from the second step, which sends the credentials again with the chosen shop.
  const auto shops = runTask(auth.login(credentials));
  ASSERT_TRUE(shops.data);
  ASSERT_EQ(shops.data->size(), 2u);

  Json choice = {{"brandCode", "ZELCAFE"},
                 {"phoneNumber", "0901000002"},
                 {"password", "222222"},
                 {"shopId", "shop-sf"}};
  const auto login = runTask(auth.selectShop(choice));
  ASSERT_TRUE(login.data && login.data->token);
  // The API classes are used here without a repository, so the test hands the token over itself.
  // Setting the field is not recorded as a write, which is why the count after the first refresh
  // is exactly one.
  tokens->access = login.data->token;

  const auto profile = runTask(auth.getUserInfo());
  EXPECT_EQ(profile.data->user.id, QStringLiteral("user-cashier"));
  // Dollars show that the answer belongs to the shop picked in the second step.
  EXPECT_EQ(runTask(app.getGeneralSetting()).data->currency, zelmora::Currency::usd);

  // Moves the shop's clock, in milliseconds, by one whole token lifetime, so the token expires
  // with no real waiting. Reaching the lifetime exactly already counts as expired.
  nowMs += kLifetimeSeconds * 1000;
  paths.clear();
  EXPECT_EQ(runTask(app.getGeneralSetting()).data->currency, zelmora::Currency::usd);
  // One call by the caller makes three requests: the refused one, the renewal, and the same
  // request again with the new token. The caller sees just the last answer.
  EXPECT_EQ(paths, (std::vector<QByteArray>{"GET /api/v1/kiosk/management/general-setting",
                                            "POST /api/v1/auth/kiosk/refresh-token",
                                            "GET /api/v1/kiosk/management/general-setting"}));
  ASSERT_EQ(tokens->accessWrites.size(), 1u);
  // The count alone would also pass if the old token were written back, so the value must differ.
  EXPECT_NE(tokens->accessWrites[0], *login.data->token);
  EXPECT_EQ(tokens->refreshWrites.size(), 1u);
  EXPECT_EQ(logouts, 0);

  // The next expiry is renewed with the stored refresh token.
  nowMs += kLifetimeSeconds * 1000;
  EXPECT_TRUE(runTask(auth.getUserInfo()).data);
  EXPECT_EQ(tokens->accessWrites.size(), 2u);
  EXPECT_EQ(logouts, 0);
}

// A 401 also answers an expired token, so this checks that the pipeline tells the two apart: a
// refused sign-in must go to the caller and not set off a refresh.
TEST_F(ClientPipelineTest, AWrongPinReachesTheCallerWithTheErrorKey) {
  zelmora::AuthApiImpl auth(pos());
  // Caught by hand rather than with a throw assertion, because the status and the body of the
  // error are examined afterwards.
  try {
    runTask(auth.login({{"brandCode", "ZELCAFE"},
                        {"phoneNumber", "0901000001"},
                        {"password", "000000"},
                        {"deviceUUID", "dev-1"},
                        {"deviceName", "Till 1"}}));
    FAIL() << "a wrong PIN must fail the call";
  } catch (const zelmora::HttpError& error) {
    EXPECT_EQ(error.statusCode(), 401);
    ASSERT_TRUE(error.response());
    // The error key in the body has to survive the pipeline, since the status alone does not say
    // which sign-in error occurred.
    EXPECT_EQ(zelmora::parseJson(error.response()->body.toStdString())["error"],
              "user_incorrect_password");
  }
  // No logout, no token write and a single request: the pipeline neither tried to renew nor
  // repeated the call.
  EXPECT_EQ(logouts, 0);
  EXPECT_TRUE(tokens->accessWrites.empty());
  EXPECT_EQ(paths, std::vector<QByteArray>{"POST /api/v1/auth/kiosk/login"});
}

// The second check-out finds no open shift. The pipeline must then do two things: fail the call
// for its caller and raise the session's shift signal for whoever listens.
TEST_F(ClientPipelineTest, ClosingAShiftTwiceRaisesTheShiftSignal) {
  tokens->access = QString::fromLatin1(signIn());
  const auto client = pos();
  // Sends a raw request through the client with no API class between, so what follows is the
  // pipeline's own reaction to the answer.
  auto call = [&](QByteArray method, const char* path, const Json& body) {
    zelmora::HttpRequest request;
    request.method = std::move(method);
    request.path = QString::fromUtf8(path);
    request.body = QByteArray::fromStdString(body.dump());
    return runTask(client->fetch(request));
  };
  // Opens a shift first, so that the first check-out has something to close and succeeds.
  EXPECT_EQ(call("POST", "/api/v1/kiosk/management/shift/check-in",
                 {{"shopId", "shop-hcm"}, {"startingCash", 10000000.0}})
                .statusCode,
            200);
  const Json shop = {{"shopId", "shop-hcm"}};
  EXPECT_EQ(call("PUT", "/api/v2/kiosk/management/shift/check-out", shop).statusCode, 200);
  // An ordinary close must stay silent. Checking here also ties the later signal to the second
  // check-out.
  EXPECT_TRUE(renewals.empty());
  EXPECT_THROW(call("PUT", "/api/v2/kiosk/management/shift/check-out", shop), zelmora::HttpError);
  EXPECT_EQ(renewals, std::vector<QString>{QStringLiteral("shift_not_found")});
}

// The product detail over the real repository and store: a combo loaded by id is stored back as
// detailed (the second opening asks nobody), and a configured line is priced from the shop's data.
TEST_F(ClientPipelineTest, ProductDetailLoadsAComboByIdAndPricesAConfiguredLine) {
  using namespace zelmora;
  tokens->access = QString::fromLatin1(signIn());
  // The one store serves both the repository and the cart settings. It outlives the holders made
  // by each opening, which is how a later opening can find the stored product.
  TempDataManager store;
  auto repository =
      std::make_shared<ProductRepositoryImpl>(std::make_shared<ProductApiImpl>(pos()), store.data);
  auto interactor = std::make_shared<ProductInteractorImpl>(repository, nullptr);
  auto settings = std::make_shared<DataManagerCartSettings>(store.data);
  const QString shopId = QStringLiteral("shop-hcm");
  // Makes a fresh holder for each opening, so nothing is carried over in its state and whatever
  // the second opening knows must come from the repository or its store. The wait ends on any
  // outcome other than loading; the check after it tells success from failure.
  auto open = [&](const char* id) {
    auto bloc = std::make_shared<ProductDetailBloc>(settings, interactor);
    bloc->add(GetProductByIdEvent{QString::fromUtf8(id), shopId});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return bloc->state().status != ProductStatus::loading; }, 5000));
    EXPECT_EQ(bloc->state().status, ProductStatus::success) << id;
    return bloc;
  };
  // Looks in the first group only and returns a copy taken from the state passed in. Fetch the
  // item again after an event if its new contents matter. An unknown id throws and so ends the
  // test instead of handing on an empty item.
  auto itemOf = [](const ProductDetailState& s, const char* id) {
    for (const auto& item : s.linkedProductGroups->at(0).linkedProducts)
      if (item.linkedProductId == QString::fromUtf8(id)) return item;
    throw std::runtime_error(id);
  };
  // Searches the options of all the given types; a type without options counts as an empty list.
  // Like the lookup above it returns a copy and throws when nothing matches.
  auto optionOf = [](const std::vector<ProductOptionType>& types, const char* optionId) {
    for (const auto& type : types)
      for (const auto& option : type.productOptions.value_or(std::vector<ProductOption>{}))
        if (option.optionId == QString::fromUtf8(optionId)) return option;
    throw std::runtime_error(optionId);
  };

  paths.clear();
  auto combo = open("hcm-p061");
  ASSERT_TRUE(combo->isCombo());
  EXPECT_EQ(paths, std::vector<QByteArray>{"GET /api/v1/kiosk/catalog/product"});
  // The product may be written to the store after the holder has reported success, so this waits
  // for the detailed copy. Without it the second opening below could still go to the server.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const auto stored = runTask(store.data->getProduct(QStringLiteral("hcm-p061"), shopId));
        return stored && stored->isDetail;
      },
      5000));
  const LinkedProductGroup mains = combo->state().linkedProductGroups->at(0);
  // The group takes one or two items, so the two single picks below fill it exactly.
  EXPECT_EQ(mains.maxTopping, 2);
  EXPECT_EQ(mains.minTopping, 1);
  combo->add(ReduceLinkedProductEvent{itemOf(combo->state(), "hcm-p047"), mains, 1});
  combo->add(ReduceLinkedProductEvent{itemOf(combo->state(), "hcm-p049"), mains, 1});
  EXPECT_FALSE(combo->validate());  // the sticky rice needs its portion
  const LinkedProduct rice = itemOf(combo->state(), "hcm-p049");
  // The two ids at the end say which group and which item inside it the option belongs to, as the
  // option alone does not name them.
  combo->add(ReduceLinkedProductOptionsEvent{optionOf(rice.productOptionTypes, "portion-egg"), true,
                                             mains.id, rice.id});
  EXPECT_TRUE(combo->validate());
  // 60,000 dong and the rice's 5,000 extra; 8 % of it spread over 35,000 and 35,000 + 5,000.
  EXPECT_DOUBLE_EQ(combo->subTotalPrice(), 6500000);
  // Amounts are in hundredths of a dong. The subtotal is (60,000 + 5,000) × 100 = 6,500,000, and 8
  // % of 65,000 dong is 5,200 dong, hence 520,000. The spread has weights 35,000 and 40,000, so
  // the shares are 35/75 and 40/75 of that tax.
  EXPECT_DOUBLE_EQ(combo->taxAmount(), 520000);

  paths.clear();
  // A new holder loads the same combo; the empty log afterwards shows that the stored copy was
  // enough.
  open("hcm-p061");
  EXPECT_TRUE(paths.empty());

  auto cup = open("hcm-p063");
  ASSERT_TRUE(cup->isConfigurableType());
  // The black 350 ml size is selected before any choice is made, so the steps below start from a
  // known combination.
  EXPECT_EQ(cup->state().sizeSelected->id, QStringLiteral("hcm-p063-black-350"));
  const auto types = *cup->state().productOptionTypes;
  EXPECT_EQ(optionOf(types, "cap-500").visibility, ItemVisibilityEnum::visible);
  // Changing the colour keeps the capacity and moves the selected size from black 350 to white
  // 350.
  cup->add(ReduceOptionTypeEvent{optionOf(types, "colour-white"), true});
  EXPECT_EQ(cup->state().sizeSelected->id, QStringLiteral("hcm-p063-white-350"));
  // White 500 ml is not sold: its option shows it before it is chosen.
  EXPECT_EQ(optionOf(*cup->state().productOptionTypes, "cap-500").visibility,
            ItemVisibilityEnum::hidden);
  // Goes back to black first, because 500 ml is offered only with that colour. Options are read
  // from the current state each time, since a choice changes the others, as the hidden 500 ml
  // option just showed.
  cup->add(ReduceOptionTypeEvent{optionOf(*cup->state().productOptionTypes, "colour-black"), true});
  cup->add(ReduceOptionTypeEvent{optionOf(*cup->state().productOptionTypes, "cap-500"), true});
  EXPECT_TRUE(cup->validate());
  cup->add(ReduceProductEvent{2});
  const std::optional<Product> line = cup->reduceProductToCart();
  ASSERT_TRUE(line);
  // The line holds the price of one cup, 290,000 dong, with 10 % tax of 29,000 dong. The quantity
  // of 2 enters the holder's final price: 2 × 29,000,000 = 58,000,000.
  EXPECT_DOUBLE_EQ(line->totalPrice, 29000000);
  EXPECT_DOUBLE_EQ(line->taxAmount, 2900000);
  EXPECT_DOUBLE_EQ(cup->finalPrice(), 58000000);
  std::vector<QString> marked;
  // Collects all marked sizes instead of looking for the right one, so a mark left behind on a
  // size chosen earlier would show up as an extra entry.
  for (const auto& size : line->productSizes)
    if (size.isSelected) marked.push_back(size.id.value_or(QString()));
  EXPECT_EQ(marked, std::vector<QString>{QStringLiteral("hcm-p063-black-500")});
}

// A sign-in through the session holder downloads the shop's template package without holding up
// the sign-in; later failures leave it in place; print log records and a server-rendered shift
// report go through the client's repository.
TEST_F(ClientPipelineTest, ASignInCachesTheShopsTemplatesAndPrintLogsReachTheShop) {
  using namespace zelmora;
  using namespace Qt::Literals::StringLiterals;
  const QString baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
  // The shop builds the links inside its templates from this address, so it must be set before the
  // sign-in that downloads them. The logo check below relies on it.
  shop->setContentBaseUrl(baseUrl);
  TempDataManager store;
  // Unlike the other tests this one uses the real token storage over the store. The client and the
  // sign-in repository are given the same object, so a token saved by one is the token sent by the
  // other.
  auto tokenView = std::make_shared<DataManagerTokenStorage>(store.data);
  runTask(tokenView->load());
  auto client = DioClient::setup(
      {.defaultBaseUrl = baseUrl,
       .auth = {.tokens = tokenView, .device = device, .session = session, .shared = shared},
       .callTimeout = std::chrono::milliseconds(5000)});
  auto auth = std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthApiImpl>(client),
                                                   store.data, tokenView);
  auto shifts = std::make_shared<ShiftRepositoryImpl>(std::make_shared<ShiftApiImpl>(client));
  ReceiptRepositoryOptions receiptOptions;
  receiptOptions.printerV2 = [] { return true; };
  auto receipts = std::make_shared<ReceiptRepositoryImpl>(std::make_shared<ReceiptApiImpl>(client),
                                                          store.data, receiptOptions);
  auto sync = std::make_shared<ReceiptSyncManager>(receipts, store.data);
  UserCubitOptions options;
  // Starts the download and returns at once, so the sign-in does not wait for it. The lambda holds
  // its own reference to the manager, which keeps it alive for the holder's later use.
  options.syncReceiptTemplates = [sync] { unawaited(sync->syncAllTemplatesAsync()); };
  auto user = std::make_shared<UserCubit>(nullptr, auth, shifts, std::move(options));

  // Seeded with a text because an empty value means success: if the callback never ran, the check
  // below would otherwise pass.
  std::optional<QString> loginError = u"not answered"_s;
  runTask(user->login(u"ZELCAFE"_s, u"0901000002"_s, u"222222"_s,
                      [&](std::optional<QString> error) { loginError = error; }));
  ASSERT_EQ(loginError, std::nullopt);
  Shop chosen;
  chosen.shopId = u"shop-sf"_s;
  runTask(user->selectShop(chosen));
  ASSERT_EQ(user->state().status, UserStatus::success);
  // The sign-in has already succeeded here while the download may still be running, so its result
  // has to be polled for.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return store.data->preferences().getCachedReceiptPackage().has_value(); }, 5000));
  const Json customer = runTask(sync->getCachedTemplate(u"customer_receipt"_s));
  EXPECT_EQ(customer["templateType"], "customer_receipt");
  EXPECT_EQ(customer["metaData"]["settings"]["footerText"],
            "Cảm ơn quý khách — Thank you, see you soon!");
  EXPECT_EQ(customer["metaData"]["settings"]["logoUrl"],
            (baseUrl + u"/content/zel-cafe-logo.png"_s).toStdString());
  // The whole sign-in, login and shop choice together, starts the download once, and reading the
  // cached template adds no request.
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "GET /api/v1/receipt-templates/sync-all"), 1);

  const auto package = store.data->preferences().getCachedReceiptPackage();
  // Tries an error answer and an empty one. The sync is awaited here, so the comparison happens
  // after it has ended, and it must neither throw nor replace the package already stored.
  for (auto answer : {sample_backend::SampleShop::TemplateAnswer::failure,
                      sample_backend::SampleShop::TemplateAnswer::empty}) {
    shop->setTemplateAnswer(answer);
    runTask(sync->syncAllTemplatesAsync());
    EXPECT_EQ(store.data->preferences().getCachedReceiptPackage(), package);
  }

  PrintLogRequest record;
  record.printType = u"customer"_s;
  record.printerName = u"Quầy thu ngân"_s;
  record.status = u"success"_s;
  record.printerIp = u"127.0.0.9"_s;
  record.orderId = u"order-1"_s;
  record.productIds = {u"sf-p001"_s};
  EXPECT_EQ(runTask(receipts->logPrint(record)).data, true);
  ASSERT_EQ(shop->printLogs().size(), 1u);
  // The test puts no shop on the record; the shop files it under the one that was signed in to.
  EXPECT_EQ(shop->printLogs()[0]["shopId"], "shop-sf");
  // Compared whole, so the Vietnamese printer name and the product list must also arrive
  // unchanged.
  EXPECT_EQ(shop->printLogs()[0]["record"], record.toJson());

  const auto total = runTask(receipts->getShiftTotalReceipt(u"shift-9"_s));
  ASSERT_TRUE(total.data && total.data->html);
  EXPECT_TRUE(total.data->html->contains(u"Báo cáo tổng ca"_s));
  // This report comes as ready HTML, and the list for the other form stays empty.
  EXPECT_TRUE(total.data->size80.empty());
}

// A manager's visibility change sent by the product detail holder over the real repository
// reaches the sample shop, and the shop's catalogue message comes back on the shop's topic.
TEST_F(ClientPipelineTest, AVisibilityChangeReachesTheShopAndComesBackOnTheCatalogueTopic) {
  using namespace zelmora;
  // The set-up follows the path of a message. The shop hands it to the publisher, which sends it
  // to the broker over TCP; the client listens through the bridge, which carries MQTT over a
  // WebSocket to that same broker. The broker starts first because both others need its port.
  sample_backend::PrivateBroker broker;
  QString error;
  ASSERT_TRUE(broker.start(&error)) << error.toStdString();
  sample_backend::MqttWebSocketBridge bridge(broker.tcpPort());
  ASSERT_TRUE(bridge.listen(0)) << bridge.errorString().toStdString();
  sample_backend::MqttPublisher publisher(broker.tcpPort());
  shop->setPublisher(
      [&](const QString& topic, const QByteArray& payload) { publisher.publish(topic, payload); });
  MqttClientOptions options =
      productionMqttOptions(QStringLiteral("ws://127.0.0.1:%1/mqtt").arg(bridge.port()));
  options.connectTimeout = std::chrono::milliseconds(3000);
  QStringList log;
  // The log has two uses: it shows when the subscriptions are ready, and it is printed when a wait
  // fails.
  options.logSink = [&log](LogLevel, const QString& line) { log << line; };
  std::vector<PublishProductRes> changes;
  ShopRealtimeHooks hooks;
  hooks.syncProduct = [&](const PublishProductRes& result) { changes.push_back(result); };
  ShopRealtime realtime(std::make_unique<MQTTClientManager>(options), QStringLiteral("shop-hcm"),
                        std::move(hooks));
  runTask(realtime.connect());
  // All five subscriptions must stand before the change is sent. Being connected is not enough: a
  // message published before its topic is subscribed could be missed.
  ASSERT_TRUE(waitUntil([&] { return log.filter(QStringLiteral("onSubscribed")).size() == 5; }))
      << log.join(u'\n').toStdString();

  tokens->access = QString::fromLatin1(signIn());
  TempDataManager store;
  auto repository =
      std::make_shared<ProductRepositoryImpl>(std::make_shared<ProductApiImpl>(pos()), store.data);
  auto interactor = std::make_shared<ProductInteractorImpl>(repository, nullptr);
  auto bloc = std::make_shared<ProductDetailBloc>(
      std::make_shared<DataManagerCartSettings>(store.data), interactor);
  // The outer optional says whether the callback has run, the inner one holds its error. A plain
  // optional could not tell success from no answer yet.
  std::optional<std::optional<QString>> outcome;
  UpdateProductVisibilityEvent change;
  change.productId = QStringLiteral("hcm-p002");
  change.visibility = QStringLiteral("unavailable");
  change.shopId = QStringLiteral("shop-hcm");
  change.approvedById = QStringLiteral("manager-1");
  change.callback = [&](std::optional<QString> e) { outcome = e; };
  paths.clear();
  bloc->add(std::move(change));
  ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, std::nullopt);
  EXPECT_EQ(paths, std::vector<QByteArray>{"PUT /api/v1/kiosk/catalog/product/update-status"});
  // The HTTP answer and the catalogue message travel by separate routes, so the message needs its
  // own wait after the callback.
  ASSERT_TRUE(waitUntil([&] { return !changes.empty(); })) << log.join(u'\n').toStdString();
  ASSERT_TRUE(changes[0].data);
  ASSERT_EQ(changes[0].data->products.size(), 1u);
  EXPECT_EQ(changes[0].data->products[0].id, QStringLiteral("hcm-p002"));
  EXPECT_EQ(changes[0].data->products[0].visibility, ItemVisibilityEnum::unavailable);
  bloc->close();
}

// The quick-sale form's request through the catalogue holder and the client's repository: the
// typed dong amount goes as cents, the item comes back taxed for the cart, and the next
// catalogue load lists it.
TEST_F(ClientPipelineTest, AQuickSaleItemIsCreatedAtTheShopAndListedByTheNextLoad) {
  using namespace zelmora;
  tokens->access = QString::fromLatin1(signIn());
  TempDataManager store;
  // This local hides the fixture's shop inside the test. The server's handler still answers from
  // the fixture's one.
  Shop shop;
  shop.shopId = QStringLiteral("shop-hcm");
  shop.timeZone = QStringLiteral("Asia/Ho_Chi_Minh");
  // None of the events below names a shop, so the holder's shop has to be in the store beforehand.
  runTask(store.data->saveShop(shop));
  auto repository =
      std::make_shared<ProductRepositoryImpl>(std::make_shared<ProductApiImpl>(pos()), store.data);
  auto interactor = std::make_shared<ProductInteractorImpl>(repository, nullptr);
  auto bloc = std::make_shared<ProductBloc>(store.data, interactor, nullptr, [] { return false; });

  CreateProductRequest request;
  request.name = QStringLiteral("Khăn lạnh");
  // The dot separates thousands here: 50.000 is fifty thousand dong, which becomes 5,000,000 in
  // hundredths.
  request.price = quickSalePriceCents(QStringLiteral("50.000"), Currency::vnd);
  std::optional<std::optional<QString>> error;
  std::optional<Product> made;
  paths.clear();
  // The 8 is the tax rate in percent, as the item's tax shows below. The callback delivers the
  // error and the made item together.
  bloc->add(CreateProductEvent{request, 8, [&](std::optional<QString> e, std::optional<Product> p) {
                                 error = e;
                                 made = p;
                               }});
  ASSERT_TRUE(waitUntil([&] { return error.has_value(); }));
  EXPECT_EQ(*error, std::nullopt);
  ASSERT_TRUE(made && made->id);
  EXPECT_EQ(paths, std::vector<QByteArray>{"POST /api/v1/kiosk/catalog/products"});
  EXPECT_EQ(made->name, QStringLiteral("Khăn lạnh"));
  EXPECT_DOUBLE_EQ(made->price, 5000000);
  EXPECT_EQ(made->tax, 8.0);
  // 8 % of 5,000,000 is 400,000: the tax is reckoned on top of the typed price, which stays as it
  // was.
  EXPECT_DOUBLE_EQ(made->taxAmount, 400000);
  EXPECT_TRUE(made->isCreateQuickly);

  std::optional<std::optional<QString>> loaded;
  bloc->add(GetProductsEvent{[&](std::optional<QString> e) { loaded = e; }, true});
  ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }));
  EXPECT_EQ(*loaded, std::nullopt);
  const auto& products = *bloc->state().products;
  // Matched by id, so another product with the same name could not pass for it.
  EXPECT_TRUE(std::any_of(products.begin(), products.end(),
                          [&](const Product& p) { return p.id == made->id; }));
  bloc->close();
}

}  // namespace
}  // namespace zelmora_test

namespace zelmora_test {
namespace {

// The shop's price session at the sample shop's own time (2026-01-01).
class SampleShopCartSettings final : public zelmora::CartSettings {
 public:
  // The value counts microseconds since 1970. A fixed clock keeps the price session at the shop's
  // date, so the result does not depend on the day the test runs.
  zelmora::FixedClock clock{1'767'225'600'000'000};  // 2026-01-01, the sample shop's start
  zelmora::PriceSession priceSession() override {
    zelmora::PriceSession session;
    session.shopId = QStringLiteral("shop-hcm");
    // The session points at this object's clock and does not own it, so the settings must outlive
    // the sessions they hand out.
    session.clock = &clock;
    return session;
  }
  zelmora::Currency currency() override { return zelmora::Currency::vnd; }
};

// The cart and discount holders over the real repositories: a cart of the sample customer is
// offered that customer's discount and coupon, takes a code that must travel encoded, and is
// priced by the shop.
TEST_F(ClientPipelineTest, TheSampleCustomersCartListsTheirDiscountTakesACouponAndIsPriced) {
  using namespace zelmora;
  tokens->access = QString::fromLatin1(signIn());
  TempDataManager store;
  const auto client = pos();
  // One discount repository serves both the discount holder and the cart's interactor, and all the
  // API classes share one client.
  auto discounts =
      std::make_shared<DiscountRepositoryImpl>(std::make_shared<DiscountApiImpl>(client));
  auto discountBloc =
      std::make_shared<DiscountBloc>(std::make_shared<DiscountInteractorImpl>(discounts));
  auto interactor = std::make_shared<CartInteractorImpl>(
      std::make_shared<OrderRepositoryImpl>(std::make_shared<OrderApiImpl>(client), nullptr),
      std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthApiImpl>(client), store.data,
                                           nullptr),
      std::make_shared<AppRepositoryImpl>(std::make_shared<AppApiImpl>(client, client->baseUrl()),
                                          nullptr),
      discounts);
  auto cart = std::make_shared<CartBloc>(std::make_shared<cart_test::RecordingAnalytics>(),
                                         std::make_shared<SampleShopCartSettings>(), discountBloc,
                                         interactor, std::make_shared<cart_test::FakeCatalogue>());
  cart->add(InitCartEvent{});
  // The line's own 4000000 does not enter the expected discount, which is built on the shop's
  // 29,000 dong. The test would therefore notice if the cart's figure were used for pricing.
  cart->add(AddItemEvent{cart_test::line("hcm-p002", 4000000, 3), false, {}});
  Customer customer;
  customer.id = QStringLiteral("cust-anh");
  customer.phoneNumber = QStringLiteral("0912345678");
  cart->add(UpdateCustomerCartEvent{customer});

  // Asks with the same phone number as the cart's customer, which is what brings the customer's
  // own offers into the answer.
  discountBloc->add(GetDiscountEvent{.shopId = QStringLiteral("shop-hcm"),
                                     .customerPhone = customer.phoneNumber});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return discountBloc->state().status == DiscountStatus::success; }, 5000));
  std::optional<Discount> member;
  // Picks the discount by its customer flag, not by id, so the id check below proves that the flag
  // was decoded for the right one.
  for (const auto& d : *discountBloc->state().discounts)
    if (d.isCustomerDiscount.value_or(false)) member = d;
  ASSERT_TRUE(member);
  EXPECT_EQ(member->id, QStringLiteral("hcm-d-member"));
  std::vector<QString> coupons;
  for (const auto& c : *discountBloc->state().coupons)
    coupons.push_back(c.couponCode.value_or(QString()));
  EXPECT_EQ(coupons, (std::vector<QString>{QStringLiteral("ZEL10"), QStringLiteral("A/B?%"),
                                           QStringLiteral("ANH5")}));

  // A wrong code is refused as the shop's "not found"; the symbol code arrives whole.
  std::optional<QString> outcome = QStringLiteral("not called");
  // Success is reported as an empty value, so the wait looks for a change from the seeded text and
  // not for a value.
  cart->add(CartGetCouponEvent{[&](std::optional<QString> e) { outcome = e; },
                               QStringLiteral("NOPE"), std::nullopt});
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome != QStringLiteral("not called"); }, 5000));
  EXPECT_EQ(outcome, QStringLiteral("coupon_not_found"));
  paths.clear();
  outcome = QStringLiteral("not called");
  cart->add(CartGetCouponEvent{[&](std::optional<QString> e) { outcome = e; },
                               QStringLiteral("A/B?%"), std::nullopt});
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome != QStringLiteral("not called"); }, 5000));
  EXPECT_EQ(outcome, std::nullopt);
  ASSERT_FALSE(paths.empty());
  // The slash, question mark and percent sign must travel as %2F, %3F and %25. Left raw, the slash
  // would split the path and the question mark would begin a query. Only the first request is
  // compared, since pricing calls may follow it.
  EXPECT_EQ(paths.front(), QByteArray("GET /api/v1/kiosk/management/discount-coupon/A%2FB%3F%25"));
  ASSERT_TRUE(cart->activeCart().coupon);
  EXPECT_EQ(cart->activeCart().coupon->id, QStringLiteral("hcm-c-slash"));

  // Three at the catalogue's 29,000 dong, 80,555.56 net of their 8 % tax: 10 % of it for the
  // member (8,056 dong) and the coupon's 5,000 dong by its share net of tax (4,629.63), so that
  // with the tax it takes off 5,000 dong, as the shop prices it.
  cart->add(UpdateDiscountEvent{*member});
  // Waits for the final amount itself, because the cart may pass through others while it is priced
  // again. In dong, 8,056 + 4,629.63 = 12,685.63, which is 1,268,563 in hundredths.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().discountAmount == 1268563; }, 5000))
      << cart->activeCart().discountAmount;
  // Searched for anywhere in the log, as its place among the other calls is not fixed.
  EXPECT_NE(
      std::find(paths.begin(), paths.end(), QByteArray("POST /api/v1/kiosk/order/apply-discount")),
      paths.end());
  // The cart was built over the discount holder, so it is closed first.
  cart->close();
  discountBloc->close();
}

}  // namespace
}  // namespace zelmora_test
