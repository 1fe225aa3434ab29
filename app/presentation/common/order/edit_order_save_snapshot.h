#pragma once

// What a save of an edited order sends and prints, taken just before the request goes out: the
// request itself and the kitchen tickets of the net additions and the net removals. The request
// sent and the tickets printed after the server's answer both come from here, never from the
// editing state at that later moment. Records are values, so the copy held here is deep and
// nothing the holder does afterwards can reach it.
//
// While it prepares the tickets it checks that the request, the order and the added lines agree
// row by row (std::invalid_argument otherwise, and the save is not sent), and it nets additions
// against removals of the same dish. Time-billed services are left off the tickets.

#include <QtCore/QString>

#include <map>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/utils/currency.h"
#include "app/data/models/edit_order_print.h"
#include "app/data/models/order.h"
#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"
#include "app/data/models/requests/order_requests.h"

namespace zelmora {

struct EditOrderSaveInputs {
  std::vector<Product> addedProducts;  // in the order they were added
  DateTime capturedAt;
  Currency currency = Currency::vnd;
  QString staffName;
  Order order;  // as loaded
  bool pricesIncludeTax = false;
  std::map<QString, QString> categoryOfProduct;  // product id -> category id
  VoidOrderRequest request;
  PriceSession session;  // the clock and shop the linked products' prices are read with
};

class EditOrderSaveSnapshot {
 public:
  // Throws std::invalid_argument with the reason when the request does not fit the order or
  // the added lines.
  static EditOrderSaveSnapshot capture(const EditOrderSaveInputs& inputs);

  const VoidOrderRequest& request() const { return request_; }
  const std::optional<PreparedKitchenPrint>& addedTicket() const { return addedTicket_; }
  const std::optional<PreparedKitchenPrint>& voidedTicket() const { return voidedTicket_; }

 private:
  VoidOrderRequest request_;
  std::optional<PreparedKitchenPrint> addedTicket_;
  std::optional<PreparedKitchenPrint> voidedTicket_;
};

// The small rules of the tickets, exposed for their tests.
struct EditOrderTicketText {
  // The note and the billing log's note, those present and not blank, joined with ", ".
  static std::optional<QString> note(const std::optional<QString>& note,
                                     const std::optional<BillableProductMetadata>& metadata);
  // Trimmed; none when absent, blank or "0".
  static std::optional<QString> seat(const std::optional<QString>& seat);
  // The name with the size name appended unless it already ends with it.
  static std::optional<QString> childName(const std::optional<QString>& name,
                                          const std::optional<QString>& sizeName);
  static EditOrderSizeIdentity size(const std::optional<QString>& id,
                                    const std::optional<QString>& name);
};

}  // namespace zelmora
