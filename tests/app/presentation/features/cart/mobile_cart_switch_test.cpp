/*
 * Tests the two phone views of the open carts, a tab strip and a bottom sheet, against the one
 * cart bloc they share. Tests act through clicks, keys or events added straight to the bloc, then
 * compare the bloc's state with what the view shows. Deleting from either view passes through a
 * confirmation dialog, which the helpers find, read and answer. Positions shift when a cart goes,
 * so ids are saved before a deletion and compared after it. The last suite takes pictures of both
 * views at several phone sizes.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include "app/common/utils/money_utils.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/mobile_cart_switcher_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/mobile_cart_tab_strip.h"
#include "app/presentation/kit/buttons.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

namespace zelmora::cart_view_test {
namespace {

using cart_test::line;

class MobileCartSwitchTest : public CartViewRig {
 protected:
  // Signs in without any rights, so none of the switching or deleting tested here depends on one.
  MobileCartSwitchTest() {
    root->resize(390, 844);
    signIn({});
  }

  // Mounts a new strip on each call. The window is shown and activated because Qt gives keyboard
  // focus only to widgets in an active window, and the keyboard test reads the focus widget.
  MobileCartTabStrip* strip() {
    auto* s = mount(new MobileCartTabStrip(cart));
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    return s;
  }
  // The tabs as "number" with "*" on the active one and "x" where a close icon shows.
  static QStringList tabsOf(const MobileCartTabStrip* s) {
    // The star comes before the x: three carts with the last one active read "1x", "2x", "3*x".
    QStringList out;
    for (auto* tab : s->tabs())
      out << tab->numberLabel()->text() + (tab->active() ? qs("*") : qs("")) +
                 (tab->closeButton() ? qs("x") : qs(""));
    return out;
  }
  // Valid only for the present list: after a deletion the same position names another cart.
  QString idAt(int position) const { return (*cart->state().carts)[position].id; }
  // One empty cart left.
  void resetCarts() {
    while (cart->state().carts->size() > 1) cart->add(RemoveCardEvent{idAt(0)});
    // Removing the last cart too does not leave zero carts but an empty one, which gets rid of
    // lines from an earlier case. Callers count on starting from exactly one.
    cart->add(RemoveCardEvent{idAt(0)});
  }
  // Three carts, the third active.
  void threeCarts() {
    // Expects to start from a single cart. Each new cart becomes the active one.
    cart->add(CreateNewCartEvent{});
    cart->add(CreateNewCartEvent{});
  }
  // The line goes to the active cart, so switch or create carts before calling this.
  void addLine(const char* id, double price, std::int64_t quantity) {
    cart->add(AddItemEvent{line(id, price, quantity), false, {}});
  }

  // The open confirmation popup, once it shows; null when none does.
  QWidget* dialog(int waitMs = 1000) {
    // The result of the wait is dropped since a null return already tells that nothing showed.
    // Only visible dialogs count, so one that is closed but not yet destroyed is passed over.
    QWidget* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          for (auto* w : root->findChildren<QWidget*>(qs("confirmDialog")))
            if (w->isVisible()) found = w;
          return found != nullptr;
        },
        waitMs);
    return found;
  }
  // A missing dialog or label gives an empty string, so the caller's comparison fails instead of
  // crashing.
  static QString textOf(QWidget* dialog, const char* name) {
    auto* label = dialog ? dialog->findChild<QLabel*>(qs(name)) : nullptr;
    return label ? label->text() : QString();
  }
  // Returns once the dialog has gone, so the next lookup cannot find the old one. A failed assert
  // in here leaves only this helper, and the calling test runs on.
  void answer(QWidget* d, bool confirm) {
    ASSERT_NE(d, nullptr);
    click(d->findChild<ButtonContainer*>(confirm ? qs("confirmButton") : qs("cancelButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return this->dialog(0) == nullptr; }, 2000));
  }

  // The switcher opened over the page; the task ends when it closes.
  MobileCartSwitcherBottomSheet* openSheet() {
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    // Replaces the task of the previous opening, so wait for that sheet to close before opening
    // another.
    sheetTask_.emplace(MobileCartSwitcherBottomSheet::show(page, cart));
    MobileCartSwitcherBottomSheet* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          found = root->findChild<MobileCartSwitcherBottomSheet*>();
          return found && found->isVisible();
        },
        2000);
    return found;
  }
  // Depth 1 is the page alone; an open sheet makes it 2.
  bool sheetClosed() {
    return QTest::qWaitFor([&] { return root->depth() == 1; }, 2000);
  }

  std::optional<QCoro::Task<>> sheetTask_;
};

TEST_F(MobileCartSwitchTest, TheStripNumbersCartsFromOneAndSwitchesAndAdds) {
  auto* s = strip();
  EXPECT_EQ(tabsOf(s), QStringList{qs("1*")}) << "one cart: no close icon";
  click(s->addButton());
  click(s->addButton());
  ASSERT_EQ(tabsOf(s), QStringList({qs("1x"), qs("2x"), qs("3*x")}));
  // The tabs are fetched anew for every step, because a change of carts or of the active one
  // rebuilds the strip.
  click(s->tabs()[0]->face());
  EXPECT_EQ(tabsOf(s), QStringList({qs("1*x"), qs("2x"), qs("3x")}));
  EXPECT_EQ(cart->activeCartId(), idAt(0));
  // The active tab is orange with white text.
  auto* active = s->tabs()[0];
  EXPECT_EQ(active->face()->fill(), QColor::fromRgba(AppColors::primary));
  EXPECT_EQ(active->numberLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_TRUE(active->numberLabel()->font().bold());
  EXPECT_FALSE(s->tabs()[1]->numberLabel()->font().bold());
}

TEST_F(MobileCartSwitchTest, DeletingACartLeavesTheEnginesActiveCart) {
  struct Case {
    const char* name;
    int active;           // the active cart before, by position
    int removed;          // the cart deleted, by position
    int carts;            // open before
    // Counted before the deletion, as the later positions move down. In the first row carts 0, 1
    // and 2 are open and 1 is both active and deleted, so the cart that was at 2 takes over.
    int resultingActive;  // by position before the deletion
  };
  const Case cases[] = {
      {"the active one", 1, 1, 3, 2},
      {"another one", 0, 1, 3, 2},
      {"the only other one", 0, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetCarts();
    while (static_cast<int>(cart->state().carts->size()) < c.carts) cart->add(CreateNewCartEvent{});
    ASSERT_EQ(static_cast<int>(cart->state().carts->size()), c.carts);
    // Both ids must be read before the click, while the positions still match the table.
    const QString expected = idAt(c.resultingActive);
    const QString removed = idAt(c.removed);
    // Creating carts has left the last one active, so the case's own choice is set explicitly.
    cart->add(UpdateActiveCardIdEvent{idAt(c.active)});
    auto* s = strip();
    click(s->tabs()[static_cast<size_t>(c.removed)]->closeButton());
    answer(dialog(), true);
    EXPECT_EQ(cart->activeCartId(), expected);
    ASSERT_EQ(static_cast<int>(s->tabs().size()), c.carts - 1);
    for (auto* tab : s->tabs()) EXPECT_NE(tab->cartId(), removed);
    for (auto* tab : s->tabs()) EXPECT_EQ(tab->active(), tab->cartId() == expected);
    // With two carts before, one is left, and a single cart offers no close icon.
    if (c.carts == 2) EXPECT_EQ(s->tabs()[0]->closeButton(), nullptr);
    // Otherwise this strip would stay mounted and follow the next case's carts as well.
    delete s;
  }
}

TEST_F(MobileCartSwitchTest, TheQuestionCountsTheLinesAtTheTapAndCancelKeepsTheCart) {
  auto* s = strip();
  cart->add(CreateNewCartEvent{});  // cart 2 active and empty
  click(s->tabs()[1]->closeButton());
  QWidget* d = dialog();
  EXPECT_EQ(textOf(d, "confirmTitle"), qs("Delete Order 2?"));
  EXPECT_EQ(textOf(d, "confirmMessage"),
            qs("This order is empty. Are you sure you want to remove it?"));
  answer(d, false);
  EXPECT_EQ(cart->state().carts->size(), 2u) << "Cancel deletes nothing";

  // Since adding lines leaves this count alone, the 3 in the next question cannot stem from the
  // time the tab was built. It adds up quantities, 2 and 1, not lines.
  const int rebuilt = s->rebuilds();
  addLine("tea", 1000, 2);
  addLine("cake", 500, 1);
  EXPECT_EQ(s->rebuilds(), rebuilt) << "lines do not rebuild the strip";
  click(s->tabs()[1]->closeButton());
  d = dialog();
  EXPECT_EQ(textOf(d, "confirmMessage"),
            qs("This order contains 3 items. Deleting it will permanently remove these items. "
               "This action cannot be undone."));
  answer(d, false);
}

TEST_F(MobileCartSwitchTest, ADeleteConfirmedAfterTheCountFellToOneDoesNothing) {
  auto* s = strip();
  cart->add(CreateNewCartEvent{});
  const QString first = idAt(0);
  click(s->tabs()[0]->closeButton());
  QWidget* d = dialog();
  ASSERT_NE(d, nullptr);
  // The question about the first cart is still open while its neighbour goes, so the confirmation
  // arrives when only one cart is left.
  cart->add(RemoveCardEvent{idAt(1)});  // another view removed the other cart
  ASSERT_EQ(cart->state().carts->size(), 1u);
  answer(d, true);
  ASSERT_EQ(cart->state().carts->size(), 1u);
  // The count alone would also be 1 if the cart had been deleted and replaced by an empty one; the
  // id rules that out.
  EXPECT_EQ(idAt(0), first);
}

TEST_F(MobileCartSwitchTest, TheStripWorksByKeyboardAndReads) {
  auto* s = strip();
  threeCarts();
  s->tabs()[0]->face()->setFocus(Qt::TabFocusReason);
  // Keys are sent to whichever widget has the focus, so each step also depends on the focus move
  // before it. Right and Left move it between tabs, Return activates the focused cart.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), s->tabs()[1]->face());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(cart->activeCartId(), idAt(1));
  // The rebuilt strip hands the focus to the same cart's tab.
  ASSERT_EQ(QApplication::focusWidget(), s->tabs()[1]->face());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), s->tabs()[0]->face());
  // Delete goes by the focused tab: the question names Order 1, while Return last chose cart 2.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  QWidget* d = dialog();
  EXPECT_EQ(textOf(d, "confirmTitle"), qs("Delete Order 1?"));
  answer(d, false);
  EXPECT_EQ(lowContrastTexts(s), QStringList());
}

TEST_F(MobileCartSwitchTest, TheSheetListsCartsAndClosesOnARow) {
  threeCarts();
  addLine("tea", 1000, 3);  // on cart 3, the active one
  auto* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->title()->text(), qs("Order (3)"));
  QStringList rows;
  // Builds one string per row, so a single comparison covers title, count, active mark and trash.
  // Zero reads "0 item", three reads "3 items".
  for (const auto& row : sheet->rows())
    rows << row.title->text() + qs(" | ") + row.count->text() + (row.active ? qs(" *") : qs("")) +
                (row.trash ? qs(" trash") : qs(""));
  EXPECT_EQ(rows, QStringList({qs("Order 1 | 0 item trash"), qs("Order 2 | 0 item trash"),
                               qs("Order 3 | 3 items * trash")}));
  EXPECT_EQ(lowContrastTexts(sheet), QStringList());

  const QString active = cart->activeCartId();
  click(sheet->rows()[2].face);
  ASSERT_TRUE(sheetClosed()) << "the active row only closes";
  EXPECT_EQ(cart->activeCartId(), active);

  // Every way of choosing closes the sheet, so each needs a fresh one and the earlier pointer must
  // not be used again.
  sheet = openSheet();
  click(sheet->rows()[0].face);
  ASSERT_TRUE(sheetClosed());
  EXPECT_EQ(cart->activeCartId(), idAt(0));

  sheet = openSheet();
  click(sheet->addRow());
  ASSERT_TRUE(sheetClosed());
  EXPECT_EQ(cart->state().carts->size(), 4u);
  // Three carts were open, so the added one sits at position 3 and is active.
  EXPECT_EQ(cart->activeCartId(), idAt(3));
}

TEST_F(MobileCartSwitchTest, TheSheetsTrashAsksAndTheSheetStaysWithTheNewList) {
  cart->add(CreateNewCartEvent{});
  auto* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  const QString removed = idAt(0);
  click(sheet->rows()[0].trash);
  QWidget* d = dialog();
  EXPECT_EQ(textOf(d, "confirmTitle"), qs("Delete Order 1?"));
  answer(d, true);
  EXPECT_EQ(cart->state().carts->size(), 1u);
  // The page and the sheet: the dialog has gone and the sheet beneath it remains, so the same
  // pointer can be read for the new list.
  EXPECT_EQ(root->depth(), 2) << "the sheet stays open";
  ASSERT_EQ(sheet->rows().size(), 1u);
  EXPECT_NE(sheet->rows()[0].cartId, removed);
  EXPECT_EQ(sheet->rows()[0].trash, nullptr) << "one cart: no trash";
  EXPECT_EQ(sheet->title()->text(), qs("Order (1)"));
}

TEST_F(MobileCartSwitchTest, ARowShowsItsCartsSubTotalLessItsDiscount) {
  struct Case {
    const char* name;
    bool pricesIncludeTax;
  };
  for (const Case c : {Case{"tax added", false}, Case{"tax included", true}}) {
    SCOPED_TRACE(c.name);
    // Set before the carts are filled, so that both are priced under the case's tax mode.
    cartSettings->pricesIncludeTax = c.pricesIncludeTax;
    resetCarts();
    // The parked cart: 1000 less a discount of 200, taxed at 10 %, with a fee.
    Product tea = line("tea", 1000, 1);
    tea.tax = 10;
    // Tax at 10 % on 1000: added on top it is 100; contained in the price it is 1000 - 1000 / 1.1
    // = 90.9, rounded to 91.
    tea.taxAmount = c.pricesIncludeTax ? 91 : 100;
    cart->add(AddItemEvent{tea, false, {}});
    // Stands in for the pricing call and answers 200 to any request, so the discount's own
    // percentage plays no part in the sums.
    cartInteractor->pricingAnswer = [](const ApplyDiscountRequest&) {
      return BaseResponse<ApplyDiscountRes>{.data = ApplyDiscountRes{.discountedAmount = 200},
                                            .isSuccess = true};
    };
    cart->add(UpdateDiscountEvent{percentDiscount("d1", "Ten")});
    const QString parked = cart->activeCartId();
    // Makes sure the discount has arrived before the cart is parked; without it the amounts below
    // would prove nothing.
    ASSERT_EQ(cart->activeCart().discountAmount, 200);
    cart->add(CreateNewCartEvent{});
    addLine("cake", 450, 2);

    const OrderSummaryRows parkedRows = cart->summaryRows(parked);
    EXPECT_EQ(cart->summaryRows(cart->activeCartId()), cart->summaryRows());
    EXPECT_NE(parkedRows, cart->summaryRows()) << "each cart its own rows";
    // 1000 less the discount of 200. The tax of 100 is left out of the row.
    if (!c.pricesIncludeTax) EXPECT_EQ(cartRowAmount(*cart, parked), 800) << "no tax, no fee";
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rows().size(), 2u);
    EXPECT_EQ(sheet->rows()[0].amount->text(),
              formatCurrency(parkedRows.subTotal - parkedRows.discount));
    const OrderSummaryRows activeRows = cart->summaryRows();
    EXPECT_EQ(sheet->rows()[1].amount->text(),
              formatCurrency(activeRows.subTotal - activeRows.discount));
    EXPECT_EQ(activeRows.subTotal, 900);
    // Closes the sheet without choosing a row, so the active cart is unchanged. The wait after it
    // keeps the next case from finding this sheet.
    root->pop();
    ASSERT_TRUE(sheetClosed());
  }
}

class MobileCartSwitchShots : public MobileCartSwitchTest,
                              public testing::WithParamInterface<QSize> {};

TEST_P(MobileCartSwitchShots, StripAndSheetWithThreeCarts) {
  zelmora_test::ScopedCompactLayout compact;
  // Replaces the size set by the fixture's constructor with that of the current run.
  zelmora_test::useWindowSize(root, GetParam());
  threeCarts();
  addLine("tea", 1000, 3);
  strip();
  zelmora_test::edgeShot(root, qs("mobile_cart_tab_strip"));
  auto* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // Once it has slid and faded in: no fade left on it or its frame.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Climbs from the sheet to the window, since a fade on any parent in between would also
        // tint the picture.
        for (QWidget* w = sheet; w && w != root; w = w->parentWidget())
          if (w->graphicsEffect()) return false;
        return true;
      },
      2000));
  zelmora_test::edgeShot(root, qs("mobile_cart_switcher_sheet"));
}

// Runs the test once per phone size, with the size in the test's name.
INSTANTIATE_TEST_SUITE_P(Phones, MobileCartSwitchShots,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora::cart_view_test
