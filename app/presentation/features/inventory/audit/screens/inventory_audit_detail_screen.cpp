/*
 * Shows one stock take and lets the user open its form or balance it. The constructor builds
 * widgets without data, then binds the audit cubit and the warehouse and unit lists of the
 * inventory cubit; a change in any of them ends in render(), which refills the page from the
 * cubit's state. Open lines are remembered in expanded_ by row key, so they outlast each rebuild
 * of the rows. The buttons start openForm() and balanceItem() through run(), and both coroutines
 * check after a wait that the page still exists.
 */
#include "app/presentation/features/inventory/audit/screens/inventory_audit_detail_screen.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/audit/bloc/audit_detail_cubit.h"
#include "app/presentation/features/inventory/audit/widgets/inv_audit_item_widget.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

// Totals in the theme's orange deepened for their light-orange box.
constexpr QRgb kTotalsFace = 0xFFFFF2EB;

// A missing date is formatted as the current time. Only the creation date can reach that fallback,
// since render() asks for the balance date after finding it set.
QString detailDate(const std::optional<DateTime>& at) {
  return DateTimeUtils::getDate(at.value_or(DateTimeUtils::now()),
                                {.format = u"MM/dd/yyyy, HH:mm"_s});
}

// The style rule selects by object name, so the white rounded face does not spread to the widgets
// inside. The card takes over the layout and its widgets, and has no parent itself until the
// caller adds it to a layout.
QWidget* whiteCard(QLayout* inside, const QString& name) {
  auto* card = new QWidget;
  card->setObjectName(name);
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(u"QWidget#%1 { background: white; border-radius: 12px; }"_s.arg(name));
  card->setLayout(inside);
  return card;
}

}  // namespace

InventoryAuditDetailScreen::InventoryAuditDetailScreen(InventoryAuditDetailScreenDeps deps,
                                                       QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"inventoryAuditDetailScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  SvgIcon::Options penIcon;
  penIcon.width = penIcon.height = 24;
  penIcon.tint = color(AppColors::primary);
  ButtonOptions penOptions;
  penOptions.compact = true;
  penOptions.width = penOptions.height = 44;
  penOptions.background = Qt::transparent;
  pen_ = new ButtonContainer(
      new SvgIcon(u"assets/icons/ic_pencil.svg"_s, penIcon),
      [this] { run(openForm(), u"audit form"_s); }, penOptions);
  pen_->setObjectName(u"auditDetailPen"_s);
  pen_->setAccessibleName(t().common().edit());
  TabletAppBarOptions bar;
  bar.trailing = pen_;
  appBar_ = new TabletAppBar(t().inventory().inventoryCheckSheet(), bar);
  column->addWidget(appBar_);

  body_ = new QWidget;
  body_->setObjectName(u"auditDetailBody"_s);
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(qRound(16_w), qRound(16_w), qRound(16_w), qRound(8_w));
  bodyColumn->setSpacing(qRound(12_w));

  auto* header = new QGridLayout;
  header->setContentsMargins(qRound(16_w), qRound(16_w), qRound(16_w), qRound(16_w));
  header->setHorizontalSpacing(qRound(24_w));
  name_ = new ThemedLabel(QString(), TextRole::titleMedium);
  name_->setObjectName(u"auditDetailName"_s);
  created_ = new ThemedLabel(QString(), TextRole::bodyMedium, color(AppColors::secondaryText));
  created_->setObjectName(u"auditDetailCreated"_s);
  badge_ = new ThemedLabel(QString(), TextRole::labelMedium);
  badge_->setObjectName(u"auditDetailBadge"_s);
  header->addWidget(name_, 0, 0, 1, 2);
  header->addWidget(created_, 1, 0, 1, 2);
  header->addWidget(badge_, 0, 2, Qt::AlignRight | Qt::AlignTop);
  // Caption and date sit in a box of their own so that render() can hide both at once.
  balanceBox_ = new QWidget;
  auto* balanceColumn = new QVBoxLayout(balanceBox_);
  balanceColumn->setContentsMargins(0, qRound(12_w), 0, 0);
  balanceCaption_ =
      new ThemedLabel(QString(), TextRole::bodySmall, color(AppColors::secondaryText));
  balanceDate_ = new ThemedLabel(QString(), TextRole::titleSmall);
  balanceDate_->setObjectName(u"auditDetailBalanceDate"_s);
  balanceColumn->addWidget(balanceCaption_);
  balanceColumn->addWidget(balanceDate_);
  header->addWidget(balanceBox_, 2, 0);
  auto* warehouseBox = new QWidget;
  auto* warehouseColumn = new QVBoxLayout(warehouseBox);
  warehouseColumn->setContentsMargins(0, qRound(12_w), 0, 0);
  warehouseCaption_ =
      new ThemedLabel(QString(), TextRole::bodySmall, color(AppColors::secondaryText));
  warehouse_ = new ThemedLabel(QString(), TextRole::titleSmall);
  warehouse_->setObjectName(u"auditDetailWarehouse"_s);
  warehouseColumn->addWidget(warehouseCaption_);
  warehouseColumn->addWidget(warehouse_);
  header->addWidget(warehouseBox, 2, 1);
  header->setColumnStretch(1, 1);
  bodyColumn->addWidget(whiteCard(header, u"auditDetailHeaderCard"_s));

  auto* linesColumn = new QVBoxLayout;
  linesColumn->setContentsMargins(0, qRound(8_w), 0, qRound(12_w));
  linesColumn->setSpacing(0);
  auto* headingRow = new QHBoxLayout;
  headingRow->setContentsMargins(qRound(40_w), qRound(8_w), qRound(16_w), qRound(8_w));
  for (int i = 0; i < 4; ++i) {
    headings_[i] =
        new ThemedLabel(QString(), TextRole::labelMedium, color(AppColors::secondaryText));
    if (i > 0) headings_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Stretches of 4, 2, 2 and 2 give the name column four tenths of the width to share and each
    // figure two tenths.
    headingRow->addWidget(headings_[i], i == 0 ? 4 : 2);
  }
  linesColumn->addLayout(headingRow);
  lines_ = new QListView;
  lines_->setObjectName(u"auditDetailLines"_s);
  lines_->setFrameShape(QFrame::NoFrame);
  lines_->setSelectionMode(QAbstractItemView::NoSelection);
  lines_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  lines_->setStyleSheet(u"QListView { background: transparent; }"_s);
  model_ = newAuditDetailLineModel(this);
  lines_->setModel(model_);
  lines_->setItemDelegate(new AuditDetailLineDelegate(lines_));
  // Key presses go to the focused list, not to this page; the filter lets eventFilter() see them
  // first.
  lines_->installEventFilter(this);
  connect(lines_, &QListView::clicked, this,
          [this](const QModelIndex& index) { toggle(index.row()); });
  linesColumn->addWidget(lines_, 1);
  auto* totalsBox = new QWidget;
  totalsBox->setObjectName(u"auditDetailTotals"_s);
  totalsBox->setAttribute(Qt::WA_StyledBackground);
  // name() leaves the alpha out, so 0xFFFFF2EB becomes "#fff2eb" in the style sheet.
  totalsBox->setStyleSheet(
      u"QWidget#auditDetailTotals { background: %1; border-radius: 8px; }"_s.arg(
          QColor::fromRgba(kTotalsFace).name()));
  auto* totalsGrid = new QGridLayout(totalsBox);
  totalsGrid->setContentsMargins(qRound(16_w), qRound(10_w), qRound(16_w), qRound(10_w));
  // Index 0 is the actual quantity and 1 the difference; render() and retranslate() fill the
  // labels by the same indexes.
  for (int i = 0; i < 2; ++i) {
    totalLabels_[i] = new ThemedLabel(QString(), TextRole::bodyMedium, color(AppColors::text));
    totals_[i] = new ThemedLabel(QString(), TextRole::titleSmall, color(AppColors::primary));
    totals_[i]->setObjectName(i == 0 ? u"auditDetailTotalActual"_s
                                     : u"auditDetailTotalDifference"_s);
    totals_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalsGrid->addWidget(totalLabels_[i], i, 0);
    totalsGrid->addWidget(totals_[i], i, 1);
  }
  auto* totalsMargin = new QHBoxLayout;
  totalsMargin->setContentsMargins(qRound(16_w), qRound(8_w), qRound(16_w), 0);
  totalsMargin->addWidget(totalsBox);
  linesColumn->addLayout(totalsMargin);
  bodyColumn->addWidget(whiteCard(linesColumn, u"auditDetailLineCard"_s), 1);
  column->addWidget(body_, 1);

  auto* bottom = new QWidget;
  bottom->setObjectName(u"auditDetailBottomBar"_s);
  auto* bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(qRound(16_w), qRound(12_w), qRound(16_w), qRound(12_w));
  bottomRow->setSpacing(qRound(16_w));
  ButtonOptions cancelOptions;
  cancelOptions.height = 48;
  cancelOptions.background = color(AppColors::disabled);
  cancelLabel_ = new ThemedLabel(QString(), TextRole::titleSmall, color(AppColors::text));
  cancel_ = new ButtonContainer(
      cancelLabel_,
      [this] {
        // Leaves the page only when there is one beneath it to return to; otherwise the press does
        // nothing.
        if (Navigator* navigator = Navigator::of(this); navigator && navigator->canPop())
          navigator->pop();
      },
      cancelOptions);
  cancel_->setObjectName(u"auditDetailCancel"_s);
  ButtonOptions balanceOptions;
  balanceOptions.height = 48;
  balanceLabel_ = new ThemedLabel(QString(), TextRole::titleSmall, color(AppColors::surface));
  balance_ = new ButtonContainer(
      balanceLabel_, [this] { run(balanceItem(), u"audit balance"_s); }, balanceOptions);
  balance_->setObjectName(u"auditDetailBalance"_s);
  bottomRow->addWidget(cancel_, 1);
  bottomRow->addWidget(balance_, 1);
  column->addWidget(bottom);

  setTabOrder(pen_, lines_);
  setTabOrder(lines_, cancel_);
  setTabOrder(cancel_, balance_);

  // Binding comes after the widgets are built, because render() writes to them.
  bindState(this, *deps_.audit, [this](const AuditDetailState&) { render(); });
  // The warehouses take part in checkCanModify() and checkCanBalance(), so a list that arrives
  // after the take must render again to settle the pen and the balance button.
  bindSlice(
      this, *deps_.inventory, [](const InventoryState& s) { return s.warehouses; },
      [this](const SharedList<WarehouseModel>& w) {
        warehouses_ = w;
        render();
      });
  bindSlice(
      this, *deps_.inventory, [](const InventoryState& s) { return s.units; },
      [this](const SharedList<UnitModel>& units) {
        units_ = units;
        render();
      });
  // The captions were created empty; this fills them and ends in render(), so the page is
  // consistent before the load starts.
  retranslate();
  const QString id = deps_.auditId;
  // The request waits for the first layout, and the id is copied into the callback so that it does
  // not depend on deps_ by then.
  afterFirstLayout(this, [this, id] { run(deps_.audit->getInventoryAudit(id), u"audit load"_s); });
}

InventoryAuditDetailScreen::~InventoryAuditDetailScreen() = default;

// Reads the cubit's current state instead of taking an argument, so its callers may come in any
// order. Visibility and permissions are settled before the early return: without a take the body
// and the pen are hidden and balancing is inactive.
void InventoryAuditDetailScreen::render() {
  // balance_ is the last member widget the constructor makes, so a null one means that the page is
  // still being built.
  if (!balance_) return;
  const AuditDetailState& state = deps_.audit->state();
  // Stands in for a list that has not arrived. It is static because `shared` is a reference and
  // needs something lasting to bind to, which also spares a copy of the warehouses.
  static const std::vector<WarehouseModel> none;
  const std::vector<WarehouseModel>& shared = warehouses_ ? *warehouses_ : none;
  const bool held = state.audit.has_value();
  body_->setVisible(held);
  // `held` is tested first because *state.audit must not be read while the optional is empty.
  pen_->setVisible(held && checkCanModify(*state.audit, shared));
  const bool canBalance = held && checkCanBalance(*state.audit, shared);
  balance_->setInactive(!canBalance);
  balanceLabel_->setTextColor(color(canBalance ? AppColors::surface : AppColors::disabledLabel));
  if (!held) {
    // Drops the rows of a take shown earlier, then leaves before the code below dereferences the
    // missing one.
    model_->setRows(makeSharedList<AuditDetailLineRow>());
    return;
  }
  const InventoryAuditModel& audit = *state.audit;
  name_->setText(audit.name.value_or(QString()));
  created_->setText(t().inventory().createdAtValue({.value = detailDate(audit.createdAt)}));
  // A take without a known status has no badge at all, rather than an empty coloured one.
  const std::optional<StatusAuditEnum> status = auditStatusOf(audit);
  badge_->setVisible(status.has_value());
  if (status) {
    const AuditStatusColors colours = auditStatusColors(status);
    badge_->setText(title(*status));
    badge_->setTextColor(color(colours.text));
    badge_->setStyleSheet(
        u"color: %1; background: %2; border-radius: 10px; padding: 4px 10px;"_s.arg(
            QColor::fromRgba(colours.text).name(), QColor::fromRgba(colours.tint).name()));
  }
  // An unset status compares unequal to `balance`, so the box needs both that status and a stored
  // date.
  const bool showBalance = status == StatusAuditEnum::balance && audit.balanceDate;
  balanceBox_->setVisible(showBalance);
  if (showBalance) balanceDate_->setText(detailDate(audit.balanceDate));
  warehouse_->setText(audit.warehouse ? audit.warehouse->name.value_or(QString()) : QString());
  std::vector<AuditDetailLineRow> rows =
      auditDetailRows(audit, *state.ingredientQuantities, units_ ? units_.get() : nullptr);
  // The rows are made afresh on each render, so the open ones are found again by key. A remembered
  // key whose row has gone, or can no longer be expanded, has no effect.
  for (AuditDetailLineRow& row : rows) row.expanded = row.expandable && expanded_.contains(row.key);
  model_->setRows(makeSharedList(std::move(rows)));
  // An opened row may need another height than a closed one, so the view is made to lay out its
  // rows again.
  lines_->doItemsLayout();
  const AuditDetailTotals totals = auditDetailTotals(audit);
  totals_[0]->setText(totals.actual);
  totals_[1]->setText(totals.difference);
}

// Opens or closes one line; clicks and the keyboard both end here. A row number outside the list,
// or a line that cannot be expanded, is ignored.
void InventoryAuditDetailScreen::toggle(int row) {
  const auto& rows = model_->rows();
  if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return;
  const AuditDetailLineRow& line = (*rows)[static_cast<std::size_t>(row)];
  if (!line.expandable) return;
  // remove() returns true only when the key was present, so one call both tests and closes. The
  // first toggle of a key finds nothing to remove and inserts it; the second removes it again.
  if (!expanded_.remove(line.key)) expanded_.insert(line.key);
  // Only this row changes: the other 1,999 rows of a large take are not made again.
  std::vector<AuditDetailLineRow> next(*rows);
  // The flag is read from expanded_, the same set render() uses, so the next full rebuild shows
  // the row the same way.
  next[static_cast<std::size_t>(row)].expanded = expanded_.contains(line.key);
  // Replacing the rows may clear the view's current index, so it is noted beforehand. Without it
  // the keyboard would lose its place and eventFilter() would find no row for the next press.
  const QModelIndex current = lines_->currentIndex();
  // `line` refers into the list being replaced, so it must not be read after this call.
  model_->setRows(makeSharedList(std::move(next)));
  lines_->doItemsLayout();
  // Only the row number is carried over; the index itself is asked from the model again, since an
  // old one may not survive the change of rows.
  if (current.isValid()) lines_->setCurrentIndex(model_->index(current.row()));
}

// Sets the fixed captions only. Texts that mix words with data, such as the creation date and the
// status title, are written by render(), which is why it has to follow.
void InventoryAuditDetailScreen::retranslate() {
  headings_[0]->setText(t().inventory().productName());
  headings_[1]->setText(t().inventory().inStock());
  headings_[2]->setText(t().inventory().actualQuantity());
  headings_[3]->setText(t().inventory().differenceValue());
  totalLabels_[0]->setText(t().inventory().totalActualQty());
  totalLabels_[1]->setText(t().inventory().totalDifferenceQty());
  balanceCaption_->setText(t().inventory().balanceDate());
  warehouseCaption_->setText(t().inventory().warehouse());
  cancelLabel_->setText(t().common().cancel());
  balanceLabel_->setText(t().inventory().balance());
  render();
}

// Space, Return and Enter toggle the current row. Returning true keeps the press from the list's
// own handling; other keys, or a press without a current row, go on to the base class.
bool InventoryAuditDetailScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lines_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
         key->key() == Qt::Key_Enter) &&
        lines_->currentIndex().isValid()) {
      toggle(lines_->currentIndex().row());
      return true;
    }
  }
  return ScreenBase::eventFilter(watched, event);
}

// The cubit and the id are copied into locals before the wait, because the page may be destroyed
// while the form is open.
QCoro::Task<> InventoryAuditDetailScreen::openForm() {
  QPointer<InventoryAuditDetailScreen> self(this);
  auto audit = deps_.audit;
  const QString id = deps_.auditId;
  RouteSettings settings{InventoryRouteName::auditModify, InventoryAuditModifyArgs{id}};
  // An opener given by the caller takes precedence over the section's own navigation. The value
  // the section's push yields is not used.
  if (deps_.openRoute)
    co_await deps_.openRoute(this, std::move(settings));
  else
    co_await deps_.section.push<bool>(std::move(settings));
  // The take is read again whether or not the form saved anything. `audit` keeps the cubit alive
  // through this second wait even if the page goes away meanwhile.
  if (self) co_await audit->getInventoryAudit(id);
}

// Asks, sends the balance and reports the outcome. `self` is checked after each wait, since a page
// closed in the meantime must not be touched through `this`.
QCoro::Task<> InventoryAuditDetailScreen::balanceItem() {
  QPointer<InventoryAuditDetailScreen> self(this);
  auto audit = deps_.audit;
  // Stays false unless the dialog runs the confirm callback. It lives in the coroutine's frame, so
  // the reference holds for as long as the dialog is awaited.
  bool confirmed = false;
  co_await handleConfirmDialog(
      this, t().inventory().confirmBalanceAudit(), [&confirmed] { confirmed = true; },
      {.title = t().inventory().balanceAudit(), .cancelLabel = t().common().cancel()});
  if (!self || !confirmed) co_return;
  showLoading();
  const bool done = co_await audit->updateBalanceAudit(deps_.auditId);
  if (!self) co_return;
  // The loading state ends before either toast, on success and on failure alike.
  hideLoading();
  if (done)
    ToastContainer::showSuccess(this, t().inventory().balanceSuccessfully(),
                                t().inventory().success());
  else
    ToastContainer::showError(this, t().inventory().balanceFailed(), t().inventory().error());
}

// A route without arguments of the expected type yields no page, as there would be no id to load.
// The audit cubit is handed in by the route table, while the inventory cubit comes from the
// service locator.
void registerAuditDetailPage(InventoryRoutes& routes) {
  routes.setPage<AuditDetailCubit>(
      InventoryRouteName::auditDetail,
      [](std::shared_ptr<AuditDetailCubit> audit, const InventorySection& section,
         const RouteSettings& settings) -> QWidget* {
        const auto* args = routeArgument<InventoryAuditDetailArgs>(settings);
        if (!args) return nullptr;
        return new InventoryAuditDetailScreen(
            {.auditId = args->id,
             .audit = std::move(audit),
             .inventory = ServiceLocator::instance().get<InventoryCubit>(),
             .section = section});
      });
}

}  // namespace zelmora
