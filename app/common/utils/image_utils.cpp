#include "app/common/utils/image_utils.h"

#include <QtCore/QRegularExpression>

namespace zelmora {
namespace {

// The decoded payload; none unless it is strict base64. The empty text is the encoding of no
// bytes.
std::optional<QByteArray> strictBase64(const QString& text) {
  if (text.isEmpty()) return QByteArray();
  const QByteArray data = text.toLatin1();
  if (data.size() % 4 != 0) return std::nullopt;
  for (const auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
    auto decoded =
        QByteArray::fromBase64Encoding(data, options | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) return std::move(*decoded);
  }
  return std::nullopt;
}

}  // namespace

std::optional<QByteArray> base64ImageBytes(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  static const QRegularExpression dataImage(QStringLiteral("^data:image/(.+);base64,"));
  if (!dataImage.match(*text).hasMatch()) return std::nullopt;
  return strictBase64(text->mid(text->indexOf(QLatin1Char(',')) + 1));
}

bool isBase64Image(const std::optional<QString>& text) {
  return base64ImageBytes(text).has_value();
}

}  // namespace zelmora
