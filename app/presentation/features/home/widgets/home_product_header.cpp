/*
 * Builds the header over the wide sale screen's catalogue: shortcuts and search on the left; quick
 * sale, sort and grid density on the right. A tap or typed text becomes a bloc event or a cubit
 * call, and the new state comes back through a binding that updates the icon, field or selection.
 * Search and sort each stack a product page and a gift-card page, and the mode in the home config
 * picks the page. HomeProductHeader puts the pieces together, feeds badges and highlights from the
 * notifications, and decides from the user and the isV2 flag which controls show.
 */
#include "app/presentation/features/home/widgets/home_product_header.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/common/utils/string_utils.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

// Paints the widget's whole area as a rounded face; the radius comes in design units and is scaled
// here. Call it from the widget's paintEvent, as Qt doesn't let a QPainter draw on a widget
// outside it.
void fillRounded(QWidget* widget, QColor face, double radius) {
  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  // Without this the painter's default pen would draw a dark outline around the face.
  p.setPen(Qt::NoPen);
  p.setBrush(face);
  const double r = Scale::r(radius);
  p.drawRoundedRect(QRectF(widget->rect()), r, r);
}

// A square face of `size` units with the icon centred; the whole square is the tap area.
class IconSquare : public QWidget {
 public:
  IconSquare(SvgIcon* icon, QColor face, double size, QWidget* parent = nullptr)
      : QWidget(parent), face_(face) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon, 0, Qt::AlignCenter);
    // A small scale can't shrink the square below the touch target: a size that scales to less
    // than kMinTouchTarget gives kMinTouchTarget.
    const int side = std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(size)));
    setFixedSize(side, side);
  }
  void setFace(QColor face) {
    face_ = face;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override { fillRounded(this, face_, 8); }

 private:
  QColor face_;
};

// The first child in cart mode, the second in gift-card mode.
void followMode(QWidget* owner, const std::shared_ptr<HomeConfigCubit>& homeConfig,
                QStackedWidget* stack) {
  // Without a config the stack stays on index 0, the first page added, so callers must add the
  // product page before the gift-card page.
  if (!homeConfig) return;
  bindSlice(
      owner, *homeConfig, [](const HomeConfigState& s) { return s.mode; },
      [stack](HomeScreenMode mode) {
        stack->setCurrentIndex(mode == HomeScreenMode::gift_card ? 1 : 0);
      });
}

}  // namespace

// ---- shortcut entries ------------------------------------------------------------------------

HeaderMenuItem::HeaderMenuItem(const QString& title, const QString& icon,
                               std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  const int pad = Scale::px(8_w);
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(8_w));

  // The icon with the badge over its top start corner.
  auto* iconBox = new QWidget;
  const int iconSide = Scale::px(24_w);
  // The lower bound follows the smallest text size plus 6 pixels, so a small scale doesn't squeeze
  // the digits.
  const int badgeSide = std::max(Theme::kMinTextPixels + 6, Scale::px(18_w));
  // Half the badge sticks out past the icon. With a 24 px icon and an 18 px badge the box is 24 +
  // 9 = 33 px: the icon starts at (9, 9) and ends at the box's far edges, while the badge covers
  // (0, 0) to (18, 18).
  iconBox->setFixedSize(iconSide + badgeSide / 2, iconSide + badgeSide / 2);
  icon_ = new SvgIcon(icon, {.width = 24, .height = 24, .tint = color(AppColors::text)}, iconBox);
  icon_->move(badgeSide / 2, badgeSide / 2);
  auto* badgeFace =
      new RoundedFace(color(AppColors::primary), badgeSide / 2.0, std::nullopt, iconBox);
  badgeFace->setObjectName(u"badgeFace"_s);
  auto* badgeLayout = new QHBoxLayout(badgeFace);
  badgeLayout->setContentsMargins(3, 0, 3, 0);
  badge_ = new ThemedLabel({}, TextRole::labelSmall, QColor(Qt::white));
  badge_->setObjectName(u"badge"_s);
  badge_->setAlignment(Qt::AlignCenter);
  badgeLayout->addWidget(badge_);
  // A minimum rather than a fixed size, so that setBadge() can widen the face for longer counts.
  // At the minimum, the radius of half a side makes it a circle.
  badgeFace->setMinimumSize(badgeSide, badgeSide);
  badgeFace->move(0, 0);
  // Stays hidden until setBadge() gets a count above 0.
  badgeFace->hide();
  row->addWidget(iconBox);

  // Two lines where the header is narrow (a small window, Vietnamese titles) rather than cut.
  title_ = new ElidedLabel(title, TextRole::titleMedium, color(AppColors::text), 2);
  title_->setObjectName(u"title"_s);
  row->addWidget(title_, 1);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tap_ = new InkwellWidget(content, std::move(onTap), {}, Scale::r(8));
  tap_->setObjectName(u"tapArea"_s);
  layout->addWidget(tap_);
}

// Icon and title take the same tone, and the title also changes its text role. Passing false puts
// both back to the normal look, so a binding can hand over each state as it comes.
void HeaderMenuItem::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  const QColor tone = color(highlighted ? kHeaderHighlight : AppColors::text);
  icon_->setTint(tone);
  title_->setRole(highlighted ? TextRole::headlineMedium : TextRole::titleMedium);
  title_->setTextColor(tone);
}

// The face is the label's parent, because badgeLayout put the label into it. No layout manages the
// face itself, so adjustSize() is what fits it to the new digits, within the minimum set in the
// constructor. A count of 0 or less hides it.
void HeaderMenuItem::setBadge(int count) {
  badge_->setText(QString::number(count));
  QWidget* face = badge_->parentWidget();
  face->adjustSize();
  face->setVisible(count > 0);
}

// title_ is held as a ThemedLabel, while setFullText() is reached through ElidedLabel. The
// constructor creates that type, so the cast finds it.
void HeaderMenuItem::setTitle(const QString& title) {
  if (auto* elided = qobject_cast<ElidedLabel*>(title_)) elided->setFullText(title);
}

// ---- search ----------------------------------------------------------------------------------

HeaderSearchWidget::HeaderSearchWidget(std::shared_ptr<HomeConfigCubit> homeConfig,
                                       std::shared_ptr<ProductBloc> products,
                                       std::shared_ptr<GiftCardBloc> giftCards, QWidget* parent)
    : QWidget(parent), products_(std::move(products)) {
  setObjectName(u"headerSearch"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget;
  layout->addWidget(stack_);

  CustomTextFormField::Options productOptions;
  productOptions.showSearchIcon = true;
  productOptions.showClearButton = true;
  // An edit goes straight to the bloc; the bloc's filter comes back to the field through
  // followFilter().
  productOptions.onChanged = [this](const QString& text) { sendFilter(text); };
  product_ = new CustomTextFormField(std::move(productOptions));
  product_->setObjectName(u"productSearch"_s);
  product_->input()->setObjectName(u"productSearchInput"_s);
  // Enter sends the current text again, even when it hasn't changed since the last edit.
  connect(product_->input(), &QLineEdit::returnPressed, this,
          [this] { sendFilter(product_->controller().text()); });
  stack_->addWidget(product_);

  CustomTextFormField::Options giftOptions;
  giftOptions.showSearchIcon = true;
  giftOptions.showClearButton = true;
  // Without a gift-card bloc the page is still built, so the stack keeps both indexes, but the
  // field takes no input.
  giftOptions.enabled = giftCards != nullptr;
  // The field holds the gift-card bloc weakly and so doesn't keep it alive; once the bloc is gone,
  // typing here has no effect. The product bloc, in contrast, is kept by the widget through
  // products_.
  std::weak_ptr<GiftCardBloc> weakCards = giftCards;
  giftOptions.onChanged = [weakCards](const QString& text) {
    if (auto bloc = weakCards.lock()) bloc->add(SetGiftCardFilterEvent{text});
  };
  giftCard_ = new CustomTextFormField(std::move(giftOptions));
  giftCard_->setObjectName(u"giftCardSearch"_s);
  giftCard_->input()->setObjectName(u"giftCardSearchInput"_s);
  stack_->addWidget(giftCard_);
  giftCard_->setEnabled(giftCards != nullptr);

  // Both pages must be in the stack by now, since followMode() switches by index.
  followMode(this, homeConfig, stack_);
  if (products_)
    bindSlice(
        product_, *products_, [](const ProductState& s) { return s.filter; },
        [this](const QString& filter) { followFilter(filter); });
}

void HeaderSearchWidget::sendFilter(const QString& text) {
  if (products_) products_->add(SetFilterEvent{text});
}

// Both texts go through clean() before they are compared, so the filter that comes back from the
// field's own typing, or one that differs only in what clean() evens out, leaves the field as
// typed. Only a filter that still differs after that replaces the text.
void HeaderSearchWidget::followFilter(const QString& filter) {
  TextController& field = product_->controller();
  if (PhoneNumberStringExt::clean(filter) != PhoneNumberStringExt::clean(field.text()))
    field.setText(filter);
}

// ---- sort ------------------------------------------------------------------------------------

SortButton::SortButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent) {
  // The ascending icon matches the initial value of sort_, so the two agree before the first
  // setSort().
  icon_ = new SvgIcon(u"assets/icons/ic_sort_asc.svg"_s,
                      {.width = 24, .height = 24, .tint = color(AppColors::text)});
  auto* square = new IconSquare(icon_, color(AppColors::disabled), Theme::kIconButtonSize);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tap_ = new InkwellWidget(square, std::move(onTap), {}, Scale::r(8));
  tap_->setObjectName(u"sortButton"_s);
  layout->addWidget(tap_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Shows a sort decided elsewhere. It doesn't run the tap callback, so a binding can call it
// without sending another sort event.
void SortButton::setSort(Sort sort) {
  sort_ = sort;
  icon_->setAsset(sort == Sort::asc ? u"assets/icons/ic_sort_asc.svg"_s
                                    : u"assets/icons/ic_sort_desc.svg"_s);
}

HeaderSortWidget::HeaderSortWidget(std::shared_ptr<HomeConfigCubit> homeConfig,
                                   std::shared_ptr<ProductBloc> products,
                                   std::shared_ptr<GiftCardBloc> giftCards, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"headerSort"_s);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget;
  layout->addWidget(stack_);
  std::weak_ptr<ProductBloc> weak = products;
  // The tap asks for the opposite of the sort on show and leaves the button as it is. With asc
  // shown it sends desc, and the icon turns when the bloc's new sort comes back through the
  // binding below. product_ is read at tap time, when this assignment is long done.
  product_ = new SortButton([this, weak] {
    if (auto bloc = weak.lock())
      bloc->add(SetProductSortEvent{product_->sort() == Sort::asc ? Sort::desc : Sort::asc});
  });
  product_->setObjectName(u"productSort"_s);
  stack_->addWidget(product_);
  std::weak_ptr<GiftCardBloc> weakCards = giftCards;
  // Unlike the product button, this one takes the current sort from the bloc's state and requests
  // the gift cards in the other order. If the bloc is gone, the tap does nothing.
  giftCard_ = new SortButton([weakCards] {
    auto bloc = weakCards.lock();
    if (!bloc) return;
    const Sort next = bloc->state().sort == Sort::asc ? Sort::desc : Sort::asc;
    bloc->add(GetGiftCardsEvent{1, next, nullptr});
  });
  giftCard_->setObjectName(u"giftCardSort"_s);
  stack_->addWidget(giftCard_);
  if (giftCards)
    bindSlice(
        giftCard_, *giftCards, [](const GiftCardState& s) { return s.sort; },
        [this](Sort sort) { giftCard_->setSort(sort); });
  else
    giftCard_->tapArea()->setInactive(true);
  giftCard_->setEnabled(giftCards != nullptr);
  // Both pages are SortButtons built the same way, so the product button's size fits either, and a
  // change of mode doesn't move the neighbouring controls.
  stack_->setFixedSize(product_->sizeHint());
  followMode(this, homeConfig, stack_);
  if (products)
    bindSlice(
        product_, *products, [](const ProductState& s) { return s.sort; },
        [this](Sort sort) { product_->setSort(sort); });
}

// ---- grid switcher ---------------------------------------------------------------------------

ToggleGridItemWidget::ToggleGridItemWidget(bool selected, const QString& icon,
                                           std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), selected_(selected) {
  icon_ = new SvgIcon(icon, {.width = 16, .height = 16});
  auto* inner = new QWidget;
  auto* innerLayout = new QHBoxLayout(inner);
  innerLayout->setContentsMargins(0, 0, 0, 0);
  innerLayout->addWidget(icon_, 0, Qt::AlignCenter);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tap_ = new InkwellWidget(inner, std::move(onTap), {}, Scale::r(6));
  tap_->setObjectName(u"toggleGridItem"_s);
  layout->addWidget(tap_);
  // The cell takes the full touch target, although the icon is only 16 units wide.
  setFixedSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  // The initialiser sets only the flag. This call also tints the icon, so it has to come after
  // icon_ is created.
  setSelected(selected);
}

void ToggleGridItemWidget::setSelected(bool selected) {
  selected_ = selected;
  icon_->setTint(selected ? QColor(Qt::white) : color(AppColors::text));
  update();
}

// Unselected it paints nothing, which lets the switcher's own face show through.
void ToggleGridItemWidget::paintEvent(QPaintEvent*) {
  if (selected_) fillRounded(this, color(AppColors::text), 6);
}

HomeGridSwitcherWidget::HomeGridSwitcherWidget(std::shared_ptr<HomeConfigCubit> homeConfig,
                                               QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"gridSwitcher"_s);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(4_w);
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(pad);
  std::weak_ptr<HomeConfigCubit> weak = homeConfig;
  // Both buttons start unselected, and a tap doesn't select them directly: it sets the count in
  // the cubit, and the binding below marks the button that matches.
  large_ = new ToggleGridItemWidget(false, u"assets/icons/grid_2.svg"_s, [weak] {
    if (auto cubit = weak.lock()) cubit->setGridCount(HomeGridCount::large);
  });
  large_->setObjectName(u"gridLarge"_s);
  small_ = new ToggleGridItemWidget(false, u"assets/icons/grid_4.svg"_s, [weak] {
    if (auto cubit = weak.lock()) cubit->setGridCount(HomeGridCount::small);
  });
  small_->setObjectName(u"gridSmall"_s);
  row->addWidget(large_);
  row->addWidget(small_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A new count sets both buttons, so at most one is selected: large gives true and false, small
  // gives false and true.
  if (homeConfig)
    bindSlice(
        this, *homeConfig, [](const HomeConfigState& s) { return s.gridCount; },
        [this](HomeGridCount density) {
          large_->setSelected(density == HomeGridCount::large);
          small_->setSelected(density == HomeGridCount::small);
        });
}

void HomeGridSwitcherWidget::paintEvent(QPaintEvent*) {
  fillRounded(this, color(AppColors::disabled), 8);
}

// ---- quick sale ------------------------------------------------------------------------------

QuickSaleButtonWidget::QuickSaleButtonWidget(std::shared_ptr<HomeConfigCubit> homeConfig,
                                             std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"quickSale"_s);
  auto* icon = new SvgIcon(u"assets/icons/quick_sale.svg"_s,
                           {.width = 24, .height = 24, .tint = QColor(Qt::white)});
  auto* square = new IconSquare(icon, color(AppColors::primary), Theme::kIconButtonSize);
  button_ = new InkwellWidget(square, std::move(onTap), {}, Scale::r(8));
  button_->setObjectName(u"quickSaleButton"_s);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(button_);
  // The same width in both modes, so the columns beside it keep their places.
  setFixedSize(square->size());
  // Only the inner button is hidden in gift-card mode; this widget keeps its fixed size and so its
  // place. HomeProductHeader shows or hides the whole widget by the user's rights, so the button
  // is seen only when both allow it.
  if (homeConfig)
    bindSlice(
        this, *homeConfig, [](const HomeConfigState& s) { return s.mode; },
        [this](HomeScreenMode mode) { button_->setVisible(mode != HomeScreenMode::gift_card); });
}

// ---- the header ------------------------------------------------------------------------------

HomeProductHeader::HomeProductHeader(HomeProductHeaderDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  // The initialiser list has moved deps away, so everything below must read deps_.
  setObjectName(u"homeProductHeader"_s);
  auto* outer = new QHBoxLayout(this);
  const int pad = Scale::px(12_w);
  outer->setContentsMargins(pad, pad, pad, pad);
  outer->setSpacing(0);

  // Left column: menu button and shortcuts, then the search.
  auto* left = new QVBoxLayout;
  left->setSpacing(Scale::px(8_w));
  auto* top = new QHBoxLayout;
  top->setSpacing(Scale::px(8_w));
  auto* menu = new DrawerMenuIconWidget;
  top->addWidget(menu);

  auto* bar = new RoundedFace(color(kShortcutBarFace), 8);
  bar->setObjectName(u"shortcutBar"_s);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(Scale::px(4_w), 0, Scale::px(4_w), 0);
  barRow->setSpacing(0);
  // Each order shortcut gets its own copy, as this local ends with the constructor. Whether a
  // callback is set is checked at the tap, before falling back to HomeActions.
  const auto openOrders = [this](bool online) {
    if (deps_.openOrders)
      deps_.openOrders(online);
    else
      HomeActions::navigateToPosOrder(online);
  };
  // The three titles start empty and are filled by retranslate() at the end of the constructor.
  posOrders_ = new HeaderMenuItem({}, u"assets/icons/ic_computer.svg"_s,
                                  [openOrders] { openOrders(false); });
  posOrders_->setObjectName(u"posOrders"_s);
  onlineOrders_ =
      new HeaderMenuItem({}, u"assets/icons/www.svg"_s, [openOrders] { openOrders(true); });
  onlineOrders_->setObjectName(u"onlineOrders"_s);
  tables_ = new HeaderMenuItem({}, u"assets/icons/restaurant_table.svg"_s, [this] {
    if (deps_.openTables)
      deps_.openTables();
    else
      HomeActions::navigateToTable();
  });
  tables_->setObjectName(u"tableManagement"_s);
  // Equal stretch factors give the three entries the same share of the bar, while the separators
  // between them get no stretch.
  barRow->addWidget(posOrders_, 1);
  barRow->addWidget(new SkeletonWidget);
  barRow->addWidget(onlineOrders_, 1);
  barRow->addWidget(new SkeletonWidget);
  barRow->addWidget(tables_, 1);
  top->addWidget(bar, 1);
  left->addLayout(top);

  search_ = new HeaderSearchWidget(deps_.homeConfig, deps_.products, deps_.giftCards);
  left->addWidget(search_);
  outer->addLayout(left, 1);

  // The gap between the columns, narrower on small devices.
  outer->addSpacing(Scale::px(Scale::w(kitIsSmallDevice() ? 8 : 16)));

  // Right column: the quick-sale button over the sort button and the switcher.
  auto* right = new QVBoxLayout;
  right->setSpacing(Scale::px(8_w));
  right->setAlignment(Qt::AlignTop | Qt::AlignRight);
  // The header passes itself as the context for the quick-sale form. Without a callback the tap
  // does nothing.
  quickSale_ = new QuickSaleButtonWidget(deps_.homeConfig, [this] {
    if (deps_.openQuickSale) deps_.openQuickSale(this);
  });
  right->addWidget(quickSale_, 0, Qt::AlignRight);
  auto* tools = new QHBoxLayout;
  tools->setSpacing(Scale::px(8_w));
  sort_ = new HeaderSortWidget(deps_.homeConfig, deps_.products, deps_.giftCards);
  switcher_ = new HomeGridSwitcherWidget(deps_.homeConfig);
  tools->addWidget(sort_);
  tools->addWidget(switcher_);
  right->addLayout(tools);
  outer->addLayout(right);

  // The order list never takes a highlight, so it is set to false on each state. A new online
  // order marks onlineOrders_, and a call for help marks tables_. Without notifications the
  // entries stay plain and their badges hidden.
  if (deps_.notifications)
    bindState(this, *deps_.notifications, [this](const NotificationState& s) {
      posOrders_->setHighlighted(false);
      onlineOrders_->setHighlighted(s.hasNewOrder);
      onlineOrders_->setBadge(s.countOnlineOrder);
      tables_->setHighlighted(s.needHelp);
    });
  // Visibility depends on the user and on the config, so a change in either runs the same
  // refreshControls(). The bindings come after quickSale_, sort_ and switcher_ are created,
  // because that method writes to all three.
  if (deps_.user) bindState(this, *deps_.user, [this](const UserState&) { refreshControls(); });
  if (deps_.homeConfig)
    bindState(this, *deps_.homeConfig, [this](const HomeConfigState&) { refreshControls(); });
  retranslate();
}

void HomeProductHeader::refreshControls() {
  // This points at the cubit's whole state and is null only when there is no cubit. The user
  // inside that state can be missing as well, so it is checked separately before its rights are
  // read.
  const UserState* user = deps_.user ? &deps_.user->state() : nullptr;
  const bool canCreateOrder = user && user->user && user->user->canCreateOrder();
  quickSale_->setVisible(canCreateOrder);
  // The view settings count only when isV2 is set. With isV2 false both controls show whatever the
  // settings say; with isV2 true, enableSortView() false and allowViewResizing() true, the sort
  // button goes and the switcher stays.
  const bool isV2 = deps_.homeConfig && deps_.homeConfig->state().isV2;
  // No session reads as a shop without visibility settings: both shown.
  sort_->setVisible(!isV2 || !user || user->enableSortView());
  switcher_->setVisible(!isV2 || !user || user->allowViewResizing());
}

// Runs once from the constructor and again on a language change, so a title set here has a single
// source for both cases.
void HomeProductHeader::retranslate() {
  posOrders_->setTitle(kitText("common.posOrders"));
  onlineOrders_->setTitle(kitText("main.ecomOrders"));
  tables_->setTitle(kitText("common.tableManagement"));
}

// Only a language change rewrites the titles, and each event still goes on to QWidget for its own
// handling.
void HomeProductHeader::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
