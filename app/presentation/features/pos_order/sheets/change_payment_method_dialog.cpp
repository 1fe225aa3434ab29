/*
 * Lets the user give each payment of an order a new method and hands the result to a callback. The
 * constructor narrows the shop's methods to the allowed ones, seeds selections_ with the present
 * code of each payment that has an id, and builds one row per payment. A drop-down change goes
 * through select() into selections_, after which renderSave() compares changes() with the number
 * of payments to switch the save button. submit() repeats that comparison, closes the dialog and
 * only then runs the callback. The text codes tie the parts together, so methodCode() and
 * transactionMethodCode() must build the same text for the same method.
 */
#include "app/presentation/features/pos_order/sheets/change_payment_method_dialog.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

namespace {

// The shop's configured names, read from the methods the dialog was given.
class GivenMethodsSource final : public PaymentSettingsSource {
 public:
  // The list is copied, so the source does not depend on the caller's vector. Only the methods are
  // filled in; the rest of the setting keeps its defaults.
  explicit GivenMethodsSource(const std::vector<PaymentMethodModel>& methods) {
    setting_.methods = methods;
  }
  std::optional<PaymentSetting> paymentSetting() const override { return setting_; }

 private:
  PaymentSetting setting_;
};

// An empty optional equals none of the three values, so a method without a type is refused. Credit
// is left out as well: a payment may have been made with it, but it is not offered as a new
// method.
bool isChangeableType(const std::optional<PaymentMethodTypeEnum>& type) {
  return type == PaymentMethodTypeEnum::cash ||
         type == PaymentMethodTypeEnum::traditional_terminal ||
         type == PaymentMethodTypeEnum::custom;
}

int dialogUnits(double n) {
  return Scale::px(Scale::w(n));
}

// One payment's card: "Payment N" and its amount, its present method, and the drop-down.
class TransactionPaymentRow : public RoundedFace {
 public:
  // The row stores no choice for the dialog: a new code leaves through onChanged. `currentLabel`
  // is display text, while `selection` is a code of the same kind as the values in `methods`.
  // `index` counts from 0, so the first row is named transactionPaymentRow_0 but titled with the
  // number 1.
  TransactionPaymentRow(int index, const OrderTransaction& transaction, const QString& currentLabel,
                        const QString& selection, const std::vector<ChoiceItem<QString>>& methods,
                        std::function<void(const QString& code)> onChanged)
      : RoundedFace(color(AppColors::surface), 12, color(AppColors::outline)) {
    setObjectName(u"transactionPaymentRow_%1"_s.arg(index));
    auto* column = new QVBoxLayout(this);
    const int pad = dialogUnits(16);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(dialogUnits(8));

    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    auto* title = new ThemedLabel(t().common().payment() + u' ' + QString::number(index + 1),
                                  TextRole::titleMedium, color(AppColors::text));
    title->setObjectName(u"paymentTitle"_s);
    head->addWidget(title, 1);
    // A payment without an amount is shown as zero.
    auto* amount = new ThemedLabel(formatCurrency(transaction.amount.value_or(0)),
                                   TextRole::titleMedium, color(AppColors::text));
    amount->setObjectName(u"paymentAmount"_s);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->addWidget(amount);
    column->addLayout(head);

    auto* current = new ThemedLabel(t().posOrder().currentPaymentMethod() + u": "_s + currentLabel,
                                    TextRole::bodyMedium, color(AppColors::secondaryText));
    current->setObjectName(u"currentPaymentMethod"_s);
    current->setWordWrap(true);
    column->addWidget(current);

    DropdownField<QString>::Options options;
    options.items = methods;
    // An empty code would read as a value without text: nothing is chosen instead.
    if (!selection.isEmpty()) options.initialValue = selection;
    options.name = u"paymentMethod"_s;
    auto* field = new DropdownField<QString>(options);
    field->setObjectName(u"paymentMethodField"_s);
    // A cleared or empty value is not passed on, so the dialog keeps the code chosen before it.
    field->state().setOnChanged(
        [onChanged = std::move(onChanged)](const std::optional<QString>& code) {
          if (code && !code->isEmpty()) onChanged(*code);
        });
    column->addWidget(field);
    // The fixed vertical policy holds each row at its hint height, which the height of the scroll
    // area is worked out from.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
};

}  // namespace

// A custom method is told apart by its name alone: one named "Voucher" gives "custom-Voucher", and
// two with the same name share one code. A method without a type, or a custom one without a name,
// gives the empty text, which allowedMethods() uses to drop it.
QString ChangePaymentMethodDialog::methodCode(const PaymentMethodModel& method) {
  if (!method.type) return {};
  if (*method.type == PaymentMethodTypeEnum::custom) {
    const QString name = method.name.value_or(QString());
    return name.isEmpty() ? QString() : u"custom-"_s + name;
  }
  return QString::fromStdString(toJson(*method.type));
}

// Tries the most exact source first. A custom payment named "Voucher" gives "custom-Voucher",
// matching methodCode(); without a name, a paymentType that already starts with "custom-" is taken
// as it is. Otherwise the wire name of the method is used, and a payment without a method falls
// back to its raw paymentType, which may be empty.
QString ChangePaymentMethodDialog::transactionMethodCode(const OrderTransaction& transaction) {
  const QString paymentType = transaction.paymentType.value_or(QString());
  if (transaction.paymentMethod == PaymentMethodTypeEnum::custom) {
    const QString name = transaction.paymentMethodName.value_or(QString());
    if (!name.isEmpty()) return u"custom-"_s + name;
    if (paymentType.startsWith(u"custom-"_s)) return paymentType;
  }
  if (transaction.paymentMethod) return QString::fromStdString(toJson(*transaction.paymentMethod));
  return paymentType;
}

// The check for an empty code comes on top of the type check because a custom method passes by
// type even when it has no name to build a code from.
std::vector<PaymentMethodModel> ChangePaymentMethodDialog::allowedMethods(
    const std::vector<PaymentMethodModel>& methods) {
  std::vector<PaymentMethodModel> allowed;
  for (const PaymentMethodModel& method : methods)
    if (method.isActive && isChangeableType(method.type) && !methodCode(method).isEmpty())
      allowed.push_back(method);
  return allowed;
}

QString ChangePaymentMethodDialog::displayName(const PaymentMethodModel& method,
                                               const std::vector<PaymentMethodModel>& methods) {
  const GivenMethodsSource settings(methods);
  // The configured label wins; a label of blanks only is trimmed to nothing and falls through to
  // the built-in texts below.
  const QString shown = method.displayName(settings).trimmed();
  if (!shown.isEmpty()) return shown;
  // A missing type is treated as custom, so it ends in the default branch and shows the method's
  // own name, which may be empty.
  switch (method.type.value_or(PaymentMethodTypeEnum::custom)) {
    case PaymentMethodTypeEnum::cash:
      return t().common().cash();
    case PaymentMethodTypeEnum::credit:
      return t().common().credit();
    case PaymentMethodTypeEnum::traditional_terminal:
      return t().common().traditionalTerminal();
    default:
      return method.name.value_or(QString());
  }
}

// A payment whose code matches an allowed method gets the same label as that method's entry in the
// drop-down. Others, such as a credit payment, use their own display name, and the bare code is
// the last resort.
QString ChangePaymentMethodDialog::transactionDisplayName(
    const OrderTransaction& transaction) const {
  const QString code = transactionMethodCode(transaction);
  for (const PaymentMethodModel& method : allowed_)
    if (methodCode(method) == code) return displayName(method, paymentMethods_);
  const GivenMethodsSource settings(paymentMethods_);
  const QString own = transaction.paymentMethodDisplayName(settings);
  return own.isEmpty() ? code : own;
}

// allowed_ is built from the member paymentMethods_, not from the parameter, which has been moved
// from by then. This relies on paymentMethods_ being declared before allowed_ in the class, since
// members are initialised in declaration order.
ChangePaymentMethodDialog::ChangePaymentMethodDialog(std::vector<PaymentMethodModel> paymentMethods,
                                                     std::vector<OrderTransaction> transactions,
                                                     PaymentMethodChangesHandler onSubmit,
                                                     QWidget* parent)
    : QWidget(parent),
      paymentMethods_(std::move(paymentMethods)),
      allowed_(allowedMethods(paymentMethods_)),
      transactions_(std::move(transactions)),
      onSubmit_(std::move(onSubmit)) {
  setObjectName(u"changePaymentMethodDialog"_s);
  // Starting from the present codes lets an untouched payment count as chosen, so the user need
  // only change the rows that differ. A payment without an id gets no entry, and an empty code is
  // stored but later skipped by changes().
  for (const OrderTransaction& transaction : transactions_)
    if (transaction.id && !transaction.id->isEmpty())
      selections_[*transaction.id] = transactionMethodCode(transaction);

  // One list serves all rows: the code is the value that travels, the label is only shown.
  std::vector<ChoiceItem<QString>> items;
  for (const PaymentMethodModel& method : allowed_)
    items.push_back({methodCode(method), displayName(method, paymentMethods_)});

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(dialogUnits(8));
  auto* title = new ThemedLabel(t().posOrder().changePaymentMethodTitle(), TextRole::displaySmall,
                                color(AppColors::text));
  title->setObjectName(u"changePaymentMethodTitle"_s);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* subtitle = new ThemedLabel(t().posOrder().selectNewPaymentMethod(), TextRole::bodyLarge,
                                   color(AppColors::secondaryText));
  subtitle->setObjectName(u"selectNewPaymentMethod"_s);
  subtitle->setAlignment(Qt::AlignCenter);
  column->addWidget(subtitle);
  column->addSpacing(dialogUnits(8));

  auto* list = new QWidget;
  list->setObjectName(u"paymentRows"_s);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(dialogUnits(kRowGap));
  // The row and button callbacks hold this guarded pointer, which turns null when the dialog is
  // destroyed, so a late call does nothing.
  QPointer<ChangePaymentMethodDialog> self(this);
  for (size_t i = 0; i < transactions_.size(); ++i) {
    const OrderTransaction& transaction = transactions_[i];
    const QString id = transaction.id.value_or(QString());
    // A payment without an id looks up the empty text, which is never a key here, so its drop-down
    // starts with nothing chosen.
    const auto chosen = selections_.find(id);
    rows->addWidget(new TransactionPaymentRow(
        static_cast<int>(i), transaction, transactionDisplayName(transaction),
        chosen == selections_.end() ? QString() : chosen->second, items,
        [self, id](const QString& code) {
          if (self) self->select(id, code);
        }));
  }
  auto* scroll = new TransparentScrollArea(list);
  scroll->setObjectName(u"paymentRowsScroll"_s);
  // As high as the rows, up to the limit; beyond it the list scrolls.
  list->adjustSize();
  // For example, where one unit is one pixel, three rows of 150 with two gaps of 12 need 474, so
  // the area is cut to 420 and scrolls; two rows need 312 and are shown whole.
  scroll->setFixedHeight(std::min(list->sizeHint().height(), dialogUnits(kListMaxHeight)));
  column->addWidget(scroll);
  column->addSpacing(dialogUnits(16));

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(dialogUnits(16));
  ButtonOptions grey;
  grey.background = color(AppColors::disabled);
  auto* back = new ButtonContainer(
      t().common().back(),
      [self] {
        if (self) Navigator::popOf(self);
      },
      grey);
  back->setObjectName(u"backButton"_s);
  back->label()->setTextColor(color(AppColors::text));
  buttons->addWidget(back, 1);
  save_ = new ButtonContainer(t().common().saveChange(), [self] {
    if (self) self->submit();
  });
  save_->setObjectName(u"saveChangeButton"_s);
  buttons->addWidget(save_, 1);
  column->addLayout(buttons);
  save_->setDefaultFor(this);
  // Sets the first state of the button from the seeded selections; it has to come after save_ is
  // created, as renderSave() does nothing without it.
  renderSave();
}

// An empty id or code is ignored, so a choice can be replaced but not taken back. The code is not
// checked against allowed_.
void ChangePaymentMethodDialog::select(const QString& transactionId, const QString& code) {
  if (transactionId.isEmpty() || code.isEmpty()) return;
  selections_[transactionId] = code;
  renderSave();
}

// Builds the list in the order of the payments, leaving out those without an id or a code. Callers
// read a result shorter than transactions_ as "not ready": two payments with one code between them
// give one entry, and 1 is not 2.
std::vector<TransactionPaymentMethodChange> ChangePaymentMethodDialog::changes() const {
  std::vector<TransactionPaymentMethodChange> out;
  for (const OrderTransaction& transaction : transactions_) {
    if (!transaction.id || transaction.id->isEmpty()) continue;
    const auto chosen = selections_.find(*transaction.id);
    const QString code = chosen == selections_.end() ? QString() : chosen->second;
    if (!code.isEmpty()) out.push_back({*transaction.id, code});
  }
  return out;
}

void ChangePaymentMethodDialog::renderSave() {
  if (save_) save_->setInactive(changes().size() != transactions_.size());
}

// Checks readiness itself rather than relying on the button's state, because it is public and can
// be called without a tap.
void ChangePaymentMethodDialog::submit() {
  std::vector<TransactionPaymentMethodChange> ready = changes();
  if (ready.size() != transactions_.size()) return;
  // The changes and the handler are taken into locals before the pop, since the dialog may be gone
  // afterwards; nothing below the pop may touch a member. The handler therefore also runs after
  // the close was asked for and can open something else.
  PaymentMethodChangesHandler handler = onSubmit_;
  Navigator::popOf(this);
  if (handler) handler(std::move(ready));
}

// The handler comes before the transactions here but after them in the constructor. The result of
// the popup is dropped: changes reach the caller only through `onSubmit`.
QCoro::Task<> ChangePaymentMethodDialog::show(QWidget* context,
                                              std::vector<PaymentMethodModel> paymentMethods,
                                              PaymentMethodChangesHandler onSubmit,
                                              std::vector<OrderTransaction> transactions) {
  auto* content = new ChangePaymentMethodDialog(std::move(paymentMethods), std::move(transactions),
                                                std::move(onSubmit));
  PopupOptions options;
  // The same value as minimum and maximum fixes the width, while the height may grow from 0 to the
  // popup's default limit.
  const double width = Scale::w(kWidth);
  options.boxConstraints =
      BoxConstraints{width, width, 0, BasePopup::defaultConstraints().maxHeight};
  options.useRootNavigator = true;
  co_await BasePopup::show<bool>(context, content, options);
}

}  // namespace zelmora
