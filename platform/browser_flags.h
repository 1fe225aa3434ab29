#pragma once

// The embedded browser reads its switches once, when its first page starts: set them before
// the application object exists.

#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>

namespace platform {

inline void prepareEmbeddedBrowser() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  // The browser's sandbox refuses to start as root; as any other user it stays on.
  if (::geteuid() == 0 && !flags.contains("--no-sandbox")) flags += " --no-sandbox";
  // No GPU to draw with off screen.
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && !flags.contains("--disable-gpu"))
    flags += " --disable-gpu";
  // The receipt renderer's page is never shown: as a hidden page, the browser would run its
  // timers once a second and lower its process, and a receipt would take a second instead of a
  // fraction.
  for (const char* flag :
       {"--disable-background-timer-throttling", "--disable-renderer-backgrounding",
        "--disable-backgrounding-occluded-windows"})
    if (!flags.contains(flag)) flags += QByteArray(" ") + flag;
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace platform
