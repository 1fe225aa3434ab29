/*
 * Drives the header of the order-edit page and checks which buttons it shows, what their taps do
 * and which messages a failed change brings. The usual path is to load an order into the bloc
 * through the rig, mount a header that reads it, then tap a part and look at the bloc, a tap
 * counter or the recorded modal calls. Toast timers and server answers are set by the tests, so
 * failures and expiry happen on demand. The number chip and the error wording are tested without
 * an order.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/features/cart/widgets/cart_header_widget.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/fit_label.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"

namespace zelmora::cart_view_test {
namespace {

using order_test::placedOrder;

class OrderEditHeaderTest : public CartViewRig {
 protected:
  // The toast scheduler is static and outlives a test, so the fixture puts its own in here and
  // clears it in the destructor. The `timers` member is already initialized when this body runs.
  OrderEditHeaderTest() { ToastHost::setScheduler(timers); }
  ~OrderEditHeaderTest() override { ToastHost::setScheduler(nullptr); }

  OrderEditHeaderWidget* header() {
    return mount(new OrderEditHeaderWidget(
        deps(), [this] { ++tableTaps; }, [this] { ++ticketTaps; }));
  }
  static Order ticketedOrder() {
    Order o = placedOrder();
    o.ticketNumber = 7;
    return o;
  }
  // Flattens each toast to "title: message". It reads the title label unchecked, so it is meant
  // for toasts that carry a title.
  QStringList toasts() {
    QStringList out;
    for (auto* toast : ToastHost::of(root)->toasts())
      out << toast->titleLabel()->fullText() + qs(": ") + toast->messageLabel()->fullText();
    return out;
  }

  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  int tableTaps = 0;
  int ticketTaps = 0;
};

// The button needs all three conditions at once. The first case meets them, and each of the others
// breaks just one, with the missing table tried both as no name and as an empty name.
TEST_F(OrderEditHeaderTest, TheGuestButtonNeedsTheShopsGuestCountADineInOrderAndATable) {
  struct Case {
    bool countGuest;
    bool toGo;
    const char* tableName;  // none: the order has no table
    bool shown;
  };
  const std::vector<Case> cases = {
      {true, false, "T1", true}, {true, false, nullptr, false}, {true, false, "", false},
      {true, true, "T1", false}, {false, false, "T1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.countGuest << " " << c.toGo << " " << (c.tableName ? c.tableName : "(none)"));
    signIn({}, c.countGuest);
    Order o = ticketedOrder();
    o.toGo = c.toGo;
    // A null name becomes an empty optional, while "" stays a set optional holding an empty
    // string, so the two kinds of "no table" reach the header as different values.
    o.tableName = c.tableName ? std::optional(qs(c.tableName)) : std::nullopt;
    ASSERT_EQ(load(o), qs("none"));
    auto* h = header();
    EXPECT_EQ(shown(h, "guestCount"), c.shown);
    EXPECT_EQ(shown(h, "chooseTable"), !c.toGo);
    EXPECT_EQ(shown(h, "chooseTicket"), c.toGo);
    if (c.shown) {
      EXPECT_EQ(label(h, "guestCount"), qs("2"));
      EXPECT_EQ(label(h, "chooseTable"), qs("T1"));
    }
    // The header goes before the reset, so it is not there to react to the emptied bloc, and the
    // next case starts without an order.
    delete h;
    bloc->add(ResetOrderEvent{});
  }

  // Without an order the count is 1.
  signIn({}, true);
  // Only the metadata is filled here. The button must therefore follow the table name in the
  // metadata and not wait for a loaded order.
  EditOrderMetadata onlyTable;
  onlyTable.tableName = qs("T9");
  bloc->add(UpdateOrderMetadataEvent{onlyTable});
  auto* h = header();
  ASSERT_TRUE(shown(h, "guestCount"));
  EXPECT_EQ(label(h, "guestCount"), qs("1"));
}

// Goes to takeaway and back. The table name must survive in the metadata while its button is
// hidden, or returning to dine-in would lose T1.
TEST_F(OrderEditHeaderTest, SwitchingTheTypeKeepsTheTableNameAndTheTicket) {
  load(ticketedOrder());
  auto* h = header();
  click(part(h, "cartType_toGo"));
  EXPECT_TRUE(bloc->metadata().toGo);
  EXPECT_EQ(bloc->metadata().tableName, qs("T1"));
  EXPECT_EQ(bloc->metadata().ticketNumber, 7);
  EXPECT_EQ(label(h, "chooseTicket"), qs("Ticket: 7"));
  EXPECT_FALSE(shown(h, "chooseTable"));
  click(part(h, "chooseTicket"));
  EXPECT_EQ(ticketTaps, 1);

  click(part(h, "cartType_dineIn"));
  EXPECT_FALSE(bloc->metadata().toGo);
  EXPECT_EQ(label(h, "chooseTable"), qs("T1"));
  EXPECT_EQ(bloc->metadata().ticketNumber, 7);
  click(part(h, "chooseTable"));
  EXPECT_EQ(tableTaps, 1);
}

// One billable line among the order's items is enough to disable the switch. The key is sent
// straight to the button, so the keyboard path has to refuse as well as the pointer path.
TEST_F(OrderEditHeaderTest, ATimeBilledLineBlocksToGo) {
  Order o = placedOrder();
  o.orderItems[1].productType = ProductType::billable;
  load(o);
  auto* h = header();
  auto* toGo = part(h, "cartType_toGo");
  EXPECT_FALSE(toGo->tapEnabled());
  click(toGo);
  QTest::keyClick(toGo, Qt::Key_Return);
  EXPECT_FALSE(bloc->metadata().toGo);
}

TEST_F(OrderEditHeaderTest, CancelLeavesTheEditAtOnce) {
  load();
  auto* h = header();
  click(h->cancelButton());
  EXPECT_EQ(bloc->state().order, std::nullopt);
  // A depth of 1 is the page alone; a confirmation dialog would have added a level.
  EXPECT_EQ(root->depth(), 1) << "no dialog";
}

// The recorded modal never closes by itself, so the test plays the user by calling its
// `onConfirm`. The same callback is used for the failing and the successful attempt, which means
// it must keep working after an error.
TEST_F(OrderEditHeaderTest, AGuestCountChangeShowsTheNewCountOrAnErrorAndKeepsTheOld) {
  signIn({}, true);
  load();
  auto* h = header();
  click(part(h, "guestCount"));
  ASSERT_EQ(modals->ops(), QStringList{qs("pax")});
  EXPECT_EQ(modals->calls[0].count, 2);
  ASSERT_TRUE(modals->calls[0].onConfirm);

  interactor->paxAnswer = [] { return BaseResponse<bool>{.data = false, .isSuccess = false}; };
  modals->calls[0].onConfirm(5);
  // The answer arrives asynchronously, so the test polls for its effect for up to two seconds
  // instead of checking at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().isEmpty(); }, 2000));
  EXPECT_EQ(toasts(), QStringList{qs("Notification: Something went wrong, please try again!")});
  EXPECT_EQ(label(h, "guestCount"), qs("2"));
  EXPECT_EQ(order().pax, 2);

  // Lets the error toast run out before the second attempt.
  timers->advance(ToastHost::kDuration);
  interactor->paxAnswer = [] { return BaseResponse<bool>{.data = true, .isSuccess = true}; };
  modals->calls[0].onConfirm(5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return label(h, "guestCount") == qs("5"); }, 2000));
  EXPECT_EQ(interactor->paxCalls.back().pax, 5);
}

// Three kinds of text are told apart: "error" and an empty text give the network message, the name
// of a known error type gives that type's message, and other text is shown as it came.
TEST_F(OrderEditHeaderTest, AFailedHeaderUpdateNamesWhatWentWrong) {
  struct Case {
    const char* text;
    QString shown;
  };
  const std::vector<Case> cases = {
      {"error", t().common().networkFailed()},
      {"", t().common().networkFailed()},
      {"order_has_paid", msg(OrderEditTypeError::order_has_paid)},
      {"Table is being edited elsewhere", qs("Table is being edited elsewhere")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(orderEditErrorMessage(qs(c.text), OrderEditAction::headerUpdate), c.shown) << c.text;
}

TEST_F(OrderEditHeaderTest, TheHeaderWorksByKeyboardAndItsTextsReadClearly) {
  signIn({}, true);
  load();
  auto* h = header();
  // Four steps give five names because the walk includes its starting point. The ticket button is
  // absent since the loaded order is dine-in.
  EXPECT_EQ(tabWalk(part(h, "cartType_dineIn"), 4),
            QStringList({qs("cartType_dineIn"), qs("cartType_toGo"), qs("chooseTable"),
                         qs("guestCount"), qs("cancelOrderEdit")}));
  EXPECT_TRUE(h->cancelButton()->ringShown());
  EXPECT_EQ(h->cancelButton()->height(), Scale::px(Scale::w(OrderEditHeaderWidget::kOptionHeight)));
  EXPECT_EQ(lowContrastTexts(h), QStringList());
  QTest::keyClick(h->cancelButton(), Qt::Key_Return);
  EXPECT_EQ(bloc->state().order, std::nullopt);
}

TEST_F(OrderEditHeaderTest, TheOrderChipShowsTheNumberAndTakesNoTaps) {
  auto* chip = mount(new OrderEditTabHeaderWidget(qs("1042")));
  EXPECT_EQ(chip->numberLabel()->text(), qs("#1042"));
  EXPECT_EQ(chip->height(), Scale::px(Scale::w(OrderEditTabHeaderWidget::kHeight)));
  EXPECT_TRUE(chip->numberLabel()->font().bold());
  // Checks the children one by one, since a single focusable child would make the chip a tab stop.
  for (QWidget* w : chip->findChildren<QWidget*>()) EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
  click(chip->numberLabel());
  EXPECT_EQ(root->depth(), 1);
  EXPECT_EQ(lowContrastTexts(chip), QStringList());
}

}  // namespace
}  // namespace zelmora::cart_view_test
