#pragma once

// The banner over the catalogue while no printer is set up for customer receipts: a close icon
// (the screen hides the banner), the request, and "Setting", which opens the hardware printers
// page of the settings. It fades in and slides up when first shown.

#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

class ElidedLabel;
class FocusTapTarget;

class NoPrinterConnectionWidget : public QWidget {
  Q_OBJECT

 public:
  // The design's red-orange, deepened so that white text reads at 4.5:1 on it.
  static constexpr QRgb kFace = 0xFFBF430F;
  static constexpr std::chrono::milliseconds kEntrance{300};

  // `timers` none: Qt timers.
  NoPrinterConnectionWidget(std::function<void()> onClose,
                            std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);

  FocusTapTarget* closeButton() const { return close_; }
  QWidget* settingButton() const { return setting_; }
  ElidedLabel* message() const { return message_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::shared_ptr<TimerScheduler> timers_;
  FocusTapTarget* close_;
  QWidget* setting_;
  ElidedLabel* message_;
  bool shown_ = false;
};

}  // namespace zelmora
