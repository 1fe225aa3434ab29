/*
 * Draws one cart line as a rounded row with a quantity badge, name, details and price, wrapped in
 * a pane of slide actions, with a time editor below it when the line is billable. The widget holds
 * a copy of the line, and setLine() is the way in for a new one: it stores the copy and calls
 * render(), which builds the row when needed and then fills it. Edits go the other way, as events
 * to the cart bloc, and leave the held copy as it is.
 */
#include "app/presentation/features/cart/widgets/cart_item_mobile_widget.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/cart_item_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"
#include "app/presentation/widgets/order/item_linked_product_group_widget.h"
#include "app/presentation/widgets/order/item_note_ic_widget.h"
#include "app/presentation/widgets/order/item_option_type_widget.h"
#include "app/presentation/widgets/order/item_size_widget.h"
#include "app/presentation/widgets/order/row_pieces.h"
#include "app/presentation/widgets/order/runs_label.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kBadgeSize = 32;

// Repeats the conditions under which render() adds detail widgets, so the two must change
// together. If they drift apart, a filled details block is hidden or an empty one is shown. A note
// of spaces counts as none, and a configurable line's sizes don't count.
bool hasDetails(const Product& line) {
  return (line.type != ProductType::configurable && !line.productSizes.empty()) ||
         !ProductExt::orderOptionTypes(line).empty() ||
         !ProductExt::orderLinkedProductGroups(line).empty() ||
         !line.note.value_or(QString()).trimmed().isEmpty() || line.seat.has_value();
}

}  // namespace

MobileItemPriceWidget::MobileItemPriceWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(u"mobileItemPrice"_s);
  price_ = new RowLabel(QString(), TextRole::titleMedium, color(AppColors::text));
  price_->setObjectName(u"price"_s);
  price_->setWhole(true);
  struck_ = new RowLabel(QString(), TextRole::bodySmall, color(AppColors::disabledLabel),
                         RowLabel::Face{.struck = true, .size = 13});
  struck_->setObjectName(u"struckPrice"_s);
  struck_->setWhole(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(4)));
  row->addWidget(price_, 0, Qt::AlignVCenter);
  row->addWidget(struck_, 0, Qt::AlignVCenter);
  // The fixed width policy keeps the price at its size hint, so the name column takes the rest of
  // the row.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

// Both amounts are for the whole line, not one unit. With quantity 3, a unit total of 4.50 gives
// 13.50, and a unit price of 5.00 before discount gives 15.00 struck through. Without a discount
// the struck label is emptied and hidden, so a reused widget doesn't keep an old amount.
void MobileItemPriceWidget::setLine(const Product& line, const PriceSession& session) {
  const double quantity = static_cast<double>(line.quantity);
  price_->setFullText(formatCurrency(ProductExt::totalPriceAndBillable(line, session) * quantity));
  const bool discounted = ProductExt::cartDiscount(line);
  struck_->setFullText(discounted ? formatCurrency(line.priceWithoutDiscount * quantity)
                                  : QString());
  struck_->setVisible(discounted);
}

QString MobileItemPriceWidget::priceText() const {
  return price_->fullText();
}

QString MobileItemPriceWidget::struckText() const {
  // isVisibleTo() asks whether the label would show if this widget did, so the answer is right
  // even before the window is on screen.
  return struck_->isVisibleTo(this) ? struck_->fullText() : QString();
}

CartItemMobileWidget::CartItemMobileWidget(CartViewDeps deps, Product line, OpenLine openLine,
                                           QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      line_(std::move(line)),
      openLine_(std::move(openLine)) {
  setObjectName(u"cartItemMobile"_s);
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(Scale::px(Scale::w(4)));
  render();
}

void CartItemMobileWidget::setLine(Product line) {
  // An equal line returns early, so the details aren't rebuilt and the time editor isn't reset for
  // nothing.
  if (line == line_) return;
  line_ = std::move(line);
  render();
}

void CartItemMobileWidget::render() {
  const bool billable = line_.type == ProductType::billable;
  // The slide actions depend on whether the line is billable, so a switch either way needs a new
  // pane. Other changes reuse the row. This has to come first, because the steps below write into
  // widgets that the rebuild replaces.
  if (!slidable_ || billable != billableShown_) rebuildSlidable();
  billableShown_ = billable;

  name_->setFullText(line_.name.value_or(QString()));
  badge_->setText(QString::number(line_.quantity) + u"x"_s);
  price_->setLine(line_, deps_.cart ? deps_.cart->priceSession() : PriceSession{});

  // After a rebuild details_ is null and this does nothing; otherwise deleting the old block also
  // takes it out of the column.
  delete details_;
  details_ = new QWidget;
  details_->setObjectName(u"lineDetails"_s);
  // Presses on the details pass through to the row, so a tap there opens the line too.
  details_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(details_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(2)));
  if (line_.type != ProductType::configurable && !line_.productSizes.empty())
    column->addWidget(new ItemSizeWidget(ProductExt::crrSize(line_), false));
  if (const auto options = ProductExt::orderOptionTypes(line_); !options.empty())
    column->addWidget(new ItemOptionTypeWidget(options, false));
  if (const auto groups = ProductExt::orderLinkedProductGroups(line_); !groups.empty())
    column->addWidget(new ItemLinkedProductGroupWidget(groups, false));
  if (line_.seat) {
    auto* seat = new RowLabel(t().common().seat() + u" #"_s + QString::number(*line_.seat),
                              TextRole::bodySmall, color(AppColors::disabledLabel));
    seat->setObjectName(u"lineSeat"_s);
    column->addWidget(seat);
  }
  if (!line_.note.value_or(QString()).trimmed().isEmpty())
    column->addWidget(new ItemNoteICWidget(line_.note, false, color(AppColors::disabledLabel)));
  detailsColumn_->addWidget(details_);
  // Visibility is set after the block has joined the row's layout; shown without a parent, it
  // would open as a window of its own.
  details_->setVisible(hasDetails(line_));
  // With details the row reads from the top, else its one line sits in the middle.
  auto* top = static_cast<QHBoxLayout*>(row_->layout());
  const Qt::Alignment align = hasDetails(line_) ? Qt::AlignTop : Qt::AlignVCenter;
  top->setAlignment(badge_, align);
  top->setAlignment(price_, align);

  // The editor outlives renders: it is built when the line becomes billable, given new times while
  // it stays so, and dropped when it stops. Clearing the pointer lets a later billable line build
  // a fresh one.
  if (billable && !editor_) {
    const auto& meta = line_.metaData;
    // A cart line has no order time: the editor falls back to now.
    editor_ = new EditBillableTimeWidget(
        deps_.user, deps_.setting, std::nullopt, meta ? meta->startTime : std::nullopt,
        meta ? meta->endTime : std::nullopt,
        [this](BillableProductMetadata reported) { onUpdateMetadata(reported); });
    outer_->addWidget(editor_);
  } else if (billable) {
    const auto& meta = line_.metaData;
    editor_->setTimes(meta ? meta->startTime : std::nullopt, meta ? meta->endTime : std::nullopt);
  } else if (editor_) {
    editor_->hide();
    editor_->deleteLater();
    editor_ = nullptr;
  }
}

// Replaces the row and its pieces and resets the pointers to them. The new labels are empty until
// render() fills them.
void CartItemMobileWidget::rebuildSlidable() {
  if (slidable_) {
    // The tapped action may be in it: it goes once its event is done.
    outer_->removeWidget(slidable_);
    // Out of the layout but not yet deleted, the old pane would still be drawn over the new one
    // unless hidden.
    slidable_->hide();
    slidable_->deleteLater();
  }
  row_ = new FocusTapTarget(
      [this] {
        // Reads line_ at the time of the tap, so the handler needs no renewal when setLine()
        // changes the line.
        if (openLine_) openLine_(this, line_);
      },
      FocusTapTarget::Options{.fill = QColor(Qt::white), .radius = 12});
  row_->setObjectName(u"cartItemRow"_s);
  row_->installEventFilter(this);
  badge_ = new ThemedLabel(QString(), TextRole::labelLarge, color(AppColors::primary));
  badge_->setObjectName(u"quantityBadge"_s);
  badge_->setAlignment(Qt::AlignCenter);
  // A minimum, not a fixed size, so the badge can widen for a text such as "100x".
  badge_->setMinimumSize(Scale::px(Scale::w(kBadgeSize)), Scale::px(Scale::w(kBadgeSize)));
  badge_->setAttribute(Qt::WA_StyledBackground);
  badge_->setStyleSheet(
      u"background: #F4F5F5; border-radius: %1px; padding: 0 %2px;"_s.arg(Scale::px(Scale::r(8)))
          .arg(Scale::px(Scale::w(4))));
  name_ =
      new RowLabel(QString(), TextRole::titleSmall, color(AppColors::text), RowLabel::Face{}, 2);
  name_->setObjectName(u"lineName"_s);
  price_ = new MobileItemPriceWidget;
  detailsColumn_ = new QVBoxLayout;
  detailsColumn_->setContentsMargins(0, 0, 0, 0);
  detailsColumn_->setSpacing(Scale::px(Scale::w(4)));
  detailsColumn_->addWidget(name_);
  details_ = nullptr;
  auto* top = new QHBoxLayout(row_);
  const int pad = Scale::px(Scale::w(12));
  top->setContentsMargins(pad, pad, pad, pad);
  top->setSpacing(Scale::px(Scale::w(8)));
  top->addWidget(badge_, 0, Qt::AlignTop);
  top->addLayout(detailsColumn_, 1);
  top->addWidget(price_, 0, Qt::AlignTop);

  SlidableOptions options;
  if (line_.type != ProductType::billable) {
    options.onEdit = [this] { editPrice(); };
    options.editLabel = t().main().editPrice();
  }
  slidable_ = new CartItemSlidableWidget(
      row_, [this] { remove(); }, std::move(options));
  slidable_->setObjectName(u"cartItemSlidable"_s);
  // Index 0 keeps the pane above the time editor, which may already be in the layout.
  outer_->insertWidget(0, slidable_);
}

// Gives one string per direct child of the details block, or an empty list while the block is
// hidden. A child that is neither kind of label is read through the run labels inside it, joined
// by spaces: "A" and "B" become "A B".
QStringList CartItemMobileWidget::detailTexts() const {
  QStringList out;
  if (!details_ || !details_->isVisibleTo(this)) return out;
  for (auto* child : details_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (auto* runs = qobject_cast<RunsLabel*>(child)) {
      out << runs->plainText();
    } else if (auto* label = dynamic_cast<ElidedLabel*>(child)) {
      out << label->fullText();
    } else {
      QStringList parts;
      for (auto* inner : child->findChildren<RunsLabel*>()) parts << inner->plainText();
      out << parts.join(u' ');
    }
  }
  return out;
}

void CartItemMobileWidget::editPrice() {
  if (line_.type == ProductType::billable) return;
  unawaited(editLinePrice(this, deps_, line_));
}

void CartItemMobileWidget::remove() {
  if (deps_.cart) deps_.cart->add(RemoveItemCartEvent{line_});
}

// Starts from the line's own metadata and replaces just the two times, so its other fields
// survive. Times equal to the held ones send nothing, which keeps an unchanged report from causing
// another cart update.
void CartItemMobileWidget::onUpdateMetadata(const BillableProductMetadata& reported) {
  if (!deps_.cart) return;
  BillableProductMetadata meta = line_.metaData.value_or(BillableProductMetadata{});
  if (meta.startTime == reported.startTime && meta.endTime == reported.endTime) return;
  meta.startTime = reported.startTime;
  meta.endTime = reported.endTime;
  Product changed = line_;
  changed.metaData = std::move(meta);
  deps_.cart->add(ReduceItemCartEvent{std::move(changed), std::nullopt});
}

bool CartItemMobileWidget::eventFilter(QObject* watched, QEvent* event) {
  // The menu key is the keyboard's swipe: it opens the pane and goes to its first action.
  if (watched == row_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Menu) {
    slidable_->open();
    // A billable line is given no edit handler, so focus falls back to the delete action when
    // there is no edit action.
    QWidget* first = slidable_->editAction() ? slidable_->editAction() : slidable_->deleteAction();
    if (first) first->setFocus(Qt::TabFocusReason);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
