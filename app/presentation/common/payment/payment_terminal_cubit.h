#pragma once

// The shop's card terminals and the one this device charges cards on. Lives for the process;
// it is the only code that chooses or stores a terminal (the preference "payment_terminal",
// which payments and batch close read). Logout empties it and keeps the stored choice.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/split_payment.h"

namespace zelmora {

class Logger;
class PaymentInteractor;

struct PaymentTerminalState {
  SharedList<PaymentTerminalDevice> list = makeSharedList<PaymentTerminalDevice>();
  std::optional<QString> selectedTerminalId;

  bool operator==(const PaymentTerminalState& other) const {
    return sameItems(list, other.list) && selectedTerminalId == other.selectedTerminalId;
  }
};

// A terminal that can be stored: one with a serial number.
bool isSelectableTerminal(const PaymentTerminalDevice& terminal);
// Nothing is chosen although a terminal could be: staff must pick one.
bool paymentTerminalNeedsChoice(const PaymentTerminalState& state);

class PaymentTerminalCubit final : public Cubit<PaymentTerminalState> {
 public:
  // `log`: none is the process logger.
  explicit PaymentTerminalCubit(std::shared_ptr<PaymentInteractor> interactor,
                                Logger* log = nullptr);

  // Loads the shop's terminals and settles the choice. A failure is logged and keeps the
  // state; an answer is dropped when a newer load or a clear started after it.
  QCoro::Task<> getPaymentTerminals();
  // The stored serial number, emitted as the choice; nothing stored keeps the current one.
  std::optional<QString> getSelectedTerminalId();
  // Stores and emits `serialNumber`; an empty one is refused (payment would send "").
  void selectedPaymentTerminal(const QString& serialNumber);
  // Back to no terminals and no choice; the stored choice stays.
  void clear();

 private:
  std::optional<QString> readStored();
  Logger& log() const;

  std::shared_ptr<PaymentInteractor> interactor_;
  Logger* log_;
  std::uint64_t generation_ = 0;
};

}  // namespace zelmora
