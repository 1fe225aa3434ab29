#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFileDevice>
#include <QtCore/QString>
#include <functional>
#include <optional>

class QIODevice;

namespace zelmora {

// Writes the bytes to an open device and returns how many were written (-1 on error).
using DeviceWriter = std::function<qint64(QIODevice&, const QByteArray&)>;

// Replaces `path` with `bytes` through a temporary file renamed over it, so that a failed or
// interrupted write leaves the previous file whole. `permissions`, when given, are set on the new
// file before it becomes visible. `writer` stands in for the plain device write (tests).
bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt,
                         const DeviceWriter& writer = {});

// The whole file, or none when it is missing or cannot be read.
std::optional<QByteArray> readWholeFile(const QString& path);

}  // namespace zelmora
