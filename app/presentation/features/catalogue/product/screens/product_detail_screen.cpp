/*
 * Lays out the app bar, the photo and an empty content slot from the product the route was opened
 * with, then fills the slot once the holder's state has a product. The constructor binds render to
 * the state and, after the first layout, adds the event that loads the item or starts the edit.
 * From there render calls buildLoaded when the item's id changes and renderBar for each state with
 * a product. Taps on the quantity go back to the holder as events, so the number shown comes from
 * the state. The selectors and the right actions are rebuilt for another id, while the bottom bar
 * is built once and kept.
 */
#include "app/presentation/features/catalogue/product/screens/product_detail_screen.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/data/models/product_ext.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/cart/cart_error_type.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/widgets/product_combo_group_widget.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_view_parts.h"
#include "app/presentation/features/catalogue/product/widgets/product_note_widget.h"
#include "app/presentation/features/catalogue/product/widgets/product_option_size_group_widget.h"
#include "app/presentation/features/catalogue/product/widgets/product_topping_group_widget.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/network_image.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kPhotoHeight = 200;  // .w

// Empty without a user holder, a current shop or an id on that shop; the load event is then still
// sent, with an empty shop id.
QString currentShopId(const UserCubit* user) {
  if (!user) return {};
  const auto& shop = user->state().currentShop;
  return shop && shop->shopId ? *shop->shopId : QString();
}

// Installs the row as the layout of box. buildLoaded relies on this when it casts the layout of
// rightActions_ back to a QHBoxLayout.
QHBoxLayout* bareRow(QWidget* box, int spacing) {
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(spacing);
  return line;
}

}  // namespace

ProductDetailScreen::ProductDetailScreen(ProductDetailSheetDeps deps, Product product, bool isEdit,
                                         QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), product_(std::move(product)), isEdit_(isEdit) {
  setObjectName(u"productDetailScreen"_s);
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  rightActions_ = new QWidget;
  rightActions_->setObjectName(u"productDetailRightActions"_s);
  bareRow(rightActions_, gap(8));
  // Hidden while it has no buttons; render shows it after buildLoaded has filled it.
  rightActions_->hide();
  MainAppBar::Options bar;
  bar.closeIcon = true;
  bar.trailing = rightActions_;
  if (product_.id) bar.heroTag = *product_.id;
  appBar_ = new MainAppBar(product_.name.value_or(QString()), std::move(bar));
  column->addWidget(appBar_);

  body_ = new QWidget;
  body_->setObjectName(u"productDetailBody"_s);
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  auto* page = new QWidget;
  auto* pageColumn = new QVBoxLayout(page);
  const int pad = gap(16);
  pageColumn->setContentsMargins(pad, pad, pad, pad);
  pageColumn->setSpacing(gap(16));
  auto* photo = new NetworkImageWidget(product_.photo.value_or(QString()), std::nullopt,
                                       Scale::w(kPhotoHeight));
  photo->setObjectName(u"productDetailPhoto"_s);
  photo->setCornerRadius(Scale::r(12));  // the photo's rounded frame
  // Its own height however long the content below: the page scrolls instead.
  photo->setFixedHeight(Scale::px(Scale::w(kPhotoHeight)));
  // The prefix keeps this tag apart from the app bar's on the same page: for id "7" the bar has
  // "7" and the photo "photo-7".
  if (product_.id) photo->setProperty("heroTag", u"photo-"_s + *product_.id);
  pageColumn->addWidget(photo);
  auto* content = new QWidget;
  content->setObjectName(u"productDetailScreenContent"_s);
  // Stays empty until buildLoaded puts loaded_ into it.
  content_ = new QVBoxLayout(content);
  content_->setContentsMargins(0, 0, 0, 0);
  pageColumn->addWidget(content);
  pageColumn->addStretch(1);
  scroll_ = new TransparentScrollArea(page);
  scroll_->setObjectName(u"productDetailScreenScroll"_s);
  bodyColumn->addWidget(scroll_);
  column->addWidget(body_, 1);

  // Without a holder the page stays at the name and the photo, and no event is sent.
  if (!deps_.bloc) return;
  // Bound before the event below is added, so that no state the event leads to is missed.
  bindState(this, *deps_.bloc, [this](const ProductDetailState& s) { render(s); });
  QPointer<ProductDetailScreen> self(this);
  afterFirstLayout(this, [self] {
    // The call is deferred, so the page may be gone by now. The id check covers both branches: an
    // item without an id is neither loaded nor opened for editing.
    if (!self || !self->deps_.bloc || !self->product_.id) return;
    if (self->isEdit_) {
      // An edit hands over the whole product the route was opened with, while the load below sends
      // just its id and the shop's.
      self->deps_.bloc->add(EditProductCartEvent{self->product_, {}});
      return;
    }
    self->deps_.bloc->add(
        GetProductByIdEvent{*self->product_.id, currentShopId(self->deps_.user.get())});
  });
}

// bar_ is null if no item was ever loaded, and deleting null does nothing. Deleting a child widget
// also takes it out of its parent's list, so Qt does not delete it a second time.
ProductDetailScreen::~ProductDetailScreen() {
  // The bar watches the list's events: it goes first, so that it never reads a list half gone
  // (the list was made before it and would be deleted first).
  delete bar_;
}

void ProductDetailScreen::render(const ProductDetailState& state) {
  if (!state.product) {
    // Loading, or a failed load: the photo alone.
    if (loaded_) loaded_->hide();
    // bar_ and loaded_ do not exist before the first item. Later they are hidden and kept, so the
    // same item coming back is shown again without a rebuild.
    if (bar_) bar_->setShown(false);
    rightActions_->hide();
    return;
  }
  // loadedId_ is an optional of an optional: the outer one is empty until something was built, the
  // inner one is empty when the built item has no id. Two states in a row without an id therefore
  // compare equal and do not rebuild. A quantity going from 1 to 2 keeps the id, so loaded_ stays
  // in place.
  const bool built = !loaded_ || !loadedId_ || *loadedId_ != state.product->id;
  if (built) buildLoaded(state);
  loaded_->show();
  rightActions_->show();
  bar_->setShown(true);
  // Comes before the focus step, because firstFocus looks at whether the add button is usable and
  // renderBar has just settled that.
  renderBar(state);
  // The first focus was set while the item loaded, with no control to give it to.
  if (built && isVisible()) focusFirstIn(this, firstFocus());
}

// Needs a state with a product, which render has checked. The reference to the item is good for
// this call alone, so the callbacks below must not capture it.
void ProductDetailScreen::buildLoaded(const ProductDetailState& state) {
  const Product& item = *state.product;
  loadedId_ = item.id;
  QPointer<ProductDetailScreen> self(this);

  // The right actions first: Tab reaches them right after the close button.
  for (QWidget* old : rightActions_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The old buttons are hidden at once, so the row gives them no more room, but deleted later:
    // one of them may still be handling the event that led here.
    old->hide();
    old->deleteLater();
  }
  auto* actions = static_cast<QHBoxLayout*>(rightActions_->layout());
  actions->addWidget(new ProductVisibilityButton(item, [self] {
    if (self) self->toggleVisibility();
  }));
  if (ProductExt::trackingRecipe(item)) {
    AppBarIconButton::Params recipe;
    recipe.icon = u"assets/icons/ic_recipe.svg"_s;
    recipe.highlighted = true;
    recipe.onTap = [self] {
      if (!self || !self->deps_.showRecipes || !self->deps_.bloc) return;
      // Reads the product when tapped, since the state has moved on since the button was built: a
      // changed quantity or option does not rebuild it.
      const auto& loaded = self->deps_.bloc->state().product;
      if (loaded) self->run(self->deps_.showRecipes(self, *loaded), u"recipe"_s);
    };
    auto* button = new AppBarIconButton(std::move(recipe));
    button->setObjectName(u"viewRecipes"_s);
    button->tapArea()->setObjectName(u"viewRecipesButton"_s);
    button->tapArea()->setAccessibleName(kitText("main.recipe"));
    actions->addWidget(button);
  }

  // The content.
  if (loaded_) {
    loaded_->hide();
    loaded_->deleteLater();
  }
  // Has no parent until content_ takes it in below. loaded_ now points to the new widget, so the
  // deferred deletion of the old one does not clear it.
  loaded_ = new QWidget;
  auto* list = new QVBoxLayout(loaded_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(gap(24));
  // The kind of content follows the item the route was opened with.
  if (product_.type == ProductType::bundle) {
    loaded_->setObjectName(u"productComboContent"_s);
    list->addWidget(new ProductComboGroupWidget(ProductDetailViewDeps{deps_.bloc, deps_.user}));
  } else {
    loaded_->setObjectName(u"productDetailContent"_s);
    list->addWidget(new ProductOptionSizeGroupWidget(deps_.bloc, item));
    list->addWidget(new ProductToppingGroupWidget(deps_.bloc));
    list->addWidget(new ProductNoteWidget(deps_.bloc));
  }
  content_->addWidget(loaded_);

  // The bar: the quantity, then the add button.
  if (bar_) return;
  auto* barContent = new QWidget;
  barContent->setObjectName(u"addToCartBottomAction"_s);
  auto* barRow = bareRow(barContent, gap(12));

  auto* quantityBox = new QWidget;
  quantityBox->setObjectName(u"quantityAction"_s);
  auto* quantityColumn = new QVBoxLayout(quantityBox);
  quantityColumn->setContentsMargins(0, 0, 0, 0);
  quantityColumn->setSpacing(gap(4));
  quantityTitle_ = new ThemedLabel(kitText("common.quantity"), TextRole::labelLarge,
                                   color(AppColors::secondaryText));
  quantityTitle_->setObjectName(u"productQuantityTitle"_s);
  auto* minus = new ActionButton(u"assets/icons/ic_subtract.svg"_s, [self] {
    if (self) self->stepQuantity(-1);
  });
  auto* plus = new ActionButton(u"assets/icons/ic_add.svg"_s, [self] {
    if (self) self->stepQuantity(1);
  });
  for (auto [button, name] : {std::pair{minus, u"productMinus"_s}, {plus, u"productPlus"_s}}) {
    button->setObjectName(name);
    // The focus lands on the buttons' tap areas: they carry the same names.
    if (auto* tap = button->findChild<InkwellWidget*>()) tap->setObjectName(name);
  }
  quantity_ = new ThemedLabel(QString(), TextRole::titleMedium, color(AppColors::text));
  quantity_->setObjectName(u"productQuantity"_s);
  quantity_->setAlignment(Qt::AlignCenter);
  // Keeps the minus and plus buttons from shifting when the number gains a digit, as from 9 to 10.
  quantity_->setMinimumWidth(gap(40));
  auto* stepper = new QWidget;
  auto* stepperRow = bareRow(stepper, gap(8));
  stepperRow->addWidget(minus);
  stepperRow->addWidget(quantity_);
  stepperRow->addWidget(plus);
  quantityColumn->addWidget(quantityTitle_);
  quantityColumn->addWidget(stepper);
  barRow->addWidget(quantityBox);

  // The texts of the bar start empty: retranslate sets the title and the label, renderBar the
  // price and the quantity.
  addTitle_ = new ThemedLabel(QString(), TextRole::labelMedium, QColor(Qt::white));
  addTitle_->setObjectName(u"productAddTitle"_s);
  addPrice_ = new ThemedLabel(QString(), TextRole::titleMedium, QColor(Qt::white));
  addPrice_->setObjectName(u"productAddPrice"_s);
  addLabel_ = new ThemedLabel(QString(), TextRole::titleMedium, QColor(Qt::white));
  addLabel_->setObjectName(u"productAddLabel"_s);
  addLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* priceColumn = new QWidget;
  auto* priceLines = new QVBoxLayout(priceColumn);
  priceLines->setContentsMargins(0, 0, 0, 0);
  priceLines->setSpacing(0);
  priceLines->addWidget(addTitle_);
  priceLines->addWidget(addPrice_);
  auto* addFace = new QWidget;
  auto* faceRow = bareRow(addFace, gap(12));
  faceRow->addWidget(priceColumn, 1);
  faceRow->addWidget(addLabel_);
  // The face covers the button, so mouse events have to pass through it to reach the tap area
  // beneath.
  addFace->setAttribute(Qt::WA_TransparentForMouseEvents);
  add_ = new ButtonContainer(
      addFace,
      [self] {
        if (self) self->addProductToCart();
      },
      ButtonOptions{.height = 56, .padding = QMargins(gap(16), 0, gap(16), 0)});
  add_->setObjectName(u"productAddButton"_s);
  add_->setDefaultFor(this);
  barRow->addWidget(add_, 1);

  bar_ = new FloatingBarFrame(barContent, body_, scroll_, deps_.timers);
  // Must follow the creation of the labels and of add_, since it returns at once while add_ is
  // null.
  retranslate();
}

// Reads state.product unchecked, because render returns early without one. The price, its currency
// and the validity are asked from the holder, not taken from the state passed in.
void ProductDetailScreen::renderBar(const ProductDetailState& state) {
  if (!add_ || !deps_.bloc) return;
  quantity_->setText(QString::number(state.product->quantity));
  addPrice_->setText(
      formatCurrency(deps_.bloc->finalPrice(), CurrencyFormat{.currency = deps_.bloc->currency()}));
  // False as well when there is no user holder or no user in its state, so a valid selection alone
  // does not enable the button.
  const bool mayOrder =
      deps_.user && deps_.user->state().user && deps_.user->state().user->canCreateOrder();
  const bool inactive = !deps_.bloc->validate() || !mayOrder;
  add_->setInactive(inactive);
  // The button's own label follows its face; these texts are ours.
  const QColor ink = inactive ? color(AppColors::disabledLabel) : QColor(Qt::white);
  for (ThemedLabel* label : add_->findChildren<ThemedLabel*>()) label->setTextColor(ink);
}

// The event carries the new quantity, not the difference: plus at 3 sends 4. Just the sign of by
// counts, as the step is one either way. Minus at 1 does nothing for a new item, but sends 0 for
// an edited line on a small device; at 0 it does nothing more, and plus leads back to 1.
void ProductDetailScreen::stepQuantity(int by) {
  if (!deps_.bloc || !deps_.bloc->state().product) return;
  const std::int64_t quantity = deps_.bloc->state().product->quantity;
  if (by > 0) {
    deps_.bloc->add(ReduceProductEvent{quantity + 1});
    return;
  }
  // Only an edited line on the phone goes down to 0, to be removed on confirm.
  const bool toZero = quantity == 1 && isEdit_ && kitIsSmallDevice();
  if (quantity > 1 || toZero) deps_.bloc->add(ReduceProductEvent{quantity - 1});
}

// Does nothing before the first item is loaded. add_ is assigned after the three labels used here,
// so once it is set they exist too.
void ProductDetailScreen::retranslate() {
  if (!add_) return;
  addLabel_->setText(kitText(isEdit_ ? "common.editItem" : "common.addItem"));
  addTitle_->setText(kitText("common.total"));
  quantityTitle_->setText(kitText("common.quantity"));
  add_->setAccessibleName(addLabel_->text());
}

// Before the first item add_ is null and the close button takes the focus; render asks again once
// the content is built.
QWidget* ProductDetailScreen::firstFocus() {
  // An inactive add button leaves the focus to the close button, above the photo: a focus in
  // the list would scroll the photo away.
  if (add_ && !add_->options().disabled) return add_;
  return appBar_->backButton();
}

// Outside a navigator there is nothing to pop, and the call does nothing.
void ProductDetailScreen::close() {
  if (auto* navigator = Navigator::of(this)) navigator->pop();
}

// Public, so it can be called without a tap on the button: it checks for itself that the bar
// exists and the button is not disabled.
void ProductDetailScreen::addProductToCart() {
  if (!add_ || add_->options().disabled) return;
  QPointer<ProductDetailScreen> self(this);
  submitProductFromView(this, deps_, isEdit_, kitIsSmallDevice(), submitting_, [self] {
    if (self) self->close();
  });
}

void ProductDetailScreen::toggleVisibility() {
  QPointer<ProductDetailScreen> self(this);
  run(changeProductVisibility(this, deps_,
                              [self] {
                                // The screen may be gone by the time the change asks to close it,
                                // hence the guarded pointer.
                                if (self) self->close();
                              }),
      u"visibility"_s);
}

}  // namespace zelmora
