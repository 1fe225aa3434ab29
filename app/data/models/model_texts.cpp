/*
 * Supplies the display texts that models need, by key. A request goes first to a lookup installed
 * at run time; while none is installed, it is answered from a built-in English and Vietnamese
 * table, with the language taken from the current UtilsContext. The installed lookup is state
 * shared by the whole process, so setting it changes the answers to later requests everywhere.
 */
#include "app/data/models/model_texts.h"

#include "app/common/utils/utils_context.h"

#include <utility>

namespace zelmora {
namespace {

// Holds views and pointers only, without owning text. That is sound for string literals, which
// live as long as the program, and lets the table be constexpr.
struct LabelText {
  std::string_view key;
  const char* english;
  const char* vietnamese;
};

// Each row is key, English, Vietnamese; swapping the last two would swap the languages without a
// compile error. Placeholders such as {items} are returned as written, so whoever asks for the
// text has to fill them in, and both languages must use the same placeholder name.
constexpr LabelText kLabels[] = {
    {"common.usd", "Dollar", "Đô la"},
    {"common.vnd", "Dong", "Đồng"},
    {"common.dineIn", "Dine in", "Tại quán"},
    {"common.toGo", "To go", "Mang đi"},
    {"common.discount", "Discount", "Giảm giá"},
    {"common.coupon", "Coupon", "Phiếu giảm giá"},
    {"common.roleAdmin", "Admin", "Quản trị viên"},
    {"common.roleManager", "Manager", "Quản lý"},
    {"common.roleFoodRunner", "Food Runner", "N.V chuyển đồ ằn"},
    {"common.roleHost", "Host", "Thu ngân"},
    {"common.roleKitchen", "Kitchen", "Bếp"},
    {"common.roleUnknown", "Employee", "Employee"},
    {"common.tableStatusFree", "Free", "Trống"},
    {"common.tableStatusOccupied", "Occupied", "Đang ăn"},
    {"common.tableStatusBooked", "Booked", "Đặt trước"},
    {"common.tableStatusDone", "Done", "Hoàn thành"},
    {"common.helpLabel", "Help", "Trợ giúp"},
    {"common.printed", "Printed", "Đã in"},
    {"common.confirm", "Confirm", "Xác nhận"},
    {"common.reject", "Reject", "Từ chối"},
    {"common.processing", "Processing", "Đang phục vụ"},
    {"common.completed", "Completed", "Hoàn thành"},
    {"common.canceled", "Canceled", "Huỷ"},
    {"common.failed", "Failed", "Lỗi"},
    {"common.waiting", "Waiting", "Đang đợi"},
    {"common.refunded", "Refunded", "Đã hoàn tiền"},
    {"common.recalled", "Recalled", "Đã thu hồi"},
    {"posOrder.filterAll", "All", "Tất cả"},
    {"posOrder.filterOnline", "Online", "Đơn chờ"},
    {"posOrder.filterOpen", "Open", "Đơn đang xử lý"},
    {"posOrder.filterCompleted", "Completed", "Đơn hoàn tất"},
    {"posOrder.filterRefunded", "Refunded", "Đơn hoàn"},
    {"posOrder.filterCanceled", "Canceled", "Đơn huỷ"},
    {"posOrder.typeDineIn", "Dine in", "Tại quán"},
    {"posOrder.typeToGo", "To go", "Mang đi"},
    {"common.paymentCash", "Cash", "Tiền mặt"},
    {"common.paymentTerminal", "Traditional Terminal", "Cổng thanh toán"},
    {"common.paymentCredit", "Credit", "Thẻ tín dụng / ATM"},
    {"common.paymentGiftCard", "Gift card", "Thẻ quà tặng"},
    {"common.paymentPayLater", "Pay later", "Trả sau"},
    {"common.paymentDeduct", "Deduct", "Deduct"},
    {"common.providerMomo", "MoMo e-wallet", "Ví điện tử MoMo"},
    {"common.providerSkyPay", "SkyPay e-wallet", "Ví điện tử SkyPay"},
    {"common.providerZaloPay", "ZaloPay e-wallet", "Ví điện tử ZaloPay"},
    {"common.providerViettelMoney", "Viettel Money e-wallet", "Ví điện tử Viettel Money"},
    {"common.providerDomestic", "Domestic card and bank account", "Thẻ và tài khoản ngân hàng"},
    {"common.providerInternational", "International cards", "Thẻ thanh toán quốc tế"},
    {"common.transactionPayment", "Payment", "Thanh toán"},
    {"common.transactionAdjust", "Adjust", "Thay đổi"},
    {"common.transactionRefund", "Refund", "Hoàn tiền"},
    {"common.transactionRecalled", "Recalled", "Đã thu hồi"},
    {"common.transactionRecalledTip", "Recalled (Tip)", "Đã thu hồi (Tip)"},
    {"common.refundTypeItem", "Items", "Sản phẩm"},
    {"common.refundTypeAmount", "Amount", "Giá trị tiền hoàn"},
    {"common.refundItemExtraFee", "Extra fee", "Phụ phí"},
    {"common.refundItemGiftCard", "Gift card", "Thẻ quà tặng"},
    {"common.refundItemTip", "Tip", "Hoa hồng"},
    {"common.refundReasonReturnedGoods", "Returned Goods", "Hàng hoàn"},
    {"common.refundReasonAccidentalCharge", "Accidental Charge", "Phí sự cố"},
    {"common.refundReasonCanceledOrder", "Canceled Order", "Đơn huỷ"},
    {"common.refundReasonFraudulentCharge", "Fraudulent Charge", "Phí gian lận"},
    {"common.voidReasonNoResponse", "No response from customer", "Không có phản hồi từ khách hàng"},
    {"common.voidReasonCustomerCancel", "Customer require to cancel", "Khách hàng mong muốn huỷ"},
    {"common.voidReasonOutOfStock", "Item is out of stock", "Món đã hết"},
    {"common.voidReasonOther", "Other", "Khác"},
    {"common.combo", "Combo", "Combo"},
    {"common.service", "Service", "Dịch vụ"},
    {"common.productErrorExpired", "{items} not available for sale",
     "{items} đã hết thời gian bán"},
    {"common.productErrorOutOfStock", "{items} out of stock", "{items} đã hết hàng"},
    {"common.productInvalidStartTime", "{items} invalid start time!",
     "{items} thời gian bắt đầu không phù hợp!"},
    {"common.productHasChanged", "{products} has changed!", "Sản phẩm {products} đã bị thay đổi!"},
    {"common.productBillableProcessing", "{product} is processing in the order or table!",
     "{product} đang được phục vụ trong đơn hàng hoặc bàn hiện tại!"},
};

// A local static is built on first use, so a lookup can be installed even while other globals are
// still being initialised. It starts out empty, which modelText takes as the sign to use the
// table. The reference is writable, and setModelTextLookup assigns through it.
TextLookup& installedLookup() {
  static TextLookup lookup;
  return lookup;
}

}  // namespace

// Walks the table from the top, which is cheap at this size, and would return the first of two
// rows with the same key. False for english means Vietnamese, as there is no third language. An
// unknown key gives none, so that the caller can choose the fallback.
std::optional<QString> builtInModelText(std::string_view key, bool english) {
  for (const LabelText& label : kLabels)
    if (label.key == key) return QString::fromUtf8(english ? label.english : label.vietnamese);
  return std::nullopt;
}

QString modelText(std::string_view key) {
  // An installed lookup replaces the table entirely: its answer is returned as it is, and a key it
  // does not know is not tried in the table afterwards.
  if (const TextLookup& lookup = installedLookup()) return lookup(key);
  // A key without a text shows as the key itself, like a missing translation.
  return builtInModelText(key, UtilsContext::current().isEnglish())
      .value_or(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

// Replaces any earlier lookup, and passing an empty one brings the built-in table back. Texts
// already handed out are separate strings and do not change, so they have to be requested again.
void setModelTextLookup(TextLookup lookup) {
  installedLookup() = std::move(lookup);
}

}  // namespace zelmora
