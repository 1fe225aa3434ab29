#pragma once

// The kitchen header's wall clock: "Time" over the last tick of the kitchen clock in local
// time, 24-hour. Until the first tick it shows the moment it was made.

#include <QtWidgets/QWidget>

#include "app/common/json/date_time.h"

namespace zelmora {

class ThemedLabel;
class TimeService;

class KdsTimeDisplayWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMinWidth = 68;  // .w

  // `clock` none: the process's service.
  explicit KdsTimeDisplayWidget(TimeService* clock = nullptr, QWidget* parent = nullptr);

  // "HH:mm:ss" of a moment in local time.
  static QString format(const DateTime& moment);
  QString shownText() const;

 private:
  void showMoment(const DateTime& moment);

  ThemedLabel* title_;
  ThemedLabel* time_;
};

}  // namespace zelmora
