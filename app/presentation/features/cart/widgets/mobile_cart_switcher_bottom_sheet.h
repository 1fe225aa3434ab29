#pragma once

// The phone's list of open carts as a sheet: "Order (n)", one row per cart (the person icon,
// filled for the active one, "Order n", its item count, its amount and a trash icon while more
// than one cart is open) in at most half the window's height, then the row that opens a new
// cart. A row switches to its cart and closes; the add row opens a cart and closes; the trash
// asks first and leaves the sheet open. The amount is the cart's Sub-total less its Discount
// from the cart's one summary, without tax or fees.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora {

class CartBloc;
class FocusTapTarget;

// The amount a cart's row shows (cents).
double cartRowAmount(const CartBloc& cart, const QString& cartId);

class MobileCartSwitcherBottomSheet : public QWidget {
  Q_OBJECT

 public:
  struct Row {
    QString cartId;
    FocusTapTarget* face = nullptr;
    QLabel* title = nullptr;
    QLabel* count = nullptr;
    QLabel* amount = nullptr;
    FocusTapTarget* trash = nullptr;
    bool active = false;
  };

  // Opens the sheet over `context` on the root navigator; completes when it closes.
  static QCoro::Task<> show(QWidget* context, std::shared_ptr<CartBloc> cart);

  explicit MobileCartSwitcherBottomSheet(std::shared_ptr<CartBloc> cart, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  const std::vector<Row>& rows() const { return rows_; }
  FocusTapTarget* addRow() const { return add_; }
  QScrollArea* list() const { return list_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void dismiss();
  void fitList();

  std::shared_ptr<CartBloc> cart_;
  QLabel* title_;
  QScrollArea* list_;
  QVBoxLayout* rowsColumn_;
  std::vector<Row> rows_;
  FocusTapTarget* add_;
};

}  // namespace zelmora
