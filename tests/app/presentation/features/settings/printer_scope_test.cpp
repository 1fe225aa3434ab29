// The category and product scope of the station options: the search of the popups, the chip
// boxes over the catalogue, the popup's working choice, and the copies and number fields.

#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

#include <optional>

#include "app/common/utils/string_utils.h"
#include "app/presentation/features/settings/bloc/bill_types.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_option_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "tests/app/presentation/features/settings/printer_scope_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using scope_test::categoryOf;
using scope_test::lowContrastLabelsIn;
using scope_test::productOf;
using scope_test::ScopeRig;

using Ids = std::vector<QString>;

// Each of two drinks appears with and without marks, so one query has to find both spellings. The
// order c1, c2, t1, t2 is the one the expected lists below rely on, and only c1 contains "sua".
std::vector<Category> drinks() {
  return {categoryOf("c1", "Cà phê sữa"), categoryOf("c2", "caphe"), categoryOf("t1", "Trà đào"),
          categoryOf("t2", "tra dao")};
}

// Both the query and the name are reduced to a key, and a name is listed when its key contains the
// query's. "CÀ PHÊ" becomes "caphe", which is found in "caphesua" and in "caphe"; two spaces
// become an empty key, which every name contains.
TEST(ScopeSearchTest, QueriesIgnoreSpacesCaseAndMarksOnBothSides) {
  const struct {
    const char* query;
    QStringList names;
  } cases[] = {
      {"  ", {u"Cà phê sữa"_s, u"caphe"_s, u"Trà đào"_s, u"tra dao"_s}},
      {"CÀ PHÊ", {u"Cà phê sữa"_s, u"caphe"_s}},
      {"TRA DAO", {u"Trà đào"_s, u"tra dao"_s}},
      {"sua", {u"Cà phê sữa"_s}},
      {"bánh mì", {}},
  };
  zelmora_test::ScopedDesignScale scale;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    SelectCategoryPopup popup(drinks(), {});
    ScopeRig::type(&popup, QString::fromUtf8(c.query));
    EXPECT_EQ(popup.shownNames(), c.names);
    // The popup is never shown, so isVisible would be false throughout; isVisibleTo asks whether
    // the child would appear if the popup did. The picture and the list take turns: exactly one of
    // them is visible for each query.
    EXPECT_EQ(popup.emptyPicture()->isVisibleTo(&popup), c.names.isEmpty());
    EXPECT_EQ(popup.list()->isVisibleTo(&popup), !c.names.isEmpty());
  }
}

TEST(ScopeSearchTest, KeysFoldAsTheSharedDiacriticsRemovalDoes) {
  for (const QString& name :
       {u"Phở Đặc Biệt"_s, u"Cà phê sữa đá"_s, u"CAFE\u0301 noir"_s, u"Øl & Łódź"_s, u"한국 음식"_s,
        u"Ελληνικά"_s, u"Ǆemal ǅ"_s, u"tab\there"_s, QString()}) {
    SCOPED_TRACE(name.toStdString());
    // Only the plain space is taken out here, so the expected key of the name with a tab comes
    // from a text that still holds the tab. Lower-casing comes before the removal of marks, and
    // the null name must pass through as well.
    QString compact = name;
    compact.remove(u' ');
    EXPECT_EQ(scopeNameKey(name), StringUtils::removeDiacritics(compact.toLower()));
  }
  // A query also loses the tabs around it, and đ folds to d like the other marked letters.
  EXPECT_EQ(scopeQueryKey(u" \tTRÀ ĐÀO\t"_s), u"tradao"_s);
}

TEST(ScopeSearchTest, TheClearIconShowsForTextAndListsEverythingAgain) {
  zelmora_test::ScopedDesignScale scale;
  SelectCategoryPopup popup(drinks(), {});
  ASSERT_NE(popup.search()->clearButton(), nullptr);
  EXPECT_FALSE(popup.search()->clearButton()->isVisibleTo(&popup));
  ScopeRig::type(&popup, u"tra"_s);
  ASSERT_TRUE(popup.search()->clearButton()->isVisibleTo(&popup));
  static_cast<InkwellWidget*>(popup.search()->clearButton())->activate();
  EXPECT_EQ(popup.search()->input()->text(), QString());
  EXPECT_EQ(popup.shownNames().size(), 4);
}

TEST(ScopeSortTest, ProductsListByTheirLowerCasedNameAndTheCatalogueKeepsItsOrder) {
  zelmora_test::ScopedDesignScale scale;
  const std::vector<Product> catalogue = {productOf("p1", "banana"), productOf("p2", "Apple"),
                                          productOf("p3", "cherry"), productOf("p4", nullptr)};
  SelectProductPopup popup(catalogue, {});
  // The product without a name is listed as an empty line and sorts first, as an empty key
  // precedes any other.
  EXPECT_EQ(popup.shownNames(), (QStringList{QString(), u"Apple"_s, u"banana"_s, u"cherry"_s}));
  EXPECT_EQ(catalogue[0].name, u"banana"_s);
  // A filter keeps the sorted order.
  ScopeRig::type(&popup, u"A"_s);
  EXPECT_EQ(popup.shownNames(), (QStringList{u"Apple"_s, u"banana"_s}));
}

// A toggle is decided by presence: an id found anywhere in the list is taken out wherever it
// occurs, otherwise it goes to the end. So a, b, a toggled with a leaves b. No id counts as an
// empty string, which is appended to a list without one and removed from a list that has it.
TEST(ScopeIdsTest, TheToggleRemovesEveryOccurrenceOrAppends) {
  const struct {
    Ids ids;
    std::optional<QString> id;
    Ids expected;
  } cases[] = {
      {{u"a"_s, u"b"_s, u"a"_s}, u"a"_s, {u"b"_s}},  {{u"a"_s}, u"b"_s, {u"a"_s, u"b"_s}},
      {{u"a"_s}, std::nullopt, {u"a"_s, QString()}}, {{QString(), u"a"_s}, std::nullopt, {u"a"_s}},
      {{u"A"_s}, u"a"_s, {u"A"_s, u"a"_s}},  // exact strings
  };
  for (const auto& c : cases) EXPECT_EQ(toggleScopeId(c.ids, c.id), c.expected);
}

// Holds a catalogue of five categories, the four drinks and the group g1, and collects what the
// widgets under test report. Widgets get the record callback, which writes into this fixture.
class ScopeBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.catalogue->cats = drinks();
    rig.catalogue->cats.push_back(categoryOf("g1", "Drinks", true));
  }
  std::vector<QString> chipNames(ScopeChipBox* box) {
    std::vector<QString> names;
    for (ScopeChip* chip : box->chips()) names.push_back(chip->name());
    return names;
  }
  // A tap in the box away from its chips.
  void tapBox(ScopeChipBox* box) { rig.click(box, QPoint(box->width() - 6, box->height() - 6)); }

  ScopeRig rig;
  // One entry per report, so comparing the whole vector checks the number of reports as well as
  // their content.
  std::vector<Ids> reported;
  ScopeIdsChanged record = [this](Ids ids) { reported.push_back(std::move(ids)); };
};

// The box draws chips only for ids it finds in the catalogue but holds on to the others. The popup
// starts from the same ids, so a confirm without any toggle reports the unknown id unchanged
// instead of dropping it.
TEST_F(ScopeBoxTest, AStaleIdShowsNoChipButIsKeptAndComesBackFromConfirm) {
  auto* box = rig.mount(new CustomSelectWidget(rig.catalogue, {u"gone"_s}, record));
  EXPECT_TRUE(box->chips().empty());
  EXPECT_TRUE(box->placeholder()->isVisible());
  EXPECT_EQ(box->placeholder()->text(), u"Select categories..."_s);
  tapBox(box);
  SelectScopePopup* popup = rig.waitForPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->shownNames().size(), 4);
  rig.click(popup->confirmButton());
  ASSERT_TRUE(rig.waitPopupClosed());
  EXPECT_EQ(reported, (std::vector<Ids>{{u"gone"_s}}));
}

TEST_F(ScopeBoxTest, AGroupGetsAChipButIsNotOfferedInThePopup) {
  auto* box = rig.mount(new CustomSelectWidget(rig.catalogue, {u"g1"_s, u"c1"_s}, record));
  // Chips follow the catalogue's order, not the stored one.
  EXPECT_EQ(chipNames(box), (std::vector<QString>{u"Cà phê sữa"_s, u"Drinks"_s}));
  tapBox(box);
  SelectScopePopup* popup = rig.waitForPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->shownNames().contains(u"Drinks"_s));
  EXPECT_EQ(popup->model()->index(0).data(ScopeListModel::ChosenRole).toBool(), true);
}

TEST_F(ScopeBoxTest, AnIdStoredTwiceGivesOneChipAndItsCloseIconRemovesBoth) {
  auto* box = rig.mount(new CustomSelectWidget(rig.catalogue, {u"c1"_s, u"t1"_s, u"c1"_s}, record));
  ASSERT_EQ(chipNames(box), (std::vector<QString>{u"Cà phê sữa"_s, u"Trà đào"_s}));
  // The body of a chip does nothing.
  rig.click(box->chips()[0]->findChild<ThemedLabel*>(u"scopeChipName"_s));
  EXPECT_EQ(rig.popup(), nullptr);
  rig.click(box->chips()[0]->closeIcon());
  // The close icon takes both c1 entries out in one report, which leaves t1 alone.
  EXPECT_EQ(reported, (std::vector<Ids>{{u"t1"_s}}));
  // Shown again with the reported list, as the list above does.
  box->setIds(reported.back());
  rig.settle();
  EXPECT_EQ(chipNames(box), (std::vector<QString>{u"Trà đào"_s}));
}

TEST_F(ScopeBoxTest, TogglingUnderAFilterKeepsItAndConfirmReturnsHiddenChoices) {
  auto* box = rig.mount(new CustomSelectWidget(rig.catalogue, {u"c1"_s, u"c1"_s}, record));
  tapBox(box);
  SelectScopePopup* popup = rig.waitForPopup();
  ASSERT_NE(popup, nullptr);
  ScopeRig::type(popup, u"tra"_s);
  ASSERT_EQ(popup->shownNames(), (QStringList{u"Trà đào"_s, u"tra dao"_s}));
  // visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
  // list itself.
  const QRect first = popup->list()->visualRect(popup->model()->index(0));
  rig.click(popup->list()->viewport(), first.center());
  EXPECT_EQ(popup->search()->input()->text(), u"tra"_s);
  EXPECT_EQ(popup->shownNames(), (QStringList{u"Trà đào"_s, u"tra dao"_s}));
  EXPECT_TRUE(popup->model()->index(0).data(ScopeListModel::ChosenRole).toBool());
  // By keyboard: Space toggles the current row.
  popup->list()->setFocus();
  popup->list()->setCurrentIndex(popup->model()->index(1));
  QTest::keyClick(popup->list(), Qt::Key_Space);
  rig.click(popup->confirmButton());
  ASSERT_TRUE(rig.waitPopupClosed());
  // The working choice began as c1, c1. The filter hid that row, so both entries come back
  // untouched, and t1 and t2 follow in the order they were toggled.
  EXPECT_EQ(reported, (std::vector<Ids>{{u"c1"_s, u"c1"_s, u"t1"_s, u"t2"_s}}));
}

TEST_F(ScopeBoxTest, APopupLeftWithoutConfirmChangesNothing) {
  auto* box = rig.mount(new CustomSelectWidget(rig.catalogue, {u"c1"_s}, record));
  tapBox(box);
  SelectScopePopup* popup = rig.waitForPopup();
  ASSERT_NE(popup, nullptr);
  // Toggles row 0, c1, out of the popup's working choice only. The box is told nothing until a
  // confirm, so leaving by Escape drops the change.
  popup->onUpdate(0);
  // A tap outside the popup leaves it open.
  QTest::mouseClick(rig.root, Qt::LeftButton, {}, QPoint(5, 5));
  rig.settle();
  ASSERT_EQ(rig.popup(), popup);
  QTest::keyClick(popup->search()->input(), Qt::Key_Escape);
  ASSERT_TRUE(rig.waitPopupClosed());
  EXPECT_TRUE(reported.empty());
}

TEST_F(ScopeBoxTest, TheBoxOpensByKeyboardAndAnEmptyCatalogueShowsTheEmptyPicture) {
  rig.catalogue->cats.clear();
  auto* box = rig.mount(new CustomSelectProductsWidget(rig.catalogue, {}, record));
  EXPECT_EQ(box->placeholder()->text(), u"Select products..."_s);
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Return);
  SelectScopePopup* popup = rig.waitForPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->kind(), ScopeKind::products);
  EXPECT_TRUE(popup->emptyPicture()->isVisible());
  EXPECT_FALSE(popup->list()->isVisible());
}

TEST_F(ScopeBoxTest, TickingAllCategoriesHidesTheBoxAndKeepsTheIds) {
  std::vector<bool> flags;
  // The option reports a wish through the callbacks and waits for its owner to answer with
  // setValue, which the test does by hand below.
  auto* option = rig.mount(new SelectCategoriesOption(
      rig.catalogue, false, {u"c1"_s}, [&](bool v) { flags.push_back(v); }, record));
  EXPECT_TRUE(option->box()->isVisible());
  rig.click(option->allCategoriesCheck());
  EXPECT_EQ(flags, (std::vector<bool>{true}));
  option->setValue(true, {u"c1"_s});
  rig.settle();
  EXPECT_FALSE(option->box()->isVisible());
  // The hidden box still holds c1, so unticking later can show the former choice again.
  EXPECT_EQ(option->box()->ids(), (Ids{u"c1"_s}));
  EXPECT_TRUE(option->allCategoriesCheck()->value());
  // The rest of the row reports the negation; so does the keyboard on it.
  rig.click(option->allCategoriesRow(), QPoint(option->allCategoriesRow()->width() - 4, 10));
  option->allCategoriesRow()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(option->allCategoriesRow(), Qt::Key_Space);
  // After setValue(true) nobody applies the reported false, so the value stays true and the Space
  // key negates the same value again: false twice, not false and then true.
  EXPECT_EQ(flags, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(reported.empty());
}

TEST_F(ScopeBoxTest, TitlesCarryTheRequiredMarkAndNamesStayPlainText) {
  // A name that looks like markup: a label left at Qt's automatic text format would show it in
  // bold without the tags.
  rig.catalogue->setProducts({productOf("p1", "<b>Bold</b>")});
  auto* products = rig.mount(new SelectProductsOption(rig.catalogue, {u"p1"_s}, record));
  auto* mark = products->findChild<ThemedLabel*>(u"requiredMark"_s);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->text(), u" *"_s);
  EXPECT_EQ(mark->palette().color(QPalette::WindowText), color(AppColors::error));
  ASSERT_EQ(products->box()->chips().size(), 1u);
  auto* name = products->box()->chips()[0]->findChild<ThemedLabel*>(u"scopeChipName"_s);
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  EXPECT_EQ(name->text(), u"<b>Bold</b>"_s);
}

TEST_F(ScopeBoxTest, ScreenshotsOfWrappedChipsAndBothPopups) {
  std::vector<Product> products;
  Ids chosen;
  for (int i = 0; i < 14; ++i) {
    const QString id = u"p%1"_s.arg(i);
    Product p;
    p.id = id;
    p.name = u"Bánh mì đặc biệt %1"_s.arg(i);
    products.push_back(p);
    if (i % 2 == 0) chosen.push_back(id);
  }
  rig.catalogue->setProducts(products);
  auto* option = rig.mount(new SelectProductsOption(rig.catalogue, chosen, record));
  rig.mount(new SelectCategoriesOption(
      rig.catalogue, false, {u"c1"_s, u"t2"_s}, [](bool) {}, record));
  ASSERT_GT(option->box()->height(), 2 * Theme::kMinTouchTarget);  // the chips wrapped
  EXPECT_EQ(lowContrastLabelsIn(rig.root), QStringList());
  rig.screenshot(u"printer_scope_chips.png"_s);

  tapBox(option->box());
  SelectScopePopup* popup = rig.waitForPopup();
  ASSERT_NE(popup, nullptr);
  // "BANH MI" folds to "banhmi", which all fourteen names contain, so the popup is pictured with
  // its full list.
  ScopeRig::type(popup, u"BANH MI"_s);
  EXPECT_EQ(lowContrastLabelsIn(popup), QStringList());
  rig.screenshot(u"printer_scope_product_popup.png"_s);
  QTest::keyClick(popup->search()->input(), Qt::Key_Escape);
  // The first popup has to be gone before the next box is tapped, or waitForPopup could return the
  // old one.
  ASSERT_TRUE(rig.waitPopupClosed());

  auto* categories = rig.root->findChild<SelectCategoriesOption*>();
  tapBox(categories->box());
  popup = rig.waitForPopup();
  ASSERT_NE(popup, nullptr);
  ScopeRig::type(popup, u"tra"_s);
  rig.screenshot(u"printer_scope_category_popup.png"_s);
}

// The chips and the category popup built in the smallest and the largest window, at that
// window's scale: nothing cut.
TEST(ScopePictures, TheChipsAndThePopupAtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    // Each size gets a rig of its own, and the size is set before anything is mounted, so that the
    // widgets are built at that window's scale and not rescaled afterwards.
    ScopeRig rig;
    zelmora_test::useWindowSize(rig.root, size);
    rig.catalogue->cats = drinks();
    auto* option = rig.mount(new SelectCategoriesOption(
        rig.catalogue, false, {u"c1"_s, u"t2"_s}, [](bool) {}, [](Ids) {}));
    zelmora_test::edgeShot(rig.root, u"printer_scope_chips"_s);
    ScopeChipBox* box = option->box();
    rig.click(box, QPoint(box->width() - 6, box->height() - 6));
    SelectScopePopup* popup = rig.waitForPopup();
    ASSERT_NE(popup, nullptr);
    ScopeRig::type(popup, u"tra"_s);
    rig.settle();
    zelmora_test::edgeShot(rig.root, u"printer_scope_category_popup"_s);
  }
}

TEST(ScopeListModelTest, PassesTheModelTesterWhileFilteringAndToggling) {
  zelmora_test::ScopedDesignScale scale;
  SelectCategoryPopup popup(drinks(), {u"t1"_s});
  // In fatal mode the tester ends the run at the first broken promise of the model, such as rows
  // changed without the matching signals. It is declared after the popup and so goes before the
  // model it watches.
  QAbstractItemModelTester tester(popup.model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  for (const char* query : {"tra", "", "zzz", "ca phe", " "}) {
    // "tra" toggles t1 off, the empty query toggles c1 on, "zzz" leaves no row to toggle, "ca phe"
    // takes c1 off again, and the single space lists all and puts it back.
    ScopeRig::type(&popup, QString::fromUtf8(query));
    if (popup.model()->rowCount() > 0) popup.onUpdate(0);
  }
  // Rows before and beyond the list must not disturb the model: it still has the four rows that
  // the last query, a space, lets through.
  popup.onUpdate(-1);
  popup.onUpdate(99);
  EXPECT_EQ(popup.model()->rowCount(), 4);
}

// ---- copies and whole numbers ----

struct CopiesRig {
  explicit CopiesRig(BillType type, PrinterNumberConsecutive counts = {})
      : widget(type, counts, [this](PrinterNumberConsecutive c) { reported = c; }) {}
  QLineEdit* input() { return widget.field()->input(); }
  void clear() {
    input()->selectAll();
    QTest::keyClick(input(), Qt::Key_Backspace);
  }
  void typeOver(const QString& text) {
    // Clearing makes a report of its own and each digit another; reported keeps the last, so
    // typing 3 passes through 1 and ends at 3.
    clear();
    QTest::keyClicks(input(), text);
  }
  std::optional<QString> message() { return widget.field()->errorText(); }

  zelmora_test::ScopedDesignScale scale;
  std::optional<PrinterNumberConsecutive> reported;
  // Declared last, so it is built once the scale holds and destroyed before the value its callback
  // writes to.
  ConsecutiveWidget widget;
};

std::int64_t countOf(const PrinterNumberConsecutive& c, BillType type) {
  return copiesShown(c, type);
}

TEST(ConsecutiveWidgetTest, EachBillTypeEditsItsOwnCount) {
  const PrinterNumberConsecutive stored{.customerReceipt = 2,
                                        .foodServiceCounterReceipt = 4,
                                        .shiftReceipt = 5,
                                        .afterServingTheDishReceipt = 6};
  for (BillType type : {BillType::customer_receipt, BillType::food_service_counter_receipt,
                        BillType::shift_receipt, BillType::after_serving_the_dish_receipt}) {
    SCOPED_TRACE(billTypeKey(type).toStdString());
    CopiesRig rig(type, stored);
    EXPECT_EQ(rig.widget.objectName(), u"copies_"_s + billTypeKey(type));
    EXPECT_EQ(rig.input()->text(), QString::number(countOf(stored, type)));
    EXPECT_EQ(rig.input()->placeholderText(), u"Number of copies"_s);

    // An empty field shows the message and still reports, with 1 as the count for this type; the
    // other three counts come through as stored.
    rig.clear();
    EXPECT_EQ(rig.message(), u"Invalid number of copies"_s);
    ASSERT_TRUE(rig.reported);
    EXPECT_EQ(*rig.reported, stored.updatedValueByType(type, 1));

    QTest::keyClicks(rig.input(), u"0"_s);
    EXPECT_EQ(rig.message(), std::nullopt);
    EXPECT_EQ(*rig.reported, stored.updatedValueByType(type, 0));

    // Ten digits are refused although the number would fit in 32 bits, and the count falls back to
    // 1 as for an empty field.
    rig.typeOver(u"1234567890"_s);
    EXPECT_EQ(rig.message(), u"Invalid number of copies"_s);
    EXPECT_EQ(*rig.reported, stored.updatedValueByType(type, 1));
  }
}

TEST(ConsecutiveWidgetTest, ThreeKitchenCopiesLeaveTheOtherCountsAlone) {
  CopiesRig rig(BillType::food_service_counter_receipt);
  rig.typeOver(u"3"_s);
  ASSERT_TRUE(rig.reported);
  EXPECT_EQ(*rig.reported, (PrinterNumberConsecutive{.foodServiceCounterReceipt = 3}));
}

TEST(ConsecutiveWidgetTest, NoMinusSignEntersAndAStoredNegativeCountShowsAsZero) {
  CopiesRig rig(BillType::shift_receipt, {.shiftReceipt = -4});
  EXPECT_EQ(rig.input()->text(), u"0"_s);
  QGuiApplication::clipboard()->setText(u"-2"_s);
  rig.input()->selectAll();
  // The paste takes the place of the selected 0. The check is only that no minus sign gets in,
  // whatever becomes of the digit.
  rig.input()->paste();
  EXPECT_FALSE(rig.input()->text().contains(u'-'));
  QTest::keyClicks(rig.input(), u"-"_s);
  EXPECT_FALSE(rig.input()->text().contains(u'-'));
  rig.typeOver(u"7"_s);
  EXPECT_EQ(rig.reported->shiftReceipt, 7);
}

TEST(ConsecutiveWidgetTest, UnknownShowsZeroAndChangesNoCount) {
  CopiesRig rig(BillType::unknown, {.customerReceipt = 3});
  EXPECT_EQ(rig.input()->text(), u"0"_s);
  rig.typeOver(u"5"_s);
  // A report does come for the unknown type, but it carries the stored counts unchanged: the 5
  // lands nowhere.
  EXPECT_EQ(*rig.reported, (PrinterNumberConsecutive{.customerReceipt = 3}));
}

TEST(NumberFieldWidgetTest, ReportsNumbersKeepsTheLastOnClearAndTakesFourDigits) {
  zelmora_test::ScopedDesignScale scale;
  std::vector<std::int64_t> reported;
  NumberFieldWidget field(
      u"50"_s, 50, [&](std::int64_t n) { reported.push_back(n); },
      [](const QString& text) -> std::optional<QString> {
        if (text.isEmpty()) return u"empty"_s;
        return std::nullopt;
      });
  QLineEdit* input = field.field()->input();
  EXPECT_EQ(input->text(), u"50"_s);
  EXPECT_EQ(input->placeholderText(), u"50"_s);
  EXPECT_EQ(field.field()->errorText(), std::nullopt);
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
  // Unlike the copies field, which reports 1 when emptied, this one reports nothing, so its owner
  // keeps the last number; only the validator's message appears.
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(field.field()->errorText(), u"empty"_s);
  // The letter is dropped and the 5 is refused as a fifth digit. Each digit taken reports the
  // whole number so far: 1, 12, 123, 1234.
  QTest::keyClicks(input, u"12a345"_s);
  EXPECT_EQ(input->text(), u"1234"_s);
  EXPECT_EQ(reported, (std::vector<std::int64_t>{1, 12, 123, 1234}));
  EXPECT_EQ(field.field()->errorText(), std::nullopt);
}

}  // namespace
}  // namespace zelmora
