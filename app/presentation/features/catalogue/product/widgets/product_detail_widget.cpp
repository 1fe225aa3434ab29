/*
 * Runs the detail sheet of one product, from loading it to putting it in the cart. After the first
 * layout the sheet sends the bloc a load or edit event, and each state that comes back picks the
 * empty, loading or loaded page; the loaded page is rebuilt only for another product id, while its
 * action bar is refreshed each time it is shown. Controls send events to the bloc and read its
 * state when tapped. Submitting, changing visibility and editing the note finish later, so their
 * continuations check that the view still exists.
 */
#include "app/presentation/features/catalogue/product/widgets/product_detail_widget.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/data/models/product_ext.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/cart/cart_error_type.h"
#include "app/presentation/common/cart/cart_utils.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/widgets/product_combo_group_widget.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_view_parts.h"
#include "app/presentation/features/catalogue/product/widgets/product_option_size_group_widget.h"
#include "app/presentation/features/catalogue/product/widgets/product_topping_group_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/row_pieces.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Sent as the reason when a line of the placed order is voided for an edit; it is not translated,
// so it reads the same in every language.
const QString kEditReason = u"Edit item"_s;

// The pill's dot and face are the design's; its text takes a deeper tone of the dot where the
// design's colour reads below 4.5:1 on the face.
struct VisibilityLook {
  const char* key;
  QRgb dot;
  QRgb text;
  QRgb face;
};

// Comparing an empty optional with a value is false, so a product without a visibility falls
// through to the "unknown" look.
VisibilityLook lookOf(std::optional<ItemVisibilityEnum> visibility) {
  if (visibility == ItemVisibilityEnum::visible)
    return {"main.visibilityVisible", 0xFF48C70C, 0xFF2F6B08, 0xFFEDF9E7};
  if (visibility == ItemVisibilityEnum::unavailable)
    return {"main.visibilityUnavailable", 0xFFEE6227, 0xFFA63D09, 0xFFFDEFE9};
  if (visibility == ItemVisibilityEnum::hidden)
    return {"main.visibilityHidden", 0xFFF33335, 0xFF9B1B1D, 0xFFFFCCCC};
  return {"main.visibilityUnknown", 0xFF7A838C, 0xFF4E5A65, 0xFFE9EAEC};
}

QString visibilityLabel(const VisibilityLook& look) {
  return kitText(look.key);
}

class Dot : public QWidget {
 public:
  explicit Dot(QRgb colour, QWidget* parent = nullptr) : QWidget(parent), colour_(colour) {
    const int side = Scale::px(Scale::w(8));
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(colour_));
    p.drawEllipse(QRectF(rect()));
  }

 private:
  QRgb colour_;
};

// Gives the empty text when the session holder, the shop or its id is absent;
// changeProductVisibility then leaves the shop out of its event.
QString shopIdOf(const UserCubit* user) {
  if (!user) return {};
  const auto& shop = user->state().currentShop;
  return shop && shop->shopId ? *shop->shopId : QString();
}

// Without a session holder or a user the answer is no, which keeps the add button inactive.
bool mayCreateOrder(const UserCubit* user) {
  return user && user->state().user && user->state().user->canCreateOrder();
}

// `parts` side by side; the one at `stretchAt` takes the room left.
QWidget* row(std::initializer_list<QWidget*> parts, int spacing, int stretchAt = -1) {
  auto* box = new QWidget;
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(spacing);
  int at = 0;
  // `at` counts the parts as they are added: with stretchAt 1, the second of three gets the spare
  // width. The default of -1 matches none.
  for (QWidget* part : parts) line->addWidget(part, at++ == stretchAt ? 1 : 0);
  return box;
}

}  // namespace

// --- the add step ----------------------------------------------------------------------------

ProductCartSubmit::Outcome ProductCartSubmit::submit(bool isEdit) const {
  // `none` means that nothing was sent and `removed` that a removal was queued without any
  // callback. `sent` only means that an event is under way: the result arrives later through done
  // or showError.
  if (!bloc || !cart) return Outcome::none;
  std::optional<Product> line = bloc->reduceProductToCart();
  if (!line) return Outcome::none;
  // Only a new line is checked; the check gets showError so that it can report the refusal itself.
  if (!isEdit && !CartUtils::checkBillable(*line, *cart, order.get(), showError))
    return Outcome::none;
  // An edit down to 0 removes the cart line and returns before the order is looked at, so nothing
  // is voided on this path.
  if (isEdit && removesAtZero && line->quantity == 0) {
    cart->add(RemoveItemCartEvent{std::move(*line)});
    return Outcome::removed;
  }
  // Local copies, so that the callbacks below capture these and not `this`: the submit object may
  // be a local of the caller and gone by the time an answer arrives.
  auto showError = this->showError;
  auto done = this->done;
  auto cart = this->cart;
  const auto addLine = [cart, showError, done](Product product, bool edit,
                                               std::function<void()> onRefused) {
    cart->add(AddItemEvent{std::move(product), edit, [=](std::optional<QString> error) {
                             if (error) {
                               // The undo step runs before the message, so the restore is already
                               // requested when the user reads about the refusal.
                               if (onRefused) onRefused();
                               if (showError) showError(cartErrorMessage(*error));
                               return;
                             }
                             if (done) done();
                           }});
  };
  // A line of the placed order under edit: its remaining quantity is voided first, and the new
  // line goes in only once that void stands, so the save never bills both.
  const OrderItem* original = nullptr;
  // `original` points into the order's state and stays null when there is no order, the line has
  // no order item id, or no item matches.
  if (order && order->state().order && line->orderItemId)
    for (const OrderItem& item : order->state().order->orderItems)
      if (item.id == line->orderItemId) original = &item;
  // The quantity not yet voided: 5 ordered with 2 deleted leaves 3.
  const std::int64_t remaining =
      original ? original->qty.value_or(0) - original->deleteQty.value_or(0) : 0;
  // With nothing left to void, the line goes straight to the cart and there is nothing to undo.
  if (!original || remaining <= 0) {
    addLine(std::move(*line), isEdit, {});
    return Outcome::sent;
  }
  // Copies the item's values as they stand before the voiding, because the event changes the order
  // and a refused add must bring exactly these back.
  OrderRestoreOrderItemEvent before;
  before.orderItemId = *line->orderItemId;
  before.deleteQty = original->deleteQty;
  before.qtyRefundIngredient = original->qtyRefundIngredient;
  before.linkedProductGroups = original->linkedProductGroups;
  before.reason = original->reason;
  // Weak, because the callback travels in an event queued to this same bloc; a shared pointer in
  // it would prolong the bloc's life.
  std::weak_ptr<OrderBloc> weakOrder = order;
  OrderRemoveOrderItemEvent voiding;
  voiding.orderItemId = *line->orderItemId;
  voiding.reason = kEditReason;
  voiding.qty = remaining;
  voiding.callback = [=, product = *line](std::optional<QString> error) {
    // A failed void ends the edit here: the cart has not been touched and the original line
    // stands.
    if (error) {
      logger().e(u"Failed to void original item: "_s + *error);
      if (showError) showError(orderEditErrorMessage(*error, OrderEditAction::lineAction));
      return;
    }
    // Reached only once the void succeeded. If the cart now refuses the line, the saved values are
    // sent back to the order, provided its bloc still lives.
    addLine(product, isEdit, [weakOrder, before] {
      if (auto alive = weakOrder.lock()) alive->add(before);
    });
  };
  order->add(std::move(voiding));
  return Outcome::sent;
}

// --- the visibility pill -----------------------------------------------------------------------

ProductVisibilityButton::ProductVisibilityButton(const Product& product,
                                                 std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"productVisibility"_s);
  const VisibilityLook look = lookOf(product.visibility);
  FocusTapTarget::Options face;
  face.fill = QColor::fromRgb(look.face);
  face.radius = 100;
  auto* pill = new FocusTapTarget(std::move(onTap), face);
  pill->setObjectName(u"productVisibilityButton"_s);
  text_ = new ThemedLabel(visibilityLabel(look), TextRole::labelLarge, QColor::fromRgb(look.text));
  text_->setObjectName(u"productVisibilityText"_s);
  auto* inner = new QHBoxLayout(pill);
  const int padX = Scale::px(Scale::w(12)), padY = Scale::px(Scale::w(6));
  inner->setContentsMargins(padX, padY, padX, padY);
  inner->setSpacing(Scale::px(Scale::w(6)));
  inner->addWidget(new Dot(look.dot));
  inner->addWidget(text_);
  // The tap target carries no text of its own, so the label's text is given to it for screen
  // readers.
  pill->setAccessibleName(text_->text());
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(pill);
}

QString ProductVisibilityButton::label() const {
  return text_->text();
}

QCoro::Task<std::optional<ItemVisibilityEnum>> selectVisibility(QWidget* context) {
  auto* content = new QWidget;
  content->setObjectName(u"selectVisibilityDialog"_s);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(8)));
  auto* title = new ThemedLabel(kitText("main.selectVisibility"), TextRole::titleLarge,
                                color(AppColors::text));
  title->setObjectName(u"selectVisibilityTitle"_s);
  column->addWidget(title);
  // The choices reach the navigator through the dialog's content, which may be gone when a tap
  // handler runs.
  QPointer<QWidget> guard(content);
  // Only these two can be chosen; "hidden" has a look for the pill but is not offered here.
  for (const ItemVisibilityEnum choice :
       {ItemVisibilityEnum::visible, ItemVisibilityEnum::unavailable}) {
    const VisibilityLook look = lookOf(choice);
    auto* option = new FocusTapTarget([guard, choice] {
      if (!guard) return;
      // The popped value becomes the result of the awaited popup below; without one the caller
      // gets an empty optional and changes nothing.
      if (auto* navigator = Navigator::of(guard)) navigator->pop(choice);
    });
    option->setObjectName(u"visibility_"_s + QString::fromStdString(zelmora::toJson(choice)));
    auto* line = new QHBoxLayout(option);
    const int pad = Scale::px(Scale::w(12));
    line->setContentsMargins(pad, pad, pad, pad);
    line->setSpacing(pad);
    line->addWidget(new Dot(look.dot));
    auto* text =
        new ThemedLabel(visibilityLabel(look), TextRole::bodyLarge, color(AppColors::text));
    line->addWidget(text, 1);
    option->setAccessibleName(text->text());
    column->addWidget(option);
  }
  PopupOptions options;
  BoxConstraints limits;
  // Equal minimum and maximum fix the dialog's width whatever the length of the translated texts.
  limits.minWidth = limits.maxWidth = Scale::w(360);
  options.boxConstraints = limits;
  co_return co_await BasePopup::show<ItemVisibilityEnum>(context, content, options);
}

// --- the sheet ---------------------------------------------------------------------------------

ProductDetailWidget::ProductDetailWidget(ProductDetailSheetDeps deps, Product product, bool isEdit,
                                         QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), product_(std::move(product)), isEdit_(isEdit) {
  setObjectName(u"productDetailWidget"_s);
  stack_ = new QStackedLayout(this);
  loading_ = new QWidget;
  loading_->setObjectName(u"productDetailLoading"_s);
  auto* spinnerBox = new QVBoxLayout(loading_);
  spinnerBox->addWidget(new CircleSpinner(color(AppColors::primary), 40), 0, Qt::AlignCenter);
  empty_ = new QLabel;
  empty_->setObjectName(u"productDetailEmpty"_s);
  const int side = Scale::px(Scale::w(200));
  static_cast<QLabel*>(empty_)->setPixmap(
      QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
          .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  static_cast<QLabel*>(empty_)->setAlignment(Qt::AlignCenter);
  // Both pages have to be in the stack before the state is bound, because render switches between
  // them.
  stack_->addWidget(empty_);
  stack_->addWidget(loading_);
  stack_->setCurrentWidget(empty_);

  if (deps_.bloc) {
    bindState(this, *deps_.bloc, [this](const ProductDetailState& s) { render(s); });
    QPointer<ProductDetailWidget> self(this);
    afterFirstLayout(this, [self] {
      // A product without an id sends nothing, so it starts no loading from here.
      if (!self || !self->deps_.bloc || !self->product_.id) return;
      // An edit hands over the cart line itself, with the choices already made in it; a new item
      // is fetched by its id for the current shop.
      if (self->isEdit_) {
        self->deps_.bloc->add(EditProductCartEvent{self->product_, {}});
        return;
      }
      self->deps_.bloc->add(
          GetProductByIdEvent{*self->product_.id, shopIdOf(self->deps_.user.get())});
    });
  }
}

ProductDetailWidget::~ProductDetailWidget() = default;

void ProductDetailWidget::render(const ProductDetailState& state) {
  // Loading is checked first, so the spinner shows even while the state still holds a product.
  if (state.status == ProductStatus::loading) {
    stack_->setCurrentWidget(loading_);
    return;
  }
  // The loaded page is not torn down here: if the same product comes back, it is shown again
  // without a rebuild.
  if (!state.product) {
    stack_->setCurrentWidget(empty_);
    return;
  }
  // A change of quantity or options keeps the id and so keeps the page, with its scroll position
  // and focus; the selectors follow the bloc by themselves.
  const bool built = !loaded_ || loadedId_ != state.product->id;
  if (built) buildLoaded(state);
  // Needed after a build, since adding a page to the stack does not make it the current one.
  stack_->setCurrentWidget(loaded_);
  renderBar(state);
  // The sheet set its first focus while the product loaded, with no control to give it to.
  if (built && isVisible()) focusFirstIn(this, firstFocus());
}

void ProductDetailWidget::buildLoaded(const ProductDetailState& state) {
  if (loaded_) {
    stack_->removeWidget(loaded_);
    // Deleted later rather than now, as the state change may come from a control inside this page
    // whose handler is still running.
    loaded_->deleteLater();
  }
  const Product& item = *state.product;
  // Recorded so that the next state with this id only refreshes the bar.
  loadedId_ = item.id;
  loaded_ = new QWidget;
  loaded_->setObjectName(u"productDetailLoaded"_s);
  auto* column = new QVBoxLayout(loaded_);
  const int pad = Scale::px(Scale::w(24));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(16)));

  // The header: close, name, visibility and the recipe.
  SvgIcon::Options closeLook;
  closeLook.tint = color(AppColors::text);
  // The handlers below capture this guarded pointer, which turns null when the sheet is deleted,
  // and do nothing then.
  QPointer<ProductDetailWidget> self(this);
  auto* closeButton = new InkwellWidget(
      new SvgIcon(u"assets/icons/ic_multiply.svg"_s, closeLook),
      [self] {
        if (self) self->close();
      },
      {}, 8);
  closeButton->setObjectName(u"productDetailClose"_s);
  closeButton->setAccessibleName(kitText("common.close"));
  closeButton->setProperty("backControl", true);
  name_ =
      new ThemedLabel(item.name.value_or(QString()), TextRole::titleLarge, color(AppColors::text));
  name_->setObjectName(u"productDetailName"_s);
  // The name takes the width left in the header, so a long one wraps instead of pushing the pill
  // and the recipe button out.
  name_->setWordWrap(true);
  visibility_ = new ProductVisibilityButton(item, [self] {
    if (self) self->toggleVisibility();
  });
  auto* header = row({closeButton, name_, visibility_}, Scale::px(Scale::w(12)), 1);
  header->setObjectName(u"productDetailHeader"_s);
  if (ProductExt::trackingRecipe(item)) {
    SvgIcon::Options recipeLook;
    recipeLook.width = recipeLook.height = 20;
    recipeLook.tint = QColor(Qt::white);
    auto* recipe = new ButtonContainer(
        new ThemedLabel(kitText("main.recipe"), TextRole::labelLarge, QColor(Qt::white)),
        [self] {
          if (!self || !self->deps_.showRecipes || !self->deps_.bloc) return;
          // Takes the product from the state at the time of the tap, so the recipes match the
          // choices made since the page was built.
          const auto& loaded = self->deps_.bloc->state().product;
          if (loaded) self->run(self->deps_.showRecipes(self, *loaded), u"recipe"_s);
        },
        ButtonOptions{.height = 40,
                      .compact = true,
                      .padding = QMargins(Scale::px(Scale::w(12)), 0, Scale::px(Scale::w(12)), 0)},
        new SvgIcon(u"assets/icons/ic_recipe.svg"_s, recipeLook));
    recipe->setObjectName(u"recipeButton"_s);
    header->layout()->addWidget(recipe);
  }
  column->addWidget(header);

  // The content.
  // The content sits at the top of its scroll area, however short it is.
  auto* content = new QWidget;
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(Scale::px(Scale::w(24)));
  // A bundle is configured through its combo groups alone; other types get the size and option
  // view, followed by the add-ons.
  if (item.type == ProductType::bundle) {
    content->setObjectName(u"productComboContent"_s);
    list->addWidget(new ProductComboGroupWidget(ProductDetailViewDeps{deps_.bloc, deps_.user}));
  } else {
    content->setObjectName(u"productDetailContent"_s);
    list->addWidget(new ProductOptionSizeGroupWidget(deps_.bloc, item));
    list->addWidget(new ProductToppingGroupWidget(deps_.bloc));
  }
  list->addStretch(1);
  auto* scroll = new TransparentScrollArea(content);
  scroll->setObjectName(u"productDetailScroll"_s);
  column->addWidget(scroll, 1);

  // The action bar: quantity, add, note.
  quantityTitle_ = new ThemedLabel(kitText("common.quantity"), TextRole::labelLarge,
                                   color(AppColors::secondaryText));
  quantityTitle_->setObjectName(u"productQuantityTitle"_s);
  auto* minus = new ActionButton(u"assets/icons/ic_subtract.svg"_s, [self] {
    if (!self || !self->deps_.bloc || !self->deps_.bloc->state().product) return;
    const std::int64_t quantity = self->deps_.bloc->state().product->quantity;
    // The quantity stops at 1: from 2 the tap sends 1, from 1 it sends nothing. Removing the item
    // is not possible with this button.
    if (quantity > 1) self->deps_.bloc->add(ReduceProductEvent{quantity - 1});
  });
  auto* plus = new ActionButton(u"assets/icons/ic_add.svg"_s, [self] {
    if (!self || !self->deps_.bloc || !self->deps_.bloc->state().product) return;
    // Read from the state on each tap and not stored at build time, because these buttons outlive
    // quantity changes.
    const std::int64_t quantity = self->deps_.bloc->state().product->quantity;
    self->deps_.bloc->add(ReduceProductEvent{quantity + 1});
  });
  for (auto [button, name] : {std::pair{minus, u"productMinus"_s}, {plus, u"productPlus"_s}}) {
    button->setObjectName(name);
    // The focus lands on the buttons' tap areas: they carry the same names.
    if (auto* tap = button->findChild<InkwellWidget*>()) tap->setObjectName(name);
  }
  // Left empty here: render calls renderBar right after the build, which fills in the quantity and
  // the price.
  quantity_ = new ThemedLabel(QString(), TextRole::titleMedium, color(AppColors::text));
  quantity_->setObjectName(u"productQuantity"_s);
  quantity_->setAlignment(Qt::AlignCenter);
  // A minimum width keeps plus and minus in place when the quantity goes from one digit to two.
  quantity_->setMinimumWidth(Scale::px(Scale::w(56)));
  auto* stepper = row({minus, quantity_, plus}, Scale::px(Scale::w(8)));
  auto* quantityBox = new QWidget;
  auto* quantityColumn = new QVBoxLayout(quantityBox);
  quantityColumn->setContentsMargins(0, 0, 0, 0);
  quantityColumn->addWidget(quantityTitle_);
  quantityColumn->addWidget(stepper);

  addTitle_ = new ThemedLabel(QString(), TextRole::labelLarge, QColor(Qt::white));
  addTitle_->setObjectName(u"productAddTitle"_s);
  addPrice_ = new ThemedLabel(QString(), TextRole::titleMedium, QColor(Qt::white));
  addPrice_->setObjectName(u"productAddPrice"_s);
  auto* addLabel = new ThemedLabel(QString(), TextRole::titleMedium, QColor(Qt::white));
  addLabel->setObjectName(u"productAddLabel"_s);
  auto* priceColumn = new QWidget;
  auto* priceLines = new QVBoxLayout(priceColumn);
  priceLines->setContentsMargins(0, 0, 0, 0);
  priceLines->setSpacing(0);
  priceLines->addWidget(addTitle_);
  priceLines->addWidget(addPrice_);
  auto* addFace = row({priceColumn, addLabel}, Scale::px(Scale::w(16)), 0);
  // The texts let the mouse through, so a press on them reaches the button beneath.
  addFace->setAttribute(Qt::WA_TransparentForMouseEvents);
  add_ = new ButtonContainer(
      addFace,
      [self] {
        if (self) self->addProductToCart();
      },
      ButtonOptions{.height = 64});
  add_->setObjectName(u"productAddButton"_s);
  add_->setDefaultFor(this);

  SvgIcon::Options noteLook;
  noteLook.tint = color(AppColors::text);
  FocusTapTarget::Options noteFace;
  noteFace.fill = QColor(Qt::white);
  noteFace.border = color(AppColors::outline);
  note_ = new FocusTapTarget(
      [self] {
        if (self) self->editNote();
      },
      noteFace);
  note_->setObjectName(u"productNoteButton"_s);
  noteText_ =
      new ThemedLabel(kitText("common.note"), TextRole::titleMedium, color(AppColors::text));
  noteText_->setObjectName(u"productNoteText"_s);
  auto* noteLine = new QHBoxLayout(note_);
  noteLine->setContentsMargins(pad, 0, pad, 0);
  noteLine->addWidget(new SvgIcon(u"assets/icons/note.svg"_s, noteLook));
  noteLine->addWidget(noteText_);
  note_->setMinimumHeight(Scale::px(Scale::w(64)));

  auto* bar = row({quantityBox, add_, note_}, Scale::px(Scale::w(16)), 1);
  bar->setObjectName(u"productActionBar"_s);
  column->addWidget(bar);

  stack_->addWidget(loaded_);
  // Puts the wording on the add label, which was created empty, using the same code that serves
  // later language changes.
  retranslate();
}

void ProductDetailWidget::renderBar(const ProductDetailState& state) {
  // The bar exists only once the loaded page was built. The state must hold a product, which
  // render checks before calling.
  if (!add_ || !deps_.bloc) return;
  const Product& item = *state.product;
  quantity_->setText(QString::number(item.quantity));
  addPrice_->setText(
      formatCurrency(deps_.bloc->finalPrice(), CurrencyFormat{.currency = deps_.bloc->currency()}));
  // The order-creation right holds on the tablet as on the phone.
  const bool inactive = !deps_.bloc->validate() || !mayCreateOrder(deps_.user.get());
  add_->setInactive(inactive);
  // The button's own label follows its face; these texts are ours.
  const QColor ink = inactive ? color(AppColors::disabledLabel) : QColor(Qt::white);
  // Reaches every label inside the button, including the title, the price and the add label, so
  // that none keeps the old colour.
  for (ThemedLabel* label : add_->findChildren<ThemedLabel*>()) label->setTextColor(ink);
  // A coloured border tells that a note exists, since its text is not shown on the bar; the
  // property records the same.
  note_->setBorder(state.note.isEmpty() ? color(AppColors::outline) : color(AppColors::primary));
  note_->setProperty("hasNote", !state.note.isEmpty());
}

void ProductDetailWidget::retranslate() {
  if (!add_) return;
  // The label has no member of its own, so it is found by the object name given in buildLoaded;
  // renaming it there would leave it blank.
  if (auto* label = add_->findChild<ThemedLabel*>(u"productAddLabel"_s))
    label->setText(kitText(isEdit_ ? "common.editItem" : "common.addItem"));
  addTitle_->setText(kitText("common.ordered"));
  quantityTitle_->setText(kitText("common.quantity"));
  noteText_->setText(kitText("common.note"));
  add_->setAccessibleName(kitText(isEdit_ ? "common.editItem" : "common.addItem"));
}

// Null until the loaded page has been built, as there is no control to focus before that.
QWidget* ProductDetailWidget::firstFocus() {
  return add_;
}

void ProductDetailWidget::close() {
  if (auto* navigator = Navigator::of(this)) navigator->pop();
}

void ProductDetailWidget::addProductToCart() {
  // Checked here as well as on the button, so that a call by another route sends nothing while
  // adding is disabled.
  if (!add_ || add_->options().disabled) return;
  QPointer<ProductDetailWidget> self(this);
  // The `false` means that a quantity of 0 is not taken as a removal here. submitting_ is passed
  // by reference and stays the sheet's own flag.
  submitProductFromView(this, deps_, isEdit_, false, submitting_, [self] {
    if (self) self->close();
  });
}

// Runs the add step for a view and reports back to it. `busy` belongs to the view and blocks a
// second submit until the first has been answered, so a double tap cannot add the item twice.
void submitProductFromView(QWidget* view, const ProductDetailSheetDeps& deps, bool isEdit,
                           bool removesAtZero, bool& busy, std::function<void()> close) {
  if (busy) return;
  QPointer<QWidget> self(view);
  bool* flag = &busy;  // the view's own: read only while the view lives
  ProductCartSubmit step;
  step.bloc = deps.bloc;
  step.cart = deps.cart;
  step.order = deps.order;
  step.removesAtZero = removesAtZero;
  // Checks the view before touching the flag, which lives inside it. Clearing the flag lets the
  // user try again after a refusal.
  step.showError = [self, flag](const QString& message) {
    if (!self) return;
    *flag = false;
    ToastContainer::showError(self, message, kitText("common.notification"));
  };
  // On success the flag stays set, so a tap while the view is closing sends nothing more.
  step.done = [self, close = std::move(close)] {
    if (self) close();
  };
  // Set before submitting, because an error reported during submit clears the flag; setting it
  // afterwards would leave the view locked.
  busy = true;
  // With `none` or `removed` no answer will come to clear the flag, so it is released here.
  // Neither outcome runs `close`.
  if (step.submit(isEdit) != ProductCartSubmit::Outcome::sent) busy = false;
}

void ProductDetailWidget::toggleVisibility() {
  run(onToggleVisibility(), u"visibility"_s);
}

// Wraps the shared visibility flow for this sheet; the guard makes the closing step do nothing if
// the sheet went away in the meantime.
QCoro::Task<> ProductDetailWidget::onToggleVisibility() {
  QPointer<ProductDetailWidget> self(this);
  auto changed = changeProductVisibility(this, deps_, [self] {
    if (self) self->close();
  });
  co_await std::move(changed);
}

// The dependencies are taken by value: the coroutine pauses for the PIN and the choice, and its
// own copy keeps the blocs alive meanwhile. The order is fixed: approval, choice, then the update
// event.
QCoro::Task<> changeProductVisibility(QWidget* context, ProductDetailSheetDeps deps,
                                      std::function<void()> close) {
  if (!context || !deps.user || !deps.pinPrompt || !deps.bloc) co_return;
  QPointer<QWidget> self(context);
  auto user = deps.user;
  auto bloc = deps.bloc;
  auto products = deps.products;
  const bool kioskManager = user->state().user && user->state().user->isKioskManager();
  // Only a kiosk manager skips the PIN here, whatever other right to skip it a user holds.
  auto approval = user->requireActionPermission(*deps.pinPrompt, kioskManager);
  const std::optional<QString> approvedBy = co_await std::move(approval);
  // No approval ends the flow without a message; the view may also have been closed during the
  // wait.
  if (!approvedBy || !self) co_return;
  auto asked = selectVisibility(self);
  const std::optional<ItemVisibilityEnum> choice = co_await std::move(asked);
  if (!choice || !self) co_return;
  // Read after both waits, so the event names the product the bloc holds now. The reference is
  // used up before the event is added, which may replace the state.
  const auto& loaded = bloc->state().product;
  UpdateProductVisibilityEvent event;
  event.productId = loaded && loaded->id ? *loaded->id : QString();
  event.visibility = QString::fromStdString(zelmora::toJson(*choice));
  const QString shopId = shopIdOf(user.get());
  // The shop is set only when known; the event otherwise keeps its default.
  if (!shopId.isEmpty()) event.shopId = shopId;
  event.approvedById = *approvedBy;
  event.callback = [self, products, close](std::optional<QString> error) {
    if (!self) return;
    // On failure the sheet stays open with the old visibility, and the product list is not
    // reloaded.
    if (error) {
      ToastContainer::showError(self, *error, kitText("common.notification"));
      return;
    }
    // The message comes before `close`, because it needs the view as its context and closing may
    // take that away.
    ToastContainer::showSuccess(self, kitText("common.updateSuccess"),
                                kitText("common.notification"));
    // Reloads the catalogue's list, if the caller gave one, so that it picks up the new
    // visibility.
    if (products) products->add(GetProductsEvent{.isRefresh = true});
    if (close) close();
  };
  bloc->add(std::move(event));
}

void ProductDetailWidget::editNote() {
  run(onEditNote(), u"note"_s);
}

QCoro::Task<> ProductDetailWidget::onEditNote() {
  if (!deps_.editNote || !deps_.bloc) co_return;
  QPointer<ProductDetailWidget> self(this);
  // An own reference to the bloc, so it outlasts the wait for the note dialog.
  auto bloc = deps_.bloc;
  auto asked = deps_.editNote(this, bloc->state().note);
  const std::optional<QString> note = co_await std::move(asked);
  // Only an empty optional cancels. An empty text is an answer too and is sent on, which is how a
  // note can be cleared.
  if (!note || !self) co_return;
  bloc->add(EditNoteEvent{*note});
}

}  // namespace zelmora
