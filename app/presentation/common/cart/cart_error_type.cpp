/*
 * Turns an error text into what a screen shows. cartErrorMessage looks the text up through
 * cartErrorTypeFromKey, which compares it with keyOf for the entries of kAll, and a hit goes to
 * msg for the translated text. placeOrderErrorText stands apart from that path: it draws the text
 * of a refused order out of the server's body. No function here keeps state.
 */
#include "app/presentation/common/cart/cart_error_type.h"

#include <array>

#include "app/common/json/json_codec.h"
#include "app/data/models/product_error.h"
#include "app/i18n/locale_settings.h"

namespace zelmora {
namespace {

// A new enumerator must be added here too: the lookup walks this list, so a value left out would
// never be found from its key. The order is free, since no two keys are equal.
constexpr std::array kAll = {CartErrorType::ticket_number_is_duplicated,
                             CartErrorType::out_of_stock,
                             CartErrorType::product_expired,
                             CartErrorType::service_not_support_togo,
                             CartErrorType::amount_out_of_range,
                             CartErrorType::error};

}  // namespace

std::string_view keyOf(CartErrorType type) {
  switch (type) {
    case CartErrorType::ticket_number_is_duplicated:
      return "ticket_number_is_duplicated";
    case CartErrorType::out_of_stock:
      return "out_of_stock";
    case CartErrorType::product_expired:
      return "product_expired";
    case CartErrorType::service_not_support_togo:
      return "service_not_support_togo";
    case CartErrorType::amount_out_of_range:
      return "amount_out_of_range";
    case CartErrorType::error:
      break;
  }
  return "error";
}

std::optional<CartErrorType> cartErrorTypeFromKey(const QString& key) {
  for (CartErrorType type : kAll) {
    const std::string_view name = keyOf(type);
    // The match is exact and case-sensitive: "out_of_stock" is found, "Out_of_stock" is not.
    if (key == QLatin1String(name.data(), static_cast<qsizetype>(name.size()))) return type;
  }
  return std::nullopt;
}

QString msg(CartErrorType type) {
  const auto& texts = t().common();
  switch (type) {
    case CartErrorType::ticket_number_is_duplicated:
      return texts.ticketNumberExist();
    case CartErrorType::out_of_stock:
      return texts.outOfStock();
    case CartErrorType::product_expired:
      return texts.productExpired();
    case CartErrorType::service_not_support_togo:
      return texts.serviceNotSupportTogo();
    case CartErrorType::amount_out_of_range:
      return texts.amountInvalid();
    case CartErrorType::error:
      break;
  }
  return texts.networkFailed();
}

QString cartErrorMessage(const QString& errorText) {
  if (errorText.isEmpty()) return msg(CartErrorType::error);
  if (const auto type = cartErrorTypeFromKey(errorText)) return msg(*type);
  return errorText;
}

QString placeOrderErrorText(const Json& response, const QString& message) {
  const auto [sentence, reason] = checkError(response);
  // The reason decides, not the sentence, so a known product error hides the server's message even
  // when no sentence came with it.
  if (reason != ProductError::unknown) return sentence.value_or(QString());
  return message;
}

}  // namespace zelmora
