#include "app/presentation/common/payment/payment_terminal_cubit.h"

#include <algorithm>
#include <exception>

#include "app/common/utils/error_text.h"
#include "app/common/utils/logger.h"
#include "app/presentation/common/payment/payment_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
bool isSelectableTerminal(const PaymentTerminalDevice& terminal) {
  return terminal.serialNumber && !terminal.serialNumber->isEmpty();
}

bool paymentTerminalNeedsChoice(const PaymentTerminalState& state) {
  if (state.selectedTerminalId || !state.list) return false;
  return std::any_of(state.list->begin(), state.list->end(), isSelectableTerminal);
}

PaymentTerminalCubit::PaymentTerminalCubit(std::shared_ptr<PaymentInteractor> interactor,
                                           Logger* log)
    : Cubit(PaymentTerminalState{}), interactor_(std::move(interactor)), log_(log) {}

Logger& PaymentTerminalCubit::log() const {
  return log_ ? *log_ : logger();
}

std::optional<QString> PaymentTerminalCubit::readStored() {
  try {
    return interactor_->getSelectedPaymentTerminal();
  } catch (...) {
    log().e(u"PaymentTerminalCubit: reading the stored terminal failed"_s,
            errorText(std::current_exception()));
    return std::nullopt;
  }
}

std::optional<QString> PaymentTerminalCubit::getSelectedTerminalId() {
  std::optional<QString> stored = readStored();
  if (stored) {
    PaymentTerminalState next = state();
    next.selectedTerminalId = stored;
    emitState(std::move(next));
  }
  return stored;
}

void PaymentTerminalCubit::selectedPaymentTerminal(const QString& serialNumber) {
  if (serialNumber.isEmpty()) return;
  interactor_->savePaymentTerminalDevice(serialNumber);
  PaymentTerminalState next = state();
  next.selectedTerminalId = serialNumber;
  emitState(std::move(next));
}

void PaymentTerminalCubit::clear() {
  // An answer still in flight belongs to the previous session.
  ++generation_;
  emitState(PaymentTerminalState{});
}

QCoro::Task<> PaymentTerminalCubit::getPaymentTerminals() {
  auto self = keepAlive();
  const std::uint64_t generation = ++generation_;
  getSelectedTerminalId();
  std::vector<PaymentTerminalDevice> terminals;
  try {
    auto task = interactor_->paymentTerminals();
    BaseResponse<std::vector<PaymentTerminalDevice>> answer = co_await std::move(task);
    // A refusal in the envelope is no empty list: the stored choice must not be wiped by it.
    if (!answer.isSuccess) throw std::runtime_error("the server refused the terminal list");
    terminals = answer.data.value_or(std::vector<PaymentTerminalDevice>{});
  } catch (...) {
    log().e(u"PaymentTerminalCubit: loading the payment terminals failed"_s,
            errorText(std::current_exception()));
    co_return;
  }
  if (generation != generation_ || isClosed()) co_return;

  // Read again: a choice saved while the list was on its way is the one to check.
  std::optional<QString> chosen = readStored();
  const bool listed =
      chosen && !chosen->isEmpty() &&
      std::any_of(terminals.begin(), terminals.end(),
                  [&](const PaymentTerminalDevice& t) { return t.serialNumber == chosen; });
  if (chosen && !listed) {
    interactor_->removePaymentTerminalDevice();
    chosen.reset();
  }
  // Only a shop's single terminal is taken without asking: with several, every till would
  // otherwise charge on the first reader.
  if (!chosen && terminals.size() == 1 && isSelectableTerminal(terminals.front())) {
    chosen = terminals.front().serialNumber;
    interactor_->savePaymentTerminalDevice(*chosen);
  }
  emitState(PaymentTerminalState{.list = makeSharedList(std::move(terminals)),
                                 .selectedTerminalId = std::move(chosen)});
}

}  // namespace zelmora
