#pragma once

// The views inside the split-payment sheet: its title (place and total of the order), the
// overview (unpaid amount, number of rows) and the desktop row list, where each row chooses a
// method and an amount and is paid on its own. Everything shown comes from SplitPaymentBloc and
// changes only through its events. Amounts are cents.

#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"
#include "app/data/models/split_payment.h"
#include "app/presentation/kit/screen_base.h"

class QComboBox;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class InkwellWidget;
class SettingCubit;
class SplitPaymentBloc;
struct SplitPaymentState;
class SvgIcon;
class ThemedLabel;

class SplitPaymentHeader : public QWidget {
  Q_OBJECT

 public:
  explicit SplitPaymentHeader(std::shared_ptr<SplitPaymentBloc> bloc, QWidget* parent = nullptr);
  ThemedLabel* title() const { return title_; }
  ThemedLabel* place() const { return place_; }
  ThemedLabel* total() const { return total_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render(const SplitPaymentState& state);
  std::shared_ptr<SplitPaymentBloc> bloc_;
  ThemedLabel* title_;
  ThemedLabel* place_;
  ThemedLabel* total_;
};

// The minus or plus of the row count: a rounded square with a 16-unit icon, always enabled.
class SplitCountButton : public QWidget {
  Q_OBJECT

 public:
  SplitCountButton(bool plus, std::function<void()> onTap, QWidget* parent = nullptr);
  InkwellWidget* tap() const { return tap_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool plus_;
  InkwellWidget* tap_;
};

class SplitPaymentInfoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SplitPaymentInfoWidget(std::shared_ptr<SplitPaymentBloc> bloc,
                                  QWidget* parent = nullptr);
  ThemedLabel* unpaid() const { return unpaid_; }
  ThemedLabel* count() const { return count_; }
  SplitCountButton* minus() const { return minus_; }
  SplitCountButton* plus() const { return plus_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  ThemedLabel* unpaidTitle_;
  ThemedLabel* timesTitle_;
  ThemedLabel* unpaid_;
  ThemedLabel* count_;
  SplitCountButton* minus_;
  SplitCountButton* plus_;
};

// An icon and a name: the cash icon and "..." stand in for what is absent; a paid row's name is
// grey. The icon sits 32 units wide in a white rounded box.
class PaymentMethodLabelWidget : public QWidget {
  Q_OBJECT

 public:
  PaymentMethodLabelWidget(QWidget* parent = nullptr);
  void set(std::optional<QString> iconPath, std::optional<QString> name, bool paid);
  SvgIcon* icon() const { return icon_; }
  ThemedLabel* name() const { return name_; }

 private:
  SvgIcon* icon_;
  ThemedLabel* name_;
};

// One row: on the desktop the method drop-down (240), the amount, and Pay and remove (160); on
// the phone a grey card 124 high, the drop-down over the amount (a tap adjusts it) and Pay,
// swiped to the left for Delete. A paid row takes no input. Its own overlay covers the screen
// while its payment is sent.
class SplitPaymentMethodItem : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr double kMethodWidth = 240;
  static constexpr double kActionWidth = 160;
  static constexpr double kPhoneHeight = 124;
  static constexpr double kDeleteWidth = 96;

  SplitPaymentMethodItem(SplitPayment row, std::shared_ptr<SplitPaymentBloc> bloc,
                         std::shared_ptr<SettingCubit> setting,
                         std::shared_ptr<TimerScheduler> timers, QWidget* parent = nullptr);
  ~SplitPaymentMethodItem() override;

  void setRow(const SplitPayment& row);
  const SplitPayment& row() const { return row_; }

  QComboBox* methods() const { return methods_; }
  PaymentMethodLabelWidget* label() const { return label_; }
  ThemedLabel* amount() const { return amount_; }
  SvgIcon* paidMark() const { return paidMark_; }
  ButtonContainer* editButton() const { return edit_; }
  ButtonContainer* payButton() const { return pay_; }
  InkwellWidget* removeButton() const { return remove_; }
  // Phone only (none on the desktop): the amount's tap area, the Delete behind the card.
  InkwellWidget* amountTap() const { return amountTap_; }
  ButtonContainer* deleteButton() const { return delete_; }
  bool isSwipeOpen() const { return swipeOpen_; }
  // Refused (stays closed) while the row may not be removed.
  void setSwipeOpen(bool open);

 signals:
  void swipeOpened();

 protected:
  void retranslate() override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // While Delete shows: a press anywhere outside this row closes it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layOutPhone(QWidget* method);
  void placeCard();
  bool removable() const;
  void fillMethods();
  void onPay();
  void send();

  SplitPayment row_;
  std::shared_ptr<SplitPaymentBloc> bloc_;
  std::shared_ptr<SettingCubit> setting_;
  std::shared_ptr<TimerScheduler> timers_;
  std::vector<PaymentMethodModel> choices_;
  QComboBox* methods_;
  PaymentMethodLabelWidget* label_;
  ThemedLabel* amount_;
  SvgIcon* paidMark_;
  ButtonContainer* edit_;
  ButtonContainer* pay_;
  InkwellWidget* remove_;
  SvgIcon* removeIcon_;
  bool filling_ = false;
  QWidget* card_ = nullptr;
  InkwellWidget* amountTap_ = nullptr;
  ButtonContainer* delete_ = nullptr;
  bool swipeOpen_ = false;
  int pressX_ = -1;
};

class SplitPaymentListWidget : public QWidget {
  Q_OBJECT

 public:
  SplitPaymentListWidget(std::shared_ptr<SplitPaymentBloc> bloc,
                         std::shared_ptr<SettingCubit> setting,
                         std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);
  // The rows in list order.
  std::vector<SplitPaymentMethodItem*> items() const;
  // How often the rows were laid out again (they follow only `splitPayments`).
  int builds() const { return builds_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render(const std::vector<SplitPayment>& rows);
  void retranslate();

  std::shared_ptr<SplitPaymentBloc> bloc_;
  std::shared_ptr<SettingCubit> setting_;
  std::shared_ptr<TimerScheduler> timers_;
  ThemedLabel* methodsHeading_;
  ThemedLabel* amountHeading_;
  QVBoxLayout* rows_;
  // Kept by row id across states, so a row in flight keeps its overlay and callback.
  std::map<QString, SplitPaymentMethodItem*> items_;
  int builds_ = 0;
};

}  // namespace zelmora
