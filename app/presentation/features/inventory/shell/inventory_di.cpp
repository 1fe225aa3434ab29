#include "app/presentation/features/inventory/shell/inventory_di.h"

#include <coroutine>
#include <exception>
#include <vector>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/remote/inventory/inventory_graphql_client.h"
#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/data/repositories/inventory/movement_repositories.h"
#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "app/data/repositories/inventory/unit_repository.h"
#include "app/data/repositories/inventory/vendor_repository.h"
#include "app/data/repositories/inventory/warehouse_repository.h"
#include "app/presentation/features/inventory/audit/bloc/audit_cubit.h"
#include "app/presentation/features/inventory/audit/bloc/audit_detail_cubit.h"
#include "app/presentation/features/inventory/dashboard/bloc/inventory_dashboard_cubit.h"
#include "app/presentation/features/inventory/in_out/bloc/in_out_bloc.h"
#include "app/presentation/features/inventory/in_out/bloc/in_out_mobile_bloc.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_bloc.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_detail_bloc.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_detail_cubit.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_stock_cubit.h"
#include "app/presentation/features/inventory/lost_goods/bloc/lost_goods_cubit.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/unit/bloc/unit_detail_cubit.h"
#include "app/presentation/features/inventory/vendor/bloc/vendor_detail_cubit.h"
#include "app/presentation/features/inventory/warehouse/bloc/warehouse_detail_cubit.h"
#include "app/presentation/features/inventory/warning_stock/bloc/warning_stock_cubit.h"

namespace zelmora {

// The first registration on its way: later callers wait for its end and share its outcome.
struct InventoryDI::Run {
  bool done = false;
  std::exception_ptr failure;
  std::vector<std::coroutine_handle<>> waiters;

  struct Awaiter {
    std::shared_ptr<Run> run;
    bool await_ready() const noexcept { return run->done; }
    void await_suspend(std::coroutine_handle<> handle) { run->waiters.push_back(handle); }
    void await_resume() const {
      if (run->failure) std::rethrow_exception(run->failure);
    }
  };

  void finish(std::exception_ptr error) {
    done = true;
    failure = std::move(error);
    for (auto handle : std::exchange(waiters, {})) handle.resume();
  }
};

InventoryDI& InventoryDI::instance() {
  static InventoryDI module(ServiceLocator::instance(), [] {
    return ServiceLocator::instance().get<InventoryGraphQLClient>()->client();
  });
  return module;
}

InventoryDI::InventoryDI(ServiceLocator& locator,
                         std::function<std::shared_ptr<GqlClient>()> client)
    : locator_(locator), client_(std::move(client)) {}

QCoro::Task<> InventoryDI::provides() {
  if (provided_) co_return;
  if (running_) {
    co_await Run::Awaiter{running_};
    co_return;
  }
  auto run = std::make_shared<Run>();
  running_ = run;
  std::exception_ptr failure;
  try {
    co_await provideRepositories();
    co_await provideBlocs();
    provided_ = true;
  } catch (...) {
    failure = std::current_exception();
  }
  running_.reset();
  run->finish(failure);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> InventoryDI::provideRepositories() {
  const std::shared_ptr<GqlClient> client = client_();
  // The section's order.
  locator_.registerSingleton<InventoryRepository>(
      std::make_shared<InventoryRepositoryImpl>(client));
  locator_.registerSingleton<AuditRepository>(std::make_shared<AuditRepositoryImpl>(client));
  locator_.registerSingleton<AuditDetailRepository>(
      std::make_shared<AuditDetailRepositoryImpl>(client));
  locator_.registerSingleton<InvInOutRepository>(std::make_shared<InvInOutRepositoryImpl>(client));
  locator_.registerSingleton<RequestInboundRepository>(
      std::make_shared<RequestInboundRepositoryImpl>(client));
  locator_.registerSingleton<LostGoodsRepository>(
      std::make_shared<LostGoodsRepositoryImpl>(client));
  locator_.registerSingleton<InvReportRepository>(
      std::make_shared<InvReportRepositoryImpl>(client));
  locator_.registerSingleton<UnitRepository>(std::make_shared<UnitRepositoryImpl>(client));
  locator_.registerSingleton<VendorRepository>(std::make_shared<VendorRepositoryImpl>(client));
  locator_.registerSingleton<WarehouseRepository>(
      std::make_shared<WarehouseRepositoryImpl>(client));
  locator_.registerSingleton<IngredientRepository>(
      std::make_shared<IngredientRepositoryImpl>(client));
  co_return;
}

QCoro::Task<> InventoryDI::provideBlocs() {
  locator_.registerSingleton<InventoryCubit>(std::make_shared<InventoryCubit>(
      locator_.get<InventoryRepository>(), locator_.get<IngredientRepository>()));
  // A fresh one per opening of the movements page, closed with it.
  locator_.registerFactory<InvInOutBloc>(
      [this] { return std::make_shared<InvInOutBloc>(locator_.get<InvInOutRepository>()); });
  locator_.registerFactory<InvInOutMobileBloc>(
      [this] { return std::make_shared<InvInOutMobileBloc>(locator_.get<InvInOutRepository>()); });
  // A fresh one per opening of the lost goods page, shared by its sheets, closed with it.
  locator_.registerFactory<LostGoodsCubit>([this] {
    return std::make_shared<LostGoodsCubit>(locator_.get<AuditDetailRepository>(),
                                            locator_.get<InventoryRepository>(),
                                            locator_.get<LostGoodsRepository>());
  });
  // A fresh one per material form, closed with its sheet.
  locator_.registerFactory<IngredientDetailCubit>([this] {
    return std::make_shared<IngredientDetailCubit>(locator_.get<IngredientRepository>());
  });
  // One per opening of the request list, a request's detail and the editor, closed with the
  // route.
  locator_.registerFactory<RequestInboundBloc>([this] {
    return std::make_shared<RequestInboundBloc>(locator_.get<RequestInboundRepository>());
  });
  locator_.registerFactory<RequestInboundDetailBloc>([this] {
    return std::make_shared<RequestInboundDetailBloc>(locator_.get<RequestInboundRepository>());
  });
  locator_.registerFactory<RequestInboundEditBloc>([this] {
    return std::make_shared<RequestInboundEditBloc>(locator_.get<RequestInboundRepository>());
  });
  // A fresh one per unit form, closed with its sheet.
  locator_.registerFactory<UnitDetailCubit>(
      [this] { return std::make_shared<UnitDetailCubit>(locator_.get<UnitRepository>()); });
  // A fresh one per route: "/audit" the list, "/audit/detail" and "/audit/modify" one take.
  locator_.registerFactory<AuditCubit>(
      [this] { return std::make_shared<AuditCubit>(locator_.get<AuditRepository>()); });
  locator_.registerFactory<AuditDetailCubit>(
      [this] { return std::make_shared<AuditDetailCubit>(locator_.get<AuditDetailRepository>()); });
  // A fresh one per opening of the ingredient stock report, closed with it.
  locator_.registerFactory<IngredientStockCubit>([this] {
    return std::make_shared<IngredientStockCubit>(locator_.get<InvReportRepository>());
  });
  // A fresh one per opening of the dashboard, closed with it.
  locator_.registerFactory<InventoryDashboardCubit>([this] {
    return std::make_shared<InventoryDashboardCubit>(locator_.get<IngredientRepository>(),
                                                     locator_.get<InvReportRepository>(),
                                                     locator_.get<RequestInboundRepository>());
  });
  // A fresh one per opening of the warning stock report, closed with it.
  locator_.registerFactory<WarningStockCubit>(
      [this] { return std::make_shared<WarningStockCubit>(locator_.get<InvReportRepository>()); });
  // A fresh one per vendor form and per delete.
  locator_.registerFactory<VendorDetailCubit>(
      [this] { return std::make_shared<VendorDetailCubit>(locator_.get<VendorRepository>()); });
  // A fresh one per warehouse form, per delete and per synchronisation.
  locator_.registerFactory<WarehouseDetailCubit>([this] {
    return std::make_shared<WarehouseDetailCubit>(locator_.get<WarehouseRepository>());
  });
  co_return;
}

}  // namespace zelmora
