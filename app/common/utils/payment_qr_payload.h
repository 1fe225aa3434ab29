#pragma once

#include <QtCore/QString>

#include <optional>

namespace zelmora {

// The value shown as a payment QR code: a ready image (base64 data URL) or any other text to be
// drawn as a QR code. At most one is set; the empty payload has neither.
struct PaymentQRPayload {
  std::optional<QString> imageUrl;
  std::optional<QString> link;
  bool operator==(const PaymentQRPayload&) const = default;

  // "data:image/<type>;base64,<valid base64>" -> imageUrl; other text -> link; none or "" ->
  // the empty payload.
  static PaymentQRPayload from(const std::optional<QString>& text);
};

}  // namespace zelmora
