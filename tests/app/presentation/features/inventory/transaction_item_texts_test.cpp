// What a movement card says: the kind of every type, the quantity, a sale's order number and
// the date in local time.

#include <gtest/gtest.h>

#include "app/presentation/features/inventory/widgets/in_out/transaction_item_texts.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;

// The whole name decides, not one word in it: "lost" as the source is an import when the goods
// reach a warehouse, but stays lost when they go to destruction. Case counts too, so the
// capitalised name is unknown.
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    EXPECT_EQ(transactionKindOf(QString::fromLatin1(c.wire)), c.kind);
  }
  // A missing type is treated like an unrecognised one.
  EXPECT_EQ(transactionKindOf(std::optional<QString>()), TransactionKind::unknown);
}

TEST(TransactionItemTexts, QuantitiesOrderNumbersAndDates) {
  // Whole numbers lose their decimals and others get exactly two, so 2.5 becomes "2.50". Zero is a
  // real quantity and prints "0"; only a missing one prints "-".
  const struct {
    std::optional<double> quantity;
    const char* text;
  } quantities[] = {{3, "3"},        {12.0, "12"},        {2.5, "2.50"},
                    {1.333, "1.33"}, {std::nullopt, "-"}, {0, "0"}};
  for (const auto& c : quantities)
    EXPECT_EQ(inOutQuantityText(c.quantity), QString::fromLatin1(c.text));

  EXPECT_EQ(inOutOrderNumber(u"OrderNo-123"_s), u"123"_s);
  // Every "OrderNo-" is taken out, not just the first, which leaves "12-3". Text without that mark
  // gives an empty string.
  EXPECT_EQ(inOutOrderNumber(u"OrderNo-12-OrderNo-3"_s), u"12-3"_s);
  EXPECT_EQ(inOutOrderNumber(u"TR-0001"_s), QString());
  EXPECT_EQ(inOutOrderNumber(std::nullopt), QString());

  // In POSIX zone strings the sign is reversed: "ICT-7" is seven hours ahead of UTC.
  zelmora_test::ScopedTimeZone zone("ICT-7");
  InOutTransactionItemModel item;
  EXPECT_EQ(inOutCardDate(item), u"-"_s);
  item.createdAt = DateTime::parse("2026-03-01T01:05:00.000Z");
  EXPECT_EQ(inOutCardDate(item), u"01/03/2026 08:05"_s) << "a Z time shown seven hours later";
  // 23:30 plus seven hours passes midnight and the month's end, 28 February to 1 March. createdAt
  // is still set, so this also shows which date wins.
  item.transferDate = DateTime::parse("2026-02-28T23:30:00.000Z");
  EXPECT_EQ(inOutCardDate(item), u"01/03/2026 06:30"_s) << "the transfer date first";
}

}  // namespace
}  // namespace zelmora
