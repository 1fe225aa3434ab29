#pragma once

// The one image cache of the process (appImageCacheManager): images fetched once over plain
// GET and kept on disk under the application's cache folder, "images/". Entries are named by
// a hash of their address, so no address reaches a path. The folder has a size cap; the
// entries used least recently go first. A file that no longer decodes is removed and fetched
// again. Only http, https and data addresses load; anything else fails.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace zelmora {

class TimerScheduler;

struct ImageCacheOptions {
  QString folder;                     // none: <cache location>/images
  qint64 maxBytes = 200LL << 20;      // the folder's cap
  qint64 maxImageBytes = 10LL << 20;  // one download's cap
  std::chrono::milliseconds timeout{15'000};
  QNetworkAccessManager* network = nullptr;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

// A cache must outlive the loads it started (the process-wide one lives for the process).
class ImageCache {
 public:
  static ImageCache& instance();
  // Replaces the process-wide cache (tests point it at a temporary folder).
  static void setInstance(std::unique_ptr<ImageCache> cache);

  explicit ImageCache(ImageCacheOptions options = {});

  // The decoded image, or a null image when the address fails, times out or is not an image.
  QCoro::Task<QImage> load(QString url);

  QString folder() const { return options_.folder; }
  QString fileFor(const QString& url) const;
  // Removes least recently used entries until the folder is within the cap.
  void trim();
  qint64 diskBytes() const;

 private:
  ImageCacheOptions options_;
};

}  // namespace zelmora
