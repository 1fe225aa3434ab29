/*
 * Turns a logo reference into a data URI, looking first in a process-wide memory table, then in
 * the cache folder, and only then on the web. What a lookup finds on disk or downloads ends up in
 * the memory table, which is all that the synchronous getter reads. A reference is trimmed first,
 * since the trimmed text is both the table's key and the source of the file name. Failures while
 * loading are logged and answered with the plain image address.
 */
#include "app/data/printing/receipt_logo_cache.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QImage>

#include <stdexcept>

#include "app/common/utils/log_redactor.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/string_utils.h"
#include "app/common/wrappers/plain_fetch.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Keyed by the trimmed reference. There is no lock, so callers have to stay on one thread.
QHash<QString, QString>& memory() {
  static QHash<QString, QString> cache;
  return cache;
}

ReceiptLogoCacheOptions& settings() {
  static ReceiptLogoCacheOptions options;
  return options;
}

QString cacheFolder() {
  const QString folder = settings().folder.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                             : settings().folder;
  // Inside preload this lands in the catch block, so the bill still gets the image address.
  if (folder.isEmpty()) throw std::runtime_error("no cache folder");
  return folder;
}

// Only the first element decides; declarations and comments before it are skipped, and malformed
// text ends the loop through atEnd().
bool looksLikeSvg(const QByteArray& bytes) {
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement)
      return xml.name() == u"svg"_s && !xml.hasError();
  }
  return false;
}

// Bytes the receipt can show: an image the codec decodes, or an SVG document.
bool isAcceptedImage(const QByteArray& bytes, const QString& mime) {
  if (mime == u"image/svg+xml"_s) return looksLikeSvg(bytes);
  QImage image;
  // QImage recognises the format from the bytes, so a wrong type in the answer's header does not
  // matter here.
  return image.loadFromData(bytes);
}

QString dataUri(const QString& mime, const QByteArray& bytes) {
  return u"data:"_s + mime + u";base64,"_s + QString::fromLatin1(bytes.toBase64());
}

QString forLog(const QString& text) {
  // A reference without a scheme, such as "logos/a.png", is logged as it is.
  const QUrl url(text);
  return url.isValid() && !url.scheme().isEmpty() ? LogRedactor::url(url) : text;
}

}  // namespace

// Entries already in memory and files already written stay as they are.
void ReceiptLogoCache::configure(ReceiptLogoCacheOptions options) {
  settings() = std::move(options);
}

const ReceiptLogoCacheOptions& ReceiptLogoCache::options() {
  return settings();
}

QString ReceiptLogoCache::fileNameFor(const QString& reference) {
  const QString trimmed = reference.trimmed();
  QString safe;
  safe.reserve(trimmed.size());
  for (QChar c : trimmed) {
    // Plain ASCII ranges, so accented letters become "_" as well: "logo/a.png" gives "logo_a_png".
    const bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                      (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
    safe += keep ? c : u'_';
  }
  // The tail is kept because that is where the image's own name stands.
  if (safe.size() > 50) safe = safe.right(50);
  // The digest keeps two references that share their tail from sharing a file.
  const QByteArray digest =
      QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return u"receipt_logo_"_s + safe + u'_' + QString::fromLatin1(digest) + u".png"_s;
}

QString ReceiptLogoCache::detectMimeType(const QString& reference, const QString& contentType) {
  const QString ref = reference.toLower();
  const QString type = contentType.toLower();
  // JPEG wins from either source before the other types are tried; with no hint at all the answer
  // is PNG.
  if (type.contains(u"jpeg"_s) || type.contains(u"jpg"_s)) return u"image/jpeg"_s;
  if (ref.endsWith(u".jpg"_s) || ref.endsWith(u".jpeg"_s)) return u"image/jpeg"_s;
  if (type.contains(u"svg"_s) || ref.endsWith(u".svg"_s)) return u"image/svg+xml"_s;
  if (type.contains(u"webp"_s) || ref.endsWith(u".webp"_s)) return u"image/webp"_s;
  return u"image/png"_s;
}

std::optional<QString> ReceiptLogoCache::getCachedBase64(const QString& reference) {
  const QString trimmed = reference.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (trimmed.startsWith(u"data:image/"_s)) return trimmed;
  const auto it = memory().constFind(trimmed);
  if (it == memory().constEnd()) return std::nullopt;
  return *it;
}

QCoro::Task<QString> ReceiptLogoCache::preload(QString reference) {
  const QString trimmed = reference.trimmed();
  if (trimmed.isEmpty()) co_return QString();
  if (trimmed.startsWith(u"data:image/"_s)) co_return trimmed;
  if (const auto it = memory().constFind(trimmed); it != memory().constEnd()) co_return *it;

  // Worked out before the try block because both failure paths return it.
  const QString imageUrl = getImageUrl(trimmed);
  QString failure;
  try {
    const QString folder = cacheFolder();
    const QString path = folder + u'/' + fileNameFor(trimmed);
    QString mime;
    QByteArray bytes;
    QFile existing(path);
    // A file on disk ends the search without a download. Its ".png" ending says nothing about the
    // type, so that is derived from the reference again.
    if (existing.exists()) {
      if (!existing.open(QIODevice::ReadOnly))
        throw std::runtime_error(existing.errorString().toStdString());
      bytes = existing.readAll();
      mime = detectMimeType(trimmed);
    } else {
      const QUrl url(imageUrl);
      const QString scheme = url.scheme().toLower();
      if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        throw std::runtime_error("not a web address");
      PlainFetchOptions fetch;
      fetch.timeout = settings().timeout;
      fetch.maxBytes = settings().maxBytes;
      fetch.network = settings().network;
      const PlainResponse response = co_await plainGet(imageUrl, fetch);
      if (response.status != 200 || response.body.isEmpty()) {
        logger().w(u"[ReceiptLogoCache] No logo at "_s + forLog(imageUrl) + u" (status "_s +
                   QString::number(response.status) + u")"_s);
        // Nothing is stored, so the next preload asks again.
        co_return imageUrl;
      }
      mime = detectMimeType(trimmed, QString::fromLatin1(response.contentType));
      // Checked before anything is written, because a stored file is later used without this
      // check.
      if (!isAcceptedImage(response.body, mime))
        throw std::runtime_error("the answer is not an image");
      if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create the cache folder");
      // QSaveFile puts the file in place only on commit, so a broken write leaves no half image to
      // be found later.
      QSaveFile out(path);
      if (!out.open(QIODevice::WriteOnly) || out.write(response.body) != response.body.size() ||
          !out.commit())
        throw std::runtime_error(out.errorString().toStdString());
      bytes = response.body;
    }
    const QString uri = dataUri(mime, bytes);
    memory().insert(trimmed, uri);
    co_return uri;
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  logger().e(u"[ReceiptLogoCache] Failed to cache receipt logo ("_s + forLog(trimmed) + u"): "_s +
             LogRedactor::scrubText(failure));
  co_return imageUrl;
}

}  // namespace zelmora
