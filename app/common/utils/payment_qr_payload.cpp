#include "app/common/utils/payment_qr_payload.h"

#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>

namespace zelmora {
namespace {

// Strict base64: the standard or the URL-safe alphabet, padded to a multiple of four.
bool isBase64(const QString& text) {
  const QByteArray data = text.toLatin1();
  if (data.isEmpty() || data.size() % 4 != 0 || text.size() != data.size()) return false;
  for (const auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
    if (QByteArray::fromBase64Encoding(data, options | QByteArray::AbortOnBase64DecodingErrors))
      return true;
  }
  return false;
}

}  // namespace

PaymentQRPayload PaymentQRPayload::from(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return {};
  static const QRegularExpression dataImage(QStringLiteral("^data:image/(.+);base64,"));
  if (dataImage.match(*text).hasMatch()) {
    const qsizetype comma = text->indexOf(QLatin1Char(','));
    if (isBase64(text->mid(comma + 1))) return {.imageUrl = *text, .link = std::nullopt};
  }
  return {.imageUrl = std::nullopt, .link = *text};
}

}  // namespace zelmora
