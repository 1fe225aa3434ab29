#pragma once

// The transactions of one order (payments, tip adjustments, refunds, recalls), read-only, from
// the order-detail holder that the order history shares: the sheet asks it to reload the order
// once laid out and shows whatever it holds after that.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/utils/currency.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/payment_setting.h"
#include "app/presentation/kit/screen_base.h"

class QVBoxLayout;

namespace zelmora {

class PosOrderDetailBloc;
struct PosOrder;
struct PosOrderDetailState;

// The history row's transactions button: shown when the order has a transaction that was
// succeeded, refunded or recalled; green when a succeeded one carries a tip.
struct TransactionButtonLook {
  static constexpr QRgb kTipped = 0xFF48C70C;
  static constexpr QRgb kPlain = 0xFF22313F;
  bool visible = false;
  QRgb background = kPlain;
  bool operator==(const TransactionButtonLook&) const = default;
};
TransactionButtonLook transactionButtonLook(const PosOrder& order);

// `ink` made darker, keeping its hue, until it reads at 4.5:1 on `ground`; an ink that already
// does comes back unchanged.
QRgb readableInk(QRgb ink, QRgb ground);

// What a row shows of a transaction besides its texts' styling.
struct TransactionRowTexts {
  QString number;  // "#12"
  QString time;
  QString amount;
  QString tip;  // "Tip: $1.00"
  QString method;
  QString type;
  QRgb typeColor = 0;
  bool cardBlock = false;  // the card processor's method: serial and card below
  QString serial;          // "SN: ..." or empty
  QString card;            // "Card: ..." or empty
  bool adjusted = false;   // struck amount and tip, the row at 80 %
};
TransactionRowTexts transactionRowTexts(const OrderTransaction& transaction, Currency currency,
                                        const PaymentSettingsSource& settings);

// One transaction on a light grey card. An adjusted one is drawn at 80 %: its face and inks
// mixed with the sheet's white, the inks kept readable on that face.
class TransactionWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kAdjustedOpacity = 0.8;

  TransactionWidget(const TransactionRowTexts& texts, QWidget* parent = nullptr);
  const TransactionRowTexts& texts() const { return texts_; }
  double opacity() const { return texts_.adjusted ? kAdjustedOpacity : 1.0; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TransactionRowTexts texts_;
};

struct ListTransactionSheetDeps {
  std::shared_ptr<PosOrderDetailBloc> detail;  // shared with the screen; never closed here
  // The shop's payment settings now (method names); none: no configured names.
  std::function<std::optional<PaymentSetting>()> paymentSetting;
  std::optional<Currency> currency;  // none: the stored currency
};

class ListTransactionBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr int kPlaceholderRows = 4;

  ListTransactionBottomSheet(QString orderId, ListTransactionSheetDeps deps,
                             QWidget* parent = nullptr);
  ~ListTransactionBottomSheet() override;

  std::vector<TransactionWidget*> rows() const;
  int placeholders() const;
  bool showsEmpty() const;

 private:
  void render(const PosOrderDetailState& state);
  void clear();

  class Settings;
  QString orderId_;
  ListTransactionSheetDeps deps_;
  std::unique_ptr<Settings> settings_;
  QVBoxLayout* column_;
  QWidget* list_;
  QVBoxLayout* rows_;
  QWidget* empty_;
};

}  // namespace zelmora
