/*
 * Lets the user pick a table by group tab or by name search, as a grid or as a floor plan. The
 * table cubit holds the groups, the tables and the chosen group, while the search text lives in
 * the field. State changes, typing and tab choices all lead to render(), which combines both
 * sources and passes the resulting tables to showTables(). That step reuses the current view where
 * it can. A tap goes first to the caller's callback and then to the selection cubit.
 */
#include "app/presentation/widgets/order/choose_table_bottom_sheet.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/choose_table_simple_list_widget.h"
#include "app/presentation/widgets/order/choose_table_visualize_widget.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QWidget* nothingHere(const QString& name) {
  auto* picture = new QLabel;
  picture->setObjectName(name);
  const int side = Scale::px(Scale::w(160));
  picture->setPixmap(QPixmap(assetPath(u"assets/images/nothing_here.png"_s))
                         .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  return picture;
}

}  // namespace

// A search looks through all groups and ignores the chosen one; tables without a name never match.
// Without a search the chosen group's tables are returned, or none if the map lacks that group.
// With no group, or one whose id is missing or empty, the tables of all groups are joined in map
// order.
std::vector<TableInfo> tablesToOffer(const TableState& state, const QString& search) {
  std::vector<TableInfo> out;
  if (!search.isEmpty()) {
    for (const auto& [groupId, tables] : *state.tableGroupMap)
      for (const TableInfo& table : tables)
        if (table.name && table.name->contains(search, Qt::CaseInsensitive)) out.push_back(table);
    return out;
  }
  if (state.tableGroup && state.tableGroup->id && !state.tableGroup->id->isEmpty()) {
    for (const auto& [groupId, tables] : *state.tableGroupMap)
      if (groupId == *state.tableGroup->id) return tables;
    return out;
  }
  for (const auto& [groupId, tables] : *state.tableGroupMap)
    out.insert(out.end(), tables.begin(), tables.end());
  return out;
}

ChooseTableBottomSheet::ChooseTableBottomSheet(OnTableChanged onChanged,
                                               std::shared_ptr<TableCubit> tables,
                                               std::shared_ptr<SelectTableCubit> selectTable,
                                               std::function<QString()> shopId, QWidget* parent)
    : QWidget(parent),
      onChanged_(std::move(onChanged)),
      tables_(std::move(tables)),
      selectTable_(std::move(selectTable)) {
  setObjectName(u"chooseTableBottomSheet"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24));
  column->setContentsMargins(pad, 0, pad, pad);
  column->setSpacing(0);

  // This part and body_ take turns: render() shows one of them, depending on whether there are
  // groups.
  nothing_ = new QWidget;
  auto* nothingColumn = new QVBoxLayout(nothing_);
  nothingColumn->setContentsMargins(0, 0, 0, 0);
  nothingColumn->addStretch(1);
  nothingColumn->addWidget(nothingHere(u"nothing_here"_s));
  // A load that failed (no connection to the shop) says so instead of an empty picture alone.
  auto* unloaded = new ThemedLabel(kitText("common.offlineListEmpty"), TextRole::bodyLarge,
                                   color(AppColors::text));
  unloaded->setObjectName(u"tablesNotLoaded"_s);
  unloaded->setAlignment(Qt::AlignCenter);
  unloaded->setWordWrap(true);
  nothingColumn->addWidget(unloaded);
  unloaded_ = unloaded;
  nothingColumn->addStretch(1);
  column->addWidget(nothing_, 1);

  body_ = new QWidget;
  auto* inner = new QVBoxLayout(body_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(Scale::px(Scale::w(12)));
  search_ = new QLineEdit;
  search_->setObjectName(u"tableSearch"_s);
  search_->setPlaceholderText(kitText("common.searchProductHint"));
  search_->setClearButtonEnabled(true);
  inner->addWidget(search_);
  const TableState& now = tables_->state();
  tabs_ = new TableGroupTabWidget([this](const TableGroup& group) { onGroupChosen(group); },
                                  now.tableGroup ? now.tableGroup->id : std::nullopt, tables_);
  inner->addWidget(tabs_, 0, Qt::AlignLeft);
  emptyList_ = nothingHere(u"nothing_here_tables"_s);
  inner->addWidget(emptyList_, 1);
  listHolder_ = new QWidget;
  auto* holder = new QVBoxLayout(listHolder_);
  holder->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(listHolder_, 1);
  column->addWidget(body_, 1);

  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& text) { onSearchChanged(text); });
  // Bound after the widgets above are made, because render() touches them.
  bindState(this, *tables_, [this](const TableState& state) { render(state); });

  afterFirstLayout(this, [this, shopId = std::move(shopId)] {
    // The shop is asked for only now, after the first layout, and an empty answer loads nothing.
    // With groups already present only the tables are fetched.
    const QString shop = shopId ? shopId() : QString();
    if (shop.isEmpty()) return;
    auto cubit = tables_;
    if (cubit->state().tableGroups->empty())
      unawaited(cubit->getTableGroups(shop));
    else
      unawaited(cubit->getAllTables(shop));
  });
}

void ChooseTableBottomSheet::onSearchChanged(const QString& text) {
  // Only the step between empty and not empty touches the group. Typing "a", then "ab", then
  // clearing the field drops the group at "a", leaves it alone at "ab" and picks the first group,
  // if there is one, at the end.
  if (!text.isEmpty() && lastSearch_.isEmpty()) {
    tables_->selectedTableGroup(std::nullopt);
  } else if (text.isEmpty() && !lastSearch_.isEmpty()) {
    const auto& groups = *tables_->state().tableGroups;
    tables_->selectedTableGroup(groups.empty() ? std::nullopt
                                               : std::optional<TableGroup>(groups.front()));
  }
  lastSearch_ = text;
  // Needed because the text is not part of the cubit's state: going from "a" to "ab" changes the
  // matches without any new state.
  render(tables_->state());
}

void ChooseTableBottomSheet::onGroupChosen(const TableGroup& group) {
  // Emptying the field for a tab keeps the tab's group: the typing rule does not apply.
  lastSearch_.clear();
  {
    // Unblocked, clearing a filled field would run onSearchChanged() and draw the old group before
    // the new one is set.
    const QSignalBlocker quiet(search_);
    search_->clear();
  }
  tables_->selectedTableGroup(group);
  render(tables_->state());
}

void ChooseTableBottomSheet::render(const TableState& state) {
  const bool hasGroups = !state.tableGroups->empty();
  nothing_->setVisible(!hasGroups);
  // A failed load is reported only when there are no groups; groups already there stay on screen.
  unloaded_->setVisible(!hasGroups && state.status == TableGroupStatus::failure);
  body_->setVisible(hasGroups);
  tabs_->setSelectedGroupId(state.tableGroup ? state.tableGroup->id : std::nullopt);
  if (!hasGroups) {
    showTables({}, std::nullopt);
    return;
  }
  showTables(tablesToOffer(state, search_->text()), state.tableGroup);
}

void ChooseTableBottomSheet::showTables(std::vector<TableInfo> tables,
                                        const std::optional<TableGroup>& group) {
  // The plan needs a chosen group marked for it, a larger device and at least one table; otherwise
  // the grid is used.
  const bool asPlan = group && group->isVisualize && !kitIsSmallDevice() && !tables.empty();
  // Compared before offered_ is overwritten. Equal tables alone are not enough: the kind of view
  // wanted must exist already, so a switch between grid and plan still goes through.
  const bool same = tables == offered_ && (asPlan ? plan_ != nullptr : grid_ != nullptr);
  offered_ = std::move(tables);
  emptyList_->setVisible(offered_.empty());
  listHolder_->setVisible(!offered_.empty());
  if (same) return;
  // The old view may be running its tap handler: it goes on the next loop turn.
  const auto dropLater = [](auto*& view) {
    if (!view) return;
    // Hidden at once because the deletion comes later; until then the old view would share the
    // holder with the new one. Setting the pointer to null makes the next call build a fresh view.
    view->hide();
    view->deleteLater();
    view = nullptr;
  };
  if (offered_.empty()) {
    dropLater(grid_);
    dropLater(plan_);
    return;
  }
  auto list = makeSharedList(offered_);
  OnTableChanged tap = [this](const TableInfo& table) { onTableChanged(table); };
  if (asPlan) {
    dropLater(grid_);
    // An existing view gets the new tables in place and is not built again.
    if (plan_) {
      plan_->setTables(list);
    } else {
      plan_ = new ChooseTableVisualizeWidget(list, tap, selectTable_, tables_);
      plan_->setObjectName(u"tablePlan"_s);
      listHolder_->layout()->addWidget(plan_);
    }
  } else {
    dropLater(plan_);
    if (grid_) {
      grid_->setTables(list);
    } else {
      grid_ = new ChooseTableSimpleListWidget(list, tap, selectTable_, tables_);
      grid_->setObjectName(u"tableGrid"_s);
      listHolder_->layout()->addWidget(grid_);
    }
  }
}

void ChooseTableBottomSheet::onTableChanged(const TableInfo& table) {
  // The callback may close the sheet: keep what the mark needs.
  auto selectTable = selectTable_;
  // The reference may point into data that goes away with the sheet, so the table is copied.
  const TableInfo chosen = table;
  // Calls a copy of the function, which outlives the member if the sheet is destroyed during the
  // call. From here on only local variables are used.
  if (auto onChanged = onChanged_) onChanged(chosen);
  if (selectTable) selectTable->selectTable(chosen.id);
}

}  // namespace zelmora
