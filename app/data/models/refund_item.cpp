/*
 * Converts refundable transactions and order lines between JSON and their structs, and supplies
 * the names and labels of refund and void reasons. A transaction's custom payment method travels
 * as one prefixed text, which reading splits into method and name and writing joins again. Choices
 * made on the device, such as the amount to refund, are applied through copies that leave the
 * source unchanged, and they stay out of the JSON. Labels come from the model texts, while ids and
 * log texts use fixed value names.
 */
#include "app/data/models/refund_item.h"

#include "app/data/models/model_texts.h"

namespace zelmora {
namespace {

// Treats a missing text and an empty one alike, so a custom method counts as named only with at
// least one character.
bool hasText(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

QString enumText(const char* enumName, std::string_view value) {
  // The length is passed along because a string_view need not end in a null character.
  return QString::fromLatin1(enumName) + QLatin1Char('.') +
         QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run. The switch has no
// default, which lets a compiler warn when a new enumerator lacks a case; a value outside the enum
// gives an empty view.
std::string_view valueName(RefundReasonEnum reason) {
  switch (reason) {
    case RefundReasonEnum::returned_goods:
      return "returned_goods";
    case RefundReasonEnum::accidental_charge:
      return "accidental_charge";
    case RefundReasonEnum::canceled_order:
      return "canceled_order";
    case RefundReasonEnum::fraudulent_charge:
      return "fraudulent_charge";
  }
  return {};
}

std::string_view valueName(VoidItemReasonEnum reason) {
  switch (reason) {
    case VoidItemReasonEnum::no_response_from_customer:
      return "no_response_from_customer";
    case VoidItemReasonEnum::customer_require_to_cancel:
      return "customer_require_to_cancel";
    case VoidItemReasonEnum::item_out_of_stock:
      return "item_out_of_stock";
    case VoidItemReasonEnum::other:
      return "other";
  }
  return {};
}

// Takes the name from the wire table, unlike the two reason enums, which have no wire form and go
// through valueName. Renaming a wire entry therefore changes the log text too.
QString logText(RefundItemEnum type) {
  return enumText("RefundItemEnum", zelmora::toJson(type));
}

QString logText(RefundReasonEnum reason) {
  return enumText("RefundReasonEnum", valueName(reason));
}

QString logText(VoidItemReasonEnum reason) {
  return enumText("VoidItemReasonEnum", valueName(reason));
}

// The label is looked up at the call, so a text kept by the caller stays in the language it was
// fetched in.
QString toName(RefundReasonEnum reason) {
  switch (reason) {
    case RefundReasonEnum::returned_goods:
      return modelText("common.refundReasonReturnedGoods");
    case RefundReasonEnum::accidental_charge:
      return modelText("common.refundReasonAccidentalCharge");
    case RefundReasonEnum::canceled_order:
      return modelText("common.refundReasonCanceledOrder");
    case RefundReasonEnum::fraudulent_charge:
      return modelText("common.refundReasonFraudulentCharge");
  }
  return {};
}

QString toName(VoidItemReasonEnum reason) {
  switch (reason) {
    case VoidItemReasonEnum::no_response_from_customer:
      return modelText("common.voidReasonNoResponse");
    case VoidItemReasonEnum::customer_require_to_cancel:
      return modelText("common.voidReasonCustomerCancel");
    case VoidItemReasonEnum::item_out_of_stock:
      return modelText("common.voidReasonOutOfStock");
    case VoidItemReasonEnum::other:
      return modelText("common.voidReasonOther");
  }
  return {};
}

// The shop's list is returned as it stands and is not mixed with the built-in reasons; a single
// shop reason is enough to hide all four of them.
std::vector<RefundSetting> refundReasonChoices(const std::vector<RefundSetting>& shopReasons) {
  if (!shopReasons.empty()) return shopReasons;
  std::vector<RefundSetting> builtIn;
  // The order of this list is the order of the choices. A new enumerator must be added here as
  // well, since nothing walks the enum by itself.
  for (const RefundReasonEnum reason :
       {RefundReasonEnum::returned_goods, RefundReasonEnum::accidental_charge,
        RefundReasonEnum::canceled_order, RefundReasonEnum::fraudulent_charge}) {
    const std::string_view name = valueName(reason);
    // The id is the fixed value name and only the reason is translated: the first entry has the id
    // "returned_goods" in every language.
    builtIn.push_back(
        {QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), toName(reason)});
  }
  return builtIn;
}

// ---- TransactionToRefund -------------------------------------------------------------------

TransactionToRefund TransactionToRefund::fromJson(const Json& json) {
  const JsonReader r(json);
  TransactionToRefund t;
  t.id = r.opt<QString>("id");
  t.status = r.opt<OrderTransactionStatus>("status");
  t.amount = r.get<double>("amount", 0.0);
  // Read as plain text first, because a prefixed value carries a name and so cannot be matched as
  // an enum value.
  const std::optional<QString> method = r.opt<QString>("paymentMethod");
  const QString prefix = QString::fromLatin1(kCustomPaymentPrefix);
  // With "custom-Voucher" the method becomes custom and the name "Voucher"; the
  // "paymentMethodName" key is not consulted in this branch. Text without the prefix is matched as
  // a method, and its name comes from that key.
  if (method && method->startsWith(prefix)) {
    t.paymentMethod = PaymentMethodTypeEnum::custom;
    t.paymentMethodName = method->mid(prefix.size());
  } else {
    t.paymentMethod = paymentMethodFromJson(method);
    t.paymentMethodName = r.opt<QString>("paymentMethodName");
  }
  t.tip = r.get<double>("tip", 0.0);
  t.payment = r.opt<PaymentProvider>("payment");
  t.paymentType = r.opt<QString>("paymentType");
  return t;
}

// The amount the user chose to refund is not written, so a caller that needs it must take it from
// the struct.
Json TransactionToRefund::toJson() const {
  Json json = JsonWriter()
                  .put("id", id)
                  .put("status", status)
                  .put("amount", amount)
                  .put("paymentMethod", paymentMethod)
                  .put("paymentMethodName", paymentMethodName)
                  .put("tip", tip)
                  .put("payment", payment)
                  .put("paymentType", paymentType)
                  .take();
  // Replaces the plain method value written above with the joined form, the reverse of fromJson:
  // custom with the name "Voucher" goes out as "custom-Voucher". A custom method without a name
  // keeps the plain value.
  if (paymentMethod == PaymentMethodTypeEnum::custom && hasText(paymentMethodName))
    json["paymentMethod"] = std::string(kCustomPaymentPrefix) + paymentMethodName->toStdString();
  return json;
}

// Changes only the chosen amount; the transaction's own amount and tip stay as they were. Copies
// with different choices compare unequal, as the comparison covers every field.
TransactionToRefund TransactionToRefund::copyWith(double newAmountToRefund) const {
  TransactionToRefund copy = *this;
  copy.amountToRefund = newAmountToRefund;
  return copy;
}

// A named custom method is built here from its type and name alone. The other cases, a custom
// method without a name among them, are resolved by TransactionUtils.
std::optional<PaymentMethodModel> TransactionToRefund::method() const {
  if (paymentMethod == PaymentMethodTypeEnum::custom && hasText(paymentMethodName)) {
    PaymentMethodModel m;
    m.type = PaymentMethodTypeEnum::custom;
    m.name = paymentMethodName;
    return m;
  }
  // The provider is passed on only together with a method; without one the lookup receives none,
  // even if the transaction has a provider.
  return TransactionUtils::getMethod(paymentMethod, paymentMethodName, paymentType,
                                     paymentMethod ? payment : std::nullopt);
}

// ---- ItemToRefund --------------------------------------------------------------------------

ItemToRefund ItemToRefund::fromJson(const Json& json) {
  // The uuid and the two selection flags are not read and start at their defaults, whereas
  // inventory tracking does come from the JSON. A missing refund price stays none, distinct from a
  // price of 0.
  const JsonReader r(json);
  ItemToRefund item;
  item.id = r.opt<QString>("id");
  item.name = r.opt<QString>("name");
  item.type = r.opt<RefundItemEnum>("type");
  item.refundPrice = r.opt<double>("refundPrice");
  item.isInventoryTracking = r.get<bool>("isInventoryTracking", false);
  item.productType = r.opt<ProductType>("productType");
  item.linkedProductGroups = r.list<OrderLinkedProductGroup>("linkedProductGroups");
  return item;
}

Json ItemToRefund::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("type", type)
      .put("refundPrice", refundPrice)
      .put("isInventoryTracking", isInventoryTracking)
      .put("productType", productType)
      .put("linkedProductGroups", linkedProductGroups)
      .take();
}

// Since none means "keep", this cannot clear a uuid that is already set. An empty group list is
// still a value and does replace the current groups.
ItemToRefund ItemToRefund::copyWith(Changes changes) const {
  ItemToRefund copy = *this;
  if (changes.uuid) copy.uuid = std::move(changes.uuid);
  if (changes.isSelect) copy.isSelect = *changes.isSelect;
  if (changes.isRefundIngredient) copy.isRefundIngredient = *changes.isRefundIngredient;
  if (changes.linkedProductGroups)
    copy.linkedProductGroups = std::move(*changes.linkedProductGroups);
  return copy;
}

// A line without a type gives false, because an empty optional equals neither value.
bool ItemToRefund::isItemNotRefundable() const {
  return type == RefundItemEnum::extra_fee || type == RefundItemEnum::tip;
}

QString ItemToRefund::toName() const {
  // Must come before the switch, which dereferences the type.
  if (!type) return {};
  const QString own = name.value_or(QString());
  switch (*type) {
    case RefundItemEnum::order_item:
      return own;
    case RefundItemEnum::extra_fee:
      return modelText("common.refundItemExtraFee") + QStringLiteral(": ") + own;
    case RefundItemEnum::gift_card:
      return modelText("common.refundItemGiftCard") + QStringLiteral(": ") + own;
    // A tip shows its label alone; the line's own name is not used.
    case RefundItemEnum::tip:
      return modelText("common.refundItemTip");
  }
  return {};
}

}  // namespace zelmora
