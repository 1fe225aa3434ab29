// The figures of one order, end to end against the sample shop, as a table of orders: each row
// is put together in the sale screen's cart (sizes, toppings, line discounts through the line's
// discount sheet, order discounts, coupons, fees), placed with the cart's own button, paid on
// the payment screen with its own buttons (cash or card, tips, cash with change) and read back
// as the history's detail reads it. For every row the cart's estimate, the order the shop
// stores, the payment screen's summary and the detail agree to the cent, every summary adds up,
// and each unit's sticker from the label station carries the unit price the cart showed. Some
// rows are paid in parts (a gift card then cash, a split in three rows) or with cash typed on
// the keyboard: the shop's stored payments, the receipt's payment rows, its cash tendered and
// change, and the receipts that reach the bill printer (one a payment) follow what was paid.
// Each shop's rows run as a program of their own against one sample shop. In the phone layout
// each row is put together the same way and placed from the phone cart, whose five total rows
// are the desktop cart's figures to the cent, as the order the shop stores is, shown in the
// phone table order's panel (the cart's figures, the payment button's total), paid on the phone
// payment flow, whose summary page shows the desktop payment screen's figures, and read back
// from the phone history detail's summary, which shows the desktop detail's rows.

#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/basekit/text_controller.h"
#include "app/common/di/service_locator.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/order.h"
#include "app/data/models/order_summary.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/product_ext.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/gift_card_sheets.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/features/payment/widgets/split_payment_shimmer.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_widget.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/mobile_table_order_screen.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"
#include "app/presentation/features/table_order/widgets/table_order_actions_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/order/bottom_order_payment_info_mobile_widget.h"
#include "app/presentation/widgets/order/create_discount_item_bottom_sheet.h"
#include "app/presentation/widgets/order/discount_sheet_logic.h"
#include "app/presentation/widgets/order/discount_sheet_parts.h"
#include "tests/end_to_end/order_edit_steps.h"
#include "tests/end_to_end/phone_payment_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/split_steps.h"
#include "tests/support/task_runner.h"
#include "tests/support/tsc_job.h"

namespace money_table {
namespace {

using namespace zelmora_e2e;
using zelmora::Currency;

// One cart line: a product, its size, a topping, and the line discount typed into the line's
// discount sheet (a percentage into its discount field, or a new price into its price field).
struct MoneyLine {
  const char* productId;
  const char* sizeId = nullptr;
  std::int64_t qty = 1;
  const char* toppingId = nullptr;  // an entry of the item's topping group
  std::int64_t toppingQty = 0;
  const char* linePercent = nullptr;   // keys typed into the discount field, e.g. "10"
  const char* lineNewPrice = nullptr;  // keys typed into the new-price field, e.g. "0.90"
};

enum class Pay { cash, card };

// How the amount due is handed over: the quick amounts (or the card), cash typed on the keyboard
// into the Received field the screen opens with, part on a gift card then cash, or a split in
// three rows (cash typed over the row's amount, a card, cash for what remains).
enum class Tender { quick, typedCash, giftCardThenCash, splitThree };

// One order of the table. Every row is to go; shops that ask for ticket numbers get `ticket`.
struct MoneyRow {
  const char* name;
  const char* shopId;
  std::vector<MoneyLine> lines;
  const char* orderDiscountId = nullptr;  // a discount the shop offers
  const char* couponCode = nullptr;
  std::vector<const char*> optionalFees;  // fees the cashier switches on
  Pay pay = Pay::cash;
  int tipPercent = 0;           // a quick tip of the payment screen; 0: none
  bool cashWithChange = false;  // the largest quick amount, else the exact amount
  Tender tender = Tender::quick;
  const char* typed = nullptr;  // the keys typed: the cash, or the gift card's amount
  int ticket = 0;
  std::optional<double> total;  // the amount due (cents), where it is worked out by hand
  // The customer receipt's item rows (cents), each line then its toppings, as the cart showed.
  std::vector<double> receiptLines;
  std::optional<double> discountShown;  // the order discount as every summary shows it
  std::optional<double> feeShown;       // the fees as every summary shows them
};

// Dollar shop: prices without tax, 8.625 % sales tax, a $0.25 default fee. Black coffee: S
// $1.00, L $1.40 on sale at $1.16; boba tea M $2.15 with cheese foam $0.50.
// Dong shop: prices include 8 %, a 3,000 dong default fee. Black coffee L 35,000 on sale at
// 29,000; boba tea S 49,000 with cheese foam 12,000; iced milk coffee L 39,000.
const std::vector<MoneyRow>& rows() {
  static const std::vector<MoneyRow> table = {
      // 10 % of the sale price $1.16 is 12 cents: $1.04; tax 8.97 + the fee's 2.16 cents.
      {.name = "sale-price size, line discount, cash with change",
       .shopId = "shop-sf",
       .lines = {{.productId = "sf-p001", .sizeId = "sf-p001-L", .linePercent = "10"}},
       .cashWithChange = true,
       .ticket = 71,
       .total = 140,
       .receiptLines = {104},
       .feeShown = 25},
      // A new price of $0.90 for S; tax 7.76 + 2.16 cents.
      {.name = "plain size, line discount, card",
       .shopId = "shop-sf",
       .lines = {{.productId = "sf-p001", .sizeId = "sf-p001-S", .lineNewPrice = "0.90"}},
       .pay = Pay::card,
       .ticket = 72,
       .total = 125,
       .receiptLines = {90}},
      {.name = "toppings, order discount, a tip",
       .shopId = "shop-sf",
       .lines = {{.productId = "sf-p017",
                  .sizeId = "sf-p017-M",
                  .qty = 9,
                  .toppingId = "sf-p017-grp-topping-sf-p056",
                  .toppingQty = 2}},
       .orderDiscountId = "sf-d-big",
       .tipPercent = 15,
       .ticket = 73,
       .receiptLines = {1935, 900}},
      // $20.00 typed at once over the amount due shown selected: no click on the field.
      {.name = "cash typed without a click",
       .shopId = "shop-sf",
       .lines = {{.productId = "sf-p001", .sizeId = "sf-p001-S"}},
       .tender = Tender::typedCash,
       .typed = "2000",
       .ticket = 75,
       .receiptLines = {100}},
      // $0.50 on the card SFGIFT6000 typed over the whole amount the sheet proposes, cash the rest.
      {.name = "a gift card then cash",
       .shopId = "shop-sf",
       .lines = {{.productId = "sf-p002", .sizeId = "sf-p002-S", .qty = 2}},
       .tender = Tender::giftCardThenCash,
       .typed = "50",
       .ticket = 76,
       .receiptLines = {230}},
      // The first row's even share is paid with $5.00 typed over it, then a card, then cash.
      {.name = "three-row split, typed cash on a row",
       .shopId = "shop-sf",
       .lines = {{.productId = "sf-p017", .sizeId = "sf-p017-M", .qty = 3}},
       .tender = Tender::splitThree,
       .typed = "500",
       .ticket = 77,
       .receiptLines = {645}},
      {.name = "coupon, optional fees, the sales tax, card",
       .shopId = "shop-sf",
       .lines = {{.productId = "sf-p002", .sizeId = "sf-p002-S", .qty = 2}},
       .couponCode = "ZEL10",
       .optionalFees = {"sf-fee-service", "sf-fee-music"},
       .pay = Pay::card,
       .ticket = 74,
       .receiptLines = {230}},
      // 2 x 26,100: 52,200 dong with the 3,000 dong fee: the tax is in the prices.
      {.name = "dong sale-price size, line discount",
       .shopId = "shop-hcm",
       .lines = {{.productId = "hcm-p001", .sizeId = "hcm-p001-L", .qty = 2, .linePercent = "10"}},
       .total = 5520000,
       .receiptLines = {5220000},
       .feeShown = 300000},
      {.name = "dong toppings, plain size line discount, coupon, cash with change",
       .shopId = "shop-hcm",
       .lines = {{.productId = "hcm-p017",
                  .sizeId = "hcm-p017-S",
                  .toppingId = "hcm-p017-grp-topping-hcm-p056",
                  .toppingQty = 2},
                 {.productId = "hcm-p002", .sizeId = "hcm-p002-S", .lineNewPrice = "25000"}},
       .couponCode = "ZEL10",
       .cashWithChange = true,
       .receiptLines = {4900000, 2400000, 2500000}},
      // 35,000 dong less the net coupon 3,241 with its 259.28 of tax, the fee 3,000: 34,499 is
      // charged; the fee shows as set and the discount the dong that rounding took.
      {.name = "dong coupon and the fixed fee",
       .shopId = "shop-hcm",
       .lines = {{.productId = "hcm-p065", .qty = 2}, {.productId = "hcm-p070"}},
       .couponCode = "ZEL10",
       .total = 3449900,
       .receiptLines = {2000000, 1500000},
       .discountShown = 350100,
       .feeShown = 300000},
      {.name = "dong order discount, optional fee",
       .shopId = "shop-hcm",
       .lines = {{.productId = "hcm-p002", .sizeId = "hcm-p002-L", .qty = 6}},
       .orderDiscountId = "hcm-d-big",
       .optionalFees = {"hcm-fee-service"},
       .receiptLines = {23400000},
       .discountShown = 2000000},
      {.name = "dong plain order, exact cash",
       .shopId = "shop-hcm",
       .lines = {{.productId = "hcm-p002", .sizeId = "hcm-p002-M"}},
       .total = 3700000,
       .receiptLines = {3400000}},
  };
  return table;
}

double cents(double value) {
  return zelmora::roundHalfAway(value, 0);
}

double number(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_number()
             ? object[key].get<double>()
             : 0.0;
}

QString money(double value, Currency currency) {
  return zelmora::formatCurrency(value, {.currency = currency});
}

// The figures one screen or record shows of an order, in cents.
struct Figures {
  double subTotal = 0, tax = 0, fee = 0, discount = 0, total = 0;
  std::string text() const {
    return "sub " + std::to_string(subTotal) + ", tax " + std::to_string(tax) + ", fee " +
           std::to_string(fee) + ", discount " + std::to_string(discount) + ", total " +
           std::to_string(total);
  }
};

void expectSame(const Figures& a, const Figures& b, const char* what) {
  EXPECT_EQ(a.subTotal, b.subTotal) << what << ": " << a.text() << " / " << b.text();
  EXPECT_EQ(a.tax, b.tax) << what << ": " << a.text() << " / " << b.text();
  EXPECT_EQ(a.fee, b.fee) << what << ": " << a.text() << " / " << b.text();
  EXPECT_EQ(a.discount, b.discount) << what << ": " << a.text() << " / " << b.text();
  EXPECT_EQ(a.total, b.total) << what << ": " << a.text() << " / " << b.text();
}

// A receipt's money text in cents: "-9.800 đ", "$1.04".
double receiptCents(QString text, Currency currency) {
  text = text.trimmed();
  const bool negative = text.startsWith(u'-');
  text.remove(QRegularExpression(QStringLiteral("[^0-9.,]")));
  text.remove(currency == Currency::vnd ? u'.' : u',');
  const double units = currency == Currency::vnd ? text.toDouble() : text.toDouble() * 100;
  return (negative ? -1 : 1) * std::round(currency == Currency::vnd ? units * 100 : units);
}

// The customer receipt bound for a paid order: its item rows add up to its subtotal, the
// subtotal with the discounts, fees, the tip and (where prices exclude it) the tax to the total,
// which is the screens' total (the stored order's with the tip); the tax is the stored tax,
// shown as included where prices include it.
void expectReceiptOf(const QString& html, const MoneyRow& row, const Figures& placed,
                     const zelmora::OrderSummaryRows& shown, double tip, Currency currency) {
  const bool dong = currency == Currency::vnd;
  const qsizetype tableEnd = html.indexOf(QStringLiteral("</table>"));
  ASSERT_GT(tableEnd, 0) << html.toStdString();
  const QString table = html.left(tableEnd);
  std::vector<double> lines;
  static const QRegularExpression amountCell(
      QStringLiteral("<td style=\"text-align: right;\">(?:<small>)?([^<]*)<"));
  for (auto m = amountCell.globalMatch(table); m.hasNext();)
    lines.push_back(receiptCents(m.next().captured(1), currency));
  EXPECT_EQ(lines, row.receiptLines) << "the receipt's item rows";

  std::optional<double> subtotal, tax, total;
  double fees = 0, discounts = 0, tipShown = 0;
  QString taxLabel;
  static const QRegularExpression labelled(
      QStringLiteral("<span>([^<]*)</span><span>([^<]*)</span>"));
  for (auto m = labelled.globalMatch(html, tableEnd); m.hasNext() && !total;) {
    const auto match = m.next();
    const QString label = match.captured(1);
    const double amount = receiptCents(match.captured(2), currency);
    if (label == (dong ? QStringLiteral("Tạm tính") : QStringLiteral("Subtotal")))
      subtotal = amount;
    else if (label.startsWith(dong ? QStringLiteral("Thuế") : QStringLiteral("Tax")))
      tax = amount, taxLabel = label;
    else if (label == (dong ? QStringLiteral("Tiền tip") : QStringLiteral("Tip")))
      tipShown = amount;
    else if (label == (dong ? QStringLiteral("Tổng cộng") : QStringLiteral("Total")))
      total = amount;
    else
      (amount < 0 ? discounts : fees) += amount;
  }
  ASSERT_TRUE(subtotal && tax && total) << html.toStdString();
  double lineSum = 0;
  for (double line : lines) lineSum += line;
  EXPECT_EQ(lineSum, *subtotal) << "the item rows add up to the subtotal";
  EXPECT_EQ(taxLabel, dong ? QStringLiteral("Thuế (đã gồm trong giá)") : QStringLiteral("Tax"));
  EXPECT_EQ(*subtotal + fees + discounts + tipShown + (dong ? 0 : *tax), *total)
      << "the summary adds up";
  EXPECT_EQ(tipShown, tip) << "the tip, above the total";
  EXPECT_EQ(*subtotal, shown.subTotal) << "the cart's subtotal";
  EXPECT_EQ(fees, shown.extraFee) << "the cart's fees";
  EXPECT_EQ(discounts, -shown.discount) << "the cart's discounts";
  const auto unit = [&](double cents) { return dong ? std::round(cents / 100) * 100 : cents; };
  EXPECT_EQ(*total, unit(placed.total) + tip) << "the screens' total, the tip in it";
  EXPECT_EQ(*tax, unit(placed.tax)) << "the stored tax";
}

// The receipt's payment rows: one a method the shop stored, adding up to what was paid; the
// cash tendered is the cash handed over (its payments' proceeds) and the change is that less
// the cash part, as the shop stored them.
void expectPaymentRowsOf(const QString& html, const Json& transactions, Currency currency) {
  const bool dong = currency == Currency::vnd;
  double paid = 0, cashPart = 0, tendered = 0;
  std::set<std::string> methods;
  for (const Json& t : transactions) {
    if (t.value("status", std::string()) != "succeeded") continue;
    paid += number(t, "amount");
    methods.insert(t.value("paymentMethod", std::string()));
    if (t.value("paymentMethod", std::string()) == "cash") {
      cashPart += number(t, "amount");
      tendered += std::max(number(t, "proceeds"), number(t, "amount"));
    }
  }
  const QString paymentLabel = dong ? QStringLiteral("Thanh toán: ") : QStringLiteral("Payment: ");
  double rowsSum = 0;
  std::size_t rows = 0;
  std::optional<double> tenderedShown, changeShown;
  static const QRegularExpression labelled(
      QStringLiteral("<span>([^<]*)</span><span>([^<]*)</span>"));
  for (auto m = labelled.globalMatch(html); m.hasNext();) {
    const auto match = m.next();
    const QString label = match.captured(1);
    const double amount = receiptCents(match.captured(2), currency);
    if (label.startsWith(paymentLabel))
      rowsSum += amount, ++rows;
    else if (label == (dong ? QStringLiteral("Khách đưa") : QStringLiteral("Tendered")))
      tenderedShown = amount;
    else if (label == (dong ? QStringLiteral("Tiền thối") : QStringLiteral("Change")))
      changeShown = amount;
  }
  const auto unit = [&](double cents) { return dong ? std::round(cents / 100) * 100 : cents; };
  EXPECT_EQ(rows, methods.size()) << "one payment row a method\n" << html.toStdString();
  EXPECT_EQ(rowsSum, unit(paid)) << "the payment rows add up to what was paid";
  if (tendered > cashPart) {
    EXPECT_EQ(tenderedShown, std::optional(unit(tendered))) << "the cash handed over";
    EXPECT_EQ(changeShown, std::optional(unit(tendered - cashPart))) << "the change";
  } else if (tenderedShown) {
    EXPECT_EQ(*tenderedShown, unit(tendered)) << "no card or gift-card money in the tendered";
  }
}

// The rows a summary shows add up to its total.
void expectAddsUp(const zelmora::OrderSummaryRows& r, const char* what) {
  EXPECT_EQ(r.subTotal + r.extraFee - r.discount + (r.taxIncluded ? 0 : r.tax), r.total)
      << what << ": sub " << r.subTotal << ", fee " << r.extraFee << ", discount " << r.discount
      << ", tax " << r.tax << (r.taxIncluded ? " (included)" : "") << ", total " << r.total;
}

// The rows of a stored order, laid out as the payment screen lays them.
zelmora::OrderSummaryRows rowsOf(const Json& stored, bool included, Currency currency) {
  const zelmora::Order order = zelmora::Order::fromJson(stored);
  return zelmora::OrderSummaryRows::of(
      {.lines = zelmora::shownLinesAmount(order.orderItems, included),
       .subTotal = order.subTotal.value_or(0),
       .tax = order.taxAmount.value_or(0),
       .extraFee = order.extraFee.value_or(0),
       .discount = order.discountAmount.value_or(0),
       .total = order.grandTotal,
       .pricesIncludeTax = included,
       .currency = currency});
}

Figures figuresOf(const Json& order) {
  return {number(order, "subTotal"), number(order, "taxAmount"), number(order, "extraFee"),
          number(order, "discountAmount"), number(order, "grandTotal")};
}

zelmora::SaleHolders saleHolders() {
  auto& l = zelmora::ServiceLocator::instance();
  zelmora::SaleHolders holders{.cart = l.get<zelmora::CartBloc>(),
                               .user = l.get<zelmora::UserCubit>(),
                               .tables = l.get<zelmora::TableCubit>(),
                               .discount = l.get<zelmora::DiscountBloc>(),
                               .order = l.get<zelmora::OrderBloc>(),
                               .setting = l.get<zelmora::SettingCubit>()};
  holders.newProductDetail = [] {
    return zelmora::ServiceLocator::instance().get<zelmora::ProductDetailBloc>();
  };
  return holders;
}

bool cartAtRest(const zelmora::CartBloc& cart) {
  return cart.state().status != zelmora::CartStatus::loading;
}

// The line as the product detail sheet makes it: the size, the topping, the quantity.
void addLine(const MoneyRow& row, const MoneyLine& line) {
  addThroughDetail(row.shopId, line.productId, line.qty, line.toppingId, line.toppingQty,
                   line.sizeId);
}

// The line's discount sheet as the line's pencil opens it: the keys typed, Confirm. The new
// price the sheet showed is the unit price the line then has.
void discountLastLine(zelmora_test::ScopedThrottleClock& throttle, QWidget* context,
                      const MoneyLine& line, Currency currency) {
  using namespace zelmora;
  auto cart = ServiceLocator::instance().get<CartBloc>();
  const Product before = cart->activeCart().items->back();
  auto shown = zelmora_test::start(
      MainModal::showDiscountItemModal(context, saleHolders(), std::nullopt, before));
  CreateDiscountItemBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
          if (auto* s = top->findChild<CreateDiscountItemBottomSheet*>(); s && s->isVisible())
            sheet = s;
        return sheet != nullptr;
      },
      10000))
      << "the line's discount sheet";
  const auto keys = [&](const char* typed) {
    for (const char* k = typed; *k; ++k) {
      QWidget* key = sheet->findChild<QWidget*>(*k == '.' ? QStringLiteral("key_extra")
                                                          : QStringLiteral("key_") + QChar(*k));
      ASSERT_TRUE(key) << *k;
      tap(throttle, key);
    }
  };
  if (line.linePercent) {
    tap(throttle, sheet->findChild<DiscountOutlinedField*>(QStringLiteral("discount"))->input());
    keys(line.linePercent);
  } else {
    keys(line.lineNewPrice);
  }
  if (::testing::Test::HasFatalFailure()) return;
  const QString priceText = sheet->fields().newPrice().text();
  const double sheetPrice =
      Ex::toCent(parseTypedNumber(cleanTextInputCurrency(priceText, currency)));
  ASSERT_GT(sheetPrice, 0) << priceText.toStdString();
  EXPECT_LT(sheetPrice, CreateDiscountItemBottomSheet::basePriceOf(before, cart->priceSession()))
      << "a discount lowers the price";
  tap(throttle, sheet->findChild<QWidget*>(QStringLiteral("confirmButton")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 10000)) << "the sheet closes";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const Product& now = cart->activeCart().items->back();
        const ProductSize* size = ProductExt::selectedSize(now);
        return (size && size->manualDiscount) || now.manualDiscount;
      },
      10000))
      << "the line takes the manual price";
  const Product& after = cart->activeCart().items->back();
  EXPECT_EQ(after.totalPrice, sheetPrice)
      << "the sheet said " << priceText.toStdString() << ", the line shows "
      << money(after.totalPrice, currency).toStdString();
}

// The order's discounts, coupon and fees on the cart.
void priceTheCart(const MoneyRow& row) {
  using namespace zelmora;
  auto& l = ServiceLocator::instance();
  auto cart = l.get<CartBloc>();
  if (row.orderDiscountId) {
    auto discounts = l.get<DiscountBloc>();
    std::optional<std::vector<Discount>> offered;
    discounts->add(GetDiscountEvent{.shopId = QString::fromLatin1(row.shopId),
                                    .callback = [&](const DiscountsOutcome& outcome) {
                                      offered = outcome.discounts.value_or(std::vector<Discount>{});
                                    }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return offered.has_value(); }, 10000));
    const auto found = std::find_if(offered->begin(), offered->end(), [&](const Discount& d) {
      return d.id == QString::fromLatin1(row.orderDiscountId);
    });
    ASSERT_NE(found, offered->end()) << row.orderDiscountId;
    cart->add(UpdateDiscountEvent{*found});
  }
  if (row.couponCode) {
    std::optional<std::optional<QString>> outcome;
    cart->add(CartGetCouponEvent{.callback = [&](std::optional<QString> e) { outcome = e; },
                                 .code = QString::fromLatin1(row.couponCode)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
    ASSERT_EQ(*outcome, std::nullopt) << row.couponCode;
  }
  if (!row.optionalFees.empty()) {
    std::vector<QString> ids;
    for (const char* id : row.optionalFees) ids.push_back(QString::fromLatin1(id));
    cart->add(SelectExtraFeeEvent{ids, {}});
  }
  if (row.orderDiscountId || row.couponCode)
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cartAtRest(*cart) && cart->activeCart().discountAmount > 0; }, 10000))
        << "the shop prices the discounts";
}

// A payment summary (the desktop screen's, the phone's summary page): the rows the cart showed,
// then the tip and what a gift card takes, adding up to the total.
void expectSummaryOf(zelmora::PaymentSummaryWidget* summary,
                     const zelmora::OrderSummaryRows& cartRows, double tip, Currency currency,
                     double giftCard = 0) {
  using namespace zelmora;
  const auto shown = [&](const char* name) {
    PriceInfoWidget* w = summary->row(QString::fromLatin1(name));
    return w && w->isVisible() ? w->amount()->text() : QStringLiteral("(not shown)");
  };
  const auto label = [&](const char* name) {
    PriceInfoWidget* w = summary->row(QString::fromLatin1(name));
    return w ? w->label()->text() : QString();
  };
  EXPECT_EQ(shown("grossTotal"), money(cartRows.subTotal, currency));
  EXPECT_EQ(shown("tax"), money(cartRows.tax, currency));
  EXPECT_EQ(label("tax").contains(currency == Currency::vnd ? QStringLiteral("gồm")
                                                            : QStringLiteral("included")),
            cartRows.taxIncluded)
      << label("tax").toStdString();
  if (cartRows.extraFee > 0)
    EXPECT_EQ(shown("extraFee"), money(cartRows.extraFee, currency)) << "the fees show";
  EXPECT_EQ(shown("discount"), money(-cartRows.discount, currency));
  EXPECT_EQ(shown("tip"), money(tip, currency));
  if (giftCard > 0) EXPECT_EQ(shown("giftCard"), money(-giftCard, currency));
  EXPECT_EQ(shown("total"), money(cartRows.total + tip - giftCard, currency));
}

struct NoPaymentSettings final : zelmora::PaymentSettingsSource {
  std::optional<zelmora::PaymentSetting> paymentSetting() const override { return std::nullopt; }
};

// The history detail's summary of the order: the rows the cart and the payment screen showed,
// the tip among them, and the payment screen's total.
void expectDetailOf(const zelmora::PosOrder& order, const zelmora::OrderSummaryRows& cartRows,
                    double tip, bool included, Currency currency) {
  using namespace zelmora;
  std::map<QString, std::pair<QString, QString>> shown;
  for (const PosOrderInfoRow& info :
       posOrderInfoRows(order, currency, NoPaymentSettings{}, included))
    shown.try_emplace(info.key, info.label, info.value);
  const auto value = [&](const char* key) {
    const auto found = shown.find(QString::fromLatin1(key));
    return found == shown.end() ? QStringLiteral("(not shown)") : found->second.second;
  };
  const auto signedMoney = [&](double cents) { return money(cents == 0 ? 0.0 : cents, currency); };
  EXPECT_EQ(value("subTotal"), signedMoney(cartRows.subTotal)) << "the detail's lines";
  EXPECT_EQ(value("tax"), signedMoney(cartRows.tax)) << "the detail's tax";
  EXPECT_EQ(shown[QStringLiteral("tax")].first.contains(
                currency == Currency::vnd ? QStringLiteral("gồm") : QStringLiteral("included")),
            cartRows.taxIncluded);
  EXPECT_EQ(value("extraFee"), signedMoney(cartRows.extraFee)) << "the detail's fees";
  EXPECT_EQ(value("discount"), signedMoney(-cartRows.discount)) << "the detail's discount";
  EXPECT_EQ(value("tip"), tip > 0 ? signedMoney(tip) : QStringLiteral("(not shown)"));
  EXPECT_EQ(value("grossTotal"), signedMoney(cartRows.total + tip)) << "the detail's total";
}

// The profile's bill and kitchen stations on `bill` and `kitchen`, and a label station for
// every category at `labels`, printing as an order is placed.
void pointStations(zelmora_test::FakePrinter& bill, zelmora_test::FakePrinter& kitchen,
                   zelmora_test::FakePrinter& labels) {
  using namespace zelmora;
  answerReady({&bill, &kitchen, &labels});
  labels.answerLabelStatus(0x00);
  std::vector<POSPrinterDevice> stations = profileStations();
  for (POSPrinterDevice& station : stations)
    station.port = station.hasCustomerReceipt() ? bill.port() : kitchen.port();
  POSPrinterDevice sticker;
  sticker.id = QStringLiteral("st-money-label");
  sticker.name = QStringLiteral("Tem");
  sticker.ip = QStringLiteral("127.0.0.1");
  sticker.port = labels.port();
  sticker.mode = DevicePrinterMode::label;
  sticker.setting.applyAllCategories = true;
  sticker.setting.printWhenPay = false;
  stations.push_back(sticker);
  loadStations(stations);
}

// The last amount on a sticker's or a money text's row: "Ticket: 71 $1.04" gives "1.04".
QString lastAmount(const QString& text) {
  static const QRegularExpression amount(QStringLiteral("([0-9][0-9.,]*)[^0-9]*$"));
  return amount.match(text).captured(1);
}

std::string stickersText(const std::vector<zelmora_test::TscSticker>& stickers) {
  std::string text;
  for (const auto& s : stickers) text += s.joined().toStdString() + "\n";
  return text;
}

// The stickers printed from `from` on, one a unit in the order of the lines, each with the unit
// price its line showed in the cart.
void expectStickersOf(zelmora_test::FakePrinter& labels, std::size_t from,
                      const std::vector<std::pair<std::int64_t, QString>>& unitsShown) {
  std::size_t units = 0;
  for (const auto& [qty, price] : unitsShown) units += static_cast<std::size_t>(qty);
  std::vector<zelmora_test::TscSticker> stickers;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        stickers = zelmora_test::readTscStickers(labels.received());
        return stickers.size() >= from + units;
      },
      60000))
      << stickersText(stickers);
  ASSERT_EQ(stickers.size(), from + units) << stickersText(stickers);
  std::size_t at = from;
  for (const auto& [qty, price] : unitsShown)
    for (std::int64_t k = 0; k < qty; ++k, ++at) {
      const zelmora_test::TscSticker& sticker = stickers[at];
      ASSERT_FALSE(sticker.texts.isEmpty()) << stickersText(stickers);
      EXPECT_EQ(lastAmount(sticker.texts.back()), lastAmount(price))
          << "the cart showed " << price.toStdString() << ": " << sticker.joined().toStdString();
    }
}

zelmora::PaymentMethodItemWidget* methodOf(const MoneyRow& row) {
  using namespace zelmora;
  PaymentMethodItemWidget* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        QWidget* dialog = shownWidget(QStringLiteral("paymentMethodDialog"));
        if (!dialog) return false;
        for (auto* item : dialog->findChildren<PaymentMethodItemWidget*>()) {
          const auto type = item->method().type;
          if (row.pay == Pay::cash ? type == PaymentMethodTypeEnum::cash
                                   : item->nameLabel()->fullText() == QStringLiteral("Card"))
            found = item;
        }
        return found != nullptr;
      },
      10000);
  return found;
}

// Cents of keys typed into a money field, which enter from the right: "2000" is $20.00.
double typedCents(const char* typed, Currency currency) {
  const double digits = QString::fromLatin1(typed).toDouble();
  return currency == Currency::vnd ? digits * 100 : digits;
}

// Keys typed on the keyboard into whatever has the focus, as a cashier does without a click.
void typeAtFocus(const char* typed) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus) << "nothing has the focus";
  QTest::keyClicks(focus, QString::fromLatin1(typed));
}

// Part of the amount due on the card SFGIFT6000, from the gift card action `action`: the row's
// keys typed over the whole amount the amount sheet proposes, Return, and the card sheet closed.
void payPartOnTheGiftCard(zelmora_test::ScopedThrottleClock& throttle, QWidget* action,
                          const MoneyRow& row) {
  using namespace zelmora;
  ASSERT_TRUE(action);
  tap(throttle, action);
  GCBottomSheet* cards = nullptr;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return (cards = shownInWindow<GCBottomSheet>()) != nullptr; }, 5000));
  cards->codeField()->controller().setText(QStringLiteral("SFGIFT6000"));
  tap(throttle, cards->addButton());
  GCEditBottomSheet* amount = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        amount = shownInWindow<GCEditBottomSheet>();
        return amount && amount->amountInput()->hasFocus() &&
               amount->amountInput()->selectedText() == amount->amountInput()->text();
      },
      10000))
      << "the amount sheet opens on the whole amount due, selected";
  typeAtFocus(row.typed);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownInWindow<GCEditBottomSheet>(); }, 10000))
      << "Return applies the card";
  QTest::keyClick(cards->codeField()->editor(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownInWindow<GCBottomSheet>(); }, 5000));
}

// The row's tender beyond the method chosen: the cash typed into the Received field, or a gift
// card's amount typed into its sheet with cash proposed for the rest; the split is paid later.
void handOver(zelmora_test::ScopedThrottleClock& throttle, zelmora::PaymentScreen* payment,
              const MoneyRow& row, double due, Currency currency) {
  using namespace zelmora;
  PaymentInputWidget* input = payment->actions()->input();
  ASSERT_TRUE(input);
  QLineEdit* received = input->receivedField()->input();
  if (row.tender == Tender::typedCash) {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return received->hasFocus() && received->selectedText() == received->text(); }, 5000))
        << "the Received field has the focus and shows the amount due selected: "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("(none)"));
    EXPECT_EQ(received->text(),
              money(due, currency).remove(QRegularExpression(QStringLiteral("[^0-9.,]"))));
    typeAtFocus(row.typed);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return payment->summary()->change()->amount()->text() ==
                 money(typedCents(row.typed, currency) - due, currency);
        },
        5000))
        << "the change of what was typed: " << received->text().toStdString();
  }
  if (row.tender == Tender::giftCardThenCash) {
    payPartOnTheGiftCard(throttle,
                         payment->actions()->actionList()->row(QStringLiteral("giftCard")), row);
    if (::testing::Test::HasFatalFailure()) return;
    const QString rest = money(due - typedCents(row.typed, currency), currency);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return rest.endsWith(received->text()) && !received->text().isEmpty(); }, 5000))
        << "cash proposed for the rest, " << rest.toStdString() << ": "
        << received->text().toStdString();
  }
}

// The split sheet from the payment screen's actions, three rows: cash typed over the first row's
// even share, a card on the shop's terminal for the second's, cash for what remains.
void paySplitThree(zelmora_test::ScopedThrottleClock& throttle, QWidget* action,
                   const MoneyRow& row) {
  using namespace zelmora;
  ASSERT_TRUE(action);
  tap(throttle, action);
  SplitPaymentWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = shownInWindow<SplitPaymentWidget>();
        return sheet && !sheet->shimmer()->isVisible() && sheet->list()->items().size() == 2;
      },
      10000));
  tapInner(throttle, sheet->info()->plus());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->list()->items().size() == 3; }, 5000));
  chooseSplitMethod(sheet, 0, QStringLiteral("Cash"));
  setSplitAmount(throttle, sheet, 0, "equally");
  if (::testing::Test::HasFatalFailure()) return;
  paySplitRowInCash(throttle, sheet, 0, row.typed);
  if (::testing::Test::HasFatalFailure()) return;
  chooseSplitMethod(sheet, 1, QStringLiteral("Card"));
  setSplitAmount(throttle, sheet, 1, "equally");
  if (::testing::Test::HasFatalFailure()) return;
  tapInner(throttle, sheet->list()->items().at(1)->payButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return splitRowPaid(sheet, 1); }, 30000)) << "the card";
  chooseSplitMethod(sheet, 2, QStringLiteral("Cash"));
  setSplitAmount(throttle, sheet, 2, "remaining");
  if (::testing::Test::HasFatalFailure()) return;
  paySplitRowInCash(throttle, sheet, 2);
}

// The stored payments of a paid row: what each tender handed over, adding up to `due`.
void expectPaymentsOf(const Json& transactions, const MoneyRow& row, double due, double tip,
                      const QString& changeShown, Currency currency) {
  std::vector<std::string> methods;
  double sum = 0;
  for (const Json& t : transactions) {
    EXPECT_EQ(t.value("status", std::string()), "succeeded") << t.dump();
    methods.push_back(t.value("paymentMethod", std::string()));
    sum += number(t, "amount");
  }
  EXPECT_EQ(sum, due) << transactions.dump();
  const Json& first = transactions.empty() ? Json::object() : transactions[0];
  switch (row.tender) {
    case Tender::quick:
      ASSERT_EQ(transactions.size(), 1u) << transactions.dump();
      EXPECT_EQ(number(first, "tip"), tip) << first.dump();
      if (row.pay == Pay::cash) {
        const double given = number(first, "proceeds");
        EXPECT_EQ(changeShown, money(given - due, currency)) << first.dump();
        if (row.cashWithChange) EXPECT_GT(given, due) << first.dump();
      }
      break;
    case Tender::typedCash:
      ASSERT_EQ(transactions.size(), 1u) << transactions.dump();
      EXPECT_EQ(number(first, "proceeds"), typedCents(row.typed, currency)) << first.dump();
      EXPECT_EQ(changeShown, money(typedCents(row.typed, currency) - due, currency));
      break;
    case Tender::giftCardThenCash: {
      ASSERT_EQ(transactions.size(), 2u) << transactions.dump();
      std::map<std::string, double> by;
      for (const Json& t : transactions)
        by[t.value("paymentMethod", std::string())] = number(t, "amount");
      EXPECT_EQ(by["gift_card"], typedCents(row.typed, currency)) << transactions.dump();
      EXPECT_EQ(by["cash"], due - typedCents(row.typed, currency)) << transactions.dump();
      break;
    }
    case Tender::splitThree:
      ASSERT_EQ(transactions.size(), 3u) << transactions.dump();
      EXPECT_EQ(std::count(methods.begin(), methods.end(), "cash"), 2) << transactions.dump();
      EXPECT_EQ(number(first, "proceeds"), typedCents(row.typed, currency)) << first.dump();
      EXPECT_GT(number(first, "proceeds"), number(first, "amount")) << "change on the first row";
      break;
  }
}

// A row paid and its route closed: the shop holds the payments of the total and the tip, cash
// change as the screen said; one receipt a payment reached the bill printer; the receipt bound
// for the order and the history's detail show the figures the screens showed.
void expectPaid(const MoneyRow& row, const QString& orderId, const Figures& placed,
                const zelmora::OrderSummaryRows& cartRows, double tip, const QString& changeShown,
                ReceiptCount& receiptsAt, int receiptsBefore, Currency currency) {
  using namespace zelmora;
  auto& l = ServiceLocator::instance();
  const bool included = l.get<CartBloc>()->priceSession().isPriceIncludedTax;
  // The shop holds the payments of the total and the tip; cash change as the screen said.
  const Json paid = managerGet(row.shopId, QStringLiteral("/api/v1/kiosk/orders/") + orderId);
  ASSERT_TRUE(paid.is_object()) << paid.dump();
  expectSame(placed, figuresOf(paid), "stored order before / after paying");
  const Json& transactions = paid["orderTransactions"];
  expectPaymentsOf(transactions, row, placed.total + tip, tip, changeShown, currency);
  // One receipt a payment reaches the bill printer: each split row's, the last one the order's.
  const int receiptsWanted = receiptsBefore + static_cast<int>(transactions.size());
  EXPECT_TRUE(QTest::qWaitFor([&] { return receiptsAt() >= receiptsWanted; }, 60000))
      << receiptsAt() - receiptsBefore << " receipts for " << transactions.size() << " payments";
  if (row.tender == Tender::splitThree)
    EXPECT_FALSE(QTest::qWaitFor([&] { return receiptsAt() > receiptsWanted; }, 3000))
        << "not one more for the order: " << receiptsAt() - receiptsBefore;

  // The receipt the program binds for the order.
  auto receipts = l.get<ReceiptRepository>();
  const auto bound =
      zelmora_test::runTask(receipts->getCustomerReceipt(orderId, QString(), QString()), 20000);
  ASSERT_TRUE(bound.isSuccess && bound.data && bound.data->html);
  expectReceiptOf(*bound.data->html, row, placed, cartRows, tip, currency);
  expectPaymentRowsOf(*bound.data->html, transactions, currency);

  // The history's detail of the order: the same figures.
  const Json detail = managerGet(row.shopId, QStringLiteral("/api/v1/kiosk/pos/order/") + orderId);
  ASSERT_TRUE(detail.is_object()) << detail.dump();
  const PosOrder read = PosOrder::fromJson(detail);
  const Figures history{read.subTotal.value_or(0), read.taxAmount.value_or(0),
                        read.extraFee.value_or(0), read.discountAmount.value_or(0),
                        read.grandTotal.value_or(0)};
  expectSame(placed, history, "stored order / history detail");
  expectDetailOf(read, cartRows, tip, included, currency);
  // The history list's row: the same total.
  EXPECT_EQ(posOrderRowTexts(read, currency).amount, money(cartRows.total + tip, currency));
}

void walkRow(zelmora_test::ScopedThrottleClock& throttle, zelmora::HomeScreen* screen,
             zelmora_test::FakePrinter& labels, zelmora_test::FakePrinter& bills,
             const MoneyRow& row) {
  using namespace zelmora;
  SCOPED_TRACE(row.name);
  auto& l = ServiceLocator::instance();
  auto cart = l.get<CartBloc>();
  auto* program = ProgramEndToEndTest::program;
  const Currency currency =
      QString::fromLatin1(row.shopId) == QStringLiteral("shop-sf") ? Currency::usd : Currency::vnd;
  auto* panel = dynamic_cast<CartInfoWidget*>(screen->rightPanel());
  ASSERT_TRUE(panel);

  cart->add(ClearCartEvent{});
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return cart->activeCart().items->empty() && cart->activeCart().type == CartType::toGo;
      },
      5000));
  for (const MoneyLine& line : row.lines) {
    addLine(row, line);
    if (::testing::Test::HasFatalFailure()) return;
    if (line.linePercent || line.lineNewPrice) {
      discountLastLine(throttle, screen, line, currency);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  priceTheCart(row);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartAtRest(*cart); }, 10000));

  // The cart's estimate, as its footer and information sheet show it.
  const CartTotals totals = cart->totals();
  const Figures estimate{cart->priceSession().round(totals.subTotal), totals.totalTaxAmount,
                         totals.extraFee, cart->activeCart().discountAmount, totals.totalAmount};
  const OrderSummaryRows cartRows = cart->summaryRows();
  expectAddsUp(cartRows, "the cart");
  if (row.discountShown) EXPECT_EQ(cartRows.discount, *row.discountShown) << "the face value";
  if (row.feeShown) EXPECT_EQ(cartRows.extraFee, *row.feeShown) << "the fees as set";
  if (row.total) EXPECT_EQ(estimate.total, *row.total) << "the cart's total";
  if (QString::fromLatin1(row.shopId) == QStringLiteral("shop-sf"))
    EXPECT_GT(estimate.tax, 0) << "the dollar shop's sales tax";

  // Each line's unit price as its row in the cart shows it, and the stickers printed so far.
  std::vector<std::pair<std::int64_t, QString>> unitsShown;
  for (const Product& line : *cart->activeCart().items)
    unitsShown.emplace_back(
        line.quantity,
        money(ProductExt::totalPriceAndBillable(line, cart->priceSession()), currency));
  const std::size_t stickersBefore = zelmora_test::readTscStickers(labels.received()).size();
  ReceiptCount receiptsAt(bills);
  const int receiptsBefore = receiptsAt();

  // Placed with the cart's own button; a shop with ticket numbers asks for one first.
  const auto placeButton = [&] { return panel->footer()->panel()->mainButton(); };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return placeButton()->isEnabled() && !placeButton()->options().disabled &&
               cartAtRest(*cart);
      },
      10000));
  // The sheet of the placing before has gone first.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !program->window().findChild<InputTicketBottomSheet*>(); }, 10000));

  // One tap, as a cashier makes it, on the button the panel shows now: it builds its buttons
  // anew with every change of the cart.
  ButtonContainer* place = placeButton();
  ASSERT_TRUE(place->isVisible()) << "the panel shows its Place button at once";
  if (row.ticket) {
    ASSERT_TRUE(placeWithTicket(throttle, place, QString::number(row.ticket))) << "no ticket sheet";
  } else {
    tap(throttle, place);
  }
  ASSERT_TRUE(program->waitForRoute(RouteName::payment, 20000))
      << program->topRoute().toStdString() << "\n"
      << [&] {
           QStringList shown;
           for (auto* toast : ToastHost::of(screen)->toasts())
             shown << toast->messageLabel()->fullText();
           if (auto* sheet = program->window().findChild<InputTicketBottomSheet*>())
             shown << QStringLiteral("ticket field: ") + sheet->field()->text();
           return shown.join(u'|').toStdString();
         }();
  const Route* top = program->window().findChild<AppRoot*>()->navigator()->top();
  const auto* args = routeArgument<PaymentArgs>(top->settings());
  ASSERT_TRUE(args);
  const QString orderId = args->orderId;

  expectStickersOf(labels, stickersBefore, unitsShown);

  // What the shop stores is what the cart estimated.
  const Json stored = managerGet(row.shopId, QStringLiteral("/api/v1/kiosk/orders/") + orderId);
  ASSERT_TRUE(stored.is_object()) << stored.dump();
  const Figures placed = figuresOf(stored);
  expectSame(estimate, placed, "cart / stored order");
  const bool included = cart->priceSession().isPriceIncludedTax;
  EXPECT_EQ(rowsOf(stored, included, currency), cartRows) << "the stored order's rows";

  // The payment screen: the method, the tip, the cash, and the summary of what is paid.
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  PaymentMethodItemWidget* method = methodOf(row);
  ASSERT_TRUE(method) << "the method dialog";
  tap(throttle, method);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("paymentMethodDialog")); }, 5000));
  PaymentSummaryWidget* summary = payment->summary();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        PriceInfoWidget* total = summary->row(QStringLiteral("total"));
        return total && total->amount()->text() == money(placed.total, currency);
      },
      10000));
  auto* input = payment->actions()->input();
  ASSERT_TRUE(input);
  const auto quick = [&](auto pick) -> SuggestButtonWidget* {
    SuggestButtonWidget* best = nullptr;
    for (auto* b : input->quickAmounts()->findChildren<SuggestButtonWidget*>())
      if (b->isVisible() && pick(b->value()) && (!best || b->value().value > best->value().value))
        best = b;
    return best;
  };
  double tip = 0;
  if (row.tipPercent) {
    tap(throttle, input->tipField()->input());
    SuggestButtonWidget* button = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          button = quick([&](const SuggestValue& v) {
            return v.look == SuggestValue::Look::tip && v.value == row.tipPercent;
          });
          return button != nullptr;
        },
        5000));
    tip = cents(button->value().amount);  // the tip as the field takes it, whole cents
    tap(throttle, button);
    EXPECT_GT(tip, 0);
  }
  if (row.pay == Pay::cash && row.cashWithChange) {
    SuggestButtonWidget* largest = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          largest = quick([](const SuggestValue& v) {
            return v.look == SuggestValue::Look::cashReceived && !v.plus;
          });
          return largest != nullptr;
        },
        5000));
    tap(throttle, largest);
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        PriceInfoWidget* total = summary->row(QStringLiteral("total"));
        return total && total->amount()->text() == money(placed.total + tip, currency);
      },
      10000))
      << "the tip is on the total";
  expectSummaryOf(summary, cartRows, tip, currency);
  if (row.tender != Tender::quick) {
    handOver(throttle, payment, row, placed.total + tip, currency);
    if (::testing::Test::HasFatalFailure()) return;
  }
  const QString changeShown = summary->change()->amount()->text();

  if (row.pay == Pay::card || row.tender == Tender::splitThree) {
    auto terminals = l.get<PaymentTerminalCubit>();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return terminals->state().selectedTerminalId.has_value(); }, 20000));
  }
  if (row.tender == Tender::splitThree) {
    auto* actions = payment->findChild<PaymentActionListWidget*>();
    ASSERT_TRUE(actions);
    paySplitThree(throttle, actions->row(QStringLiteral("splitPayment")), row);
    if (::testing::Test::HasFatalFailure()) return;
  } else {
    ButtonContainer* confirm = summary->confirmButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
    tap(throttle, confirm);
  }
  ASSERT_TRUE(program->waitForRoute(RouteName::home, 30000))
      << program->topRoute().toStdString() << "\n"
      << shopLog();

  expectPaid(row, orderId, placed, cartRows, tip, changeShown, receiptsAt, receiptsBefore,
             currency);
}

// The phone table order panel's column: the placed order selected on the screen of the free
// table T13 (every row of the table is to go), then the actions sheet over it. The panel's rows
// are the cart's figures and the payment button carries the total.
void expectTablePanelOf(zelmora_test::ScopedThrottleClock& throttle, const MoneyRow& row,
                        const QString& orderId, const zelmora::OrderSummaryRows& cartRows,
                        Currency currency) {
  using namespace zelmora;
  auto* program = ProgramEndToEndTest::program;
  TableInfo table;
  table.id = QString::fromLatin1(row.shopId).mid(5) + QStringLiteral("-t13");
  table.name = QStringLiteral("T13");
  table.status = TableStatusEnum::empty;
  auto opened = zelmora_test::start(
      AppNavigate::pushNamed<bool>(RouteName::tableOrder, TableOrderArgs{table}));
  TableOrderScreen* screen = program->waitFor<TableOrderScreen>(10000);
  ASSERT_TRUE(screen && screen->mobile()) << "the phone table order";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->orderState().status == TableOrderStatus::success; }, 10000));
  auto selected = zelmora_test::start(screen->deps().orders->selectOrder(orderId));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& s = screen->orderState();
        return s.order && s.order->id == orderId && s.orderStatus == OrderDetailStatus::success;
      },
      10000));
  auto sheetShown = zelmora_test::start(showMobileTableOrderActionsModal(screen, *table.name));
  TableOrderActionsBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = program->window().findChild<TableOrderActionsBottomSheet*>();
        return sheet && sheet->isVisible() && sheet->panel()->figures();
      },
      10000));
  ASSERT_TRUE(routesSettle());
  // By label: the fee, the discount (negated, a zero one unsigned), the lines, the tax (left
  // out only when there is none) and the total last.
  const auto rows = sheet->panel()->figures()->rowTexts();
  ASSERT_FALSE(rows.empty());
  QStringList shown;
  QMap<QString, QString> amountOf;
  for (const auto& [label, amount] : rows) {
    shown << label + QStringLiteral(" = ") + amount;
    amountOf.insert(label, amount);
  }
  const std::string all = shown.join(QLatin1Char('\n')).toStdString();
  const auto& texts = t().common();
  EXPECT_EQ(amountOf.value(texts.extraFee()), money(cartRows.extraFee, currency)) << all;
  EXPECT_EQ(amountOf.value(texts.discount()),
            cartRows.discount == 0 ? money(0, currency) : money(-cartRows.discount, currency))
      << all;
  EXPECT_EQ(amountOf.value(texts.subTotal()), money(cartRows.subTotal, currency)) << all;
  if (amountOf.contains(texts.tax()))
    EXPECT_EQ(amountOf.value(texts.tax()), money(cartRows.tax, currency)) << all;
  else
    EXPECT_EQ(cartRows.tax, 0) << "a tax the panel leaves out: " << all;
  EXPECT_EQ(rows.back().second, money(cartRows.total, currency)) << "the panel's total: " << all;
  EXPECT_EQ(sheet->panel()->paymentAmount()->text(), money(cartRows.total, currency))
      << "the payment button";
  QTest::keyClick(sheet, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheetShown->done; }, 10000));
  tap(throttle, screen->backButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 10000));
  ASSERT_TRUE(program->waitForRoute(RouteName::payment, 10000))
      << program->topRoute().toStdString();
}

// The phone history detail's column: "/posOrderDetail" of the paid order slides in and its
// phone summary shows the desktop detail's rows of the order, the total the payment took.
void expectPhoneDetailOf(const QString& orderId, const zelmora::PosOrder& read, double paid,
                         Currency currency) {
  using namespace zelmora;
  auto* program = ProgramEndToEndTest::program;
  auto opened = zelmora_test::start(AppNavigate::pushNamed<bool>(
      RouteName::posOrderDetail,
      PosOrderDetailNestedArgs{orderId, QString::number(read.incrementId.value_or(0))}));
  PosOrderDetailWidget* page = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* view = program->window().findChild<PosOrderDetailView*>();
        page = view ? view->page() : nullptr;
        return page && page->isVisible() && page->orderId() == orderId &&
               page->shown() == PosOrderDetailWidget::Shown::content && page->mobileSummary() &&
               page->mobileSummary()->summary();
      },
      20000))
      << "the phone detail of " << orderId.toStdString();
  ASSERT_TRUE(routesSettle());
  expectPhoneSummaryOfTheDesktopRows(page);
  const QStringList phone = phoneSummaryRows(page);
  EXPECT_TRUE(phone.contains(
      t().common().grossTotalValue({.value = QString::number(posOrderItemCount(read))}) +
      QStringLiteral(" = ") + money(paid, currency)))
      << "the total paid in " << phone.join(QLatin1Char('\n')).toStdString();
  AppNavigate::pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 10000));
}

// A row put together as on the desktop, then "/cart" from the phone sale screen's cart bar: the
// bar, the phone cart's five rows and its footer show the desktop cart's figures, and placing
// from its own button stores the same figures. Paid on the phone flow, its summary page shows
// what the desktop payment screen shows, and the shop, the receipt and the history agree.
void walkRowOnThePhone(zelmora_test::ScopedThrottleClock& throttle, zelmora::HomeScreen* screen,
                       zelmora_test::FakePrinter& bills, const MoneyRow& row) {
  using namespace zelmora;
  SCOPED_TRACE(row.name);
  auto cart = ServiceLocator::instance().get<CartBloc>();
  auto* program = ProgramEndToEndTest::program;
  const Currency currency =
      QString::fromLatin1(row.shopId) == QStringLiteral("shop-sf") ? Currency::usd : Currency::vnd;
  cart->add(ClearCartEvent{});
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return cart->activeCart().items->empty() && cart->activeCart().type == CartType::toGo;
      },
      5000));
  for (const MoneyLine& line : row.lines) {
    addLine(row, line);
    if (::testing::Test::HasFatalFailure()) return;
    if (line.linePercent || line.lineNewPrice) {
      discountLastLine(throttle, screen, line, currency);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  priceTheCart(row);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartAtRest(*cart); }, 10000));
  const CartTotals totals = cart->totals();
  const Figures estimate{cart->priceSession().round(totals.subTotal), totals.totalTaxAmount,
                         totals.extraFee, cart->activeCart().discountAmount, totals.totalAmount};
  const OrderSummaryRows cartRows = cart->summaryRows();
  expectAddsUp(cartRows, "the cart");
  if (row.total) EXPECT_EQ(estimate.total, *row.total) << "the cart's total";
  if (row.discountShown) EXPECT_EQ(cartRows.discount, *row.discountShown) << "the face value";
  if (row.feeShown) EXPECT_EQ(cartRows.extraFee, *row.feeShown) << "the fees as set";

  MobileHomeScreen* sale = shownPhoneSaleScreen(*program);
  ASSERT_TRUE(sale) << program->topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sale->cartBar()->isShownTarget(); }, 5000));
  EXPECT_EQ(sale->cartButton()->button()->amountText(), money(cartRows.total, currency))
      << "the cart bar";
  tapCartBar(throttle, sale);
  if (::testing::Test::HasFatalFailure()) return;
  CartScreen* phone = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        phone = program->window().findChild<CartScreen*>();
        return phone && phone->isVisible() && program->topRoute() == RouteName::cart;
      },
      10000));
  QStringList shown;
  for (const auto& r : phone->totalRows()) shown << r.amount;
  EXPECT_EQ(shown,
            QStringList({money(cartRows.subTotal, currency), money(cartRows.extraFee, currency),
                         QStringLiteral("-") + money(cartRows.discount, currency),
                         money(cartRows.tax, currency), money(cartRows.total, currency)}))
      << "the phone cart's rows";
  BottomOrderInfoMobileWidgetV2* footer = phone->footer()->panel();
  EXPECT_EQ(footer->totalText(), money(cartRows.total, currency)) << "the phone footer";

  ReceiptCount receiptsAt(bills);
  const int receiptsBefore = receiptsAt();
  // Placed with the phone cart's own button; a shop with ticket numbers asks for one first.
  if (row.ticket) {
    ASSERT_TRUE(placeWithTicket(throttle, footer->mainButton(), QString::number(row.ticket + 100)))
        << "no ticket sheet";
  } else {
    tap(throttle, footer->mainButton());
  }
  ASSERT_TRUE(program->waitForRoute(RouteName::payment, 20000))
      << program->topRoute().toStdString() << "\n"
      << shopLog();
  Navigator* navigator = program->window().findChild<AppRoot*>()->navigator();
  const auto* args = routeArgument<PaymentArgs>(navigator->top()->settings());
  ASSERT_TRUE(args);
  EXPECT_FALSE(navigator->contains(RouteName::cart)) << "the placed cart is not below payment";
  const Json stored =
      managerGet(row.shopId, QStringLiteral("/api/v1/kiosk/orders/") + args->orderId);
  ASSERT_TRUE(stored.is_object()) << stored.dump();
  expectSame(estimate, figuresOf(stored), "phone cart / stored order");
  EXPECT_EQ(rowsOf(stored, cart->priceSession().isPriceIncludedTax, currency), cartRows)
      << "the stored order's rows";
  const QString orderId = args->orderId;
  const Figures placed = figuresOf(stored);
  expectTablePanelOf(throttle, row, orderId, cartRows, currency);
  if (::testing::Test::HasFatalFailure()) return;

  // Paid on the phone flow by its own buttons: the method, the tip and the cash on their sheets,
  // the actions for a gift card or a split; the summary page checked as the desktop screen's.
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment && payment->mobile()) << "the phone flow";
  MobilePaymentScreen* page = shownPhonePaymentPage(payment);
  ASSERT_TRUE(page);
  PaymentMethodItemWidget* method = methodOf(row);
  ASSERT_TRUE(method) << "the method dialog";
  tap(throttle, method);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("paymentMethodDialog")); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return page->header()->info()->amount()->text() == money(placed.total, currency); },
      10000))
      << "the header's total: " << page->header()->info()->amount()->text().toStdString();
  double tip = 0;
  if (row.tipPercent) {
    tap(throttle, page->inputs()->tipRow()->tap());
    PaymentInputBottomSheet* sheet = shownPhoneInputSheet(QStringLiteral("tipInputSheet"));
    ASSERT_TRUE(sheet);
    auto* button =
        sheet->findChild<SuggestButtonWidget*>(QStringLiteral("tip%1").arg(row.tipPercent));
    ASSERT_TRUE(button) << "the shop's tip choices";
    tip = cents(button->value().amount);  // the tip as the desktop's quick tip takes it
    tap(throttle, button);
    tap(throttle, sheet->doneButton());
    ASSERT_TRUE(phoneInputSheetsGone());
    EXPECT_GT(tip, 0);
  }
  const double due = placed.total + tip;
  // Cash typed on the cash sheet's keypad; `units` is what the sheet then holds.
  const auto typeCash = [&](const QString& keys, double units) {
    tap(throttle, page->inputs()->cashRow()->tap());
    PaymentInputBottomSheet* sheet = shownPhoneInputSheet(QStringLiteral("cashInputSheet"));
    ASSERT_TRUE(sheet);
    typeOnPhoneKeypad(throttle, sheet, keys);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(sheet->amount(), units) << "typed " << keys.toStdString();
    tap(throttle, sheet->doneButton());
    ASSERT_TRUE(phoneInputSheetsGone());
  };
  if (row.pay == Pay::cash && row.cashWithChange) {
    // The next ten dollars, or hundred thousand dong, above what is due.
    const double step = currency == Currency::vnd ? 10000000 : 1000;
    const double given = (std::floor(due / step) + 1) * step;
    typeCash(QString::number(currency == Currency::vnd ? given / 100 : given, 'f', 0), given / 100);
  }
  if (row.tender == Tender::typedCash)
    typeCash(QString::fromLatin1(row.typed), typedCents(row.typed, currency) / 100);
  if (row.tender == Tender::giftCardThenCash) {
    // Keys typed on the gift card's amount sheet go to the active window.
    program->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(program->window().windowHandle()));
    payPartOnTheGiftCard(throttle, page->action(QStringLiteral("giftCard")), row);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return page->inputs()->cashRow()->valueLabel()->text() ==
                 money(due - typedCents(row.typed, currency), currency);
        },
        5000))
        << "cash proposed for the rest: "
        << page->inputs()->cashRow()->valueLabel()->text().toStdString();
  }
  if (::testing::Test::HasFatalFailure()) return;
  if (row.pay == Pay::card || row.tender == Tender::splitThree) {
    auto terminals = ServiceLocator::instance().get<PaymentTerminalCubit>();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return terminals->state().selectedTerminalId.has_value(); }, 20000));
  }
  QString changeShown;
  if (row.tender == Tender::splitThree) {
    paySplitThree(throttle, page->action(QStringLiteral("splitPayment")), row);
    if (::testing::Test::HasFatalFailure()) return;
  } else {
    PaymentSummaryScreen* summaryPage = openPhoneSummary(throttle, payment, page);
    ASSERT_TRUE(summaryPage) << "Confirm opens the summary page";
    expectSummaryOf(summaryPage->summary(), cartRows, tip, currency,
                    row.tender == Tender::giftCardThenCash ? typedCents(row.typed, currency) : 0);
    changeShown = summaryPage->summary()->change()->amount()->text();
    ButtonContainer* confirm = summaryPage->summary()->confirmButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
    tap(throttle, confirm);
  }
  ASSERT_TRUE(program->waitForRoute(RouteName::home, 30000))
      << program->topRoute().toStdString() << "\n"
      << shopLog();
  expectPaid(row, orderId, placed, cartRows, tip, changeShown, receiptsAt, receiptsBefore,
             currency);
  if (::testing::Test::HasFatalFailure()) return;
  const PosOrder read = PosOrder::fromJson(
      managerGet(row.shopId, QStringLiteral("/api/v1/kiosk/pos/order/") + orderId));
  expectPhoneDetailOf(orderId, read, cartRows.total + tip, currency);
}

class MoneyTableEndToEndTest : public ::testing::Test {};

// Each shop's rows in a home and a sample shop of their own.
TEST_F(MoneyTableEndToEndTest, EveryDollarOrderOfTheTableShowsOneSetOfFigures) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the dollar rows";
  walkInSteps("MoneyTableEndToEndTest", "MoneyTableStep", {"shop-sf"});
}

TEST_F(MoneyTableEndToEndTest, EveryDongOrderOfTheTableShowsOneSetOfFigures) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the dong rows";
  walkInSteps("MoneyTableEndToEndTest", "MoneyTableStep", {"shop-hcm"});
}

// The same rows on the phone cart and the phone payment flow, a program in the phone layout for
// each shop.
TEST_F(MoneyTableEndToEndTest, EveryOrderOfTheTableShowsTheDesktopFiguresOnThePhoneCart) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone rows";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  for (const char* shopId : {"shop-sf", "shop-hcm"}) {
    EXPECT_TRUE(runCompactStep(shop, "MoneyTableEndToEndTest", "MoneyTableStep",
                               QString::fromLatin1(shopId),
                               {{QStringLiteral("ZELMORA_E2E_COMPACT"), QStringLiteral("1")}}))
        << shopId << "; sample shop:\n"
        << shop.output().toStdString();
  }
}

TEST_F(MoneyTableEndToEndTest, MoneyTableStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the money table, one shop a program";
  using namespace zelmora;
  const QString shopId = qEnvironmentVariable("ZELMORA_E2E_STEP");
  const bool compact = qEnvironmentVariableIsSet("ZELMORA_E2E_COMPACT");
  ProgramWindow program(compact ? QSize(1280, 720) : QSize(1366, 768),
                        compact ? QStringList{QStringLiteral("--compact")} : QStringList{});
  ASSERT_TRUE(program.started());
  ProgramEndToEndTest::program = &program;
  const auto forget = qScopeGuard([] { ProgramEndToEndTest::program = nullptr; });
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle,
                shopId == QStringLiteral("shop-sf") ? QStringLiteral("Zel Café Mission Street")
                                                    : QStringLiteral("Zel Café Nguyễn Huệ"));
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  zelmora_test::FakePrinter labelPrinter;
  pointStations(billPrinter, kitchenPrinter, labelPrinter);
  if (HasFatalFailure()) return;
  auto* screen = program.waitFor<HomeScreen>(10000);
  ASSERT_TRUE(screen);
  for (const MoneyRow& row : rows()) {
    if (QString::fromLatin1(row.shopId) != shopId) continue;
    if (compact)
      walkRowOnThePhone(throttle, screen, billPrinter, row);
    else
      walkRow(throttle, screen, labelPrinter, billPrinter, row);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace money_table
