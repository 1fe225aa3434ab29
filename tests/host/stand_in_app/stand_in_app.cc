// An application library for host tests: besides the main window it opens a second visible
// top-level window, as a receipt preview would, and reports what it sees of the main window.
// (A .cc file, so that the host test executable's *.cpp glob leaves it out.)
#include <QtCore/QStringList>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>
#include <cstdio>

#include "app/presentation/app/app_entry.h"

int zelmoraAppMain(int, const char* const*, platform::BinaryMessenger*, QWidget* content) {
  if (!content) return 1;
  const QIcon icon = content->window()->windowIcon();
  QStringList sizes;
  for (const QSize& size : icon.availableSizes())
    sizes << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
  std::printf("stand-in: main window icon %s\n",
              icon.isNull() ? "none" : qPrintable(sizes.join(QLatin1Char(','))));

  // Without a parent, so it counts as a window of its own (a child window with the main
  // window as its transient parent would not keep the program alive anyway).
  auto* preview = new QWidget;
  QObject::connect(content, &QObject::destroyed, [preview] { delete preview; });
  preview->setWindowTitle(QStringLiteral("Receipt preview"));
  preview->resize(320, 480);
  preview->show();
  std::printf("stand-in: second window %s\n", preview->isVisible() ? "visible" : "hidden");
  std::fflush(stdout);
  return 0;
}
