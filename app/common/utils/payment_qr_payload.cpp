/*
 * Sorts optional text into an image or a link; whatever fails the base64 image test becomes a
 * link.
 */
#include "app/common/utils/payment_qr_payload.h"

#include "app/common/utils/image_utils.h"

namespace zelmora {

PaymentQRPayload PaymentQRPayload::from(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return {};
  if (isBase64Image(text)) return {.imageUrl = *text, .link = std::nullopt};
  return {.imageUrl = std::nullopt, .link = *text};
}

}  // namespace zelmora
