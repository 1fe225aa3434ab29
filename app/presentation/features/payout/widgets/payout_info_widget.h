#pragma once

// The payout page's account panel: centred, at most 900 logical pixels wide, a scrolling list
// of one white rounded card per payout instrument. Each card repeats the account's merchant id
// and status, then the instrument's name, for a card its last four digits, else its bank code
// and masked account number, and whether it is active.

#include <QtWidgets/QWidget>

#include <utility>
#include <vector>

#include "app/data/models/cash_safe.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

// A card's rows as label and value; an absent text is "".
std::vector<std::pair<QString, QString>> payoutInstrumentRows(const UserPayout& account,
                                                              const PaymentInstrument& instrument);
std::vector<ContrastPair> payoutCardContrastPairs();

class PayoutInfoWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 900;
  explicit PayoutInfoWidget(const UserPayout& account, QWidget* parent = nullptr);
  // The instrument cards, in the account's order.
  std::vector<QWidget*> cards() const { return cards_; }

 private:
  std::vector<QWidget*> cards_;
};

}  // namespace zelmora
