/*
 * Builds the order list's filter sheet and its table picker, and turns the choices into arguments
 * for a new order query. The sheet copies the cubit's current filters into a draft, and its fields
 * edit that draft until Apply converts it and starts the fetch. Table picks live in a vector
 * shared by the sheet and the dialog, so a tick there reaches the sheet through a callback and is
 * copied into the draft. The employee dropdowns start as spinners and are rebuilt once the
 * employee load ends. Code that resumes after a wait, or is called back from the dialog, first
 * checks that the sheet still exists.
 */
#include "app/presentation/features/pos_order/widgets/pos_order_filter_bottom_sheet.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int sheetGap(double n) {
  return Scale::px(Scale::w(n));
}

// The result points into `tables`, so it is valid only as long as that state lives. Null means
// either no map at all or no entry for the group; a group that has an entry but no tables gives a
// pointer to an empty list instead.
const std::vector<TableInfo>* groupTables(const TableState& tables, const QString& groupId) {
  if (!tables.tableGroupMap) return nullptr;
  for (const auto& [id, list] : *tables.tableGroupMap)
    if (id == groupId) return &list;
  return nullptr;
}

// "All" (the empty value) first, then the entries.
std::vector<ChoiceItem<QString>> withAll(std::vector<ChoiceItem<QString>> entries) {
  entries.insert(entries.begin(), ChoiceItem<QString>{QString(), t().common().all()});
  return entries;
}

// Folds the empty string into none, so the "All" entry, whose value is empty, and an unset filter
// mean the same to the draft.
std::optional<QString> valueOrNone(const std::optional<QString>& value) {
  if (!value || value->isEmpty()) return std::nullopt;
  return value;
}

// Choosing "All" reports an empty string from the field, which reaches `onChange` as none;
// choosing an entry with id "e1" arrives as "e1". An entry whose id is empty would therefore act
// as "All" too.
DropdownField<QString>* dropdown(const QString& name, std::vector<ChoiceItem<QString>> items,
                                 const std::optional<QString>& value,
                                 std::function<void(std::optional<QString>)> onChange) {
  DropdownField<QString>::Options options;
  options.items = withAll(std::move(items));
  options.initialValue = value;  // none shows "All" as the hint
  options.name = name;
  options.hint = t().common().all();
  auto* field = new DropdownField<QString>(options);
  field->setObjectName(name);
  field->state().setOnChanged([onChange = std::move(onChange)](const std::optional<QString>& v) {
    onChange(valueOrNone(v));
  });
  return field;
}

// The layout makes `field` a child of the returned box, so deleting the box deletes the field as
// well. The caller has to place the box in a layout of its own.
QWidget* labelled(const QString& label, QWidget* field) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(sheetGap(8));
  column->addWidget(new ThemedLabel(label, TextRole::titleSmall));
  column->addWidget(field);
  // The fixed vertical policy keeps the box at its hinted height, leaving spare height to the
  // stretch in the sheet's column.
  box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return box;
}

}  // namespace

// Each filter is passed as a function: one that returns none clears the filter, while one left
// unset leaves the filter in force alone. The lambdas capture copies, so the arguments stay valid
// after the sheet and its draft are gone.
GetPosOrdersArgs applyFilterArgs(const PosOrderFilterDraft& draft, const PosOrderState& state,
                                 const TableState& tables) {
  GetPosOrdersArgs args;
  // Changed filters give a different result list, so the query starts again from the first page.
  args.pageIndex = 1;
  const auto creator = draft.employeeCreatedId;
  const auto manager = draft.employeeManageId;
  args.employeeCreatedId = [creator] { return creator; };
  args.employeeManageId = [manager] { return manager; };
  if (state.currentType == PosOrderTypeEnum::to_go) {
    // The table fields are hidden: the filters in force stay unless Reset cleared them.
    if (draft.reset) {
      args.tableGroupId = [] { return std::optional<QString>(); };
      args.tableId = [] { return std::optional<QString>(); };
      args.tableIds = [] { return std::optional<std::vector<QString>>(); };
    }
    return args;
  }
  // With no group chosen the list stays none. With group G holding A and B, picking only B gives
  // [B], while picking nothing gives [A, B], which narrows the query to the whole group.
  std::optional<std::vector<QString>> ids;
  if (draft.tableGroupId) {
    if (!draft.tableIds.empty()) {
      ids = draft.tableIds;
    } else {
      // A group that is unknown or has no tables with an id yields an empty list here, which is
      // distinct from none.
      std::vector<QString> all;
      if (const auto* list = groupTables(tables, *draft.tableGroupId))
        for (const TableInfo& table : *list)
          if (!table.id.value_or(QString()).isEmpty()) all.push_back(*table.id);
      ids = std::move(all);
    }
  }
  // The single id is filled only for exactly one pick: [A] gives A, whereas [A, B] gives none and
  // is carried by the list alone. A group expanded to all its tables also leaves it none, even if
  // it has just one table, because the draft's own picks are counted.
  std::optional<QString> single;
  if (draft.tableIds.size() == 1) single = draft.tableIds.front();
  const auto group = draft.tableGroupId;
  args.tableGroupId = [group] { return group; };
  args.tableId = [single] { return single; };
  args.tableIds = [ids] { return ids; };
  return args;
}

// ---- table dialog --------------------------------------------------------------------------

PosOrderTableDialog::PosOrderTableDialog(std::vector<TableInfo> tables,
                                         std::shared_ptr<std::vector<QString>> picked,
                                         std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent),
      tables_(std::move(tables)),
      picked_(std::move(picked)),
      onChanged_(std::move(onChanged)) {
  setObjectName(u"tableDialog"_s);
  setMinimumWidth(Scale::px(Scale::w(360)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(sheetGap(16));
  auto* title = new QHBoxLayout;
  title->addWidget(new ThemedLabel(t().posOrder().table(), TextRole::titleLarge), 1);
  ButtonOptions clearOptions;
  clearOptions.height = 40;
  clearOptions.background = color(AppColors::destructive);
  clearOptions.throttleTag = u"posOrderTables"_s;
  auto* clear = new ButtonContainer(
      t().posOrder().clearAllTables(),
      [this] {
        // Empties the shared vector in place rather than replacing it, since the sheet holds the
        // same one.
        picked_->clear();
        render();
        if (onChanged_) onChanged_();
      },
      clearOptions);
  clear->setObjectName(u"clearTables"_s);
  title->addWidget(clear);
  column->addLayout(title);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(u"tableList"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(sheetGap(8));
  for (const TableInfo& table : tables_) {
    const QString id = table.id.value_or(QString());
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* box = new CheckBoxWidget(false, [this, id](bool ticked) {
      // A table without an id can be listed but not picked, because the filter works on ids.
      if (id.isEmpty()) return;
      auto& ids = *picked_;
      // Removing the id before adding it keeps it from appearing twice. Picks are kept in the
      // order they were ticked: from [A, B], unticking A and ticking it again gives [B, A].
      ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
      if (ticked) ids.push_back(id);
      render();
      if (onChanged_) onChanged_();
    });
    box->setObjectName(u"tableRow_"_s + id);
    line->addWidget(box);
    line->addWidget(new ThemedLabel(table.name.value_or(QString()), TextRole::bodyLarge), 1);
    rows->addWidget(row);
    rows_.emplace_back(id, box);
  }
  rows->addStretch();
  scroll->setWidget(list);
  // The list is as tall as its rows up to the cap and scrolls beyond it. With a cap of 400 pixels,
  // rows needing 150 get a minimum of 150, and rows needing 900 get 400. The rows must already be
  // in place, as their size hint is read here.
  scroll->setMaximumHeight(Scale::px(Scale::w(kMaxListHeight)));
  scroll->setMinimumHeight(
      std::min(list->sizeHint().height(), Scale::px(Scale::w(kMaxListHeight))));
  column->addWidget(scroll);

  ButtonOptions applyOptions;
  applyOptions.height = 48;
  applyOptions.throttleTag = u"posOrderTables"_s;
  // Apply only closes the dialog. Each tick has already been written to the shared picks, so
  // leaving the dialog another way does not undo them.
  auto* apply = new ButtonContainer(
      t().common().apply(), [this] { Navigator::popOf(this); }, applyOptions);
  apply->setObjectName(u"applyTables"_s);
  column->addWidget(apply);
  render();
}

// Sets the boxes from the shared picks, which are the source of truth, so it has to run after
// every change to them.
void PosOrderTableDialog::render() {
  for (const auto& [id, box] : rows_)
    box->setValue(!id.isEmpty() &&
                  std::find(picked_->begin(), picked_->end(), id) != picked_->end());
}

// ---- the sheet -----------------------------------------------------------------------------

PosOrderFilterBottomSheet::PosOrderFilterBottomSheet(PosOrderViews views, QWidget* parent)
    : QWidget(parent), views_(std::move(views)), alive_(std::make_shared<bool>(true)) {
  setObjectName(u"posOrderFilterSheet"_s);
  // Without a cubit the sheet starts from a default state. This is a snapshot for filling the
  // fields; Apply reads the cubit's state again.
  const PosOrderState state = views_.cubit ? views_.cubit->state() : PosOrderState{};
  draft_.tableGroupId = valueOrNone(state.tableGroupId);
  draft_.tableIds = state.tableIds.value_or(std::vector<QString>{});
  draft_.employeeCreatedId = valueOrNone(state.employeeCreatedId);
  draft_.employeeManageId = valueOrNone(state.employeeManageId);
  // From here on the picks are edited in this vector, and the draft's list is refreshed from it.
  picked_ = std::make_shared<std::vector<QString>>(draft_.tableIds);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(sheetGap(16));
  auto* title = new QHBoxLayout;
  title->addWidget(new ThemedLabel(t().inventory().invModalsFilter(), TextRole::titleLarge), 1);
  auto* close = new CloseModalButton;
  close->setObjectName(u"closeFilter"_s);
  title->addWidget(close);
  column->addLayout(title);

  // For to-go orders the table fields are not built, so `group_`, `tableSelector_` and
  // `tableText_` have to be checked for null wherever they are used.
  if (state.currentType != PosOrderTypeEnum::to_go) {
    const TableState tables = views_.currentTables();
    std::vector<ChoiceItem<QString>> groups;
    if (tables.tableGroups)
      for (const TableGroup& group : *tables.tableGroups)
        groups.push_back({group.id.value_or(QString()), group.name.value_or(QString())});
    group_ = dropdown(u"filterTableGroup"_s, std::move(groups), draft_.tableGroupId,
                      [this](std::optional<QString> id) { chooseGroup(std::move(id)); });
    column->addWidget(labelled(t().posOrder().tableGroup(), group_));
    tableText_ = new ElidedLabel({}, TextRole::bodyMedium);
    tableText_->setObjectName(u"filterTablesText"_s);
    auto* face = new QWidget;
    face->setAutoFillBackground(true);
    QPalette palette = face->palette();
    palette.setColor(QPalette::Window, color(AppColors::fieldFill));
    face->setPalette(palette);
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(sheetGap(12), sheetGap(12), sheetGap(12), sheetGap(12));
    faceRow->addWidget(tableText_, 1);
    tableSelector_ = new InkwellWidget(face, [this] { unawaited(openTableDialog()); });
    tableSelector_->setObjectName(u"filterTables"_s);
    tableSelector_->setMinimumHeight(Scale::px(Scale::w(40)));
    column->addWidget(labelled(t().posOrder().table(), tableSelector_));
    renderTables();
  }

  // This container stays for the life of the sheet while its contents are replaced, so the
  // employee fields keep their place in the column.
  employeeBox_ = new QWidget;
  employeeBox_->setObjectName(u"filterEmployees"_s);
  column->addWidget(employeeBox_);
  buildEmployeeFields();

  column->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(sheetGap(16));
  ButtonOptions resetOptions;
  resetOptions.height = 48;
  resetOptions.background = color(AppColors::disabled);
  resetOptions.throttleTag = u"posOrderFilter"_s;
  auto* resetContent = new QWidget;
  auto* resetRow = new QHBoxLayout(resetContent);
  resetRow->setContentsMargins(0, 0, 0, 0);
  resetRow->addStretch();
  resetRow->addWidget(new SvgIcon(u"assets/icons/ic_refresh.svg"_s,
                                  {.width = 20, .height = 20, .tint = color(AppColors::text)}));
  resetRow->addWidget(
      new ThemedLabel(t().posOrder().resetFilter(), TextRole::labelLarge, color(AppColors::text)));
  resetRow->addStretch();
  auto* resetButton = new ButtonContainer(
      resetContent, [this] { reset(); }, resetOptions);
  resetButton->setObjectName(u"resetFilter"_s);
  buttons->addWidget(resetButton, 1);
  ButtonOptions applyOptions;
  applyOptions.height = 48;
  applyOptions.throttleTag = u"posOrderFilter"_s;
  auto* applyContent = new QWidget;
  auto* applyRow = new QHBoxLayout(applyContent);
  applyRow->setContentsMargins(0, 0, 0, 0);
  applyRow->addStretch();
  applyRow->addWidget(new SvgIcon(u"assets/icons/ic_filter.svg"_s,
                                  {.width = 20, .height = 20, .tint = QColor(Qt::white)}));
  applyRow->addWidget(
      new ThemedLabel(t().common().apply(), TextRole::labelLarge, QColor(Qt::white)));
  applyRow->addStretch();
  auto* applyButton = new ButtonContainer(
      applyContent, [this] { apply(); }, applyOptions);
  applyButton->setObjectName(u"applyFilter"_s);
  applyButton->setDefaultFor(this);
  buttons->addWidget(applyButton, 1);
  column->addLayout(buttons);

  // Started last because the task runs at once up to its first suspension. Without an interactor
  // it never suspends and rebuilds the employee fields before the constructor returns, so
  // `employeeBox_` must exist by now.
  unawaited(loadEmployees());
}

PosOrderFilterBottomSheet::~PosOrderFilterBottomSheet() {
  *alive_ = false;
}

// Gives the whole text even where the label shows it shortened, and an empty string when the sheet
// has no table fields.
QString PosOrderFilterBottomSheet::tableSelectorText() const {
  return tableText_ ? tableText_->fullText() : QString();
}

// Runs once for the spinners and again after the load. The values come from the draft, so a Reset
// pressed during the load is reflected in the new dropdowns.
void PosOrderFilterBottomSheet::buildEmployeeFields() {
  // A widget accepts a new layout only once the old one is gone, and deleting a layout leaves its
  // widgets alive, so the children are deleted separately. Only direct children are listed, since
  // each takes its own descendants with it.
  delete employeeBox_->layout();
  for (QWidget* child : employeeBox_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    delete child;
  // The old dropdowns have just been deleted. The pointers stay null while spinners are shown,
  // which is what `reset` tests for.
  creator_ = manager_ = nullptr;
  auto* row = new QHBoxLayout(employeeBox_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(sheetGap(16));
  const auto field = [this](const QString& name, const std::optional<QString>& value,
                            std::function<void(std::optional<QString>)> onChange,
                            DropdownField<QString>** out) -> QWidget* {
    if (loading_) {
      auto* spinner = new CircleSpinner(color(AppColors::primary), 24);
      spinner->setObjectName(name + u"Loading"_s);
      return spinner;
    }
    std::vector<ChoiceItem<QString>> items;
    for (const ShiftEmployee& e : employees_)
      items.push_back({e.id.value_or(QString()), e.fullName()});
    *out = dropdown(name, std::move(items), value, std::move(onChange));
    return *out;
  };
  row->addWidget(labelled(t().posOrder().employeeCreated(),
                          field(
                              u"filterCreator"_s, draft_.employeeCreatedId,
                              [this](std::optional<QString> id) { draft_.employeeCreatedId = id; },
                              &creator_)),
                 1);
  row->addWidget(
      labelled(t().posOrder().employeeManage(),
               field(
                   u"filterManager"_s, draft_.employeeManageId,
                   [this](std::optional<QString> id) { draft_.employeeManageId = id; }, &manager_)),
      1);
}

QCoro::Task<> PosOrderFilterBottomSheet::loadEmployees() {
  // The interactor and the life flag are copied into the coroutine, so nothing of the sheet is
  // touched after the wait until the check below has passed.
  auto interactor = views_.interactor;
  std::weak_ptr<bool> alive = alive_;
  std::vector<ShiftEmployee> loaded;
  if (interactor) {
    try {
      auto response = co_await interactor->getShiftEmployees();
      loaded = response.data.value_or(std::vector<ShiftEmployee>{});
    } catch (...) {
      loaded.clear();  // the dropdowns offer "All" alone
    }
  }
  // The sheet may have been closed during the load. Its flag is then destroyed and the weak
  // pointer no longer locks, so the result is dropped.
  if (!alive.lock()) co_return;
  employees_ = std::move(loaded);
  loading_ = false;
  buildEmployeeFields();
}

void PosOrderFilterBottomSheet::renderTables() {
  if (!tableSelector_) return;
  // Brings the draft in line with the shared picks. On a to-go sheet this is not reached, which is
  // why `apply` copies them itself.
  draft_.tableIds = *picked_;
  const bool active = draft_.tableGroupId.has_value();
  tableSelector_->setInactive(!active);
  QString text = t().common().all();
  if (active && !draft_.tableIds.empty()) {
    // Names follow the group's order, not the order of picking: picks [B, A] in a group listing A
    // "T1" and B "T2" read "T1, T2". A picked id that the group does not hold adds no name.
    QStringList names;
    if (const auto* list = groupTables(views_.currentTables(), *draft_.tableGroupId))
      for (const TableInfo& table : *list)
        if (table.id && std::find(draft_.tableIds.begin(), draft_.tableIds.end(), *table.id) !=
                            draft_.tableIds.end())
          names << table.name.value_or(QString());
    text = names.join(u", "_s);
  }
  tableText_->setFullText(text);
  tableText_->setTextColor(active ? color(AppColors::text) : color(AppColors::secondaryText));
}

void PosOrderFilterBottomSheet::chooseGroup(std::optional<QString> groupId) {
  draft_.tableGroupId = std::move(groupId);
  // The picks belong to the previous group, so they must not carry over to the new one.
  picked_->clear();
  renderTables();
}

QCoro::Task<> PosOrderFilterBottomSheet::openTableDialog() {
  // The choices come from the group, so without one there is nothing to list.
  if (!draft_.tableGroupId) co_return;
  std::vector<TableInfo> tables;
  if (const auto* list = groupTables(views_.currentTables(), *draft_.tableGroupId)) tables = *list;
  std::weak_ptr<bool> alive = alive_;
  // The dialog gets its own copy of the tables but shares the picks. Its callback checks the flag
  // because it captures the sheet by plain pointer.
  auto* dialog = new PosOrderTableDialog(std::move(tables), picked_, [this, alive] {
    if (alive.lock()) renderTables();
  });
  PopupOptions options;
  options.boxConstraints = BoxConstraints{.maxWidth = 520};
  auto shown = BasePopup::show<bool>(this, dialog, options);
  co_await std::move(shown);
  if (alive.lock()) renderTables();
}

// Clears the draft and the fields but starts no query; the list changes only once Apply is
// pressed. The draft is emptied before the fields are told, and fields that do not exist are
// skipped.
void PosOrderFilterBottomSheet::reset() {
  // Stays set for the rest of the sheet's life. It matters for to-go orders, where it is the only
  // sign that the hidden table filters are to be cleared.
  draft_.reset = true;
  draft_.tableGroupId.reset();
  draft_.employeeCreatedId.reset();
  draft_.employeeManageId.reset();
  picked_->clear();
  if (group_) group_->state().didChange(std::nullopt);
  if (creator_) creator_->state().didChange(std::nullopt);
  if (manager_) manager_->state().didChange(std::nullopt);
  renderTables();
}

// The arguments are built and the fetch is started before the sheet closes, and the fetch is not
// waited for. Without a cubit the sheet just closes.
void PosOrderFilterBottomSheet::apply() {
  draft_.tableIds = *picked_;
  if (views_.cubit) {
    GetPosOrdersArgs args = applyFilterArgs(draft_, views_.cubit->state(), views_.currentTables());
    unawaited(views_.cubit->onGetPosOrders(views_.currentShopId(), std::move(args)));
  }
  Navigator::popOf(this);
}

QCoro::Task<> PosOrderModal::showAdvancedFilterModal(QWidget* context, PosOrderViews views) {
  auto* sheet = new PosOrderFilterBottomSheet(std::move(views));
  SheetOptions options;
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  // Finishes when the sheet is closed. The result is ignored because the sheet has already applied
  // the filters itself.
  co_await std::move(shown);
}

}  // namespace zelmora
