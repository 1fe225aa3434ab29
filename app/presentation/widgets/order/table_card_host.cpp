/*
 * Guards a coroutine with a flag that both the normal and the throwing path clear.
 */
#include "app/presentation/widgets/order/table_card_host.h"

namespace zelmora {

QCoro::Task<> TableCardHost::open(TableInfo table) {
  if (opening_) co_return;
  // Keeps the host alive while the coroutine is suspended.
  auto self = shared_from_this();
  opening_ = true;
  bool changed = false;
  try {
    changed = co_await pushTableOrder(std::move(table));
  } catch (...) {
    opening_ = false;
    throw;
  }
  opening_ = false;
  if (changed) reloadTables();
}

}  // namespace zelmora
