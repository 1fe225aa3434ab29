/*
 * Creates, copies and writes out split-payment rows and order groups, and reads the list of card
 * terminals. Rows and groups get their random id in create(), and copyWith keeps it, so an edited
 * copy can still be matched to its source. Only the terminals have a fromJson.
 */
#include "app/data/models/split_payment.h"

#include <QtCore/QUuid>

#include "app/common/json/json_codec.h"

namespace zelmora {
namespace {

QString randomId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

SplitPayment SplitPayment::create() {
  SplitPayment row;
  row.id = randomId();
  return row;
}

Json SplitPayment::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("amount", amount)
      .put("paymentMethod", paymentMethod)
      .put("cashAdvance", cashAdvance)
      .take();
}

Json SplitPayment::toLogJson() const {
  Json json = toJson();
  // toJson has already written the full method under this key, so the masked form must replace it
  // before the result is returned.
  if (paymentMethod) json["paymentMethod"] = paymentMethod->toLogJson();
  return json;
}

// Each test asks whether a value was given, not what it is: an amount of 0 replaces 1500, and
// isPaid set to false marks a paid row unpaid.
SplitPayment SplitPayment::copyWith(Changes changes) const {
  SplitPayment copy = *this;
  if (changes.amount) copy.amount = *changes.amount;
  if (changes.cashAdvance) copy.cashAdvance = *changes.cashAdvance;
  if (changes.isPaid) copy.isPaid = changes.isPaid;
  if (changes.paymentMethod) copy.paymentMethod = std::move(changes.paymentMethod);
  if (changes.transactionId) copy.transactionId = std::move(changes.transactionId);
  if (changes.urlPayment) copy.urlPayment = std::move(changes.urlPayment);
  return copy;
}

SplitOrder SplitOrder::create() {
  SplitOrder group;
  group.id = randomId();
  return group;
}

Json SplitOrder::toJson() const {
  return JsonWriter().put("id", id).put("orderItems", orderItems).take();
}

SplitOrder SplitOrder::copyWith(std::vector<OrderItem> newItems) const {
  SplitOrder copy = *this;
  copy.orderItems = std::move(newItems);
  return copy;
}

PaymentTerminalDevice PaymentTerminalDevice::fromJson(const Json& json) {
  const JsonReader r(json);
  return {r.opt<QString>("name"), r.opt<QString>("serialNumber")};
}

Json PaymentTerminalDevice::toJson() const {
  return JsonWriter().put("name", name).put("serialNumber", serialNumber).take();
}

std::vector<PaymentTerminalDevice> PaymentTerminalDevice::listFromJson(const Json& data) {
  // Anything but an array, null included, ends here and never reaches the decoder.
  if (!data.is_array()) return {};
  return decodeJson<std::vector<PaymentTerminalDevice>>(data);
}

}  // namespace zelmora
