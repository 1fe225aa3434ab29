#pragma once

// One open order full screen on a phone, a view over the kitchen order holder: its badges,
// number, table and times, its age, the serving progress, every shown line with a stepper (plus
// or the check serves one unit, minus recalls one), the note, and the bottom bar (Priority,
// Holds, Complete). It follows the holder's copy of the order and falls back to the copy it was
// given once the order has left the board.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/common/json/date_time.h"
#include "app/data/models/kds_order.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/kit/screen_base.h"

class QLabel;
class QVBoxLayout;

namespace zelmora {

class AppBarIconButton;
class ButtonContainer;
class KdsConfigCubit;
class ThemedLabel;

struct KdsMobileOrderDetailCallbacks {
  QWidget* host = nullptr;  // answers its actions' toasts (it outlives this screen); none: itself
  std::function<void()> back;
  std::function<void()> hold;
  std::function<void()> priority;
};

class KdsMobileOrderDetailScreen final : public ScreenBase,
                                         public KdsOrderActionMixin,
                                         public KdsOrderItemActionMixin {
  Q_OBJECT

 public:
  KdsMobileOrderDetailScreen(KdsOrder order, DateTime now, std::shared_ptr<KdsOrderBloc> orders,
                             std::shared_ptr<KdsConfigCubit> config,
                             std::shared_ptr<KdsTicketPrinter> printer,
                             KdsMobileOrderDetailCallbacks callbacks, QWidget* parent = nullptr);

  void setNow(const DateTime& now);
  // The holder's copy of the order, else the one given.
  KdsOrder current() const;
  // The shown lines' rows in order, with their steppers.
  struct LineRow {
    QWidget* row = nullptr;
    QLabel* name = nullptr;
    QLabel* chip = nullptr;
    QLabel* served = nullptr;
    ButtonContainer* minus = nullptr;
    ButtonContainer* plus = nullptr;
    ButtonContainer* check = nullptr;
  };
  const std::vector<LineRow>& lineRows() const { return rows_; }
  AppBarIconButton* backButton() const { return back_; }
  AppBarIconButton* flashButton() const { return flash_; }
  ButtonContainer* priorityButton() const { return priority_; }
  ButtonContainer* holdButton() const { return hold_; }
  ButtonContainer* completeButton() const { return complete_; }
  QString titleText() const;
  QString timeText() const;
  QString progressText() const;
  QString noteText() const;
  QString pillText() const;
  QString relativeText() const;
  QString itemTypesText() const;

 protected:
  QWidget* firstFocus() override;

 private:
  void render();
  void renderLines(const std::vector<KdsOrderItem>& lines);
  void onPlus(const KdsOrderItem& line);
  void onMinus(const KdsOrderItem& line);
  KdsActionHost host();

  KdsOrder given_;
  DateTime now_;
  std::shared_ptr<KdsConfigCubit> config_;
  KdsMobileOrderDetailCallbacks callbacks_;
  QPointer<QWidget> host_;
  AppBarIconButton* back_ = nullptr;
  AppBarIconButton* flash_ = nullptr;
  QWidget* badges_ = nullptr;
  ThemedLabel* title_ = nullptr;
  ThemedLabel* time_ = nullptr;
  ThemedLabel* types_ = nullptr;
  ThemedLabel* pill_ = nullptr;
  ThemedLabel* relative_ = nullptr;
  ThemedLabel* progress_ = nullptr;
  ThemedLabel* percent_ = nullptr;
  QWidget* bar_ = nullptr;
  QVBoxLayout* linesBox_ = nullptr;
  ThemedLabel* note_ = nullptr;
  ButtonContainer* priority_ = nullptr;
  ButtonContainer* hold_ = nullptr;
  ButtonContainer* complete_ = nullptr;
  std::vector<LineRow> rows_;
  std::vector<KdsOrderItem> shownLines_;
};

}  // namespace zelmora
