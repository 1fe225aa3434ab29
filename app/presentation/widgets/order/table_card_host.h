#pragma once

// Where a table card's default tap goes: the table screen opens the table's order and, when
// that screen reports a change, reloads its list. One opening at a time: a second tap while the
// route opens pushes nothing.

#include <QCoro/QCoroTask>

#include <memory>

#include "app/data/models/table_info.h"

namespace zelmora {

class TableCardHost : public std::enable_shared_from_this<TableCardHost> {
 public:
  virtual ~TableCardHost() = default;

  QCoro::Task<> open(TableInfo table);
  bool isOpening() const { return opening_; }

 protected:
  // Pushes the table's order screen; true when it closed reporting a change.
  virtual QCoro::Task<bool> pushTableOrder(TableInfo table) = 0;
  virtual void reloadTables() = 0;

 private:
  bool opening_ = false;
};

}  // namespace zelmora
