/*
 * Opens the order page for a table and reloads the list through the cubit. pushTableOrder stores
 * the shop id before navigating, and reloadTables uses that stored id, so the reload stays with
 * the shop the page was opened for.
 */
#include "app/presentation/features/table/table_card_host_impl.h"

#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"

namespace zelmora {

KioskTableCardHost::KioskTableCardHost(std::shared_ptr<KioskTableCubit> tables,
                                       std::function<QString()> shopId, Push push)
    : tables_(std::move(tables)), shopId_(std::move(shopId)), push_(std::move(push)) {
  if (!push_)
    push_ = [](TableInfo table) {
      return AppNavigate::pushNamed<bool>(RouteName::tableOrder, TableOrderArgs{std::move(table)});
    };
}

QCoro::Task<bool> KioskTableCardHost::pushTableOrder(TableInfo table) {
  openedFor_ = shopId_ ? shopId_() : QString();
  const std::optional<bool> result = co_await push_(std::move(table));
  // A page closed without a result gives an empty optional, which is not equal to true.
  co_return result == true;
}

void KioskTableCardHost::reloadTables() {
  if (!tables_) return;
  const auto& state = tables_->state();
  tables_->getTables(state.filter, openedFor_, state.tableGroup);
}

}  // namespace zelmora
