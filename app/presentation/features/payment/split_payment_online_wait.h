#pragma once

// The split sheet's wait for a row's card-terminal or QR result: the realtime watch on the
// shop's payment topic with the wait or QR dialog over the sheet. Only the server's status, as
// the watch confirms it, pays or frees the row.

#include <QtCore/QString>

#include <functional>
#include <memory>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/presentation/common/printer/printer_device_event.h"

namespace zelmora {

class SplitPaymentWidget;

struct SplitOnlineWaitDeps {
  // A new, unconnected client per wait.
  std::function<std::unique_ptr<MQTTClientManager>()> realtimeClient;
  QString shopId;
  std::function<void(double amount)> announcePaid;
  std::function<void(StartPrintCreditBillDeclineEvent)> printDecline;
  std::function<void(StartPrintQRCodePaymentEvent)> printQR;
};

// The sheet's `awaitOnlineResult`: one watch per paying row, owned by the sheet.
std::function<void(SplitPaymentWidget& sheet)> splitOnlineResultWait(SplitOnlineWaitDeps deps);

}  // namespace zelmora
