/*
 * Builds the pages a phone shows while an order is paid, and the nested navigator that stacks
 * them. MobilePaymentNestedScreen puts its own open hooks into one shared MobilePaymentFlow, and
 * its route builders make the pages from that. A gift-card sale starts on the buyer's page and
 * goes on to the payment page; other orders start on the payment page, where Confirm opens the
 * summary. The pages draw from the state of the one PaymentBloc, send it the tip and the cash, and
 * hand leaving and editing to the flow's callbacks.
 */
#include "app/presentation/features/payment/screens/mobile_payment_screen.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/widgets/gc_input_customer_info_mobile_widget.h"
#include "app/presentation/features/payment/widgets/gc_payment_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_mobile_widget.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/nested_navigator_page.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Shared by the background of the method list and the dividers of the action row, so both greys
// change together.
constexpr QRgb kLightGrey = 0xFFF4F5F5;

// Wraps `child` with the same padding on four sides. The box has no parent until the caller adds
// it to a layout. Callers rely on the layout being a QVBoxLayout: the header replaces its margins,
// and the payment page casts it to add a second button.
QWidget* whiteBox(QWidget* child, int pad) {
  auto* box = new QWidget;
  box->setAutoFillBackground(true);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Window, Qt::white);
  box->setPalette(palette);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(pad, pad, pad, pad);
  layout->addWidget(child);
  return box;
}

// An icon over a one-line label; the whole cell is the tap target.
InkwellWidget* actionButton(const QString& name, const char* label, const QString& icon,
                            std::function<void()> onTap) {
  // The face has no parent here; it is handed to the InkwellWidget below. The object name goes on
  // the button, not on the face, because MobilePaymentScreen::action() finds the button by it.
  auto* face = new QWidget;
  auto* column = new QVBoxLayout(face);
  const int pad = Scale::px(Scale::w(4));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(pad);
  auto* svg = new SvgIcon(
      assetPath(icon), SvgIcon::Options{.width = 20, .height = 20, .tint = color(AppColors::text)});
  column->addWidget(svg, 0, Qt::AlignHCenter);
  auto* text = new ElidedLabel(kitText(label), TextRole::labelMedium);
  text->setObjectName(u"label"_s);
  text->setAlignment(Qt::AlignHCenter);
  column->addWidget(text);
  // An action the payment screen left empty is allowed: the button is still shown, and a tap does
  // nothing.
  auto* button = new InkwellWidget(face, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  button->setObjectName(name);
  return button;
}

// One pixel wide whatever the scale, unlike the paddings here, which go through Scale. It
// stretches to the height of the row it is put in.
QFrame* divider() {
  auto* line = new QFrame;
  line->setFixedWidth(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, color(kLightGrey));
  line->setPalette(palette);
  return line;
}

}  // namespace

// ---- header ---------------------------------------------------------------------------------

PaymentOrderInfoWidget::PaymentOrderInfoWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(u"paymentOrderInfo"_s);
  setFixedHeight(Scale::px(Scale::w(48)));
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  // Both places are built once and share the row; set() shows one of the two, so the stretch of 1
  // on each gives the visible one all the width left of the total.
  dineIn_ = new OrderDineInWidget;
  toGo_ = new OrderToGoWidget;
  row->addWidget(dineIn_, 1);
  row->addWidget(toGo_, 1);
  amount_ = new ThemedLabel({}, TextRole::headlineSmall, color(AppColors::primary));
  amount_->setObjectName(u"grandTotal"_s);
  amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(amount_);
}

// Only the place that is shown gets its value; the hidden one keeps what it had, so the two must
// be switched through this method and not by hand. Visibility is set on each call, which also
// undoes the hiding that PaymentHeaderMobileWidget::render() does while there is no order.
void PaymentOrderInfoWidget::set(double amount, bool toGo, const std::optional<QString>& tableName,
                                 const std::optional<std::int64_t>& ticketNumber) {
  toGo_->setVisible(toGo);
  dineIn_->setVisible(!toGo);
  if (toGo)
    toGo_->setTicketNumber(ticketNumber);
  else
    dineIn_->setTableName(tableName);
  amount_->setText(formatCurrency(amount));
}

PaymentHeaderMobileWidget::PaymentHeaderMobileWidget(std::shared_ptr<PaymentBloc> bloc,
                                                     bool isSummaryScreen, QWidget* parent,
                                                     std::function<void(QString)> onEditOrder,
                                                     std::function<bool(const Order&)> canEdit)
    : QWidget(parent),
      isSummaryScreen_(isSummaryScreen),
      onEditOrder_(std::move(onEditOrder)),
      canEdit_(std::move(canEdit)) {
  setObjectName(u"paymentHeader"_s);
  setFixedHeight(Scale::px(Scale::w(kHeight)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  ButtonOptions face;
  face.background = color(AppColors::destructive);
  face.radius = 8;
  face.compact = true;
  face.padding = QMargins(Scale::px(Scale::w(12)), 0, Scale::px(Scale::w(12)), 0);
  face.height = 32;
  // The tap reads orderId_ when it happens, not when the button is built. Before the first order
  // arrives the id is empty and the tap does nothing.
  edit_ = new ButtonContainer(
      kitText("payment.voidOrder"),
      [this] {
        if (onEditOrder_ && !orderId_.isEmpty()) onEditOrder_(orderId_);
      },
      face);
  edit_->setObjectName(u"editOrderButton"_s);
  edit_->setInactive(!onEditOrder_);
  // The summary shows a close icon where the payment page shows a back arrow, but both run the
  // same handler. The navigator is looked up at the tap, since the header is not yet inside one
  // while it is being built.
  bar_ = new MainAppBar(kitText("common.payment"),
                        MainAppBarOptions{.closeIcon = isSummaryScreen,
                                          .onBack =
                                              [this] {
                                                if (Navigator* nav = Navigator::of(this))
                                                  nav->systemBack();
                                              },
                                          .trailing = edit_});
  column->addWidget(bar_);
  info_ = new PaymentOrderInfoWidget;
  auto* strip = whiteBox(info_, 0);
  // Replaces the zero padding given to whiteBox(): the strip needs space above and below only, as
  // the info row brings its own side margins.
  strip->layout()->setContentsMargins(0, Scale::px(Scale::w(10)), 0, Scale::px(Scale::w(10)));
  column->addWidget(strip, 1);
  // Only a change of the order redraws the header, so typing a tip or cash does not. render() also
  // needs isGiftCardOrder(), which belongs to the whole state, so it is read from the bloc and not
  // from the slice. The binding comes last because render() uses edit_ and info_, which have no
  // value until they are built above.
  bindSlice(
      this, *bloc, [](const PaymentState& s) { return s.order; },
      [this, bloc = bloc.get()](const std::optional<Order>&) { render(bloc->state()); });
}

// Shows the order's place, total and edit button. It must cope with a state that has no order,
// before the load or after a failed one.
void PaymentHeaderMobileWidget::render(const PaymentState& s) {
  // The edit button needs a loaded order, and appears neither on the summary nor for a gift-card
  // sale.
  edit_->setVisible(s.order && !isSummaryScreen_ && !s.isGiftCardOrder());
  orderId_ = s.order ? s.order->id.value_or(QString()) : QString();
  // canEdit_ is asked about the order itself, so the answer is taken anew for each order that
  // arrives. Without an edit handler it is not asked at all, and the button stays inactive.
  if (s.order) edit_->setInactive(!onEditOrder_ || (canEdit_ && !canEdit_(*s.order)));
  // A gift-card sale is shown the way a to-go order is, by its ticket number, even if its toGo
  // flag is unset. This call comes before the hiding below, because set() makes one of the two
  // places visible again.
  info_->set(s.order ? s.order->grandTotal : 0,
             s.isGiftCardOrder() || (s.order && s.order->toGo.value_or(false)),
             s.order ? s.order->tableName : std::nullopt,
             s.order ? s.order->ticketNumber : std::nullopt);
  // Until the order is there its place is unknown, not an empty table.
  if (!s.order) {
    info_->toGo()->hide();
    info_->dineIn()->hide();
  }
}

// ---- payment page ---------------------------------------------------------------------------

MobilePaymentScreen::MobilePaymentScreen(MobilePaymentFlow flow, QWidget* parent)
    : ScreenBase(parent), flow_(std::move(flow)) {
  setObjectName(u"mobilePaymentScreen"_s);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The only header given the edit hooks; the summary's header is built without them.
  header_ =
      new PaymentHeaderMobileWidget(flow_.payment, false, nullptr, flow_.editOrder, flow_.canEdit);
  column->addWidget(header_);

  body_ = new QWidget;
  body_->setObjectName(u"mobilePaymentBody"_s);
  body_->setAutoFillBackground(true);
  QPalette white = body_->palette();
  white.setColor(QPalette::Window, Qt::white);
  // The body gets a white palette of its own, which lets the light grey of the method list and the
  // dividers stand out.
  body_->setPalette(white);
  auto* content = new QVBoxLayout(body_);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  methods_ = new PaymentMethodListWidget(flow_.payment, flow_.setting,
                                         PaymentMethodListOptions{.shrinkWrap = true,
                                                                  .color = color(kLightGrey),
                                                                  .itemColor = QColor(Qt::white),
                                                                  .radius = 0,
                                                                  .horizontal = true});
  content->addWidget(methods_);
  content->addSpacing(Scale::px(Scale::w(12)));
  // The inputs show the values but do not edit them in place: a tap reports which one was meant,
  // and openInput() opens the sheet for it. True means the tip, false the cash received.
  inputs_ = new PaymentInputGroupMobileWidget(flow_.payment, !flow_.isGiftCardOrder,
                                              [this](bool isTip) { openInput(isTip); });
  content->addWidget(inputs_, 1);

  // A gift-card sale has no action row, so actionRow_, discount_ and extraFee_ stay null. render()
  // and action() check for that.
  if (!flow_.isGiftCardOrder) {
    actionRow_ = new QWidget;
    actionRow_->setObjectName(u"actionRow"_s);
    auto* row = new QHBoxLayout(actionRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The callbacks are copied into the buttons, so the payment screen must have filled in
    // flow.actions before this page is built.
    const PaymentActions& a = flow_.actions;
    row->addWidget(actionButton(u"giftCard"_s, "common.giftCard",
                                u"assets/icons/ic_gift_card.svg"_s, a.giftCard),
                   1);
    auto* afterGift = divider();
    row->addWidget(afterGift);
    discount_ = actionButton(u"discount"_s, "common.discount",
                             u"assets/icons/ic_discount_fill.svg"_s, a.discount);
    row->addWidget(discount_, 1);
    auto* afterDiscount = divider();
    row->addWidget(afterDiscount);
    extraFee_ = actionButton(u"extraFee"_s, "common.extraFee", u"assets/icons/ic_extra_fee.svg"_s,
                             a.extraFee);
    row->addWidget(extraFee_, 1);
    auto* afterFee = divider();
    row->addWidget(afterFee);
    row->addWidget(actionButton(u"splitPayment"_s, "payment.splitPayment",
                                u"assets/icons/split_money.svg"_s, a.splitPayment),
                   1);
    // A divider goes with the button before it.
    discount_->setProperty("divider", QVariant::fromValue<QObject*>(afterDiscount));
    // Stored as QObject* because render() reads the property back with that exact type before
    // casting it to a widget.
    extraFee_->setProperty("divider", QVariant::fromValue<QObject*>(afterFee));
    content->addWidget(actionRow_);
  }

  ButtonOptions face;
  face.height = 48;
  face.throttleTag = u"mobile-payment-confirm"_s;
  // Confirm does not pay here: it opens the summary, whose own confirm button goes on with the
  // payment. The hook is set by MobilePaymentNestedScreen; a page built without one ignores the
  // tap.
  confirm_ = new ButtonContainer(
      kitText("common.confirm"),
      [this] {
        if (flow_.openSummary) flow_.openSummary();
      },
      face);
  confirm_->setObjectName(u"confirm"_s);
  confirm_->setDefaultFor(this);
  QWidget* confirmArea = whiteBox(confirm_, Scale::px(Scale::w(16)));
  if (flow_.isGiftCardOrder) {
    // A gift-card sale goes back to its buyer's page from here.
    back_ = ButtonContainer::outline(
        [this] {
          if (Navigator* nav = Navigator::of(this)) nav->systemBack();
        },
        kitText("common.back"), 12, 16);
    back_->setObjectName(u"back"_s);
    // The cast holds because whiteBox() lays its child out in a QVBoxLayout. Back then sits under
    // Confirm, inside the same padding.
    auto* stack = static_cast<QVBoxLayout*>(confirmArea->layout());
    stack->setSpacing(Scale::px(Scale::w(12)));
    stack->addWidget(back_);
  }
  content->addWidget(confirmArea);
  column->addWidget(body_, 1);

  // Takes the same stretch as body_. render() shows one and hides the other, so the visible one
  // fills the page under the header.
  empty_ = new EmptyWidget(u"assets/images/normal_empty.png"_s, kitText("common.loadFail"), [this] {
    if (flow_.loadFailBack) flow_.loadFailBack();
  });
  empty_->setObjectName(u"loadFailView"_s);
  empty_->hide();
  column->addWidget(empty_, 1);
  // Bound after everything is built: render() uses body_, empty_ and confirm_, which have no
  // initial value in the class.
  bindState(this, *flow_.payment, [this](const PaymentState& s) { render(s); });
}

// Finds a button by the object name given in the constructor. The result is null for an unknown
// name and for a gift-card sale, which has no row.
InkwellWidget* MobilePaymentScreen::action(const QString& name) const {
  return actionRow_ ? actionRow_->findChild<InkwellWidget*>(name) : nullptr;
}

QWidget* MobilePaymentScreen::firstFocus() {
  return methods_;
}

// False lets the navigator go back by itself, true means the press was dealt with here. With
// "/customerInfo" then "/payment" on the stack the answer is false, and the buyer's page comes
// back. With "/payment" alone the leave question is asked and nothing is popped.
bool MobilePaymentScreen::interceptSystemBack() {
  Navigator* nav = Navigator::of(this);
  if (nav && nav->contains(MobilePaymentNestedScreen::kCustomerInfoPage)) return false;
  if (flow_.leaveAsked) flow_.leaveAsked();
  return true;
}

// Runs for the whole state, not for a slice, since Confirm depends on more than the order.
void MobilePaymentScreen::render(const PaymentState& s) {
  const bool failed = s.status == PaymentStatus::loadFail;
  body_->setVisible(!failed);
  empty_->setVisible(failed);
  // Discount and extra fees change the price only while nothing of the order is paid.
  const bool pricing = !s.order || !s.order->isPaid();
  // Both pointers are null for a gift-card sale. Otherwise each button takes the divider after it
  // along, so that no two dividers stand side by side once the part-paid order loses both buttons.
  for (InkwellWidget* button : {discount_, extraFee_}) {
    if (!button) continue;
    button->setVisible(pricing);
    if (auto* line = qobject_cast<QWidget*>(button->property("divider").value<QObject*>()))
      line->setVisible(pricing);
  }
  // Without a SettingCubit there is no currency to pass, and validate() is given none.
  const std::optional<Currency> currency =
      flow_.setting ? std::optional<Currency>(flow_.setting->state().currency) : std::nullopt;
  confirm_->setInactive(!s.validate(currency));
}

// Opens the sheet for one amount, starting at the value the state holds. A tip that was never set
// starts at 0.
void MobilePaymentScreen::openInput(bool isTip) {
  const PaymentState& s = flow_.payment->state();
  const double start = isTip ? s.tip.value_or(0) : s.cashAdvance;
  std::weak_ptr<PaymentBloc> weak = flow_.payment;
  QPointer<MobilePaymentScreen> self(this);
  // The sheet keeps this callback, so it holds the bloc weakly and the page through a QPointer. A
  // confirm that comes after either is gone does nothing.
  auto onConfirm = [weak, isTip, self](double units) {
    auto bloc = weak.lock();
    if (!bloc || !self) return;
    if (isTip)
      bloc->add(UpdateTipEvent{units});
    else
      bloc->add(SetCashAdvance{units});
    // The event is sent first, then the sheet is closed. The pop goes to the root navigator,
    // because a pop on the flow's own navigator would act on the payment pages.
    if (Navigator* root = rootNavigatorOf(self)) root->pop();
  };
  run(PaymentModal::showMobilePaymentInputBottomSheet(
          this, isTip, kitText(isTip ? "common.printerTip" : "common.received"), start,
          std::move(onConfirm), flow_.payment, flow_.setting),
      u"paymentInput"_s);
}

// ---- summary page ---------------------------------------------------------------------------

PaymentSummaryScreen::PaymentSummaryScreen(const MobilePaymentFlow& flow, QWidget* parent)
    : ScreenBase(parent) {
  setObjectName(u"paymentSummaryScreen"_s);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Built without edit hooks and marked as the summary, so the header shows a close icon and keeps
  // its edit button hidden.
  header_ = new PaymentHeaderMobileWidget(flow.payment, true);
  column->addWidget(header_);
  summary_ = new PaymentSummaryWidget(flow.payment, flow.pricesIncludeTax);
  // Return on this page presses the summary's confirm button, as it presses Confirm on the payment
  // page.
  summary_->confirmButton()->setDefaultFor(this);
  column->addWidget(summary_, 1);
}

// ---- the buyer's page -----------------------------------------------------------------------

PaymentCustomerInfoScreen::PaymentCustomerInfoScreen(const MobilePaymentFlow& flow, QWidget* parent)
    : ScreenBase(parent), leaveAsked_(flow.leaveAsked) {
  // Only leaveAsked_ is kept from the flow; the rest is passed on while the page is being built,
  // so the reference need not outlive the constructor.
  setObjectName(u"paymentCustomerInfoScreen"_s);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* strip = new QWidget;
  strip->setFixedHeight(Scale::px(Scale::w(20)));
  bar_ = new MainAppBar(kitText("common.payment"),
                        MainAppBarOptions{.onBack =
                                              [this] {
                                                if (Navigator* nav = Navigator::of(this))
                                                  nav->systemBack();
                                              },
                                          .bottom = strip});
  column->addWidget(bar_);
  heading_ = new ElidedLabel(kitText("payment.customerInformation"), TextRole::titleLarge);
  heading_->setObjectName(u"heading"_s);
  auto* headingBox = new QWidget;
  auto* headingRow = new QVBoxLayout(headingBox);
  const int pad = Scale::px(Scale::w(16));
  headingRow->setContentsMargins(pad, pad, pad, Scale::px(Scale::w(4)));
  headingRow->addWidget(heading_);
  column->addWidget(headingBox);
  column->addSpacing(Scale::px(Scale::w(12)));
  // The form gets openPayment as its way forward. MobilePaymentNestedScreen sets that hook before
  // it builds any page.
  form_ = new GCInputCustomerInfoMobileWidget(flow.payment, flow.openPayment, flow.timers);
  column->addWidget(form_, 1);
}

// This is the first page of the flow, with nothing under it to go back to. It therefore takes the
// press in each case, even when no leave callback was given.
bool PaymentCustomerInfoScreen::interceptSystemBack() {
  if (leaveAsked_) leaveAsked_();
  return true;
}

QWidget* PaymentCustomerInfoScreen::firstFocus() {
  // The name: the code search would open its result popup before anything was typed.
  return form_->nameField()->input();
}

// ---- nested navigator -----------------------------------------------------------------------

MobilePaymentNestedScreen::MobilePaymentNestedScreen(MobilePaymentFlow flow, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"mobilePaymentNestedScreen"_s);
  NestedNavigatorPage::Options options;
  // The route builders run later than this constructor, so they share ownership of the flow.
  // MobilePaymentScreen takes its own copy of it, which is why both hooks are set before the first
  // page can be built: a hook set afterwards would not reach that copy.
  auto shared = std::make_shared<MobilePaymentFlow>(std::move(flow));
  shared->openSummary = [this] { openSummary(); };
  shared->openPayment = [this] { openPayment(); };
  options.routes.insert(kCustomerInfoPage, [shared](const RouteSettings&) -> QWidget* {
    return new PaymentCustomerInfoScreen(*shared);
  });
  options.routes.insert(kPaymentPage, [shared](const RouteSettings&) -> QWidget* {
    return new MobilePaymentScreen(*shared);
  });
  options.routes.insert(kSummaryPage, [shared](const RouteSettings&) -> QWidget* {
    return new PaymentSummaryScreen(*shared);
  });
  // Only the summary slides in.
  options.slideNames = {kSummaryPage};
  // A gift-card sale asks for its buyer first.
  options.initialName = shared->isGiftCardOrder ? kCustomerInfoPage : kPaymentPage;
  options.analyticsScope = u"payment"_s;
  nested_ = new NestedNavigatorPage(std::move(options));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(nested_);
  // Focus given to this widget goes on to the nested navigator, and from there to its pages.
  setFocusProxy(nested_);
}

// The flow's own navigator, not the one that holds the payment screen. PaymentScreen uses it to
// close dialogs and to go back to a named page.
Navigator* MobilePaymentNestedScreen::navigator() const {
  return nested_->navigator();
}

// Searches the widget tree, so the page is found even with the summary or a dialog above it. The
// result is null for a gift-card sale until the buyer's page has been confirmed, and
// PaymentScreen::host() counts on that.
MobilePaymentScreen* MobilePaymentNestedScreen::paymentPage() const {
  return nested_->findChild<MobilePaymentScreen*>();
}

// Null while the summary is not open.
PaymentSummaryScreen* MobilePaymentNestedScreen::summaryPage() const {
  return nested_->findChild<PaymentSummaryScreen*>();
}

// Null for an order that is not a gift-card sale, since its flow starts on the payment page.
PaymentCustomerInfoScreen* MobilePaymentNestedScreen::customerInfoPage() const {
  return nested_->findChild<PaymentCustomerInfoScreen*>();
}

void MobilePaymentNestedScreen::openPayment() {
  // Confirm twice on the buyer's page opens one payment page.
  if (navigator()->contains(kPaymentPage)) {
    // Pages and dialogs above the payment page are closed, and the page itself keeps its widgets.
    navigator()->popUntil(kPaymentPage);
    return;
  }
  // Opened over the buyer's page, which stays on the stack.
  // MobilePaymentScreen::interceptSystemBack() looks for it there.
  navigator()->open(nested_->routeFor({kPaymentPage, {}}));
}

// The payment page stays underneath, so going back finds the method, cash and tip as they were
// left.
void MobilePaymentNestedScreen::openSummary() {
  navigator()->open(nested_->routeFor({kSummaryPage, {}}));
}

}  // namespace zelmora
