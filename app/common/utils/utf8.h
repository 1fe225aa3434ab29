#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <optional>
#include <string_view>

namespace zelmora {

// Strict UTF-8: none when the bytes are not valid UTF-8 (overlong forms, surrogates,
// cut-off sequences, nothing above U+10FFFF). A leading byte-order mark is kept as U+FEFF.
std::optional<QString> decodeUtf8Strict(QByteArrayView bytes);
// Whether decodeUtf8Strict accepts the bytes, without decoding them.
bool isValidUtf8(std::string_view bytes);

}  // namespace zelmora
