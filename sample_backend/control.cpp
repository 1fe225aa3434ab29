/*
 * Turns one keyed JSON POST into a call on SampleShop and the call's result into a JSON answer.
 * The checks run in a fixed order: method, key, body shape, then the command. Commands that work
 * without a target are answered first; past that point a text "target" is required. The last group
 * of commands shares one optional id, whose absence becomes a 404 and whose value is answered as
 * "published". The function keeps no state; what a command changes lives in the shop.
 */
#include "sample_backend/control.h"

#include <QtCore/QCryptographicHash>

#include "app/common/json/json_codec.h"
#include "sample_backend/sample_shop.h"

namespace sample_backend {

namespace {

HttpResponse answer(int status, const zelmora::Json& body) {
  return {status, QByteArray::fromStdString(zelmora::dumpJson(body))};
}

bool sameKey(const QByteArray& a, const QByteArray& b) {
  // Compared as digests, so the time taken says nothing about the key.
  return QCryptographicHash::hash(a, QCryptographicHash::Sha256) ==
         QCryptographicHash::hash(b, QCryptographicHash::Sha256);
}

}  // namespace

HttpResponse handleControl(SampleShop& shop, const HttpRequest& request, const QByteArray& key) {
  if (request.method != "POST") return answer(405, {{"error", "method_not_allowed"}});
  const auto given = request.header(kControlKeyHeader);
  // An empty `key` refuses every request, even one that sends an empty header. The test for a
  // missing header must come before `*given` is read.
  if (key.isEmpty() || !given || !sameKey(*given, key))
    return answer(403, {{"error", "forbidden"}});
  zelmora::Json body;
  // A body that does not parse leaves `body` null, which the object test below refuses with the
  // same 400 as a wrong shape.
  try {
    body =
        zelmora::parseJson(std::string_view(request.body.constData(), size_t(request.body.size())));
  } catch (const std::exception&) {
  }
  if (!body.is_object() || !body.contains("command") || !body["command"].is_string())
    return answer(400, {{"error", "invalid_request"}});
  const std::string command = body["command"].get<std::string>();
  if (command == "print-logs") return answer(200, {{"printLogs", shop.printLogs()}});
  if (command == "online-order") {
    // A missing shopId, or one that is not text, is passed on as a null string instead of being
    // refused.
    const QString shopId = body.contains("shopId") && body["shopId"].is_string()
                               ? QString::fromStdString(body["shopId"].get<std::string>())
                               : QString();
    const auto id = shop.publishOnlineOrder(shopId);
    if (!id) return answer(404, {{"error", "not_found"}});
    return answer(200, {{"published", id->toStdString()}});
  }
  if (command == "kitchen-order") {
    // Reads an optional text field; a missing field or another type gives a null string, so a
    // numeric "table" is dropped, not refused.
    const auto text = [&](const char* key) {
      return body.contains(key) && body[key].is_string()
                 ? QString::fromStdString(body[key].get<std::string>())
                 : QString();
    };
    // Only a JSON true makes the order to-go; the text "true" or the number 1 counts as false.
    const auto id = shop.publishKitchenOrder(
        text("shopId"), text("table"),
        body.contains("toGo") && body["toGo"].is_boolean() && body["toGo"].get<bool>());
    if (!id) return answer(404, {{"error", "not_found"}});
    return answer(200, {{"published", id->toStdString()}});
  }
  if (command == "inventory-reset") {
    const QString shopId = body.contains("shopId") && body["shopId"].is_string()
                               ? QString::fromStdString(body["shopId"].get<std::string>())
                               : QString();
    if (!shop.resetInventory(shopId)) return answer(404, {{"error", "not_found"}});
    return answer(200, {{"inventoryReset", shopId.isEmpty() ? "all" : shopId.toStdString()}});
  }
  // Commands handled above must stay above this test, since they may come without a target. It
  // also means that an unknown command without a target gets "invalid_request", and only one with
  // a target reaches "unknown_command".
  if (!body.contains("target") || !body["target"].is_string())
    return answer(400, {{"error", "invalid_request"}});
  if (command == "kitchen-event") {
    const QString shopId = body.contains("shopId") && body["shopId"].is_string()
                               ? QString::fromStdString(body["shopId"].get<std::string>())
                               : QString();
    // The whole body goes along with the target, so the event can take further fields from it.
    const auto event = shop.publishKitchenEvent(
        shopId, QString::fromStdString(body["target"].get<std::string>()), body);
    if (!event) return answer(404, {{"error", "not_found"}});
    return answer(200, {{"published", event->toStdString()}});
  }
  if (command == "realtime") {
    const std::string mode = body["target"].get<std::string>();
    if (mode != "on" && mode != "off") return answer(400, {{"error", "invalid_request"}});
    // The shop's refusal to switch is a conflict with its state (409), not a malformed request
    // (400).
    if (!shop.switchRealtime(mode == "on")) return answer(409, {{"error", "no_realtime"}});
    return answer(200, {{"realtime", mode}});
  }
  if (command == "receipt-templates") {
    using Answer = SampleShop::TemplateAnswer;
    const std::string mode = body["target"].get<std::string>();
    const std::pair<const char*, Answer> modes[] = {{"normal", Answer::normal},
                                                    {"failure", Answer::failure},
                                                    {"empty", Answer::empty},
                                                    {"hang", Answer::hang}};
    // The mode is echoed only after a match; a name outside the table falls through to the 400
    // below.
    for (const auto& [name, value] : modes) {
      if (mode != name) continue;
      shop.setTemplateAnswer(value);
      return answer(200, {{"receiptTemplates", mode}});
    }
    return answer(400, {{"error", "invalid_request"}});
  }
  if (command == "printer-profiles") {
    const std::string mode = body["target"].get<std::string>();
    if (mode != "normal" && mode != "failure") return answer(400, {{"error", "invalid_request"}});
    shop.setPrinterProfilesRefused(mode == "failure");
    return answer(200, {{"printerProfiles", mode}});
  }
  const QString target = QString::fromStdString(body["target"].get<std::string>());
  QString shopId;
  if (body.contains("shopId") && body["shopId"].is_string())
    shopId = QString::fromStdString(body["shopId"].get<std::string>());
  // Stays empty unless one of the commands below succeeds, so the common ending can tell 404 from
  // 200.
  std::optional<QString> id;
  if (command == "table-help") {
    id = shop.requestTableHelp(shopId, target);
  } else if (command == "complete-order") {
    id = shop.completeOrder(target);
  } else if (command == "payment-result") {
    // "status" is required, while "message" and "forge" may be absent but not of another type.
    // Checking "forge" here keeps body.value("forge", false) from throwing on, say, a text.
    if (!body.contains("status") || !body["status"].is_string() ||
        (body.contains("message") && !body["message"].is_string()) ||
        (body.contains("forge") && !body["forge"].is_boolean()))
      return answer(400, {{"error", "invalid_request"}});
    const QString message = body.contains("message")
                                ? QString::fromStdString(body["message"].get<std::string>())
                                : QString();
    id =
        shop.publishPaymentResult(target, QString::fromStdString(body["status"].get<std::string>()),
                                  message, body.value("forge", false));
  } else if (command == "catalog-change") {
    // An absent or null price is passed on as no price, which differs from 0: a price of 0 is
    // accepted and -1 is refused.
    std::optional<double> price;
    if (body.contains("price") && !body["price"].is_null()) {
      if (!body["price"].is_number() || body["price"].get<double>() < 0)
        return answer(400, {{"error", "invalid_request"}});
      price = body["price"].get<double>();
    }
    id = shop.changeProduct(shopId, target, price);
  } else if (command == "printer-profile-change") {
    id = shop.changePrinterProfile(shopId, target);
  } else {
    return answer(400, {{"error", "unknown_command"}});
  }
  if (!id) return answer(404, {{"error", "not_found"}});
  return answer(200, {{"published", id->toStdString()}});
}

}  // namespace sample_backend
