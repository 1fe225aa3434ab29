/*
 * Checks how an order edit is frozen into a snapshot holding the request to send and the kitchen
 * tickets to print. Each test fills the capture inputs through SnapshotTest, which keeps the added
 * products and the request rows in step, then captures and reads the added and voided tickets.
 * Additions and voids of the same dish cancel out before a ticket is made, and a request that
 * doesn't match the captured edit is refused with an exception. The last test covers the text
 * helpers for notes, seats and linked product names.
 */
#include <gtest/gtest.h>

#include "app/presentation/common/cart/cart_requests.h"
#include "app/presentation/common/order/edit_order_save_snapshot.h"
#include "app/presentation/common/order/order_lines.h"
#include "tests/app/presentation/common/order/order_fakes.h"

namespace zelmora::order_test {
namespace {

// An edit of the tea order: the placed line l1 (two large teas) and what the test voids and adds.
struct SnapshotTest {
  // Each case builds a new one, so changes made to the inputs never leak into the next case.
  SnapshotTest() {
    in.order = placedOrder();
    in.order.orderItems = {teaLine()};
    in.order.orderItems[0].seat.reset();  // edited orders send no seats
    in.request.orderId = qs("o1");
    in.staffName = qs("Mai");
    in.session = settings.priceSession();
    in.categoryOfProduct = {{qs("tea"), qs("drinks")}};
  }

  // The same dish as l1, `qty` of it, added through the cart.
  Product sameDish(std::int64_t qty) {
    Product p =
        OrderLines::mergeOrderItemToProduct(teaLine(), teaRecord(), settings.priceSession()).first;
    p.orderItemId.reset();
    p.metaData.reset();
    p.quantity = qty;
    return p;
  }
  // Every addition needs both a source product and a request row, at the same position. Capture
  // compares the two and throws when a row is missing or differs.
  void add(const Product& p) {
    in.addedProducts.push_back(p);
    OrderItemRequest row = CartRequests::orderItem(p);
    row.id = qs("new");
    in.request.orderItems.push_back(row);
  }
  void voidOf(const char* id, std::int64_t qty) {
    DeleteOrderItemRequest removal;
    removal.id = qs(id);
    removal.qty = qty;
    in.request.deleteOrderItems.push_back(removal);
  }
  // Reads a missing ticket as 0, so a case can state "no ticket" as a number. Only the first row
  // is looked at, which is enough for edits of a single dish.
  static std::int64_t qtyOf(const std::optional<PreparedKitchenPrint>& ticket) {
    return ticket ? ticket->orderPrint.orderItems.at(0).qty : 0;
  }

  FakeOrderEditSettings settings;
  EditOrderSaveInputs in;
};

TEST(EditOrderSaveSnapshot, AdditionsAndVoidsOfTheSameDishNetOut) {
  struct Case {
    const char* name;
    std::int64_t voided, added;
    std::function<void(SnapshotTest&)> change;
    std::int64_t addedTicket, voidedTicket;
  };
  // The last two numbers are the quantities left on the added and voided tickets. Two voided and
  // one added leaves a void of 1 and no addition. Where the rows differ, or a size has no id to
  // compare by, nothing cancels and both tickets print 1.
  const std::vector<Case> cases = {
      {"one voided, one added again", 1, 1, {}, 0, 0},
      {"two voided, one added again", 2, 1, {}, 0, 1},
      {"one voided, two added", 1, 2, {}, 1, 0},
      {"a size named without id is never netted", 1, 1,
       [](SnapshotTest& t) {
         t.in.order.orderItems[0].productSizeId.reset();
         t.in.request.orderItems[0].productSizeId.reset();
       },
       1, 1},
      {"a different note keeps both", 1, 1,
       [](SnapshotTest& t) { t.in.request.orderItems[0].note = qs("cold"); }, 1, 1},
      {"a seat 0 is no seat", 1, 1,
       [](SnapshotTest& t) { t.in.order.orderItems[0].seat = qs("0"); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnapshotTest t;
    t.voidOf("l1", c.voided);
    t.add(t.sameDish(c.added));
    // Runs after the void and the addition, because the changes edit request rows that don't exist
    // before that.
    if (c.change) c.change(t);
    const auto snapshot = EditOrderSaveSnapshot::capture(t.in);
    EXPECT_EQ(SnapshotTest::qtyOf(snapshot.addedTicket()), c.addedTicket);
    EXPECT_EQ(SnapshotTest::qtyOf(snapshot.voidedTicket()), c.voidedTicket);
  }
}

TEST(EditOrderSaveSnapshot, TicketsCarryTheEditedHeaderAndPerQuantityAmounts) {
  SnapshotTest t;
  t.voidOf("l1", 1);
  // The request names another table than the captured order, and the ticket must follow the
  // request, so the kitchen sees the table as edited.
  t.in.request.tableName = qs("T2");
  t.in.request.toGo = false;
  const auto snapshot = EditOrderSaveSnapshot::capture(t.in);
  ASSERT_TRUE(snapshot.voidedTicket());
  EXPECT_FALSE(snapshot.addedTicket());
  const PreparedKitchenPrint& ticket = *snapshot.voidedTicket();
  EXPECT_EQ(ticket.employeeName, qs("Mai"));
  EXPECT_EQ(ticket.orderPrint.tableName, qs("T2"));
  EXPECT_EQ(ticket.orderPrint.id, qs("o1"));
  const OrderItemPrint& item = ticket.orderPrint.orderItems.at(0);
  EXPECT_EQ(item.qty, 1);
  EXPECT_EQ(item.categoryId, qs("drinks"));
  EXPECT_EQ(item.note, qs("hot"));
  EXPECT_DOUBLE_EQ(item.total, 35000);  // the stored unit price for one unit
}

TEST(EditOrderSaveSnapshot, ServicesAndUncompletedGiftCardOrdersPrintNothing) {
  {
    SnapshotTest t;
    t.in.order.orderItems[0].productType = ProductType::billable;
    t.voidOf("l1", 1);
    Product pc = record("pc", 10000);
    pc.type = ProductType::billable;
    t.add(pc);
    const auto snapshot = EditOrderSaveSnapshot::capture(t.in);
    EXPECT_FALSE(snapshot.addedTicket());
    EXPECT_FALSE(snapshot.voidedTicket());
  }
  {
    SnapshotTest t;
    t.in.order.orderItemType = OrderItemTypeEnum::gift_card;
    t.voidOf("l1", 1);
    EXPECT_FALSE(EditOrderSaveSnapshot::capture(t.in).voidedTicket());
  }
}

TEST(EditOrderSaveSnapshot, ARemovalOfNoUnitsIsIgnoredEvenForAnUnknownLine) {
  SnapshotTest t;
  // The same unknown id with a quantity of 1 is refused as having no captured row. With 0 there is
  // nothing to print, so it passes, and the row still stays in the request that is sent.
  t.voidOf("nope", 0);
  const auto snapshot = EditOrderSaveSnapshot::capture(t.in);
  EXPECT_FALSE(snapshot.voidedTicket());
  EXPECT_EQ(snapshot.request().deleteOrderItems.size(), 1u);
}

TEST(EditOrderSaveSnapshot, ARequestThatDoesNotFitTheEditIsRefused) {
  struct Case {
    std::function<void(SnapshotTest&)> change;
    const char* message;
  };
  // Each change breaks one agreement between the request and the captured edit: the order id, the
  // number of rows, a quantity of 3 against a source of 1, a removal without a line, or the linked
  // groups and their products.
  const std::vector<Case> cases = {
      {[](SnapshotTest& t) { t.in.request.orderId = qs("o2"); },
       "The request and captured order must have the same ID"},
      {[](SnapshotTest& t) { t.in.request.orderItems.clear(); },
       "Missing request rows for captured additions"},
      {[](SnapshotTest& t) { t.in.request.orderItems[0].qty = 3; },
       "Request addition occurrence does not match its source"},
      {[](SnapshotTest& t) { t.voidOf("nope", 1); }, "Requested removal has no captured order row"},
      {[](SnapshotTest& t) { t.in.request.orderItems[0].linkedProductGroups->clear(); },
       "Linked-group occurrences differ from captured request"},
      {[](SnapshotTest& t) { t.in.request.orderItems[0].linkedProductGroups->at(0).id = qs("g9"); },
       "Linked-group occurrence does not match captured source"},
      {[](SnapshotTest& t) {
         t.in.request.orderItems[0].linkedProductGroups->at(0).linkedProducts.at(0).qty = 1;
       },
       "Linked-product occurrence does not match captured source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SnapshotTest t;
    t.add(t.sameDish(1));
    c.change(t);
    try {
      EditOrderSaveSnapshot::capture(t.in);
      // Reached only when capture did not throw. Exceptions of another type are not caught here
      // and fail the test too.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(EditOrderTicketText, NotesSeatsAndLinkedNames) {
  BillableProductMetadata withLog;
  withLog.log = BillableMetadataLog{};
  withLog.log->note = qs("2 hours");
  // A note of blanks counts as no note. When the line and its metadata log both have one, they are
  // joined with a comma.
  EXPECT_EQ(EditOrderTicketText::note(qs("   "), std::nullopt), std::nullopt);
  EXPECT_EQ(EditOrderTicketText::note(qs("hot"), withLog), qs("hot, 2 hours"));
  EXPECT_EQ(EditOrderTicketText::seat(qs(" 0 ")), std::nullopt);
  EXPECT_EQ(EditOrderTicketText::seat(qs(" 2 ")), qs("2"));

  struct Name {
    std::optional<QString> name, size, expected;
  };
  // The size is added only when the name doesn't already end with it, bare or in brackets, so
  // "Pearl L" does not become "Pearl L L". Names are trimmed first, and a blank size adds nothing.
  const std::vector<Name> names = {
      {qs("Pearl (L)"), qs("L"), qs("Pearl (L)")}, {qs("Pearl L"), qs("L"), qs("Pearl L")},
      {qs(" Pearl "), qs("L"), qs("Pearl L")},     {qs("Pearl"), qs("  "), qs("Pearl")},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Name& n : names)
    EXPECT_EQ(EditOrderTicketText::childName(n.name, n.size), n.expected)
        << n.name.value_or(qs("<none>")).toStdString();
}

}  // namespace
}  // namespace zelmora::order_test
