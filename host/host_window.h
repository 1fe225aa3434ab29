#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QIcon>
#include <QtWidgets/QMainWindow>

// What the host hands to the application library: where it lives and its arguments.
struct EngineProject {
  QString dataDir;        // "data" beside the program
  QString assetsPath;     // data/assets
  QString libraryPath;    // data/app.so
  QStringList arguments;  // the command line without the program name
};

// The main window. Its content area is filled by the application library. Closing it ends
// the program, whatever other windows are open.
class HostWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit HostWindow(EngineProject project);

  // Title, origin and size in logical pixels; Qt applies the monitor's scale.
  void create(const QString& title, const QPoint& origin, const QSize& size);
  const EngineProject& project() const { return project_; }
  QWidget* content() const { return content_; }

  // The application's icon, drawn at the usual icon sizes.
  static QIcon applicationIcon();

 signals:
  // The window was closed (the close was not refused).
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  EngineProject project_;
  QWidget* content_ = nullptr;
};
