/*
 * Runs the image cache and the widget that shows its pictures against a local HTTP server with
 * canned answers. The base fixture owns the server and a temporary folder, and its tests drive a
 * cache of their own directly, checking the returned image, the entry on disk and the server's
 * request count. The derived fixture installs a cache over the same folder as the shared instance,
 * which the widget tests then rely on. Direct loads are run to their result, whereas widgets load
 * in the background, so those tests wait in the event loop for a phase, a pixel or a file.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include "app/common/utils/utils_context.h"
#include "app/presentation/kit/image_cache.h"
#include "app/presentation/kit/network_image.h"
#include "app/presentation/kit/placeholders.h"
#include "tests/app/presentation/kit/png_bytes.h"
#include "tests/support/http_test_server.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using zelmora_test::CannedResponse;
using zelmora_test::HttpTestServer;
using zelmora_test::runTask;

QByteArray png(int side, QRgb fill) {
  return zelmora_test::pngOf(side, side, fill);
}

// Makes itself the current context for its own lifetime, giving addresses without a scheme a base
// to resolve against. The destructor clears the context instead of restoring an earlier one, so
// two of these must not be nested.
struct ResourceHost : UtilsContext {
  QString url;
  explicit ResourceHost(QString u) : url(std::move(u)) { UtilsContext::setCurrent(this); }
  ~ResourceHost() override { UtilsContext::setCurrent(nullptr); }
  QString resourceUrl() const override { return url; }
};

// The rig serves a good image, a body that is no image, a slow image and a missing one.
class ImageCacheTest : public testing::Test {
 protected:
  ImageCacheTest() {
    server.route("GET", "/good.png",
                 CannedResponse{200, png(8, 0xFFFB7331), {{"Content-Type", "image/png"}}});
    // The status and content type both claim a good image, so only decoding the body can reveal
    // the failure.
    server.route("GET", "/broken.png",
                 CannedResponse{200, "<html>not an image</html>", {{"Content-Type", "image/png"}}});
    // The 3000 ms delay is ten times the cache's 300 ms timeout, so the load gives up long before
    // the answer is due.
    server.route("GET", "/slow.png", CannedResponse{200, png(8, 0xFF000000), {}}.after(3000));
    // The body is a valid picture on purpose: a cache that ignored the 404 status would return it
    // and fail the test.
    server.route("GET", "/missing.png", CannedResponse{404, png(8, 0xFF000000), {}});
  }
  // The default cap, 1 << 20 or 1048576 bytes, leaves ample room for the tiny test pictures, so
  // eviction plays no part unless a test passes a smaller cap.
  ImageCacheOptions options(qint64 cap = 1 << 20) {
    ImageCacheOptions o;
    o.folder = folder.path() + "/images";
    o.maxBytes = cap;
    o.timeout = std::chrono::milliseconds(300);
    return o;
  }
  QString url(const char* path) const { return server.baseUrl() + path; }

  QTemporaryDir folder;
  HttpTestServer server;
};

TEST_F(ImageCacheTest, FetchesOnceThenServesFromDisk) {
  ImageCache cache(options());
  QImage first = runTask(cache.load(url("/good.png")));
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(QColor(first.pixel(4, 4)).rgb(), QColor(0xFFFB7331).rgb());
  EXPECT_TRUE(QFile::exists(cache.fileFor(url("/good.png"))));
  QImage again = runTask(cache.load(url("/good.png")));
  EXPECT_EQ(again, first);
  // Equal images alone would not show where the second came from; a count still at 1 proves that
  // it needed no new request.
  EXPECT_EQ(server.countOf("GET", "/good.png"), 1);
}

TEST_F(ImageCacheTest, FailuresGiveANullImageAndAreNotCached) {
  ImageCache cache(options());
  for (const char* path : {"/broken.png", "/slow.png", "/missing.png"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(runTask(cache.load(url(path))).isNull());
    EXPECT_FALSE(QFile::exists(cache.fileFor(url(path))));
  }
  // Only web and data addresses load; nothing is asked of the disk or the rig otherwise.
  for (const char* address : {"file:///etc/hostname", "ftp://127.0.0.1/x.png", "not a url"}) {
    EXPECT_TRUE(runTask(cache.load(address)).isNull()) << address;
  }
  // A data address carries its bytes in itself, so this one loads without a route on the server.
  const QString inline_ =
      "data:image/png;base64," + QString::fromLatin1(png(2, 0xFF00FF00).toBase64());
  EXPECT_FALSE(runTask(cache.load(inline_)).isNull());
}

TEST_F(ImageCacheTest, ACorruptEntryIsDroppedAndFetchedAgain) {
  ImageCache cache(options());
  ASSERT_FALSE(runTask(cache.load(url("/good.png"))).isNull());
  QFile entry(cache.fileFor(url("/good.png")));
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The entry still exists but no longer decodes, so finding the file is not enough for a hit. The
  // request count of 2 below shows that the picture was fetched anew.
  entry.write("\x89PNG truncated");
  entry.close();
  EXPECT_FALSE(runTask(cache.load(url("/good.png"))).isNull());
  EXPECT_EQ(server.countOf("GET", "/good.png"), 2);
}

TEST_F(ImageCacheTest, TheFolderKeepsToItsCapDroppingTheLeastRecentlyUsed) {
  for (int i = 0; i < 4; ++i) {
    server.route("GET", QByteArray("/p") + QByteArray::number(i) + ".png",
                 CannedResponse{200, png(64, 0xFF000000u + static_cast<QRgb>(i * 1000)), {}});
  }
  const qint64 one = png(64, 0xFF000000).size();
  // With a cap of three and a half pictures, the fourth load must push one out. The spare half
  // absorbs small differences in size between the differently coloured files.
  ImageCache cache(options(one * 3 + one / 2));  // room for three
  auto p = [&](int i) { return url(("/p" + std::to_string(i) + ".png").c_str()); };
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(runTask(cache.load(p(i))).isNull());
  // Using p0 again makes p1 the oldest.
  QFile(cache.fileFor(p(0)))
      .setFileTime(QDateTime::currentDateTimeUtc().addSecs(-100),
                   QFileDevice::FileModificationTime);
  QFile(cache.fileFor(p(1)))
      .setFileTime(QDateTime::currentDateTimeUtc().addSecs(-90), QFileDevice::FileModificationTime);
  QFile(cache.fileFor(p(2)))
      .setFileTime(QDateTime::currentDateTimeUtc().addSecs(-80), QFileDevice::FileModificationTime);
  // This hit has to count as a use: p0 was loaded first and would otherwise be the one dropped
  // when p3 arrives.
  ASSERT_FALSE(runTask(cache.load(p(0))).isNull());
  ASSERT_FALSE(runTask(cache.load(p(3))).isNull());
  EXPECT_LE(cache.diskBytes(), one * 3 + one / 2);
  EXPECT_TRUE(QFile::exists(cache.fileFor(p(0))));
  EXPECT_FALSE(QFile::exists(cache.fileFor(p(1))));
  EXPECT_TRUE(QFile::exists(cache.fileFor(p(3))));
}

class NetworkImageTest : public ImageCacheTest {
 protected:
  // The base fixture is already built here, so the temporary folder exists when options() reads
  // its path.
  NetworkImageTest() { ImageCache::setInstance(std::make_unique<ImageCache>(options())); }
  // Each test waits for its loads to end, so the cache outlives them.
  ~NetworkImageTest() override { ImageCache::setInstance(nullptr); }
};

TEST_F(NetworkImageTest, PlaceholderSkeletonThenImageOrPlaceholder) {
  ResourceHost host(server.baseUrl() + "/");
  // Only spaces count as no address: the widget shows its placeholder at once and requests
  // nothing.
  NetworkImageWidget blank("   ", 80.0, 60.0);
  EXPECT_EQ(blank.phase(), NetworkImageWidget::Phase::placeholder);
  EXPECT_TRUE(blank.requested().isEmpty());

  // A path without a scheme goes to the resource host.
  NetworkImageWidget good(" good.png ", 80.0, 60.0);
  // The spaces around the name are trimmed before it is joined to the host's address, which
  // already ends in a slash.
  EXPECT_EQ(good.requested(), server.baseUrl() + "/good.png");
  EXPECT_EQ(good.phase(), NetworkImageWidget::Phase::loading);
  EXPECT_NE(good.findChild<basekit::Skeleton*>(), nullptr);
  NetworkImageWidget broken("/broken.png", 80.0, 60.0);
  NetworkImageWidget slow("/slow.png", 80.0, 60.0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return good.phase() != NetworkImageWidget::Phase::loading &&
               broken.phase() != NetworkImageWidget::Phase::loading &&
               slow.phase() != NetworkImageWidget::Phase::loading;
      },
      5000));
  EXPECT_EQ(good.phase(), NetworkImageWidget::Phase::image);
  EXPECT_EQ(good.findChild<basekit::Skeleton*>(), nullptr);
  EXPECT_EQ(broken.phase(), NetworkImageWidget::Phase::placeholder);
  EXPECT_EQ(slow.phase(), NetworkImageWidget::Phase::placeholder);
  // One request each for the good, broken and slow pictures; the blank widget adds none.
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(NetworkImageTest, ARoundedPictureLeavesItsCornersOut) {
  for (const double radius : {0.0, 12.0}) {
    SCOPED_TRACE(radius);
    NetworkImageWidget photo(url("/good.png"), 80.0, 60.0);
    photo.resize(80, 60);
    photo.setCornerRadius(radius);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return photo.phase() == NetworkImageWidget::Phase::image; }, 5000));
    // After the fade-in.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          QImage shot = photo.grab().toImage();
          return shot.pixelColor(40, 30) == QColor::fromRgba(0xFFFB7331);
        },
        3000));
    const QImage shot = photo.grab().toImage();
    // Both sides are booleans: at radius 0 the corner must match the fill, and at radius 12 it
    // must not.
    EXPECT_EQ(shot.pixelColor(0, 0) == QColor::fromRgba(0xFFFB7331), radius == 0)
        << "the corner is the picture only when square";
    EXPECT_EQ(shot.pixelColor(79, 59) == QColor::fromRgba(0xFFFB7331), radius == 0);
    // At radius 12 the top corners curve only within x 0 to 12 and 68 to 80, so x = 40 lies on the
    // straight part of the edge.
    EXPECT_EQ(shot.pixelColor(40, 0), QColor::fromRgba(0xFFFB7331)) << "the edges stay";
  }
}

TEST_F(NetworkImageTest, AWidgetClosedWhileLoadingIsLeftAlone) {
  // Deleted before the event loop runs again, so the load has to finish with its widget already
  // gone.
  auto* widget = new NetworkImageWidget(url("/good.png"), 80.0, 60.0);
  delete widget;
  // The load runs to its end (the entry is written) without touching the widget.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return QFile::exists(ImageCache::instance().fileFor(url("/good.png"))); }, 3000));
}

}  // namespace
}  // namespace zelmora
