#pragma once

// A gift-card interactor answering from a script: pages of numbered cards (or given ones), a
// failure, or a call held until its gate opens. It records every request. The same for placing
// a gift-card order.

#include <QtCore/QString>

#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_interactor.h"
#include "tests/support/coro_gate.h"

namespace zelmora::gift_card_test {

struct Request {
  QString filter;
  QString order;
  int page = 0;
  int pageSize = 0;
};

// Answers from a queue; an answer may hold a gate that keeps the call waiting, or fail.
class ScriptedGiftCardInteractor final : public GiftCardInteractor {
 public:
  struct Answer {
    int count = 0;  // cards numbered from `first`
    int first = 0;
    std::int64_t total = 0;
    bool fail = false;
    std::shared_ptr<zelmora_test::CoroGate> gate;
    std::vector<GiftCard> cards;  // given: the page repeats these
  };

  QCoro::Task<BaseResponse<PaginationResponse<GiftCard>>> getGiftCards(QString filter,
                                                                       QString order, int pageIndex,
                                                                       int pageSize) override {
    requests.push_back({filter, order, pageIndex, pageSize});
    Answer answer = answers.empty() ? Answer{} : answers.front();
    if (!answers.empty()) answers.pop_front();
    if (answer.gate) co_await answer.gate->wait();
    if (answer.fail) throw std::runtime_error("offline");
    std::vector<GiftCard> cards;
    for (int i = 0; i < answer.count; ++i)
      cards.push_back(answer.cards.empty() ? GiftCard{.id = QString::number(answer.first + i)}
                                           : answer.cards[i % answer.cards.size()]);
    co_return BaseResponse<PaginationResponse<GiftCard>>{
        .data = PaginationResponse<GiftCard>{.data = cards, .total = answer.total},
        .isSuccess = true};
  }

  std::deque<Answer> answers;
  std::vector<Request> requests;
};

// Places gift-card orders from a queue of answers (none left: a new order id each time); an
// answer may fail or wait for its gate.
class ScriptedGiftCardPlacement final : public GCCartInteractor {
 public:
  struct Answer {
    std::optional<QString> orderId;  // none: an answer without an id
    bool fail = false;
    std::shared_ptr<zelmora_test::CoroGate> gate;
  };

  QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(PlaceOrderRequest request) override {
    requests.push_back(request);
    Answer answer = Answer{.orderId = QStringLiteral("gc-order-%1").arg(requests.size())};
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    if (answer.gate) co_await answer.gate->wait();
    if (answer.fail) throw std::runtime_error("offline");
    PlaceOrderRes res;
    res.result = true;
    res.orderId = answer.orderId;
    co_return BaseResponse<PlaceOrderRes>{.data = res, .isSuccess = true};
  }

  std::deque<Answer> answers;
  std::vector<PlaceOrderRequest> requests;
};

}  // namespace zelmora::gift_card_test
