/*
 * Runs the logo cache against a local HTTP server and a temporary folder, both new for each test.
 * The fixture points the cache at that folder, and preload runs the task to its end, giving either
 * a data URI or, when no image could be had, the reference itself. Tests then compare the returned
 * text with the memory lookup and the files on disk, and use the server's request counts to tell a
 * cached answer from a download.
 */
#include "app/data/printing/receipt_logo_cache.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "app/common/utils/utils_context.h"
#include "tests/support/http_test_server.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using zelmora_test::CannedResponse;
using zelmora_test::HttpTestServer;
using zelmora_test::runTask;

namespace zelmora {
namespace {

// Registers itself as the current context for its lifetime. Its end leaves no context rather than
// the previous one, so two must not overlap. The base address starts empty, so a test of relative
// paths has to set it first.
class ContentHost : public UtilsContext {
 public:
  ContentHost() { UtilsContext::setCurrent(this); }
  ~ContentHost() override { UtilsContext::setCurrent(nullptr); }
  QString resourceUrl() const override { return base; }
  QString base;
};

// Encodes a small image of one colour. Different colours give different bytes, which lets a test
// tell two logos apart.
QByteArray pngBytes(QRgb colour) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Builds the result expected from the cache: the bytes "abc" as image/png become
// "data:image/png;base64,YWJj".
QString uriOf(const char* mime, const QByteArray& bytes) {
  return u"data:"_s + QString::fromLatin1(mime) + u";base64,"_s +
         QString::fromLatin1(bytes.toBase64());
}

CannedResponse answer(const QByteArray& type, const QByteArray& body, int status = 200) {
  return CannedResponse{status, body, {{"Content-Type", type}}, 0, false};
}

class ReceiptLogoCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, so no test runs without a usable folder.
    ASSERT_TRUE(folder.isValid());
    ReceiptLogoCacheOptions options;
    options.folder = folder.path();
    ReceiptLogoCache::configure(options);
  }
  // The configuration is static and outlives the fixture. Resetting it here takes the cache off
  // the folder before the members, and the folder with them, are destroyed.
  void TearDown() override { ReceiptLogoCache::configure({}); }

  QString preload(const QString& reference) {
    return runTask(ReceiptLogoCache::preload(reference));
  }
  QStringList files() const { return QDir(folder.path()).entryList(QDir::Files); }
  // References are unique per test: the memory cache lives for the process.
  QString url(const char* path) const { return server.baseUrl() + QString::fromLatin1(path); }

  QTemporaryDir folder;
  HttpTestServer server;
  ContentHost host;
};

TEST_F(ReceiptLogoCacheTest, TrimmedReferenceIsDownloadedOnceAndKept) {
  const QByteArray png = pngBytes(qRgb(200, 0, 0));
  server.route("GET", "/trimmed/logo", answer("image/png", png));
  const QString ref = url("/trimmed/logo");

  // The surrounding blanks and newline are not part of the key, so the lookups below find the
  // entry under the plain address.
  EXPECT_EQ(preload(u"  "_s + ref + u" \n"_s), uriOf("image/png", png));
  EXPECT_EQ(ReceiptLogoCache::getCachedBase64(ref), uriOf("image/png", png));
  EXPECT_EQ(preload(ref), uriOf("image/png", png));
  // Two preloads but one request: the second was answered from the cache.
  EXPECT_EQ(server.countOf("GET", "/trimmed/logo"), 1);
  ASSERT_EQ(files(), QStringList{ReceiptLogoCache::fileNameFor(ref)});
  QFile file(folder.filePath(files().front()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file holds the raw image bytes, not the base64 text that callers receive.
  EXPECT_EQ(file.readAll(), png);
}

TEST_F(ReceiptLogoCacheTest, DataUriAndBlankComeBackWithoutAFile) {
  const QString uri = u"data:image/png;base64,iVBORw0KGgo="_s;
  EXPECT_EQ(preload(u" "_s + uri), uri);
  EXPECT_EQ(ReceiptLogoCache::getCachedBase64(uri + u" "_s), uri);
  // A blank reference gives an empty string from preload but no value from the memory lookup.
  EXPECT_EQ(preload(u"   "_s), QString());
  EXPECT_EQ(ReceiptLogoCache::getCachedBase64(u" "_s), std::nullopt);
  EXPECT_TRUE(files().isEmpty());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ReceiptLogoCacheTest, RelativePathJoinsTheContentHostWithOneSlash) {
  const QByteArray png = pngBytes(qRgb(0, 0, 200));
  server.route("GET", "/shop/relative.png", answer("image/png", png));
  // The host ends in a slash and the reference has none in front. The request target below shows
  // that they meet in a single slash.
  host.base = server.baseUrl() + u"/"_s;
  EXPECT_EQ(preload(u"shop/relative.png"_s), uriOf("image/png", png));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/shop/relative.png");
}

TEST_F(ReceiptLogoCacheTest, FailedDownloadCachesNothingAndIsTriedAgain) {
  const QString ref = url("/missing.png");
  EXPECT_EQ(preload(ref), ref);
  EXPECT_EQ(preload(ref), ref);
  // The second request shows that a failure is not remembered, so a logo that becomes available
  // later can still load.
  EXPECT_EQ(server.countOf("GET", "/missing.png"), 2);
  EXPECT_EQ(ReceiptLogoCache::getCachedBase64(ref), std::nullopt);
  EXPECT_TRUE(files().isEmpty());
}

TEST_F(ReceiptLogoCacheTest, RefusedAnswersReturnTheAddress) {
  struct Case {
    const char* path;
    CannedResponse response;
  };
  // All of these arrive with status 200, so the refusal rests on the answer itself: a 6 MB body,
  // an HTML type, an SVG type over an HTML body, and an empty body.
  const std::vector<Case> cases = {
      {"/big.png", answer("image/png", QByteArray(6 * 1024 * 1024, 'x'))},
      {"/page.png", answer("text/html", "<html><body>not found</body></html>")},
      {"/fake.svg", answer("image/svg+xml", "<html><body>no</body></html>")},
      {"/empty.png", answer("image/png", {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    server.route("GET", c.path, c.response);
    const QString ref = url(c.path);
    EXPECT_EQ(preload(ref), ref);
    EXPECT_EQ(ReceiptLogoCache::getCachedBase64(ref), std::nullopt);
  }
  EXPECT_TRUE(files().isEmpty());
  // Not a web address: nothing is fetched.
  host.base.clear();
  EXPECT_EQ(preload(u"logo/no-host.png"_s), u"logo/no-host.png"_s);
  EXPECT_EQ(preload(u"file:///etc/hostname"_s), u"file:///etc/hostname"_s);
}

TEST_F(ReceiptLogoCacheTest, MimeTypeFollowsTheAnswerAndTheReference) {
  const QByteArray svg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  server.route("GET", "/brand", answer("image/svg+xml; charset=utf-8", svg));
  // The charset parameter of the answer's type is left out of the data URI.
  EXPECT_EQ(preload(url("/brand")), uriOf("image/svg+xml", svg));
  // The file name is made from the reference alone, so an address without an extension gets .png
  // even though the answer was SVG.
  EXPECT_TRUE(ReceiptLogoCache::fileNameFor(url("/brand")).endsWith(u".png"_s));

  // A file already on disk is served as it is, typed by the reference alone.
  const QString ref = url("/kept/logo-without-extension");
  const QByteArray bytes = "bytes that are not inspected";
  QFile file(folder.filePath(ReceiptLogoCache::fileNameFor(ref)));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  // Closing writes the bytes out before the cache reads the file.
  file.close();
  EXPECT_EQ(preload(ref), uriOf("image/png", bytes));
  EXPECT_EQ(server.countOf("GET", "/kept/logo-without-extension"), 0);

  // The answer's type beats a .PNG ending, so image/JPG gives image/jpeg, but an .svg ending beats
  // an image/png answer. A query hides the ending: "a.jpg?v=2" without a type falls back to
  // image/png.
  struct Case {
    const char* reference;
    const char* type;
    const char* mime;
  };
  for (const Case& c :
       {Case{"a.PNG", "image/JPG", "image/jpeg"}, Case{"a.jpeg", "", "image/jpeg"},
        Case{"a.svg", "image/png", "image/svg+xml"}, Case{"a.webp?x=1", "", "image/png"},
        Case{"a", "image/webp", "image/webp"}, Case{"a.jpg?v=2", "", "image/png"}})
    EXPECT_EQ(ReceiptLogoCache::detectMimeType(QString::fromLatin1(c.reference),
                                               QString::fromLatin1(c.type)),
              QString::fromLatin1(c.mime))
        << c.reference;
}

TEST_F(ReceiptLogoCacheTest, LongReferencesSharingTheirTailKeepTheirOwnFiles) {
  // The tail is longer than the 50 characters of it that go into the file name, so both names
  // share that part and must differ after it.
  const QString tail = QString(60, u'z');
  const QByteArray first = pngBytes(qRgb(10, 10, 10));
  const QByteArray second = pngBytes(qRgb(250, 250, 0));
  server.route("GET", QByteArray("/one/") + tail.toLatin1(), answer("image/png", first));
  server.route("GET", QByteArray("/two/") + tail.toLatin1(), answer("image/png", second));
  const QString a = server.baseUrl() + u"/one/"_s + tail;
  const QString b = server.baseUrl() + u"/two/"_s + tail;

  EXPECT_NE(ReceiptLogoCache::fileNameFor(a), ReceiptLogoCache::fileNameFor(b));
  EXPECT_TRUE(ReceiptLogoCache::fileNameFor(a).startsWith(u"receipt_logo_"_s + QString(50, u'z')));
  EXPECT_EQ(preload(a), uriOf("image/png", first));
  EXPECT_EQ(preload(b), uriOf("image/png", second));
  // With a shared name the second logo would have replaced the first, leaving one file.
  EXPECT_EQ(files().size(), 2);
}

}  // namespace
}  // namespace zelmora
