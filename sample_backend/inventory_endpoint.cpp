// The inventory GraphQL endpoint: POST "/inventory/graphql". Before anything runs, the bearer
// token must be a live access token of the shop's sessions, "x-tenant-id" the tenant of its
// user, and the user must hold "inventory_list"; the token's shop picks the inventory.

#include <QtCore/QRandomGenerator>

#include "app/common/json/json_codec.h"
#include "sample_backend/inventory/inventory_store.h"
#include "sample_backend/sample_shop.h"

namespace sample_backend {
namespace {

constexpr const char* kInventoryPath = "/inventory/graphql";

HttpResponse graphqlAnswer(int status, const Json& body) {
  HttpResponse response;
  response.status = status;
  response.body = QByteArray::fromStdString(zelmora::dumpJson(body));
  return response;
}

// The key serves twice, as the readable message and as extensions.code: refusal(403,
// "permission_denied") gives one error whose message and code are both "permission_denied".
HttpResponse refusal(int status, const char* key) {
  return graphqlAnswer(
      status, {{"errors", Json::array({{{"message", key}, {"extensions", {{"code", key}}}}})}});
}

QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

}  // namespace

// The claims count in seconds, so the millisecond clock is divided by 1000 first. An unknown user,
// or one without a tenant, still gets a token, with an empty tenantId.
QByteArray SampleShop::newAccessToken(const QString& userId, const QString& shopId) {
  const SampleUser* user = findUser(userId);
  const qint64 issued = now() / 1000;
  const qint64 lifetime = options_.accessTokenLifetime.count();
  Json claims = Json::object();
  claims["sub"] = userId.toStdString();
  claims["tenantId"] = user && user->user.tenantId ? user->user.tenantId->toStdString() : "";
  claims["shopId"] = shopId.toStdString();
  claims["iat"] = issued;
  claims["exp"] = issued + lifetime;
  // 32 random bytes, 43 characters once encoded without padding, form the third part, so two
  // tokens with the same claims issued in the same second still differ.
  quint32 words[8];
  QRandomGenerator::system()->fillRange(words);
  return base64Url(R"({"alg":"none","typ":"JWT"})") + '.' +
         base64Url(QByteArray::fromStdString(zelmora::dumpJson(claims))) + '.' +
         base64Url(QByteArray(reinterpret_cast<const char*>(words), sizeof words));
}

void SampleShop::addInventoryRoutes() {
  // Both lambdas read the shop when the store calls them, so a base address set after this line
  // still reaches report links. They hold this, so the store must not outlive the shop.
  inventory_ = std::make_unique<InventoryStore>(
      data_.inventory, data_.inventorySchema, [this] { return now(); },
      [this] { return contentBaseUrl_; });
  // Checked in the handler, so the refusals come in the endpoint's own error form.
  routes_[{"POST", kInventoryPath}] = {&SampleShop::inventoryGraphql, false};
}

void SampleShop::generateInventoryMaterials(int count) {
  inventory_->generateMaterials(count);
}

bool SampleShop::resetInventory(const QString& shopId) {
  return inventory_->reset(shopId);
}

HttpResponse SampleShop::inventoryReport(const HttpRequest& request) {
  const QString path = QString::fromUtf8(request.path).mid(kReportPath.size());
  const auto file = inventory_->reportFile(path);
  if (!file) return fail(request, 404, "not_found");
  return {200, *file, "text/csv; charset=utf-8"};
}

// Refusals go from who calls to what was sent: 401 for the session, 403 for tenant and right, and
// only then 400 for a body that does not parse.
HttpResponse SampleShop::inventoryGraphql(const HttpRequest& request, const QString&) {
  const auto token = request.bearerToken();
  const auto found = token ? sessions_.find(*token) : sessions_.end();
  if (found == sessions_.end()) return refusal(401, "unauthorized");
  // issuedAt counts in milliseconds, so the lifetime is converted before the sum: 900 seconds
  // become 900000. A token is refused from the very millisecond its lifetime is up.
  const qint64 lifetime =
      std::chrono::duration_cast<std::chrono::milliseconds>(options_.accessTokenLifetime).count();
  if (now() >= found->second.issuedAt + lifetime) return refusal(401, "token_expired");
  const Session& session = found->second;
  const SampleUser* user = findUser(session.userId);
  if (!user || !data_.findShop(session.shopId)) return refusal(401, "unauthorized");

  const QByteArray tenant = request.header("x-tenant-id").value_or(QByteArray());
  // An empty or absent header is refused before the comparison, so it cannot match a user whose
  // tenant is an empty text.
  if (tenant.isEmpty() || !user->user.tenantId || tenant != user->user.tenantId->toUtf8())
    return refusal(403, "tenant_not_allowed");
  if (!user->user.hasRight(zelmora::UserPermissionEnum::inventory_list))
    return refusal(403, "permission_denied");

  Json body;
  try {
    body = zelmora::parseJson(
        std::string_view(request.body.constData(), std::size_t(request.body.size())));
  } catch (const std::exception&) {
    return refusal(400, "invalid_request");
  }
  // The join leaves a stray space when one of the names is missing, which trimmed() removes; with
  // neither name the reporter is an empty text.
  const QString name =
      QStringList{user->user.lastname.value_or(QString()), user->user.firstname.value_or(QString())}
          .join(u' ')
          .trimmed();
  const graphql::Execution execution = inventory_->handle(session.shopId, body, {name});
  lastOperation_ = QString::fromStdString(execution.operationName);
  return graphqlAnswer(execution.status, execution.body);
}

}  // namespace sample_backend
