/*
 * Wraps one table card and keeps its looks in step with two cubits: one gives the picked and
 * disabled ids, the other the selected group's floor-plan flag. Both bindings end in the same
 * render function and read the other cubit's current state, so a change on either side sets all
 * three flags together. The widget shares ownership of both cubits, so they live at least as long
 * as it does.
 */
#include "app/presentation/widgets/order/table_item_basic_widget.h"

#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/widgets/order/table_content_item_widget.h"

namespace zelmora {

TableItemBasicWidget::TableItemBasicWidget(TableInfo table, OnTableChanged onTableChanged,
                                           std::shared_ptr<SelectTableCubit> selectTable,
                                           std::shared_ptr<TableCubit> tables, QWidget* parent)
    : QWidget(parent),
      table_(std::move(table)),
      selectTable_(std::move(selectTable)),
      tables_(std::move(tables)) {
  setObjectName(QStringLiteral("table_") + table_.id.value_or(QString()));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Without a constraint the layout does not impose the card's minimum on this widget, so together
  // with the zero minimumSizeHint it can be made smaller than the card asks for.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  // The phone picker form in the compact layout.
  card_ = new TableContentItemWidget(
      table_, {.isPicker = true, .isMobile = AppHandler::instance().isSmallDevice()},
      [this, onTableChanged = std::move(onTableChanged)] {
        if (onTableChanged) onTableChanged(table_);
      });
  layout->addWidget(card_);
  setFocusProxy(card_);
  // The card's looks follow the picker's ids and the selected group's floor-plan flag.
  const auto render = [this](const SelectTableState& picked, bool floorPlan) {
    auto options = card_->options();
    options.isVisualize = floorPlan;
    // The test of table_.id comes first because an empty id could equal an empty selectedId, and a
    // table without an id would then look picked while nothing is.
    options.isSelected = table_.id && picked.selectedId == table_.id;
    options.isDisable = table_.id && picked.disableId == table_.id;
    card_->setOptions(options);
    // On a floor plan the tile is a scene item of its own: it takes Tab only as its card does.
    setFocusPolicy(card_->focusPolicy());
    if (QGraphicsProxyWidget* proxy = graphicsProxyWidget()) proxy->setFocusPolicy(focusPolicy());
  };
  bindState(this, *selectTable_, [this, render](const SelectTableState& s) {
    const auto& group = tables_->state().tableGroup;
    render(s, group && group->isVisualize);
  });
  bindSlice(
      this, *tables_, [](const TableState& s) { return s.tableGroup; },
      [this, render](const std::optional<TableGroup>& group) {
        render(selectTable_->state(), group && group->isVisualize);
      });
}

QSize TableItemBasicWidget::sizeHint() const {
  return card_->sizeHint();
}

QSize TableItemBasicWidget::minimumSizeHint() const {
  return {0, 0};
}

}  // namespace zelmora
