#pragma once

// The table screen's host for its cards: a tap pushes "/tableOrder" for the table, and when that
// screen closes reporting a change the list reloads with its current search, group and the shop.

#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/widgets/order/table_card_host.h"

namespace zelmora {

class KioskTableCubit;

class KioskTableCardHost final : public TableCardHost {
 public:
  using Push = std::function<QCoro::Task<std::optional<bool>>(TableInfo)>;

  // `shopId` gives the current shop's id (empty without one); `push` defaults to the root
  // navigator.
  KioskTableCardHost(std::shared_ptr<KioskTableCubit> tables, std::function<QString()> shopId,
                     Push push = {});

 protected:
  QCoro::Task<bool> pushTableOrder(TableInfo table) override;
  void reloadTables() override;

 private:
  std::shared_ptr<KioskTableCubit> tables_;
  std::function<QString()> shopId_;
  Push push_;
  QString openedFor_;  // the shop id read when the route was pushed
};

}  // namespace zelmora
