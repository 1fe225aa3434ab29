/*
 * Edits a phone number as a country plus a text input, both driven by one state object. A tap or
 * key on the dial code opens the country dialog as a popup; the chosen code goes through the
 * picker's callback to the state, whose isoCodeChanged signal then updates the dial code shown.
 * The typed text takes another way, through the binding between the input and the state's
 * controller. render() covers the rest: enabled flag, error and focus highlight. The dialog
 * rebuilds its list on each search and answers once, by popping its route with the code.
 */
#include "app/presentation/kit/form/phone_number_field.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "app/basekit/country_search.h"
#include "app/common/utils/phone/phone_number_utils.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Holds the country code of a row. The divider has none, so an empty string under this role marks
// a row that cannot be chosen.
constexpr int kCodeRole = Qt::UserRole + 1;

QStandardItem* countryItem(const CountryCode& c) {
  const QString own = QString::fromUtf8(c.name);
  const QString english = QString::fromUtf8(c.englishName);
  // The own name first; the English one beside it whenever it differs.
  const QString name = own == english ? own : own + u" \u00B7 "_s + english;
  auto* item = new QStandardItem(
      u"%1  %2  (%3)"_s.arg(QString::fromUtf8(c.dialCode), name, QString::fromUtf8(c.code)));
  item->setData(QString::fromUtf8(c.code), kCodeRole);
  item->setEditable(false);
  return item;
}

}  // namespace

CountryPickerDialog::CountryPickerDialog(const QString& selected, Options options, QWidget* parent)
    : QWidget(parent) {
  title_ = new ThemedLabel(options.title.value_or(kitText("common.selectCountry")),
                           TextRole::displaySmall, this);
  title_->setObjectName(u"pickerTitle"_s);
  title_->setVisible(!title_->text().isEmpty());
  // The callback runs fill(), which uses the model, the list and the empty text created further
  // down, so it may fire only after those exist.
  search_ = new CustomTextFormField({.hintText = options.hintText,
                                     .showSearchIcon = true,
                                     .onChanged = [this](const QString& text) { fill(text); }},
                                    this);
  search_->setObjectName(u"countrySearch"_s);
  model_ = new QStandardItemModel(this);
  list_ = new QListView(this);
  list_->setObjectName(u"countries"_s);
  // Holds only while every row has the same height, as the view applies one measured size to all;
  // countries and the divider are single lines.
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFont(Theme::font(TextRole::bodyLarge));  // with the fallbacks of every script
  list_->setStyleSheet(u"QListView::item { min-height: %1px; }"_s.arg(Theme::kMinTouchTarget));
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->setModel(model_);
  empty_ = new ThemedLabel(kitText("common.noCountryFound"), TextRole::bodyMedium,
                           color(AppColors::secondaryText), this);
  empty_->setObjectName(u"noCountry"_s);
  empty_->setAlignment(Qt::AlignCenter);
  const auto pick = [this](const QModelIndex& index) {
    const QString code = index.data(kCodeRole).toString();
    if (!code.isEmpty()) choose(code);
  };
  connect(list_, &QListView::clicked, this, pick);
  // Return or Enter on a row (and a double click) chooses it as a tap does.
  connect(list_, &QListView::activated, this, pick);
  list_->installEventFilter(this);
  search_->input()->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Scale::px(Scale::h(12)));
  layout->addWidget(title_);
  layout->addWidget(search_);
  layout->addWidget(list_, 1);
  layout->addWidget(empty_, 1);
  setMinimumSize(Scale::px(Scale::w(360)), Scale::px(Scale::h(480)));
  // The full list must be in place before the current country can be looked up. The search stops
  // at the first row with that code, so a country listed under both favourites and countries is
  // marked in the upper group. Without a match no row is set as current.
  fill({});
  for (int row = 0; row < model_->rowCount(); ++row)
    if (model_->item(row)->data(kCodeRole).toString() == selected) {
      list_->setCurrentIndex(model_->index(row, 0));
      break;
    }
}

void CountryPickerDialog::fill(const QString& query) {
  const CountryListing listing = searchCountries(query);
  // Clearing deletes the old items and drops the current row. After a search, Return in the search
  // box therefore takes the first match and not the country marked before.
  model_->clear();
  for (const CountryCode* c : listing.favourites) model_->appendRow(countryItem(*c));
  // The divider needs a group on both sides. With 3 favourites and 10 countries it is row 3, the
  // countries start at row 4 and the model has 14 rows.
  if (!listing.favourites.empty() && !listing.countries.empty()) {
    auto* divider = new QStandardItem(QString(40, QChar(0x2500)));
    // Without flags the row is neither enabled nor selectable.
    divider->setFlags(Qt::NoItemFlags);
    model_->appendRow(divider);
  }
  for (const CountryCode* c : listing.countries) model_->appendRow(countryItem(*c));
  // The list and the empty text have the same stretch in the layout, and exactly one of them is
  // shown.
  list_->setVisible(!listing.isEmpty());
  empty_->setVisible(listing.isEmpty());
}

void CountryPickerDialog::choose(const QString& isoCode) {
  if (chosen_) return;  // a click and an activation of the same row
  // Set before the pop, so a second signal for the same choice cannot pop again. The code is not
  // checked here: callers pass on only rows that have one.
  chosen_ = true;
  if (Navigator* navigator = Navigator::of(this)) navigator->pop(isoCode);
}

// Gives an invalid index when nothing matches; callers test it before use.
QModelIndex CountryPickerDialog::firstCountry() const {
  for (int row = 0; row < model_->rowCount(); ++row)
    if (!model_->item(row)->data(kCodeRole).toString().isEmpty()) return model_->index(row, 0);
  return {};
}

bool CountryPickerDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (watched == search_->input()) {
    // From the search: Down walks into the list, Return takes the first match.
    if (key == Qt::Key_Down && firstCountry().isValid()) {
      // A current row is kept, so Down first lands on the marked country. The key is swallowed and
      // does not move the list one row further.
      if (!list_->currentIndex().isValid()) list_->setCurrentIndex(firstCountry());
      list_->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (enter) {
      // The current row goes before the first one: Return right after opening confirms the country
      // already selected. The key is consumed even without a match, so it goes no further.
      const QModelIndex first =
          list_->currentIndex().isValid() ? list_->currentIndex() : firstCountry();
      if (first.isValid()) choose(first.data(kCodeRole).toString());
      return true;
    }
  }
  // Handled before the list sees the key, so one press does not also come back as its activated
  // signal. On a row without a code nothing happens.
  if (watched == list_ && enter) {
    const QString code = list_->currentIndex().data(kCodeRole).toString();
    if (!code.isEmpty()) choose(code);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

CountryDialCodePicker::CountryDialCodePicker(const QString& isoCode,
                                             std::function<void(const QString&)> onChanged,
                                             bool enabled, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), enabled_(enabled) {
  dial_ = new ThemedLabel({}, TextRole::bodyMedium, this);
  dial_->setObjectName(u"dialCode"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, Scale::px(Scale::w(8)), 0);
  row->addWidget(dial_);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setIsoCode(isoCode);
}

void CountryDialCodePicker::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (enabled_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
    event->accept();
    runFieldTask(open(), u"CountryDialCodePicker.open"_s);
    return;
  }
  QWidget::keyPressEvent(event);
}

void CountryDialCodePicker::setIsoCode(const QString& isoCode) {
  // Only updates what is shown and what the next dialog preselects; it does not call onChanged_,
  // so the state can push a code here without a loop.
  isoCode_ = isoCode;
  dial_->setText(dialCodeFor(isoCode));
}

void CountryDialCodePicker::setPickerEnabled(bool enabled) {
  // The flag is read when a dialog is about to open; one already open still delivers its choice.
  enabled_ = enabled;
}

QString CountryDialCodePicker::dialCodeText() const {
  return dial_->text();
}

QCoro::Task<> CountryDialCodePicker::open() {
  if (!enabled_) co_return;
  // The picker may be destroyed while the dialog is open, so after the await no member is touched
  // until `self` is checked. The dial code is not set here; it follows when the owner calls
  // setIsoCode().
  const QPointer<CountryDialCodePicker> self(this);
  PopupOptions options{.isDismissible = true};
  auto shown =
      BasePopup::show<QString>(this, new CountryPickerDialog(isoCode_), std::move(options));
  const std::optional<QString> code = co_await std::move(shown);
  if (!self || !code) co_return;
  if (onChanged_) onChanged_(*code);
}

void CountryDialCodePicker::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the widget, so a press dragged off it opens nothing.
  if (enabled_ && event->button() == Qt::LeftButton && rect().contains(event->pos()))
    runFieldTask(open(), u"CountryDialCodePicker.open"_s);
  QWidget::mouseReleaseEvent(event);
}

PhoneNumberField::PhoneNumberField(Options options, QWidget* parent) : QWidget(parent) {
  // Built first, because the picker takes its code and enabled flag from it and the input is bound
  // to its controller.
  state_ = std::make_unique<PhoneNumberFieldState>(
      options.name, options.initialValue, std::move(options.validator),
      std::move(options.onChanged), options.defaultIsoCode);
  state_->attach(options.form);
  state_->setEnabled(options.enabled);

  picker_ = new CountryDialCodePicker(
      state_->isoCode(), [this](const QString& code) { state_->onCountryChanged(code); },
      state_->isEnabled());
  picker_->setObjectName(u"countryPicker"_s);
  input_ = new QLineEdit;
  input_->setObjectName(u"input"_s);
  makeBareInput(input_);
  input_->setPlaceholderText(options.placeholder);
  input_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  bindTextInput(input_, &state_->controller());
  input_->installEventFilter(this);

  // The frame takes a single child, so picker and input share one row widget. The frame adopts it,
  // and deleting the frame takes both down.
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(picker_);
  row->addWidget(input_, 1);
  frame_ = new FormContainer(
      content, {.label = options.label, .isRequired = options.isRequired, .enabled = true}, nullptr,
      this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);

  // This closes the circle for a chosen country, and a code changed by the state itself reaches
  // the picker the same way.
  connect(state_.get(), &PhoneNumberFieldState::isoCodeChanged, this,
          [this] { picker_->setIsoCode(state_->isoCode()); });
  connect(state_.get(), &FormFieldStateBase::errorChanged, this, &PhoneNumberField::render);
  connect(state_.get(), &FormFieldStateBase::enabledChanged, this, &PhoneNumberField::render);
  connect(frame_, &FormContainer::tapped, this, [this] {
    if (state_->isEnabled() && !input_->hasFocus()) input_->setFocus(Qt::MouseFocusReason);
  });
  render();
}

PhoneNumberField::~PhoneNumberField() {
  // A focused input reports its focus loss while it goes: not to this half-destroyed field.
  input_->removeEventFilter(this);
  // The input goes before the controller it is bound to.
  delete frame_;
}

void PhoneNumberField::render() {
  const bool enabled = state_->isEnabled();
  input_->setEnabled(enabled);
  picker_->setPickerEnabled(enabled);
  frame_->setFieldEnabled(enabled);
  // Unlike in the date field, an error shows here whether or not the field is required.
  frame_->setError(state_->hasError(), state_->errorText());
  // Comes last because disabling a focused input takes its focus away; the highlight then matches
  // the final state.
  frame_->setFocused(input_->hasFocus());
}

bool PhoneNumberField::eventFilter(QObject* watched, QEvent* event) {
  // Only observes: the event still goes on to the line edit, which needs it for its cursor.
  if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    frame_->setFocused(event->type() == QEvent::FocusIn);
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
