/*
 * Keeps a floor-plan model in step with a table list and supplies the card for each element of the
 * chart. The first show queues a single fill; after it, setTables compares the old list with the
 * new one through planChanges and applies only the differences. byElement_ links element ids to
 * tables and is what build reads, so an entry has to be there before the model hears of its
 * element.
 */
#include "app/presentation/widgets/order/choose_table_visualize_widget.h"

#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/presentation/widgets/order/flow_chart.h"

namespace zelmora {

namespace {

QString keyOf(const TableInfo& table) {
  return table.id.value_or(QString());
}

// The pointer refers into `tables` and is good only while that vector is left unchanged; null
// means no table has the key.
const TableInfo* findByKey(const std::vector<TableInfo>& tables, const QString& key) {
  auto found = std::find_if(tables.begin(), tables.end(),
                            [&key](const TableInfo& t) { return keyOf(t) == key; });
  return found == tables.end() ? nullptr : &*found;
}

}  // namespace

// With A and C placed and B unplaced before, and A moved, B placed and D placed after, C is
// removed, D is added, and A and B are updated. B counts as updated because it was already in the
// list, so the caller must cope with an updated table that has no element. An unplaced table that
// stays unplaced is listed as removed.
TablePlanChanges planChanges(const std::vector<TableInfo>& before,
                             const std::vector<TableInfo>& after) {
  TablePlanChanges changes;
  for (const TableInfo& old : before) {
    const TableInfo* now = findByKey(after, keyOf(old));
    if (!now || !now->isVisualize) changes.removed.push_back(keyOf(old));
  }
  for (const TableInfo& now : after) {
    if (!now.isVisualize) continue;
    const TableInfo* old = findByKey(before, keyOf(now));
    if (!old)
      changes.added.push_back(now);
    else if (!(*old == now))
      changes.updated.push_back(now);
  }
  return changes;
}

// An empty id must be replaced before the element reaches the dashboard; addTable and setTables
// both see to that.
FlowElement tableElement(const TableInfo& table) {
  return FlowElement{.id = keyOf(table),
                     .position = {table.ratioX, table.ratioY},
                     .size = {table.ratioWidth, table.ratioHeight},
                     .rotation = table.rotation};
}

ChooseTableVisualizeWidget::ChooseTableVisualizeWidget(
    SharedList<TableInfo> tables, OnTableChanged onTableChanged,
    std::shared_ptr<SelectTableCubit> selectTable, std::shared_ptr<TableCubit> tableCubit,
    QWidget* parent)
    : QWidget(parent),
      tables_(std::move(tables)),
      onTableChanged_(std::move(onTableChanged)),
      selectTable_(std::move(selectTable)),
      tableCubit_(std::move(tableCubit)),
      dashboard_(std::make_unique<Dashboard>()) {
  setObjectName(QStringLiteral("chooseTableVisualize"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  chart_ = new FlowChart(*dashboard_, [this](const FlowElement& e) { return build(e); });
  layout->addWidget(chart_);
}

// Left to QWidget, the chart would be deleted in the base destructor, when dashboard_ is already
// gone.
ChooseTableVisualizeWidget::~ChooseTableVisualizeWidget() {
  delete chart_;  // it listens to the model, which goes next
  chart_ = nullptr;
}

void ChooseTableVisualizeWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // started_ keeps a later show from queuing a second fill, while filled_ turns true only once the
  // fill runs, so setTables can tell the time between the two.
  if (started_) return;
  started_ = true;
  // After the first frame (an empty plan) the tables come in.
  QTimer::singleShot(0, this, [this] {
    filled_ = true;
    for (const TableInfo& table : *tables_) {
      if (table.isVisualize) addTable(table);
    }
  });
}

void ChooseTableVisualizeWidget::setTables(SharedList<TableInfo> tables) {
  if (tables == tables_) return;
  // The old list is held here because the comparison below needs both.
  const SharedList<TableInfo> before = std::exchange(tables_, std::move(tables));
  if (!filled_) return;  // the first fill takes the newest list
  const TablePlanChanges changes = planChanges(*before, *tables_);
  for (const QString& id : changes.removed) {
    const QString element = elementIdOf(id);
    dashboard_->removeElementById(element);
    std::erase_if(byElement_, [&element](const auto& e) { return e.first == element; });
  }
  for (const TableInfo& table : changes.added) addTable(table);
  for (const TableInfo& table : changes.updated) {
    const QString element = elementIdOf(keyOf(table));
    // The stored table is replaced before the model is told, so a card built during that call gets
    // the new data.
    for (auto& entry : byElement_) {
      if (entry.first == element) entry.second = table;
    }
    FlowElement e = tableElement(table);
    e.id = element;
    // A table that was in the list but not on the plan has no element yet: it is added.
    if (element.isEmpty() || !dashboard_->updatedElement(e)) addTable(table);
  }
}

// Scans for the first entry with this table id; an empty result tells setTables that the table has
// no element.
QString ChooseTableVisualizeWidget::elementIdOf(const QString& tableId) const {
  for (const auto& [element, table] : byElement_) {
    if (keyOf(table) == tableId) return element;
  }
  return {};
}

void ChooseTableVisualizeWidget::addTable(const TableInfo& table) {
  FlowElement e = tableElement(table);
  // The id is known before the model tells the view, so the view finds the table.
  if (e.id.isEmpty()) e.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  byElement_.emplace_back(e.id, table);
  dashboard_->addFlowElement(e);
}

QWidget* ChooseTableVisualizeWidget::build(const FlowElement& element) {
  for (const auto& [id, table] : byElement_) {
    if (id == element.id)
      return new TableItemBasicWidget(table, onTableChanged_, selectTable_, tableCubit_);
  }
  return nullptr;
}

}  // namespace zelmora
