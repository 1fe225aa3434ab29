#pragma once

// The phone's open carts: a white strip under the cart header with one numbered tab per cart in
// the cart's order (number = position + 1), the active one orange, a close icon on each while
// more than one cart is open, and a "+" tab. Taps only send CartBloc events; the strip rebuilds
// when the number of carts or the active cart changes, not on line changes.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace zelmora {

class CartBloc;
class FocusTapTarget;

// The item count of the cart under `cartId` as it is now: the sum of its lines' quantities, 0
// when there is no such cart.
std::int64_t cartItemCount(const CartBloc& cart, const QString& cartId);

// The title and message of the question before deleting cart number `number`.
QString deleteCartTitle(int number);
QString deleteCartMessage(std::int64_t items);

// Asks before deleting the cart under `cartId` (shown as `number`), its lines counted now; only
// "Delete" removes it. Does nothing while one cart or none is open, when asked and again when
// answered.
QCoro::Task<> confirmDeleteCart(QWidget* context, std::shared_ptr<CartBloc> cart, QString cartId,
                                int number);

// One tab: the person icon and the number, with the close icon when removable.
class MobileCartTab : public QWidget {
 public:
  MobileCartTab(QString cartId, int number, bool active, bool removable, QWidget* parent);

  QString cartId() const { return cartId_; }
  bool active() const { return active_; }
  FocusTapTarget* face() const { return face_; }
  QLabel* numberLabel() const { return number_; }
  FocusTapTarget* closeButton() const { return close_; }

 private:
  QString cartId_;
  bool active_;
  FocusTapTarget* face_;
  QLabel* number_;
  FocusTapTarget* close_ = nullptr;
};

class MobileCartTabStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 36;

  explicit MobileCartTabStrip(std::shared_ptr<CartBloc> cart, QWidget* parent = nullptr);

  const std::vector<MobileCartTab*>& tabs() const { return tabs_; }
  FocusTapTarget* addButton() const { return add_; }
  // How often the tabs were made anew (they follow the count and the active cart only).
  int rebuilds() const { return rebuilds_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Shown {
    std::vector<QString> ids;
    QString active;
    bool operator==(const Shown&) const = default;
  };
  void render(const Shown& shown);
  void askDelete(const QString& cartId, int number);

  std::shared_ptr<CartBloc> cart_;
  QHBoxLayout* row_;
  std::vector<MobileCartTab*> tabs_;
  FocusTapTarget* add_;
  int rebuilds_ = 0;
};

}  // namespace zelmora
