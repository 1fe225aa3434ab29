/*
 * Lets a signed-in user pick a shop and passes the choice to the user cubit. The constructor
 * builds the fixed part, logo and title, and binds render() to the user state. render() swaps
 * everything below the title for one of three bodies: a loading placeholder, an empty picture with
 * a reload button, or a scrolling list of rows. A tap on a row runs selectShop(), which starts the
 * cubit's task, stores the shop's tax flag and gives the task to the screen to run. Texts are read
 * while building, so a language change sets the title and renders again.
 */
#include "app/presentation/features/onboarding/widgets/shop_list_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <QtWidgets/QVBoxLayout>
#include "app/presentation/kit/layout_pieces.h"

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/onboarding/widgets/onboarding_frame.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

ShopItemWidget::ShopItemWidget(const Shop& shop, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
  setFixedHeight(Scale::px(64_w));
  auto* row = new QHBoxLayout;
  const int pad = Scale::px(16_w);
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(Scale::px(12_w));
  row->addWidget(new SvgIcon(u"assets/icons/ic_shop.svg"_s, {.width = 24, .height = 24}));
  // A shop without a name still gets a row, with an empty label.
  auto* name = new ThemedLabel(shop.shopName.value_or(QString()), TextRole::titleMedium,
                               color(AppColors::primary));
  name->setObjectName(u"shopName"_s);
  // The stretch gives the name all spare width, which keeps the chevron at the right edge.
  row->addWidget(name, 1);
  row->addWidget(new SvgIcon(u"assets/icons/ic_chevron_right.svg"_s, {.width = 24, .height = 24}));
  auto* face = new QWidget;
  face->setLayout(row);
  // Mouse events pass through the face and its children to the InkwellWidget around them, so a
  // click on the name or an icon counts as a tap on the row.
  face->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* tap = new InkwellWidget(face, std::move(onTap));
  tap->setObjectName(u"shopTap"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tap);
}

void ShopItemWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color(AppColors::primaryLight));
  const double radius = Scale::r(12);
  painter.drawRoundedRect(rect(), radius, radius);
}

ShopListWidget::ShopListWidget(ScreenBase* screen, std::shared_ptr<UserCubit> user,
                               std::shared_ptr<SettingCubit> setting, QWidget* parent)
    : OnboardingPanel(parent),
      screen_(screen),
      user_(std::move(user)),
      setting_(std::move(setting)) {
  setObjectName(u"shopList"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(32_w);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(16_w));
  column->addWidget(makeAppLogo(), 0, Qt::AlignHCenter);
  title_ = new ThemedLabel(t().onboarding().chooseShop(), TextRole::headlineMedium);
  title_->setObjectName(u"chooseShopTitle"_s);
  title_->setAlignment(Qt::AlignCenter);
  column->addWidget(title_);
  // render() appends its body to the column, so the logo and title must be in place before its
  // first call.
  bindState(this, *user_, [this](const UserState& state) { render(state); });
}

void ShopListWidget::render(const UserState& state) {
  auto* column = static_cast<QVBoxLayout*>(layout());
  // Later: a row's own tap may be what changed the state.
  if (content_) {
    // deleteLater() keeps the old body alive until control returns to the event loop. Hidden now,
    // it cannot show beside the new one in the meantime.
    content_->hide();
    column->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = new QWidget;
  auto* body = new QVBoxLayout(content_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(Scale::px(16_w));
  // Loading is tested first, so shops already in the state are not offered while the status is
  // loading.
  if (state.status == UserStatus::loading) {
    auto* placeholder = new basekit::Skeleton(Scale::px(64_w), std::nullopt, Scale::px(12_r));
    placeholder->setObjectName(u"shopListLoading"_s);
    body->addWidget(placeholder);
    body->addStretch(1);
  } else if (!state.shops || state.shops->empty()) {
    auto* empty = new QLabel;
    empty->setObjectName(u"shopListEmpty"_s);
    const int side = Scale::px(140_w);
    // The picture is fitted into the square without distortion: with a side of 140 pixels, one of
    // 400 by 200 becomes 140 by 70.
    empty->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                         .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    body->addWidget(empty, 0, Qt::AlignHCenter);
    // There is nothing to choose from: back to the sign-in, with the brand code kept.
    auto* reload = new ButtonContainer(t().onboarding().reload(), [this] {
      // screen_ is a QPointer and turns null when the screen is destroyed; then no logout is
      // started.
      if (screen_) screen_->run(user_->logout(false), u"reloadShops"_s);
    });
    reload->setObjectName(u"reloadShops"_s);
    body->addWidget(reload);
    body->addStretch(1);
  } else {
    auto* scroll = new TransparentScrollArea;
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Scale::px(16_w));
    int index = 0;
    for (const Shop& shop : *state.shops) {
      // The lambda keeps its own copy of the shop, because the state passed in may be gone when
      // the row is tapped.
      auto* item = new ShopItemWidget(shop, [this, shop] { selectShop(shop); });
      item->setObjectName(u"shopItem%1"_s.arg(index++));
      rows->addWidget(item);
    }
    // Takes the height left over, so a few rows stay together at the top.
    rows->addStretch(1);
    scroll->setContent(list);
    body->addWidget(scroll, 1);
  }
  column->addWidget(content_, 1);
}

void ShopListWidget::selectShop(const Shop& shop) {
  // A further tap while a request is loading is dropped.
  if (user_->state().status == UserStatus::loading) return;
  // Not awaited: the screen follows the state from here.
  auto task = user_->selectShop(shop);
  // For a tapped row, `shop` lives in that row's lambda. A render caused by starting the task only
  // schedules the row for deletion, so the reference still holds here.
  if (setting_) setting_->updateIncludedTax(shop.isPriceIncludedTax);
  if (screen_) screen_->run(std::move(task), u"selectShop"_s);
}

void ShopListWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    title_->setText(t().onboarding().chooseShop());
    render(user_->state());
  }
  OnboardingPanel::changeEvent(event);
}

}  // namespace zelmora
