/*
 * Checks the English and Vietnamese text tables against literal expected strings, through both
 * ways of reaching a text: a flat key such as "common.loading", which gives a TextEntry, and typed
 * calls such as common().loading(). The fixture gives each test one table per language, and the
 * Vietnamese texts have to be built before such a table is used. Sample and case lists drive the
 * bulk checks, while separate tests cover plural forms, refused arguments and the fallback to
 * English. The tests at the end deal with the locales themselves: their names, the order in which
 * tables can be built, and how a locale code is read.
 */
#include "app/i18n/translations.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <memory>
#include <vector>

#include "app/i18n/app_locale.h"
#include "app/i18n/text_catalog.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;

class TranslationsTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture object and so before its vi member is constructed. The
  // build is skipped when an earlier test in the same process has already left the Vietnamese
  // texts available.
  static void SetUpTestSuite() {
    if (!vietnameseTextsAvailable()) zelmora_test::runTask(build(AppLocale::vi));
  }

  // GoogleTest makes a new fixture object for each test, so both tables are constructed anew every
  // time, while the Vietnamese texts behind them are shared by the process.
  Translations en;
  TranslationsVi vi;
};

// Texts as the tables must give them, across the namespaces: blanks at either end, quotes,
// symbols and Vietnamese letters included.
struct Sample {
  // Flat key, namespace and name joined by a dot; the string literals it points to live as long as
  // the program.
  const char16_t* key;
  // Also decides how the entry is read: with arguments it is called, without them text() is used.
  // A key that takes parameters therefore needs its arguments here, or text() throws.
  TextArgs args;  // empty for a plain text
  const char16_t* english;
  const char16_t* vietnamese;
};

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// Arguments carry the parameter's own name, and numbers go in as numbers: start 1, end 20 and
// total 95 give "Showing 1-20 of 95".
const std::vector<Sample>& samples() {
  static const std::vector<Sample> list = {
      {u"cart.placeTableSuccess", {}, u"Place table successfully", u"Đặt bàn thành công"},
      {u"comingSoon.deviceUnavailable",
       {},
       u"Sorry, the current device is still being adapted and is temporarily unavailable.",
       u"Rất tiếc, thiết bị hiện tại vẫn đang được điều chỉnh và tạm thời không khả dụng."},
      {u"common.loadMore", {}, u"loading...", u"Tải..."},
      {u"common.loading", {}, u"Loading...", u"Đang tải..."},
      {u"common.printerMoveTableTo", {{u"value"_s, u"T2"_s}}, u"TO  : T2", u"ĐẾN : T2"},
      {u"common.printerMoveTableFrom", {{u"value"_s, u"T1"_s}}, u"FROM: T1", u"TỪ  : T1"},
      {u"common.printerEmployee", {{u"value"_s, u"An"_s}}, u"Employee: An", u"Employee: An"},
      {u"common.printerCashName", {}, u"Cash (USD)", u"Tiền mặt (VND)"},
      {u"common.printServed", {}, u"SERVED", u"CHUẨN BỊ"},
      {u"common.posOrderStatusServing", {}, u"Open", u"Đơn đang xử lý"},
      {u"common.printerProfileChangedDescription",
       {{u"profileName"_s, u"Bar"_s}},
       u"Printer profile \"Bar\" has been updated on server. Would you like to sync the new "
       u"configuration?",
       u"Cấu hình \"Bar\" đã được cập nhật trên máy chủ. Bạn có muốn đồng bộ cấu hình mới "
       u"không?"},
      {u"common.showingItemsOfTotal",
       {{u"start"_s, 1}, {u"end"_s, 20}, {u"total"_s, 95}},
       u"Showing 1-20 of 95",
       u"Hiển thị 1-20 của 95"},
      {u"common.speakOrderPaid",
       {{u"amount"_s, u"12.50"_s}, {u"currency"_s, u"Dollar"_s}},
       u"Paid 12.50 Dollar",
       u"Đã trả 12.50 Dollar"},
      {u"crm.addedFavoriteToOrder",
       {{u"name"_s, u"Latte"_s}},
       u"Added \"Latte\" to order",
       u"Đã thêm \"Latte\" vào đơn hàng"},
      {u"crm.pointsCount", {{u"count"_s, 5}}, u"5 pts", u"5 pts"},
      {u"crm.pointsValue", {{u"count"_s, 5}}, u"5 pts", u"5 điểm"},
      {u"crm.purchaseCount", {{u"count"_s, 3}}, u"3×", u"3 lần"},
      {u"crm.searchHint", {}, u"Search name, phone, email…", u"Tìm tên, SĐT, email…"},
      {u"inventory.invStockRecreateErrorMessage",
       {{u"ingredientName"_s, u"Sugar"_s}},
       u"Error recreating stock report for \"Sugar\"",
       u"Lỗi khi tạo lại báo cáo tồn kho cho \"Sugar\""},
      {u"inventory.invDashboardRestockReport", {}, u"Restock report ↗", u"Báo cáo nhập hàng ↗"},
      {u"inventory.invWarningStockStatusWarning", {}, u"WARNING", u"SẮP HẾT HÀNG"},
      {u"kds.kdsMobileTimeAgoMinutes", {{u"minutes"_s, 7}}, u"7m ago", u"7 phút trước"},
      {u"kds.kdsMenuRecall", {}, u"History complete", u"Lịch sử"},
      {u"kds.kdsPriorityFilterPriority", {}, u"⚡ Priority", u"⚡ Ưu tiên"},
      {u"main.toppingMax", {{u"count"_s, 2}}, u" (Max: 2)", u" (Tối đa: 2)"},
      {u"main.giftCardWorth", {}, u"Gift card worth ", u"Trị giá thẻ quà tặng "},
      {u"onboarding.startNewShift", {}, u"Start new shift", u"Bắt đầu ca mới"},
      {u"payment.paymentPrivacyStatement", {}, u" Privacy Statement ", u" chính sách bảo mật "},
      {u"payout.createPayoutSuccessfully",
       {},
       u"Create payout successfully!",
       u"Tạo thông tin thanh toán thành công!"},
      {u"posOrder.messOrderConfirm",
       {{u"order"_s, u"1024"_s}},
       u"Đơn hàng #1024 đã được xác nhận. Vui lòng chờ phục vụ trong giây lát",
       u"Đơn hàng #1024 đã được xác nhận. Vui lòng chờ phục vụ trong giây lát"},
      {u"posOrder.selectAllItems", {}, u"Refund all items", u"Chọn tất cả"},
      {u"servingOrder.orderNumberLabel", {}, u"Order number: ", u"Mã đơn: "},
      {u"setting.proxyShareError",
       {{u"port"_s, 19100}},
       u"Can't start sharing — port 19100 is already in use",
       u"Không thể bật chia sẻ — cổng 19100 đang được sử dụng"},
      {u"setting.numberOfCopies", {}, u"Number of copies", u"Số lần in liên tiếp"},
      {u"shift.noValue", {{u"value"_s, 4}}, u"No. 4", u"STT 4"},
      {u"shift.totalDeduct", {}, u"Total deduct", u"Trừ tiền hội viên ZUzu"},
      {u"shiftManagement.withdrawalConfirmDialogDescription",
       {{u"amount"_s, u"$5.00"_s}},
       u"Withdrawal: -$5.00",
       u"Rút tiền: -$5.00"},
      {u"shiftManagement.closeBatch", {}, u"Close Batch", u"Hoàn tất giao dịch tín dụng"},
      {u"table.clearTableSuccess", {}, u"Clear all table successfully!", u"Dọn bàn thành công!"},
      {u"tableOrder.payOf", {{u"value"_s, u"$1,200.00"_s}}, u"Pay $1,200.00", u"Trả $1,200.00"},
      {u"tableOrder.descriptionConfirmMove",
       {{u"numberOrder"_s, 12}, {u"table"_s, u"T5"_s}},
       u"Order No. 12 will be moved to T5",
       u"Đơn số. 12 đến T5"},
  };
  return list;
}

// Turns a sample into the text its table gives. A missing key becomes a visible marker, because
// text() on a null entry throws and would end the loop before the remaining samples were compared.
QString answer(const Translations& table, const Sample& sample) {
  const TextEntry entry = table[QStringView(sample.key)];
  if (entry.isNull()) return u"<nothing>"_s;
  // The two forms exclude each other: text() throws for an entry with parameters, and calling a
  // plain text throws even with an empty argument list.
  return sample.args.empty() ? entry.text() : entry(sample.args);
}

TEST_F(TranslationsTest, SampledTextsAreThoseOfBothLanguages) {
  for (const Sample& sample : samples()) {
    // Adds the key to any failure message from this pass, since the expectations below are the
    // same two lines for every sample.
    SCOPED_TRACE(QString::fromUtf16(sample.key).toStdString());
    EXPECT_EQ(answer(en, sample), QString::fromUtf16(sample.english));
    EXPECT_EQ(answer(vi, sample), QString::fromUtf16(sample.vietnamese));
  }
}

TEST_F(TranslationsTest, FlatLookupGivesTextFunctionOrNothing) {
  const TextEntry plain = en[u"common.loading"];
  EXPECT_TRUE(plain.isText());
  EXPECT_FALSE(plain.isFunction());
  EXPECT_TRUE(plain.parameterNames().isEmpty());

  // An entry with a parameter reports that it is a function and names what it expects, here just
  // "n"; calling it with n = 2 fills in the Vietnamese wording.
  const TextEntry function = vi[u"common.countItem"];
  EXPECT_TRUE(function.isFunction());
  EXPECT_EQ(function.parameterNames(), QStringList{u"n"_s});
  EXPECT_EQ(function({{u"n"_s, 2}}), u"2 món"_s);

  // No partial, case-insensitive or dotless match, in either table.
  for (const char16_t* key :
       {u"", u"common", u"common.", u".loading", u"Common.loading", u"common.Loading",
        u"common.loadin", u"common.loading ", u"nothing.loading", u"comingSoon", u"loading"}) {
    // The trace shows the key being tried; for the empty key it is blank.
    SCOPED_TRACE(QString::fromUtf16(key).toStdString());
    EXPECT_TRUE(en[QStringView(key)].isNull());
    EXPECT_TRUE(vi[QStringView(key)].isNull());
  }
}

TEST_F(TranslationsTest, TypedAccessAgreesWithTheFlatLookup) {
  EXPECT_EQ(en.common().loading(), en[u"common.loading"].text());
  EXPECT_EQ(vi.common().loading(), vi[u"common.loading"].text());
  // Both routes get the same number, once as a struct field and once as a named argument, and must
  // produce the same string.
  EXPECT_EQ(vi.main().itemValue({.n = 3}), vi[u"main.itemValue"]({{u"n"_s, 3}}));
  // Designated initialisers have to follow the order in which the fields are declared, so end is
  // written before start here. The text is unaffected, as each value is placed by name.
  EXPECT_EQ(en.common().showingItemsOfTotal({.end = 20, .start = 1, .total = 95}),
            u"Showing 1-20 of 95"_s);
  // The trailing underscore is there because delete is a C++ keyword; the flat key keeps the bare
  // word.
  EXPECT_EQ(vi.common().delete_(), vi[u"common.delete"].text());

  // Code that does not know the locale holds the base type and gets the Vietnamese texts.
  const Translations& unknown = vi;
  EXPECT_EQ(unknown.locale(), AppLocale::vi);
  EXPECT_EQ(unknown.common().printerOrderNo({.value = 7}), u"Đơn #: 7"_s);
}

TEST_F(TranslationsTest, NamespaceObjectsAreMadeOncePerTable) {
  // Compares addresses, not contents: a second call has to return the very same object, so a
  // reference a caller holds and one fetched later are interchangeable.
  EXPECT_EQ(&en.kds(), &en.kds());
  EXPECT_EQ(&vi.common(), &vi.common());
  // The casts reduce both sides to bare addresses, so the check depends only on the two tables
  // having separate objects.
  EXPECT_NE(static_cast<const void*>(&en.kds()), static_cast<const void*>(&vi.kds()));
}

// The kitchen ticket printer reaches these through a table whose locale it does not know.
TEST_F(TranslationsTest, TicketLabelsOfBothLocalesThroughTheBaseType) {
  struct Case {
    // Points at a fixture member, which outlives the loop; the pointer to the base type is what
    // hides the locale from the calls below.
    const Translations* table;
    std::vector<QString> expected;
  };
  for (const Case& c : std::vector<Case>{
           {&en,
            {u"To go"_s, u"Dine in"_s, u"Server: A"_s, u"Station: Bar"_s, u"Guest: 4"_s,
             u"Ticket #: 9"_s, u"Order #: 12"_s, u"Pick up time: 10:30"_s, u"Table: T1"_s}},
           {&vi,
            {u"Mang đi"_s, u"Tại quán"_s, u"Nhân viên: A"_s, u"Khu vực: Bar"_s, u"Khách: 4"_s,
             u"Phiếu #: 9"_s, u"Đơn #: 12"_s, u"Giờ lấy hàng: 10:30"_s, u"Bàn: T1"_s}},
       }) {
    const CommonTexts& common = c.table->common();
    // The order here must match the expected lists above, because the vectors are compared
    // position by position.
    const std::vector<QString> got = {
        common.toGo(),
        common.dineIn(),
        common.printerServer({.value = u"A"_s}),
        common.printerStation({.value = u"Bar"_s}),
        common.printerGuest({.value = 4}),
        common.printerTicket({.value = 9}),
        common.printerOrderNo({.value = 12}),
        common.pickUpTime({.time = u"10:30"_s}),
        common.printerTable({.table = u"T1"_s}),
    };
    EXPECT_EQ(got, c.expected);
    // These two labels are only required to exist in both languages; their wording is not pinned
    // here.
    EXPECT_FALSE(common.customer().isEmpty());
    EXPECT_FALSE(common.printerOtherStation().isEmpty());
  }
}

// Counted texts at 0, 1, 2 and 21 (and 1.0, which counts as one).
TEST_F(TranslationsTest, PluralFormsInBothLanguages) {
  // Each list needs exactly four strings, because the loop below indexes them with the same i as
  // counts.
  struct Case {
    const char16_t* key;
    // Arguments the text needs besides n, such as maxItem; empty when n is the only one.
    TextArgs extra;
    std::vector<const char16_t*> english;     // n = 0, 1, 2, 21
    std::vector<const char16_t*> vietnamese;  // n = 0, 1, 2, 21
  };
  // In English 0 shares the singular noun with 1, giving "0 item", and 21 is plural like 2, so the
  // last digit plays no part. Vietnamese keeps one noun throughout. For rangeTopping a count of 0
  // drops the maximum altogether: "(Select 3)" against "(Select 3 - Max quantity per item 1)".
  const std::vector<Case> cases = {
      {u"common.countItem",
       {},
       {u"0 item", u"1 item", u"2 items", u"21 items"},
       {u"0 món", u"1 món", u"2 món", u"21 món"}},
      {u"common.tableWaitingItems",
       {},
       {u"0 waiting", u"1 waiting", u"2 waiting", u"21 waiting"},
       {u"0 món chờ", u"1 món chờ", u"2 món chờ", u"21 món chờ"}},
      {u"common.monthValue",
       {},
       {u"0 month", u"1 month", u"2 months", u"21 months"},
       {u"0 tháng", u"1 tháng", u"2 tháng", u"21 tháng"}},
      {u"common.yearValue",
       {},
       {u"0 year", u"1 year", u"2 years", u"21 years"},
       {u"0 năm", u"1 năm", u"2 năm", u"21 năm"}},
      {u"inventory.numberIngredients",
       {},
       {u"0 ingredient", u"1 ingredient", u"2 ingredients", u"21 ingredients"},
       {u"0 thành phần", u"1 thành phần", u"2 thành phần", u"21 thành phần"}},
      {u"kds.kdsItemHidden",
       {},
       {u"0 Item Hidden", u"1 Item Hidden", u"2 Items Hidden", u"21 Items Hidden"},
       {u"0 Món Ẩn", u"1 Món Ẩn", u"2 Món Ẩn", u"21 Món Ẩn"}},
      {u"main.itemValue",
       {},
       {u"0 item", u"1 item", u"2 items", u"21 items"},
       {u"0 sản phẩm", u"1 sản phẩm", u"2 sản phẩm", u"21 sản phẩm"}},
      // No one form: 1 takes the other form.
      {u"main.rangeTopping",
       {{u"maxItem"_s, 3}},
       {u"(Select 3)", u"(Select 3 - Max quantity per item 1)",
        u"(Select 3 - Max quantity per item 2)", u"(Select 3 - Max quantity per item 21)"},
       {u"(Chọn 3)", u"(Chọn 3 - Số lượng tối đa mỗi sản phẩm 1)",
        u"(Chọn 3 - Số lượng tối đa mỗi sản phẩm 2)",
        u"(Chọn 3 - Số lượng tối đa mỗi sản phẩm 21)"}},
      {u"tableOrder.reprintConfirm",
       {},
       {u"This bill is already printed 0 time. Do you want to print another one?",
        u"This bill is already printed 1 time. Do you want to print another one?",
        u"This bill is already printed 2 times. Do you want to print another one?",
        u"This bill is already printed 21 times. Do you want to print another one?"},
       {u"Đơn này đã được in 0 lần. Bạn có muốn in lại?",
        u"Đơn này đã được in 1 lần. Bạn có muốn in lại?",
        u"Đơn này đã được in 2 lần. Bạn có muốn in lại?",
        u"Đơn này đã được in 21 lần. Bạn có muốn in lại?"}},
  };
  // A new count needs a further string in every list above and a higher bound in the loop.
  const int counts[] = {0, 1, 2, 21};
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(QString::fromUtf16(c.key).toStdString() + " n=" + std::to_string(counts[i]));
      // A fresh copy for each count; adding to one shared list would pass n twice from the second
      // round on, and a repeated name is refused.
      TextArgs args = c.extra;
      args.emplace_back(u"n"_s, counts[i]);
      EXPECT_EQ(en[QStringView(c.key)](args), QString::fromUtf16(c.english[i]));
      EXPECT_EQ(vi[QStringView(c.key)](args), QString::fromUtf16(c.vietnamese[i]));
    }
  }
  // Equality is numeric: 1.0 is one and 0.0 is zero; a whole decimal prints with ".0".
  EXPECT_EQ(en.common().monthValue({.n = 1.0}), u"1 month"_s);
  EXPECT_EQ(en.common().countItem({.n = 0.0}), u"0 item"_s);
  // The decimal shows only where the number itself is printed: 2.0 gives "2.0 items", while 1.0
  // above gives "1 month" and 0.0 gives "0 item".
  EXPECT_EQ(en.common().countItem({.n = 2.0}), u"2.0 items"_s);
  // 1.5 is neither zero nor one, so it takes the plural form.
  EXPECT_EQ(en.common().countItem({.n = 1.5}), u"1.5 items"_s);
  EXPECT_EQ(vi.common().countItem({.n = 0}), u"0 món"_s);
}

TEST_F(TranslationsTest, ContextTextForEachValue) {
  EXPECT_EQ(en.payout().instrumentStatus({.context = StatusContext::active}), u"Active"_s);
  EXPECT_EQ(en.payout().instrumentStatus({.context = StatusContext::inactive}), u"Inactive"_s);
  EXPECT_EQ(vi.payout().instrumentStatus({.context = StatusContext::active}), u"Đã kích hoạt"_s);
  EXPECT_EQ(vi.payout().instrumentStatus({.context = StatusContext::inactive}),
            u"Chưa kích hoạt"_s);
  // The flat call takes the enum value itself as its argument; the string "active" in its place is
  // refused, as a later test shows.
  EXPECT_EQ(vi[u"payout.instrumentStatus"]({{u"context"_s, StatusContext::inactive}}),
            u"Chưa kích hoạt"_s);
}

TEST_F(TranslationsTest, ValuesAreInsertedInTheirPlainTextForm) {
  // Braces and percent signs in a value are not read as placeholders.
  EXPECT_EQ(en.common().printOrderItemNote({.note = u"{n} 100% {value}"_s}),
            u"Note: {n} 100% {value}"_s);
  EXPECT_EQ(en.common().printPartialFailed({.failed = 1, .total = 3}), u"Print failed (1/3)"_s);
  // The number keeps its own form: 18.5 stays "18.5" and the integer -2 gets no decimals. The
  // percent sign belongs to the wording, not to the value.
  EXPECT_EQ(en.common().printerGratuity({.value = 18.5}), u"18.5% Gratuity"_s);
  EXPECT_EQ(en.common().printerGratuity({.value = -2}), u"-2% Gratuity"_s);
  EXPECT_EQ(en.common().versionValue({.version = u"1.2.3"_s}), u"Version: 1.2.3"_s);
  // Keys that share their wording give the same text.
  EXPECT_EQ(en.common().numberOrder({.number = 8}), en.common().printerOrderId({.id = 8}));
  EXPECT_EQ(vi.common().printerTime({.when = u"9:00"_s}),
            vi.common().withdrawalTime({.when = u"9:00"_s}));
}

// What the compiler cannot check for flat calls is refused at run time.
TEST_F(TranslationsTest, WrongCallsOfFlatEntriesAreProgrammingErrors) {
  const TextEntry showing = en[u"common.showingItemsOfTotal"];
  // Leaving out total is an error; the text is not returned with a gap in it.
  EXPECT_THROW(showing({{u"start"_s, 1}, {u"end"_s, 2}}), TextParameterError);
  EXPECT_THROW(showing({{u"start"_s, 1}, {u"end"_s, 2}, {u"total"_s, 3}, {u"extra"_s, 4}}),
               TextParameterError);
  // Three arguments for three parameters, but start comes twice and end is missing, so comparing
  // the number of arguments alone would not catch this call.
  EXPECT_THROW(showing({{u"start"_s, 1}, {u"start"_s, 2}, {u"total"_s, 3}}), TextParameterError);
  EXPECT_THROW(showing.text(), TextParameterError);
  // The name is right but the type is not: n has to be a number, because the plural form is chosen
  // from it.
  EXPECT_THROW(en[u"common.countItem"]({{u"n"_s, u"two"_s}}), TextParameterError);
  EXPECT_THROW(en[u"payout.instrumentStatus"]({{u"context"_s, u"active"_s}}), TextParameterError);
  EXPECT_THROW(en[u"common.loading"]({}), TextParameterError);
  // Looking up an unknown key is allowed and gives a null entry; the error comes when its text is
  // asked for, so callers that may meet unknown keys test isNull() first.
  EXPECT_THROW(en[u"no.such"].text(), TextParameterError);
}

// A Vietnamese table missing an entry answers it with the English one.
class PartialVietnamese : public Translations {
 public:
  // Hands the base class two sets of texts, its own first and the English one as the fallback.
  explicit PartialVietnamese(const i18n_detail::LocaleTexts& own)
      : Translations(own, &i18n_detail::englishTexts()) {}
};

TEST_F(TranslationsTest, VietnameseFallsBackToEnglishForAKeyItLacks) {
  const i18n_detail::LocaleTexts& full = i18n_detail::vietnameseTexts();
  const auto keys = i18n_detail::keyInfos();
  std::vector<int> order;
  // The order list holds ids that index the key table. All but the id of common.loading are
  // copied, and the rest keep their relative order.
  for (int id : full.order)
    if (QStringView(keys[static_cast<std::size_t>(id)].flatKey) != u"common.loading")
      order.push_back(id);
  // The entries are still the full set, Vietnamese "Loading" text included; leaving the id out of
  // order is what makes the key count as missing. It is declared before the table that refers to
  // it, so it also outlives it.
  const i18n_detail::LocaleTexts partial{AppLocale::vi, full.entries, order};
  const PartialVietnamese table(partial);

  EXPECT_EQ(table[u"common.loading"].text(), u"Loading..."_s);
  // Fallback works key by key: the neighbours of the missing one still answer in Vietnamese, and a
  // key that neither language has stays null.
  EXPECT_EQ(table[u"common.cancelOrderFail"].text(), u"Huỷ đơn hàng thất bại!"_s);
  EXPECT_TRUE(table[u"common.nothing"].isNull());
}

TEST(AppLocaleTest, NamesAndBuilds) {
  EXPECT_EQ(toString(AppLocale::en), u"AppLocale.en"_s);
  EXPECT_EQ(toString(AppLocale::vi), u"AppLocale.vi"_s);
  EXPECT_EQ(languageCode(AppLocale::vi), u"vi"_s);
  // The extra parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(AppLocaleUtils::instance().supportedLocales(),
            (QList<AppLocale>{AppLocale::en, AppLocale::vi}));
  EXPECT_EQ(AppLocaleUtils::instance().baseLocale(), AppLocale::en);

  // Back to the state before any build: the synchronous build of Vietnamese throws, while English
  // needs no preparation. No fixture table is alive here that could still be using the dropped
  // texts.
  i18n_testing::resetVietnameseTexts();
  EXPECT_THROW(buildSync(AppLocale::vi), std::logic_error);
  EXPECT_EQ(buildSync(AppLocale::en)->locale(), AppLocale::en);
  // Running the task makes the texts available, after which buildSync succeeds too. It also leaves
  // them built for tests that run later in the same process.
  const std::shared_ptr<Translations> built = zelmora_test::runTask(build(AppLocale::vi));
  EXPECT_EQ(built->locale(), AppLocale::vi);
  EXPECT_EQ(buildSync(AppLocale::vi)->common().loading(), u"Đang tải..."_s);
}

// A code counts as Vietnamese when "vi" stands alone or is followed by "-" or "_" and further
// subtags, as in "vi-Latn-VN". Anything not recognised gives English, the base locale:
// "vietnamese" only begins with the letters, "vi-" has nothing after the separator, and "vi VN"
// uses a blank.
TEST(AppLocaleTest, ReadsLocaleCodes) {
  struct Case {
    const char16_t* code;
    AppLocale expected;
  };
  for (const Case& c :
       {Case{u"vi", AppLocale::vi}, Case{u"vi_VN", AppLocale::vi}, Case{u"vi-VN", AppLocale::vi},
        Case{u"vi-Latn-VN", AppLocale::vi}, Case{u"en", AppLocale::en},
        Case{u"en-US", AppLocale::en}, Case{u"fr", AppLocale::en}, Case{u"fr-FR", AppLocale::en},
        Case{u"EN", AppLocale::en}, Case{u"", AppLocale::en}, Case{u"vi VN", AppLocale::en},
        Case{u"vietnamese", AppLocale::en}, Case{u"vi-", AppLocale::en}}) {
    SCOPED_TRACE(QString::fromUtf16(c.code).toStdString());
    EXPECT_EQ(AppLocaleUtils::instance().parse(QStringView(c.code)), c.expected);
  }
}

}  // namespace
}  // namespace zelmora
