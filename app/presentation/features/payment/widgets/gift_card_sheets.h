#pragma once

// Gift cards sold earlier paying part of an order: the sheet where a redeem code is looked up
// and the applied cards are listed, one applied card, and the sheet choosing how much of one
// card to use. The applied cards live in the payment holder and change only through its
// events. Amounts are cents; the amount field shows currency units.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/common/utils/currency.h"
#include "app/data/models/gift_card.h"
#include "app/presentation/kit/screen_base.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class CustomTextFormField;
class ElidedLabel;
class InkwellWidget;
class MoneyMaskedTextController;
class PaymentBloc;
class SettingCubit;
class ThemedLabel;
struct PaymentState;

// What a found card is proposed at: the smaller of its remaining balance and what the other
// applied cards leave of the amount due (0 when nothing is left).
double giftCardProposal(const PaymentState& state, const GiftCardCode& card);
// Cents as the amount field shows them: rounded down to a whole unit of `currency` (a whole
// dong, a cent), so what the sheet writes never exceeds what it was given.
QString giftCardFieldText(double cents, Currency currency);
// The toast of a failed lookup: "error" (nothing found) is an invalid code, anything else a
// failure of the network or the server.
QString giftCardLookupMessage(const QString& error);

// One applied card: image, name, balance, what this payment uses, Edit and a remove cross.
class GCItemWidget : public QWidget {
  Q_OBJECT

 public:
  GCItemWidget(const GiftCardCode& card, std::function<void()> onEdit,
               std::function<void()> onRemove, QWidget* parent = nullptr);
  InkwellWidget* editButton() const { return edit_; }
  InkwellWidget* removeButton() const { return remove_; }
  ElidedLabel* nameLabel() const { return name_; }
  ThemedLabel* balanceLabel() const { return balance_; }
  ThemedLabel* usedLabel() const { return used_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ElidedLabel* name_;
  ThemedLabel* balance_;
  ThemedLabel* used_;
  InkwellWidget* edit_;
  InkwellWidget* remove_;
};

class GCBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  GCBottomSheet(std::shared_ptr<PaymentBloc> bloc, std::shared_ptr<SettingCubit> setting,
                QWidget* parent = nullptr);
  ~GCBottomSheet() override;

  CustomTextFormField* codeField() const { return code_; }
  ButtonContainer* addButton() const { return add_; }
  QLabel* emptyPicture() const { return empty_; }
  // The applied cards as listed now, in order.
  std::vector<GCItemWidget*> items() const;
  // How often the list was laid out again (it follows only the applied cards).
  int listBuilds() const { return builds_; }

 protected:
  QWidget* firstFocus() override;

 private:
  void onAddGiftCard();
  void renderCards(const SharedList<GiftCardCode>& cards);
  QCoro::Task<> openEdit(GiftCardCode card, std::optional<double> initAmount, bool fromLookup);

  std::shared_ptr<PaymentBloc> bloc_;
  std::shared_ptr<SettingCubit> setting_;
  CustomTextFormField* code_;
  ButtonContainer* add_;
  QWidget* scroll_;
  QWidget* list_;
  QVBoxLayout* rows_;
  QLabel* empty_;
  int builds_ = 0;
};

class GCEditBottomSheet : public QWidget {
  Q_OBJECT

 public:
  // `initAmount` in cents; none starts from the card's current amount.
  GCEditBottomSheet(GiftCardCode card, std::optional<double> initAmount,
                    std::shared_ptr<PaymentBloc> bloc, std::shared_ptr<SettingCubit> setting,
                    QWidget* parent = nullptr);
  ~GCEditBottomSheet() override;

  MoneyMaskedTextController* controller() const { return controller_; }
  QLineEdit* amountInput() const { return input_; }
  ButtonContainer* applyButton() const { return apply_; }
  ThemedLabel* expiryLabel() const { return expiry_; }
  ThemedLabel* balanceLabel() const { return balance_; }
  ThemedLabel* remainLabel() const { return remain_; }
  ThemedLabel* prefixLabel() const { return prefix_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The typed amount in cents; 0 when the field is empty or does not parse.
  double typedCents() const;
  void onUpdateBalance();
  void onEditGiftCardCode();

  GiftCardCode card_;
  std::shared_ptr<PaymentBloc> bloc_;
  Currency currency_;
  MoneyMaskedTextController* controller_;
  QWidget* field_;
  QLineEdit* input_;
  ThemedLabel* prefix_;
  ThemedLabel* expiry_ = nullptr;
  ThemedLabel* balance_;
  ThemedLabel* remain_;
  ButtonContainer* apply_;
};

}  // namespace zelmora
