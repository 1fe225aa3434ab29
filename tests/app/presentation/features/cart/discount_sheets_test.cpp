/*
 * Drives the discount and extra-fee sheets as a cashier would, by clicks and typed keys, over fake
 * interactors. Two plain tests check the list, tab and failure-text rules without a window; the
 * rest open a sheet on the fixture's root navigator and read its widgets, the cart, and the calls
 * the fakes recorded. Time in the sheet, the toasts and the loading overlay comes from one manual
 * scheduler, so a debounced search or a fading toast moves when a test advances it. What a sheet
 * shows at opening depends on the cart, the fakes' answers and the gates, so tests set these
 * first, open the sheet, then settle the event queue before looking. A test that opens a second
 * sheet closes the first one before it.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/common/network/http_error.h"
#include "app/presentation/features/cart/widgets/discount_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/discount_item_entry.h"
#include "app/presentation/features/cart/widgets/extra_fee_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/extra_fee_item_entry.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/widgets/order/coupon_bottom_sheet.h"
#include "app/presentation/widgets/order/discount_item_widget.h"
#include "app/presentation/widgets/order/extra_fee_item_widget.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::cart_view_test {
namespace {

using namespace std::chrono_literals;
using cart_test::line;
using zelmora_test::CoroGate;

// The minimum is in the same unit as a cart line's price: 50000 is met by lines of 20000 and 30000
// together.
Discount discount(const char* id, const char* name, std::optional<double> minimumSpend = {}) {
  return percentDiscount(id, name, minimumSpend);
}

// The flag alone moves a discount into the customer section; the value and the rest stay those of
// a plain discount.
Discount customerDiscount(const char* id, const char* name) {
  Discount d = discount(id, name);
  d.isCustomerDiscount = true;
  return d;
}

// Everything but the phone is derived from the code, so two calls with the same code give equal
// coupons. Tests rely on this when they compare the cart's coupon with a freshly built one.
Coupon coupon(const char* code, std::optional<QString> phone = std::nullopt) {
  Coupon c;
  c.id = qs("id-") + qs(code);
  c.couponCode = qs(code);
  c.name = qs("Coupon ") + qs(code);
  c.discountAction = DiscountAction::fixed_percent;
  c.discountValue = 5;
  c.customerPhone = std::move(phone);
  return c;
}

// A discount without an id becomes an empty string instead of being skipped, so the result keeps
// the length and order of the input.
QStringList idsOf(const std::vector<Discount>& list) {
  QStringList ids;
  for (const auto& d : list) ids << d.id.value_or(QString());
  return ids;
}

// The id is the same whatever the phone, so customers built here differ by phone alone.
Customer customerWithPhone(const char* phone) {
  Customer c;
  c.id = qs("cust-1");
  c.phoneNumber = qs(phone);
  return c;
}

// Checks discountList as a pure rule. A selected discount the shop's list lacks is put in front of
// what is already there, one after the other: with m1 manual and s1, s2 selected, s1 goes before
// m1 and s2 before s1, giving s2, s1, m1, d1, d2.
TEST(DiscountSheetRules, TheListPutsTheManualAndTheMissingSelectedDiscountsFirst) {
  DiscountState state;
  state.discounts =
      makeSharedList(std::vector{discount("d1", "Happy hour"), discount("d2", "Tea")});
  Discount manual = discount("m1", "Manual");
  manual.discountType = DiscountType::kiosk;
  struct Case {
    const char* name;
    std::optional<Discount> manual;
    std::vector<Discount> selected;
    const char* search;
    QStringList ids;
  };
  // In the search case d1 and d2 stay although neither name holds "cake": the search text filters
  // the missing selections, not the loaded list, which is taken as the answer to that search.
  // "Tea" (s3) is dropped, "Big CAKE day" matches despite its capitals.
  const std::vector<Case> cases = {
      {"shop order", std::nullopt, {}, "", {qs("d1"), qs("d2")}},
      {"manual first", manual, {}, "", {qs("m1"), qs("d1"), qs("d2")}},
      {"a listed selection stays in place",
       std::nullopt,
       {discount("d2", "Tea")},
       "",
       {qs("d1"), qs("d2")}},
      {"missing selections at the front, the last first",
       manual,
       {discount("s1", "Cake"), discount("s2", "Coffee")},
       "",
       {qs("s2"), qs("s1"), qs("m1"), qs("d1"), qs("d2")}},
      {"a search keeps only selections whose name holds it, any case",
       std::nullopt,
       {discount("s1", "Cake"), discount("s2", "Big CAKE day"), discount("s3", "Tea")},
       "cake",
       {qs("s2"), qs("s1"), qs("d1"), qs("d2")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state is shared by the cases, so the manual discount is overwritten each time; a case
    // without one clears what the case before it left.
    state.manualDiscount = c.manual;
    EXPECT_EQ(idsOf(discountList(state, c.selected, qs(c.search))), c.ids);
  }
  // The input mixes the two kinds on purpose: each section must keep the order its members had in
  // the list, c1 before c2.
  const auto sections = splitDiscounts(
      {customerDiscount("c1", "Vip"), discount("d1", "A"), customerDiscount("c2", "Vip 2")});
  EXPECT_EQ(idsOf(sections.customer), (QStringList{qs("c1"), qs("c2")}));
  EXPECT_EQ(idsOf(sections.others), QStringList{qs("d1")});
}

// A selected discount outweighs a coupon: the coupon tab comes first when the target has a coupon
// and nothing selected. The target is built up step by step, so the last check has both.
TEST(DiscountSheetRules, TheStartingTabAndTheCouponFailureTexts) {
  DiscountTarget target;
  EXPECT_EQ(startingDiscountTab(target), OrderDiscountTypeEnum::discount);
  target.coupon = coupon("SAVE");
  EXPECT_EQ(startingDiscountTab(target), OrderDiscountTypeEnum::coupon);
  target.selected = {discount("d1", "A")};
  EXPECT_EQ(startingDiscountTab(target), OrderDiscountTypeEnum::discount);

  // The near misses matter here. "coupon_expire" has its own text while "coupon_expired" falls
  // back to the not-found text, so a prefix match would break this. Connection failures and
  // unreadable answers ask for another try, since they say nothing about the code.
  const std::pair<const char*, const char*> texts[] = {
      {"error", "Coupon code not found!"},
      {"coupon_not_found", "Coupon code not found!"},
      {"HttpError [connectionError]: Connection refused",
       "Something went wrong, please try again!"},
      {"the answer of DiscountApi.getCoupon: not JSON", "Something went wrong, please try again!"},
      {"coupon_expire", "Coupon is invalid or has expired!"},
      {"coupon_expired", "Coupon code not found!"},
      {"\".\" cannot stand for a path segment", "Coupon code not found!"},
  };
  for (const auto& [error, shown] : texts)
    EXPECT_EQ(couponFailureText(qs(error)), qs(shown)) << error;
}

// Fixture for the sheet tests. It shows one sheet at a time on the rig's page, keeps the outcome
// of the latest one in `shown`, and supplies the clock for the sheet's own delays.
class DiscountSheetsTest : public CartViewRig {
 protected:
  // The schedulers are replaced before anything can start a toast or the overlay on real time. The
  // window must be active as well as exposed, because Qt gives keyboard focus to widgets of the
  // active window.
  DiscountSheetsTest() {
    ToastHost::setScheduler(timers);
    LoadingOverlay::setScheduler(timers);
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(root));
  }
  // Runs before the rig's members are destroyed, so a sheet a test left open is popped while the
  // cart, discount and user holders still exist. The toast and overlay schedulers are static and
  // would otherwise carry this test's timers into the next one.
  ~DiscountSheetsTest() override {
    if (shown && !shown->done) root->pop();
    LoadingOverlay::instance().hide();
    ToastHost::setScheduler(nullptr);
    LoadingOverlay::setScheduler(nullptr);
  }

  // Opens the discount sheet on the rig's holders. The sheet shares the test's scheduler, which is
  // what lets a test step through the search delay.
  DiscountBottomSheet* openDiscounts() {
    DiscountSheetDeps d;
    d.views = deps();
    d.timers = timers;
    // Stands in for the create-discount sheet: a request is noted in `created` with the approving
    // manager's id and nothing is opened.
    d.showCreateDiscount = [this](QWidget*, std::optional<QString> id) { return recordCreate(id); };
    auto* sheet = new DiscountBottomSheet(std::move(d));
    show(sheet, "Discount");
    return sheet;
  }
  // The optional choice is passed on untouched; without an argument the sheet gets no dine-in or
  // take-away value.
  ExtraFeeBottomSheet* openExtraFees(std::optional<bool> toGo = std::nullopt) {
    auto* sheet = new ExtraFeeBottomSheet(deps(), toGo);
    show(sheet, "Add new extra fee");
    return sheet;
  }
  // Starts the sheet's task without waiting for it, because that task ends when the sheet is
  // closed. Settling afterwards lets the first frame and any ungated load finish before the test
  // reads the widgets.
  void show(QWidget* sheet, const char* title) {
    SheetOptions options;
    options.title = qs(title);
    // Replaces the outcome of the sheet before it, so that one has to be closed first or its end
    // can no longer be observed.
    shown = zelmora_test::start(BaseBottomSheet::show<bool>(page, sheet, options));
    settle();
  }
  // Popping starts the closing; the sheet counts as closed once its task is done, which may take
  // real time, up to 2 seconds here. The ASSERT returns from this helper alone, so the test itself
  // goes on after a failure.
  void closeSheet() {
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
    settle();
  }
  // Finishes without suspending, so the caller continues at once and the id is in `created` by
  // then.
  QCoro::Task<> recordCreate(std::optional<QString> id) {
    created.push_back(std::move(id));
    co_return;
  }
  // The first frame's work, and the parts a rebuild retired.
  static void settle() {
    // Outside a running event loop processEvents leaves deferred deletions waiting, so they are
    // sent by hand; otherwise widgets retired by a rebuild would still be found. Handling one
    // round can post more work, hence several passes.
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Collects the descendants of type W, in child order, that are not hidden inside `root`.
  // isVisibleTo ignores whether the window itself is on screen but sees a hidden parent in
  // between, so the page of the tab not in front is left out.
  template <typename W>
  static std::vector<W*> shownIn(QWidget* root) {
    std::vector<W*> out;
    // The entries have no meta-object of their own: findChildren alone would take any widget.
    for (QWidget* w : root->findChildren<QWidget*>())
      if (auto* typed = dynamic_cast<W*>(w); typed && w->isVisibleTo(root)) out.push_back(typed);
    return out;
  }
  // Finds section headings by the ending of their object names, so the same helper serves the
  // single heading and the customer/other pair.
  static QStringList headings(QWidget* sheet) {
    QStringList out;
    for (auto* label : shownIn<QLabel>(sheet))
      if (label->objectName().endsWith(qs("Heading"))) out << label->text();
    return out;
  }
  // Pairs data and widgets by position: the i-th shown discount belongs to the i-th visible entry.
  // It therefore needs a settled sheet, where retired entries are gone. Gives null when the id is
  // not shown, so callers assert before using the entry.
  DiscountItemEntry* entryFor(DiscountBottomSheet* sheet, const char* id) {
    const auto shownList = sheet->discountTab()->shownDiscounts();
    const auto entries = shownIn<DiscountItemEntry>(sheet->discountTab());
    for (size_t i = 0; i < shownList.size() && i < entries.size(); ++i)
      if (shownList[i].id == qs(id)) return entries[i];
    return nullptr;
  }
  QStringList toastTexts() {
    QStringList out;
    for (auto* toast : ToastHost::of(root)->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }
  // Typing adds to what the field holds: "ca" followed by "fe" searches for "cafe". Clear the
  // input first to start a new search.
  void typeSearch(DiscountBottomSheet* sheet, const char* text) {
    QTest::keyClicks(sheet->discountTab()->searchField()->input(), qs(text));
  }
  // Puts a coupon into the cart by the normal lookup event, answered by the fake. The recorded
  // calls are then cleared, so a test counts just the lookups its sheet makes. The fake keeps this
  // answer until a test sets another.
  void applyCartCoupon(const Coupon& c) {
    cartInteractor->couponAnswer = [c] {
      return BaseResponse<Coupon>{.data = c, .isSuccess = true};
    };
    cart->add(CartGetCouponEvent{{}, c.couponCode.value_or(QString()), std::nullopt});
    ASSERT_EQ(cart->activeCart().coupon, c);
    cartInteractor->couponCalls.clear();
  }
  // Saves the window as a PNG once it has come to rest. The size check keeps pictures comparable
  // between runs.
  void screenshot(const char* name) {
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    // An opening sheet is drawn through a graphics effect, and a picture taken before it is
    // removed would show a half-way state. At depth 1 no sheet is open and there is nothing to
    // wait for.
    if (auto* f = root->depth() > 1 ? dynamic_cast<ModalFrame*>(root->top()->widget()) : nullptr) {
      EXPECT_TRUE(QTest::qWaitFor([f] { return f->graphicsEffect() == nullptr; }, 2000));
    }
    // Toasts of earlier steps have faded.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownIn<ToastWidget>(root).empty(); }, 3000));
    settle();
    EXPECT_EQ(root->size(), QSize(1280, 800));
    zelmora_test::writePng(root->grab(), folder + u'/' + qs(name) + qs(".png"));
  }

  // One scheduler for toasts, the overlay and the search delay: advancing it for one of them moves
  // the others too.
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  // Null until a first sheet is shown; the destructor checks for that.
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> shown;
  // One entry for each create request. An entry without a value means no manager had to approve.
  std::vector<std::optional<QString>> created;
};

// --- the discount tab --------------------------------------------------------------------------

TEST_F(DiscountSheetsTest, TheCouponTabOpensFirstOnlyForACouponWithoutADiscount) {
  signIn({});
  cart->add(AddItemEvent{line("tea", 20000), false, {}});
  // The coupon has to be in the cart before the sheet opens, because the starting tab is chosen
  // from the target at that time.
  applyCartCoupon(coupon("SAVE5"));
  auto* sheet = openDiscounts();
  EXPECT_EQ(sheet->currentTab(), OrderDiscountTypeEnum::coupon);
  EXPECT_TRUE(sheet->couponTab()->isVisibleTo(sheet));
  EXPECT_FALSE(sheet->discountTab()->isVisibleTo(sheet));
  ASSERT_EQ(discountInteractor->loads.size(), 1u);
  EXPECT_EQ(discountInteractor->loads[0].shopId, qs("shop-1"));

  // Switching tabs keeps both pages and loads nothing more.
  click(sheet->tabs()->button(OrderDiscountTypeEnum::discount));
  EXPECT_EQ(sheet->currentTab(), OrderDiscountTypeEnum::discount);
  EXPECT_TRUE(sheet->discountTab()->isVisibleTo(sheet));
  // The first switch was a click; this one uses Return, so both ways of choosing a tab are
  // covered.
  QTest::keyClick(sheet->tabs()->button(OrderDiscountTypeEnum::coupon), Qt::Key_Return);
  EXPECT_EQ(sheet->currentTab(), OrderDiscountTypeEnum::coupon);
  EXPECT_EQ(discountInteractor->loads.size(), 1u);
  closeSheet();

  // The coupon from the first half is still in the cart, so this opening has both a coupon and a
  // discount.
  cart->add(UpdateDiscountEvent{discount("d1", "Happy hour")});
  sheet = openDiscounts();
  EXPECT_EQ(sheet->currentTab(), OrderDiscountTypeEnum::discount) << "a coupon and a discount";
}

TEST_F(DiscountSheetsTest, ManualFirstAndUnselectedTilesFollowTheTarget) {
  signIn({});
  Discount manual = discount("m1", "Manual");
  manual.discountType = DiscountType::kiosk;
  // The manual discount lives in the discount holder's state and is not part of the server's
  // answer, yet the heading counts it: 1 manual and 2 loaded give 3.
  discountBloc->add(UpdateManualDiscountEvent{manual});
  discountInteractor->discounts = {discount("d1", "Happy hour"),
                                   discount("d2", "Big spend", 50000)};
  auto* sheet = openDiscounts();
  EXPECT_EQ(idsOf(sheet->discountTab()->shownDiscounts()),
            (QStringList{qs("m1"), qs("d1"), qs("d2")}));
  EXPECT_EQ(headings(sheet), QStringList{qs("Discount (3)")});
  for (const char* id : {"m1", "d1", "d2"}) {
    ASSERT_NE(entryFor(sheet, id), nullptr) << id;
    // Even the discounts without a minimum spend are disabled here, as there is nothing in the
    // cart to discount.
    EXPECT_TRUE(entryFor(sheet, id)->card()->disabled()) << id << ": an empty cart";
  }
  cart->add(AddItemEvent{line("tea", 20000), false, {}});
  EXPECT_FALSE(entryFor(sheet, "d1")->card()->disabled());
  EXPECT_TRUE(entryFor(sheet, "d2")->card()->disabled()) << "below the minimum spend";
  // The sheet stays open while the cart changes. 20000 + 30000 is exactly the minimum of 50000, so
  // reaching it is enough; it need not be exceeded.
  cart->add(AddItemEvent{line("cake", 30000), false, {}});
  EXPECT_FALSE(entryFor(sheet, "d2")->card()->disabled()) << "the minimum reached";
}

TEST_F(DiscountSheetsTest, ASelectedDiscountMissingFromASearchAnswerStaysAndCanBeDeselected) {
  signIn({});
  cart->add(AddItemEvent{line("tea", 20000), false, {}});
  discountInteractor->discounts = {discount("d1", "Cafe week"), discount("d2", "Tea time")};
  // The fake answers by the exact filter it receives. The key is upper case because the sheet
  // trims the text but leaves its case alone.
  discountInteractor->byFilter[qs("TEA")] = {};
  discountInteractor->byFilter[qs("cafe")] = {discount("d1", "Cafe week")};
  // Selected before the sheet opens, so "Tea time" is both in the shop's list and in the cart; the
  // opening list must not show it twice.
  cart->add(UpdateDiscountEvent{discount("d2", "Tea time")});
  auto* sheet = openDiscounts();
  EXPECT_EQ(idsOf(sheet->discountTab()->shownDiscounts()), (QStringList{qs("d1"), qs("d2")}));

  // "Tea time" remains selected in the cart but vanishes from the list, since neither the answer
  // nor its name matches "cafe".
  typeSearch(sheet, "cafe");
  timers->advance(300ms);
  EXPECT_EQ(idsOf(sheet->discountTab()->shownDiscounts()), QStringList{qs("d1")})
      << "the name does not hold the search";

  sheet->discountTab()->searchField()->input()->clear();
  typeSearch(sheet, "  TEA ");
  EXPECT_EQ(sheet->discountTab()->searchText(), qs("TEA"));
  timers->advance(300ms);
  EXPECT_EQ(discountInteractor->loads.back().filter, qs("TEA"));
  // The answer lacks the selected discount; its name holds the search, whatever the case.
  EXPECT_EQ(idsOf(sheet->discountTab()->shownDiscounts()), QStringList{qs("d2")});
  DiscountItemEntry* kept = entryFor(sheet, "d2");
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->card()->selected());
  // The tile was there merely because its discount was selected. Deselecting it takes away that
  // reason, and with an empty answer the sheet falls back to its empty message.
  click(kept->card());
  settle();
  EXPECT_TRUE(cart->activeCart().discountsSelected->empty());
  EXPECT_TRUE(sheet->discountTab()->shownDiscounts().empty());
  EXPECT_NE(sheet->discountTab()->findChild<QLabel*>(qs("discountEmpty")), nullptr);
}

TEST_F(DiscountSheetsTest, PlaceholdersWhileLoadingThenCustomerAndOtherDiscounts) {
  signIn({});
  CoroGate gate;
  // The gate holds the opening load, which gives the test time to see the sheet before any answer.
  discountInteractor->filterGates[QString()] = &gate;
  discountInteractor->discounts = {customerDiscount("c1", "Member day"),
                                   discount("d1", "Happy hour"), discount("d2", "Weekend")};
  auto* sheet = openDiscounts();
  EXPECT_EQ(shownIn<DiscountItemShimmer>(sheet).size(), 5u);
  EXPECT_EQ(headings(sheet), QStringList{qs("Discount (0)")});
  gate.open();
  settle();
  EXPECT_TRUE(shownIn<DiscountItemShimmer>(sheet).empty());
  EXPECT_EQ(headings(sheet), (QStringList{qs("Customer discount"), qs("Other discount")}));
  EXPECT_EQ(idsOf(sheet->discountTab()->shownDiscounts()),
            (QStringList{qs("c1"), qs("d1"), qs("d2")}));
  // Two columns: the two other discounts side by side.
  auto* d1 = entryFor(sheet, "d1");
  auto* d2 = entryFor(sheet, "d2");
  ASSERT_TRUE(d1 && d2);
  EXPECT_EQ(d1->y(), d2->y());
  EXPECT_LT(d1->x(), d2->x());
  screenshot("discount_sheet_discounts");
  closeSheet();

  // Opened again, the shop's list is still known: both sections wait with their placeholders.
  CoroGate again;
  discountInteractor->filterGates[QString()] = &again;
  sheet = openDiscounts();
  EXPECT_EQ(shownIn<DiscountItemShimmer>(sheet).size(), 7u);
  EXPECT_EQ(headings(sheet), (QStringList{qs("Customer discount"), qs("Other discount")}));
  // The gate is a local of this test and is gone before the fixture's destructor pops the sheet,
  // so the load waiting on it is let through here.
  again.open();
}

TEST_F(DiscountSheetsTest, TypingQuicklySendsOneSearch300msAfterTheLastKey) {
  signIn({});
  cart->add(AddItemEvent{line("tea", 20000), false, {}});
  cart->add(UpdateCustomerCartEvent{customerWithPhone("0901000009")});
  auto* sheet = openDiscounts();
  // Loads are compared with the count after opening, so the test does not depend on how many the
  // opening itself makes.
  const size_t opened = discountInteractor->loads.size();
  ASSERT_GE(opened, 1u);
  EXPECT_EQ(discountInteractor->loads.back().customerPhone, qs("0901000009"));
  auto* input = sheet->discountTab()->searchField()->input();
  // Each key restarts the 300 ms wait, and 200 ms pass after each, so no pause is long enough.
  // After the last key the clock stands at 200 ms; 99 more make 299 and still nothing, and the
  // final 1 ms reaches 300 and sends "caf".
  for (const char key : {'c', 'a', 'f'}) {
    QTest::keyClick(input, key);
    timers->advance(200ms);
  }
  EXPECT_EQ(discountInteractor->loads.size(), opened);
  timers->advance(99ms);
  EXPECT_EQ(discountInteractor->loads.size(), opened);
  timers->advance(1ms);
  ASSERT_EQ(discountInteractor->loads.size(), opened + 1);
  EXPECT_EQ(discountInteractor->loads.back(),
            (cart_test::FakeDiscountInteractor::Load{qs("shop-1"), qs("caf"), qs("0901000009")}));
  // A further second proves that the keys before the last one left no timers behind.
  timers->advance(1s);
  EXPECT_EQ(discountInteractor->loads.size(), opened + 1);
}

TEST_F(DiscountSheetsTest, ALateAnswerToAnOlderSearchDoesNotReplaceTheNewerOne) {
  signIn({});
  CoroGate slow, fast;
  // A gate per search text lets the test decide which answer arrives first.
  discountInteractor->filterGates = {{qs("ca"), &slow}, {qs("cafe"), &fast}};
  discountInteractor->byFilter = {{qs("ca"), {discount("x1", "Cake"), discount("x2", "Candy")}},
                                  {qs("cafe"), {discount("c1", "Cafe")}}};
  auto* sheet = openDiscounts();
  typeSearch(sheet, "ca");
  timers->advance(300ms);
  typeSearch(sheet, "fe");
  timers->advance(300ms);
  // Both searches must be under way at once; without this check the test could pass with the two
  // loads simply run one after the other.
  ASSERT_TRUE(slow.hasWaiters() && fast.hasWaiters());
  fast.open();
  settle();
  EXPECT_EQ(idsOf(sheet->discountTab()->shownDiscounts()), QStringList{qs("c1")});
  // The older answer now arrives last. It must change neither the list nor the status.
  slow.open();
  settle();
  EXPECT_EQ(idsOf(sheet->discountTab()->shownDiscounts()), QStringList{qs("c1")});
  EXPECT_EQ(discountBloc->state().status, DiscountStatus::success);
}

TEST_F(DiscountSheetsTest, CreateAsksForTheRightAndOpensTheCreateSheetOnlyWhenAllowed) {
  signIn({});  // no discount right: a manager must approve
  auto* sheet = openDiscounts();
  prompt->answer = QString();  // the PIN popup dismissed
  click(sheet->discountTab()->createButton());
  settle();
  EXPECT_EQ(prompt->asked, 1);
  EXPECT_TRUE(created.empty());

  prompt->answer = qs("manager-7");
  QTest::keyClick(sheet->discountTab()->createButton(), Qt::Key_Return);
  throttle.clock->advance(300ms);
  settle();
  EXPECT_EQ(prompt->asked, 2);
  // The approving manager's id has to reach the create sheet; the dismissed popup before it added
  // no entry.
  EXPECT_EQ(created, (std::vector<std::optional<QString>>{qs("manager-7")}));
  closeSheet();

  // The user's own right without PIN prompts: no popup, no manager.
  signIn({UserPermissionEnum::kiosk_discount, UserPermissionEnum::kiosk_by_pass_verify_pin});
  sheet = openDiscounts();
  click(sheet->discountTab()->createButton());
  settle();
  // The count is still 2 from the first half: with both rights the prompt is skipped, and the
  // create sheet is opened without a manager's id.
  EXPECT_EQ(prompt->asked, 2);
  EXPECT_EQ(created.back(), std::nullopt);
  EXPECT_EQ(created.size(), 2u);
}

// --- the coupon tab ----------------------------------------------------------------------------

TEST_F(DiscountSheetsTest, ABlankCodeSendsNothing) {
  signIn({});
  auto* sheet = openDiscounts();
  click(sheet->tabs()->button(OrderDiscountTypeEnum::coupon));
  CouponBottomSheet* coupons = sheet->couponTab()->coupons();
  for (const char* code : {"", "   "}) {
    coupons->codeField()->input()->clear();
    QTest::keyClicks(coupons->codeField()->input(), qs(code));
    // Makes sure the blanks really are in the field. Otherwise the second round would only repeat
    // the empty one.
    EXPECT_EQ(coupons->codeField()->controller().text(), qs(code));
    click(coupons->findChild<QWidget*>(qs("applyCode")));
    // Calls the tab's handler directly too, so its own check for blank codes is tested even if the
    // button's path stops earlier.
    sheet->couponTab()->onAddCoupon(qs(code));
  }
  EXPECT_TRUE(cartInteractor->couponCalls.empty());
  EXPECT_FALSE(LoadingOverlay::instance().visible());
}

TEST_F(DiscountSheetsTest, AFailedLookupTellsWhyHidesTheOverlayAndKeepsTheCoupon) {
  signIn({});
  cart->add(AddItemEvent{line("tea", 20000), false, {}});
  // A coupon already in the cart serves twice: the sheet opens on the coupon tab, and each failed
  // lookup can be checked for leaving it in place.
  applyCartCoupon(coupon("KEEP"));
  HttpRequest request;
  request.path = qs("/api/v1/kiosk/management/discount-coupon/NOPE");
  struct Case {
    const char* name;
    std::function<BaseResponse<Coupon>()> answer;
    const char* toast;
  };
  // Three ways to fail: a successful answer without a coupon, a refusal by the server and a
  // connection error. The last two leave the fake as exceptions, so the overlay must be hidden on
  // that path as well.
  const std::vector<Case> cases = {
      {"unknown code", [] { return BaseResponse<Coupon>{.isSuccess = true}; },
       "Coupon code not found!"},
      {"server refuses the code",
       []() -> BaseResponse<Coupon> {
         throw cart_test::serverRefusal(
             R"({"code":400,"error":"coupon_not_found","message":"coupon_not_found"})");
       },
       "Coupon code not found!"},
      {"network down",
       [request]() -> BaseResponse<Coupon> {
         throw HttpError(HttpErrorKind::connectionError, qs("Connection refused"), request);
       },
       "Something went wrong, please try again!"},
  };
  auto* sheet = openDiscounts();
  ASSERT_EQ(sheet->currentTab(), OrderDiscountTypeEnum::coupon);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cartInteractor->couponAnswer = c.answer;
    auto* field = sheet->couponTab()->coupons()->codeField()->input();
    field->clear();
    // Typed with a blank on either side; the lookup below must receive the bare code.
    QTest::keyClicks(field, qs(" NOPE "));
    QTest::keyClick(field, Qt::Key_Return);
    throttle.clock->advance(300ms);
    settle();
    ASSERT_FALSE(cartInteractor->couponCalls.empty());
    EXPECT_EQ(cartInteractor->couponCalls.back().first, qs("NOPE"));
    EXPECT_FALSE(LoadingOverlay::instance().visible());
    // value(0) gives an empty string when there is no toast, so a missing toast fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(toastTexts().value(0), qs(c.toast));
    EXPECT_EQ(cart->activeCart().coupon, coupon("KEEP"));
    // Moves past the toast's lifetime, so the first toast read in the next round is that round's
    // own.
    timers->advance(ToastHost::kDuration + 1s);
  }
}

TEST_F(DiscountSheetsTest, OfferedCouponsApplyWithTheirPhoneAndTheAppliedOneCanBeRemoved) {
  signIn({});
  cart->add(AddItemEvent{line("tea", 20000), false, {}});
  cart->add(UpdateCustomerCartEvent{customerWithPhone("0901000009")});
  // One coupon carries its own phone and one does not, to tell apart which phone the lookup sends:
  // the coupon's when it has one, the cart customer's otherwise.
  discountInteractor->coupons = {coupon("OWN", qs("0907777777")), coupon("ANY")};
  auto* sheet = openDiscounts();
  click(sheet->tabs()->button(OrderDiscountTypeEnum::coupon));
  settle();
  // Unknown to the server: the list stays as it is while the phones are checked.
  cartInteractor->couponAnswer = [] { return BaseResponse<Coupon>{.isSuccess = true}; };
  for (int i = 0; i < 2; ++i) {
    // Looked up afresh in each round, as a finished lookup may have rebuilt the rows and left old
    // pointers dangling.
    std::vector<QWidget*> selects;
    for (QWidget* w : shownIn<QWidget>(sheet->couponTab()))
      if (w->objectName() == qs("selectCoupon")) selects.push_back(w);
    ASSERT_EQ(selects.size(), 2u);
    click(selects[size_t(i)]);
    settle();
    timers->advance(ToastHost::kDuration + 1s);
  }
  ASSERT_EQ(cartInteractor->couponCalls.size(), 2u);
  EXPECT_EQ(cartInteractor->couponCalls[0],
            std::pair(qs("OWN"), std::optional<QString>(qs("0907777777"))))
      << "the coupon's own phone";
  EXPECT_EQ(cartInteractor->couponCalls[1],
            std::pair(qs("ANY"), std::optional<QString>(qs("0901000009"))))
      << "the cart's phone";
  EXPECT_FALSE(LoadingOverlay::instance().visible());

  // From here on the server knows the code, so the typed lookup succeeds and the cart takes the
  // coupon.
  cartInteractor->couponAnswer = [] {
    return BaseResponse<Coupon>{.data = coupon("ANY"), .isSuccess = true};
  };
  auto* field = sheet->couponTab()->coupons()->codeField()->input();
  QTest::keyClicks(field, qs("ANY"));
  click(sheet->couponTab()->findChild<QWidget*>(qs("applyCode")));
  settle();
  // The applied coupon is shown as the customer's, with the cart's phone.
  ASSERT_EQ(cart->activeCart().coupon, coupon("ANY"));
  QWidget* selected = sheet->couponTab()->findChild<QWidget*>(qs("selectedCouponRow"));
  ASSERT_NE(selected, nullptr);
  EXPECT_NE(sheet->couponTab()->findChild<QLabel*>(qs("main.customerDiscountCoupon")), nullptr);
  screenshot("discount_sheet_coupons");
  QWidget* remove = selected->findChild<QWidget*>(qs("removeCoupon"));
  ASSERT_NE(remove, nullptr);
  click(remove->findChild<InkwellWidget*>());  // its tap target
  settle();
  // Removal has to clear the cart as well as the row; a row hidden alone would leave the coupon
  // applied.
  EXPECT_EQ(cart->activeCart().coupon, std::nullopt);
  EXPECT_EQ(sheet->couponTab()->findChild<QWidget*>(qs("selectedCouponRow")), nullptr);
}

TEST_F(DiscountSheetsTest, InOrderEditModeEventsGoToTheEditedOrderWithItsCustomersPhone) {
  signIn({});
  discountInteractor->discounts = {discount("d1", "Happy hour")};
  Order order = order_test::placedOrder();
  // The phone stands on the order itself at first, with no customer set by this test in the edit's
  // metadata.
  order.customerPhone = qs("0908888888");
  ASSERT_EQ(load(order), qs("none"));
  auto* sheet = openDiscounts();
  ASSERT_TRUE(sheet->isOrderEdit());
  EXPECT_EQ(discountInteractor->loads.back().customerPhone, qs("0908888888"));

  sheet->couponTab()->onAddCoupon(qs("SAVE"));
  settle();
  // `interactor` belongs to the order edit and `cartInteractor` to the cart. The lookup must reach
  // the former, and the end of the test checks that the latter stayed unused.
  ASSERT_EQ(interactor->couponCalls.size(), 1u);
  EXPECT_EQ(interactor->couponCalls[0],
            std::pair(qs("SAVE"), std::optional<QString>(qs("0908888888"))));
  EXPECT_FALSE(LoadingOverlay::instance().visible());

  // The metadata is copied and sent back whole with just the customer changed. That customer's
  // phone then takes precedence over the one stored on the order.
  EditOrderMetadata metadata = bloc->state().metadata;
  metadata.customer = customerWithPhone("0901000009");
  bloc->add(UpdateOrderMetadataEvent{metadata});
  sheet->couponTab()->onAddCoupon(qs("SAVE"));
  settle();
  EXPECT_EQ(interactor->couponCalls.back().second, qs("0901000009")) << "the metadata's customer";
  EXPECT_TRUE(cartInteractor->couponCalls.empty());

  DiscountItemEntry* tile = entryFor(sheet, "d1");
  ASSERT_NE(tile, nullptr);
  click(tile->card());
  // The same tile serves both modes, so the test looks at both targets: the edited order gains the
  // discount while the cart stays empty.
  EXPECT_EQ(bloc->state().discountsSelected->size(), 1u);
  EXPECT_TRUE(cart->activeCart().discountsSelected->empty());
  EXPECT_TRUE(tile->card()->selected());
}

TEST_F(DiscountSheetsTest, TheDiscountSheetWalksByKeyboardAndReadsClearly) {
  signIn({});
  cart->add(AddItemEvent{line("tea", 20000), false, {}});
  discountInteractor->discounts = {customerDiscount("c1", "Member day"),
                                   discount("d1", "Happy hour")};
  auto* sheet = openDiscounts();
  // Waits for the opened sheet to take focus first, so that its own initial focus cannot interrupt
  // the walk.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 2000));
  // Five Tabs give six names, the starting tab button included. The sixth is ignored, so the check
  // ends at the first discount tile.
  const QStringList walk = tabWalk(sheet->tabs()->button(OrderDiscountTypeEnum::discount), 5);
  EXPECT_EQ(walk.mid(0, 5), (QStringList{qs("discountTab"), qs("couponTab"), qs("input"),
                                         qs("createDiscount"), qs("discountItem")}))
      << walk.join(qs(", ")).toStdString();
  // The tabs and the tiles show the kit's focus frame while focused.
  installFocusFrame(*qApp);
  QAbstractButton* couponTab = sheet->tabs()->button(OrderDiscountTypeEnum::coupon);
  couponTab->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(showsFocusFrame(couponTab));
  // The frame is not there at once after the focus change, so the test waits for it before asking
  // which widget it sits on.
  ASSERT_TRUE(QTest::qWaitFor([] { return currentFocusFrame() != nullptr; }, 2000));
  EXPECT_EQ(currentFocusFrame()->parentWidget(), couponTab);
  EXPECT_TRUE(currentFocusFrame()->isVisible());
  // The contrast check reads shown texts, so it runs once on each tab; the page behind is not
  // covered until it is switched to.
  EXPECT_EQ(lowContrastTexts(sheet), QStringList());
  click(sheet->tabs()->button(OrderDiscountTypeEnum::coupon));
  settle();
  EXPECT_EQ(lowContrastTexts(sheet), QStringList());
  // Escape closes the sheet.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

// --- the extra-fee sheet -----------------------------------------------------------------------

TEST_F(DiscountSheetsTest, TheExtraFeeSheetLoadsThenListsTheFeesAndARequiredOneIgnoresTaps) {
  signIn({});
  CoroGate gate;
  cartInteractor->extraFeeGate = &gate;
  // One fee of each apply type, in both forms of value: true makes a fee of 10 %, false one of
  // $15.00.
  cartInteractor->extraFeesAnswer = [] {
    return BaseListResponse<ExtraFee>{
        .data = std::vector{dineInFee("f1", "Service", "REQUIRED", true),
                            dineInFee("f2", "Packaging", "DEFAULT_APPLIED", false),
                            dineInFee("f3", "Music", "OPTIONAL", true)},
        .isSuccess = true};
  };
  // Compared with the count before opening, so calls made earlier by the fixture do not matter.
  const int before = cartInteractor->extraFeeCalls;
  auto* sheet = openExtraFees();
  EXPECT_EQ(cartInteractor->extraFeeCalls, before + 1);
  EXPECT_EQ(shownIn<DiscountItemShimmer>(sheet).size(), 5u);
  gate.open();
  settle();
  EXPECT_TRUE(shownIn<DiscountItemShimmer>(sheet).empty());
  EXPECT_EQ(sheet->findChild<QLabel*>(qs("extraFeeHeading"))->text(), qs("Extra fee (3)"));
  const auto entries = shownIn<ExtraFeeItemEntry>(sheet);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]->y(), entries[1]->y()) << "two columns";
  EXPECT_TRUE(entries[0]->card()->required());
  EXPECT_EQ(entries[0]->card()->valueLabel()->fullText(), qs("10.0%"));
  EXPECT_EQ(entries[1]->card()->valueLabel()->fullText(), qs("$15.00"));
  screenshot("extra_fee_sheet");

  // The whole cart is copied, so a tap on the required fee is caught whatever part of the cart it
  // might change.
  const Cart untouched = cart->activeCart();
  click(entries[0]->card());
  EXPECT_EQ(cart->activeCart(), untouched) << "a required fee takes no taps";
  click(entries[2]->card());
  // Size 1 says two things: the tap selected the optional fee, and merely listing the
  // DEFAULT_APPLIED one did not add it to the cart.
  ASSERT_EQ(cart->activeCart().extraFeesSelected->size(), 1u);
  EXPECT_EQ(cart->activeCart().extraFeesSelected->front().id, qs("f3"));
  EXPECT_TRUE(entries[2]->card()->selected());
  EXPECT_EQ(shownIn<ExtraFeeItemEntry>(sheet).size(), 3u) << "a toggle does not rebuild the list";

  EXPECT_EQ(lowContrastTexts(sheet), QStringList());
  // By keyboard the required tile is no stop; Space toggles the focused one.
  entries[1]->card()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(entries[1]->card(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), entries[2]->card());
  // The click above had selected this fee, so Space turns it off again and the selection is empty.
  QTest::keyClick(entries[2]->card(), Qt::Key_Space);
  EXPECT_TRUE(cart->activeCart().extraFeesSelected->empty());
  entries[1]->card()->setFocus(Qt::TabFocusReason);
  // Checks the other direction: Shift+Tab from the second tile must not stop on the required first
  // one.
  QTest::keyClick(entries[1]->card(), Qt::Key_Backtab);
  EXPECT_NE(QApplication::focusWidget(), entries[0]->card());
}

// The discount and extra-fee sheets built in the smallest and the largest window, at that
// window's scale: nothing cut.
class DiscountSheetsPicturesTest : public DiscountSheetsTest,
                                   public testing::WithParamInterface<QSize> {};

TEST_P(DiscountSheetsPicturesTest, TheSheetsAtTheEdgeSizes) {
  // Waits until the opening effect is gone and the queue is empty, so the picture shows the
  // finished sheet.
  const auto settled = [&] {
    auto* f = dynamic_cast<ModalFrame*>(root->top()->widget());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([f] { return f->graphicsEffect() == nullptr; }, 2000));
    settle();
  };
  // The size is set before a sheet is built, so the sheet is laid out at that window's scale from
  // the start.
  zelmora_test::useWindowSize(root, GetParam());
  signIn({});
  discountInteractor->discounts = {customerDiscount("c1", "Member day"),
                                   discount("d1", "Happy hour"), discount("d2", "Weekend")};
  ASSERT_NE(openDiscounts(), nullptr);
  settled();
  zelmora_test::edgeShot(root, qs("discount_sheet_discounts"));
  // The discount sheet must be gone before the fee sheet opens, or it would sit underneath in the
  // second picture.
  closeSheet();
  cartInteractor->extraFeesAnswer = [] {
    return BaseListResponse<ExtraFee>{
        .data = std::vector{dineInFee("f1", "Service", "REQUIRED", true),
                            dineInFee("f2", "Packaging", "DEFAULT_APPLIED", false)},
        .isSuccess = true};
  };
  ASSERT_NE(openExtraFees(), nullptr);
  settled();
  zelmora_test::edgeShot(root, qs("extra_fee_sheet"));
  closeSheet();
}

// Runs the test once for each edge size and names the run after it.
INSTANTIATE_TEST_SUITE_P(EdgeSizes, DiscountSheetsPicturesTest,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

// No fees are given to the fake. The heading still appears and counts 0, and the empty message
// takes the place of the tiles.
TEST_F(DiscountSheetsTest, WithoutFeesTheExtraFeeSheetShowsTheEmptyPicture) {
  auto* sheet = openExtraFees(true);
  EXPECT_EQ(sheet->findChild<QLabel*>(qs("extraFeeHeading"))->text(), qs("Extra fee (0)"));
  EXPECT_NE(sheet->findChild<QLabel*>(qs("extraFeeEmpty")), nullptr);
  EXPECT_TRUE(shownIn<ExtraFeeItemEntry>(sheet).empty());
}

}  // namespace
}  // namespace zelmora::cart_view_test
