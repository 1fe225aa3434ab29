#pragma once

// The strip above the cart's lines on the tablet and desktop: the cart type, the table of a
// dine-in cart or the ticket of a to-go cart, and the guest count; and the open-cart chip of
// the strip of carts above it. The views read CartBloc and UserCubit and send CartBloc events
// or call their host; they keep nothing of their own.

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/cart_type.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/widgets/order/row_pieces.h"

class QLabel;

namespace zelmora {

class ScreenBase;
class SvgIcon;

// The pieces the cart header and the order-edit header share (cart_header_widget.cpp).
namespace cart_header_parts {
// The toast text of a failed ticket check: "taken" for the server's refusal ("error"), the
// network text for an empty one, else the server's message.
QString ticketCheckFailureText(const QString& error);
// The outcome of the ticket sheet's check on `screen`: the overlay goes; a failure is toasted and
// the sheet stays open; an accepted number closes the sheet, then `onAccepted` runs. Nothing once
// the screen is gone.
std::function<void(std::optional<QString>)> ticketCheckOutcome(ScreenBase* screen,
                                                               std::shared_ptr<SaleModals> modals,
                                                               std::function<void()> onAccepted);

class TypeTabWidget;
class TypeActionWidget;
class GuestCountEditButton;

// The row both headers draw: the type selector, the table button (dine-in) or the ticket
// button (to-go), and the guest button where the shop counts guests at a table. The owner
// fills `shown_` from its holder and calls render().
class HeaderRow : public QWidget {
 public:
  // Every control of the header is this high (design units).
  static constexpr double kOptionHeight = 40;
  // The table and ticket buttons are this wide.
  static constexpr double kMaxWidth = 100;

 protected:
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

  HeaderRow(std::function<void(CartType)> onType, std::function<void()> onChooseTable,
            std::function<void()> onChooseTicket, std::function<void()> onGuests, QWidget* parent);
  // Shows `shown_`.
  void render();
  // The guest button follows the shop's guest-count setting.
  void followGuestSetting(const std::shared_ptr<UserCubit>& user);
  // A control after the guest button, last in the Tab order.
  void addTrailing(QWidget* control);
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

  Shown shown_;

 private:
  void keepReadingOrder();

  TypeTabWidget* types_;
  TypeActionWidget* action_;
  GuestCountEditButton* guests_;
  QWidget* trailing_ = nullptr;
};
}  // namespace cart_header_parts

class CartHeaderInfoWidget : public cart_header_parts::HeaderRow {
 public:
  CartHeaderInfoWidget(CartViewDeps deps, std::function<void()> onChooseTable,
                       std::function<void()> onChooseTicket, QWidget* parent = nullptr);

 private:
  CartViewDeps deps_;
};

// The header of the order-edit panel on the tablet and desktop: the edited order's type, its
// table or ticket and guests, and a red "Cancel" that leaves the edit at once. It follows
// OrderBloc; a type change keeps the order's table name and ticket.
class OrderEditHeaderWidget : public cart_header_parts::HeaderRow {
 public:
  OrderEditHeaderWidget(CartViewDeps deps, std::function<void()> onChooseTable,
                        std::function<void()> onChooseTicket, QWidget* parent = nullptr);

  FocusTapTarget* cancelButton() const { return cancel_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void onType(CartType type);
  void onGuests();

  CartViewDeps deps_;
  FocusTapTarget* cancel_;
  QLabel* cancelLabel_;
};

// The strip above the order-edit header: one chip with a filled person icon and "#" and the
// order's number. The chip only shows; a tap does nothing.
class OrderEditTabHeaderWidget : public QWidget {
 public:
  static constexpr double kHeight = 40;

  explicit OrderEditTabHeaderWidget(const QString& number, QWidget* parent = nullptr);
  QLabel* numberLabel() const { return number_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* number_;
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
