#pragma once

// The "Shift info" card of the shift screen: whose shift it is, when it started, sold and
// canceled or refunded orders, and the History button. It reads the shift screen's
// ShiftCubit (rebuilt on every change) and the session's role (read at each rebuild, not
// watched). It starts no load of its own.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

namespace zelmora {

class ElidedLabel;
class ShiftCubit;
class ThemedLabel;
class UserCubit;
struct CashSheetDeps;
struct ShiftState;
struct WithdrawResult;
enum class UserRole;

// The narrowest the card gets (170 design units).
double shiftInfoMinWidth();
// The card's width for the current window: 16% of the window, or the minimum width when 15%
// of the window is narrower than that.
int shiftInfoCardWidth();

// One figure: an icon, and a small grey title above the value (two lines at most); while
// loading a placeholder stands in for the value.
class ShiftInfoRow : public QWidget {
  Q_OBJECT

 public:
  // `compact`: the phone card's placeholder, 18 high with radius 12.
  ShiftInfoRow(const QString& icon, bool compact = false, QWidget* parent = nullptr);
  void set(const QString& title, const QString& value, bool loading);
  QString title() const;
  QString value() const;
  bool loading() const { return loading_; }
  QWidget* skeleton() const { return skeleton_; }

 private:
  ThemedLabel* title_;
  ElidedLabel* value_;
  QWidget* skeleton_;
  bool loading_ = false;
};

// The texts of the four rows for a state: role label and employee name, start time, sold
// orders, canceled and refunded orders.
struct ShiftInfoTexts {
  QString roleLabel, employeeName, startTime, soldOrders, errorOrders;
  bool operator==(const ShiftInfoTexts&) const = default;
};
ShiftInfoTexts shiftInfoTexts(const ShiftState& state, UserRole role);

class ShiftInfoWidget : public QWidget {
  Q_OBJECT

 public:
  ShiftInfoWidget(std::shared_ptr<UserCubit> user, std::shared_ptr<ShiftCubit> shift,
                  QWidget* parent = nullptr);

  ShiftInfoRow* row(int index) const { return rows_[index]; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render(const ShiftState& state);
  void retranslate();

  std::shared_ptr<UserCubit> user_;
  std::shared_ptr<ShiftCubit> shift_;
  ThemedLabel* title_;
  ShiftInfoRow* rows_[4];
  QWidget* history_;
};

// The phone's "Shift info" card: the same four rows on a light grey face, two by two.
class ShiftInfoMobileWidget : public QWidget {
  Q_OBJECT

 public:
  ShiftInfoMobileWidget(std::shared_ptr<UserCubit> user, std::shared_ptr<ShiftCubit> shift,
                        QWidget* parent = nullptr);

  ShiftInfoRow* row(int index) const { return rows_[index]; }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void render(const ShiftState& state);

  std::shared_ptr<UserCubit> user_;
  std::shared_ptr<ShiftCubit> shift_;
  ThemedLabel* title_;
  ShiftInfoRow* rows_[4];
};

// The shift history sheet.
struct ShiftModal {
  // The sheet's content; the history list is set here by its own feature. Without one the
  // sheet opens with an empty body.
  static void setHistoryContent(std::function<QWidget*()> build);
  // Opens the sheet titled "Shift history" over the root navigator of `context`; completes
  // when it closes.
  static QCoro::Task<> showShiftHistory(QWidget* context);
  // The pay-out sheet titled "Pay out"; `onSuccess` gets what was paid out once it closed.
  // Completes when the sheet closes.
  static QCoro::Task<> showCashOutModal(QWidget* context, CashSheetDeps deps,
                                        std::function<void(WithdrawResult)> onSuccess);
  // The cash-count sheet titled "Cash count"; completes when it closes.
  static QCoro::Task<> showCashCountModal(QWidget* context, CashSheetDeps deps);
};

}  // namespace zelmora
