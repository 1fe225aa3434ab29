/*
 * Offers strict UTF-8 decoding through Qt and a validity check through simdjson.
 */
#include "app/common/utils/utf8.h"

#include <simdjson.h>
#include <QtCore/QStringDecoder>

namespace zelmora {

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes) {
  // Stateless makes a cut-off final sequence an error instead of holding it for another call.
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = decoder(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

bool isValidUtf8(std::string_view bytes) {
  return simdjson::validate_utf8(bytes.data(), bytes.size());
}

}  // namespace zelmora
