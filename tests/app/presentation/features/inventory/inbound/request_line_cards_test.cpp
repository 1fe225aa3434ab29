// The request editor's line cards over the real editor holder and a fake repository: what a
// card derives from its line and stock, what its quantity and cost fields send, the cards tied
// to their materials, keyboard and contrast.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/basekit/masked_text_controller.h"
#include "app/presentation/features/inventory/common/widgets/qr_scanner/inventory_qr_scanner_sheet.h"
#include "app/presentation/features/inventory/common/widgets/transaction_quantity_widget.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "app/presentation/features/inventory/inbound/widgets/request_material_list_widget.h"
#include "app/presentation/features/inventory/inbound/widgets/transaction_ingredient_item_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"
#include "app/presentation/widgets/sheets/geo_bottom_sheet.h"
#include "features/inventory/request_inbound_fake.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"

using namespace zelmora;
using namespace zelmora::request_form;
using namespace zelmora::inbound_edit;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace request_line_cards_test {

// The transaction type decides which source load() gives a request. An import comes from vendor
// v1, and a transfer comes from warehouse w1, the one that has seeded stock.
const auto kLineImport = inventory::TransactionTypeEnum::importFromVendorsToWarehouses;
const auto kLineTransfer = inventory::TransactionTypeEnum::transferFromWarehousesToWarehouses;

// Builds a line with no required field missing, so a test can reset one field and know that the
// banner comes from that. The cost is in hundredths of the currency, so the default 1250 reads
// 12.50 in dollars. The unit kg with ratio 1 matches the first measure that lineMaterial() gives.
TransactionItemModel fullLine(const char* id, double quantity = 2, double cents = 1250) {
  return {.ingredientId = QString::fromLatin1(id),
          .unitCost = cents,
          .requestQuantity = quantity,
          .measureUnitCode = u"kg"_s,
          .ratio = 1,
          .id = u"line-"_s + QString::fromLatin1(id),
          .sku = u"SKU-"_s + QString::fromLatin1(id)};
}

// Builds an active material whose measures follow the order of the units, each ratio 1000 times
// the one before: {"kg", "g"} gives kg ratio 1 and g ratio 1000. That order is also the row order
// the measure sheet test clicks by.
IngredientModel lineMaterial(const char* id, std::vector<const char*> units = {"kg"}) {
  std::vector<IngredientRecipeMeasureModel> measures;
  double ratio = 1;
  for (const char* unit : units) {
    // The unit's name is its code in upper case, so a test can tell which of the two a widget
    // shows: KG is the name, kg the code.
    measures.push_back({.measureUnitCode = QString::fromLatin1(unit),
                        .ratio = ratio,
                        .measureUnit = UnitModel{.name = QString::fromLatin1(unit).toUpper()}});
    ratio *= 1000;
  }
  return {.id = QString::fromLatin1(id),
          .name = u"Material "_s + QString::fromLatin1(id),
          .recipeMeasures = std::move(measures),
          .active = true};
}

// A stock record for cards built without the holder. Only the quantity in stock varies; the cases
// compare it with the quantity on the line.
IngredientTransactionModel stockOf(double inStock) {
  IngredientTransactionModel stock;
  stock.inStockQty = inStock;
  stock.requestedQty = 1;
  return stock;
}

// Widgets mounted through this rig share its holder and its scheduler. Fades therefore move when a
// test advances the timers, and what is typed into a field can be read back from the holder's
// state.
class LineRig : public payment_test::WidgetRig {
 public:
  explicit LineRig(Currency currency = Currency::usd) : WidgetRig(currency) {
    installFocusFrame(*qApp);
    repository->vendors = {{.id = u"v1"_s, .name = u"Vendor"_s}};
    repository->warehouses = {{.id = u"w1"_s, .name = u"Main"_s}, {.id = u"w2"_s}};
    // Of these materials only m1 has two measures, so its unit box offers a choice while those of
    // m2 and m3 don't. The measure and Tab order tests rely on that difference.
    repository->materials = {lineMaterial("m1", {"kg", "g"}), lineMaterial("m2"),
                             lineMaterial("m3")};
    root->show();
    // Visibility and focus checks need a window that is on screen and active. The check is an
    // EXPECT because the fatal ASSERT macros can't be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
  }
  // Closes the holder while the repository and the base rig still exist, since members and base
  // classes are destroyed after this body has run.
  ~LineRig() { bloc->close(); }

  // The editor holding a loaded request with these lines.
  void load(std::vector<TransactionItemModel> lines,
            inventory::TransactionTypeEnum type = kLineImport) {
    // Seeds 5 of m1 and 5 of m2 in w1 and nothing for m3. This happens on each call, so a test
    // that wants other stock for w1 must set it after load() and ask for the quantities again.
    repository->stock[u"w1"_s] = {{.inStockQty = 5, .ingredientId = u"m1"_s, .ratio = 1},
                                  {.inStockQty = 5, .ingredientId = u"m2"_s, .ratio = 1}};
    RequestTransactionDetailModel request{.id = u"req-1"_s,
                                          .transactionType = type,
                                          .sourceId = type == kLineImport ? u"v1"_s : u"w1"_s,
                                          .destinationId = u"w2"_s,
                                          .ingredients = std::move(lines)};
    bloc->add(InitRequestInboundEvent{request, type});
  }
  // Mounts one card straight from the given inputs, without a column. The tests that use it delete
  // the card themselves.
  TransactionIngredientItemWidget* card(const LineInputs& inputs) {
    return mount(new TransactionIngredientItemWidget(bloc, inputs, timers));
  }
  // Reads the line from the holder's current state, not from a widget. Read it again after an
  // event, and take a copy when the earlier value is needed for a comparison.
  const TransactionItemModel& line(std::size_t i) const {
    return (*bloc->state().requestIngredients)[i];
  }
  // Replaces a field's text with real key events, so the text passes through the field's own
  // formatting one character at a time. The field keeps the focus afterwards, which matters
  // because a focused quantity field isn't overwritten by the holder.
  static void typeInto(CustomTextFormField* field, const QString& text) {
    QLineEdit* input = field->input();
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
  }

  // The repository must stay declared before the holder: members are initialised in declaration
  // order, and the holder's initialiser reads this pointer.
  std::shared_ptr<FakeRequestRepository> repository = std::make_shared<FakeRequestRepository>();
  std::shared_ptr<RequestInboundEditBloc> bloc =
      std::make_shared<RequestInboundEditBloc>(repository);
};

// Each case passes its inputs straight to a card and loads no request, so the expected look
// follows from the line, the stock and the source flag alone.
TEST(RequestLineCardsTest, WhatALineAndItsStockShow) {
  struct Case {
    const char* name;
    TransactionItemModel line;
    std::optional<double> inStock;  // none: no stock record
    bool fromWarehouse;
    StockChip chip;
    bool highlighted;
    bool outlined;
    const char* missing;  // empty: no banner
  };
  TransactionItemModel noCostNoRatio = fullLine("m1");
  noCostNoRatio.unitCost.reset();
  noCostNoRatio.ratio.reset();
  // This line has no material id, and its banner must name Material even though every case passes
  // a material beside the line. The banner thus goes by the line's own fields.
  TransactionItemModel bare;
  // Stock is judged for a warehouse source only: 8 wanted with 5 held is short on a transfer but
  // gets no chip on an import. Equal amounts, 8 of 8, count as covered, while a quantity of 0
  // counts as short. A missing stock record outlines the quantity without highlighting the card,
  // and missing fields do the reverse. The banner lists its fields in a fixed order.
  const std::vector<Case> cases = {
      {"complete import", fullLine("m1", 8), 5, false, StockChip::none, false, false, ""},
      {"transfer short", fullLine("m1", 8), 5, true, StockChip::shortOfStock, true, true, ""},
      {"transfer covered", fullLine("m1", 8), 8, true, StockChip::ok, false, false, ""},
      {"transfer of 0", fullLine("m1", 0), 8, true, StockChip::shortOfStock, true, true, ""},
      {"no stock record", fullLine("m1", 1), std::nullopt, true, StockChip::noRecord, false, true,
       ""},
      {"no cost nor ratio", noCostNoRatio, std::nullopt, false, StockChip::none, true, false,
       "Missing: Ratio, Unit cost"},
      {"nothing", bare, std::nullopt, false, StockChip::none, true, false,
       "Missing: Material, Change Measure Unit, Ratio, Quantity, Unit cost"},
  };
  LineRig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineInputs inputs{
        .line = c.line, .material = lineMaterial("m1"), .isFormWarehouse = c.fromWarehouse};
    // Without a quantity the stock stays unset, which the card must treat differently from a
    // record: no stock box, and on a transfer the noRecord chip.
    if (c.inStock) inputs.stock = stockOf(*c.inStock);
    TransactionIngredientItemWidget* card = rig.card(inputs);
    rig.settle();
    EXPECT_EQ(card->look().chip, c.chip);
    EXPECT_EQ(card->chip()->isVisible(), c.chip != StockChip::none);
    EXPECT_EQ(card->look().highlighted, c.highlighted);
    EXPECT_EQ(card->form()->quantityOutlined(), c.outlined);
    // The stock box depends on there being a record, not on the source, so it shows on the
    // complete import too, where no chip does.
    EXPECT_EQ(card->stockBox()->isVisible(), c.inStock.has_value());
    const bool invalid = *c.missing != 0;
    EXPECT_EQ(card->banner()->isVisible(), invalid);
    if (invalid) EXPECT_EQ(card->bannerText()->text(), QString::fromUtf8(c.missing));
    // This is the opacity the card is heading for, not the one painted now, so the check needs no
    // scheduler time. The fade itself has its own test.
    EXPECT_DOUBLE_EQ(card->targetOpacity(), invalid ? 0.72 : 1.0);
    // Both border checks compare two booleans, so they also fail when a card that shouldn't stand
    // out gets the wider or translucent border.
    EXPECT_EQ(card->borderWidth() > 1.0, c.highlighted);
    EXPECT_EQ(card->borderColor().alpha() < 255, c.highlighted);
    if (c.chip == StockChip::ok) EXPECT_EQ(card->chipText()->text(), u"OK"_s);
    // A short line and a line without a record show the same chip text. They can be told apart by
    // the chip value checked above.
    if (c.chip == StockChip::shortOfStock || c.chip == StockChip::noRecord)
      EXPECT_EQ(card->chipText()->text(), u"In stock"_s);
    if (c.inStock)
      EXPECT_EQ(card->stockFigures()->texts().first(),
                u"In stock: "_s + InventoryUtil::formatQty(*c.inStock));
    // Removes the card before the next case mounts its own, so the cases don't pile up in one
    // window.
    delete card;
  }
}

TEST(RequestLineCardsTest, TheFadeRunsOnTheSchedulersTimeAndALongNameIsCut) {
  LineRig rig;
  LineInputs inputs{.line = fullLine("m1", 8), .material = lineMaterial("m1")};
  // The phrase has 20 characters with its trailing space, so eight repeats give 160, meant to be
  // too long for two lines on a card 360 wide.
  inputs.material->name = QString(u"Cà phê hạt rang xay "_s).repeated(8);
  TransactionIngredientItemWidget* card = rig.card(inputs);
  card->setFixedWidth(360);
  rig.settle();
  // Reads the opacity from the effect on the card, which is what gets painted during the fade,
  // whereas targetOpacity() gives only its end.
  const auto opacity = [&] {
    return static_cast<QGraphicsOpacityEffect*>(card->graphicsEffect())->opacity();
  };
  EXPECT_DOUBLE_EQ(opacity(), 1.0);
  // Two lines at most, the second one ending in an ellipsis; the whole name kept.
  EXPECT_EQ(card->name()->maxLines(), 2);
  EXPECT_EQ(card->name()->fullText(), *inputs.material->name);
  EXPECT_TRUE(card->name()->text().endsWith(u'…')) << card->name()->text().toStdString();
  // The height may be at most two text lines, with two pixels to spare.
  EXPECT_LE(card->name()->height(), card->name()->fontMetrics().lineSpacing() * 2 + 2);

  // A line that lost its ratio fades to 72 % over 180 ms of the scheduler's time, and back.
  LineInputs missing = inputs;
  missing.line.ratio.reset();
  // New inputs on a mounted card start the fade but don't move it. The opacity must still be 1
  // until the scheduler advances.
  card->setInputs(missing);
  EXPECT_DOUBLE_EQ(opacity(), 1.0) << "no time has passed";
  // 96 ms falls inside the 180 ms fade, so the value must lie strictly between its ends. The next
  // 200 ms bring the total to 296, past the end, where it must rest at exactly 0.72.
  rig.timers->advance(std::chrono::milliseconds(96));
  EXPECT_GT(opacity(), 0.72);
  EXPECT_LT(opacity(), 1.0);
  rig.timers->advance(std::chrono::milliseconds(200));
  EXPECT_DOUBLE_EQ(opacity(), 0.72);
  // Giving the ratio back makes the line complete again, and the same card fades up to full
  // opacity.
  card->setInputs(inputs);
  rig.timers->advance(std::chrono::milliseconds(300));
  EXPECT_DOUBLE_EQ(opacity(), 1.0);
  delete card;
}

TEST(RequestLineCardsTest, QuantityAndCostTextsAndWhatTheySend) {
  // Texts alone.
  EXPECT_EQ(quantityPrefix(u"1.2.3"_s), u"1.2"_s);
  // The prefix ends at the first character that can't continue a number: a letter here, the second
  // point in 1.2.3 above.
  EXPECT_EQ(quantityPrefix(u"12a4"_s), u"12"_s);
  // Quantities are rounded to six decimals, not cut: 0.1234567 becomes 0.123457. Text without a
  // digit, such as a lone point, gives no quantity at all instead of 0.
  EXPECT_EQ(parseRequestQuantity(u"0.1234567"_s), 0.123457);
  EXPECT_EQ(parseRequestQuantity(u"."_s), std::nullopt);
  EXPECT_EQ(parseRequestQuantity(QString()), std::nullopt);

  LineRig rig;
  TransactionItemModel first = fullLine("m1", 1);
  // Starts without a cost, so the total line is hidden at first and must appear once a cost is
  // typed.
  first.unitCost.reset();
  rig.load({first});
  ASSERT_EQ(rig.bloc->state().requestIngredients->size(), 1u);
  TransactionIngredientColumn* column = rig.mount(new TransactionIngredientColumn(rig.bloc));
  rig.settle();
  ASSERT_EQ(column->cards().size(), 1u);
  // This pointer is used to the end of the test, through many updates of the line, so the column
  // has to keep the same card while its line changes.
  TransactionIngredientFormWidget* form = column->cards()[0]->form();

  // A paste keeps its leading quantity; the line follows.
  form->quantityField()->input()->setFocus();
  form->quantityField()->input()->selectAll();
  // The paste arrives as one change of the text, unlike typed keys, so the field has to cut 1.2.3
  // down to 1.2 in one go. The clipboard is the application's real one, and its contents are
  // replaced.
  QApplication::clipboard()->setText(u"1.2.3"_s);
  QTest::keyClick(form->quantityField()->input(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->quantityField()->input()->text(), u"1.2"_s);
  EXPECT_EQ(rig.line(0).requestQuantity, 1.2);
  LineRig::typeInto(form->quantityField(), u"0.1234567"_s);
  EXPECT_EQ(rig.line(0).requestQuantity, 0.123457);

  // Typed cost as cents; the total line once both are above 0.
  EXPECT_FALSE(form->totalLine()->isVisible());
  LineRig::typeInto(form->quantityField(), u"2"_s);
  // In dollars the typed digits count as cents: 1250 shows as 12.50 and reaches the line as 1250.
  LineRig::typeInto(form->costField(), u"1250"_s);
  EXPECT_EQ(form->costField()->input()->text(), u"12.50"_s);
  EXPECT_EQ(rig.line(0).unitCost, 1250.0);
  rig.settle();
  EXPECT_TRUE(form->totalLine()->isVisible());
  // The product is taken in cents and then formatted: 2 times 1250 is 2500, shown as $25.00. The
  // two labels are joined here to read as one formula.
  EXPECT_EQ(form->totalFactors()->text() + form->totalValue()->text(), u"2 × $12.50 = $25.00"_s);
  LineRig::typeInto(form->quantityField(), u"0"_s);
  rig.settle();
  // A typed 0 is stored as 0 and not as a missing quantity. The total line still goes, because it
  // needs both figures above 0.
  EXPECT_EQ(rig.line(0).requestQuantity, 0.0);
  EXPECT_FALSE(form->totalLine()->isVisible());
  // The shortcut keys: at the caret or over the selection, the line following, focus kept.
  LineRig::typeInto(form->quantityField(), u"1"_s);
  // The keys exist while one of the two fields has the focus, which typeInto() has just given to
  // the quantity field.
  ASSERT_NE(form->shortcuts(), nullptr);
  form->insertShortcut(form->quantityField(), u".5"_s);
  EXPECT_EQ(form->quantityField()->input()->text(), u"1.5"_s);
  EXPECT_EQ(rig.line(0).requestQuantity, 1.5);
  // A second .5 would make 1.5.5, whose leading quantity is still 1.5, so the line must stay as it
  // was.
  form->insertShortcut(form->quantityField(), u".5"_s);
  EXPECT_EQ(rig.line(0).requestQuantity, 1.5);
  EXPECT_TRUE(form->quantityField()->input()->hasFocus());
  LineRig::typeInto(form->costField(), u"12"_s);
  // With the whole text selected, the inserted zeros replace it, so the 12 cents typed before
  // become 0 and aren't extended.
  form->costField()->input()->selectAll();
  form->insertShortcut(form->costField(), u"000"_s);
  EXPECT_EQ(rig.line(0).unitCost, 0.0);
  // Puts the caret at the end with nothing selected, so the next key appends. Zeros added to a
  // cost of zero must not lengthen the text.
  form->costField()->input()->end(false);
  form->insertShortcut(form->costField(), u"00"_s);
  EXPECT_EQ(form->costField()->input()->text(), u"0.00"_s);
  LineRig::typeInto(form->costField(), u"5"_s);
  // Typed 5 stands for 5 cents, and appending 00 makes the digits 500, so the field reads 5.00 and
  // the line holds 500.
  form->insertShortcut(form->costField(), u"00"_s);
  EXPECT_EQ(form->costField()->input()->text(), u"5.00"_s);
  EXPECT_EQ(rig.line(0).unitCost, 500.0);
  // Neither field focused: the keys go.
  form->costField()->input()->clearFocus();
  // Delivers the queued calls that the loss of focus leaves behind. The keys are expected to be
  // gone only after these have run, so checking without this step would be too early.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  EXPECT_EQ(form->shortcuts(), nullptr);

  // Every other field of the line travels unchanged.
  EXPECT_EQ(rig.line(0).id, u"line-m1"_s);
  EXPECT_EQ(rig.line(0).measureUnitCode, u"kg"_s);
}

// The line holds hundredths in both currencies, although the dong shows none: 2500000 reads
// 25.000, where the point groups thousands, and typed 30000 is stored as 3000000. In dollars,
// typed 2599 is 25.99 and is stored as 2599.
TEST(RequestLineCardsTest, TheShopCurrencyMasksTheCost) {
  struct Case {
    Currency currency;
    double loadedCents;
    const char* loadedText;
    const char* typed;
    const char* shown;
    double cents;
  };
  for (const Case& c :
       std::vector<Case>{{Currency::usd, 1250, "12.50", "2599", "25.99", 2599},
                         {Currency::vnd, 2500000, "25.000", "30000", "30.000", 3000000}}) {
    SCOPED_TRACE(c.typed);
    // The currency is given to the rig at construction, so each case needs a rig of its own.
    LineRig rig(c.currency);
    rig.load({fullLine("m2", 1, c.loadedCents)});
    auto* column = rig.mount(new TransactionIngredientColumn(rig.bloc));
    TransactionIngredientFormWidget* form = column->cards().at(0)->form();
    EXPECT_EQ(form->costField()->input()->text(), QString::fromUtf8(c.loadedText));
    LineRig::typeInto(form->costField(), QString::fromUtf8(c.typed));
    EXPECT_EQ(form->costField()->input()->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(rig.line(0).unitCost, c.cents);
  }
}

// Follows the unit box of a material with two measures and of one with a single measure. The box
// must show in both cases, but react only where there is something to choose.
TEST(RequestLineCardsTest, TheMeasureBoxOffersAChoiceOnlyWithTwoMeasures) {
  LineRig rig;
  rig.load({fullLine("m1"), fullLine("m2")});
  auto* column = rig.mount(new TransactionIngredientColumn(rig.bloc));
  rig.settle();
  TransactionIngredientFormWidget* two = column->cards().at(0)->form();
  TransactionIngredientFormWidget* one = column->cards().at(1)->form();
  EXPECT_TRUE(two->unitBlock()->isVisible());
  EXPECT_EQ(two->unitName()->text(), u"KG"_s);
  EXPECT_TRUE(two->unitArrow()->isVisible());
  EXPECT_FALSE(two->unitBox()->isInactive());
  EXPECT_FALSE(two->unitDimmed());
  EXPECT_TRUE(one->unitBlock()->isVisible());
  EXPECT_FALSE(one->unitArrow()->isVisible());
  EXPECT_TRUE(one->unitBox()->isInactive());
  EXPECT_TRUE(one->unitDimmed());
  // Return on the box with a choice opens the sheet; the chosen measure gives one update with
  // its code and ratio, the quantity and cost as they were.
  auto sheetList = [&]() -> QListView* {
    auto* body = rig.root->findChild<GeoBottomSheetBody*>();
    return body && body->isVisible() ? body->list() : nullptr;
  };
  two->unitBox()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(two->unitBox(), Qt::Key_Return);
  // The sheet may take time to open, so this waits for up to two seconds. It is fatal because the
  // list is dereferenced right after.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheetList() != nullptr; }, 2000));
  QListView* list = sheetList();
  EXPECT_EQ(list->model()->rowCount(), 2);
  // Row 1 is the gram, the second measure of m1 in the rig. The rectangle is in viewport
  // coordinates, so the click has to go to the viewport and not to the list itself.
  const QRect gram = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, gram.center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.line(0).measureUnitCode == u"g"_s; }, 2000));
  // The ratio comes with the chosen measure, 1000 for the gram. The quantity isn't converted: 2 kg
  // becomes 2 g at the same unit cost.
  EXPECT_EQ(rig.line(0).ratio, 1000.0);
  EXPECT_EQ(rig.line(0).requestQuantity, 2.0);
  EXPECT_EQ(rig.line(0).unitCost, 1250.0);
  rig.settle();
  EXPECT_EQ(two->unitName()->text(), u"G"_s);
  // Dismissed with Escape, the sheet changes nothing.
  ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
  two->changeMeasureUnit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheetList() != nullptr; }, 2000));
  // Escape goes to whatever has the focus, as a real key press would, and to the list when nothing
  // has it.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheetList(),
                  Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheetList() == nullptr; }, 2000));
  EXPECT_EQ(rig.line(0).measureUnitCode, u"g"_s);

  // A tap on the single measure does nothing.
  const TransactionItemModel before = rig.line(1);
  one->changeMeasureUnit();
  rig.settle();
  EXPECT_EQ(rig.line(1), before);
  // A line whose code is none of the material's measures shows no unit block.
  TransactionItemModel odd = fullLine("m2");
  // The only measure of m2 is kg, so box matches nothing and there is no unit name to show.
  odd.measureUnitCode = u"box"_s;
  rig.bloc->add(UpdateIngredientInboundEvent{odd});
  rig.settle();
  EXPECT_FALSE(one->unitBlock()->isVisible());
}

TEST(RequestLineCardsTest, CardsStayWithTheirMaterialsAndFollowTheHolder) {
  LineRig rig;
  rig.load({fullLine("m1", 1), fullLine("m2", 2), fullLine("m3", 3)});
  auto* column = rig.mount(new TransactionIngredientColumn(rig.bloc));
  rig.settle();
  EXPECT_TRUE(column->countBadge()->isVisible());
  EXPECT_EQ(column->countBadge()->text(), u"3"_s);
  EXPECT_FALSE(column->emptyState()->isVisible());
  // Keeps the card pointers from before the deletion, to check below which widgets live on.
  std::vector<TransactionIngredientItemWidget*> cards = column->cards();
  ASSERT_EQ(cards.size(), 3u);

  rig.bloc->add(DeleteIngredientInboundEvent{u"m1"_s});
  rig.settle();
  std::vector<TransactionIngredientItemWidget*> left = column->cards();
  ASSERT_EQ(left.size(), 2u);
  // Compares pointers, not contents: the card of m2 must move up as the same widget. Refilling the
  // cards by position would show the same texts but could leave the focus or half-typed text with
  // the wrong material.
  EXPECT_EQ(left[0], cards[1]);
  EXPECT_EQ(left[0]->name()->text(), u"Material m2"_s);
  // The badge is the place in the list, counted from 1, so it changes as the card moves up, while
  // the quantity stays with the material.
  EXPECT_EQ(left[0]->badge()->text(), u"1"_s);
  EXPECT_EQ(left[0]->form()->quantityField()->input()->text(), u"2"_s);
  EXPECT_EQ(left[1]->form()->quantityField()->input()->text(), u"3"_s);

  // A quantity raised by the holder shows in an unfocused field, not in the focused one.
  left[1]->form()->quantityField()->input()->setFocus();
  // Leaves the half-typed text 3. in the focused field. It stands for the same number as 3, so
  // writing the holder's value over it would take away what the user is in the middle of typing.
  QTest::keyClick(left[1]->form()->quantityField()->input(), Qt::Key_Period);
  rig.bloc->add(UpdateIngredientInboundEvent{fullLine("m2", 7)});
  rig.bloc->add(UpdateIngredientInboundEvent{fullLine("m3", 9)});
  rig.settle();
  EXPECT_EQ(left[0]->form()->quantityField()->input()->text(), u"7"_s);
  EXPECT_EQ(left[1]->form()->quantityField()->input()->text(), u"3."_s);

  // Both deletions come before the next settle(), so the column has to get from two cards to its
  // empty state without a pause between them.
  rig.bloc->add(DeleteIngredientInboundEvent{u"m2"_s});
  rig.bloc->add(DeleteIngredientInboundEvent{u"m3"_s});
  rig.settle();
  EXPECT_TRUE(column->cards().empty());
  EXPECT_TRUE(column->emptyState()->isVisible());
  EXPECT_FALSE(column->countBadge()->isVisible());
}

// A long request opens with the cards that reach the view; the other lines hold a card's space
// until their cards come: in order after the first frame, at once when scrolled into view, and
// the next one when the focus enters a card.
TEST(RequestLineCardsTest, ALongRequestOpensWithTheCardsInViewAndBuildsTheRestInOrder) {
  constexpr int kLines = 30;
  std::vector<TransactionItemModel> lines;
  // The ids run from n0 to n29 and the quantities from 1 to 30. A card's quantity therefore equals
  // its badge number while nothing has been removed, and a card on the wrong line is easy to spot.
  for (int i = 0; i < kLines; ++i)
    lines.push_back(fullLine(("n" + std::to_string(i)).c_str(), 1 + i));
  // Loads the long request and mounts the column inside a scroll area, since the part in view
  // decides how many cards are built at first. The returned widgets belong to the given rig, so
  // they mustn't be used after it.
  const auto opened = [&](LineRig& rig) {
    rig.load(lines);
    auto* column = new TransactionIngredientColumn(rig.bloc);
    auto* area = rig.mount(new TransparentScrollArea(column));
    rig.settle();
    return std::pair{column, area};
  };
  // The built cards are those of the first lines, each on its own line (a removed one is gone
  // from view; it is deleted on the next turn).
  const auto builtInOrder = [](TransactionIngredientColumn* column) {
    std::vector<int> positions;
    // findChildren() also returns cards that wait for their deletion, so those whose parent has
    // been hidden are left out. isHidden() is true for an explicit hide, not for a card that is
    // merely scrolled out of view.
    for (auto* card : column->findChildren<TransactionIngredientItemWidget*>())
      if (!card->parentWidget()->isHidden()) positions.push_back(card->inputs().position);
    // Children come in the order they were added to their parents, which need not be the order of
    // the lines, so the positions are sorted first.
    std::sort(positions.begin(), positions.end());
    // The sorted positions must be exactly 0, 1, 2 and so on. Positions 0, 1, 3 fail at index 2,
    // and so does a duplicate.
    for (int i = 0; i < static_cast<int>(positions.size()); ++i)
      if (positions[static_cast<std::size_t>(i)] != i) return false;
    return static_cast<int>(positions.size()) == column->builtCount();
  };

  {
    LineRig rig;
    const auto [column, area] = opened(rig);
    const int first = column->builtCount();
    EXPECT_GE(first, 1);
    // If all 30 cards were built on opening, the rest of this block would prove nothing.
    EXPECT_LT(first, kLines);
    EXPECT_TRUE(builtInOrder(column));
    EXPECT_EQ(column->countBadge()->text(), u"30"_s);
    // The spaces make the column as tall as the cards will: the view scrolls to the last line.
    EXPECT_GT(column->height(), kLines * (column->cardAt(0)->height() / 2));
    // No event loop runs between this jump and the check, so the cards must be built within the
    // scroll itself. All 30 are expected, including those jumped over, because the built cards
    // must stay an unbroken run from the first line.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    EXPECT_EQ(column->builtCount(), kLines);
    EXPECT_TRUE(builtInOrder(column));
    const auto cards = column->cards();
    ASSERT_EQ(cards.size(), static_cast<std::size_t>(kLines));
    EXPECT_EQ(cards.back()->badge()->text(), u"30"_s);
    EXPECT_EQ(cards.back()->form()->quantityField()->input()->text(), u"30"_s);
  }
  {
    LineRig rig;
    TransactionIngredientColumn* column = opened(rig).first;
    const int first = column->builtCount();
    ASSERT_LT(first, kLines);
    // Into the last card built: the next one is there before Tab leaves it.
    TransactionIngredientItemWidget* last = column->cardAt(first - 1);
    // The next card has to exist as soon as the focus arrives. If it came later, Tab from this
    // cost field, the card's last stop, would find no next card and leave the column.
    last->form()->costField()->input()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(column->builtCount(), first + 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Positions count from 0, so the value first is the card that the focus has just caused to be
    // built.
    EXPECT_EQ(column->positionOf(QApplication::focusWidget()), first);
    // Left alone, the event loop builds the rest, keeping the line order.
    EXPECT_TRUE(QTest::qWaitFor([&] { return column->builtCount() == kLines; }, 5000));
    EXPECT_TRUE(builtInOrder(column));
  }
  {
    // A line removed before its card came takes its space along; the cards follow the holder.
    LineRig rig;
    TransactionIngredientColumn* column = opened(rig).first;
    const int first = column->builtCount();
    ASSERT_LT(first, kLines);
    // The last line, n29, can't have a card yet, since fewer than 30 were built. Deleting it tests
    // the removal of a bare space, while n0 below tests the removal of a real card.
    const QString unbuilt = u"n%1"_s.arg(kLines - 1);
    rig.bloc->add(DeleteIngredientInboundEvent{unbuilt});
    rig.bloc->add(DeleteIngredientInboundEvent{u"n0"_s});
    rig.settle();
    EXPECT_EQ(column->countBadge()->text(), u"28"_s);
    // Removing n0 takes one built card away, hence the minus one. More may have been built while
    // the rig settled, so this is a lower bound. It is checked before cards(), which is expected
    // to return a card for each of the 28 lines.
    EXPECT_GE(column->builtCount(), first - 1);
    EXPECT_TRUE(builtInOrder(column));
    const auto cards = column->cards();
    ASSERT_EQ(cards.size(), 28u);
    for (std::size_t i = 0; i < cards.size(); ++i) {
      // With n0 gone, index 0 holds n1 and index 27 holds n28, while the badges count from 1
      // again.
      EXPECT_EQ(cards[i]->inputs().line.ingredientId, u"n%1"_s.arg(i + 1));
      EXPECT_EQ(cards[i]->badge()->text(), QString::number(i + 1));
    }
  }
}

TEST(RequestLineCardsTest, KeyboardWalkContrastAndPictures) {
  LineRig rig;
  TransactionItemModel invalid = fullLine("m3", 1);
  invalid.ratio.reset();
  // As a transfer from w1, which holds 5 of each: m1 asks for 8 and is short, m2 asks for 1 and is
  // covered, and m3 lacks its ratio. The three cards thus show three different looks in the
  // pictures.
  rig.load({fullLine("m1", 8), fullLine("m2", 1), invalid}, kLineTransfer);
  // Placed as its host places it, in a scroll area.
  auto* column = new TransactionIngredientColumn(rig.bloc);
  rig.mount(new TransparentScrollArea(column));
  rig.settle();
  TransactionIngredientFormWidget* form = column->cards().at(0)->form();
  // Unit box, quantity, unit cost, then the next card's fields.
  auto stopName = [] {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
      if (w->objectName().startsWith(u"requestLine"_s) && !w->objectName().endsWith(u"Frame"_s))
        return w->objectName();
    return u"(none)"_s;
  };
  form->unitBox()->setFocus(Qt::TabFocusReason);
  QStringList walk{stopName()};
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk << stopName();
  }
  // After the cost of m1 comes the quantity of m2, not its unit box: m2 has one measure, so its
  // box is inactive and Tab skips it.
  EXPECT_EQ(walk, (QStringList{u"requestLineUnit"_s, u"requestLineQuantity"_s, u"requestLineCost"_s,
                               u"requestLineQuantity"_s}));
  std::vector<TransactionIngredientItemWidget*> shown = column->cards();
  EXPECT_TRUE(shown.at(0)->look().highlighted);
  EXPECT_FALSE(shown.at(1)->look().highlighted);
  EXPECT_EQ(shown.at(2)->bannerText()->text(), u"Missing: Ratio"_s);

  // The inks the cards draw hold their contrast.
  struct Pair {
    QRgb ink, face;
    double need;
  };
  for (const Pair& p : std::vector<Pair>{{AppColors::error, 0xFFFFF5F5, 4.5},
                                         {AppColors::error, AppColors::surface, 4.5},
                                         {AppColors::success, 0xFFE7EFE2, 4.5},
                                         {AppColors::destructive, 0xFFF7E9E2, 4.5},
                                         {AppColors::secondaryText, AppColors::disabled, 4.5},
                                         {AppColors::destructive, AppColors::background, 4.5},
                                         {AppColors::secondaryText, AppColors::background, 4.5},
                                         {0xFFFFFFFF, AppColors::primary, 4.5},
                                         {0xFFFFFFFF, AppColors::error, 4.5},
                                         {AppColors::destructive, AppColors::surface, 3.0}})
    EXPECT_GE(contrastRatio(p.ink, p.face), p.need) << std::hex << p.ink << " on " << p.face;

  rig.root->resize(1280, 800);
  rig.screenshot(u"request_lines_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"request_lines_960x640.png"_s);

  // The context-menu key opens the card's pane (a fifth of the card) with Delete focused;
  // Escape closes it, Shift+F10 opens it again and Return deletes the line.
  TransactionIngredientItemWidget* second = column->cards().at(1);
  CartItemSlidableWidget* swipe = column->swipeOf(second);
  ASSERT_NE(swipe, nullptr);
  QLineEdit* quantity = second->form()->quantityField()->input();
  quantity->setFocus();
  QTest::keyClick(quantity, Qt::Key_Menu);
  EXPECT_TRUE(swipe->isOpen());
  // The pane is a fifth of the card, cut to whole pixels: a card 933 wide gives 186.
  EXPECT_EQ(swipe->paneWidth(), static_cast<int>(swipe->width() * 0.2));
  EXPECT_TRUE(swipe->deleteAction()->hasFocus());
  QTest::keyClick(swipe->deleteAction(), Qt::Key_Escape);
  EXPECT_FALSE(swipe->isOpen());
  // Closing has to return the focus to the field the pane was opened from, because the next key is
  // sent from that field.
  EXPECT_TRUE(quantity->hasFocus());
  EXPECT_EQ(rig.bloc->state().requestIngredients->size(), 3u);
  QTest::keyClick(quantity, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(swipe->deleteAction()->hasFocus());
  QTest::keyClick(swipe->deleteAction(), Qt::Key_Return);
  rig.settle();
  // Fatal, because the second line is read next. After m2 is gone, m3 must have moved up to index
  // 1.
  ASSERT_EQ(rig.bloc->state().requestIngredients->size(), 2u);
  EXPECT_EQ(rig.line(1).ingredientId, u"m3"_s);
  EXPECT_EQ(column->cards().size(), 2u);

  // Removes the last two lines so that the pictures below show the empty state.
  for (const char* id : {"m1", "m3"})
    rig.bloc->add(DeleteIngredientInboundEvent{QString::fromLatin1(id)});
  rig.root->resize(1280, 800);
  rig.screenshot(u"request_lines_empty_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"request_lines_empty_960x640.png"_s);
}

// ---- The material picker ----------------------------------------------------------------------

IngredientModel pickerMaterial(const char* id, const char* name, const char* sku,
                               bool validUnit = true) {
  // Starts from lineMaterial(), so a material has one valid kg measure unless validUnit is false.
  // In that case the list of measures is present but empty, which the picker must refuse. A null
  // SKU leaves the field unset.
  IngredientModel material = lineMaterial(id);
  material.name = QString::fromUtf8(name);
  material.sku = sku ? std::optional<QString>(QString::fromLatin1(sku)) : std::nullopt;
  if (!validUnit) material.recipeMeasures = std::vector<IngredientRecipeMeasureModel>{};
  return material;
}

// A camera that reports what the test shows it.
class PickerFedSource final : public BarcodeFrameSource {
 public:
  void start() override { active_ = true; }
  void stop() override { active_ = false; }
  bool isActive() const override { return active_; }
  // Hands the codes over as one detection, the way several codes in a single frame would arrive,
  // blank ones included.
  void show(const QStringList& codes) { emit detected(codes); }

 private:
  bool active_ = false;
};

// Adds to the line rig what the picker needs: materials to search and scan, a camera that the test
// feeds, a reader's key burst and a count of requests to open the picker.
class PickerRig : public LineRig {
 public:
  PickerRig() {
    // Replaces the materials set by the base constructor, which has already run. m3 has no valid
    // unit and m4 has no SKU, and the names carry diacritics for the search. The stock that load()
    // seeds still covers m1 and m2.
    repository->materials = {
        pickerMaterial("m1", "Cà Phê Hạt", "CF-01"), pickerMaterial("m2", "Trà Xanh", "TX-02"),
        pickerMaterial("m3", "Sữa Đặc", "SU-03", false), pickerMaterial("m4", "Đường", nullptr)};
  }
  RequestInboundMaterialListWidget* list(
      RequestInboundMaterialDisplayMode display = RequestInboundMaterialDisplayMode::full,
      RequestInboundMaterialInitialMode initial = RequestInboundMaterialInitialMode::scan) {
    // The camera factory gives the new source away and keeps a QPointer to it. The test can feed
    // the camera while it exists, and the pointer turns null when its owner deletes it.
    auto* widget = mount(
        new RequestInboundMaterialListWidget(bloc, display, initial, [this] { ++pickerOpened; },
                                             {.timers = timers, .cameraSource = [this] {
                                                auto source = std::make_unique<PickerFedSource>();
                                                camera = source.get();
                                                return source;
                                              }}));
    settle();
    return widget;
  }
  // The material ids in the order of the lines, so a comparison also checks where a new line was
  // put. A line without a material gives an empty id.
  std::vector<QString> lineIds() const {
    std::vector<QString> ids;
    for (const auto& line : *bloc->state().requestIngredients)
      ids.push_back(line.ingredientId.value_or(QString()));
    return ids;
  }
  // Keys as a wedge reader sends them, to the window: 10 ms apart, then Return.
  void burst(const QString& code) {
    // The keys go to the window, not to a widget, so they take the same way as real input: to the
    // focused field if there is one, and past the listener either way.
    QWindow* window = root->windowHandle();
    // Turns each character into its key, so a hyphen becomes Key_Minus. Letter keys carry no case
    // and no Shift is sent, so the case of the code is lost here. That does no harm, as the lookup
    // ignores case.
    for (QChar c : code) QTest::keyClick(window, QKeySequence(QString(c))[0].key());
    QTest::keyClick(window, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  int pickerOpened = 0;
  QPointer<PickerFedSource> camera;
};

TEST(RequestMaterialPickerTest, WhatACodeAndASearchMean) {
  const auto candidates = makeSharedList(std::vector<IngredientModel>{
      pickerMaterial("m1", "Cà Phê Hạt", "CF-01"), pickerMaterial("m2", "Trà Xanh", "TX-02"),
      pickerMaterial("m3", "Sữa Đặc", "SU-03", false), pickerMaterial("m4", "Đường", nullptr)});
  const MaterialPickerIndex index(candidates);
  // search() returns positions in the candidate list, which are turned into names here to keep the
  // expectations readable.
  const auto names = [&](const QString& query) {
    QStringList out;
    for (int i : index.search(query)) out << *(*candidates)[static_cast<std::size_t>(i)].name;
    return out;
  };
  // Outer spaces, case and diacritics don't count in a search.
  EXPECT_EQ(names(u"  ca phe "_s), QStringList{u"Cà Phê Hạt"_s});
  // The letter đ has no Unicode decomposition into d and a mark, so stripping marks alone wouldn't
  // find this name. It needs a mapping of its own.
  EXPECT_EQ(names(u"duong"_s), QStringList{u"Đường"_s});
  EXPECT_EQ(names(u"tx-0"_s), QStringList{u"Trà Xanh"_s}) << "the SKU counts too";
  EXPECT_EQ(names(QString()).size(), 4);

  TransactionItemModel own = fullLine("m9", 3);  // its own SKU "SKU-m9"
  TransactionItemModel picked = fullLine("m2", 1);
  picked.sku.reset();  // a line added from the picker: its material's SKU stands in
  TransactionItemModel noQuantity = fullLine("m5");
  noQuantity.requestQuantity.reset();
  const std::vector<TransactionItemModel> lines{own, picked, noQuantity};
  const std::vector<IngredientModel> all = *candidates;
  struct Case {
    const char* code;
    SkuScan::Outcome outcome;
    std::optional<double> quantity;  // of the raised line
    const char* materialOrMessage;
  };
  // An existing line goes before a new one. sku-M9 is found by the line's own SKU although m9
  // isn't a candidate, and 3 becomes 4. tx-02 is found through the material of a line without a
  // SKU, and 1 becomes 2. For m5 the missing quantity counts as 1, so the scan gives 2.
  const std::vector<Case> cases = {
      {"sku-M9", SkuScan::Outcome::raiseLine, 4, "m9"},
      {"tx-02", SkuScan::Outcome::raiseLine, 2, "m2"},
      {"SKU-m5", SkuScan::Outcome::raiseLine, 2, "m5"},
      {" cf-01 ", SkuScan::Outcome::addMaterial, std::nullopt, "m1"},
      {"SU-03", SkuScan::Outcome::invalidUnit, std::nullopt,
       "Sữa Đặc is missing a valid unit. Please update ingredient units first."},
      {"NOPE-1", SkuScan::Outcome::notFound, std::nullopt, "SKU \"NOPE-1\" not found"},
      {"   ", SkuScan::Outcome::ignored, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const SkuScan scan = index.scan(QString::fromLatin1(c.code), lines, all);
    EXPECT_EQ(scan.outcome, c.outcome);
    // The outcome tells which field of the result to read: the raised line, the id of the material
    // to add, or the message.
    if (c.outcome == SkuScan::Outcome::raiseLine) {
      EXPECT_EQ(scan.line.ingredientId, QString::fromLatin1(c.materialOrMessage));
      EXPECT_EQ(scan.line.requestQuantity, c.quantity);
    } else if (c.outcome == SkuScan::Outcome::addMaterial) {
      EXPECT_EQ(scan.materialId, QString::fromLatin1(c.materialOrMessage));
    } else {
      EXPECT_EQ(scan.message, QString::fromUtf8(c.materialOrMessage));
    }
  }
  EXPECT_EQ(index.scan(QString(300, u'A'), lines, all).outcome, SkuScan::Outcome::ignored)
      << "longer than any reader's code";
  // The code is cut to 40 characters, and the words, quotes and spaces around it make 16 more, so
  // the whole text has 56.
  EXPECT_EQ(skuNotFoundText(QString(60, u'Z')).size(), 40 + 16) << "shown cut short";
  EXPECT_EQ(invalidRecipeMeasureText(std::nullopt),
            u"Material is missing a valid unit. Please update ingredient units first."_s);
  // The badge is capped from 100 on: 99 is still shown as it is, and with no candidates there is
  // no text at all.
  EXPECT_EQ(candidateBadgeText(120), u"99+"_s);
  EXPECT_EQ(candidateBadgeText(99), u"99"_s);
  EXPECT_EQ(candidateBadgeText(0), QString());
}

TEST(RequestMaterialPickerTest, ModesSearchAndTilesOverTheHolder) {
  PickerRig rig;
  rig.load({fullLine("m2", 1)}, kLineTransfer);
  // Set after load(), which seeds stock of its own for w1. The event below makes the holder read
  // the new figures, 5 of m1 and 2 of m2.
  rig.repository->stock[u"w1"_s] = {{.inStockQty = 5, .ingredientId = u"m1"_s, .ratio = 1},
                                    {.inStockQty = 2, .ingredientId = u"m2"_s, .ratio = 1}};
  rig.bloc->add(inbound_edit::GetIngredientQuantityEvent{});
  rig.settle();
  RequestInboundMaterialListWidget* list = rig.list();
  EXPECT_EQ(list->mode(), Mode::scan);
  ASSERT_NE(list->lines(), nullptr);

  // Search mode: the scan text goes, the search finds across diacritics.
  list->scanPanel()->field()->controller().setText(u"half a code"_s);
  rig.click(list->header()->searchButton());
  EXPECT_EQ(list->mode(), Mode::search);
  EXPECT_TRUE(list->scanPanel()->field()->controller().text().isEmpty());
  EXPECT_TRUE(list->searchPanel()->isVisible());
  QTest::keyClicks(list->searchPanel()->field()->input(), u"ca phe"_s);
  ASSERT_EQ(list->filtered().size(), 1u);
  EXPECT_EQ(list->filtered()[0].name, u"Cà Phê Hạt"_s);
  EXPECT_EQ(list->searchPanel()->countLine()->text(), u"1 ingredients"_s);
  // Tapping search again keeps the mode; scan mode clears the search text and keeps the list.
  rig.click(list->header()->searchButton());
  EXPECT_EQ(list->mode(), Mode::search);
  rig.click(list->header()->scanButton());
  EXPECT_EQ(list->mode(), Mode::scan);
  EXPECT_TRUE(list->searchPanel()->field()->controller().text().isEmpty());
  EXPECT_TRUE(list->scanPanel()->field()->input()->hasFocus());
  EXPECT_EQ(list->filtered().size(), 1u) << "the last filtered list stays until the next search";
  rig.click(list->header()->searchButton());
  list->onSearch(QString());
  // Two of the four materials have a record in w1, and a transfer can offer no others. The rows
  // keep the order of the materials, so row 0 is m1 and row 1 is m2.
  ASSERT_EQ(list->searchPanel()->model()->rowCount(), 2) << "only materials the source holds";

  // The stock line shows for the warehouse source's records; the chosen tile is the line's.
  const auto rows = *list->searchPanel()->model()->rows();
  EXPECT_EQ(pickerTileTexts(rows[0]).stock, u"Stock: 5"_s);
  EXPECT_EQ(pickerTileTexts(rows[0]).sku, u"CF-01"_s);
  EXPECT_FALSE(rows[0].chosen);
  EXPECT_TRUE(rows[1].chosen);
  // A chosen tile removes its line; the next tap adds a fresh one at quantity 1.
  list->searchPanel()->tap(1);
  rig.settle();
  EXPECT_TRUE(rig.lineIds().empty());
  EXPECT_EQ(list->searchPanel()->chosenShown(u"m2"_s), 0.0);
  // The tile turns chosen over 150 ms of the scheduler's time.
  list->searchPanel()->tap(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(list->searchPanel()->chosenShown(u"m2"_s), 0.0);
  // 80 ms is inside the 150 ms change, so the tile must be partly turned. Another 100 ms make 180,
  // past its end.
  rig.timers->advance(std::chrono::milliseconds(80));
  EXPECT_GT(list->searchPanel()->chosenShown(u"m2"_s), 0.0);
  EXPECT_LT(list->searchPanel()->chosenShown(u"m2"_s), 1.0);
  rig.timers->advance(std::chrono::milliseconds(100));
  EXPECT_EQ(list->searchPanel()->chosenShown(u"m2"_s), 1.0);
  rig.settle();
  ASSERT_EQ(rig.lineIds(), std::vector<QString>{u"m2"_s});
  EXPECT_EQ(rig.line(0).requestQuantity, 1.0);
  // The loaded line had this id. A different one shows that the tap made a new line and didn't
  // bring the removed one back.
  EXPECT_NE(rig.line(0).id, u"line-m2"_s) << "a fresh line";
  // Return on the current tile toggles it as a tap does.
  list->searchPanel()->list()->setFocus(Qt::TabFocusReason);
  list->searchPanel()->list()->setCurrentIndex(list->searchPanel()->model()->index(0, 0));
  QTest::keyClick(list->searchPanel()->list(), Qt::Key_Return);
  rig.settle();
  // m1 comes after m2 although its tile is first, as lines keep the order in which they were
  // added.
  EXPECT_EQ(rig.lineIds(), (std::vector<QString>{u"m2"_s, u"m1"_s}));

  // An import offers every active material, none with a stock line.
  rig.load({}, kLineImport);
  rig.settle();
  list->onSearch(QString());
  ASSERT_EQ(list->searchPanel()->model()->rowCount(), 4);
  for (const PickerRow& row : *list->searchPanel()->model()->rows())
    EXPECT_TRUE(pickerTileTexts(row).stock.isEmpty());
  // The invalid-unit toast, from a tile.
  list->searchPanel()->tap(2);
  rig.settle();
  EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(),
            u"Sữa Đặc is missing a valid unit. Please update ingredient units first."_s);
  EXPECT_TRUE(rig.lineIds().empty());
}

TEST(RequestMaterialPickerTest, EveryCodeCountsOnceWhereverItComesFrom) {
  PickerRig rig;
  rig.load({}, kLineImport);
  RequestInboundMaterialListWidget* list = rig.list();
  QLineEdit* field = list->scanPanel()->field()->input();

  // Typed into the scan field with Return: one scan; the listener leaves a field's keys alone.
  field->setFocus();
  // The field has the focus, and the same keys pass the window's listener too. The quantity of 1
  // below shows that only one of the two took the code.
  rig.burst(u"cf-01"_s);
  rig.settle();
  ASSERT_EQ(rig.lineIds(), std::vector<QString>{u"m1"_s});
  EXPECT_EQ(rig.line(0).requestQuantity, 1.0);
  EXPECT_TRUE(field->text().isEmpty()) << "the field is cleared";
  // The same material again (the line has no SKU of its own): its quantity becomes 2.
  rig.burst(u"CF-01"_s);
  rig.settle();
  EXPECT_EQ(rig.line(0).requestQuantity, 2.0);

  // With no field focused the reader's burst is taken by the listener, once.
  field->clearFocus();
  // The focus may have moved on to another widget when the field gave it up, so that one is
  // cleared as well. The burst then has no field to land in.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  rig.burst(u"cf-01"_s);
  rig.settle();
  EXPECT_EQ(rig.line(0).requestQuantity, 3.0);

  // Not found, invalid unit and blank codes change nothing.
  const auto before = *rig.bloc->state().requestIngredients;
  list->onSkuScanned(u"XX-9"_s);
  EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(), u"SKU \"XX-9\" not found"_s);
  list->onSkuScanned(u"su-03"_s);
  // The newest toast must come first, ahead of the one from the scan before.
  EXPECT_EQ(payment_test::toastTextsOf(rig.root).front(),
            u"Sữa Đặc is missing a valid unit. Please update ingredient units first."_s);
  list->onSkuScanned(u"  "_s);
  rig.settle();
  EXPECT_EQ(*rig.bloc->state().requestIngredients, before);

  // The camera sheet hands each accepted code on once; the scan field has the focus after it.
  rig.click(list->scanPanel()->cameraButton());
  rig.settle();
  // The source is made by the rig's factory when the sheet needs it, so this pointer is checked
  // before it is used.
  ASSERT_NE(rig.camera, nullptr);
  // One detection with a blank code and a real one. Just one line may be added, and the processed
  // count must be 1.
  rig.camera->show({u""_s, u"TX-02"_s});
  rig.settle();
  EXPECT_EQ(rig.lineIds(), (std::vector<QString>{u"m1"_s, u"m2"_s}));
  auto* sheet = rig.root->findChild<InventoryQrScannerSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->processedCount(), 1);
  // Turns null when the sheet is deleted, so the wait below can tell that it has really gone and
  // not just been hidden. The raw pointer mustn't be used after that.
  QPointer<InventoryQrScannerSheet> closing(sheet);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                  Qt::Key_Escape);
  rig.settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 2000));
  EXPECT_TRUE(field->hasFocus());
}

TEST(RequestMaterialPickerTest, PlacementsKeyboardContrastAndPictures) {
  PickerRig rig;
  std::vector<IngredientModel> many;
  for (int i = 0; i < 120; ++i) many.push_back(pickerMaterial("x", "Nguyên liệu", "NL", true));
  // Gives the copies ids of their own, since they were all made with the same one.
  for (int i = 0; i < 120; ++i) many[static_cast<std::size_t>(i)].id = u"x%1"_s.arg(i);
  struct Count {
    int candidates;
    const char* badge;
  };
  for (const Count& c : {Count{120, "99+"}, Count{99, "99"}, Count{0, ""}}) {
    SCOPED_TRACE(c.candidates);
    // Takes the first part of the 120 materials, so the cases cover a count above the cap, the
    // highest one shown in full, and none.
    rig.repository->materials.assign(many.begin(), many.begin() + c.candidates);
    rig.load({}, kLineImport);
    auto* bar = rig.list(RequestInboundMaterialDisplayMode::scannerWithList);
    ASSERT_NE(bar->scanPanel()->listBadge(), nullptr);
    EXPECT_EQ(bar->scanPanel()->listBadge()->isVisible(), c.badge[0] != 0);
    EXPECT_EQ(bar->scanPanel()->listBadge()->text(), QString::fromLatin1(c.badge));
    EXPECT_EQ(bar->header(), nullptr) << "the scan bar alone above the lines";
    rig.click(bar->scanPanel()->listButton());
    EXPECT_EQ(rig.pickerOpened, 1);
    // The count belongs to the rig, not to the widget, so it is reset for the next case.
    rig.pickerOpened = 0;
    delete bar;
  }

  rig.repository->materials = {pickerMaterial("m1", "Cà Phê Hạt", "CF-01"),
                               pickerMaterial("m2", "Trà Xanh", "TX-02")};
  rig.load({fullLine("m1", 2)}, kLineImport);
  // The drawer: the picker alone, starting afresh in search mode.
  auto* drawer = rig.list(RequestInboundMaterialDisplayMode::pickerOnly,
                          RequestInboundMaterialInitialMode::search);
  EXPECT_EQ(drawer->mode(), Mode::search);
  // The drawer has no lines of its own, whereas the full display does.
  EXPECT_EQ(drawer->lines(), nullptr);
  EXPECT_EQ(drawer->searchPanel()->model()->rowCount(), 2);
  EXPECT_TRUE(drawer->header()->searchButton()->isActive());
  rig.root->resize(1280, 800);
  rig.screenshot(u"request_picker_drawer_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"request_picker_drawer_960x640.png"_s);
  delete drawer;

  auto* full = rig.list();
  // Tab: mode buttons, arrow, the scan field, camera, then the lines.
  const QStringList walk = payment_test::WidgetRig::tabWalk(full->header()->scanButton(), 4);
  // (The rig names an input by the panel it sits in.)
  EXPECT_EQ(walk.mid(0, 5), (QStringList{u"scanMode"_s, u"searchMode"_s, u"pickerExpand"_s,
                                         u"scanPanel"_s, u"openCamera"_s}));
  // Return on a mode button switches; in search mode the field, then the tiles follow.
  full->header()->searchButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(full->header()->searchButton(), Qt::Key_Return);
  EXPECT_EQ(full->mode(), Mode::search);
  // The tiles are one stop for Tab; within them a current tile is acted on with Return.
  EXPECT_EQ(payment_test::WidgetRig::tabWalk(full->header()->searchButton(), 3),
            (QStringList{u"searchMode"_s, u"pickerExpand"_s, u"searchPanel"_s,
                         u"materialPickerTiles"_s}));
  // Collapsed, the arrow points down and no panel shows.
  rig.click(full->header()->arrow());
  EXPECT_FALSE(full->isExpanded());
  EXPECT_FALSE(full->header()->arrowUp());
  EXPECT_FALSE(full->searchPanel()->isVisible());
  // Expanding again brings back the search panel, so collapsing must not have changed the mode.
  rig.click(full->header()->arrow());
  EXPECT_TRUE(full->searchPanel()->isVisible());

  // Looks through the texts drawn in the whole window and lists any that fall short, so a failure
  // names them. The fixed pairs after it check colours by value, whether or not they are on screen
  // now.
  EXPECT_TRUE(payment_test::lowContrastTexts(rig.root).isEmpty())
      << payment_test::lowContrastTexts(rig.root).join(u", "_s).toStdString();
  for (const auto& [ink, face] :
       std::vector<std::pair<QRgb, QRgb>>{{0xFFFFFFFF, 0xFF0A6EA5},
                                          {0xFFFFFFFF, AppColors::primary},
                                          {0xFFFFFFFF, 0xFFC62828},
                                          {0xFF1F6E3A, 0xFFFFFFFF},
                                          {0xFF1F6E3A, 0xFFFFF2EB},
                                          {AppColors::text, 0xFFFFF2EB}})
    EXPECT_GE(contrastRatio(ink, face), 4.5) << std::hex << ink << " on " << face;
  rig.root->resize(1280, 800);
  rig.screenshot(u"request_picker_full_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"request_picker_full_960x640.png"_s);
  delete full;
  auto* bar = rig.list(RequestInboundMaterialDisplayMode::scannerWithList);
  rig.root->resize(1280, 800);
  rig.screenshot(u"request_picker_scan_bar_1280x800.png"_s);
  rig.root->resize(960, 640);
  rig.screenshot(u"request_picker_scan_bar_960x640.png"_s);
  delete bar;
}

}  // namespace request_line_cards_test
