#pragma once

// The phone's split order screen of "/splitOrder": the bar with back, "Split order" and the
// number of split orders, the split orders as panels one under another with the add row after
// them, and "Save change" under the list. Units move by selection and a tap on another panel's
// highlight; there is no dragging. It is another view over the desktop screen's holder and rules.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "app/data/models/order.h"
#include "app/presentation/features/split_order/screens/split_order_screen.h"
#include "app/presentation/kit/screen_base.h"

class QListView;
class QScrollArea;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class MainAppBar;
class MobileSplitOrderScreen;
class ThemedLabel;

// One split order on the phone: the desktop panel's head, trash rule, units (a check box, the
// name and the price, no seat) and empty text; the units do not scroll by themselves, and the
// highlight shows only while a selection lies in another split order.
class SplitOrderItemMobileWidget final : public QWidget {
  Q_OBJECT

 public:
  SplitOrderItemMobileWidget(MobileSplitOrderScreen* screen, QString splitOrderId,
                             QWidget* parent = nullptr);

  void render(const SplitOrderState& state, int index);
  const QString& splitOrderId() const { return id_; }
  int index() const { return index_; }
  ThemedLabel* title() const { return title_; }
  ButtonContainer* trashButton() const { return trash_; }
  QListView* list() const { return list_; }
  SplitUnitModel* model() const { return model_; }
  ThemedLabel* emptyText() const { return empty_; }
  SplitOrderHighlight* highlight() const { return highlight_; }
  QWidget* body() const { return body_; }
  // The unit card's rectangle of `splitId` in the list's viewport.
  QRect unitRect(const QString& splitId) const;
  std::vector<QWidget*> tabStops() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void select(const SplitUnitRow& row);

  QPointer<MobileSplitOrderScreen> screen_;
  QString id_;
  int index_ = 0;
  ThemedLabel* title_;
  ButtonContainer* trash_;
  QWidget* body_;
  QListView* list_;
  SplitUnitModel* model_;
  ThemedLabel* empty_;
  SplitOrderHighlight* highlight_;
};

// The panels in list order, then the add row ("Add split order").
class SplitOrderListMobileWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit SplitOrderListMobileWidget(MobileSplitOrderScreen* screen, QWidget* parent = nullptr);
  const std::vector<SplitOrderItemMobileWidget*>& panels() const { return panels_; }
  SplitOrderItemMobileWidget* panel(const QString& splitOrderId) const;
  QWidget* addControl() const { return add_; }
  void render(const SplitOrderState& state);

 signals:
  void panelsChanged();

 private:
  QPointer<MobileSplitOrderScreen> screen_;
  QVBoxLayout* column_;
  QWidget* add_;
  std::vector<SplitOrderItemMobileWidget*> panels_;
};

class MobileSplitOrderScreen final : public ScreenBase {
  Q_OBJECT

 public:
  MobileSplitOrderScreen(Order order, SplitOrderScreenDeps deps, QWidget* parent = nullptr);
  ~MobileSplitOrderScreen() override;

  const SplitOrderScreenDeps& deps() const { return deps_; }
  const std::shared_ptr<SplitOrderCubit>& cubit() const { return deps_.split; }
  const std::shared_ptr<TimerScheduler>& timers() const { return timers_; }
  // "Total split orders: n".
  ThemedLabel* count() const { return count_; }
  SplitOrderListMobileWidget* list() const { return list_; }
  QScrollArea* scroller() const { return scroll_; }
  ButtonSaveChangeWidget* saveButton() const { return save_; }
  QWidget* backButton() const;
  QString priceOf(const OrderItem& unit) const { return splitUnitPrice(deps_, unit); }
  void onConfirmSplit();

 protected:
  QWidget* firstFocus() override;

 private:
  void chainFocus();

  Order order_;
  SplitOrderScreenDeps deps_;
  std::shared_ptr<TimerScheduler> timers_;
  MainAppBar* appBar_;
  ThemedLabel* count_;
  QScrollArea* scroll_;
  SplitOrderListMobileWidget* list_;
  ButtonSaveChangeWidget* save_;
};

}  // namespace zelmora
