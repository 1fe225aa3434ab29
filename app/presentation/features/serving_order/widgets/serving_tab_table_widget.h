#pragma once

// The serving screen's by-tables tab: four placeholder boxes in three columns while loading,
// the empty-cart picture without tables, else a four-column grid of painted table cards (a
// model keyed by table id and a painting delegate). A card shows the time since the table's
// first order, its unit count, the units served over the total and the table's name; a tap or
// Return opens the table's sheet and keeps the card highlighted until the sheet closes.

#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <memory>
#include <set>

#include <QCoro/QCoroTask>

#include "app/data/models/serving_order.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/theme/theme.h"

class QStackedLayout;

namespace zelmora {

class ServingOrderBloc;

// Units delivered over every line of the table's orders, and whether any was.
std::int64_t servingTableServedCount(const ServingTable& table);
bool servingTableAnyServed(const ServingTable& table);
// "1/5": the served units over `itemQuantity`.
QString servingTableServedText(const ServingTable& table);

using ServingTableModel = RecordListModel<ServingTable>;

class ServingTableGrid;

class ServingTableCardDelegate final : public QStyledItemDelegate {
 public:
  explicit ServingTableCardDelegate(ServingTableGrid* grid);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  ServingTableGrid* grid_;
};

class ServingTableGrid final : public QListView {
  Q_OBJECT

 public:
  static constexpr int kColumns = 4;
  static constexpr double kAspect = 2.2;
  static constexpr double kGap = 16;
  static constexpr double kSide = 32;

  // `open` shows a table's sheet and completes when it closed.
  explicit ServingTableGrid(std::function<QCoro::Task<>(QString tableId)> open,
                            QWidget* parent = nullptr);
  void setTables(SharedList<ServingTable> tables);
  ServingTableModel* tableModel() const { return model_; }
  bool isHighlighted(const QString& tableId) const { return highlighted_.count(tableId) > 0; }
  QSize cellSize() const;
  void openRow(int row);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<QCoro::Task<>(QString)> open_;
  ServingTableModel* model_;
  ServingTableCardDelegate* delegate_;
  std::set<QString> highlighted_;
};

class ServingTabTableWidget final : public QWidget {
  Q_OBJECT

 public:
  ServingTabTableWidget(std::shared_ptr<ServingOrderBloc> bloc,
                        std::function<QCoro::Task<>(QString tableId)> open,
                        QWidget* parent = nullptr);
  // "placeholder", "empty" or "grid".
  QString form() const;
  ServingTableGrid* grid() const { return grid_; }

 private:
  QStackedLayout* stack_;
  QWidget* placeholder_;
  QWidget* empty_;
  ServingTableGrid* grid_;
};

// Every text/background pair a table card paints.
std::vector<ContrastPair> servingTableCardContrastPairs();

}  // namespace zelmora
