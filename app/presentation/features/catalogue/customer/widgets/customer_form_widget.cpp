/*
 * Runs the customer form for both adding and editing, together with the card that offers an
 * existing customer when the typed phone number is already known. Typing a number starts a delayed
 * lookup, whose match becomes found_ and the card; from there the customer can be selected for the
 * carts, viewed, or loaded into the form for editing. customer() is the record being edited, and
 * renderMode brings fields, buttons and the attribute block into line with it, so code that
 * changes loaded_ or the input calls renderMode afterwards. Confirming validates the fields, sends
 * a create or update event to the customer bloc, and on success updates the carts and hands the
 * record to onSaved or the navigator. Work that waits on the network checks that the form still
 * exists before touching it.
 */
#include "app/presentation/features/catalogue/customer/widgets/customer_form_widget.h"

#include <QtCore/QCryptographicHash>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/date_time_field_state.h"
#include "app/basekit/form_state.h"
#include "app/basekit/phone_field_state.h"
#include "app/common/json/json_codec.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/common/utils/phone/phone_number_format.h"
#include "app/common/utils/phone/phone_validator.h"
#include "app/common/utils/validator.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/remote/crm_mappers.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_interactor.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_metrics_cubit.h"
#include "app/presentation/features/catalogue/customer/customer_phone_match.h"
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/customer_dynamic_attributes_form.h"
#include "app/presentation/features/catalogue/customer/widgets/tier_badge.h"
#include "app/presentation/features/crm/widgets/crm_components.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr int kNameLimit = 50;
constexpr int kNoteLimit = 500;
// Both save callbacks stop without a message of their own when the error is exactly this text.
constexpr const char* kNotInShift = "not_in_shift";

QString formText(const std::optional<QString>& value) {
  return value.value_or(QString());
}

// Absent and empty text count alike, so two records that both have an empty id are not taken for
// the same customer.
bool nonEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

// A cart that already holds this customer would take it sent again as a removal.
bool holdsCustomer(const std::optional<Customer>& held, const Customer& customer) {
  if (!held) return false;
  // An equal id is enough, even if other fields differ. Without an id the whole record has to be
  // equal.
  if (nonEmpty(held->id) && held->id == customer.id) return true;
  return *held == customer;
}

std::optional<Customer> cartCustomer(const CartBloc& cart) {
  return cart.state().activeCart().customer;
}

// Twelve hex digits, 48 bits of the digest: a short mark for telling contents apart in the
// attribute block's key, with no security role.
QString hashOf(const QByteArray& bytes) {
  return QString::fromLatin1(
      QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(12));
}

// Phones stack the pair, one above the other.
QWidget* sideBySide(QWidget* left, QWidget* right) {
  // The row has no parent yet; the layout it is added to takes ownership, and the row in turn
  // takes over both fields.
  auto* row = new QWidget;
  const int gap = Scale::px(Scale::w(16));
  if (kitIsSmallDevice()) {
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    layout->addWidget(left);
    layout->addWidget(right);
    return row;
  }
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  // Equal stretch halves the width. Top alignment keeps the two fields level when one grows taller
  // than the other.
  layout->addWidget(left, 1, Qt::AlignTop);
  layout->addWidget(right, 1, Qt::AlignTop);
  return row;
}

// An emphasised button keeps the default look of ButtonContainer; the others get a surface fill, a
// primary outline and ordinary text colour, so one action stands out in the card.
ButtonContainer* cardButton(const QString& text, std::function<void()> onTap, bool emphasised) {
  ButtonContainer::Options options;
  options.height = 40;
  if (!emphasised) {
    options.background = color(AppColors::surface);
    options.decoration =
        BoxDecoration{.color = color(AppColors::surface), .borderColor = color(AppColors::primary)};
  }
  auto* button = new ButtonContainer(text, std::move(onTap), options);
  if (!emphasised) button->label()->setTextColor(color(AppColors::text));
  return button;
}

}  // namespace

// ---- card ---------------------------------------------------------------------------------

ExistingCustomerCard::ExistingCustomerCard(const Customer& customer,
                                           std::shared_ptr<CustomerMetricsCubit> metrics,
                                           std::function<void()> onSelect,
                                           std::function<void()> onView,
                                           std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"existingCustomerCard"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(12)));

  auto* heading = new QHBoxLayout;
  heading->setSpacing(Scale::px(Scale::w(8)));
  heading->addWidget(
      new SvgIcon(assetPath(u"assets/icons/ic_info.svg"_s),
                  SvgIcon::Options{.width = 20, .height = 20, .tint = color(AppColors::primary)}));
  auto* title = new ThemedLabel(kitText("crm.existingCustomerFound"), TextRole::titleMedium,
                                color(AppColors::text));
  title->setObjectName(u"cardTitle"_s);
  heading->addWidget(title, 1);
  column->addLayout(heading);

  auto* body = new QHBoxLayout;
  body->setSpacing(Scale::px(Scale::w(12)));
  body->addWidget(new CrmAvatar(CustomerToCrmCustomerMapper::toCrmCustomer(customer), 44), 0,
                  Qt::AlignTop);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(Scale::px(Scale::w(4)));
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(Scale::px(Scale::w(8)));
  // A record without a name is shown by its description, so the name line is not left blank when
  // there is something else to tell the customer by.
  const QString name = customer.name().isEmpty() ? customer.descriptionInfo() : customer.name();
  auto* nameLabel = new ElidedLabel(name, TextRole::titleMedium, color(AppColors::text));
  nameLabel->setObjectName(u"cardName"_s);
  nameRow->addWidget(nameLabel, 1);
  // The badge and the metrics column below share one cubit and look up by phone number. The tier
  // and points from the record are passed along with it.
  nameRow->addWidget(new TierBadgeWrapper(metrics, customer.phoneNumber, customer.tierName));
  lines->addLayout(nameRow);
  auto* infoRow = new QHBoxLayout;
  infoRow->setSpacing(Scale::px(Scale::w(12)));
  if (nonEmpty(customer.phoneNumber)) {
    auto* phone = new ThemedLabel(formatPhoneNumber(*customer.phoneNumber), TextRole::bodyMedium,
                                  color(AppColors::secondaryText));
    phone->setObjectName(u"cardPhone"_s);
    infoRow->addWidget(phone);
  }
  if (customer.dob) infoRow->addWidget(new BirthdayRow(*customer.dob, false));
  infoRow->addStretch(1);
  lines->addLayout(infoRow);
  body->addLayout(lines, 1);
  body->addWidget(new CustomerMetricsColumn(metrics, customer.phoneNumber, customer.pointsBalance),
                  0, Qt::AlignTop);
  column->addLayout(body);

  // Phones have no room for the three side by side: one above the other.
  QBoxLayout* actions = kitIsSmallDevice() ? static_cast<QBoxLayout*>(new QVBoxLayout)
                                           : static_cast<QBoxLayout*>(new QHBoxLayout);
  actions->setSpacing(Scale::px(Scale::w(8)));
  // Without a view callback the button is not made and view_ stays null, which orderTabs allows
  // for. The test has to come before the move, which empties onView.
  if (onView) {
    view_ = cardButton(kitText("main.viewCustomerDetails"), std::move(onView), false);
    view_->setObjectName(u"viewCustomer"_s);
    actions->addWidget(view_, 1);
  }
  edit_ = cardButton(kitText("crm.editCustomer"), std::move(onEdit), false);
  edit_->setObjectName(u"editCustomer"_s);
  actions->addWidget(edit_, 1);
  select_ = cardButton(kitText("crm.selectThisCustomer"), std::move(onSelect), true);
  select_->setObjectName(u"selectCustomer"_s);
  actions->addWidget(select_, 1);
  column->addLayout(actions);
}

void ExistingCustomerCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color(AppColors::primary), 1));
  p.setBrush(color(AppColors::fieldFill));
  const double radius = Scale::r(12);
  // The half-pixel inset centres the 1-pixel outline on whole pixels: at width 100 the path runs
  // from 0.5 to 99.5 and the stroke covers 0 to 100, so no edge is cut off.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// ---- form ---------------------------------------------------------------------------------

CustomerFormWidget::CustomerFormWidget(CustomerFormDeps deps, Inputs inputs, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), inputs_(std::move(inputs)) {
  setObjectName(u"customerForm"_s);
  // The defaults are filled in first because the steps below already use them: crmOn() reads the
  // switch, and the phone field's change handler needs the timers.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  // The switch is a function and not a stored flag, so crmOn() reads the configuration afresh at
  // each call. A missing setting counts as off.
  if (!deps_.crmSwitch) deps_.crmSwitch = [] { return Config::crmEnabled().value_or(false); };
  // The form state must exist before buildFields, which hands it to the fields it creates.
  form_ = new FormState(this);
  buildFields();
  if (crmOn()) deps_.customers->add(GetCustomerAttributesEvent{});
  bindState(this, *deps_.customers, [this](const CustomerState&) { renderAttributes(false); });
  renderMode();
  // A customer given without attributes is shown at once and then fetched in full; when the answer
  // comes, loadFullCustomer binds the fields again.
  if (inputs_.customer && !hasDetails(*inputs_.customer))
    run(loadFullCustomer(*inputs_.customer), u"customerForm.load"_s);
}

void CustomerFormWidget::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  // Tab order can only be set between widgets of one window, and orderTabs skips those that are
  // not there yet. Running it again on show catches fields built before the form was placed.
  orderTabs();
}

CustomerFormWidget::~CustomerFormWidget() {
  lookupTimer_.cancel();
}

// Tells a full record from a brief one, as a list may give. An empty attributes object or an empty
// details list counts as no details, so such a record is fetched again.
bool CustomerFormWidget::hasDetails(const Customer& customer) {
  if (customer.attributes && customer.attributes->is_object() && !customer.attributes->empty())
    return true;
  return customer.attributeDetails && !customer.attributeDetails->empty();
}

// Names the state of the attribute block by id and content, so renderAttributes can see whether a
// rebuild is due. No customer gives create_0_0; a customer with id 42 and attributes but no
// details gives 42_, twelve hex digits, then _0.
QString CustomerFormWidget::attributeBlockKey(const std::optional<Customer>& customer) {
  const QString id = customer && nonEmpty(customer->id) ? *customer->id : u"create"_s;
  QString attributes = u"0"_s;
  QString details = u"0"_s;
  if (customer && customer->attributes)
    attributes = hashOf(QByteArray::fromStdString(customer->attributes->dump()));
  if (customer && customer->attributeDetails) {
    QByteArray bytes;
    // The line break marks where one detail ends. A compact JSON dump escapes line breaks inside
    // strings, so the separator can't be confused with content.
    for (const auto& detail : *customer->attributeDetails)
      bytes += QByteArray::fromStdString(detail.toJson().dump()) + '\n';
    details = hashOf(bytes);
  }
  return id + u'_' + attributes + u'_' + details;
}

// A record loaded by this form wins over the one passed in, since it is the fuller of the two. The
// result refers to a member, so it must not be kept across a change of loaded_ or the input.
const std::optional<Customer>& CustomerFormWidget::customer() const {
  return loaded_ ? loaded_ : inputs_.customer;
}

// Without a user cubit or a current user the answer is no, so onUpdate sends nothing in that case.
bool CustomerFormWidget::canEditCustomer() const {
  if (!deps_.user) return false;
  const auto& user = deps_.user->state().user;
  return user && user->canEditCustomer();
}

bool CustomerFormWidget::crmOn() const {
  return deps_.crmSwitch && deps_.crmSwitch();
}

QString CustomerFormWidget::isoCode() const {
  return deps_.defaultIsoCode ? *deps_.defaultIsoCode : resolveDefaultIsoCode();
}

ButtonContainer* CustomerFormWidget::confirmButton() const {
  return buttons_->confirmButton();
}

ButtonContainer* CustomerFormWidget::cancelButton() const {
  return buttons_->cancelButton();
}

// Builds the widgets once, with start values from the input customer; later records come in
// through bindCustomer. The order in which rows join column_ is the order on screen, while
// keyboard order is set apart from it in orderTabs.
void CustomerFormWidget::buildFields() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* scroll = new TransparentScrollArea;
  scroll->setObjectName(u"customerFormScroll"_s);
  auto* page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(Scale::px(Scale::w(16)));
  const std::optional<Customer>& start = inputs_.customer;

  SingleTextField::Options email;
  email.name = u"email"_s;
  email.label = kitText("common.email");
  email.placeholder = kitText("main.customerEmailHint");
  email.isRequired = false;
  email.initialValue = start ? formText(start->email) : QString();
  const FieldValidator format = Validator::emailFormat();
  email.validator = [format](const std::optional<QString>& value) -> std::optional<QString> {
    if (!value || value->trimmed().isEmpty()) return std::nullopt;
    return format(value->trimmed());
  };
  email.form = form_;
  email_ = new SingleTextField(email);
  email_->setObjectName(u"email"_s);
  email_->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);

  PhoneNumberField::Options phone;
  phone.name = u"phoneNumber"_s;
  phone.label = kitText("main.customerPhoneLabel");
  phone.placeholder = kitText("main.customerPhoneHint");
  phone.isRequired = true;
  phone.initialValue = start ? start->phoneNumber : std::nullopt;
  phone.validator = phoneNumberValidator(false);
  phone.form = form_;
  phone.defaultIsoCode = deps_.defaultIsoCode;
  phone.onChanged = [this](const std::optional<QString>& value) { onPhoneChanged(value); };
  phone_ = new PhoneNumberField(phone);
  phone_->setObjectName(u"phoneNumber"_s);
  column_->addWidget(sideBySide(email_, phone_));

  // An empty slot kept between the phone row and the names. setFound puts the card in here, so it
  // appears right below the number that led to it.
  cardHost_ = new QVBoxLayout;
  cardHost_->setContentsMargins(0, 0, 0, 0);
  column_->addLayout(cardHost_);

  SingleTextField::Options first;
  first.name = u"firstName"_s;
  first.label = kitText("main.customerFirstName");
  first.placeholder = kitText("main.customerFirstNameHint");
  first.isRequired = false;
  first.maxLength = kNameLimit;
  first.initialValue = start ? formText(start->firstName) : QString();
  first.form = form_;
  firstName_ = new SingleTextField(first);
  firstName_->setObjectName(u"firstName"_s);

  // Starts as a copy of the first name's options, so the length limit, the optional flag and the
  // form carry over. Name, label, placeholder and start value must be set again, or both fields
  // would share them.
  SingleTextField::Options last = first;
  last.name = u"lastName"_s;
  last.label = kitText("main.customerLastName");
  last.placeholder = kitText("main.customersLastNameHint");
  last.initialValue = start ? formText(start->lastName) : QString();
  lastName_ = new SingleTextField(last);
  lastName_->setObjectName(u"lastName"_s);
  column_->addWidget(sideBySide(firstName_, lastName_));

  DateTimeField::Options dob;
  dob.name = u"dob"_s;
  dob.label = kitText("main.customerDob");
  dob.placeholder = kitText("main.customerDobHint");
  dob.inputType = DateInputType::date;
  // The clock gives microseconds and Qt takes milliseconds, hence the division by 1000. The result
  // is today's local date, so a birthday can't be picked in the future.
  dob.lastDate = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMicroseconds() / 1000).date();
  if (start && start->dob) dob.initialValue = start->dob->toQDateTime();
  dob.form = form_;
  dob_ = new DateTimeField(dob);
  dob_->setObjectName(u"dob"_s);

  DropdownField<int>::Options gender;
  gender.name = u"gender"_s;
  gender.label = kitText("main.customerGender");
  gender.hint = kitText("main.customerGenderHint");
  for (Gender g : {Gender::male, Gender::female, Gender::other})
    gender.items.push_back({static_cast<int>(g), toName(g)});
  if (start && start->gender) gender.initialValue = static_cast<int>(*start->gender);
  gender.form = form_;
  gender_ = new DropdownField<int>(gender);
  gender_->setObjectName(u"gender"_s);
  column_->addWidget(sideBySide(dob_, gender_));

  SingleTextField::Options note;
  note.name = u"note"_s;
  note.label = kitText("common.note");
  note.placeholder = kitText("main.customerFormNoteHint");
  note.isRequired = false;
  note.maxLines = 4;
  note.maxLength = kNoteLimit;
  note.initialValue = start ? formText(start->note) : QString();
  note.form = form_;
  note_ = new SingleTextField(note);
  note_->setObjectName(u"note"_s);
  column_->addWidget(note_);

  // Stays empty until renderAttributes has definitions to show, and holds one block at a time.
  attributesHost_ = new QVBoxLayout;
  attributesHost_->setContentsMargins(0, Scale::px(Scale::w(16)), 0, 0);
  column_->addLayout(attributesHost_);
  column_->addStretch(1);
  scroll->setWidget(page);
  outer->addWidget(scroll, 1);

  ConfirmationButtonGroupWidget::Options options;
  // A host that passes onCancel decides itself what closing means. Otherwise the form leaves its
  // route without a result, which tells it apart from finish, where the customer is passed back.
  options.onCancel = [this] {
    if (inputs_.onCancel) {
      inputs_.onCancel();
      return;
    }
    if (auto* navigator = Navigator::of(this)) navigator->pop();
  };
  options.padding = QMargins(0, Scale::px(Scale::w(16)), 0, 0);
  buttons_ = new ConfirmationButtonGroupWidget([this] { onConfirm(); }, options);
  buttons_->setObjectName(u"customerFormButtons"_s);
  confirmButton()->setObjectName(u"confirm"_s);
  cancelButton()->setObjectName(u"cancel"_s);
  confirmButton()->setDefaultFor(this);
  outer->addWidget(buttons_);
}

// Brings the whole form into line with the current mode and record. Call it after customer() has
// changed, not before, because the buttons, the card and the attribute block are derived from it
// here.
void CustomerFormWidget::renderMode() {
  const bool enabled = enableForm();
  for (FormFieldStateBase* field : form_->fields()) field->setEnabled(enabled);
  // Has to follow the loop, which would otherwise overwrite it. While editing, the phone number
  // stays locked.
  phone_->state().setEnabled(!isEdit());
  confirmButton()->label()->setText(isEdit() ? kitText("crm.save") : kitText("crm.add"));
  confirmButton()->setInactive(!enabled);
  if (isEdit()) setFound(std::nullopt);
  // Forced, because the enabled state is handed to the block when it is built and a change of it
  // does not show in the block's key.
  renderAttributes(true);
}

// Rebuilds the attribute block from the bloc's state and the current customer. The bloc reports
// each of its state changes here, many of which have nothing to do with attributes; unless forced,
// the block is left alone when definitions, presets, loading flag and key are as last shown, so
// what was typed into it is not lost.
void CustomerFormWidget::renderAttributes(bool force) {
  const CustomerState& state = deps_.customers->state();
  const bool on = crmOn();
  const QString key = attributeBlockKey(customer());
  const bool definitionsChanged =
      !shownDefinitions_ || *shownDefinitions_ != state.attributeDefinitions ||
      shownPresets_ != state.dynamicSourcePresets || shownLoading_ != state.isAttributesLoading;
  if (!force && !definitionsChanged && key == blockKey_) return;
  // True when a non-empty set of definitions replaces a different one shown earlier. On the first
  // pass shownDefinitions_ is unset, so the fields keep the start values they were built with.
  const bool arrived = shownDefinitions_ && *shownDefinitions_ != state.attributeDefinitions &&
                       !state.attributeDefinitions.empty();
  shownDefinitions_ = state.attributeDefinitions;
  shownPresets_ = state.dynamicSourcePresets;
  shownLoading_ = state.isAttributesLoading;
  blockKey_ = key;
  if (attributes_) {
    // Hidden at once so that old and new block are not seen together. deleteLater defers the
    // deletion to the event loop, so a call that came from inside the block can still return.
    attributes_->hide();
    attributes_->deleteLater();
    attributes_ = nullptr;
  }
  if (on && !state.attributeDefinitions.empty()) {
    CustomerDynamicAttributesForm::Options options;
    options.definitions = state.attributeDefinitions;
    options.presets = state.dynamicSourcePresets;
    options.customer = customer();
    options.form = form_;
    options.enabled = enableForm();
    attributes_ = new CustomerDynamicAttributesForm(options);
    attributes_->setObjectName(u"attributes_"_s + key);
    attributesHost_->addWidget(attributes_);
  }
  // The fresh block reads the customer's values itself; the base fields follow it.
  if (arrived && customer()) bindCustomer(*customer());
  // The old block's widgets are on their way out and the new ones have no place in the chain yet.
  orderTabs();
}

// Sets the keyboard order to match the screen: email, phone, the card's buttons if there is a
// card, the remaining fields, the attributes, then confirm and cancel. Call it again whenever the
// card or the attribute block is replaced.
void CustomerFormWidget::orderTabs() {
  std::vector<QWidget*> chain{email_->inputWidget(), phone_->picker(), phone_->input()};
  if (card_) {
    for (ButtonContainer* b : {card_->viewButton(), card_->editButton(), card_->selectButton()})
      if (b) chain.push_back(b);
  }
  for (QWidget* w :
       {firstName_->inputWidget(), lastName_->inputWidget(), static_cast<QWidget*>(dob_->input()),
        static_cast<QWidget*>(gender_->button()), note_->inputWidget()})
    chain.push_back(w);
  if (attributes_) {
    for (QWidget* w : attributes_->findChildren<QWidget*>())
      if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
  }
  chain.push_back(confirmButton());
  chain.push_back(cancelButton());
  // Widgets not yet placed in this window join at the next pass.
  std::erase_if(chain, [this](QWidget* w) { return !w || w->window() != window(); });
  // Links neighbours pairwise: A, B, C gives A to B, then B to C. With fewer than two widgets left
  // the loop does nothing.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Writes a record into the base fields through their states. Values the record lacks clear the
// field, so nothing of an earlier customer stays behind. The attribute block is not touched; it
// reads the customer when renderAttributes builds it.
void CustomerFormWidget::bindCustomer(const Customer& c) {
  phone_->state().didChange(c.phoneNumber.value_or(QString()));
  email_->state().didChange(formText(c.email));
  firstName_->state().didChange(formText(c.firstName));
  lastName_->state().didChange(formText(c.lastName));
  dob_->state().didChange(c.dob ? std::optional<QDateTime>(c.dob->toQDateTime()) : std::nullopt);
  gender_->state().didChange(c.gender ? std::optional<int>(static_cast<int>(*c.gender))
                                      : std::nullopt);
  note_->state().didChange(formText(c.note));
}

void CustomerFormWidget::setCustomer(std::optional<Customer> next) {
  // An absent customer does not clear the form, and an equal one is ignored, so a parent may pass
  // the same record repeatedly without a reload.
  if (!next || next == inputs_.customer) return;
  const bool hadDetails = inputs_.customer && hasDetails(*inputs_.customer);
  inputs_.customer = next;
  if (hasDetails(*next)) {
    if (!hadDetails) {
      loaded_ = next;
      bindCustomer(*next);
    }
    renderMode();
    return;
  }
  // Shows the mode for the brief record straight away; loadFullCustomer renders again once the
  // full one is there.
  renderMode();
  run(loadFullCustomer(*next), u"customerForm.load"_s);
}

// Asks by id first and by code only if that gave no record. An exception from either call ends the
// search, so a failed id request is not followed by one for the code. The customer is taken by
// value because the coroutine reads it again after waiting, when the caller's copy may be gone.
QCoro::Task<std::optional<Customer>> CustomerFormWidget::fetchFull(Customer c) {
  auto interactor = deps_.customers->interactor();
  std::optional<Customer> result;
  try {
    if (nonEmpty(c.id)) {
      BaseResponse<Customer> answer = co_await interactor->getCustomerById(*c.id);
      result = answer.data;
    }
    if (!result && nonEmpty(c.code)) {
      BaseResponse<Customer> answer = co_await interactor->getCustomerByCode(*c.code);
      result = answer.data;
    }
  } catch (...) {
    // A record that cannot be fetched is edited as it came.
  }
  co_return result;
}

QCoro::Task<> CustomerFormWidget::loadFullCustomer(Customer input) {
  QPointer<CustomerFormWidget> self(this);
  auto pending = fetchFull(std::move(input));
  std::optional<Customer> full = co_await std::move(pending);
  // The form may have been closed during the request, so the pointer is tested before any member
  // is used. Without a full record the form keeps what it shows.
  if (!self || !mounted() || !full) co_return;
  // loaded_ comes first because renderMode builds the attribute block from customer().
  loaded_ = full;
  bindCustomer(*full);
  renderMode();
}

// Waits for a pause in typing: each change cancels the pending lookup and may start a new one, so
// quick keystrokes end in one search for the last text. A number not worth looking up starts none
// and removes the card left from an earlier number.
void CustomerFormWidget::onPhoneChanged(const std::optional<QString>& value) {
  if (isEdit()) return;
  lookupTimer_.cancel();
  const QString text = value.value_or(QString());
  if (isWorthLookingUp(text, isoCode())) {
    QPointer<CustomerFormWidget> self(this);
    lookupTimer_ = deps_.timers->callAfter(kLookupDelay, [self, text] {
      if (self) self->run(self->lookUp(text), u"customerForm.lookUp"_s);
    });
  } else if (found_) {
    setFound(std::nullopt);
  }
}

QCoro::Task<> CustomerFormWidget::lookUp(QString phone) {
  const QString iso = isoCode();
  // Repeated here because onCreate calls this directly, without the check in onPhoneChanged.
  if (!isWorthLookingUp(phone, iso)) co_return;
  // Customers already in memory are searched first; a match there shows the card without a
  // request.
  for (const CustomerGroup& group : *deps_.customers->mapCustomers()) {
    for (const Customer& c : group.second) {
      if (isPhoneMatching(phone, c.phoneNumber, iso)) {
        setFound(c);
        co_return;
      }
    }
  }
  QPointer<CustomerFormWidget> self(this);
  auto interactor = deps_.customers->interactor();
  std::optional<Customer> match;
  try {
    // The server is asked with the national digits, and its answer is only a list of candidates:
    // each is compared with the full typed number below, and the first that matches is taken.
    auto pending = interactor->getCustomers(typedNationalDigits(phone, iso), kRemotePageSize);
    BaseResponse<PaginationResponse<Customer>> answer = co_await std::move(pending);
    if (!self || !mounted()) co_return;
    // A newer number owns the card.
    if (phone_->state().value().value_or(QString()) != phone) co_return;
    if (answer.data && answer.data->data) {
      for (const Customer& c : *answer.data->data) {
        if (isPhoneMatching(phone, c.phoneNumber, iso)) {
          match = c;
          break;
        }
      }
    }
  } catch (...) {
    // A failed search says nothing about the number, so the card stays as it is and no message
    // interrupts the typing.
    co_return;
  }
  // Checked again since editing may have begun during the request. No match is passed on too,
  // which removes an outdated card.
  if (!isEdit()) setFound(match);
}

// Makes the card agree with the given customer. The old card is taken down first and a new one
// built only outside edit mode; metrics and the full record are requested only when the customer
// has really changed.
void CustomerFormWidget::setFound(std::optional<Customer> c) {
  const bool changed = c != found_;
  found_ = std::move(c);
  // An equal value is not enough to stop here: editFound clears found_ directly, so the card can
  // still be standing with nothing found. The second test notices that and lets the card be
  // removed.
  if (!changed && (card_ != nullptr) == found_.has_value()) return;
  if (card_) {
    card_->hide();
    // The edit button inside the card can lead here by way of editFound and renderMode, so the
    // card must outlive the current call.
    card_->deleteLater();
    card_ = nullptr;
  }
  if (found_ && !isEdit()) {
    std::function<void()> onView;
    if (deps_.showDetail) {
      onView = [this] {
        // The callbacks read found_ when tapped instead of copying it now, so they get the fuller
        // record that prefetch may have stored since.
        if (found_) run(deps_.showDetail(this, *found_), u"customerForm.view"_s);
      };
    }
    card_ = new ExistingCustomerCard(
        *found_, deps_.metrics,
        [this] {
          if (found_) attachAndFinish(*found_);
        },
        std::move(onView), [this] { run(editFound(), u"customerForm.edit"_s); });
    cardHost_->addWidget(card_);
    card_->show();
  }
  orderTabs();
  if (!changed || !found_) return;
  if (deps_.metrics && nonEmpty(found_->phoneNumber))
    unawaited(deps_.metrics->loadFor({found_->phoneNumber}));
  if (!hasDetails(*found_)) run(prefetch(*found_), u"customerForm.prefetch"_s);
}

// Fetches the full record in the background so that select and edit need not wait for it. Unlike
// fetchFull it asks once, by id if there is one and otherwise by code. A failure goes unreported,
// as editFound fetches again when details are still missing.
QCoro::Task<> CustomerFormWidget::prefetch(Customer found) {
  if (!nonEmpty(found.id) && !nonEmpty(found.code)) co_return;
  QPointer<CustomerFormWidget> self(this);
  std::optional<Customer> full;
  try {
    auto interactor = deps_.customers->interactor();
    if (nonEmpty(found.id)) {
      BaseResponse<Customer> answer = co_await interactor->getCustomerById(*found.id);
      full = answer.data;
    } else {
      BaseResponse<Customer> answer = co_await interactor->getCustomerByCode(*found.code);
      full = answer.data;
    }
  } catch (...) {
    co_return;
  }
  // Another number may have been typed meanwhile; comparing ids keeps a late answer from replacing
  // a different customer.
  if (!self || !mounted() || !full || !found_ || found_->id != found.id) co_return;
  // The card stays as it is; the fuller record is what select and edit take.
  found_ = full;
}

// Moves the found customer into the form for editing, fetching its details first if they are
// missing. If that fetch brings nothing, editing starts with the record as found.
QCoro::Task<> CustomerFormWidget::editFound() {
  if (!found_) co_return;
  // A copy, because found_ can be changed or cleared while the fetch is running.
  Customer record = *found_;
  QPointer<CustomerFormWidget> self(this);
  if (!hasDetails(record)) {
    showLoading();
    auto pending = fetchFull(record);
    std::optional<Customer> full = co_await std::move(pending);
    if (!self) co_return;
    // Comes before the mounted() check, so the loading display is ended even when the form is no
    // longer mounted.
    hideLoading();
    if (full) record = *full;
  }
  if (!mounted()) co_return;
  loaded_ = record;
  // Clears only the value. The card itself goes when renderMode calls setFound in edit mode.
  found_.reset();
  bindCustomer(record);
  renderMode();
}

// Returns nothing when a field fails validation, and otherwise a record made from the fields. A
// blank email is left absent, while names, note and phone are sent as empty strings when blank.
std::optional<Customer> CustomerFormWidget::buildCustomer() {
  if (!form_->validate()) return std::nullopt;
  Customer out;
  const std::optional<Customer>& current = customer();
  out.id = current ? current->id : std::nullopt;
  const QString email = email_->state().value().value_or(QString()).trimmed();
  if (!email.isEmpty()) out.email = email;
  out.firstName = firstName_->state().value().value_or(QString());
  out.lastName = lastName_->state().value().value_or(QString());
  out.note = note_->state().value().value_or(QString());
  out.phoneNumber = phone_->state().value().value_or(QString());
  if (const auto& dob = dob_->state().value()) out.dob = DateTime::fromQDateTime(*dob);
  if (const auto& g = gender_->state().value()) out.gender = genderFromCode(*g);
  std::optional<Json> attributes;
  if (crmOn()) {
    // Stored attributes are the base and typed ones go on top, so values without a field in the
    // block survive. Stored a=1, b=2 with typed b=3 gives a=1, b=3.
    Json merged = Json::object();
    if (current && current->attributes && current->attributes->is_object())
      merged = *current->attributes;
    if (attributes_) {
      const Json typed = attributes_->attributes();
      if (typed.is_object())
        for (const auto& [code, value] : typed.items()) merged[code] = value;
    }
    if (!merged.empty()) attributes = merged;
  }
  // With CRM off, or with nothing to merge, the record keeps the attributes it had.
  out.attributes = attributes ? attributes : (current ? current->attributes : std::nullopt);
  // The shop is set for new customers only. The current shop is used if it has an id; otherwise
  // storedShop is asked, and without either the field stays absent.
  if (!current) {
    std::optional<Shop> shop;
    if (deps_.user) shop = deps_.user->state().currentShop;
    if ((!shop || !shop->shopId) && deps_.storedShop) shop = deps_.storedShop();
    if (shop) out.shopId = shop->shopId;
  }
  return out;
}

void CustomerFormWidget::onConfirm() {
  if (isEdit())
    onUpdate();
  else
    onCreate();
}

// A recognised error gets its own message; other text falls back to the general network message,
// so raw error text is not shown.
void CustomerFormWidget::showFailure(const std::optional<QString>& error) {
  const std::optional<CustomerErrorType> type = customerErrorFromText(error);
  ToastContainer::showError(this, type ? msg(*type) : kitText("common.networkFailed"),
                            kitText("common.notification"));
}

void CustomerFormWidget::onCreate() {
  std::optional<Customer> built = buildCustomer();
  if (!built) return;
  showLoading();
  // The callback runs after this method has returned, so it keeps its own copy of what was sent.
  const Customer sent = *built;
  deps_.customers->add(CreateCustomerEvent{
      sent, guarded([this, sent](std::optional<Customer> created, std::optional<QString> error) {
        hideLoading();
        if (error && *error == QLatin1StringView(kNotInShift)) return;
        if (!error) {
          // A success may come without a record; then the customer as sent goes to the carts,
          // without an id from the server.
          attachAndFinish(created ? *created : sent);
          ToastContainer::showSuccess(this, kitText("main.customerCreateSuccess"),
                                      kitText("common.notification"));
          return;
        }
        if (customerErrorFromText(error) == CustomerErrorType::duplicate_phone_number) {
          // The number belongs to someone already, so the lookup is run at once to bring up that
          // customer's card, from which it can be selected or edited.
          run(lookUp(sent.phoneNumber.value_or(QString())), u"customerForm.lookUp"_s);
          ToastContainer::showError(this, kitText("crm.phoneAlreadyRegistered"),
                                    kitText("common.notification"));
          return;
        }
        showFailure(error);
      })});
}

void CustomerFormWidget::onUpdate() {
  std::optional<Customer> built = buildCustomer();
  // Validation runs first, so field errors show up even for a user who may not edit; for such a
  // user nothing is sent.
  if (!built || !canEditCustomer()) return;
  UpdateCustomerRequest request;
  request.id = built->id.value_or(QString());
  request.firstName = built->firstName;
  request.lastName = built->lastName;
  request.phoneNumber = built->phoneNumber;
  request.dob = built->dob;
  request.gender = built->gender;
  request.note = built->note;
  request.email = built->email;
  request.attributes = built->attributes;
  showLoading();
  deps_.customers->add(CustomerBloc::UpdateCustomerEvent{
      request, guarded([this](std::optional<Customer> saved, std::optional<QString> error) {
        hideLoading();
        if (error && *error == QLatin1StringView(kNotInShift)) return;
        // Success takes a saved record and no error. An answer with neither is reported as a
        // failure, because there would be nothing to hand on.
        if (saved && !error) {
          syncCustomer(*saved);
          return;
        }
        showFailure(error);
      })});
}

// Puts the customer on both carts, then closes. Each cart is checked separately, since one may
// hold the customer while the other does not, and sending it again would remove it there.
void CustomerFormWidget::attachAndFinish(const Customer& c) {
  if (deps_.cart && !holdsCustomer(cartCustomer(*deps_.cart), c))
    deps_.cart->add(UpdateCustomerCartEvent{c});
  if (deps_.gcCart && !holdsCustomer(deps_.gcCart->state().customer, c))
    deps_.gcCart->add(UpdateCustomerGCEvent{c});
  finish(c);
}

// After an edit, refreshes the carts that already hold this customer. Unlike attachAndFinish it
// does not add the customer to a cart that has none or someone else, and an unchanged record is
// not sent.
void CustomerFormWidget::syncCustomer(const Customer& saved) {
  if (deps_.cart) {
    const std::optional<Customer> held = cartCustomer(*deps_.cart);
    if (held && nonEmpty(held->id) && held->id == saved.id && *held != saved)
      deps_.cart->add(UpdateCustomerCartEvent{saved});
  }
  if (deps_.gcCart) {
    const std::optional<Customer>& held = deps_.gcCart->state().customer;
    if (held && nonEmpty(held->id) && held->id == saved.id && *held != saved)
      deps_.gcCart->add(UpdateCustomerGCEvent{saved});
  }
  // A host with its own onSaved also takes over the feedback, so neither the toast nor the closing
  // below happens.
  if (inputs_.onSaved) {
    inputs_.onSaved(saved);
    return;
  }
  ToastContainer::showSuccess(this, kitText("main.customerUpdatedSuccess"),
                              kitText("common.notification"));
  finish(saved);
}

void CustomerFormWidget::finish(const Customer& c) {
  if (inputs_.onSaved) {
    inputs_.onSaved(c);
    return;
  }
  // The result travels as std::any holding a Customer, so the receiver has to cast to exactly that
  // type.
  if (auto* navigator = Navigator::of(this)) navigator->pop(std::any(c));
}

// ---- create sheet body --------------------------------------------------------------------

CreateCustomerWidget::CreateCustomerWidget(CustomerFormDeps deps, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"createCustomer"_s);
  auto* column = new QVBoxLayout(this);
  const int side = Scale::px(Scale::w(24));
  column->setContentsMargins(side, 0, side, Scale::px(Scale::w(12)));
  // Empty inputs mean no customer and no callbacks: the form starts blank, and both cancelling and
  // finishing go through the navigator.
  form_ = new CustomerFormWidget(std::move(deps), {});
  column->addWidget(form_);
}

}  // namespace zelmora
