#pragma once

// The catalogue header of the wide sale screen: the side-menu button and the shortcut bar (order
// list, online orders, floor plan), the search field, the quick-sale button, the sort button and
// the grid-density switcher. Search and sort act on the catalogue in cart mode and on the route's
// gift-card list in gift-card mode.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/data/models/cart_type.h"
#include "app/presentation/features/catalogue/bloc/home_config_cubit.h"

class QStackedWidget;

namespace zelmora {

class CustomTextFormField;
class GiftCardBloc;
class InkwellWidget;
class NotificationCubit;
class ProductBloc;
class SvgIcon;
class ThemedLabel;
class UserCubit;

// The design's orange-red 0xFFEE6227, deepened to reach 4.5:1 on the shortcut bar's face.
inline constexpr QRgb kHeaderHighlight = 0xFFBF430F;
inline constexpr QRgb kShortcutBarFace = 0xFFF1F2F3;

// One entry of the shortcut bar: icon with a count badge, and a one-line title.
class HeaderMenuItem : public QWidget {
  Q_OBJECT

 public:
  HeaderMenuItem(const QString& title, const QString& icon, std::function<void()> onTap,
                 QWidget* parent = nullptr);

  void setHighlighted(bool highlighted);
  // Shown only above 0.
  void setBadge(int count);
  void setTitle(const QString& title);

  bool highlighted() const { return highlighted_; }
  ThemedLabel* titleLabel() const { return title_; }
  ThemedLabel* badgeLabel() const { return badge_; }
  SvgIcon* icon() const { return icon_; }
  InkwellWidget* tapArea() const { return tap_; }

 private:
  InkwellWidget* tap_;
  SvgIcon* icon_;
  ThemedLabel* badge_;
  ThemedLabel* title_;
  bool highlighted_ = false;
};

// The product search (cart mode) and the gift-card search (gift-card mode), both kept mounted.
class HeaderSearchWidget : public QWidget {
  Q_OBJECT

 public:
  HeaderSearchWidget(std::shared_ptr<HomeConfigCubit> homeConfig,
                     std::shared_ptr<ProductBloc> products,
                     std::shared_ptr<GiftCardBloc> giftCards = nullptr, QWidget* parent = nullptr);

  CustomTextFormField* productField() const { return product_; }
  CustomTextFormField* giftCardField() const { return giftCard_; }
  QStackedWidget* stack() const { return stack_; }

 private:
  void sendFilter(const QString& text);
  // Follows a filter set elsewhere (a category choice empties it) without rewriting typing.
  void followFilter(const QString& filter);

  std::shared_ptr<ProductBloc> products_;
  QStackedWidget* stack_;
  CustomTextFormField* product_;
  CustomTextFormField* giftCard_;
};

// The square sort button: the ascending or descending icon, a tap reports.
class SortButton : public QWidget {
  Q_OBJECT

 public:
  explicit SortButton(std::function<void()> onTap, QWidget* parent = nullptr);
  void setSort(Sort sort);
  Sort sort() const { return sort_; }
  SvgIcon* icon() const { return icon_; }
  InkwellWidget* tapArea() const { return tap_; }

 private:
  InkwellWidget* tap_;
  SvgIcon* icon_;
  Sort sort_ = Sort::asc;
};

class HeaderSortWidget : public QWidget {
  Q_OBJECT

 public:
  HeaderSortWidget(std::shared_ptr<HomeConfigCubit> homeConfig,
                   std::shared_ptr<ProductBloc> products,
                   std::shared_ptr<GiftCardBloc> giftCards = nullptr, QWidget* parent = nullptr);
  SortButton* productSort() const { return product_; }
  SortButton* giftCardSort() const { return giftCard_; }
  QStackedWidget* stack() const { return stack_; }

 private:
  QStackedWidget* stack_;
  SortButton* product_;
  SortButton* giftCard_;
};

// One density button of the switcher: dark slate face and white icon when selected.
class ToggleGridItemWidget : public QWidget {
  Q_OBJECT

 public:
  ToggleGridItemWidget(bool selected, const QString& icon, std::function<void()> onTap,
                       QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  InkwellWidget* tapArea() const { return tap_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  InkwellWidget* tap_;
  SvgIcon* icon_;
  bool selected_;
};

// "grid_2" selects large, "grid_4" small; with larger stored neither is selected.
class HomeGridSwitcherWidget : public QWidget {
  Q_OBJECT

 public:
  explicit HomeGridSwitcherWidget(std::shared_ptr<HomeConfigCubit> homeConfig,
                                  QWidget* parent = nullptr);
  ToggleGridItemWidget* largeButton() const { return large_; }
  ToggleGridItemWidget* smallButton() const { return small_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ToggleGridItemWidget* large_;
  ToggleGridItemWidget* small_;
};

// The orange quick-sale square; in gift-card mode an empty space of the same width.
class QuickSaleButtonWidget : public QWidget {
  Q_OBJECT

 public:
  QuickSaleButtonWidget(std::shared_ptr<HomeConfigCubit> homeConfig, std::function<void()> onTap,
                        QWidget* parent = nullptr);
  QWidget* button() const { return button_; }

 private:
  QWidget* button_;
};

struct HomeProductHeaderDeps {
  std::shared_ptr<HomeConfigCubit> homeConfig;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<NotificationCubit> notifications;
  std::shared_ptr<ProductBloc> products;
  std::shared_ptr<GiftCardBloc> giftCards;  // none: the gift-card search and sort stay off
  // Opens the quick-sale form over the header (MainModal::showQuickSaleProductModal).
  std::function<void(QWidget* context)> openQuickSale;
  // The shortcuts; none: HomeActions.
  std::function<void(bool isOnlineOrder)> openOrders;
  std::function<void()> openTables;
};

class HomeProductHeader : public QWidget {
  Q_OBJECT

 public:
  explicit HomeProductHeader(HomeProductHeaderDeps deps, QWidget* parent = nullptr);

  HeaderMenuItem* posOrdersItem() const { return posOrders_; }
  HeaderMenuItem* onlineOrdersItem() const { return onlineOrders_; }
  HeaderMenuItem* tablesItem() const { return tables_; }
  HeaderSearchWidget* search() const { return search_; }
  HeaderSortWidget* sortWidget() const { return sort_; }
  HomeGridSwitcherWidget* switcher() const { return switcher_; }
  QuickSaleButtonWidget* quickSale() const { return quickSale_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  void refreshControls();

  HomeProductHeaderDeps deps_;
  HeaderMenuItem* posOrders_;
  HeaderMenuItem* onlineOrders_;
  HeaderMenuItem* tables_;
  HeaderSearchWidget* search_;
  HeaderSortWidget* sort_;
  HomeGridSwitcherWidget* switcher_;
  QuickSaleButtonWidget* quickSale_;
};

}  // namespace zelmora
