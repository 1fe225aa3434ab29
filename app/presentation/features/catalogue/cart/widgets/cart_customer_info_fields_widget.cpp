/*
 * Keeps a name field and a masked phone field in step with a customer held elsewhere. State comes
 * in through render and syncFieldsFromCart, which refill the fields only when the customer differs
 * from lastName_ and lastPhone_. Edits go out through updateCustomerInfo, which records those two
 * values and then calls onChanged or sends the cart an event. The country in isoCode_ is shared by
 * the picker, the mask, validation and the joining of the number, so code that changes it has to
 * update the picker and mask as well.
 */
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

// Makes a missing value and an empty string compare equal, so a customer without a phone matches
// an empty field.
std::optional<QString> noneWhenEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Drops the mask's spaces and punctuation: "091-234 56" becomes "09123456".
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

// The phone input's text: an edit that brings a number with its dial code ("+84 912 345 678",
// mostly pasted) is laid out for that number's country instead of having its dial code read
// as national digits.
struct RelaidNumber {
  QString text;
  QString mask;
};

// Handles a leading "+" before the base class applies the mask, while the dial code can still be
// told apart from national digits.
class DialledNumberController final : public MaskedTextController {
 public:
  DialledNumberController(const QString& mask,
                          std::function<RelaidNumber(const QString&)> international,
                          QObject* parent)
      : MaskedTextController(mask, QString(), parent), international_(std::move(international)) {}

 protected:
  void rewrite() override {
    const QString typed = text().trimmed();
    if (rewritingAnEdit() && typed.startsWith(u'+')) {
      // The callback may also switch the widget's country and picker, so it runs once per edit and
      // its result is kept.
      const RelaidNumber relaid = international_(typed);
      store(relaid.text, static_cast<int>(relaid.text.size()));
      if (relaid.mask != mask()) updateMask(relaid.mask);
    }
    // Runs for both kinds of input: the replaced national number goes through the same masking as
    // ordinary typing.
    MaskedTextController::rewrite();
  }

 private:
  std::function<RelaidNumber(const QString&)> international_;
};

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
    : CartCustomerInfoFieldsWidget(std::move(cart), std::move(params), Look::panel, parent) {}

CartCustomerInfoFieldsWidget::CartCustomerInfoFieldsWidget(std::shared_ptr<CartBloc> cart,
                                                           Params params, Look look,
                                                           QWidget* parent)
    : QWidget(parent),
      cart_(std::move(cart)),
      params_(std::move(params)),
      look_(look),
      isoCode_(resolveDefaultIsoCode()) {
  setObjectName(u"cartCustomerFields"_s);
  name_ = new TextController(QString(), this);
  phone_ = new DialledNumberController(
      phoneMaskFor(isoCode_),
      [this](const QString& typed) {
        const QString text = takeInternational(typed);
        // Needs the text from the line before: that call may have changed isoCode_, and the mask
        // must be the new country's.
        return RelaidNumber{text, phoneMaskForDigits(isoCode_, text)};
      },
      this);
  nameField_ = new CustomTextFormField(fieldOptions(name_, kitText("common.customerName")), this);
  nameField_->input()->setObjectName(u"customerName"_s);
  CustomTextFormFieldOptions phoneOptions = fieldOptions(phone_, kitText("common.customerPhone"));
  // Only the card gets a validator; the panel passes on what was typed without checking it.
  if (look_ == Look::phoneCard)
    phoneOptions.validator = [this](const QString& shown) { return phoneError(shown); };
  phoneField_ = new CustomTextFormField(std::move(phoneOptions), this);
  phoneField_->input()->setObjectName(u"customerPhone"_s);
  phoneField_->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  picker_ = new CountryDialCodePicker(
      isoCode_, [this](const QString& code) { onCountryChanged(code); }, true, this);
  picker_->setObjectName(u"customerCountry"_s);

  QWidget* host = this;
  if (look_ == Look::phoneCard) {
    // A white card on the phone cart's grey page.
    auto* outer = new QVBoxLayout(this);
    const int side = Scale::px(Scale::w(16));
    outer->setContentsMargins(side, Scale::px(Scale::w(8)), side, 0);
    host = new QWidget(this);
    host->setObjectName(u"customerCard"_s);
    host->setAttribute(Qt::WA_StyledBackground);
    host->setStyleSheet(u"#customerCard { background: white; border-radius: %1px; }"_s.arg(
        Scale::px(Scale::r(12))));
    outer->addWidget(host);
  }
  auto* column = new QVBoxLayout(host);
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
  // The picker is created after both inputs, so without these calls Tab would reach it last
  // instead of between name and phone.
  setTabOrder(nameField_->input(), picker_);
  setTabOrder(picker_, phoneField_->input());

  QLineEdit* name = nameField_->input();
  QLineEdit* phone = phoneField_->input();
  // Focus loss is caught by eventFilter, which submits the fields even when Enter was never
  // pressed.
  name->installEventFilter(this);
  phone->installEventFilter(this);
  // Names are typed capitalised word by word.
  connect(name_, &TextController::changed, this, [this] {
    const QString text = name_->text();
    QString capitalised = text;
    // Only lower-case first letters change: "anna McKay" becomes "Anna McKay", with the inner
    // capital kept.
    for (int i = 0; i < capitalised.size(); ++i) {
      if ((i == 0 || capitalised[i - 1].isSpace()) && capitalised[i].isLower())
        capitalised[i] = capitalised[i].toUpper();
    }
    // The comparison ends the recursion: a change reported by this setText finds the text already
    // capitalised and stops here.
    if (capitalised != text) name_->setText(capitalised);
  });
  connect(name, &QLineEdit::returnPressed, this, [this, phone] {
    updateCustomerInfo();
    // Moving the focus makes the name field lose it, so updateCustomerInfo runs a second time; it
    // has to tolerate repeated calls.
    phone->setFocus(Qt::TabFocusReason);
  });
  connect(phone, &QLineEdit::returnPressed, this, [this, phone] {
    updateCustomerInfo();
    phone->clearFocus();
  });
  if (params_.onChanged) {
    // Connected after the capitalising handler and therefore run after it, so onChanged receives
    // "Anna" rather than "anna".
    connect(name_, &TextController::changed, this, [this] { updateCustomerInfo(false); });
    connect(phone_, &TextController::changed, this, [this] { updateCustomerInfo(false); });
  }
  if (look_ == Look::phoneCard) {
    // A shown error follows the typing until the number validates.
    connect(phone_, &TextController::changed, this, [this] {
      // Validates only while an error is showing, so typing can clear an error but does not raise
      // the first one.
      if (phoneField_->errorText()) phoneField_->validate();
    });
  }

  // The choice made here lasts for the widget's life: given values, else the cart's state, else
  // hidden fields.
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
  // The fields are deleted here, not left to the QWidget destructor, because by then params_,
  // isoCode_ and the other members their callbacks use are gone.
  delete nameField_;
  delete phoneField_;
}

// Meant for a widget built with Params::toGo. Otherwise the cart binding from the constructor
// stays active and can render over these values.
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
  // The event is only observed; the input still handles its own focus loss.
  return QWidget::eventFilter(watched, event);
}

void CartCustomerInfoFieldsWidget::render(bool toGo, const std::optional<Customer>& customer,
                                          const QString& cartId) {
  // Hiding a focused field reports it: still for the cart it was typed for.
  setVisible(toGo);
  // Set after the hiding above: with the new id already in place, text typed for cart A would pass
  // the check in updateCustomerInfo and go to cart B.
  shownCartId_ = cartId;
  if (toGo) syncFieldsFromCart(customer);
}

// Compares the incoming customer with the last one shown or sent, not with the field text. If
// "Anna" was sent and the cart reports it back while the user has typed on to "Anna M", nothing is
// overwritten.
void CartCustomerInfoFieldsWidget::syncFieldsFromCart(const std::optional<Customer>& customer) {
  const QString name = customer ? customer->fullName.value_or(QString()) : QString();
  const QString phone = customer ? customer->phoneNumber.value_or(QString()) : QString();
  // Unchanged since the fields last showed or sent it: keep what is being typed.
  if (noneWhenEmpty(name) == lastName_ && noneWhenEmpty(phone) == lastPhone_) return;
  name_->setText(name);
  const PhoneNumberParts parts = splitE164(phone, isoCode_);
  // A number whose country is not recognised, or no number, leaves the current country selected.
  const QString country = parts.isoCode.isEmpty() ? isoCode_ : parts.isoCode;
  showPhone(country, parts.nationalNumber);
  if (phoneField_->errorText()) phoneField_->validate();
  // Stored last, because with onChanged set the edits above can pass through updateCustomerInfo,
  // which writes both values too.
  lastName_ = noneWhenEmpty(name);
  lastPhone_ = noneWhenEmpty(phone);
}

// Moves country, picker, mask and text together, the text last, so that whatever reacts to the new
// text already sees the matching country.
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

// Called from inside the controller's rewrite, so it returns the text instead of writing to
// phone_. The country and picker are switched here; the caller works out the mask.
QString CartCustomerInfoFieldsWidget::takeInternational(const QString& typed) {
  const PhoneNumberParts parts = splitE164(typed, isoCode_);
  const QString country = parts.isoCode.isEmpty() ? isoCode_ : parts.isoCode;
  if (country != isoCode_) {
    isoCode_ = country;
    picker_->setIsoCode(country);
  }
  return parts.nationalNumber.isEmpty() ? QString()
                                        : displayNationalFor(country, parts.nationalNumber);
}

std::optional<QString> CartCustomerInfoFieldsWidget::phoneError(const QString& shown) const {
  // The trunk prefix is removed first, so a number typed with it is judged by its national digits
  // alone.
  const QString national = stripTrunkPrefix(isoCode_, digitsOf(shown));
  // An empty phone is no error, since a customer may have just a name.
  if (national.isEmpty() || isValidNationalNumber(isoCode_, national)) return std::nullopt;
  return kitText("common.validPhone");
}

void CartCustomerInfoFieldsWidget::updateCustomerInfo(bool finished) {
  const QString name = name_->text().trimmed();
  QString phone = joinE164(isoCode_, phone_->text());
  // The phone card keeps a number that does not validate in its field, with the error, and
  // the customer goes with the number it had (the name still goes); while typing, the error
  // waits for the field to be left or submitted.
  if (look_ == Look::phoneCard) {
    // validate() displays the error, while phoneError() only computes it, which keeps the field
    // quiet during typing.
    const bool valid = finished ? phoneField_->validate() : !phoneError(phone_->text());
    // Falling back to the previous number also leaves lastPhone_ unchanged, so when the cart
    // reports the customer back, syncFieldsFromCart does not replace the rejected text the user
    // still has to correct.
    if (!valid) phone = lastPhone_.value_or(QString());
  }
  // Stays without a value when both fields are empty, which tells the receiver that there is no
  // customer.
  std::optional<Customer> customer;
  if (!name.isEmpty() || !phone.isEmpty()) {
    customer = Customer{};
    customer->fullName = name;
    customer->phoneNumber = phone;
  }
  // Recorded before anything is handed on, so a state that comes back during the call is
  // recognised as this widget's own.
  lastName_ = noneWhenEmpty(name);
  lastPhone_ = noneWhenEmpty(phone);
  // A handler gets each call, repeats included; the checks below apply to the cart alone.
  if (params_.onChanged) {
    params_.onChanged(customer);
    return;
  }
  // The active cart may have changed since the fields were filled; their text is then not sent.
  if (!cart_ || cart_->activeCartId() != shownCartId_) return;
  // The cart drops a customer sent twice, so only a change goes: a focus loss right after a
  // submit would otherwise remove the customer just typed.
  const std::optional<Customer> current = cart_->customer();
  const QString currentName = current ? current->fullName.value_or(QString()) : QString();
  const QString currentPhone = current ? current->phoneNumber.value_or(QString()) : QString();
  if (!customer && !current) return;
  // Compares name and number only. If just one side has a customer, neither check returns, so
  // clearing both fields sends an event without a customer.
  if (customer && current && currentName == name && currentPhone == phone) return;
  cart_->add(UpdateCustomerCartEvent{customer});
}

void CartCustomerInfoFieldsWidget::onCountryChanged(const QString& isoCode) {
  // Also stops an echo: showPhone and takeInternational set isoCode_ before the picker, so the
  // same code reported back ends here.
  if (isoCode.isEmpty() || isoCode == isoCode_) return;
  // Must come before showPhone, which replaces isoCode_: the prefix to strip belongs to the old
  // country.
  const QString digits = stripTrunkPrefix(isoCode_, digitsOf(phone_->text()));
  showPhone(isoCode, digits);
  // Counts as finished, so on the card a number that is invalid for the new country shows its
  // error at once.
  updateCustomerInfo();
}

}  // namespace zelmora
