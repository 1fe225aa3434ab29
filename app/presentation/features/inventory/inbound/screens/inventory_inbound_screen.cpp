/*
 * Shows the stock requests as a filtered, paged list and starts what can be done with them:
 * create, view, delete and download a report. The header turns search text and selects into filter
 * events for the bloc, and the bloc's state comes back through render, which fills the rows or
 * swaps in the error view. Further pages are requested when the end of the list comes into view,
 * with loadingMore_ and noMore_ deciding whether to ask. Work that outlives a call, such as pushed
 * pages, dialogs and timers, holds the screen through a QPointer or a guarded callback.
 */
#include "app/presentation/features/inventory/inbound/screens/inventory_inbound_screen.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/service_locator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/download_utils.h"
#include "app/presentation/features/inventory/common/widgets/inventory_state_views.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/common/widgets/select_warehouse_vendor_widget.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_bloc.h"
#include "app/presentation/features/inventory/inbound/widgets/request_inbound_item_widget.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_cubit_scope.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

using inventory::RequestTransactionStatusEnum;

namespace {

// Each option carries the wire text as its value, the same text wireOf gives for the selected
// type; the select can mark the current choice only while the two agree.
std::vector<SelectOption> typeOptions() {
  std::vector<SelectOption> options;
  for (const inventory::TransactionTypeEnum type : inventory::createTransactionTypes())
    options.push_back({inventory::title(type), inventory::value(type).value_or(QString())});
  return options;
}

// The four statuses here and in statusOf must stay the same: one listed here alone could be
// picked, but would be read back as none and clear the filter.
std::vector<SelectOption> statusOptions() {
  std::vector<SelectOption> options;
  for (const auto status :
       {RequestTransactionStatusEnum::requested, RequestTransactionStatusEnum::approved,
        RequestTransactionStatusEnum::confirmed, RequestTransactionStatusEnum::rejected})
    options.push_back({inventory::title(status), inventory::value(status)});
  return options;
}

// Reverses inventory::value by trying each status in turn; a text that belongs to none of the four
// gives none.
std::optional<RequestTransactionStatusEnum> statusOf(const QString& wire) {
  for (const auto status :
       {RequestTransactionStatusEnum::requested, RequestTransactionStatusEnum::approved,
        RequestTransactionStatusEnum::confirmed, RequestTransactionStatusEnum::rejected})
    if (inventory::value(status) == wire) return status;
  return std::nullopt;
}

// An invalid QVariant stands for "nothing selected", for an absent type and for one without wire
// text alike.
QVariant wireOf(const std::optional<inventory::TransactionTypeEnum>& type) {
  if (!type) return {};
  const auto text = inventory::value(*type);
  return text ? QVariant(*text) : QVariant();
}

}  // namespace

namespace request_list {

// The search field is made once and stays, so typing is not disturbed when a filter changes; the
// three selects live in rows of their own and are replaced by rebuildSelects.
InboundHeaderWidget::InboundHeaderWidget(std::shared_ptr<RequestInboundBloc> bloc,
                                         std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), debouncer_(std::move(timers)) {
  setObjectName(u"inboundHeader"_s);
  setFixedHeight(Scale::px(Scale::w(kHeight)));
  setAutoFillBackground(true);
  QPalette face = palette();
  face.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(face);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, Scale::px(Scale::w(8)), 0, Scale::px(Scale::w(8)));
  column->setSpacing(Scale::px(Scale::w(6)));
  search_ = new SearchInputWidget(t().inventory().searchCode(), &query_, [this](const QString&) {
    // The field's text, trimmed when the wait ends; nothing is read back from the state.
    debouncer_.debounce(u"requestSearch"_s, kSearchWait, [this] {
      bloc_->add(SetRequestTransactionFilterEvent{query_.text().trimmed()});
    });
  });
  search_->setObjectName(u"requestSearch"_s);
  column->addWidget(search_);
  selectsRow_ = new QWidget;
  auto* row = new QHBoxLayout(selectsRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  column->addWidget(selectsRow_);
  partyRow_ = new QWidget;
  auto* partyLayout = new QHBoxLayout(partyRow_);
  partyLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(partyRow_);
  // Builds the selects before the binding, so that tabStops has fields to return. There is no
  // inventory yet, so the party select starts without vendors and warehouses until setInventory
  // brings them.
  rebuildSelects();
  bindSlice(
      this, *bloc_,
      [](const RequestInboundState& s) {
        // The slice holds just the three values the selects show. The search text is left out
        // because the field itself holds it.
        return std::make_tuple(s.selectedTransactionType, s.selectedTransactionStatus,
                               s.selectedVendorOrWarehouseId);
      },
      [this](const auto&) { rebuildSelects(); });
}

void InboundHeaderWidget::setInventory(std::shared_ptr<InventoryCubit> inventory) {
  // A null or already known cubit is ignored, so that repeated calls with the same one do not add
  // a second binding.
  if (!inventory || inventory == inventory_) return;
  inventory_ = std::move(inventory);
  bindSlice(
      this, *inventory_,
      [](const InventoryState& s) { return std::make_pair(s.vendors, s.warehouses); },
      [this](const auto&) { rebuildSelects(); });
}

// The order matters: rebuildSelects remembers the focused select by its position here, with the
// search field at 0 and the selects at 1 to 3.
std::vector<QWidget*> InboundHeaderWidget::tabStops() const {
  return {search_->field(), type_->field(), status_->field(), party_->field()};
}

// Replaces the three selects with new ones that show the current state. It notes which select had
// the focus, takes the old ones out, adds the new ones, restores the tab order and the focus, and
// finally tells the owner.
void InboundHeaderWidget::rebuildSelects() {
  const RequestInboundState& state = bloc_->state();
  QWidget* focused = focusWidget();
  const bool hadFocus = focused && isAncestorOf(focused);
  int focusedAt = -1;
  // Without type_ this is the first build, and tabStops would dereference null selects. The
  // position must be taken before the members are overwritten below.
  if (hadFocus && type_) {
    const auto stops = tabStops();
    // Starts at 1 because the search field survives the rebuild and keeps its focus by itself.
    // With the focus in the status select, focusedAt becomes 2, and the new status field receives
    // it at the end.
    for (std::size_t i = 1; i < stops.size(); ++i)
      if (stops[i] == focused || stops[i]->isAncestorOf(focused)) focusedAt = static_cast<int>(i);
  }
  auto* row = static_cast<QHBoxLayout*>(selectsRow_->layout());
  for (QWidget* old : {static_cast<QWidget*>(type_), static_cast<QWidget*>(status_)})
    if (old) {
      row->removeWidget(old);
      // Deletion is deferred to the event loop, since a rebuild can follow from the old select's
      // own onChanged, which may still be running. Hiding it keeps it from showing beside its
      // replacement until then.
      old->deleteLater();
      old->hide();
    }
  type_ = new SelectBottomSheetWidget({.hintText = t().inventory().selectTransactionType(),
                                       .options = typeOptions(),
                                       .value = wireOf(state.selectedTransactionType),
                                       .clearable = true,
                                       .onChanged = [this](const QVariant& value) {
                                         std::optional<inventory::TransactionTypeEnum> type;
                                         // A cleared select gives an invalid value; type then
                                         // stays none, and the event removes the filter.
                                         if (value.isValid())
                                           type = inventory::transactionTypeFromString(
                                               value.toString());
                                         bloc_->add(SetRequestTransactionTypeEvent{type});
                                       }});
  type_->setObjectName(u"requestTypeSelect"_s);
  status_ = new SelectBottomSheetWidget(
      {.hintText = t().inventory().selectTransactionStatus(),
       .options = statusOptions(),
       .value = state.selectedTransactionStatus
                    ? QVariant(inventory::value(*state.selectedTransactionStatus))
                    : QVariant(),
       .clearable = true,
       .onChanged = [this](const QVariant& value) {
         std::optional<RequestTransactionStatusEnum> status;
         // The value is matched against the offered options, so one that is not among them leaves
         // the status none.
         for (const SelectOption& option : statusOptions())
           if (value.isValid() && option.value == value) status = statusOf(option.value.toString());
         bloc_->add(SetRequestTransactionStatusEvent{status});
       }});
  status_->setObjectName(u"requestStatusSelect"_s);
  row->addWidget(type_, 1);
  row->addWidget(status_, 1);

  auto* partyLayout = static_cast<QHBoxLayout*>(partyRow_->layout());
  if (party_) {
    partyLayout->removeWidget(party_);
    party_->hide();
    party_->deleteLater();
  }
  SelectWarehouseVendorOptions options{
      .selectedId = state.selectedVendorOrWarehouseId,
      .onChanged = [this](
                       const std::optional<QString>& id,
                       std::optional<bool>) { bloc_->add(SetRequestVendorOrWarehouseIdEvent{id}); },
      .hintText = t().inventory().selectWarehouseOrVendor()};
  // The lists are read when the select is built and not followed afterwards, which is why
  // setInventory binds a rebuild to both of them.
  if (inventory_) {
    options.vendors = *inventory_->state().vendors;
    options.warehouses = *inventory_->state().warehouses;
  }
  party_ = new SelectWarehouseVendorWidget(std::move(options));
  party_->setObjectName(u"requestPartySelect"_s);
  partyLayout->addWidget(party_);
  // New widgets join the end of the tab chain, so the order has to be set again after every
  // rebuild.
  setTabOrder(search_->field(), type_->field());
  setTabOrder(type_->field(), status_->field());
  setTabOrder(status_->field(), party_->field());
  // Position 0 and -1 both mean that no select had the focus, and the focus is then left where it
  // is.
  if (focusedAt > 0) tabStops()[static_cast<std::size_t>(focusedAt)]->setFocus();
  // The owner's tab order ran through the old party field, which is on its way out, so the owner
  // has to link the rest of the screen to the new one.
  if (onRebuilt) onRebuilt();
}

}  // namespace request_list

InventoryInboundScreen::InventoryInboundScreen(InboundScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"inventoryInboundScreen"_s);
  // The defaults must be filled in before the widgets below are built, as the header, the list and
  // the refresher are handed these timers.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  if (!deps_.download)
    deps_.download = [](QWidget* context, QString url) {
      return download_utils::downloadFileFromUrl(context, std::move(url));
    };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new InventoryContentAppBar(t().inventory().menuRequestInbound());
  column->addWidget(appBar_);

  auto* body = new QWidget;
  auto* inner = new QVBoxLayout(body);
  const int margin = Scale::px(Scale::w(16));
  inner->setContentsMargins(margin, 0, margin, 0);
  inner->setSpacing(0);
  header_ = new request_list::InboundHeaderWidget(deps_.bloc, deps_.timers);
  inner->addWidget(header_);
  list_ = new RequestInboundListView;
  list_->setTimers(deps_.timers);
  list_->onView = [this](int row) { run(viewRequest(row), u"InventoryInboundScreen.view"_s); };
  list_->onDelete = [this](int row) {
    run(deleteRequest(row), u"InventoryInboundScreen.delete"_s);
  };
  list_->onDownload = [this](int row) { downloadReport(row); };
  refresher_ = new PullToRefresh(
      list_, [this] { refresh(); }, deps_.timers);
  list_->takeRowGestures();
  inner->addWidget(refresher_, 1);
  retry_ = new ButtonContainer(t().common().retry(), [this] {
    deps_.bloc->add(GetRequestTransactionEvent{.isLoading = true, .page = 1, .callback = nullptr});
  });
  retry_->setObjectName(u"inboundRetry"_s);
  // Shares the place of the refresher in the column: both have stretch 1, and render shows one and
  // hides the other.
  loadError_ = inventoryCentredPage(
      u"inboundLoadError"_s,
      {inventoryErrorBadge(), new ThemedLabel(t().inventory().error(), TextRole::titleMedium),
       new ThemedLabel(t().common().somethingWentWrong(), TextRole::bodyMedium,
                       color(AppColors::secondaryText)),
       retry_});
  loadError_->hide();
  inner->addWidget(loadError_, 1);
  footer_ = new LoadMoreFooter(LoadStatus::idle);
  footer_->setObjectName(u"requestFooter"_s);
  footer_->hide();
  inner->addWidget(footer_);
  column->addWidget(new AutoHideKeyboard(body), 1);

  add_ = new FloatingAddButton(this, list_);
  add_->setObjectName(u"addRequest"_s);
  connect(add_, &QAbstractButton::clicked, this,
          [this] { run(createRequest(), u"InventoryInboundScreen.create"_s); });

  // The end of the list in view asks for the next page.
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // With a maximum of 400, a value of 400 asks and 399 does not. Value 0 never asks: a list too
    // short to scroll has a maximum of 0, and that case belongs to loadIfEndInView.
    if (value > 0 && value >= list_->verticalScrollBar()->maximum()) loadMore();
  });
  // Moving the current row by keyboard can reach the end as well: with 20 rows, row 19 asks for
  // more.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid() && current.row() == list_->model()->rowCount() - 1) loadMore();
          });
  // The header already built its selects in its constructor, before this callback was set, so it
  // is called once by hand below to link the tab order the first time.
  header_->onRebuilt = [this] {
    setTabOrder(header_->tabStops().back(), list_);
    setTabOrder(list_, retry_);
    setTabOrder(retry_, add_);
  };
  header_->onRebuilt();
  // Bound last, because render touches the list, the refresher, the error view and the footer,
  // which must all exist by then.
  bindState(this, *deps_.bloc, [this](const RequestInboundState& s) { render(s); });
}

// Drops the zero-delay calls that may still be waiting when the screen goes.
InventoryInboundScreen::~InventoryInboundScreen() {
  firstLoad_.cancel();
  endCheck_.cancel();
}

QWidget* InventoryInboundScreen::firstFocus() {
  return header_->search()->field();
}

void InventoryInboundScreen::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  // A widget is shown again whenever it returns to view; the first load and the inventory lookup
  // run on the first show alone.
  if (started_) return;
  started_ = true;
  // Looked up here and not in the constructor, because the page is created without a parent and
  // has no surroundings to search until it is placed. An inventory given in the deps takes
  // precedence.
  if (!deps_.inventory) deps_.inventory = InventoryCubitScope::of(this);
  header_->setInventory(deps_.inventory);
  // After the first layout.
  QPointer<InventoryInboundScreen> self(this);
  firstLoad_ = deps_.timers->callAfter(std::chrono::milliseconds(0), [self] {
    if (self)
      self->deps_.bloc->add(
          GetRequestTransactionEvent{.isLoading = true, .page = 1, .callback = nullptr});
  });
}

void InventoryInboundScreen::render(const RequestInboundState& state) {
  // Compared before setRows, since afterwards the two would be equal.
  const bool changed = list_->rows()->rows() != state.requestTransactions;
  list_->rows()->setRows(state.requestTransactions);
  // Nothing read is not an empty list: the error view with its retry instead.
  const bool failed =
      state.status == RequestInboundStatus::failure && state.requestTransactions->empty();
  loadError_->setVisible(failed);
  refresher_->setVisible(!failed);
  // Only a successful read with new rows leads to the check. After a failure it would ask for the
  // same page again at once, and go on doing so for as long as reads fail.
  if (changed && state.status == RequestInboundStatus::success) {
    // Once the rows are laid out.
    endCheck_.cancel();
    QPointer<InventoryInboundScreen> self(this);
    endCheck_ = deps_.timers->callAfter(std::chrono::milliseconds(0), [self] {
      if (self) self->loadIfEndInView();
    });
  }
  if (state.page != shownPage_) {
    if (state.page == 1 && noMore_) {
      noMore_ = false;
      footer_->hide();
    }
    shownPage_ = state.page;
  }
}

// Covers a page too short to fill the view, where no scrolling can ask for the next one. In a
// viewport 600 high, a last row with its bottom at 450 asks and one at 640 does not. Each
// successful page makes render check again, so pages follow until the rows pass the lower edge or
// the end is reached.
void InventoryInboundScreen::loadIfEndInView() {
  const int rows = list_->model()->rowCount();
  if (rows == 0 || !list_->isVisible()) return;
  const QRect last = list_->visualRect(list_->model()->index(rows - 1, 0));
  if (last.isValid() && last.bottom() <= list_->viewport()->height()) loadMore();
}

// Reads the first page again and reports the outcome to the pull control, on failure as well as on
// success, so that its indicator does not keep waiting for an answer.
void InventoryInboundScreen::refresh() {
  deps_.bloc->add(GetRequestTransactionEvent{
      .isLoading = false, .page = 1, .callback = guarded([this](std::optional<QString> error) {
                                       if (error)
                                         refresher_->controller()->refreshFailed();
                                       else
                                         refresher_->controller()->refreshCompleted();
                                     })});
}

// Like refresh, but without a callback, so the pull control is not told of the outcome.
void InventoryInboundScreen::reloadFirstPage() {
  deps_.bloc->add(GetRequestTransactionEvent{.isLoading = false, .page = 1, .callback = nullptr});
}

void InventoryInboundScreen::loadMore() {
  // The scroll bar, the current row and the end check can all report the same end of the list;
  // loadingMore_ lets one request through until its callback has run. With no rows there is no
  // page to continue from.
  if (loadingMore_ || noMore_ || deps_.bloc->state().requestTransactions->empty()) return;
  // The holder never refuses to read past the end: the screen stops asking.
  if (deps_.bloc->state().hasReachMax) {
    noMore_ = true;
    footer_->setStatus(LoadStatus::noMore);
    footer_->show();
    return;
  }
  // Set before the event is added, so that a further call arriving meanwhile is dropped.
  loadingMore_ = true;
  footer_->setStatus(LoadStatus::loading);
  footer_->show();
  deps_.bloc->add(
      GetRequestTransactionEvent{.isLoading = false,
                                 .page = std::nullopt,
                                 .callback = guarded([this](std::optional<QString> error) {
                                   loadingMore_ = false;
                                   if (error) {
                                     // The footer stays in view with the failure, and noMore_
                                     // stays unset, so reaching the end again tries once more.
                                     footer_->setStatus(LoadStatus::failed);
                                   } else if (deps_.bloc->state().hasReachMax) {
                                     noMore_ = true;
                                     footer_->setStatus(LoadStatus::noMore);
                                   } else {
                                     footer_->setStatus(LoadStatus::canLoading);
                                     footer_->hide();
                                   }
                                 })});
}

// Waits for the pushed page to close. The screen can be gone by then, hence the QPointer, and a
// result other than true leaves the list as it is.
QCoro::Task<> InventoryInboundScreen::createRequest() {
  QPointer<InventoryInboundScreen> self(this);
  const auto result = co_await deps_.section.push<bool>(
      RouteSettings{InventoryRouteName::inboundModify, RequestInboundModifyArgs{}});
  if (self && result == true) self->refresh();
}

// The rows are a reference into the bloc's state, which can change while the detail page is open,
// so id and code are copied into the route arguments before the wait and the row is not touched
// after it.
QCoro::Task<> InventoryInboundScreen::viewRequest(int row) {
  const auto& rows = deps_.bloc->state().requestTransactions;
  // The row number comes from the view and is checked against the state's current rows before it
  // is used as an index.
  if (row < 0 || row >= static_cast<int>(rows->size())) co_return;
  const RequestTransactionModel& request = (*rows)[static_cast<std::size_t>(row)];
  QPointer<InventoryInboundScreen> self(this);
  const auto result = co_await deps_.section.push<bool>(RouteSettings{
      InventoryRouteName::inboundDetail,
      RequestInboundDetailArgs{request.id.value_or(QString()), request.code.value_or(QString())}});
  if (self && result == true) self->reloadFirstPage();
}

QCoro::Task<> InventoryInboundScreen::deleteRequest(int row) {
  const auto& rows = deps_.bloc->state().requestTransactions;
  if (row < 0 || row >= static_cast<int>(rows->size())) co_return;
  // The id is copied out before the dialog opens: by the time the user confirms, the same row
  // number may belong to another request.
  const QString id = (*rows)[static_cast<std::size_t>(row)].id.value_or(QString());
  QPointer<InventoryInboundScreen> self(this);
  co_await handleConfirmDialog(
      this, t().inventory().confirmDeleteRequestInbound(),
      [self, id] {
        // The dialog's answer can come after the screen has gone; nothing is deleted then.
        if (!self) return;
        self->showLoading();
        self->deps_.bloc->add(DeleteRequestInboundEvent{
            id, self->guarded([screen = self.data()](std::optional<QString> error) {
              // Comes first on both paths, or a failed delete would leave the loading state up.
              screen->hideLoading();
              if (error) {
                ToastContainer::showError(screen, t().inventory().deleteFailed(),
                                          t().inventory().error());
                return;
              }
              ToastContainer::showSuccess(screen, t().inventory().deleteSuccessfully(),
                                          t().common().notification());
              // The row is not taken out locally: it disappears when the first page has been read
              // again, and after a failure the list stays untouched.
              screen->reloadFirstPage();
            })});
      },
      {.title = t().inventory().deleteRequestInbound()});
}

// Works in two steps: the bloc is asked for the report's URL under the loading state, and the
// answer starts the download. The loading state ends with the first step, so it does not cover the
// download.
void InventoryInboundScreen::downloadReport(int row) {
  const auto& rows = deps_.bloc->state().requestTransactions;
  if (row < 0 || row >= static_cast<int>(rows->size())) return;
  const QString id = (*rows)[static_cast<std::size_t>(row)].id.value_or(QString());
  showLoading();
  deps_.bloc->add(GetReportPathEvent{
      id, guarded([this](const ReportPathOutcome& outcome) {
        hideLoading();
        if (!outcome.url) {
          ToastContainer::showError(this, t().inventory().tryDownloadReportLater(),
                                    t().inventory().error());
          return;
        }
        // The lambda captures nothing and takes the screen and the URL as parameters: a coroutine
        // copies its parameters into its frame, whereas captures would die with the temporary
        // lambda at the first suspension.
        run(
            [](QPointer<InventoryInboundScreen> self, QString url) -> QCoro::Task<> {
              if (!self) co_return;
              // A copy, so that the function being awaited does not disappear with deps_ if the
              // screen is destroyed during the download.
              auto download = self->deps_.download;
              co_await download(self.data(), std::move(url));
            }(this, *outcome.url),
            u"InventoryInboundScreen.download"_s);
      })});
}

// Sets just the bloc and the section. The constructor fills in the timers and the download, and
// the first show looks up the inventory; a caller that builds the screen itself can pass its own
// instead.
void registerInboundPages(InventoryRoutes& routes) {
  routes.setPage<RequestInboundBloc>(
      InventoryRouteName::inbound,
      [](std::shared_ptr<RequestInboundBloc> bloc, const InventorySection& section,
         const RouteSettings&) -> QWidget* {
        return new InventoryInboundScreen(
            InboundScreenDeps{.bloc = std::move(bloc), .section = section});
      });
}

}  // namespace zelmora
