#pragma once

// Saving the edited order, for the tablet panel and the phone screen alike: the checks in their
// order (the ticket of a to-go order where the shop asks for one, the table of a dine-in order,
// the take-away customer), the one save of the whole edit, the recall of a completed order, and
// the table and ticket sheets the checks open. An outcome is dropped once the host is gone or
// another edit started (the generation). What follows a success differs by layout: Options.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <cstdint>
#include <functional>
#include <optional>

#include "app/data/models/order.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/routes/route_args.h"

namespace zelmora {

class ScreenBase;

class OrderEditSaveFlow {
 public:
  struct Options {
    // After a save and its toast. Empty: the panel's way (payment opened when asked, then the
    // edit of `generation` ended).
    std::function<void(bool toPayment, PaymentArgs payment, std::uint64_t generation)> onSaved;
    // After a recall (its edit ended) and its toast.
    std::function<void()> onRecalled;
    // Opens "/payment" for the panel's way; empty: the root navigator's route.
    std::function<void(PaymentArgs)> openPayment;
  };

  // Sheets and the overlay go over `host`; every outcome is guarded by it.
  OrderEditSaveFlow(ScreenBase* host, CartViewDeps view, Options options = {});

  // The save: the ticket, table and customer checks in order, then the save.
  void handleVoid(bool toPayment);
  // A completed order is recalled; else the whole edit is sent.
  void onVoid(bool toPayment);
  void onRecall();
  void chooseTable();
  // With `isVoid` an accepted number resumes the save.
  void chooseTicket(bool isVoid, bool toPayment);

 private:
  static QCoro::Task<> onInputCustomerInfo(QPointer<ScreenBase> host, OrderEditSaveFlow* self,
                                           bool toPayment);
  void setMetadata(EditOrderMetadata metadata);
  void showOutcomeError(const QString& error);

  ScreenBase* host_;
  CartViewDeps view_;
  Options options_;
};

}  // namespace zelmora
