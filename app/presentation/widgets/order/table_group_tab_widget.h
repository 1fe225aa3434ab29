#pragma once

// A strip of table-group tabs from the TableCubit's groups, rebuilt only when the list of groups
// changes; it takes no room without groups. A tap reports the group; the opener passes the new
// selected id back (a tab does not select itself).

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/table_info.h"

namespace zelmora {

class TableCubit;

class TableGroupTabWidget : public QWidget {
  Q_OBJECT

 public:
  TableGroupTabWidget(std::function<void(const TableGroup&)> onChanged,
                      std::optional<QString> selectedGroupId, std::shared_ptr<TableCubit> tables,
                      std::optional<QMargins> padding = std::nullopt, QWidget* parent = nullptr);

  void setSelectedGroupId(std::optional<QString> id);
  // The tab of each group, in the state's order.
  std::vector<QWidget*> tabs() const;
  // Whether a tab shows as selected.
  static bool isSelectedTab(const QWidget* tab);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild(const std::vector<TableGroup>& groups);
  void restyle();

  std::function<void(const TableGroup&)> onChanged_;
  std::optional<QString> selectedGroupId_;
  std::shared_ptr<TableCubit> tables_;
  QMargins padding_;
  QWidget* row_ = nullptr;
  std::vector<std::pair<TableGroup, QWidget*>> tabs_;
};

}  // namespace zelmora
