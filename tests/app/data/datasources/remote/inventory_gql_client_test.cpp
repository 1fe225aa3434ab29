// The inventory GraphQL client against a server on 127.0.0.1: the links' headers, the body,
// the failures a result carries, the request log line and the shared token refresh.
#include <gtest/gtest.h>

#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/common/di/api_module.h"
#include "app/common/di/service_locator.h"
#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/datasources/remote/inventory/inventory_graphql_client.h"
#include "app/env/env.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Exercises GqlClient from the headers to the token refresh, with the fixture's server recording
// what arrives. A test sets tokens and the user's tenant, installs an answer, runs an operation
// and then reads the GqlResult, the recorded requests or the captured log. Failures are expected
// inside the result and not as exceptions, so a throw from a query fails the test. The refresh
// tests add a server that accepts one renewed token, and hold its refresh answer back so that
// several calls wait at the same time.
constexpr const char* kPath = "/inventory/graphql";
constexpr const char* kRefreshPath = "/api/v1/auth/kiosk/refresh-token";
constexpr const char* kUnitsQuery = "query GetUnits { getAllUnits { id name __typename } }";
constexpr const char* kUnitsAnswer =
    R"({"data":{"getAllUnits":[{"id":"u1","name":"kg","__typename":"Unit"}]}})";

// Tokens use the URL alphabet without padding, so a reader has to handle "-", "_" and the missing
// "=" signs.
QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Joins header, payload and a third part with dots. The third part is the same for every payload;
// the tests vary only the claims.
QString jwt(const QByteArray& payload) {
  return QString::fromLatin1(base64Url(R"({"alg":"none","typ":"JWT"})") + '.' + base64Url(payload) +
                             ".c2lnbmF0dXJl");
}

// Its base64url text holds "-" and "_" and needs "==" restored.
constexpr const char* kUrlSafePayload = R"({"tenantId":"T-url","n":" ~~~???"})";

// Every message of the "InventoryGQL" category while it lives, with the category turned on.
class GqlLogCapture {
 public:
  // The list outlives the object, so it is emptied here before the handler goes in; otherwise
  // lines from an earlier capture would be counted.
  explicit GqlLogCapture(bool enable) {
    if (enable) QLoggingCategory::setFilterRules(QStringLiteral("InventoryGQL.debug=true"));
    lines().clear();
    previous_ = qInstallMessageHandler(&handle);
  }
  // Puts back the earlier handler and clears the filter rules, so that the next capture starts
  // with the category as it is by default.
  ~GqlLogCapture() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  // Static because Qt takes a plain function as handler, which cannot carry an object. Captures
  // therefore share one list and must not overlap.
  static QStringList& lines() {
    static QStringList captured;
    return captured;
  }

 private:
  static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // The category may be null, so it is tested first; wrapping it in a QByteArray compares the
    // characters and not the pointers. Messages of other categories are dropped while the capture
    // lives.
    if (context.category && QByteArray(context.category) == GqlClient::kLogCategory)
      lines() << message;
  }
  QtMessageHandler previous_ = nullptr;
};

class InventoryGqlTest : public NetworkFixture {
 protected:
  // The tenant is given as a function that reads userTenant when called, so a test can change the
  // user after building the client. With a refresh limit of 3000 ms, a test that holds the refresh
  // has to release it before then.
  GqlClient::Options options() {
    return {.endpoint = server.baseUrl() + QLatin1String(kPath),
            .tokens = tokens,
            .defaultTenant = [this] { return userTenant; },
            .refreshBaseUrl = server.baseUrl(),
            .session = session,
            .shared = shared,
            .timeout = GqlClient::kTimeout,
            .refreshTimeout = std::chrono::milliseconds(3000)};
  }
  // Each call builds a new client, but they all receive the same `shared` object from the fixture.
  std::unique_ptr<GqlClient> client() { return std::make_unique<GqlClient>(options()); }
  void answer(CannedResponse response) { server.route("POST", kPath, std::move(response)); }
  // Needs a recorded request, as it takes the latest one.
  RecordedRequest lastCall() { return server.requestsTo("POST", kPath).back(); }

  std::optional<QString> userTenant;
};

// Goes through the sources of the tenant header: the token's claim comes first, then the user's
// tenant, then an empty value.
TEST_F(InventoryGqlTest, TenantAndAuthorizationHeadersFollowTokenAndUser) {
  const QString claimed = jwt(R"({"sub":"u1","tenantId":"T1"})");
  const QString urlSafe = jwt(kUrlSafePayload);
  const QString urlSafePart = urlSafe.section(u'.', 1, 1);
  ASSERT_TRUE(urlSafePart.contains(u'-') && urlSafePart.contains(u'_'));
  // The payload is 34 bytes, which makes 46 characters without padding; 46 % 4 = 2 means two "="
  // are missing. The checks make sure the row really covers the special characters and the
  // padding.
  ASSERT_EQ(urlSafePart.size() % 4, 2);
  struct Case {
    const char* name;
    std::optional<QString> token;
    std::optional<QString> user;
    QByteArray tenant;
    // No value means the header must be absent, which differs from a header with an empty token.
    std::optional<QByteArray> authorization;
  };
  // A claim counts only as non-empty text: the number 42, an empty string, a payload that is a
  // list and a token that is no JWT all fall back to the user's T2.
  const std::vector<Case> cases = {
      {"claim over user", claimed, QStringLiteral("T2"), "T1", "Bearer " + claimed.toLatin1()},
      {"not a JWT", QStringLiteral("abc"), QStringLiteral("T2"), "T2", QByteArray("Bearer abc")},
      {"no user, no claim", jwt(R"({"sub":"u1"})"), std::nullopt, "",
       "Bearer " + jwt(R"({"sub":"u1"})").toLatin1()},
      {"no token", std::nullopt, QStringLiteral("T2"), "T2", std::nullopt},
      // Sent as "Bearer "; the trailing space is not part of the value as received.
      {"empty token", QString(), QStringLiteral("T2"), "T2", QByteArray("Bearer")},
      {"base64url payload", urlSafe, QStringLiteral("T2"), "T-url", "Bearer " + urlSafe.toLatin1()},
      {"numeric claim", jwt(R"({"tenantId":42})"), QStringLiteral("T2"), "T2",
       "Bearer " + jwt(R"({"tenantId":42})").toLatin1()},
      {"empty claim", jwt(R"({"tenantId":""})"), QStringLiteral("T2"), "T2",
       "Bearer " + jwt(R"({"tenantId":""})").toLatin1()},
      {"payload not an object", jwt(R"(["T1"])"), QStringLiteral("T2"), "T2",
       "Bearer " + jwt(R"(["T1"])").toLatin1()},
  };
  answer(CannedResponse::json(200, kUnitsAnswer));
  // One client serves all rows, so token and tenant must be read anew for each request.
  auto gql = client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tokens->access = c.token;
    userTenant = c.user;
    const GqlResult result = runTask(gql->query(QString::fromLatin1(kUnitsQuery)));
    EXPECT_FALSE(result.hasException());
    const RecordedRequest call = lastCall();
    // Counted without regard to case, so a second header spelled differently would be noticed. It
    // must be there exactly once, even when its value is empty.
    int tenantHeaders = 0;
    for (const auto& [name, value] : call.headers)
      tenantHeaders += name.compare("x-tenant-id", Qt::CaseInsensitive) == 0;
    EXPECT_EQ(tenantHeaders, 1);
    EXPECT_EQ(call.header("x-tenant-id"), c.tenant);
    EXPECT_EQ(call.header("Authorization"), c.authorization);
  }
}

TEST_F(InventoryGqlTest, PostsTheFixedBodyAndHeadersAndReturnsTheData) {
  tokens->access = QStringLiteral("tok");
  userTenant = QStringLiteral("T2");
  answer(CannedResponse::json(200, kUnitsAnswer));
  // The temporary client lives until the end of the whole expression, and runTask has finished the
  // call by then.
  const GqlResult result = runTask(
      client()->query(QStringLiteral("query GetUnit($id: ID!) { unit(id: $id) { id __typename } }"),
                      Json{{"id", "u\"1"}}));
  ASSERT_FALSE(result.hasException());
  EXPECT_EQ(result.dataJson(), parseJson(kUnitsAnswer)["data"]);

  const RecordedRequest call = lastCall();
  EXPECT_EQ(call.method, "POST");
  // Compared byte for byte: operationName is null although the query has a name, and the quote
  // inside the id is escaped.
  EXPECT_EQ(
      call.body,
      QByteArray(R"({"operationName":null,"variables":{"id":"u\"1"},)"
                 R"("query":"query GetUnit($id: ID!) { unit(id: $id) { id __typename } }"})"));
  // Picks out the client's four headers in the order received and leaves aside those the network
  // library adds. Names are compared with their case, so "Content-type" must be spelled just so.
  std::vector<std::pair<QByteArray, QByteArray>> ours;
  for (const auto& [name, value] : call.headers)
    for (const char* mine : {"Content-type", "Accept", "x-tenant-id", "Authorization"})
      if (name == mine) ours.emplace_back(name, value);
  const std::vector<std::pair<QByteArray, QByteArray>> expected = {
      {"Content-type", "application/json"},
      {"Accept", "*/*"},
      {"x-tenant-id", "T2"},
      {"Authorization", "Bearer tok"}};
  EXPECT_EQ(ours, expected);

  runTask(client()->mutate(QStringLiteral("mutation M { m }")));
  // Without variables the body holds an empty object, not null.
  EXPECT_EQ(lastCall().body,
            QByteArray(R"({"operationName":null,"variables":{},"query":"mutation M { m }"})"));
}

// Covers the three ways an answer fails: by its status, by a body that is no GraphQL answer, and
// by errors listed in a well-formed one.
TEST_F(InventoryGqlTest, EveryFailureArrivesInTheResultWithoutData) {
  using Kind = GqlLinkException::Kind;
  struct Case {
    const char* name;
    CannedResponse response;
    std::optional<Kind> kind;  // none: GraphQL errors
    std::optional<int> status;
  };
  CannedResponse redirect{302, "", {{"Location", "/elsewhere"}}, 0, false};
  // The status is judged before the body: a 500 holding "data" is still a server failure.
  // Unreadable bodies carry no status, and the body of 20000 opening brackets has to end as an
  // ordinary unreadable result.
  const std::vector<Case> cases = {
      {"redirect not followed", redirect, Kind::server, 302},
      {"401 with nothing to renew", CannedResponse::json(401, R"({"data":{}})"), Kind::server, 401},
      {"500", CannedResponse::json(500, R"({"data":{}})"), Kind::server, 500},
      {"a list", CannedResponse::json(200, "[]"), Kind::unreadable, std::nullopt},
      {"an empty object", CannedResponse::json(200, "{}"), Kind::unreadable, std::nullopt},
      {"errors not a list", CannedResponse::json(200, R"({"data":{},"errors":"x"})"),
       Kind::unreadable, std::nullopt},
      {"not JSON", CannedResponse::json(200, "<html>"), Kind::unreadable, std::nullopt},
      {"nested too deep", CannedResponse::json(200, QByteArray(20000, '[')), Kind::unreadable,
       std::nullopt},
      {"data beside errors",
       CannedResponse::json(
           200,
           R"({"data":{"a":1},"errors":[{"message":"code_already_exists","locations":[{"line":1,"column":3}],"path":["createUnit"],"extensions":{"code":"code_already_exists"}},{"message":"second"}]})"),
       std::nullopt, std::nullopt},
  };
  // The target would answer with valid data, so following the redirect would turn the first row
  // into a success; the count after the loop confirms it was not called.
  server.route("GET", "/elsewhere", CannedResponse::json(200, kUnitsAnswer));
  auto gql = client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.response);
    const GqlResult result = runTask(gql->query(QString::fromLatin1(kUnitsQuery)));
    ASSERT_TRUE(result.hasException());
    // Holds for the last row too: data that arrives beside errors is dropped.
    EXPECT_FALSE(result.data());
    const GqlException& exception = *result.exception();
    if (c.kind) {
      ASSERT_TRUE(exception.linkException);
      EXPECT_EQ(exception.linkException->kind, *c.kind);
      EXPECT_EQ(exception.linkException->status, c.status);
      // A failure is either of the link or a list of GraphQL errors, and the branches check that
      // the other side is empty.
      EXPECT_TRUE(exception.graphqlErrors.empty());
      EXPECT_TRUE(exception.toString().startsWith(gqlLinkKindName(*c.kind) + ": "))
          << exception.toString().toStdString();
    } else {
      EXPECT_FALSE(exception.linkException);
      ASSERT_EQ(exception.graphqlErrors.size(), 2u);
      const GqlError& first = exception.graphqlErrors[0];
      EXPECT_EQ(first.message, "code_already_exists");
      EXPECT_EQ(first.locations, Json::parse(R"([{"line":1,"column":3}])"));
      EXPECT_EQ(first.path, Json::parse(R"(["createUnit"])"));
      EXPECT_EQ(first.extensions, Json::parse(R"({"code":"code_already_exists"})"));
      // The second error has nothing but a message; its missing extensions read as a null value.
      EXPECT_TRUE(exception.graphqlErrors[1].extensions.is_null());
      // The messages are joined with "; " and have no kind in front, unlike link failures.
      EXPECT_EQ(exception.toString(), "code_already_exists; second");
    }
  }
  EXPECT_EQ(server.countOf("GET", "/elsewhere"), 0);

  // An empty list of errors is success, and a null data is success without data.
  answer(CannedResponse::json(200, R"({"data":{"a":1},"errors":[]})"));
  GqlResult ok = runTask(gql->query(QString::fromLatin1(kUnitsQuery)));
  EXPECT_FALSE(ok.hasException());
  EXPECT_EQ(ok.dataJson(), Json::parse(R"({"a":1})"));
  answer(CannedResponse::json(200, R"({"data":null})"));
  ok = runTask(gql->query(QString::fromLatin1(kUnitsQuery)));
  EXPECT_FALSE(ok.hasException());
  // No exception and yet no data, so a caller has to test for data separately before reading it.
  EXPECT_FALSE(ok.data());
}

// A number that would go out as null or as an amount no one meant fails the operation before
// anything is sent; a negative amount (a stock take's difference) goes out as it is.
TEST_F(InventoryGqlTest, AVariableThatIsNotAFiniteBoundedAmountIsNeverSent) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Json variables;
    const char* at;  // none: sent
  };
  // 1e13 goes out and 1e15 does not, although both are finite, so the limit lies between them.
  // strtod turns "1e309" into infinity because it is beyond the range of a double. The nested row
  // shows that the check goes down into objects and lists.
  const std::vector<Case> cases = {
      {"NaN quantity", Json{{"quantity", std::nan("")}}, "quantity"},
      {"infinite price", Json{{"price", inf}}, "price"},
      {"minus infinity", Json{{"price", -inf}}, "price"},
      {"1e309 read as text", Json{{"price", std::strtod("1e309", nullptr)}}, "price"},
      {"1e15", Json{{"input", Json{{"items", Json::array({Json{{"price", 1e15}}})}}}},
       "input.items[0].price"},
      {"a stock take's difference", Json{{"quantity", -2.5}, {"price", 1e13}}, nullptr},
  };
  answer(CannedResponse::json(200, R"({"data":{"m":1}})"));
  auto gql = client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The server keeps its records from row to row, so the count before the call is the reference
    // for "nothing sent".
    const int before = server.countOf("POST", kPath);
    const GqlResult result = runTask(gql->mutate(QStringLiteral("mutation M { m }"), c.variables));
    if (!c.at) {
      EXPECT_FALSE(result.hasException());
      EXPECT_EQ(parseJson(lastCall().body.toStdString())["variables"], c.variables);
      continue;
    }
    EXPECT_EQ(server.countOf("POST", kPath), before) << "nothing sent";
    ASSERT_TRUE(result.hasException());
    EXPECT_FALSE(result.data());
    ASSERT_TRUE(result.exception()->linkException);
    // The failure is made by the client itself, so its kind is neither server nor network.
    EXPECT_EQ(result.exception()->linkException->kind, GqlLinkException::Kind::other);
    // The message names the place of the number, for instance at "input.items[0].price", counting
    // list items from zero.
    EXPECT_TRUE(result.exception()->toString().contains(
        QStringLiteral("at \"%1\"").arg(QString::fromLatin1(c.at))))
        << result.exception()->toString().toStdString();
  }
}

TEST_F(InventoryGqlTest, LargeAnswerIsReadByTheFastParserToTheSameData) {
  QByteArray body = R"({"data":{"getAllUnits":[)";
  for (int i = 0; i < 3000; ++i)
    body += (i ? "," : "") + QByteArray(R"({"id":"u)") + QByteArray::number(i) +
            R"(","name":"Đơn vị","__typename":"Unit"})";
  body += "]}}";
  // Makes sure the body is large enough for the fast parser; with a shorter one the test would
  // pass without touching it.
  ASSERT_TRUE(readsFast(static_cast<std::size_t>(body.size())));
  answer(CannedResponse::json(200, body));
  const GqlResult result = runTask(client()->query(QString::fromLatin1(kUnitsQuery)));
  ASSERT_FALSE(result.hasException());
  ASSERT_TRUE(result.data());
  // No tree behind the data shows that the fast path was taken. The next line then compares the
  // content with the ordinary parser's result.
  EXPECT_EQ(result.data()->tree(), nullptr);
  EXPECT_EQ(result.dataJson(), parseJson(body.toStdString())["data"]);
}

TEST_F(InventoryGqlTest, SilentServerAndRefusedEndpointsFailAsTransportFailures) {
  // The held request is recorded but gets no answer, so the client's 300 ms limit has to end it.
  // It is the one request counted further down.
  server.hold("POST", kPath);
  GqlClient::Options shortened = options();
  shortened.timeout = std::chrono::milliseconds(300);
  const GqlResult silent = runTask(GqlClient(shortened).query(QString::fromLatin1(kUnitsQuery)));
  ASSERT_TRUE(silent.hasException());
  EXPECT_EQ(silent.exception()->linkException->kind, GqlLinkException::Kind::network);

  tokens->access = QStringLiteral("tok-secret-value");
  for (const QString& endpoint : {QString(), QStringLiteral("http://inventory.example/graphql"),
                                  QStringLiteral("ftp://127.0.0.1/graphql")}) {
    SCOPED_TRACE(endpoint.toStdString());
    GqlClient::Options refused = options();
    refused.endpoint = endpoint;
    GqlLogCapture log(true);
    const GqlResult result = runTask(GqlClient(refused).query(QString::fromLatin1(kUnitsQuery)));
    ASSERT_TRUE(result.hasException());
    EXPECT_EQ(result.exception()->linkException->kind, GqlLinkException::Kind::other);
    // Logging is on and still no line appears, so the endpoint is refused before the request is
    // logged.
    EXPECT_TRUE(GqlLogCapture::lines().isEmpty());
  }
  EXPECT_EQ(server.countOf("POST", kPath), 1);

  // A token store that cannot be read fails the request in its result, nothing sent.
  struct BrokenTokens : FakeTokens {
    // Only the reading of the access token is replaced; the exception has to come back inside the
    // result, with its text after "other: ".
    std::optional<QString> readAccessToken() override {
      throw std::runtime_error("keyring locked");
    }
  };
  GqlClient::Options broken = options();
  broken.tokens = std::make_shared<BrokenTokens>();
  const GqlResult unread = runTask(GqlClient(broken).query(QString::fromLatin1(kUnitsQuery)));
  ASSERT_TRUE(unread.hasException());
  EXPECT_EQ(unread.exception()->linkException->kind, GqlLinkException::Kind::other);
  EXPECT_EQ(unread.exception()->toString(), "other: keyring locked");
  EXPECT_EQ(server.countOf("POST", kPath), 1);
}

// Compares whole log lines with a token and tenant, then without a token, then with the category
// left off. Each capture has its own block, so it is gone before the next one is made.
TEST_F(InventoryGqlTest, LogLineIsTheMaskedCurlCommandAndOnlyWhenTurnedOn) {
  const QString token = jwt(R"({"sub":"u1","tenantId":"T1"})");
  tokens->access = token;
  userTenant = QStringLiteral("T2");
  answer(CannedResponse::json(200, kUnitsAnswer));
  const QString endpoint = server.baseUrl() + QLatin1String(kPath);
  // Backslash, line break and two spaces: the command goes on over several lines as a shell reads
  // it.
  const QString sep = QStringLiteral(" \\\n  ");
  auto gql = client();
  {
    GqlLogCapture log(true);
    runTask(gql->query(QString::fromLatin1(kUnitsQuery)));
    runTask(gql->mutate(QStringLiteral("mutation U($n: String!) { u(name: $n) }"),
                        Json{{"n", "Sữa \"tươi\""}}));
    const QStringList lines = GqlLogCapture::lines();
    ASSERT_EQ(lines.size(), 2);
    // The token is replaced by eight asterisks whatever its length, and the tenant shown is T1
    // from the claim, not the user's T2.
    const QString head = QStringLiteral("\n\U0001F536 GraphQL cURL:\ncurl -X POST") + sep +
                         QStringLiteral("-H \"Authorization: Bearer ********\"") + sep +
                         QStringLiteral("-H \"x-tenant-id: T1\"") + sep +
                         QStringLiteral("-H \"Content-Type: application/json\"") + sep;
    EXPECT_EQ(
        lines[0].toStdString(),
        (head + QStringLiteral(R"(-d "{\"operationName\":null,\"variables\":{},\"query\":\")") +
         QLatin1String(kUnitsQuery) + QStringLiteral(R"(\"}")") + sep + u'"' + endpoint +
         QStringLiteral("\"\n"))
            .toStdString());
    EXPECT_EQ(lines[1].toStdString(),
              (head +
               QStringLiteral(
                   R"(-d "{\"operationName\":null,\"variables\":{\"n\":\"Sữa \\"tươi\\"\"},)") +
               QStringLiteral(R"(\"query\":\"mutation U($n: String!) { u(name: $n) }\"}")") + sep +
               u'"' + endpoint + QStringLiteral("\"\n"))
                  .toStdString());
    // The middle part of the token holds the claims, so it must not turn up anywhere in a line,
    // masked header or not.
    for (const QString& line : lines) EXPECT_FALSE(line.contains(token.section(u'.', 1, 1)));
  }
  {
    tokens->access.reset();
    GqlLogCapture log(true);
    runTask(gql->query(QString::fromLatin1(kUnitsQuery)));
    ASSERT_EQ(GqlLogCapture::lines().size(), 1);
    // Without a token just the content type is left in the line; there is no tenant either, though
    // T2 is still set for the user.
    EXPECT_EQ(GqlLogCapture::lines()[0].count(QStringLiteral("-H ")), 1);
    EXPECT_TRUE(GqlLogCapture::lines()[0].contains("-H \"Content-Type: application/json\""));
  }
  {
    tokens->access = token;
    GqlLogCapture log(false);
    runTask(gql->query(QString::fromLatin1(kUnitsQuery)));
    EXPECT_TRUE(GqlLogCapture::lines().isEmpty());
  }
}

// Builds the client through the locator, as ApiModule wires it, with the token store and the
// tenant source registered before the module runs.
TEST_F(InventoryGqlTest, ApiModuleBuildsOneClientWhoseTenantFollowsTheSignedInUser) {
  EnvModel env = builtInEnv();
  env.baseUrl = server.baseUrl();
  env.inventoryBaseUrl = server.baseUrl() + QLatin1String(kPath);
  ServiceLocator locator;
  locator.registerSingleton<TokenStorage>(tokens);
  QString signedIn = QStringLiteral("tenant-a");
  // The source keeps a reference to `signedIn`, so changing the variable later stands for another
  // user without building anything again.
  locator.registerSingleton<InventoryTenantSource>(std::make_shared<InventoryTenantSource>(
      InventoryTenantSource{[&signedIn]() -> std::optional<QString> { return signedIn; }}));
  runTask(ApiModule(env).provides(locator));

  const auto first = locator.get<InventoryGraphQLClient>()->client();
  // Compares pointers: a second lookup must lead to the same client, not to an equal one.
  EXPECT_EQ(locator.get<InventoryGraphQLClient>()->client(), first);
  EXPECT_EQ(first->endpoint(), env.inventoryBaseUrl);

  answer(CannedResponse::json(200, kUnitsAnswer));
  // "abc" holds no claim, so the tenant has to come from the registered source.
  tokens->access = QStringLiteral("abc");
  runTask(first->query(QString::fromLatin1(kUnitsQuery)));
  EXPECT_EQ(lastCall().header("x-tenant-id"), QByteArray("tenant-a"));
  signedIn = QStringLiteral("tenant-b");  // signed out, another user signed in
  runTask(first->query(QString::fromLatin1(kUnitsQuery)));
  EXPECT_EQ(lastCall().header("x-tenant-id"), QByteArray("tenant-b"));
}

// Starts with tokens the server no longer accepts, so the first attempt of each call gets a 401
// and must go through the refresh. The GraphQL path and the REST path follow the same rule and
// accept "new-access" alone. The inner function keeps its own copy of the body, because the
// parameter it comes from is gone once the constructor ends.
class InventoryGqlRefreshTest : public InventoryGqlTest {
 protected:
  InventoryGqlRefreshTest() {
    tokens->access = QStringLiteral("old-access");
    tokens->refresh = QStringLiteral("old-refresh");
    const auto renewedOnly = [](const QByteArray& ok) {
      return [ok](const RecordedRequest& r) {
        if (r.header("Authorization") == QByteArray("Bearer new-access"))
          return CannedResponse::json(200, ok);
        return CannedResponse::json(401, R"({"message":"token_expired"})");
      };
    };
    server.route("POST", kPath, renewedOnly(kUnitsAnswer));
    server.route("GET", "/api/v1/kiosk/orders", renewedOnly(R"({"data":"ok","isSuccess":true})"));
  }
};

// Two GraphQL calls and one REST call run at once, to show that both clients wait on one refresh
// instead of starting their own.
TEST_F(InventoryGqlRefreshTest, ConcurrentCallsJoinTheRestPipelinesOneRefreshAndReplayOnce) {
  server.route("POST", kRefreshPath,
               CannedResponse::json(200, R"({"data":{"token":"new-access","refreshToken":"r2"}})"));
  // Held so that the first 401 cannot be settled before the other calls have had theirs.
  server.hold("POST", kRefreshPath);
  auto gql = client();
  auto rest = pos();
  // `start` returns while the call is still running, which runTask would not do; the three have to
  // be open at the same time.
  auto a = start(gql->query(QString::fromLatin1(kUnitsQuery)));
  auto b = start(gql->mutate(QStringLiteral("mutation M { m }")));
  auto c = start(rest->fetch(request("GET", "/api/v1/kiosk/orders")));
  // All three have had their 401 and wait on the one refresh.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Counting requests is not enough: a call may have been recorded and not yet have handled
        // its 401. Three reads of the refresh token show that all have got as far as the refresh.
        return server.countOf("POST", kPath) == 2 &&
               server.countOf("GET", "/api/v1/kiosk/orders") == 1 && tokens->refreshReads >= 3;
      },
      5000));
  server.release("POST", kRefreshPath);
  ASSERT_TRUE(QTest::qWaitFor([&] { return a->done && b->done && c->done; }, 5000));

  EXPECT_FALSE(a->get().hasException());
  EXPECT_FALSE(b->get().hasException());
  EXPECT_EQ(c->get().statusCode, 200);
  EXPECT_EQ(server.countOf("POST", kRefreshPath), 1);
  EXPECT_EQ(server.requestsTo("POST", kRefreshPath)[0].body,
            QByteArray(R"({"token":"old-refresh"})"));
  const auto calls = server.requestsTo("POST", kPath);
  // Two first attempts and two replays. The refresh was released after both first attempts were
  // recorded, so entries 2 and 3 are the replays.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2].header("Authorization"), QByteArray("Bearer new-access"));
  EXPECT_EQ(calls[3].header("Authorization"), QByteArray("Bearer new-access"));
  EXPECT_EQ(logouts, 0);
}

// Separates a refresh the server refuses, which ends the session, from one that fails for other
// reasons, which fails just this call.
TEST_F(InventoryGqlRefreshTest, OnlyARefusedRefreshSignsOutTheOthersAreTheCallsFailure) {
  struct Case {
    const char* name;
    CannedResponse refresh;
    GqlLinkException::Kind kind;
    int inventoryCalls;
    int logouts;
  };
  // Refused: the call keeps its server failure and there is one sign-out. Unavailable: a network
  // failure, no sign-out. In the last row the refresh succeeds with a token the endpoint also
  // rejects: two calls, the first and its replay, then the failure is returned without another
  // refresh.
  const std::vector<Case> cases = {
      {"refused", CannedResponse::json(401, R"({"message":"invalid"})"),
       GqlLinkException::Kind::server, 1, 1},
      {"unavailable", CannedResponse::json(503, "{}"), GqlLinkException::Kind::network, 1, 0},
      {"401 after the replay", CannedResponse::json(200, R"({"data":{"token":"still-bad"}})"),
       GqlLinkException::Kind::server, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each row, together with the counters below, so a row does not depend on what
    // an earlier one left behind.
    tokens->access = QStringLiteral("old-access");
    server.clearRequests();
    server.route("POST", kRefreshPath, c.refresh);
    logouts = 0;
    const GqlResult result = runTask(client()->query(QString::fromLatin1(kUnitsQuery)));
    ASSERT_TRUE(result.hasException());
    EXPECT_EQ(result.exception()->linkException->kind, c.kind);
    EXPECT_EQ(server.countOf("POST", kPath), c.inventoryCalls);
    EXPECT_EQ(server.countOf("POST", kRefreshPath), 1);
    EXPECT_EQ(logouts, c.logouts);
    // Both stored tokens begin with "old-", so this covers the two of them in the error text.
    EXPECT_FALSE(result.exception()->toString().contains(QStringLiteral("old-")));
  }
}

// The same three waiting calls as in the successful case, but the refresh is refused.
TEST_F(InventoryGqlRefreshTest, ConcurrentCallsOnARefusedRefreshSignOutOnce) {
  server.route("POST", kRefreshPath, CannedResponse::json(401, R"({"message":"invalid"})"));
  server.hold("POST", kRefreshPath);
  auto gql = client();
  auto rest = pos();
  auto a = start(gql->query(QString::fromLatin1(kUnitsQuery)));
  auto b = start(gql->mutate(QStringLiteral("mutation M { m }")));
  auto c = start(rest->fetch(request("GET", "/api/v1/kiosk/orders")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Again waits for three reads of the refresh token, so that a late call cannot arrive
        // after the refusal and start a refresh of its own.
        return server.countOf("POST", kPath) == 2 &&
               server.countOf("GET", "/api/v1/kiosk/orders") == 1 && tokens->refreshReads >= 3;
      },
      5000));
  server.release("POST", kRefreshPath);
  ASSERT_TRUE(QTest::qWaitFor([&] { return a->done && b->done && c->done; }, 5000));
  EXPECT_TRUE(a->get().hasException());
  EXPECT_TRUE(b->get().hasException());
  EXPECT_EQ(server.countOf("POST", kRefreshPath), 1);
  // Three calls share the refusal, but the sign-out must happen once and not once for each of
  // them.
  EXPECT_EQ(logouts, 1);
}

}  // namespace
