#pragma once

// Checks on images that arrive as text (payment QR codes, bills): data URIs of base64 images.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace zelmora {

// True when `text` starts "data:image/<type>;base64," (case-sensitive) and what follows the
// first comma is strict base64 (standard or URL-safe alphabet, padded).
bool isBase64Image(const std::optional<QString>& text);

// The decoded bytes of a base64 image data URI; none when `text` is not one.
std::optional<QByteArray> base64ImageBytes(const std::optional<QString>& text);

}  // namespace zelmora
