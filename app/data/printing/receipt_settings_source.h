#pragma once

// What the customer bill reads of the shop's loaded settings, for code below the presentation
// layer: the logo to print and the configured payment-method names.

#include <QtCore/QString>

#include "app/data/models/payment_setting.h"

namespace zelmora {

class ReceiptSettingsSource : public PaymentSettingsSource {
 public:
  // The print logo, else the shop logo; empty when none is set or nothing is loaded.
  virtual QString logoPrint() const = 0;
};

}  // namespace zelmora
