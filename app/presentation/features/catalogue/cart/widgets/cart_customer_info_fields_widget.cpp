#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/masked_text_controller.h"
#include "app/common/utils/phone/country_phone_masks.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/common/utils/phone/phone_number_utils.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

std::optional<QString> noneWhenEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString digitsOf(const QString& text) {
  QString digits;
  for (QChar c : text) {
    if (c.isDigit()) digits += c;
  }
  return digits;
}

SvgIcon* fieldIcon(const QString& asset) {
  auto* icon = new SvgIcon(
      asset, SvgIcon::Options{.width = 20, .height = 20, .tint = color(AppColors::secondaryText)});
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  return icon;
}

CustomTextFormFieldOptions fieldOptions(TextController* controller, const QString& hint) {
  CustomTextFormFieldOptions options;
  options.controller = controller;
  options.hintText = hint;
  // The outline shows the keyboard focus.
  options.focusedBorder = InputBorder{.color = color(AppColors::focusFrame), .width = 2};
  return options;
}

}  // namespace

CartCustomerInfoFieldsWidget::CartCustomerInfoFieldsWidget(std::shared_ptr<CartBloc> cart,
                                                           Params params, QWidget* parent)
    : QWidget(parent),
      cart_(std::move(cart)),
      params_(std::move(params)),
      isoCode_(resolveDefaultIsoCode()) {
  setObjectName(u"cartCustomerFields"_s);
  name_ = new TextController(QString(), this);
  phone_ = new MaskedTextController(phoneMaskFor(isoCode_), QString(), this);
  nameField_ = new CustomTextFormField(fieldOptions(name_, kitText("common.customerName")), this);
  nameField_->input()->setObjectName(u"customerName"_s);
  phoneField_ =
      new CustomTextFormField(fieldOptions(phone_, kitText("common.customerPhone")), this);
  phoneField_->input()->setObjectName(u"customerPhone"_s);
  phoneField_->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  picker_ = new CountryDialCodePicker(
      isoCode_, [this](const QString& code) { onCountryChanged(code); }, true, this);
  picker_->setObjectName(u"customerCountry"_s);

  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  column->setContentsMargins(pad, pad / 2, pad, pad / 2);
  column->setSpacing(Scale::px(Scale::w(8)));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(fieldIcon(u"assets/icons/ic_person.svg"_s));
  nameRow->addWidget(nameField_, 1);
  auto* phoneRow = new QHBoxLayout;
  phoneRow->addWidget(picker_);
  phoneRow->addWidget(phoneField_, 1);
  column->addLayout(nameRow);
  column->addLayout(phoneRow);
  setTabOrder(nameField_->input(), picker_);
  setTabOrder(picker_, phoneField_->input());

  QLineEdit* name = nameField_->input();
  QLineEdit* phone = phoneField_->input();
  name->installEventFilter(this);
  phone->installEventFilter(this);
  // Names are typed capitalised word by word.
  connect(name_, &TextController::changed, this, [this] {
    const QString text = name_->text();
    QString capitalised = text;
    for (int i = 0; i < capitalised.size(); ++i) {
      if ((i == 0 || capitalised[i - 1].isSpace()) && capitalised[i].isLower())
        capitalised[i] = capitalised[i].toUpper();
    }
    if (capitalised != text) name_->setText(capitalised);
  });
  connect(name, &QLineEdit::returnPressed, this, [this, phone] {
    updateCustomerInfo();
    phone->setFocus(Qt::TabFocusReason);
  });
  connect(phone, &QLineEdit::returnPressed, this, [this, phone] {
    updateCustomerInfo();
    phone->clearFocus();
  });
  if (params_.onChanged) {
    connect(name_, &TextController::changed, this, [this] { updateCustomerInfo(); });
    connect(phone_, &TextController::changed, this, [this] { updateCustomerInfo(); });
  }

  if (params_.toGo) {
    render(*params_.toGo, params_.customer);
  } else if (cart_) {
    bindState(this, *cart_, [this](const CartState& s) {
      const Cart& active = s.activeCart();
      render(active.type == CartType::toGo, active.customer, s.activeCartId);
    });
  } else {
    render(false, std::nullopt);
  }
}

CartCustomerInfoFieldsWidget::~CartCustomerInfoFieldsWidget() {
  // A focused input reports its focus loss while it goes: not to this half-destroyed view.
  nameField_->input()->removeEventFilter(this);
  phoneField_->input()->removeEventFilter(this);
  delete nameField_;
  delete phoneField_;
}

void CartCustomerInfoFieldsWidget::setShown(bool toGo, std::optional<Customer> customer) {
  params_.toGo = toGo;
  params_.customer = std::move(customer);
  render(toGo, params_.customer);
}

QLineEdit* CartCustomerInfoFieldsWidget::nameInput() const {
  return nameField_->input();
}

QLineEdit* CartCustomerInfoFieldsWidget::phoneInput() const {
  return phoneField_->input();
}

QString CartCustomerInfoFieldsWidget::phoneMask() const {
  return phone_->mask();
}

bool CartCustomerInfoFieldsWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut &&
      (watched == nameField_->input() || watched == phoneField_->input()))
    updateCustomerInfo();
  return QWidget::eventFilter(watched, event);
}

void CartCustomerInfoFieldsWidget::render(bool toGo, const std::optional<Customer>& customer,
                                          const QString& cartId) {
  // Hiding a focused field reports it: still for the cart it was typed for.
  setVisible(toGo);
  shownCartId_ = cartId;
  if (toGo) syncFieldsFromCart(customer);
}

void CartCustomerInfoFieldsWidget::syncFieldsFromCart(const std::optional<Customer>& customer) {
  const QString name = customer ? customer->fullName.value_or(QString()) : QString();
  const QString phone = customer ? customer->phoneNumber.value_or(QString()) : QString();
  // Unchanged since the fields last showed or sent it: keep what is being typed.
  if (noneWhenEmpty(name) == lastName_ && noneWhenEmpty(phone) == lastPhone_) return;
  name_->setText(name);
  const PhoneNumberParts parts = splitE164(phone, isoCode_);
  const QString country = parts.isoCode.isEmpty() ? isoCode_ : parts.isoCode;
  showPhone(country, parts.nationalNumber);
  lastName_ = noneWhenEmpty(name);
  lastPhone_ = noneWhenEmpty(phone);
}

void CartCustomerInfoFieldsWidget::showPhone(const QString& isoCode,
                                             const QString& nationalDigits) {
  const QString display =
      nationalDigits.isEmpty() ? QString() : displayNationalFor(isoCode, nationalDigits);
  const QString mask = phoneMaskForDigits(isoCode, display);
  if (isoCode != isoCode_) {
    isoCode_ = isoCode;
    picker_->setIsoCode(isoCode);
  }
  // The mask first: the number is then laid on the new one, not cut by the old.
  if (mask != phone_->mask()) phone_->updateMask(mask);
  phone_->updateText(display);
}

void CartCustomerInfoFieldsWidget::updateCustomerInfo() {
  const QString name = name_->text().trimmed();
  const QString phone = joinE164(isoCode_, phone_->text());
  std::optional<Customer> customer;
  if (!name.isEmpty() || !phone.isEmpty()) {
    customer = Customer{};
    customer->fullName = name;
    customer->phoneNumber = phone;
  }
  lastName_ = noneWhenEmpty(name);
  lastPhone_ = noneWhenEmpty(phone);
  if (params_.onChanged) {
    params_.onChanged(customer);
    return;
  }
  if (!cart_ || cart_->activeCartId() != shownCartId_) return;
  // The cart drops a customer sent twice, so only a change goes: a focus loss right after a
  // submit would otherwise remove the customer just typed.
  const std::optional<Customer> current = cart_->customer();
  const QString currentName = current ? current->fullName.value_or(QString()) : QString();
  const QString currentPhone = current ? current->phoneNumber.value_or(QString()) : QString();
  if (!customer && !current) return;
  if (customer && current && currentName == name && currentPhone == phone) return;
  cart_->add(UpdateCustomerCartEvent{customer});
}

void CartCustomerInfoFieldsWidget::onCountryChanged(const QString& isoCode) {
  if (isoCode.isEmpty() || isoCode == isoCode_) return;
  const QString digits = stripTrunkPrefix(isoCode_, digitsOf(phone_->text()));
  showPhone(isoCode, digits);
  updateCustomerInfo();
}

}  // namespace zelmora
