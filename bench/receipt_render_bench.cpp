// The sample café's 40-line receipt drawn to a 576-dot image by the receipt renderer: the first
// render after start and warm renders (median), beside two peers in the same run (the same page
// grabbed from a web view, the same HTML painted by QTextDocument), with the window the renderer
// serves never shown, shown and minimised, and the memory of the program and its browser processes
// before and after 100 renders.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QApplication>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/data/printing/html_receipt_renderer.h"
#include "app/presentation/widgets/receipt_renderer/html_receipt_renderer_widget.h"
#include "platform/browser_flags.h"
#include "tests/support/cafe_receipt.h"
#include "tests/support/task_runner.h"

namespace {

using namespace zelmora;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Resident memory of this process and its direct children (the browser's processes), in MB.
double residentMb() {
  const auto rssKb = [](const QString& pid) {
    QFile status(u"/proc/"_qs + pid + u"/status"_qs);
    if (!status.open(QIODevice::ReadOnly)) return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble();
    return 0.0;
  };
  const QString self = QString::number(::getpid());
  double kb = rssKb(self);
  for (const QString& pid : QDir(u"/proc"_qs).entryList(QDir::Dirs)) {
    QFile stat(u"/proc/"_qs + pid + u"/stat"_qs);
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1] == self.toLatin1()) kb += rssKb(pid);
  }
  return kb / 1024.0;
}

double renderMs(const QString& html) {
  QElapsedTimer clock;
  clock.start();
  const auto image = zelmora_test::runTask(
      HtmlReceiptRenderer::renderHtmlToImage(html, printer_bridge::PaperSize::mm80, 576), 60000);
  if (!image || image->width() != 576) std::fprintf(stderr, "a render failed\n");
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

constexpr int kRenders = 100;

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The template's logo and QR hosts are never looked up: the run stays on this machine.
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
              " --host-resolver-rules=\"MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost\"");
  platform::prepareEmbeddedBrowser();
  QApplication app(argc, argv);
  const QString html = zelmora_test::cafeReceiptHtml(QString::fromUtf8(ZELMORA_SOURCE_DIR));
  if (html.isEmpty()) {
    std::fprintf(stderr, "no receipt\n");
    return 1;
  }
  QWidget window;
  auto* renderer = new HtmlReceiptRendererWidget(&window);
  if (HtmlReceiptRendererWidget::captureLibrary().isEmpty()) {
    std::fprintf(stderr, "the capture library is not built in\n");
    return 1;
  }
  const double first = renderMs(html);
  // The window the renderer serves never shown (the renderer's own window never is); the shown
  // and minimised runs come after the memory run.
  std::vector<double> warm;
  for (int i = 0; i < 20; ++i) warm.push_back(renderMs(html));

  // Peer: the same page loaded into a plain web view and grabbed.
  const QString page = HtmlReceiptRenderer::buildStyledHtml(html, 576);
  QTemporaryDir dir;
  QFile file(dir.filePath(u"page.html"_qs));
  file.open(QIODevice::WriteOnly);
  file.write(page.toUtf8());
  file.close();
  QWebEngineView view;
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.resize(576, 2100);
  view.show();
  std::vector<double> grabs;
  for (int i = 0; i < 10; ++i) {
    QElapsedTimer clock;
    clock.start();
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.load(QUrl::fromLocalFile(file.fileName()));
    if (!loaded.wait(20000)) std::fprintf(stderr, "the peer page did not load\n");
    const QPixmap shot = view.grab();
    grabs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    if (shot.isNull()) std::fprintf(stderr, "the peer grab is empty\n");
  }

  // Peer: the capture library alone on that loaded page (its rasterise, then its PNG data URL),
  // timed inside the page: the part of a render that is the library's own work.
  view.page()->runJavaScript(HtmlReceiptRendererWidget::captureLibrary());
  std::vector<double> rasterises;
  std::vector<double> encodes;
  for (int i = 0; i < 10; ++i) {
    QSignalSpy titled(view.page(), &QWebEnginePage::titleChanged);
    view.page()->runJavaScript(
        u"(async function () {"
        " var b = document.body, d = document.documentElement;"
        " var full = Math.max(b.scrollHeight, b.offsetHeight, d.scrollHeight, d.offsetHeight, 800);"
        " var t0 = performance.now();"
        " var canvas = await html2canvas(document.body, {x: 0, y: 0, width: 576, height: full,"
        "   windowWidth: 576, windowHeight: full, scale: 1, scrollX: 0, scrollY: 0,"
        "   backgroundColor: '#ffffff', useCORS: true, allowTaint: false, imageTimeout: 5000,"
        "   logging: false});"
        " var t1 = performance.now();"
        " var url = canvas.toDataURL('image/png');"
        " var t2 = performance.now();"
        " document.title = 'timed ' + %1 + ' ' + (t1 - t0) + ' ' + (t2 - t1) + ' ' + url.length;"
        "})();"_qs.arg(i));
    if (!titled.wait(20000) || !view.page()->title().startsWith(u"timed "_qs)) {
      std::fprintf(stderr, "the library peer gave no time\n");
      continue;
    }
    const QStringList parts = view.page()->title().split(u' ');
    if (parts.size() < 4) continue;
    rasterises.push_back(parts[2].toDouble());
    encodes.push_back(parts[3].toDouble());
  }

  // Peer: QTextDocument painting the same HTML.
  std::vector<double> documents;
  for (int i = 0; i < 20; ++i) {
    QElapsedTimer clock;
    clock.start();
    QTextDocument doc;
    doc.setHtml(page);
    doc.setTextWidth(576);
    QImage image(576, static_cast<int>(doc.size().height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc.drawContents(&painter);
    painter.end();
    documents.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }

  const double before = residentMb();
  for (int i = 0; i < kRenders; ++i) renderMs(html);
  const double after = residentMb();

  window.resize(800, 600);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "the window was not shown\n");
  std::vector<double> shown;
  for (int i = 0; i < 20; ++i) shown.push_back(renderMs(html));
  window.showMinimized();
  QTest::qWait(50);
  std::vector<double> minimised;
  for (int i = 0; i < 20; ++i) minimised.push_back(renderMs(html));
  // Hidden after it was shown: the page stops drawing frames.
  window.hide();
  QTest::qWait(50);
  std::vector<double> hiddenAgain;
  for (int i = 0; i < 3; ++i) hiddenAgain.push_back(renderMs(html));

  std::printf("first render %.0f ms (target < 3000); warm median %.0f ms (target < 500)\n", first,
              median(warm));
  std::printf(
      "warm median: window shown %.0f ms, minimised %.0f ms (%.2fx shown), never shown %.0f ms "
      "(%.2fx shown), hidden after shown %.0f ms (%.2fx shown); the grab peer %.2fx shown\n",
      median(shown), median(minimised), median(minimised) / median(shown), median(warm),
      median(warm) / median(shown), median(hiddenAgain), median(hiddenAgain) / median(shown),
      median(grabs) / median(shown));
  std::printf("peers: web view load + grab() median %.0f ms; QTextDocument paint median %.1f ms\n",
              median(grabs), median(documents));
  std::printf(
      "the capture library alone on a loaded page: rasterise median %.0f ms, PNG data URL "
      "median %.0f ms\n",
      median(rasterises), median(encodes));
  std::printf(
      "memory (program + browser processes): %.0f MB before, %.0f MB after 100 renders, "
      "growth %.1f MB (target < 30)\n",
      before, after, after - before);
  delete renderer;
  return 0;
}
