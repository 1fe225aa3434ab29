/*
 * Shows a stepper card for each tracked linked product and turns its steps into new lists for the
 * owner. A click runs changed(), which computes the list through the refund rules and hands it to
 * onChange_ without touching groups_ or the stepper. The new number appears only when the owner
 * calls setLinkedProductGroups(), which updates the steppers in place or calls rebuild(). groups_
 * keeps the untracked products as well, so a reported list is complete; shownGroups() filters only
 * what is displayed.
 */
#include "app/presentation/widgets/order/refund_ingredient_linked_group_widget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/refund_ingredient_rules.h"
#include "app/presentation/widgets/order/refund_quantity_input.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kCardColor = 0xFFF4F5F5;

class ProductCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(kCardColor));
    const double radius = Scale::r(12);
    p.drawRoundedRect(rect(), radius, radius);
  }
};

// The empty text serves for object names and comparisons here; the refund rules do not match it
// with an absent id.
QString idOf(const std::optional<QString>& id) {
  return id.value_or(QString());
}

// Both ids go into the name, so a product that appears in two groups has two distinct steppers.
QString inputName(const QString& groupId, const QString& productId) {
  return u"refund_"_s + groupId + u"_"_s + productId;
}

}  // namespace

RefundIngredientLinkedGroupWidget::RefundIngredientLinkedGroupWidget(
    std::vector<OrderLinkedProductGroup> linkedProductGroups, std::int64_t quantity,
    OnChange onChange, QWidget* parent)
    : QWidget(parent), quantity_(quantity), onChange_(std::move(onChange)) {
  setObjectName(u"refundIngredientGroups"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Needs the layout made above. list_ is still null, so this first call goes to rebuild().
  setLinkedProductGroups(std::move(linkedProductGroups), quantity);
}

void RefundIngredientLinkedGroupWidget::setLinkedProductGroups(
    std::vector<OrderLinkedProductGroup> groups, std::int64_t quantity) {
  groups_ = std::move(groups);
  quantity_ = quantity;
  const auto shown = refund_ingredient::shownGroups(groups_);
  std::vector<std::vector<QString>> shape;
  for (const auto& group : shown) {
    std::vector<QString> ids;
    for (const auto& product : group.linkedProducts) ids.push_back(idOf(product.id));
    shape.push_back(std::move(ids));
  }
  // The shape holds no quantities, so a new quantity alone forces no rebuild and the clicked
  // stepper survives its own report. With nothing shown list_ is null, and rebuild() runs on each
  // call.
  if (!list_ || shape != shape_) {
    shape_ = std::move(shape);
    rebuild();
    return;
  }
  // setValue() only writes the text and reports nothing, so this cannot loop back into changed().
  for (const auto& group : shown) {
    for (const auto& product : group.linkedProducts) {
      if (auto* input = inputFor(idOf(group.id), idOf(product.id)))
        input->setValue(static_cast<int>(product.qtyRefundIngredient));
    }
  }
}

void RefundIngredientLinkedGroupWidget::rebuild() {
  // A stepper may be the one reporting right now: its list goes after the event.
  if (list_) {
    list_->hide();
    list_->setObjectName(QString());
    list_->deleteLater();
  }
  // From here inputFor() cannot find the old steppers, which may bear the same names as the new
  // ones.
  list_ = nullptr;
  const auto shown = refund_ingredient::shownGroups(groups_);
  if (shown.empty()) {
    setFixedHeight(0);
    return;
  }
  // Undoes setFixedHeight(0), which sets both limits and would keep a later list at no height.
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  const bool small = kitIsSmallDevice();
  const int gap = Scale::px(Scale::w(small ? 8 : 12));
  list_ = new QWidget(this);
  auto* column = new QVBoxLayout(list_);
  column->setContentsMargins(0, gap, 0, 0);
  column->setSpacing(gap);
  for (const auto& group : shown) {
    const QString groupId = idOf(group.id);
    for (const auto& product : group.linkedProducts) {
      const QString productId = idOf(product.id);
      auto* card = new ProductCard;
      auto* row = new QHBoxLayout(card);
      const int pad = Scale::px(Scale::w(small ? 8 : 12));
      row->setContentsMargins(pad, pad, pad, pad);
      row->setSpacing(Scale::px(Scale::w(12)));
      auto* name = new ElidedLabel(product.getName(), TextRole::headlineMedium, 2);
      name->setDesignSize(small ? 13 : 16);
      row->addWidget(name, 1);
      // The ids are captured by copy, as this loop's strings are gone by the time of a click.
      auto* input = new RefundQuantityInput(
          static_cast<int>(product.qtyRefundIngredient),
          [this, groupId, productId](int value) { changed(groupId, productId, value); });
      input->setObjectName(inputName(groupId, productId));
      row->addWidget(input);
      column->addWidget(card);
    }
  }
  layout()->addWidget(list_);
}

RefundQuantityInput* RefundIngredientLinkedGroupWidget::inputFor(const QString& groupId,
                                                                 const QString& productId) const {
  return list_ ? list_->findChild<RefundQuantityInput*>(inputName(groupId, productId)) : nullptr;
}

void RefundIngredientLinkedGroupWidget::changed(const QString& groupId, const QString& productId,
                                                int value) {
  // Minus at 0 reports -1, for which the rules return no list, so onChange_ is not called.
  auto next = refund_ingredient::withRefundQuantity(groups_, quantity_, groupId, productId, value);
  if (next && onChange_) onChange_(std::move(*next));
}

}  // namespace zelmora
