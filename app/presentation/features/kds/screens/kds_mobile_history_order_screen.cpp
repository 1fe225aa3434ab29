/*
 * Shows finished orders on a phone and lets the user search them, recall one or clear them all.
 * The history holder owns the orders: its state changes, the config's and each edit of the search
 * text lead to render(), which filters anew and picks the list, the spinner or the empty text.
 * Taps send events to that holder, and the outcome comes back through a callback as a toast. A
 * successful recall also makes the kitchen order holder load again.
 */
#include "app/presentation/features/kds/screens/kds_mobile_history_order_screen.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_history_completed_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/widgets/kds_mobile_order_list_view.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// Matches by plain containment in one of three fields, both sides in lower case. With the needle
// "12", order number 312 passes, and so does an order at table "A12". A missing number, id or
// table counts as empty text, which cannot match, because a blank search has already returned the
// full list. The sequence of the orders is kept.
std::vector<KdsOrder> kdsMobileHistorySearch(const std::vector<KdsOrder>& orders,
                                             const QString& search) {
  const QString needle = search.trimmed().toLower();
  if (needle.isEmpty()) return orders;
  std::vector<KdsOrder> kept;
  for (const KdsOrder& o : orders) {
    const QString number = o.incrementId ? QString::number(*o.incrementId) : QString();
    if (number.toLower().contains(needle) || o.id.value_or(QString()).toLower().contains(needle) ||
        o.tableName.value_or(QString()).toLower().contains(needle))
      kept.push_back(o);
  }
  return kept;
}

// Builds the page from top to bottom, then binds the holders. The action mixin gets no printer
// here. The history holder may be null: refresh, the cards' recall and clear all then do nothing,
// and render() returns at once.
KdsMobileHistoryOrderScreen::KdsMobileHistoryOrderScreen(
    std::shared_ptr<KdsHistoryCompletedBloc> history, std::shared_ptr<KdsOrderBloc> orders,
    std::shared_ptr<KdsConfigCubit> config, std::function<void()> back, QWidget* parent)
    : ScreenBase(parent),
      KdsOrderActionMixin(std::move(orders), nullptr),
      history_(std::move(history)),
      config_(std::move(config)),
      back_fn_(std::move(back)) {
  setObjectName(u"kdsMobileHistory"_s);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xFFF4F5F5));
  setPalette(pal);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The shared bar brings the title, back and clear all; refresh is added by this page to the end
  // of the same row.
  const KdsMobileTitleBar top = makeKdsMobileTitleBar(
      this, u"kdsHistory"_s, t().kds().kdsMenuRecall(),
      [this] {
        if (back_fn_) back_fn_();
      },
      [this] { onConfirmClearAll(); });
  QWidget* bar = top.bar;
  back_ = top.back;
  clearAll_ = top.clearAll;
  refresh_ = new AppBarIconButton({.icon = u"assets/icons/ic_refresh.svg"_s,
                                   .onTap =
                                       [this] {
                                         if (history_)
                                           history_->add(KdsHistoryCompletedGetOrders{});
                                       },
                                   .highlighted = true});
  refresh_->setObjectName(u"kdsHistoryRefresh"_s);
  refresh_->setAccessibleName(t().common().refresh());
  top.row->addWidget(refresh_);
  column->addWidget(bar);

  // Search.
  auto* panel = new QWidget(this);
  panel->setAutoFillBackground(true);
  panel->setPalette(bar->palette());  // white, as the bar
  auto* searchColumn = new QVBoxLayout(panel);
  const int pad = Scale::px(Scale::w(12));
  searchColumn->setContentsMargins(pad, pad, pad, pad);
  auto* fieldRow = new QHBoxLayout;
  fieldRow->addWidget(SvgIcon::passive(u"assets/icons/ic_search.svg"_s, 20, QColor(0xFF5F6870)));
  search_ = new QLineEdit(panel);
  search_->setObjectName(u"kdsHistorySearch"_s);
  search_->setPlaceholderText(t().common().searchProductHint());
  search_->setMinimumHeight(Theme::kMinTouchTarget);
  fieldRow->addWidget(search_, 1);
  clearSearch_ =
      new InkwellWidget(SvgIcon::passive(u"assets/icons/ic_close.svg"_s, 16, QColor(0xFF22313F)),
                        [this] { search_->clear(); });
  clearSearch_->setObjectName(u"kdsHistoryClearSearch"_s);
  clearSearch_->setAccessibleName(t().common().clearAll());
  clearSearch_->setMinimumSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  // Starts hidden because the field starts empty; the text handler below shows it.
  clearSearch_->hide();
  fieldRow->addWidget(clearSearch_);
  searchColumn->addLayout(fieldRow);
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(
      SvgIcon::passive(u"assets/icons/ic_check_circle.svg"_s, 16, QColor(0xFF2F7D08)));
  count_ = new ThemedLabel(QString(), TextRole::labelMedium, QColor(0xFF22313F), panel);
  count_->setObjectName(u"kdsHistoryCount"_s);
  countRow->addWidget(count_, 1);
  searchColumn->addLayout(countRow);
  column->addWidget(panel);
  // Spaces alone count as no search: the clear button stays hidden and all orders show. Clearing
  // the field changes its text, so this handler runs again and restores the full list.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    searchText_ = text.trimmed();
    clearSearch_->setVisible(!searchText_.isEmpty());
    render();
  });

  auto* area = new QWidget(this);
  area_ = new QStackedLayout(area);
  // "Detail" goes through a dialog, while "Recall" sends the order straight away with no question
  // first.
  list_ = new KdsMobileOrderListView(
      {.detail = [this](const KdsOrder& o) { onShowRecallClosedOrderModal(o, this, history_); },
       .recall = [this](const KdsOrder& o) { onRecallOrder(o); }},
      area);
  list_->setObjectName(u"kdsHistoryList"_s);
  area_->addWidget(list_);
  spinner_ = new QWidget(area);
  auto* spin = new QVBoxLayout(spinner_);
  spin->addStretch(1);
  spin->addWidget(new LoadingIndicator(color(AppColors::primary), 32, 1000), 0, Qt::AlignCenter);
  spin->addStretch(1);
  area_->addWidget(spinner_);
  empty_ = new ThemedLabel(t().kds().kdsMobileNoHistoryCompletedOrders(), TextRole::bodyLarge,
                           QColor(0xFF5F6870), area);
  empty_->setAlignment(Qt::AlignCenter);
  area_->addWidget(empty_);
  column->addWidget(area, 1);

  // Bound before the load is asked for, so no state change of that load is missed.
  if (history_) {
    bindState(this, *history_, [this](const KdsHistoryCompletedState&) { render(); });
    history_->add(KdsHistoryCompletedGetOrders{});
  }
  if (config_) bindState(this, *config_, [this](const KdsConfigState&) { render(); });
  render();
}

// Redraws everything from the holder's state and searchText_, so it can run at any time once the
// widgets exist. The count is of the orders that pass the search, not the total: 3 matches out of
// 20 show 3.
void KdsMobileHistoryOrderScreen::render() {
  if (!history_) return;
  const KdsHistoryCompletedState& s = history_->state();
  std::vector<KdsOrder> passing = kdsMobileHistorySearch(*s.orders, searchText_);
  // Fixed in every language.
  count_->setText(u"Đã hoàn tất ("_s + QString::number(passing.size()) + u" đơn)"_s);
  KdsMobileCardInputs inputs;
  inputs.face = KdsMobileCardFace::history;
  if (config_) inputs.fontSize = config_->state().appearance.fontSize;
  list_->setInputs(inputs);
  // Read before the move below, which takes the orders out of `passing`.
  const bool empty = passing.empty();
  list_->setOrders(std::make_shared<const std::vector<KdsOrder>>(std::move(passing)));
  // The spinner shows only while nothing is loaded yet; a refresh over loaded orders leaves them
  // in view. With 8 orders loaded and a search that matches none, the empty text shows, even
  // during a refresh.
  if (s.status == KdsHistoryCompletedStatus::loading && s.orders->empty())
    area_->setCurrentWidget(spinner_);
  else if (!empty)
    area_->setCurrentWidget(list_);
  else
    area_->setCurrentWidget(empty_);
}

QString KdsMobileHistoryOrderScreen::countText() const {
  return count_->text();
}

QWidget* KdsMobileHistoryOrderScreen::shownArea() const {
  return area_->currentWidget();
}

// Turns the order into one request entry per line and sends it to the history holder. An order
// without an id cannot be named in the request, so nothing is sent.
void KdsMobileHistoryOrderScreen::onRecallOrder(const KdsOrder& order) {
  if (!order.id || !history_) return;
  // A line without an id still goes in, under an empty id; an order without a list of lines sends
  // an empty one.
  KdsRecallOrderRequest request{.orderId = *order.id, .orderItems = {}};
  if (order.orderItems)
    for (const KdsOrderItem& item : *order.orderItems)
      request.orderItems.push_back({item.id.value_or(QString()), item.qty});
  const QString number =
      u'#' + (order.incrementId ? QString::number(*order.incrementId) : QString());
  // The callback keeps its own copy of the number text and its own share of the kitchen order
  // holder, since `order` may be gone when the answer comes. An error ends with the toast; only a
  // success reloads the kitchen orders.
  history_->add(KdsHistoryCompletedRecallOrder{
      std::move(request),
      guarded([this, number, orders = KdsOrderActionMixin::orders_](std::optional<QString> error) {
        if (error) {
          ToastContainer::showError(this, t().common().networkFailed());
          return;
        }
        ToastContainer::showSuccess(
            this, t().kds().kdsOrderOrderId({.orderId = number}) + u" - Thu hồi thành công"_s);
        if (orders) orders->add(KdsLoadAllOrderEvent{});
      })});
}

// Nothing is cleared until the dialog is confirmed. The callback shares ownership of the history
// holder, so the holder lasts as long as the dialog may need it. The answer only brings a toast;
// the list itself changes through the bound state.
void KdsMobileHistoryOrderScreen::onConfirmClearAll() {
  if (!history_) return;
  ConfirmDialogOptions options;
  options.title = t().common().confirm();
  run(handleConfirmDialog(
          this, t().common().clearAllItemConfirm(),
          [this, history = history_] {
            history->add(
                KdsHistoryCompletedClearOrders{guarded([this](std::optional<QString> error) {
                  if (error)
                    ToastContainer::showError(this, t().common().networkFailed());
                  else
                    ToastContainer::showSuccess(this, t().common().servedAllSuccess());
                })});
          },
          options),
      u"kdsHistoryClearAll"_s);
}

QWidget* KdsMobileHistoryOrderScreen::firstFocus() {
  return back_->tapArea();
}

}  // namespace zelmora
