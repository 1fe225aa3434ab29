#pragma once

// Recalling a completed kitchen order: per line how many go back to the board (all of them at
// first), "All", the recall button, and clearing the whole completed history.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/data/models/kds_order.h"
#include "app/data/models/kds_request.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ActionButton;
class ButtonContainer;
class CheckBoxWidget;
class KdsHistoryCompletedBloc;
class KdsOrderBloc;
class ThemedLabel;

// One line of the dialog: "x2 Bún chả" and a stepper within 0..the ordered qty.
class KdsRecallOrderItemWidget final : public QWidget {
  Q_OBJECT

 public:
  KdsRecallOrderItemWidget(KdsOrderItem item, KdsRecallOrderItem line,
                           std::function<void(KdsRecallOrderItem)> onChanged,
                           QWidget* parent = nullptr);

  void setLine(KdsRecallOrderItem line);
  QString nameText() const;
  QString qtyText() const;
  ActionButton* minus() const { return minus_; }
  ActionButton* plus() const { return plus_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void step(int delta);

  KdsOrderItem item_;
  KdsRecallOrderItem line_;
  std::function<void(KdsRecallOrderItem)> onChanged_;
  ThemedLabel* name_;
  ThemedLabel* qty_;
  ActionButton* minus_;
  ActionButton* plus_;
};

class KDSRecallClosedOrderModal final : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr QRgb kLineBorder = 0xFFFB7331;

  // `orders` (may be none) loads the board again after a recall, so it shows without realtime.
  KDSRecallClosedOrderModal(KdsOrder order, std::shared_ptr<KdsHistoryCompletedBloc> history,
                            std::shared_ptr<KdsOrderBloc> orders = nullptr,
                            QWidget* parent = nullptr);

  const KdsRecallOrderRequest& request() const { return request_; }
  bool allSelected() const { return allSelected_; }
  QString recallText() const;
  QString orderText() const;
  bool validateRecall() const;

  void onChangeItem(KdsRecallOrderItem line, std::size_t index);
  void onChangeAllSelected(bool value);
  void onRecall();
  // Asks first: the whole shop's history goes and cannot be recalled afterwards.
  void onClearOrders();

  ButtonContainer* recallButton() const { return recall_; }
  QWidget* clearButton() const { return clear_; }
  CheckBoxWidget* allBox() const { return all_; }
  KdsRecallOrderItemWidget* itemRow(std::size_t index) const { return rows_.at(index); }
  std::size_t itemCount() const { return rows_.size(); }

 private:
  void refresh();
  void sendClear();
  std::function<void(std::optional<QString>)> outcome(bool reloadBoard);

  KdsOrder order_;
  std::vector<KdsOrderItem> items_;
  std::shared_ptr<KdsHistoryCompletedBloc> history_;
  std::shared_ptr<KdsOrderBloc> orders_;
  KdsRecallOrderRequest request_;
  bool allSelected_ = true;
  std::int64_t total_ = 0;
  ThemedLabel* orderLine_;
  ButtonContainer* recall_;
  QWidget* clear_;
  CheckBoxWidget* all_;
  std::vector<KdsRecallOrderItemWidget*> rows_;
};

// The recall button's text for `lines` of `items`.
QString kdsRecallQtyText(const std::vector<KdsRecallOrderItem>& lines, std::int64_t total,
                         bool allSelected);

namespace KdsModal {

// The recall dialog of `order` in a sheet, over `history` (none: a new one from the locator;
// not closed by the sheet). Completes when the sheet closes.
QCoro::Task<> showRecallClosedOrderModal(QWidget* context, KdsOrder order,
                                         std::shared_ptr<KdsHistoryCompletedBloc> history,
                                         std::shared_ptr<KdsOrderBloc> orders = nullptr);

}  // namespace KdsModal

}  // namespace zelmora
