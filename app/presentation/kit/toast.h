#pragma once

// Success, error and information toasts. They lie on one host per window (a child of the
// window, like every overlay), newest on top, at most four; each closes by itself after 3 s,
// by its close button, or at once when a fifth arrives. Only the toasts take pointer events:
// the screen around them stays usable.
//
//   ToastContainer::showError(this, message, kitText("common.notification"));

#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/timer_scheduler.h"

class QVBoxLayout;

namespace zelmora {

class ElidedLabel;

enum class ToastKind { success, error, info };

class ToastWidget : public QWidget {
  Q_OBJECT

 public:
  ToastWidget(ToastKind kind, const QString& message, const std::optional<QString>& title,
              QWidget* parent = nullptr);
  ToastKind kind() const { return kind_; }
  ElidedLabel* titleLabel() const { return title_; }
  ElidedLabel* messageLabel() const { return message_; }
  QWidget* closeButton() const { return close_; }

 signals:
  void closeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ToastKind kind_;
  ElidedLabel* title_ = nullptr;
  ElidedLabel* message_;
  QWidget* close_;
};

class ToastHost : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxToasts = 4;
  static constexpr int kWidth = 400;
  static constexpr int kAnimationMs = 400;
  static constexpr std::chrono::milliseconds kDuration{3000};

  // The host of `widget`'s window, made on first use.
  static ToastHost* of(QWidget* widget);
  // Tests hand in a virtual clock for the 3 s; none returns to Qt timers.
  static void setScheduler(std::shared_ptr<TimerScheduler> timers);

  ToastWidget* show(ToastKind kind, const QString& message, const std::optional<QString>& title);
  // The toasts shown now, newest first (a toast on its way out is no longer counted).
  std::vector<ToastWidget*> toasts() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ToastHost(QWidget* window);
  struct Entry {
    ToastWidget* toast;
    TimerHandle timer;
  };
  void dismiss(ToastWidget* toast, bool animated);
  void place();

  std::vector<Entry> entries_;  // newest first
  QVBoxLayout* column_;
};

class ToastContainer {
 public:
  static void showSuccess(QWidget* context, const QString& message,
                          const std::optional<QString>& title = std::nullopt);
  static void showError(QWidget* context, const QString& message,
                        const std::optional<QString>& title = std::nullopt);
  static void showInfo(QWidget* context, const QString& message,
                       const std::optional<QString>& title = std::nullopt);
};

}  // namespace zelmora
