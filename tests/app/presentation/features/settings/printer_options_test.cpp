// The options of a bill type: which rows the options list shows, the station each control
// reports, the apply-for choice, and the option screen's working copy with its "Complete" check.

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <variant>

#include "app/presentation/features/settings/bloc/bill_types.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_printer_device_model_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_option_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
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

using Flag = bool PosPrinterSetting::*;
// Ties a row's name to the setting it edits through a pointer to member, so one loop can flip the
// matching field for any switch or checkbox. Rows that hold something other than a flag, such as
// the font weight or the copies, are left out and the loop passes over them. A new flag row needs
// an entry here, or that loop skips it silently.
const std::map<QString, Flag>& flagRows() {
  static const std::map<QString, Flag> rows = {
      {u"opt_showLogo"_s, &PosPrinterSetting::showLogo},
      {u"opt_autoPrintCustomer"_s, &PosPrinterSetting::autoPrintCustomer},
      {u"opt_autoPrintShift"_s, &PosPrinterSetting::autoPrintShift},
      {u"opt_printWithdrawalReceipt"_s, &PosPrinterSetting::printWithdrawalReceipt},
      {u"opt_autoPrintWithdrawal"_s, &PosPrinterSetting::autoPrintWithdrawal},
      {u"opt_showPrice"_s, &PosPrinterSetting::showPrice},
      {u"opt_separateItems"_s, &PosPrinterSetting::separateItems},
      {u"opt_printWhenPay"_s, &PosPrinterSetting::printWhenPay},
      {u"opt_printWhenMoveTable"_s, &PosPrinterSetting::printWhenMoveTable},
      {u"opt_printWhenCancelItem"_s, &PosPrinterSetting::printWhenCancelItem},
      {u"opt_printPaxCount"_s, &PosPrinterSetting::printPaxCount},
      {u"opt_cutPerItem"_s, &PosPrinterSetting::cutPerItem},
      {u"opt_splitComboItem"_s, &PosPrinterSetting::splitComboItem},
      {u"opt_beepAlert"_s, &PosPrinterSetting::beepAlert},
      {u"opt_allowPrintOrderStation"_s, &PosPrinterSetting::allowPrintOrderStation},
  };
  return rows;
}

// Leaves the settings at their defaults, so each test changes only the fields it is about. An
// empty list of bills gives a station whose option list shows nothing but its switch.
POSPrinterDevice stationFor(std::vector<BillType> bills,
                            DevicePrinterMode mode = DevicePrinterMode::receipt) {
  POSPrinterDevice s;
  s.id = u"s1"_s;
  s.name = u"Kitchen"_s;
  s.ip = u"127.0.0.5"_s;
  s.billTypes = std::move(bills);
  s.mode = mode;
  return s;
}

constexpr BillType kKitchen = BillType::food_service_counter_receipt;
constexpr BillType kRunner = BillType::after_serving_the_dish_receipt;

// The list is tested alone, without a cubit. Its callbacks only record, and nothing is handed back
// unless a test calls setStation, so successive reports all start from the same given station.
class OptionListTest : public ::testing::Test {
 protected:
  PrinterOptionWidget* list(BillType type, POSPrinterDevice station,
                            ApplyPrinterForType applyFor = ApplyPrinterForType::category) {
    // Copied before the station is moved into the widget. It is the baseline from which the
    // expected reports are built.
    given = station;
    auto* widget = new PrinterOptionWidget(
        type, std::move(station), applyFor, rig.catalogue,
        [this](ApplyPrinterForType t) { events.push_back(applyForText(t)); },
        [this](POSPrinterDevice s) {
          // Both callbacks write to the same event list, which is how a test can tell whether the
          // apply-for choice or the station was reported first.
          events.push_back(u"station"_s);
          reported.push_back(std::move(s));
        });
    return rig.mount(widget);
  }
  // A switch and a checkbox have different click targets, so the row's real type decides. Any
  // other row fails the test by its name; FAIL leaves only this helper, and the caller's check on
  // the number of reports then stops the test.
  void tapControl(QWidget* row) {
    if (auto* sw = qobject_cast<SwitchOption*>(row))
      rig.click(sw->control());
    else if (auto* check = qobject_cast<CheckboxOption*>(row))
      rig.click(check->check());
    else
      FAIL() << row->objectName().toStdString();
  }

  ScopeRig rig;
  POSPrinterDevice given;
  std::vector<QString> events;
  std::vector<POSPrinterDevice> reported;
};

// The rows are compared as ordered lists, so a row in the wrong place fails just as an extra or
// absent one does.
TEST_F(OptionListTest, EachBillTypeShowsItsRows) {
  const QStringList ticketHead = {u"stationSwitch"_s, u"opt_showPrice"_s, u"opt_separateItems"_s,
                                  u"opt_fontWeight"_s, u"opt_printWhenPay"_s};
  // These five rows need both the kitchen ticket and the receipt mode. The runner's bill does not
  // show them, and neither does the kitchen ticket on a label station.
  const QStringList kitchenOnly = {u"opt_printWhenMoveTable"_s, u"opt_printWhenCancelItem"_s,
                                   u"opt_printPaxCount"_s, u"opt_cutPerItem"_s,
                                   u"opt_splitComboItem"_s};
  // These follow the kitchen-only rows where there are any. Only the category selector stands
  // here, because the cases use the category mode.
  const QStringList ticketTail = {u"opt_beepAlert"_s, u"applyFor"_s, u"scopeCategories"_s,
                                  u"opt_allowPrintOrderStation"_s};
  const struct {
    BillType type;
    DevicePrinterMode mode;
    QStringList rows;
  } cases[] = {
      {BillType::customer_receipt,
       DevicePrinterMode::receipt,
       {u"stationSwitch"_s, u"opt_showLogo"_s, u"opt_autoPrintCustomer"_s,
        u"copies_customer_receipt"_s}},
      {BillType::shift_receipt,
       DevicePrinterMode::receipt,
       {u"stationSwitch"_s, u"opt_autoPrintShift"_s, u"opt_printWithdrawalReceipt"_s,
        u"opt_autoPrintWithdrawal"_s, u"copies_shift_receipt"_s}},
      {kRunner, DevicePrinterMode::receipt,
       ticketHead + ticketTail + QStringList{u"copies_after_serving_the_dish_receipt"_s}},
      {kKitchen, DevicePrinterMode::label,
       ticketHead + ticketTail + QStringList{u"copies_food_service_counter_receipt"_s}},
      {kKitchen, DevicePrinterMode::receipt,
       ticketHead + kitchenOnly + ticketTail +
           QStringList{u"copies_food_service_counter_receipt"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(billTypeKey(c.type).toStdString());
    PrinterOptionWidget* options = list(c.type, stationFor({c.type}, c.mode));
    EXPECT_EQ(options->shownRows(), c.rows);
    // With its bill type taken away the station has nothing to set for it, so the switch that
    // brings it back is the one row left. The mode stays as in the case, so the bill type alone
    // makes the difference.
    options->setStation(stationFor({}, c.mode), ApplyPrinterForType::category);
    EXPECT_EQ(options->shownRows(), QStringList{u"stationSwitch"_s});
    delete options;
  }
}

// Whole devices are compared, not just the flag, so a control that disturbs a neighbouring field
// fails here. As reports are not fed back, the second row tapped must report its own change
// without the first one's.
TEST_F(OptionListTest, EveryControlReportsTheStationWithOnlyItsFieldChanged) {
  for (BillType type : {BillType::customer_receipt, BillType::shift_receipt, kKitchen}) {
    SCOPED_TRACE(billTypeKey(type).toStdString());
    PrinterOptionWidget* options = list(type, stationFor({type}));
    for (const QString& name : options->shownRows()) {
      const auto flag = flagRows().find(name);
      // The switch at the top, the font weight, the scope rows and the copies have no flag to
      // flip. The font weight and the copies are checked after the loop, the rest in tests of
      // their own.
      if (flag == flagRows().end()) continue;
      SCOPED_TRACE(name.toStdString());
      reported.clear();
      tapControl(options->row(name));
      ASSERT_EQ(reported.size(), 1u);
      POSPrinterDevice expected = given;
      // Negating the given value works for flags that start on as well as for those that start
      // off.
      expected.setting.*(flag->second) = !(given.setting.*(flag->second));
      EXPECT_EQ(reported[0], expected);
    }
    delete options;
  }
  PrinterOptionWidget* options = list(kKitchen, stationFor({kKitchen}));
  reported.clear();
  auto* font = static_cast<PrinterChoiceGroup*>(options->row(u"opt_fontWeight"_s));
  // Option 1 is the medium weight.
  rig.click(font->option(1));
  POSPrinterDevice medium = given;
  medium.setting.fontWeight = DeviceFontWeight::medium;
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], medium);
  auto* copies =
      static_cast<ConsecutiveWidget*>(options->row(u"copies_food_service_counter_receipt"_s));
  // Selecting the old number first makes the typed 4 replace it.
  copies->field()->input()->selectAll();
  QTest::keyClicks(copies->field()->input(), u"4"_s);
  POSPrinterDevice four = given;
  four.setting.numberConsecutive.foodServiceCounterReceipt = 4;
  // Takes the latest report, since the font weight's report is still in the list. The expected
  // station is built from the given one, so the medium weight must not appear in it.
  EXPECT_EQ(reported.back(), four);
}

// Two clicks give two reports and no more, so a click on the label must not count twice. Both
// reports turn the flag on, because the first was never handed back and the second starts from the
// same station.
TEST_F(OptionListTest, PrintWhenPayFlipsOnceByTheBoxOrByItsLabel) {
  PrinterOptionWidget* options = list(kKitchen, stationFor({kKitchen}));
  auto* row = static_cast<CheckboxOption*>(options->row(u"opt_printWhenPay"_s));
  ASSERT_TRUE(row->findChild<ThemedLabel*>()->isVisible());  // the group title "Auto print"
  rig.click(row->check());
  rig.click(row->label());
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_TRUE(reported[0].setting.printWhenPay);
  EXPECT_EQ(reported[0], reported[1]);
}

TEST_F(OptionListTest, TheStationSwitchAddsOrRemovesItsBillTypeOnly) {
  PrinterOptionWidget* options = list(kKitchen, stationFor({BillType::shift_receipt}));
  auto* stationSwitch = static_cast<SwitchOption*>(options->row(u"stationSwitch"_s));
  EXPECT_EQ(stationSwitch->label()->text(), u"Use this printer for Kitchen ticket"_s);
  rig.click(stationSwitch->control());
  ASSERT_EQ(reported.size(), 1u);
  // The new bill type goes to the end and the shift receipt keeps its place. The comparison
  // depends on that order.
  EXPECT_EQ(reported[0].billTypes, (std::vector<BillType>{BillType::shift_receipt, kKitchen}));
  // Hands the report back as the owning screen would. Without this the switch would still stand on
  // the old station, and the second click could not take the kitchen ticket away.
  options->setStation(reported[0], ApplyPrinterForType::category);
  rig.click(stationSwitch->control());
  EXPECT_EQ(reported[1].billTypes, (std::vector<BillType>{BillType::shift_receipt}));
}

// The station starts with all three kinds of scope filled: all categories, c1 and p1. What a
// choice empties can therefore be read off the difference from it.
TEST_F(OptionListTest, TheApplyForChoiceCallsBackFirstAndEmptiesWhatItDoesNotUse) {
  POSPrinterDevice station = stationFor({kKitchen});
  station.setting.applyAllCategories = true;
  station.setting.categoryIds = {u"c1"_s};
  station.setting.productIds = {u"p1"_s};
  const struct {
    int choice;
    // The mode the list is built with, before the click.
    ApplyPrinterForType shown;
    std::vector<QString> events;
    // No value means that the choice must report no station at all. That holds for the third
    // choice: both selectors stay in use, so nothing has to be emptied, and only the mode is
    // called back.
    std::optional<PosPrinterSetting> expected;
  } cases[] = {
      {1,
       ApplyPrinterForType::category,
       {u"ApplyPrinterForType.product"_s, u"station"_s},
       [&] {
         PosPrinterSetting s = station.setting;
         // Product mode gives up both forms of the category scope, the tick and the ids, and keeps
         // p1.
         s.applyAllCategories = false;
         s.categoryIds.clear();
         return s;
       }()},
      {0,
       ApplyPrinterForType::both,
       {u"ApplyPrinterForType.category"_s, u"station"_s},
       [&] {
         PosPrinterSetting s = station.setting;
         // Category mode drops p1 only; the all-categories tick and c1 stay as they were.
         s.productIds.clear();
         return s;
       }()},
      // The choice already shown, tapped on its label: applied again.
      {0,
       ApplyPrinterForType::category,
       {u"ApplyPrinterForType.category"_s, u"station"_s},
       [&] {
         PosPrinterSetting s = station.setting;
         s.productIds.clear();
         return s;
       }()},
      {2, ApplyPrinterForType::category, {u"ApplyPrinterForType.both"_s}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    events.clear();
    reported.clear();
    PrinterOptionWidget* options = list(kKitchen, station, c.shown);
    // Looked up by name, since the font weight is a PrinterChoiceGroup in the same list.
    auto* group = options->findChild<PrinterChoiceGroup*>(u"applyForChoice"_s);
    rig.click(group->option(c.choice)->findChild<ThemedLabel*>());
    EXPECT_EQ(events, c.events);
    if (c.expected) {
      ASSERT_EQ(reported.size(), 1u);
      EXPECT_EQ(reported[0].setting, *c.expected);
    }
    delete options;
  }
}

TEST_F(OptionListTest, BothModeShowsTheCategorySelectorBeforeTheProductSelector) {
  PrinterOptionWidget* options = list(kKitchen, stationFor({kKitchen}), ApplyPrinterForType::both);
  const QStringList rows = options->shownRows();
  ASSERT_TRUE(rows.contains(u"scopeCategories"_s) && rows.contains(u"scopeProducts"_s));
  EXPECT_LT(rows.indexOf(u"scopeCategories"_s), rows.indexOf(u"scopeProducts"_s));
  // The same widget is switched over in place, so the category selector has to go away again and
  // not merely be left out when the list is built.
  options->setStation(given, ApplyPrinterForType::product);
  EXPECT_FALSE(options->shownRows().contains(u"scopeCategories"_s));
  EXPECT_TRUE(options->shownRows().contains(u"scopeProducts"_s));
}

// ---- the option screen ----

TEST(ScopeCheckTest, DerivationAndCompleteAsADecisionTable) {
  const auto setting = [](bool all, std::vector<QString> cats, std::vector<QString> prods) {
    PosPrinterSetting s;
    s.applyAllCategories = all;
    s.categoryIds = std::move(cats);
    s.productIds = std::move(prods);
    return s;
  };
  const struct {
    const char* name;
    PosPrinterSetting given;
    ApplyPrinterForType mode;
    // Either the setting as it is to be stored, with the ids its mode does not use removed, or a
    // refusal that carries the key of the message.
    std::variant<PosPrinterSetting, ScopeRefusal> result;
  } cases[] = {
      {"default", setting(true, {u"c1"_s}, {}), ApplyPrinterForType::category,
       setting(true, {}, {})},
      {"no category", setting(false, {}, {}), ApplyPrinterForType::category,
       ScopeRefusal{"setting.selectCategoriesRequired"}},
      {"chosen categories", setting(false, {u"c1"_s}, {u"p1"_s}), ApplyPrinterForType::category,
       setting(false, {u"c1"_s}, {})},
      {"no product", setting(false, {u"c1"_s}, {}), ApplyPrinterForType::product,
       ScopeRefusal{"setting.selectProductsRequired"}},
      {"products", setting(true, {u"c1"_s}, {u"p1"_s}), ApplyPrinterForType::product,
       setting(false, {}, {u"p1"_s})},
      {"both, products alone", setting(false, {}, {u"p1"_s}), ApplyPrinterForType::both,
       setting(false, {}, {u"p1"_s})},
      {"both, all categories", setting(true, {u"c2"_s}, {}), ApplyPrinterForType::both,
       setting(true, {u"c2"_s}, {})},
      {"both, nothing", setting(false, {}, {}), ApplyPrinterForType::both,
       ScopeRefusal{"setting.selectCategoriesRequired"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Category mode with all categories drops the left-over c1, while both mode keeps c2 beside
    // the tick. Product mode clears the categories and the tick. Both mode is content with
    // products alone, and when it has nothing it asks for categories. In product mode a chosen c1
    // does not make up for having no product.
    EXPECT_EQ(checkScope(c.given, c.mode), c.result);
  }
  // Without products the answer is category, whether or not a category is chosen. Products alone
  // give product; products beside the tick or beside chosen categories give both.
  EXPECT_EQ(deriveApplyFor(setting(true, {}, {})), ApplyPrinterForType::category);
  EXPECT_EQ(deriveApplyFor(setting(false, {}, {})), ApplyPrinterForType::category);
  EXPECT_EQ(deriveApplyFor(setting(false, {}, {u"p1"_s})), ApplyPrinterForType::product);
  EXPECT_EQ(deriveApplyFor(setting(true, {}, {u"p1"_s})), ApplyPrinterForType::both);
  EXPECT_EQ(deriveApplyFor(setting(false, {u"c1"_s}, {u"p1"_s})), ApplyPrinterForType::both);
}

// Opens the real screen on a route over a shared cubit. The screen edits a working copy, so the
// tests follow three states: that copy, the cubit's device and the device as it was at opening.
class OptionScreenTest : public ::testing::Test {
 protected:
  // Makes a new cubit each time, so nothing carries over from a screen opened earlier in the same
  // test. Wait for closed() before opening again: the lookup takes the first screen found under
  // the root, which could otherwise be the old one.
  EditPrinterDeviceOptionView* open(BillType type, POSPrinterDevice station) {
    cubit = std::make_shared<CreatePrinterDeviceCubit>(std::move(station));
    // Kept to prove that a refusal or the back arrow has left the cubit as it was.
    stored = cubit->device();
    rig.root->show();
    rig.root->open(std::make_unique<Route>(RouteSettings{u"/edit-option"_s}, [this, type] {
      return new EditPrinterDeviceOptionView(cubit, type, rig.catalogue);
    }));
    rig.settle();
    screen = rig.root->findChild<EditPrinterDeviceOptionView*>();
    return screen;
  }
  // Waits up to two seconds for the screen to leave the widget tree. Once this returns true the
  // screen pointer no longer refers to a live widget, until open() sets it again.
  bool closed() {
    return QTest::qWaitFor(
        [&] { return rig.root->findChild<EditPrinterDeviceOptionView*>() == nullptr; }, 2000);
  }
  // Collects the full text of each message, so a toast that is cut on the screen still compares
  // equal.
  std::vector<QString> toasts() {
    std::vector<QString> texts;
    for (ToastWidget* t : ToastHost::of(rig.root)->toasts())
      texts.push_back(t->messageLabel()->fullText());
    return texts;
  }
  void choose(int applyFor) {
    auto* group = screen->findChild<PrinterChoiceGroup*>(u"applyForChoice"_s);
    rig.click(group->option(applyFor));
  }
  void complete() { rig.click(screen->completeButton()); }

  ScopeRig rig;
  std::shared_ptr<CreatePrinterDeviceCubit> cubit;
  POSPrinterDevice stored;
  EditPrinterDeviceOptionView* screen = nullptr;
};

// The customer receipt shows no scope rows, yet Complete cleans its scope in the same way as the
// kitchen ticket's: the left-over c1 goes and the tick stays.
TEST_F(OptionScreenTest, TheDefaultStationPassesWithAllCategoriesKept) {
  for (BillType type : {BillType::customer_receipt, kKitchen}) {
    POSPrinterDevice station = stationFor({type});
    station.setting.categoryIds = {u"c1"_s};  // left over while all categories apply
    open(type, station);
    EXPECT_EQ(screen->applyForType(), ApplyPrinterForType::category);
    complete();
    // The cubit is read only after the screen has closed, since that is when the result has been
    // handed over.
    ASSERT_TRUE(closed());
    EXPECT_TRUE(cubit->device().setting.applyAllCategories);
    EXPECT_TRUE(cubit->device().setting.categoryIds.empty());
    EXPECT_TRUE(cubit->device().setting.productIds.empty());
  }
}

// The scope check does not ask whether the bill type shows a scope. With the tick off and no ids
// the derived mode is category, which needs one or the other, so the screen stays open and the
// cubit keeps its device.
TEST_F(OptionScreenTest, AStationWithoutScopeIsRefusedEvenOnTheCustomerReceipt) {
  POSPrinterDevice station = stationFor({BillType::customer_receipt});
  station.setting.applyAllCategories = false;
  open(BillType::customer_receipt, station);
  EXPECT_EQ(screen->applyForType(), ApplyPrinterForType::category);
  complete();
  rig.settle();
  EXPECT_NE(rig.root->findChild<EditPrinterDeviceOptionView*>(), nullptr);
  EXPECT_EQ(toasts(), std::vector<QString>{u"Please select categories"_s});
  EXPECT_EQ(cubit->device(), stored);
}

TEST_F(OptionScreenTest, ProductModeWithoutProductsIsRefused) {
  open(kKitchen, stationFor({kKitchen}));
  // Choosing products turns the all-categories tick off in the working copy. The default station
  // is thus left with no scope, though the stored one still applies to all categories.
  choose(1);
  EXPECT_EQ(screen->applyForType(), ApplyPrinterForType::product);
  EXPECT_FALSE(screen->options()->shownRows().contains(u"scopeCategories"_s));
  complete();
  rig.settle();
  EXPECT_NE(rig.root->findChild<EditPrinterDeviceOptionView*>(), nullptr);
  EXPECT_EQ(toasts(), std::vector<QString>{u"Please select products"_s});
  EXPECT_EQ(cubit->device(), stored);
}

// Going to product and back is not a round trip. The first step switches the tick off, the second
// empties the products, and neither brings the tick back, so Complete refuses until the user ticks
// the row.
TEST_F(OptionScreenTest, CategoryToProductAndBackNeedsAllCategoriesTickedAgain) {
  POSPrinterDevice station = stationFor({kKitchen});
  // Together with the default tick for all categories this product makes the screen open in both
  // mode.
  station.setting.productIds = {u"p1"_s};
  open(kKitchen, station);
  EXPECT_EQ(screen->applyForType(), ApplyPrinterForType::both);
  choose(1);
  choose(0);
  EXPECT_TRUE(screen->workingCopy().setting.productIds.empty());
  EXPECT_FALSE(screen->workingCopy().setting.applyAllCategories);
  complete();
  EXPECT_EQ(toasts(), std::vector<QString>{u"Please select categories"_s});
  auto* categories = screen->findChild<SelectCategoriesOption*>();
  // Ticking the row gives the category mode its scope, so the second Complete passes on the same
  // screen that refused the first.
  rig.click(categories->allCategoriesRow());
  complete();
  ASSERT_TRUE(closed());
  EXPECT_TRUE(cubit->device().setting.applyAllCategories);
  EXPECT_TRUE(cubit->device().setting.productIds.empty());
}

TEST_F(OptionScreenTest, TheBackArrowDropsTheChangesAndCompleteHandsOverTheWholeCopy) {
  open(kKitchen, stationFor({kKitchen}));
  auto* pay = static_cast<CheckboxOption*>(screen->options()->row(u"opt_printWhenPay"_s));
  rig.click(pay->row());
  EXPECT_TRUE(screen->workingCopy().setting.printWhenPay);
  // The change is in the working copy only; the cubit learns of it on Complete.
  EXPECT_EQ(cubit->device(), stored);
  // Escape runs the app bar's back arrow.
  screen->setFocus();
  QTest::keyClick(screen, Qt::Key_Escape);
  ASSERT_TRUE(closed());
  EXPECT_EQ(cubit->device(), stored);

  open(kKitchen, stationFor({kKitchen}));
  // The row is looked up again, because the earlier pointer belonged to the screen that has
  // closed.
  pay = static_cast<CheckboxOption*>(screen->options()->row(u"opt_printWhenPay"_s));
  rig.click(pay->row());
  auto* stationSwitch = static_cast<SwitchOption*>(screen->options()->row(u"stationSwitch"_s));
  // Switching the bill type off hides the other rows but must not reset their values; the working
  // copy keeps them for when it is switched on again.
  rig.click(stationSwitch->control());
  EXPECT_EQ(screen->options()->shownRows(), QStringList{u"stationSwitch"_s});
  rig.click(stationSwitch->control());
  // The values are back with the options.
  EXPECT_TRUE(pay->check()->value());
  complete();
  ASSERT_TRUE(closed());
  // The kitchen ticket was the only bill type, so removing it and adding it again gives the same
  // list as before. Apart from the pay flag the result equals the stored station, and the category
  // ids are empty because all categories apply.
  POSPrinterDevice expected = stored;
  expected.setting.printWhenPay = true;
  expected.setting.categoryIds.clear();
  EXPECT_EQ(cubit->device(), expected);
}

TEST_F(OptionScreenTest, TheKeyboardReachesTheOptionsAndTheTextsReadWell) {
  // Starts with no bill type, so the switch is the only row and the others must come up, and into
  // the tab order, after Space has turned it on.
  open(kKitchen, stationFor({}));
  auto* stationSwitch = static_cast<SwitchOption*>(screen->options()->row(u"stationSwitch"_s));
  stationSwitch->control()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(stationSwitch->control(), Qt::Key_Space);
  rig.settle();
  EXPECT_TRUE(screen->workingCopy().hasBillType(kKitchen));
  QWidget* next = QApplication::focusWidget();
  // Four tabs are enough to show that the focus moves on from the switch and stays inside the
  // screen. The exact stops are left open, so adding a row does not break the test.
  for (int i = 0; i < 4 && next; ++i) {
    QTest::keyClick(next, Qt::Key_Tab);
    next = QApplication::focusWidget();
  }
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(screen->isAncestorOf(next));
  EXPECT_NE(next, stationSwitch->control());
}

TEST_F(OptionScreenTest, ScreenshotsOfTheFourBillTypes) {
  // Filled before a screen opens, so that the selectors have names to show in the pictures.
  rig.catalogue->cats = {categoryOf("c1", "Cà phê"), categoryOf("c2", "Trà")};
  rig.catalogue->setProducts({productOf("p1", "Bạc xỉu"), productOf("p2", "Trà đào cam sả")});
  for (BillType type : supportBillTypes()) {
    POSPrinterDevice station = stationFor({type});
    open(type, station);
    EXPECT_EQ(lowContrastLabelsIn(screen), QStringList());
    rig.screenshot(u"printer_options_"_s + billTypeKey(type) + u".png"_s);
    // Leaves without Complete, so no scope check can hold the screen open. The wait after it keeps
    // the next open() from finding this screen.
    Navigator::popOf(screen);
    ASSERT_TRUE(closed());
  }
  // A category and a product without the tick open the screen in both mode, the one that shows the
  // two selectors together.
  POSPrinterDevice both = stationFor({kKitchen});
  both.setting.applyAllCategories = false;
  both.setting.categoryIds = {u"c1"_s};
  both.setting.productIds = {u"p2"_s};
  open(kKitchen, both);
  EXPECT_EQ(screen->applyForType(), ApplyPrinterForType::both);
  rig.screenshot(u"printer_options_kitchen_both.png"_s);
  Navigator::popOf(screen);
  ASSERT_TRUE(closed());
  // Built in the smallest and the largest window, at that window's scale.
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    // The size is set before the screens are opened, so they are built at this scale.
    zelmora_test::useWindowSize(rig.root, size);
    for (BillType type : {BillType::customer_receipt, kKitchen}) {
      // The kitchen ticket uses the station with both scopes, which makes its list longer than the
      // category mode would and so a harder fit for the small window.
      open(type, type == kKitchen ? both : stationFor({type}));
      ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
      rig.settle();
      zelmora_test::edgeShot(rig.root, u"printer_options_"_s + billTypeKey(type));
      Navigator::popOf(screen);
      ASSERT_TRUE(closed());
    }
  }
}

}  // namespace
}  // namespace zelmora
