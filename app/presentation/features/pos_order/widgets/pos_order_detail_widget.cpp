/*
 * Builds the order detail page: header, order lines, payment summary and action panel, all fed by
 * one PosOrderDetailBloc. Plain functions first turn an order into texts and amounts, and the
 * widgets then draw those results whenever the bloc's state changes. The page asks the bloc for
 * the order after its first layout and switches between a skeleton, an empty view and the content
 * as the state moves. Print failures arrive on a second binding that redraws just the lines.
 * Settings are read through weak pointers at the time of drawing, so currency and tax mode follow
 * the holder's present state.
 */
#include "app/presentation/features/pos_order/widgets/pos_order_detail_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/models/order_summary.h"
#include "app/data/models/payment_setting.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_session_source.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "app/presentation/features/pos_order/widgets/order_print_failure_banner.h"
#include "app/presentation/features/pos_order/widgets/pos_order_action_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_printer.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/note_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

int detailUnit(double units) {
  return Scale::px(Scale::w(units));
}

QString timeText(const DateTime& time, std::optional<Currency> currency) {
  return DateTimeUtils::getDate(time, {.currency = currency, .isShowHhMM = true});
}

// The shop's payment settings as the settings holder has them now.
class DetailPaymentSettings final : public PaymentSettingsSource {
 public:
  explicit DetailPaymentSettings(std::weak_ptr<SettingCubit> setting)
      : setting_(std::move(setting)) {}
  // The setting holder is not kept alive by this source; once it is gone there are simply no
  // payment settings.
  std::optional<PaymentSetting> paymentSetting() const override {
    auto setting = setting_.lock();
    return setting ? setting->state().paymentSetting : std::nullopt;
  }

 private:
  std::weak_ptr<SettingCubit> setting_;
};

QLabel* emptyCartPicture(const QString& name) {
  auto* picture = new QLabel;
  picture->setObjectName(name);
  picture->setAlignment(Qt::AlignCenter);
  // The picture is fitted into a square of 160 units and keeps its proportions, so one side may
  // come out shorter.
  const int side = detailUnit(160);
  picture->setPixmap(QPixmap(assetPath(u"assets/images/empty_cart.png"_s))
                         .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return picture;
}

}  // namespace

// ---- deps ----

PosOrderDetailViewDeps PosOrderDetailViewDeps::fromLocator(
    std::shared_ptr<PosOrderDetailBloc> bloc) {
  // A service that isn't registered leaves its field empty, and the page copes with that by
  // checking before use. The printer and the order session are made only when the service they
  // wrap is found. The setting, printer and analytics of the actions are not filled here; the
  // page's constructor copies them from the outer deps.
  auto& l = ServiceLocator::instance();
  PosOrderDetailViewDeps deps;
  deps.bloc = std::move(bloc);
  deps.setting = l.tryGet<SettingCubit>();
  if (auto printers = l.tryGet<PrinterDeviceBloc>())
    deps.printer = std::make_shared<PrinterDeviceBlocPrinter>(printers);
  deps.analytics = l.tryGet<AnalyticsService>();
  auto user = l.tryGet<UserCubit>();
  if (auto data = l.tryGet<DataManager>()) deps.orderSession = liveOrderSession(data, user);
  deps.actions.user = user;
  deps.actions.pinPrompt = l.tryGet<ManagerPinPrompt>();
  deps.actions.interactor = l.tryGet<PosOrderInteractor>();
  deps.actions.orderEdit = l.tryGet<OrderBloc>();
  return deps;
}

// ---- texts ----

std::int64_t posOrderItemCount(const PosOrder& order) {
  // Sums quantities rather than lines: items with quantities 2 and 3, one without a quantity and a
  // deleted one with 4 give 5.
  std::int64_t count = 0;
  for (const OrderItem& item : order.orderItems)
    if (!item.deletedAt) count += item.qty.value_or(0);
  return count;
}

std::optional<DateTime> posOrderCompletionTime(const PosOrder& order) {
  const auto paid = order.paidTransactions();
  if (paid.empty()) return std::nullopt;
  // The last entry by position is taken, with no comparison of times. Its update time stands in
  // for a missing creation time, and the result is empty when it has neither.
  const OrderTransaction& last = paid.back();
  return last.createdAt ? last.createdAt : last.updatedAt;
}

PosOrderDetailHeaderTexts posOrderDetailHeaderTexts(const std::optional<PosOrder>& order,
                                                    const QString& orderNumber,
                                                    std::optional<Currency> currency) {
  PosOrderDetailHeaderTexts out;
  // The title is set before the check below, so the header names the order number even while
  // nothing, or another order, is loaded.
  out.title = t().common().orderNo({.numberOrder = orderNumber});
  // Another order's data stays off the header until this one has loaded.
  if (!order || !order->incrementId || QString::number(*order->incrementId) != orderNumber)
    return out;
  if (order->toGo.value_or(false) && order->ticketNumber)
    out.ticket = u"("_s +
                 t().common().ticketNumber({.value = QString::number(*order->ticketNumber)}) +
                 u")"_s;
  const bool completed = order->status == OrderStatusEnum::completed;
  // A paid order that isn't completed gets no completion time, and neither does a completed one
  // without paid transactions.
  const std::optional<DateTime> completion =
      completed ? posOrderCompletionTime(*order) : std::nullopt;
  // With both times the text reads "created • Completed: paid time" in the present language. With
  // one of them the bullet is left out.
  if (order->createdAt || completion) {
    QString times;
    if (order->createdAt) times = timeText(*order->createdAt, currency);
    if (completion) {
      if (order->createdAt) times += u" • "_s;
      times += t().common().completed() + u": "_s + timeText(*completion, currency);
    }
    out.times = times;
  }
  const QString customerInfo = order->customerInfo().trimmed();
  // A delivery time alone is enough to show the info line, even when there is no customer text.
  if (!customerInfo.isEmpty() || order->deliveryTime) {
    out.showsInfo = true;
    if (!customerInfo.isEmpty()) {
      const QString pcName = order->externalData
                                 ? order->externalData->pcName.value_or(QString()).trimmed()
                                 : QString();
      QString customer = order->customerInfo();
      // The name from the external data only follows a customer text, as in "customer - name"; it
      // isn't shown by itself.
      if (!pcName.isEmpty()) customer += u" - "_s + pcName;
      out.customer = customer;
    }
    // The separator belongs to this part, so the header can join customer and time without knowing
    // which are set.
    if (order->createdAt) out.createdAt = u", "_s + timeText(*order->createdAt, currency);
  }
  return out;
}

// The rows come out in the order they are shown. A row's key picks its icon, colour and object
// name in infoRowWidget(), its kind picks the text style, and the last flag puts it in the payment
// methods box. A renamed key therefore changes the look as well.
std::vector<PosOrderInfoRow> posOrderInfoRows(const PosOrder& order,
                                              std::optional<Currency> currency,
                                              const PaymentSettingsSource& settings,
                                              bool pricesIncludeTax) {
  using Kind = PosOrderInfoRow::Kind;
  // Negating a zero amount gives -0.0, which compares equal to 0 and is swapped for plain 0.0, so
  // a missing discount can't be printed with a minus sign.
  const auto money = [&](double cents) {
    return formatCurrency(cents == 0 ? 0.0 : cents, {.currency = currency});
  };
  const auto& common = t().common();
  // The rows the payment screen showed for this order, so that they add up to its total there
  // and here.
  const OrderSummaryRows summary =
      OrderSummaryRows::of({.lines = shownLinesAmount(order.orderItems, pricesIncludeTax),
                            .subTotal = order.subTotal.value_or(0),
                            .tax = order.taxAmount.value_or(0),
                            .extraFee = order.extraFee.value_or(0),
                            .discount = order.discountAmount.value_or(0),
                            .total = order.grandTotal.value_or(0),
                            .pricesIncludeTax = pricesIncludeTax,
                            .currency = currency.value_or(UtilsContext::current().currency())});
  std::vector<PosOrderInfoRow> rows;
  rows.push_back({u"subTotal"_s, Kind::amount, common.grossTotal(), money(summary.subTotal)});
  rows.push_back({u"extraFee"_s, Kind::amount, common.extraFee(), money(summary.extraFee)});
  rows.push_back({u"tax"_s, Kind::amount,
                  summary.taxIncluded ? common.taxIncluded() : common.printerTax(),
                  money(summary.tax)});
  // The discount is stored as a positive amount and turned round here: 500 is passed to the
  // formatter as -500.
  rows.push_back({u"discount"_s, Kind::amount, common.discount(), money(-summary.discount)});
  if (order.tipAmount.value_or(0) > 0)
    rows.push_back({u"tip"_s, Kind::amount, common.printerTip(), money(*order.tipAmount)});
  // Shown for a part payment only. Of a grand total of 1000, an unpaid 400 gives a row, while 0
  // (fully paid) and 1000 (nothing paid yet) give none. A refunded order gives none either.
  const double unpaid = order.unpaidAmount();
  if (unpaid > 0 && unpaid < order.grandTotal.value_or(0) &&
      order.status != OrderStatusEnum::refunded)
    rows.push_back({u"unpaid"_s, Kind::amount, common.unpaidAmount(), money(unpaid)});
  const auto paid = order.paidTransactionsMap();
  if (!paid.empty() || order.paymentMethod) {
    // The heading must come before the rows flagged for the box, because render() creates the box
    // when it meets the heading.
    rows.push_back({u"methods"_s, Kind::methodsHeading, t().payment().paymentMethods(), {}, true});
    // Nothing paid means the outer condition held through paymentMethod, so it is set when read
    // below. The order's chosen method is then named without an amount.
    if (paid.empty()) {
      rows.push_back({u"current"_s, Kind::text, common.printerCurrent(),
                      toName(*order.paymentMethod, settings), true});
    } else {
      for (const auto& [method, amount] : paid)
        rows.push_back(
            {u"method"_s, Kind::amount, method.displayName(settings), money(amount), true});
    }
  }
  // Refund rows carry no box flag, so they land under the payment methods box. The key repeats
  // when several methods were refunded.
  for (const auto& [method, amount] : order.refundTransactions())
    rows.push_back({u"refund"_s, Kind::amount,
                    common.refundAmountMethod({.method = method.displayName(settings)}),
                    money(amount)});
  // The change row depends on cash received, not on the change itself, so an exact cash payment
  // still shows a change of 0.
  const auto [received, change] = order.cashPayment();
  if (received > 0) {
    rows.push_back(
        {u"cashReceived"_s, Kind::amount, common.paymentCashReceived(), money(received)});
    rows.push_back({u"change"_s, Kind::amount, common.changeAmount(), money(change)});
  }
  // The tip and the refunds above it count in it, as on the payment screen's total.
  rows.push_back({u"grossTotal"_s, Kind::grossTotal,
                  common.grossTotalValue({.value = QString::number(posOrderItemCount(order))}),
                  money(order.totalWithTipMinusRefunds())});
  return rows;
}

// Gathers the same amounts for the phone layout, but as fields instead of rows. Currency comes
// from the current UtilsContext, since the caller passes none.
BottomOrderPaymentInfoMobileWidget::Params posOrderMobileSummaryParams(
    const PosOrder& order, const PaymentSettingsSource& settings, bool pricesIncludeTax) {
  // The same figures as the desktop rows above, so both layouts show one set.
  const OrderSummaryRows summary =
      OrderSummaryRows::of({.lines = shownLinesAmount(order.orderItems, pricesIncludeTax),
                            .subTotal = order.subTotal.value_or(0),
                            .tax = order.taxAmount.value_or(0),
                            .extraFee = order.extraFee.value_or(0),
                            .discount = order.discountAmount.value_or(0),
                            .total = order.grandTotal.value_or(0),
                            .pricesIncludeTax = pricesIncludeTax,
                            .currency = UtilsContext::current().currency()});
  using Methods = BottomOrderPaymentInfoMobileWidget::MethodAmounts;
  // Swaps each method for its display name and keeps the order of the entries; no entries give an
  // empty list.
  const auto named = [&](const AmountsByMethod<PaymentMethodModel>& amounts) {
    Methods out;
    for (const auto& [method, amount] : amounts)
      out.emplace_back(method.displayName(settings), amount);
    return out;
  };
  BottomOrderPaymentInfoMobileWidget::Params p;
  p.total = order.totalWithTipMinusRefunds();
  p.subTotal = summary.subTotal;
  p.itemCount = posOrderItemCount(order);
  p.tax = summary.tax;
  p.extraFee = summary.extraFee;
  p.discount = summary.discount;
  p.note = order.note;
  p.tip = order.tipAmount;
  const double unpaid = order.unpaidAmount();
  // The amount is passed along in any case; the flag after it carries the part-payment rule used
  // for the desktop row.
  p.unpaidAmount = unpaid;
  p.showUnpaidAmount = unpaid > 0 && unpaid < order.grandTotal.value_or(0) &&
                       order.status != OrderStatusEnum::refunded;
  p.refundAmounts = named(order.refundTransactions());
  const auto [received, change] = order.cashPayment();
  p.cashPayment = std::pair(received, change);
  p.paidAmounts = named(order.paidTransactionsMap());
  // Set whenever the order has a method, even beside paid amounts, whereas the desktop rows use it
  // only when nothing was paid.
  if (order.paymentMethod) p.paymentMethod = toName(*order.paymentMethod, settings);
  return p;
}

// ---- header ----

PosOrderDetailHeaderWidget::PosOrderDetailHeaderWidget(
    std::shared_ptr<PosOrderDetailBloc> bloc, QString orderNumber,
    std::function<std::optional<Currency>()> currency, QWidget* parent)
    : QWidget(parent),
      bloc_(bloc),
      orderNumber_(std::move(orderNumber)),
      currency_(std::move(currency)) {
  // The bloc is dereferenced for the binding below, so it must not be null. The widget keeps it
  // weakly and doesn't prolong its life.
  setObjectName(u"posOrderDetailHeader"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(detailUnit(12));
  auto* left = new QVBoxLayout;
  left->setSpacing(detailUnit(4));
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(detailUnit(6));
  title_ = new ThemedLabel(QString(), TextRole::titleLarge, this);
  title_->setObjectName(u"orderTitle"_s);
  ticket_ =
      new ThemedLabel(QString(), TextRole::titleMedium, color(AppColors::secondaryText), this);
  ticket_->setObjectName(u"orderTicket"_s);
  titleRow->addWidget(title_);
  titleRow->addWidget(ticket_);
  titleRow->addStretch();
  left->addLayout(titleRow);
  times_ = new ThemedLabel(QString(), TextRole::bodyMedium, color(AppColors::secondaryText), this);
  times_->setObjectName(u"orderTimes"_s);
  left->addWidget(times_);
  row->addLayout(left, 1);
  info_ = new QWidget(this);
  info_->setObjectName(u"orderCustomerInfo"_s);
  auto* infoRow = new QHBoxLayout(info_);
  infoRow->setContentsMargins(0, 0, 0, 0);
  infoRow->setSpacing(detailUnit(6));
  infoRow->addWidget(
      new SvgIcon(u"assets/icons/ic_info.svg"_s,
                  {.width = 20, .height = 20, .tint = color(AppColors::secondaryText)}));
  // One line: the customer, then the created time; cut with an ellipsis when the title needs
  // the room.
  customer_ = new ElidedLabel(QString(), TextRole::bodyLarge, 1, info_);
  customer_->setObjectName(u"orderCustomer"_s);
  infoRow->addWidget(customer_, 1);
  // The customer line takes what it needs and shrinks (eliding) only when the title needs room.
  row->addWidget(info_, 0, Qt::AlignTop);
  bindState(this, *bloc, [this](const PosOrderDetailState& state) { render(state); });
}

void PosOrderDetailHeaderWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The labels hold finished strings, so a new language needs them built again from the bloc's
  // present state. If the bloc is gone, the old texts stay.
  if (event->type() != QEvent::LanguageChange) return;
  if (auto bloc = bloc_.lock()) render(bloc->state());
}

void PosOrderDetailHeaderWidget::render(const PosOrderDetailState& state) {
  texts_ =
      posOrderDetailHeaderTexts(state.order, orderNumber_, currency_ ? currency_() : std::nullopt);
  title_->setText(texts_.title);
  ticket_->setText(texts_.ticket.value_or(QString()));
  // Absent parts are hidden as well as emptied, so the layout leaves no gap where they would
  // stand.
  ticket_->setVisible(texts_.ticket.has_value());
  times_->setText(texts_.times.value_or(QString()));
  times_->setVisible(texts_.times.has_value());
  info_->setVisible(texts_.showsInfo);
  const QString line = texts_.customer.value_or(QString()) + texts_.createdAt.value_or(QString());
  customer_->setFullText(line);
  customer_->setMinimumWidth(
      std::min(QFontMetrics(customer_->font()).horizontalAdvance(line) + 4, detailUnit(360)));
}

// ---- payment summary ----

PosOrderInfoWidget::PosOrderInfoWidget(std::shared_ptr<PosOrderDetailBloc> bloc,
                                       std::function<std::optional<Currency>()> currency,
                                       std::shared_ptr<const PaymentSettingsSource> settings,
                                       std::function<bool()> pricesIncludeTax, QWidget* parent)
    : QWidget(parent),
      bloc_(bloc),
      currency_(std::move(currency)),
      settings_(std::move(settings)),
      pricesIncludeTax_(std::move(pricesIncludeTax)) {
  setObjectName(u"posOrderInfo"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  // Needs a non-null bloc. The rows are made in render(), which the binding calls with the state.
  bindState(this, *bloc, [this](const PosOrderDetailState& state) { render(state); });
}

namespace {

// Its rows' own height while there is room, so the total sits right under them; given less,
// the rows scroll. The rows take no focus, so while they overflow the area takes Tab itself and
// the keys scroll it; the amounts then keep clear of the bar.
class SummaryRowsScroll final : public TransparentScrollArea {
 public:
  explicit SummaryRowsScroll(QWidget* rows) : TransparentScrollArea(rows) {
    // The range changes when the rows or the area change size. A maximum above the minimum means
    // some rows are out of sight, which turns on Tab focus and a right margin of 8 units; when
    // they fit again both are taken back.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int min, int max) {
      const bool overflows = max > min;
      setFocusPolicy(overflows ? Qt::TabFocus : Qt::NoFocus);
      // The rows widget must have a layout by the time the range first changes, because it is used
      // here unchecked.
      widget()->layout()->setContentsMargins(0, 0, overflows ? detailUnit(8) : 0, 0);
    });
  }
  // Asks for the full height of the rows plus the frame on both sides: a frame of 1 pixel adds 2
  // to the width and to the height.
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    return widget()->sizeHint() + QSize(frame, frame);
  }
};

// Makes one row with its label on the left and its value on the right, without a parent; the
// caller's layout takes it over. The methods heading doesn't come through here, as render() builds
// it with its box.
QWidget* infoRowWidget(const PosOrderInfoRow& row) {
  using Kind = PosOrderInfoRow::Kind;
  auto* widget = new QWidget;
  widget->setObjectName(u"infoRow_"_s + row.key);
  auto* line = new QHBoxLayout(widget);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(detailUnit(8));
  if (row.key == u"extraFee"_s || row.key == u"discount"_s)
    line->addWidget(new SvgIcon(row.key == u"extraFee"_s ? u"assets/icons/ic_extra_fee.svg"_s
                                                         : u"assets/icons/ic_discount.svg"_s,
                                {.width = 20, .height = 20}));
  // Rows in the methods box and text rows get the quieter colour for their label; the value keeps
  // the normal text colour, or the success colour for a discount.
  const bool grey = row.inMethodsBox || row.kind == Kind::text;
  auto* label = new ElidedLabel(
      row.label, row.kind == Kind::grossTotal ? TextRole::titleMedium : TextRole::bodyLarge,
      color(grey ? AppColors::secondaryText : AppColors::text), 1);
  label->setObjectName(u"label"_s);
  // With no minimum width a long label gives way and elides, so the amount beside it isn't cut.
  label->setMinimumWidth(0);
  line->addWidget(label, 1);
  QRgb valueColour = AppColors::text;
  if (row.key == u"discount"_s) valueColour = AppColors::success;
  ThemedLabel* value = nullptr;
  // A text value can be long, so it may wrap to two lines and shares the width with the label. An
  // amount gets no stretch and keeps its natural width.
  if (row.kind == Kind::text) {
    auto* elided = new ElidedLabel(row.value, TextRole::bodyLarge, color(valueColour), 2);
    elided->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value = elided;
  } else {
    value = new ThemedLabel(
        row.value, row.kind == Kind::grossTotal ? TextRole::titleLarge : TextRole::titleMedium,
        color(valueColour));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  value->setObjectName(u"value"_s);
  line->addWidget(value, row.kind == Kind::text ? 1 : 0);
  return widget;
}

}  // namespace

// The rows carry translated labels and formatted amounts, so they are computed again when the
// language changes, and render() then decides whether to rebuild.
void PosOrderInfoWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  if (auto bloc = bloc_.lock()) render(bloc->state());
}

void PosOrderInfoWidget::render(const PosOrderDetailState& state) {
  std::vector<PosOrderInfoRow> next;
  // Both the order and the payment settings source are needed for rows. Without the latter the
  // list stays empty, though a note is still shown.
  if (state.order && settings_)
    next = posOrderInfoRows(*state.order, currency_ ? currency_() : std::nullopt, *settings_,
                            pricesIncludeTax_ && pricesIncludeTax_());
  const QString note = state.order ? state.order->note.value_or(QString()) : QString();
  // An unchanged summary keeps its widgets, and with them the scroll position and focus. The note
  // isn't one of the rows, so it is compared separately through a property on the content.
  if (content_ && next == rows_ && content_->property("note").toString() == note) return;
  rows_ = std::move(next);
  if (content_) {
    // deleteLater() leaves the old widget alive until the event loop runs, so it is hidden first
    // and can't show next to its successor.
    content_->hide();
    content_->deleteLater();
    content_ = nullptr;
  }
  // Without an order the column stays empty; rows_ is already cleared, and the missing content_
  // makes the next order build afresh.
  if (!state.order) return;
  auto* list = new QWidget;
  list->setObjectName(u"posOrderInfoRows"_s);
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  const int rowSpacing = detailUnit(12);
  column->setSpacing(rowSpacing);
  // Stays null until the heading row appears. Flagged rows go into the box after that, and
  // unflagged ones go on in the main column beneath it.
  QVBoxLayout* box = nullptr;
  QWidget* grossTotal = nullptr;
  for (const PosOrderInfoRow& row : rows_) {
    if (row.kind == PosOrderInfoRow::Kind::methodsHeading) {
      auto* frame = new RoundedFace(color(AppColors::fieldFill), 12, color(AppColors::disabled));
      frame->setObjectName(u"paymentMethodsBox"_s);
      box = new QVBoxLayout(frame);
      box->setContentsMargins(detailUnit(12), detailUnit(12), detailUnit(12), detailUnit(12));
      box->setSpacing(detailUnit(8));
      auto* heading = new ThemedLabel(row.label, TextRole::titleSmall);
      heading->setObjectName(u"paymentMethodsTitle"_s);
      box->addWidget(heading);
      column->addWidget(frame);
      continue;
    }
    QWidget* widget = infoRowWidget(row);
    // Held back from the column, because it is placed outside the scrolled area further down.
    if (row.kind == PosOrderInfoRow::Kind::grossTotal)
      grossTotal = widget;
    else if (row.inMethodsBox && box)
      box->addWidget(widget);
    else
      column->addWidget(widget);
  }
  // Takes up spare height below the rows, so they stay together at the top.
  column->addStretch();
  auto* scroller = new SummaryRowsScroll(list);
  scroller->setObjectName(u"posOrderInfoScroll"_s);
  auto* outer = new QWidget(this);
  auto* outerColumn = new QVBoxLayout(outer);
  outerColumn->setContentsMargins(0, 0, 0, 0);
  outerColumn->setSpacing(0);
  outerColumn->addWidget(scroller);
  // The total stays outside the scrolled rows: a short window scrolls the rows above it, never
  // cuts it.
  if (grossTotal) {
    // The gap is the normal row spacing plus another 12 units, 24 in all before scaling, which
    // sets the total apart from the rows.
    outerColumn->addSpacing(rowSpacing + detailUnit(12));
    outerColumn->addWidget(grossTotal);
  }
  // The spare height goes below the total, so the total stays close to its rows and a note sits at
  // the bottom.
  outerColumn->addStretch(1);
  if (!note.isEmpty()) {
    auto* noteBox = new NoteWidget(note);
    noteBox->setObjectName(u"orderNote"_s);
    outerColumn->addSpacing(detailUnit(16));
    outerColumn->addWidget(noteBox);
  }
  content_ = outer;
  // Read back by the check at the top of render() the next time a state comes in.
  content_->setProperty("note", note);
  column_->addWidget(content_);
  // A child added to a parent already on screen isn't visible by itself, so it is shown here.
  content_->show();
}

// ---- phone summary ----

PosOrderMobileSummaryWidget::PosOrderMobileSummaryWidget(
    std::shared_ptr<PosOrderDetailBloc> bloc, std::shared_ptr<const PaymentSettingsSource> settings,
    std::function<bool()> pricesIncludeTax, QWidget* parent)
    : QWidget(parent),
      settings_(std::move(settings)),
      pricesIncludeTax_(std::move(pricesIncludeTax)),
      scroll_(new SummaryRowsScroll(new QWidget)) {
  setObjectName(u"posOrderMobileSummary"_s);
  scroll_->setObjectName(u"posOrderMobileSummaryScroll"_s);
  // The scrolled widget starts empty, but its layout is needed at once: the scroll area's range
  // handler sets margins on it, and render() adds the summary to it.
  scroll_->widget()->setLayout(new QVBoxLayout);
  scroll_->widget()->layout()->setContentsMargins(0, 0, 0, 0);
  // The summary may grow to 240 units and scrolls beyond that, which leaves the rest of the phone
  // page to the order lines.
  scroll_->setMaximumHeight(detailUnit(240));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(scroll_);
  bindState(this, *bloc, [this](const PosOrderDetailState& state) { render(state); });
}

void PosOrderMobileSummaryWidget::render(const PosOrderDetailState& state) {
  // The same order with its summary built, or still no order, needs no work. The same order
  // without a summary, as when the settings were missing, goes on and tries again.
  if (state.order == shown_ && (summary_ || !shown_)) return;
  shown_ = state.order;
  // Deleted at once, which also takes it out of the layout, so the new summary never shares the
  // scroll area with the old one.
  delete summary_;
  summary_ = nullptr;
  setVisible(shown_.has_value());
  // With no order the widget has just been hidden; with no settings source it stays visible
  // without figures.
  if (!shown_ || !settings_) return;
  summary_ = new BottomOrderPaymentInfoMobileWidget(
      posOrderMobileSummaryParams(*shown_, *settings_, pricesIncludeTax_ && pricesIncludeTax_()));
  scroll_->widget()->layout()->addWidget(summary_);
  // The scroll area's size hint comes from the widget inside it, so that is resized first and the
  // outer layout is then told to ask again.
  scroll_->widget()->adjustSize();
  scroll_->updateGeometry();
}

// ---- skeleton ----

PosOrderDetailWidgetShimmer::PosOrderDetailWidgetShimmer(std::function<void()> onClose,
                                                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"posOrderDetailShimmer"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(detailUnit(16), detailUnit(16), detailUnit(16), 0);
  column->setSpacing(detailUnit(16));
  auto* header = new QHBoxLayout;
  header->setSpacing(detailUnit(12));
  auto* close = new CloseModalButton(std::move(onClose));
  // Kept so that the page can put the focus on this button while the skeleton is shown.
  close_ = close->tapTarget();
  close_->setProperty("backControl", true);
  close_->setObjectName(u"closeDetail"_s);
  header->addWidget(close);
  header->addWidget(new basekit::Skeleton(Scale::w(32), Scale::w(200), Scale::r(12)));
  header->addStretch();
  column->addLayout(header);
  auto* body = new QHBoxLayout;
  body->setSpacing(detailUnit(16));
  auto* left = new QVBoxLayout;
  left->setSpacing(detailUnit(12));
  for (int i = 0; i < 2; ++i)
    left->addWidget(new basekit::Skeleton(Scale::w(80), std::nullopt, Scale::r(12)));
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->setSpacing(detailUnit(12));
  // Widths of the bars in the right column. The first row has a bar of 120 at the left and one of
  // 80 at the right; the second has a single bar of 140, as its other width is empty.
  const std::vector<std::pair<double, std::optional<double>>> rows = {
      {120, 80}, {140, std::nullopt}, {120, 40}, {120, 40}};
  for (const auto& [first, second] : rows) {
    auto* row = new QHBoxLayout;
    row->addWidget(new basekit::Skeleton(Scale::w(28), Scale::w(first), Scale::r(12)));
    row->addStretch();
    if (second)
      row->addWidget(new basekit::Skeleton(Scale::w(28), Scale::w(*second), Scale::r(12)));
    right->addLayout(row);
  }
  right->addStretch();
  body->addLayout(left, 1);
  body->addLayout(right, 1);
  column->addLayout(body, 1);
  auto* foot = new RoundedFace(color(AppColors::surface), 0);
  foot->setObjectName(u"shimmerFoot"_s);
  auto* shadow = new QGraphicsDropShadowEffect(foot);
  shadow->setBlurRadius(detailUnit(16));
  // The negative offset throws the shadow upwards, over the body, since the foot stands at the
  // bottom edge.
  shadow->setOffset(0, -detailUnit(2));
  shadow->setColor(QColor(0, 0, 0, 30));
  foot->setGraphicsEffect(shadow);
  auto* footColumn = new QVBoxLayout(foot);
  footColumn->setContentsMargins(0, detailUnit(12), 0, detailUnit(12));
  footColumn->setSpacing(detailUnit(12));
  const double button = Scale::w(Theme::kIconButtonSize);
  footColumn->addWidget(new basekit::Skeleton(button, std::nullopt, Scale::r(16)));
  // Two equal placeholders side by side under the full-width one.
  auto* pair = new QHBoxLayout;
  pair->setSpacing(detailUnit(12));
  pair->addWidget(new basekit::Skeleton(button, std::nullopt, Scale::r(16)));
  pair->addWidget(new basekit::Skeleton(button, std::nullopt, Scale::r(16)));
  footColumn->addLayout(pair);
  column->addWidget(foot);
}

// ---- page ----

PosOrderDetailWidget::PosOrderDetailWidget(QString orderId, QString orderNumber,
                                           PosOrderDetailViewDeps deps, QWidget* parent)
    : ScreenBase(parent),
      orderId_(std::move(orderId)),
      orderNumber_(std::move(orderNumber)),
      deps_(std::move(deps)) {
  setObjectName(u"posOrderDetailWidget"_s);
  // Qt paints a style sheet background on a QWidget subclass like this one only with this
  // attribute set.
  setAttribute(Qt::WA_StyledBackground);
  paymentSettings_ = std::make_shared<DetailPaymentSettings>(deps_.setting);
  // Reads the currency at the time of the call, so a changed setting is picked up at the next
  // render. The weak pointer keeps the widgets from holding the setting cubit alive.
  const auto currencyOf =
      [weak = std::weak_ptr<SettingCubit>(deps_.setting)]() -> std::optional<Currency> {
    auto setting = weak.lock();
    return setting ? std::optional(setting->state().currency) : std::nullopt;
  };

  // Works on a copy. A setting, printer or analytics service given with the actions wins over the
  // page's own, while the bloc and the detail flag are set regardless. That flag is what makes a
  // receipt print reload the order and addOrder() do nothing.
  PosOrderActionsDeps actionDeps = deps_.actions;
  actionDeps.detail = deps_.bloc;
  if (!actionDeps.setting) actionDeps.setting = deps_.setting;
  if (!actionDeps.printer) actionDeps.printer = deps_.printer;
  if (!actionDeps.analytics) actionDeps.analytics = deps_.analytics;
  actionDeps.isDetail = true;
  // An action that finished closes the sheet with its value; the opener reloads on true.
  actionDeps.refreshOrders = [self = QPointer<PosOrderDetailWidget>(this)](bool refresh) {
    if (!self) return;
    if (Navigator* root = rootNavigatorOf(self)) root->pop(refresh);
  };
  actions_ = new PosOrderActions(this, std::move(actionDeps));

  // The order of the three addWidget() calls on this stack is fixed: render() picks pages by
  // index, 0 for the skeleton, 1 for the empty view and 2 for the content.
  stack_ = new QStackedLayout(this);
  shimmer_ = new PosOrderDetailWidgetShimmer([this] { closeSheet(); });
  stack_->addWidget(shimmer_);
  empty_ = emptyCartPicture(u"orderDetailEmpty"_s);
  if (AppHandler::instance().isSmallDevice()) {
    // A page has no outside to tap: the empty view keeps a back of its own.
    auto* emptyPage = new QWidget;
    emptyPage->setObjectName(u"orderDetailEmptyPage"_s);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setContentsMargins(detailUnit(16), detailUnit(16), detailUnit(16), 0);
    auto* back = new CloseModalButton([this] { closeSheet(); });
    back->tapTarget()->setObjectName(u"closeDetail"_s);
    back->tapTarget()->setProperty("backControl", true);
    emptyColumn->addWidget(back, 0, Qt::AlignLeft);
    emptyColumn->addWidget(empty_, 1);
    // Both branches add exactly one page, so the content has index 2 on either kind of device.
    stack_->addWidget(emptyPage);
  } else {
    stack_->addWidget(empty_);
  }

  content_ = new QWidget;
  content_->setObjectName(u"posOrderDetailContent"_s);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(detailUnit(16), detailUnit(16), detailUnit(16), detailUnit(16));
  column->setSpacing(detailUnit(16));
  auto* headerRow = new QHBoxLayout;
  headerRow->setSpacing(detailUnit(12));
  auto* close = new CloseModalButton([this] { closeSheet(); });
  closeTarget_ = close->tapTarget();
  closeTarget_->setObjectName(u"closeDetail"_s);
  closeTarget_->setProperty("backControl", true);
  headerRow->addWidget(close, 0, Qt::AlignTop);
  header_ = new PosOrderDetailHeaderWidget(deps_.bloc, orderNumber_, currencyOf);
  headerRow->addWidget(header_, 1);
  column->addLayout(headerRow);

  // An empty place between header and lines, filled by render() once an order id is known.
  bannerSlot_ = new QVBoxLayout;
  bannerSlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bannerSlot_);
  auto* halves = new QHBoxLayout;
  halves->setSpacing(detailUnit(16));
  linesHalf_ = new QWidget;
  linesHalf_->setObjectName(u"orderLinesHalf"_s);
  linesStack_ = new QStackedLayout(linesHalf_);
  lines_ = new TableOrderProductList;
  // The painter reports a row number and a control name. The row is looked up at the time of the
  // press and may no longer exist, hence the null check.
  lines_->painter()->setOnControl([this](int row, const QString& control) {
    if (control != kPrintItemControl) return;
    const TableOrderProductLine* line = lines_->painter()->lineAt(row);
    if (!line) return;
    // The same control serves two purposes: on a line with a stored failure it repeats the failed
    // station's print, on any other it prints that single line.
    if (line->printFailure)
      reprintLine(line->line, *line->printFailure);
    else
      printLine(line->line);
  });
  linesStack_->addWidget(lines_);
  noLines_ = emptyCartPicture(u"orderLinesEmpty"_s);
  linesStack_->addWidget(noLines_);
  halves->addWidget(linesHalf_, 1);
  info_ = new PosOrderInfoWidget(deps_.bloc, currencyOf, paymentSettings_,
                                 [weak = std::weak_ptr<SettingCubit>(deps_.setting)] {
                                   // With the setting cubit gone, prices count as not including
                                   // tax.
                                   auto setting = weak.lock();
                                   return setting && setting->state().isPriceIncludedTax;
                                 });
  halves->addWidget(info_, 1);
  column->addLayout(halves, 1);
  if (AppHandler::instance().isSmallDevice()) {
    // The phone page: the lines over the phone summary, one column.
    info_->hide();
    // It shares the bloc and the payment settings with the hidden desktop summary, which stays
    // bound as well.
    mobileSummary_ = new PosOrderMobileSummaryWidget(
        deps_.bloc, paymentSettings_, [weak = std::weak_ptr<SettingCubit>(deps_.setting)] {
          auto setting = weak.lock();
          return setting && setting->state().isPriceIncludedTax;
        });
    column->addWidget(mobileSummary_);
  }
  actionsSlot_ = new QWidget;
  actionsSlot_->setObjectName(u"orderActionsSlot"_s);
  auto* slotColumn = new QVBoxLayout(actionsSlot_);
  slotColumn->setContentsMargins(0, 0, 0, 0);
  // The panel gets the same bloc as the page and the actions object made above, so its buttons act
  // on the order shown.
  panel_ = new PosOrderActionWidget(deps_.bloc, actions_, actionsSlot_);
  slotColumn->addWidget(panel_);
  column->addWidget(actionsSlot_);
  stack_->addWidget(content_);

  bindState(this, *deps_.bloc, [this](const PosOrderDetailState& state) { render(state); });
  // The failures are a separate source of state: one can appear or be cleared while the order
  // itself stays the same, and the bloc would then report nothing.
  if (deps_.printer && deps_.printer->printFailures())
    bindState(this, *deps_.printer->printFailures(), [this](const PrintFailureMap&) {
      // On the other two pages the lines are out of sight, and render() draws them with the latest
      // failures when the content comes up.
      if (shown_ == Shown::content) renderLines();
    });
  // The order is requested after the first layout, so the page can appear before loading starts. A
  // page pushed later in the same view sends its own request.
  afterFirstLayout(this, [this] {
    if (deps_.bloc) deps_.bloc->add(PosGetOrderEvent{orderId_});
  });
}

PosOrderDetailWidget::~PosOrderDetailWidget() = default;

std::optional<Currency> PosOrderDetailWidget::currency() const {
  return deps_.setting ? std::optional(deps_.setting->state().currency) : std::nullopt;
}

// Empty when there is no order or it has no id; callers pass that on without a further check.
QString PosOrderDetailWidget::shownOrderId() const {
  const auto& order = deps_.bloc->state().order;
  return order ? order->id.value_or(QString()) : QString();
}

void PosOrderDetailWidget::render(const PosOrderDetailState& state) {
  // Loading is tested first, so a reload covers the content with the skeleton even if the state
  // still holds an order.
  Shown next = Shown::content;
  if (state.status == PosOrderDetailStatus::loading)
    next = Shown::skeleton;
  else if (!state.order)
    next = Shown::empty;
  // Taken before the switch, because hiding the current page can move the focus. No focus at all
  // counts as the page's own, while focus in some widget outside the page is left where it is.
  QWidget* focus = QApplication::focusWidget();
  const bool hadFocus = !focus || isAncestorOf(focus);
  shown_ = next;
  // The stack holds the skeleton, the empty view (the picture, with a back on the phone) and
  // the content, in that order.
  stack_->setCurrentIndex(next == Shown::skeleton ? 0 : next == Shown::empty ? 1 : 2);
  if (next != Shown::content) {
    keepFocus(hadFocus);
    return;
  }
  const QString id = shownOrderId();
  // The failure section is made for one order id, so it is replaced when the id changes and kept
  // through further states of the same order.
  if (!failures_ || failuresFor_ != id) {
    if (failures_) {
      // Hidden at once because deleteLater() would leave it visible until the event loop gets to
      // it.
      failures_->hide();
      failures_->deleteLater();
    }
    failures_ = new OrderPrintFailureSection(deps_.printer, id, content_);
    failuresFor_ = id;
    bannerSlot_->addWidget(failures_);
  }
  // Lines are drawn before the focus is settled, so the content is in its final form by then.
  renderLines();
  keepFocus(hadFocus);
}

// Restores keyboard focus after a page switch, but only if the page had it before and is visible,
// so an update in the background can't pull it out of another sheet.
void PosOrderDetailWidget::keepFocus(bool hadFocus) {
  if (!hadFocus || !isVisible()) return;
  QWidget* page = stack_->currentWidget();
  QWidget* focus = QApplication::focusWidget();
  // Focus already inside the page now shown is left alone, so a state change doesn't throw the
  // user back to the close button.
  if (focus && page->isAncestorOf(focus)) return;
  // The empty view names no preferred control, and the search then takes whatever the page offers.
  QWidget* preferred = shown_ == Shown::content    ? closeTarget_
                       : shown_ == Shown::skeleton ? shimmer_->closeTarget()
                                                   : nullptr;
  if (focusFirstIn(page, preferred)) return;
  // The picture has no control: the sheet itself keeps the keys, so Escape still closes it.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* frame = qobject_cast<ModalFrame*>(w)) {
      frame->setFocus(Qt::OtherFocusReason);
      return;
    }
}

// Reads the order from the bloc instead of taking it as an argument, so that both a new state and
// a change in the print failures can call it.
void PosOrderDetailWidget::renderLines() {
  const auto& order = deps_.bloc->state().order;
  if (!order) return;
  if (order->orderItems.empty()) {
    linesStack_->setCurrentWidget(noLines_);
    // The old rows are cleared along with the switch, so the hidden list keeps nothing of the
    // earlier items.
    lines_->setLines(std::make_shared<const std::vector<TableOrderProductLine>>());
    return;
  }
  linesStack_->setCurrentWidget(lines_);
  const QString id = order->id.value_or(QString());
  // Fetched once for the whole order and then matched against each item; without a printer there
  // are none.
  const std::vector<KitchenPrintFailure> failures =
      deps_.printer ? deps_.printer->getFailuresForOrder(id) : std::vector<KitchenPrintFailure>{};
  std::vector<TableOrderProductLine> rows;
  rows.reserve(order->orderItems.size());
  for (const OrderItem& item : order->orderItems) {
    TableOrderProductLine row;
    row.line = item;
    row.background = line_colors::card;
    row.padding = 12;
    row.nameFlex = 1;
    row.toGo = order->toGo.value_or(false);
    // The first failure that applies to the item wins. If two stations failed for the same item,
    // the row carries the earlier one in the list, and its print control repeats that station.
    for (const KitchenPrintFailure& failure : failures)
      if (failure.appliesToItem(item.id, item.productId)) {
        row.printFailure = failure;
        break;
      }
    // Both controls depend on the printer alone, whether or not this line has failed.
    row.hasPrint = row.hasRetry = deps_.printer != nullptr;
    rows.push_back(std::move(row));
  }
  // Session and currency are read anew on each pass, so the painter works with their present
  // values. Without a session source it gets an empty session.
  lines_->painter()->setContext(
      {deps_.orderSession ? deps_.orderSession() : OrderSession{}, currency()});
  // The rows are moved into a shared, read-only vector, so a later change means building a new
  // list here instead of editing this one.
  lines_->setLines(std::make_shared<const std::vector<TableOrderProductLine>>(std::move(rows)));
  lines_->viewport()->update();
}

// Prints a kitchen ticket limited to one line by passing a list with just its id.
void PosOrderDetailWidget::printLine(const OrderItem& line) {
  if (!deps_.printer) return;
  PrintKitchenReceiptEvent event;
  event.orderId = shownOrderId();
  event.actionType = PrintActionTypeEnum::other;
  // An absent line id matches no line of the order, so nothing prints.
  event.itemIds = std::vector<QString>{line.id.value_or(QString())};
  deps_.printer->printKitchen(std::move(event));
}

// The line itself is ignored, because the retry works per station: if a station failed on three
// lines, pressing the control on one of them repeats the stored part for that station.
void PosOrderDetailWidget::reprintLine(const OrderItem&, const KitchenPrintFailure& failure) {
  if (!deps_.printer) return;
  // The failed station prints its failed part again from what was stored for it.
  reprintFailedStation(*deps_.printer, shownOrderId(), failure.device);
}

// Closes one level at a time: when the detail's own navigator could pop a page the sheet stays,
// and otherwise the root navigator drops the sheet. No value is passed, unlike in refreshOrders.
void PosOrderDetailWidget::closeSheet() {
  // A page pushed inside the detail's own navigator goes first.
  if (Navigator* own = Navigator::of(this); own && own->pop()) return;
  if (Navigator* root = rootNavigatorOf(this)) root->pop();
}

void PosOrderDetailWidget::retranslate() {
  // The lines paint their texts in the new language.
  lines_->painter()->forget();
  lines_->viewport()->update();
}

// Names the close button while the content is shown and nothing on the other pages, where
// keepFocus() looks after the focus.
QWidget* PosOrderDetailWidget::firstFocus() {
  return shown_ == Shown::content ? closeTarget_ : nullptr;
}

}  // namespace zelmora
