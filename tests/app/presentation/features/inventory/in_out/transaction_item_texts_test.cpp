// What a movement card says: the kind of every type, the quantity, a sale's order number and
// the date in local time; the card itself: its badge, route and metrics by type, its tile, the
// list's model and numbering, the contrast of its colours and a picture of every kind.

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QListView>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_texts.h"
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_widget.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;

// Follows a movement from its raw fields to the pixels of its card. The first two tests call the
// text helpers directly with literal input. The later ones start from movementLine, a filled-in
// record that transactionCardLook turns into a look of ready-made strings, colours and route,
// which the delegate paints and the list widget shows. Two things outside the record shape the
// result and are pinned by scoped objects: the currency held by the utils context and the local
// time zone. Each must exist before the look is made.
TEST(TransactionItemTexts, EveryTypeHasItsKind) {
  const struct {
    const char* wire;
    TransactionKind kind;
  } cases[] = {
      {"import_from_vendors_to_warehouses", TransactionKind::import},
      {"import_from_lost_to_warehouses", TransactionKind::import},
      {"import_from_order_to_warehouses", TransactionKind::import},
      {"import_from_balance_to_warehouses", TransactionKind::import},
      {"transfer_from_warehouses_to_vendors", TransactionKind::exportOut},
      {"transfer_from_warehouses_to_order", TransactionKind::exportOut},
      {"transfer_from_warehouses_to_warehouses", TransactionKind::warehouse},
      {"transfer_from_warehouses_to_destruction", TransactionKind::destruction},
      {"transfer_from_warehouses_to_lost", TransactionKind::lost},
      {"transfer_from_lost_to_destruction", TransactionKind::lost},
      {"transfer_from_warehouses_to_balance", TransactionKind::balance},
      {"Transfer_From_Warehouses_To_Lost", TransactionKind::unknown},
      {"something_else", TransactionKind::unknown},
  };
  // The match is on the exact string: the entry that differs from a valid type only in its
  // capitals comes out as unknown. The target alone does not decide the kind either, since lost to
  // destruction counts as lost while warehouses to destruction counts as destruction.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    EXPECT_EQ(transactionKindOf(QString::fromLatin1(c.wire)), c.kind);
  }
  // A record without a type ends in the same kind as one whose type is not recognised, so callers
  // need no separate case for it.
  EXPECT_EQ(transactionKindOf(std::optional<QString>()), TransactionKind::unknown);
}

TEST(TransactionItemTexts, QuantitiesOrderNumbersAndDates) {
  // Whole numbers lose their decimals (12.0 gives 12) and others are cut to two places (1.333
  // gives 1.33, 2.5 gives 2.50). Zero is a real quantity and prints as 0; the dash is kept for a
  // missing one.
  const struct {
    std::optional<double> quantity;
    const char* text;
  } quantities[] = {{3, "3"},        {12.0, "12"},        {2.5, "2.50"},
                    {1.333, "1.33"}, {std::nullopt, "-"}, {0, "0"}};
  for (const auto& c : quantities)
    EXPECT_EQ(inOutQuantityText(c.quantity), QString::fromLatin1(c.text));

  EXPECT_EQ(inOutOrderNumber(u"OrderNo-123"_s), u"123"_s);
  // The prefix is removed wherever it occurs, not just at the start, so OrderNo-12-OrderNo-3
  // leaves 12-3.
  EXPECT_EQ(inOutOrderNumber(u"OrderNo-12-OrderNo-3"_s), u"12-3"_s);
  // A code without the prefix belongs to no sale and yields an empty text, the same answer as a
  // missing code.
  EXPECT_EQ(inOutOrderNumber(u"TR-0001"_s), QString());
  EXPECT_EQ(inOutOrderNumber(std::nullopt), QString());

  // POSIX zone strings count westward, so ICT-7 means seven hours ahead of UTC. Without a fixed
  // zone the expected texts would depend on the machine running the test.
  zelmora_test::ScopedTimeZone zone("ICT-7");
  InOutTransactionItemModel item;
  // Neither date is set yet, which is the one state that gives the dash.
  EXPECT_EQ(inOutCardDate(item), u"-"_s);
  item.createdAt = DateTime::parse("2026-03-01T01:05:00.000Z");
  EXPECT_EQ(inOutCardDate(item), u"01/03/2026 08:05"_s) << "a Z time shown seven hours later";
  // 23:30 on 28 February plus seven hours is 06:30 on 1 March, so the shift also moves the day and
  // the month. createdAt is still set here, which is what proves the precedence.
  item.transferDate = DateTime::parse("2026-02-28T23:30:00.000Z");
  EXPECT_EQ(inOutCardDate(item), u"01/03/2026 06:30"_s) << "the transfer date first";
}

// Builds a record with every figure present but no transfer date and no deleted marks, so a test
// changes just the field it is about. The id is derived from the code, so rows meant for one list
// need different codes to get different ids.
InOutTransactionItemModel movementLine(const char* type, const QString& code = u"TR-1"_s) {
  InOutTransactionItemModel item;
  item.transactionId = u"tx-"_s + code;
  item.ingredientId = u"ing-1"_s;
  item.transactionType = QString::fromLatin1(type);
  item.code = code;
  item.ingredientName = u"Sữa tươi"_s;
  item.sourceName = u"Kho A"_s;
  item.destinationName = u"Kho B"_s;
  item.requestQuantity = 3;
  item.measureUnitCode = u"kg"_s;
  // Money is held in hundredths: 150000 is shown as $1,500.00, and as 1.500 đ once the currency is
  // dong.
  item.unitCost = 150000;
  item.total = 450000;
  item.createdAt = DateTime::parse("2026-03-01T01:05:00.000Z");
  return item;
}

TEST(TransactionCard, BadgeAndRouteOfEveryType) {
  // Kept alive for the whole test, because making a look formats its money fields in the currency
  // this context holds.
  FakeUtilsContext utils;
  using K = TransactionKind;
  using P = PlaceKind;
  // Vendors and warehouses show the name stored in the record, while lost, balance and destruction
  // show a fixed word in its place. An order shows "Order #" with nothing after it here, because
  // the default code TR-1 carries no order number. An unknown type keeps both stored names and
  // gets an empty badge label.
  const struct {
    const char* type;
    K kind;
    const char* label;
    P from;
    const char* fromText;
    P to;
    const char* toText;
  } cases[] = {
      {"import_from_vendors_to_warehouses", K::import, "Import", P::vendor, "Kho A", P::warehouse,
       "Kho B"},
      {"import_from_lost_to_warehouses", K::import, "Import", P::lost, "Lost", P::warehouse,
       "Kho B"},
      {"import_from_order_to_warehouses", K::import, "Import", P::order, "Order #", P::warehouse,
       "Kho B"},
      {"import_from_balance_to_warehouses", K::import, "Import", P::balance, "Balance",
       P::warehouse, "Kho B"},
      {"transfer_from_warehouses_to_vendors", K::exportOut, "Export", P::warehouse, "Kho A",
       P::vendor, "Kho B"},
      {"transfer_from_warehouses_to_order", K::exportOut, "Export", P::warehouse, "Kho A", P::order,
       "Order #"},
      {"transfer_from_warehouses_to_warehouses", K::warehouse, "Warehouse", P::warehouse, "Kho A",
       P::warehouse, "Kho B"},
      {"transfer_from_warehouses_to_destruction", K::destruction, "Destruction", P::warehouse,
       "Kho A", P::destruction, "Destruction"},
      {"transfer_from_warehouses_to_lost", K::lost, "Lost", P::warehouse, "Kho A", P::lost, "Lost"},
      {"transfer_from_lost_to_destruction", K::lost, "Lost", P::lost, "Lost", P::destruction,
       "Destruction"},
      {"transfer_from_warehouses_to_balance", K::balance, "Balance", P::warehouse, "Kho A",
       P::balance, "Balance"},
      {"no_such_type", K::unknown, "", P::unknown, "Kho A", P::unknown, "Kho B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const TransactionCardLook look = transactionCardLook(movementLine(c.type), std::nullopt);
    EXPECT_EQ(look.kind, c.kind);
    EXPECT_EQ(look.kindLabel, QString::fromUtf8(c.label));
    EXPECT_EQ(look.route.source.kind, c.from);
    EXPECT_EQ(look.route.source.text, QString::fromUtf8(c.fromText));
    EXPECT_EQ(look.route.destination.kind, c.to);
    EXPECT_EQ(look.route.destination.text, QString::fromUtf8(c.toText));
  }
  // The colours as designed: the badge's hue, and the grey of the two unnamed kinds.
  EXPECT_EQ(transactionKindLook(K::import).hue, 0xFF13CE66u);
  EXPECT_EQ(transactionKindLook(K::lost).hue, 0xFF9E9E9Eu);
  EXPECT_EQ(transactionKindLook(K::unknown).hue, 0xFF7A838Cu);
  EXPECT_EQ(TypeColor::look(P::unknown).text, 0xFF22313Fu) << "dark slate chips";

  // A sale's order number, a deleted vendor struck through.
  InOutTransactionItemModel sale =
      movementLine("transfer_from_warehouses_to_order", u"OrderNo-123"_s);
  // The number comes from the record's code: OrderNo-123 loses its prefix and 123 is appended to
  // the fixed words.
  EXPECT_EQ(transactionCardLook(sale, 1).route.destination.text, u"Order #123"_s);
  InOutTransactionItemModel back = movementLine("transfer_from_warehouses_to_vendors");
  back.deletedDestination = true;
  const TransactionRoute route = transactionCardLook(back, 1).route;
  EXPECT_TRUE(route.destination.deleted);
  EXPECT_FALSE(route.source.deleted) << "a missing mark is not deleted";
}

TEST(TransactionCard, FiguresDatesAndDashes) {
  FakeUtilsContext utils;
  zelmora_test::ScopedTimeZone zone("ICT-7");
  InOutTransactionItemModel item = movementLine("import_from_vendors_to_warehouses");
  TransactionCardLook look = transactionCardLook(item, 11);
  EXPECT_EQ(look.number, u"11"_s);
  EXPECT_EQ(look.quantity, u"3 kg"_s);
  EXPECT_EQ(look.unitCost, u"$1,500.00"_s);
  EXPECT_EQ(look.total, u"$4,500.00"_s);
  EXPECT_EQ(look.date, u"01/03/2026 08:05"_s) << "createdAt without a transfer date, local";
  item.requestQuantity = 2.5;
  EXPECT_EQ(transactionCardLook(item, 1).quantity, u"2.50 kg"_s);
  // Clears the optional fields but leaves the unit code, which is why the quantity below becomes a
  // dash that is still followed by kg.
  item.requestQuantity.reset();
  item.unitCost.reset();
  item.total.reset();
  item.code.reset();
  item.ingredientName.reset();
  item.createdAt.reset();
  look = transactionCardLook(item, std::nullopt);
  EXPECT_EQ(look.quantity, u"- kg"_s);
  // Missing money reads as a zero amount, unlike the missing code, name and date, which turn into
  // dashes.
  EXPECT_EQ(look.unitCost, u"$0.00"_s);
  EXPECT_EQ(look.code, u"-"_s);
  EXPECT_EQ(look.name, u"-"_s);
  EXPECT_EQ(look.date, u"-"_s);
  EXPECT_FALSE(look.number.has_value());

  // The currency is looked up each time a look is made, so changing it on the live context affects
  // the next call without rebuilding the item.
  utils.currency_ = Currency::vnd;
  item.unitCost = 150000;
  EXPECT_EQ(transactionCardLook(item, 1).unitCost, formatCurrency(150000)) << "the dong form";
  // Spelled out as well as compared with the helper, so a change in formatCurrency itself is
  // noticed: a dot groups the thousands and a non-breaking space stands before the sign.
  EXPECT_EQ(transactionCardLook(item, 1).unitCost, u"1.500\u00A0đ"_s);
}

// The number tile: its tint painted only with a number, and the name starting at the card's
// padding without one.
TEST(TransactionCard, NumberTileOnlyWithANumber) {
  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  const QRect rect(0, 0, 800, Scale::px(Scale::w(TransactionItemDelegate::kRowHeight)));
  const TransactionCardLayout withTile = TransactionCardLayout::of(rect, true);
  const TransactionCardLayout without = TransactionCardLayout::of(rect, false);
  EXPECT_EQ(without.name.left(), Scale::px(Scale::w(12)));
  EXPECT_GT(withTile.name.left(), withTile.tile.right());
  EXPECT_TRUE(without.tile.isEmpty());
  // Paints one card on a white image and returns a single pixel. The fill is needed because a new
  // QImage has uninitialised memory; after it, white means that nothing was drawn at that point.
  const auto paintAt = [&rect](std::optional<int> number, QPoint at) {
    QImage image(rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TransactionItemDelegate::paintCard(
        p, rect, transactionCardLook(movementLine("import_from_vendors_to_warehouses"), number),
        false);
    // Ends painting before the pixel is read, so the painter is no longer active on the image.
    p.end();
    return image.pixel(at);
  };
  const QPoint inTile = withTile.tile.topLeft() + QPoint(4, 4);  // above the name's line
  const QRgb tint = StockMoveColors::tintOverWhite(StockMoveColors::importKind.hue, 12);
  const QRgb painted = paintAt(7, inTile);
  // Each channel may differ by 3 out of 255, which leaves room for rounding between the painted
  // blend and the computed tint.
  EXPECT_NEAR(qRed(painted), qRed(tint), 3);
  EXPECT_NEAR(qGreen(painted), qGreen(tint), 3);
  EXPECT_NEAR(qBlue(painted), qBlue(tint), 3);
  EXPECT_EQ(paintAt(std::nullopt, inTile), qRgb(255, 255, 255));
}

// Texts drawn in a kind's colour read at 4.5:1 on white and on the tints behind them (badges at
// 10 %, tiles at 12 %).
TEST(TransactionCard, ColoursReadOnTheirTints) {
  // Walks the enum by value, so it relies on the kinds being contiguous from 0 with unknown as the
  // last one. A kind added after unknown would go unchecked.
  for (int k = 0; k <= static_cast<int>(TransactionKind::unknown); ++k) {
    const auto look = transactionKindLook(static_cast<TransactionKind>(k));
    for (int percent : {0, 10, 12})
      EXPECT_GE(contrastRatio(look.text, StockMoveColors::tintOverWhite(look.hue, percent)), 4.5)
          << k << " at " << percent;
  }
  EXPECT_GE(contrastRatio(StockMoveColors::dateText, AppColors::surface), 4.5);
  EXPECT_GE(contrastRatio(StockMoveColors::legendText, StockMoveColors::page), 4.5);
}

// The list of a page: keyed by transaction and material, numbered from the page's first number,
// under the model tester; a picture of a card of every kind.
TEST(TransactionCard, ListOfEveryKind) {
  payment_test::WidgetRig rig;
  zelmora_test::ScopedTimeZone zone("ICT-7");
  auto* list = rig.mount(new TransactionItemWidget);
  // Attached while the list is still empty, so it watches the row changes made by both setRows
  // calls; in Fatal mode a broken model rule aborts the run at once.
  QAbstractItemModelTester tester(list->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  const char* types[] = {
      "import_from_vendors_to_warehouses",      "transfer_from_warehouses_to_vendors",
      "transfer_from_warehouses_to_warehouses", "transfer_from_warehouses_to_destruction",
      "transfer_from_lost_to_destruction",      "transfer_from_warehouses_to_balance",
      "transfer_from_warehouses_to_order",      "unknown_type"};
  std::vector<InOutTransactionItemModel> rows;
  // The row count before each insertion becomes the code, giving OrderNo-0 to OrderNo-7. Distinct
  // codes give distinct row keys, and the sale's card gets a number to show.
  for (const char* type : types)
    rows.push_back(movementLine(type, u"OrderNo-"_s + QString::number(rows.size())));
  rows[1].deletedDestination = true;
  rows[2].ingredientName =
      u"A material whose name is far too long to be shown on one line of the "
      u"card, so that it wraps and then ends in an ellipsis"_s;
  list->setRows(makeSharedList(rows), 21);
  EXPECT_EQ(list->model()->rowCount(), 8);
  // The key joins the transaction id and the ingredient id with a slash, so two materials of one
  // transaction remain separate rows.
  EXPECT_EQ(list->model()->index(0).data(IdRole).toString(), u"tx-OrderNo-0/ing-1"_s);
  EXPECT_EQ(list->delegate()->firstNumber(), 21);
  EXPECT_EQ(list->view()->currentIndex().row(), 0) << "the keyboard starts on the first card";
  rig.root->resize(1280, 1800);
  rig.screenshot(u"transaction_cards_every_kind.png"_s);
  // The same rows without a first number must clear the one the delegate held before, not leave it
  // at 21.
  list->setRows(makeSharedList(rows), std::nullopt);
  EXPECT_FALSE(list->delegate()->firstNumber().has_value());
}

}  // namespace
}  // namespace zelmora
