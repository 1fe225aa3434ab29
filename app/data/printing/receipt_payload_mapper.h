#pragma once

// The payloads that fill the server's receipt templates, and the rules they share: amounts,
// font sizes, dates and order lines. Payload keys are a contract with the templates, so they
// are written exactly as the templates read them.
//
// Amounts handed in are cents (dong too) and become display texts only here, written as the
// screens write them: "$1,234.50", "$0.00", "-$5.50", "120.000 đ" (a no-break space before
// the symbol), cents whenever the currency has them, rounding halves away from zero. Dates are
// shown in the machine's local time. Texts in two languages follow the current locale: English,
// else Vietnamese.
//
// Everything is static and returns new values. A row whose "productType" or size is not text
// throws JsonError; the callers answer that with their failure responses.

#include <QtCore/QString>

#include <initializer_list>
#include <optional>
#include <variant>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_codec.h"
#include "app/data/models/discount.h"
#include "app/data/models/order_item.h"
#include "app/data/models/order_transaction.h"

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

class PaymentSettingsSource;

// What a customer bill shows. Amounts are cents; none is absent, as the order left it.
struct CustomerReceiptInput {
  QString orderId;
  std::optional<QString> orderNumber;
  std::optional<QString> ticket;
  std::optional<QString> orderType;
  std::optional<QString> tableName;
  std::optional<std::int64_t> pax;
  std::optional<QString> orderStatus;  // the wire text of the order status
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
  std::optional<DateTime> orderTime;
  std::optional<QString> cashierName;
  std::optional<QString> deviceName;
  std::optional<QString> customerName;
  std::optional<QString> customerPhone;
  std::optional<QString> shopName;
  std::optional<QString> address;
  std::optional<QString> phone;
  std::optional<QString> taxCode;
  std::optional<QString> wifiPassword;
  QString currencySymbol;
  bool priceIncludesTax = false;
  Json settings = Json::object();  // the template's settings
  std::optional<QString> sizeHint;
  std::optional<QString> headerText;
  std::optional<QString> footerText;
  std::optional<QString> trademark;
  bool hasPayment = false;
  Json itemRows = Json::array();
  std::optional<double> subtotal;
  std::optional<double> discount;
  std::optional<double> taxableAmount;
  std::optional<double> tax;
  std::optional<double> tip;
  std::optional<double> grandTotal;
  std::optional<double> paidAmount;
  std::optional<double> change;
  std::optional<double> feeTotal;
  std::optional<QString> firstFeeName;
  // Records as the order carries them, or rows a template source already shaped.
  std::vector<std::variant<OrderExtraFee, Json>> extraFees;
  std::vector<std::variant<Coupon, Json>> discounts;
  std::optional<Coupon> coupon;
  std::optional<QString> paymentMethodName;  // wire name
  std::optional<std::vector<OrderTransaction>> transactions;
  std::vector<std::variant<OrderTransaction, Json>> refundedTransactions;
  std::optional<QString> staticQrLink;
  std::optional<QString> qrCode;
  std::optional<QString> note;
  // The logo to print (the settings' print logo); none or blank: no logo.
  std::optional<QString> logo;
  // Configured payment-method names; none: the labels of the current language.
  const PaymentSettingsSource* paymentSettings = nullptr;
};

class ReceiptPayloadMapper {
 public:
  ReceiptPayloadMapper() = delete;

  static Json buildKitchenReceiptPayload(const KitchenReceiptInput& input);
  // Throws JsonError for a setting read as text ("Title", "Fee_Name", the bank lines) that is
  // not text, and for the item-row errors of mapReceiptItem.
  static Json buildCustomerReceiptPayload(const CustomerReceiptInput& input);

  // The setting "Title", else the invoice title when paid, else the provisional one.
  static QString resolveTitle(const Json& settings, bool hasPayment);
  static QString provisionalTitle();
  // The payment QR: the template with "[AMOUNT]" (grand total in units, rounded half away from
  // zero) and "[DESCRIPTION]" filled; a VietQR link becomes its code as a PNG data URI.
  static std::optional<QString> generateQrLink(const std::optional<QString>& qrTemplate,
                                               std::optional<double> grandTotal,
                                               const QString& description);
  static Json mapPayments(const std::optional<std::vector<OrderTransaction>>& transactions,
                          std::optional<double> paidAmount,
                          const std::optional<QString>& paymentMethodName, const QString& symbol,
                          std::optional<double> grandTotal,
                          const PaymentSettingsSource* paymentSettings = nullptr);
  static Json mapDiscounts(const std::vector<std::variant<Coupon, Json>>& discounts,
                           const QString& symbol, std::optional<double> fallbackAmount);
  static Json mapReceiptDiscount(const std::variant<Coupon, Json>& element, const QString& symbol,
                                 std::optional<double> fallbackAmount);
  static Json mapFees(const std::vector<std::variant<OrderExtraFee, Json>>& fees,
                      const QString& symbol);
  static Json mapReceiptFee(const std::variant<OrderExtraFee, Json>& element,
                            const QString& symbol);
  static Json mapRefundedTransactions(
      const QString& dateText, const std::optional<std::vector<OrderTransaction>>& transactions,
      const std::vector<std::variant<OrderTransaction, Json>>& refunded, const QString& symbol,
      const std::optional<QString>& orderStatus, std::optional<double> grandTotal);
  static Json mapReceiptRefund(const std::variant<OrderTransaction, Json>& element,
                               const QString& symbol);
  static std::optional<QString> firstNonEmptyString(
      std::initializer_list<std::optional<QString>> texts);
  // The cached data URI of the logo, else its address with a download started for next time.
  static QString resolveLogoUrl(const std::optional<QString>& logo);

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
