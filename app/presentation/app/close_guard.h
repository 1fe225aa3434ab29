#pragma once

// Closing the main window ends the program, and the open carts live only in memory: while any
// of them holds a line, the close asks first ("Close" ends the program, "Cancel" keeps it and
// the carts).

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;

namespace zelmora {

class CloseGuard : public QObject {
  Q_OBJECT

 public:
  // `holdsLines` is asked at each close; the guard lives as long as `window`.
  CloseGuard(QWidget* window, std::function<bool()> holdsLines);

  bool isAsking() const { return asking_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ask();

  QPointer<QWidget> window_;
  std::function<bool()> holdsLines_;
  bool asking_ = false;
  bool allowed_ = false;
};

// True when a cart of the app-wide cart holder holds a line.
bool openCartsHoldLines();

}  // namespace zelmora
