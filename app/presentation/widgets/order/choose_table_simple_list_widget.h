#pragma once

// The tables of one group as a grid of cards in list order: 5 square cells a row scrolling
// down, 16 apart across and 8 down (on small devices 2 rows scrolling sideways, 12 apart, cells
// 1.15 wide to 1 high), with 32 below the last row.

#include <QtWidgets/QScrollArea>

#include <memory>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/presentation/widgets/order/table_item_basic_widget.h"

namespace zelmora {

class ChooseTableSimpleListWidget : public QScrollArea {
  Q_OBJECT

 public:
  struct GridLook {
    int count;  // columns (rows when sideways)
    bool sideways;
    double mainGap;      // between cells along the scroll
    double crossGap;     // between cells across it
    double aspectRatio;  // width : height
  };
  static GridLook lookFor(bool smallDevice);

  ChooseTableSimpleListWidget(SharedList<TableInfo> tables, OnTableChanged onTableChanged,
                              std::shared_ptr<SelectTableCubit> selectTable,
                              std::shared_ptr<TableCubit> tableCubit, QWidget* parent = nullptr);

  void setTables(SharedList<TableInfo> tables);
  const std::vector<TableItemBasicWidget*>& cards() const { return cards_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void layoutCards();

  SharedList<TableInfo> tables_;
  OnTableChanged onTableChanged_;
  std::shared_ptr<SelectTableCubit> selectTable_;
  std::shared_ptr<TableCubit> tableCubit_;
  QWidget* grid_;
  std::vector<TableItemBasicWidget*> cards_;
};

}  // namespace zelmora
