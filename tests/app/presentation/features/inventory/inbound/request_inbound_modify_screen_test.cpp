// The request editor page over the real editor holder and a fake repository: the starting type
// and code, what a type, a source or a destination change does, the header's summary, the
// fields patched from a loaded request, the save and its outcomes, leaving, the type picker,
// the narrow form with its side panel, keyboard, contrast and pictures.
#include <gtest/gtest.h>

#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "app/basekit/form_state.h"
#include "app/presentation/features/inventory/common/widgets/vendor_warehouse_dropdown.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_modify_screen.h"
#include "app/presentation/features/inventory/inbound/widgets/transaction_ingredient_item_widget.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "features/inventory/request_inbound_fake.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace request_inbound_modify_screen_test {

using inventory::TransactionTypeEnum;

// The SKU is built from the id, so "m1" scans as "SKU-m1". The id is plain Latin-1, while the name
// goes through UTF-8 because the test names carry Vietnamese letters. One kg measure with ratio 1
// keeps quantities and costs free of unit conversion.
IngredientModel editorMaterial(const char* id, const char* name) {
  return {
      .id = QString::fromLatin1(id),
      .name = QString::fromUtf8(name),
      .costPerUnit = 2500000,
      .sku = u"SKU-"_s + QString::fromLatin1(id),
      .recipeMeasures =
          std::vector<IngredientRecipeMeasureModel>{
              {.measureUnitCode = u"kg"_s, .ratio = 1, .measureUnit = UnitModel{.name = u"kg"_s}}},
      .active = true};
}

// A test calls open() to put the editor on top of a list page, changes fields through the screen,
// calls settle(), then reads the result from three places: the widgets, the bloc's state and what
// the fake repository recorded. The repository lives for the whole test, while bloc, screen and
// results are replaced by every open().
class RequestModifyScreenTest : public ::testing::Test {
 protected:
  // The repository is filled here, before any bloc exists, so a test that wants other data must
  // replace it before its open().
  void SetUp() override {
    repository->vendors = {{.id = u"v1"_s, .name = u"NCC Cà phê"_s},
                           {.id = u"v2"_s, .name = u"NCC Sữa"_s}};
    repository->warehouses = {{.id = u"w1"_s, .name = u"Kho tổng"_s},
                              {.id = u"w2"_s, .name = u"Kho quầy"_s}};
    repository->materials = {editorMaterial("m1", "Cà phê hạt"), editorMaterial("m2", "Sữa tươi")};
    repository->stock[u"w1"_s] = {{.inStockQty = 5, .ingredientId = u"m1"_s, .ratio = 1}};
    rig.root->show();
    // A fatal failure here makes gtest skip the test body. The window must be exposed and active,
    // since the tests read QApplication::focusWidget() and send keys to the native window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.root));
    rig.root->activateWindow();
  }
  // The widgets go first, while the bloc they show is still open. The pointer is cleared because
  // the rig outlives this call. The bloc is null in a test that never called open().
  void TearDown() override {
    delete rig.root;
    rig.root = nullptr;
    if (bloc) bloc->close();
  }
  // Without arguments this is a new request; a detail makes it an edit, and a type alone presets a
  // new request. It may be called again within one test: the earlier bloc is closed and results
  // then follows the new page only.
  void open(std::shared_ptr<const RequestTransactionDetailModel> detail = nullptr,
            std::optional<TransactionTypeEnum> type = std::nullopt) {
    if (bloc) bloc->close();
    bloc = std::make_shared<RequestInboundEditBloc>(repository);
    rig.root->open(std::make_unique<Route>(RouteSettings{u"list"_s}, [] { return new QWidget; }));
    // Pushing starts a task that stays unfinished while the page is up, so results->done tells
    // whether the page has closed. The list route below gives the editor a page to return to.
    results = start(rig.root->push<bool>(
        std::make_unique<Route>(RouteSettings{InventoryRouteName::inboundModify}, [=, this] {
          screen = new RequestInboundModifyScreen(detail, type, bloc, {.timers = rig.timers});
          return screen.data();
        })));
    settle();
  }
  // One round of events can post further events or timer work, so three rounds are run before a
  // test looks at the page.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      rig.settle();
    }
    // processEvents() called outside an event loop leaves deleteLater() objects alive. Sending
    // their events by hand makes replaced widgets really go, so that checks for a null panel or
    // picker see the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Keys as a wedge reader sends them, to the window, then Return.
  void burst(const QString& code) {
    // The keys go to the QWindow and not to a widget, so Qt delivers them to whatever has the
    // focus, as with a real device. QKeySequence turns each character into its key, which drops
    // letter case: "s" and "S" both become Key_S.
    QWindow* window = rig.root->windowHandle();
    for (QChar c : code) QTest::keyClick(window, QKeySequence(QString(c))[0].key());
    QTest::keyClick(window, Qt::Key_Return);
    settle();
  }
  QString fieldCode() const { return screen->codeField()->state().value().value_or(QString()); }
  // Reads the bloc's state, not the cards on screen, and keeps the order of the lines. It needs an
  // open() before it, and a line without an ingredient id shows up as an empty string instead of
  // being skipped.
  std::vector<QString> lineIds() const {
    std::vector<QString> ids;
    for (const auto& line : *bloc->state().requestIngredients)
      ids.push_back(line.ingredientId.value_or(QString()));
    return ids;
  }
  // The ids match SetUp: vendor v1 to warehouse w2, with one line of 2 kg of m1. The code carries
  // the same date and time digits as execDate, 2026-03-03 14:15, and its prefix is the one for an
  // import.
  static std::shared_ptr<const RequestTransactionDetailModel> stored() {
    TransactionItemModel line{.ingredientId = u"m1"_s,
                              .unitCost = 2500000,
                              .requestQuantity = 2,
                              .measureUnitCode = u"kg"_s,
                              .ratio = 1,
                              .discountAmount = 0,
                              .id = u"l1"_s};
    return std::make_shared<const RequestTransactionDetailModel>(RequestTransactionDetailModel{
        .id = u"req-1"_s,
        .code = u"NHAP-202603031415"_s,
        .execDate = u"2026-03-03T14:15:00.000Z"_s,
        .transactionType = TransactionTypeEnum::importFromVendorsToWarehouses,
        .status = inventory::RequestTransactionStatusEnum::requested,
        .sourceId = u"v1"_s,
        .destinationId = u"w2"_s,
        .ingredients = std::vector{line},
        .deletedSource = false,
        .deletedDestination = false});
  }

  payment_test::WidgetRig rig;
  // Shared by all blocs of a test, so its lists of created and updated requests keep growing over
  // several saves and several open() calls.
  std::shared_ptr<FakeRequestRepository> repository = std::make_shared<FakeRequestRepository>();
  std::shared_ptr<RequestInboundEditBloc> bloc;
  // A QPointer turns null by itself once the page is deleted, so a closed page leaves no dangling
  // pointer here.
  QPointer<RequestInboundModifyScreen> screen;
  // The inner optional is the page's result: true after a successful save, nullopt when the page
  // was left without one.
  std::shared_ptr<TaskOutcome<std::optional<bool>>> results;
};

TEST(RequestCodeTest, PrefixByTypeAndTheTwentyFourHourClock) {
  const QDate day(2026, 3, 3);
  const QDateTime morning(day, QTime(9, 5));
  const QDateTime evening(day, QTime(21, 5));
  // The code is the type's prefix, a dash and the date as year, month, day, hour and minute: 3
  // March 2026 at 09:05 gives 20260303 and 0905.
  EXPECT_EQ(request_form::generateRequestCode(TransactionTypeEnum::importFromVendorsToWarehouses,
                                              morning),
            u"NHAP-202603030905"_s);
  EXPECT_EQ(request_form::generateRequestCode(TransactionTypeEnum::importFromVendorsToWarehouses,
                                              evening),
            u"NHAP-202603032105"_s)
      << "09:05 and 21:05 differ";
  EXPECT_EQ(
      request_form::transactionCodePrefix(TransactionTypeEnum::transferFromWarehousesToVendors),
      u"XUAT"_s);
  EXPECT_EQ(
      request_form::transactionCodePrefix(TransactionTypeEnum::transferFromWarehousesToWarehouses),
      u"LC"_s);
  EXPECT_EQ(request_form::transactionCodePrefix(TransactionTypeEnum::transferFromWarehousesToLost),
            u"INV"_s);
  // A request with no type shares the INV prefix with the write-off to lost, so INV alone does not
  // tell the two apart.
  EXPECT_EQ(request_form::transactionCodePrefix(std::nullopt), u"INV"_s);
}

TEST_F(RequestModifyScreenTest, ANewRequestStartsAsAnImportAndTypesSourcesAndDatesDriveIt) {
  open();
  EXPECT_EQ(screen->appBar()->titleLabel()->fullText(), u"Create request"_s);
  EXPECT_EQ(screen->typeField()->field()->shownText(), u"Import from vendor to warehouse"_s);
  // Only the day is compared, so a minute that turns between opening the page and this check does
  // no harm.
  EXPECT_TRUE(
      fieldCode().startsWith(u"NHAP-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd"_s)))
      << fieldCode().toStdString();
  EXPECT_EQ(screen->materials(), nullptr) << "no material area before a source";
  EXPECT_FALSE(screen->sourceField()->currentValue().has_value());
  EXPECT_EQ(screen->metadata()->route()->text(), u"From → To"_s);
  EXPECT_TRUE(screen->metadata()->content()->isVisible());
  EXPECT_FALSE(screen->metadata()->arrow()->isVisible()) << "nothing to fold before a source";
  EXPECT_TRUE(screen->buttons()->confirmButton()->options().disabled);
  // The server dates a new request itself: the form says so under the date.
  ASSERT_NE(screen->dateNote(), nullptr);
  EXPECT_EQ(screen->dateNote()->text(), u"The request is dated when it is created"_s);
  EXPECT_TRUE(screen->dateNote()->isVisible());
  // Vendors to warehouses; each side leaves out the other's choice.
  screen->sourceField()->apply(u"v1"_s);
  settle();
  ASSERT_NE(screen->materials(), nullptr);
  screen->destinationField()->apply(u"w2"_s);
  settle();
  EXPECT_EQ(screen->metadata()->route()->text(), u"NCC Cà phê → Kho quầy"_s);
  EXPECT_TRUE(screen->metadata()->values().complete);
  EXPECT_FALSE(screen->metadata()->content()->isVisible()) << "closed once all four are given";
  EXPECT_EQ(screen->metadata()->code()->text(), fieldCode());

  // A line, then a new destination keeps it and a new source empties the lines.
  screen->materials()->onSkuScanned(u"sku-m2"_s);
  settle();
  // The scan was "sku-m2" and the material's SKU is "SKU-m2", so this also holds that the lookup
  // ignores letter case.
  ASSERT_EQ(lineIds(), std::vector<QString>{u"m2"_s});
  EXPECT_FALSE(screen->buttons()->confirmButton()->options().disabled);
  // The destination moves from w2 to w1 while the source stays v1, so the line chosen under that
  // source has to survive.
  screen->destinationField()->apply(u"w1"_s);
  settle();
  EXPECT_EQ(lineIds(), std::vector<QString>{u"m2"_s});
  screen->sourceField()->apply(u"v2"_s);
  settle();
  EXPECT_TRUE(lineIds().empty());

  // A typed code gives way to a new date.
  screen->codeField()->input()->setFocus();
  // Selecting everything makes the typed text replace the generated code instead of being inserted
  // into it.
  screen->codeField()->input()->selectAll();
  QTest::keyClicks(screen->codeField()->input(), u"MY-CODE"_s);
  EXPECT_EQ(fieldCode(), u"MY-CODE"_s);
  // The change is handed to the field's state without opening a picker. No settle() follows, so
  // the code has to be rewritten within the change itself: 5 April 2026 at 21:05 under the import
  // type gives NHAP-202604052105.
  screen->dateField()->state().didChange(QDateTime(QDate(2026, 4, 5), QTime(21, 5)));
  EXPECT_EQ(fieldCode(), u"NHAP-202604052105"_s);

  // The current type again changes nothing; another clears parties and lines and opens the
  // header again with its own prefix.
  screen->materials()->onSkuScanned(u"sku-m1"_s);
  settle();
  // If choosing the current type ran the same reset as a new one, the line m1 scanned just before
  // would be lost here.
  screen->typeField()->choose(TransactionTypeEnum::importFromVendorsToWarehouses);
  settle();
  EXPECT_EQ(lineIds(), std::vector<QString>{u"m1"_s});
  EXPECT_EQ(fieldCode(), u"NHAP-202604052105"_s);
  screen->typeField()->choose(TransactionTypeEnum::transferFromWarehousesToWarehouses);
  settle();
  EXPECT_TRUE(lineIds().empty());
  // State and widget are checked separately, since clearing one alone would leave the form showing
  // a source that the bloc no longer has.
  EXPECT_FALSE(bloc->state().sourceId.has_value());
  EXPECT_FALSE(screen->sourceField()->currentValue().has_value());
  // The prefix follows the new type but the digits are still those of 5 April, so a type change
  // keeps the chosen date and does not fall back to the current time.
  EXPECT_TRUE(fieldCode().startsWith(u"LC-202604052105"_s));
  EXPECT_TRUE(screen->metadata()->content()->isVisible());
  EXPECT_EQ(screen->materials(), nullptr);
}

TEST_F(RequestModifyScreenTest, AReturnToAVendorOffersWarehousesThenVendors) {
  // No detail but a type: still a new request, only with another starting type.
  open(nullptr, TransactionTypeEnum::transferFromWarehousesToVendors);
  EXPECT_TRUE(fieldCode().startsWith(u"XUAT-"_s));
  EXPECT_EQ(screen->typeField()->field()->shownText(), u"Return from warehouse to vendor"_s);
  screen->sourceField()->apply(u"w1"_s);
  settle();
  // The source's own picker lists warehouses, the destination's vendors.
  EXPECT_EQ(screen->sourceField()->dropdown()->button()->count(), 2);
  // Item 0 is already the first warehouse, so the list has no placeholder row and its count equals
  // the number of choices.
  EXPECT_EQ(screen->sourceField()->dropdown()->button()->itemText(0), u"Kho tổng"_s);
  EXPECT_EQ(screen->destinationField()->dropdown()->button()->itemText(0), u"NCC Cà phê"_s);
}

TEST_F(RequestModifyScreenTest, AnEditIsFilledFromTheRequestAndSaves) {
  open(stored());
  EXPECT_EQ(screen->appBar()->titleLabel()->fullText(), u"NHAP-202603031415"_s);
  EXPECT_EQ(fieldCode(), u"NHAP-202603031415"_s);
  EXPECT_EQ(screen->sourceField()->currentValue(), u"v1"_s);
  EXPECT_EQ(screen->destinationField()->currentValue(), u"w2"_s);
  // A source picked by the user empties the lines, as the new request test shows. Filling the
  // source from the loaded request must not count as such a change, or an edit would open without
  // its lines.
  EXPECT_EQ(lineIds(), std::vector<QString>{u"m1"_s}) << "patched fields clear no lines";
  EXPECT_TRUE(screen->isMetadataExpanded()) << "open until the first change";
  EXPECT_EQ(screen->dateNote(), nullptr) << "an update sends its date";

  // A failed save keeps every value; a good one closes with true.
  repository->writeAnswer = false;
  rig.click(screen->buttons()->confirmButton());
  settle();
  EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(), u"Update request inbound failed"_s);
  // Fatal, because the second save below needs the page to be still open.
  ASSERT_FALSE(results->done);
  EXPECT_EQ(screen->sourceField()->currentValue(), u"v1"_s);
  EXPECT_EQ(lineIds(), std::vector<QString>{u"m1"_s});
  repository->writeAnswer = true;
  rig.click(screen->buttons()->confirmButton());
  settle();
  ASSERT_TRUE(results->done);
  EXPECT_EQ(results->get(), std::optional<bool>(true));
  // The failed attempt is recorded as well, so index 0 is the refused save and index 1 the
  // accepted one that is examined below.
  ASSERT_EQ(repository->updated.size(), 2u);
  ASSERT_FALSE(repository->updated[1].ingredients.empty());
  // The line was loaded with 2500000 and must go out as 2500000.0, neither divided nor multiplied
  // on its way through the form's cost field.
  EXPECT_EQ(repository->updated[1].ingredients[0].unitCost.value(), 2500000.0)
      << "the cents travel unchanged";
  EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(), u"Update request inbound successfully"_s);
}

TEST_F(RequestModifyScreenTest, ANewRequestSavesAndAnUnsendableOneSaysSo) {
  open();
  screen->sourceField()->apply(u"v1"_s);
  screen->destinationField()->apply(u"w2"_s);
  settle();
  // Without lines the holder may not send it: the overlay comes down with the failure.
  runTask(screen->onSubmit());
  settle();
  EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(), u"Create request inbound failed"_s);
  EXPECT_FALSE(results->done);
  // The request is stopped before the repository, so this failure differs from a save that the
  // repository refuses.
  EXPECT_TRUE(repository->created.empty());
  screen->materials()->onSkuScanned(u"SKU-m1"_s);
  settle();
  rig.click(screen->buttons()->confirmButton());
  settle();
  ASSERT_TRUE(results->done);
  EXPECT_EQ(results->get(), std::optional<bool>(true));
  ASSERT_EQ(repository->created.size(), 1u);
  ASSERT_FALSE(repository->created[0].ingredients.empty());
  // The line takes its cost from the scanned material, which editorMaterial() sets to 2500000.
  EXPECT_EQ(repository->created[0].ingredients[0].unitCost, 2500000.0);
  EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(), u"Create request inbound successfully"_s);
}

TEST_F(RequestModifyScreenTest, ReturnInTheScanOrSearchFieldSavesNothing) {
  open();
  screen->sourceField()->apply(u"v1"_s);
  // With both parties set, the first scan completes the request. From then on an Enter that
  // reached the confirm button would really save, which is what gives the checks below their
  // meaning.
  screen->destinationField()->apply(u"w2"_s);
  settle();
  ASSERT_NE(screen->materials(), nullptr);
  // A scanner's code ends with Enter: the material comes, the form stays.
  auto* scan = screen->materials()->scanPanel()->field()->input();
  scan->setFocus();
  QTest::keyClicks(scan, u"sku-m1"_s);
  QTest::keyClick(scan, Qt::Key_Return);
  settle();
  EXPECT_EQ(lineIds(), std::vector<QString>{u"m1"_s});
  EXPECT_FALSE(results->done);
  EXPECT_TRUE(repository->created.empty());
  screen->materials()->toggleMode(request_form::Mode::search);
  settle();
  auto* search = screen->materials()->searchPanel()->field()->input();
  search->setFocus();
  QTest::keyClicks(search, u"ca"_s);
  // Key_Enter is the keypad's key and Key_Return the main one. The scan field was tried with
  // Return, so both keys are covered.
  QTest::keyClick(search, Qt::Key_Enter);
  settle();
  EXPECT_FALSE(results->done);
  EXPECT_TRUE(repository->created.empty());

  // On a dropdown the reader's code is read by the listener and its Enter presses nothing.
  QWidget* dropdown = screen->destinationField()->dropdown()->button();
  // A focused combo box normally takes typed letters as a search through its items, so a reader's
  // code could change the destination if the listener did not take it first.
  dropdown->setFocus();
  // Fatal, because burst() types into whatever has the focus and would prove nothing about the
  // dropdown otherwise.
  ASSERT_EQ(QApplication::focusWidget(), dropdown);
  burst(u"sku-m2"_s);
  // The picker is still in search mode from the toggle above, so the reader's code is accepted in
  // that mode too, and the new line is added after the first.
  EXPECT_EQ(lineIds(), (std::vector<QString>{u"m1"_s, u"m2"_s}));
  EXPECT_FALSE(results->done);
  EXPECT_TRUE(repository->created.empty());
}

TEST_F(RequestModifyScreenTest, CancelBackAndEscapeLeaveWithoutAResult) {
  for (const char* how : {"cancel", "back", "escape"}) {
    SCOPED_TRACE(how);
    open();
    // A source is chosen so that the form is no longer untouched; each of the three ways must
    // still close it at once.
    screen->sourceField()->apply(u"v1"_s);
    settle();
    // As a std::string the comparison below is by text; two const char pointers would be compared
    // by address.
    const std::string way = how;
    if (way == "cancel")
      rig.click(screen->buttons()->cancelButton());
    else if (way == "back")
      screen->appBar()->back();
    else
      QTest::keyClick(screen, Qt::Key_Escape);
    settle();
    ASSERT_TRUE(results->done);
    // nullopt and not false: the caller can tell a page that was left from one that saved, which
    // gives true.
    EXPECT_EQ(results->get(), std::nullopt);
    EXPECT_TRUE(repository->created.empty());
  }
}

TEST_F(RequestModifyScreenTest, TheTypePickerSetsOnlyAnotherValue) {
  int changes = 0;
  // Declared before the dropdowns that hold its address, so it is destroyed after them.
  FormState form;
  request_form::GeoDropdown<int> empty({.label = u"L"_s, .name = u"e"_s, .form = &form});
  const int depth = rig.root->depth();
  // With nothing to choose, open() must finish by itself without pushing a route, which the
  // unchanged depth shows.
  runTask(empty.open());  // no sheet for an empty list
  EXPECT_EQ(rig.root->depth(), depth);
  request_form::GeoDropdown<int> picker({.initialValue = 1,
                                         .label = u"L"_s,
                                         .name = u"n"_s,
                                         .items = {{u"One"_s, 1}, {u"Two"_s, 2}},
                                         .sheetTitle = u"T"_s,
                                         .onChanged = [&](const int&) { ++changes; },
                                         .form = &form});
  picker.choose(1);
  EXPECT_EQ(changes, 0) << "the same value";
  // An empty value is what a dismissed sheet amounts to: it is ignored and does not clear the
  // current choice of 1.
  picker.choose(std::nullopt);
  EXPECT_EQ(changes, 0) << "dismissed";
  picker.choose(2);
  EXPECT_EQ(changes, 1);
  // The form keeps the value under the dropdown's name and as an optional, so it has to be read
  // back as std::optional<int>; the item's own type is int.
  EXPECT_EQ(form.values().value(u"n"_s).value<std::optional<int>>(), std::optional<int>(2));
}

TEST_F(RequestModifyScreenTest, TheNarrowFormCardOpensThePickerPanelAndKeysWalkTheForm) {
  std::vector<IngredientModel> many;
  for (int i = 0; i < 12; ++i) many.push_back(editorMaterial("x", "Nguyên liệu"));
  // All twelve were made with the id "x". Each now gets its own id and SKU, x0 to x11, so that the
  // three scans below add three separate lines.
  for (int i = 0; i < 12; ++i) {
    many[static_cast<std::size_t>(i)].id = u"x%1"_s.arg(i);
    many[static_cast<std::size_t>(i)].sku = u"SKU-x%1"_s.arg(i);
  }
  repository->materials = many;
  open();
  // Tab: type, from, to, date, code, refresh, then the buttons.
  const QStringList walk =
      payment_test::WidgetRig::tabWalk(screen->typeField()->field()->button(), 1);
  // One Tab from the type button must land on the source; the failure message prints the widgets
  // actually visited.
  EXPECT_EQ(QApplication::focusWidget(), screen->sourceField()->dropdown()->button())
      << walk.join(u", "_s).toStdString();
  EXPECT_TRUE(payment_test::lowContrastTexts(rig.root).isEmpty())
      << payment_test::lowContrastTexts(rig.root).join(u", "_s).toStdString();
  rig.screenshot(u"request_modify_new_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"request_modify_new_960x640.png"_s);

  rig.root->resize(560, 640);
  settle();
  // The material area, and with it the quick-add card, exists only once a source is set, so the
  // source comes before the checks on the card.
  screen->sourceField()->apply(u"v1"_s);
  settle();
  EXPECT_TRUE(screen->isCompact());
  ASSERT_NE(screen->quickAdd(), nullptr);
  for (const char* sku : {"SKU-x0", "SKU-x1", "SKU-x2"})
    screen->materials()->onSkuScanned(QString::fromLatin1(sku));
  settle();
  EXPECT_EQ(lineIds().size(), 3u);
  // Twelve is the number of materials in the repository and three the number of lines scanned
  // above.
  EXPECT_EQ(screen->quickAdd()->countsLine()->text(), u"12 ingredients • 3 added"_s);
  rig.click(screen->materials()->scanPanel()->listButton());
  settle();
  ASSERT_NE(screen->sidePanel(), nullptr);
  ASSERT_NE(screen->panelPicker(), nullptr);
  EXPECT_EQ(screen->panelPicker()->mode(), request_form::Mode::search);
  // The panel is the scaled 360 wide but never wider than the window, which is 560 here.
  EXPECT_EQ(screen->sidePanel()->width(), std::min(560, Scale::px(Scale::w(360))));
  rig.screenshot(u"request_modify_compact_panel_560x640.png"_s);
  // The panel's content rises with an on-screen keyboard over 180 ms, and comes down again.
  const int margin = Scale::px(Scale::w(16));
  screen->setKeyboardInset(300);
  // Setting the inset only starts the movement. The lift is still 0 until the rig's timers
  // advance, so the panel does not jump.
  EXPECT_EQ(screen->panelLift(), 0);
  rig.timers->advance(90ms);
  // Half of the 180 ms has passed. Only the bounds are checked, which leaves the easing curve free
  // to change.
  EXPECT_GT(screen->panelLift(), 0);
  EXPECT_LT(screen->panelLift(), 300);
  // 90 and 120 make 210 ms, past the end of the 180 ms, so the lift must rest at exactly 300 and
  // not overshoot.
  rig.timers->advance(120ms);
  EXPECT_EQ(screen->panelLift(), 300);
  // The lift is added to the panel's usual bottom margin and does not replace it.
  EXPECT_EQ(screen->sidePanel()->layout()->contentsMargins().bottom(), margin + 300);
  screen->setKeyboardInset(0);
  rig.timers->advance(200ms);
  EXPECT_EQ(screen->sidePanel()->layout()->contentsMargins().bottom(), margin);
  QTest::keyClick(screen, Qt::Key_Escape);
  settle();
  EXPECT_EQ(screen->sidePanel(), nullptr) << "Escape closes the panel first";
  ASSERT_FALSE(results->done);
}

// Crossing the narrow width rebuilds the material area; the field being typed in keeps the focus
// and what it held.
TEST_F(RequestModifyScreenTest, CrossingTheNarrowWidthKeepsTheFocusedField) {
  enum class Field { scan, search, cost };
  // from and to are window widths on either side of kCompactWidth; name goes into the trace so
  // that a failure tells which case it was.
  struct Case {
    const char* name;
    Field field;
    int from, to;
  };
  // Looks the field up afresh on each call, because crossing the width replaces the cards. It
  // gives the first line's cost input, or null when there are no lines or the card has no such
  // field.
  const auto costOf = [this]() -> QLineEdit* {
    const auto cards = screen->materials()->lines()->cards();
    if (cards.empty()) return nullptr;
    auto* cost = cards.front()->findChild<CustomTextFormField*>(u"requestLineCost"_s);
    return cost ? cost->input() : nullptr;
  };
  for (const Case& c : {Case{"scan, wide to narrow", Field::scan, 1280, 560},
                        Case{"scan, narrow to wide", Field::scan, 560, 1280},
                        Case{"search, wide to the narrow form's panel", Field::search, 1280, 560},
                        Case{"a line's cost, wide to narrow", Field::cost, 1280, 560},
                        Case{"a line's cost, narrow to wide", Field::cost, 560, 1280}}) {
    SCOPED_TRACE(c.name);
    // Resized before open(), so the page is built in its starting layout and the later resize is
    // the only crossing.
    rig.root->resize(c.from, 800);
    open();
    screen->sourceField()->apply(u"v1"_s);
    screen->destinationField()->apply(u"w2"_s);
    settle();
    // Every case gets one line: the cost cases need its card, and the last check uses it to show
    // that the rebuild loses no lines.
    screen->materials()->onSkuScanned(u"sku-m1"_s);
    settle();
    QLineEdit* input = nullptr;
    if (c.field == Field::scan) {
      input = screen->materials()->scanPanel()->field()->input();
    } else if (c.field == Field::search) {
      screen->materials()->toggleMode(request_form::Mode::search);
      input = screen->materials()->searchPanel()->field()->input();
    } else {
      input = costOf();
    }
    ASSERT_NE(input, nullptr);
    input->setFocus();
    QTest::keyClicks(input, c.field == Field::cost ? u"12"_s : u"ca"_s);
    // Read back instead of assumed, since the field may already hold a price or format what is
    // typed.
    const QString typed = input->text();
    rig.root->resize(c.to, 800);
    settle();
    // Makes sure the layout really ended on the side the case is about; otherwise the focus check
    // could pass without a rebuild.
    ASSERT_EQ(screen->isCompact(), c.to < RequestInboundModifyScreen::kCompactWidth);
    // The widget is fetched again from the rebuilt page. The old input may have been deleted by
    // the resize and must not be used past it.
    QLineEdit* expected = nullptr;
    if (c.field == Field::scan) {
      expected = screen->materials()->scanPanel()->field()->input();
    } else if (c.field == Field::search) {
      ASSERT_NE(screen->panelPicker(), nullptr) << "the narrow form searches in its panel";
      // A search begun in the page's own picker continues in the side panel's picker, so the focus
      // moves to a widget in another container.
      expected = screen->panelPicker()->searchPanel()->field()->input();
    } else {
      expected = costOf();
    }
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), expected);
    EXPECT_EQ(expected->text(), typed);
    EXPECT_EQ(lineIds(), std::vector<QString>{u"m1"_s});
  }
}

class RequestModifyPhoneTest : public RequestModifyScreenTest,
                               public ::testing::WithParamInterface<QSize> {
 protected:
  void SetUp() override {
    // The size is set before the base class shows the window, so the page never passes through the
    // desktop width.
    zelmora_test::useWindowSize(rig.root, GetParam());
    RequestModifyScreenTest::SetUp();
  }
  // As a member it is in force before SetUp() and until after TearDown(), so the page is built and
  // deleted under the compact layout.
  zelmora_test::ScopedCompactLayout compact;
};

// The phone shows the narrow form; its quick-add card opens the side panel at 88 % of the width,
// by key or tap; Escape or a tap beside it closes it, the focus back on the card.
TEST_P(RequestModifyPhoneTest, TheQuickAddCardOpensThePanelAtMostOfTheWidth) {
  open();
  screen->sourceField()->apply(u"v1"_s);
  settle();
  ASSERT_TRUE(screen->isCompact());
  ASSERT_NE(screen->quickAdd(), nullptr);
  const int window = rig.root->width();
  // For a width of 360 and a margin of 16, 88 % is 316.8, rounded to 317, against 344, so 317
  // wins. With that margin the second term matters only in windows narrower than about 133.
  const int expected = std::min(qRound(window * 0.88), window - Scale::px(Scale::w(16)));
  QWidget* card = screen->quickAdd()->button();
  card->setFocus(Qt::TabFocusReason);
  QTest::keyClick(card, Qt::Key_Return);
  settle();
  ASSERT_NE(screen->sidePanel(), nullptr);
  EXPECT_EQ(screen->sidePanel()->width(), expected);
  // QRect::right() is left plus width minus 1, so a panel flush with the screen's edge ends at
  // width minus 1.
  EXPECT_EQ(screen->sidePanel()->geometry().right(), screen->width() - 1);
  ASSERT_NE(screen->panelPicker(), nullptr);
  EXPECT_TRUE(screen->sidePanel()->isAncestorOf(QApplication::focusWidget()))
      << "the panel's search takes the keys: "
      << payment_test::WidgetRig::focusName().toStdString();
  // The form behind lies under the panel's shade.
  EXPECT_TRUE(payment_test::lowContrastTexts(screen->sidePanel()).isEmpty())
      << payment_test::lowContrastTexts(screen->sidePanel()).join(u", "_s).toStdString();
  zelmora_test::edgeShot(rig.root, u"inventory_request_editor_phone_panel"_s);
  // Sent to the focused widget inside the panel, so Escape has to work from the search field and
  // not only when the page itself has the focus.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(screen->sidePanel(), nullptr);
  // Compares with the pointer taken before the panel opened, so the card must also not be rebuilt
  // while the panel is up.
  EXPECT_EQ(QApplication::focusWidget(), card) << "back on the card";
  ASSERT_FALSE(results->done) << "Escape closed the panel, not the page";

  // A tap on the card, then on the shade beside the panel.
  rig.click(card);
  settle();
  ASSERT_NE(screen->sidePanel(), nullptr);
  QWidget* shade = screen->findChild<QWidget*>(u"sidePanelBarrier"_s);
  ASSERT_NE(shade, nullptr);
  // The panel sits at the right edge, so x 4 falls in the strip it leaves free on the left: 43
  // wide for a width of 360.
  QTest::mouseClick(shade, Qt::LeftButton, {}, QPoint(4, shade->height() / 2));
  settle();
  EXPECT_EQ(screen->sidePanel(), nullptr);
  // With the panel and its shade gone the whole window can be checked; above only the panel itself
  // was.
  EXPECT_TRUE(payment_test::lowContrastTexts(rig.root).isEmpty())
      << payment_test::lowContrastTexts(rig.root).join(u", "_s).toStdString();
  zelmora_test::edgeShot(rig.root, u"inventory_request_editor_phone"_s);
}

// The whole panel test runs once per phone size, and edgeSizeName makes the size part of the
// test's name.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, RequestModifyPhoneTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace request_inbound_modify_screen_test
