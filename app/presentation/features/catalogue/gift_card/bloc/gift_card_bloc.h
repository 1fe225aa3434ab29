#pragma once

// The shop's gift cards (the products sold, not sold codes), twenty to a page, searchable and
// sortable. Page loads wait 500 ms for a newer one, then the latest wins. Every load's callback
// is answered exactly once: none on success, the error's text on failure, "superseded" when a
// newer load replaced it or the holder closed first.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/gift_card.h"

namespace zelmora {

class GiftCardInteractor;

enum class GiftCardStatus { initial, loading, success, failure };

struct GiftCardState {
  static constexpr int kPageSize = 20;

  std::vector<GiftCard> giftCards;  // in server order; pages appended as they come
  int page = 0;                     // last page loaded, from 1
  int pageSize = kPageSize;
  GiftCardStatus status = GiftCardStatus::initial;
  bool hasReachMax = false;
  QString filter;
  Sort sort = Sort::asc;

  bool operator==(const GiftCardState&) const = default;

  GiftCardState copyWith(std::optional<std::vector<GiftCard>> giftCards = std::nullopt,
                         std::optional<int> page = std::nullopt,
                         std::optional<GiftCardStatus> status = std::nullopt,
                         std::optional<bool> hasReachMax = std::nullopt,
                         std::optional<QString> filter = std::nullopt,
                         std::optional<Sort> sort = std::nullopt) const;
};

// What a superseded load's callback receives.
inline constexpr char16_t kGiftCardLoadSuperseded[] = u"superseded";

struct GetGiftCardsEvent {
  std::optional<int> page;   // none: the next page; 1 reloads from the start
  std::optional<Sort> sort;  // none keeps the current direction
  Completion callback;
};
struct SetGiftCardFilterEvent {
  QString filter;
};

// The period's display text in the current locale: "1 month", "5 years", "0 tháng" ...
QString toName(PeriodTimeType type, std::int64_t count);

class GiftCardBloc final : public Bloc<GiftCardState> {
 public:
  explicit GiftCardBloc(std::shared_ptr<GiftCardInteractor> interactor,
                        std::shared_ptr<TimerScheduler> timers = nullptr);
  void close() override;

 private:
  struct Load;
  QCoro::Task<> onGetGiftCards(const GetGiftCardsEvent& event, Emitter<GiftCardState> out);
  QCoro::Task<> getGiftCards(const Load& load, Emitter<GiftCardState> out);
  QCoro::Task<> onSearchGiftCard(const SetGiftCardFilterEvent& event, Emitter<GiftCardState> out);
  void answerPending(std::optional<QString> answer);

  std::shared_ptr<GiftCardInteractor> interactor_;
  std::uint64_t nextLoad_ = 0;
  std::uint64_t pendingLoad_ = 0;
  Completion pending_;
};

}  // namespace zelmora
