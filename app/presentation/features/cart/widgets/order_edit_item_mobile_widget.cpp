/*
 * Builds one line of an order being edited as a phone row, either active or voided. The
 * constructor lays everything out from its own copy of the line, and the voided flag decides the
 * parts: an active line gets an edit tap, a total and a swipe to void, a voided one a struck name,
 * its reason and an undo icon. The actions pass that copy and the deps to the order_edit_line
 * functions. Billable lines also get a time editor under the row.
 */
#include "app/presentation/features/cart/widgets/order_edit_item_mobile_widget.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/widgets/confirm_remove_item_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/order_edit_item_widget.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"
#include "app/presentation/widgets/order/item_linked_product_group_widget.h"
#include "app/presentation/widgets/order/item_note_widget.h"
#include "app/presentation/widgets/order/item_option_type_widget.h"
#include "app/presentation/widgets/order/item_size_widget.h"
#include "app/presentation/widgets/order/row_pieces.h"
#include "app/presentation/widgets/order/runs_label.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kQuantityBox = 32;  // .w

// The button is made without a parent; the row's layout adopts it when it is added.
FocusTapTarget* editLineIcon(const char* name, const QString& asset, QColor tint,
                             std::function<void()> onTap) {
  auto* button = new FocusTapTarget(std::move(onTap), FocusTapTarget::Options{.radius = 8});
  button->setObjectName(QString::fromLatin1(name));
  auto* layout = new QHBoxLayout(button);
  const int pad = Scale::px(Scale::w(8));
  layout->setContentsMargins(pad, pad, pad, pad);
  layout->addWidget(SvgIcon::passive(asset, 20, tint));
  // Fixed in both directions, so the spare width of the row goes to the texts and not to the icon.
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A touch target of at least 40 px.
  button->setMinimumSize(40, 40);
  return button;
}

// The linked groups as many times as the units shown.
std::vector<OrderLinkedProductGroup> groupsTimes(std::vector<OrderLinkedProductGroup> groups,
                                                 std::int64_t units) {
  // Works on a copy, so the line keeps its quantities per unit. A product with quantity 2 becomes
  // 6 for 3 units; one without a quantity counts as 0.
  for (OrderLinkedProductGroup& group : groups)
    for (OrderLinkProduct& product : group.linkedProducts)
      product.qty = product.qty.value_or(0) * units;
  return groups;
}

}  // namespace

OrderEditItemMobileWidget::OrderEditItemMobileWidget(CartViewDeps deps, OrderItem line, bool voided,
                                                     BillableTimePickers pickers, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), line_(std::move(line)), voided_(voided) {
  setObjectName(voided ? u"voidedOrderItemMobile"_s : u"activeOrderItemMobile"_s);
  const std::int64_t left = remainingQty(line_);
  const std::int64_t deleted = line_.deleteQty.value_or(0);

  row_ = new FocusTapTarget(
      {}, FocusTapTarget::Options{.fill = voided ? color(AppColors::background) : QColor(Qt::white),
                                  .radius = 12});
  row_->setObjectName(u"orderEditItemRow"_s);
  if (voided) {
    row_->setTapEnabled(false, true);
  } else {
    // The handler reads line_ when tapped and does not wait for the edit to finish.
    row_->setOnTap([this] { unawaited(order_edit_line::openEditProduct(this, deps_, line_)); });
    // Needed for the menu key, which opens the swipe pane. A voided row has no pane and so no
    // filter.
    row_->installEventFilter(this);
  }
  const QColor textColor = voided ? color(AppColors::secondaryLabel) : color(AppColors::text);
  // A voided line shows how many units were deleted, an active one how many are left: with 2
  // deleted, the voided row reads "2x".
  quantity_ =
      new ThemedLabel(QString::number(voided ? deleted : left) + u"x"_s, TextRole::labelLarge,
                      voided ? color(AppColors::secondaryText) : color(AppColors::primary));
  quantity_->setObjectName(u"orderEditQuantity"_s);
  quantity_->setAlignment(Qt::AlignCenter);
  // A minimum and not a fixed size, so a longer count such as "120x" can widen the box.
  quantity_->setMinimumSize(Scale::px(Scale::w(kQuantityBox)), Scale::px(Scale::w(kQuantityBox)));
  quantity_->setAttribute(Qt::WA_StyledBackground);
  quantity_->setStyleSheet(
      u"background: #F4F5F5; border-radius: %1px; padding: 0 %2px;"_s.arg(Scale::px(Scale::r(8)))
          .arg(Scale::px(Scale::w(4))));

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(Scale::px(Scale::w(2)));
  name_ = new RowLabel(line_.productName.value_or(QString()), TextRole::titleSmall, textColor,
                       RowLabel::Face{.struck = voided});
  name_->setObjectName(u"orderEditName"_s);
  texts->addWidget(name_);
  details_ = new QWidget;
  details_->setObjectName(u"orderEditDetails"_s);
  // Presses on the details fall through to the row, so tapping an option or a note opens the edit
  // as well.
  details_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(details_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(2)));
  const QString sizeName = line_.productSizeName.value_or(QString());
  // The size is left out for configurable products and when its name is missing or empty.
  if (!line_.isType(ProductType::configurable) && !sizeName.isEmpty())
    column->addWidget(new ItemSizeWidget(sizeName, voided));
  if (line_.optionTypes && !line_.optionTypes->empty())
    column->addWidget(new ItemOptionTypeWidget(*line_.optionTypes, voided));
  if (line_.linkedProductGroups && !line_.linkedProductGroups->empty())
    column->addWidget(new ItemLinkedProductGroupWidget(
        groupsTimes(*line_.linkedProductGroups, line_.qty.value_or(1) - deleted), voided));
  // A note of nothing but spaces counts as no note.
  if (line_.note && !line_.note->trimmed().isEmpty())
    column->addWidget(new ItemNoteWidget(std::nullopt, line_.note, voided));
  if (voided) {
    auto* reason = new RowLabel(
        t().common().reason() + u"  "_s + voidReasonShown(line_.reason.value_or(QString())),
        TextRole::bodySmall, color(AppColors::secondaryLabel), RowLabel::Face{}, 2);
    reason->setObjectName(u"orderEditReason"_s);
    column->addWidget(reason);
  }
  texts->addWidget(details_);

  // This layout sits on row_, so the widgets added to it, most of them made without a parent,
  // become children of row_ and are deleted with it.
  auto* top = new QHBoxLayout(row_);
  const int pad = Scale::px(Scale::w(12));
  top->setContentsMargins(pad, pad, pad, pad);
  top->setSpacing(Scale::px(Scale::w(8)));
  top->addWidget(quantity_, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  // Only once it has a parent: shown before, it would open as a window of its own.
  details_->setVisible(!details_->findChildren<QWidget*>().isEmpty());
  if (voided) {
    undo_ = editLineIcon("undoOrderItem", u"assets/icons/ic_undo.svg"_s, color(AppColors::text),
                         [this] { order_edit_line::undo(this, deps_, line_); });
    top->addWidget(undo_, 0, Qt::AlignTop);
  } else {
    // Without an order bloc the total is worked out with default pricing, so the label is still
    // there.
    const OrderPricing pricing = deps_.order ? deps_.order->pricing() : OrderPricing{};
    total_ = new ThemedLabel(formatCurrency(editOrderItemDisplayTotal(line_, left, pricing)),
                             TextRole::titleSmall, color(AppColors::text));
    total_->setObjectName(u"orderEditTotal"_s);
    total_->setTextFormat(Qt::PlainText);
    top->addWidget(total_, 0, Qt::AlignTop);
    // Billable lines get no duplicate icon, and duplicate_ is not set for them here.
    if (!line_.isType(ProductType::billable)) {
      duplicate_ = editLineIcon("duplicateOrderItem", u"assets/icons/ic_duplicate.svg"_s,
                                color(AppColors::text),
                                [this] { order_edit_line::duplicate(this, deps_, line_); });
      top->addWidget(duplicate_, 0, Qt::AlignTop);
    }
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(Scale::px(Scale::w(4)));
  if (voided) {
    outer->addWidget(row_);
  } else {
    // The slidable is built around the row and calls handleVoid() for its delete action. It is
    // made for active lines alone, which is why eventFilter() tests it.
    slidable_ = new CartItemSlidableWidget(row_, [this] { handleVoid(); });
    slidable_->setObjectName(u"orderEditSlidable"_s);
    outer->addWidget(slidable_);
  }
  if (line_.isType(ProductType::billable)) {
    // Stays empty when there is no order bloc or it holds no order. The editor is given the empty
    // value in that case.
    std::optional<DateTime> createdAt;
    if (deps_.order && deps_.order->state().order)
      createdAt = deps_.order->state().order->createdAt;
    const auto& meta = line_.metaData;
    // A changed time is sent on through editMetadata() together with this widget's copy of the
    // line. Missing metadata leaves both start and end empty.
    editor_ = new EditBillableTimeWidget(
        deps_.user, deps_.setting, createdAt, meta ? meta->startTime : std::nullopt,
        meta ? meta->endTime : std::nullopt,
        [this](BillableProductMetadata m) { order_edit_line::editMetadata(deps_, line_, m); },
        std::move(pickers));
    outer->addWidget(editor_);
  }
}

// A voided row has no total label, which gives an empty string.
QString OrderEditItemMobileWidget::totalText() const {
  return total_ ? total_->text() : QString();
}

// Collects the detail texts from the widgets on screen, one entry for each part in the order they
// were added. Hidden details give an empty list.
QStringList OrderEditItemMobileWidget::detailTexts() const {
  QStringList out;
  // Asks whether the details would be visible if this widget were shown, so the answer is right
  // even before the widget itself is on screen.
  if (!details_->isVisibleTo(this)) return out;
  // Direct children only: a nested label belongs to its parent's entry and would otherwise be
  // listed a second time.
  for (auto* child : details_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (auto* runs = qobject_cast<RunsLabel*>(child)) {
      out << runs->plainText();
    } else if (auto* label = dynamic_cast<ElidedLabel*>(child)) {
      // The full text is taken, so the result does not depend on how much of it fits the width.
      out << label->fullText();
    } else {
      // A part made of several labels becomes one entry: inner texts "A" and "B" give "A B".
      QStringList parts;
      for (auto* inner : child->findChildren<RunsLabel*>()) parts << inner->plainText();
      out << parts.join(u' ');
    }
  }
  return out;
}

void OrderEditItemMobileWidget::handleVoid() {
  if (voided_) return;
  // Started without waiting, since the swipe callback has nothing to do with the outcome.
  unawaited(order_edit_line::voidLine(this, deps_, line_));
}

bool OrderEditItemMobileWidget::eventFilter(QObject* watched, QEvent* event) {
  // The menu key is the keyboard's swipe: it opens the pane on its "Delete".
  if (watched == row_ && slidable_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Menu) {
    slidable_->open();
    // The pane is opened first, then its delete action gets the focus, so the next key press acts
    // on it. The action may be null and is tested.
    if (QWidget* remove = slidable_->deleteAction()) remove->setFocus(Qt::TabFocusReason);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
