// The host program: opens the main window, loads the application library from "data" beside
// the executable, registers the plug-ins and runs the event loop until the main window closes.
#include <sys/socket.h>
#include <unistd.h>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QSocketNotifier>
#include <QtWidgets/QApplication>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/host_application.h"
#include "host/host_window.h"
#include "platform/binary_messenger.h"
#include "platform/browser_flags.h"
#include "platform/plugin_registrar.h"
#include "printer_plugin/printer_bridge_plugin.h"

namespace {

using AppMain = int (*)(int, const char* const*, platform::BinaryMessenger*, QWidget*);
constexpr const char* kAppEntry = "zelmoraAppMain";

int signalPipe[2] = {-1, -1};

void onTerminate(int) {
  const char b = 1;
  [[maybe_unused]] auto n = ::write(signalPipe[1], &b, 1);
}

// A terminate or interrupt from the session closes the window like the user would.
void closeOnSignals(QWidget* window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char b;
    [[maybe_unused]] auto n = ::read(signalPipe[0], &b, 1);
    window->close();
  });
  struct sigaction sa {};
  sa.sa_handler = onTerminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

void registerPlugins(platform::PluginRegistry& registry) {
  // The other platform plug-ins of the desktop build have no counterpart here; the printer
  // plug-in is the one this system ships.
  PrinterBridgePluginRegisterWithRegistrar(
      registry.registrarForPlugin("PrinterBridgePlugin")->ref());
}

}  // namespace

int main(int argc, char** argv) {
  // Keep the command line exactly as given: QApplication strips its own options from argv.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

  platform::prepareEmbeddedBrowser();
  HostApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zelmora"));
  QApplication::setOrganizationName(QStringLiteral("zelmora"));
  QApplication::setWindowIcon(HostWindow::applicationIcon());
  // The main window alone decides: another window left open (a receipt preview) must neither
  // keep the program running nor be needed to end it.
  QApplication::setQuitOnLastWindowClosed(false);

  const QDir dataDir(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")));
  EngineProject project{dataDir.path(), dataDir.filePath(QStringLiteral("assets")),
                        dataDir.filePath(QStringLiteral("app.so")), arguments};

  HostWindow window(project);
  window.create(QStringLiteral("Zelmora"), QPoint(10, 10), QSize(1280, 720));
  QObject::connect(&window, &HostWindow::closed, &application, &QCoreApplication::quit,
                   Qt::QueuedConnection);

  // Before the application starts, so an early terminate still closes it cleanly.
  closeOnSignals(&window);

  QLibrary library(project.libraryPath);
  if (!library.load()) {
    std::fprintf(stderr, "Failed to create view controller.\nzelmora: cannot load %s: %s\n",
                 qPrintable(project.libraryPath), qPrintable(library.errorString()));
    return 1;
  }
  auto appMain = reinterpret_cast<AppMain>(library.resolve(kAppEntry));
  if (!appMain) {
    std::fprintf(stderr, "Failed to create view controller.\nzelmora: %s has no entry %s\n",
                 qPrintable(project.libraryPath), kAppEntry);
    return 1;
  }
  std::fprintf(stderr, "zelmora: loaded application library %s\n",
               qPrintable(QFileInfo(project.libraryPath).absoluteFilePath()));

  auto messenger = std::make_unique<platform::BinaryMessenger>();
  auto registry = std::make_unique<platform::PluginRegistry>(messenger.get());
  registerPlugins(*registry);

  std::vector<QByteArray> utf8;
  for (const auto& a : arguments) utf8.push_back(a.toUtf8());
  std::vector<const char*> argPointers;
  for (const auto& a : utf8) argPointers.push_back(a.constData());
  if (appMain(static_cast<int>(argPointers.size()), argPointers.data(), messenger.get(),
              window.content()) != 0) {
    std::fprintf(stderr,
                 "Failed to create view controller.\nzelmora: application start-up failed\n");
    return 1;
  }

  window.show();
  const QRect frame = window.frameGeometry();
  std::fprintf(stderr, "zelmora: window \"%s\" shown at %d,%d size %dx%d\n",
               qPrintable(window.windowTitle()), frame.x(), frame.y(), window.width(),
               window.height());

  const int code = application.exec();
  // The application's objects go before the plug-ins and the messenger they use.
  delete window.content();
  registry.reset();
  messenger.reset();
  return code;
}
