/*
 * Loads gift cards page by page into one list, restarting it when the filter changes. A public
 * event only registers its callback and queues an internal load; that load, once through the
 * debounce, reads filter and page from the state, fetches, and emits the result. At most one
 * callback is pending at a time, tied by number to the newest load, and answerPending is the only
 * place that calls it.
 */
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"

#include <QtCore/QStringBuilder>

#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_interactor.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::StringLiterals;

namespace zelmora {

// An absent argument keeps the field as it is, so an empty filter has to be passed as an empty
// string, not left out.
GiftCardState GiftCardState::copyWith(std::optional<std::vector<GiftCard>> giftCards,
                                      std::optional<int> page, std::optional<GiftCardStatus> status,
                                      std::optional<bool> hasReachMax,
                                      std::optional<QString> filter,
                                      std::optional<Sort> sort) const {
  GiftCardState next = *this;
  if (giftCards) next.giftCards = std::move(*giftCards);
  if (page) next.page = *page;
  if (status) next.status = *status;
  if (hasReachMax) next.hasReachMax = *hasReachMax;
  if (filter) next.filter = std::move(*filter);
  if (sort) next.sort = *sort;
  return next;
}

QString toName(PeriodTimeType type, std::int64_t count) {
  const int n = static_cast<int>(count);
  switch (type) {
    case PeriodTimeType::months:
      return t().common().monthValue({.n = n});
    case PeriodTimeType::years:
      return t().common().yearValue({.n = n});
  }
  return {};
}

// The load that survived the debounce, with its number to match the pending callback.
struct GiftCardBloc::Load {
  GetGiftCardsEvent event;
  std::uint64_t id = 0;
};

GiftCardBloc::GiftCardBloc(std::shared_ptr<GiftCardInteractor> interactor,
                           std::shared_ptr<TimerScheduler> timers)
    : Bloc<GiftCardState>(GiftCardState{}, std::move(timers)), interactor_(std::move(interactor)) {
  // The public event is taken at once to answer the callback it replaces; the load itself
  // goes through the debounce.
  on<GetGiftCardsEvent>(&GiftCardBloc::onGetGiftCards);
  on<Load>(&GiftCardBloc::getGiftCards, EventPolicy::debounce(std::chrono::milliseconds(500)));
  on<SetGiftCardFilterEvent>(&GiftCardBloc::onSearchGiftCard);
}

void GiftCardBloc::close() {
  Bloc<GiftCardState>::close();
  answerPending(QString::fromUtf16(kGiftCardLoadSuperseded));
}

// Takes the callback out and clears the fields before calling, so a callback that leads back here
// finds nothing to answer twice. Load numbers start at 1, so 0 matches none.
void GiftCardBloc::answerPending(std::optional<QString> answer) {
  Completion callback = std::move(pending_);
  pending_ = nullptr;
  pendingLoad_ = 0;
  if (callback) callback(std::move(answer));
}

QCoro::Task<> GiftCardBloc::onGetGiftCards(const GetGiftCardsEvent& event, Emitter<GiftCardState>) {
  // Must come before the new callback is stored, or the old one would be overwritten unanswered.
  answerPending(QString::fromUtf16(kGiftCardLoadSuperseded));
  const std::uint64_t id = ++nextLoad_;
  pending_ = event.callback;
  pendingLoad_ = id;
  // The callback is left out of the queued load; pending_ holds the only copy to be answered.
  add(Load{GetGiftCardsEvent{event.page, event.sort, nullptr}, id});
  co_return;
}

QCoro::Task<> GiftCardBloc::getGiftCards(const Load& load, Emitter<GiftCardState> out) {
  // Keeps this object alive across the wait below.
  auto self = keepAlive();
  const GetGiftCardsEvent& event = load.event;
  const GiftCardState before = state();
  // With pages 1 and 2 loaded, an event without a page asks for 3; in a fresh state it asks for 1.
  const int page = event.page.value_or(before.page + 1);
  if (page == 1) out(state().copyWith(std::nullopt, std::nullopt, GiftCardStatus::loading));
  const QString order = (event.sort.value_or(before.sort) == Sort::asc) ? u"ASC"_s : u"DESC"_s;

  std::exception_ptr failure;
  BaseResponse<PaginationResponse<GiftCard>> response;
  try {
    auto interactor = interactor_;
    response =
        co_await interactor->getGiftCards(before.filter, order, page, GiftCardState::kPageSize);
  } catch (...) {
    failure = std::current_exception();
  }
  // A newer load answered this one's callback already.
  if (out.isDone()) co_return;
  // False when a newer event has taken over the callback while its own load still waits in the
  // debounce. This load then updates the state but answers nobody.
  const bool mine = pendingLoad_ == load.id;
  if (failure) {
    const QString text = ErrorHandlerMixin::failureText(failure);
    logger().e(u"[GiftCardBloc] page "_s % QString::number(page) % u" failed: "_s % text);
    if (mine) answerPending(text);
    out(state().copyWith(std::nullopt, std::nullopt, GiftCardStatus::failure));
    co_return;
  }

  // Page 1 replaces the list, later pages are added to it.
  std::vector<GiftCard> cards = page == 1 ? std::vector<GiftCard>{} : state().giftCards;
  std::int64_t total = 0;
  std::size_t brought = 0;
  if (response.data) {
    total = response.data->total;
    if (response.data->data) {
      brought = response.data->data->size();
      cards.insert(cards.end(), response.data->data->begin(), response.data->data->end());
    }
  }
  // With exactly the total held one more page is asked for; it comes back empty and ends it.
  const bool reachMax = total < static_cast<std::int64_t>(cards.size()) || brought == 0;
  // The sort is stored only here, so a failed load leaves the old direction in place.
  out(state().copyWith(std::move(cards), page, GiftCardStatus::success, reachMax, std::nullopt,
                       event.sort));
  if (mine) answerPending(std::nullopt);
}

QCoro::Task<> GiftCardBloc::onSearchGiftCard(const SetGiftCardFilterEvent& event,
                                             Emitter<GiftCardState> out) {
  // Stored before the load is queued, because the load takes the filter from the state.
  out(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, event.filter));
  add(GetGiftCardsEvent{1, std::nullopt, nullptr});
  co_return;
}

}  // namespace zelmora
