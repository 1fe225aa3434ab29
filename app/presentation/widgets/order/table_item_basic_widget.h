#pragma once

// One table card of the pickers. It follows the picker's SelectTableCubit (picked and disabled
// ids) and the floor-plan look of the TableCubit's selected group; a tap reports the table,
// except on the disabled one.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/data/models/table_info.h"

namespace zelmora {

class SelectTableCubit;
class TableCubit;
class TableContentItemWidget;

using OnTableChanged = std::function<void(const TableInfo&)>;

class TableItemBasicWidget : public QWidget {
  Q_OBJECT

 public:
  TableItemBasicWidget(TableInfo table, OnTableChanged onTableChanged,
                       std::shared_ptr<SelectTableCubit> selectTable,
                       std::shared_ptr<TableCubit> tables, QWidget* parent = nullptr);

  TableContentItemWidget* card() const { return card_; }
  const TableInfo& table() const { return table_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  TableInfo table_;
  TableContentItemWidget* card_;
  std::shared_ptr<SelectTableCubit> selectTable_;
  std::shared_ptr<TableCubit> tables_;
};

}  // namespace zelmora
