#pragma once

// Control commands of a running sample backend (`sample_backend --publish ...`), taken on its
// own HTTP port at kControlPath, only with the per-run key of its state file.

#include <QtCore/QByteArray>

#include "sample_backend/http_message.h"

namespace sample_backend {

class SampleShop;

inline constexpr char kControlPath[] = "/_sample/control";
inline constexpr char kControlKeyHeader[] = "x-sample-control";

// Body: {"command": "table-help" | "catalog-change", "target": table or product (id or name),
// "shopId": optional, "price": optional new price in cents for "catalog-change"};
// {"command": "complete-order", "target": order id} marks a stored order completed;
// {"command": "receipt-templates", "target": "normal" | "failure" | "empty" | "hang"} switches
// how the template package is answered; {"command": "print-logs"} lists the print log records;
// {"command": "online-order", "shopId": optional} adds a waiting online order and announces it;
// {"command": "printer-profile-change", "target": profile (id or name), "shopId": optional}
// changes one station's setting of that printer profile;
// {"command": "printer-profiles", "target": "normal" | "failure"} answers the printer-profile
// list as usual or with a server error.
HttpResponse handleControl(SampleShop& shop, const HttpRequest& request, const QByteArray& key);

}  // namespace sample_backend
