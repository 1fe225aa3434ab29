#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

namespace zelmora {

class TimerScheduler;

// The start-up splash: a white page with the image centred and a small folding cube 48.w above
// the bottom. `duration` after its first frame it runs the finish action, once.
class StaticSplashScreen : public QWidget {
  Q_OBJECT

 public:
  StaticSplashScreen(const QString& image, std::function<void()> onFinish, int durationMs = 500,
                     std::shared_ptr<TimerScheduler> timers = nullptr, QWidget* parent = nullptr);
  bool finishScheduled() const { return scheduled_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString image_;
  std::function<void()> onFinish_;
  int durationMs_;
  std::shared_ptr<TimerScheduler> timers_;
  bool scheduled_ = false;
  QWidget* cube_;
};

}  // namespace zelmora
