#pragma once

// The one loading overlay of the process: a single visible flag, no counting, no owner, no
// time-out. While shown, a barrier of black at 30 % covers the host window above every page,
// popup and sheet (they are children of the window, see docs/ARCHITECTURE.md), absorbs every
// pointer event, and the back key does nothing. It never takes the keyboard focus.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace zelmora {

class FoldingCube;

// The indicator on the barrier: a white folding cube, 24.w, 2400 ms per cycle.
class LoaderOverlayWidget : public QWidget {
  Q_OBJECT

 public:
  explicit LoaderOverlayWidget(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  FoldingCube* cube_;
};

class LoadingOverlay : public QObject {
  Q_OBJECT

 public:
  static LoadingOverlay& instance();

  // The window the barrier covers (the main window, set once by the root).
  void install(QWidget* window);
  QWidget* host() const { return host_; }

  bool visible() const { return visible_; }
  // Both do nothing when the flag already is what they would set. `fallbackHost` is used when
  // no window was installed (a screen shown on its own).
  void show(QWidget* fallbackHost = nullptr);
  void hide();

  // The barrier while shown (tests look at it).
  QWidget* barrier() const { return barrier_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LoadingOverlay() = default;
  void place();

  bool visible_ = false;
  QPointer<QWidget> host_;
  QPointer<QWidget> shownOn_;
  QPointer<LoaderOverlayWidget> barrier_;
};

}  // namespace zelmora
