/*
 * Builds the phone view for editing an order and keeps it in step with the order holder. User
 * actions go out as events or through the save flow; the resulting states come back through
 * bindings that rebuild the line rows, rewrite the totals and refresh the chips, customer fields
 * and footer. Because rows and chips are remade, the Tab order is laid again after them. A
 * generation number ties the screen to one edit, so that neither a return from payment nor the
 * destructor touches an edit begun later.
 */
#include "app/presentation/features/cart/screens/order_edit_screen.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_item_mobile_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_item_mobile_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_save_flow.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_widget.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"
#include "app/presentation/widgets/order/phone_order_card.h"
#include "app/presentation/widgets/order/row_pieces.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kEditChipsAbove = 8;  // the chips float this far above the footer
// The label and amount arrays in renderTotals() have this size and share its order: index 2 is the
// discount, the last one the total. A new row means changing the arrays and the index tests in the
// constructor together.
constexpr int kEditTotalRows = 5;
constexpr QRgb kEditDiscountGreen = 0xFF367A0A;  // the theme's success green: reads on white
constexpr QRgb kAddItemFace = 0xFFFDEFE9;        // light orange

// The focusable widgets of `widget` (itself included) in focus-chain order.
std::vector<QWidget*> editTabStopsOf(QWidget* widget) {
  std::vector<QWidget*> stops;
  if (widget->focusPolicy() & Qt::TabFocus) stops.push_back(widget);
  // The focus chain is a ring through the whole window, so the walk ends either back at `widget`
  // or at the first widget outside it. It relies on the descendants standing together in the
  // chain.
  for (QWidget* next = widget->nextInFocusChain(); next != widget && widget->isAncestorOf(next);
       next = next->nextInFocusChain())
    if (next->focusPolicy() & Qt::TabFocus) stops.push_back(next);
  return stops;
}

}  // namespace

// --- the footer ------------------------------------------------------------------------------

OrderEditInfoBottomMobileWidget::OrderEditInfoBottomMobileWidget(
    CartViewDeps deps, std::function<void(bool)> onHandleVoid, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), onHandleVoid_(std::move(onHandleVoid)) {
  setObjectName(u"orderEditBottomInfoMobile"_s);
  panel_ = new BottomOrderInfoMobileWidgetV2({}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel_);
  // Without an order the panel keeps its empty parameters. render() dereferences the order
  // unchecked, so whoever calls it must have passed a test like this one.
  if (!deps_.order) return;
  bindState(this, *deps_.order, [this](const OrderState&) { render(); });
}

void OrderEditInfoBottomMobileWidget::changeEvent(QEvent* event) {
  // The button titles are the locale's: show them anew.
  if (event->type() == QEvent::LanguageChange && deps_.order) {
    // shown_ holds the values last rendered. With the same order they would compare equal and
    // render() would return early, leaving the titles in the old language.
    shown_.reset();
    render();
  }
  QWidget::changeEvent(event);
}

void OrderEditInfoBottomMobileWidget::render() {
  const OrderEditFooterShown shown = orderEditFooterShown(*deps_.order);
  // Many order states change nothing the footer shows; leaving here spares the panel a new set of
  // parameters for those.
  if (shown_ == shown) return;
  shown_ = shown;
  BottomOrderInfoMobileWidgetV2::Params p;
  p.orderInfo = shown.info;
  // The two button parameters are handed over to be filled in, so this must come before the
  // parameters are moved into the panel.
  orderEditFooterButtons(shown, deps_.order, onHandleVoid_, p.mainButton, p.secondButton);
  // Modals and order are looked up at the tap, not at the render, so the extra fee sheet gets the
  // context of the order as it is then.
  p.onExtraFee = [this] {
    if (!deps_.modals) return;
    const OrderBloc& bloc = *deps_.order;
    unawaited(deps_.modals->showOrderExtraFeeModal(
        this, bloc.metadata().toGo, OrderStateExt::orderContext(bloc.state(), bloc.pricing())));
  };
  p.onDiscount = [this] {
    if (deps_.modals) unawaited(deps_.modals->showDiscountModal(this));
  };
  panel_->setParams(std::move(p));
}

// --- the screen ------------------------------------------------------------------------------

OrderEditScreen::OrderEditScreen(OrderEditScreenDeps deps, bool isFromPayment, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), isFromPayment_(isFromPayment) {
  setObjectName(u"orderEditScreen"_s);
  // A stylesheet background is not painted on a plain QWidget subclass unless this attribute is
  // set.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#orderEditScreen { background: #F1F2F3; }"_s);
  const CartViewDeps& view = deps_.view;
  // The flow reports back in two ways: a save arrives in onSaved() with the generation it saved,
  // and a recall closes the screen directly.
  flow_ = std::make_unique<OrderEditSaveFlow>(
      this, view,
      OrderEditSaveFlow::Options{
          .onSaved =
              [this](bool toPayment, PaymentArgs payment, std::uint64_t generation) {
                onSaved(toPayment, std::move(payment), generation);
              },
          .onRecalled = [this] { closeWithResult(); }});

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Made without a parent because it is handed to the header below, which receives it as its last
  // argument.
  addItem_ = new FocusTapTarget(
      [this] {
        if (deps_.openAddItems)
          deps_.openAddItems();
        else
          AppNavigate::openNamed(RouteName::addNewOrderItem);
      },
      FocusTapTarget::Options{.fill = QColor(kAddItemFace), .radius = 8});
  addItem_->setObjectName(u"addNewOrderItem"_s);
  addItemLabel_ = new ThemedLabel(QString(), TextRole::labelLarge, color(AppColors::primary));
  // The label lies over the tap target; letting mouse events through makes a tap on the text count
  // as a tap on the button.
  addItemLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* addRow = new QHBoxLayout(addItem_);
  const int addPad = Scale::px(Scale::w(12));
  addRow->setContentsMargins(addPad, 0, addPad, 0);
  addRow->addWidget(addItemLabel_);
  // The scaled height never goes below 40 pixels: a result of 36 becomes 40, while 44 stays 44.
  addItem_->setFixedHeight(std::max(40, Scale::px(Scale::w(32))));
  addItem_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  header_ =
      new CartHeaderWidget(view,
                           {.chooseTable = [this] { flow_->chooseTable(); },
                            .chooseTicket = [this] { flow_->chooseTicket(false, false); },
                            .editGuests = {}},
                           false, this, CartHeaderInfoMobileWidget::Source::orderEdit, addItem_);
  column->addWidget(header_);

  // The order must be set from here on: it is read without a test, unlike in the footer, which can
  // do without one.
  const EditOrderMetadata& metadata = view.order->metadata();
  customer_ = new CartCustomerInfoFieldsWidget(
      view.cart,
      {.toGo = metadata.toGo,
       .customer = metadata.customer,
       .onChanged = guarded([this](std::optional<Customer> c) {
         // True only while the binding below is writing the order's customer into the fields, so
         // what arrives then is an echo and not typing.
         if (showingCustomer_) return;
         // The event carries the whole metadata, so the current one is copied and a single field
         // replaced; building it from scratch would lose the rest. An unchanged customer sends
         // nothing.
         EditOrderMetadata m = deps_.view.order->metadata();
         if (m.customer == c) return;
         m.customer = std::move(c);
         deps_.view.order->add(UpdateOrderMetadataEvent{std::move(m)});
       })},
      this);
  column->addWidget(customer_);

  // The grey area with its one white card, the chips floating over its lower edge.
  body_ = new QWidget(this);
  body_->setObjectName(u"orderEditBody"_s);
  // The body can change height while the screen does not, for instance when the widgets above it
  // in the column grow. Only a filter on the body notices that, and the chips hang on its lower
  // edge.
  body_->installEventFilter(this);
  auto* bodyLayout = new QVBoxLayout(body_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  const PhoneOrderCard shell = buildPhoneOrderCard(body_, u"orderEdit"_s);
  scroller_ = shell.scroller;
  QVBoxLayout* scrollColumn = shell.scrollColumn;
  QWidget* card = shell.card;
  QVBoxLayout* cardColumn = shell.cardColumn;
  productTitle_ = shell.productTitle;
  linesColumn_ = shell.linesColumn;
  more_ = new ShowMoreWidget([this] { onShowAllItems(); }, false);
  more_->setObjectName(u"orderEditShowMore"_s);
  cardColumn->addWidget(more_, 0, Qt::AlignHCenter);
  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  divider->setStyleSheet(u"background: #E9EAEC;"_s);
  cardColumn->addWidget(divider);
  // The rows are made empty here and filled by renderTotals(). Index 2 gets the green amount, and
  // index 4, the last, gets the larger text role and the main text colour for its label.
  for (int i = 0; i < kEditTotalRows; ++i) {
    const bool total = i == kEditTotalRows - 1;
    const TextRole role = total ? TextRole::titleMedium : TextRole::bodyMedium;
    auto* label = new ThemedLabel(QString(), role,
                                  total ? color(AppColors::text) : color(AppColors::secondaryText));
    auto* amount = new ThemedLabel(QString(), role,
                                   i == 2 ? QColor(kEditDiscountGreen) : color(AppColors::text));
    label->setObjectName(u"totalLabel"_s);
    amount->setObjectName(u"totalAmount"_s);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout;
    row->addWidget(label, 1);
    row->addWidget(amount);
    cardColumn->addLayout(row);
    // Both lists grow together, so one index gives the label and amount of the same row.
    totalLabels_.push_back(label);
    totalAmounts_.push_back(amount);
  }
  scrollColumn->addWidget(card);
  // Takes up the spare height, so a short card stays at the top instead of being stretched.
  scrollColumn->addStretch(1);
  bodyLayout->addWidget(scroller_);
  column->addWidget(body_, 1);

  FloatButtonGroupInfoMobileWidget::Params chipParams;
  chipParams.showNote = false;
  chipParams.showInfo = true;
  chipParams.customerName = QString();
  chipParams.onAddCustomer = [this]() -> QCoro::Task<> { return addCustomer(); };
  // Nothing is changed on the chips here: the event alters the order, and the bindings below then
  // update both the chips and the customer fields.
  chipParams.onRemoveCustomer = [this] {
    EditOrderMetadata m = deps_.view.order->metadata();
    m.customer.reset();
    deps_.view.order->add(UpdateOrderMetadataEvent{std::move(m)});
  };
  chipParams.onShowInfo = [this]() -> QCoro::Task<> {
    // The callback has to return a task even with nothing to open, so it returns one that finishes
    // at once. The inner lambda captures nothing, so its coroutine does not depend on a closure
    // that is already gone.
    if (!deps_.view.modals) return []() -> QCoro::Task<> { co_return; }();
    return deps_.view.modals->showOrderInformationModal(this,
                                                        orderEditInformation(*deps_.view.order));
  };
  // A child of the body but in no layout, which lets it float over the list; placeChips() sets its
  // geometry.
  chips_ = new FloatButtonGroupInfoMobileWidget(
      {.cart = view.cart, .gcCart = nullptr, .sheets = deps_.chipSheets}, chipParams, body_);
  chips_->setObjectName(u"orderEditChips"_s);
  chipsGap_ = std::make_unique<ListEndGap>();
  chipsGap_->setList(scroller_);

  footer_ = new OrderEditInfoBottomMobileWidget(
      view, [this](bool toPayment) { handleVoid(toPayment); }, this);
  column->addWidget(footer_);

  // Has to follow the building of the header, the title and the total rows, since it writes into
  // all of them.
  retranslate();
  OrderBloc& order = *view.order;
  // Generation and status are taken before the binding, so onStatus() reacts only to a status that
  // differs from the one found at opening.
  generation_ = order.generation();
  status_ = order.state().status;
  // Only the take-away flag and the customer are watched, so other changes to the order do not
  // rewrite fields the user may be typing in.
  bindSlice(
      customer_, order,
      [](const OrderState& s) { return std::make_pair(s.metadata.toGo, s.metadata.customer); },
      [this](const std::pair<bool, std::optional<Customer>>& shown) {
        // The fields report what they are handed as typed: that must not come back as a change.
        showingCustomer_ = true;
        customer_->setShown(shown.first, shown.second);
        showingCustomer_ = false;
      });
  bindSlice(
      chips_, order,
      [](const OrderState& s) {
        return s.metadata.customer ? s.metadata.customer->info() : QString();
      },
      [this, chipParams](const QString& name) {
        // setParams() takes a full set, so the callbacks come from the captured base copy and only
        // the name is new.
        FloatButtonGroupInfoMobileWidget::Params params = chipParams;
        params.customerName = name;
        chips_->setParams(std::move(params));
        keepReadingOrder();
      });
  // Registered after the header's, the chips' and the footer's: their controls made anew for
  // this state are there to be put in order.
  bindState(this, order, [this](const OrderState& s) {
    // A state without an order means the edit is over, and from then on generation_ is frozen. If
    // this screen showed generation 4 and the holder later starts 5, the destructor still sends 4
    // and leaves 5 alone.
    if (!s.order) {
      editEnded_ = true;
    } else if (!editEnded_) {
      generation_ = deps_.view.order->generation();
    }
    // The rows come first because keepReadingOrder() walks the row lists that renderLines()
    // refills.
    renderLines(s);
    renderTotals();
    keepReadingOrder();
    onStatus(s);
  });
}

OrderEditScreen::~OrderEditScreen() {
  // Leaving ends the edit this screen showed; a newer one (its generation) stays. Sent once
  // the screen is gone: its own views still follow the holder while it is destroyed.
  if (!deps_.view.order || deps_.view.order->isClosed()) return;
  // The queued call runs after this object is destroyed, so it captures no `this`: the generation
  // is copied, and the weak pointer allows for the holder being gone or closed by then.
  QMetaObject::invokeMethod(
      qApp,
      [weak = std::weak_ptr<OrderBloc>(deps_.view.order), generation = generation_] {
        if (auto order = weak.lock(); order && !order->isClosed())
          order->add(ResetOrderEvent{generation});
      },
      Qt::QueuedConnection);
}

void OrderEditScreen::retranslate() {
  productTitle_->setText(kitText("common.product"));
  addItemLabel_->setText(kitText("common.addNewItem"));
  header_->appBar()->titleLabel()->setFullText(kitText("common.order"));
  // The totals' labels are translated texts too, and are written nowhere else.
  renderTotals();
}

QWidget* OrderEditScreen::firstFocus() {
  for (auto* tab : header_->info()->typeTabs()->tabs())
    if (tab->isSelectedLook()) return tab;
  return nullptr;
}

void OrderEditScreen::renderLines(const OrderState& state) {
  // The tapped row may be among these: they go once its event is done.
  const auto drop = [this](auto& rows) {
    for (QWidget* row : rows) {
      linesColumn_->removeWidget(row);
      // deleteLater() acts only once control is back in the event loop. Until then a row taken out
      // of the layout would still be painted at its old place.
      row->hide();
      row->deleteLater();
    }
    rows.clear();
  };
  drop(activeRows_);
  drop(voidedRows_);
  drop(newRows_);
  std::vector<OrderItem> active;
  std::vector<OrderItem> voided;
  if (state.order) {
    for (const OrderItem& line : state.order->orderItems) {
      // The two tests are independent, so a partly voided line goes into both lists: with 2
      // remaining and a deleteQty of 1 it gets an active row and a voided row. An unset deleteQty
      // counts as 0.
      if (remainingQty(line) > 0) active.push_back(line);
      if (line.deleteQty.value_or(0) > 0) voided.push_back(line);
    }
  }
  const std::size_t added = state.addOrderItems ? state.addOrderItems->size() : 0;
  const std::size_t count = active.size() + voided.size() + added;
  // Collapsed: the first active line, else the first voided one; no new lines.
  const std::size_t activeShown =
      showAll_ ? active.size() : std::min<std::size_t>(1, active.size());
  // With 2 active, 1 voided and 1 new line, the collapsed card shows 1 row and the expanded one 4.
  // With no active and 2 voided lines, collapsed shows the first voided one.
  const std::size_t voidedShown =
      showAll_ ? voided.size() : (active.empty() ? std::min<std::size_t>(1, voided.size()) : 0);
  const std::size_t addedShown = showAll_ ? added : 0;
  const CartViewDeps& view = deps_.view;
  for (std::size_t i = 0; i < activeShown; ++i) {
    auto* row = new OrderEditItemMobileWidget(view, active[i], false);
    linesColumn_->addWidget(row);
    activeRows_.push_back(row);
  }
  for (std::size_t i = 0; i < voidedShown; ++i) {
    auto* row = new OrderEditItemMobileWidget(view, voided[i], true);
    linesColumn_->addWidget(row);
    voidedRows_.push_back(row);
  }
  const CartItemMobileWidget::OpenLine openLine = [](QWidget* from, const Product& line) {
    // The navigator is found from the row itself; a row under none ignores the tap.
    if (auto* navigator = Navigator::of(from))
      navigator->open(RouteTable::app().generateRoute(
          RouteSettings{RouteName::product, ProductDetailArgs{.product = line, .isEdit = true}}));
  };
  for (std::size_t i = 0; i < addedShown; ++i) {
    auto* row = new CartItemMobileWidget(view, (*state.addOrderItems)[i], openLine);
    linesColumn_->addWidget(row);
    newRows_.push_back(row);
  }
  // Counts all rows of the expanded card, not those on show now, so the button stays available for
  // collapsing again.
  more_->setVisible(count >= 2);
  more_->setExpanded(showAll_);
}

void OrderEditScreen::renderTotals() {
  // The loop below indexes every row, so it must not run before all of them exist.
  if (!deps_.view.order || totalAmounts_.size() != kEditTotalRows) return;
  const OrderSummaryRows rows = deps_.view.order->summaryRows();
  const auto& common = t().common();
  // Labels and amounts are matched by position alone, and the discount must stay third to meet its
  // green label widget. The tax row's title depends on whether the tax is already included.
  const QString labels[kEditTotalRows] = {
      common.printerSubTotal(), common.extraFee(), common.discount(),
      rows.taxIncluded ? kitText("common.taxIncluded") : common.taxAmount(), common.totalAmount()};
  const QString amounts[kEditTotalRows] = {
      formatCurrency(rows.subTotal), formatCurrency(rows.extraFee),
      u"-"_s + formatCurrency(rows.discount), formatCurrency(rows.tax), formatCurrency(rows.total)};
  for (int i = 0; i < kEditTotalRows; ++i) {
    totalLabels_[static_cast<std::size_t>(i)]->setText(labels[i]);
    totalAmounts_[static_cast<std::size_t>(i)]->setText(amounts[i]);
  }
}

// Reads the texts back from the widgets, so the result is what is on screen and not a fresh
// calculation.
std::vector<OrderEditScreen::TotalRow> OrderEditScreen::totalRows() const {
  std::vector<TotalRow> out;
  for (std::size_t i = 0; i < totalLabels_.size(); ++i)
    out.push_back({totalLabels_[i]->text(), totalAmounts_[i]->text()});
  return out;
}

void OrderEditScreen::keepReadingOrder() {
  // Rows made after their neighbours would be reached last: the Tab order is the reading order.
  std::vector<QWidget*> stops;
  const auto add = [&stops](QWidget* widget) {
    if (!widget) return;
    for (QWidget* stop : editTabStopsOf(widget)) stops.push_back(stop);
  };
  add(header_->appBar());
  CartHeaderInfoMobileWidget* info = header_->info();
  for (auto* tab : info->typeTabs()->tabs()) add(tab);
  add(info->tableButton());
  add(info->ticketButton());
  add(customer_);
  for (auto* row : activeRows_) add(row);
  for (auto* row : voidedRows_) add(row);
  for (auto* row : newRows_) add(row);
  add(more_);
  add(chips_);
  add(footer_);
  // Linking starts only when all stops are collected, because setTabOrder() rearranges the very
  // chain that editTabStopsOf() walks. Stops A, B, C are linked A to B, then B to C; with fewer
  // than two nothing happens.
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void OrderEditScreen::onShowAllItems() {
  showAll_ = !showAll_;
  // Expanding is the screen's own matter and produces no order state, so the rows are redrawn from
  // the current one. They are new widgets, hence the new Tab order after them.
  renderLines(deps_.view.order->state());
  keepReadingOrder();
}

void OrderEditScreen::handleVoid(bool toPayment) {
  flow_->handleVoid(toPayment);
}

void OrderEditScreen::onStatus(const OrderState& state) {
  const OrderStatus previous = status_;
  // Recorded before the mounted test, so a change that comes while the screen is not mounted is
  // not acted on later. Any status other than loading, a failure included, takes the loading
  // display away.
  status_ = state.status;
  if (status_ == previous || !mounted()) return;
  if (state.status == OrderStatus::loading)
    showLoading();
  else
    hideLoading();
}

void OrderEditScreen::onSaved(bool toPayment, PaymentArgs payment, std::uint64_t generation) {
  if (!toPayment) {
    // Uses the generation that was saved rather than generation_, so the reset names exactly the
    // edit this save belongs to.
    deps_.view.order->add(ResetOrderEvent{generation});
    closeWithResult();
    return;
  }
  // On the way to payment the edit is not reset here: payThenClose() still needs to compare its
  // generation afterwards.
  run(payThenClose(this, std::move(payment), generation), u"orderEdit.payment"_s);
}

QCoro::Task<> OrderEditScreen::payThenClose(QPointer<OrderEditScreen> self, PaymentArgs payment,
                                            std::uint64_t generation) {
  // Copied into the coroutine so that the function outlives the wait even if the screen, and deps_
  // with it, is destroyed meanwhile.
  std::function<QCoro::Task<>(PaymentArgs)> open = self->deps_.openPayment;
  if (open) {
    co_await open(std::move(payment));
  } else {
    co_await AppNavigate::pushNamed<bool>(RouteName::payment, std::move(payment));
  }
  // The screen may have gone while payment was open, so nothing of it may be used before this
  // test.
  if (!self || !self->mounted()) co_return;
  // If 7 was saved and the holder is now at 8, another edit has taken over and the screen is left
  // as it is.
  if (self->deps_.view.order->generation() != generation) co_return;
  // Closing ends the edit.
  self->closeWithResult();
}

QCoro::Task<> OrderEditScreen::addCustomer() {
  QPointer<OrderEditScreen> self(this);
  // An own share keeps the holder alive through the wait, so it can be asked afterwards whether it
  // was closed.
  const std::shared_ptr<OrderBloc> order = deps_.view.order;
  const std::optional<Customer>& current = order->metadata().customer;
  // `current` refers into the order's metadata, which may change during the wait, so the id is
  // copied out first.
  const std::optional<QString> currentId = current ? current->id : std::nullopt;
  std::optional<Customer> picked;
  // The chip's own picker goes before the general modal. With neither, `picked` stays empty and
  // the order is left untouched, just as when the picker returns nothing.
  if (deps_.chipSheets.customer) {
    picked = co_await deps_.chipSheets.customer(this, currentId);
  } else if (deps_.view.modals) {
    picked = co_await deps_.view.modals->showCustomerModal(this, currentId);
  }
  if (!self || !picked || order->isClosed() || !order->isEditOrder()) co_return;
  // Read anew after the wait: a copy taken before the picker opened would undo whatever changed in
  // the metadata meanwhile.
  EditOrderMetadata metadata = order->metadata();
  metadata.customer = std::move(picked);
  order->add(UpdateOrderMetadataEvent{std::move(metadata)});
}

void OrderEditScreen::closeWithResult() {
  // Only while this screen is the top route.
  auto* navigator = Navigator::of(this);
  // pop() removes whichever route is on top, so with another one over this screen it would close
  // that one and hand it the result.
  if (navigator && navigator->top() && navigator->top()->widget() == this) navigator->pop(true);
}

void OrderEditScreen::placeChips() {
  const QSize hint = chips_->sizeHint();
  const int height = std::max(hint.height(), chips_->minimumSizeHint().height());
  const int above = Scale::px(Scale::w(kEditChipsAbove));
  // For a body 600 high, chips 48 high and a distance of 8, the top is 600 - 48 - 8 = 544. The
  // list then gets a gap of 56 at its end, so its last row can be scrolled clear of the chips.
  chips_->setGeometry(0, body_->height() - height - above, body_->width(), height);
  chips_->raise();
  chipsGap_->setGap(height + above);
}

void OrderEditScreen::resizeEvent(QResizeEvent* event) {
  ScreenBase::resizeEvent(event);
  placeChips();
}

bool OrderEditScreen::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: the base class decides the result, so the body still handles its
  // own resize and show.
  if (watched == body_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    placeChips();
  return ScreenBase::eventFilter(watched, event);
}

}  // namespace zelmora
