#pragma once

// The strip above the cart's lines on the tablet and desktop: the cart type, the table of a
// dine-in cart or the ticket of a to-go cart, and the guest count; and the open-cart chip of
// the strip of carts above it. The views read CartBloc and UserCubit and send CartBloc events
// or call their host; they keep nothing of their own.

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/data/models/cart_type.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/widgets/order/row_pieces.h"

class QLabel;

namespace zelmora {

class SvgIcon;

// The pieces the cart header and the order-edit header share (cart_header_widget.cpp).
namespace cart_header_parts {
class TypeTabWidget;
class TypeActionWidget;
class GuestCountEditButton;
}  // namespace cart_header_parts

class CartHeaderInfoWidget : public QWidget {
 public:
  // Every control of the header is this high (design units).
  static constexpr double kOptionHeight = 40;
  // The table and ticket buttons are this wide.
  static constexpr double kMaxWidth = 100;

  CartHeaderInfoWidget(CartViewDeps deps, std::function<void()> onChooseTable,
                       std::function<void()> onChooseTicket, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void keepReadingOrder();
  struct Shown {
    std::vector<CartType> types;
    CartType type = CartType::dineIn;
    bool hasBillableItem = false;
    std::optional<QString> tableName;
    std::optional<std::int64_t> ticketNumber;
    std::int64_t numOfPeople = 1;
    bool isCountGuest = false;
    bool operator==(const Shown&) const = default;
  };
  void render();

  CartViewDeps deps_;
  Shown shown_;
  cart_header_parts::TypeTabWidget* types_;
  cart_header_parts::TypeActionWidget* action_;
  cart_header_parts::GuestCountEditButton* guests_;
};

// One chip of the strip of open carts: a person icon (filled when selected), the number, and
// a close icon when the cart can be removed. The close icon removes; anywhere else selects.
class CartClientItemWidget : public FocusTapTarget {
 public:
  CartClientItemWidget(int number, bool selected, bool removable, std::function<void()> onRemove,
                       std::function<void()> onTap, QWidget* parent = nullptr);

  bool selected() const { return selected_; }
  QLabel* numberLabel() const { return number_; }
  FocusTapTarget* removeButton() const { return remove_; }

 private:
  bool selected_;
  QLabel* number_;
  FocusTapTarget* remove_ = nullptr;
};

}  // namespace zelmora
