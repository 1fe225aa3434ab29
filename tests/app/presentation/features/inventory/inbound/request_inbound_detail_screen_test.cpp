// The request detail page over the real detail holder and a fake repository: the header's pen
// and back, the cards, the action bar by status with its toasts, and the actual quantities
// sheet with its outline and its Confirm.
#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>

#include "app/presentation/features/inventory/common/widgets/describe_trans_type_widget.h"
#include "app/presentation/features/inventory/common/widgets/transaction_quantity_widget.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_detail_bloc.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_detail_screen.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "features/inventory/request_inbound_fake.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace request_inbound_detail_screen_test {

using inventory::RequestTransactionStatusEnum;
using inventory::TransactionTypeEnum;

// Drives the request detail page by clicking, typing and pressing keys, then reads back texts,
// visibility, focus, toasts and the writes the fake repository recorded. The fixture's open stores
// a request in the fake, pushes the page over a plain route and keeps the outcome of that push, so
// a test can tell whether the page has been left and with what result. Clicks and keys only take
// full effect once settle has run, so the checks come after it. The route tests at the end need no
// page: they check how a transaction type becomes two sides, how a side is painted and the colours
// used.
RequestTransactionDetailModel stored(
    RequestTransactionStatusEnum status,
    TransactionTypeEnum type = TransactionTypeEnum::transferFromWarehousesToWarehouses,
    std::optional<bool> deletedSource = false) {
  TransactionItemModel line{.ingredientId = u"m1"_s,
                            .unitCost = 1250,
                            .requestQuantity = 12,
                            .measureUnitCode = u"g"_s,
                            .ratio = 1000,
                            .total = 15000,
                            .id = u"l1"_s,
                            .ingredientName = u"Cà phê"_s};
  // The second line differs in two ways that the tests rely on: it has no total, so the page's sum
  // must cope with a gap, and its material m2 has no measures, so no unit name can be found for
  // it.
  TransactionItemModel noTotal = line;
  noTotal.total.reset();
  noTotal.id = u"l2"_s;
  noTotal.ingredientId = u"m2"_s;
  return {.id = u"req-1"_s,
          .code = u"LC-1"_s,
          .execDate = u"2026-03-03T14:15:00.000Z"_s,
          .transactionType = type,
          .status = status,
          .sourceId = u"w1"_s,
          .destinationId = u"w2"_s,
          .ingredients = std::vector{line, noTotal},
          .sourceName = u"Kho 1"_s,
          .destinationName = u"Kho 2"_s,
          .deletedSource = deletedSource,
          .deletedDestination = false};
}

class RequestDetailScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // m1 has a named measure for the code g and m2 has none, so the two lines of stored() cover
    // both a found and a missing unit name.
    repository->materials = {{.id = u"m1"_s,
                              .recipeMeasures =
                                  std::vector<IngredientRecipeMeasureModel>{
                                      {.measureUnitCode = u"g"_s,
                                       .ratio = 1000,
                                       .measureUnit = UnitModel{.name = u"gram"_s}}},
                              .active = true},
                             {.id = u"m2"_s, .active = true}};
    // Stock is held at ratio 1 while the lines use ratio 1000, so 10 in stock becomes 10 * 1000 =
    // 10000 in the line's unit. That is the limit for both lines in the sheet.
    repository->stock[u"w1"_s] = {{.inStockQty = 10, .ingredientId = u"m1"_s, .ratio = 1},
                                  {.inStockQty = 10, .ingredientId = u"m2"_s, .ratio = 1}};
    rig.root->show();
    // A widget counts as visible only when its window is shown, and keyboard focus needs an active
    // window, so the visibility and focus checks depend on these steps.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.root));
    rig.root->activateWindow();
  }
  void TearDown() override {
    // The widgets go before the holder is closed, so no page is left listening to a closed holder.
    delete rig.root;
    rig.root = nullptr;
    // The holder is empty when SetUp failed before a test could call open, because TearDown runs
    // even then.
    if (bloc) bloc->close();
  }
  // May be called several times in one test. Each call replaces the stored detail, the holder, the
  // screen pointer and the outcome, so checks after it concern the newest page only.
  void open(RequestTransactionDetailModel detail) {
    repository->detail = std::move(detail);
    bloc = std::make_shared<RequestInboundDetailBloc>(repository);
    // An empty page lies underneath, so leaving the detail page has a route to return to.
    rig.root->open(std::make_unique<Route>(RouteSettings{u"list"_s}, [] { return new QWidget; }));
    // The outcome stays not done while the page is open and receives the page's result when it is
    // popped, which is how the tests tell a closed sheet from a left page.
    results = start(rig.root->push<bool>(
        std::make_unique<Route>(RouteSettings{InventoryRouteName::inboundDetail}, [this] {
          // The code passed in differs from the stored LC-1 on purpose: a title of LC-1 proves
          // that the loaded request wins over the argument.
          screen = new RequestInboundDetailScreen(u"req-1"_s, u"ARG-CODE"_s, bloc, {}, rig.timers);
          return screen.data();
        })));
    settle();
    settle();
  }
  // Alternates Qt's events with the rig's own settling, twice, so that work one of them queues for
  // the other is run as well. The last call delivers deferred deletes, which processEvents leaves
  // alone; without it a closed sheet could still be found.
  void settle() {
    QCoreApplication::processEvents();
    rig.settle();
    QCoreApplication::processEvents();
    rig.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Searches only the topmost route, so null means that no confirm sheet is on top. The tests use
  // this to check that the sheet has closed.
  confirm_quantity::ConfirmQuantityBottomSheet* sheet() const {
    return rig.root->top()->widget()->findChild<confirm_quantity::ConfirmQuantityBottomSheet*>();
  }

  payment_test::WidgetRig rig;
  std::shared_ptr<FakeRequestRepository> repository = std::make_shared<FakeRequestRepository>();
  std::shared_ptr<RequestInboundDetailBloc> bloc;
  // Turns null by itself when the page is deleted, so it does not dangle after the page has been
  // popped.
  QPointer<RequestInboundDetailScreen> screen;
  std::shared_ptr<TaskOutcome<std::optional<bool>>> results;
};

// The action buttons depend on the status alone, while the pen also needs a source that is known
// not to be deleted.
TEST_F(RequestDetailScreenTest, ThePenAndTheActionsFollowTheStatusAndTheDeletedFlags) {
  struct Case {
    const char* name;
    RequestTransactionStatusEnum status;
    std::optional<bool> deletedSource;
    bool pen, approve, confirm;
  };
  // A missing flag hides the pen just as a deleted source does, although the route below still
  // draws that source as standing. Approval stays possible in both cases.
  const std::vector<Case> cases = {
      {"requested", RequestTransactionStatusEnum::requested, false, true, true, false},
      {"requested, source deleted", RequestTransactionStatusEnum::requested, true, false, true,
       false},
      {"requested, flag missing", RequestTransactionStatusEnum::requested, std::nullopt, false,
       true, false},
      {"approved", RequestTransactionStatusEnum::approved, false, false, false, true},
      {"confirmed", RequestTransactionStatusEnum::confirmed, false, false, false, false},
      {"rejected", RequestTransactionStatusEnum::rejected, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(
        stored(c.status, TransactionTypeEnum::transferFromWarehousesToWarehouses, c.deletedSource));
    EXPECT_EQ(screen->appBar()->titleLabel()->fullText(), u"LC-1"_s);
    EXPECT_EQ(screen->pen()->isVisible(), c.pen);
    EXPECT_EQ(screen->approveButton()->isVisible(), c.approve);
    // Reject has no expectation of its own because it must appear and vanish together with
    // approve.
    EXPECT_EQ(screen->rejectButton()->isVisible(), c.approve);
    EXPECT_EQ(screen->confirmButton()->isVisible(), c.confirm);
    // The fifth column is there only once a request is approved or confirmed; requested and
    // rejected ones show four.
    const bool actualColumn = c.status == RequestTransactionStatusEnum::approved ||
                              c.status == RequestTransactionStatusEnum::confirmed;
    EXPECT_EQ(screen->table()->columnCount(), actualColumn ? 5 : 4);
    EXPECT_EQ(screen->table()->item(0, 0)->text(), u"Cà phê\ngram"_s);
    // The line break stays even when there is no unit name, so the cell ends with an empty second
    // row.
    EXPECT_EQ(screen->table()->item(1, 0)->text(), u"Cà phê\n"_s) << "no material measure";
    EXPECT_EQ(screen->lineCount()->text(), u"2"_s);
    // Totals are held in cents: 15000 from the first line plus 0 for the second gives $150.00.
    EXPECT_EQ(screen->totalValue()->text(), u"$150.00"_s) << "a missing total adds 0";
    const TransactionRoute& route = screen->route()->route();
    // Compares kind, label, text and deleted mark in one go. The missing flag counts as not
    // deleted here, unlike for the pen.
    EXPECT_EQ(route.source, (RouteSide{PlaceKind::warehouse, u"From"_s, u"Kho 1"_s,
                                       c.deletedSource.value_or(false)}));
    EXPECT_EQ(route.destination, (RouteSide{PlaceKind::warehouse, u"To"_s, u"Kho 2"_s, false}));
    // Leaving by back answers true even though nothing was changed on the page.
    screen->appBar()->back();
    settle();
    ASSERT_TRUE(results->done);
    EXPECT_EQ(results->get(), std::optional<bool>(true));
  }
}

TEST_F(RequestDetailScreenTest, ApprovingTellsTheOutcomeThenShowsTheNewStatus) {
  open(stored(RequestTransactionStatusEnum::requested));
  EXPECT_TRUE(payment_test::lowContrastTexts(rig.root).isEmpty())
      << payment_test::lowContrastTexts(rig.root).join(u", "_s).toStdString();
  rig.screenshot(u"request_detail_requested_1280x800.png"_s);
  rig.click(screen->approveButton());
  settle();
  EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(),
            u"Approve request inbound successfully"_s);
  // The page moves to the new status without being opened again: confirm takes the place of
  // approve, and the badge changes with it.
  EXPECT_TRUE(screen->confirmButton()->isVisible());
  EXPECT_FALSE(screen->approveButton()->isVisible());
  EXPECT_EQ(screen->statusBadge()->text(), u"Approved"_s);

  // The first round left the request approved, so it is stored and opened afresh to get the reject
  // button back.
  open(stored(RequestTransactionStatusEnum::requested));
  // The fake now answers the write with false rather than throwing. The page must report the
  // failure and keep its actions, so the user can try again.
  repository->writeAnswer = false;
  rig.click(screen->rejectButton());
  settle();
  EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(), u"Reject request inbound failed"_s);
  EXPECT_TRUE(screen->rejectButton()->isVisible());
}

TEST_F(RequestDetailScreenTest, TheSheetOutlinesShortLinesAndConfirmsOnlyWithinTheStock) {
  // Empty text reads as 0, and more than six decimals are rounded: 0.1234567 becomes 0.123457.
  EXPECT_EQ(confirm_quantity::actualQuantityOf(u""_s), 0);
  EXPECT_EQ(confirm_quantity::actualQuantityOf(u"0.1234567"_s), 0.123457);
  open(stored(RequestTransactionStatusEnum::approved));
  rig.click(screen->confirmButton());
  settle();
  auto* content = sheet();
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(content->fields().size(), 2u);
  // The stored lines carry no actual quantity, so the field starts from the requested one.
  EXPECT_EQ(content->fields()[0]->text(), u"12"_s);  // the requested quantity
  // The source holds both materials: their figures in the line's unit.
  ASSERT_EQ(content->figures().size(), 2u);
  EXPECT_TRUE(content->figures()[0]->isVisible());
  // The sheet's texts, once it has come in: on its way they are read mid-fade, and the page
  // behind lies under its scrim.
  ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
  QWidget* top = rig.root->top()->widget();
  EXPECT_TRUE(payment_test::lowContrastTexts(top).isEmpty())
      << payment_test::lowContrastTexts(top).join(u", "_s).toStdString();
  // The requested, lost and defective figures belong to the stock row, which sets none of them, so
  // they read 0. This Requested is not the line's own 12.
  EXPECT_EQ(content->figures()[0]->texts(), (QStringList{u"In stock: 10000"_s, u"Requested: 0"_s,
                                                         u"Lost: 0"_s, u"Defective: 0"_s}));
  // 10 kg in stock are 10000 g.
  struct Case {
    const char* text;
    bool outlined;
  };
  // The limit is inclusive: 12000 is above 10000 and outlined, 10000 itself is accepted. Nothing
  // typed counts as 0 and is outlined like a typed 0. The valid 9000 has to come last, because the
  // field keeps it for the confirmation further down.
  for (const Case& c : {Case{"12000", true}, Case{"10000", false}, Case{"0", true}, Case{"", true},
                        Case{"9000", false}}) {
    SCOPED_TRACE(c.text);
    content->fields()[0]->setFocus();
    // The old text is removed first, so that the empty case, which types nothing, really leaves an
    // empty field.
    content->fields()[0]->selectAll();
    QTest::keyClick(content->fields()[0], Qt::Key_Backspace);
    QTest::keyClicks(content->fields()[0], QString::fromLatin1(c.text));
    EXPECT_EQ(content->isOutlined(0), c.outlined);
    // The second line stays at 12, well within its 10000, so the first line alone decides whether
    // Confirm is enabled.
    EXPECT_EQ(content->buttons()->confirmButton()->options().disabled, c.outlined);
  }
  repository->writeAnswer = false;
  rig.click(content->buttons()->confirmButton());
  settle();
  EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(), u"Confirm quantity failed"_s);
  // Comparing the pointer shows that the same sheet survived the failure, not that a new one was
  // opened, so the typed quantities are still there.
  ASSERT_EQ(sheet(), content) << "kept open";
  // One pixel is allowed for rounding.
  EXPECT_LE(content->window()->findChild<QWidget*>(u"sheet"_s)->height(),
            qRound(rig.root->height() * 0.7) + 1)
      << "at most 70 % high";
  rig.screenshot(u"request_detail_approved_sheet_1280x800.png"_s);
  repository->writeAnswer = true;
  // The retry goes through Return in the second field instead of the button, so both ways of
  // confirming are covered.
  QTest::keyClick(content->fields()[1], Qt::Key_Return);
  settle();
  EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(), u"Confirm quantity success"_s);
  EXPECT_EQ(sheet(), nullptr);
  // The holder belongs to the page, which still needs it once the sheet has gone, so closing the
  // sheet must not close it.
  EXPECT_FALSE(bloc->isClosed()) << "the sheet shares the screen's holder";
  // The fake records the failed attempt too, so index 0 is the refused write and index 1 the
  // accepted one.
  ASSERT_EQ(repository->confirmed.size(), 2u);
  ASSERT_FALSE(repository->confirmed[1].ingredients.empty());
  // The quantity is sent as typed, in the line's own unit, and is not converted to the unit of the
  // stock.
  EXPECT_EQ(repository->confirmed[1].ingredients[0].actualQuantity.value(), 9000.0);
  EXPECT_EQ(repository->confirmed[1].ingredients[0].unitCost.value(), 1250.0);
  rig.screenshot(u"request_detail_confirmed_1280x800.png"_s);
}

TEST_F(RequestDetailScreenTest, KeysWalkThePageAndTheSheetAndEscapeClosesEach) {
  open(stored(RequestTransactionStatusEnum::requested));
  QWidget* back = backFocusOf(screen->appBar());
  // The pen takes focus through the inkwell inside it, so that inner widget is the one to expect
  // in the walk.
  QWidget* pen = screen->pen()->findChild<InkwellWidget*>();
  back->setFocus(Qt::TabFocusReason);
  // The walk begins on back and ends there again, which proves that Tab wraps around within the
  // page.
  const std::vector<QWidget*> order = {pen, screen->table(), screen->rejectButton(),
                                       screen->approveButton(), back};
  for (QWidget* next : order) {
    // The key goes to whichever widget has the focus now, so each step starts from where the
    // previous Tab really ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next)
        << payment_test::WidgetRig::focusName().toStdString();
  }
  screen->approveButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(screen->approveButton(), Qt::Key_Return);
  settle();
  // Moves the throttle's clock on by hand, so that by this clock the Return on Confirm below comes
  // 300 ms after the one just pressed.
  rig.throttle.clock->advance(300ms);
  EXPECT_EQ(screen->statusBadge()->text(), u"Approved"_s) << "Return presses the focused action";

  screen->confirmButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(screen->confirmButton(), Qt::Key_Return);
  settle();
  auto* content = sheet();
  ASSERT_NE(content, nullptr);
  EXPECT_TRUE(content->fields()[0]->hasFocus()) << "the sheet opens on its first field";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_TRUE(repository->confirmed.empty()) << "Escape confirms nothing";
  // The first Escape must close the sheet and nothing more, so the page's own outcome is still
  // open.
  ASSERT_FALSE(results->done);

  QTest::keyClick(screen->confirmButton(), Qt::Key_Escape);
  settle();
  ASSERT_TRUE(results->done) << "Escape leaves the page as its back does";
  EXPECT_EQ(results->get(), std::optional<bool>(true));
}

TEST_F(RequestDetailScreenTest, TheLinesNameTheirUnitsAndKeepTheirColumnsWithinBounds) {
  struct Case {
    const char* material;
    const char* code;
    const char* unitName;
  };
  // A unit name is shown only when the material exists and has a measure with the line's code.
  // Each other case misses one of these and shows an empty name.
  const std::vector<Case> cases = {
      {"m1", "g", "gram"},
      {"m1", "kg", ""},     // the material has no measure of that code
      {"m-gone", "g", ""},  // the material is gone
      {"m2", "g", ""},      // the material has no measures
  };
  RequestTransactionDetailModel detail = stored(RequestTransactionStatusEnum::requested);
  std::vector<TransactionItemModel> lines;
  for (const Case& c : cases) {
    // Each line copies the name and the total of the first stored one, so the material's name
    // shows even for the material that is gone.
    TransactionItemModel line = detail.ingredients->front();
    line.ingredientId = QString::fromLatin1(c.material);
    line.measureUnitCode = QString::fromLatin1(c.code);
    // The material and the code together keep the ids distinct, since m1 appears twice.
    line.id = QString::fromLatin1(c.material) + QString::fromLatin1(c.code);
    line.requestQuantity = 1234;
    lines.push_back(line);
  }
  detail.ingredients = lines;
  open(detail);
  ASSERT_EQ(screen->table()->rowCount(), static_cast<int>(cases.size()));
  for (int r = 0; r < static_cast<int>(cases.size()); ++r) {
    SCOPED_TRACE(cases[static_cast<std::size_t>(r)].material);
    EXPECT_EQ(screen->table()->item(r, 0)->text(),
              u"Cà phê\n"_s + QString::fromUtf8(cases[static_cast<std::size_t>(r)].unitName));
    EXPECT_EQ(screen->table()->item(r, 1)->text(), u"1.23K"_s) << "large quantities compact";
  }
  EXPECT_EQ(screen->lineCount()->text(), u"4"_s);
  // Sums the stored totals, 4 * 15000 cents, and does not work them out from the quantity, which
  // was raised to 1234 without touching the total.
  EXPECT_EQ(screen->totalValue()->text(), u"$600.00"_s);
  for (int c = 0; c < screen->table()->columnCount(); ++c) {
    // The bounds go through Scale like the page's own sizes, so they hold for the window's scale
    // and not for fixed pixels.
    EXPECT_GE(screen->table()->columnWidth(c), Scale::px(Scale::w(60))) << c;
    EXPECT_LE(screen->table()->columnWidth(c), Scale::px(Scale::w(200))) << c;
  }
  // Resizes with the page already open, so the layout has to adapt and is not built for this size
  // from the start.
  rig.root->resize(960, 640);
  rig.screenshot(u"request_detail_requested_960x640.png"_s);
  EXPECT_TRUE(payment_test::lowContrastTexts(rig.root).isEmpty())
      << payment_test::lowContrastTexts(rig.root).join(u", "_s).toStdString();

  // Approved, with the sheet open in the smaller window.
  detail.status = RequestTransactionStatusEnum::approved;
  // A new page is opened at the smaller size, since the sheet's button exists only for an approved
  // request.
  open(detail);
  rig.click(screen->confirmButton());
  settle();
  ASSERT_NE(sheet(), nullptr);
  QWidget* box = rig.root->top()->widget()->findChild<QWidget*>(u"sheet"_s);
  ASSERT_NE(box, nullptr);
  // 70 % of 640 is 448, plus one pixel for rounding.
  EXPECT_LE(box->height(), qRound(640 * 0.7) + 1);
  EXPECT_TRUE(box->geometry().bottom() <= rig.root->height()) << "the buttons stay in the window";
  ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));  // the sheet's slide
  rig.screenshot(u"request_detail_approved_sheet_960x640.png"_s);
}

// Every type's two sides: the kind of place, the caller's name or the kind's own text, the
// deleted marks and the labels.
class RequestDetailPhoneTest : public RequestDetailScreenTest,
                               public ::testing::WithParamInterface<QSize> {
 protected:
  // The size is set before the base SetUp shows the window, so the page is laid out for the phone
  // from the start.
  void SetUp() override {
    zelmora_test::useWindowSize(rig.root, GetParam());
    RequestDetailScreenTest::SetUp();
  }
  // As a member it is in force before SetUp shows the window and until after TearDown has deleted
  // it, so no widget of the test sees the desktop layout.
  zelmora_test::ScopedCompactLayout compact;
};

// The confirm sheet on a phone: the phone's side margin, its lines as on the desktop, keys from
// the page's confirm button to the sheet's fields and Return confirming what was typed.
TEST_P(RequestDetailPhoneTest, TheConfirmSheetKeepsThePhoneMarginAndConfirmsByKeys) {
  open(stored(RequestTransactionStatusEnum::approved));
  EXPECT_TRUE(payment_test::lowContrastTexts(rig.root).isEmpty())
      << payment_test::lowContrastTexts(rig.root).join(u", "_s).toStdString();
  zelmora_test::edgeShot(rig.root, u"inventory_request_detail_phone"_s);
  screen->confirmButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(screen->confirmButton(), Qt::Key_Return);
  settle();
  auto* content = sheet();
  ASSERT_NE(content, nullptr);
  // The sheet is still moving when it is found, so texts and picture are taken only after it has
  // come to rest.
  ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
  auto* rows = content->findChild<QWidget*>(u"confirmQuantityRows"_s);
  ASSERT_NE(rows, nullptr);
  // Worked out through Scale because the margin in pixels changes with each phone size the suite
  // runs.
  const int side = Scale::px(Scale::w(16));
  EXPECT_EQ(rows->layout()->contentsMargins().left(), side);
  EXPECT_EQ(rows->layout()->contentsMargins().right(), side);
  ASSERT_EQ(content->fields().size(), 2u);
  EXPECT_TRUE(content->fields()[0]->hasFocus()) << "the sheet opens on its first field";
  QWidget* top = rig.root->top()->widget();
  EXPECT_TRUE(payment_test::lowContrastTexts(top).isEmpty())
      << payment_test::lowContrastTexts(top).join(u", "_s).toStdString();
  zelmora_test::edgeShot(rig.root, u"inventory_confirm_sheet_phone"_s);
  // Typed over what the field shows, Tab to the next line, Return confirms.
  QTest::keyClick(content->fields()[0], Qt::Key_A, Qt::ControlModifier);
  // The select-all just before makes the digits replace the 12 in the field instead of being added
  // to it.
  QTest::keyClicks(content->fields()[0], u"9000"_s);
  QTest::keyClick(content->fields()[0], Qt::Key_Tab);
  EXPECT_TRUE(content->fields()[1]->hasFocus());
  QTest::keyClick(content->fields()[1], Qt::Key_Return);
  settle();
  EXPECT_EQ(sheet(), nullptr);
  ASSERT_FALSE(repository->confirmed.empty());
  ASSERT_FALSE(repository->confirmed.back().ingredients.empty());
  EXPECT_EQ(repository->confirmed.back().ingredients[0].actualQuantity.value(), 9000.0);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, RequestDetailPhoneTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

TEST(RequestRouteTest, EachTypeNamesAndColoursItsSides) {
  using K = PlaceKind;
  struct Case {
    TransactionTypeEnum type;
    K from;
    const char* fromText;
    K to;
    const char* toText;
  };
  // Vendor, warehouse and unknown sides show the caller's text, here A or B. Lost, destruction,
  // balance and order sides ignore it and show their own, and an order without a number ends at
  // the bare #.
  const std::vector<Case> cases = {
      {TransactionTypeEnum::importFromVendorsToWarehouses, K::vendor, "A", K::warehouse, "B"},
      {TransactionTypeEnum::importFromLostToWarehouses, K::lost, "Lost", K::warehouse, "B"},
      {TransactionTypeEnum::importFromOrderToWarehouses, K::order, "Order #", K::warehouse, "B"},
      {TransactionTypeEnum::importFromBalanceToWarehouses, K::balance, "Balance", K::warehouse,
       "B"},
      {TransactionTypeEnum::transferFromWarehousesToVendors, K::warehouse, "A", K::vendor, "B"},
      {TransactionTypeEnum::transferFromWarehousesToWarehouses, K::warehouse, "A", K::warehouse,
       "B"},
      {TransactionTypeEnum::transferFromWarehousesToDestruction, K::warehouse, "A", K::destruction,
       "Destruction"},
      {TransactionTypeEnum::transferFromWarehousesToLost, K::warehouse, "A", K::lost, "Lost"},
      {TransactionTypeEnum::transferFromWarehousesToOrder, K::warehouse, "A", K::order, "Order #"},
      {TransactionTypeEnum::transferFromWarehousesToBalance, K::warehouse, "A", K::balance,
       "Balance"},
      {TransactionTypeEnum::transferFromLostToDestruction, K::lost, "Lost", K::destruction,
       "Destruction"},
      {TransactionTypeEnum::unknown, K::unknown, "A", K::unknown, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(inventory::title(c.type).toStdString());
    const TransactionRoute route =
        describeTransType({.type = c.type, .sourceText = u"A"_s, .destinationText = u"B"_s});
    EXPECT_EQ(route.source.kind, c.from);
    EXPECT_EQ(route.source.text, QString::fromLatin1(c.fromText));
    EXPECT_EQ(route.destination.kind, c.to);
    EXPECT_EQ(route.destination.text, QString::fromLatin1(c.toText));
    EXPECT_TRUE(route.source.label.isEmpty() && route.destination.label.isEmpty())
        << "no labels without the flag";
  }
  // With a number given, the order side appends it to its own text.
  const TransactionRoute sale = describeTransType(
      {.type = TransactionTypeEnum::transferFromWarehousesToOrder, .orderNumber = u"1042"_s});
  EXPECT_EQ(sale.destination.text, u"Order #1042"_s);
  // Without a type both kinds are unknown, but the caller's texts stay and the labels are still
  // filled in when asked for.
  const TransactionRoute noType = describeTransType(
      {.sourceText = u"Kho 1"_s, .destinationText = u"Kho 2"_s, .showLabels = true});
  EXPECT_EQ(noType.source, (RouteSide{K::unknown, u"From"_s, u"Kho 1"_s, false}));
  EXPECT_EQ(noType.destination, (RouteSide{K::unknown, u"To"_s, u"Kho 2"_s, false}));
}

TEST(RequestRouteTest, AGonePlaceIsStruckThroughInItsColourAndTheColoursRead) {
  const TransactionRoute route =
      describeTransType({.type = TransactionTypeEnum::transferFromWarehousesToVendors,
                         .sourceText = u"Kho 1"_s,
                         .destinationText = u"NCC Cà phê"_s,
                         .deletedDestination = true,
                         .showLabels = true});
  ASSERT_TRUE(route.destination.deleted);
  EXPECT_FALSE(route.source.deleted);
  EXPECT_EQ(route.destination.kind, PlaceKind::vendor);
  // Paints one side on white at the labelled height, so two pictures can be compared pixel by
  // pixel.
  const auto paint = [](const RouteSide& side) {
    QImage image(240, transactionRouteHeight(true), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintTransactionInfo(painter, image.rect(), side);
    return image;
  };
  // A copy that differs only in the deleted mark, so a difference between the two pictures can
  // come only from that mark.
  RouteSide standing = route.destination;
  standing.deleted = false;
  const QImage struck = paint(route.destination);
  const QImage plain = paint(standing);
  // The strike runs along the chip's middle, blue as the vendor's text; nothing else differs.
  const int chipMiddle = transactionRouteHeight(true) - transactionRouteHeight(false) / 2;
  // The label's height lies above the chip, so the chip's middle is half a chip height up from the
  // bottom edge.
  int strikePixels = 0;
  int otherPixels = 0;
  for (int y = 0; y < struck.height(); ++y)
    for (int x = 0; x < struck.width(); ++x) {
      if (struck.pixel(x, y) == plain.pixel(x, y)) continue;
      const QColor seen = QColor::fromRgb(struck.pixel(x, y));
      // Within two rows of the middle only clearly blue pixels count as strike, and paler ones
      // there are left out of both counts. A change further away counts as stray and fails the
      // test.
      if (std::abs(y - chipMiddle) <= 2 && seen.blue() > seen.red() + 40)
        ++strikePixels;
      else if (std::abs(y - chipMiddle) > 2)
        ++otherPixels;
    }
  EXPECT_GT(strikePixels, 20);
  EXPECT_EQ(otherPixels, 0);

  for (const PlaceKind kind :
       {PlaceKind::vendor, PlaceKind::warehouse, PlaceKind::lost, PlaceKind::destruction,
        PlaceKind::balance, PlaceKind::order, PlaceKind::unknown}) {
    SCOPED_TRACE(TypeColor::key(kind).toStdString());
    const auto look = TypeColor::look(kind);
    // 4.5 is the usual WCAG minimum for normal text and 3.0 the one for graphic parts such as an
    // outline.
    EXPECT_GE(contrastRatio(look.text, look.face), 4.5);
    EXPECT_GE(contrastRatio(look.outline, look.face), 3.0);
  }
  EXPECT_GE(contrastRatio(AppColors::secondaryLabel, AppColors::surface), 4.5) << "the labels";
  EXPECT_GE(contrastRatio(AppColors::disabledLabel, AppColors::surface), 4.5) << "the legend";
}

TEST(RequestRouteTest, TheLegendFollowsTheColourTable) {
  TransferTypeHintWidget legend;
  // Labels and keys are compared in the same order, so a kind moved or added in the colour table
  // shows up here. The unknown kind has no entry in the legend.
  EXPECT_EQ(legend.labels(), (QStringList{u"Vendor"_s, u"Warehouse"_s, u"Lost"_s, u"Destruction"_s,
                                          u"Balance"_s, u"Order"_s}));
  QStringList keys;
  for (const PlaceKind kind : TypeColor::kLegend) keys << TypeColor::key(kind);
  EXPECT_EQ(keys, (QStringList{u"vendor"_s, u"warehouse"_s, u"lost"_s, u"destruction"_s,
                               u"balance"_s, u"order"_s}));
  EXPECT_EQ(TypeColor::look(PlaceKind::vendor).main, 0xFF2196F3u);
  EXPECT_EQ(TypeColor::look(PlaceKind::order).main, 0xFF9C27B0u);
}

}  // namespace request_inbound_detail_screen_test
