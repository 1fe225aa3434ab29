#pragma once

// The payloads that fill the server's receipt templates, and the rules they share: amounts,
// font sizes, dates and order lines. Payload keys are a contract with the templates, so they
// are written exactly as the templates read them.
//
// Amounts handed in are cents (dong too) and become display texts only here: grouped the
// en_US way ("$1,234.50", "120,000 đ"), decimals only when the currency has them and the
// value has a fraction, rounding halves away from zero. Dates are shown in the machine's local
// time. Texts in two languages follow the current locale: English, else Vietnamese.
//
// Everything is static and returns new values. A row whose "productType" or size is not text
// throws JsonError; the callers answer that with their failure responses.

#include <QtCore/QString>

#include <optional>

#include "app/common/json/date_time.h"
#include "app/common/json/json_codec.h"

namespace zelmora {

// What a kitchen, void, cancel or move-table ticket shows.
struct KitchenReceiptInput {
  std::optional<QString> orderId;
  QString orderNo;  // empty when the order has no running number
  std::optional<int> ticketNumber;
  std::optional<QString> orderType;
  std::optional<QString> tableName;
  std::optional<QString> oldTableName;
  std::optional<QString> newTableName;
  std::optional<int> pax;
  std::optional<QString> employeeName;
  std::optional<QString> deviceName;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
  std::optional<DateTime> orderTime;
  std::optional<DateTime> deliveryTime;
  std::optional<QString> note;
  QString currencySymbol;
  // Whether amounts may show decimals, as captured when the print was prepared; none lets the
  // shop's current currency decide.
  std::optional<bool> hasDecimal;
  Json settings;                    // the kitchen template's settings (an object)
  std::optional<QString> sizeHint;  // the station's font size name
  bool showPrice = false;
  bool printOrderStation = false;
  bool separateItems = false;
  bool printPaxCount = false;
  bool cutPerItem = false;
  bool isVoid = false;
  bool isCancel = false;
  std::optional<QString> trademark;
  Json items;       // this station's lines (an array of objects)
  Json otherItems;  // the lines other stations make (an array of objects)
};

class ReceiptPayloadMapper {
 public:
  ReceiptPayloadMapper() = delete;

  static Json buildKitchenReceiptPayload(const KitchenReceiptInput& input);

  // ---- Shared rules of the payload builders ----

  // `amount` in cents when `inHundredths`. `capturedHasDecimal` fixes whether decimals may
  // show; without it the shop currency decides. A dong symbol never shows decimals.
  static QString formatCurrency(double amount, const QString& symbol, bool inHundredths = true,
                                std::optional<bool> capturedHasDecimal = std::nullopt);
  // Numbers are cents; a text already grouped ("1,234.50") is shown as it is; other texts are
  // read as cents, or shown unchanged when they are no number.
  static QString formatAmount(const Json& value, const QString& symbol,
                              std::optional<bool> capturedHasDecimal = std::nullopt);

  // Base font size in pixels from a size hint (null for none) or the setting "fontSize".
  static int resolveBaseFontSize(const Json& sizeHint, const Json& settings);
  // "small", "medium", "large", or a non-blank hint as it is (trimmed, lower-cased).
  static QString resolveSizeVal(int baseSize, const Json& sizeHint, const Json& settings);
  // "size", "fontSize", "smallFontSize", "headingFontSize", "titleFontSize" and "noSpacing".
  static Json fontKeys(const Json& sizeHint, const Json& settings);
  // The setting "noSpacing" is true, 1 or "true".
  static bool noSpacing(const Json& settings);

  // An ISO-8601 text in local time; none for anything else or a text that does not parse.
  static std::optional<DateTime> parseReceiptDateTime(const Json& value);

  // One order line as the templates read it. Throws JsonError for a "productType",
  // "Product_Size_Name" or "productSizeName" that is not text.
  static Json mapReceiptItem(const Json& row, const QString& symbol,
                             std::optional<bool> capturedHasDecimal = std::nullopt);
};

}  // namespace zelmora
