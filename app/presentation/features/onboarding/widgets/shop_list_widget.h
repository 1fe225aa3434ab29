#pragma once

// The branch list after a sign-in: one row per shop in the order the sign-in returned them; a
// tap chooses that shop. Rebuilt on every change of the session state.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "app/presentation/features/onboarding/widgets/onboarding_frame.h"

#include <functional>
#include <memory>

namespace zelmora {

class ScreenBase;
class SettingCubit;
class ThemedLabel;
class UserCubit;
struct Shop;
struct UserState;

// A row 64 design units high on the light orange face: shop icon, name, chevron.
class ShopItemWidget : public QWidget {
  Q_OBJECT

 public:
  ShopItemWidget(const Shop& shop, std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class ShopListWidget : public OnboardingPanel {
  Q_OBJECT

 public:
  ShopListWidget(ScreenBase* screen, std::shared_ptr<UserCubit> user,
                 std::shared_ptr<SettingCubit> setting, QWidget* parent = nullptr);

  // Chooses `shop` (the screen follows the session state from here) and stores its
  // tax-included flag.
  void selectShop(const Shop& shop);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render(const UserState& state);

  QPointer<ScreenBase> screen_;
  std::shared_ptr<UserCubit> user_;
  std::shared_ptr<SettingCubit> setting_;
  ThemedLabel* title_;
  QWidget* content_ = nullptr;
};

}  // namespace zelmora
