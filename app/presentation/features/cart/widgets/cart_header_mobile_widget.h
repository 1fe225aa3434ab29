#pragma once

// The phone cart's header: the app bar "Order" with the back arrow over a white card holding
// the cart type switch (a type the cart cannot take is disabled), the table button of a
// dine-in cart or the ticket button of a to-go cart, and the guest count where the shop counts
// guests at a table; under them the strip of open carts. With the table locked (a cart filled for a
// table's order) only dine-in is offered and the table button is greyed and inert. The views read
// CartBloc and UserCubit and call their host; they keep nothing of their own.

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/data/models/cart_type.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"

namespace zelmora {

class FitLabel;
class FocusTapTarget;
class MainAppBar;
class MobileCartTabStrip;
class TabPrimaryMobileWidget;

class CartHeaderInfoMobileWidget : public QWidget {
 public:
  // Every control of the phone header is this high, and a type tab this wide (design units).
  static constexpr double kOptionHeight = 36;
  static constexpr double kTabItemWidth = 82;

  struct Callbacks {
    std::function<void()> chooseTable;
    std::function<void()> chooseTicket;
    std::function<void()> editGuests;
  };

  // What the header shows: the active cart, or the order OrderBloc edits (its type, table and
  // ticket, no guests and no strip of carts).
  enum class Source { cart, orderEdit };

  CartHeaderInfoMobileWidget(CartViewDeps deps, Callbacks callbacks, bool tableLocked,
                             QWidget* parent = nullptr, Source source = Source::cart);

  TabPrimaryMobileWidget* typeTabs() const { return tabs_; }
  FocusTapTarget* tableButton() const { return table_; }
  FocusTapTarget* ticketButton() const { return ticket_; }
  FocusTapTarget* guestButton() const { return guests_; }
  MobileCartTabStrip* cartTabs() const { return cartTabs_; }  // none over an edited order
  QString tableText() const;
  QString ticketText() const;
  QString guestText() const;

  // "CartType.toGo" gives to-go; any other id dine-in.
  static CartType cartTypeOf(const QString& id);
  static QString idOf(CartType type);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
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
  void render(const Shown& shown);
  void followOrder();
  void onType(const QString& id);
  // Left and Right on a type tab: the neighbouring type that is enabled, chosen.
  void step(int direction);

  CartViewDeps deps_;
  Callbacks callbacks_;
  bool tableLocked_;
  Source source_;
  std::optional<Shown> shown_;
  TabPrimaryMobileWidget* tabs_;
  FocusTapTarget* table_;
  FitLabel* tableLabel_;
  FocusTapTarget* ticket_;
  FitLabel* ticketLabel_;
  FocusTapTarget* guests_;
  FitLabel* guestLabel_;
  MobileCartTabStrip* cartTabs_ = nullptr;
};

// The phone cart's app bar: "Order" with the back arrow, the header card under it, at least 148
// design units high in all.
class CartHeaderWidget : public QWidget {
 public:
  static constexpr double kHeight = 148;

  // `trailing` (owned, optional) ends the app bar's row.
  CartHeaderWidget(
      CartViewDeps deps, CartHeaderInfoMobileWidget::Callbacks callbacks, bool tableLocked,
      QWidget* parent = nullptr,
      CartHeaderInfoMobileWidget::Source source = CartHeaderInfoMobileWidget::Source::cart,
      QWidget* trailing = nullptr);

  MainAppBar* appBar() const { return bar_; }
  CartHeaderInfoMobileWidget* info() const { return info_; }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  MainAppBar* bar_;
  CartHeaderInfoMobileWidget* info_;
};

}  // namespace zelmora
