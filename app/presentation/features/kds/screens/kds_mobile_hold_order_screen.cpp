/*
 * Lists the held orders on a phone, beside a second tab that shows only a fixed text. Orders, font
 * size, time and the chosen tab meet in render(), which runs on holder changes, tab taps and
 * setNow(); the screen has no clock of its own and relies on its owner for the time. Resume and
 * clear all go out as events to the order holder, and the list changes only through that holder's
 * state.
 */
#include "app/presentation/features/kds/screens/kds_mobile_hold_order_screen.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/widgets/kds_mobile_order_list_view.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// These ids are what tab_ holds and render() compares; unlike the titles, they do not vary with
// the count or the language.
const QString kHoldingTab = u"holding"_s;
const QString kCanceledTab = u"canceled"_s;

std::vector<TabPrimaryMobileItem> holdTabs(std::size_t holding) {
  return {{.id = kHoldingTab, .title = t().kds().kdsMobileHoldingCount({.count = holding})},
          {.id = kCanceledTab, .title = t().kds().kdsMobileCanceledCount({.count = 0})}};
}

}  // namespace

KdsMobileHoldOrderScreen::KdsMobileHoldOrderScreen(std::shared_ptr<KdsOrderBloc> orders,
                                                   std::shared_ptr<KdsConfigCubit> config,
                                                   DateTime now, std::function<void()> back,
                                                   QWidget* parent)
    : ScreenBase(parent),
      orders_(std::move(orders)),
      config_(std::move(config)),
      now_(now),
      back_fn_(std::move(back)) {
  setObjectName(u"kdsMobileHold"_s);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xFFF4F5F5));
  setPalette(pal);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const KdsMobileTitleBar top = makeKdsMobileTitleBar(
      this, u"kdsHold"_s, t().kds().kdsOrderOnHoldLabel(),
      [this] {
        if (back_fn_) back_fn_();
      },
      [this] { onConfirmClearAll(); });
  QWidget* bar = top.bar;
  back_ = top.back;
  clearAll_ = top.clearAll;
  column->addWidget(bar);

  // Starts at 0, the same as shownCount_, so the first render() builds new titles only if orders
  // are held.
  tabs_ = new TabPrimaryMobileWidget(
      holdTabs(0), 40,
      [this](const QString& id) {
        tab_ = id;
        render();
      },
      kHoldingTab, std::nullopt, this);
  tabs_->setObjectName(u"kdsHoldTabs"_s);
  // Keeps the scroll areas inside the tabs out of the focus chain, so keyboard focus does not stop
  // on them.
  for (auto* scroller : tabs_->findChildren<QAbstractScrollArea*>())
    scroller->setFocusPolicy(Qt::NoFocus);
  auto* tabBox = new QWidget(this);
  auto* tabRow = new QHBoxLayout(tabBox);
  const int pad = Scale::px(Scale::w(12));
  tabRow->setContentsMargins(pad, pad, pad, pad);
  tabRow->addWidget(tabs_);
  column->addWidget(tabBox);

  auto* area = new QWidget(this);
  pages_ = new QStackedLayout(area);
  list_ = new KdsMobileOrderListView({.resume = [this](const KdsOrder& o) { resume(o); }}, area);
  list_->setObjectName(u"kdsHoldList"_s);
  pages_->addWidget(list_);
  empty_ = new ThemedLabel(t().kds().kdsMobileNoHoldOrders(), TextRole::bodyLarge,
                           QColor(0xFF5F6870), area);
  empty_->setAlignment(Qt::AlignCenter);
  pages_->addWidget(empty_);
  // Fixed in every language.
  canceled_ =
      new ThemedLabel(u"Không có đơn hàng đã hủy"_s, TextRole::bodyLarge, QColor(0xFF5F6870), area);
  canceled_->setAlignment(Qt::AlignCenter);
  pages_->addWidget(canceled_);
  column->addWidget(area, 1);

  // Without an order holder render() works on an empty list, and resume and clear all do nothing.
  if (orders_) bindState(this, *orders_, [this](const KdsOrderState&) { render(); });
  if (config_) bindState(this, *config_, [this](const KdsConfigState&) { render(); });
  render();
}

// The home screen passes each clock tick here while this view exists; the cards get the new time
// through render().
void KdsMobileHoldOrderScreen::setNow(const DateTime& now) {
  now_ = now;
  render();
}

void KdsMobileHoldOrderScreen::render() {
  const SharedList<KdsOrder> held =
      orders_ ? orders_->state().holdOrders : makeSharedList<KdsOrder>();
  // New titles only when the count moved: a rebuild of the tabs drops the tapped one.
  if (held->size() != shownCount_) {
    // Going from 2 to 3 held orders rebuilds the titles; one order leaving as another comes keeps
    // the count at 2 and the tabs untouched.
    shownCount_ = held->size();
    tabs_->setItems(holdTabs(shownCount_));
  }
  KdsMobileCardInputs inputs;
  inputs.face = KdsMobileCardFace::held;
  inputs.now = now_;
  if (config_) inputs.fontSize = config_->state().appearance.fontSize;
  list_->setInputs(inputs);
  list_->setOrders(held);
  // The chosen tab is asked first: on the canceled tab its text stays up however many orders are
  // held.
  if (tab_ == kCanceledTab)
    pages_->setCurrentWidget(canceled_);
  else if (held->empty())
    pages_->setCurrentWidget(empty_);
  else
    pages_->setCurrentWidget(list_);
}

QWidget* KdsMobileHoldOrderScreen::shownPage() const {
  return pages_->currentWidget();
}

QStringList KdsMobileHoldOrderScreen::tabTitles() const {
  QStringList titles;
  // A tab without a label is skipped, so the result can be shorter than the row of tabs.
  for (auto* tab : tabs_->tabs())
    if (auto* label = tab->findChild<ThemedLabel*>()) titles << label->text();
  return titles;
}

// Sends the order itself along with its id; without an id nothing is sent. Success shows no
// message here, while a failure shows the error text that came back.
void KdsMobileHoldOrderScreen::resume(const KdsOrder& order) {
  if (!order.id || !orders_) return;
  orders_->add(KdsReleaseOrderEvent{*order.id, order, guarded([this](std::optional<QString> error) {
                                      if (error) ToastContainer::showError(this, *error);
                                    })});
}

// Asks first, then sends the clear; the reload follows only a success, and a failure ends with the
// toast. Both callbacks share ownership of the order holder, since the inner one still needs it
// for the reload after the dialog is done.
void KdsMobileHoldOrderScreen::onConfirmClearAll() {
  if (!orders_) return;
  run(handleConfirmDialog(
          this, t().common().clearAllItemConfirm(),
          [this, orders = orders_] {
            orders->add(KdsOrderClearOrders{guarded([this, orders](std::optional<QString> error) {
              if (error) {
                ToastContainer::showError(this, t().common().servedAllFailed(),
                                          t().common().notification());
                return;
              }
              orders->add(KdsLoadAllOrderEvent{});
            })});
          }),
      u"kdsHoldClearAll"_s);
}

QWidget* KdsMobileHoldOrderScreen::firstFocus() {
  return back_->tapArea();
}

}  // namespace zelmora
