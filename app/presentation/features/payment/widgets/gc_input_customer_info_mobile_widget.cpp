/*
 * Builds the buyer form as one column and moves data two ways through it. Changes of the payment
 * state come in through render, which swaps the code band and, for a different customer, refills
 * the three fields. Typing goes through revalidate to check, which only switches Confirm on or
 * off; nothing typed reaches the bloc until onConfirm. patching_ tells the two directions apart,
 * so a refill from the state does not count as typing.
 */
#include "app/presentation/features/payment/widgets/gc_input_customer_info_mobile_widget.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/form_state.h"
#include "app/basekit/phone_field_state.h"
#include "app/common/utils/phone/phone_validator.h"
#include "app/common/utils/validator.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/widgets/gc_payment_info_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// An absent value reads as empty text, so the callers treat a missing e-mail and a blank one
// alike.
QString plainText(const std::optional<QString>& text) {
  return text.value_or(QString());
}

}  // namespace

GCInputCustomerInfoMobileWidget::GCInputCustomerInfoMobileWidget(
    std::shared_ptr<PaymentBloc> bloc, std::function<void()> onConfirmed,
    std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), onConfirmed_(std::move(onConfirmed)) {
  setObjectName(u"giftCardBuyerForm"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  column->setContentsMargins(pad, 0, pad, pad);
  column->setSpacing(Scale::px(Scale::w(8)));
  // The parameter `bloc` was moved from in the initializer list, so the body has to use bloc_.
  search_ = new SearchCustomerWidget(bloc_, std::move(timers));
  column->addWidget(search_);
  bandHost_ = new QVBoxLayout;
  bandHost_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bandHost_);

  const std::optional<Customer>& attached = bloc_->state().selectCustomer;
  form_ = new FormState(this);
  SingleTextField::Options name;
  name.name = u"name"_s;
  name.label = kitText("common.name");
  name.initialValue = attached ? attached->name() : QString();
  // The three rules are also kept as members so that check can run them on the raw values without
  // making any field show its error.
  nameRule_ = Validator::required();
  name.validator = nameRule_;
  name.form = form_;
  name.onChanged = [this](const std::optional<QString>&) { revalidate(); };
  // email_ does not exist yet at this point; the lambda reads it through `this` when the name is
  // submitted, long after construction.
  name.onSubmitted = [this](const QString&) { email_->input()->setFocus(Qt::TabFocusReason); };
  name_ = new SingleTextField(name);
  name_->setObjectName(u"name"_s);

  SingleTextField::Options email;
  email.name = u"email"_s;
  email.label = kitText("common.email");
  email.initialValue = attached ? plainText(attached->email) : QString();
  const FieldValidator required = Validator::required();
  const FieldValidator format = Validator::emailFormat();
  // The required rule runs first, so an empty e-mail gets its message and the format rule sees
  // only filled text.
  emailRule_ = [required, format](const std::optional<QString>& v) {
    if (auto error = required(v)) return error;
    return format(v);
  };
  email.validator = emailRule_;
  email.form = form_;
  email.onChanged = [this](const std::optional<QString>&) { revalidate(); };
  email.onSubmitted = [this](const QString&) { phone_->input()->setFocus(Qt::TabFocusReason); };
  email_ = new SingleTextField(email);
  email_->setObjectName(u"email"_s);
  email_->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);

  PhoneNumberField::Options phone;
  phone.name = u"phone"_s;
  phone.label = kitText("common.phone");
  phone.placeholder = u"(___)-___-____"_s;
  phone.initialValue = attached ? attached->phoneNumber : std::nullopt;
  phoneRule_ = phoneNumberValidator(true);
  phone.validator = phoneRule_;
  phone.form = form_;
  phone.onChanged = [this](const std::optional<QString>&) { revalidate(); };
  phone_ = new PhoneNumberField(phone);
  phone_->setObjectName(u"phone"_s);

  auto* fields = new QWidget;
  auto* list = new QVBoxLayout(fields);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(Scale::px(Scale::w(8)));
  // The list type is spelled out because the pointers have different classes and would not deduce
  // to one.
  for (QWidget* field : std::initializer_list<QWidget*>{name_, email_, phone_})
    list->addWidget(field);
  list->addStretch(1);
  auto* scroll = new TransparentScrollArea;
  scroll->setWidget(fields);
  // With stretch 1 the scroll area takes all spare height, which keeps the search at the top and
  // Confirm at the bottom while the fields scroll.
  column->addWidget(scroll, 1);

  ButtonOptions face;
  face.height = 48;
  face.throttleTag = u"giftCardBuyerConfirm"_s;
  confirm_ = new ButtonContainer(
      kitText("common.confirm"), [this] { onConfirm(); }, face);
  confirm_->setObjectName(u"confirm"_s);
  confirm_->setDefaultFor(this);
  column->addWidget(confirm_);

  // A customer with a name and an e-mail may go on as it is; none has to be typed first.
  valid_ = attached && !attached->name().isEmpty() && !plainText(attached->email).isEmpty();
  confirm_->setInactive(!valid_);
  // Recorded before the state is bound, so a render with the customer already shown leaves the
  // fields alone.
  shownId_ = attached ? attached->id : std::nullopt;
  seeded_ = attached.has_value();
  // Bound last because render uses the band host, the fields and Confirm.
  bindState(this, *bloc_, [this](const PaymentState& state) { render(state); });
}

GCInputCustomerInfoMobileWidget::~GCInputCustomerInfoMobileWidget() = default;

void GCInputCustomerInfoMobileWidget::render(const PaymentState& state) {
  const std::optional<Customer>& attached = state.selectCustomer;
  const QString code = attached ? plainText(attached->code) : QString();
  // State changes that keep the code leave the band in place. bandCode_ starts empty, so a
  // customer without a code builds no band.
  if (code != bandCode_) {
    bandCode_ = code;
    // The band's own cross leads here: it goes once that tap is over.
    if (band_) {
      band_->hide();
      band_->deleteLater();
    }
    // Cleared at once although the widget is deleted later, so codeBand() never returns the band
    // on its way out.
    band_ = nullptr;
    if (!code.isEmpty()) {
      band_ = new CustomerCodeWidget(code, [this] { bloc_->add(RemoveCustomerEvent{}); });
      bandHost_->addWidget(band_);
      band_->show();
      QWidget::setTabOrder(search_->field()->editor(), band_->closeButton());
    }
  }
  // Another customer (picked, or detached) rewrites the fields; so does the order's own buyer
  // arriving with its load while nothing was typed yet.
  const std::optional<QString> id = attached ? attached->id : std::nullopt;
  // This matters for a buyer without an id. Until a customer was seen, shownId_ is empty, so an
  // arriving id already differs and refills the fields; without an id both sides are empty, and
  // only `arrived` lets the name, e-mail and phone in. Once the cashier has typed, such a buyer no
  // longer overwrites the text.
  const bool arrived = !seeded_ && attached && !touched_;
  if (attached) seeded_ = true;
  // The update sent by onConfirm keeps the id, so its echo in the state ends here.
  if (id == shownId_ && !arrived) return;
  shownId_ = id;
  patching_ = true;
  name_->state().didChange(attached ? attached->name() : QString());
  email_->state().didChange(attached ? plainText(attached->email) : QString());
  phone_->state().didChange(attached ? attached->phoneNumber : std::nullopt);
  patching_ = false;
  // revalidate is muted during the refill, so the new values are checked once here, after all
  // three are in place.
  check();
}

void GCInputCustomerInfoMobileWidget::revalidate() {
  if (patching_) return;
  touched_ = true;
  check();
}

// A rule returns an error text or nothing, so the form is valid when all three return nothing.
void GCInputCustomerInfoMobileWidget::check() {
  // The whole form decides Confirm; a field shows its own error once it was changed (all of
  // them on Confirm), not while the cashier is still on another one.
  valid_ = !nameRule_(name_->state().value()) && !emailRule_(email_->state().value()) &&
           !phoneRule_(phone_->state().value());
  confirm_->setInactive(!valid_);
}

void GCInputCustomerInfoMobileWidget::onConfirm() {
  valid_ = form_->validate();
  confirm_->setInactive(!valid_);
  if (!valid_) return;
  // Taken as a copy, so it does not depend on the state staying unchanged. With nobody attached,
  // an empty Customer is the base and the typed buyer becomes a new one.
  const Customer base = bloc_->state().selectCustomer.value_or(Customer{});
  const QString phone = plainText(phone_->state().value()).trimmed();
  Customer next = base.copyWith({.email = plainText(email_->state().value()).trimmed(),
                                 .fullName = plainText(name_->state().value()).trimmed(),
                                 .phoneNumber = phone});
  bloc_->add(UpdateCustomerEvent{std::move(next)});
  // An empty std::function throws when called, hence the test.
  if (onConfirmed_) onConfirmed_();
}

}  // namespace zelmora
