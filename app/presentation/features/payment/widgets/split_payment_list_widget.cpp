/*
 * Builds the split-payment widgets and keeps them in step with the bloc: a tap adds an event, and
 * the new state comes back through bindState or bindSlice to render or setRow. The list keeps one
 * row widget per payment id and refills it when the rows change. Desktop and phone share the row
 * class; its constructor picks the layout once, and a non-null card_ marks the phone form from
 * then on. Paying goes from onPay, through the cash modal for cash, to send, whose callback takes
 * down the loading overlay.
 */
#include "app/presentation/features/payment/widgets/split_payment_list_widget.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/common/payment/payment_error_type.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Shown until set() names an icon, and again when the path it gets is missing or empty.
const QString kSplitCashIcon = u"assets/icons/ic_cash.svg"_s;
// QRgb is laid out as AARRGGBB, so the leading FF makes the panel fully opaque; fromRgba in
// paintEvent keeps that alpha.
constexpr QRgb kSplitPanel = 0xFFF4F5F5;

// Layout sizes here are written in unscaled units and pass through this on their way to whole
// pixels.
int splitPx(double units) {
  return Scale::px(Scale::w(units));
}

// The shop's payment settings as the settings holder has them now.
class SplitSettingsSource final : public PaymentSettingsSource {
 public:
  // Holds a reference, not a copy, so the cubit must outlive this object. setRow and fillMethods
  // build one on the stack for the length of the call, and paymentSetting() reads the state anew
  // each time.
  explicit SplitSettingsSource(const SettingCubit& setting) : setting_(setting) {}
  std::optional<PaymentSetting> paymentSetting() const override {
    return setting_.state().paymentSetting;
  }

 private:
  const SettingCubit& setting_;
};

// A light grey rounded panel.
class SplitPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    paintRoundedPanel(this, QColor::fromRgba(kSplitPanel), 12);
  }
};

}  // namespace

// ---- header ---------------------------------------------------------------------------------

SplitPaymentHeader::SplitPaymentHeader(std::shared_ptr<SplitPaymentBloc> bloc, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)) {
  setObjectName(u"splitPaymentHeader"_s);
  title_ = new ThemedLabel({}, TextRole::titleLarge, color(AppColors::text));
  title_->setObjectName(u"title"_s);
  auto* icon = new SvgIcon(u"assets/icons/ic_table.svg"_s, {.width = 32, .height = 32});
  place_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  place_->setObjectName(u"place"_s);
  total_ = new ThemedLabel({}, TextRole::titleLarge, color(AppColors::primary));
  total_->setObjectName(u"total"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // Stretch 3 against 2 shares the width between the title and the place-and-total side: about 600
  // and 400 of 1000 pixels, as far as their minimum sizes allow.
  row->addWidget(title_, 3);
  auto* side = new QHBoxLayout;
  side->setSpacing(splitPx(8));
  side->addWidget(icon);
  side->addWidget(place_, 1);
  side->addWidget(total_);
  row->addLayout(side, 2);
  bindState(this, *bloc_, [this](const SplitPaymentState& s) { render(s); });
}

// A to-go order shows the to-go text even when it has a table name. Otherwise the table name is
// used, and "..." covers no order, no name and an empty name alike. Without an order the total is
// formatted from 0, so the label still shows an amount.
void SplitPaymentHeader::render(const SplitPaymentState& s) {
  title_->setText(kitText("payment.byPaymentMethods"));
  const std::optional<Order>& o = s.order;
  if (o && o->toGo.value_or(false))
    place_->setText(kitText("common.toGo"));
  else
    place_->setText(o && o->tableName && !o->tableName->isEmpty() ? *o->tableName : u"..."_s);
  total_->setText(formatCurrency(o ? o->grandTotal : 0));
}

// The title and the to-go text are translated inside render, so a language change runs it again on
// the bloc's current state instead of waiting for the next one.
void SplitPaymentHeader::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) render(bloc_->state());
  QWidget::changeEvent(event);
}

// ---- overview -------------------------------------------------------------------------------

SplitCountButton::SplitCountButton(bool plus, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), plus_(plus) {
  auto* icon = new SvgIcon(plus ? u"assets/icons/ic_add.svg"_s : u"assets/icons/ic_subtract.svg"_s,
                           {.width = 16, .height = 16});
  icon->setTint(color(plus ? AppColors::surface : AppColors::text));
  tap_ = new InkwellWidget(icon, std::move(onTap));
  tap_->setObjectName(plus ? u"plus"_s : u"minus"_s);
  auto* box = new QHBoxLayout(this);
  const int pad = splitPx(12);
  box->setContentsMargins(pad, pad, pad, pad);
  box->addWidget(tap_);
}

void SplitCountButton::paintEvent(QPaintEvent*) {
  // AppColors::disabled is only the face colour of the minus here; its tap is wired the same way
  // as that of the plus.
  paintRoundedPanel(this, color(plus_ ? AppColors::primary : AppColors::disabled), 8);
}

SplitPaymentInfoWidget::SplitPaymentInfoWidget(std::shared_ptr<SplitPaymentBloc> bloc,
                                               QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"splitPaymentInfo"_s);
  // The title takes the spare width, so the value keeps its own size at the right edge. The box
  // comes back without a parent, and the caller has to place it in a layout.
  const auto panel = [](ThemedLabel* title, QWidget* value) {
    auto* box = new SplitPanel;
    auto* row = new QHBoxLayout(box);
    const int pad = splitPx(16);
    row->setContentsMargins(pad, pad, pad, pad);
    row->addWidget(title, 1);
    row->addWidget(value);
    return box;
  };
  unpaidTitle_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  unpaid_ = new ThemedLabel({}, TextRole::titleLarge, color(AppColors::primary));
  unpaid_->setObjectName(u"unpaidAmount"_s);
  timesTitle_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  auto* stepper = new QWidget;
  auto* steps = new QHBoxLayout(stepper);
  steps->setContentsMargins(0, 0, 0, 0);
  steps->setSpacing(splitPx(12));
  // Both buttons capture the shared_ptr by value. This class has no bloc member, so these copies
  // are its hold on the bloc for as long as the buttons live. A tap only adds the event; the shown
  // count waits for the new state.
  minus_ =
      new SplitCountButton(false, [bloc] { bloc->add(SplitUpdateEvent{SplitUpdateType::sub}); });
  plus_ = new SplitCountButton(true, [bloc] { bloc->add(SplitUpdateEvent{SplitUpdateType::add}); });
  count_ = new ThemedLabel({}, TextRole::titleLarge, color(AppColors::text));
  count_->setObjectName(u"count"_s);
  count_->setAlignment(Qt::AlignCenter);
  steps->addWidget(minus_);
  steps->addWidget(count_);
  steps->addWidget(plus_);
  // Side by side, or stacked at full width on the phone.
  auto* row = new QBoxLayout(
      AppHandler::instance().isSmallDevice() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight,
      this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(splitPx(16));
  auto* unpaidPanel = panel(unpaidTitle_, unpaid_);
  unpaidPanel->setObjectName(u"unpaidPanel"_s);
  auto* timesPanel = panel(timesTitle_, stepper);
  timesPanel->setObjectName(u"timesPanel"_s);
  row->addWidget(unpaidPanel, 1);
  row->addWidget(timesPanel, 1);
  // The count is the size of the state's row list and is not tracked separately, so three rows
  // show 3.
  bindState(this, *bloc, [this](const SplitPaymentState& s) {
    unpaid_->setText(formatCurrency(s.unpaidAmount()));
    count_->setText(QString::number(s.splitPayments.size()));
  });
  // The titles depend on the language alone, so they are set once here and again on
  // LanguageChange, apart from the bound values.
  retranslate();
}

void SplitPaymentInfoWidget::retranslate() {
  unpaidTitle_->setText(kitText("common.unpaidAmount"));
  timesTitle_->setText(kitText("payment.totalTimes"));
}

void SplitPaymentInfoWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// ---- row ------------------------------------------------------------------------------------

PaymentMethodLabelWidget::PaymentMethodLabelWidget(QWidget* parent) : QWidget(parent) {
  icon_ = new SvgIcon(kSplitCashIcon, {.width = 32, .height = 32});
  icon_->setObjectName(u"methodIcon"_s);
  name_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  name_->setObjectName(u"methodName"_s);
  name_->setWordWrap(true);
  // A long name wraps onto two lines and no more: with a line spacing of 20 pixels the label stops
  // growing at 40. The limit is taken from the font at construction.
  name_->setMaximumHeight(2 * name_->fontMetrics().lineSpacing());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(splitPx(8));
  row->addWidget(icon_);
  row->addWidget(name_, 1);
}

// An empty string counts as absent, just like nullopt, so a method with a blank name still reads
// "...".
void PaymentMethodLabelWidget::set(std::optional<QString> iconPath, std::optional<QString> name,
                                   bool paid) {
  icon_->setAsset(iconPath && !iconPath->isEmpty() ? *iconPath : kSplitCashIcon);
  name_->setText(name && !name->isEmpty() ? *name : u"..."_s);
  name_->setTextColor(color(paid ? AppColors::secondaryText : AppColors::text));
}

SplitPaymentMethodItem::SplitPaymentMethodItem(SplitPayment row,
                                               std::shared_ptr<SplitPaymentBloc> bloc,
                                               std::shared_ptr<SettingCubit> setting,
                                               std::shared_ptr<TimerScheduler> timers,
                                               QWidget* parent)
    : ScreenBase(parent),
      bloc_(std::move(bloc)),
      setting_(std::move(setting)),
      timers_(std::move(timers)) {
  setObjectName(u"splitPaymentItem"_s);
  label_ = new PaymentMethodLabelWidget;
  methods_ = new QComboBox;
  methods_->setObjectName(u"methods"_s);
  auto* method = new QWidget;
  method->setFixedWidth(splitPx(kMethodWidth));
  auto* methodColumn = new QHBoxLayout(method);
  methodColumn->setContentsMargins(0, 0, 0, 0);
  methodColumn->setSpacing(splitPx(4));
  methodColumn->addWidget(label_, 1);
  methodColumn->addWidget(methods_);
  // activated fires only when the user picks an entry, so filling the list from code sends no
  // event; filling_ guards the refill as well. The range check protects choices_, which is indexed
  // by the entry's position. The label changes only once the new state reaches setRow.
  connect(methods_, &QComboBox::activated, this, [this](int index) {
    if (filling_ || index < 0 || index >= static_cast<int>(choices_.size())) return;
    bloc_->add(
        SplitUpdatePaymentMethodEvent{.paymentMethod = choices_[size_t(index)], .id = row_.id});
  });

  paidMark_ = new SvgIcon(u"assets/icons/ic_done.svg"_s, {.width = 20, .height = 20});
  paidMark_->setObjectName(u"paidMark"_s);
  amount_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  amount_->setObjectName(u"amount"_s);
  amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ButtonContainer::Options editFace;
  editFace.background = color(AppColors::disabled);
  editFace.compact = true;
  editFace.padding = QMargins(splitPx(12), splitPx(8), splitPx(12), splitPx(8));
  // The lambda reads row_ through this, so the modal is given the row as it stands at the tap, not
  // as it was at construction.
  edit_ = new ButtonContainer(
      QString(),
      [this] {
        run(PaymentModal::showSplitInputAmountModal(this, row_, bloc_, setting_), u"splitEdit"_s);
      },
      editFace);
  edit_->setObjectName(u"edit"_s);
  edit_->label()->setTextColor(color(AppColors::text));

  ButtonContainer::Options payFace;
  payFace.height = Theme::kIconButtonSize;
  payFace.throttleTag = u"split-pay"_s;
  pay_ = new ButtonContainer(
      QString(), [this] { onPay(); }, payFace);
  pay_->setObjectName(u"pay"_s);
  removeIcon_ = new SvgIcon(u"assets/icons/ic_close.svg"_s, {.width = 24, .height = 24});
  // Sends the id, not a position, so the event still means this row after others were added or
  // removed.
  remove_ = new InkwellWidget(removeIcon_, [this] { bloc_->add(SplitRemoveEvent{row_.id}); });
  remove_->setObjectName(u"remove"_s);
  auto* actions = new QWidget;
  actions->setFixedWidth(splitPx(kActionWidth));
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(splitPx(16), 0, 0, 0);
  actionRow->setSpacing(splitPx(8));
  actionRow->addWidget(pay_, 1);
  actionRow->addWidget(remove_);

  if (AppHandler::instance().isSmallDevice()) {
    // Pay and remove move onto the card first: the desktop's action column goes.
    layOutPhone(method);
    delete actions;
  } else {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(splitPx(12));
    line->addWidget(method);
    line->addStretch(1);
    line->addWidget(paidMark_);
    line->addWidget(amount_);
    line->addWidget(edit_);
    line->addWidget(actions);
    setFixedHeight(splitPx(56));
  }
  // setRow comes last because it shows and hides paidMark_ and edit_, and showing a widget that
  // has no parent yet would open it as a window of its own. The retranslate before it sets only
  // the button texts, since row_.id is still empty.
  retranslate();
  setRow(std::move(row));
}

SplitPaymentMethodItem::~SplitPaymentMethodItem() = default;

// Gives the row two layers: Delete underneath, and on top the card with the method, the amount and
// Pay. The row itself gets no layout, so placeCard sets their geometry by hand. Moving pay_ and
// remove_ to new parents here is what saves them when the constructor deletes the actions widget,
// which would take its children along.
void SplitPaymentMethodItem::layOutPhone(QWidget* method) {
  setFixedHeight(splitPx(kPhoneHeight));
  ButtonContainer::Options deleteFace;
  deleteFace.background = color(AppColors::error);
  deleteFace.radius = 12;
  deleteFace.throttleTag = u"split-delete"_s;
  delete_ = new ButtonContainer(
      QString(),
      [this] {
        // Asked again at the tap, because the bloc may have changed since setRow last set the
        // button's look.
        if (removable()) bloc_->add(SplitRemoveEvent{row_.id});
      },
      deleteFace, this);
  delete_->setObjectName(u"delete"_s);
  delete_->hide();
  // The desktop's remove mark has no place on the card: Delete stands for it.
  remove_->setParent(this);
  remove_->hide();
  edit_->setParent(this);
  edit_->hide();

  card_ = new SplitPanel(this);
  card_->setObjectName(u"card"_s);
  auto* column = new QVBoxLayout(card_);
  const int pad = splitPx(16);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(splitPx(12));
  // Undoes the constructor's setFixedWidth, so the method can take the card's full width.
  method->setMinimumWidth(0);
  method->setMaximumWidth(QWIDGETSIZE_MAX);
  // The drop-down fits the card, however long a method's name.
  methods_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  methods_->setMinimumContentsLength(6);
  label_->icon()->setFixedSize(splitPx(24), splitPx(24));
  column->addWidget(method);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(splitPx(8));
  auto* amountBox = new QWidget;
  auto* amountRow = new QHBoxLayout(amountBox);
  amountRow->setContentsMargins(0, 0, 0, 0);
  amountRow->setSpacing(splitPx(8));
  amountRow->addWidget(paidMark_);
  amountRow->addWidget(amount_);
  amountRow->addStretch(1);
  amountTap_ = new InkwellWidget(amountBox, [this] {
    // Mouse taps on a paid row are already cut off by setRow; this check also stops a tap that
    // reaches the handler another way.
    if (row_.isPaid.value_or(false)) return;
    run(PaymentModal::showMobileAdjustAmountBottomSheet(this, row_, bloc_, setting_),
        u"splitEdit"_s);
  });
  amountTap_->setObjectName(u"amountTap"_s);
  bottom->addWidget(amountTap_, 1);
  pay_->setFixedWidth(splitPx(120));
  bottom->addWidget(pay_);
  column->addLayout(bottom);
  // Puts the card above its siblings. placeCard later uncovers Delete by moving the card, not by
  // changing this order.
  card_->raise();
}

// Reads the bloc at each call, so the answer can change between two setRow calls. setSwipeOpen and
// the Delete button both rely on it.
bool SplitPaymentMethodItem::removable() const {
  return !row_.isPaid.value_or(false) && !bloc_->disableRemove();
}

// Does nothing on the desktop, where card_ is null. mouseMoveEvent calls this for every move past
// the threshold, so the early return on an unchanged state keeps the filter and the signal to one
// per opening. Closing emits nothing, so the list can close other rows from its swipeOpened
// handler without a loop.
void SplitPaymentMethodItem::setSwipeOpen(bool open) {
  if (!card_) return;
  open = open && removable();
  if (open == swipeOpen_) return;
  swipeOpen_ = open;
  // Behind the card while closed: shown (and a Tab stop) only once swiped open.
  delete_->setVisible(open);
  placeCard();
  if (open) {
    // Presses on other widgets never reach this row, so the filter has to sit on the application.
    // It is installed only while Delete shows.
    qApp->installEventFilter(this);
    emit swipeOpened();
  } else {
    qApp->removeEventFilter(this);
  }
}

// An application-wide filter sees events meant for any object, hence the global position mapped
// into this row instead of the event's local one. A press inside the row does not close it here,
// so Delete itself can be tapped.
bool SplitPaymentMethodItem::eventFilter(QObject* watched, QEvent* event) {
  if (swipeOpen_ && event->type() == QEvent::MouseButtonPress) {
    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    // The press goes on to what was tapped.
    if (!rect().contains(mapFromGlobal(at))) setSwipeOpen(false);
  }
  return ScreenBase::eventFilter(watched, event);
}

// An open card moves left by the pane plus a gap of 8. In a row 360 wide, at a scale of 1, Delete
// covers 264 to 360 and the card runs from -104 to 256, cut off at the row's left edge.
void SplitPaymentMethodItem::placeCard() {
  if (!card_) return;
  const int pane = splitPx(kDeleteWidth);
  delete_->setGeometry(width() - pane, 0, pane, height());
  card_->setGeometry(swipeOpen_ ? -pane - splitPx(8) : 0, 0, width(), height());
}

// The card and Delete are in no layout, so a new width reaches them only through placeCard.
void SplitPaymentMethodItem::resizeEvent(QResizeEvent* event) {
  ScreenBase::resizeEvent(event);
  placeCard();
}

// Notes where a drag starts, in the row's own coordinates. Accepting the press keeps it from going
// on to the parent.
void SplitPaymentMethodItem::mousePressEvent(QMouseEvent* event) {
  if (!card_) return ScreenBase::mousePressEvent(event);
  pressX_ = int(event->position().x());
  event->accept();
}

// The distance is measured from the press, not from the last move. At a scale of 1 and a press at
// 200, reaching 159 opens the row and 160 does not yet; dragging back beyond 240 in the same
// gesture closes it again.
void SplitPaymentMethodItem::mouseMoveEvent(QMouseEvent* event) {
  if (!card_ || pressX_ < 0) return ScreenBase::mouseMoveEvent(event);
  const int moved = int(event->position().x()) - pressX_;
  if (moved < -splitPx(40)) setSwipeOpen(true);
  if (moved > splitPx(40)) setSwipeOpen(false);
}

// A release less than 8 units from the press counts as a tap: pressed at 200 and released at 205,
// an open card closes. A drag that ends further away is left as mouseMoveEvent set it.
void SplitPaymentMethodItem::mouseReleaseEvent(QMouseEvent* event) {
  if (!card_) return ScreenBase::mouseReleaseEvent(event);
  // A tap on an open card closes it.
  if (pressX_ >= 0 && std::abs(int(event->position().x()) - pressX_) < splitPx(8))
    setSwipeOpen(false);
  // -1 means no press is held, so moves that follow without one go to the base class.
  pressX_ = -1;
}

void SplitPaymentMethodItem::keyPressEvent(QKeyEvent* event) {
  // The menu key (or Shift+F10) opens Delete from the keyboard; Escape closes it.
  const bool menu = event->key() == Qt::Key_Menu ||
                    (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier);
  if (card_ && menu) {
    setSwipeOpen(!swipeOpen_);
    // setSwipeOpen may have refused, so swipeOpen_ is tested again before the focus goes to
    // Delete, which is hidden while the row is closed.
    if (swipeOpen_) delete_->setFocus(Qt::TabFocusReason);
    return;
  }
  if (card_ && swipeOpen_ && event->key() == Qt::Key_Escape) {
    setSwipeOpen(false);
    return;
  }
  ScreenBase::keyPressEvent(event);
}

// The constructor calls this before row_ is filled, which is why the last step is skipped while
// the id is empty. Later calls run setRow on the row's own data to refresh the method names and
// the amount.
void SplitPaymentMethodItem::retranslate() {
  edit_->label()->setText(kitText("common.edit"));
  pay_->label()->setText(kitText("common.pay"));
  if (delete_) delete_->label()->setText(kitText("common.delete"));
  if (!row_.id.isEmpty()) setRow(row_);
}

// Brings the whole row in line with one payment. The list calls it on each kept row when the rows
// change, so disableRemove() is asked anew even for a row whose own data stayed the same.
void SplitPaymentMethodItem::setRow(const SplitPayment& row) {
  row_ = row;
  const bool paid = row_.isPaid.value_or(false);
  fillMethods();
  const SplitSettingsSource settings(*setting_);
  label_->set(
      row_.paymentMethod ? std::optional(row_.paymentMethod->iconPath()) : std::nullopt,
      row_.paymentMethod ? std::optional(row_.paymentMethod->displayName(settings)) : std::nullopt,
      paid);
  amount_->setText(formatCurrency(row_.amount));
  amount_->setTextColor(color(paid ? AppColors::secondaryText : AppColors::text));
  paidMark_->setVisible(paid);
  // The phone card has no Edit: its amount is tapped.
  edit_->setVisible(!paid && !card_);
  // Pay needs an unpaid row, a method and an amount above 0: 1500 cents with a method leaves it
  // active, while 0 cents or no method does not. onPay tests the method and the paid state again.
  pay_->setInactive(paid || row_.amount <= 0 || !row_.paymentMethod);
  const bool noRemove = paid || bloc_->disableRemove();
  remove_->setInactive(noRemove);
  removeIcon_->setTint(color(noRemove ? AppColors::disabledLabel : AppColors::error));
  // A paid row takes no input at all.
  methods_->setEnabled(!paid);
  // The attribute takes mouse input from the row and its children at once. It does not stop the
  // keyboard, which is why the drop-down is disabled and the focus policies are set separately.
  setAttribute(Qt::WA_TransparentForMouseEvents, paid);
  remove_->setFocusPolicy(noRemove ? Qt::NoFocus : Qt::StrongFocus);
  if (delete_) {
    delete_->setInactive(noRemove);
    // Closes a row that can no longer be removed while its Delete is showing, which also takes the
    // filter off the application.
    if (noRemove) setSwipeOpen(false);
    // The phone row takes Tab focus so that the menu key can reach keyPressEvent; with nothing to
    // delete it would be an idle stop.
    setFocusPolicy(noRemove ? Qt::NoFocus : Qt::TabFocus);
  }
}

// Keeps choices_ and the drop-down's entries in the same order, since the activated handler uses
// the entry's index on choices_. A paid row is filled from allPaymentMethods(), an unpaid one from
// paymentMethods().
void SplitPaymentMethodItem::fillMethods() {
  const bool paid = row_.isPaid.value_or(false);
  choices_ = paid ? setting_->allPaymentMethods() : setting_->paymentMethods();
  const SplitSettingsSource settings(*setting_);
  filling_ = true;
  methods_->clear();
  int current = -1;
  for (size_t i = 0; i < choices_.size(); ++i) {
    methods_->addItem(choices_[i].displayName(settings));
    if (row_.paymentMethod && choices_[i] == *row_.paymentMethod) current = static_cast<int>(i);
  }
  // -1 selects nothing. It has to be set explicitly, because a combo box selects the first entry
  // added to an empty list, which would show a method for a row that has none.
  methods_->setCurrentIndex(current);
  filling_ = false;
}

// Cash opens the cash modal first, with the cents passed through convertDollar, and send() runs
// only when that modal calls back. Other methods are sent at once.
void SplitPaymentMethodItem::onPay() {
  if (!row_.paymentMethod || row_.isPaid.value_or(false)) return;
  if (row_.paymentMethod->type == PaymentMethodTypeEnum::cash) {
    // The callback may come after a new state has removed this row; the QPointer is null then and
    // nothing is sent.
    QPointer<SplitPaymentMethodItem> self(this);
    run(PaymentModal::showCashAdvanceModal(
            this, convertDollar(row_.amount), row_.id, bloc_, setting_,
            [self] {
              if (self) self->send();
            },
            timers_),
        u"splitCash"_s);
    return;
  }
  send();
}

// The callback gets no error on success, and the row turns paid only through a later setRow. A
// failure is shown as a toast on the row, so it is skipped when the row no longer exists.
void SplitPaymentMethodItem::send() {
  showLoading();
  QPointer<SplitPaymentMethodItem> self(this);
  bloc_->add(SplitPayEvent{.id = row_.id, .callback = [self](std::optional<QString> error) {
                             // The overlay is the window's: it comes down even when the row went
                             // meanwhile.
                             LoadingOverlay::instance().hide();
                             if (!error || !self) return;
                             ToastContainer::showError(self, paymentErrorMessage(*error, *error),
                                                       kitText("common.notification"));
                           }});
}

// ---- list -----------------------------------------------------------------------------------

SplitPaymentListWidget::SplitPaymentListWidget(std::shared_ptr<SplitPaymentBloc> bloc,
                                               std::shared_ptr<SettingCubit> setting,
                                               std::shared_ptr<TimerScheduler> timers,
                                               QWidget* parent)
    : QWidget(parent),
      bloc_(std::move(bloc)),
      setting_(std::move(setting)),
      timers_(std::move(timers)) {
  setObjectName(u"splitPaymentList"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(splitPx(16));
  // The stretch pushes the amount heading to the right. On the desktop a spacing as wide as the
  // rows' action column follows it, so the heading does not sit above Pay and remove.
  auto* headings = new QHBoxLayout;
  methodsHeading_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  amountHeading_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  headings->addWidget(methodsHeading_);
  headings->addStretch(1);
  headings->addWidget(amountHeading_);
  // The phone's rows carry their amounts: the heading names the methods only.
  if (AppHandler::instance().isSmallDevice())
    amountHeading_->hide();
  else
    headings->addSpacing(splitPx(SplitPaymentMethodItem::kActionWidth));
  column->addLayout(headings);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(splitPx(16));
  column->addLayout(rows_);
  retranslate();
  // The rows follow the rows alone: a change of step or status elsewhere leaves them be.
  bindSlice(
      this, *bloc_, [](const SplitPaymentState& s) { return s.splitPayments; },
      [this](const std::vector<SplitPayment>& rows) { render(rows); });
}

// Read from the layout and not from items_, because the map is sorted by id while the layout holds
// the order of the state.
std::vector<SplitPaymentMethodItem*> SplitPaymentListWidget::items() const {
  std::vector<SplitPaymentMethodItem*> shown;
  for (int i = 0; i < rows_->count(); ++i)
    if (auto* item = qobject_cast<SplitPaymentMethodItem*>(rows_->itemAt(i)->widget()))
      shown.push_back(item);
  return shown;
}

// Matches the widgets on screen to the new rows by id. With A and B shown and a state of B and C,
// B is refilled and moved to next, C is created, and A, left over in items_, is deleted. The
// layout is then filled again in the new order.
void SplitPaymentListWidget::render(const std::vector<SplitPayment>& rows) {
  ++builds_;
  std::map<QString, SplitPaymentMethodItem*> next;
  for (const SplitPayment& row : rows) {
    SplitPaymentMethodItem* item = nullptr;
    if (auto found = items_.find(row.id); found != items_.end()) {
      item = found->second;
      items_.erase(found);
      item->setRow(row);
    } else {
      item = new SplitPaymentMethodItem(row, bloc_, setting_, timers_, this);
      // One row's Delete at a time.
      connect(item, &SplitPaymentMethodItem::swipeOpened, this, [this, item] {
        for (auto& [id, other] : items_)
          if (other != item) other->setSwipeOpen(false);
      });
    }
    next[row.id] = item;
  }
  // What is still in items_ has no row in the new state. deleteLater waits for the event loop, so
  // a handler of that row that is still running can finish first.
  for (auto& [id, gone] : items_) gone->deleteLater();
  // From here items_ holds just the widgets of this state. Emptying the layout next deletes its
  // layout items but not the widgets, which remain children of the list.
  items_ = std::move(next);
  while (QLayoutItem* item = rows_->takeAt(0)) delete item;
  QWidget* previous = nullptr;
  for (const SplitPayment& row : rows) {
    // The first loop put every id into the map, so this finds the widget and does not create a
    // null entry.
    SplitPaymentMethodItem* item = items_[row.id];
    rows_->addWidget(item);
    item->show();
    // Kept widgets may have changed places, so the Tab chain is built again in list order, each
    // row after the one before it.
    if (previous) QWidget::setTabOrder(previous, item);
    previous = item;
  }
}

void SplitPaymentListWidget::retranslate() {
  methodsHeading_->setText(kitText("payment.usePaymentMethods"));
  amountHeading_->setText(kitText("payment.amount"));
}

void SplitPaymentListWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
