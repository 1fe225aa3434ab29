#include "app/common/utils/secret_registry.h"

#include <QtCore/QByteArray>
#include <QtCore/QUrl>
#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace zelmora {
namespace {

struct Registry {
  std::mutex mutex;
  // Per slot, the shapes to look for, longest first.
  std::array<std::vector<QString>, 3> shapes;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Overwrites the characters where this copy is the only one holding them.
void wipe(QString& value) {
  if (!value.isEmpty() && value.isDetached()) value.fill(QChar(u'\0'));
  value.clear();
}

void wipe(std::vector<QString>& shapes) {
  for (QString& shape : shapes) wipe(shape);
  shapes.clear();
}

QString jsonEscaped(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (const QChar c : value) {
    if (c == u'"' || c == u'\\') out += u'\\';
    out += c;
  }
  return out;
}

QString base64(const QByteArray& bytes, QByteArray::Base64Options options) {
  return QString::fromLatin1(bytes.toBase64(options));
}

// The base64 characters that depend on the value's bytes alone when it starts `offset` bytes
// into a longer encoded text (0-2; every other offset repeats one of these): the groups of four
// that mix in a neighbouring byte are left out.
QString base64Core(const QByteArray& utf8, int offset, QByteArray::Base64Options options) {
  const QByteArray padded = QByteArray(offset, '\0') + utf8;
  const qsizetype groups = padded.size() / 3;
  const qsizetype first = offset == 0 ? 0 : 1;
  if (groups - first < 2) return QString();  // too little left to tell from ordinary text
  const QByteArray encoded = padded.toBase64(options | QByteArray::OmitTrailingEquals);
  return QString::fromLatin1(encoded.mid(4 * first, 4 * (groups - first)));
}

std::vector<QString> shapesOf(const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  std::vector<QString> shapes = {
      value,
      QString::fromLatin1(QUrl::toPercentEncoding(value)),
      jsonEscaped(value),
      QString(jsonEscaped(value)).replace(u'/', QStringLiteral("\\/")),
      // Padded first (the list is sorted longest first), so that no lone "=" is left behind.
      base64(utf8, QByteArray::Base64Encoding),
      base64(utf8, QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals),
      base64(utf8, QByteArray::Base64UrlEncoding),
      base64(utf8, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
  };
  // Echoed inside a longer base64 text (a header or a body encoded whole).
  for (int offset = 0; offset < 3; ++offset)
    for (const auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
      QString core = base64Core(utf8, offset, options);
      if (!core.isEmpty()) shapes.push_back(std::move(core));
    }
  std::sort(shapes.begin(), shapes.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  shapes.erase(std::unique(shapes.begin(), shapes.end()), shapes.end());
  return shapes;
}

}  // namespace

void SecretRegistry::set(Slot slot, const std::optional<QString>& value) {
  std::vector<QString> shapes;
  if (value && value->size() >= kMinLength) shapes = shapesOf(*value);
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto& held = r.shapes[static_cast<std::size_t>(slot)];
  wipe(held);
  held = std::move(shapes);
}

void SecretRegistry::clear() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  for (auto& held : r.shapes) wipe(held);
}

QString SecretRegistry::maskIn(const QString& text, const QString& mask) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  QString out = text;
  for (const auto& held : r.shapes)
    for (const QString& shape : held)
      // Also when the echo changed its case (a lower-cased header or percent-encoding).
      if (out.contains(shape, Qt::CaseInsensitive)) out.replace(shape, mask, Qt::CaseInsensitive);
  return out;
}

}  // namespace zelmora
