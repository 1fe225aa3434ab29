#pragma once

// The print progress cards over every screen. The overlay is a layer of the root, above its
// navigator, present only while there are cards: a column at the bottom right, 100 units above
// the bottom edge, at most 420 units wide. Only the cards take pointer input; the screen around
// them stays usable.

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/presentation/common/printer/print_progress_controller.h"

class QHBoxLayout;
class QVBoxLayout;

namespace zelmora {

class CircleSpinner;
class ElidedLabel;
class InkwellWidget;
class SvgIcon;

// One card: its mark, the title with the order tag, the address, the message (at most four
// lines) and a close mark. A swipe also closes it; other taps on it go nowhere.
class PrintProgressToast : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMessageLines = 4;

  PrintProgressToast(const PrintDeviceProgress& progress, std::function<void()> onDismiss,
                     QWidget* parent = nullptr);
  void setProgress(const PrintDeviceProgress& progress);
  const PrintDeviceProgress& progress() const { return progress_; }

  ElidedLabel* titleLabel() const { return title_; }
  ElidedLabel* messageLabel() const { return message_; }
  ElidedLabel* ipLabel() const { return ip_; }
  InkwellWidget* closeButton() const { return close_; }

  // The message of a card in the current language.
  static QString messageOf(const PrintDeviceProgress& progress);
  static QRgb statusColor(PrintDeviceStatus status);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render();

  PrintDeviceProgress progress_;
  std::function<void()> onDismiss_;
  QHBoxLayout* row_;
  QWidget* mark_ = nullptr;
  ElidedLabel* title_;
  ElidedLabel* tag_;
  ElidedLabel* ip_;
  ElidedLabel* message_;
  InkwellWidget* close_;
  std::optional<QPoint> pressedAt_;
};

class PrintProgressOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMaxWidth = 420;      // design units
  static constexpr double kBottomOffset = 100;  // above the bottom edge
  static constexpr double kEdgeMargin = 16;
  // Phones: at the top centre, the cards spanning the stack.
  static constexpr double kCompactMaxWidth = 600;

  // A child of `parent`, placed over it; the cards are bound to the controller's list.
  PrintProgressOverlay(std::shared_ptr<PrintProgressController> controller, QWidget* parent);

  // The cards shown now, in list order.
  std::vector<PrintProgressToast*> cards() const;

 signals:
  // Once for every list the overlay drew.
  void redrawn();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render(const PrintProgressCards& state);
  void place();

  std::shared_ptr<PrintProgressController> controller_;
  QVBoxLayout* column_;
  std::vector<QPointer<PrintProgressToast>> cards_;
};

// The root's layer host: puts the overlay over `root` while the controller has cards.
class PrintProgressLayer final : public PrintProgressLayerHost {
 public:
  PrintProgressLayer(std::shared_ptr<PrintProgressController> controller, QWidget* root);
  ~PrintProgressLayer() override;
  PrintProgressLayer(const PrintProgressLayer&) = delete;
  PrintProgressLayer& operator=(const PrintProgressLayer&) = delete;

  bool insertLayer() override;
  void removeLayer() override;
  PrintProgressOverlay* overlay() const { return overlay_.data(); }

 private:
  std::shared_ptr<PrintProgressController> controller_;
  QPointer<QWidget> root_;
  QPointer<PrintProgressOverlay> overlay_;
};

}  // namespace zelmora
