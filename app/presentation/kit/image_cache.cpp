/*
 * Loads images by address, answering from a folder on disk before turning to the network. `load`
 * decodes data addresses in place, turns away other schemes, then tries the file named by the
 * address's hash and fetches only when that gives no image. A fetched body is decoded first, then
 * stored, and storing is followed by a trim. A file's modification time serves as its last use:
 * `load` renews it on a hit and `trim` deletes in that order.
 */
#include "app/presentation/kit/image_cache.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <algorithm>

#include "app/common/utils/logger.h"
#include "app/common/wrappers/plain_fetch.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

std::unique_ptr<ImageCache>& slot() {
  static std::unique_ptr<ImageCache> cache;
  return cache;
}

QImage decode(const QByteArray& bytes) {
  QImage image;
  image.loadFromData(bytes);
  return image;
}

// "data:[type][;base64],payload"
QImage decodeDataUrl(const QString& url, qint64 maxBytes) {
  // In "data:image/png;base64,iVBO" the comma is at 21, so the header is the 16 characters after
  // "data:" and the payload starts at 22.
  const qsizetype comma = url.indexOf(u',');
  // Bounds the address text before anything is decoded. Base64 spends four characters on three
  // bytes, so an image at the cap still fits within twice its size.
  if (comma < 0 || url.size() > maxBytes * 2) return {};
  const QString header = url.mid(5, comma - 5);
  const QByteArray payload = url.mid(comma + 1).toLatin1();
  const QByteArray bytes = header.endsWith(u";base64"_s) ? QByteArray::fromBase64(payload)
                                                         : QByteArray::fromPercentEncoding(payload);
  return decode(bytes);
}

}  // namespace

ImageCache& ImageCache::instance() {
  if (!slot()) slot() = std::make_unique<ImageCache>();
  return *slot();
}

void ImageCache::setInstance(std::unique_ptr<ImageCache> cache) {
  // The former cache is destroyed here, and references taken from instance() end with it. After a
  // null, the next instance() builds a default cache.
  slot() = std::move(cache);
}

ImageCache::ImageCache(ImageCacheOptions options) : options_(std::move(options)) {
  if (options_.folder.isEmpty()) {
    options_.folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/images"_s;
  }
}

QString ImageCache::fileFor(const QString& url) const {
  const QByteArray key = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
  return options_.folder + u'/' + QString::fromLatin1(key) + u".img"_s;
}

qint64 ImageCache::diskBytes() const {
  qint64 total = 0;
  const auto entries = QDir(options_.folder).entryInfoList({u"*.img"_s}, QDir::Files);
  for (const auto& entry : entries) total += entry.size();
  return total;
}

void ImageCache::trim() {
  auto entries = QDir(options_.folder).entryInfoList({u"*.img"_s}, QDir::Files);
  qint64 total = 0;
  for (const auto& entry : entries) total += entry.size();
  if (total <= options_.maxBytes) return;
  // Oldest first. With a cap of 200 and entries of 90, 80 and 60, the total of 230 falls to 140
  // once the first goes, and the rest stay.
  std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return a.lastModified() < b.lastModified();
  });
  for (const auto& entry : entries) {
    if (total <= options_.maxBytes) break;
    total -= entry.size();
    QFile::remove(entry.absoluteFilePath());
  }
}

// `url` is taken by value because the coroutine still needs it after the caller's string may be
// gone.
QCoro::Task<QImage> ImageCache::load(QString url) {
  const QUrl parsed(url);
  const QString scheme = parsed.scheme().toLower();
  if (scheme == u"data"_s) co_return decodeDataUrl(url, options_.maxImageBytes);
  if (!parsed.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || parsed.host().isEmpty())
    co_return QImage();

  const QString path = fileFor(url);
  {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      // Reads at most one byte past the cap, so an oversized file cannot fill the memory.
      QImage cached = decode(file.read(options_.maxImageBytes + 1));
      file.close();
      if (!cached.isNull()) {
        // Most recently used: trimming keeps it longest.
        QFile touch(path);
        // ReadWrite keeps the contents, where WriteOnly alone would empty the file; setting the
        // time needs it open.
        if (touch.open(QIODevice::ReadWrite))
          touch.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        co_return cached;
      }
      // A truncated or foreign file: drop it and fetch again.
      QFile::remove(path);
    }
  }

  PlainFetchOptions fetch;
  fetch.timeout = options_.timeout;
  fetch.maxBytes = options_.maxImageBytes;
  fetch.timers = options_.timers;
  fetch.network = options_.network;
  PlainResponse response;
  try {
    response = co_await plainGet(url, fetch);
  } catch (const std::exception& error) {
    // The address may carry a signed query; the log gets the host only.
    QString reason = QString::fromUtf8(error.what());
    reason.replace(url, parsed.host());
    logger().w(u"[IMAGE] fetch failed from "_s + parsed.host(), reason);
    co_return QImage();
  }
  if (response.status < 200 || response.status >= 300) co_return QImage();
  QImage image = decode(response.body);
  // Decoding comes before storing, so a body that is no image, such as an error page sent with
  // status 200, never reaches the folder.
  if (image.isNull()) co_return QImage();

  QDir().mkpath(options_.folder);
  // QSaveFile writes to a temporary file and renames it on commit, so a half-written image never
  // stands under `path`. When writing fails only the entry is lost; the image is still returned.
  QSaveFile out(path);
  if (out.open(QIODevice::WriteOnly) && out.write(response.body) == response.body.size()) {
    out.commit();
    trim();
  } else {
    out.cancelWriting();
  }
  co_return image;
}

}  // namespace zelmora
