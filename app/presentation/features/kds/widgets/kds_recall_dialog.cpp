/*
 * Lets the staff choose how many of each item of a closed order to call back, or clear the
 * completed history. The request held by the dialog is the one source of truth: a row only reports
 * the quantity it would like, the dialog stores it, works out whether everything is selected, and
 * writes the result back to all the controls in one refresh. Sending shows the loading state and
 * hands the history bloc a callback, which closes the dialog on success and leaves it open with a
 * toast on failure. Items, request lines and rows run parallel by index and must stay so.
 */
#include "app/presentation/features/kds/widgets/kds_recall_dialog.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/di/service_locator.h"
#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/bloc/kds_history_completed_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// ---- one line ------------------------------------------------------------------------------

KdsRecallOrderItemWidget::KdsRecallOrderItemWidget(
    KdsOrderItem item, KdsRecallOrderItem line, std::function<void(KdsRecallOrderItem)> onChanged,
    QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      line_(std::move(line)),
      onChanged_(std::move(onChanged)) {
  setObjectName(u"kdsRecallItem"_s);
  setFixedHeight(Scale::px(Scale::w(100)));
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(Scale::w(8)));
  // The number in the name is the quantity ordered and stays fixed; the one between the buttons is
  // the quantity to recall.
  name_ = new ThemedLabel(
      u"x"_s + QString::number(item_.qty) + u' ' + item_.productName.value_or(QString()),
      TextRole::titleMedium, color(AppColors::text));
  name_->setWordWrap(true);
  row->addWidget(name_, 1);
  minus_ = new ActionButton(u"assets/icons/ic_subtract.svg"_s, [this] { step(-1); });
  minus_->setObjectName(u"kdsRecallMinus"_s);
  row->addWidget(minus_);
  qty_ = new ThemedLabel(QString(), TextRole::titleLarge, color(AppColors::text));
  qty_->setObjectName(u"kdsRecallQty"_s);
  QFont bold = qty_->font();
  bold.setBold(true);
  qty_->setFont(bold);
  qty_->setAlignment(Qt::AlignCenter);
  qty_->setMinimumWidth(Scale::px(Scale::w(32)));
  row->addWidget(qty_);
  plus_ = new ActionButton(u"assets/icons/ic_add.svg"_s, [this] { step(1); });
  plus_->setObjectName(u"kdsRecallPlus"_s);
  row->addWidget(plus_);
  // Fills in the quantity label, which was created empty, so it has to come after the label
  // exists.
  setLine(line_);
}

// Shows a line without reporting it. The dialog calls this for every row on each refresh, and a
// report from here would send it round in a circle.
void KdsRecallOrderItemWidget::setLine(KdsRecallOrderItem line) {
  line_ = std::move(line);
  qty_->setText(QString::number(line_.qty));
}

QString KdsRecallOrderItemWidget::nameText() const {
  return name_->text();
}

QString KdsRecallOrderItemWidget::qtyText() const {
  return qty_->text();
}

// Leaves its own line untouched and reports a changed copy; the new number appears when the dialog
// answers with setLine(). Without a callback the buttons therefore have no effect.
void KdsRecallOrderItemWidget::step(int delta) {
  // The quantity stays between 0 and the ordered one. With 3 ordered and 3 chosen, plus gives 4,
  // is clamped to 3, and nothing is reported.
  const std::int64_t next = std::clamp<std::int64_t>(line_.qty + delta, 0, item_.qty);
  if (next == line_.qty) return;
  KdsRecallOrderItem changed = line_;
  changed.qty = next;
  if (onChanged_) onChanged_(changed);
}

void KdsRecallOrderItemWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal border = Scale::w(1);
  painter.setPen(QPen(QColor::fromRgba(KDSRecallClosedOrderModal::kLineBorder), border));
  painter.setBrush(Qt::white);
  // A stroke is centred on its path, so moving in by half its width keeps the whole border inside
  // the row.
  const qreal half = border / 2;
  painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), Scale::r(8),
                          Scale::r(8));
}

// ---- the dialog ----------------------------------------------------------------------------

QString kdsRecallQtyText(const std::vector<KdsRecallOrderItem>& lines, std::int64_t total,
                         bool allSelected) {
  // The flag wins over the numbers, so the sum is taken only when not everything is marked as
  // selected.
  if (allSelected) return t().kds().kdsRecallAllLabel();
  std::int64_t sum = 0;
  for (const KdsRecallOrderItem& line : lines) sum += line.qty;
  // Tested before the zero case, so an order whose total is 0 gets the text for all. With a total
  // of 5, a sum of 5 gives the text for all, 0 the plain one, and 2 the one with the count.
  if (sum == total) return t().kds().kdsRecallAllLabel();
  if (sum == 0) return t().kds().kdsRecallLabel();
  return t().kds().kdsRecallQtyItems({.qty = QString::number(sum)});
}

KDSRecallClosedOrderModal::KDSRecallClosedOrderModal(
    KdsOrder order, std::shared_ptr<KdsHistoryCompletedBloc> history,
    std::shared_ptr<KdsOrderBloc> orders, QWidget* parent)
    : ScreenBase(parent),
      order_(std::move(order)),
      items_(order_.orderItems.value_or(std::vector<KdsOrderItem>{})),
      history_(std::move(history)),
      orders_(std::move(orders)) {
  setObjectName(u"kdsRecallClosedOrder"_s);
  request_.orderId = order_.id.value_or(QString());
  // The request starts as a recall of the whole order, each line at its ordered quantity. The
  // total is fixed here and later serves only for comparison.
  for (const KdsOrderItem& item : items_) {
    request_.orderItems.push_back({item.id.value_or(QString()), item.qty});
    total_ += item.qty;
  }

  auto* column = new QVBoxLayout(this);
  const int gap = Scale::px(Scale::w(16));
  column->setContentsMargins(gap, gap, gap, gap);
  column->setSpacing(gap);

  auto* header = new QHBoxLayout;
  header->setSpacing(Scale::px(Scale::w(12)));
  auto* close = new CloseModalButton;
  header->addWidget(close);
  auto* title = new ThemedLabel(t().kds().kdsRecallClosedOrderLabel(), TextRole::titleLarge,
                                color(AppColors::text));
  title->setObjectName(u"kdsRecallTitle"_s);
  // Ignoring the title's own width lets it take whatever the buttons leave, so a long translation
  // does not push the header wider.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header->addWidget(title, 1);
  auto* clearLabel = new ThemedLabel(t().kds().kdsRecallClearOrders(), TextRole::titleMedium,
                                     color(AppColors::text));
  ButtonOptions clearLook;
  clearLook.decoration =
      BoxDecoration{color(AppColors::primaryLight), color(AppColors::primary), 1, Scale::r(8)};
  auto* clear = new ButtonContainer(
      clearLabel, [this] { onClearOrders(); }, clearLook);
  clear->setText(clearLabel->text());
  clear->setObjectName(u"kdsRecallClear"_s);
  clear_ = clear;
  header->addWidget(clear_);
  column->addLayout(header);

  auto* orderRow = new QHBoxLayout;
  orderRow->setSpacing(Scale::px(Scale::w(12)));
  orderRow->addWidget(
      new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s, {.width = 24, .height = 24}));
  QString orderText = t().kds().kdsOrderOrderId(
      {.orderId = order_.incrementId ? QString::number(*order_.incrementId) : QString()});
  // The table is added only for an order that is not to go and has a table name, as in " - T5"
  // after the order's number.
  if (!order_.toGo.value_or(false) && order_.tableName && !order_.tableName->isEmpty())
    orderText += u" - "_s + *order_.tableName;
  orderLine_ = new ThemedLabel(orderText, TextRole::titleLarge, color(AppColors::text));
  orderLine_->setObjectName(u"kdsRecallOrderLine"_s);
  orderRow->addWidget(orderLine_, 1);
  // Created without a text; refresh() sets it from the quantities.
  recall_ = new ButtonContainer(QString(), [this] { onRecall(); });
  recall_->setObjectName(u"kdsRecallButton"_s);
  recall_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  recall_->setDefaultFor(this);
  orderRow->addWidget(recall_);
  column->addLayout(orderRow);

  auto* allRow = new QHBoxLayout;
  allRow->setSpacing(Scale::px(Scale::w(8)));
  all_ = new CheckBoxWidget(true, [this](bool value) { onChangeAllSelected(value); });
  all_->setObjectName(u"kdsRecallAll"_s);
  allRow->addWidget(all_);
  allRow->addWidget(
      new ThemedLabel(t().common().all(), TextRole::titleMedium, color(AppColors::text)));
  allRow->addStretch(1);
  column->addLayout(allRow);

  auto* gridHost = new QWidget;
  auto* grid = new QGridLayout(gridHost);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(gap);
  grid->setVerticalSpacing(gap);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // The index is captured by value and ties the row to its request line for the dialog's whole
    // life, as neither list changes its length after this.
    auto* row = new KdsRecallOrderItemWidget(
        items_[i], request_.orderItems[i],
        [this, i](KdsRecallOrderItem line) { onChangeItem(std::move(line), i); });
    rows_.push_back(row);
    grid->addWidget(row, static_cast<int>(i / 2), static_cast<int>(i % 2));
  }
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  // The stretch goes to the first row after the items, which packs them at the top: 5 items fill
  // rows 0 to 2, and (5 + 1) / 2 gives row 3.
  grid->setRowStretch(static_cast<int>((items_.size() + 1) / 2), 1);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(gridHost);
  // Keeps the scroll area itself from being a stop between the checkbox and the first line.
  scroll->setFocusPolicy(Qt::NoFocus);
  column->addWidget(scroll, 1);

  // Reading order: the header, the recall button, "All", then the lines.
  QWidget* previous = close->tapTarget();
  // Each call links one widget behind the last and then becomes the last itself, so the sequence
  // of calls is the tab order. It runs after the layouts are filled, when the widgets already
  // share the dialog as their window.
  auto chain = [&previous](QWidget* next) {
    QWidget::setTabOrder(previous, next);
    previous = next;
  };
  chain(clear_);
  chain(recall_);
  chain(all_);
  for (KdsRecallOrderItemWidget* row : rows_) {
    // The part of a round button that takes the focus is the ink widget inside it, so that one is
    // linked.
    chain(row->minus()->findChild<InkwellWidget*>());
    chain(row->plus()->findChild<InkwellWidget*>());
  }
  // Comes last because it writes to the checkbox, the recall button and every row.
  refresh();
}

QString KDSRecallClosedOrderModal::recallText() const {
  return kdsRecallQtyText(request_.orderItems, total_, allSelected_);
}

QString KDSRecallClosedOrderModal::orderText() const {
  return orderLine_->text();
}

// One line above zero is enough. An order without items has no such line, so it can't be recalled.
bool KDSRecallClosedOrderModal::validateRecall() const {
  return std::any_of(request_.orderItems.begin(), request_.orderItems.end(),
                     [](const KdsRecallOrderItem& line) { return line.qty > 0; });
}

// Stores a row's reported line and works out the "All" mark again from scratch. Lowering one item
// from 3 to 2 clears the mark, and raising it back to 3 sets it again if the other lines are full
// too.
void KDSRecallClosedOrderModal::onChangeItem(KdsRecallOrderItem line, std::size_t index) {
  if (index >= request_.orderItems.size()) return;
  request_.orderItems[index] = std::move(line);
  allSelected_ = true;
  for (const KdsRecallOrderItem& entry : request_.orderItems) {
    // Request lines are matched to the order's items by id here, not by index. A line whose item
    // isn't found also counts as not fully selected.
    const auto item = std::find_if(items_.begin(), items_.end(), [&](const KdsOrderItem& i) {
      return i.id.value_or(QString()) == entry.orderItemId;
    });
    if (item == items_.end() || item->qty != entry.qty) allSelected_ = false;
  }
  refresh();
}

// Ticking sets every line back to its ordered quantity. Unticking changes only the mark, and the
// quantities stay as they were.
void KDSRecallClosedOrderModal::onChangeAllSelected(bool value) {
  allSelected_ = value;
  if (value) {
    for (std::size_t i = 0; i < items_.size(); ++i) request_.orderItems[i].qty = items_[i].qty;
  }
  refresh();
}

// Every change of the request or of the mark must end here, since no control updates itself from
// them.
void KDSRecallClosedOrderModal::refresh() {
  all_->setValue(allSelected_);
  const QString text = recallText();
  recall_->setText(text);
  // The button may carry a label widget besides its text, and the two have to agree when it does.
  if (recall_->label()) recall_->label()->setText(text);
  recall_->setInactive(!validateRecall());
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setLine(request_.orderItems[i]);
}

// Makes the callback for one request. It may run after the dialog has been closed, so it holds the
// dialog through a guarded pointer and keeps the order bloc alive through its own shared pointer.
std::function<void(std::optional<QString>)> KDSRecallClosedOrderModal::outcome(bool reloadBoard) {
  QPointer<KDSRecallClosedOrderModal> self(this);
  std::shared_ptr<KdsOrderBloc> orders = reloadBoard ? orders_ : nullptr;
  return [self, orders](std::optional<QString> error) {
    // The board catches up even when the realtime message never comes.
    if (!error && orders) orders->add(KdsLoadAllOrderEvent{});
    // Stands after the reload on purpose: the board is refreshed after a successful recall even if
    // the dialog is gone, while all that follows needs the dialog.
    if (!self) return;
    self->hideLoading();
    // On failure the dialog stays open with its quantities unchanged, so the same recall can be
    // sent again. The toast shows a general network message, not the error text received.
    if (error) {
      ToastContainer::showError(self, t().common().networkFailed());
      return;
    }
    Navigator::popOf(self);
  };
}

void KDSRecallClosedOrderModal::onRecall() {
  // The quantities are checked again here, so an empty recall is not sent even if the call comes
  // by another way than the active button.
  if (!validateRecall() || !history_) return;
  // The loading state goes up before the event is added, so that the callback, however soon it
  // runs, finds it there to take down.
  showLoading();
  history_->add(KdsHistoryCompletedRecallOrder{request_, outcome(true)});
}

void KDSRecallClosedOrderModal::onClearOrders() {
  if (!history_) return;
  QPointer<KDSRecallClosedOrderModal> self(this);
  // The confirmation runs on its own after this method has returned, and the dialog may be closed
  // while the question is open; hence the guarded pointer in the callback.
  unawaited(handleConfirmDialog(this, t().kds().kdsClearHistoryConfirm(), [self] {
    if (self) self->sendClear();
  }));
}

// Relies on onClearOrders() having checked that there is a history bloc. Clearing asks for no
// reload of the board, unlike a recall.
void KDSRecallClosedOrderModal::sendClear() {
  showLoading();
  history_->add(KdsHistoryCompletedClearOrders{outcome(false)});
}

namespace KdsModal {

QCoro::Task<> showRecallClosedOrderModal(QWidget* context, KdsOrder order,
                                         std::shared_ptr<KdsHistoryCompletedBloc> history,
                                         std::shared_ptr<KdsOrderBloc> orders) {
  // A caller may leave the history bloc out, and the registered one is used then. If there is none
  // either, the coroutine ends without showing anything. The order bloc may be null too, in which
  // case a recall just doesn't reload the board.
  if (!history) history = ServiceLocator::instance().tryGet<KdsHistoryCompletedBloc>();
  if (!history) co_return;
  auto* dialog = new KDSRecallClosedOrderModal(std::move(order), history, std::move(orders));
  SheetOptions options;
  if (kitIsSmallDevice()) {
    // On a small device the sheet spans the full width and may grow to 85 % of the height.
    options.boxConstraints = BoxConstraints{Scale::sw(1), Scale::sw(1), 0, Scale::sh(0.85)};
  } else {
    // Equal least and greatest widths fix the sheet's width, while its height is free. If one
    // design unit is one pixel, a screen of 1600 gives 1120 from the 70 % share, and a screen of
    // 1000 gives 900, since 700 is below the floor.
    const double width = std::max(Scale::sw(0.7), Scale::w(900));
    options.boxConstraints = BoxConstraints{width, width, 0, BoxConstraints::kInfinity};
  }
  co_await BaseBottomSheet::show<bool>(context, dialog, options);
}

}  // namespace KdsModal

}  // namespace zelmora
