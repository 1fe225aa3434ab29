#pragma once

// The notices of the sale screens: the number of waiting online orders (also the taskbar
// badge), the newest waiting online order and a table asking for help. Lives for the process
// and is not reset at logout.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/common/network/base_response.h"
#include "app/data/models/realtime_message.h"

namespace zelmora {

class NotificationBadgeService;
class OrderRepository;

class NotificationInteractor {
 public:
  virtual ~NotificationInteractor() = default;
  // The server's count of waiting online orders.
  virtual QCoro::Task<BaseResponse<CountOnlineOrder>> getCountOnlineOrder() = 0;
};

class NotificationInteractorImpl final : public NotificationInteractor {
 public:
  explicit NotificationInteractorImpl(std::shared_ptr<OrderRepository> orders);
  QCoro::Task<BaseResponse<CountOnlineOrder>> getCountOnlineOrder() override;

 private:
  std::shared_ptr<OrderRepository> orders_;
};

struct NotificationState {
  std::optional<HelpTable> table;
  bool needHelp = false;
  std::optional<QString> newOrderId;
  bool hasNewOrder = false;
  int countOnlineOrder = 0;
  bool operator==(const NotificationState&) const = default;
};

class NotificationCubit final : public Cubit<NotificationState> {
 public:
  NotificationCubit(std::shared_ptr<NotificationInteractor> interactor,
                    std::shared_ptr<NotificationBadgeService> badge);

  QCoro::Task<> getCountOnlineOrder();
  void setCountOnlineOrder(int count);
  void addNewOrder(QString orderId);
  void addTableNeedToHelp(HelpTable table);
  void resetOrder();
  void resetTable();

 private:
  std::shared_ptr<NotificationInteractor> interactor_;
  std::shared_ptr<NotificationBadgeService> badge_;
};

}  // namespace zelmora
