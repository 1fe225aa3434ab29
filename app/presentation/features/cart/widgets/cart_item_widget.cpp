/*
 * Shows one cart line as a tappable row and turns taps into cart events or sheets. The host hands
 * a line to setLine, and render compares it with the previous one, so that photo and details are
 * rebuilt only when they changed, while price, quantity and the time editor are refreshed on each
 * real change. Taps never alter the row's own line: they send a changed copy to the cart, and the
 * new state appears once setLine brings it back. A tap on the row or its pencil opens a sheet
 * through SaleModals, the pencil only after the permission check in editLinePrice.
 */
#include "app/presentation/features/cart/widgets/cart_item_widget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <array>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/kit/network_image.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/item_linked_product_group_widget.h"
#include "app/presentation/widgets/order/item_note_ic_widget.h"
#include "app/presentation/widgets/order/item_option_type_widget.h"
#include "app/presentation/widgets/order/item_size_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Both sizes are design units; they go through Scale::w before they reach a widget.
constexpr double kPhotoSize = 48;
constexpr double kReasonWidth = 160;

// Builds a fixed-size tap target around a 16-unit icon. The caller places it in a layout, which
// gives it its parent.
FocusTapTarget* iconButton(const QString& asset, QColor tint, std::function<void()> onTap,
                           std::optional<QColor> fill) {
  auto* button = new FocusTapTarget(std::move(onTap), FocusTapTarget::Options{.fill = fill});
  auto* layout = new QHBoxLayout(button);
  const int pad = Scale::px(Scale::w(6));
  layout->setContentsMargins(pad, pad, pad, pad);
  auto* i = new SvgIcon(asset, SvgIcon::Options{.width = 16, .height = 16, .tint = tint});
  // The icon lets presses through, so that the button beneath receives them.
  i->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(i);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

// The row's outer column, remembering its height for the last few widths. A scroll area asks
// every row of its column for its height at more than one width on each layout pass (with and
// without the scroll bar); the box layout keeps one width only, so without this one changed
// line would lay out the text of all the others again. Forgotten whenever the layout is
// invalidated, exactly when the box layout drops its own.
class HeightCachingColumn final : public QVBoxLayout {
 public:
  using QVBoxLayout::QVBoxLayout;

  int heightForWidth(int width) const override { return lookup(width).height; }
  int minimumHeightForWidth(int width) const override { return lookup(width).minimum; }
  void invalidate() override {
    // Resetting the count is enough: lookup reads only the first used_ slots, so the old heights
    // can no longer be found.
    used_ = 0;
    QVBoxLayout::invalidate();
  }

 private:
  struct Heights {
    int width;
    int height;
    int minimum;
  };
  // Returns the stored heights for a width, measuring them on a miss. The reference points into
  // the cache, so read it at once: a later miss may overwrite the slot.
  const Heights& lookup(int width) const {
    for (int i = 0; i < used_; ++i)
      if (cache_[i].width == width) return cache_[i];
    // Free slots are filled first, then the slots are reused in turn. With 300, 310, 320 and 330
    // stored, a request for 340 overwrites the slot of 300 and the next new width that of 310.
    Heights& slot = used_ < kSlots ? cache_[used_++] : cache_[next_++ % kSlots];
    // The qualified base call is needed: the plain name would reach the override, which calls
    // lookup again without end.
    slot = {width, QVBoxLayout::heightForWidth(width), 0};
    // The box layout's minimum asks heightForWidth again: it finds the slot filled.
    slot.minimum = QVBoxLayout::minimumHeightForWidth(width);
    return slot;
  }
  static constexpr int kSlots = 4;
  mutable std::array<Heights, kSlots> cache_{};
  mutable int used_ = 0;
  mutable unsigned next_ = 0;
};

// The parts of a line that the details column shows.
bool sameDetails(const Product& a, const Product& b) {
  // Quantity, prices, photo and times are left out, because render handles those separately. A
  // field that the details start to show must be added here, or its changes will not appear.
  return a.name == b.name && a.type == b.type && a.productSizes == b.productSizes &&
         a.productOptionTypes == b.productOptionTypes &&
         a.linkedProductGroups == b.linkedProductGroups && a.note == b.note;
}

}  // namespace

// The labels start empty and are filled by setLine. The children are made without a parent; adding
// their row to the column installed on this widget adopts them.
ItemPriceWidget::ItemPriceWidget(std::function<void()> onEditPrice, std::function<void()> onRemove,
                                 QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"itemPrice"_s);
  pencil_ = iconButton(u"assets/icons/ic_pencil_filled.svg"_s, color(AppColors::primary),
                       std::move(onEditPrice), std::nullopt);
  pencil_->setObjectName(u"editPrice"_s);
  price_ = new RowLabel(QString(), TextRole::headlineMedium, color(AppColors::text));
  price_->setObjectName(u"price"_s);
  // Amounts are never cut: the name and the reason give way instead.
  price_->setWhole(true);
  price_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  struck_ = new RowLabel(QString(), TextRole::bodySmall, color(AppColors::disabledLabel),
                         RowLabel::Face{.struck = true, .size = 13});
  struck_->setObjectName(u"struckPrice"_s);
  struck_->setWhole(true);
  struck_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  remove_ = iconButton(u"assets/icons/ic_close.svg"_s, color(AppColors::text), std::move(onRemove),
                       std::nullopt);
  remove_->setObjectName(u"removeLine"_s);
  reason_ = new RowLabel(QString(), TextRole::bodySmall, color(AppColors::disabledLabel),
                         RowLabel::Face{.italic = true});
  reason_->setObjectName(u"discountReason"_s);
  reason_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The cap keeps a long reason from widening the whole price cell and squeezing the name.
  reason_->setMaximumWidth(Scale::px(Scale::w(kReasonWidth)));

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(4)));
  // The leading stretch keeps the cell right-aligned when the pencil or the struck price is
  // hidden.
  row->addStretch(1);
  row->addWidget(pencil_, 0, Qt::AlignVCenter);
  row->addWidget(price_, 0, Qt::AlignVCenter);
  row->addWidget(struck_, 0, Qt::AlignVCenter);
  row->addWidget(remove_, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(row);
  column->addWidget(reason_, 0, Qt::AlignRight);
}

// Recomputes each label from the line alone, so calls may come in any order. Both amounts are
// multiplied by the quantity: a unit price of 5 with 6 before discounts and a quantity of 3 gives
// 15 beside a struck 18.
void ItemPriceWidget::setLine(const Product& line, const PriceSession& session) {
  const double quantity = static_cast<double>(line.quantity);
  const bool billable = line.type == ProductType::billable;
  pencil_->setVisible(!billable);
  price_->setFullText(formatCurrency(ProductExt::totalPriceAndBillable(line, session) * quantity));
  const bool discounted = ProductExt::cartDiscount(line);
  struck_->setFullText(discounted ? formatCurrency(line.priceWithoutDiscount * quantity)
                                  : QString());
  // Visibility is set along with the text, since struckText goes by whether the label is shown.
  struck_->setVisible(discounted);
  const std::optional<QString> reason = discountReason(line);
  reason_->setFullText(reason.value_or(QString()));
  reason_->setVisible(reason.has_value());
}

QString ItemPriceWidget::priceText() const {
  return price_->fullText();
}

QString ItemPriceWidget::struckText() const {
  // isVisibleTo asks whether the label would show if this cell did, so the answer is right even
  // before the window is on screen, when isVisible would be false.
  return struck_->isVisibleTo(this) ? struck_->fullText() : QString();
}

QString ItemPriceWidget::reasonText() const {
  return reason_->isVisibleTo(this) ? reason_->fullText() : QString();
}

std::optional<QString> ItemPriceWidget::discountReason(const Product& line) {
  // An empty reason counts as none, here and for the sizes, so the search goes on to the next
  // candidate.
  if (line.manualDiscount && line.manualDiscount->reason && !line.manualDiscount->reason->isEmpty())
    return line.manualDiscount->reason;
  for (const ProductSize& size : line.productSizes) {
    if (size.isSelected && size.manualDiscount && size.manualDiscount->reason &&
        !size.manualDiscount->reason->isEmpty())
      return size.manualDiscount->reason;
  }
  // With no reason found, setLine hides the label, and it takes no room under the price.
  return std::nullopt;
}

// The two buttons differ only in icon and object name; what a tap does is decided by the callback
// given.
ItemActionButton::ItemActionButton(std::function<void()> onTap, bool isSubtract, QWidget* parent)
    : FocusTapTarget(std::move(onTap), Options{.fill = color(row_colors::stepperFace), .radius = 8},
                     parent) {
  setObjectName(isSubtract ? u"minus"_s : u"plus"_s);
  auto* layout = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  layout->setContentsMargins(pad, pad, pad, pad);
  auto* i =
      new SvgIcon(isSubtract ? u"assets/icons/ic_subtract.svg"_s : u"assets/icons/ic_add.svg"_s,
                  SvgIcon::Options{.width = 16, .height = 16, .tint = color(AppColors::text)});
  i->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(i);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

CartItemWidget::CartItemWidget(CartViewDeps deps, Product line, BillableTimePickers pickers,
                               QWidget* parent)
    : FocusTapTarget({}, Options{.fill = QColor(Qt::white), .radius = 12}, parent),
      deps_(std::move(deps)),
      line_(std::move(line)),
      pickers_(std::move(pickers)) {
  setObjectName(u"cartItem"_s);
  // The handler reads line_ when the tap comes, so the sheet gets the line last set and not the
  // one the row was built with.
  setOnTap([this] {
    if (deps_.modals) unawaited(deps_.modals->showProductModal(this, line_, true));
  });

  name_ =
      new RowLabel(QString(), TextRole::headlineSmall, color(AppColors::text), RowLabel::Face{}, 2);
  name_->setObjectName(u"lineName"_s);
  // These callbacks may hold a plain this, because the buttons are children of the row and are
  // destroyed with it.
  price_ = new ItemPriceWidget([this] { unawaited(handleDiscountPermission(this, deps_)); },
                               [this] { onRemove(); });
  minus_ = new ItemActionButton([this] { onReduceItemQuantity(true); }, true);
  quantity_ = new ThemedLabel(QString(), TextRole::bodyLarge, color(AppColors::text));
  quantity_->setObjectName(u"quantity"_s);
  quantity_->setAlignment(Qt::AlignCenter);
  // The minimum width keeps plus and minus in place while the number changes between one and two
  // digits.
  quantity_->setMinimumWidth(Scale::px(Scale::w(32)));
  plus_ = new ItemActionButton([this] { onReduceItemQuantity(false); }, false);
  stepper_ = new QWidget;
  auto* stepperRow = new QHBoxLayout(stepper_);
  stepperRow->setContentsMargins(0, 0, 0, 0);
  stepperRow->setSpacing(Scale::px(Scale::w(4)));
  stepperRow->addWidget(minus_);
  stepperRow->addWidget(quantity_);
  stepperRow->addWidget(plus_);

  detailsColumn_ = new QVBoxLayout;
  detailsColumn_->setContentsMargins(0, 0, 0, 0);
  detailsColumn_->setSpacing(Scale::px(Scale::w(2)));
  detailsColumn_->addWidget(name_);
  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(Scale::px(Scale::w(8)));
  right->addWidget(price_);
  right->addWidget(stepper_, 0, Qt::AlignRight);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(Scale::px(Scale::w(12)));
  // The first photo is made here, since render replaces a photo only when it has a previous line
  // to compare with.
  photo_ = new NetworkImageWidget(line_.photo.value_or(QString()), Scale::w(kPhotoSize),
                                  Scale::w(kPhotoSize));
  top->addWidget(photo_, 0, Qt::AlignTop);
  top->addLayout(detailsColumn_, 1);
  top->addLayout(right);
  // Being installed on the row, this is what layout() returns in render, and the photo is found
  // there by searching the nested layouts.
  outer_ = new HeightCachingColumn(this);
  const int pad = Scale::px(Scale::w(12));
  outer_->setContentsMargins(pad, pad, pad, pad);
  outer_->setSpacing(Scale::px(Scale::w(8)));
  outer_->addLayout(top);

  // Reading order: the row, its price edit and close, then the stepper, then the editor.
  setTabOrder(this, price_->pencil());
  // Qt links the tab order only between widgets of one window, so the chain is set after the
  // layouts have adopted the children. The editor, when there is one, is linked after plus in
  // render.
  setTabOrder(price_->pencil(), price_->removeButton());
  setTabOrder(price_->removeButton(), minus_);
  setTabOrder(minus_, plus_);
  // With no previous line, everything but the photo is filled in.
  render(nullptr);
}

void CartItemWidget::setLine(Product line) {
  // An equal line ends here, so a host may pass its lines again after every cart change without
  // causing work in the untouched rows.
  if (line == line_) return;
  // The old line is kept aside, because render needs both states to see what changed.
  Product previous = std::move(line_);
  line_ = std::move(line);
  render(&previous);
}

// Brings the widgets in line with line_. A null previous means the first fill; otherwise it is the
// line shown until now.
void CartItemWidget::render(const Product* previous) {
  const bool billable = line_.type == ProductType::billable;
  if (previous && previous->photo != line_.photo) {
    auto* photo = new NetworkImageWidget(line_.photo.value_or(QString()), Scale::w(kPhotoSize),
                                         Scale::w(kPhotoSize));
    // replaceWidget hands back the old layout item, which the caller must delete. The old photo
    // widget is not deleted with it and stays a child of the row, hence the second delete.
    delete layout()->replaceWidget(photo_, photo);
    delete photo_;
    photo_ = photo;
  }
  // A change of quantity alone skips this block, so a stepper tap does not build the detail
  // widgets again.
  if (!previous || !sameDetails(*previous, line_)) {
    name_->setFullText(line_.name.value_or(QString()));
    rebuildDetails();
  }
  // Without a cart the price is worked out with a default session.
  price_->setLine(line_, deps_.cart ? deps_.cart->priceSession() : PriceSession{});
  quantity_->setText(QString::number(line_.quantity));
  stepper_->setVisible(!billable);

  // The editor exists exactly while the line is time-billed: it is created on the first such line,
  // given new times on later ones and deleted when the type changes.
  if (billable && !editor_) {
    const auto& meta = line_.metaData;
    // A cart line has no order time: the editor falls back to now.
    editor_ = new EditBillableTimeWidget(
        deps_.user, deps_.setting, std::nullopt, meta ? meta->startTime : std::nullopt,
        meta ? meta->endTime : std::nullopt,
        [this](BillableProductMetadata reported) { onUpdateMetadata(reported); }, pickers_);
    outer_->addWidget(editor_);
    // The editor's fields join the tab chain here, as they do not exist when the constructor sets
    // the rest.
    setTabOrder(plus_, editor_->startField());
    setTabOrder(editor_->startField(), editor_->endField());
  } else if (billable) {
    const auto& meta = line_.metaData;
    editor_->setTimes(meta ? meta->startTime : std::nullopt, meta ? meta->endTime : std::nullopt);
  } else if (editor_) {
    delete editor_;
    // The pointer must be cleared: render and editor() both take a non-null value for a living
    // editor.
    editor_ = nullptr;
  }
}

// Replaces the whole details block instead of updating its parts. The first call deletes a null
// pointer, which does nothing; later, the deleted widget leaves its layout by itself, and the new
// one goes in below the name.
void CartItemWidget::rebuildDetails() {
  delete details_;
  details_ = new QWidget;
  details_->setObjectName(u"lineDetails"_s);
  // Covers the children too, so a tap on a detail reaches the row and opens the line.
  details_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(details_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(2)));
  // A configurable line gets no size entry; the other three parts are added for every type.
  if (line_.type != ProductType::configurable)
    column->addWidget(new ItemSizeWidget(ProductExt::crrSize(line_), false));
  column->addWidget(new ItemOptionTypeWidget(ProductExt::orderOptionTypes(line_), false));
  column->addWidget(
      new ItemLinkedProductGroupWidget(ProductExt::orderLinkedProductGroups(line_), false));
  column->addWidget(new ItemNoteICWidget(line_.note, false, color(AppColors::disabledLabel)));
  detailsColumn_->addWidget(details_);
}

// Serves both stepper buttons, despite the name. From a quantity of 3, minus sends 2 and plus
// sends 4; from 1, minus removes the line. A time-billed line has no stepper, and the type is
// checked here as well.
void CartItemWidget::onReduceItemQuantity(bool isSubtract) {
  if (!deps_.cart || line_.type == ProductType::billable) return;
  // Any quantity below 2 removes the line, so the stepper never sends zero or less after a minus.
  if (isSubtract && line_.quantity < 2) {
    deps_.cart->add(RemoveItemCartEvent{line_});
    return;
  }
  // Only the copy changes. The row keeps showing the old quantity until setLine delivers the new
  // one.
  Product changed = line_;
  changed.quantity += isSubtract ? -1 : 1;
  deps_.cart->add(ReduceItemCartEvent{std::move(changed), std::nullopt});
}

// Removes the whole line whatever its quantity, and unlike the stepper also works for a
// time-billed line.
void CartItemWidget::onRemove() {
  if (deps_.cart) deps_.cart->add(RemoveItemCartEvent{line_});
}

// Takes the times reported by the editor and sends them to the cart on a copy of the line. A line
// without metadata starts from an empty one.
void CartItemWidget::onUpdateMetadata(const BillableProductMetadata& reported) {
  if (!deps_.cart) return;
  // Only the two times change: the line keeps its hourly price, its log and its discounted
  // prices, so what it bills stays the same.
  BillableProductMetadata meta = line_.metaData.value_or(BillableProductMetadata{});
  // A report that changes neither time sends no event.
  if (meta.startTime == reported.startTime && meta.endTime == reported.endTime) return;
  meta.startTime = reported.startTime;
  meta.endTime = reported.endTime;
  Product changed = line_;
  changed.metaData = std::move(meta);
  deps_.cart->add(ReduceItemCartEvent{std::move(changed), std::nullopt});
}

// Static, with its arguments by value, so that they live in the coroutine and nothing touches the
// row through this after it may have been deleted.
QCoro::Task<> CartItemWidget::handleDiscountPermission(QPointer<CartItemWidget> self,
                                                       CartViewDeps deps) {
  if (!self) co_return;
  // Copied before any wait: the sheet gets the line as it was at the tap, even if the row is given
  // another meanwhile.
  Product line = self->line_;
  auto edited = editLinePrice(self.data(), std::move(deps), std::move(line));
  co_await std::move(edited);
}

// Asks for permission, then opens the discount sheet. It ends silently when the context, the user,
// the PIN prompt or the modals are missing, as each is needed further on.
QCoro::Task<> editLinePrice(QPointer<QWidget> context, CartViewDeps deps, Product line) {
  if (!context || !deps.user || !deps.pinPrompt || !deps.modals) co_return;
  // Checked here too, not just by hiding the pencil, so the rule holds for each caller.
  if (line.type == ProductType::billable) co_return;
  // Read only before the first wait; the right is judged by the user signed in at the tap. No user
  // means no right.
  const std::optional<UserInfo>& user = deps.user->state().user;
  const bool canDiscount = user && user->canDiscount();
  auto asked = deps.user->requireActionPermission(*deps.pinPrompt, canDiscount);
  // The prompt may stay open for long, and the row can be deleted meanwhile, so context is tested
  // again after the wait.
  const std::optional<QString> approver = co_await std::move(asked);
  // None: refused or dismissed. Empty: the user's own rights sufficed.
  if (!approver || !context) co_return;
  // An empty answer becomes no approver: "" gives none, while "m1" is passed on as "m1".
  std::optional<QString> approvedById;
  if (!approver->isEmpty()) approvedById = *approver;
  auto shown = deps.modals->showDiscountItemModal(context, approvedById, std::move(line));
  co_await std::move(shown);
}

}  // namespace zelmora
