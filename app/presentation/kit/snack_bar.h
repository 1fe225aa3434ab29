#pragma once

// The page snack bar of the master-data pages: one line at the bottom of the page for 4 s,
// plain text; a new one replaces the one shown.
//
//   SnackBar::show(this, t().inventory().invIngredientSaveFailed());

#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <chrono>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

class ElidedLabel;

class SnackBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kShownFor{4000};

  // Shows `text` over the bottom of `page` (the bar is a child of the page); the bar shown
  // there before goes. `timers`: none for Qt timers.
  static SnackBar* show(QWidget* page, const QString& text,
                        std::shared_ptr<TimerScheduler> timers = nullptr);
  // The bar shown over `page` now, if any.
  static SnackBar* current(const QWidget* page);

  ElidedLabel* textLabel() const { return text_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  SnackBar(QWidget* page, const QString& text);
  void place();

  ElidedLabel* text_;
  TimerHandle timer_;
};

}  // namespace zelmora
