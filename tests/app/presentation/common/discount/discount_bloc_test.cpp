/*
 * Tests the discount bloc, through its real interactor, against a repository that answers from
 * tables filled by each test. Events go in through `bloc_.add`, calls are recorded by the fake,
 * and results are read from the bloc's state, from callbacks and from the list of published
 * states. Gates hold chosen calls open, which lets the tests look at the state in the middle of a
 * request and decide the order in which answers arrive. Errors and gates stay set until a test
 * clears them, so later steps in the same test depend on that cleanup.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "app/common/json/json_codec.h"
#include "app/data/repositories/discount_repository.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/discount/discount_interactor.h"
#include "tests/support/coro_gate.h"

namespace zelmora {
namespace {

using zelmora_test::CoroGate;

// Sets nothing but the id, so two discounts made here are equal exactly when their ids are.
Discount discount(const char* id) {
  Discount d;
  d.id = QString::fromUtf8(id);
  return d;
}

Coupon coupon(const char* id) {
  Coupon c;
  c.id = QString::fromUtf8(id);
  return c;
}

// Answers from tables the test fills; a call waits at `gate` when one is set, and an answer
// that is an error text is thrown as the server's failure.
class FakeDiscountRepository final : public DiscountRepository {
 public:
  // `getDiscounts` and `getCoupons` take these three values in different orders. Both store them
  // in this one order, so a test can compare the two lists of calls with the same expected value.
  struct ListCall {
    std::optional<QString> shopId, customerPhone, filter;
    bool operator==(const ListCall&) const = default;
  };

  std::vector<Discount> discounts;
  std::vector<Coupon> coupons;
  // Empty means the call succeeds. Otherwise the text becomes the exception's message, which is
  // the text the tests expect back in the callbacks.
  std::optional<std::string> discountsError, couponsError, createError, deleteError;
  bool createAnswersWithoutData = false;
  std::optional<std::string> createdId;  // none: "manual-<n>" for the n-th creation
  // One gate holds both list requests, so opening it releases discounts and coupons together. The
  // pointers own nothing: a gate has to outlive the calls waiting at it, and must be taken out
  // before a later call if it is gone by then.
  CoroGate* listGate = nullptr;
  CoroGate* deleteGate = nullptr;
  // Per search text: its own gate, its own discounts, or a failure.
  std::map<QString, CoroGate*> filterGates;
  std::map<QString, std::vector<Discount>> byFilter;
  std::map<QString, std::string> filterErrors;

  std::vector<ListCall> discountCalls, couponCalls;
  std::vector<CreateDiscountRequest> created;
  std::vector<QString> deleted;

  QCoro::Task<BaseListResponse<Discount>> getDiscounts(QString shopId,
                                                       std::optional<QString> customerPhone,
                                                       std::optional<QString> filter,
                                                       std::vector<QString> ids) override {
    // EXPECT is used because ASSERT expands to a plain `return`, which a coroutine does not allow.
    EXPECT_TRUE(ids.empty());
    // Recorded before the first wait, so a test can see that the request went out while its answer
    // is still held back.
    discountCalls.push_back({shopId, customerPhone, filter});
    if (listGate) co_await listGate->wait();
    // Errors and answers are looked up after the waits, so what counts is their content when the
    // gate opens. The order of precedence is the general error, the error for this filter, the
    // discounts for this filter, then the general list.
    const QString key = filter.value_or(QString());
    if (auto gate = filterGates.find(key); gate != filterGates.end()) co_await gate->second->wait();
    if (discountsError) throw std::runtime_error(*discountsError);
    if (auto error = filterErrors.find(key); error != filterErrors.end())
      throw std::runtime_error(error->second);
    if (auto found = byFilter.find(key); found != byFilter.end())
      co_return BaseListResponse<Discount>{.data = found->second, .isSuccess = true};
    co_return BaseListResponse<Discount>{.data = discounts, .isSuccess = true};
  }

  QCoro::Task<BaseListResponse<Coupon>> getCoupons(std::optional<QString> customerPhone,
                                                   std::optional<QString> filter,
                                                   std::optional<QString> shopId) override {
    couponCalls.push_back({shopId, customerPhone, filter});
    // Coupons know no gates or errors per filter. When a test holds back a load by its search
    // text, just the discounts half is waiting and the coupons half has already answered.
    if (listGate) co_await listGate->wait();
    if (couponsError) throw std::runtime_error(*couponsError);
    co_return BaseListResponse<Coupon>{.data = coupons, .isSuccess = true};
  }

  QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest request) override {
    // Counting comes first, so the first creation yields "manual-1", and a creation that then
    // fails still uses up a number.
    created.push_back(request);
    if (createError) throw std::runtime_error(*createError);
    // A successful answer that lacks its data, which the bloc must treat differently from a thrown
    // error.
    if (createAnswersWithoutData) co_return BaseResponse<Discount>{.isSuccess = true};
    co_return BaseResponse<Discount>{
        .data = discount(createdId ? createdId->c_str()
                                   : ("manual-" + std::to_string(created.size())).c_str()),
        .isSuccess = true};
  }

  QCoro::Task<BaseResponse<bool>> deleteDiscount(QString id) override {
    // Noted before the gate and the error, so an attempted delete is visible even while it hangs
    // or when it fails.
    deleted.push_back(id);
    if (deleteGate) co_await deleteGate->wait();
    if (deleteError) throw std::runtime_error(*deleteError);
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }

  // Not used by the holder.
  QCoro::Task<BaseResponse<Coupon>> getCoupon(QString, std::optional<QString>,
                                              std::optional<QString>) override {
    // These functions contain no `co_await` or `co_return`, so they are ordinary functions and
    // throw directly at the call instead of through the returned task.
    throw std::logic_error("unexpected getCoupon");
  }
  QCoro::Task<BaseResponse<Discount>> updateDiscount(UpdateDiscountRequest) override {
    throw std::logic_error("unexpected updateDiscount");
  }
  QCoro::Task<BaseResponse<DiscountItemRes>> createDiscountItem(
      CreateDiscountItemRequest) override {
    throw std::logic_error("unexpected createDiscountItem");
  }
};

class DiscountBlocTest : public ::testing::Test {
 protected:
  DiscountBlocTest()
      : repository_(std::make_shared<FakeDiscountRepository>()),
        bloc_(std::make_shared<DiscountInteractorImpl>(repository_)),
        subscription_(bloc_.listen([this](const DiscountState& s) { states_.push_back(s); })) {}

  // Loads one discount and one coupon, as the sheets do before anything else.
  void load() {
    repository_->discounts = {discount("d1")};
    repository_->coupons = {coupon("c1")};
    bloc_.add(GetDiscountEvent{.shopId = QStringLiteral("shop-1")});
    // The status can be checked right after `add` because no gate is set. A test that gates or
    // fails the lists has to do so after calling this, or clear it first.
    ASSERT_EQ(bloc_.state().status, DiscountStatus::success);
  }

  std::optional<QString> create() {
    // An empty optional means success, so the starting text is needed to tell a success apart from
    // a callback that never ran. The callback refers to this local, which works because
    // `createDiscount` has no gate and answers before `create` returns.
    std::optional<QString> outcome = QStringLiteral("not called");
    bloc_.add(CreateDiscountEvent{.request = request(),
                                  .callback = [&](std::optional<QString> e) { outcome = e; }});
    return outcome;
  }

  static CreateDiscountRequest request() {
    CreateDiscountRequest r;
    r.name = QStringLiteral("Manual_Discount_1765800000000");
    r.shopId = QStringLiteral("shop-1");
    r.value = 10;
    r.discountAction = DiscountAction::fixed_percent;
    return r;
  }

  // Members are built in this order and destroyed in reverse. The listener writes to `states_`, so
  // `states_` must exist before the subscription and outlive it.
  std::shared_ptr<FakeDiscountRepository> repository_;
  DiscountBloc bloc_;
  std::vector<DiscountState> states_;
  Subscription subscription_;
};

TEST_F(DiscountBlocTest, LoadAsksForBothListsTogetherAndHoldsThem) {
  CoroGate gate;
  repository_->listGate = &gate;
  repository_->discounts = {discount("d1"), discount("d2")};
  repository_->coupons = {coupon("c1")};
  // Held before the load starts, so the check after the gate opens proves that loading lists
  // leaves the manual discount alone.
  bloc_.add(UpdateManualDiscountEvent{discount("m0")});
  std::optional<DiscountsOutcome> outcome;
  bloc_.add(GetDiscountEvent{.shopId = QStringLiteral("shop-1"),
                             .filter = QStringLiteral("active"),
                             .customerPhone = QStringLiteral("0901234567"),
                             .callback = [&](const DiscountsOutcome& o) { outcome = o; }});

  // Both requests are out before either answers.
  const FakeDiscountRepository::ListCall call{
      QStringLiteral("shop-1"), QStringLiteral("0901234567"), QStringLiteral("active")};
  // One entry in each list while the gate is still closed: if the bloc waited for the discounts
  // before asking for coupons, the second list would be empty here.
  EXPECT_EQ(repository_->discountCalls, std::vector{call});
  EXPECT_EQ(repository_->couponCalls, std::vector{call});
  EXPECT_EQ(bloc_.state().status, DiscountStatus::loading);
  EXPECT_EQ(bloc_.state().couponsStatus, DiscountStatus::loading);
  EXPECT_FALSE(outcome);

  gate.open();
  const DiscountState& s = bloc_.state();
  EXPECT_EQ(*s.discounts, (std::vector{discount("d1"), discount("d2")}));
  EXPECT_EQ(*s.coupons, std::vector{coupon("c1")});
  EXPECT_EQ(s.status, DiscountStatus::success);
  EXPECT_EQ(s.couponsStatus, DiscountStatus::success);
  EXPECT_EQ(s.manualDiscount, discount("m0"));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->discounts, (std::vector{discount("d1"), discount("d2")}));
  EXPECT_EQ(outcome->error, std::nullopt);

  // Without a customer phone neither request carries one.
  repository_->listGate = nullptr;
  bloc_.add(GetDiscountEvent{.shopId = QStringLiteral("shop-1")});
  EXPECT_EQ(repository_->discountCalls.back().customerPhone, std::nullopt);
  EXPECT_EQ(repository_->couponCalls.back().customerPhone, std::nullopt);
}

TEST_F(DiscountBlocTest, EitherFailedRequestFailsBothListsAndKeepsThem) {
  for (const bool couponsFail : {true, false}) {
    SCOPED_TRACE(couponsFail ? "coupons fail" : "discounts fail");
    // The error from the previous round would make `load` fail, so both are cleared first.
    repository_->discountsError.reset();
    repository_->couponsError.reset();
    load();
    (couponsFail ? repository_->couponsError : repository_->discountsError) = "server down";
    // The tables now hold "other", so finding "d1" and "c1" afterwards proves that the lists were
    // kept. The half that did answer must not be stored either: when just the coupons fail, the
    // new discounts are dropped too.
    repository_->discounts = {discount("other")};
    repository_->coupons = {coupon("other")};
    std::optional<DiscountsOutcome> outcome;
    bloc_.add(GetDiscountEvent{.shopId = QStringLiteral("shop-1"),
                               .callback = [&](const DiscountsOutcome& o) { outcome = o; }});
    const DiscountState& s = bloc_.state();
    EXPECT_EQ(s.status, DiscountStatus::failure);
    EXPECT_EQ(s.couponsStatus, DiscountStatus::failure);
    EXPECT_EQ(*s.discounts, std::vector{discount("d1")});
    EXPECT_EQ(*s.coupons, std::vector{coupon("c1")});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->error, QStringLiteral("server down"));
    EXPECT_EQ(outcome->discounts, std::nullopt);
  }
}

// Two loads overlap: "ca" starts first and "cafe" second, but "cafe" answers first. It is stored,
// and the late "ca" changes neither lists nor status, even when it fails. Both callbacks still
// run, in the order of the answers: cafe, then ca.
TEST_F(DiscountBlocTest, OnlyTheNewestLoadIsStoredWhileEveryLoadAnswersItsCallback) {
  const QString ca = QStringLiteral("ca"), cafe = QStringLiteral("cafe");
  for (const bool olderFails : {false, true}) {
    SCOPED_TRACE(olderFails ? "the older load fails" : "the older load answers");
    // The gates live for one round, so the map is refilled with new pointers in each round and
    // both gates are opened before the round ends.
    CoroGate slow, fast;
    repository_->filterGates = {{ca, &slow}, {cafe, &fast}};
    repository_->byFilter = {{ca, {discount("ca-1"), discount("ca-2")}},
                             {cafe, {discount("cafe")}}};
    repository_->filterErrors.clear();
    if (olderFails) repository_->filterErrors[ca] = "timeout";
    std::vector<QString> answered;
    const auto note = [&answered](const char* name) {
      return [&answered, name](const DiscountsOutcome& o) {
        answered.push_back(QString::fromUtf8(name) + (o.error ? QStringLiteral(" failed") : ""));
      };
    };
    bloc_.add(
        GetDiscountEvent{.shopId = QStringLiteral("shop-1"), .filter = ca, .callback = note("ca")});
    bloc_.add(GetDiscountEvent{
        .shopId = QStringLiteral("shop-1"), .filter = cafe, .callback = note("cafe")});

    fast.open();
    EXPECT_EQ(*bloc_.state().discounts, std::vector{discount("cafe")});
    EXPECT_EQ(bloc_.state().status, DiscountStatus::success);
    slow.open();
    EXPECT_EQ(*bloc_.state().discounts, std::vector{discount("cafe")})
        << "the late answer is dropped";
    EXPECT_EQ(bloc_.state().status, DiscountStatus::success);
    EXPECT_EQ(bloc_.state().couponsStatus, DiscountStatus::success);
    EXPECT_EQ(answered, (std::vector<QString>{QStringLiteral("cafe"),
                                              olderFails ? QStringLiteral("ca failed") : ca}));
  }
  // A load started after every other has answered is stored as usual.
  repository_->filterGates.clear();
  // The gates went out of scope with the loop, so their pointers had to leave the map before the
  // next load. The "timeout" of the last round must go as well, or this load would fail.
  repository_->filterErrors.clear();
  bloc_.add(GetDiscountEvent{.shopId = QStringLiteral("shop-1"), .filter = ca});
  // Two items are the "ca" answer; the "cafe" list stored before had one.
  EXPECT_EQ(bloc_.state().discounts->size(), 2u);
}

// Follows the held discount through five creations: manual-1 is stored, manual-2 replaces it and
// manual-1 is deleted, manual-2 comes back again, a call fails, and an answer arrives without
// data. Just the second one causes a delete, so the list of deletions stays at one entry.
TEST_F(DiscountBlocTest, CreatingReplacesAndDeletesThePreviousManualDiscount) {
  load();
  EXPECT_EQ(create(), std::nullopt);
  EXPECT_EQ(repository_->created, std::vector{request()});
  EXPECT_EQ(bloc_.state().manualDiscount, discount("manual-1"));
  EXPECT_TRUE(repository_->deleted.empty());

  EXPECT_EQ(create(), std::nullopt);
  EXPECT_EQ(bloc_.state().manualDiscount, discount("manual-2"));
  EXPECT_EQ(repository_->deleted, std::vector{QStringLiteral("manual-1")});

  // The server handing back the discount already held: nothing is deleted.
  repository_->createdId = "manual-2";
  EXPECT_EQ(create(), std::nullopt);
  EXPECT_EQ(repository_->deleted, std::vector{QStringLiteral("manual-1")});
  repository_->createdId.reset();

  // A failed call keeps the one held and reports the error's text.
  repository_->createError = "timeout";
  EXPECT_EQ(create(), QStringLiteral("timeout"));
  EXPECT_EQ(bloc_.state().manualDiscount, discount("manual-2"));
  EXPECT_EQ(repository_->deleted.size(), 1u);

  // An answer without a discount resets the state, deleting nothing on the server.
  repository_->createError.reset();
  repository_->createAnswersWithoutData = true;
  EXPECT_EQ(create(), QStringLiteral("error"));
  // Comparing with a state that sets nothing but `discounts` checks that the coupons, both
  // statuses and the manual discount are back at their defaults.
  EXPECT_EQ(bloc_.state(),
            (DiscountState{.discounts = makeSharedList(std::vector{discount("d1")})}));
  EXPECT_EQ(repository_->deleted.size(), 1u);
}

TEST_F(DiscountBlocTest, DeleteResetsAtOnceOnlyWhenAManualDiscountIsHeld) {
  load();
  // Nothing held, or a discount without a usable id: nothing happens, the coupons stay.
  for (const std::optional<Discount>& held :
       {std::optional<Discount>(), std::optional(Discount{}), std::optional(discount(""))}) {
    if (held) bloc_.add(UpdateManualDiscountEvent{held});
    bloc_.add(DeleteDiscountEvent{});
    // A reset would empty the coupons and put their status back to initial, so finding both
    // untouched shows that the event was ignored.
    EXPECT_EQ(*bloc_.state().coupons, std::vector{coupon("c1")});
    EXPECT_EQ(bloc_.state().couponsStatus, DiscountStatus::success);
  }
  EXPECT_TRUE(repository_->deleted.empty());

  // The reset does not wait for the server, and a failing delete changes nothing.
  CoroGate gate;
  repository_->deleteGate = &gate;
  repository_->deleteError = "not found";
  bloc_.add(UpdateManualDiscountEvent{discount("m9")});
  bloc_.add(DeleteDiscountEvent{});
  EXPECT_EQ(repository_->deleted, std::vector{QStringLiteral("m9")});
  const DiscountState reset{.discounts = makeSharedList(std::vector{discount("d1")})};
  // Checked while the server's answer is still held at the gate. Opening it then lets the "not
  // found" error through, and the state must stay the same, without a failure status or the old
  // discount coming back.
  EXPECT_EQ(bloc_.state(), reset);
  gate.open();
  EXPECT_EQ(bloc_.state(), reset);
}

TEST_F(DiscountBlocTest, ResetKeepsTheShopsDiscountsOnly) {
  load();
  bloc_.add(UpdateManualDiscountEvent{discount("m1")});
  bloc_.add(ResetDiscountEvent{});
  const DiscountState& s = bloc_.state();
  EXPECT_EQ(*s.discounts, std::vector{discount("d1")});
  // The status returns to initial even though the discounts are still there, so initial does not
  // mean that the list is empty.
  EXPECT_EQ(s.status, DiscountStatus::initial);
  EXPECT_EQ(s.manualDiscount, std::nullopt);
  EXPECT_TRUE(s.coupons->empty());
  EXPECT_EQ(s.couponsStatus, DiscountStatus::initial);
  EXPECT_EQ(logText(DiscountStatus::initial), QStringLiteral("DiscountStatus.initial"));
}

TEST_F(DiscountBlocTest, UpdateManualDiscountSetsButNeverClears) {
  bloc_.add(UpdateManualDiscountEvent{discount("m1")});
  // Taken after the first update as a baseline. Neither the empty update nor the repeated one may
  // raise it; clearing a held discount is left to the delete and reset events.
  const std::size_t published = states_.size();
  bloc_.add(UpdateManualDiscountEvent{std::nullopt});
  bloc_.add(UpdateManualDiscountEvent{discount("m1")});
  EXPECT_EQ(bloc_.state().manualDiscount, discount("m1"));
  EXPECT_EQ(states_.size(), published) << "equal states are not published again";

  // Lists with equal items are equal states, whatever list object holds them.
  DiscountState a;
  DiscountState b;
  // Each call makes a list object of its own, so `a` and `b` can be equal only if the items are
  // compared and not the pointers. Without that, reloading the same discounts would count as a
  // change and be published again.
  a.discounts = makeSharedList(std::vector{discount("d1")});
  b.discounts = makeSharedList(std::vector{discount("d1")});
  EXPECT_EQ(a, b);
  b.discounts = makeSharedList(std::vector{discount("d2")});
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace zelmora
