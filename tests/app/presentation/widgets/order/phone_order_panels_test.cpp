// The phone order footer and its floating chips over the real sale and gift-card carts: the
// footer's parts and looks as a table, a long dong total at the smallest phone, the chips' text
// sources and default actions through recorded sheets, one sheet for a double tap, the
// information sheet of a tax-inclusive cart, the keyboard walk, contrast and pictures.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/data/models/product_ext.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/fit_label.h"
#include "app/presentation/widgets/order/float_button_group_info_mobile_widget.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using cart_test::line;
using cart_test::qs;

// Opaque ARGB, used here solely to prove that white text on it stays under 4.5:1; the face the
// footer is expected to have comes from AppColors::primary.
constexpr QRgb kDesignOrange = 0xFFFB7331;

// The top of `part` within `footer`.
int topIn(QWidget* part, QWidget* footer) {
  // mapTo needs `footer` to be an ancestor of `part`, so a part can be measured only once it has
  // been laid out inside the footer.
  return part->mapTo(footer, QPoint(0, 0)).y();
}

// One page serves the four cases. Each pass builds its own column and footer, checks places,
// texts, colours and taps, then removes both so that the next pass starts from a page without a
// layout.
TEST(PhoneFooterTest, PartsLooksAndTapsFollowTheConfigAndButtons) {
  zelmora_test::ScopedCompactLayout compact;
  zelmora_test::ScopedThrottleClock throttle;
  QWidget page;
  zelmora_test::useWindowSize(&page, {390, 844});
  // The footer's own height begins with this band, so a part's top is the band plus the design
  // margin: with the strip hidden the second button starts 8 + 16 design units below the footer's
  // top edge.
  const int band = Scale::px(Scale::w(8));  // the upward shadow
  struct Case {
    const char* what;
    bool hideAdvanceInfo;
    bool mainDisabled;
    int topMargin;
  } cases[] = {
      {"strip, enabled", false, false, 12},
      {"strip, disabled", false, true, 12},
      {"no strip, enabled", true, false, 16},
      {"no strip, disabled", true, true, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counters live inside the loop, so each case counts from zero. The footer's callbacks
    // hold references to them, which is why the footer has to be deleted before the pass ends.
    int mainTaps = 0, secondTaps = 0, feeTaps = 0, discountTaps = 0;
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare height of the 844 px page and pushes the footer to the bottom.
    column->addStretch(1);
    // Amounts are in cents: 4250 has to read $42.50. No extra fee or discount is given, which is
    // what the zero texts of the strip's cells rest on.
    auto* footer = new BottomOrderInfoMobileWidgetV2(
        {.orderInfo = {.total = 4250, .itemCount = 3},
         .mainButton = {.onTap = [&] { ++mainTaps; }, .isDisabled = c.mainDisabled},
         .secondButton = {.onTap = [&] { ++secondTaps; }},
         .config = {.hideAdvanceInfo = c.hideAdvanceInfo},
         .onExtraFee = [&] { ++feeTaps; },
         .onDiscount = [&] { ++discountTaps; }});
    column->addWidget(footer);
    page.show();
    // Positions and heights are read only after the window is exposed, when the layout has placed
    // the parts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    EXPECT_EQ(footer->strip() != nullptr, !c.hideAdvanceInfo);
    // The topmost part depends on the case: the strip where it is shown, else the second button.
    // The expected margin changes with it, 12 units over the strip and 16 over the button.
    QWidget* first =
        c.hideAdvanceInfo ? static_cast<QWidget*>(footer->secondButton()) : footer->strip();
    EXPECT_EQ(topIn(first, footer), band + Scale::px(Scale::w(c.topMargin)));
    // What remains under the main button: the footer's height less the button's bottom edge, which
    // has to be the 12 unit bottom margin.
    EXPECT_EQ(
        footer->height() - (topIn(footer->mainButton(), footer) + footer->mainButton()->height()),
        Scale::px(Scale::w(12)));
    // strip() is null when the advance information is hidden, so its cells are touched only inside
    // this branch.
    if (footer->strip()) {
      // Absent amounts are zero; the discount is negated in green, the fee grey.
      EXPECT_EQ(footer->extraFeeCell()->amountText(), u"$0.00"_s);
      EXPECT_EQ(footer->discountCell()->amountText(), u"$0.00"_s);
      EXPECT_EQ(footer->discountCell()->amount()->palette().color(QPalette::WindowText),
                color(AppColors::success));
      // The two cells are tapped one right after the other with no step of the throttle clock, and
      // both taps have to count.
      QTest::mouseClick(footer->extraFeeCell(), Qt::LeftButton);
      QTest::mouseClick(footer->discountCell(), Qt::LeftButton);
      EXPECT_EQ(std::pair(feeTaps, discountTaps), std::pair(1, 1));
    }
    EXPECT_EQ(footer->totalCaption()->fullText(), u"Total amount"_s);
    EXPECT_EQ(footer->totalText(), u"$42.50"_s) << "the total shows also when disabled";
    EXPECT_EQ(footer->mainTitle(), u"Payment"_s);
    EXPECT_EQ(footer->secondTitle(), u"Clear order"_s);
    EXPECT_EQ(footer->mainButton()->height(), Scale::px(Scale::w(54)));
    // The caption, the total and the title share one ink: dark grey on the light disabled face,
    // white on the primary one. The contrast check further down uses the same value.
    const QColor ink = c.mainDisabled ? QColor(0xFF4E5A65) : QColor(Qt::white);
    for (FitLabel* text : {footer->totalCaption(), footer->totalLabel(), footer->mainTitleLabel()})
      EXPECT_EQ(text->palette().color(QPalette::WindowText), ink)
          << text->objectName().toStdString();
    EXPECT_EQ(footer->mainButton()->faceColor(),
              c.mainDisabled ? QColor(0xFFE9EAEC) : color(AppColors::primary));
    // The design's orange fails 4.5:1 under white; the deepened face the tablet uses passes.
    EXPECT_LT(contrastRatio(0xFFFFFFFF, kDesignOrange), 4.5);
    // Checked for both faces, since a disabled button still shows the total and so still has to be
    // readable.
    EXPECT_GE(contrastRatio(ink.rgb(), footer->mainButton()->faceColor().rgb()), 4.5);
    EXPECT_EQ(footer->secondButton()->faceColor(), QColor(0xFFFDEFE9));

    QTest::mouseClick(footer->mainButton(), Qt::LeftButton);
    // Moves the test's throttle clock by 300 ms without waiting, so the tap just made cannot hold
    // back the next one, on the second button here or in the following case.
    throttle.clock->advance(300ms);
    QTest::mouseClick(footer->secondButton(), Qt::LeftButton);
    throttle.clock->advance(300ms);
    // The disabled main button swallows its tap, while the second button works in all four cases.
    EXPECT_EQ(mainTaps, c.mainDisabled ? 0 : 1);
    EXPECT_EQ(secondTaps, 1);
    EXPECT_TRUE(zelmora_test::cutTexts(&page).isEmpty())
        << zelmora_test::cutTexts(&page).join(u"; "_s).toStdString();
    EXPECT_TRUE(cart_view_test::lowContrastTexts(&page).isEmpty())
        << cart_view_test::lowContrastTexts(&page).join(u"; "_s).toStdString();
    // The page outlives the pass. The footer goes first, then the column, because a widget holds
    // one layout at a time and would not take the next case's column while this one is installed.
    page.hide();
    delete footer;
    delete column;
  }

  // A disabled second button greys its label too; given titles and colours are used.
  BottomOrderInfoMobileWidgetV2 other(
      {.mainButton = {.title = u"Place order"_s},
       .secondButton = {.title = u"Save change"_s,
                        .textColor = color(AppColors::primary),
                        .backgroundColor = color(AppColors::primaryLight),
                        .isDisabled = true}});
  // This footer is never shown: titles, ink and face can be read right after construction.
  EXPECT_EQ(other.mainTitle(), u"Place order"_s);
  EXPECT_EQ(other.secondTitle(), u"Save change"_s);
  // Being disabled wins over the colours given: the label turns grey although primary was passed,
  // and the face is the disabled colour instead of primaryLight.
  EXPECT_EQ(other.secondTitleLabel()->palette().color(QPalette::WindowText), QColor(0xFF4E5A65));
  EXPECT_EQ(other.secondButton()->faceColor(), color(AppColors::disabled));
}

// The footer and chips of a phone cart at both phone sizes, in dollars and in dong: a long total
// shrinks and is read whole, nothing is cut, every text reads.
TEST(PhoneFooterTest, LongTotalsShrinkAndNothingIsCutAtBothPhoneSizes) {
  zelmora_test::ScopedCompactLayout compact;
  // Carries the currency the amounts are formatted in; each case switches it through currency_.
  FakeUtilsContext utils;
  struct Case {
    Currency currency;
    double total;
    double discount;
    QString shown;
    const char* stem;
  } cases[] = {
      {Currency::usd, 1234567, 50000, u"$12,345.67"_s, "phone_order_footer_usd"},
      {Currency::vnd, 123456789000, 5000000, u"1.234.567.890\u00A0đ"_s, "phone_order_footer_vnd"},
  };
  for (const Case& c : cases) {
    // Set before the widgets are built, so that their texts are formed in this case's currency
    // from the start.
    utils.currency_ = c.currency;
    for (const QSize size : zelmora_test::kPhoneWindowSizes) {
      SCOPED_TRACE(testing::Message() << c.stem << " " << size.width());
      // A fresh page for each size; it owns the column, chips and footer and takes them down at
      // the end of the pass.
      QWidget page;
      page.setStyleSheet(Theme::styleSheet());
      zelmora_test::useWindowSize(&page, size);
      auto* column = new QVBoxLayout(&page);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(0);
      column->addStretch(1);
      // The chips get no carts here; the customer name passed in is enough to fill the chip.
      auto* chips = new FloatButtonGroupInfoMobileWidget({}, {.customerName = u"Minh Khai"_s});
      column->addWidget(chips);
      auto* footer = new BottomOrderInfoMobileWidgetV2({.orderInfo = {.total = c.total,
                                                                      .itemCount = 2,
                                                                      .extraFee = 2000,
                                                                      .discount = c.discount},
                                                        .mainButton = {.title = u"Place order"_s}});
      column->addWidget(footer);
      page.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
      // First the text the footer means to show, then the text its label really holds: were the
      // label to shorten it, the second check would differ from the first.
      EXPECT_EQ(footer->totalText(), c.shown);
      EXPECT_EQ(footer->totalLabel()->text(), c.shown) << "never cut";
      // Shrinking has a floor: a long total may get smaller, but not below the theme's least
      // readable size.
      EXPECT_GE(footer->totalLabel()->fittedPixelSize(), Theme::kMinTextPixels);
      // Measures the full string in the label's current font against the room inside its margins,
      // which shows that the total fits as well as being uncut.
      EXPECT_GE(footer->totalLabel()->contentsRect().width(),
                footer->totalLabel()->fontMetrics().horizontalAdvance(c.shown));
      zelmora_test::edgeShot(&page, QString::fromLatin1(c.stem));
      EXPECT_TRUE(cart_view_test::lowContrastTexts(&page).isEmpty())
          << cart_view_test::lowContrastTexts(&page).join(u"; "_s).toStdString();
    }
  }
}

// Each opening of a recorded sheet waits until the test closes it, then answers what was set.
template <typename T>
QCoro::Task<T> answerWhenClosed(std::shared_ptr<zelmora_test::CoroGate> gate, T answer) {
  // The gate and the answer are parameters by value, so the coroutine's frame keeps its own
  // copies. The gate lives on after close() has let go of it, and the answer is fixed when the
  // sheet opens: setting another one later affects only the next opening.
  co_await gate->wait();
  co_return answer;
}

// Sheets that open no window. Each opening is counted and its argument kept; the customer and note
// sheets then wait on a gate until the test calls close(). There is one gate slot, so a second
// sheet opened before close() would replace the gate and leave the first one waiting.
struct RecordedSheets {
  int customerOpened = 0, noteOpened = 0, infoOpened = 0;
  // Empty both before the first opening and when the chip passed nothing, so a test has to read
  // these together with the counters.
  std::optional<QString> customerKey, noteGiven;
  // An empty answer means the sheet was dismissed; a value means it was confirmed with it.
  std::optional<Customer> customerAnswer;
  std::optional<QString> noteAnswer;
  std::optional<OrderInfoBottomSheet::Params> infoGiven;
  // The gate of the sheet now open, null when none is waiting.
  std::shared_ptr<zelmora_test::CoroGate> open;

  // The lambdas keep a pointer to this object, so it has to outlive the widget that receives them.
  ChipSheets sheets() {
    ChipSheets s;
    s.customer = [this](QWidget*, std::optional<QString> key) {
      ++customerOpened;
      customerKey = std::move(key);
      open = std::make_shared<zelmora_test::CoroGate>();
      return answerWhenClosed(open, customerAnswer);
    };
    s.note = [this](QWidget*, std::optional<QString> note) {
      ++noteOpened;
      noteGiven = std::move(note);
      open = std::make_shared<zelmora_test::CoroGate>();
      return answerWhenClosed(open, noteAnswer);
    };
    // This sheet needs no close(): it hands back the task of an inner coroutine that ends at once.
    // The inner lambda captures nothing, so its task does not depend on the temporary it was
    // called on.
    s.information = [this](QWidget*, OrderInfoBottomSheet::Params figures) -> QCoro::Task<> {
      ++infoOpened;
      infoGiven = std::move(figures);
      return []() -> QCoro::Task<> { co_return; }();
    };
    return s;
  }
  void close() {
    // The slot is emptied before the gate opens, because opening it can run the chip's
    // continuation at once. A sheet opened from there keeps its new gate, and a second close()
    // finds nothing to do.
    if (auto gate = std::exchange(open, nullptr)) gate->open();
  }
};

// An empty `first` gives a customer without a name, which the chip then shows by its phone number.
Customer customerNamed(const char* id, const char* first, const char* phone) {
  Customer c;
  c.id = qs(id);
  c.firstName = qs(first);
  c.phoneNumber = qs(phone);
  return c;
}

// Adds to the cart fixture what the chips need: a gift-card cart, recorded sheets and a page to
// hold them. Both carts are always passed, so a test that shows the text of the wrong one is
// noticed.
class PhoneChipsTest : public cart_test::CartFixture {
 protected:
  FloatButtonGroupInfoMobileWidget* chips(FloatButtonGroupInfoMobileWidget::Params params) {
    auto* w = new FloatButtonGroupInfoMobileWidget(
        {.cart = bloc, .gcCart = gcCart, .sheets = recorded.sheets()}, std::move(params), &page);
    // The page has no layout, so the group gets its size by hand: the full 390 px width at a
    // height of 64.
    page.resize(390, 120);
    w->resize(390, 64);
    page.show();
    return w;
  }
  static void tap(QWidget* w) {
    // A failed ASSERT leaves only this helper, so a missing chip is reported without a click on
    // null, and the test itself carries on.
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
  }

  zelmora_test::ScopedDesignScale scale;
  std::shared_ptr<GCCartBloc> gcCart = std::make_shared<GCCartBloc>(nullptr, nullptr);
  // Declared before the page on purpose: members are destroyed in reverse order, so the page and
  // its chips go first, while the sheets they point to still exist.
  RecordedSheets recorded;
  QWidget page;
};

// Follows one sale cart through picking, picking again, dismissing, switching carts, clearing and
// editing the note. After each step the chip's text and the cart have to agree.
TEST_F(PhoneChipsTest, TheCustomerChipShowsTheCartsCustomerAndItsDefaultsActOnTheSaleCart) {
  auto* group = chips({});
  EXPECT_EQ(group->customerText(), u"Customer"_s);
  // isVisibleTo asks whether the icon would show if the group did, so the answer does not depend
  // on the window being on screen yet.
  EXPECT_FALSE(group->customerClose()->isVisibleTo(group));
  ASSERT_NE(group->noteChip(), nullptr);
  ASSERT_NE(group->infoChip(), nullptr);

  // A customer without a name reads as its phone, the cart's info text.
  recorded.customerAnswer = customerNamed("c1", "", "+14155550100");
  // The answer has to be set before the tap, since the sheet copies it as it opens.
  tap(group->customerChip());
  EXPECT_EQ(recorded.customerOpened, 1);
  // The cart holds no customer yet, so the picker opens with nothing preselected.
  EXPECT_EQ(recorded.customerKey, std::nullopt);
  recorded.close();
  // Read straight after close(), with no event loop in between: the answer reaches the cart within
  // that call.
  ASSERT_TRUE(bloc->customer());
  EXPECT_EQ(bloc->customer()->id, qs("c1"));
  EXPECT_EQ(group->customerText(), bloc->customer()->info());
  // The literal text beside info() pins the format too: +14155550100 reads +1 (415)-555-0100.
  EXPECT_EQ(group->customerText(), u"+1 (415)-555-0100"_s);
  EXPECT_TRUE(group->customerClose()->isVisibleTo(group));

  // Picking the customer the cart holds keeps it (the cart would drop one sent again); a
  // dismissed picker changes nothing.
  tap(group->customerChip());
  // The second opening receives the id of the customer held, and the answer is still that same
  // customer.
  EXPECT_EQ(recorded.customerKey, qs("c1"));
  recorded.close();
  // With the answer emptied, the next sheet ends as dismissed.
  recorded.customerAnswer.reset();
  tap(group->customerChip());
  recorded.close();
  ASSERT_TRUE(bloc->customer());
  EXPECT_EQ(bloc->customer()->id, qs("c1"));

  // Another cart becomes active: the chip follows it, and back.
  const QString first = bloc->activeCartId();
  bloc->add(CreateNewCartEvent{});
  ASSERT_NE(bloc->activeCartId(), first);
  EXPECT_EQ(group->customerText(), u"Customer"_s);
  // The first cart kept its customer while another was active, so going back brings the phone
  // number back to the chip.
  bloc->add(UpdateActiveCardIdEvent{first});
  EXPECT_EQ(group->customerText(), u"+1 (415)-555-0100"_s);

  // The close icon sends the cart no customer.
  tap(group->customerClose());
  EXPECT_EQ(bloc->customer(), std::nullopt);
  EXPECT_EQ(group->customerText(), u"Customer"_s);
  EXPECT_FALSE(group->customerClose()->isVisibleTo(group));
  // Three is the number of taps on the chip itself so far; the close icon sits inside it, and its
  // click must not count as a fourth.
  EXPECT_EQ(recorded.customerOpened, 3) << "the close icon opens no picker";

  // The note: a dismissed sheet keeps the note, a confirmed one replaces it.
  bloc->add(UpdateNoteEvent{u"no ice"_s});
  tap(group->noteChip());
  // The sheet starts from the cart's present note. No answer has been set, so closing it counts as
  // a dismissal.
  EXPECT_EQ(recorded.noteGiven, u"no ice"_s);
  recorded.close();
  EXPECT_EQ(bloc->note(), u"no ice"_s);
  recorded.noteAnswer = u"extra hot"_s;
  tap(group->noteChip());
  recorded.close();
  EXPECT_EQ(bloc->note(), u"extra hot"_s);
}

// The hold covers the whole group and keyboard presses as well: while the customer sheet waits,
// another tap, Return and a tap on the note chip are all dropped.
TEST_F(PhoneChipsTest, AChipTappedAgainWhileItsSheetIsOpenOpensNoOther) {
  auto* group = chips({});
  tap(group->customerChip());
  tap(group->customerChip());
  QTest::keyClick(group->customerChip(), Qt::Key_Return);
  tap(group->noteChip());
  EXPECT_EQ(recorded.customerOpened, 1);
  EXPECT_EQ(recorded.noteOpened, 0);
  recorded.close();
  tap(group->noteChip());
  EXPECT_EQ(recorded.noteOpened, 1) << "once closed, the chips open sheets again";
  recorded.close();

  // A caller's own action is held the same way until the task it returned ends.
  zelmora_test::CoroGate callerSheet;
  int own = 0;
  // The count goes up before the wait, so a second tap let through would show at once. Two taps
  // leave it at 1; after the gate opens, the next tap makes it 2.
  group->setParams({.onAddCustomer = [&]() -> QCoro::Task<> {
    ++own;
    co_await callerSheet.wait();
  }});
  tap(group->customerChip());
  tap(group->customerChip());
  EXPECT_EQ(own, 1);
  callerSheet.open();
  tap(group->customerChip());
  EXPECT_EQ(own, 2);
  EXPECT_EQ(recorded.customerOpened, 1) << "the caller's action replaced the default";
}

TEST_F(PhoneChipsTest, TheTextComesFromTheNameGivenElseTheGiftCardCartWhenAsked) {
  // The sale cart has a customer from the start, so reading the wrong cart would show "Lan"
  // instead of the plain caption.
  bloc->add(UpdateCustomerCartEvent{customerNamed("c1", "Lan", "+1")});
  auto* group = chips({.isGiftCard = true, .showNote = false, .showInfo = false});
  EXPECT_EQ(group->noteChip(), nullptr);
  EXPECT_EQ(group->infoChip(), nullptr);
  EXPECT_EQ(group->customerText(), u"Customer"_s) << "the gift-card cart has none";
  gcCart->add(UpdateCustomerGCEvent{customerNamed("g1", "Mai", "+2")});
  // The test allows the gift-card cart's change up to a second to reach the chip, whereas changes
  // of the sale cart are read at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return group->customerText() == u"Mai"_s; }, 1000));
  bloc->add(UpdateCustomerCartEvent{});
  EXPECT_EQ(group->customerText(), u"Mai"_s) << "the sale cart is not followed";
  // Its default clear still acts on the sale cart: the gift-card screen passes its own.
  bloc->add(UpdateCustomerCartEvent{customerNamed("c1", "Lan", "+1")});
  // The close icon shows because of the gift-card customer, yet the default clear empties the sale
  // cart and leaves "Mai" where it is.
  tap(group->customerClose());
  EXPECT_EQ(bloc->customer(), std::nullopt);
  EXPECT_TRUE(gcCart->state().customer);

  // A long name takes what the other chips leave and is cut there; the chips stay whole.
  group->setParams({.customerName = QString(u"Bartholomew "_s).repeated(4).trimmed()});
  // The new name is cut to the room it gets, so the pending layout work has to run before the
  // label is read.
  QCoreApplication::processEvents();
  auto* name = group->customerChip()->findChild<ElidedLabel*>(u"customerName"_s);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
  // The close icon's box, moved into the group's coordinates, has to lie wholly inside it: a long
  // name may not push the icon out.
  EXPECT_TRUE(group->rect().contains(
      QRect(group->customerClose()->mapTo(group, QPoint(0, 0)), group->customerClose()->size())));

  int removed = 0;
  group->setParams({.customerName = u"Order guest"_s, .onRemoveCustomer = [&] { ++removed; }});
  EXPECT_EQ(group->customerText(), u"Order guest"_s);
  // Both carts change here, one losing its customer and the other gaining one, to show that a name
  // given by the caller is tied to neither.
  gcCart->add(UpdateCustomerGCEvent{});
  bloc->add(UpdateCustomerCartEvent{customerNamed("c2", "Hoa", "+3")});
  EXPECT_EQ(group->customerText(), u"Order guest"_s) << "a given name follows no holder";
  tap(group->customerClose());
  EXPECT_EQ(removed, 1);
  ASSERT_TRUE(bloc->customer()) << "the caller's clear replaced the default";
}

// Where prices include tax the sheet shows the tax as included: the rows shown (sub-total, fee,
// discount) add up to the total the footer shows.
TEST_F(PhoneChipsTest, TheInformationSheetOfATaxInclusiveCartAddsUpToItsTotal) {
  // A service fee of 250 cents, required for dine-in and take-away alike, so it applies to
  // whichever kind of order the cart has. The answer is in place before InitCartEvent is sent.
  interactor->extraFeesAnswer = [] {
    ExtraFee fee;
    fee.id = qs("svc");
    fee.cents = 250;
    fee.dineInApplyType = fee.takeAwayApplyType = qs("REQUIRED");
    return BaseListResponse<ExtraFee>{.data = std::vector<ExtraFee>{fee}, .isSuccess = true};
  };
  bloc->add(InitCartEvent{});
  settings->pricesIncludeTax = true;
  Product tea = line("tea", 10800, 2);
  tea.tax = 8;
  // The prices are chosen so that the tax inside them is whole: 10800 is 10000 plus 8%, so 800;
  // 5350 is 5000 plus 7%, so 350. No rounding can blur the sums.
  tea.taxAmount = taxOfPrice(10800, 8, true);
  ASSERT_EQ(addLine(tea), qs("none"));
  Product cake = line("cake", 5350);
  cake.tax = 7;
  cake.taxAmount = taxOfPrice(5350, 7, true);
  ASSERT_EQ(addLine(cake), qs("none"));
  Discount d;
  d.id = qs("d1");
  d.discountType = DiscountType::cart;
  bloc->add(UpdateDiscountEvent{d});
  bloc->add(UpdateCustomerCartEvent{customerNamed("c1", "", "+14155550100")});
  bloc->add(UpdateNoteEvent{u"window seat"_s});
  // Guards the sum below: with a discount of zero it would hold even if the discount were left
  // out.
  ASSERT_GT(bloc->activeCart().discountAmount, 0);

  Navigator root;
  root.resize(390, 844);
  // The cart route is the first on the stack, so the sheet shows up as a depth of 2.
  root.open(std::make_unique<Route>(RouteSettings{u"cart"_s}, [] { return new QWidget; }));
  root.show();
  // Unlike the other tests, this one opens the real information sheet. The group sits in the
  // route's widget, so the context it hands over lies within this navigator.
  auto* group = new FloatButtonGroupInfoMobileWidget(
      {.cart = bloc,
       .sheets = {.information =
                      [](QWidget* context, OrderInfoBottomSheet::Params figures) {
                        return OrderInfoBottomSheet::show(context, std::move(figures));
                      }}},
      {}, root.top()->widget());
  group->show();
  tap(group->infoChip());
  ASSERT_TRUE(QTest::qWaitFor([&] { return root.depth() == 2; }, 2000));
  auto* sheet = root.top()->widget()->findChild<OrderInfoBottomSheet*>();
  ASSERT_NE(sheet, nullptr);

  const OrderSummaryRows rows = bloc->summaryRows();
  ASSERT_TRUE(rows.taxIncluded);
  // The tax is left out of the sum because it is already inside the sub-total; adding its row
  // would count it twice.
  EXPECT_DOUBLE_EQ(rows.subTotal + rows.extraFee - rows.discount, rows.total);
  EXPECT_EQ(rows.total, cartOrderInfo(*bloc).total) << "the footer's total";
  EXPECT_EQ(sheet->taxRow()->labelText(), t().common().taxIncluded());
  // The discount is the one row shown negated, which matches its minus sign in the sum above.
  const std::pair<MoneyRow*, QString> shown[] = {
      {sheet->subTotalRow(), formatCurrency(rows.subTotal)},
      {sheet->extraFeeRow(), formatCurrency(rows.extraFee)},
      {sheet->discountRow(), negatedMoney(rows.discount)},
      {sheet->taxRow(), formatCurrency(rows.tax)},
      {sheet->totalRow(), formatCurrency(rows.total)},
  };
  for (const auto& [row, amount] : shown) {
    SCOPED_TRACE(row->labelText().toStdString());
    EXPECT_EQ(row->amountText(), amount);
  }
  // The default names the customer by display name (a nameless one by its phone), with the
  // cart's note.
  EXPECT_EQ(sheet->customerRow()->amountText(), bloc->customer()->name());
  EXPECT_EQ(sheet->noteText(), u"window seat"_s);
}

TEST_F(PhoneChipsTest, TabWalksChipsThenFooterReturnPressesAndTheFocusShows) {
  installFocusFrame(*qApp);
  zelmora_test::ScopedThrottleClock throttle;
  // The remove icon is hidden without a customer, so one is set to make it a stop of the walk.
  bloc->add(UpdateCustomerCartEvent{customerNamed("c1", "Lan", "+1")});
  auto* column = new QVBoxLayout(&page);
  column->addStretch(1);
  int paid = 0, cleared = 0, fees = 0;
  auto* group =
      new FloatButtonGroupInfoMobileWidget({.cart = bloc, .sheets = recorded.sheets()}, {});
  auto* footer = new BottomOrderInfoMobileWidgetV2({.orderInfo = cartOrderInfo(*bloc),
                                                    .mainButton = {.onTap = [&] { ++paid; }},
                                                    .secondButton = {.onTap = [&] { ++cleared; }},
                                                    .onExtraFee = [&] { ++fees; }});
  column->addWidget(group);
  page.resize(390, 400);
  // Keyboard focus needs an active window, so the page is mounted on one before the walk begins.
  zelmora_test::mountOnActiveWindow(column, &page, footer);

  // The walk starts on the first chip and records it, so seven Tab presses give eight names, from
  // the customer chip to the main button.
  group->customerChip()->setFocus(Qt::TabFocusReason);
  QStringList walk{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < 7; ++i) {
    // The key goes to whichever widget has the focus now, so each step goes on from where the last
    // one ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    walk << now->objectName();
    ASSERT_NE(currentFocusFrame(), nullptr) << now->objectName().toStdString();
    // The frame has to be a child of the widget just reached, which shows that it moved along and
    // was not left on the previous one.
    EXPECT_EQ(currentFocusFrame()->parentWidget(), now);
    EXPECT_TRUE(currentFocusFrame()->isVisible());
  }
  EXPECT_EQ(walk,
            (QStringList{u"customerChip"_s, u"customerRemove"_s, u"noteChip"_s, u"infoChip"_s,
                         u"extraFeeCell"_s, u"discountCell"_s, u"secondButton"_s, u"mainButton"_s}))
      << walk.join(u", "_s).toStdString();

  const auto press = [](QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w, Qt::Key_Return);
  };
  press(footer->mainButton());
  throttle.clock->advance(300ms);
  press(footer->secondButton());
  press(footer->extraFeeCell());
  EXPECT_EQ((std::vector{paid, cleared, fees}), (std::vector{1, 1, 1}));
  press(group->infoChip());
  EXPECT_EQ(recorded.infoOpened, 1);
  ASSERT_TRUE(recorded.infoGiven);
  EXPECT_EQ(recorded.infoGiven->totalAmount, bloc->summaryRows().total);
  // The information sheet's task has already ended, so the note chip may open its sheet without a
  // close() in between.
  press(group->noteChip());
  EXPECT_EQ(recorded.noteOpened, 1);
  recorded.close();
  press(group->customerClose());
  EXPECT_EQ(bloc->customer(), std::nullopt) << "Return on the close icon clears the customer";
}

}  // namespace
}  // namespace zelmora
