#pragma once

// A movements repository for the in/out tests: it records every call and answers from a queue:
// items named after the call's start, a failure, or an answer held by a gate.

#include <QtCore/QString>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/data/repositories/inventory/movement_repositories.h"
#include "tests/support/coro_gate.h"

namespace zelmora::in_out_test {

using inventory::TransactionTypeEnum;
using namespace Qt::Literals::StringLiterals;

struct InOutCall {
  std::optional<std::vector<QString>> dateRange;
  std::optional<QString> fromId;
  std::optional<QString> ingredientName;
  int limit = 0;
  QString sort;
  int start = 0;
  std::optional<QString> toId;
  std::optional<QString> transactionCode;
  std::optional<TransactionTypeEnum> transactionType;
};

// Answers each call from a queue: items named after the call's start, a failure, or held by a
// gate.
class GatedInOutRepository final : public InvInOutRepository {
 public:
  struct Answer {
    int count = 1;
    int total = 30;
    bool fail = false;
    std::shared_ptr<zelmora_test::CoroGate> gate;
    std::optional<std::vector<InOutTransactionItemModel>> items;  // in place of the named ones
  };

  QCoro::Task<InvInOutResult> getTransactions(
      std::optional<std::vector<QString>> dateRange, std::optional<QString> fromId,
      std::optional<QString> ingredientName, int limit, QString sort, int start,
      std::optional<QString> toId, std::optional<QString> transactionCode,
      std::optional<TransactionTypeEnum> transactionType) override {
    calls.push_back({dateRange, fromId, ingredientName, limit, sort, start, toId, transactionCode,
                     transactionType});
    Answer answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    if (answer.gate) co_await answer.gate->wait();
    if (answer.fail) throw std::runtime_error("GraphQL error");
    InvInOutResult result;
    if (answer.items) {
      result.items = *answer.items;
    } else {
      for (int i = 0; i < answer.count; ++i) {
        InOutTransactionItemModel item;
        item.transactionId = u"t-%1"_s.arg(start + i);
        result.items.push_back(item);
      }
    }
    result.total = answer.total;
    result.hasReachedMax = start + static_cast<int>(result.items.size()) >= answer.total;
    co_return result;
  }

  std::vector<InOutCall> calls;
  std::deque<Answer> answers;
};

}  // namespace zelmora::in_out_test
