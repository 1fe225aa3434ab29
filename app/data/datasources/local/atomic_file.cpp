/*
 * Replaces files through QSaveFile, committing only a complete write, and reads whole files back.
 */
#include "app/data/datasources/local/atomic_file.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

namespace zelmora {

bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                         std::optional<QFileDevice::Permissions> permissions,
                         const DeviceWriter& writer) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Set before writing, so the bytes do not sit under other permissions meanwhile.
  if (permissions && !file.setPermissions(*permissions)) {
    file.cancelWriting();
    return false;
  }
  const qint64 written = writer ? writer(file, bytes) : file.write(bytes);
  // Catches both -1 and a short write, such as 10 of 12 bytes.
  if (written != bytes.size()) {
    file.cancelWriting();
    file.commit();  // discards the temporary file; the old file stays as it was
    return false;
  }
  return file.commit();
}

std::optional<QByteArray> readWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // An empty file gives an empty array, not none.
  return file.readAll();
}

}  // namespace zelmora
