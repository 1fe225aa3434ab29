/*
 * Drives the customer lookup and the buyer panel from two separate values in the payment state:
 * `customer`, the search result, and `selectCustomer`, the attached one. Typing a code sends a
 * lookup whose result fills the popup; picking the tile sends a select event, and the panel's
 * render answers a changed `selectCustomer` with a new band and refilled fields. Edits in the
 * panel go back one field at a time, each only once it is valid. The popup belongs to the window
 * rather than to the search widget, so focus, position and lifetime are followed by hand through
 * an event filter.
 */
#include "app/presentation/features/payment/widgets/gc_payment_info_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/form_state.h"
#include "app/basekit/phone_field_state.h"
#include "app/basekit/text_controller.h"
#include "app/common/utils/phone/phone_validator.h"
#include "app/common/utils/validator.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Shared by the spinner, empty and result pages, so the popup keeps its height when it switches
// between them.
constexpr double kResultHeight = 64;
constexpr QRgb kCodeBand = 0xFFE6F2FA;  // light blue

// Paints a rounded box over the whole widget, or, with a shadow, a box inset by 3 pixels with the
// shadow in the margin. makePopup's padding and placeOverlay's offsets count on the same 3 pixels,
// so the three places must change together.
void paintCustomerPanel(QWidget* widget, QColor fill, double radius,
                        std::optional<QColor> shadow = std::nullopt) {
  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  QRectF box = QRectF(widget->rect());
  if (shadow) {
    // A soft grey edge stands in for the shadow around the popup.
    for (int i = 3; i >= 1; --i) {
      QColor c = *shadow;
      // The rings go from the outside in and get stronger: i = 3 has no inset and alpha 0.06, i =
      // 2 is inset by 1 with 0.12, i = 1 by 2 with 0.18. Each lies one pixel lower than centred.
      c.setAlphaF(0.06 * (4 - i));
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawRoundedRect(box.adjusted(3 - i, 3 - i + 1, -(3 - i), -(3 - i) + 1), Scale::r(radius),
                        Scale::r(radius));
    }
    box.adjust(3, 3, -3, -3);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(box, Scale::r(radius), Scale::r(radius));
}

// The visible box is 6 pixels narrower and lower than this widget, since the shadow is painted
// inside its rectangle.
class ResultPopup : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    paintCustomerPanel(this, color(AppColors::surface), 8, QColor(0x22, 0x31, 0x3F));
  }
};

class ResultTile : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    paintCustomerPanel(this, color(AppColors::fieldFill), 8);
  }
};

QString textOf(const std::optional<QString>& value) {
  return value.value_or(QString());
}

}  // namespace

// ---- search -----------------------------------------------------------------------------------

SearchCustomerWidget::SearchCustomerWidget(std::shared_ptr<PaymentBloc> bloc,
                                           std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent),
      bloc_(std::move(bloc)),
      timers_(timers ? std::move(timers) : qtTimerScheduler()) {
  setObjectName(u"searchCustomer"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  CustomTextFormField::Options options;
  options.hintText = kitText("payment.searchCustomerCode");
  options.showSearchIcon = true;
  options.onChanged = [this](const QString& text) { onSearchCustomer(text); };
  field_ = new CustomTextFormField(options);
  field_->setObjectName(u"customerCodeSearch"_s);
  column->addWidget(field_);
  // Done (Return) closes the result; leaving the field closes it a moment later.
  connect(field_->input(), &QLineEdit::returnPressed, this, [this] { closeOverlay(); });
  // The editor reports focus, which opens and closes the popup; the field reports moves and
  // resizes, which shift it.
  field_->editor()->installEventFilter(this);
  field_->installEventFilter(this);
  // Until the popup was first opened, renderOverlay returns at once, so early state changes cost
  // nothing.
  bindState(this, *bloc_, [this](const PaymentState& s) { renderOverlay(s); });
}

SearchCustomerWidget::~SearchCustomerWidget() {
  // A close still waiting has no purpose once the widget goes.
  closing_.cancel();
  field_->editor()->removeEventFilter(this);
  field_->removeEventFilter(this);
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  // The popup is a child of the window and would outlive this widget. If the window was destroyed
  // first, the QPointer is null and the delete does nothing.
  delete popup_.data();
}

void SearchCustomerWidget::onSearchCustomer(const QString& text) {
  const QString code = text.trimmed();
  const std::optional<Customer>& found = bloc_->state().customer;
  // Blank text and the code already found start no lookup: with "A12" found, typing a space after
  // it trims back to "A12" and stops here.
  if (code.isEmpty() || (found && found->code == code)) return;
  // Set before the event is added, so that a callback running at once can clear it; the other way
  // round the spinner would stay.
  loading_ = true;
  renderOverlay(bloc_->state());
  QPointer<SearchCustomerWidget> self(this);
  // Nobody found and a failed lookup look the same: the empty picture, no message.
  bloc_->add(GetCustomerEvent{.code = code, .callback = [self](std::optional<QString>) {
                                // The answer may come after the page was closed; the QPointer is
                                // then null.
                                if (!self) return;
                                self->loading_ = false;
                                // Reads the state as it is when the answer comes, not as it was
                                // when the lookup began.
                                self->renderOverlay(self->bloc_->state());
                              }});
}

void SearchCustomerWidget::makePopup() {
  QWidget* host = window();
  auto* popup = new ResultPopup(host);
  popup->setObjectName(u"customerResults"_s);
  auto* column = new QVBoxLayout(popup);
  // The extra 3 pixels are the shadow margin: a scaled padding of 12 puts the content 15 from the
  // widget's edge, 12 from the visible box.
  const int pad = Scale::px(Scale::w(12)) + 3;
  column->setContentsMargins(pad, pad, pad, pad);
  // renderOverlay picks pages by number, so the order of adding is fixed: 0 spinner, 1 empty
  // picture, 2 result tile.
  pages_ = new QStackedLayout;
  column->addLayout(pages_);

  auto* loading = new QWidget;
  loading->setFixedHeight(Scale::px(Scale::w(kResultHeight)));
  auto* loadingColumn = new QVBoxLayout(loading);
  spinner_ = new FoldingCube(color(AppColors::primary), 16);
  spinner_->setObjectName(u"customerLoading"_s);
  loadingColumn->addWidget(spinner_, 0, Qt::AlignCenter);
  pages_->addWidget(loading);

  auto* empty = new QLabel;
  empty->setObjectName(u"customerEmpty"_s);
  empty->setFixedHeight(Scale::px(Scale::w(kResultHeight)));
  empty->setPixmap(
      QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
          .scaledToHeight(Scale::px(Scale::w(kResultHeight)), Qt::SmoothTransformation));
  empty->setAlignment(Qt::AlignCenter);
  empty_ = empty;
  pages_->addWidget(empty);

  auto* face = new ResultTile;
  face->setFixedHeight(Scale::px(Scale::w(kResultHeight)));
  auto* lines = new QVBoxLayout(face);
  const int inner = Scale::px(Scale::w(12));
  lines->setContentsMargins(inner, Scale::px(Scale::w(8)), inner, Scale::px(Scale::w(8)));
  lines->setSpacing(Scale::px(Scale::w(2)));
  tileName_ = new ElidedLabel({}, TextRole::titleMedium, color(AppColors::text));
  tileName_->setObjectName(u"customerName"_s);
  lines->addWidget(tileName_);
  tileInfo_ = new ElidedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText));
  tileInfo_->setObjectName(u"customerInfo"_s);
  lines->addWidget(tileInfo_);
  tile_ = new InkwellWidget(
      face, [this] { pick(); }, {}, 8);
  tile_->setObjectName(u"customerTile"_s);
  // The InkwellWidget callback serves taps; this gives the keyboard the same pick, since Tab can
  // land on the tile.
  activateByKeyboard(tile_, [this] { pick(); });
  // Watched so that the popup also closes when the focus moves on from the tile.
  tile_->installEventFilter(this);
  pages_->addWidget(tile_);
  // From the field Tab goes to the result.
  QWidget::setTabOrder(field_->editor(), tile_);

  popup->hide();
  popup_ = popup;
  // The popup is placed by coordinates, not by a layout, so the window's resizes have to be
  // watched. If the popup is built again under another window, the filter moves there.
  if (host != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = host;
    host->installEventFilter(this);
  }
  renderOverlay(bloc_->state());
}

// Loading comes before the found customer, so an older result is not offered while a new lookup
// runs. The empty page also stands for no search yet: focusing the field with no customer in the
// state shows it.
void SearchCustomerWidget::renderOverlay(const PaymentState& state) {
  if (!popup_) return;
  if (loading_) {
    pages_->setCurrentIndex(0);
  } else if (!state.customer) {
    pages_->setCurrentIndex(1);
  } else {
    tileName_->setFullText(state.customer->name());
    tileInfo_->setFullText(state.customer->descriptionInfo());
    pages_->setCurrentIndex(2);
  }
  // The size is settled after the page and texts are set, because placeOverlay takes its height
  // from the size hint.
  popup_->adjustSize();
  placeOverlay();
}

void SearchCustomerWidget::placeOverlay() {
  if (!popup_ || !popup_->parentWidget()) return;
  // The popup's parent is the window, so the field's lower left corner is mapped into window
  // coordinates.
  const QPoint below = field_->mapTo(popup_->parentWidget(), QPoint(0, field_->height()));
  const int shadow = 3;
  // The shadow margin is taken off so the visible box lines up with the field. For a field at (20,
  // 100) sized 300 by 48 and a scaled gap of 5, the popup goes to (17, 150) with width 306, and
  // its box starts at (20, 153), 300 wide.
  popup_->setGeometry(below.x() - shadow, below.y() + Scale::px(Scale::w(kPopupGap)) - shadow,
                      field_->width() + 2 * shadow, popup_->sizeHint().height());
}

void SearchCustomerWidget::openOverlay() {
  // Comes before the open_ test: focus returning within the delay finds the popup still open, and
  // the waiting close must not hide it.
  closing_.cancel();
  // Built on first use because window() must be the real window; during construction the search
  // may not have been placed in one yet.
  if (!popup_) makePopup();
  if (open_) return;
  open_ = true;
  renderOverlay(bloc_->state());
  popup_->show();
  // Puts the popup above its siblings in the window, which would otherwise cover it if they were
  // added later.
  popup_->raise();
}

void SearchCustomerWidget::closeOverlay() {
  closing_.cancel();
  if (!open_) return;
  // Cleared before hiding: hiding a focused tile can send its FocusOut back through eventFilter
  // into this method, which then stops at the open_ test.
  open_ = false;
  if (popup_) popup_->hide();
}

void SearchCustomerWidget::pick() {
  bloc_->add(SelectCustomerEvent{});
  closeOverlay();
  field_->editor()->clearFocus();
  // Clearing the editor's focus starts the delayed close in eventFilter; the popup is already
  // closed, so that timer is dropped.
  closing_.cancel();
}

// Only watches: every event is passed on to the base class and still reaches its target.
bool SearchCustomerWidget::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == field_->editor()) {
    if (type == QEvent::FocusIn) openOverlay();
    if (type == QEvent::FocusOut) {
      // Replaces an earlier timer, so at most one close is waiting.
      closing_.cancel();
      QPointer<SearchCustomerWidget> self(this);
      closing_ = timers_->callAfter(kCloseDelay, [self] {
        // Tab from the field onto the result keeps the result open.
        if (self && !(self->tile_ && self->tile_->hasFocus())) self->closeOverlay();
      });
    }
  } else if (watched == tile_ && type == QEvent::FocusOut) {
    // Going back to the editor keeps the popup open; going anywhere else closes it at once, as
    // there is no tap left to wait for.
    if (!field_->editor()->hasFocus()) closeOverlay();
  } else if ((watched == field_ || watched == watchedWindow_) &&
             (type == QEvent::Move || type == QEvent::Resize)) {
    placeOverlay();
  }
  return QWidget::eventFilter(watched, event);
}

// ---- code band --------------------------------------------------------------------------------

CustomerCodeWidget::CustomerCodeWidget(const QString& code, std::function<void()> onClose,
                                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"customerCodeBand"_s);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, Scale::px(Scale::w(6)), Scale::px(Scale::w(6)),
                          Scale::px(Scale::w(6)));
  row->setSpacing(Scale::px(Scale::w(8)));
  label_ = new ElidedLabel(kitText("payment.customerCode") + code, TextRole::titleSmall,
                           color(AppColors::text));
  label_->setObjectName(u"code"_s);
  // The label takes the spare width and is the part that gives way, so a long code is elided
  // instead of pushing out the cross.
  row->addWidget(label_, 1);
  auto* icon =
      new SvgIcon(assetPath(u"assets/icons/ic_close.svg"_s),
                  SvgIcon::Options{.width = 18, .height = 18, .tint = color(AppColors::text)});
  // onClose is copied here and moved into the keyboard handler below; the move has to stay its
  // last use.
  close_ = new InkwellWidget(icon, onClose, {}, 8);
  close_->setObjectName(u"removeCustomer"_s);
  close_->setAccessibleName(kitText("common.delete"));
  // The 18-unit icon alone would be too small to hit with a finger.
  close_->setMinimumSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  activateByKeyboard(close_, std::move(onClose));
  row->addWidget(close_);
}

void CustomerCodeWidget::paintEvent(QPaintEvent*) {
  paintCustomerPanel(this, QColor::fromRgb(kCodeBand), 8);
}

// ---- panel ------------------------------------------------------------------------------------

GCPaymentInfoWidget::GCPaymentInfoWidget(std::shared_ptr<PaymentBloc> bloc,
                                         std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)) {
  setObjectName(u"giftCardBuyer"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(12)));
  auto* title = new ThemedLabel(kitText("payment.customerInformation"), TextRole::titleLarge,
                                color(AppColors::text));
  title->setObjectName(u"title"_s);
  column->addWidget(title);
  search_ = new SearchCustomerWidget(bloc_, std::move(timers));
  column->addWidget(search_);
  bandHost_ = new QVBoxLayout;
  bandHost_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bandHost_);

  // The fields start from the order's own buyer data, not from the attached customer; without an
  // order they start empty.
  const PaymentState& s = bloc_->state();
  const std::optional<Order>& order = s.order;
  form_ = new FormState(this);
  SingleTextField::Options name;
  name.name = u"name"_s;
  name.label = kitText("common.name");
  name.initialValue = order ? textOf(order->customerName) : QString();
  name.validator = Validator::required();
  name.form = form_;
  // Each field names its Part, so onChange validates and sends that one alone.
  name.onChanged = [this](const std::optional<QString>& v) { onChange(Part::name, textOf(v)); };
  name.onSubmitted = [this](const QString&) { email_->input()->setFocus(Qt::TabFocusReason); };
  name_ = new SingleTextField(name);
  name_->setObjectName(u"name"_s);
  column->addWidget(name_);

  SingleTextField::Options email;
  email.name = u"email"_s;
  email.label = kitText("common.email");
  email.initialValue = order ? textOf(order->customerEmail) : QString();
  const FieldValidator required = Validator::required();
  const FieldValidator format = Validator::emailFormat();
  email.validator = [required, format](const std::optional<QString>& v) {
    if (auto error = required(v)) return error;
    return format(v);
  };
  email.form = form_;
  email.onChanged = [this](const std::optional<QString>& v) { onChange(Part::email, textOf(v)); };
  email.onSubmitted = [this](const QString&) { phone_->input()->setFocus(Qt::TabFocusReason); };
  email_ = new SingleTextField(email);
  email_->setObjectName(u"email"_s);
  email_->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  column->addWidget(email_);

  PhoneNumberField::Options phone;
  phone.name = u"phone"_s;
  phone.label = kitText("common.phone");
  phone.placeholder = u"(___)-___-____"_s;
  phone.initialValue = order ? order->customerPhone : std::nullopt;
  phone.validator = phoneNumberValidator(true);
  phone.form = form_;
  phone.onChanged = [this](const std::optional<QString>& v) { onChange(Part::phone, textOf(v)); };
  phone_ = new PhoneNumberField(phone);
  phone_->setObjectName(u"phone"_s);
  column->addWidget(phone_);
  column->addStretch(1);

  // A customer attached before the panel opened counts as shown, so the first render does not
  // replace the order's values in the fields.
  shownId_ = s.selectCustomer ? s.selectCustomer->id : std::nullopt;
  bindState(this, *bloc_, [this](const PaymentState& state) { render(state); });
}

GCPaymentInfoWidget::~GCPaymentInfoWidget() = default;

void GCPaymentInfoWidget::paintEvent(QPaintEvent*) {
  paintCustomerPanel(this, color(AppColors::surface), 16);
}

void GCPaymentInfoWidget::render(const PaymentState& state) {
  const std::optional<Customer>& attached = state.selectCustomer;
  const QString code = attached ? textOf(attached->code) : QString();
  if (code != bandCode_) {
    bandCode_ = code;
    // The band's own cross leads here: it goes once that tap is over.
    if (band_) {
      band_->hide();
      band_->deleteLater();
    }
    band_ = nullptr;
    if (!code.isEmpty()) {
      band_ = new CustomerCodeWidget(code, [this] { bloc_->add(RemoveCustomerEvent{}); });
      bandHost_->addWidget(band_);
      band_->show();
      QWidget::setTabOrder(search_->field()->editor(), band_->closeButton());
    }
  }
  // Only another customer rewrites the form; the form's own updates keep the id.
  const std::optional<QString> id = attached ? attached->id : std::nullopt;
  // Two missing ids count as equal. A buyer typed by hand has no id, so the update after the first
  // valid field does not refill the form and wipe the others.
  if (id == shownId_) return;
  shownId_ = id;
  // While this is set, onChange ignores the fields; otherwise a half-finished refill could be sent
  // back as the cashier's edits.
  patching_ = true;
  name_->state().didChange(attached ? attached->name() : QString());
  email_->state().didChange(attached ? textOf(attached->email) : QString());
  phone_->state().didChange(attached ? attached->phoneNumber : std::nullopt);
  patching_ = false;
}

// Sends one edited field to the bloc if it is valid and new. An invalid value stays in its field
// and the attached customer keeps the former one.
void GCPaymentInfoWidget::onChange(Part part, const QString& value) {
  if (patching_) return;
  // Only the changed field is validated, so the ones not reached yet show no error.
  FormFieldStateBase& field = part == Part::name ? static_cast<FormFieldStateBase&>(name_->state())
                              : part == Part::email ? email_->state()
                                                    : phone_->state();
  if (!field.validate()) return;
  // With nobody attached the edit starts from an empty Customer, so the first valid field already
  // attaches a buyer.
  const Customer base = bloc_->state().selectCustomer.value_or(Customer{});
  Customer next;
  switch (part) {
    case Part::name:
      // An unchanged value sends no event: with "Ann" attached, "Ann" coming in again ends here.
      if (value == base.name()) return;
      next = base.copyWith({.fullName = value});
      break;
    case Part::email:
      if (value == textOf(base.email)) return;
      next = base.copyWith({.email = value});
      break;
    case Part::phone:
      if (value == textOf(base.phoneNumber)) return;
      next = base.copyWith({.phoneNumber = value});
      break;
  }
  // `next` differs from the attached customer in the edited part only, so the other two fields'
  // unsent or invalid text is not included.
  bloc_->add(UpdateCustomerEvent{next});
}

}  // namespace zelmora
