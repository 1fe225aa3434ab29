/*
 * Translates between order-edit error values, their text keys and localised messages, and picks
 * what to show for a failure text. A text coming back from a callback is first matched against the
 * known keys through a reverse lookup built on the forward mapping; a match gives its localised
 * message, and otherwise the action that failed decides the fallback. Refusals that carry a
 * product error in their body take a separate path that prefers a ready-made sentence over the
 * plain message.
 */
#include "app/presentation/common/order/order_edit_type_error.h"

#include <array>

#include "app/common/json/json_codec.h"
#include "app/data/models/product_error.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using E = OrderEditTypeError;
// Listed by hand because C++ can't enumerate an enum. The reverse lookup walks this array, so a
// new value must be added here as well as to the switches, or its key will not be recognised.
constexpr std::array kAll = {E::qty_remove_invalid,
                             E::item_remove_not_found,
                             E::item_duplicate_not_found,
                             E::product_duplicate_not_found,
                             E::order_not_found,
                             E::order_has_paid,
                             E::user_not_manager,
                             E::product_expired,
                             E::service_is_processing,
                             E::service_not_support_togo,
                             E::product_is_not_yet_open_for_sale,
                             E::no_matching_product_found,
                             E::order_invalid};

}  // namespace

// The switch has no default, which lets compilers warn about a missing case. order_invalid breaks
// out to the final return, which also serves any value outside the enumerators.
std::string_view keyOf(OrderEditTypeError type) {
  switch (type) {
    case E::qty_remove_invalid:
      return "qty_remove_invalid";
    case E::item_remove_not_found:
      return "item_remove_not_found";
    case E::item_duplicate_not_found:
      return "item_duplicate_not_found";
    case E::product_duplicate_not_found:
      return "product_duplicate_not_found";
    case E::order_not_found:
      return "order_not_found";
    case E::order_has_paid:
      return "order_has_paid";
    case E::user_not_manager:
      return "user_not_manager";
    case E::product_expired:
      return "product_expired";
    case E::service_is_processing:
      return "service_is_processing";
    case E::service_not_support_togo:
      return "service_not_support_togo";
    case E::product_is_not_yet_open_for_sale:
      return "product_is_not_yet_open_for_sale";
    case E::no_matching_product_found:
      return "no_matching_product_found";
    case E::order_invalid:
      break;
  }
  return "order_invalid";
}

QString keyText(OrderEditTypeError type) {
  const std::string_view key = keyOf(type);
  // The length is passed explicitly because a string_view is not guaranteed to end in a null
  // character; the keys are plain ASCII, so Latin-1 decoding is exact.
  return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

QString logText(OrderEditTypeError type) {
  return u"OrderEditTypeError."_s + keyText(type);
}

std::optional<OrderEditTypeError> orderEditTypeErrorFromKey(const QString& key) {
  // The comparison is exact and case-sensitive: "order_not_found" matches, while "Order_not_found"
  // or an empty text gives nullopt.
  for (OrderEditTypeError type : kAll)
    if (key == keyText(type)) return type;
  return std::nullopt;
}

QString msg(OrderEditTypeError type) {
  const auto& texts = t().common();
  switch (type) {
    case E::qty_remove_invalid:
      return texts.quantityRemoveInvalid();
    case E::item_remove_not_found:
      return texts.itemRemoveNotFound();
    case E::item_duplicate_not_found:
      return texts.itemDuplicateNotFound();
    case E::product_duplicate_not_found:
      return texts.productDuplicateNotFound();
    case E::order_not_found:
      return texts.orderNotFound();
    case E::order_has_paid:
      return texts.orderHasBeenPaid();
    case E::user_not_manager:
      return texts.userNotManager();
    case E::product_expired:
      return texts.productUnavailable();
    case E::service_is_processing:
      return texts.serviceIsProcessing();
    case E::service_not_support_togo:
      return texts.serviceNotSupportTogo();
    case E::product_is_not_yet_open_for_sale:
      // This text takes an items argument, filled with the generic product word because only the
      // error value is known here, not the product.
      return texts.productErrorExpired({.items = texts.product()});
    case E::no_matching_product_found:
      return texts.noMatchingProductFound();
    case E::order_invalid:
      break;
  }
  return texts.orderInvalid();
}

QString orderEditErrorMessage(const QString& text, OrderEditAction action) {
  // Known keys win whatever the action, so "order_has_paid" gives the same message after a save, a
  // line action or a header update. For an unknown text such as "timeout", a save shows it as it
  // is and a line action falls through to the network message.
  if (const auto type = orderEditTypeErrorFromKey(text)) return msg(*type);
  switch (action) {
    case OrderEditAction::save:
      return text;
    case OrderEditAction::lineAction:
      break;
    case OrderEditAction::headerUpdate:
      // Trimming serves only the emptiness test; a text that passes is returned with its spaces.
      if (!text.trimmed().isEmpty() && text != u"error"_s) return text;
      break;
  }
  return t().common().networkFailed();
}

QString orderEditProductErrorText(const Json& response, const QString& message) {
  const auto [sentence, reason] = checkError(response);
  // Both conditions are needed: the sentence is optional, and an unknown reason must not replace
  // the server's message.
  if (reason != ProductError::unknown && sentence) return *sentence;
  return message;
}

}  // namespace zelmora
