#pragma once

// Panels of the shift-management home: the report row the shift reports share, the current
// shift (who works it, since when, the hours worked) and the statistics of the shift report.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QtCore/QMargins>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace zelmora {

class ElidedLabel;
class HourWorkedWidget;
class ShiftManagementCubit;
class ThemedLabel;
class TimerScheduler;

// One row of a shift report: the title (with ":") at the left, the value right-aligned, an
// 80 x 18 placeholder in its place while loading.
class ShiftInfoListTileWidget : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    bool loading = false;
    bool bold = false;
    bool spaced = true;  // 6 above and below
    bool colon = true;
    Qt::Alignment align = Qt::AlignVCenter;
  };
  ShiftInfoListTileWidget(const QString& title, const QString& value, Options options,
                          QWidget* parent = nullptr);
  ShiftInfoListTileWidget(const QString& title, const QString& value, QWidget* parent = nullptr)
      : ShiftInfoListTileWidget(title, value, Options{}, parent) {}

  QString titleText() const;
  QString valueText() const;
  bool loading() const;

 private:
  ThemedLabel* title_;
  ThemedLabel* value_;
  QWidget* placeholder_;
};

// The header of the pages inside shift management's navigator: a back button while that
// navigator can pop (it pops it), the title cut to one line, and the trailing component.
class ShiftAppBarWidget : public QWidget {
  Q_OBJECT

 public:
  // `margins` none: 32 by 22.
  ShiftAppBarWidget(const QString& title, QWidget* trailing,
                    std::optional<QMargins> margins = std::nullopt, QWidget* parent = nullptr);
  QWidget* backButton() const { return back_; }
  ElidedLabel* titleLabel() const { return title_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* back_;
  ElidedLabel* title_;
};

// The current shift: "Waitress" over the employee's name, "Start shift" over the check-in
// (the current time without one) and "Hours Worked" with its counter when there is a check-in.
// Follows the state's shift only: a status change alone leaves it as it is.
class CurrentShiftInfoWidget : public QWidget {
  Q_OBJECT

 public:
  // `timers` none: Qt timers. `openHistory` none: the history button does nothing.
  CurrentShiftInfoWidget(std::shared_ptr<ShiftManagementCubit> holder,
                         std::shared_ptr<TimerScheduler> timers = {},
                         std::function<void()> openHistory = {}, QWidget* parent = nullptr);

  HourWorkedWidget* counter() const { return counter_; }
  int renders() const { return renders_; }
  // "Clock In/Out History": the history page of the shift-management screen.
  QWidget* historyButton() const { return history_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void retranslate();

  std::shared_ptr<ShiftManagementCubit> holder_;
  std::shared_ptr<TimerScheduler> timers_;
  QWidget* history_;
  ThemedLabel* historyLabel_;
  ThemedLabel* waitressLabel_;
  ThemedLabel* name_;
  ThemedLabel* startLabel_;
  ThemedLabel* start_;
  ThemedLabel* hoursLabel_;
  QWidget* hoursColumn_;
  QVBoxLayout* hoursText_;
  HourWorkedWidget* counter_ = nullptr;
  int renders_ = 0;
};

// "Statistics": nine tiles of the report in two columns; no placeholder while loading.
class StatisticsInfoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit StatisticsInfoWidget(std::shared_ptr<ShiftManagementCubit> holder,
                                QWidget* parent = nullptr);

  // The tiles' labels and values, in grid order.
  QStringList labels() const;
  QStringList values() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void retranslate();

  std::shared_ptr<ShiftManagementCubit> holder_;
  ThemedLabel* title_;
  std::vector<ThemedLabel*> labels_;
  std::vector<ThemedLabel*> values_;
};

}  // namespace zelmora
