/*
 * Shows the paged list of audits with a search box, status and warehouse pickers, four figures,
 * and edit, balance and delete actions on a row. The audit cubit owns the data: input starts a
 * call on it, and the changed state comes back through render(), which chooses the visible page
 * and refills the figures, paging bar and cards. Warehouses arrive from a second cubit and feed
 * both a picker and the card rows. Detail and form open through openOver(), which reloads the
 * current page afterwards. Coroutines that wait hold a QPointer to the widget they touch later,
 * because it may be destroyed meanwhile.
 */
#include "app/presentation/features/inventory/audit/screens/inventory_audit_screen.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "app/common/di/app_handler.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/audit/bloc/audit_cubit.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

// One fixed key for the search wait, so a new keystroke replaces the pending search instead of
// queueing a second one.
const QString kSearchKey = u"search_inventory_audit"_s;
// How far the round add button's top stands above the screen's bottom, in design units: its
// height, its margin and the room of the desktop's paging bar under it (see resizeEvent).
constexpr double kFabRise = 56 + 24 + 56;

// Turns a picker's value back into a status. An invalid variant, as a cleared picker gives, or an
// unknown string yields nullopt, which the status filter takes as no status.
std::optional<StatusAuditEnum> statusOfWire(const QVariant& value) {
  // The comparison has to be written zelmora::value(s), since the parameter named value hides the
  // function of that name.
  for (const StatusAuditEnum s :
       {StatusAuditEnum::draft, StatusAuditEnum::success, StatusAuditEnum::balance})
    if (value.isValid() && value.toString() == zelmora::value(s)) return s;
  return std::nullopt;
}

}  // namespace

// What confirmAndRun() needs for one action: the dialog's texts, the cubit call and the two toast
// texts. The call receives the cubit as an argument, so it need not capture the screen or its
// dependencies.
struct InventoryAuditScreen::Confirmable {
  QString title;
  QString message;
  std::function<QCoro::Task<bool>(AuditCubit&, QString)> call;
  QString success;
  QString failure;
};

// The order here matters: the header is built before the list and paging bar exist, and the state
// bindings come after the widgets they fill. Labels are created empty and get their texts from
// retranslate() near the end.
InventoryAuditScreen::InventoryAuditScreen(InventoryAuditScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), debouncer_(deps_.timers) {
  setObjectName(u"inventoryAuditScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* appBar = new InventoryContentAppBar(t().inventory().invMenuInventoryAudit());
  column->addWidget(appBar);
  column->addWidget(buildHeader());

  // render() selects these pages by number, so the order of the addWidget calls is fixed: 0
  // spinner, 1 error, 2 empty, 3 content.
  stack_ = new QStackedWidget;
  stack_->setObjectName(u"auditListArea"_s);
  auto* spinnerPage = new QWidget;
  spinnerPage->setObjectName(u"auditLoading"_s);
  (new QVBoxLayout(spinnerPage))
      ->addWidget(new CircleSpinner(color(AppColors::primary), 40), 0, Qt::AlignCenter);
  stack_->addWidget(spinnerPage);

  auto* errorPage = new QWidget;
  errorPage->setObjectName(u"auditError"_s);
  auto* errorColumn = new QVBoxLayout(errorPage);
  errorColumn->addStretch(1);
  SvgIcon::Options big;
  big.width = big.height = 56;
  big.tint = color(AppColors::error);
  errorColumn->addWidget(new SvgIcon(u"assets/icons/ic_error.svg"_s, big), 0, Qt::AlignCenter);
  errorText_ = new ThemedLabel(QString(), TextRole::bodyLarge, color(AppColors::text));
  errorText_->setObjectName(u"auditErrorText"_s);
  errorText_->setAlignment(Qt::AlignCenter);
  errorColumn->addWidget(errorText_, 0, Qt::AlignCenter);
  ButtonOptions retryOptions;
  retryOptions.width = 160;
  retryOptions.height = 44;
  retry_ = new ButtonContainer(
      QString(), [this] { run(deps_.audits->loadPage(1), u"audit retry"_s); }, retryOptions);
  retry_->setObjectName(u"auditRetry"_s);
  errorColumn->addWidget(retry_, 0, Qt::AlignCenter);
  errorColumn->addStretch(1);
  stack_->addWidget(errorPage);

  auto* emptyPage = new QWidget;
  emptyPage->setObjectName(u"auditEmpty"_s);
  auto* emptyColumn = new QVBoxLayout(emptyPage);
  emptyColumn->addStretch(1);
  SvgIcon::Options emptyIcon;
  emptyIcon.width = emptyIcon.height = 64;
  emptyIcon.tint = color(AppColors::primary);
  emptyColumn->addWidget(new SvgIcon(u"assets/icons/ic_inventory.svg"_s, emptyIcon), 0,
                         Qt::AlignCenter);
  emptyText_ = new ThemedLabel(QString(), TextRole::bodyLarge, color(AppColors::secondaryText));
  emptyText_->setObjectName(u"auditEmptyText"_s);
  emptyColumn->addWidget(emptyText_, 0, Qt::AlignCenter);
  emptyColumn->addStretch(1);
  stack_->addWidget(emptyPage);

  // The phone scrolls the figures, the cards and the paging bar as one column under the pinned
  // filter bar: the cards alone would leave the figures and the bar a squeezed strip.
  const bool phone = AppHandler::instance().isSmallDevice();
  // Page 3 of the stack: the desktop adds this widget directly, while the phone puts it inside a
  // scroll area and a pull-to-refresh wrapper.
  auto* content = new QWidget;
  content->setObjectName(phone ? u"auditScrolledColumn"_s : u"auditContent"_s);
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(0, qRound(12_w), 0, qRound(8_w));
  contentColumn->setSpacing(qRound(12_w));
  contentColumn->addWidget(buildSummary());
  list_ = new QListView;
  list_->setObjectName(u"auditList"_s);
  list_->setFrameShape(QFrame::NoFrame);
  // Tells the view that the rows share one height, so it need not measure them separately.
  // fitListToCards() relies on the same rule.
  list_->setUniformItemSizes(true);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setStyleSheet(u"QListView { background: transparent; }"_s);
  model_ = newAuditCardModel(this);
  list_->setModel(model_);
  auto* delegate = new InvAuditItemDelegate(list_);
  list_->setItemDelegate(delegate);
  // The timer only asks for repaints, about 60 a second; the opacity itself is read from
  // fadeClock_, so a late tick does not slow the fade. With 10 rows and a step of 30 ms it stops
  // after 200 + 300 = 500 ms, while the last row is already opaque at 270 + 200 = 470 ms.
  fadeTick_ = new QTimer(this);
  fadeTick_->setInterval(16);
  connect(fadeTick_, &QTimer::timeout, this, [this] {
    list_->viewport()->update();
    if (!fadeClock_.isValid() || fadeClock_.elapsed() > 200 + fadeStep_ * model_->rowCount())
      fadeTick_->stop();
  });
  // Row n starts to appear after n steps and takes 200 ms. With a step of 30 ms, row 3 at 190 ms
  // gives (190 - 90) / 200 = 0.5. The clamp keeps rows that have not started at 0 and finished
  // ones at 1; before the first reset the clock is invalid and cards are drawn opaque.
  delegate->setOpacity([this](int row) {
    if (!fadeClock_.isValid()) return 1.0;
    return std::clamp((fadeClock_.elapsed() - double(fadeStep_) * row) / 200.0, 0.0, 1.0);
  });
  // A model reset starts the fade again from the first card, whatever stage the previous one had
  // reached.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    fadeClock_.start();
    fadeTick_->start();
  });
  // eventFilter() needs the list's key and focus events for opening a card with Enter and, on the
  // phone, for scrolling to it.
  list_->installEventFilter(this);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (const auto* row = index.data(AuditCardRowRole).value<const AuditCardRow*>())
      openDetail(row->id);
  });
  pane_ = new RowActionPane(
      list_,
      [this](const QModelIndex& index) {
        std::vector<RowAction> actions;
        const auto* row = index.data(AuditCardRowRole).value<const AuditCardRow*>();
        if (!row) return actions;
        // The id is copied because the actions run later, when the model may hold other rows and
        // the row pointer may no longer be valid.
        const QString id = row->id;
        actions.push_back({u"auditEdit"_s, u"assets/icons/ic_edit_circle.svg"_s,
                           u"assets/icons/ic_edit_circle_disabled.svg"_s, t().common().edit(),
                           row->canModify, [this, id] { openForm(id); }});
        actions.push_back({u"auditBalance"_s, u"assets/icons/ic_balance_circle.svg"_s,
                           u"assets/icons/ic_balance_circle_disabled.svg"_s,
                           t().inventory().balanceAudit(), row->canBalance,
                           [this, id] { run(onBalanceItem(id), u"audit balance"_s); }});
        actions.push_back({u"auditDelete"_s, u"assets/icons/ic_delete_circle.svg"_s,
                           u"assets/icons/ic_delete_circle_disabled.svg"_s,
                           t().inventory().deleteAudit(), row->canDelete,
                           [this, id] { run(onDeleteItem(id), u"audit delete"_s); }});
        return actions;
      },
      0.38);
  // The cards are painted 16 units inside their rows.
  pane_->setRowInsets(qRound(16_w), qRound(16_w));
  // On the desktop the list takes the spare height and scrolls by itself; on the phone it gets no
  // stretch, as its height is set from its cards.
  contentColumn->addWidget(list_, phone ? 0 : 1);
  // The bar starts with default parameters; render() gives it the real page, total and size. Its
  // callbacks only ask the cubit for a load, so the shown page follows the state and not the
  // click.
  pagination_ = new PaginationWidget(
      PaginationParams{}, [this](int page) { run(deps_.audits->loadPage(page), u"audit page"_s); },
      [this](int size) { run(deps_.audits->changePageSize(size), u"audit page size"_s); });
  pagination_->setObjectName(u"auditPagination"_s);
  contentColumn->addWidget(pagination_);
  if (phone) {
    // The list takes its cards' whole height and the column scrolls; the column pulls down for
    // page 1 again from anywhere, the cards included; the cards fade in at 30 ms steps; the
    // paging bar stays after the cards, clear of the round add button when scrolled to the end.
    fadeStep_ = 30;
    // The list is as tall as its content on the phone, so the outer scroll area does the scrolling
    // and the list's own bars stay off.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The bar on a white face as the cards, inset as they are.
    pagination_->setAttribute(Qt::WA_StyledBackground);
    pagination_->setStyleSheet(
        u"QWidget#auditPagination { background: %1; border-radius: 10px; }"_s.arg(
            color(AppColors::surface).name()));
    const int inset = qRound(16_w);
    const int pad = qRound(12_w);
    pagination_->setContentsMargins(pad, pad, pad, pad);
    // The bar is taken out of the column so that it can go back inside a row with side margins.
    // removeWidget() detaches it from the layout without deleting it.
    contentColumn->removeWidget(pagination_);
    auto* pagingRow = new QHBoxLayout;
    pagingRow->setContentsMargins(inset, 0, inset, 0);
    pagingRow->addWidget(pagination_);
    contentColumn->addLayout(pagingRow);
    // With few cards the spare height goes below the paging bar, instead of being spread between
    // the widgets.
    contentColumn->addStretch(1);
    // Replaces the bottom margin set earlier: 8 + 136 = 144 design units, where 136 is the rise of
    // the round button, so the bar can scroll clear of it.
    contentColumn->setContentsMargins(0, qRound(12_w), 0, qRound(Scale::w(8 + kFabRise)));
    scroll_ = new QScrollArea;
    scroll_->setObjectName(u"auditScroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the scroll area size the column to its viewport; without it the column would keep its
    // own size and not follow the window.
    scroll_->setWidgetResizable(true);
    // The column takes the window's width: the paging bar folds to its narrow form instead of
    // widening the column past the window.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    scroll_->setWidget(content);
    scroll_->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    refresher_ = new PullToRefresh(
        scroll_, [this] { run(refresh(), u"audit refresh"_s); }, deps_.timers);
    refresher_->setObjectName(u"auditRefresher"_s);
    refresher_->pullFrom(list_->viewport());
    // A list view does not change its height when rows come or go, so the height is set again
    // after each kind of change in the row count.
    const auto fit = [this] { fitListToCards(); };
    connect(model_, &QAbstractItemModel::modelReset, this, fit);
    connect(model_, &QAbstractItemModel::rowsInserted, this, fit);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, fit);
    // Sets the height for the still empty model, as no signal has fired yet.
    fitListToCards();
    // The wrapper, not the bare column, becomes page 3, so the number used in render() holds on
    // both layouts.
    stack_->addWidget(refresher_);
  } else {
    stack_->addWidget(content);
  }
  column->addWidget(stack_, 1);

  ButtonOptions fabOptions;
  fabOptions.width = fabOptions.height = 56;
  fabOptions.radius = 28;
  SvgIcon::Options plus;
  plus.width = plus.height = 24;
  plus.tint = color(AppColors::surface);
  // The round button is a direct child of the screen and belongs to no layout; resizeEvent()
  // places it and raises it above the stack.
  fab_ = new ButtonContainer(
      new SvgIcon(u"assets/icons/ic_add.svg"_s, plus), [this] { openForm(std::nullopt); },
      fabOptions, nullptr, this);
  fab_->setObjectName(u"auditFab"_s);

  // The calls made while the header was being built returned early, as the list and paging bar
  // were not there yet. This is the first one that sets the order.
  rebuildTabOrder();

  connect(&query_, &TextController::changed, this, [this] {
    // The text is taken at the keystroke and copied into the delayed call. An emptied box sends an
    // empty string, not nullopt.
    const QString text = query_.text();
    debouncer_.debounce(kSearchKey, std::chrono::milliseconds(kSearchWaitMs), [this, text] {
      run(deps_.audits->fetchAudit(
              1, {.appendOnLoadMore = false,
                  .filterStringFn = [text] { return std::optional<QString>(text); }}),
          u"audit search"_s);
    });
  });

  bindState(this, *deps_.audits, [this](const AuditState&) { render(); });
  // The pickers show the filters the list was loaded with.
  bindSlice(
      this, *deps_.audits,
      [](const AuditState& s) { return std::pair(s.statusFilter, s.warehouseIdFilter); },
      [this](const auto&) { rebuildPickers(); });
  bindSlice(
      this, *deps_.inventory, [](const InventoryState& s) { return s.warehouses; },
      [this](const SharedList<WarehouseModel>& warehouses) {
        // Stored first, because the picker's options and the card rows are both built from this
        // member. The pane is refreshed last, once the model has its new rows.
        warehouses_ = warehouses;
        rebuildPickers();
        renderCards();
        pane_->refresh();
      });
  // Fills the labels created empty and renders the state the cubit already has, before the first
  // load is started.
  retranslate();
  afterFirstLayout(this, [this] { run(deps_.audits->loadPage(1), u"audit first load"_s); });
}

InventoryAuditScreen::~InventoryAuditScreen() = default;

// Builds the filter bar. It runs before the list exists, so nothing here may touch list_, model_
// or pagination_ without a null check.
QWidget* InventoryAuditScreen::buildHeader() {
  auto* header = new QWidget;
  header->setObjectName(u"auditHeader"_s);
  header->setAutoFillBackground(true);
  QPalette palette = header->palette();
  palette.setColor(QPalette::Window, color(AppColors::surface));
  header->setPalette(palette);
  // One row on the desktop; on the phone the search and the add button, the pickers under them.
  const bool phone = AppHandler::instance().isSmallDevice();
  auto* outer = new QVBoxLayout(header);
  outer->setContentsMargins(qRound(16_w), qRound(12_w), qRound(16_w), qRound(12_w));
  outer->setSpacing(qRound(8_w));
  auto* row = new QHBoxLayout;
  row->setSpacing(qRound(12_w));
  outer->addLayout(row);
  search_ = new SearchInputWidget(t().inventory().searchCode(), &query_);
  search_->setObjectName(u"auditSearch"_s);
  row->addWidget(search_, 2);
  // The pickers get a layout of their own so that rebuildPickers() can swap them without
  // disturbing the search box or the add button, on either arrangement.
  pickers_ = new QHBoxLayout;
  pickers_->setSpacing(qRound(12_w));
  if (phone)
    outer->addLayout(pickers_);
  else
    row->addLayout(pickers_, 2);
  rebuildPickers();
  auto* plusLabel = new QWidget;
  auto* plusRow = new QHBoxLayout(plusLabel);
  plusRow->setContentsMargins(qRound(12_w), 0, qRound(12_w), 0);
  SvgIcon::Options plus;
  plus.width = plus.height = 20;
  plus.tint = color(AppColors::surface);
  plusRow->addWidget(new SvgIcon(u"assets/icons/ic_add.svg"_s, plus));
  title_ = new ThemedLabel(QString(), TextRole::labelLarge, color(AppColors::surface));
  plusRow->addWidget(title_);
  ButtonOptions addOptions;
  addOptions.height = 40;
  add_ = new ButtonContainer(
      plusLabel, [this] { openForm(std::nullopt); }, addOptions);
  add_->setObjectName(u"auditAdd"_s);
  row->addWidget(add_);
  if (phone) {
    // The phone's add button is the icon alone: the search keeps the row's width.
    title_->hide();
    // With its text hidden the button would have no name for a screen reader, so the name is set
    // on the button itself.
    add_->setAccessibleName(t().inventory().invMenuInventoryAudit());
  }
  return header;
}

// Creates the four figures. Their index is shared with the labels in retranslate() and the counts
// in render(): 0 total, 1 draft, 2 success, 3 balanced. A change of order has to be made in all
// three.
QWidget* InventoryAuditScreen::buildSummary() {
  auto* bar = new QWidget;
  bar->setObjectName(u"auditSummary"_s);
  // Four figures side by side; two by two on the phone.
  const bool phone = AppHandler::instance().isSmallDevice();
  auto* row = new QGridLayout(bar);
  row->setContentsMargins(qRound(16_w), 0, qRound(16_w), 0);
  row->setSpacing(qRound(phone ? 8_w : 12_w));
  const char* names[4] = {"summaryTotal", "summaryDraft", "summarySuccess", "summaryBalanced"};
  // These statuses only choose the colours here; the total has no status of its own and takes
  // those of success.
  const std::optional<StatusAuditEnum> statuses[4] = {
      StatusAuditEnum::success, StatusAuditEnum::draft, StatusAuditEnum::success,
      StatusAuditEnum::balance};
  for (int i = 0; i < 4; ++i) {
    const AuditStatusColors colours = auditStatusColors(statuses[i]);
    auto* chip = new QWidget;
    chip->setObjectName(QString::fromLatin1(names[i]));
    chip->setAttribute(Qt::WA_StyledBackground);
    // The selector names the chip, so the background and rounded corners do not spread to the icon
    // and labels inside it.
    chip->setStyleSheet(u"QWidget#%1 { background: %2; border-radius: 10px; }"_s.arg(
        QString::fromLatin1(names[i]), QColor::fromRgba(colours.tint).name()));
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(qRound(12_w), qRound(10_w), qRound(12_w), qRound(10_w));
    SvgIcon::Options icon;
    icon.width = icon.height = 20;
    icon.tint = color(colours.hue);
    chipRow->addWidget(new SvgIcon(u"assets/icons/ic_inventory_audit.svg"_s, icon));
    summaryLabels_[i] = new ThemedLabel(QString(), TextRole::bodyMedium, color(colours.text));
    chipRow->addWidget(summaryLabels_[i], 1);
    summaryCounts_[i] = new ThemedLabel(u"0"_s, TextRole::titleMedium, color(colours.text));
    summaryCounts_[i]->setObjectName(QString::fromLatin1(names[i]) + u"Count"_s);
    chipRow->addWidget(summaryCounts_[i]);
    // On the phone i / 2 is the row and i % 2 the column, so figure 2 lands at row 1, column 0 and
    // figure 3 at row 1, column 1.
    if (phone)
      row->addWidget(chip, i / 2, i % 2);
    else
      row->addWidget(chip, 0, i);
  }
  return bar;
}

// Replaces both pickers with new ones built from the current filters, warehouses and translations.
// It runs when the header is built, when a filter in the state changes and when the warehouses
// change.
void InventoryAuditScreen::rebuildPickers() {
  if (!pickers_) return;
  const AuditState& state = deps_.audits->state();
  // The focus is noted before the old pickers go and given to their replacements at the end;
  // otherwise a keyboard user would lose their place after choosing a filter.
  const bool statusFocused = statusPicker_ && statusPicker_->field()->hasFocus();
  const bool warehouseFocused = warehousePicker_ && warehousePicker_->field()->hasFocus();
  for (SelectBottomSheetWidget* old : {statusPicker_, warehousePicker_})
    if (old) {
      pickers_->removeWidget(old);
      old->hide();
      // Deletion is deferred because this can run inside the old picker's own onChanged: the
      // choice changes the filter in the state, and that rebuilds the pickers. Hiding it at once
      // keeps it from showing until the event loop deletes it.
      old->deleteLater();
    }
  SelectBottomSheetOptions status;
  status.hintText = t().inventory().selectStatus();
  for (const StatusAuditEnum s :
       {StatusAuditEnum::draft, StatusAuditEnum::success, StatusAuditEnum::balance})
    status.options.push_back({title(s), value(s)});
  if (state.statusFilter) status.value = value(*state.statusFilter);
  status.clearable = true;
  status.onChanged = [this](const QVariant& picked) {
    const std::optional<StatusAuditEnum> chosen = statusOfWire(picked);
    // Only the status is passed, as a function, so that clearing can be told apart from leaving
    // alone: a function returning nullopt removes the filter, while one not given keeps it.
    run(deps_.audits->fetchAudit(
            1, {.appendOnLoadMore = false, .statusFn = [chosen] { return chosen; }}),
        u"audit status"_s);
  };
  statusPicker_ = new SelectBottomSheetWidget(std::move(status));
  statusPicker_->setObjectName(u"auditStatusPicker"_s);
  statusPicker_->field()->setObjectName(u"auditStatusField"_s);

  SelectBottomSheetOptions warehouse;
  warehouse.hintText = t().inventory().selectWarehouse();
  // Before the warehouses arrive the picker has no options; the binding in the constructor
  // rebuilds it when they do.
  if (warehouses_)
    for (const WarehouseModel& w : *warehouses_)
      warehouse.options.push_back({w.name.value_or(QString()), w.id.value_or(QString())});
  if (state.warehouseIdFilter) warehouse.value = *state.warehouseIdFilter;
  warehouse.clearable = true;
  warehouse.onChanged = [this](const QVariant& picked) {
    const std::optional<QString> chosen =
        picked.isValid() ? std::optional(picked.toString()) : std::nullopt;
    run(deps_.audits->fetchAudit(
            1, {.appendOnLoadMore = false, .warehouseIdFn = [chosen] { return chosen; }}),
        u"audit warehouse"_s);
  };
  warehousePicker_ = new SelectBottomSheetWidget(std::move(warehouse));
  warehousePicker_->setObjectName(u"auditWarehousePicker"_s);
  warehousePicker_->field()->setObjectName(u"auditWarehouseField"_s);
  pickers_->addWidget(statusPicker_, 1);
  pickers_->addWidget(warehousePicker_, 1);
  // The new fields are not part of the tab chain yet, so it is set again after each swap.
  rebuildTabOrder();
  if (statusFocused) statusPicker_->field()->setFocus();
  if (warehouseFocused) warehousePicker_->field()->setFocus();
}

// Chains the controls from the search box to the paging bar. The pickers need no check of their
// own: buildHeader() creates them before add_, so a set add_ means they exist.
void InventoryAuditScreen::rebuildTabOrder() {
  if (!search_ || !add_ || !list_ || !pagination_) return;
  QWidget* chain[] = {search_->field()->input(),
                      statusPicker_->field(),
                      warehousePicker_->field(),
                      add_,
                      list_,
                      pagination_};
  // setTabOrder() links two widgets at a time, so the six widgets take five calls, each starting
  // from the widget the last one ended with.
  for (std::size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
}

// Shows the cubit's current state. The spinner and the error page appear only while there are no
// rows: with 20 audits loaded, a reload or a failed load stays on page 3 and keeps the cards in
// view.
void InventoryAuditScreen::render() {
  const AuditState& state = deps_.audits->state();
  const bool empty = state.auditList->empty();
  int page = 3;
  if (state.status == AuditStatus::loading && empty)
    page = 0;
  else if (state.status == AuditStatus::failure && empty)
    page = 1;
  else if (empty)
    page = 2;
  stack_->setCurrentIndex(page);
  errorText_->setText(state.errorMessage.value_or(t().inventory().error()));
  // The first figure is the total held in the state; the other three count the audits in the
  // loaded list. With a total of 45 and 20 loaded, of which 5 are drafts, the bar shows 45 and 5.
  int counts[4] = {state.total, 0, 0, 0};
  for (const AuditModel& audit : *state.auditList) {
    if (audit.status == StatusAuditEnum::draft) ++counts[1];
    if (audit.status == StatusAuditEnum::success) ++counts[2];
    if (audit.status == StatusAuditEnum::balance) ++counts[3];
  }
  for (int i = 0; i < 4; ++i) summaryCounts_[i]->setText(QString::number(counts[i]));
  pagination_->setParams({.currentPage = state.pageIndex,
                          .totalItems = state.total,
                          .pageSize = state.pageSize,
                          .isLoading = state.status == AuditStatus::loading});
  renderCards();
}

// Rebuilds the card rows from the audits and the warehouses, so it runs after a change in either.
// Until the warehouses arrive the rows are made with the shared empty list.
void InventoryAuditScreen::renderCards() {
  if (!model_) return;
  const AuditState& state = deps_.audits->state();
  std::vector<AuditCardRow> rows;
  rows.reserve(state.auditList->size());
  static const std::vector<WarehouseModel> none;
  for (const AuditModel& audit : *state.auditList)
    rows.push_back(auditCardRow(audit, warehouses_ ? *warehouses_ : none));
  model_->setRows(makeSharedList(std::move(rows)));
}

// Sets the texts of labels that outlive a language change. It ends with render() because the error
// page falls back to a translated text when the state carries no message.
void InventoryAuditScreen::retranslate() {
  title_->setText(t().inventory().invMenuInventoryAudit());
  retry_->label()->setText(t().common().retry());
  emptyText_->setText(t().inventory().noData());
  summaryLabels_[0]->setText(t().inventory().invMenuInventoryAudit());
  summaryLabels_[1]->setText(t().inventory().draft());
  summaryLabels_[2]->setText(t().inventory().success());
  summaryLabels_[3]->setText(t().inventory().balanced());
  render();
}

QWidget* InventoryAuditScreen::firstFocus() {
  return search_->field();
}

// The button sits 24 units from the right edge and 24 + 56 units from the bottom, the 56 leaving
// room for the paging bar. At a scale of 1 and a height of 800 its top is at 800 - 56 - 24 - 56 =
// 664, which is the rise of 136 that the phone's bottom margin counts on.
void InventoryAuditScreen::resizeEvent(QResizeEvent* event) {
  ScreenBase::resizeEvent(event);
  const int margin = qRound(24_w);
  fab_->adjustSize();
  fab_->move(width() - fab_->width() - margin, height() - fab_->height() - margin - qRound(56_w));
  fab_->raise();
  // The insets are rounded from scaled units, so they are worked out again with the new size.
  pane_->setRowInsets(qRound(16_w), qRound(16_w));
}

bool InventoryAuditScreen::eventFilter(QObject* watched, QEvent* event) {
  // On the phone a card reached by keys scrolls into sight once the list has moved to it (a
  // press does not: the column would jump under a finger starting a drag).
  if (scroll_ && watched == list_ &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusIn))
    QMetaObject::invokeMethod(
        this, [this] { showCard(list_->currentIndex()); }, Qt::QueuedConnection);
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    // Enter opens the current card and is consumed, so the list does not act on it as well. While
    // the row's action pane is open the key passes through.
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        list_->currentIndex().isValid() && !pane_->isOpen()) {
      if (const auto* row =
              list_->currentIndex().data(AuditCardRowRole).value<const AuditCardRow*>())
        openDetail(row->id);
      return true;
    }
  }
  return ScreenBase::eventFilter(watched, event);
}

// Opens a route over this screen and waits for it to close. The settings are taken by value
// because they must outlive the caller, which does not wait. The page index is read after the
// wait, so the page reloaded is the one current at that time; if the screen is gone nothing is
// loaded.
QCoro::Task<> InventoryAuditScreen::openOver(RouteSettings settings) {
  QPointer<InventoryAuditScreen> self(this);
  auto audits = deps_.audits;
  // A given openRoute replaces the section's own navigation; without one the route is pushed on
  // the section.
  if (deps_.openRoute) {
    co_await deps_.openRoute(this, std::move(settings));
  } else {
    co_await deps_.section.push<bool>(std::move(settings));
  }
  // Whatever happened there, the current page with its filters again.
  if (self) co_await audits->loadPage(audits->state().pageIndex);
}

void InventoryAuditScreen::openDetail(const QString& id) {
  run(openOver(RouteSettings{InventoryRouteName::auditDetail, InventoryAuditDetailArgs{id}}),
      u"audit detail"_s);
}

// Without an id the form starts a new audit; with one it edits that audit.
void InventoryAuditScreen::openForm(std::optional<QString> id) {
  run(openOver(
          RouteSettings{InventoryRouteName::auditModify, InventoryAuditModifyArgs{std::move(id)}}),
      u"audit form"_s);
}

// Asks, runs the call under the loading overlay, then reports. The first parameter is a reference
// used across several waits, so the caller must keep the object alive and co_await this coroutine,
// as the two callers do with a local; passing a temporary to an unawaited call would leave it
// dangling.
QCoro::Task<> InventoryAuditScreen::confirmAndRun(const Confirmable& what, QString id) {
  QPointer<InventoryAuditScreen> self(this);
  auto audits = deps_.audits;
  bool confirmed = false;
  // The flag changes only if the dialog runs the confirm callback, so cancelling or dismissing it
  // leaves false and nothing is sent.
  co_await handleConfirmDialog(this, what.message, [&confirmed] { confirmed = true; },
                               {.title = what.title, .cancelLabel = t().common().cancel()});
  if (!self || !confirmed) co_return;
  showLoading();
  // Stays false when the call throws, so an exception is logged and then ends in the same failure
  // toast as a call that returns false.
  bool done = false;
  try {
    done = co_await what.call(*audits, std::move(id));
  } catch (const std::exception& error) {
    logger().e(u"InventoryAuditScreen"_s, QString::fromUtf8(error.what()));
  }
  // The screen may have been destroyed during the call; the overlay and the toast both need it, so
  // this check comes before them.
  if (!self) co_return;
  hideLoading();
  if (done) {
    // Not awaited, so the success toast appears without waiting for the reload. The list restarts
    // at page 1 with its filters kept.
    unawaited(audits->fetchAudit(1, {.appendOnLoadMore = false}));
    ToastContainer::showSuccess(this, what.success, t().inventory().success());
  } else {
    ToastContainer::showError(this, what.failure, t().inventory().error());
  }
}

QCoro::Task<> InventoryAuditScreen::onDeleteItem(QString id) {
  // A local of this coroutine, so it lives in its frame until the awaited confirmAndRun() has
  // finished with it.
  const Confirmable what{
      t().inventory().deleteAudit(), t().inventory().confirmDeleteAudit(),
      [](AuditCubit& audits, QString which) { return audits.onDeleteAudit(std::move(which)); },
      t().inventory().deleteSuccessfully(), t().inventory().deleteFailed()};
  co_await confirmAndRun(what, std::move(id));
}

QCoro::Task<> InventoryAuditScreen::onBalanceItem(QString id) {
  // Balancing takes the same path as deleting and differs only in its texts and the cubit call.
  const Confirmable what{
      t().inventory().balanceAudit(), t().inventory().confirmBalanceAudit(),
      [](AuditCubit& audits, QString which) { return audits.onBalanceAudit(std::move(which)); },
      t().inventory().balanceSuccessfully(), t().inventory().balanceFailed()};
  co_await confirmAndRun(what, std::move(id));
}

// Registers the list page for the audit route. The audit cubit is handed in by the route, while
// the inventory cubit comes from the service locator. No openRoute is given, so detail and form
// open through the section.
void registerAuditListPage(InventoryRoutes& routes) {
  routes.setPage<AuditCubit>(InventoryRouteName::audit,
                             [](std::shared_ptr<AuditCubit> audits, const InventorySection& section,
                                const RouteSettings&) -> QWidget* {
                               return new InventoryAuditScreen(
                                   {.audits = std::move(audits),
                                    .inventory = ServiceLocator::instance().get<InventoryCubit>(),
                                    .section = section});
                             });
}

// Run by the pull gesture. The indicator is held in a QPointer because it may be destroyed with
// the screen during the fetch, and it is told to finish only after the fetch has ended.
QCoro::Task<> InventoryAuditScreen::refresh() {
  QPointer<PullToRefresh> pull(refresher_);
  // Page 1 with the filters in force, the list replaced.
  co_await deps_.audits->fetchAudit(1, {.appendOnLoadMore = false});
  if (pull) pull->controller()->refreshCompleted();
}

// Makes the phone's list as tall as its cards. The first row's height stands for them all: 8 rows
// of 120 pixels and no frame give 960. An empty model has no row to measure and leaves only the
// frame.
void InventoryAuditScreen::fitListToCards() {
  const int rows = model_->rowCount();
  const int height = rows > 0 ? rows * list_->sizeHintForRow(0) : 0;
  list_->setFixedHeight(height + 2 * list_->frameWidth());
}

// Scrolls the phone's column to a card; the desktop has no scroll_ and returns at once. The card's
// position is in the list's viewport, so it is mapped to the scrolled column first. The vertical
// margin is a full card height around the centre: a 120 pixel card centred at 600 asks for 480 to
// 720, half a card more than its own edges on both sides.
void InventoryAuditScreen::showCard(const QModelIndex& index) {
  if (!scroll_ || !index.isValid()) return;
  const QRect card = list_->visualRect(index);
  const QPoint centre = list_->viewport()->mapTo(scroll_->widget(), card.center());
  scroll_->ensureVisible(centre.x(), centre.y(), 0, card.height());
}

// True from a model reset until the fade timer stops itself, which is slightly after the last card
// has become opaque.
bool InventoryAuditScreen::cardsFading() const {
  return fadeTick_ && fadeTick_->isActive();
}

}  // namespace zelmora
